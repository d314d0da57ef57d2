#pragma once
// The block caches under every cached reader and writer. A stream is handed out in blocks of a fixed size
// B: block i covers positions [i * B, (i + 1) * B), the last block ending at the stream's end. Cursors keep
// one block locked and copy inside it inline; only accesses that leave it reach these virtual calls.

#include "Runtime/Core/Containers/String.h"

#include <cstddef>
#include <cstdint>

class CacheReaderBase
{
public:
    virtual ~CacheReaderBase() {}
    // Copies size bytes at an absolute stream position straight into dst, bypassing the blocks.
    virtual void ReadUncached(void* dst, size_t position, size_t size) = 0;
    // Makes block index resident; its range stays valid until UnlockBlock. A block past the stream's end
    // comes back empty (start == end).
    virtual void LockBlock(size_t index, uint8_t*& start, uint8_t*& end) = 0;
    virtual void UnlockBlock(size_t index) = 0;
    virtual size_t GetBlockSize() const = 0;
    virtual core::string GetStreamName() const = 0;
    virtual size_t GetStreamLength() const = 0;
    // The stream's bytes when they are one memory range; the base logs and answers null.
    virtual void* GetAddressOfMemory();
};

class CacheWriterBase
{
public:
    virtual ~CacheWriterBase() {}
    // The final stream length is size.
    virtual bool FinishWriting(size_t size) = 0;
    virtual int GetReservedValue() { return 0; }
    // Makes block index writable, creating it when needed.
    virtual void LockBlock(size_t index, uint8_t*& start, uint8_t*& end) = 0;
    virtual void UnlockBlock(size_t index) = 0;
    virtual size_t GetBlockSize() const = 0;
    virtual core::string GetStreamName() const = 0;
    virtual void* GetAddressOfMemory();
};

// Reads a range of any reader cache block by block through LockBlock and UnlockBlock.
void ReadThroughBlocks(CacheReaderBase& cache, void* dst, size_t position, size_t size);
