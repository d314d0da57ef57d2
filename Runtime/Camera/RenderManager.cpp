#include "Runtime/Camera/RenderManager.h"

// No camera exists to hold a texture or a surface, or to be rendered.

void RemoveRenderTextureFromCameras(RenderTexture&) {}

void RemoveRenderSurfaceFromCameras(RenderSurfaceBase*) {}

bool GetRenderingCameraViewport(const RenderTexture*, bool, int32_t, int32_t, Rectf&)
{
    return false;
}

bool GetCurrentCameraNormalizedViewport(Rectf&)
{
    return false;
}

int32_t GetCurrentCameraStereoMode()
{
    return 0;
}
