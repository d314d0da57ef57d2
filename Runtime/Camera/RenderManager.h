#pragma once
// What render textures ask of the cameras and the camera loop: cameras let go of a texture or a surface that
// goes away, the loop forgets a texture as its current target, and activation reads the viewport of the
// camera being rendered and the stereo mode recorded for it. No camera component exists yet, so no camera
// holds a texture or a surface and none is being rendered: the camera loop answers these from its lists.

#include "Runtime/Math/Rect.h"

#include <cstdint>

class RenderTexture;
struct RenderSurfaceBase;

// Cameras rendering into the texture drop it as their target; the loop's current target is cleared when it is
// this texture.
void RemoveRenderTextureFromCameras(RenderTexture& texture);
// Cameras that hold the surface (their target or an intermediate) drop their references to it.
void RemoveRenderSurfaceFromCameras(RenderSurfaceBase* surface);
// The camera being rendered, when its rendering flag is set: its pixel viewport, or with `stereo` its eye
// viewport for the target scaled to width x height. False without such a camera.
bool GetRenderingCameraViewport(const RenderTexture* target, bool stereo, int32_t width, int32_t height,
                                Rectf& viewport);
// The current camera's normalized viewport for single-pass stereo; false without a current camera.
bool GetCurrentCameraNormalizedViewport(Rectf& viewport);
// The stereo mode the render-texture pool recorded for the current camera: 0 none, 1 multi-pass, 2 single-pass.
int32_t GetCurrentCameraStereoMode();
