#pragma once
// Pixel buffers and the OpenGL ES texture cache. Buffers are BGRA rows in memory, top-down. The platform's
// cache maps a buffer's memory into a texture; this one uploads the buffer into a texture of its own when the
// texture is made, on the context current at that moment (the cache's context must be current).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace ios
{
class EAGLContext;

typedef int32_t CVReturn;
constexpr CVReturn kCVReturnSuccess = 0;
constexpr CVReturn kCVReturnInvalidArgument = -6661;
constexpr CVReturn kCVReturnAllocationFailed = -6662;
constexpr CVReturn kCVReturnInvalidPixelFormat = -6680;
constexpr CVReturn kCVReturnPixelBufferNotOpenGLCompatible = -6683;
constexpr uint32_t kCVPixelFormatType_32BGRA = 1111970369;
constexpr uint32_t kCVPixelBufferLock_ReadOnly = 1;

struct CVPixelBuffer
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t pixelFormat = 0;
    size_t bytesPerRow = 0;
    std::vector<uint8_t> pixels; // top-down rows
    mutable std::atomic<int32_t> cpuLocks{0};
};
typedef std::shared_ptr<const CVPixelBuffer> CVPixelBufferRef;

// A BGRA buffer of w x h, rows of 4 w bytes, zeroed.
CVReturn CVPixelBufferCreate(uint32_t width, uint32_t height, uint32_t pixelFormat,
                             std::shared_ptr<CVPixelBuffer>* buffer);
// The CPU may read the rows between a lock and its unlock.
CVReturn CVPixelBufferLockBaseAddress(const CVPixelBuffer& buffer, uint32_t flags);
CVReturn CVPixelBufferUnlockBaseAddress(const CVPixelBuffer& buffer, uint32_t flags);
// Null unless locked.
const uint8_t* CVPixelBufferGetBaseAddress(const CVPixelBuffer& buffer);

class CVOpenGLESTextureCache;
class CVOpenGLESTexture;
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

private:
    friend CVReturn CVOpenGLESTextureCacheCreateTextureFromImage(const std::shared_ptr<CVOpenGLESTextureCache>&,
                                                                 const CVPixelBufferRef&, uint32_t, int32_t, int32_t,
                                                                 int32_t, uint32_t, uint32_t, size_t,
                                                                 CVOpenGLESTextureRef*);
    CVOpenGLESTexture() = default;

    uint32_t m_Target = 0;
    uint32_t m_Name = 0;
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
    // Textures made and not yet deleted (tests).
    int32_t CountLiveNames() const;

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
};
typedef std::shared_ptr<CVOpenGLESTextureCache> CVOpenGLESTextureCacheRef;

// Null context: invalid argument.
CVReturn CVOpenGLESTextureCacheCreate(EAGLContext* context, CVOpenGLESTextureCacheRef* cache);
// Only whole BGRA buffers of their own size, as GL_RGBA from GL_BGRA_EXT bytes on GL_TEXTURE_2D, plane 0.
CVReturn CVOpenGLESTextureCacheCreateTextureFromImage(const CVOpenGLESTextureCacheRef& cache,
                                                      const CVPixelBufferRef& buffer, uint32_t target,
                                                      int32_t internalFormat, int32_t width, int32_t height,
                                                      uint32_t format, uint32_t type, size_t plane,
                                                      CVOpenGLESTextureRef* texture);
// Deletes the textures given back since the last flush.
void CVOpenGLESTextureCacheFlush(const CVOpenGLESTextureCacheRef& cache, uint64_t options);
} // namespace ios
