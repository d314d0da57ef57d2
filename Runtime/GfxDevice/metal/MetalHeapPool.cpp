/*
 * Serves buffers and textures out of Metal heaps held in two tables, one for each resource kind,
 * indexed by group, size class and use. An allocation reduces its options to a group, looks for a
 * listed heap with room and makes a new one when none has any. Textures made in a heap are also
 * tracked under it until ReleaseTexture reports them, and temporary resources wait in a queue
 * until EndFrame makes them aliasable. Trim drops a heap only when its used size is zero and, for
 * texture heaps, no tracked texture is left.
 */
#include "Runtime/GfxDevice/metal/MetalHeapPool.h"

#include "Runtime/GfxDevice/metal/GfxDeviceMetalBase.h"
#include "Runtime/GfxDevice/metal/GraphicsCapsMetal.h"
#include "Runtime/GfxDevice/metal/MetalClassTable.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// Resources up to these sizes go to heaps of the class; the last class holds anything larger.
constexpr uint64_t kClassLimits[7] = {16384, 65536, 262144, 1048576, 4194304, 16777216, 67108864};
// At least twice the class limit, so a fresh heap has room for several resources: 64 of 16 KiB in
// the first class, two of 64 MiB in the last one listed.
constexpr uint64_t kClassHeapSizes[7] = {1048576, 2097152, 2097152, 4194304, 12582912, 33554432, 134217728};

NSUInteger MaskOptions(NSUInteger options)
{
    // Clearing the managed bit turns managed storage (1) into shared (0) and leaves private (2) as
    // it is, so the storage mode is 0 or 2 afterwards.
    return options & NSUInteger(GetMetalResourceOptionMask()) & ~NSUInteger(MTLResourceStorageModeManaged);
}

int GroupOf(NSUInteger options)
{
    // Cache mode is the low bit and storage mode the rest: private storage (2) with the default
    // cache gives 4, write-combined gives 5. CreateHeap undoes this with group / 2 and group % 2,
    // so the two must change together.
    const int cache = int(options & kMTLResourceCPUCacheModeMask) & 1;
    const int storage = int((options & kMTLResourceStorageModeMask) >> kMTLResourceStorageModeShift);
    return std::min(cache + 2 * storage, MetalHeapPool::kGroups - 1);
}
} // namespace

int MetalHeapPool::SizeClass(uint64_t size)
{
    // Limits are inclusive: 16384 bytes is class 0, 16385 is class 1.
    for (int i = 0; i < 7; ++i)
        if (size <= kClassLimits[i])
            return i;
    return 7;
}

uint64_t MetalHeapPool::HeapSizeOfClass(int sizeClass)
{
    // The largest class has no fixed heap size and answers 0; CreateHeap sizes those heaps by the
    // request.
    return sizeClass >= 0 && sizeClass < 7 ? kClassHeapSizes[sizeClass] : 0;
}

bool MetalHeapPool::HasHeaps()
{
    return GetGraphicsCaps().metal.hasHeaps;
}

MetalHeapPool::MetalHeapPool(MTLDevice* device) : m_Device(device) {}

MetalHeapPool::~MetalHeapPool()
{
    // Must come before the lock, which ReleaseAll takes itself. It drops the pool's references to
    // resources before the heaps they lie in are let go.
    ReleaseAll();
    Mutex::AutoLock lock(m_Lock);
    for (HeapTable* table : {&m_BufferHeaps, &m_TextureHeaps})
        for (auto& group : *table)
            for (auto& sizeClass : group)
                for (HeapList& list : sizeClass)
                    list.clear();
}

// Takes no lock itself; Trim calls it with the lock already held.
size_t MetalHeapPool::GetTrackedTextureCount(MTLHeap* heap) const
{
    const auto found = m_TextureTracking.find(heap);
    return found != m_TextureTracking.end() ? found->second.size() : 0;
}

