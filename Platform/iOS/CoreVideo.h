#pragma once
// Pixel buffers and the OpenGL ES and Metal texture caches. Buffers are rows in memory, top-down: BGRA, half-float depth,
// or bi-planar YUV (the luma plane, then the interleaved chroma plane). The platform's cache maps a buffer's
// memory into a texture; this one uploads the buffer into a texture of its own when the texture is made, on the
// context current at that moment (the cache's context must be current). For a buffer backed by an IOSurface,
// what the GPU drew into its BGRA texture reaches the buffer's memory when the CPU locks it, as shared memory
// would show it. The Metal cache makes a texture of our Metal layer holding the buffer's bytes, on the cache's
// device; what the GPU drew into it reaches an IOSurface-backed buffer's memory when the CPU locks it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class MTLDevice;
class MTLTexture;

namespace ios
{
class EAGLContext;

typedef int32_t CVReturn;
constexpr CVReturn kCVReturnSuccess = 0;
constexpr CVReturn kCVReturnInvalidArgument = -6661;
constexpr CVReturn kCVReturnAllocationFailed = -6662;
constexpr CVReturn kCVReturnInvalidPixelFormat = -6680;
constexpr CVReturn kCVReturnPixelBufferNotOpenGLCompatible = -6683;
constexpr CVReturn kCVReturnUnsupported = -6667;
constexpr uint32_t kCVPixelFormatType_32BGRA = 1111970369;                       // 'BGRA'
constexpr uint32_t kCVPixelFormatType_DepthFloat16 = 1751410032;                 // 'hdep'
constexpr uint32_t kCVPixelFormatType_420YpCbCr8BiPlanarVideoRange = 875704438; // '420v'
constexpr uint32_t kCVPixelBufferLock_ReadOnly = 1;

class CVOpenGLESTexture;
class CVMetalTexture;

struct CVPixelBuffer
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t pixelFormat = 0;
    size_t bytesPerRow = 0; // of the first plane
    // Top-down rows; a lock of an IOSurface-backed buffer brings the GPU's drawing in.
    mutable std::vector<uint8_t> pixels;
    mutable std::atomic<int32_t> cpuLocks{0};
    bool ioSurfaceBacked = false;
    // The cache texture sharing this buffer's memory (IOSurface-backed buffers only).
    mutable std::mutex textureLock;
    mutable std::weak_ptr<CVOpenGLESTexture> sharedTexture;
    mutable std::weak_ptr<CVMetalTexture> sharedMetalTexture;
};
typedef std::shared_ptr<const CVPixelBuffer> CVPixelBufferRef;

// The creation attributes the stand-in honours.
struct CVPixelBufferAttributes
{
    uint32_t pixelFormatType = 0;
    uint32_t width = 0, height = 0;
    bool openGLESCompatibility = false;
    bool metalCompatibility = false;
    // An IOSurface properties entry (even an empty one) asks for IOSurface backing.
    bool ioSurfaceProperties = false;
};

// A zeroed buffer of w x h: BGRA rows of 4 w bytes, half-float rows of 2 w bytes, or a 420v luma plane of w
// bytes a row followed by its chroma plane of half the rows. Attributes that disagree with the arguments are
// an invalid argument.
CVReturn CVPixelBufferCreate(uint32_t width, uint32_t height, uint32_t pixelFormat,
                             std::shared_ptr<CVPixelBuffer>* buffer);
CVReturn CVPixelBufferCreate(uint32_t width, uint32_t height, uint32_t pixelFormat,
                             const CVPixelBufferAttributes* attributes, std::shared_ptr<CVPixelBuffer>* buffer);
inline size_t CVPixelBufferGetWidth(const CVPixelBufferRef& buffer) { return buffer != nullptr ? buffer->width : 0; }
inline size_t CVPixelBufferGetHeight(const CVPixelBufferRef& buffer) { return buffer != nullptr ? buffer->height : 0; }
inline uint32_t CVPixelBufferGetPixelFormatType(const CVPixelBufferRef& buffer)
{
    return buffer != nullptr ? buffer->pixelFormat : 0;
}
// The CPU may read the rows between a lock and its unlock.
CVReturn CVPixelBufferLockBaseAddress(const CVPixelBuffer& buffer, uint32_t flags);
CVReturn CVPixelBufferUnlockBaseAddress(const CVPixelBuffer& buffer, uint32_t flags);
// Null unless locked.
const uint8_t* CVPixelBufferGetBaseAddress(const CVPixelBuffer& buffer);

