// Fuzzes the readers of vertex-data blocks: the fast reader and the tolerant reader through the stored tree
// of the current form and of the first form (the old channel mask), with the conversions of older versions.
// Every block read is then used as its users use it: each channel walked through its pointer for every
// vertex, and the block re-laid out into one packed stream (which converts every channel). Input: byte 0
// picks the reader and the stored version; the rest is the block's bytes. An empty corpus is seeded with the
// blocks of the built-in meshes as the fast writer stores them.

#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Serialize/FastBinaryWrite.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tools/DataWriters/BuiltinMeshesSource.h"
#include "Tools/DataWriters/EngineBringUp.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
// The first stored form: count, channel mask, data.
struct VertexDataVersionOne
{
    uint32_t count = 0, mask = 0;
    static const char* GetTypeString() { return "VertexData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(count, "m_VertexCount");
        transfer.Transfer(mask, "m_CurrentChannels");
        uint32_t size = 0;
        transfer.TransferTypeless(size, "m_DataSize");
        transfer.TransferTypelessData(size, nullptr);
    }
};

template <class T> TypeTree TreeOf(T& value)
{
    TypeTree tree;
    TypeTreeBuilder builder(tree, 0);
    builder.BeginTransfer("Base", "VertexData", nullptr, kNoTransferFlags);
    value.Transfer(builder);
    builder.EndTransfer();
    return tree;
}

// Reads every byte each channel's pointer reaches.
void UseBlock(const VertexData& data)
{
    volatile uint8_t sink = 0;
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
    {
        const VertexChannelPointer pointer = data.GetChannelPointer(channel, 0);
        if (pointer.data == nullptr)
            continue;
        const uint32_t size = data.GetChannel(channel).GetSize();
        for (uint32_t v = 0; v < data.GetVertexCount(); ++v)
            for (uint32_t b = 0; b < size; ++b)
                sink = sink + pointer.data[size_t(v) * pointer.stride + b];
    }
    VertexData packed(data, data.GetChannelMask(), SingleStreamLayout, DefaultChannelFormats);
    (void)packed;
}

bool QuietVertexData(LogType, const char*, va_list)
{
    return false;
}

// Each built-in mesh's block as the fast writer stores it, for the fast reader and the tolerant one.
void WriteSeeds(const std::string& folder)
{
    std::vector<std::pair<int64_t, Object*>> meshes = MakeBuiltinMeshes();
    for (const auto& [fileID, object] : meshes)
    {
        dynamic_array<uint8_t> written(kMemTempAlloc);
        MemoryCacheWriter out(written);
        FastBinaryWrite write;
        write.GetCachedWriter().InitWrite(out);
        const_cast<VertexData&>(static_cast<Mesh*>(object)->GetVertexData()).Transfer(write);
        write.GetCachedWriter().FinishWriting();
        const std::string bytes(reinterpret_cast<const char*>(written.data()), written.size());
        fuzzcorpus::WriteSeed(folder, "mesh-" + std::to_string(fileID) + "-fast", char(0) + bytes);
        fuzzcorpus::WriteSeed(folder, "mesh-" + std::to_string(fileID) + "-tolerant", char(1) + bytes);
    }
    DestroyBuiltinMeshes(meshes);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    BringUpObjectModel();
    SetConsoleLogCallback(&QuietVertexData);
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    MemoryCacheReader cache(bytes);
    VertexData block;
    if ((data[0] & 1) == 0)
    {
        FastBinaryRead read;
        read.GetCachedReader().InitRead(cache, 0, bytes.size());
        block.Transfer(read);
        read.GetCachedReader().End();
    }
    else
    {
        VertexData current;
        VertexDataVersionOne first;
        const TypeTree tree = (data[0] & 2) != 0 ? TreeOf(first) : TreeOf(current);
        SafeBinaryRead read(0u);
        read.InitSafeRead(cache, 0, bytes.size(), tree.Root());
        if (read.BeginTransfer("Base", "VertexData", nullptr, AcceptAnyType) != SafeBinaryRead::kNotFound)
        {
            block.Transfer(read);
            read.EndTransfer();
        }
        read.GetCachedReader().End();
    }
    UseBlock(block);
    return 0;
}
