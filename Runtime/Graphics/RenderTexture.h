#pragma once
// Render textures as the graphics device sees them at start-up and teardown: the active render target and
// the rebuild after a device reset (the render-surface map lives in RenderTextureMap).

#include <cstdint>

class RenderTexture
{
public:
    // Makes `texture` (null: the back buffer) the render target at the given mip, cube face (-1 none) and
    // slice.
    static void SetActive(RenderTexture* texture, int32_t mip, int32_t face, int32_t slice, uint32_t flags);
};

// Recreates the device resources of every registered render texture (after a device reset).
void RecreateAllRenderTextures();
