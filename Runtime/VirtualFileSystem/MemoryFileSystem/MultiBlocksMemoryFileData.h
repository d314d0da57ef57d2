#pragma once
// Growable memory-file contents in fixed-size blocks. Blocks are allocated when first written, so a sparse
// file costs only the blocks that hold data, and growing never copies earlier bytes. A block never written
// reads as zeros. Every operation runs under the contents' own recursive mutex.

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileData.h"

class MultiBlocksMemoryFileData : public MemoryFileData
{
public:
    enum
    {
        kDefaultBlockSize = 8192,
        kBlocksReserved = 64,
    };

    MultiBlocksMemoryFileData(MemLabelId label, uint64_t blockSize = kDefaultBlockSize);
    ~MultiBlocksMemoryFileData() override;

    // A file that fits the first block hands out that block without a copy; a longer one a new buffer.
    bool GetDataPointer(void*& data) override;
    void ReleaseDataPointer(void* data) override;
    uint64_t Read(uint64_t position, uint64_t size, void* destination) override;
    uint64_t Write(uint64_t position, uint64_t size, const void* source) override;
    void SetSize(uint64_t size) override;
    uint64_t Size() override;
    MemoryFileData* Clone() override;

    size_t GetBlockEntryCount();
    bool IsBlockAllocated(size_t index);

private:
    void ResizeBlockList(size_t count);

    uint64_t m_BlockSize;
    dynamic_array<uint8_t*> m_Blocks;
    uint64_t m_Size;
    Mutex m_Mutex;
};
