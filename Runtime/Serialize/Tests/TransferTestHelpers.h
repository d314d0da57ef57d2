#pragma once
// Runs a value's transfer function under one pass over memory, for the serialization tests.

#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <gtest/gtest.h>

#include <vector>

namespace transfertest
{
// The tree of a value: the root "Base" typed rootType, then its members.
template <class T> TypeTree BuildTree(T& value, const char* rootType, TransferInstructionFlags flags = 0)
{
    TypeTree tree;
    TypeTreeBuilder builder(tree, flags);
    builder.BeginTransfer("Base", rootType, nullptr, kNoTransferFlags);
    value.Transfer(builder);
    builder.EndTransfer();
    return tree;
}

template <class T> std::vector<uint8_t> WriteFast(T& value, TransferInstructionFlags flags = 0)
{
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter cache(bytes);
    FastBinaryWrite write(flags);
    write.GetCachedWriter().InitWrite(cache);
    value.Transfer(write);
    write.GetCachedWriter().FinishWriting();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The reader's final position (SIZE_MAX after an out-of-range read).
template <class T> size_t ReadFast(T& value, const std::vector<uint8_t>& bytes, TransferInstructionFlags flags = 0)
{
    dynamic_array<uint8_t> data;
    data.assign(bytes.data(), bytes.data() + bytes.size());
    MemoryCacheReader cache(data);
    FastBinaryRead read(flags);
    read.GetCachedReader().InitRead(cache, 0, data.size());
    value.Transfer(read);
    return read.GetCachedReader().End();
}

// Reads value through the stored tree from bytes [position, position + size).
template <class T>
void ReadTolerant(T& value, const char* rootType, const std::vector<uint8_t>& bytes, const TypeTree& stored,
                  TransferInstructionFlags flags = 0, size_t position = 0, size_t size = SIZE_MAX)
{
    dynamic_array<uint8_t> data;
    data.assign(bytes.data(), bytes.data() + bytes.size());
    MemoryCacheReader cache(data);
    SafeBinaryRead read(flags);
    read.InitSafeRead(cache, position, size == SIZE_MAX ? bytes.size() - position : size, stored.Root());
    ASSERT_NE(SafeBinaryRead::kNotFound, read.BeginTransfer("Base", rootType, nullptr, AcceptAnyType));
    value.Transfer(read);
    read.EndTransfer();
    read.GetCachedReader().End();
}
} // namespace transfertest
