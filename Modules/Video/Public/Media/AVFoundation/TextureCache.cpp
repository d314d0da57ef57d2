/*
 * Wraps pixel buffers as native textures and keeps each texture and its buffer until the GPU has
 * finished with them. CreateTexture appends an entry to a list, ReleaseTexture queues a callback
 * in a ring, and once the GPU has passed that point the callback frees the oldest entry. The
 * OpenGL ES variant finds out by polling fences, the Metal variant through command buffer
 * completion handlers. Because entries are freed oldest first, each successful CreateTexture needs
 * exactly one ReleaseTexture, in the same order. Deletion of the cache itself goes through the
 * same ring, behind the releases already queued.
 */
#include "Modules/Video/Public/Media/AVFoundation/TextureCache.h"

#include "Modules/Video/Public/Base/VideoFrameQueue.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalBase.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"

#include "iOS/EAGLContext.h"
#include "iOS/RunLoop.h"

#include <atomic>

namespace
{
constexpr uint32_t kGLTexture2D = 0x0DE1;
constexpr int32_t kGLRGBA = 0x1908;
constexpr uint32_t kGLBGRA = 0x80E1;
constexpr uint32_t kGLUnsignedByte = 0x1401;

const GLESEntryPoints* EntryPoints()
{
    // Null tells the callers that there is no OpenGL ES device to ask; they then skip the fence
    // calls and treat the wait as over.
    return HasGfxDevice() && CurrentApiGLES != nullptr ? &CurrentApiGLES->gl : nullptr;
}
} // namespace

int32_t TextureCache::s_Live = 0;

TextureCache::TextureCache() : m_Ring(kFirstRingBlock, kRingLimit, kMemVideo)
{
    ++s_Live;
}

TextureCache::~TextureCache()
{
    --s_Live;
    // The variant's destructor has run by now and dropped the textures, so deleting the entries
    // gives up the buffers, again after the textures that show them.
    while (m_Oldest != nullptr)
    {
        Entry* entry = m_Oldest;
        m_Oldest = entry->next;
        ZORVA_DELETE(entry, kMemVideo);
    }
    m_Newest = nullptr;
}

void TextureCache::Append(void* native, ios::CVPixelBufferRef buffer, std::shared_ptr<void> texture)
{
    Entry* entry = ZORVA_NEW(Entry, kMemVideo){native, std::move(buffer), std::move(texture), m_Newest, nullptr};
    m_ListLock.WriteLock();
    if (m_Newest != nullptr)
        m_Newest->next = entry;
    else
        m_Oldest = entry;
    m_Newest = entry;
    ++m_LiveCount;
    m_ListLock.WriteUnlock();
}

size_t TextureCache::CountLiveTextures()
{
    m_ListLock.WriteLock();
    const size_t count = m_LiveCount;
    m_ListLock.WriteUnlock();
    return count;
}

void TextureCache::ReleaseTexture(void*)
{
    m_ListLock.WriteLock();
    // The argument is ignored and the newest entry is taken as the one released. That holds as
    // long as each texture is released before the next is created, as PixelBufferBlitter::Blit
    // does.
    if (m_Newest != nullptr)
        m_Newest->native = nullptr;
    m_ListLock.WriteUnlock();
    CallAfterGPU(&ReleaseOldest);
}

void TextureCache::ReleaseOldest(TextureCache* cache)
{
    cache->m_ListLock.WriteLock();
    Entry* entry = cache->m_Oldest;
    if (entry != nullptr)
    {
        // The lock covers only the unlinking. Dropping the texture and the buffer calls into the
        // platform, so it waits until the lock is free.
        cache->m_Oldest = entry->next;
        if (cache->m_Oldest != nullptr)
            cache->m_Oldest->previous = nullptr;
        else
            cache->m_Newest = nullptr;
        --cache->m_LiveCount;
    }
    cache->m_ListLock.WriteUnlock();
    if (entry == nullptr)
        return;
    // The texture before the buffer it shows.
    entry->texture.reset();
    entry->buffer.reset();
    ZORVA_DELETE(entry, kMemVideo);
}

void TextureCache::DestroyAfterGPU()
{
    // The caller must forget its pointer at once, as PixelBufferBlitter::Release does, because the
    // deletion can follow at any time.
    CallAfterGPU([](TextureCache* cache) { ZORVA_DELETE(cache, kMemVideo); });
}

// ---- OpenGL ES

TextureCacheImp<false>::TextureCacheImp() : m_PollState(std::make_shared<PollState>())
{
    // Delayed poll blocks share this state and can outlive the cache. The destructor clears the
    // pointer, which is how a late block learns that the cache is gone.
    m_PollState->cache = this;
    // The main display's context is the one current on the main thread.
    if (ios::CVOpenGLESTextureCacheCreate(ios::EAGLContext::currentContext(), &m_PlatformCache) != ios::kCVReturnSuccess)
        m_PlatformCache.reset();
}

