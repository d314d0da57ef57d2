#pragma once
// The one object through which the engine reaches the native canvases every frame: the list of canvases
// drawn on their own (roots and canvases that override sorting) in drawing order, the renderers with
// pending changes per canvas, the canvas steps of the player loop, the emission of camera and world
// canvases to cameras and the drawing of overlay canvases after each display's cameras.

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

class Camera;

class IUISystem
{
public:
    virtual void Unused() {}
    virtual ~IUISystem() = default;
};

namespace UI
{
class Canvas;
class CanvasRenderer;

class CanvasManager : public IUISystem
{
public:
    typedef CallbackArray<Camera*, Camera*> EmitCallbacks;

    CanvasManager() = default;
    ~CanvasManager() override = default;
    CanvasManager(const CanvasManager&) = delete;
    CanvasManager& operator=(const CanvasManager&) = delete;

    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);
    size_t GetCanvasIndex(const Canvas& canvas) const;
    void SortCanvases();
    static bool CanvasOrderLess(Canvas* a, Canvas* b);
    const std::vector<Canvas*>& GetCanvases() const { return m_Canvases; }

    void AddDirtyRenderer(Canvas* canvas, CanvasRenderer& renderer);
    void RemoveDirtyRenderer(Canvas* canvas, CanvasRenderer& renderer);
    void ForgetCanvas(Canvas& canvas);
    void SyncDirtyRenderers(Canvas& canvas);
    size_t GetDirtyRendererCount(Canvas& canvas) const;

    // The frame.
    void UpdateCanvasRectTransforms();
    void PlaceScreenSpaceCameraCanvases();
    void UpdateCanvases();
    // selector 1: the cameras of the screen, 2: the off-screen cameras.
    void EmitCanvasGeometry(int selector);
    void EmitGeometryForCamera(Camera& camera);
    void RenderOverlays(int display);

    // At most 128 entries: "Callback registration failed. Increase kMaxCallback." refuses the next.
    EmitCallbacks& GetEmitGeometryCallbacks() { return m_EmitCallbacks; }
    void InvokeEmitGeometryCallbacks(Camera* camera);
    void ResetVRWarning() { m_WarnedOverlayInVR = false; }

private:
    void SetupOverlayRendering(int display);
    void WarnOverlayCanvasInVR(Canvas& canvas);

    std::vector<Canvas*> m_Canvases;
    std::map<Canvas*, std::set<CanvasRenderer*>> m_DirtyRenderers;
    EmitCallbacks m_EmitCallbacks;
    bool m_WarnedOverlayInVR = false;
};

void InitializeCanvasManager();
void CleanupCanvasManager();
CanvasManager* GetCanvasManager();

// The width and height of a display (the screen's for display 0 and unknown displays).
void GetDisplaySize(int display, int32_t& width, int32_t& height);
// The global shader float the UI shaders read for their depth test.
void SetGUIZTestMode(float value);
float GetGUIZTestMode();
} // namespace UI
