/*
 * Keeps the ordered list of canvases and drives them through a frame: sizing their transforms,
 * placing camera canvases, rebuilding batches, then emitting geometry to cameras or drawing
 * overlays directly. Canvases register through AddCanvas, and SortCanvases sets the full order
 * that the later loops follow. A second table maps each canvas to its renderers with pending
 * changes, which SyncDirtyRenderers drains. Both hold raw pointers, so a canvas has to leave
 * through RemoveCanvas before it is destroyed.
 */
#include "Modules/UI/CanvasManager.h"

#include <algorithm>

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "artifacts/iOS/codegenerator/UIScriptingClasses.h"

namespace UI
{
namespace
{
CanvasManager* s_Manager = nullptr;
ProfilerMarker gManagerRenderOverlaysMarker(27, "ZGUI.Rendering.RenderOverlays", 8);

// Programs without the UI module's scripts have no will-render handlers to run.
bool HasUIModuleScripts()
{
    MonoManager* manager = GetMonoManager();
    return manager != nullptr && manager->GetAssemblyIndex(UIScriptingClasses::kAssembly) >= 0;
}

int16_t EffectiveSortingOrder(Canvas& canvas)
{
    return int16_t(canvas.GetSortingOrder());
}

Camera* CameraByID(InstanceID id)
{
    return PPtr<Camera>::FromInstanceID(id);
}
} // namespace

void InitializeCanvasManager()
{
    // A repeated call keeps the existing manager and its lists, and just publishes the pointer
    // again.
    if (s_Manager == nullptr)
        s_Manager = ZORVA_NEW(CanvasManager, kMemDefault)();
    SetIUISystem(s_Manager);
}

void CleanupCanvasManager()
{
    // The published interface is cleared first, so that nobody can fetch a pointer to the manager
    // while it is being deleted.
    SetIUISystem(nullptr);
    if (s_Manager != nullptr)
        ZORVA_DELETE(s_Manager, kMemDefault);
    s_Manager = nullptr;
}

CanvasManager* GetCanvasManager()
{
    return s_Manager;
}

void GetDisplaySize(int display, int32_t& width, int32_t& height)
{
    // Displays beyond the main one are not reached by the shell yet: every display measures as the screen.
    (void)display;
    ScreenManager* screen = GetScreenManagerPtr();
    width = screen != nullptr ? screen->GetWidth() : 0;
    height = screen != nullptr ? screen->GetHeight() : 0;
}

void SetGUIZTestMode(float value)
{
    // The property ID is looked up once, on the first call, and reused afterwards.
    static const int32_t name = GetPropertyID("zorva_GUIZTestMode");
    if (GetGlobalPassContextPtr() != nullptr)
        GetGlobalPassContext().m_Properties.SetFloat(name, value);
}

float GetGUIZTestMode()
{
    static const int32_t name = GetPropertyID("zorva_GUIZTestMode");
    if (GetGlobalPassContextPtr() == nullptr)
        return 0.0f;
    const ShaderPropertySheet& sheet = GetGlobalPassContext().m_Properties;
    const int32_t index = sheet.FindPropertyIndex(name, kShaderPropFloat);
    // A negative index means the property was never set, which reads as 0, the same as having no
    // pass context.
    return index >= 0 ? sheet.GetFloat(index) : 0.0f;
}

// Orders by render mode first. Overlays then go by ascending sorting order, and camera canvases by
// descending plane distance, so one at 100 comes before one at 10 and the nearer is handled later.
// Equal canvases, and those of other modes, fall back to the instance ID, which keeps the order
// the same between runs of the sort.
bool CanvasManager::CanvasOrderLess(Canvas* a, Canvas* b)
{
    const int32_t ma = a->GetRenderMode();
    const int32_t mb = b->GetRenderMode();
    if (ma != mb)
        return ma < mb;
    if (ma == kRenderModeScreenSpaceOverlay)
    {
        const int16_t oa = EffectiveSortingOrder(*a);
        const int16_t ob = EffectiveSortingOrder(*b);
        if (oa != ob)
            return oa < ob;
    }
    else if (ma == kRenderModeScreenSpaceCamera)
    {
        // The distance comes from the root canvas, so nested canvases under one root tie here and
        // are separated by instance ID.
        const float da = a->GetRootCanvas().GetPlaneDistance();
        const float db = b->GetRootCanvas().GetPlaneDistance();
        if (da != db)
            return da > db;
    }
    return a->GetInstanceID() < b->GetInstanceID();
}

void CanvasManager::AddCanvas(Canvas& canvas)
{
    if (std::find(m_Canvases.begin(), m_Canvases.end(), &canvas) != m_Canvases.end())
        return;
    if (canvas.GetRenderMode() == kRenderModeScreenSpaceOverlay)
    {
        const int16_t order = EffectiveSortingOrder(canvas);
        // Finds the first canvas with a greater order, so equal orders keep their order of
        // arrival: adding 5 to 0, 5, 10 gives 0, 5, 5, 10 with the new one third. Other modes are
        // simply appended, so the complete order holds only after SortCanvases.
        auto it = std::find_if(m_Canvases.begin(), m_Canvases.end(),
                               [order](Canvas* c) { return EffectiveSortingOrder(*c) > order; });
        m_Canvases.insert(it, &canvas);
    }
    else
        m_Canvases.push_back(&canvas);
}

void CanvasManager::RemoveCanvas(Canvas& canvas)
{
    auto it = std::find(m_Canvases.begin(), m_Canvases.end(), &canvas);
    if (it != m_Canvases.end())
        m_Canvases.erase(it);
    // Runs even if the canvas was not in the list, since its dirty set is kept separately and is
    // keyed by its address.
    ForgetCanvas(canvas);
}

size_t CanvasManager::GetCanvasIndex(const Canvas& canvas) const
{
    auto it = std::find(m_Canvases.begin(), m_Canvases.end(), &canvas);
    // An unregistered canvas yields the list size, so callers must compare the result with the
    // size before using it as an index.
    return size_t(it - m_Canvases.begin());
}

void CanvasManager::SortCanvases()
{
    std::stable_sort(m_Canvases.begin(), m_Canvases.end(), &CanvasManager::CanvasOrderLess);
}

void CanvasManager::AddDirtyRenderer(Canvas* canvas, CanvasRenderer& renderer)
{
    // Nothing is recorded for a missing or inactive canvas, so a change made in that state is not
    // queued here.
    if (canvas == nullptr || canvas->GetGameObjectPtr() == nullptr || !canvas->GetGameObjectPtr()->IsActive())
        return;
    // Creates the canvas's set on first use; being a set, it holds a renderer once however often
    // it is marked.
    m_DirtyRenderers[canvas].insert(&renderer);
}

void CanvasManager::RemoveDirtyRenderer(Canvas* canvas, CanvasRenderer& renderer)
{
    auto it = m_DirtyRenderers.find(canvas);
    if (it != m_DirtyRenderers.end())
        it->second.erase(&renderer);
}

void CanvasManager::ForgetCanvas(Canvas& canvas)
{
    m_DirtyRenderers.erase(&canvas);
}

size_t CanvasManager::GetDirtyRendererCount(Canvas& canvas) const
{
    auto it = m_DirtyRenderers.find(&canvas);
    return it != m_DirtyRenderers.end() ? it->second.size() : 0;
}

void CanvasManager::SyncDirtyRenderers(Canvas& canvas)
{
    auto it = m_DirtyRenderers.find(&canvas);
    if (it == m_DirtyRenderers.end())
        return;
    // A sync may register renderers again (never for this canvas's set while it is walked): take the set.
    std::set<CanvasRenderer*> renderers;
    // The swap leaves an empty set in the table, so a renderer registered during the walk waits
    // for the next sync and cannot invalidate this loop.
    renderers.swap(it->second);
    for (CanvasRenderer* renderer : renderers)
        renderer->SyncDirtyElements();
}

void CanvasManager::UpdateCanvasRectTransforms()
{
    // Walks a copy, because updating a canvas may add or remove canvases and so invalidate
    // iterators of the member list.
    const std::vector<Canvas*> canvases = m_Canvases;
    for (Canvas* canvas : canvases)
        Canvas::UpdateCanvasRectTransform(*canvas, false);
}

void CanvasManager::PlaceScreenSpaceCameraCanvases()
{
    for (Canvas* canvas : m_Canvases)
        if (canvas->GetRenderMode() == kRenderModeScreenSpaceCamera)
            canvas->PlaceInFrontOfCamera();
}

void CanvasManager::UpdateCanvases()
{
    // An exception is logged by the invocation; every canvas still updates.
    if (HasUIModuleScripts())
        Invoke_Canvas_SendWillRenderCanvases();
    // Copied after the script handlers have run, so canvases they add or remove are taken into
    // account, and their changes reach the batches built in this same pass.
    const std::vector<Canvas*> canvases = m_Canvases;
    for (Canvas* canvas : canvases)
        Canvas::UpdateBatches(*canvas, false);
}

void CanvasManager::EmitCanvasGeometry(int selector)
{
    SetGUIZTestMode(4.0f);
    RenderManager* cameras = GetRenderManagerPtr();
    if (cameras == nullptr)
        return;
    // Selector 1 picks the on-screen cameras; any other value picks the off-screen ones.
    const dynamic_array<InstanceID>& list = selector == 1 ? cameras->GetOnScreenCameras() : cameras->GetOffScreenCameras();
    // One counter runs through all canvases and cameras of this pass; it is handed to each emit
    // call in list order, so the sort order of the canvases matters here.
    uint16_t counter = 0;
    for (Canvas* canvas : m_Canvases)
    {
        const int32_t mode = canvas->GetRenderMode();
        if (mode != kRenderModeScreenSpaceCamera && mode != kRenderModeWorldSpace)
            continue;
        for (InstanceID id : list)
        {
            Camera* camera = CameraByID(id);
            if (camera == nullptr)
                continue;
            // With two cameras in the list a world-space canvas emits twice, while a camera canvas
            // emits only for the camera its root canvas names.
            if (mode == kRenderModeWorldSpace || canvas->GetRootCanvas().GetCamera() == camera)
                canvas->EmitGeometryForCamera(camera, counter, false);
        }
    }
    // A separate loop, so that the callbacks run after every canvas has emitted, and also run for
    // cameras that no canvas used.
    for (InstanceID id : list)
        if (Camera* camera = CameraByID(id))
            InvokeEmitGeometryCallbacks(camera);
}

// Does the work of EmitCanvasGeometry for a single camera, with a counter starting at 0 and the
// last emit argument true instead of false.
void CanvasManager::EmitGeometryForCamera(Camera& camera)
{
    SetGUIZTestMode(4.0f);
    uint16_t counter = 0;
    for (Canvas* canvas : m_Canvases)
    {
        const int32_t mode = canvas->GetRenderMode();
        if (mode == kRenderModeWorldSpace ||
            (mode == kRenderModeScreenSpaceCamera && canvas->GetRootCanvas().GetCamera() == &camera))
            canvas->EmitGeometryForCamera(&camera, counter, true);
    }
    InvokeEmitGeometryCallbacks(&camera);
}

void CanvasManager::InvokeEmitGeometryCallbacks(Camera* camera)
{
    m_EmitCallbacks.Invoke(camera, camera);
}

void CanvasManager::RenderOverlays(int display)
{
    ProfilerMarkerScope scope(gManagerRenderOverlaysMarker);
    if (!HasGfxDevice())
        return;
    // Setup waits for the first matching canvas, so a display without overlays gets no stencil
    // clear and no viewport change.
    bool setUp = false;
    const std::vector<Canvas*> canvases = m_Canvases;
    for (Canvas* canvas : canvases)
    {
        if (canvas->GetTargetDisplay() != display || canvas->GetRenderMode() != kRenderModeScreenSpaceOverlay)
            continue;
        if (!setUp)
        {
            SetupOverlayRendering(display);
            setUp = true;
        }
        WarnOverlayCanvasInVR(*canvas);
        canvas->RenderOverlay();
    }
}

void CanvasManager::SetupOverlayRendering(int display)
{
    if (!HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // Clears the stencil alone, so overlays draw over the existing colour image.
    device.Clear(kGfxClearStencil, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    int32_t width = 0;
    int32_t height = 0;
    GetDisplaySize(display, width, height);
    device.SetViewport(RectInt(0, 0, width, height));
    int32_t screenParams = -1;
    // The size check prevents a division by zero when there is no screen. For 1000 by 500 the
    // vector is 1000, 500, 1.001, 1.002.
    if (width > 0 && height > 0 && FindBuiltinVectorParam("_ScreenParams", screenParams))
        device.GetBuiltinParamValues().SetVector(screenParams, float(width), float(height), 1.0f + 1.0f / float(width),
                                                 1.0f + 1.0f / float(height));
    // Replaces the value 4 set by the camera emit paths; it stays in the global properties until
    // another call changes it.
    SetGUIZTestMode(8.0f);
}

void CanvasManager::WarnOverlayCanvasInVR(Canvas& canvas)
{
    // The flag belongs to the manager, not to the canvas, so only the first overlay canvas met
    // with a VR device present is reported.
    if (GetIVRDevice() == nullptr || m_WarnedOverlayInVR)
        return;
    const char* name = canvas.GetName();
    if (name != nullptr && name[0] != '\0')
        WarningStringObject(Format("A Canvas named \"%s\" with a render mode of ScreenSpaceOverlay is being used while "
                                   "VR is also enabled. This Canvas will continue to incur a rendering cost, but will "
                                   "not be visible while in VR. Is this intentional?",
                                   name)
                                .c_str(),
                            canvas.GetGameObjectPtr() != nullptr ? canvas.GetGameObjectPtr()->GetInstanceID() : 0);
    else
        WarningStringObject("A Canvas with a render mode of ScreenSpaceOverlay is being used while VR is also enabled. "
                            "This Canvas will continue to incur a rendering cost, but will not be visible while in VR. "
                            "Is this intentional?",
                            canvas.GetGameObjectPtr() != nullptr ? canvas.GetGameObjectPtr()->GetInstanceID() : 0);
    m_WarnedOverlayInVR = true;
}
} // namespace UI
