#pragma once
// Asset-bundle files for tests and data builders: live objects written as a bundle's serialized file, and
// nodes packed into a "ZorvaFS" archive through the engine's archive writer.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Utilities/Compression/Compression.h"

struct BundleNode
{
    std::string path;
    std::vector<uint8_t> bytes;
    uint32_t flags = 0;
};

// The objects, each under its local identifier, as one serialized file with type trees.
std::vector<uint8_t> WriteSerializedObjects(const std::vector<std::pair<int64_t, ::Object*>>& objects,
                                            bool withTypeTrees = true);
// The nodes' bytes in order, in blocks of the kind and size given; the blocks info goes first. False when
// the writer refuses; crc receives the CRC-32 of the uncompressed data.
bool WriteBundleArchive(const std::string& path, const std::vector<BundleNode>& nodes, CompressionKind kind,
                        uint32_t& crc, uint64_t blockSize = 131072);
