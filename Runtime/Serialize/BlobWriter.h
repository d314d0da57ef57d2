#pragma once
// Builds one contiguous, relocatable block from a tree of structures: nested structures and arrays lie in
// the same byte array and are reached through offset pointers relative to the field that holds them, so the
// block can be copied anywhere and used in place. Each structure is written through its transfer function:
// a structure reached through an offset pointer opens a block of its own at the array's end, sized by the
// size pass (BlobSize); its fields are written at the block's cursor, each at the place it has in memory, so
// that the finished block is the structures' own layout. Identical pointed-to data can be stored once.

#include "Runtime/Serialize/BlobSize.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferBase.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

// Where an offset pointer and its target were placed; all three 0xFFFFF for a null pointer.
struct BlobOffsetPtrRecord
{
    static constexpr size_t kNone = 0xFFFFF;
    size_t field = kNone;
    size_t target = kNone;
    // The array's length when the target was placed.
    size_t length = kNone;
};

class BlobWriter : public TransferBase
{
public:
    // Target platform -2 is the running system; 19, 24, 25 and -2 take 8-byte offsets, others 4.
    explicit BlobWriter(dynamic_array<uint8_t>& output, uint32_t flags = 0, int targetPlatform = -2);

    bool IsWriting() const { return true; }

    // Opens a block of size zero bytes at the array's end, rounded up to alignment.
    void Push(size_t size, size_t alignment);
    void Pop();
    // Moves the top block's cursor, for the elements of an array block.
    void Seek(size_t cursor);
    // Writes the current field as an offset pointer (an 8-byte slot); the target, when there is one, is
    // written next and opens its own block.
    void WriteOffsetPtr(bool hasTarget, BlobOffsetPtrRecord* record, size_t alignment);
    // The block a structure takes: its measured size rounded up to its alignment, the stride of an array.
    template <class T> size_t BlockSize(T& data) const
    {
        return RoundUp(BlobSize::Measure(data, m_WideOffsets), alignof(T));
    }
    // After the target's data was written: points the record's field at an identical earlier copy and drops
    // the new one (deduplication only).
    void ReduceCopy(const BlobOffsetPtrRecord& record, size_t alignment);

    void SetDeduplicate(bool deduplicate) { m_Deduplicate = deduplicate; }
    bool HasWideOffsets() const { return m_WideOffsets; }
    size_t GetOffsetSize() const { return m_WideOffsets ? 8 : 4; }
    const dynamic_array<uint8_t>& GetOutput() const { return m_Output; }

    template <class T> void Transfer(T& data, const char* = nullptr, TransferMetaFlags = kNoTransferFlags)
    {
        if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
            TransferBasicData(data);
        else
        {
            const bool ownBlock = m_OpenOwnBlock;
            if (ownBlock)
                Push(BlockSize(data), alignof(T) > 16 ? 16 : alignof(T));
            else
                AlignCursor(alignof(T));
            SerializeTraits<T>::Transfer(data, *this);
            if (ownBlock)
                Pop();
            else
                AlignCursor(alignof(T));
        }
    }
    template <class T> void TransferBasicData(T& data)
    {
        AlignCursor(alignof(T));
        WriteBytes(&data, sizeof(T));
    }
    void Align() {}
    void AddMetaFlag(TransferMetaFlags) {}
    void SetVersion(int) {}

private:
    struct Block
    {
        uint64_t start;
        uint64_t cursor;
    };

    void WriteBytes(const void* bytes, size_t size);
    void AlignCursor(size_t alignment);
    static size_t RoundUp(size_t value, size_t alignment)
    {
        return alignment > 1 ? (value + alignment - 1) / alignment * alignment : value;
    }

    uint32_t m_FlagWord;
    dynamic_array<uint8_t>& m_Output;
    int m_TargetPlatform;
    bool m_OpenOwnBlock = true;
    bool m_Deduplicate = false;
    bool m_WideOffsets;
    dynamic_array<Block> m_Blocks;
};