class CVOpenGLESTextureCache;
typedef std::shared_ptr<CVOpenGLESTexture> CVOpenGLESTextureRef;

// A texture of the cache; its name is given back to the cache when the last reference goes and deleted at the
// cache's next flush (or its end), on the cache's context.
class CVOpenGLESTexture
{
public:
    ~CVOpenGLESTexture();
    CVOpenGLESTexture(const CVOpenGLESTexture&) = delete;
    CVOpenGLESTexture& operator=(const CVOpenGLESTexture&) = delete;

    uint32_t GetTarget() const { return m_Target; }
    uint32_t GetName() const { return m_Name; }
    // The GL internal format the texture was made with.
    int32_t GetInternalFormat() const { return m_InternalFormat; }
    // Reads the texture's image into its buffer's memory, on the cache's context (made current for the copy).
    void CopyIntoBuffer() const;

private:
    friend CVReturn CVOpenGLESTextureCacheCreateTextureFromImage(const std::shared_ptr<CVOpenGLESTextureCache>&,
                                                                 const CVPixelBufferRef&, uint32_t, int32_t, int32_t,
                                                                 int32_t, uint32_t, uint32_t, size_t,
                                                                 CVOpenGLESTextureRef*);
    CVOpenGLESTexture() = default;

    uint32_t m_Target = 0;
    uint32_t m_Name = 0;
    int32_t m_InternalFormat = 0;
    CVPixelBufferRef m_Buffer;
    std::weak_ptr<CVOpenGLESTextureCache> m_Cache;
};

class CVOpenGLESTextureCache : public std::enable_shared_from_this<CVOpenGLESTextureCache>
{
public:
    ~CVOpenGLESTextureCache();
    CVOpenGLESTextureCache(const CVOpenGLESTextureCache&) = delete;
    CVOpenGLESTextureCache& operator=(const CVOpenGLESTextureCache&) = delete;

    EAGLContext* GetContext() const { return m_Context; }
    // Textures made and not yet deleted, and flushes asked for (tests).
    int32_t CountLiveNames() const;
    int32_t CountFlushes() const;

private:
    friend CVReturn CVOpenGLESTextureCacheCreate(EAGLContext*, std::shared_ptr<CVOpenGLESTextureCache>*);
    friend CVReturn CVOpenGLESTextureCacheCreateTextureFromImage(const std::shared_ptr<CVOpenGLESTextureCache>&,
                                                                 const CVPixelBufferRef&, uint32_t, int32_t, int32_t,
                                                                 int32_t, uint32_t, uint32_t, size_t,
                                                                 CVOpenGLESTextureRef*);
    friend void CVOpenGLESTextureCacheFlush(const std::shared_ptr<CVOpenGLESTextureCache>&, uint64_t);
    friend class CVOpenGLESTexture;
    explicit CVOpenGLESTextureCache(EAGLContext* context) : m_Context(context) {}
    void DeleteReleased();

    EAGLContext* m_Context;
    mutable std::mutex m_Lock;
    std::vector<uint32_t> m_Released;
    int32_t m_Live = 0;
    int32_t m_Flushes = 0;
};
typedef std::shared_ptr<CVOpenGLESTextureCache> CVOpenGLESTextureCacheRef;

// Null context: invalid argument.
CVReturn CVOpenGLESTextureCacheCreate(EAGLContext* context, CVOpenGLESTextureCacheRef* cache);
// Only whole buffers of their own size on GL_TEXTURE_2D, plane 0: BGRA as GL_RGBA from GL_BGRA_EXT bytes, and
// half-float depth as GL_R16F from GL_RED / GL_HALF_FLOAT (OpenGL ES 3) or GL_RED_EXT / GL_HALF_FLOAT_OES.
CVReturn CVOpenGLESTextureCacheCreateTextureFromImage(const CVOpenGLESTextureCacheRef& cache,
                                                      const CVPixelBufferRef& buffer, uint32_t target,
                                                      int32_t internalFormat, int32_t width, int32_t height,
                                                      uint32_t format, uint32_t type, size_t plane,
                                                      CVOpenGLESTextureRef* texture);
