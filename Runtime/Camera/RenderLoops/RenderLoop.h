#pragma once
// The built-in render loop that draws one culled camera. Every loop starts by clearing the camera's target by
// its clear flags; drawing the render-node queue (opaque and transparent passes, skybox, shadows) belongs to
// the forward and deferred loops, which build on this entry.

#include <cstdint>

class Camera;
class CullResults;
class ShaderPassContext;

void DoRenderLoop(Camera& camera, int32_t renderingPath, CullResults& results);
// The context cameras render with: the global one, or a private one while there is no graphics (cameras
// still cull then).
ShaderPassContext& GetCameraRenderPassContext();
