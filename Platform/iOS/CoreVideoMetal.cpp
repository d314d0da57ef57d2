// The Metal texture cache of the CoreVideo stand-in: textures of our Metal layer made from pixel buffers.

#include "iOS/CoreVideo.h"

#include "Metal/MTLDescriptors.h"
#include "Metal/MTLDevice.h"
#include "Metal/MTLResource.h"

namespace ios
{
namespace
{
// The Metal pixel format a buffer's format is made into, and the bytes per pixel both share.
bool MatchesBuffer(uint32_t bufferFormat, uint32_t pixelFormat)
{
    switch (bufferFormat)
    {
    // Both variants store the same four bytes per pixel and differ only in how a shader sees them,
    // so the raw upload and read-back work for either.
    case kCVPixelFormatType_32BGRA:
        return pixelFormat == MTLPixelFormatBGRA8Unorm || pixelFormat == MTLPixelFormatBGRA8Unorm_sRGB;
    case kCVPixelFormatType_DepthFloat16:
        return pixelFormat == MTLPixelFormatR16Float;
    default:
        return false;
    }
}
} // namespace

// While the cache lives, a dropped texture is only parked in m_Released; ReleaseGivenBack releases
// it at the next flush or when the cache dies. If the cache is already gone, the weak reference
// yields null and the texture is released directly.
CVMetalTexture::~CVMetalTexture()
{
    if (m_Texture == nullptr)
        return;
    if (std::shared_ptr<CVMetalTextureCache> cache = m_Cache.lock())
    {
        // Declared after `cache`, so the mutex is unlocked first: if `cache` is the last
        // reference, the cache's destructor runs here and takes the same mutex.
        std::lock_guard<std::mutex> lock(cache->m_Lock);
        cache->m_Released.push_back(m_Texture);
        return;
    }
    m_Texture->release();
}

// The texture holds its own copy of the pixels, so what was rendered into it reaches the buffer
// only through this call. Creation insists on equal sizes, so the buffer's size covers the whole
// texture.
void CVMetalTexture::CopyIntoBuffer() const
{
    if (m_Texture == nullptr || m_Buffer == nullptr)
        return;
    m_Texture->ReadRegion(MTLRegionMake2D(0, 0, m_Buffer->width, m_Buffer->height), 0, 0, m_Buffer->pixels.data(),
                          m_Buffer->bytesPerRow, 0);
}

CVMetalTextureCache::CVMetalTextureCache(MTLDevice* device) : m_Device(device)
{
    m_Device->retain();
}

CVMetalTextureCache::~CVMetalTextureCache()
{
    // Parked textures go before the device reference that the constructor took.
    ReleaseGivenBack();
    m_Device->release();
}

// Parked textures still count: with three made and two dropped, this returns 3 until a flush
// brings it to 1.
int32_t CVMetalTextureCache::CountLiveTextures() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Live;
}

int32_t CVMetalTextureCache::CountFlushes() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Flushes;
}

void CVMetalTextureCache::ReleaseGivenBack()
{
    std::vector<MTLTexture*> released;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Swapping the list out keeps the lock short and lets the releases below run without it.
        released.swap(m_Released);
        m_Live -= int32_t(released.size());
    }
    for (MTLTexture* texture : released)
        texture->release();
}

CVReturn CVMetalTextureCacheCreate(MTLDevice* device, CVMetalTextureCacheRef* cache)
{
    if (device == nullptr || cache == nullptr)
        return kCVReturnInvalidArgument;
    *cache = CVMetalTextureCacheRef(new CVMetalTextureCache(device));
    return kCVReturnSuccess;
}

CVReturn CVMetalTextureCacheCreateTextureFromImage(const CVMetalTextureCacheRef& cache, const CVPixelBufferRef& buffer,
                                                   uint32_t pixelFormat, size_t width, size_t height, size_t plane,
                                                   CVMetalTextureRef* texture)
{
    // No scaling or cropping: a 640x480 buffer asked for as 320x240 is refused.
    if (cache == nullptr || buffer == nullptr || texture == nullptr || plane != 0 || width != buffer->width ||
        height != buffer->height)
        return kCVReturnInvalidArgument;
    if (!MatchesBuffer(buffer->pixelFormat, pixelFormat))
        return kCVReturnInvalidPixelFormat;
    const StrongRef<MTLTextureDescriptor> descriptor =
        StrongRef<MTLTextureDescriptor>::Adopt(MTLTextureDescriptor::Allocate());
    descriptor->setTextureType(MTLTextureType2D);
    descriptor->setPixelFormat(MTLPixelFormat(pixelFormat));
    descriptor->setWidth(width);
    descriptor->setHeight(height);
    descriptor->setUsage(MTLTextureUsage(MTLTextureUsageShaderRead | MTLTextureUsageRenderTarget));
    descriptor->setStorageMode(MTLStorageModeShared);
    MTLTexture* made = cache->GetDevice()->newTextureWithDescriptor(descriptor.get());
    if (made == nullptr)
        return kCVReturnAllocationFailed;
    // The buffer's own row stride is passed, so rows may carry padding beyond width times pixel
    // size.
    made->replaceRegion(MTLRegionMake2D(0, 0, width, height), 0, buffer->pixels.data(), buffer->bytesPerRow);
    CVMetalTextureRef result(new CVMetalTexture());
    // The wrapper takes over the reference from newTextureWithDescriptor; its destructor gives it
    // back.
    result->m_Texture = made;
    result->m_Buffer = buffer;
    result->m_Cache = cache;
    {
        std::lock_guard<std::mutex> lock(cache->m_Lock);
        ++cache->m_Live;
    }
    if (buffer->ioSurfaceBacked)
    {
        std::lock_guard<std::mutex> lock(buffer->textureLock);
        // Must precede the move below, which empties `result`. A later texture of the same buffer
        // replaces this one.
        buffer->sharedMetalTexture = result;
    }
    *texture = std::move(result);
    return kCVReturnSuccess;
}

void CVMetalTextureCacheFlush(const CVMetalTextureCacheRef& cache, uint64_t)
{
    if (cache == nullptr)
        return;
    {
        // This scope must end before ReleaseGivenBack, which locks the same non-recursive mutex.
        std::lock_guard<std::mutex> lock(cache->m_Lock);
        ++cache->m_Flushes;
    }
    cache->ReleaseGivenBack();
}
} // namespace ios