TextureCacheImp<false>::~TextureCacheImp()
{
    m_PollState->cache = nullptr;
    m_ListLock.WriteLock();
    // The textures go before the platform cache that made them; the entries stay linked for the
    // base destructor to delete.
    for (Entry* entry = m_Oldest; entry != nullptr; entry = entry->next)
        entry->texture.reset();
    m_ListLock.WriteUnlock();
    m_PlatformCache.reset();
}

void* TextureCacheImp<false>::CreateTexture(ios::CVPixelBufferRef buffer, uint32_t width, uint32_t height)
{
    if (m_PlatformCache == nullptr)
        return nullptr;
    // The flush lets the platform cache recycle textures that nothing refers to any more, so those
    // of earlier frames do not pile up.
    ios::CVOpenGLESTextureCacheFlush(m_PlatformCache, 0);
    ios::CVOpenGLESTextureRef texture;
    if (ios::CVOpenGLESTextureCacheCreateTextureFromImage(m_PlatformCache, buffer, kGLTexture2D, kGLRGBA,
                                                          int32_t(width), int32_t(height), kGLBGRA, kGLUnsignedByte,
                                                          0, &texture) != ios::kCVReturnSuccess)
        return nullptr;
    // The texture's GL name, an integer, travels in the pointer's bits. It has to be read before
    // the texture object is moved into the list.
    void* native = reinterpret_cast<void*>(uintptr_t(texture->GetName()));
    Append(native, std::move(buffer), std::move(texture));
    return native;
}

void TextureCacheImp<false>::CallAfterGPU(Callback callback)
{
    const PendingRelease pending{callback, this, nullptr};
    PendingRelease* entry = m_Ring.emplace_back(pending);
    if (entry == nullptr)
    {
        // A null entry means the ring is at its limit. The drain empties it, so the second attempt
        // finds room.
        DrainAfterFinish();
        entry = m_Ring.emplace_back(pending);
    }
    // The device runs direct: the fence goes in behind every command issued so far.
    VideoRunInGfxDeviceOrder(&InsertFence, entry);
}

void TextureCacheImp<false>::InsertFence(void* data)
{
    PendingRelease* entry = static_cast<PendingRelease*>(data);
    // Without a fence the entry's sync stays null, and Poll lets such an entry through without a
    // wait.
    if (const GLESEntryPoints* gl = EntryPoints(); gl != nullptr && gl->glFenceSync != nullptr)
        entry->sync = gl->glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    TextureCacheImp<false>* cache = static_cast<TextureCacheImp<false>*>(entry->cache);
    if (!cache->m_Polling)
    {
        cache->m_Polling = true;
        SchedulePoll(cache->m_PollState);
    }
}

// One poll chain per cache looks at the head of the ring only, so no poll ever holds an entry that a drain or
// a later block may have freed; the chain ends with an empty ring or with the cache.
void TextureCacheImp<false>::SchedulePoll(const std::shared_ptr<PollState>& state)
{
    ios::RunLoop::Main().PerformAfterDelay(kPollInterval, [state] {
        if (state->cache != nullptr)
            VideoRunInGfxDeviceOrder(&Poll, state.get());
    });
}

void TextureCacheImp<false>::Poll(void* data)
{
    TextureCacheImp<false>* cache = static_cast<PollState*>(data)->cache;
    if (cache == nullptr)
        return;
    const GLESEntryPoints* gl = EntryPoints();
    while (PendingRelease* head = cache->m_Ring.front())
    {
        if (gl != nullptr && head->sync != nullptr)
        {
            const GLsync sync = static_cast<GLsync>(head->sync);
            // The zero timeout only asks for the fence's state and does not block the thread.
            const GLenum state = gl->glClientWaitSync(sync, 0, 0);
            if (state != GL_ALREADY_SIGNALED && state != GL_CONDITION_SATISFIED)
            {
                // m_Polling stays true on this path because the chain goes on, so an InsertFence
                // in the meantime does not start a second one.
                SchedulePoll(cache->m_PollState);
                return;
            }
            gl->glDeleteSync(sync);
        }
        // Without a device nothing draws with the textures any more: the release goes at once.
        const Callback callback = head->callback;
        // The callback was copied out first because popping gives up the storage head points to.
        cache->m_Ring.pop_front();
        // Dispatched instead of called, since the callback may delete the cache while this loop is
        // still reading its ring.
        ios::RunLoop::Main().DispatchAsync([callback, cache] { callback(cache); });
    }
    // The ring is empty and the chain ends here; the next InsertFence starts another.
    cache->m_Polling = false;
}