// The caller must hold the lock. The heap returned still belongs to its table entry, and null
// means that CreateHeap has to make one.
MTLHeap* MetalHeapPool::FindHeap(HeapTable& table, int group, int use, int sizeClass, uint64_t size,
                                 NSUInteger alignment)
{
    MTLHeap* found = nullptr;
    HeapEntry* entry = nullptr;
    auto search = [&](HeapList& list)
    {
        for (HeapEntry& candidate : list)
            if (candidate.heap->maxAvailableSizeWithAlignment(alignment) >= size)
                return &candidate;
        return static_cast<HeapEntry*>(nullptr);
    };
    // Temporary resources look only in their own class and do not move up to the next one.
    if (use == 2 && sizeClass < 7)
    {
        entry = search(table[group][sizeClass][2]);
    }
    else if (sizeClass < 7)
    {
        entry = search(table[group][sizeClass][use]);
        // A heap of the next class with room is taken in preference.
        if (sizeClass <= 5)
            if (HeapEntry* larger = search(table[group][sizeClass + 1][use]))
                entry = larger;
    }
    else
    {
        // For the largest class, takes the heap that would keep the most free space, provided that
        // is less than half the heap. For 80 MiB and empty heaps of 100, 150 and 200 MiB the
        // leftovers are 20, 70 and 120: 200 is ruled out (120 is not below 100) and 150 wins.
        int64_t best = -1;
        for (HeapEntry& candidate : table[group][7][use])
        {
            MTLHeap* heap = candidate.heap.get();
            if (heap->maxAvailableSizeWithAlignment(alignment) < size)
                continue;
            const int64_t leftover = int64_t(uint32_t(heap->size() - size - heap->usedSize()));
            if (leftover > best && uint64_t(leftover) < heap->size() / 2)
            {
                best = leftover;
                entry = &candidate;
            }
        }
    }
    if (entry != nullptr)
    {
        // Restarts the 60-frame wait after which Trim may look at the heap.
        entry->lastUseFrame = MetalFrameIndex.load(std::memory_order_acquire);
        found = entry->heap.get();
    }
    return found;
}

MTLHeap* MetalHeapPool::CreateHeap(HeapTable& table, int group, int use, int sizeClass, uint64_t size)
{
    const MTLStorageMode storage = MTLStorageMode(group / 2);
    // Heaps are made for shared and private storage only, groups 0, 1, 4 and 5.
    if (storage != MTLStorageModeShared && storage != MTLStorageModePrivate)
        return nullptr;
    MTLHeapDescriptor* descriptor = MetalNew<MTLHeapDescriptor>(GetMetalClassTable().heapDescriptor);
    if (descriptor == nullptr)
        return nullptr;
    // A heap of the largest class is exactly as big as the first request needs, as the device
    // reported it.
    descriptor->setSize(sizeClass < 7 ? HeapSizeOfClass(sizeClass) : size);
    descriptor->setStorageMode(storage);
    descriptor->setCpuCacheMode(MTLCPUCacheMode(group % 2));
    // The new heap arrives with one reference, which Adopt takes over without adding another; the
    // table entry then keeps the heap alive.
    StrongRef<MTLHeap> heap = StrongRef<MTLHeap>::Adopt(m_Device->newHeapWithDescriptor(descriptor));
    descriptor->release();
    if (!heap)
        return nullptr;
    HeapEntry entry;
    entry.heap = heap;
    entry.lastUseFrame = MetalFrameIndex.load(std::memory_order_acquire);
    table[group][sizeClass][use].push_back(entry);
    return heap.get();
}

MTLBuffer* MetalHeapPool::AllocateBuffer(NSUInteger length, NSUInteger options, ScratchAllocation* allocation,
                                         bool temporary)
{
    if (!HasHeaps())
        return nullptr;
    Mutex::AutoLock lock(m_Lock);
    options = MaskOptions(options);
    const int use = temporary ? 2 : 0;
    // The device may need more room than the plain length, so the heap is searched with this size
    // and alignment, while the size class comes from the length.
    const MTLSizeAndAlign room = m_Device->heapBufferSizeAndAlignWithLength(length, options);
    const int group = GroupOf(options);
    const int sizeClass = SizeClass(length);
    MTLHeap* heap = FindHeap(m_BufferHeaps, group, use, sizeClass, room.size, room.align);
    if (heap == nullptr)
        heap = CreateHeap(m_BufferHeaps, group, use, sizeClass, room.size);
    if (heap == nullptr)
        return nullptr;
    MTLBuffer* buffer = heap->newBufferWithLength(length, options);
    // The queue holds its own reference, so the buffer still exists at EndFrame even if the caller
    // has released it by then.
    if (buffer != nullptr && temporary)
        m_Temporary.push_back(StrongRef<MTLResource>(buffer));
    if (allocation != nullptr && buffer != nullptr)
    {
        // The buffer is not shared with other allocations, unlike a scratch block, so its range
        // starts at 0.
        allocation->offset = 0;
        allocation->size = uint32_t(length);
        allocation->buffer = buffer;
        allocation->storageMode = uint64_t(buffer->storageMode());
        allocation->cpu =
            buffer->storageMode() != MTLStorageModePrivate ? static_cast<uint8_t*>(buffer->contents()) : nullptr;
        allocation->frame = MetalFrameIndex.load(std::memory_order_acquire);
    }
    return buffer;
}

