// Fuzzes the type-tree blob reader of serialized files and the tolerant reader driven by the tree it
// yields. Input: byte 0 picks the format version, byte 1 bit 0 the byte order, byte 2 how many of the
// following bytes form the blob (in 15ths of the rest); the remaining bytes are one object's data, read
// by the fast reader and through the stored tree by a transfer function that asks for the usual kinds of
// members.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SerializeConversions.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace
{
struct Inner
{
    float x = 0;
    core::string name;
    static const char* GetTypeString() { return "Inner"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(name, "name");
    }
};

struct Probe
{
    int32_t m_Int = 0;
    uint8_t m_Byte = 0;
    double m_Double = 0;
    core::string m_Name;
    dynamic_array<int32_t> m_Ints;
    std::vector<core::string> m_Names;
    std::vector<Inner> m_Inners;
    std::map<core::string, int32_t> m_Map;
    PPtr<Object> m_Ref;
    Inner m_Inner;
    uint32_t m_TypelessSize = 0;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Int, "m_Int");
        transfer.Transfer(m_Byte, "m_Byte");
        transfer.Align();
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Ints, "m_Ints");
        transfer.Transfer(m_Names, "m_Names");
        transfer.Transfer(m_Inners, "m_Inners");
        transfer.Transfer(m_Map, "m_Map");
        transfer.Transfer(m_Ref, "m_Ref");
        transfer.Transfer(m_Inner, "m_Inner");
        transfer.Transfer(m_Double, "m_Double");
        // Asked for last: found only through the second search pass.
        transfer.Transfer(m_Int, "data");
        transfer.TransferTypeless(m_TypelessSize, "m_Bytes");
        std::vector<uint8_t> bytes(m_TypelessSize);
        transfer.TransferTypelessData(m_TypelessSize, bytes.data());
    }
};

// Swallows the log: crafted input logs on most runs.
bool Quiet(LogType, const char*, va_list)
{
    return false;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    GetMemoryManager().EnsureMainThreadInitialized();
    SetConsoleLogCallback(&Quiet);
    RegisterBasicConversions();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    static const int kVersions[] = {2, 3, 9, 10, 11, 13, 17, 18, 19};
    const int version = kVersions[data[0] % (sizeof(kVersions) / sizeof(kVersions[0]))];
    const bool swap = (data[1] & 1) != 0;
    const size_t rest = size - 3;
    const size_t blobSize = rest * (data[2] & 15) / 15;
    const uint8_t* blob = data + 3;

    // The object's bytes through the fast reader too: it trusts the layout, not the counts.
    {
        dynamic_array<uint8_t> bytes;
        bytes.assign(blob + blobSize, data + size);
        MemoryCacheReader cache(bytes);
        FastBinaryRead read;
        read.GetCachedReader().InitRead(cache, 0, bytes.size());
        Probe probe;
        probe.Transfer(read);
        read.GetCachedReader().End();
    }

    TypeTree tree;
    const uint8_t* cursor = blob;
    if (!ReadTypeTreeBlob(tree, cursor, blob + blobSize, version, swap))
        return 0;
    if (cursor < blob || cursor > blob + blobSize)
        __builtin_trap();
    (void)TypeTreesEqual(tree.Root(), tree.Root());
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        const TypeTreeIterator node(&tree, &tree.GetData(), i);
        (void)node.Type();
        (void)node.Name();
        (void)node.Parent();
        (void)node.Last();
    }
    (void)TypeTreeFindByPath(tree.Root(), "m_Inner.name.Array.data");
    (void)TypeTreesEqual(tree.Root(), tree.Root());

    dynamic_array<uint8_t> object;
    object.assign(blob + blobSize, data + size);
    MemoryCacheReader cache(object);
    SafeBinaryRead read(swap ? (TransferInstructionFlags)TransferSwapBytes : 0u);
    read.InitSafeRead(cache, 0, object.size(), tree.Root());
    if (read.BeginTransfer("Base", "Probe", nullptr, AcceptAnyType) != SafeBinaryRead::kNotFound)
    {
        Probe probe;
        probe.Transfer(read);
        read.EndTransfer();
    }
    read.GetCachedReader().End();
    return 0;
}
