#include "Runtime/Serialize/SerializationCaching/CachedWriter.h"

#include <algorithm>

void CachedWriter::InitWrite(CacheWriterBase& cache)
{
    m_Cache = &cache;
    m_Block = 0;
    cache.LockBlock(0, m_Start, m_End);
    m_Current = m_Start;
}

void CachedWriter::Write(const void* src, size_t size)
{
    if (m_Current + size < m_End)
    {
        memcpy(m_Current, src, size);
        m_Current += size;
        return;
    }
    const uint8_t* in = static_cast<const uint8_t*>(src);
    const size_t blockSize = m_Cache->GetBlockSize();
    while (size > 0)
    {
        const size_t n = std::min(size, blockSize);
        WriteSlow(in, n);
        in += n;
        size -= n;
    }
}

void CachedWriter::WriteSlow(const void* src, size_t size)
{
    const uint8_t* in = static_cast<const uint8_t*>(src);
    const size_t position = GetPosition();
    const size_t first = std::min(size, (size_t)(m_End - m_Current));
    memcpy(m_Current, in, first);
    SetPosition(position + size);
    // The part that falls into the new block lies just before the cursor.
    const size_t rest = size - first;
    if (rest > 0)
        memcpy(m_Current - rest, in + first, rest);
}

void CachedWriter::Align()
{
    while (((size_t)(m_Current - m_Start) & 3) != 0)
    {
        const uint8_t zero = 0;
        if (m_Current + 1 < m_End)
            *m_Current++ = zero;
        else
            WriteSlow(&zero, 1);
    }
}

void CachedWriter::SetPosition(size_t position)
{
    const size_t blockSize = m_Cache->GetBlockSize();
    if ((int64_t)(position / blockSize) != m_Block)
    {
        m_Cache->UnlockBlock((size_t)m_Block);
        m_Block = (int64_t)(position / blockSize);
        m_Cache->LockBlock((size_t)m_Block, m_Start, m_End);
    }
    m_Current = m_Start + (position - (size_t)m_Block * blockSize);
}

bool CachedWriter::FinishWriting()
{
    const size_t position = GetPosition();
    m_Cache->UnlockBlock((size_t)m_Block);
    m_Block = -1;
    return m_Cache->FinishWriting(position);
}
