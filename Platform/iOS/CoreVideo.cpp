/*
 * Keeps pixel buffers in ordinary memory and imitates memory shared with OpenGL ES by copying.
 * Creating a texture uploads the buffer's rows once; the first CPU lock of an IOSurface-backed
 * buffer reads the live texture back. A texture owns its buffer, while the buffer and the texture
 * point back to each other and to the cache only weakly where ownership would otherwise form a
 * loop. Dying textures queue their names in the cache under its mutex, and a flush or the cache's
 * end deletes them.
 */
#include "iOS/CoreVideo.h"

#include "iOS/EAGLContext.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <limits>

namespace ios
{
namespace
{
// The OES half-float token has another value than the core GL_HALF_FLOAT, which is why texture
// creation below accepts two separate depth combinations.
constexpr uint32_t kGLBGRA = 0x80E1;
constexpr int32_t kGLRedExt = 0x1903;
constexpr uint32_t kGLHalfFloatOES = 0x8D61;

// One row of 4-byte pixels, BGRA to RGBA or back.
void SwapRedAndBlue(const uint8_t* from, uint8_t* to, uint32_t width)
{
    // The swap is its own inverse, so upload and read-back share it. The two rows must not
    // overlap: to[0] is written before from[0] is read.
    for (uint32_t x = 0; x < width; ++x, from += 4, to += 4)
    {
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
        to[3] = from[3];
    }
}

// Bytes a row of the first plane holds per pixel, 0 for a format the stand-in does not make.
size_t BytesPerPixel(uint32_t pixelFormat)
{
    // For the bi-planar format this counts luma only; the chroma bytes are added where the buffer
    // is allocated.
    switch (pixelFormat)
    {
    case kCVPixelFormatType_32BGRA:
        return 4;
    case kCVPixelFormatType_DepthFloat16:
        return 2;
    case kCVPixelFormatType_420YpCbCr8BiPlanarVideoRange:
        return 1;
    default:
        return 0;
    }
}
} // namespace

CVReturn CVPixelBufferCreate(uint32_t width, uint32_t height, uint32_t pixelFormat,
                             std::shared_ptr<CVPixelBuffer>* buffer)
{
    return CVPixelBufferCreate(width, height, pixelFormat, nullptr, buffer);
}

CVReturn CVPixelBufferCreate(uint32_t width, uint32_t height, uint32_t pixelFormat,
                             const CVPixelBufferAttributes* attributes, std::shared_ptr<CVPixelBuffer>* buffer)
{
    // Ruling out a zero height here also protects the division by height in the size check further
    // down.
    if (buffer == nullptr || width == 0 || height == 0)
        return kCVReturnInvalidArgument;
    const size_t bytesPerPixel = BytesPerPixel(pixelFormat);
    if (bytesPerPixel == 0)
        return kCVReturnInvalidPixelFormat;
    // A zero attribute field means unspecified and agrees with whatever the arguments say.
    if (attributes != nullptr &&
        ((attributes->pixelFormatType != 0 && attributes->pixelFormatType != pixelFormat) ||
         (attributes->width != 0 && attributes->width != width) ||
         (attributes->height != 0 && attributes->height != height)))
        return kCVReturnInvalidArgument;
    // Two bytes of chroma for every two by two pixels, in rows of the luma width rounded up to even.
    const bool biPlanar = pixelFormat == kCVPixelFormatType_420YpCbCr8BiPlanarVideoRange;
    // Example: a 5 x 3 bi-planar buffer has 15 luma bytes, then chroma rows of (5 + 1) / 2 * 2 = 6
    // bytes, two of them, so 27 bytes in all.
    const size_t chromaRow = (size_t(width) + 1) / 2 * 2;
    // Dividing instead of multiplying keeps the test itself from overflowing. The factor of 8
    // leaves room for the widest format's 4 bytes per pixel and for the chroma plane.
    if (size_t(width) > std::numeric_limits<size_t>::max() / 8 / height)
        return kCVReturnAllocationFailed;
    auto made = std::make_shared<CVPixelBuffer>();
    made->width = width;
    made->height = height;
    made->pixelFormat = pixelFormat;
    made->bytesPerRow = size_t(width) * bytesPerPixel;
    made->ioSurfaceBacked = attributes != nullptr && attributes->ioSurfaceProperties;
    made->pixels.assign(made->bytesPerRow * height + (biPlanar ? chromaRow * ((size_t(height) + 1) / 2) : 0), 0);
    *buffer = std::move(made);
    return kCVReturnSuccess;
}

CVReturn CVPixelBufferLockBaseAddress(const CVPixelBuffer& buffer, uint32_t)
{
    // Only a lock taken while nobody holds one copies from the GPU. Nested locks leave the memory
    // alone, so a reader already inside keeps seeing the same rows.
    if (buffer.ioSurfaceBacked && buffer.cpuLocks.load(std::memory_order_acquire) == 0)
    {
        std::shared_ptr<CVOpenGLESTexture> texture;
        std::shared_ptr<CVMetalTexture> metalTexture;
        {
            // The mutex covers just the promotion to strong references. These keep the textures
            // alive through the copies, which then run without the mutex held.
            std::lock_guard<std::mutex> lock(buffer.textureLock);
            texture = buffer.sharedTexture.lock();
            metalTexture = buffer.sharedMetalTexture.lock();
        }
        if (texture != nullptr)
            texture->CopyIntoBuffer();
        if (metalTexture != nullptr)
            metalTexture->CopyIntoBuffer();
    }
    // Counted after the copies, so this lock does not make the base address available before the
    // rows have been filled.
    buffer.cpuLocks.fetch_add(1, std::memory_order_acq_rel);
    return kCVReturnSuccess;
}

CVReturn CVPixelBufferUnlockBaseAddress(const CVPixelBuffer& buffer, uint32_t)
{
    int32_t locks = buffer.cpuLocks.load(std::memory_order_acquire);
    // A failed exchange reloads the count, so concurrent unlocks cannot push it below zero. On
    // success the variable still holds the old, positive count, which is what the return value
    // tests; an unlock without a lock is an invalid argument.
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
    // The last reference may go while another context or none is current, so the name is queued
    // rather than deleted here. The guard is declared after the strong cache reference and is
    // released first; should that reference be the last one, the cache's destructor can still take
    // the mutex.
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

int32_t CVOpenGLESTextureCache::CountFlushes() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Flushes;
}

void CVOpenGLESTexture::CopyIntoBuffer() const
{
    std::shared_ptr<CVOpenGLESTextureCache> cache = m_Cache.lock();
    // Without the cache its context pointer must not be used, so the copy is skipped and the
    // buffer keeps its present bytes. Depth buffers are never read back.
    if (cache == nullptr || m_Buffer == nullptr || m_Buffer->pixelFormat != kCVPixelFormatType_32BGRA)
        return;
    EAGLContext* previous = EAGLContext::currentContext();
    EAGLContext* context = cache->GetContext();
    if (previous != context && !EAGLContext::setCurrentContext(context))
        return;
    // Separate read and draw framebuffers, pixel pack buffers and the pack row length exist from
    // OpenGL ES 3 on, so they are saved, changed and restored only there.
    const bool es3 = context->API() > 2;
    // The engine's device tracks the bindings it made: leave them as they were.
    GLint drawFramebuffer = 0, readFramebuffer = 0, packBuffer = 0, alignment = 4, rowLength = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &drawFramebuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    if (es3)
    {
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
        glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
        // With a pack buffer bound, glReadPixels would take the destination pointer as an offset
        // into that buffer.
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    GLuint framebuffer = 0;
    // OpenGL ES has no call that reads a texture's image directly, so the texture is attached to a
    // temporary framebuffer and read through it.
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, m_Target, m_Name, 0);
    const uint32_t width = m_Buffer->width, height = m_Buffer->height;
    std::vector<uint8_t> rgba(size_t(width) * 4 * height);
    // An incomplete framebuffer leaves the buffer's memory untouched, but the cleanup below still
    // runs.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
    {
        glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        // Rows keep their order, with no vertical flip, because the upload also puts the buffer's
        // first row at texture row 0.
        for (uint32_t row = 0; row < height; ++row)
        {
            const uint8_t* from = rgba.data() + size_t(width) * 4 * row;
            uint8_t* to = m_Buffer->pixels.data() + m_Buffer->bytesPerRow * row;
            SwapRedAndBlue(from, to, width);
        }
    }
    glDeleteFramebuffers(1, &framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    if (es3)
    {
        // Binding GL_FRAMEBUFFER above replaced both the draw and the read binding, so each gets
        // its own former value back.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFramebuffer));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer));
        glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(packBuffer));
        glPixelStorei(GL_PACK_ROW_LENGTH, rowLength);
    }
    else
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(drawFramebuffer));
    if (previous != context)
        EAGLContext::setCurrentContext(previous);
}

