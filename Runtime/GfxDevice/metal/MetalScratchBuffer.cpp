/*
 * Hands out ranges of large Metal buffers by moving an offset forward in the current block. When
 * the frame changes or the block is full, the current block goes to the back of the pool and
 * another is taken from the front or newly made. BeginFrame turns the number of blocks taken into
 * a target pool size, which steers both the reuse of blocks and the trim. Frame stamps compared
 * with the completed frame index decide whether a block may be reused or freed.
 */
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalBase.h"
#include "Runtime/Input/TimeHelper.h"

#include <cmath>
#include <cstdio>

namespace
{
double (*s_Clock)() = nullptr;

double Now()
{
    return s_Clock != nullptr ? s_Clock() : GetElapsedRealtime();
}

// The GPU completed the frame the stamp names (signed: the counters may wrap).
bool IsIdle(uint32_t lastUseFrame)
{
    // Strictly below: a block stamped 7 is idle once the completed index reads 8. A stamp of
    // 0xFFFFFFFF against an index of 0 gives -1 and is idle too.
    return int32_t(lastUseFrame - MetalCompletedFrameIndex.load(std::memory_order_acquire)) < 0;
}

uint32_t AlignOffset(uint32_t offset, uint32_t alignment)
{
    // Rounds up by division, so the alignment need not be a power of two: offset 100 at 64 gives
    // 163 / 64 * 64 = 128. Zero means no alignment.
    return alignment == 0 ? offset : (offset + alignment - 1) / alignment * alignment;
}

uint32_t NextPowerOfTwo(uint32_t size)
{
    uint32_t length = 1;
    // Stops at 2 GiB, where another shift would overflow to 0 and the loop would not end.
    while (length < size && length < 0x80000000u)
        length <<= 1;
    return length;
}
} // namespace

void MetalScratchBuffer::SetClockForTests(double (*clock)())
{
    s_Clock = clock;
}

MetalScratchBuffer::MetalScratchBuffer(uint32_t kind, uint32_t blockSize, uint32_t maxBlocks, uint32_t minBlocks,
                                       uint64_t options)
    : m_Kind(kind), m_Options(options), m_BlockSize(blockSize), m_MaxBlocks(maxBlocks), m_MinBlocks(minBlocks)
{
    m_WindowStart = Now();
    // There is nothing to free yet; the call sets the idle cap and the trim counter to their
    // starting values.
    ReleaseAll();
    char name[32];
    std::snprintf(name, sizeof(name), "ScratchBuffer%d", int(kind));
    m_Name = name;
}

MetalScratchBuffer::~MetalScratchBuffer()
{
    ReleaseAll();
}

void MetalScratchBuffer::FreeBlock(MetalScratchBlock* block)
{
    ZORVA_DELETE(block, kMemGfxDevice);
}

void MetalScratchBuffer::SetBlockBuffer(MetalScratchBlock& block, StrongRef<MTLBuffer> buffer)
{
    // Length and CPU address always change together with the buffer. A missing buffer gives length
    // 0, so Allocate finds no room in the block.
    block.buffer = std::move(buffer);
    block.length = block.buffer ? uint32_t(block.buffer->length()) : 0;
    block.cpu = block.buffer && block.buffer->storageMode() != MTLStorageModePrivate
                    ? static_cast<uint8_t*>(block.buffer->contents())
                    : nullptr;
}

void* MetalScratchBuffer::Allocate(uint32_t size, ScratchAllocation* allocation, uint32_t alignment)
{
    Mutex::AutoLock lock(m_Lock);
    const uint32_t frame = MetalFrameIndex.load(std::memory_order_acquire);
    uint64_t offset = AlignOffset(m_Current != nullptr ? m_Current->used : 0, alignment);
    // A block serves one frame only, so its single stamp holds for all its ranges; a new frame
    // takes another block even if this one has room. The sum is made in 64 bits, so a large size
    // cannot wrap and seem to fit.
    if (m_Current == nullptr || m_Current->lastUseFrame != frame || offset + size > m_Current->length)
    {
        TakeNextBlock(size);
        offset = AlignOffset(m_Current->used, alignment);
    }
    // Still too small after a fresh block, for example when its buffer could not be made and its
    // length is 0.
    if (offset + size > m_Current->length)
        return nullptr;
    if (allocation != nullptr)
    {
        allocation->offset = uint32_t(offset);
        allocation->size = size;
        allocation->buffer = m_Current->buffer;
        allocation->storageMode = m_Current->buffer ? uint64_t(m_Current->buffer->storageMode()) : 0;
        allocation->cpu = m_Current->cpu;
        allocation->frame = frame;
    }
    m_Current->used = uint32_t(offset + size);
    // Private storage gives null on success as well; such callers have to look at the buffer in
    // the record.
    return m_Current->cpu != nullptr ? m_Current->cpu + offset : nullptr;
}

