#pragma once
// Pixel buffers of the platform player as GPU textures through the platform's texture cache, each kept (with
// its buffer) until the GPU has finished the work issued before its release was asked for; the release itself
// then runs on the main dispatch queue. The cache's own destruction goes the same way, behind every release.
// Main thread only; the render side learns of completion through fences (OpenGL ES) or the completion of the
// command buffer that last used the texture (Metal).

#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Utilities/dynamic_ringbuffer.h"

#include "iOS/CoreVideo.h"

#include <cstdint>
#include <memory>

class alignas(64) TextureCache
{
public:
    typedef void (*Callback)(TextureCache* cache);
    struct PendingRelease
    {
        Callback callback;
        TextureCache* cache;
        void* sync; // the GL fence, or the completed flag on Metal (non-null once completed)
    };
    static constexpr size_t kFirstRingBlock = 4;
    static constexpr size_t kRingLimit = 64;

    virtual bool GetLayoutFlag() const { return m_LayoutFlag; }
    // Takes over the caller's reference to the buffer; the native texture, or null.
    virtual void* CreateTexture(ios::CVPixelBufferRef buffer, uint32_t width, uint32_t height) = 0;
    // Textures are made and released in pairs, one per presented frame.
    virtual void ReleaseTexture(void* native);
    virtual void CallAfterGPU(Callback callback) = 0;
    virtual bool IsMetal() const = 0;
    virtual ~TextureCache();

    // Queues the cache's destruction behind every pending release.
    void DestroyAfterGPU();
    // Textures handed out and not yet released (tests).
    size_t CountLiveTextures();
    // Caches not yet destroyed, those queued behind their releases included (tests).
    static int32_t CountLive() { return s_Live; }
    dynamic_ringbuffer<PendingRelease>& GetRing() { return m_Ring; }

protected:
    TextureCache();
    // The platform cache's texture of either kind, released before its buffer.
    struct Entry
    {
        void* native;
        ios::CVPixelBufferRef buffer;
        std::shared_ptr<void> texture;
        Entry* previous;
        Entry* next;
    };
    void Append(void* native, ios::CVPixelBufferRef buffer, std::shared_ptr<void> texture);
    static void ReleaseOldest(TextureCache* cache);

    bool m_LayoutFlag = false;
    Entry* m_Oldest = nullptr;
    Entry* m_Newest = nullptr;
    size_t m_LiveCount = 0;
    ReadWriteSpinLock m_ListLock;
    dynamic_ringbuffer<PendingRelease> m_Ring;
    static int32_t s_Live;
};

template <bool Metal> class TextureCacheImp;

// OpenGL ES: fences polled every 10 ms.
template <> class TextureCacheImp<false> final : public TextureCache
{
public:
    static constexpr double kPollInterval = 0.010;

    TextureCacheImp();
    ~TextureCacheImp() override;
    void* CreateTexture(ios::CVPixelBufferRef buffer, uint32_t width, uint32_t height) override;
    void CallAfterGPU(Callback callback) override;
    bool IsMetal() const override { return false; }

    const ios::CVOpenGLESTextureCacheRef& GetPlatformCache() const { return m_PlatformCache; }

private:
    struct PollState
    {
        TextureCacheImp<false>* cache;
    };
    static void InsertFence(void* entry);
    static void Poll(void* state);
    static void SchedulePoll(const std::shared_ptr<PollState>& state);
    // The ring is full at its limit: waits for the GPU and runs every completed release at once.
    void DrainAfterFinish();

    ios::CVOpenGLESTextureCacheRef m_PlatformCache;
    std::shared_ptr<PollState> m_PollState;
    bool m_Polling = false;
};

// Metal: each release runs once the command buffer that was being filled when it was asked for has completed.
template <> class TextureCacheImp<true> final : public TextureCache
{
public:
    TextureCacheImp();
    ~TextureCacheImp() override;
    void* CreateTexture(ios::CVPixelBufferRef buffer, uint32_t width, uint32_t height) override;
    void CallAfterGPU(Callback callback) override;
    bool IsMetal() const override { return true; }

    const ios::CVMetalTextureCacheRef& GetPlatformCache() const { return m_PlatformCache; }

private:
    // On the render side: the entry completes with the current command buffer (at once without one).
    static void AddCompletionHandler(void* entry);
    // On Metal's thread: the entries completed in ring order go to the main queue.
    static void Completed(PendingRelease* entry);

    ios::CVMetalTextureCacheRef m_PlatformCache;
};

// By renderer id: OpenGL ES (8, 11, 17), Metal (16); null for any other.
TextureCache* CreateTextureCache(int32_t renderer);
