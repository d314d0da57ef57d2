/*
 * Computes the sizes and positions of an archive's parts and turns its records into big-endian
 * bytes and back. The size methods and the two serializers at the end describe the same layout, so
 * a field added to one has to be added to the other. The byte reader checks the remaining length
 * before it touches memory, which lets parsers run on truncated data.
 */
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageFormat.h"

#include <cstring>

const char kArchiveSignature[] = "ZorvaFS";
const char kArchiveWebSignature[] = "ZorvaWeb";
const char kArchiveRawSignature[] = "ZorvaRaw";
const char kArchiveLegacySignature[] = "ZorvaArchive";
const char kArchivePlayerVersion[] = "5.x.x";
const char kArchiveEngineVersion[] = "2026.1.0f1"; // the engine version serialized files carry

void ArchiveHeader::SetDefaults()
{
    signature = kArchiveSignature;
    version = kArchiveFormatVersion;
    playerVersion = kArchivePlayerVersion;
    engineVersion = kArchiveEngineVersion;
    fileSize = 0;
    compressedBlocksInfoSize = 0;
    uncompressedBlocksInfoSize = 0;
    flags = 0;
}

uint64_t ArchiveHeader::GetHeaderSize() const
{
    // The 27 fixed bytes are three NULs plus version, file size, two blocks-info sizes and flags:
    // 3 + 4 + 8 + 4 + 4 + 4.
    uint64_t size = signature.size() + playerVersion.size() + engineVersion.size() + 27;
    // The "ZorvaWeb" signature took the place of "ZorvaFS" in such files.
    if (flags & kArchiveOldWebSignature)
        size += 2;
    return size;
}

uint64_t ArchiveHeader::GetBlocksInfoOffset() const
{
    if (flags & kArchiveBlocksInfoAtEnd)
    {
        // Without this test the subtraction could wrap. A file of 1105 bytes with 56 bytes of
        // blocks info gives 1049.
        if (fileSize == 0 || fileSize < compressedBlocksInfoSize)
            return ~(uint64_t)0;
        return fileSize - compressedBlocksInfoSize;
    }
    return GetHeaderSize();
}

uint64_t ArchiveHeader::GetDataOffset() const
{
    if (flags & kArchiveBlocksInfoAtEnd)
        return GetHeaderSize();
    return GetHeaderSize() + compressedBlocksInfoSize;
}

uint64_t BlocksInfo::GetSerializedSize() const
{
    // Must match what WriteBlocksInfo emits. One block and one node with a one-letter path take 16
    // + 4 + 10 + 4 + 21 + 1 = 56 bytes.
    uint64_t size = kArchiveBlocksInfoHashSize + 4 + (uint64_t)kStorageBlockRecordSize * blocks.size() + 4;
    for (const ArchiveNode& node : nodes)
        size += kArchiveNodeRecordSize + node.path.size();
    return size;
}

// Gives an upper bound for checking size claims, not an estimate. 100 stored bytes allow 25516
// decoded bytes for LZ4 and 2686976 for LZMA. An unknown kind gives 0, so a claim above zero fails
// the comparison.
uint64_t GetMaxDecodedSize(CompressionKind kind, uint64_t storedSize)
{
    switch (kind)
    {
    case kCompressionKindNone:
        return storedSize;
    case kCompressionKindLz4:
    case kCompressionKindLz4HC:
        // One LZ4 sequence byte expands to at most 255 bytes.
        return storedSize * 255 + 16;
    case kCompressionKindLzma:
        // Long runs pack far tighter in LZMA; this still keeps a crafted size from reaching gigabytes.
        return storedSize * 16384 + (1u << 20);
    default:
        return 0;
    }
}

void ArchiveByteWriter::WriteBytes(const void* data, size_t size)
{
    // The old size is taken first, and the data pointer is fetched after the resize, which may
    // move the storage.
    const size_t at = m_Bytes.size();
    m_Bytes.resize_uninitialized(at + size);
    if (size != 0)
        memcpy(m_Bytes.data() + at, data, size);
}