void MetalScratchBuffer::TakeNextBlock(uint32_t size)
{
    // Blocks join at the back, which keeps the least recently used one at the front, where reuse
    // looks first.
    if (m_Current != nullptr)
        m_Pool.push_back(m_Current);
    m_Current = nullptr;

    const uint32_t pooled = uint32_t(m_Pool.size());
    MetalScratchBlock* popped = nullptr;
    bool ready = false;
    // A pool below its target grows rather than reuses: with a target of 6 and 4 pooled blocks a
    // new one is made even if the front is idle, as long as the maximum allows it. A target of 0
    // means no demand has been counted yet.
    if ((m_TargetPoolSize == 0 || pooled >= m_TargetPoolSize) && !m_Pool.empty() &&
        IsIdle(m_Pool.front()->lastUseFrame))
    {
        popped = m_Pool.front();
        m_Pool.pop_front();
        popped->used = 0;
        m_Current = popped;
        // An idle block may still be too small for this request.
        ready = popped->length >= size;
    }
    if (!ready)
    {
        // The count was taken before the pop and includes the previous current block, so a maximum
        // of 4 allows a new block while at most 3 are pooled.
        if (m_MaxBlocks > pooled)
        {
            // The block that was too small returns to the front, still the first to be reused for
            // a smaller request.
            if (popped != nullptr)
                m_Pool.push_front(popped);
            MetalScratchBlock* block = ZORVA_NEW(MetalScratchBlock, kMemGfxDevice)();
            block->kind = m_Kind;
            block->options = m_Options;
            SetBlockBuffer(*block, CreateBlockBuffer(size));
            m_Current = block;
        }
        else
        {
            // The pool is full: the front block is taken over even though the GPU may still read it. Its old
            // buffer lives on for the work that uses it.
            if (popped == nullptr)
            {
                popped = m_Pool.front();
                m_Pool.pop_front();
            }
            SetBlockBuffer(*popped, CreateBlockBuffer(size));
            m_Current = popped;
        }
    }
    m_Current->used = 0;
    m_Current->lastUseFrame = MetalFrameIndex.load(std::memory_order_acquire);
    ++m_BlocksTakenThisFrame;
}

StrongRef<MTLBuffer> MetalScratchBuffer::CreateBlockBuffer(uint32_t size)
{
    // Usual requests get the block size as it is; larger ones are rounded up, so with 1 MiB blocks
    // a 3 MiB request makes a 4 MiB buffer.
    const uint32_t length = size <= m_BlockSize ? m_BlockSize : NextPowerOfTwo(size);
    StrongRef<MTLBuffer> buffer = StrongRef<MTLBuffer>::Adopt(NewMetalBuffer(length, m_Options, nullptr));
    if (!buffer)
        return buffer;
    if (m_MaxBlocks >= 2 && m_Kind != 3)
    {
        ++m_LabelCounter;
        char label[48];
        std::snprintf(label, sizeof(label), "ScratchBuffer%d_%i", int(m_Kind), m_LabelCounter);
        buffer->setLabel(label);
    }
    else
    {
        buffer->setLabel(m_Name);
    }
    return buffer;
}

