#pragma once
// What drawing outside the camera loop changes of the device and the render manager, saved before and put back
// after: the viewport and scissor, the active target, sRGB writes, the current camera and camera stack, the world,
// view and projection matrices, and the two built-in vectors that describe the current target to shaders
// ("_ProjectionParams" and "_ScreenParams"), which a restore without a current camera would otherwise leave as the
// last drawing set them. Main thread.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"

class Camera;
class CameraStackRenderingState;
class GfxDevice;
class RenderTexture;

struct SavedRenderState
{
    RectInt viewport;
    RectInt scissor;
    bool scissorEnabled;
    RenderTexture* active;
    bool srgbWrite;
    Camera* camera;
    CameraStackRenderingState* stack;
    Matrix4x4f view, world, projection;
    float projectionParams[4];
    float screenParams[4];

    void Save(GfxDevice& device);
    // The current camera set up again first, then everything else as saved.
    void Restore(GfxDevice& device);
};
