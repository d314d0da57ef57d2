/*
 * Resolves a texture's graphics format by testing its concrete type. Render textures answer
 * directly; the other handled types are first reduced to a texture format, so that one shared step
 * at the end can turn it back into a graphics format and adjust it to the texture's stored colour
 * space.
 */
#include "Runtime/Graphics/TextureGraphicsFormat.h"

#include "Runtime/Graphics/CubemapArray.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture2DArray.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Graphics/TextureFormat.h"

uint32_t GetTextureGraphicsFormat(const Texture& texture)
{
    // Returns ahead of the shared conversion below, so a render texture's colour format is passed
    // on as stored, without the colour-space step.
    if (texture.Is<RenderTexture>())
        return static_cast<const RenderTexture&>(texture).GetColorFormat();
    uint32_t textureFormat = 0;
    if (texture.Is<Texture2D>())
        textureFormat = uint32_t(static_cast<const Texture2D&>(texture).GetTextureFormat());
    else if (texture.Is<CubemapArray>())
        textureFormat =
            GetTextureFormatFromGraphicsFormat(static_cast<const CubemapArray&>(texture).GetGraphicsFormat());
    else if (texture.Is<Texture2DArray>())
        textureFormat =
            GetTextureFormatFromGraphicsFormat(static_cast<const Texture2DArray&>(texture).GetGraphicsFormat());
    else if (texture.Is<Texture3D>())
        textureFormat = GetTextureFormatFromGraphicsFormat(static_cast<const Texture3D&>(texture).GetGraphicsFormat());
    else
        return 0;
    return Texture::ApplyColorSpaceToFormat(TextureFormatToGraphicsFormat(TextureFormat(textureFormat), false),
                                            texture.GetStoredColorSpace());
}
