/*
 * Keeps separate read and write positions over one buffer: writes append and grow it, reads stop
 * at its end.
 */
#include "Modules/Physics/MemoryStream.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <algorithm>
#include <cstring>

MemoryStream::MemoryStream(uint8_t* buffer, uint32_t size, MemLabelId label)
    : m_OwnsBuffer(buffer == nullptr), m_Label(label), m_Size(size), m_Buffer(buffer)
{
    if (!m_Buffer)
        m_Buffer = static_cast<uint8_t*>(AllocateWithLabel(size, 16, m_Label, 0, __FILE__, __LINE__));
}

MemoryStream::~MemoryStream()
{
    if (m_OwnsBuffer)
        FreeWithLabel(m_Buffer, m_Label);
}

uint32_t MemoryStream::write(const void* source, uint32_t count)
{
    // The sum is taken in 64 bits so it cannot wrap. An exact fit grows too: writing 100 bytes
    // into an empty stream of size 100 makes it 4196.
    if (uint64_t(m_WrittenSize) + count >= m_Size)
    {
        const uint32_t increase = count > 4096 ? 2 * count : 4096;
        uint8_t* grown =
            static_cast<uint8_t*>(AllocateWithLabel(size_t(m_Size) + increase, 16, m_Label, 0, __FILE__, __LINE__));
        if (m_WrittenSize > 0)
            memcpy(grown, m_Buffer, m_WrittenSize);
        // A borrowed buffer stays with its owner; from here on the stream owns the new one.
        if (m_OwnsBuffer)
            FreeWithLabel(m_Buffer, m_Label);
        m_Buffer = grown;
        m_OwnsBuffer = true;
        m_Size += increase;
    }
    if (count > 0)
        memcpy(m_Buffer + m_WrittenSize, source, count);
    m_WrittenSize += count;
    return count;
}

uint32_t MemoryStream::read(void* destination, uint32_t count)
{
    // Size 10, position 8 and a request for 5 copy 2 bytes; the next read returns 0.
    const uint32_t available = m_Size - std::min(m_ReadPosition, m_Size);
    const uint32_t copied = std::min(count, available);
    if (copied > 0)
        memcpy(destination, m_Buffer + m_ReadPosition, copied);
    m_ReadPosition += copied;
    return copied;
}