MTLTexture* MetalHeapPool::AllocateTexture(MTLTextureDescriptor* descriptor, bool temporary)
{
    if (!HasHeaps())
        return m_Device->newTextureWithDescriptor(descriptor);
    Mutex::AutoLock lock(m_Lock);
    // The reduced options are written back into the caller's descriptor, because the size query,
    // the heap's group and the texture itself must agree on them.
    const NSUInteger options = MaskOptions(descriptor->resourceOptions());
    descriptor->setResourceOptions(options);
    const MTLTextureUsage usage = descriptor->usage();
    // Temporary wins over usage: a temporary render target goes to use 2, not 1.
    const int use = temporary ? 2 : (usage & (MTLTextureUsageShaderWrite | MTLTextureUsageRenderTarget)) != 0 ? 1 : 0;
    const MTLSizeAndAlign room = m_Device->heapTextureSizeAndAlignWithDescriptor(descriptor);
    const int group = GroupOf(options);
    const int sizeClass = SizeClass(room.size);
    MTLHeap* heap = FindHeap(m_TextureHeaps, group, use, sizeClass, room.size, room.align);
    if (heap == nullptr)
        heap = CreateHeap(m_TextureHeaps, group, use, sizeClass, room.size);
    // A texture made here has no heap, which is how ReleaseTexture knows to ignore it.
    if (heap == nullptr)
        return m_Device->newTextureWithDescriptor(descriptor);
    MTLTexture* texture = heap->newTextureWithDescriptor(descriptor);
    if (texture != nullptr)
    {
        // The tracking set holds a reference too, so the texture keeps its place in the heap until
        // ReleaseTexture is called.
        m_TextureTracking[heap].insert(StrongRef<MTLTexture>(texture));
        if (temporary)
            m_Temporary.push_back(StrongRef<MTLResource>(texture));
    }
    return texture;
}

void MetalHeapPool::ReleaseTexture(MTLTexture* texture)
{
    if (!HasHeaps() || texture == nullptr || texture->heap() == nullptr)
        return;
    Mutex::AutoLock lock(m_Lock);
    const auto found = m_TextureTracking.find(texture->heap());
    // The set compares object addresses, so a temporary reference finds the entry. Erasing a
    // texture that is not there does nothing.
    if (found != m_TextureTracking.end())
        found->second.erase(StrongRef<MTLTexture>(texture));
}

void MetalHeapPool::EndFrame()
{
    Mutex::AutoLock lock(m_Lock);
    while (!m_Temporary.empty())
    {
        // From here later allocations in the heap may reuse this memory, so the contents must not
        // be needed by work encoded afterwards.
        m_Temporary.front()->makeAliasable();
        m_Temporary.pop_front();
    }
}

void MetalHeapPool::Trim(bool force)
{
    if (!HasHeaps())
        return;
    Mutex::AutoLock lock(m_Lock);
    const uint32_t frame = MetalFrameIndex.load(std::memory_order_acquire);
    for (int group = 0; group < kGroups; ++group)
        for (int sizeClass = 0; sizeClass < kClasses; ++sizeClass)
            for (int use = 0; use < kUses; ++use)
            {
                HeapList& buffers = m_BufferHeaps[group][sizeClass][use];
                for (auto it = buffers.begin(); it != buffers.end();)
                {
                    // A heap last used in frame 100 is first looked at in frame 161. The
                    // subtraction is unsigned and stays right when the frame index wraps. Force
                    // skips the wait but not the test for an empty heap.
                    const bool examined = sizeClass == 7 || frame - it->lastUseFrame > 60 || force;
                    if (examined && it->heap->usedSize() == 0)
                        it = buffers.erase(it);
                    else
                        ++it;
                }
                HeapList& textures = m_TextureHeaps[group][sizeClass][use];
                for (auto it = textures.begin(); it != textures.end();)
                {
                    MTLHeap* heap = it->heap.get();
                    const bool examined =
                        (sizeClass == 7 || frame - it->lastUseFrame > 60 || force) && GetTrackedTextureCount(heap) == 0;
                    if (examined && heap->usedSize() == 0)
                    {
                        // The map is keyed by the bare heap address, so the entry goes with the
                        // heap; a later heap at the same address would otherwise inherit it.
                        m_TextureTracking.erase(heap);
                        it = textures.erase(it);
                    }
                    else
                    {
                        ++it;
                    }
                }
            }
}

// Drops the references to temporary and tracked resources but keeps the heaps, which only Trim and
// the destructor remove.
void MetalHeapPool::ReleaseAll()
{
    Mutex::AutoLock lock(m_Lock);
    m_Temporary.clear();
    m_TextureTracking.clear();
}
