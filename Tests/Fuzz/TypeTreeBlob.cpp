// Fuzzes the type-tree blob reader of serialized files and the tolerant reader driven by the tree it
// yields. Input: byte 0 picks the format version, byte 1 bit 0 the byte order, byte 2 how many of the
// following bytes form the blob (in 15ths of the rest); the remaining bytes are one object's data, read
// by the fast reader and through the stored tree by a transfer function that asks for the usual kinds of
// members. An empty corpus is seeded with the probe's own tree in blobs of the data writers' forms (recursive and
// flat, both byte orders) before its fields as the fast writer stores them.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/FastBinaryWrite.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SerializeConversions.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tools/DataWriters/SerializedFileWriter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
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

const int kVersions[] = {2, 3, 9, 10, 11, 13, 17, 18, 19};

// A filled probe's tree in a blob of each writer form, then its fields. The third byte splits the rest at the
// blob's end: the smallest fifteenth that reaches it, the object's bytes padded with zeros to the split.
void WriteSeeds(const std::string& folder)
{
    Probe probe;
    probe.m_Int = 42;
    probe.m_Byte = 7;
    probe.m_Double = 0.25;
    probe.m_Name = "probe";
    probe.m_Ints.push_back(3);
    probe.m_Ints.push_back(-1);
    probe.m_Names.push_back(core::string("first"));
    probe.m_Names.push_back(core::string("second"));
    probe.m_Inners.push_back(Inner{1.5f, core::string("inner")});
    probe.m_Map[core::string("key")] = 9;
    probe.m_Inner = Inner{-2.0f, core::string("nested")};
    probe.m_TypelessSize = 0;
    TypeTree tree;
    {
        TypeTreeBuilder builder(tree, 0);
        builder.BeginTransfer("Base", "Probe", nullptr, kNoTransferFlags);
        probe.Transfer(builder);
        builder.EndTransfer();
    }
    dynamic_array<uint8_t> written(kMemTempAlloc);
    {
        MemoryCacheWriter out(written);
        FastBinaryWrite write;
        write.GetCachedWriter().InitWrite(out);
        probe.Transfer(write);
        write.GetCachedWriter().FinishWriting();
    }
    for (size_t index : {1, 3, 8})
        for (bool swap : {false, true})
        {
            std::vector<uint8_t> blob;
            WriteTypeTreeBlob(tree, kVersions[index], swap, blob);
            if (blob.empty())
                continue;
            size_t fifteenths = 14;
            while (fifteenths > 1 && (blob.size() * 15 + fifteenths - 1) / fifteenths < blob.size() + written.size())
                --fifteenths;
            const size_t rest = (blob.size() * 15 + fifteenths - 1) / fifteenths;
            std::string bytes = {char(index), char(swap), char(fifteenths)};
            bytes.append(blob.begin(), blob.end());
            bytes.append(reinterpret_cast<const char*>(written.data()), written.size());
            bytes.resize(3 + std::max(rest, blob.size() + written.size()), '\0');
            fuzzcorpus::WriteSeed(folder, "probe-format" + std::to_string(kVersions[index]) + (swap ? "-swapped" : ""),
                                  bytes);
        }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    GetMemoryManager().EnsureMainThreadInitialized();
    SetConsoleLogCallback(&Quiet);
    RegisterBasicConversions();
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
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
