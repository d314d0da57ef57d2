#pragma once
// Per-frame GPU memory: a linear allocator over a pool of large Metal buffers ("blocks"). Each block is stamped
// with the frame that last filled it and taken again only once the GPU completed that frame, so nothing is
// overwritten while the GPU reads it and no fence is needed. The pool follows the recent demand (three frames'
// worth of blocks) and gives idle blocks back slowly: one check every 60 frames, a third of the idle blocks a
// check. Blocks still in flight when their scratch buffer goes wait in the device's retired-block queue.

#include "Metal/Metal.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Threads/Mutex.h"

#include <cstdint>
#include <deque>
#include <string>

// One pooled Metal buffer.
struct MetalScratchBlock
{
    uint32_t kind = 0;
    uint64_t options = 0;
    StrongRef<MTLBuffer> buffer;
    uint32_t lastUseFrame = 0;
    uint32_t used = 0;
    uint32_t length = 0;
    // The buffer's contents; null for private storage.
    uint8_t* cpu = nullptr;
};

typedef std::deque<MetalScratchBlock*> MetalScratchBlockQueue;

// Where an allocation of a scratch buffer (or of the heap pool) lies.
struct ScratchAllocation
{
    StrongRef<MTLBuffer> buffer;
    uint64_t storageMode = 0;
    uint8_t* cpu = nullptr; // the buffer's contents, null for private storage
    uint32_t offset = 0;
    uint32_t size = 0;
    uint32_t frame = 0;
};

class MetalScratchBuffer
{
public:
    MetalScratchBuffer(uint32_t kind, uint32_t blockSize, uint32_t maxBlocks, uint32_t minBlocks, uint64_t options);
    virtual ~MetalScratchBuffer();
    MetalScratchBuffer(const MetalScratchBuffer&) = delete;
    MetalScratchBuffer& operator=(const MetalScratchBuffer&) = delete;

    // The CPU address of a new range of `size` bytes (meaningful for CPU-visible blocks only), filling the
    // record when given; null, the record untouched, when it does not fit even a fresh block.
    void* Allocate(uint32_t size, ScratchAllocation* allocation, uint32_t alignment);
    // Once a frame: the demand statistics and the slow trim.
    void BeginFrame();
    // Frees the pool; a current block the GPU may still read goes to the device's retired-block queue.
    void ReleaseAll();

    uint32_t GetKind() const { return m_Kind; }
    const std::string& GetName() const { return m_Name; }
    uint32_t GetBlockSize() const { return m_BlockSize; }
    uint32_t GetTargetPoolSize() const { return m_TargetPoolSize; }
    uint32_t GetAverage() const { return m_Average; }
    uint32_t GetPoolSize() const { return uint32_t(m_Pool.size()); }
    // The pool and the current block together.
    uint32_t GetBlockCount() const { return GetPoolSize() + (m_Current != nullptr ? 1 : 0); }
    const MetalScratchBlock* GetCurrentBlock() const { return m_Current; }
    const MetalScratchBlockQueue& GetPool() const { return m_Pool; }
    // Tests set the demand figures the trim decides from.
    void SetTargetPoolSizeForTests(uint32_t target) { m_TargetPoolSize = target; }

    // The clock of the statistics window, in seconds (null: the engine's elapsed real time).
    static void SetClockForTests(double (*clock)());

private:
    void TakeNextBlock(uint32_t size);
    StrongRef<MTLBuffer> CreateBlockBuffer(uint32_t size);
    void Trim();
    static void FreeBlock(MetalScratchBlock* block);
    static void SetBlockBuffer(MetalScratchBlock& block, StrongRef<MTLBuffer> buffer);

    uint32_t m_Kind;
    uint64_t m_Options;
    std::string m_Name;
    int32_t m_LabelCounter = -1;
    int32_t m_LastFrameSeen = -1;
    uint32_t m_BlockSize;
    uint32_t m_MaxBlocks;
    uint32_t m_MinBlocks;
    uint32_t m_TargetPoolSize = 0;
    uint32_t m_WindowFrames = 0;
    uint32_t m_WindowBlocks = 0;
    uint32_t m_BlocksTakenThisFrame = 0;
    uint32_t m_Average = 0;
    double m_WindowStart = 0.0;
    int32_t m_IdleCap = 0;
    int32_t m_TrimFrameCounter = 0;
    MetalScratchBlock* m_Current = nullptr;
    MetalScratchBlockQueue m_Pool;
    Mutex m_Lock;
};

// Frees the retired blocks the GPU has finished with: only on frames whose index is a multiple of 10 unless
// forced, and every block when forced.
void DrainRetiredScratchBlocks(MetalScratchBlockQueue& queue, bool force);

// Dynamic geometry's storage on Metal: each request takes a fresh range of the device's main scratch buffer
// for the frame and hands it to the buffer.
class MetalDynamicVBOScratchMemory final : public DynamicVBOScratchMemory
{
public:
    explicit MetalDynamicVBOScratchMemory(MetalScratchBuffer* scratch) : m_Scratch(scratch) {}
    ~MetalDynamicVBOScratchMemory() override = default;

    void AllocateStorage(GfxBuffer* buffer, uint32_t size) override;

    const ScratchAllocation& GetAllocation() const { return m_Allocation; }
    uint32_t GetLastRequestedSize() const { return m_LastSize; }

private:
    MetalScratchBuffer* m_Scratch;
    ScratchAllocation m_Allocation;
    // Keeps the last allocation's block buffer alive until the next allocation.
    StrongRef<MTLBuffer> m_Held;
    uint64_t m_StorageMode = 0;
    uint8_t* m_Cpu = nullptr;
    uint32_t m_Offset = 0;
    uint32_t m_Size = 0;
    uint32_t m_Frame = 0;
    uint32_t m_LastSize = 0;
};
