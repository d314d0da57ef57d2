/*
 * Files cameras by depth, draws them and answers questions about the camera being drawn. Cameras
 * enter and leave through AddCamera and RemoveCamera, and RenderList walks one of the two lists,
 * either handing it to the scriptable pipeline or drawing it stack by stack. While stacks are
 * walked, m_InsideRenderLoop diverts adds and removes into queues that ApplyPendingChanges replays
 * afterwards. The lists hold instance IDs, resolved at each use, whereas the separate array of all
 * cameras holds raw pointers. The free functions at the end reach the manager through one static
 * pointer, which CreateRenderManager must set first.
 */
#include "Runtime/Camera/RenderManager.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/Halo.h"
#include "Runtime/Camera/RenderLoops/DeferredUtilities.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/ScreenSpaceShadows.h"
#include "Runtime/Camera/ScriptableRuntimeReflectionSystem.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/ScriptableRenderLoop/ScriptableRenderContext.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

#include <algorithm>

namespace
{
RenderManager* s_RenderManager = nullptr;
// Allocated by the first registration and deleted when the last camera leaves, so null means that
// no camera is registered. Its raw pointers are dereferenced by the release checks, so a camera
// must be unregistered before it is destroyed.
dynamic_array<Camera*>* s_AllCameras = nullptr;

// Drops every occurrence and keeps the order of the rest, which the depth-sorted lists depend on.
// An absent ID changes nothing.
void RemoveAll(dynamic_array<InstanceID>& list, InstanceID id)
{
    list.erase(std::remove(list.begin(), list.end(), id), list.end());
}

// Gives null for an ID whose camera is gone, so results need a null test before use.
Camera* Resolve(InstanceID id)
{
    return PPtr<Camera>::FromInstanceID(id);
}
} // namespace

RenderManager::RenderManager()
    : m_OnScreenCameras(kMemCamera), m_OffScreenCameras(kMemCamera), m_ToAdd(kMemCamera), m_ToRemove(kMemCamera)
{
}

RenderManager::~RenderManager() = default;

// Adding a camera that is already listed re-files it by its present depth and target texture,
// since its old entry is taken out first. That also keeps an ID from appearing twice.
void RenderManager::AddCamera(Camera* camera)
{
    if (camera == nullptr)
        return;
    const InstanceID id = camera->GetInstanceID();
    if (m_InsideRenderLoop)
    {
        // The latest request wins: a pending removal is cancelled, so an ID never waits in both
        // queues. Repeated adds may queue the ID twice, which is harmless because the replay
        // removes the old entry before inserting.
        RemoveAll(m_ToRemove, id);
        m_ToAdd.push_back(id);
        return;
    }
    RemoveAll(m_ToAdd, id);
    RemoveAll(m_ToRemove, id);
    RemoveAll(m_OnScreenCameras, id);
    RemoveAll(m_OffScreenCameras, id);
    // The target texture is read here, so a queued camera is filed by the target it has when the
    // queue is replayed, not when it was queued.
    dynamic_array<InstanceID>& list = camera->GetTargetTexture() != nullptr ? m_OffScreenCameras : m_OnScreenCameras;
    // Before the first camera of greater depth: equal depths keep the order in which they were added.
    const float depth = camera->GetDepth();
    // With listed depths 0, 1, 1, 3, a new camera of depth 1 goes in just before the 3. IDs that
    // no longer resolve are passed over, and if no depth is greater the camera is appended.
    auto at = std::find_if(list.begin(), list.end(),
                           [depth](InstanceID other)
                           {
                               Camera* resolved = Resolve(other);
                               return resolved != nullptr && resolved->GetDepth() > depth;
                           });
    list.insert(at, id);
}

void RenderManager::RemoveCamera(Camera* camera)
{
    if (camera == nullptr)
        return;
    const InstanceID id = camera->GetInstanceID();
    RemoveAll(m_ToAdd, id);
    RemoveAll(m_ToRemove, id);
    // Inside the loop only the queues change; the camera keeps its list entry until the walk has
    // ended.
    if (m_InsideRenderLoop)
    {
        m_ToRemove.push_back(id);
        return;
    }
    RemoveAll(m_OnScreenCameras, id);
    RemoveAll(m_OffScreenCameras, id);
    // If the current camera is the one removed, the first on-screen camera, which has the lowest
    // depth, takes over, or none if that list is empty.
    if (m_CurrentCamera == id)
        m_CurrentCamera = m_OnScreenCameras.empty() ? kInstanceIDNone : m_OnScreenCameras.front();
}

