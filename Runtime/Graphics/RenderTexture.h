#pragma once
// Render textures as the graphics device sees them at start-up and teardown: the registry of live render
// textures, created once the device exists, and the active render target.

#include <cstdint>

class RenderTexture
{
public:
    // Makes `texture` (null: the back buffer) the render target at the given mip, cube face (-1 none) and
    // slice.
    static void SetActive(RenderTexture* texture, int32_t mip, int32_t face, int32_t slice, uint32_t flags);
};

void CreateRenderTextureRegistry();
void DestroyRenderTextureRegistry();
bool HasRenderTextureRegistry();
// Recreates the device resources of every registered render texture (after a device reset).
void RecreateAllRenderTextures();