// Switches no context itself: the cache's context has to be current, since texture names belong to
// the current context.
void CVOpenGLESTextureCache::DeleteReleased()
{
    std::vector<uint32_t> names;
    {
        // Taking the whole list under the mutex lets textures dying meanwhile queue for the next
        // round, and the GL call runs unlocked. The live count drops here, not when a texture is
        // given back.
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
    // The constructor is private, so make_shared cannot reach it. The context is kept as a plain
    // pointer and must outlive the cache.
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
    const bool bgra = buffer->pixelFormat == kCVPixelFormatType_32BGRA && format == kGLBGRA &&
                      internalFormat == GL_RGBA && type == GL_UNSIGNED_BYTE;
    const bool halfFloat = buffer->pixelFormat == kCVPixelFormatType_DepthFloat16 && format == GL_RED &&
                           ((internalFormat == GL_R16F && type == GL_HALF_FLOAT) ||
                            (internalFormat == kGLRedExt && type == kGLHalfFloatOES));
    if ((!bgra && !halfFloat) || target != GL_TEXTURE_2D || plane != 0)
        return kCVReturnPixelBufferNotOpenGLCompatible;
    const size_t bytesPerPixel = bgra ? 4 : 2;
    // Positive sizes are established before the casts to unsigned, and the last two tests keep the
    // row loop below inside the buffer's memory.
    if (width <= 0 || height <= 0 || uint32_t(width) != buffer->width || uint32_t(height) != buffer->height ||
        buffer->bytesPerRow < size_t(width) * bytesPerPixel ||
        buffer->pixels.size() < buffer->bytesPerRow * size_t(height))
        return kCVReturnInvalidArgument;

    // Tight rows; the real cache samples BGRA memory as RGBA, so an upload has to swap the bytes itself.
    const size_t tightRow = size_t(width) * bytesPerPixel;
    std::vector<uint8_t> upload(tightRow * size_t(height));
    for (int32_t row = 0; row < height; ++row)
    {
        const uint8_t* from = buffer->pixels.data() + buffer->bytesPerRow * size_t(row);
        uint8_t* to = upload.data() + tightRow * size_t(row);
        if (!bgra)
        {
            std::copy(from, from + tightRow, to);
            continue;
        }
        SwapRedAndBlue(from, to, uint32_t(width));
    }

    // The engine's device tracks the bindings it made: leave them as they were.
    GLint boundTexture = 0, unpackBuffer = 0, alignment = 4, rowLength = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBuffer);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    // A bound unpack buffer would turn the upload pointer into an offset, as with reading back.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    // Half-float rows may not be a multiple of 4: at width 3 a row has 6 bytes, and an alignment
    // of 4 would make GL step 8.
    glPixelStorei(GL_UNPACK_ALIGNMENT, bgra ? 4 : 2);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // The bytes were already swapped, so they go up as GL_RGBA although the caller asked for BGRA.
    if (bgra)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, upload.data());
    else
        glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, type, upload.data());
    // Only level 0 exists, and the default minifying filter expects mipmaps, which would leave the
    // texture incomplete. Clamping also suits sizes that are no power of two on OpenGL ES 2.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const bool failed = glGetError() != GL_NO_ERROR;
    glBindTexture(GL_TEXTURE_2D, GLuint(boundTexture));
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, GLuint(unpackBuffer));
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    // The former bindings are already back at this point, so a failure leaves them as found and
    // does not touch the caller's texture reference.
    if (failed || name == 0)
    {
        if (name != 0)
            glDeleteTextures(1, &name);
        return kCVReturnAllocationFailed;
    }

    CVOpenGLESTextureRef made(new CVOpenGLESTexture());
    made->m_Target = target;
    made->m_Name = name;
    made->m_InternalFormat = internalFormat;
    // This strong reference keeps the buffer alive as long as its texture; the link back from the
    // buffer is weak, as two strong ones would never be freed.
    made->m_Buffer = buffer;
    made->m_Cache = cache;
    {
        std::lock_guard<std::mutex> lock(cache->m_Lock);
        ++cache->m_Live;
    }
    // Only these textures are read back by a lock. A second texture made from the same buffer
    // replaces the first here, so the lock copies from the newest.
    if (buffer->ioSurfaceBacked && bgra)
    {
        std::lock_guard<std::mutex> lock(buffer->textureLock);
        buffer->sharedTexture = made;
    }
    *texture = std::move(made);
    return kCVReturnSuccess;
}

void CVOpenGLESTextureCacheFlush(const CVOpenGLESTextureCacheRef& cache, uint64_t)
{
    if (cache == nullptr)
        return;
    {
        // The guard's block must end before the deletion, which takes the same non-recursive
        // mutex. The flush counts even when no name is waiting.
        std::lock_guard<std::mutex> lock(cache->m_Lock);
        ++cache->m_Flushes;
    }
    cache->DeleteReleased();
}
} // namespace ios