Camera* RenderManager::GetCurrentCamera() const
{
    return m_CurrentCamera != kInstanceIDNone ? Resolve(m_CurrentCamera) : nullptr;
}

void RenderManager::SetCurrentCamera(Camera* camera)
{
    m_CurrentCamera = camera != nullptr ? camera->GetInstanceID() : kInstanceIDNone;
}

// Must run with m_InsideRenderLoop already false, otherwise AddCamera and RemoveCamera would just
// queue the same IDs again. Each queue is swapped into a local array first because those two
// methods edit the member queues during the iteration.
void RenderManager::ApplyPendingChanges()
{
    // Removals before additions.
    dynamic_array<InstanceID> removals(kMemCamera), additions(kMemCamera);
    removals.swap(m_ToRemove);
    for (InstanceID id : removals)
    {
        if (Camera* camera = Resolve(id))
            RemoveCamera(camera);
    }
    additions.swap(m_ToAdd);
    for (InstanceID id : additions)
    {
        if (Camera* camera = Resolve(id))
            AddCamera(camera);
    }
}

void RenderManager::RenderList(const dynamic_array<InstanceID>& list, bool offscreen, int32_t displayIndex,
                               RenderHook preRender, RenderHook postRender)
{
    // This branch does not raise m_InsideRenderLoop, so camera adds and removes made during it act
    // on the lists at once. The pipeline works from the array gathered beforehand.
    if (IsScriptableRenderPipelineActive())
    {
        // The pipeline gets every camera of the list, enabled or not, and filters them itself.
        dynamic_array<Camera*> cameras(kMemTempAlloc);
        if (offscreen || displayIndex == 0 || displayIndex == -1)
            for (InstanceID id : list)
                if (Camera* camera = Resolve(id))
                    cameras.push_back(camera);
        // The script reflection system renders its probes once a frame, before the off-screen cameras.
        if (offscreen)
            ScriptableRuntimeReflectionSystem::Tick();
        // Only the off-screen pass stops when it has no cameras. An on-screen pass for display 2,
        // say, still reaches the pipeline, with an empty array.
        if (offscreen && cameras.empty())
            return;
        GetRendererScene().ApplyPendingChanges();
        {
            // The inner block ends the context's lifetime before pending scene changes are applied
            // again.
            ScriptableRenderContext context;
            ScriptableRenderContext::RenderCameras(context, cameras);
        }
        GetRendererScene().ApplyPendingChanges();
        return;
    }
    m_InsideRenderLoop = true;
    dynamic_array<CameraStack> stacks(kMemTempAlloc);
    BuildCameraStacks(list, stacks);
    for (size_t i = 0; i < stacks.size(); ++i)
    {
        CameraStackRenderingState state;
        // Points at a local of this iteration, so it has to be cleared before the iteration ends.
        // Each continue below belongs to the inner loop and cannot skip that.
        m_CurrentCameraStack = &state;
        state.BeginStack(stacks[i], i == 0);
        for (const PPtr<Camera>& reference : stacks[i].cameras)
        {
            Camera* camera = reference;
            if (offscreen)
                state.SetCurrentCamera(camera);
            if (camera == nullptr || !camera->IsActiveAndEnabled())
                continue;
            if (!offscreen && displayIndex != 0)
                continue;
            // Repeated per camera, so that scene changes left pending by one camera are in effect
            // for the next.
            GetRendererScene().ApplyPendingChanges();
            state.SetCurrentCamera(camera);
            // Not reset after the loop: the last camera drawn stays current, which is why
            // RenderingCamera also checks IsRendering.
            m_CurrentCamera = camera->GetInstanceID();
            if (!offscreen && camera->IsStereoEnabled())
            {
                // The XR device's eyes; a stereo camera without an active device is not drawn at all.
                IVRDevice* device = GetIVRDevice();
                if (device != nullptr && device->IsActive())
                    camera->RenderStereo(kCullFlagNeedsLighting, Camera::DefaultPerformEyeRenderFunction::Instance());
                continue;
            }
            CullResults results;
            if (camera->GetEnabled())
                camera->Cull(results);
            // A camera disabled by its culling callbacks is culled but not rendered.
            if (camera->GetEnabled())
            {
                camera->UpdateVelocity();
                camera->Render(results, GetCameraRenderPassContext(), nullptr, Camera::kRenderFlagSetRenderTarget,
                               Camera::DefaultPerformRenderFunction::Instance(), preRender, postRender);
            }
        }
        state.EndStereo();
        state.ReleaseTemporaries();
        m_CurrentCameraStack = nullptr;
    }
    // The flag is still up here, so camera changes made during the tick are queued and applied
    // just below.
    if (offscreen)
        ScriptableRuntimeReflectionSystem::Tick();
    m_InsideRenderLoop = false;
    ApplyPendingChanges();
}

