#pragma once
// Reading a stored kestrane block as its asset does, for the block fuzz targets: by the fast reader, or by
// the tolerant one against a stored tree, with the block's allocator set.

#include "Modules/Animation/kestrane/memory/RuntimeBaseAllocator.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"

namespace kestranefuzz
{
// The stored tree of what describe(builder) transfers under a "Base" root of rootType; a version above 0 is
// set on the node at versionPath ("" for the root).
template <class Describe>
TypeTree* StoredTree(const char* rootType, const char* versionPath, int version, const Describe& describe)
{
    TypeTree* tree = new TypeTree(kMemTempAlloc);
    TypeTreeBuilder builder(*tree, 0);
    builder.BeginTransfer("Base", rootType, nullptr, kNoTransferFlags);
    describe(builder);
    builder.EndTransfer();
    if (version > 0)
    {
        const TypeTreeIterator node =
            *versionPath != '\0' ? TypeTreeFindByPath(tree->Root(), versionPath) : tree->Root();
        tree->Nodes()[node.GetIndex()].m_Version = (uint16_t)version;
    }
    return tree;
}

// read(transfer) by the tolerant reader against stored, or by the fast reader when stored is null.
template <class Read>
void ReadStored(dynamic_array<uint8_t>& bytes, const TypeTree* stored, const char* rootType,
                RuntimeBaseAllocator& allocator, const Read& read)
{
    MemoryCacheReader cache(bytes);
    if (stored != nullptr)
    {
        SafeBinaryRead transfer;
        transfer.SetTransferAllocator(&allocator);
        transfer.InitSafeRead(cache, 0, bytes.size(), stored->Root());
        if (transfer.BeginTransfer("Base", rootType, nullptr, AcceptAnyType) != SafeBinaryRead::kNotFound)
        {
            read(transfer);
            transfer.EndTransfer();
        }
        transfer.GetCachedReader().End();
    }
    else
    {
        FastBinaryRead transfer;
        transfer.SetTransferAllocator(&allocator);
        transfer.GetCachedReader().InitRead(cache, 0, bytes.size());
        read(transfer);
        transfer.GetCachedReader().End();
    }
}
} // namespace kestranefuzz
