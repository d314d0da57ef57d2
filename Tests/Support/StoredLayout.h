#pragma once
// Reads an object from a stored layout other than the running class's: the layout's own transfer function
// writes both the type tree and the bytes, and the object reads them through the tolerant reader, as it
// would read a file written by an older build.

#include <cstdint>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/FastBinaryWrite.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Runtime/Utilities/dynamic_array.h"

// The layout's type tree and bytes, as an older build would write them.
template <class StoredLayout>
void WriteStoredLayout(StoredLayout& stored, const char* className, TypeTree& tree, dynamic_array<uint8_t>& bytes)
{
    TypeTreeBuilder builder(tree, 0);
    builder.BeginTransfer("Base", className, nullptr, kNoTransferFlags);
    stored.Transfer(builder);
    builder.EndTransfer();

    MemoryCacheWriter writer(bytes);
    FastBinaryWrite write;
    write.GetCachedWriter().InitWrite(writer);
    stored.Transfer(write);
    write.GetCachedWriter().FinishWriting();
}

template <class StoredLayout> void ReadFromStoredLayout(StoredLayout& stored, Object& object, const char* className)
{
    TypeTree tree;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteStoredLayout(stored, className, tree, bytes);
    MemoryCacheReader cache(bytes);
    ReadObjectWithTypeTree(object, cache, 0, bytes.size(), tree.Root(), kNoTransferInstructionFlags);
}