void RenderManager::RenderOffscreenCameras()
{
    RenderList(m_OffScreenCameras, true, 0, nullptr, nullptr);
}

void RenderManager::RenderCameras(int32_t displayIndex, RenderHook preRender, RenderHook postRender)
{
    RenderList(m_OnScreenCameras, false, displayIndex, preRender, postRender);
}

void RenderManager::AddProjector(Projector* projector, int32_t renderQueue)
{
    m_Projectors.emplace(renderQueue, projector);
}

// The map is keyed by render queue, so finding a projector takes a full scan, which removes it
// from every queue it was added under.
void RenderManager::RemoveProjector(Projector* projector)
{
    for (auto it = m_Projectors.begin(); it != m_Projectors.end();)
        it = it->second == projector ? m_Projectors.erase(it) : std::next(it);
}

bool RenderManager::HasCameraWithMotionVectors() const
{
    for (const dynamic_array<InstanceID>* list : {&m_OnScreenCameras, &m_OffScreenCameras})
    {
        for (InstanceID id : *list)
        {
            Camera* camera = Resolve(id);
            // Tests a single bit: a mode of 5 passes because 5 & 4 is 4, while 3 gives 0. Disabled
            // cameras do not count.
            if (camera != nullptr && camera->GetEnabled() && (camera->GetDepthTextureMode() & 4) != 0)
                return true;
        }
    }
    return false;
}

void RenderManager::UpdatePreviousViewProjectionMatrices()
{
    for (const dynamic_array<InstanceID>* list : {&m_OnScreenCameras, &m_OffScreenCameras})
        for (InstanceID id : *list)
            if (Camera* camera = Resolve(id))
                camera->UpdatePreviousViewProjectionMatrix();
}

void RenderManager::UpdateImplicitAspects()
{
    for (InstanceID id : m_OnScreenCameras)
    {
        Camera* camera = Resolve(id);
        if (camera != nullptr && camera->GetImplicitAspect())
            camera->ResetAspect();
    }
}

size_t RenderManager::GetAllCameras(Camera** out, size_t capacity) const
{
    size_t written = 0;
    for (const dynamic_array<InstanceID>* list : {&m_OnScreenCameras, &m_OffScreenCameras})
    {
        for (InstanceID id : *list)
        {
            // Tested before each write, so a capacity of 0 never touches the buffer. With 2
            // on-screen and 3 off-screen cameras and a capacity of 4, the last off-screen one is
            // left out.
            if (written == capacity)
                return written;
            out[written++] = Resolve(id);
        }
    }
    return written;
}

void CreateRenderManager()
{
    if (s_RenderManager == nullptr)
        s_RenderManager = ZORVA_NEW(RenderManager, kMemManager)();
    CreateHaloManager();
    CreateFlareManager();
}

void DestroyRenderManager()
{
    ZORVA_DELETE(s_RenderManager, kMemManager);
    s_RenderManager = nullptr;
    DestroyHaloManager();
    DestroyFlareManager();
    ReleaseScreenSpaceShadowMaterial();
    ReleaseDeferredMaterials();
}

// Dereferences without a test, so it may only be called between creation and destruction;
// GetRenderManagerPtr suits callers that may run outside that span.
RenderManager& GetRenderManager()
{
    return *s_RenderManager;
}

