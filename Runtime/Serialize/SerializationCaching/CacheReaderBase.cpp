#include "Runtime/Serialize/SerializationCaching/CacheReaderBase.h"

#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

void* CacheReaderBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}

void* CacheWriterBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheWriterBase which does not support it");
    return nullptr;
}

void ReadThroughBlocks(CacheReaderBase& cache, void* dst, size_t position, size_t size)
{
    if (size == 0)
        return;
    const size_t blockSize = cache.GetBlockSize();
    const size_t first = position / blockSize;
    const size_t last = (position + size - 1) / blockSize;
    size_t offset = position % blockSize;
    uint8_t* out = static_cast<uint8_t*>(dst);
    for (size_t block = first; block <= last && size > 0; ++block)
    {
        uint8_t* start = nullptr;
        uint8_t* end = nullptr;
        cache.LockBlock(block, start, end);
        const size_t available = (size_t)(end - start) > offset ? (size_t)(end - start) - offset : 0;
        const size_t n = std::min(size, available);
        if (n > 0)
            memcpy(out, start + offset, n);
        cache.UnlockBlock(block);
        if (n < std::min(size, blockSize - offset))
        {
            // A short block (past the stream's end): the rest reads as zeros rather than stale bytes.
            memset(out + n, 0, size - n);
            return;
        }
        out += n;
        size -= n;
        offset = 0;
    }
}