// Deletes the textures given back since the last flush.
void CVOpenGLESTextureCacheFlush(const CVOpenGLESTextureCacheRef& cache, uint64_t options);

// ---- Metal

class CVMetalTextureCache;

// A texture of the Metal cache: a shared-storage texture of the layer (shader read and render target) that held
// the buffer's bytes when it was made. The texture is given back to the cache when the last reference goes and
// released at the cache's next flush (or its end): the GPU may still read it until then.
class CVMetalTexture
{
public:
    ~CVMetalTexture();
    CVMetalTexture(const CVMetalTexture&) = delete;
    CVMetalTexture& operator=(const CVMetalTexture&) = delete;

    MTLTexture* GetTexture() const { return m_Texture; }
    // Reads the texture's bytes into its buffer's memory.
    void CopyIntoBuffer() const;

private:
    friend CVReturn CVMetalTextureCacheCreateTextureFromImage(const std::shared_ptr<CVMetalTextureCache>&,
                                                              const CVPixelBufferRef&, uint32_t, size_t, size_t,
                                                              size_t, std::shared_ptr<CVMetalTexture>*);
    CVMetalTexture() = default;

    MTLTexture* m_Texture = nullptr; // one reference
    CVPixelBufferRef m_Buffer;
    std::weak_ptr<CVMetalTextureCache> m_Cache;
};
typedef std::shared_ptr<CVMetalTexture> CVMetalTextureRef;

class CVMetalTextureCache : public std::enable_shared_from_this<CVMetalTextureCache>
{
public:
    ~CVMetalTextureCache();
    CVMetalTextureCache(const CVMetalTextureCache&) = delete;
    CVMetalTextureCache& operator=(const CVMetalTextureCache&) = delete;

    MTLDevice* GetDevice() const { return m_Device; }
    // Textures made and not yet released, and flushes asked for (tests).
    int32_t CountLiveTextures() const;
    int32_t CountFlushes() const;

private:
    friend CVReturn CVMetalTextureCacheCreate(MTLDevice*, std::shared_ptr<CVMetalTextureCache>*);
    friend CVReturn CVMetalTextureCacheCreateTextureFromImage(const std::shared_ptr<CVMetalTextureCache>&,
                                                              const CVPixelBufferRef&, uint32_t, size_t, size_t,
                                                              size_t, CVMetalTextureRef*);
    friend void CVMetalTextureCacheFlush(const std::shared_ptr<CVMetalTextureCache>&, uint64_t);
    friend class CVMetalTexture;
    explicit CVMetalTextureCache(MTLDevice* device);
    void ReleaseGivenBack();

    MTLDevice* m_Device; // one reference
    mutable std::mutex m_Lock;
    std::vector<MTLTexture*> m_Released;
    int32_t m_Live = 0;
    int32_t m_Flushes = 0;
};
typedef std::shared_ptr<CVMetalTextureCache> CVMetalTextureCacheRef;

// Null device: invalid argument.
CVReturn CVMetalTextureCacheCreate(MTLDevice* device, CVMetalTextureCacheRef* cache);
// Only whole buffers of their own size, plane 0: BGRA as BGRA8Unorm or its sRGB form (80, 81), and half-float
// depth as R16Float (25).
CVReturn CVMetalTextureCacheCreateTextureFromImage(const CVMetalTextureCacheRef& cache, const CVPixelBufferRef& buffer,
                                                   uint32_t pixelFormat, size_t width, size_t height, size_t plane,
                                                   CVMetalTextureRef* texture);
// Releases the textures given back since the last flush.
void CVMetalTextureCacheFlush(const CVMetalTextureCacheRef& cache, uint64_t options);
inline MTLTexture* CVMetalTextureGetTexture(const CVMetalTextureRef& texture)
{
    return texture != nullptr ? texture->GetTexture() : nullptr;
}
} // namespace ios
