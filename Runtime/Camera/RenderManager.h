#pragma once
// The engine-wide registry of cameras and the loop that renders them once per displayed frame. Every enabled
// camera sits in one of two depth-ordered lists: on-screen (no target texture) and off-screen (with one).
// Changes asked for while a loop walks its stacks are queued and applied when the walk ends. Beside the lists:
// the projector registry by render queue, the behaviours that take "OnRenderObject", and AllCameras, every
// constructed camera, for the target release checks of render textures.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>

class Camera;
class CameraStackRenderingState;
class Projector;
class RenderTexture;
struct RenderSurfaceBase;

class RenderManager
{
public:
    typedef void (*RenderHook)(Camera& camera);

    RenderManager();
    ~RenderManager();
    RenderManager(const RenderManager&) = delete;
    RenderManager& operator=(const RenderManager&) = delete;

    void AddCamera(Camera* camera);
    void RemoveCamera(Camera* camera);
    Camera* GetCurrentCamera() const;
    void SetCurrentCamera(Camera* camera);
    CameraStackRenderingState* GetCurrentCameraStack() const { return m_CurrentCameraStack; }
    void SetCurrentCameraStack(CameraStackRenderingState* state) { m_CurrentCameraStack = state; }
    bool IsInsideRenderLoop() const { return m_InsideRenderLoop; }

    void RenderOffscreenCameras();
    void RenderCameras(int32_t displayIndex, RenderHook preRender = nullptr, RenderHook postRender = nullptr);

    void AddProjector(Projector* projector, int32_t renderQueue);
    void RemoveProjector(Projector* projector);
    const std::multimap<int32_t, Projector*>& GetProjectors() const { return m_Projectors; }

    bool HasCameraWithMotionVectors() const;
    // Every listed camera's current non-jittered view-projection becomes its previous one.
    void UpdatePreviousViewProjectionMatrices();
    // For each on-screen camera with an implicit aspect, the aspect from its pixel viewport.
    void UpdateImplicitAspects();

    size_t GetCameraCount() const { return m_OnScreenCameras.size() + m_OffScreenCameras.size(); }
    // Writes at most `capacity` cameras, on-screen first then off-screen, and returns how many it wrote; an ID
    // that no longer resolves is written as null and counted.
    size_t GetAllCameras(Camera** out, size_t capacity) const;
    const dynamic_array<InstanceID>& GetOnScreenCameras() const { return m_OnScreenCameras; }
    const dynamic_array<InstanceID>& GetOffScreenCameras() const { return m_OffScreenCameras; }

private:
    void RenderList(const dynamic_array<InstanceID>& list, bool offscreen, int32_t displayIndex, RenderHook preRender,
                    RenderHook postRender);
    void ApplyPendingChanges();

    InstanceID m_CurrentCamera = kInstanceIDNone;
    CameraStackRenderingState* m_CurrentCameraStack = nullptr;
    dynamic_array<InstanceID> m_OnScreenCameras;
    dynamic_array<InstanceID> m_OffScreenCameras;
    dynamic_array<InstanceID> m_ToAdd;
    dynamic_array<InstanceID> m_ToRemove;
    bool m_InsideRenderLoop = false;
    std::multimap<int32_t, Projector*> m_Projectors;
};

// Created with the camera class at start-up and destroyed with it.
void CreateRenderManager();
void DestroyRenderManager();
RenderManager& GetRenderManager();
// Null before start-up and after shutdown.
RenderManager* GetRenderManagerPtr();

// AllCameras: every constructed camera, in no order.
void RegisterCameraInAllCameras(Camera* camera);
void UnregisterCameraFromAllCameras(Camera* camera);
const dynamic_array<Camera*>& GetAllCamerasList();

// What render textures ask of the cameras and the camera loop.
// Cameras rendering into the texture drop it as their target; the current stack's target is cleared when it
// is this texture.
void RemoveRenderTextureFromCameras(RenderTexture& texture);
// Cameras that hold the surface (their target or an intermediate) drop their references to it.
void RemoveRenderSurfaceFromCameras(RenderSurfaceBase* surface);
// The camera being rendered, when its rendering flag is set: its pixel viewport, or with `stereo` its eye
// viewport for the target scaled to width x height. False without such a camera.
bool GetRenderingCameraViewport(const RenderTexture* target, bool stereo, int32_t width, int32_t height,
                                Rectf& viewport);
// The current camera's normalized viewport for single-pass stereo; false without a current camera.
bool GetCurrentCameraNormalizedViewport(Rectf& viewport);
// The pixel size of the render manager's current camera; false without one (camera-relative temporary
// textures are then refused).
bool GetCurrentCameraPixelSize(int32_t& width, int32_t& height);
// The stereo mode the render-texture pool recorded for the current camera: 0 none, 1 multi-pass, 2 single-pass.
// The pool records no camera's stereo mode yet, so it is always 0.
int32_t GetCurrentCameraStereoMode();
