#include "Runtime/Allocator/StackAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

StackAllocator::StackAllocator(size_t blockSize, MemLabelId overflowLabel, const char* name, MemoryManager* manager)
    : BaseAllocator(name, true), m_CurrentSize(blockSize), m_ConfiguredSize(blockSize), m_OverflowLabel(overflowLabel),
      m_Manager(manager ? manager : &GetMemoryManager())
{
    m_Block = (char*)malloc(blockSize);
    if (!m_Block)
        m_CurrentSize = 0;
    m_ReservedBytes = m_CurrentSize;
}

StackAllocator::~StackAllocator()
{
    free(m_Block);
}

BaseAllocator* StackAllocator::OverflowAllocator() const
{
    return m_Manager->GetAllocator(m_OverflowLabel);
}

void* StackAllocator::OverflowAllocate(size_t size, size_t alignment)
{
    BaseAllocator* overflow = OverflowAllocator();
    return overflow ? overflow->Allocate(size, std::max<size_t>(alignment, 16)) : nullptr;
}

void StackAllocator::DeallocateSlow(void* p)
{
    if (!p)
        return;
    if (!InStackMemory(p))
    {
        if (BaseAllocator* overflow = OverflowAllocator())
            overflow->Deallocate(p);
        return;
    }
    ReleaseBlock((char*)p);
}

void* StackAllocator::Reallocate(void* p, size_t size, size_t alignment)
{
    if (!p)
        return Allocate(size, alignment);
    if (!InStackMemory(p))
    {
        BaseAllocator* overflow = OverflowAllocator();
        return overflow ? overflow->Reallocate(p, size, std::max<size_t>(alignment, 16)) : nullptr;
    }

    size_t oldSize = SizeOf(p);
    size_t room = 0;
    if (m_Top)
    {
        char* topEnd = AlignUp(m_Top + SizeOf(m_Top), alignment);
        if (topEnd < m_Block + m_CurrentSize)
            room = (size_t)(m_Block + m_CurrentSize - topEnd);
    }
    bool aligned = ((uintptr_t)p & (alignment - 1)) == 0;
    if (aligned && (p == m_Top || size <= oldSize) && oldSize + room > size && size < (1u << 31))
    {
        Header& header = HeaderOf(p);
        header.sizeAndFreed = (uint32_t)(size << 1) | (header.sizeAndFreed & 1);
        m_UsedBytes = m_UsedBytes - oldSize + size;
        m_PeakUsedBytes = std::max(m_PeakUsedBytes, m_UsedBytes);
        return p;
    }

    void* fresh = Allocate(size, alignment);
    if (!fresh)
        return nullptr;
    memcpy(fresh, p, std::min(oldSize, size));
    Deallocate(p);
    return fresh;
}

bool StackAllocator::Contains(const void* p) const
{
    if (p && p == m_Top)
        return true;
    if (m_Top && InStackMemory(p))
        return true;
    BaseAllocator* overflow = OverflowAllocator();
    return overflow && overflow->Contains(p);
}

size_t StackAllocator::GetAllocationSize(const void* p) const
{
    if (InStackMemory(p))
        return SizeOf(p);
    BaseAllocator* overflow = OverflowAllocator();
    return overflow ? overflow->GetAllocationSize(p) : 0;
}

void StackAllocator::FrameUpdate(bool)
{
    if (m_Top || m_CurrentSize == m_ConfiguredSize)
        return;
    char* block = (char*)realloc(m_Block, m_ConfiguredSize);
    if (!block)
        return;
    m_Block = block;
    m_CurrentSize = m_ConfiguredSize;
    m_ReservedBytes = m_CurrentSize;
}

void StackAllocator::ReleaseAll()
{
    while (m_Top)
    {
        if (!IsFreed(m_Top))
            ReleaseBlock(m_Top);
        m_Top = HeaderOf(m_Top).previous;
    }
}
