#pragma once
// Transient buffers and textures placed in Metal heaps, grouped by memory kind (CPU cache mode + 2 × storage
// mode), size class and use (0 other, 1 shader-write or render-target textures, 2 temporary). Temporary
// resources are made aliasable when the frame is submitted so the same heap memory serves the next frame; heaps
// that stayed empty for 60 frames (at once for the largest class) are released. Without the heap capability
// buffers come back as none and textures are made by the device. Every operation but the capability test runs
// under the pool's lock.

#include "Metal/Metal.h"
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"
#include "Runtime/Threads/Mutex.h"

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <vector>

class MetalHeapPool
{
public:
    static constexpr int kGroups = 6;
    static constexpr int kClasses = 8;
    static constexpr int kUses = 3;

    struct HeapEntry
    {
        StrongRef<MTLHeap> heap;
        uint32_t lastUseFrame = 0;
    };
    typedef std::vector<HeapEntry> HeapList;

    explicit MetalHeapPool(MTLDevice* device);
    ~MetalHeapPool();
    MetalHeapPool(const MetalHeapPool&) = delete;
    MetalHeapPool& operator=(const MetalHeapPool&) = delete;

    // One reference, or null (no heap capability, no heap, or no room).
    MTLBuffer* AllocateBuffer(NSUInteger length, NSUInteger options, ScratchAllocation* allocation, bool temporary);
    // One reference: from a heap, or from the device when no heap serves it.
    MTLTexture* AllocateTexture(MTLTextureDescriptor* descriptor, bool temporary);
    // The texture is being destroyed.
    void ReleaseTexture(MTLTexture* texture);
    // The frame was submitted: this frame's temporary resources become aliasable.
    void EndFrame();
    void Trim(bool force);
    void ReleaseAll();

    // The size class of a resource of that many bytes, and the size of a new heap of the class.
    static int SizeClass(uint64_t size);
    static uint64_t HeapSizeOfClass(int sizeClass);

    const HeapList& GetBufferHeaps(int group, int sizeClass, int use) const
    {
        return m_BufferHeaps[group][sizeClass][use];
    }
    const HeapList& GetTextureHeaps(int group, int sizeClass, int use) const
    {
        return m_TextureHeaps[group][sizeClass][use];
    }
    size_t GetTemporaryCount() const { return m_Temporary.size(); }
    // Textures made in the heap and not reported released.
    size_t GetTrackedTextureCount(MTLHeap* heap) const;

private:
    typedef HeapList HeapTable[kGroups][kClasses][kUses];

    MTLHeap* FindHeap(HeapTable& table, int group, int use, int sizeClass, uint64_t size, NSUInteger alignment);
    MTLHeap* CreateHeap(HeapTable& table, int group, int use, int sizeClass, uint64_t size);
    static bool HasHeaps();

    StrongRef<MTLDevice> m_Device;
    Mutex m_Lock;
    HeapTable m_BufferHeaps;
    HeapTable m_TextureHeaps;
    struct ByObject
    {
        bool operator()(const StrongRef<MTLTexture>& a, const StrongRef<MTLTexture>& b) const
        {
            return std::less<MTLTexture*>()(a.get(), b.get());
        }
    };
    std::map<MTLHeap*, std::set<StrongRef<MTLTexture>, ByObject>> m_TextureTracking;
    std::deque<StrongRef<MTLResource>> m_Temporary;
};