void MetalScratchBuffer::BeginFrame()
{
    const int32_t frame = int32_t(MetalFrameIndex.load(std::memory_order_acquire));
    // Further calls in the same frame are ignored, so they neither count its blocks twice nor
    // advance the trim counter.
    if (m_LastFrameSeen == frame)
        return;
    m_LastFrameSeen = frame;

    const double now = Now();
    // Starts the sums afresh every ten seconds so that old peaks fade; the average and target stay
    // until a frame takes blocks again.
    if (now - m_WindowStart >= 10.0)
    {
        m_WindowStart = now;
        m_WindowFrames = 0;
        m_WindowBlocks = 0;
    }
    // Frames that took no block are left out and do not lower the average. Five blocks over three
    // frames give 1.67, rounded to 2, for a target of 6.
    if (m_BlocksTakenThisFrame != 0)
    {
        m_WindowFrames += 1;
        m_WindowBlocks += m_BlocksTakenThisFrame;
        m_Average = uint32_t(std::floor(float(m_WindowBlocks) / float(m_WindowFrames) + 0.5f));
        m_BlocksTakenThisFrame = 0;
        m_TargetPoolSize = 3 * m_Average;
    }
    Trim();
}

void MetalScratchBuffer::Trim()
{
    if (++m_TrimFrameCounter < 60)
        return;
    int32_t idle = 0;
    for (const MetalScratchBlock* block : m_Pool)
        if (IsIdle(block->lastUseFrame))
            ++idle;
    idle = std::min(idle, m_IdleCap);
    m_IdleCap = idle;
    // A single idle block is kept.
    if (idle >= 2)
    {
        Mutex::AutoLock lock(m_Lock);
        // Counts one block less than the idle ones and frees a third: 10 idle allow 3, and 2 to 6
        // allow 1.
        int32_t allowed = std::max(1, (idle - 1) / 3);
        for (auto it = m_Pool.begin(); it != m_Pool.end() && allowed > 0;)
        {
            const size_t count = m_Pool.size();
            // Read again after each removal, so the pool shrinks to neither below the target nor
            // below the minimum.
            if (!((m_TargetPoolSize == 0 || count > m_TargetPoolSize) && count > m_MinBlocks))
                break;
            if (IsIdle((*it)->lastUseFrame))
            {
                FreeBlock(*it);
                it = m_Pool.erase(it);
                --allowed;
            }
            else
            {
                ++it;
            }
        }
    }
    m_IdleCap = int32_t(m_MaxBlocks);
    m_TrimFrameCounter = 0;
}

void MetalScratchBuffer::ReleaseAll()
{
    for (MetalScratchBlock* block : m_Pool)
        FreeBlock(block);
    m_Pool.clear();
    if (m_Current != nullptr)
    {
        GfxDeviceMetalBase* device = GetCurrentMetalDevice();
        // Without a device there is no retired queue to hold the block, so it is freed at once.
        if (IsIdle(m_Current->lastUseFrame) || device == nullptr)
            FreeBlock(m_Current);
        else
            device->GetRetiredScratchBlocks().push_back(m_Current);
        m_Current = nullptr;
    }
    m_IdleCap = int32_t(m_MaxBlocks);
    m_TrimFrameCounter = 0;
}

void DrainRetiredScratchBlocks(MetalScratchBlockQueue& queue, bool force)
{
    if (!force && MetalFrameIndex.load(std::memory_order_acquire) % 10 != 0)
        return;
    for (auto it = queue.begin(); it != queue.end();)
    {
        if (force || IsIdle((*it)->lastUseFrame))
        {
            // Needs the same memory label the block was allocated with in TakeNextBlock.
            ZORVA_DELETE(*it, kMemGfxDevice);
            it = queue.erase(it);
        }
        else
        {
            ++it;
        }
    }
}

void MetalDynamicVBOScratchMemory::AllocateStorage(GfxBuffer* buffer, uint32_t size)
{
    m_LastSize = size;
    // The old references go first, so a failed request leaves an empty record rather than the
    // previous range.
    m_Held = StrongRef<MTLBuffer>();
    m_Allocation = ScratchAllocation();
    m_Scratch->Allocate(size, &m_Allocation, 64);
    // Success is judged by the buffer, not by the returned address, which is null for private
    // storage. On failure the buffer is not given any new storage.
    if (!m_Allocation.buffer)
        return;
    m_Held = m_Allocation.buffer;
    m_StorageMode = m_Allocation.storageMode;
    m_Cpu = m_Allocation.cpu;
    m_Offset = m_Allocation.offset;
    m_Size = m_Allocation.size;
    m_Frame = m_Allocation.frame;
    if (buffer != nullptr)
        static_cast<BufferMetal*>(buffer)->SetLentStorage(m_Allocation);
}
