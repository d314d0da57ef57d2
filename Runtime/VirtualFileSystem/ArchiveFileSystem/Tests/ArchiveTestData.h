#pragma once
// Archive fixtures for the archive tests: archives written through the creator, hand-built archives
// whose fields the tests choose, and plain file helpers.

#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageCreator.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageFormat.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Tests/Support/LzmaTestStreams.h"

#include <cstdio>
#include <random>
#include <string>
#include <vector>

struct TestNode
{
    std::string path;
    std::vector<uint8_t> bytes;
    uint32_t flags = 0;
};

inline std::vector<uint8_t> Noise(size_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes)
        b = (uint8_t)random();
    return bytes;
}

// The nodes' bytes one after the other.
inline std::vector<uint8_t> Concatenate(const std::vector<TestNode>& nodes)
{
    std::vector<uint8_t> all;
    for (const TestNode& node : nodes)
        all.insert(all.end(), node.bytes.begin(), node.bytes.end());
    return all;
}

inline bool WriteArchiveWithCreator(const std::string& path, bool blocksInfoFirst, const std::vector<TestNode>& nodes,
                                    CompressionKind kind, uint64_t blockSize, uint32_t& crc)
{
    ArchiveStorageCreator creator;
    if (!creator.Initialize(path.c_str(), blocksInfoFirst) || !creator.BeginBlock(false, kind, 1, blockSize))
        return false;
    uint64_t offset = 0;
    for (const TestNode& node : nodes)
    {
        if (!creator.AddData(node.bytes.data(), node.bytes.size()))
            return false;
        if (!creator.AddNode(node.path.c_str(), node.flags, offset, node.bytes.size()))
            return false;
        offset += node.bytes.size();
    }
    return creator.Finalize(crc);
}

// A "ZorvaFS" archive put together field by field: uncompressed combined blocks info first, then the
// stored blocks as given.
struct HandBuiltArchive
{
    ArchiveHeader header;
    BlocksInfo info;
    std::vector<uint8_t> data;

    HandBuiltArchive() { header.flags = kArchiveBlocksAndDirectoryCombined; }

    void AddBlock(const std::vector<uint8_t>& stored, uint32_t uncompressedSize, uint16_t flags)
    {
        StorageBlock block;
        block.uncompressedSize = uncompressedSize;
        block.compressedSize = (uint32_t)stored.size();
        block.flags = flags;
        info.blocks.push_back(block);
        data.insert(data.end(), stored.begin(), stored.end());
    }
    void AddNode(const std::string& path, uint64_t offset, uint64_t size, uint32_t flags = 0)
    {
        ArchiveNode node;
        node.offset = offset;
        node.size = size;
        node.flags = flags;
        node.path = path.c_str();
        info.nodes.push_back(node);
    }
    std::vector<uint8_t> Build()
    {
        dynamic_array<uint8_t> blocksInfo(kMemTempAlloc);
        ArchiveByteWriter infoWriter(blocksInfo);
        WriteBlocksInfo(infoWriter, info);
        header.compressedBlocksInfoSize = (uint32_t)blocksInfo.size();
        header.uncompressedBlocksInfoSize = (uint32_t)blocksInfo.size();
        header.fileSize = header.GetHeaderSize() + blocksInfo.size() + data.size();
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        ArchiveByteWriter writer(bytes);
        WriteArchiveHeader(writer, header);
        writer.WriteBytes(blocksInfo.data(), blocksInfo.size());
        writer.WriteBytes(data.data(), data.size());
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
};

// The nodes in one streamed LZMA block made by the outside encoder; empty when it is missing.
inline std::vector<uint8_t> BuildStreamedLzmaArchive(const std::vector<TestNode>& nodes, const std::string& scratch)
{
    const std::vector<uint8_t> all = Concatenate(nodes);
    const std::vector<uint8_t> stream = MakeLzmaStream(all, scratch);
    if (stream.empty())
        return {};
    HandBuiltArchive archive;
    archive.AddBlock(stream, (uint32_t)all.size(), (uint16_t)((int)kCompressionKindLzma | (int)kStorageBlockStreamed));
    uint64_t offset = 0;
    for (const TestNode& node : nodes)
    {
        archive.AddNode(node.path, offset, node.bytes.size(), node.flags);
        offset += node.bytes.size();
    }
    return archive.Build();
}

inline void WriteBytesToFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        return;
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

inline std::vector<uint8_t> ReadBytesFromFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return bytes;
    uint8_t buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    fclose(file);
    return bytes;
}

// Every byte of a file through the virtual file system.
inline bool ReadThroughFileSystem(const std::string& path, std::vector<uint8_t>& bytes)
{
    FileAccessor file;
    if (!file.Open(path.c_str(), kFileOpenRead))
        return false;
    bytes.resize(file.Size());
    uint64_t read = 0;
    const bool ok = bytes.empty() || (file.Read(bytes.size(), bytes.data(), read) && read == bytes.size());
    file.Close();
    return ok;
}

// An opened reader over a file, released by the holder.
struct ReaderHandle
{
    ArchiveStorageReader* reader = nullptr;
    int result = kArchiveOpenInvalid;

    explicit ReaderHandle(const std::string& path, bool logErrors = false)
    {
        reader = ZORVA_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
        result = reader->Open(FilePathEntry(path.c_str()), 0, true, logErrors);
    }
    ~ReaderHandle()
    {
        if (result == kArchiveOpenSuccess)
            reader->CloseArchiveFile();
        reader->Release();
    }
    ArchiveStorageReader* operator->() { return reader; }
};
