#include "iOS/CoreVideo.h"

#include <GLES3/gl3.h>

#include <limits>

namespace ios
{
namespace
{
constexpr uint32_t kGLBGRA = 0x80E1;
} // namespace

CVReturn CVPixelBufferCreate(uint32_t width, uint32_t height, uint32_t pixelFormat,
                             std::shared_ptr<CVPixelBuffer>* buffer)
{
    if (buffer == nullptr || width == 0 || height == 0)
        return kCVReturnInvalidArgument;
    if (pixelFormat != kCVPixelFormatType_32BGRA)
        return kCVReturnInvalidPixelFormat;
    if (size_t(width) > std::numeric_limits<size_t>::max() / 4 / height)
        return kCVReturnAllocationFailed;
    auto made = std::make_shared<CVPixelBuffer>();
    made->width = width;
    made->height = height;
    made->pixelFormat = pixelFormat;
    made->bytesPerRow = size_t(width) * 4;
    made->pixels.assign(made->bytesPerRow * height, 0);
    *buffer = std::move(made);
    return kCVReturnSuccess;
}

CVReturn CVPixelBufferLockBaseAddress(const CVPixelBuffer& buffer, uint32_t)
{
    buffer.cpuLocks.fetch_add(1, std::memory_order_acq_rel);
    return kCVReturnSuccess;
}

CVReturn CVPixelBufferUnlockBaseAddress(const CVPixelBuffer& buffer, uint32_t)
{
    int32_t locks = buffer.cpuLocks.load(std::memory_order_acquire);
    while (locks > 0 && !buffer.cpuLocks.compare_exchange_weak(locks, locks - 1, std::memory_order_acq_rel))
    {
    }
    return locks > 0 ? kCVReturnSuccess : kCVReturnInvalidArgument;
}

const uint8_t* CVPixelBufferGetBaseAddress(const CVPixelBuffer& buffer)
{
    return buffer.cpuLocks.load(std::memory_order_acquire) > 0 ? buffer.pixels.data() : nullptr;
}

CVOpenGLESTexture::~CVOpenGLESTexture()
{
    if (m_Name == 0)
        return;
    if (std::shared_ptr<CVOpenGLESTextureCache> cache = m_Cache.lock())
    {
        std::lock_guard<std::mutex> lock(cache->m_Lock);
        cache->m_Released.push_back(m_Name);
        return;
    }
    // The cache went first and its context with it; the name cannot be deleted any more.
}

CVOpenGLESTextureCache::~CVOpenGLESTextureCache()
{
    DeleteReleased();
}

int32_t CVOpenGLESTextureCache::CountLiveNames() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Live;
}

void CVOpenGLESTextureCache::DeleteReleased()
{
    std::vector<uint32_t> names;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        names.swap(m_Released);
        m_Live -= int32_t(names.size());
    }
    if (!names.empty())
        glDeleteTextures(GLsizei(names.size()), names.data());
}

CVReturn CVOpenGLESTextureCacheCreate(EAGLContext* context, CVOpenGLESTextureCacheRef* cache)
{
    if (context == nullptr || cache == nullptr)
        return kCVReturnInvalidArgument;
    cache->reset(new CVOpenGLESTextureCache(context));
    return kCVReturnSuccess;
}

CVReturn CVOpenGLESTextureCacheCreateTextureFromImage(const CVOpenGLESTextureCacheRef& cache,
                                                      const CVPixelBufferRef& buffer, uint32_t target,
                                                      int32_t internalFormat, int32_t width, int32_t height,
                                                      uint32_t format, uint32_t type, size_t plane,
                                                      CVOpenGLESTextureRef* texture)
{
    if (cache == nullptr || buffer == nullptr || texture == nullptr)
        return kCVReturnInvalidArgument;
    if (buffer->pixelFormat != kCVPixelFormatType_32BGRA || format != kGLBGRA || internalFormat != GL_RGBA ||
        type != GL_UNSIGNED_BYTE || target != GL_TEXTURE_2D || plane != 0)
        return kCVReturnPixelBufferNotOpenGLCompatible;
    if (width <= 0 || height <= 0 || uint32_t(width) != buffer->width || uint32_t(height) != buffer->height ||
        buffer->bytesPerRow < size_t(width) * 4 || buffer->pixels.size() < buffer->bytesPerRow * size_t(height))
        return kCVReturnInvalidArgument;

    // The real cache samples BGRA memory as RGBA; an upload has to swap the bytes itself.
    std::vector<uint8_t> rgba(size_t(width) * 4 * size_t(height));
    for (int32_t row = 0; row < height; ++row)
    {
        const uint8_t* from = buffer->pixels.data() + buffer->bytesPerRow * size_t(row);
        uint8_t* to = rgba.data() + size_t(width) * 4 * size_t(row);
        for (int32_t x = 0; x < width; ++x, from += 4, to += 4)
        {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            to[3] = from[3];
        }
    }

    // The engine's device tracks the bindings it made: leave them as they were.
    GLint boundTexture = 0, unpackBuffer = 0, alignment = 4, rowLength = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBuffer);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const bool failed = glGetError() != GL_NO_ERROR;
    glBindTexture(GL_TEXTURE_2D, GLuint(boundTexture));
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, GLuint(unpackBuffer));
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    if (failed || name == 0)
    {
        if (name != 0)
            glDeleteTextures(1, &name);
        return kCVReturnAllocationFailed;
    }

    CVOpenGLESTextureRef made(new CVOpenGLESTexture());
    made->m_Target = target;
    made->m_Name = name;
    made->m_Buffer = buffer;
    made->m_Cache = cache;
    {
        std::lock_guard<std::mutex> lock(cache->m_Lock);
        ++cache->m_Live;
    }
    *texture = std::move(made);
    return kCVReturnSuccess;
}

void CVOpenGLESTextureCacheFlush(const CVOpenGLESTextureCacheRef& cache, uint64_t)
{
    if (cache != nullptr)
        cache->DeleteReleased();
}
} // namespace ios
