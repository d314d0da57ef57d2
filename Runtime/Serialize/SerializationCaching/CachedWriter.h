#pragma once
// The write cursor of the fast write pass: one locked block of a CacheWriterBase. Writes that end strictly
// inside the block are copied inline; a write that reaches the block's end goes through WriteSlow, which
// locks (and creates) the next block.

#include "Runtime/Serialize/SerializationCaching/CacheReaderBase.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

class CachedWriter
{
public:
    CachedWriter() : m_Current(nullptr), m_Start(nullptr), m_End(nullptr), m_Block(-1), m_Cache(nullptr) {}
    CachedWriter(const CachedWriter&) = delete;
    CachedWriter& operator=(const CachedWriter&) = delete;

    void InitWrite(CacheWriterBase& cache);
    void Write(const void* src, size_t size);
    template <class T> void Write(const T& value)
    {
        if (m_Current + sizeof(T) < m_End)
        {
            memcpy(m_Current, &value, sizeof(T));
            m_Current += sizeof(T);
        }
        else
            WriteSlow(&value, sizeof(T));
    }
    // The slow path for size <= block size.
    void WriteSlow(const void* src, size_t size);
    void Align();
    size_t GetPosition() const { return (size_t)(m_Current - m_Start) + (size_t)m_Block * m_Cache->GetBlockSize(); }
    void SetPosition(size_t position);
    // Unlocks the block and gives the cache the final length.
    bool FinishWriting();
    CacheWriterBase* GetCacheBase() const { return m_Cache; }

private:
    uint8_t* m_Current;
    uint8_t* m_Start;
    uint8_t* m_End;
    int64_t m_Block;
    CacheWriterBase* m_Cache;
};
