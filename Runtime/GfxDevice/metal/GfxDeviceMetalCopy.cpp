// Texture copies, mip generation and the GPU-access optimisation of the Metal device (all on blit encoders after
// the open pass ends with its targets kept), and the plug-in texture update.

#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include "Runtime/GfxDevice/PluginTextureUpdateRecord.h"
#include "Runtime/GfxDevice/metal/GraphicsCapsMetal.h"
#include "Runtime/GfxDevice/metal/MetalFormats.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
NSUInteger ShiftedAtLeast(NSUInteger value, int32_t mip, NSUInteger minimum)
{
    return std::max<NSUInteger>(value >> mip, minimum);
}

// A region that starts away from the origin or is smaller than its mip level.
bool IsSubRegion(const MTLTexture* texture, int32_t mip, const MTLOrigin& origin, const MTLSize& size)
{
    if (origin.x != 0 || origin.y != 0 || origin.z != 0)
        return true;
    const NSUInteger width = std::max<NSUInteger>(texture->width() >> mip, 1);
    const NSUInteger height = std::max<NSUInteger>(texture->height() >> mip, 1);
    return size.width < width || size.height < height;
}

bool AreViewCompatible(MTLPixelFormat a, MTLPixelFormat b)
{
    const MTLPixelFormatLayout first = MTLGetPixelFormatLayout(a), second = MTLGetPixelFormatLayout(b);
    return first.bytesPerBlock == second.bytesPerBlock && first.blockWidth == second.blockWidth &&
           first.blockHeight == second.blockHeight;
}
} // namespace

void GfxDeviceMetal::GenerateMips(RenderSurfaceBase* surface)
{
    RenderSurfaceMetal* metal = RenderSurfaceMetalOps::GetReal(surface);
    if (metal == nullptr || (metal->flags & kMetalSurfaceHasMips) == 0 || metal->mainTexture == nullptr)
        return;
    m_Context.EndCurrentRenderPass(true);
    if (MTLBlitCommandEncoder* blit = m_Context.OpenBlitEncoder())
    {
        blit->generateMipmapsForTexture(metal->mainTexture);
        m_Context.EndBlitEncoder();
    }
}

void GfxDeviceMetal::OptimizeTextureForGPUAccess(MTLTexture* texture)
{
    if (texture == nullptr || !GetGraphicsCaps().metal.hasOptimizeContentsForGPUAccess)
        return;
    m_Context.EndCurrentRenderPass(true);
    if (MTLBlitCommandEncoder* blit = m_Context.OpenBlitEncoder())
    {
        if (blit->respondsToSelector("optimizeContentsForGPUAccess:"))
            blit->optimizeContentsForGPUAccess(texture);
        m_Context.EndBlitEncoder();
    }
}

void GfxDeviceMetal::CopyTexture(TextureID source, TextureID destination)
{
    MetalTextureCopyPair pair(source, destination, 0);
    if (pair.source == nullptr)
        return;
    const MTLSize size{pair.source->width(), pair.source->height(), pair.source->depth()};
    CopyTextureImpl(pair, 0, 0, MTLOrigin{0, 0, 0}, 0, 0, MTLOrigin{0, 0, 0}, pair.layers, pair.mipLevels, size);
}

void GfxDeviceMetal::CopyNativeTexture(MTLTexture* source, MTLTexture* destination)
{
    MetalTextureCopyPair pair(source, destination, 0);
    if (pair.source == nullptr)
        return;
    const MTLSize size{pair.source->width(), pair.source->height(), pair.source->depth()};
    CopyTextureImpl(pair, 0, 0, MTLOrigin{0, 0, 0}, 0, 0, MTLOrigin{0, 0, 0}, pair.layers, pair.mipLevels, size);
}

