/*
 * Turns live objects into serialized bytes, and byte nodes into an archive file on disk. The
 * archive goes through one creator in a fixed order: initialize, begin a block, add each node's
 * data and entry, finalize.
 */
#include "Tools/DataWriters/AssetBundleWriter.h"

#include "Runtime/Utilities/CRC32.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageCreator.h"
#include "Tools/DataWriters/ObjectFileWriter.h"

std::vector<uint8_t> WriteSerializedObjects(const std::vector<std::pair<int64_t, ::Object*>>& objects,
                                            bool withTypeTrees)
{
    ObjectFileWriter writer(objects);
    writer.withTypeTrees = withTypeTrees;
    return writer.Write();
}

bool WriteBundleArchive(const std::string& path, const std::vector<BundleNode>& nodes, CompressionKind kind,
                        uint32_t& crc, uint64_t blockSize)
{
    ArchiveStorageCreator creator;
    if (!creator.Initialize(path.c_str(), true) || !creator.BeginBlock(false, kind, 1, blockSize))
        return false;
    // Nodes lie back to back: sizes 100 and 50 give offsets 0 and 100.
    uint64_t offset = 0;
    uint32_t dataCrc = Crc32Begin();
    for (const BundleNode& node : nodes)
    {
        if (!creator.AddData(node.bytes.data(), node.bytes.size()) ||
            !creator.AddNode(node.path.c_str(), node.flags, offset, node.bytes.size()))
            return false;
        dataCrc = Crc32Append(dataCrc, node.bytes.data(), node.bytes.size());
        offset += node.bytes.size();
    }
    // Finalize's own result is dropped; the caller gets the checksum of the node bytes, and only
    // on success.
    uint32_t ignored = 0;
    if (!creator.Finalize(ignored))
        return false;
    crc = Crc32End(dataCrc);
    return true;
}
