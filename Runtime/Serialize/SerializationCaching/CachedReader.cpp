#include "Runtime/Serialize/SerializationCaching/CachedReader.h"

#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdint>

CachedReader::CachedReader()
    : m_Current(nullptr), m_Start(nullptr), m_End(nullptr), m_Cache(nullptr), m_Block(-1), m_BlockSize(0),
      m_MinimumPosition(0), m_MaximumPosition(0), m_OutOfBoundsRead(false), m_ResourceImages()
{
}

void CachedReader::LockBlockAt(size_t position)
{
    m_Block = (int64_t)(position / m_BlockSize);
    m_Cache->LockBlock((size_t)m_Block, m_Start, m_End);
    if (m_Start == nullptr)
    {
        // A block past the stream's end: an empty range that is still a valid address, so that the inline
        // compare-and-copy never does arithmetic on null.
        static uint8_t s_Empty;
        m_Start = m_End = &s_Empty;
    }
    // Every locked block ends at the permitted range, not only the first: inline reads then never pass it
    // unchecked.
    const size_t blockStart = (size_t)m_Block * m_BlockSize;
    if (m_Start != nullptr && m_MaximumPosition >= blockStart &&
        (size_t)(m_End - m_Start) > m_MaximumPosition - blockStart)
        m_End = m_Start + (m_MaximumPosition - blockStart);
}

void CachedReader::InitRead(CacheReaderBase& cache, size_t position, size_t size)
{
    m_Cache = &cache;
    m_BlockSize = cache.GetBlockSize();
    m_MinimumPosition = position;
    m_MaximumPosition = size > SIZE_MAX - position ? SIZE_MAX : position + size;
    m_OutOfBoundsRead = false;
    LockBlockAt(position);
    SetPosition(position);
}

bool CachedReader::CheckBounds(size_t position, size_t size)
{
    if (m_OutOfBoundsRead)
        return false;
    const size_t last = size > SIZE_MAX - position ? SIZE_MAX : position + size;
    bool failed = false;
    if (last > m_Cache->GetStreamLength())
        failed = true;
    if (last > m_MaximumPosition)
        failed = true;
    if (position < m_MinimumPosition)
        failed = true;
    if (failed)
    {
        // One entry per failed test, as the stream's readers expect.
        const int count =
            (last > m_Cache->GetStreamLength()) + (last > m_MaximumPosition) + (position < m_MinimumPosition);
        const core::string name = m_Cache->GetStreamName();
        for (int i = 0; i < count; ++i)
            ErrorStringMsg("The file '%s' is corrupted! Remove it and launch zorva again!\n[Position out of bounds!]",
                           name.c_str());
        m_OutOfBoundsRead = true;
    }
    return !failed;
}

void CachedReader::SetPosition(size_t position)
{
    CheckBounds(position, 0);
    if (m_OutOfBoundsRead)
    {
        // A failed reader never points outside its block: every later read goes the slow way and yields
        // zeros.
        m_Current = m_End;
        return;
    }
    if ((int64_t)(position / m_BlockSize) != m_Block)
    {
        m_Cache->UnlockBlock((size_t)m_Block);
        LockBlockAt(position);
    }
    m_Current = m_Start + (position - (size_t)m_Block * m_BlockSize);
}

void CachedReader::ReadSlow(void* dst, size_t size)
{
    const size_t position = GetPosition();
    if (!CheckBounds(position, size))
    {
        memset(dst, 0, size);
        return;
    }
    uint8_t* out = static_cast<uint8_t*>(dst);
    SetPosition(position);
    const size_t first = std::min(size, (size_t)(m_End - m_Current));
    memcpy(out, m_Current, first);
    if (first == size)
    {
        m_Current += size;
        return;
    }
    SetPosition(position + first);
    const size_t rest = size - first;
    const size_t available = std::min(rest, (size_t)(m_End - m_Current));
    memcpy(out + first, m_Current, available);
    if (available < rest)
        memset(out + first + available, 0, rest - available);
    m_Current += available;
}

void CachedReader::Read(void* dst, size_t size)
{
    if (m_Current + size <= m_End)
    {
        memcpy(dst, m_Current, size);
        m_Current += size;
        return;
    }
    size_t position = GetPosition();
    if (!CheckBounds(position, size))
    {
        memset(dst, 0, size);
        return;
    }
    uint8_t* out = static_cast<uint8_t*>(dst);
    if (position % m_BlockSize != 0)
    {
        const size_t n = std::min(m_BlockSize * (position / m_BlockSize + 1) - position, size);
        ReadSlow(out, n);
        out += n;
        position += n;
        size -= n;
    }
    const size_t streamEnd = std::min(m_Cache->GetStreamLength(), position + size);
    const size_t whole = streamEnd > position ? (streamEnd - position) / m_BlockSize * m_BlockSize : 0;
    if (whole > 0)
    {
        m_Cache->ReadUncached(out, position, whole);
        out += whole;
        position += whole;
        size -= whole;
        SetPosition(position);
    }
    while (size > 0)
    {
        const size_t n = std::min(size, m_BlockSize);
        ReadSlow(out, n);
        out += n;
        size -= n;
    }
}

void CachedReader::Skip(size_t size)
{
    if (size <= (size_t)(m_End - m_Current))
        m_Current += size;
    else
        SetPosition(GetPosition() + size);
}

size_t CachedReader::End()
{
    const size_t position = GetPosition();
    CheckBounds(position, 0);
    if (m_Cache != nullptr && m_Block >= 0)
        m_Cache->UnlockBlock((size_t)m_Block);
    m_Block = -1;
    m_Start = m_End = m_Current = nullptr;
    return m_OutOfBoundsRead ? SIZE_MAX : position;
}

bool CachedReader::CheckRemaining(size_t size)
{
    if (!m_OutOfBoundsRead && size <= GetRemaining() && GetPosition() + size <= m_Cache->GetStreamLength())
        return true;
    CheckBounds(GetPosition(), size);
    m_OutOfBoundsRead = true;
    m_Current = m_End;
    return false;
}
