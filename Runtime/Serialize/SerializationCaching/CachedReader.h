#pragma once
// The read cursor of every binary read pass: one locked block of a CacheReaderBase and a permitted range
// [lowest, highest) of stream positions. Reads inside the block are an inline compare-and-copy; a read
// that leaves the range logs the corruption message once, yields zeros and leaves the reader failed.

#include "Runtime/Serialize/SerializationCaching/CacheReaderBase.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

class ResourceImage;

enum ResourceImageKind
{
    kResourceImageGPU = 0,
    kResourceImageDefault = 1,
    kResourceImageStreamed = 2,
    kResourceImageKindCount = 3,
};

class CachedReader
{
public:
    CachedReader();
    CachedReader(const CachedReader&) = delete;
    CachedReader& operator=(const CachedReader&) = delete;

    void InitRead(CacheReaderBase& cache, size_t position, size_t size);
    void SetPosition(size_t position);
    size_t GetPosition() const { return (size_t)(m_Current - m_Start) + (size_t)m_Block * m_BlockSize; }

    void Read(void* dst, size_t size);
    template <class T> void Read(T& value)
    {
        if (m_Current + sizeof(T) <= m_End)
        {
            memcpy(&value, m_Current, sizeof(T));
            m_Current += sizeof(T);
        }
        else
            ReadSlow(&value, sizeof(T));
    }
    // A stored bool is one byte that may hold any value: it is read as a byte and is true when not zero.
    void Read(bool& value)
    {
        uint8_t byte = 0;
        Read(byte);
        value = byte != 0;
    }
    // Consecutive scalars in one piece; bools end as 0 or 1 whatever bytes were stored.
    template <class T> void ReadValues(T* values, size_t count) { Read(values, sizeof(T) * count); }
    void ReadValues(bool* values, size_t count)
    {
        Read(values, count);
        unsigned char* bytes = reinterpret_cast<unsigned char*>(values);
        for (size_t i = 0; i < count; ++i)
            bytes[i] = bytes[i] != 0 ? 1 : 0;
    }
    // The slow path for size <= block size.
    void ReadSlow(void* dst, size_t size);
    // Positioned read of one value (the tolerant reader's access).
    template <class T> void ReadAt(T& value, size_t position)
    {
        const size_t blockStart = (size_t)m_Block * m_BlockSize;
        const size_t available = (size_t)(m_End - m_Start);
        if (m_Block >= 0 && position >= blockStart && available >= sizeof(T) &&
            position - blockStart <= available - sizeof(T))
        {
            m_Current = m_Start + (position - blockStart);
            memcpy(&value, m_Current, sizeof(T));
            m_Current += sizeof(T);
        }
        else
        {
            SetPosition(position);
            ReadSlow(&value, sizeof(T));
        }
    }
    void ReadUInt16(uint16_t& value, size_t position) { ReadAt(value, position); }
    void ReadAt(bool& value, size_t position)
    {
        uint8_t byte = 0;
        ReadAt(byte, position);
        value = byte != 0;
    }
    void Skip(size_t size);
    void Align() { m_Current = m_Start + (((size_t)(m_Current - m_Start) + 3) & ~(size_t)3); }
    // Releases the block. The answer is the final position, or SIZE_MAX when any read left the permitted
    // range, so that a caller comparing it with the object's expected end always sees the failure.
    size_t End();

    bool HasReadOutOfBounds() const { return m_OutOfBoundsRead; }
    CacheReaderBase* GetCacher() const { return m_Cache; }
    size_t GetMinimumPosition() const { return m_MinimumPosition; }
    size_t GetMaximumPosition() const { return m_MaximumPosition; }
    // Bytes that remain between the cursor and the end of the permitted range.
    size_t GetRemaining() const
    {
        const size_t position = GetPosition();
        return position < m_MaximumPosition ? m_MaximumPosition - position : 0;
    }

    // Counts read from data are checked with this before anything is allocated or walked: false (the
    // corruption message logged, the reader failed) when fewer than size bytes remain in the range.
    bool CheckRemaining(size_t size);

    ResourceImage* GetResourceImage(ResourceImageKind kind) const { return m_ResourceImages[kind]; }
    void SetResourceImage(ResourceImageKind kind, ResourceImage* image) { m_ResourceImages[kind] = image; }

private:
    // False (and the reader failed) when [position, position + size) leaves the permitted range.
    bool CheckBounds(size_t position, size_t size);
    void LockBlockAt(size_t position);

    uint8_t* m_Current;
    uint8_t* m_Start;
    uint8_t* m_End;
    CacheReaderBase* m_Cache;
    int64_t m_Block;
    size_t m_BlockSize;
    size_t m_MinimumPosition;
    size_t m_MaximumPosition;
    bool m_OutOfBoundsRead;
    ResourceImage* m_ResourceImages[kResourceImageKindCount];
};
