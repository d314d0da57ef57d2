/*
 * Keeps m_Length valid bytes in an array of m_Capacity, and moves to a larger one through Grow
 * when an owned file is written past its capacity or SetSize asks for more. Storage past m_Length
 * may hold old bytes, so Write and SetSize clear what they bring into the file unwritten. A
 * borrowed buffer limits Write until SetSize outgrows it; from then on the storage is owned.
 * GetDataPointer keeps the mutex locked until ReleaseDataPointer, even when it hands out null.
 */
#include "Runtime/VirtualFileSystem/MemoryFileSystem/SingleBlockMemoryFileData.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <algorithm>
#include <cstring>

SingleBlockMemoryFileData::SingleBlockMemoryFileData(MemLabelId label, void* buffer, uint64_t length,
                                                     bool takeOwnership)
    : MemoryFileData(label), m_Data(nullptr), m_Length(0), m_Capacity(0), m_Owned(true)
{
    if (buffer != nullptr && length > 0)
    {
        m_Data = static_cast<uint8_t*>(buffer);
        m_Length = length;
        m_Capacity = length;
        m_Owned = takeOwnership;
    }
    else if (length > 0)
    {
        // m_Owned is still true and m_Data null here, so Grow allocates through its realloc
        // branch. takeOwnership plays no part without a buffer.
        Grow(length);
    }
}

SingleBlockMemoryFileData::~SingleBlockMemoryFileData()
{
    if (m_Owned)
        ZORVA_FREE(GetMemoryLabel(), m_Data);
}

void SingleBlockMemoryFileData::Grow(uint64_t capacity)
{
    if (m_Owned)
    {
        m_Data = static_cast<uint8_t*>(ZORVA_REALLOC(GetMemoryLabel(), m_Data, (size_t)capacity));
    }
    else
    {
        // A borrowed buffer must not be reallocated, so its bytes are copied out and the caller's
        // memory is neither changed nor freed.
        uint8_t* data = static_cast<uint8_t*>(ZORVA_MALLOC(GetMemoryLabel(), (size_t)capacity));
        std::memcpy(data, m_Data, (size_t)m_Length);
        m_Data = data;
        m_Owned = true;
    }
    m_Capacity = capacity;
}

bool SingleBlockMemoryFileData::GetDataPointer(void*& data)
{
    m_Mutex.Lock();
    data = m_Length > 0 ? m_Data : nullptr;
    return true;
}

void SingleBlockMemoryFileData::ReleaseDataPointer(void*)
{
    m_Mutex.Unlock();
}

uint64_t SingleBlockMemoryFileData::Read(uint64_t position, uint64_t size, void* destination)
{
    Mutex::AutoLock lock(m_Mutex);
    if (position >= m_Length)
        return 0;
    uint64_t count = std::min(size, m_Length - position);
    std::memcpy(destination, m_Data + position, (size_t)count);
    return count;
}

uint64_t SingleBlockMemoryFileData::Write(uint64_t position, uint64_t size, const void* source)
{
    Mutex::AutoLock lock(m_Mutex);
    if (!m_Owned)
    {
        // A caller's buffer never grows.
        if (position >= m_Capacity)
            return 0;
        size = std::min(size, m_Capacity - position);
    }
    else if (position + size > m_Capacity)
    {
        Grow(position + size);
    }
    // A gap between the old end and the write reads as zeros, not as whatever the storage held.
    if (position > m_Length)
        std::memset(m_Data + m_Length, 0, (size_t)(position - m_Length));
    if (size > 0)
        std::memcpy(m_Data + position, source, (size_t)size);
    m_Length = std::max(m_Length, position + size);
    return size;
}

void SingleBlockMemoryFileData::SetSize(uint64_t size)
{
    Mutex::AutoLock lock(m_Mutex);
    if (size > m_Capacity)
        Grow(size);
    // This also covers growth after a shrink: going from 10 to 4 leaves bytes 4 to 9 in the array,
    // and going back to 10 zeroes them here.
    if (size > m_Length)
        std::memset(m_Data + m_Length, 0, (size_t)(size - m_Length));
    m_Length = size;
}

uint64_t SingleBlockMemoryFileData::Size()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Length;
}

MemoryFileData* SingleBlockMemoryFileData::Clone()
{
    Mutex::AutoLock lock(m_Mutex);
    // With a null buffer the copy owns its array in spite of the false, so cloning a borrowed
    // buffer gives independent storage. The length has to be set separately below.
    SingleBlockMemoryFileData* copy =
        ZORVA_NEW(SingleBlockMemoryFileData, kMemFile)(kMemFile, nullptr, m_Length, false);
    if (m_Length > 0)
        std::memcpy(copy->m_Data, m_Data, (size_t)m_Length);
    copy->m_Length = m_Length;
    return copy;
}