void ArchiveByteWriter::WriteU16(uint16_t value)
{
    const uint8_t bytes[2] = {(uint8_t)(value >> 8), (uint8_t)value};
    WriteBytes(bytes, 2);
}

void ArchiveByteWriter::WriteU32(uint32_t value)
{
    const uint8_t bytes[4] = {(uint8_t)(value >> 24), (uint8_t)(value >> 16), (uint8_t)(value >> 8), (uint8_t)value};
    WriteBytes(bytes, 4);
}

void ArchiveByteWriter::WriteU64(uint64_t value)
{
    WriteU32((uint32_t)(value >> 32));
    WriteU32((uint32_t)value);
}

void ArchiveByteWriter::WriteCString(const core::string& text)
{
    WriteBytes(text.c_str(), text.size() + 1);
}

// Comparing with Remaining avoids a sum that could overflow. On failure neither the output nor the
// position changes.
bool ArchiveByteReader::ReadBytes(void* out, size_t size)
{
    if (size > Remaining())
        return false;
    if (size != 0)
        memcpy(out, m_Data + m_Position, size);
    m_Position += size;
    return true;
}

bool ArchiveByteReader::ReadU16(uint16_t& value)
{
    uint8_t b[2];
    if (!ReadBytes(b, 2))
        return false;
    value = (uint16_t)((b[0] << 8) | b[1]);
    return true;
}

bool ArchiveByteReader::ReadU32(uint32_t& value)
{
    uint8_t b[4];
    if (!ReadBytes(b, 4))
        return false;
    // The casts keep a first byte of 0x80 or more from being shifted into the sign bit of an int.
    value = ((uint32_t)b[0] << 24) | ((uint32_t)b[1] << 16) | ((uint32_t)b[2] << 8) | b[3];
    return true;
}

bool ArchiveByteReader::ReadU64(uint64_t& value)
{
    uint32_t high, low;
    if (!ReadU32(high) || !ReadU32(low))
        return false;
    value = ((uint64_t)high << 32) | low;
    return true;
}

// Without a NUL in the remaining bytes it fails and leaves text and position alone. For "abc" the
// length is 3 and the position moves by 4.
bool ArchiveByteReader::ReadCString(core::string& text)
{
    const void* end = memchr(m_Data + m_Position, 0, Remaining());
    if (end == nullptr)
        return false;
    const size_t length = (size_t)(static_cast<const uint8_t*>(end) - (m_Data + m_Position));
    text.assign(reinterpret_cast<const char*>(m_Data + m_Position), length);
    m_Position += length + 1;
    return true;
}

// The order of the fields is the format itself; ReadSignatureAndHeader reads them back in the same
// order.
void WriteArchiveHeader(ArchiveByteWriter& writer, const ArchiveHeader& header)
{
    writer.WriteCString(header.signature);
    writer.WriteU32(header.version);
    writer.WriteCString(header.playerVersion);
    writer.WriteCString(header.engineVersion);
    writer.WriteU64(header.fileSize);
    writer.WriteU32(header.compressedBlocksInfoSize);
    writer.WriteU32(header.uncompressedBlocksInfoSize);
    writer.WriteU32(header.flags);
}

void WriteBlocksInfo(ArchiveByteWriter& writer, const BlocksInfo& info)
{
    writer.WriteBytes(info.hash, kArchiveBlocksInfoHashSize);
    writer.WriteU32((uint32_t)info.blocks.size());
    for (const StorageBlock& block : info.blocks)
    {
        writer.WriteU32(block.uncompressedSize);
        writer.WriteU32(block.compressedSize);
        writer.WriteU16(block.flags);
    }
    writer.WriteU32((uint32_t)info.nodes.size());
    for (const ArchiveNode& node : info.nodes)
    {
        writer.WriteU64(node.offset);
        writer.WriteU64(node.size);
        writer.WriteU32(node.flags);
        writer.WriteCString(node.path);
    }
}
