/*
 * Allocates, copies and enlarges the storage behind the buffer. Grow changes only the capacity and
 * may move the data, so pointers returned by earlier writes do not survive it.
 */
#include "Runtime/Containers/GrowableBuffer.h"

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
constexpr size_t kDataAlignment = 64;
}

GrowableBuffer::GrowableBuffer(MemLabelId label, size_t initialCapacity, size_t growStep, GrowMode growMode)
    : m_Label(label), m_Data(nullptr), m_Capacity(initialCapacity), m_Size(0), m_GrowStep(growStep),
      m_GrowMode(growMode)
{
    if (m_Capacity != 0)
        m_Data = static_cast<uint8_t*>(ZORVA_MALLOC_ALIGNED(m_Label, m_Capacity, kDataAlignment));
}

GrowableBuffer::GrowableBuffer(const GrowableBuffer& other)
    : m_Label(other.m_Label), m_Data(nullptr), m_Capacity(other.m_Capacity), m_Size(other.m_Size),
      m_GrowStep(other.m_GrowStep), m_GrowMode(other.m_GrowMode)
{
    if (m_Capacity != 0)
    {
        m_Data = static_cast<uint8_t*>(ZORVA_MALLOC_ALIGNED(m_Label, m_Capacity, kDataAlignment));
        // The copy gets the full capacity, but only the written bytes carry over.
        std::memcpy(m_Data, other.m_Data, m_Size);
    }
}

GrowableBuffer::~GrowableBuffer()
{
    FreeWithLabel(m_Data, m_Label);
}

void GrowableBuffer::Grow(size_t position, size_t end)
{
    const uint64_t needed = end > position ? end - position : 0;
    // With capacity 64, step 16 and 40 bytes needed, the result is 104, or 208 when doubling.
    m_Capacity += needed > m_GrowStep ? needed : m_GrowStep;
    if (m_GrowMode == kGrowDouble)
        m_Capacity *= 2;
    m_Data = static_cast<uint8_t*>(ZORVA_REALLOC_ALIGNED(m_Label, m_Data, m_Capacity, kDataAlignment));
}

void GrowableBuffer::WriteBytes(const void* bytes, size_t count)
{
    // The source must not lie in this buffer, as Grow may move it before the copy.
    while (m_Size + count > m_Capacity)
        Grow(m_Size, m_Size + count);
    std::memcpy(m_Data + m_Size, bytes, count);
    m_Size += count;
}