RenderManager* GetRenderManagerPtr()
{
    return s_RenderManager;
}

// Does not look for duplicates, and unregistering removes one entry, so calls have to be paired.
void RegisterCameraInAllCameras(Camera* camera)
{
    if (s_AllCameras == nullptr)
        s_AllCameras = ZORVA_NEW(dynamic_array<Camera*>, kMemManager)(kMemManager);
    s_AllCameras->push_back(camera);
}

void UnregisterCameraFromAllCameras(Camera* camera)
{
    if (s_AllCameras == nullptr)
        return;
    dynamic_array<Camera*>& all = *s_AllCameras;
    // Removing A from A, B, C leaves C, B, which costs no shifting but gives up the order.
    auto at = std::find(all.begin(), all.end(), camera);
    if (at != all.end())
    {
        // Swap the last one into its place.
        *at = all.back();
        all.pop_back();
    }
    if (all.empty())
    {
        ZORVA_DELETE(s_AllCameras, kMemManager);
        s_AllCameras = nullptr;
    }
}

// The reference must not be kept across an unregistration, since removing the last camera deletes
// the array behind it.
const dynamic_array<Camera*>& GetAllCamerasList()
{
    static const dynamic_array<Camera*> s_None(kMemManager);
    return s_AllCameras != nullptr ? *s_AllCameras : s_None;
}

void RemoveRenderTextureFromCameras(RenderTexture& texture)
{
    if (s_AllCameras != nullptr)
    {
        // A camera may re-register while checked; the list of all cameras does not change meanwhile.
        for (size_t i = 0; i < s_AllCameras->size(); ++i)
            (*s_AllCameras)[i]->OnRenderTextureReleased(texture);
    }
    if (s_RenderManager != nullptr && s_RenderManager->GetCurrentCameraStack() != nullptr)
    {
        CameraStackRenderingState* state = s_RenderManager->GetCurrentCameraStack();
        if (state->GetCurrentTarget() == &texture)
            state->SetTargetTexture(nullptr);
    }
}

void RemoveRenderSurfaceFromCameras(RenderSurfaceBase* surface)
{
    if (s_AllCameras == nullptr)
        return;
    for (size_t i = 0; i < s_AllCameras->size(); ++i)
        (*s_AllCameras)[i]->OnRenderSurfaceReleased(surface);
}

namespace
{
// The current camera counts only while its rendering flag is set; otherwise the result is null, as
// it is without a manager.
Camera* RenderingCamera()
{
    Camera* camera = s_RenderManager != nullptr ? s_RenderManager->GetCurrentCamera() : nullptr;
    return camera != nullptr && camera->IsRendering() ? camera : nullptr;
}
} // namespace

bool GetRenderingCameraViewport(const RenderTexture*, bool stereo, int32_t width, int32_t height, Rectf& viewport)
{
    Camera* camera = RenderingCamera();
    if (camera == nullptr)
        return false;
    // A normalized rect of (0.5, 0, 0.5, 1) on a 2000 x 1000 target becomes (1000, 0, 1000, 1000).
    // Without stereo the passed size is ignored.
    if (stereo)
    {
        const Rectf& r = camera->GetNormalizedViewportRect();
        viewport = Rectf(r.x * float(width), r.y * float(height), r.width * float(width), r.height * float(height));
        return true;
    }
    // The back buffer: the camera's place on it, also while the camera draws into an intermediate of its own.
    viewport = camera->GetScreenViewportRect();
    return true;
}

bool GetCurrentCameraNormalizedViewport(Rectf& viewport)
{
    Camera* camera = s_RenderManager != nullptr ? s_RenderManager->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
        return false;
    viewport = camera->GetNormalizedViewportRect();
    return true;
}

// Unlike GetRenderingCameraViewport, this accepts a current camera that is not rendering. On
// false, both outputs keep their old values.
bool GetCurrentCameraPixelSize(int32_t& width, int32_t& height)
{
    Camera* camera = s_RenderManager != nullptr ? s_RenderManager->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
        return false;
    const RectInt pixels = camera->GetScreenViewportRectInt();
    width = pixels.width;
    height = pixels.height;
    return true;
}

int32_t GetCurrentCameraStereoMode()
{
    return 0;
}
