// Render surfaces of the OpenGL ES device beyond plain creation: aliases that share one GL texture, texture
// IDs for layered multisampled surfaces, and surfaces around the shell's own GL objects.
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <algorithm>
#include <atomic>

namespace
{
// The cast is unchecked: the record must really be a RenderSurfaceGLES and must not be null, so
// callers that accept null test for it first.
RenderSurfaceGLES& AsGLES(RenderSurfaceBase* surface)
{
    return *static_cast<RenderSurfaceGLES*>(surface);
}

// Starts the count at 1 for the surface itself. An existing count is kept, so wrapping a reused
// surface does not forget its aliases.
void EnsureReferenceCount(RenderSurfaceGLES& surface)
{
    if (surface.referenceCount == nullptr)
        surface.referenceCount = new int32_t(1);
}

// Halves the largest side until it reaches 1, counting the levels: 256 x 64 x 1 gives 9, and 5
// gives 3 (5, 2, 1). A size of 0 still gives 1.
int32_t FullMipChainOf(int32_t width, int32_t height, int32_t depth)
{
    int32_t size = std::max(width, std::max(height, depth)), count = 1;
    for (; size > 1; size >>= 1)
        ++count;
    return count;
}
} // namespace

// An alias shares the source's GL objects: one more reference, and its own texture ID naming a copy of the
// source's texture record.
void GfxDeviceGLES::RebindRenderSurfaceId(RenderSurfaceBase* base, TextureID sourceID)
{
    RenderSurfaceGLES& surface = AsGLES(base);
    // The reference is taken before the early return below, so an alias without a texture ID, such
    // as one on a renderbuffer, is counted too.
    if (surface.referenceCount != nullptr)
        reinterpret_cast<std::atomic<int32_t>*>(surface.referenceCount)->fetch_add(1);
    if (sourceID == 0 || surface.textureID == 0)
        return;
    const GLESTexture* source = m_Textures.Get(sourceID);
    // An unknown source creates no record for the alias. The test against source skips the copy
    // when both IDs name the same record.
    GLESTexture* alias = source != nullptr ? m_Textures.GetOrCreate(surface.textureID) : nullptr;
    if (alias != nullptr && alias != source)
        *alias = *source;
}

// A layered multisampled surface must be texture-backed; others keep renderbuffers.
void GfxDeviceGLES::EnsureSurfaceTextureID(RenderSurfaceBase* surface)
{
    if (surface != nullptr && surface->textureID == 0 && surface->depth >= 2 && surface->samples >= 2 &&
        (surface->flags & kSurfaceNoStorage) == 0)
        surface->textureID = CreateTextureID();
}

RenderSurfaceBase* AllocShellBackBufferSurfaceGLES(GfxDeviceGLES& device, bool isColor,
                                                   const ShellSurfaceSizeGLES& size)
{
    RenderSurfaceBase* base = device.AllocRenderSurface(isColor);
    RenderSurfaceGLES& surface = AsGLES(base);
    surface.width = surface.scaledWidth = uint16_t(size.width);
    surface.height = surface.scaledHeight = uint16_t(size.height);
    surface.backBuffer = size.backBuffer ? 1 : 0;
    surface.colorSurface = isColor ? 1 : 0;
    surface.flags = kSurfaceNoStorage;
    EnsureReferenceCount(surface);
    return base;
}

// An ID the surface already has is reused and its record overwritten, even when glTexture is 0.
// Size and format come from the surface, so they must be set beforehand; without a surface the
// record is a 1 x 1 RGBA8 placeholder.
TextureID RegisterShellTextureGLES(GfxDeviceGLES& device, RenderSurfaceBase* surface, uint32_t glTexture)
{
    TextureID id = surface != nullptr ? surface->textureID : 0;
    if (id == 0 && glTexture != 0)
    {
        id = device.CreateTextureID();
        if (surface != nullptr)
            surface->textureID = id;
    }
    GLESTexture* texture = id != 0 ? device.GetTextures().GetOrCreate(id) : nullptr;
    if (texture == nullptr)
        return id;
    texture->target = GL_TEXTURE_2D;
    texture->texture = glTexture;
    texture->format = surface != nullptr ? AsGLES(surface).format : uint32_t(kFormatRGBA8_UNorm);
    texture->width = surface != nullptr ? surface->width : 1;
    texture->height = surface != nullptr ? surface->height : 1;
    texture->depth = 1;
    texture->mipCount = 1;
    return id;
}

RenderSurfaceBase* WrapShellSurfaceGLES(GfxDeviceGLES& device, RenderSurfaceBase* given, bool isColor,
                                        int32_t dimension, TextureID texture, uint32_t renderbuffer,
                                        uint32_t internalFormat, uint32_t flags, const ShellSurfaceSizeGLES& size)
{
    // On this path the given surface, the texture and the renderbuffer are left unused, and the
    // result is a new record.
    if (flags & kSurfaceNoStorage)
        return AllocShellBackBufferSurfaceGLES(device, isColor, size);
    RenderSurfaceBase* base = given != nullptr ? given : device.AllocRenderSurface(isColor);
    RenderSurfaceGLES& surface = AsGLES(base);
    surface.textureID = texture;
    surface.width = surface.scaledWidth = uint16_t(size.width);
    surface.height = surface.scaledHeight = uint16_t(size.height);
    surface.depth = uint16_t(std::max(1, size.depth));
    surface.samples = uint8_t(std::max(1, size.samples));
    surface.flags = flags;
    surface.dim = uint32_t(dimension);
    surface.backBuffer = size.backBuffer ? 1 : 0;
    surface.colorSurface = isColor ? 1 : 0;
    if (flags & kSurfaceCreateStoreNotNeeded)
    {
        surface.loadAction = kLoadActionDontCare;
        surface.storeAction = kStoreActionDontCare;
    }
    // Depth counts towards the chain for dimension 3 alone: 8 x 8 x 32 has 6 levels there and 4
    // otherwise.
    surface.mipCount = (flags & kSurfaceCreateMipmap)
                           ? uint8_t(FullMipChainOf(size.width, size.height, dimension == 3 ? size.depth : 1))
                           : 1;
    EnsureReferenceCount(surface);
    // Limits the request to what the context offers but keeps at least 1: 8 samples under a limit
    // of 4 become 4, and a limit of 0 gives 1.
    surface.samples = uint8_t(std::min<int32_t>(surface.samples, std::max(1, GetGraphicsCaps().gles.maxSamples)));
    surface.renderbuffer = renderbuffer;
    surface.format = device.GetApi().GetGraphicsFormatFromInternalFormat(internalFormat);
    surface.stencilRenderbuffer = 0;
    if (GLESTexture* record = texture != 0 ? device.GetTextures().GetOrCreate(texture) : nullptr)
    {
        // The record's GL name and target are not touched here; RegisterShellTextureGLES sets
        // those. When a surface was given, base is that same surface, so its width and height are
        // already the new size.
        record->format = surface.format;
        record->width = given != nullptr ? given->width : 1;
        record->height = given != nullptr ? given->height : 1;
        record->depth = 1;
        record->mipCount = 1;
    }
    return base;
}
