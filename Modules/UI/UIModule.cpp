// The "UI" module: its classes in the class-registration order, and its start-up and shutdown, which fill
// the player loop's canvas systems and frame hooks and the engine callbacks the canvas manager listens on.

#include "Modules/UI/CanvasBatchRenderer.h"
#include "Modules/UI/CanvasBatching.h"
#include "Modules/UI/CanvasManager.h"
#include "Modules/UI/LayoutMemory.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoop.h"

namespace UI
{
ZORVA_DECLARE_CLASS_REGISTRATION(Canvas)
ZORVA_DECLARE_CLASS_REGISTRATION(CanvasGroup)
ZORVA_DECLARE_CLASS_REGISTRATION(CanvasRenderer)

namespace
{
void UpdateCanvasRectTransforms()
{
    // The manager is looked up on each call, not cached, so a call made while there is none does
    // nothing.
    if (CanvasManager* manager = GetCanvasManager())
        manager->UpdateCanvasRectTransforms();
}

// Goes into the first of the two canvas update slots, with UpdateCanvasesHook in the second. The
// int argument exists for the hook signature and is ignored.
void PlaceCameraCanvasesHook(int)
{
    if (CanvasManager* manager = GetCanvasManager())
        manager->PlaceScreenSpaceCameraCanvases();
}

void UpdateCanvasesHook(int)
{
    if (CanvasManager* manager = GetCanvasManager())
        manager->UpdateCanvases();
}

void EmitOffScreenHook(int)
{
    // The number passed must agree with the slot: this hook sits in the Mode2 slot and
    // EmitOnScreenHook, which passes 1, in the Mode1 slot.
    if (CanvasManager* manager = GetCanvasManager())
        manager->EmitCanvasGeometry(2);
}

void EmitOnScreenHook(int)
{
    if (CanvasManager* manager = GetCanvasManager())
        manager->EmitCanvasGeometry(1);
}

// The one frame hook here that uses its argument: the display is handed on to the manager.
void RenderOverlaysHook(int display)
{
    if (CanvasManager* manager = GetCanvasManager())
        manager->RenderOverlays(display);
}

void EmitForStandaloneCamera(Camera* camera)
{
    // Both the manager and the camera may be null; the camera is dereferenced only after the
    // check.
    if (CanvasManager* manager = GetCanvasManager(); manager != nullptr && camera != nullptr)
        manager->EmitGeometryForCamera(*camera);
}

// The overlay-in-VR warning is given again after each scene load.
void ResetVRWarning(ZorvaScene*, int)
{
    if (CanvasManager* manager = GetCanvasManager())
        manager->ResetVRWarning();
}
} // namespace
} // namespace UI

void RegisterUIClasses()
{
    UI::RegisterClass_Canvas("UI");
    UI::RegisterClass_CanvasGroup("UI");
    UI::RegisterClass_CanvasRenderer("UI");
}

void InitializeUIModule()
{
    // Shader properties, the renderer pool and the memory hooks are set up before any callback is
    // installed, so no hook installed below can run ahead of them.
    UI::InitializeCanvasShaderProperties();
    UI::InitializeCanvasBatchRendererPool();
    UI::InstallLayoutMemoryHooks();
    PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
    // One function fills two system slots, so canvas rect transforms are updated both early in the
    // loop and again after late update.
    loop.systems[kPlayerLoop_EarlyUpdate_UpdateCanvasRectTransform] = &UI::UpdateCanvasRectTransforms;
    loop.systems[kPlayerLoop_PostLateUpdate_UpdateCanvasRectTransform] = &UI::UpdateCanvasRectTransforms;
    loop.hooks[kFrameHookUpdateCanvases] = &UI::PlaceCameraCanvasesHook;
    loop.hooks[kFrameHookUpdateCanvasesSecond] = &UI::UpdateCanvasesHook;
    loop.hooks[kFrameHookEmitCanvasGeometryMode2] = &UI::EmitOffScreenHook;
    loop.hooks[kFrameHookEmitCanvasGeometryMode1] = &UI::EmitOnScreenHook;
    loop.hooks[kFrameHookRenderOverlayCanvases] = &UI::RenderOverlaysHook;
    // Loop slots hold one pointer each and are overwritten by assignment, whereas these callbacks
    // are registered, so clean-up has to unregister the same function pointers.
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    callbacks.standaloneCameraRender.Register(&UI::EmitForStandaloneCamera);
    callbacks.sceneLoadedAfterAwake.Register(&UI::ResetVRWarning);
}

void CleanupUIModule()
{
    // Every callback and loop slot is taken out before the materials and the pool go, so that a
    // hook cannot reach them afterwards.
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    callbacks.standaloneCameraRender.Unregister(&UI::EmitForStandaloneCamera);
    callbacks.sceneLoadedAfterAwake.Unregister(&UI::ResetVRWarning);
    PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
    loop.systems[kPlayerLoop_EarlyUpdate_UpdateCanvasRectTransform] = nullptr;
    loop.systems[kPlayerLoop_PostLateUpdate_UpdateCanvasRectTransform] = nullptr;
    // Must name each hook slot that InitializeUIModule fills; a slot left out would keep pointing
    // at its function after clean-up.
    for (int hook : {kFrameHookUpdateCanvases, kFrameHookUpdateCanvasesSecond, kFrameHookEmitCanvasGeometryMode2,
                     kFrameHookEmitCanvasGeometryMode1, kFrameHookRenderOverlayCanvases})
        loop.hooks[hook] = nullptr;
    UI::ForgetDefaultUIMaterials();
    UI::CleanupCanvasBatchRendererPool();
}