void GfxDeviceMetal::CopyTextureElement(TextureID source, int32_t sourceElement, int32_t sourceMip,
                                        TextureID destination, int32_t destinationElement, int32_t destinationMip)
{
    MetalTextureCopyPair pair(source, destination, 0);
    if (pair.source == nullptr || sourceMip < 0 || sourceMip >= 32)
        return;
    const NSUInteger edge = std::max<NSUInteger>(pair.minimumEdge, 1);
    const MTLSize size{ShiftedAtLeast(pair.source->width(), sourceMip, edge),
                       ShiftedAtLeast(pair.source->height(), sourceMip, edge),
                       ShiftedAtLeast(pair.source->depth(), sourceMip, 1)};
    CopyTextureImpl(pair, sourceElement, sourceMip, MTLOrigin{0, 0, 0}, destinationElement, destinationMip,
                    MTLOrigin{0, 0, 0}, 1, 1, size);
}

void GfxDeviceMetal::CopyTextureRegion(TextureID source, int32_t sourceElement, int32_t sourceMip,
                                       const RectInt& region, TextureID destination, int32_t destinationElement,
                                       int32_t destinationMip, int32_t x, int32_t y)
{
    if (region.x < 0 || region.y < 0 || region.width <= 0 || region.height <= 0 || x < 0 || y < 0)
        return;
    MetalTextureCopyPair pair(source, destination, 0);
    if (pair.source == nullptr)
        return;
    CopyTextureImpl(pair, sourceElement, sourceMip, MTLOrigin{NSUInteger(region.x), NSUInteger(region.y), 0},
                    destinationElement, destinationMip, MTLOrigin{NSUInteger(x), NSUInteger(y), 0}, 1, 1,
                    MTLSize{NSUInteger(region.width), NSUInteger(region.height), 1});
}

bool GfxDeviceMetal::RemakeWithUsage(MTLTexture*& texture, TextureID id, MTLTextureUsage usage)
{
    if ((texture->usage() & usage) == usage)
        return true;
    MTLTexture* remade = CreateTextureWithExtraUsage(texture, usage, -1);
    if (remade == nullptr)
        return false;
    if (MTLBlitCommandEncoder* blit = m_Context.OpenBlitEncoder())
    {
        CopyWholeTexture(blit, texture, remade);
        m_Context.EndBlitEncoder();
    }
    if (id != 0)
        m_Textures.ReplaceTexture(id, texture, remade);
    // The pair takes over the new texture's reference.
    Release(texture);
    texture = remade;
    return true;
}

