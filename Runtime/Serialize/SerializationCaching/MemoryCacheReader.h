#pragma once
// Memory streams in 256-byte blocks: a byte array read in place, a byte array that grows as the writer
// locks blocks, a set of caller-owned blocks, and separately allocated blocks written without a size
// estimate.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Serialize/SerializationCaching/CacheReaderBase.h"
#include "Runtime/Utilities/dynamic_array.h"

class MemoryCacheReader : public CacheReaderBase
{
public:
    static constexpr size_t kBlockSize = 256;
    explicit MemoryCacheReader(dynamic_array<uint8_t>& data) : m_Data(&data), m_LockCount(0) {}

    void ReadUncached(void* dst, size_t position, size_t size) override;
    void LockBlock(size_t index, uint8_t*& start, uint8_t*& end) override;
    void UnlockBlock(size_t) override { --m_LockCount; }
    size_t GetBlockSize() const override { return kBlockSize; }
    core::string GetStreamName() const override { return "MemoryStream"; }
    size_t GetStreamLength() const override { return m_Data->size(); }
    void* GetAddressOfMemory() override { return m_Data->data(); }

private:
    dynamic_array<uint8_t>* m_Data;
    int m_LockCount;
};

class MemoryCacheWriter : public CacheWriterBase
{
public:
    static constexpr size_t kBlockSize = 256;
    explicit MemoryCacheWriter(dynamic_array<uint8_t>& data) : m_Data(&data), m_LockCount(0) {}

    bool FinishWriting(size_t size) override;
    void LockBlock(size_t index, uint8_t*& start, uint8_t*& end) override;
    void UnlockBlock(size_t) override { --m_LockCount; }
    size_t GetBlockSize() const override { return kBlockSize; }
    core::string GetStreamName() const override { return "MemoryStream"; }

private:
    dynamic_array<uint8_t>* m_Data;
    int m_LockCount;
};

// Caller-owned blocks of one size and a total length (for example a finished BlockMemoryCacheWriter).
class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    MemoryCacherReadBlocks(uint8_t** blocks, size_t length, size_t blockSize)
        : m_Blocks(blocks), m_Length(length), m_BlockSize(blockSize)
    {
    }

    void ReadUncached(void* dst, size_t position, size_t size) override
    {
        ReadThroughBlocks(*this, dst, position, size);
    }
    void LockBlock(size_t index, uint8_t*& start, uint8_t*& end) override;
    void UnlockBlock(size_t) override {}
    size_t GetBlockSize() const override { return m_BlockSize; }
    core::string GetStreamName() const override { return "none"; }
    size_t GetStreamLength() const override { return m_Length; }
    void* GetAddressOfMemory() override { return m_Blocks[0]; }

private:
    uint8_t** m_Blocks;
    size_t m_Length;
    size_t m_BlockSize;
};

class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    static constexpr size_t kBlockSize = 256;
    explicit BlockMemoryCacheWriter(MemLabelId label);
    ~BlockMemoryCacheWriter() override;
    BlockMemoryCacheWriter(const BlockMemoryCacheWriter&) = delete;
    BlockMemoryCacheWriter& operator=(const BlockMemoryCacheWriter&) = delete;

    // Keeps (size / 256) + 1 blocks and frees the rest.
    bool FinishWriting(size_t size) override;
    void LockBlock(size_t index, uint8_t*& start, uint8_t*& end) override;
    void UnlockBlock(size_t) override {}
    size_t GetBlockSize() const override { return kBlockSize; }
    core::string GetStreamName() const override { return "MemoryStream"; }
    size_t GetFinishedSize() const { return m_Size; }
    uint8_t** GetBlocks() { return m_Blocks.data(); }

private:
    MemLabelId m_Label;
    dynamic_array<uint8_t*> m_Blocks;
    size_t m_Size;
};
