#include "Runtime/Graphics/RenderTexture.h"

// Binding targets goes through the render-surface layer's validated SetRenderTargets; until render
// surfaces exist the back buffer is the only target and stays bound.
void RenderTexture::SetActive(RenderTexture* texture, int32_t mip, int32_t face, int32_t slice, uint32_t flags)
{
    (void)texture;
    (void)mip;
    (void)face;
    (void)slice;
    (void)flags;
}

// No render texture registers before render textures exist.
void RecreateAllRenderTextures() {}