void GfxDeviceMetal::CopyTextureImpl(MetalTextureCopyPair& pair, int32_t sourceElement, int32_t sourceMip,
                                     MTLOrigin sourceOrigin, int32_t destinationElement, int32_t destinationMip,
                                     MTLOrigin destinationOrigin, int32_t elementCount, int32_t mipCount, MTLSize size)
{
    m_Context.EndCurrentRenderPass(true);
    if (pair.source == nullptr || pair.destination == nullptr || sourceElement < 0 || sourceMip < 0 ||
        destinationElement < 0 || destinationMip < 0 || elementCount <= 0 || mipCount <= 0)
        return;
    const MTLPixelFormat sourceFormat = pair.source->pixelFormat();
    const MTLPixelFormat destinationFormat = pair.destination->pixelFormat();
    if ((IsPVRTCFormat(sourceFormat) && IsSubRegion(pair.source, sourceMip, sourceOrigin, size)) ||
        (IsPVRTCFormat(destinationFormat) && IsSubRegion(pair.destination, destinationMip, destinationOrigin, size)))
    {
        PrintConsole("Metal: CopyTexture cannot be used with a subregion of a texture that has a PVRTC pixel "
                     "format\n");
        return;
    }
    if (!AreViewCompatible(sourceFormat, destinationFormat))
    {
        // Formats of another size class are converted by drawing each element and mip with the final blit.
        if (!RemakeWithUsage(pair.source, pair.sourceID, MTLTextureUsagePixelFormatView) ||
            !RemakeWithUsage(pair.destination, pair.destinationID, MTLTextureUsageRenderTarget))
            return;
        mipCount = std::min<int32_t>(mipCount, int32_t(pair.source->mipmapLevelCount()) - sourceMip);
        mipCount = std::min<int32_t>(mipCount, int32_t(pair.destination->mipmapLevelCount()) - destinationMip);
        elementCount =
            std::min<int32_t>(elementCount, int32_t(GetMetalTextureSliceCount(pair.source)) - sourceElement);
        elementCount = std::min<int32_t>(elementCount,
                                         int32_t(GetMetalTextureSliceCount(pair.destination)) - destinationElement);
        for (int32_t element = 0; element < elementCount; ++element)
            for (int32_t i = 0; i < mipCount; ++i)
                BlitTextureToTarget(pair.source, sourceElement + element, sourceMip + i, pair.destination,
                                    destinationElement + element, destinationMip + i, false);
        return;
    }
    StrongRef<MTLTexture> target(pair.destination);
    if (sourceFormat != destinationFormat)
    {
        // The destination is written through a view in the source's format, which needs pixel-format-view usage.
        if (!RemakeWithUsage(pair.destination, pair.destinationID, MTLTextureUsagePixelFormatView))
            return;
        MTLTexture* view = pair.destination->newTextureViewWithPixelFormat(
            sourceFormat, pair.destination->textureType(), NSRange{0, pair.destination->mipmapLevelCount()},
            NSRange{0, GetMetalTextureSliceCount(pair.destination)});
        if (view == nullptr)
            return;
        target = StrongRef<MTLTexture>::Adopt(view);
    }
    MTLTexture* destination = target.get();
    // Neither texture's mip or slice range is exceeded.
    mipCount = std::min<int32_t>(mipCount, int32_t(pair.source->mipmapLevelCount()) - sourceMip);
    mipCount = std::min<int32_t>(mipCount, int32_t(destination->mipmapLevelCount()) - destinationMip);
    elementCount = std::min<int32_t>(elementCount, int32_t(GetMetalTextureSliceCount(pair.source)) - sourceElement);
    elementCount =
        std::min<int32_t>(elementCount, int32_t(GetMetalTextureSliceCount(destination)) - destinationElement);
    if (mipCount <= 0 || elementCount <= 0)
        return;
    MTLBlitCommandEncoder* blit = m_Context.OpenBlitEncoder();
    if (blit == nullptr)
        return;
    const NSUInteger edge = std::max<NSUInteger>(pair.minimumEdge, 1);
    for (int32_t element = 0; element < elementCount; ++element)
    {
        for (int32_t i = 0; i < mipCount; ++i)
        {
            const MTLOrigin from{sourceOrigin.x >> i, sourceOrigin.y >> i, sourceOrigin.z >> i};
            const MTLOrigin to{destinationOrigin.x >> i, destinationOrigin.y >> i, destinationOrigin.z >> i};
            const MTLSize extent{ShiftedAtLeast(size.width, i, edge), ShiftedAtLeast(size.height, i, edge),
                                 ShiftedAtLeast(size.depth, i, 1)};
            blit->copyFromTexture(pair.source, NSUInteger(sourceElement + element), NSUInteger(sourceMip + i), from,
                                  extent, destination, NSUInteger(destinationElement + element),
                                  NSUInteger(destinationMip + i), to);
        }
    }
    m_Context.EndBlitEncoder();
}

void GfxDeviceMetal::IssuePluginCustomTextureUpdate(GfxPluginTextureUpdateCallback callback, void* request)
{
    if (callback == nullptr || request == nullptr)
        return;
    PluginTextureUpdateRecord record(request);
    const TextureID id = record.TextureID();
    MTLTexture* texture = m_Textures.GetTexture(id);
    if (texture == nullptr)
        return;
    const TextureFormat format = GetReadbackTextureFormat(texture->pixelFormat());
    const uint32_t width = uint32_t(texture->width()), height = uint32_t(texture->height());
    record.Fill(uint32_t(format), width, height, GetMetalPixelFormatBytesPerPixel(texture->pixelFormat()));
    callback(record.BeginEvent(), record.CallbackData());
    if (const void* data = record.Data())
        m_Textures.UploadTextureSubData2D(id, static_cast<const uint8_t*>(data), 0, 0, 0, int32_t(width),
                                          int32_t(height), format, GetActiveColorSpace() == 1);
    callback(record.EndEvent(), record.CallbackData());
}
