#include "Runtime/Graphics/RenderTexture.h"

namespace
{
bool s_RegistryExists = false;
}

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

void CreateRenderTextureRegistry()
{
    s_RegistryExists = true;
}

void DestroyRenderTextureRegistry()
{
    s_RegistryExists = false;
}

bool HasRenderTextureRegistry()
{
    return s_RegistryExists;
}

// No render texture registers before render textures exist.
void RecreateAllRenderTextures() {}
