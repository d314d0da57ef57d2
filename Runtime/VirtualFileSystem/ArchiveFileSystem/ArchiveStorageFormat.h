#pragma once
// The archive container: a header, a blocks-info record (block table and directory of nodes) and the
// block data. Every integer is big-endian, every string its bytes and one NUL, with no padding. The
// current layout is "ZorvaFS"; "ZorvaWeb", "ZorvaRaw" and "ZorvaArchive" are older layouts, read only.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/Compression/Compression.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

enum ArchiveFlags
{
    kArchiveCompressionMask = 0x3F,
    // The directory follows the block table inside the blocks info; without it the directory is empty.
    kArchiveBlocksAndDirectoryCombined = 0x40,
    kArchiveBlocksInfoAtEnd = 0x80,
    // Set by the reader only: a "ZorvaWeb" file of format version 6, read as "ZorvaFS".
    kArchiveOldWebSignature = 0x100,
};

enum StorageBlockFlags
{
    kStorageBlockCompressionMask = 0x3F,
    // Decoded as one sequential stream in windows instead of as a whole.
    kStorageBlockStreamed = 0x40,
};

enum ArchiveNodeFlags
{
    kArchiveNodeDirectory = 1,
    kArchiveNodeSerializedFile = 4,
};

extern const char kArchiveSignature[];        // "ZorvaFS"
extern const char kArchiveWebSignature[];     // "ZorvaWeb"
extern const char kArchiveRawSignature[];     // "ZorvaRaw"
extern const char kArchiveLegacySignature[];  // "ZorvaArchive"
extern const char kArchivePlayerVersion[];    // "5.x.x"
// The version text of this engine, written into the headers it makes.
extern const char kArchiveEngineVersion[];

enum
{
    kArchiveFormatVersion = 6,
    kArchiveBlocksInfoHashSize = 16,
    kStorageBlockRecordSize = 10,
    // Fixed part of a node record: offset, size, flags and the path's NUL.
    kArchiveNodeRecordSize = 21,
};

struct ArchiveHeader
{
    core::string signature;
    uint32_t version = kArchiveFormatVersion;
    core::string playerVersion;
    core::string engineVersion;
    uint64_t fileSize = 0;
    uint32_t compressedBlocksInfoSize = 0;
    uint32_t uncompressedBlocksInfoSize = 0;
    uint32_t flags = 0;

    ArchiveHeader() { SetDefaults(); }
    void SetDefaults();
    CompressionKind GetCompressionKind() const { return (CompressionKind)(flags & kArchiveCompressionMask); }
    uint64_t GetHeaderSize() const;
    // Where the blocks info starts, relative to the archive start; ~0 when it has no valid position.
    uint64_t GetBlocksInfoOffset() const;
    uint64_t GetDataOffset() const;
};

struct StorageBlock
{
    uint32_t uncompressedSize = 0;
    uint32_t compressedSize = 0;
    uint16_t flags = 0;

    CompressionKind GetCompressionKind() const { return (CompressionKind)(flags & kStorageBlockCompressionMask); }
    bool IsStreamed() const { return (flags & kStorageBlockStreamed) != 0; }
};

struct ArchiveNode
{
    uint64_t offset = 0;
    uint64_t size = 0;
    uint32_t flags = 0;
    core::string path;
};

struct BlocksInfo
{
    uint8_t hash[kArchiveBlocksInfoHashSize] = {};
    dynamic_array<StorageBlock> blocks{kMemFile};
    dynamic_array<ArchiveNode> nodes{kMemFile};

    // Bytes of the stored record: hash, counts, blocks and nodes.
    uint64_t GetSerializedSize() const;
};

// The most bytes a block of that kind and stored size can decode to; larger claims in a file are refused
// before anything is allocated for them.
uint64_t GetMaxDecodedSize(CompressionKind kind, uint64_t storedSize);

// Big-endian writing into a growing byte array.
class ArchiveByteWriter
{
public:
    explicit ArchiveByteWriter(dynamic_array<uint8_t>& bytes) : m_Bytes(bytes) {}
    void WriteBytes(const void* data, size_t size);
    void WriteU16(uint16_t value);
    void WriteU32(uint32_t value);
    void WriteU64(uint64_t value);
    void WriteCString(const core::string& text);

private:
    dynamic_array<uint8_t>& m_Bytes;
};

// Big-endian reading from memory; every read fails once the bytes run out.
class ArchiveByteReader
{
public:
    ArchiveByteReader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size), m_Position(0) {}
    bool ReadBytes(void* out, size_t size);
    bool ReadU16(uint16_t& value);
    bool ReadU32(uint32_t& value);
    bool ReadU64(uint64_t& value);
    bool ReadCString(core::string& text);
    size_t Remaining() const { return m_Size - m_Position; }
    size_t Position() const { return m_Position; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position;
};

void WriteArchiveHeader(ArchiveByteWriter& writer, const ArchiveHeader& header);
void WriteBlocksInfo(ArchiveByteWriter& writer, const BlocksInfo& info);