void TextureCacheImp<false>::DrainAfterFinish()
{
    const GLESEntryPoints* gl = EntryPoints();
    // glFinish returns only when the commands issued before it are complete, so the fences below
    // are deleted unchecked and the callbacks run directly.
    if (gl != nullptr)
        gl->glFinish();
    while (PendingRelease* head = m_Ring.front())
    {
        if (gl != nullptr && head->sync != nullptr)
            gl->glDeleteSync(static_cast<GLsync>(head->sync));
        const Callback callback = head->callback;
        m_Ring.pop_front();
        callback(this);
    }
}

// ---- Metal

TextureCacheImp<true>::TextureCacheImp()
{
    // The graphics device's native device: the shell's Metal device.
    MTLDevice* device = HasGfxDevice() ? static_cast<MTLDevice*>(GetGfxDevice().GetNativeGfxDevice()) : nullptr;
    // If this fails, CreateTexture returns null for each buffer and Blit reports false.
    if (ios::CVMetalTextureCacheCreate(device, &m_PlatformCache) != ios::kCVReturnSuccess)
        m_PlatformCache.reset();
}

TextureCacheImp<true>::~TextureCacheImp()
{
    m_ListLock.WriteLock();
    for (Entry* entry = m_Oldest; entry != nullptr; entry = entry->next)
        entry->texture.reset();
    m_ListLock.WriteUnlock();
    m_PlatformCache.reset();
}

void* TextureCacheImp<true>::CreateTexture(ios::CVPixelBufferRef buffer, uint32_t width, uint32_t height)
{
    if (m_PlatformCache == nullptr)
        return nullptr;
    ios::CVMetalTextureCacheFlush(m_PlatformCache, 0);
    ios::CVMetalTextureRef texture;
    if (ios::CVMetalTextureCacheCreateTextureFromImage(m_PlatformCache, buffer, MTLPixelFormatBGRA8Unorm, width, height,
                                                       0, &texture) != ios::kCVReturnSuccess)
        return nullptr;
    // The Metal texture belongs to the CVMetalTexture object, so that object moves into the list
    // and has to stay there while the GPU reads from it.
    void* native = ios::CVMetalTextureGetTexture(texture);
    Append(native, std::move(buffer), std::move(texture));
    return native;
}

void TextureCacheImp<true>::CallAfterGPU(Callback callback)
{
    PendingRelease* entry = m_Ring.emplace_back(PendingRelease{callback, this, nullptr});
    if (entry == nullptr)
    {
        // The ring is full at its limit. Committed command buffers hold the textures they read, so the release
        // may go at once.
        callback(this);
        return;
    }
    VideoRunInGfxDeviceOrder(&AddCompletionHandler, entry);
}

void TextureCacheImp<true>::AddCompletionHandler(void* data)
{
    PendingRelease* entry = static_cast<PendingRelease*>(data);
    GfxDeviceMetalBase* device = dynamic_cast<GfxDeviceMetalBase*>(GetUncheckedRealGfxDevice());
    MTLCommandBuffer* commandBuffer = nullptr;
    if (device != nullptr)
    {
        MetalCommandContext& context = device->GetCommandContext();
        if (context.IsRenderEncoderOpen())
            context.EndCurrentRenderPass(true);
        commandBuffer = context.GetCommandBuffer(false);
    }
    if (commandBuffer == nullptr)
    {
        // Nothing encoded since the request: the GPU reads nothing of it any more.
        Completed(entry);
        return;
    }
    // Metal accepts completion handlers only before a command buffer is committed, so the handler
    // goes on the one still being encoded.
    commandBuffer->addCompletedHandler([entry](MTLCommandBuffer*) { Completed(entry); });
}

// Lets releases through in ring order even when completions arrive out of order. With A, B and C
// queued, B completing first is only marked, by storing a non-null value in its sync field. When A
// completes it is the head, so A and then the marked B are dispatched, and the walk stops at C.
void TextureCacheImp<true>::Completed(PendingRelease* entry)
{
    TextureCache* cache = entry->cache;
    dynamic_ringbuffer<PendingRelease>& ring = cache->GetRing();
    PendingRelease* head = ring.front();
    if (head != entry)
    {
        // Released when the entries before it have completed.
        std::atomic_ref<void*>(entry->sync).store(entry, std::memory_order_release);
        return;
    }
    while (head != nullptr)
    {
        const Callback callback = head->callback;
        ring.pop_front();
        ios::RunLoop::Main().DispatchAsync([callback, cache] { callback(cache); });
        head = ring.front();
        if (head == nullptr || std::atomic_ref<void*>(head->sync).load(std::memory_order_acquire) == nullptr)
            break;
    }
}

TextureCache* CreateTextureCache(int32_t renderer)
{
    // Any renderer not listed gets no cache, and Blit then returns false without drawing.
    if (renderer == 8 || renderer == 11 || renderer == 17)
        return ZORVA_NEW(TextureCacheImp<false>, kMemVideo)();
    if (renderer == 16)
        return ZORVA_NEW(TextureCacheImp<true>, kMemVideo)();
    return nullptr;
}
