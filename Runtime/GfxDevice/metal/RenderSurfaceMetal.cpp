#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"

#include "Metal/MTLResource.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalBase.h"
#include "Runtime/GfxDevice/metal/MetalFormats.h"

#include <algorithm>
#include <cstring>

namespace
{
// The static back-buffer records, zero at start-up.
alignas(16) unsigned char s_BackBufferColor[kMetalColorSurfaceRecordSize];
alignas(16) unsigned char s_BackBufferDepth[kMetalDepthSurfaceRecordSize];

uint32_t MipCountOf(uint32_t width, uint32_t height)
{
    uint32_t size = std::max(width, height), count = 1;
    while (size > 1)
    {
        size >>= 1;
        ++count;
    }
    return count;
}
} // namespace

namespace RenderSurfaceMetalOps
{
RenderSurfaceMetal* GetReal(RenderSurfaceBase* surface)
{
    RenderSurfaceMetal* metal = static_cast<RenderSurfaceMetal*>(surface);
    // An alias stands for one record, never for another alias.
    if (metal != nullptr && metal->alias != 0 && metal->realSurface != nullptr)
        return metal->realSurface;
    return metal;
}

MTLPixelFormat GetPixelFormat(RenderSurfaceBase* surface)
{
    const RenderSurfaceMetal* metal = GetReal(surface);
    if (metal == nullptr || (metal->flags & kMetalSurfaceNoTexture) != 0)
        return MTLPixelFormatInvalid;
    const MTLTexture* texture = metal->mainTexture != nullptr ? metal->mainTexture : metal->secondTexture;
    return texture != nullptr ? texture->pixelFormat() : MTLPixelFormatInvalid;
}

MTLTexture* GetStencilTexture(RenderSurfaceBase* surface)
{
    const RenderSurfaceMetal* metal = GetReal(surface);
    if (metal == nullptr || metal->colorSurface)
        return nullptr;
    return static_cast<const RenderSurfaceMetalDepth*>(metal)->stencilTexture;
}

void SetTexture(MTLTexture*& slot, MTLTexture* texture)
{
    Retain(texture);
    Release(slot);
    slot = texture;
}

void ReleaseTextures(RenderSurfaceBase* surface)
{
    RenderSurfaceMetal* metal = static_cast<RenderSurfaceMetal*>(surface);
    if (metal == nullptr)
        return;
    SetTexture(metal->mainTexture, nullptr);
    SetTexture(metal->secondTexture, nullptr);
    if (!metal->colorSurface)
    {
        RenderSurfaceMetalDepth* depth = static_cast<RenderSurfaceMetalDepth*>(metal);
        SetTexture(depth->stencilTexture, nullptr);
        SetTexture(depth->stencilSecondTexture, nullptr);
        Release(depth->stencilHeap);
        depth->stencilHeap = nullptr;
    }
    Release(metal->mainHeap);
    Release(metal->secondHeap);
    metal->mainHeap = metal->secondHeap = nullptr;
}

TextureID RegisterExternalTexture(RenderSurfaceBase* surface, MTLTexture* texture)
{
    GfxDeviceMetalBase* device = GetCurrentMetalDevice();
    if (surface == nullptr || device == nullptr)
        return 0;
    if (surface->textureID == 0 && texture != nullptr)
        surface->textureID = device->CreateTextureID();
    if (surface->textureID != 0)
        device->GetTextures().RegisterNativeTexture(surface->textureID, texture);
    return surface->textureID;
}

void ClampSampleCount(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    uint32_t samples = std::clamp<uint32_t>(surface->samples, 1, 4);
    GfxDeviceMetalBase* device = GetCurrentMetalDevice();
    if (device != nullptr && device->GetMTLDevice() != nullptr &&
        !device->GetMTLDevice()->supportsTextureSampleCount(samples))
        samples = 4;
    surface->samples = uint8_t(samples);
    if (RenderSurfaceMetal* real = GetReal(surface); real != surface)
        real->samples = uint8_t(samples);
}

RenderSurfaceBase* InitExternal(RenderSurfaceBase* surface, bool color, int32_t dimension, TextureID texture,
                                MTLPixelFormat format, uint32_t flags, const MetalSurfaceDesc& desc)
{
    (void)format;
    if (surface == nullptr)
    {
        GfxDeviceMetalBase* device = GetCurrentMetalDevice();
        if (device == nullptr)
            return nullptr;
        surface = device->AllocRenderSurface(color);
    }
    RenderSurfaceMetal* records[2] = {static_cast<RenderSurfaceMetal*>(surface), GetReal(surface)};
    for (RenderSurfaceMetal* record : records)
    {
        record->width = record->scaledWidth = uint16_t(desc.width);
        record->height = record->scaledHeight = uint16_t(desc.height);
        record->depth = uint16_t(std::max<uint32_t>(desc.depth, 1));
        record->samples = uint8_t(std::max<uint32_t>(desc.samples, 1));
        record->backBuffer = desc.backBuffer ? 1 : 0;
        record->textureID = texture;
        record->colorSurface = color ? 1 : 0;
        if ((flags & kMetalSurfaceNoTexture) != 0)
        {
            // A record of a size only: its textures go.
            ReleaseTextures(record);
            record->flags = kMetalSurfaceNoTexture;
            continue;
        }
        record->flags = flags;
        record->dim = uint32_t(dimension);
        if ((flags & kMetalSurfaceMemoryless) != 0)
        {
            record->loadAction = kLoadActionDontCare;
            record->storeAction = kStoreActionDontCare;
        }
        if ((flags & kMetalSurfaceHasMips) != 0)
            record->mipCount = uint8_t(MipCountOf(desc.width, desc.height));
        if (record == records[1])
            break;
    }
    ClampSampleCount(surface);
    return surface;
}

RenderSurfaceMetal* GetBackBufferColorRecord()
{
    return reinterpret_cast<RenderSurfaceMetal*>(s_BackBufferColor);
}

RenderSurfaceMetalDepth* GetBackBufferDepthRecord()
{
    return reinterpret_cast<RenderSurfaceMetalDepth*>(s_BackBufferDepth);
}

void AliasBackBufferRecords(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    RenderSurfaceMetal* records[2] = {GetBackBufferColorRecord(), GetBackBufferDepthRecord()};
    RenderSurfaceBase* reals[2] = {color, depth};
    for (int i = 0; i < 2; ++i)
    {
        RenderSurfaceMetal* record = records[i];
        RenderSurfaceMetal* real = GetReal(reals[i]);
        record->alias = real != nullptr ? 1 : 0;
        record->realSurface = real;
        record->colorSurface = i == 0 ? 1 : 0;
        record->backBuffer = 1;
        if (real == nullptr)
            continue;
        record->textureID = real->textureID;
        record->width = real->width;
        record->height = real->height;
        record->scaledWidth = real->scaledWidth;
        record->scaledHeight = real->scaledHeight;
        record->depth = real->depth;
        record->samples = real->samples;
        record->flags = real->flags;
        record->dim = real->dim;
    }
}

void ReleaseBackBufferRecords()
{
    ReleaseTextures(GetBackBufferColorRecord());
    ReleaseTextures(GetBackBufferDepthRecord());
    std::memset(s_BackBufferColor, 0, sizeof(s_BackBufferColor));
    std::memset(s_BackBufferDepth, 0, sizeof(s_BackBufferDepth));
}
} // namespace RenderSurfaceMetalOps
