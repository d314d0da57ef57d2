#pragma once
// The temporary render-texture and GPU-buffer pool: short-lived render textures (effects, shadow maps, camera
// targets, grabs) and buffers (per-frame constant data) are lent out and taken back, so that one of the same
// description can be lent again on a later frame instead of being made anew. Free entries age by one per
// garbage collection and are destroyed once older than the age the caller allows (the player passes 15 each
// frame, 0 after a scene load).
//
// Entries come from fixed-size pools and sit on intrusive circular lists, so lending and returning allocate
// nothing; a free list's head is the value of its description's slot in an open-addressing map. The pool
// holds textures by instance ID: one its user destroyed meanwhile is simply dropped. Main thread only.

#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Utilities/MemoryPool.h"

#include <cstdint>

class GfxBuffer;

// One temporary texture, free or lent: its list links, the frame counter when it was last released and the
// texture's instance ID. A lent entry is on the in-use list, a free one on its description's free list.
struct RenderBufferTextureEntry
{
    RenderBufferTextureEntry* prev;
    RenderBufferTextureEntry* next;
    int32_t frameStamp;
    int32_t instanceID;
};

// Request flags of the sized GetTempBuffer.
enum RenderBufferRequestFlags : uint32_t
{
    kRenderBufferCube = 1u << 0,
    // Marked as made by script code (description flag 0x20): surfaces made on first use, contents discarded
    // when lent again.
    kRenderBufferCreatedFromScript = 1u << 1,
    // Description flag 0x40.
    kRenderBufferDepthSurfaceHint = 1u << 2,
    kRenderBufferRandomWrite = 1u << 4,
    kRenderBuffer2DArray = 1u << 5,
    kRenderBufferDynamicScale = 1u << 6,
    kRenderBufferBindMS = 1u << 7,
    kRenderBufferMipMap = 1u << 8,
    kRenderBufferNoGenerateMips = 1u << 9,
};

class RenderBufferManager
{
public:
    class Textures
    {
    public:
        typedef RenderBufferTextureEntry TextureEntry;

        explicit Textures(MemoryPool& entries);
        ~Textures();
        Textures(const Textures&) = delete;
        Textures& operator=(const Textures&) = delete;

        // Null for an impossible request: a size below 1 with no current camera, a cube that is empty, not
        // square or not a power of two, a sample count below 1.
        RenderTexture* GetTempBuffer(RenderTextureDesc desc);
        // A texture not lent by this pool is refused with an error; null is ignored.
        void ReleaseTempBuffer(RenderTexture* texture);
        // Advances the frame counter and destroys the free textures older than maxAge.
        void GarbageCollect(int32_t maxAge);
        // Destroys every texture the pool holds, lent or free.
        void Cleanup();

        int32_t GetFrameCounter() const { return m_FrameCounter; }
        int32_t GetCreatedCount() const { return m_CreatedCount; }
        size_t GetFreeCount() const;
        size_t GetLentCount() const;

    private:
        struct DescHash
        {
            uint32_t operator()(const RenderTextureDesc& desc) const;
        };
        struct DescEqual
        {
            bool operator()(const RenderTextureDesc& a, const RenderTextureDesc& b) const;
        };
        typedef core::hash_map<RenderTextureDesc, TextureEntry*, DescHash, DescEqual> FreeMap;

        // The head of the description's free list, taken off it; null when there is none.
        TextureEntry* TakeFree(const RenderTextureDesc& desc);
        RenderTexture* CreateTexture(const RenderTextureDesc& desc, bool surfacesNow);
        void FreeEntry(TextureEntry* entry);

        MemoryPool& m_Entries;
        FreeMap m_Free;
        // The in-use list's header; its links point at itself while nothing is lent.
        TextureEntry m_InUse;
        int32_t m_FrameCounter = 0;
        int32_t m_CreatedCount = 0;
    };

    class Buffers
    {
    public:
        // The pool's key: size, the buffer's target bits and stride.
        struct Key
        {
            uint64_t size;
            uint32_t usage;
            uint32_t stride;
            bool operator==(const Key& other) const
            {
                return size == other.size && usage == other.usage && stride == other.stride;
            }
        };
        struct BufferEntry
        {
            BufferEntry* prev;
            BufferEntry* next;
            GfxBuffer* buffer;
            int32_t frameStamp;
        };
        static constexpr int32_t kDelayedListCount = 4;

        explicit Buffers(MemoryPool& entries);
        ~Buffers();
        Buffers(const Buffers&) = delete;
        Buffers& operator=(const Buffers&) = delete;

        // A free buffer of the key, else a new one from the device (null without a device).
        GfxBuffer* GetTempBuffer(uint64_t size, uint32_t usage, uint32_t stride);
        // Free at once with a delay of 0 or less, else after that many flushes.
        void ReleaseTempBuffer(GfxBuffer* buffer, int32_t delayFrames);
        // Moves the current delayed list to the free buffers and steps to the next list.
        void FlushDelayedBuffers();
        void GarbageCollect(int32_t maxAge);
        void Cleanup();

        size_t GetFreeCount() const;

    private:
        struct KeyHash
        {
            uint32_t operator()(const Key& key) const;
        };
        typedef core::hash_map<Key, BufferEntry*, KeyHash> FreeMap;

        static Key KeyOf(const GfxBuffer& buffer);
        void PushFree(BufferEntry* entry);
        void DeleteEntry(BufferEntry* entry);

        MemoryPool& m_Entries;
        FreeMap m_Free;
        // Headers of the delayed lists, a ring stepped by each flush.
        BufferEntry m_Delayed[kDelayedListCount];
        int32_t m_CurrentDelayed = 0;
        int32_t m_FrameCounter = 0;
    };

    RenderBufferManager(MemoryPool& textureEntries, MemoryPool& bufferEntries);

    Textures& GetTextures() { return m_Textures; }
    Buffers& GetBuffers() { return m_Buffers; }

    // Builds the description (volume depth 1) from a size and request flags (RenderBufferRequestFlags) and
    // lends a texture of it.
    RenderTexture* GetTempBuffer(int32_t width, int32_t height, int32_t depthFormat, uint32_t colorFormat,
                                 uint32_t requestFlags, int32_t samples, uint32_t memoryless);
    RenderTexture* GetTempBuffer(const RenderTextureDesc& desc) { return m_Textures.GetTempBuffer(desc); }
    void ReleaseTempBuffer(RenderTexture* texture) { m_Textures.ReleaseTempBuffer(texture); }
    // Both pools.
    void GarbageCollect(int32_t maxAge);
    void Cleanup();

    // The description the sized GetTempBuffer builds.
    static RenderTextureDesc MakeDesc(int32_t width, int32_t height, int32_t depthFormat, uint32_t colorFormat,
                                      uint32_t requestFlags, int32_t samples, uint32_t memoryless);

private:
    Textures m_Textures;
    Buffers m_Buffers;
};

// The entry pools and the manager, from engine start-up to shutdown (the clean-up destroys what is held).
void InitializeRenderBufferManager();
void CleanupRenderBufferManager();
RenderBufferManager& GetRenderBufferManager();
// Null outside start-up and shutdown.
RenderBufferManager* GetRenderBufferManagerPtr();
// The player's once-per-frame step: ages the free entries (15 frames) and flushes one delayed buffer list.
void RenderBufferManagerFrameMaintenance();
