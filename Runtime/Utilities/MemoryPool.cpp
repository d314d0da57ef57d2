/*
 * Carves bubbles into equal blocks and recycles freed ones through a list threaded through the
 * blocks themselves. Allocate tries the free list, then the unused rest of the newest bubble, then
 * a new bubble. A second part keeps a list of registered static pools, created on demand and
 * deleted by a shutdown callback.
 */
#include "Runtime/Utilities/MemoryPool.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
constexpr size_t kBubbleGranularity = 4096;

size_t RoundUp(size_t value, size_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}
} // namespace

MemoryPool::MemoryPool(MemLabelId label, size_t blockSize, size_t bubbleSize, size_t alignment)
    : m_BlockSize(blockSize < sizeof(void*) ? sizeof(void*) : blockSize), m_Bubbles(label), m_FreeHead(nullptr),
      m_Alignment(alignment), m_Label(label)
{
    // A bubble smaller than one block would link no block at all.
    m_BubbleSize = RoundUp(bubbleSize > m_BlockSize ? bubbleSize : m_BlockSize, kBubbleGranularity);
    // The division drops the remainder: 48-byte blocks in a 32768-byte bubble give 682 blocks and
    // leave 32 bytes unused.
    m_BlocksPerBubble = m_BubbleSize / m_BlockSize;
}

MemoryPool::~MemoryPool()
{
    DeallocateAll();
}

void MemoryPool::AddBubble()
{
    char* bubble = static_cast<char*>(AllocateWithLabel(m_BubbleSize, m_Alignment, m_Label, 1, __FILE__, __LINE__));
    if (bubble == nullptr)
    {
        ErrorString("out of memory!");
        return;
    }
    m_Bubbles.push_back(bubble);
    // Handed out ascending as they are asked for: a block is first written by its user.
    m_Unused = bubble;
    // Ends on a whole block, not at the bubble's end, because Allocate detects exhaustion by
    // equality.
    m_UnusedEnd = bubble + m_BlocksPerBubble * m_BlockSize;
}

void* MemoryPool::Allocate(size_t size)
{
    if (size > m_BlockSize)
    {
        ErrorStringMsg("requested larger amount than block size! requested: %d, blocksize: %d", int(size),
                       int(m_BlockSize));
        return nullptr;
    }
    if (void* block = m_FreeHead)
    {
        // The first bytes of a free block hold the next pointer, so a user's write after
        // Deallocate would corrupt the list.
        m_FreeHead = *static_cast<void**>(block);
        return block;
    }
    if (m_Unused == m_UnusedEnd)
        AddBubble();
    // Still equal when AddBubble got no memory, which it has already logged.
    if (m_Unused == m_UnusedEnd)
        return nullptr;
    void* block = m_Unused;
    m_Unused += m_BlockSize;
    return block;
}

void MemoryPool::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    *static_cast<void**>(block) = m_FreeHead;
    m_FreeHead = block;
}

void MemoryPool::DeallocateAll()
{
    for (void* bubble : m_Bubbles)
        FreeWithLabel(bubble, m_Label);
    m_Bubbles.clear_dealloc();
    m_FreeHead = nullptr;
    m_Unused = m_UnusedEnd = nullptr;
}

namespace
{
// The per-size static pools; the list exists from the start-up callbacks (or the first pool made
// before them) to shutdown.
dynamic_array<MemoryPool*>* s_StaticPools = nullptr;

void CreateStaticPoolList(void*)
{
    if (s_StaticPools == nullptr)
        s_StaticPools = ZORVA_NEW(dynamic_array<MemoryPool*>, kMemPoolAlloc)(kMemPoolAlloc);
}

void DestroyStaticPoolList(void*)
{
    // Only the list goes; the pools it points to are not deleted.
    ZORVA_DELETE(s_StaticPools, kMemPoolAlloc);
    s_StaticPools = nullptr;
}

RuntimeInitCallbackRegistration s_StaticPoolListRegistration(CreateStaticPoolList, DestroyStaticPoolList, 0);
} // namespace

void RegisterStaticMemoryPool(MemoryPool* pool)
{
    // A pool may register before the start-up callback has run, so the list is made here if
    // needed.
    CreateStaticPoolList(nullptr);
    s_StaticPools->push_back(pool);
}

size_t GetStaticMemoryPoolCount()
{
    return s_StaticPools != nullptr ? s_StaticPools->size() : 0;
}
