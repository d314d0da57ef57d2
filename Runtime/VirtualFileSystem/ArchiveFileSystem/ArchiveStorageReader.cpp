/*
 * Opens an archive and serves reads at uncompressed offsets. Open reads the header and block
 * table, plus the directory unless that lies inside the compressed data, and builds tables of
 * block starts. Read sends whole blocks straight to the caller's buffer and partial ones through a
 * cache of decoded blocks and stream windows. While the directory is pending, Read also hands its
 * output to FeedDirectory. File access, cache, decompressors and pending directory have a mutex
 * each; the decompressor mutex may be taken while the cache mutex is held, so the reverse order
 * must be avoided.
 */
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"

#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemPosix.h"

#include <cfloat>
#include <cstring>

// One decoded block, or one window of a streamed block, with the state needed to decode on. A
// whole block is busy while it is being decoded and is then shared by its users. A streamed entry
// stays busy for as long as a reader holds it, because reading moves its window and its stream.
struct ArchiveBlockCacheEntry
{
    explicit ArchiveBlockCacheEntry(MemLabelId label) : decodedStorage(label), storedInput(label) {}

    uint32_t block = ArchiveStorageReader::kNoBlock;
    // Uncompressed offset inside the block of the first decoded byte held.
    uint32_t windowStart = 0;
    // Number of decoded bytes that are valid from windowStart on. The storage behind them may be
    // larger, since it is reused between blocks.
    uint32_t decodedSize = 0;
    // The decoded bytes: the entry's own storage, or a caller's buffer for one whole-block read.
    uint8_t* decoded = nullptr;
    dynamic_array<uint8_t> decodedStorage;
    // Readers holding the entry. AcquireCachedBlock does not recycle an entry while this is above
    // zero.
    std::atomic<int32_t> users{0};
    // Set to 1 by the thread that decodes into the entry, with a compare-exchange when the entry
    // is already in the cache.
    std::atomic<int32_t> busy{0};
    // Taken from m_NextStamp under the cache mutex; the free entry with the lowest stamp is
    // recycled first.
    int32_t stamp = 0;
    void* streamContext = nullptr;
    // The kind whose decompressor owns the stream context.
    CompressionKind streamKind = kCompressionKindNone;
    // Stored bytes waiting to be decoded. inputSize of them are valid, and the stream decoder has
    // used inputConsumed of those.
    dynamic_array<uint8_t> storedInput;
    uint32_t inputSize = 0;
    uint32_t inputConsumed = 0;
    // Stored bytes of the block fetched so far by the stream decoder. It is the offset of the next
    // fetch, and GetStoredResumePosition reports it.
    uint32_t storedRead = 0;
};

namespace
{
// Sequential big-endian reads from a file at explicit positions.
struct FileInput
{
    FileAccessor& file;
    uint64_t position;

    // A short read counts as failure, and the position moves on success alone.
    bool ReadBytes(void* out, uint64_t size)
    {
        uint64_t read = 0;
        if (!file.ReadAt(position, size, out, read) || read != size)
            return false;
        position += size;
        return true;
    }
    bool ReadU32(uint32_t& value)
    {
        uint8_t b[4];
        if (!ReadBytes(b, 4))
            return false;
        value = ((uint32_t)b[0] << 24) | ((uint32_t)b[1] << 16) | ((uint32_t)b[2] << 8) | b[3];
        return true;
    }
    bool ReadU64(uint64_t& value)
    {
        uint32_t high, low;
        if (!ReadU32(high) || !ReadU32(low))
            return false;
        value = ((uint64_t)high << 32) | low;
        return true;
    }
    // In 64-byte chunks up to the NUL. Input that ends first ends the string, unless nothing was read.
    bool ReadCString(core::string& text)
    {
        text.clear();
        char chunk[64];
        bool any = false;
        for (;;)
        {
            uint64_t read = 0;
            if (!file.ReadAt(position, sizeof(chunk), chunk, read) || read == 0)
            {
                // False when nothing could be read at all, true when the input ended in the middle
                // of a string.
                return any;
            }
            any = true;
            const void* nul = memchr(chunk, 0, (size_t)read);
            if (nul != nullptr)
            {
                const size_t length = (size_t)(static_cast<const char*>(nul) - chunk);
                text.append(chunk, length);
                // Moves just past the NUL and not past the whole chunk, so the bytes read beyond
                // it are read again as the next field. For "ZorvaFS" at position 0 the next read
                // starts at 8.
                position += length + 1;
                return true;
            }
            text.append(chunk, (size_t)read);
            position += read;
        }
    }
};

// Reads size bytes at position into bytes, growing the array only as data actually arrives, so that a
// size claimed by a file never allocates more than the file holds.
bool ReadGrowing(FileAccessor& file, uint64_t position, uint64_t size, dynamic_array<uint8_t>& bytes)
{
    const uint64_t kStep = 1 << 20;
    bytes.clear();
    while (bytes.size() < size)
    {
        const uint64_t have = bytes.size();
        // The step grows with the data already held, so few rounds are needed. A size of 5 MiB is
        // read as 1, 2 and 2 MiB; a larger one goes on with 4 and 8.
        const uint64_t want = size - have < kStep + have ? size - have : kStep + have;
        bytes.resize_uninitialized((size_t)(have + want));
        uint64_t read = 0;
        if (!file.ReadAt(position + have, want, bytes.data() + have, read) || read != want)
        {
            // What did arrive is kept. ReadLegacyDirectoryFromFile depends on this, as it parses
            // whatever the file holds.
            bytes.resize_uninitialized((size_t)(have + read));
            return false;
        }
    }
    return true;
}

// Old directories carry no node flags, so the flag is derived from the name. "data/level0" and
// "x.assets" count as serialized files, "x.bin" does not. The directory part is cut off first, so
// a dot in a folder name has no effect.
bool HasSerializedFileExtension(const core::string& path)
{
    const char* text = path.c_str();
    const char* slash = strrchr(text, '/');
    const char* name = slash != nullptr ? slash + 1 : text;
    const char* dot = strrchr(name, '.');
    if (dot == nullptr)
        return true;
    return strcmp(dot + 1, "assets") == 0 || strcmp(dot + 1, "sharedAssets") == 0;
}

// Sizes from an old stream header that ReadHeaderAndDirectory needs to describe the whole stream
// as one block.
struct LegacyStreamInfo
{
    uint32_t headerSize = 0;
    uint32_t storedSize = 0;
    uint32_t uncompressedSize = 0;
};

// Reads the rest of a "ZorvaWeb" or "ZorvaRaw" header. Which fields exist depends on the version,
// and fields that are not needed are still read to keep the position right.
int ReadLegacyStreamHeader(FileInput& in, ArchiveHeader& header, LegacyStreamInfo& info)
{
    uint32_t value;
    if (header.version >= 4)
    {
        uint8_t hashAndCrc[20];
        if (!in.ReadBytes(hashAndCrc, sizeof(hashAndCrc)))
            return kArchiveOpenReadFailed;
    }
    uint32_t levelsBeforeStreaming, levelCount;
    if (!in.ReadU32(value) || !in.ReadU32(info.headerSize) || !in.ReadU32(levelsBeforeStreaming) ||
        !in.ReadU32(levelCount))
        return kArchiveOpenReadFailed;
    if (levelsBeforeStreaming > levelCount)
        return kArchiveOpenReadFailed;
    // Only the last pair matters; the others are skipped without storing them.
    for (uint32_t i = 0; i < levelCount; ++i)
    {
        if (!in.ReadU32(info.storedSize) || !in.ReadU32(info.uncompressedSize))
            return kArchiveOpenReadFailed;
    }
    uint32_t completeFileSize = 0;
    if (header.version >= 2 && !in.ReadU32(completeFileSize))
        return kArchiveOpenReadFailed;
    if (header.version >= 3 && !in.ReadU32(value))
        return kArchiveOpenReadFailed;
    // The header size stands in for the blocks-info sizes, since this layout has no blocks info.
    // GetRequiredPrefixSize returns it as the prefix to load.
    header.compressedBlocksInfoSize = info.headerSize;
    header.uncompressedBlocksInfoSize = info.headerSize;
    header.flags = 0;
    header.fileSize = completeFileSize;
    return kArchiveOpenSuccess;
}

bool IsLegacyStream(const ArchiveHeader& header)
{
    return header.signature == kArchiveWebSignature || header.signature == kArchiveRawSignature;
}

// Recognizes the layout by its signature and fills the header as far as that layout allows. An
// unknown signature is invalid, while input that ends too early is a read failure, so callers can
// tell the two apart.
int ReadSignatureAndHeader(FileInput& in, ArchiveHeader& header, LegacyStreamInfo& legacy)
{
    header.SetDefaults();
    if (!in.ReadCString(header.signature))
        return kArchiveOpenReadFailed;
    if (header.signature == kArchiveLegacySignature || header.signature == kArchiveRawSignature)
    {
        header.flags = (header.flags & ~0x7Fu) | kArchiveBlocksAndDirectoryCombined;
    }
    else if (header.signature == kArchiveWebSignature)
    {
        // The version is read ahead to decide whether this is really the current layout under the
        // old signature. The position is then put back, because the common path below reads the
        // version again.
        uint64_t at = in.position;
        uint32_t version = 0;
        if (in.ReadU32(version) && version == kArchiveFormatVersion)
        {
            header.signature = kArchiveSignature;
            header.flags |= kArchiveOldWebSignature;
        }
        in.position = at;
        header.flags &= ~0x7Fu;
    }
    else if (header.signature != kArchiveSignature)
    {
        return kArchiveOpenInvalid;
    }

    // This layout keeps its header elsewhere in the file; ReadLegacyArchive reads it from the
    // start again.
    if (header.signature == kArchiveLegacySignature)
        return kArchiveOpenSuccess;

    if (!in.ReadU32(header.version))
        return kArchiveOpenReadFailed;
    // A newer version is refused for the current layout alone; the old stream layouts have their
    // own version rules.
    if (header.signature == kArchiveSignature && header.version > kArchiveFormatVersion)
        return kArchiveOpenInvalid;
    if (!in.ReadCString(header.playerVersion) || !in.ReadCString(header.engineVersion))
        return kArchiveOpenReadFailed;
    if (IsLegacyStream(header))
        return ReadLegacyStreamHeader(in, header, legacy);

    // Reading the flags overwrites the marker set above, so it is saved here. The same bit in the
    // file's own flags is dropped: a "ZorvaFS" file with flags 0x140 ends up with 0x40.
    const uint32_t keptFlags = header.flags & kArchiveOldWebSignature;
    if (!in.ReadU64(header.fileSize) || !in.ReadU32(header.compressedBlocksInfoSize) ||
        !in.ReadU32(header.uncompressedBlocksInfoSize) || !in.ReadU32(header.flags))
        return kArchiveOpenReadFailed;
    header.flags = (header.flags & ~(uint32_t)kArchiveOldWebSignature) | keptFlags;
    if (header.compressedBlocksInfoSize > header.uncompressedBlocksInfoSize)
        return kArchiveOpenInvalid;
    return kArchiveOpenSuccess;
}

// Blocks and nodes from a decoded blocks-info record. Counts are checked against the bytes that remain
// before the tables grow.
int ParseBlocksInfo(ArchiveByteReader& in, bool withDirectory, BlocksInfo& info)
{
    uint32_t blockCount;
    if (!in.ReadBytes(info.hash, kArchiveBlocksInfoHashSize) || !in.ReadU32(blockCount))
        return kArchiveOpenReadFailed;
    // The product is formed in 64 bits so that a huge count cannot wrap. With 100 bytes left, 10
    // blocks pass and 11 are refused.
    if ((uint64_t)blockCount * kStorageBlockRecordSize > in.Remaining())
        return kArchiveOpenReadFailed;
    info.blocks.resize_initialized(blockCount);
    for (StorageBlock& block : info.blocks)
    {
        if (!in.ReadU32(block.uncompressedSize) || !in.ReadU32(block.compressedSize) || !in.ReadU16(block.flags))
            return kArchiveOpenReadFailed;
    }
    info.nodes.clear();
    // Without the directory flag the node list stays empty, which still counts as success.
    if (!withDirectory)
        return kArchiveOpenSuccess;
    uint32_t nodeCount;
    if (!in.ReadU32(nodeCount) || (uint64_t)nodeCount * kArchiveNodeRecordSize > in.Remaining())
        return kArchiveOpenReadFailed;
    info.nodes.resize_initialized(nodeCount);
    for (ArchiveNode& node : info.nodes)
    {
        node.path = core::string(kMemFile);
        if (!in.ReadU64(node.offset) || !in.ReadU64(node.size) || !in.ReadU32(node.flags) ||
            !in.ReadCString(node.path))
            return kArchiveOpenReadFailed;
    }
    return kArchiveOpenSuccess;
}

bool ParseLegacyDirectory(ArchiveByteReader& in, dynamic_array<ArchiveNode>& nodes)
{
    uint32_t count;
    // Each entry holds at least a NUL and two u32.
    if (!in.ReadU32(count) || (uint64_t)count * 9 > in.Remaining())
        return false;
    // Parsing goes into a separate array that replaces the target at the end. FeedDirectory may
    // call this several times on incomplete data, and a failed try must leave the nodes as they
    // were.
    dynamic_array<ArchiveNode> parsed(kMemFile);
    parsed.resize_initialized(count);
    for (ArchiveNode& node : parsed)
    {
        uint32_t offset, size;
        if (!in.ReadCString(node.path) || !in.ReadU32(offset) || !in.ReadU32(size))
            return false;
        node.offset = offset;
        node.size = size;
        node.flags = HasSerializedFileExtension(node.path) ? kArchiveNodeSerializedFile : 0;
    }
    nodes.swap(parsed);
    return true;
}
} // namespace

ArchiveStorageReader::ArchiveStorageReader(MemLabelId label)
    : ThreadSharedObject<ArchiveStorageReader>(label), m_UncompressedStarts(label), m_StoredStarts(label),
      m_LargestBlockEstimate(0), m_DirectoryAccumulator(label), m_DirectoryReady(false), m_LocalFile(nullptr), m_Mapped(nullptr), m_MappedSize(0),
      m_WholeBlockInput(label), m_CloseOnLastRelease(true),
      m_AbsoluteDataOffset(0), m_OpenCount(0), m_LegacyWebSkip(false), m_LegacyDirectory(false), m_Cache(label),
      m_NextStamp(0), m_Decompressors(), m_UndecodableBlocksReported(label), m_Label(label)
{
}

// The cached blocks go before the decompressors, because ending their streams needs the
// decompressor that began them.
ArchiveStorageReader::~ArchiveStorageReader()
{
    for (ArchiveBlockCacheEntry* entry : m_Cache)
        DestroyCachedBlock(entry);
    m_Cache.clear();
    for (IDecompressor*& decompressor : m_Decompressors)
    {
        ZORVA_DELETE(decompressor, m_Label);
        decompressor = nullptr;
    }
    UnmapArchiveFile();
    if (m_File.IsOpened())
        m_File.Close();
}

// Gives how many bytes from the archive start are needed to read the header and blocks info, or 0
// when that is not known. With 49 bytes of header and 56 of blocks info behind it the result is
// 105; with the blocks info at the end it is the whole file size.
uint64_t ArchiveStorageReader::GetRequiredPrefixSize(const ArchiveHeader& header)
{
    if (IsLegacyStream(header))
        return header.compressedBlocksInfoSize;
    if ((header.flags & kArchiveBlocksInfoAtEnd) && header.fileSize == 0)
        return 0;
    const uint64_t offset = header.GetBlocksInfoOffset();
    if (offset == ~(uint64_t)0)
        return 0;
    return offset + header.compressedBlocksInfoSize;
}

int ArchiveStorageReader::ReadArchiveHeader(FileAccessor& file, uint64_t base, ArchiveHeader& header)
{
    FileInput in{file, base};
    LegacyStreamInfo legacy;
    return ReadSignatureAndHeader(in, header, legacy);
}

// Opens the file, reads the header and directory and builds the offset tables. If a step after
// opening fails, the file is closed and the block tables are emptied, so later reads find no
// block. A read failure is returned without a message here, while an invalid archive is logged
// when logErrors is set.
int ArchiveStorageReader::Open(const FilePathEntry& entry, uint64_t baseOffset, bool closeOnLastRelease, bool logErrors)
{
    m_Entry = entry;
    m_CloseOnLastRelease = closeOnLastRelease;
    if (!OpenArchiveFile(logErrors))
        return kArchiveOpenInvalid;
    int result;
    {
        // Taken after OpenArchiveFile has returned, because that method locks the same mutex
        // itself.
        Mutex::AutoLock lock(m_FileMutex);
        result = ReadHeaderAndDirectory(baseOffset);
    }
    if (result == kArchiveOpenSuccess && !BuildOffsetTables())
        result = kArchiveOpenInvalid;
    if (result != kArchiveOpenSuccess)
    {
        if (result == kArchiveOpenInvalid && logErrors)
            ErrorStringMsg("Unable to read header from archive file: %s", m_Entry.GetPath());
        // Whatever the setting, a failed open leaves the file closed.
        m_CloseOnLastRelease = true;
        CloseArchiveFile();
        m_BlocksInfo.blocks.clear();
        m_UncompressedStarts.clear();
        m_StoredStarts.clear();
        return result;
    }
    m_CloseOnLastRelease = closeOnLastRelease;
    ComputeLargestBlockEstimate();
    return kArchiveOpenSuccess;
}

// Reads the header and then takes one of three ways, by signature: the oldest layout with its own
// tables, an old stream described as a single block, or the current blocks info. The caller holds
// the file mutex.
int ArchiveStorageReader::ReadHeaderAndDirectory(uint64_t base)
{
    FileInput in{m_File, base};
    LegacyStreamInfo legacy;
    int result = ReadSignatureAndHeader(in, m_Header, legacy);
    if (result != kArchiveOpenSuccess)
        return result;

    m_BlocksInfo.blocks.clear();
    m_BlocksInfo.nodes.clear();
    if (m_Header.signature == kArchiveLegacySignature)
    {
        result = ReadLegacyArchive(base);
        m_DirectoryReady.store(result == kArchiveOpenSuccess, std::memory_order_release);
        return result;
    }
    if (IsLegacyStream(m_Header))
    {
        StorageBlock block;
        block.uncompressedSize = legacy.uncompressedSize;
        block.compressedSize = legacy.storedSize;
        const bool web = m_Header.signature == kArchiveWebSignature;
        // A "ZorvaWeb" stream is one LZMA stream; a "ZorvaRaw" stream is the same content without
        // compression.
        block.flags = (uint16_t)((uint32_t)kStorageBlockStreamed | (web ? (uint32_t)kCompressionKindLzma : 0u));
        m_LegacyDirectory = true;
        if (web)
        {
            // The stream's 8-byte size field is skipped by every stored read.
            if (block.compressedSize > 8)
            {
                // The block size is reduced to match what ReadStoredBytes delivers: 1000 stored
                // bytes become 992.
                m_LegacyWebSkip = true;
                block.compressedSize -= 8;
            }
        }
        m_BlocksInfo.blocks.push_back(block);
        m_AbsoluteDataOffset = base + legacy.headerSize;
        // The directory lies at the start of the data. Uncompressed data can be parsed at once;
        // for the LZMA stream the directory stays pending until Read has decoded enough for
        // FeedDirectory.
        if (!web)
            return ReadLegacyDirectoryFromFile(m_AbsoluteDataOffset);
        return kArchiveOpenSuccess;
    }
    return ReadFSBlocksInfo(base);
}

// Loads, decodes and parses the blocks info of the current layout. The size claims are checked
// before buffers are allocated for them.
int ArchiveStorageReader::ReadFSBlocksInfo(uint64_t base)
{
    const uint64_t infoOffset = m_Header.GetBlocksInfoOffset();
    if (infoOffset == ~(uint64_t)0)
        return kArchiveOpenReadFailed;
    const CompressionKind kind = m_Header.GetCompressionKind();
    // The factory names a kind it cannot decode before the header is refused for it.
    if (kind != kCompressionKindNone && !HasDecompressor(kind))
    {
        CreateDecompressor(kind, kMemTempAlloc);
        return kArchiveOpenInvalid;
    }
    // For 100 stored LZ4 bytes a claim above 25516 is refused. With no compression the bound is
    // the stored size itself, and together with the header check this forces both sizes to be
    // equal.
    if (GetMaxDecodedSize(kind, m_Header.compressedBlocksInfoSize) < m_Header.uncompressedBlocksInfoSize)
        return kArchiveOpenInvalid;

    dynamic_array<uint8_t> stored(kMemTempAlloc);
    if (!ReadGrowing(m_File, base + infoOffset, m_Header.compressedBlocksInfoSize, stored))
        return kArchiveOpenReadFailed;
    dynamic_array<uint8_t> decoded(kMemTempAlloc);
    // Points at the stored bytes when there is no compression and is moved to the decoded buffer
    // otherwise. Both buffers live until parsing is done.
    const uint8_t* info = stored.data();
    size_t infoSize = stored.size();
    if (kind != kCompressionKindNone)
    {
        IDecompressor* decompressor = CreateDecompressor(kind, kMemTempAlloc);
        if (decompressor == nullptr)
            return kArchiveOpenInvalid;
        decoded.resize_uninitialized(m_Header.uncompressedBlocksInfoSize);
        size_t sourceSize = stored.size();
        size_t produced = decoded.size();
        const bool ok = decompressor->Decompress(stored.data(), sourceSize, decoded.data(), produced);
        // Deleted before the result is looked at, so the failure path frees it too.
        ZORVA_DELETE(decompressor, kMemTempAlloc);
        if (!ok || produced != m_Header.uncompressedBlocksInfoSize)
            return kArchiveOpenReadFailed;
        info = decoded.data();
        infoSize = produced;
    }
    ArchiveByteReader reader(info, infoSize);
    const int result =
        ParseBlocksInfo(reader, (m_Header.flags & kArchiveBlocksAndDirectoryCombined) != 0, m_BlocksInfo);
    if (result != kArchiveOpenSuccess)
        return result;
    m_DirectoryReady.store(true, std::memory_order_release);
    // File position of the first stored block. The base is added because an archive may start
    // inside a larger file.
    m_AbsoluteDataOffset = base + m_Header.GetDataOffset();
    return kArchiveOpenSuccess;
}

int ArchiveStorageReader::ReadLegacyDirectoryFromFile(uint64_t position)
{
    // The directory's size is not stored: read what the file holds up to the data size, then parse.
    const StorageBlock& block = m_BlocksInfo.blocks[0];
    const uint64_t limit = block.compressedSize < block.uncompressedSize ? block.compressedSize : block.uncompressedSize;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // The result is ignored, since a file shorter than the limit is normal here. Whether enough
    // bytes arrived shows when the directory is parsed.
    ReadGrowing(m_File, position, limit, bytes);
    ArchiveByteReader in(bytes.data(), bytes.size());
    if (!ParseLegacyDirectory(in, m_BlocksInfo.nodes))
        return kArchiveOpenReadFailed;
    m_DirectoryReady.store(true, std::memory_order_release);
    return kArchiveOpenSuccess;
}

// Reads the oldest layout, whose header and directory are found through positions stored in the
// file. Its tables are translated into the same blocks and nodes the current layout uses, so the
// read path needs no special case for it.
int ArchiveStorageReader::ReadLegacyArchive(uint64_t base)
{
    FileInput in{m_File, base};
    core::string signature;
    uint64_t headerPosition;
    if (!in.ReadCString(signature) || !in.ReadU64(headerPosition))
        return kArchiveOpenReadFailed;
    in.position = headerPosition;
    uint32_t version;
    if (!in.ReadU32(version))
        return kArchiveOpenReadFailed;
    if (version != 5)
        return kArchiveOpenInvalid;
    m_Header.version = version;
    uint8_t ignored[24];
    uint32_t directoryOffset;
    if (!in.ReadCString(m_Header.playerVersion) || !in.ReadCString(m_Header.engineVersion) ||
        !in.ReadBytes(ignored, sizeof(ignored)) || !in.ReadU32(directoryOffset))
        return kArchiveOpenReadFailed;
    in.position = headerPosition + directoryOffset;
    uint32_t dataOffset, nodeCount;
    if (!in.ReadU32(dataOffset) || !in.ReadU32(nodeCount))
        return kArchiveOpenReadFailed;
    // Nodes are added one by one as they are read. A false count therefore ends with a read
    // failure and not with a large allocation.
    for (uint32_t i = 0; i < nodeCount; ++i)
    {
        ArchiveNode node;
        node.path = core::string(kMemFile);
        if (!in.ReadU64(node.offset) || !in.ReadU64(node.size) || !in.ReadU32(node.flags) ||
            !in.ReadCString(node.path))
            return kArchiveOpenReadFailed;
        m_BlocksInfo.nodes.push_back(std::move(node));
    }
    uint32_t blockCount;
    if (!in.ReadU32(blockCount))
        return kArchiveOpenReadFailed;
    if (blockCount != 0)
    {
        // Offsets are differences in the file: each must not run backwards, and each size must fit 32 bits.
        uint64_t previous;
        if (!in.ReadU64(previous))
            return kArchiveOpenReadFailed;
        // The table holds one offset more than there are blocks, and a size is the distance
        // between neighbours. Offsets 0, 100 and 250 give blocks of 100 and 150 bytes.
        for (uint32_t i = 0; i < blockCount; ++i)
        {
            uint64_t end;
            if (!in.ReadU64(end))
                return kArchiveOpenReadFailed;
            if (end < previous || end - previous > 0xFFFFFFFFu)
                return kArchiveOpenInvalid;
            StorageBlock block;
            block.uncompressedSize = (uint32_t)(end - previous);
            m_BlocksInfo.blocks.push_back(block);
            previous = end;
        }
        uint64_t storedOffset;
        uint32_t kind, streamed;
        if (!in.ReadU64(storedOffset) || !in.ReadU32(kind) || !in.ReadU32(streamed))
            return kArchiveOpenReadFailed;
        // The second table works the same way for stored offsets. Kind and streamed mark of an
        // entry belong to the block that starts there, so they are used one round after they were
        // read, and those of the last entry are ignored.
        for (uint32_t i = 0; i < blockCount; ++i)
        {
            uint64_t nextOffset;
            uint32_t nextKind, nextStreamed;
            if (!in.ReadU64(nextOffset) || !in.ReadU32(nextKind) || !in.ReadU32(nextStreamed))
                return kArchiveOpenReadFailed;
            if (nextOffset < storedOffset || nextOffset - storedOffset > 0xFFFFFFFFu)
                return kArchiveOpenInvalid;
            StorageBlock& block = m_BlocksInfo.blocks[i];
            block.compressedSize = (uint32_t)(nextOffset - storedOffset);
            // The lowest bit of the streamed value is moved to 0x40, the streamed flag of a block.
            // Kind 1 with the mark set gives 0x41.
            block.flags = (uint16_t)((kind & kStorageBlockCompressionMask) | ((streamed & 1) << 6));
            storedOffset = nextOffset;
            kind = nextKind;
            streamed = nextStreamed;
        }
    }
    m_Header.compressedBlocksInfoSize = dataOffset;
    m_Header.uncompressedBlocksInfoSize = dataOffset;
    m_Header.flags = kArchiveBlocksAndDirectoryCombined;
    m_AbsoluteDataOffset = dataOffset;
    return kArchiveOpenSuccess;
}

// Turns the block sizes into running sums with one extra entry at the end, which holds the total.
// Uncompressed sizes 100 and 50 give 0, 100 and 150. The sums are 64 bits wide, while a single
// block has 32-bit sizes.
bool ArchiveStorageReader::BuildOffsetTables()
{
    const dynamic_array<StorageBlock>& blocks = m_BlocksInfo.blocks;
    m_UncompressedStarts.resize_uninitialized(blocks.size() + 1);
    m_StoredStarts.resize_uninitialized(blocks.size() + 1);
    m_UncompressedStarts[0] = 0;
    m_StoredStarts[0] = 0;
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        const StorageBlock& block = blocks[i];
        // A compressed block cannot decode to more than its codec allows; such a claim is not allocated.
        // A block of a kind no codec here decodes is kept: only the reads that need it fail.
        if (HasDecompressor(block.GetCompressionKind()) && !block.IsStreamed() &&
            GetMaxDecodedSize(block.GetCompressionKind(), block.compressedSize) < block.uncompressedSize)
            return false;
        m_UncompressedStarts[i + 1] = m_UncompressedStarts[i] + block.uncompressedSize;
        m_StoredStarts[i + 1] = m_StoredStarts[i] + block.compressedSize;
    }
    return true;
}

// Estimates the largest decoded block by dividing the largest stored size, at least 65536, by the
// best compression ratio found. The two may come from different blocks: 100000 stored of 200000
// and 1000 stored of 10000 give 100000 / 0.1, about 1000000.
void ArchiveStorageReader::ComputeLargestBlockEstimate()
{
    float estimate = 65536.0f;
    float smallestRatio = FLT_MAX;
    for (const StorageBlock& block : m_BlocksInfo.blocks)
    {
        if (!block.IsStreamed() && block.compressedSize > estimate)
            estimate = (float)block.compressedSize;
        // Empty blocks have no ratio; a zero ratio would divide by zero. Blocks that are never decoded
        // (no codec for their kind) claim sizes nothing checked, so they do not count.
        const CompressionKind kind = block.GetCompressionKind();
        const bool decoded = kind == kCompressionKindNone || HasDecompressor(kind);
        if (decoded && block.uncompressedSize != 0 && block.compressedSize != 0)
        {
            const float ratio = (float)block.compressedSize / (float)block.uncompressedSize;
            if (ratio < smallestRatio)
                smallestRatio = ratio;
        }
    }
    // With no usable block the ratio is taken as 1 and the result is the stored size.
    if (smallestRatio == FLT_MAX)
        smallestRatio = 1.0f;
    const float value = estimate / smallestRatio;
    // Limited before the cast, as converting a float beyond the range of uint32_t is undefined.
    m_LargestBlockEstimate = value >= 4294967295.0f ? 0xFFFFFFFFu : (uint32_t)value;
}

uint64_t ArchiveStorageReader::GetTotalUncompressedSize() const
{
    return m_UncompressedStarts.empty() ? 0 : m_UncompressedStarts.back();
}

bool ArchiveStorageReader::HasStreamedCompressedBlocks() const
{
    for (const StorageBlock& block : m_BlocksInfo.blocks)
    {
        if (block.IsStreamed() && block.GetCompressionKind() != kCompressionKindNone)
            return true;
    }
    return false;
}

// Tells from which file position on stored bytes are still needed to read at this offset. Normally
// that is the start of the block. For a compressed stream it is where the furthest cached decoder
// has got to: data at 105, block at 1000 and 32768 bytes fetched give 33873. An offset beyond the
// last block gives the end of the stored data.
uint64_t ArchiveStorageReader::GetStoredResumePosition(uint64_t offset)
{
    const uint32_t block = FindBlock(offset);
    if (block == kNoBlock)
        return m_AbsoluteDataOffset + (m_StoredStarts.empty() ? 0 : m_StoredStarts.back());
    uint64_t position = m_AbsoluteDataOffset + m_StoredStarts[block];
    const StorageBlock& info = m_BlocksInfo.blocks[block];
    if (info.IsStreamed() && info.GetCompressionKind() != kCompressionKindNone)
    {
        Mutex::AutoLock lock(m_CacheMutex);
        uint64_t furthest = 0;
        for (ArchiveBlockCacheEntry* entry : m_Cache)
        {
            if (entry->block == block && entry->storedRead > furthest)
                furthest = entry->storedRead;
        }
        position += furthest;
    }
    return position;
}

bool ArchiveStorageReader::OpenArchiveFile(bool logErrors)
{
    Mutex::AutoLock lock(m_FileMutex);
    // Open calls are counted, and the first one opens the file. A failed open sets the count back
    // to zero so that the next call tries again.
    if (m_OpenCount++ == 0)
    {
        if (!m_File.Open(m_Entry, kFileOpenRead))
        {
            m_OpenCount = 0;
            if (logErrors)
                ErrorStringMsg("Unable to open archive file: %s", m_Entry.GetPath());
            return false;
        }
        // The cast gives null for other file systems. ReadFileAt then falls back to the general
        // file interface.
        m_LocalFile = dynamic_cast<LocalFileSystemPosix*>(m_File.GetEntry().GetAccessor());
        if (m_LocalFile != nullptr)
            m_Mapped = m_LocalFile->MapFile(m_File.GetEntry(), m_MappedSize);
    }
    return true;
}

void ArchiveStorageReader::CloseArchiveFile()
{
    // Without this setting the call returns before the count is touched, so the file stays open.
    if (!m_CloseOnLastRelease)
        return;
    Mutex::AutoLock lock(m_FileMutex);
    if (m_OpenCount == 0 || --m_OpenCount != 0)
        return;
    // The mapping belongs to the open file, so it is released before the file is closed.
    UnmapArchiveFile();
    m_File.Close();
    for (ArchiveBlockCacheEntry* entry : m_Cache)
        DestroyCachedBlock(entry);
    m_Cache.clear();
    m_WholeBlockInput.clear_dealloc();
}

// Finds the block that holds an uncompressed offset by searching for the first start greater than
// it; the block before that one is the answer. With starts 0, 100 and 150, offset 99 gives block
// 0, 120 gives block 1 and 150 gives kNoBlock. An empty block shares its start with the next one
// and is passed over.
uint32_t ArchiveStorageReader::FindBlock(uint64_t offset) const
{
    const size_t count = m_BlocksInfo.blocks.size();
    if (count == 0 || m_UncompressedStarts.size() != count + 1)
        return kNoBlock;
    // First start greater than the offset.
    size_t low = 0, high = count + 1;
    while (low < high)
    {
        const size_t middle = (low + high) / 2;
        if (m_UncompressedStarts[middle] > offset)
            high = middle;
        else
            low = middle + 1;
    }
    if (low < count)
        return low == 0 ? kNoBlock : (uint32_t)(low - 1);
    // The search ends here for offsets in the last block and for offsets past the end; this test
    // separates the two.
    if (offset >= m_UncompressedStarts[count - 1] && offset < m_UncompressedStarts[count])
        return (uint32_t)(count - 1);
    return kNoBlock;
}

// Walks over the blocks that the range touches. An offset outside the data fails, while a range
// that runs past the end succeeds with fewer bytes. If a block fails the whole call fails, and
// bytesRead stays 0 even when earlier blocks were already copied.
bool ArchiveStorageReader::Read(uint64_t offset, uint64_t size, void* destination, uint64_t& bytesRead)
{
    bytesRead = 0;
    if (m_UncompressedStarts.empty())
        return false;
    uint32_t block = FindBlock(offset);
    if (block == kNoBlock)
        return false;
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t obtained = 0;
    const uint32_t blockCount = (uint32_t)m_BlocksInfo.blocks.size();
    for (; block < blockCount && obtained < size; ++block)
    {
        const StorageBlock& info = m_BlocksInfo.blocks[block];
        // The first block is entered at the requested offset, the following ones at their start.
        const uint64_t offsetInBlock = obtained == 0 ? offset - m_UncompressedStarts[block] : 0;
        if (offsetInBlock >= info.uncompressedSize)
            continue;
        const uint64_t left = info.uncompressedSize - offsetInBlock;
        const uint64_t length = size - obtained < left ? size - obtained : left;
        uint64_t got = 0;
        bool ok;
        // A block wanted in full is decoded straight into the caller's buffer and does not enter
        // the cache.
        if (offsetInBlock == 0 && length == info.uncompressedSize)
            ok = ReadWholeBlock(block, out + obtained, got);
        else
            ok = ReadBlockRange(block, (uint32_t)offsetInBlock, (uint32_t)length, out + obtained, got);
        if (!ok)
            return false;
        obtained += got;
        if (got == 0)
            break;
    }
    // Ordinary reads drive the pending directory forward; once it is ready this step is skipped.
    if (obtained != 0 && !IsDirectoryReady())
        FeedDirectory(offset, out, obtained);
    bytesRead = obtained;
    return true;
}

// Reads stored bytes at an offset relative to the data start. The result is the number of bytes
// read, which may be short at the end of the file, or -1 on failure. It takes the file mutex, so
// callers must not hold it.
int64_t ArchiveStorageReader::ReadStoredBytes(uint64_t storedOffset, uint64_t size, void* destination)
{
    Mutex::AutoLock lock(m_FileMutex);
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t total = 0;
    // In an LZMA web stream the size field sits behind the first 5 bytes and is left out. A
    // request for 10 bytes at offset 3 takes 2 bytes from offset 3 and then 8 bytes from offset 5
    // + 8 = 13.
    if (m_LegacyWebSkip && storedOffset < 5)
    {
        const uint64_t head = 5 - storedOffset < size ? 5 - storedOffset : size;
        uint64_t read = 0;
        if (!ReadFileAt(m_AbsoluteDataOffset + storedOffset, head, out, read))
            return -1;
        total += read;
        if (read < head)
            return (int64_t)total;
        storedOffset += head;
        size -= head;
        out += head;
    }
    // A request that the first part has satisfied must end here, because ReadFileAt reports a
    // mapped read of zero bytes as a failure.
    if (size == 0)
        return (int64_t)total;
    const uint64_t fileOffset = m_AbsoluteDataOffset + storedOffset + (m_LegacyWebSkip ? 8 : 0);
    uint64_t read = 0;
    if (!ReadFileAt(fileOffset, size, out, read))
        return -1;
    return (int64_t)(total + read);
}

void ArchiveStorageReader::UnmapArchiveFile()
{
    LocalFileSystemPosix::UnmapFile(m_Mapped, m_MappedSize);
    m_Mapped = nullptr;
    m_MappedSize = 0;
    m_LocalFile = nullptr;
}

// Gives direct access to stored bytes in the mapping, or null when the caller has to read them.
// The whole range must be mapped. Web streams are excluded, because their skipped size field means
// the bytes are not in one piece. The pointer is valid until UnmapArchiveFile runs.
const uint8_t* ArchiveStorageReader::MappedStoredBytes(uint64_t storedOffset, uint64_t size)
{
    Mutex::AutoLock lock(m_FileMutex);
    const uint64_t position = m_AbsoluteDataOffset + storedOffset;
    // The position is compared first, so the subtraction cannot wrap.
    if (m_Mapped == nullptr || m_LegacyWebSkip || position > m_MappedSize || size > m_MappedSize - position)
        return nullptr;
    return m_Mapped + position;
}

// Copies from the mapping when the whole range lies inside it. A range that goes beyond, such as
// 200 bytes at 900 in a mapping of 1000, is left to the file read, which can return a short count.
// ReadStoredBytes calls this with the file mutex held.
bool ArchiveStorageReader::ReadFileAt(uint64_t position, uint64_t size, void* destination, uint64_t& read)
{
    if (m_Mapped != nullptr && position < m_MappedSize && size <= m_MappedSize - position)
    {
        memcpy(destination, m_Mapped + position, (size_t)size);
        read = size;
        return size != 0;
    }
    if (m_LocalFile != nullptr)
        return m_LocalFile->ReadAtWithoutSeek(m_File.GetEntry(), position, size, destination, read);
    return m_File.ReadAt(position, size, destination, read);
}

// Creates the decompressor of a kind on first use and keeps it until the destructor, shared by all
// blocks. The kind comes from the file, so it is checked before it serves as an index.
IDecompressor* ArchiveStorageReader::GetDecompressor(CompressionKind kind)
{
    if (!HasDecompressor(kind))
        return nullptr;
    Mutex::AutoLock lock(m_DecompressorMutex);
    if (m_Decompressors[kind] == nullptr)
        m_Decompressors[kind] = CreateDecompressor(kind, m_Label);
    return m_Decompressors[kind];
}

// Logs a block whose kind has no decoder, once for each block, however often it is read.
void ArchiveStorageReader::ReportUndecodableBlock(uint32_t block)
{
    const CompressionKind kind = m_BlocksInfo.blocks[block].GetCompressionKind();
    if (HasDecompressor(kind))
        return;
    {
        Mutex::AutoLock lock(m_DecompressorMutex);
        for (uint32_t reported : m_UndecodableBlocksReported)
            if (reported == block)
                return;
        m_UndecodableBlocksReported.push_back(block);
    }
    // The factory logs the kind it has no decoder for and makes nothing.
    CreateDecompressor(kind, kMemTempAlloc);
}

// Reads a complete block into the caller's buffer. Data that ends too early is not an error here:
// the call returns true with obtained at 0, and Read then stops. Decoding and read failures return
// false.
bool ArchiveStorageReader::ReadWholeBlock(uint32_t block, void* destination, uint64_t& obtained)
{
    obtained = 0;
    const StorageBlock& info = m_BlocksInfo.blocks[block];
    if (info.GetCompressionKind() == kCompressionKindNone)
    {
        const int64_t read = ReadStoredBytes(m_StoredStarts[block], info.uncompressedSize, destination);
        if (read < 0)
            return false;
        obtained = (uint64_t)read;
        return true;
    }
    // Decoded straight into the caller's buffer through an entry that is never shared.
    ArchiveBlockCacheEntry entry(m_Label);
    {
        // Binding takes a use stamp, which the cache mutex guards.
        Mutex::AutoLock lock(m_CacheMutex);
        ResetCachedBlock(&entry, block);
    }
    // One thread at a time borrows the reader's shared input buffer, which saves an allocation for
    // each block. If another thread has it, this read goes on with a buffer of its own instead of
    // waiting.
    const bool sharedInput = m_WholeBlockInputMutex.TryLock();
    if (sharedInput)
        entry.storedInput.swap(m_WholeBlockInput);
    // Set after the reset, which points the entry at its own storage. The decoders recognize the
    // foreign pointer and write into it without resizing.
    entry.decoded = static_cast<uint8_t*>(destination);
    // For a stream the window is the whole block, so one call decodes everything.
    int status = info.IsStreamed() ? DecodeStreamWindow(&entry, info.uncompressedSize) : DecodeWholeBlock(&entry);
    if (sharedInput)
    {
        // The buffer is handed back, possibly grown, while the mutex is still held.
        entry.storedInput.swap(m_WholeBlockInput);
        m_WholeBlockInputMutex.Unlock();
    }
    // The entry lives on the stack and has no destructor code for the stream, so the context must
    // be ended here on success and failure alike.
    if (entry.streamContext != nullptr)
    {
        IDecompressor* decompressor = GetDecompressor(entry.streamKind);
        if (decompressor != nullptr)
            decompressor->EndStream(entry.streamContext);
        entry.streamContext = nullptr;
    }
    if (status == 0)
        obtained = info.uncompressedSize;
    return status >= 0;
}

// Copies part of a block. Plain blocks are read from the file at the exact offset; compressed ones
// go through a cache entry, which is found or made and must be released on each way out.
bool ArchiveStorageReader::ReadBlockRange(uint32_t block, uint32_t offsetInBlock, uint32_t length,
                                          uint8_t* destination, uint64_t& obtained)
{
    obtained = 0;
    const StorageBlock& info = m_BlocksInfo.blocks[block];
    if (info.GetCompressionKind() == kCompressionKindNone)
    {
        const int64_t read = ReadStoredBytes(m_StoredStarts[block] + offsetInBlock, length, destination);
        if (read < 0)
            return false;
        obtained = (uint64_t)read;
        return true;
    }
    int status = 0;
    ArchiveBlockCacheEntry* entry = FindCachedBlock(block, offsetInBlock);
    if (entry == nullptr)
        entry = AcquireCachedBlock(block, status);
    // A null entry with a status of 0 or more means the stored data ended early, which gives an
    // empty but successful read.
    if (entry == nullptr)
        return status >= 0;

    uint32_t copied = 0;
    // Copies what the current window holds and decodes the next one when the position lies behind
    // it. With windows of 100 bytes and offset 250, two windows are decoded and passed over, and
    // copying starts at byte 50 of the third.
    while (copied < length)
    {
        const uint32_t position = offsetInBlock + copied;
        if (position >= entry->windowStart && position < entry->windowStart + entry->decodedSize)
        {
            const uint32_t inWindow = position - entry->windowStart;
            const uint32_t available = entry->decodedSize - inWindow;
            const uint32_t n = length - copied < available ? length - copied : available;
            memcpy(destination + copied, entry->decoded + inWindow, n);
            copied += n;
            continue;
        }
        // A whole block has no further window, so a position outside it ends the copy.
        if (!info.IsStreamed())
            break;
        status = DecodeStreamWindow(entry, kStreamWindowSize);
        if (status != 0 || entry->decodedSize == 0)
            break;
    }
    if (status < 0)
    {
        // A failed stream cannot go on: the entry forgets its block before others could find it.
        Mutex::AutoLock lock(m_CacheMutex);
        ResetCachedBlock(entry, kNoBlock);
        // ReleaseCachedBlock would not do here: the entry no longer names a streamed block, so it
        // would leave busy set and the entry could not be used again.
        entry->users.fetch_sub(1, std::memory_order_acq_rel);
        entry->busy.store(0, std::memory_order_release);
        return false;
    }
    ReleaseCachedBlock(entry);
    obtained = copied;
    return status >= 0;
}

// Looks for an entry that can serve this offset and returns it with a user counted. The caller
// must release it. Null means that the caller has to decode the block itself.
ArchiveBlockCacheEntry* ArchiveStorageReader::FindCachedBlock(uint32_t block, uint32_t offsetInBlock)
{
    const bool streamed = m_BlocksInfo.blocks[block].IsStreamed();
    Mutex::AutoLock lock(m_CacheMutex);
    for (size_t i = 0; i < m_Cache.size(); ++i)
    {
        ArchiveBlockCacheEntry* entry = m_Cache[i];
        if (entry->block != block)
            continue;
        if (!streamed)
        {
            // Another thread may still be decoding it: share its result instead of decoding again.
            entry->users.fetch_add(1, std::memory_order_acq_rel);
            m_CacheMutex.Unlock();
            while (entry->busy.load(std::memory_order_acquire) != 0)
                Thread::Sleep(0.01);
            m_CacheMutex.Lock();
            // The decoding thread failed and reset the entry. The count is given back and the
            // caller makes its own attempt.
            if (entry->block != block)
            {
                entry->users.fetch_sub(1, std::memory_order_acq_rel);
                return nullptr;
            }
            entry->stamp = m_NextStamp++;
            return entry;
        }
        int32_t expected = 0;
        // A streamed entry is taken exclusively or not at all; one in use by another thread is
        // passed over without waiting.
        if (entry->busy.compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
        {
            // A window can only move forward: the entry serves offsets from its window start on.
            if (entry->windowStart <= offsetInBlock && offsetInBlock <= entry->windowStart + entry->decodedSize)
            {
                entry->users.fetch_add(1, std::memory_order_acq_rel);
                entry->stamp = m_NextStamp++;
                return entry;
            }
            entry->busy.store(0, std::memory_order_release);
        }
    }
    return nullptr;
}

// Picks an entry, binds it to the block and decodes the block or its first window. The entry comes
// back with one user; a streamed one is also still busy and so belongs to this reader. On failure
// the result is null and status holds the reason.
ArchiveBlockCacheEntry* ArchiveStorageReader::AcquireCachedBlock(uint32_t block, int& status)
{
    ArchiveBlockCacheEntry* chosen = nullptr;
    {
        Mutex::AutoLock lock(m_CacheMutex);
        for (ArchiveBlockCacheEntry* entry : m_Cache)
        {
            int32_t expected = 0;
            // Each free entry is claimed before its stamp is compared, and the loser of the
            // comparison is released, so at most one entry stays claimed at the end.
            if (entry->users.load(std::memory_order_acquire) != 0 ||
                !entry->busy.compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
                continue;
            if (chosen == nullptr || entry->stamp < chosen->stamp)
            {
                if (chosen != nullptr)
                    chosen->busy.store(0, std::memory_order_release);
                chosen = entry;
            }
            else
            {
                entry->busy.store(0, std::memory_order_release);
            }
        }
        // A new entry is added when the others are in use, so the cache grows with the number of
        // simultaneous readers and not with the number of blocks.
        if (chosen == nullptr)
        {
            chosen = ZORVA_NEW(ArchiveBlockCacheEntry, m_Label)(m_Label);
            chosen->busy.store(1, std::memory_order_release);
            m_Cache.push_back(chosen);
        }
        // Binding happens under the cache mutex, while the entry is busy. From here on another
        // reader of the same whole block finds the entry and waits for it, and does not decode the
        // block again.
        ResetCachedBlock(chosen, block);
        chosen->users.store(1, std::memory_order_release);
    }

    const bool streamed = m_BlocksInfo.blocks[block].IsStreamed();
    // Decoding runs without the cache mutex, so that reads of other blocks can go on.
    status = streamed ? DecodeStreamWindow(chosen, kStreamWindowSize) : DecodeWholeBlock(chosen);
    // A stream that ended early may still hold a useful partial window and is kept. A whole block
    // is usable in full or not at all.
    if (status < 0 || (status == 1 && !streamed))
    {
        Mutex::AutoLock lock(m_CacheMutex);
        ResetCachedBlock(chosen, kNoBlock);
        // Reduced by one and not set to zero, because waiting readers may have added themselves in
        // FindCachedBlock.
        chosen->users.fetch_sub(1, std::memory_order_acq_rel);
        chosen->busy.store(0, std::memory_order_release);
        return nullptr;
    }
    // Clearing busy lets the waiting readers copy from the finished block.
    if (!streamed)
        chosen->busy.store(0, std::memory_order_release);
    return chosen;
}

void ArchiveStorageReader::ReleaseCachedBlock(ArchiveBlockCacheEntry* entry)
{
    // The block is looked up before the count goes down, since another thread may recycle a
    // whole-block entry right after that.
    const bool streamed = entry->block != kNoBlock && m_BlocksInfo.blocks[entry->block].IsStreamed();
    entry->users.fetch_sub(1, std::memory_order_acq_rel);
    if (streamed)
        entry->busy.store(0, std::memory_order_release);
}

// Binds the entry to a block, or to none with kNoBlock, and forgets its decoding state. The
// buffers keep their memory for the next use. The caller holds the cache mutex, which guards
// m_NextStamp.
void ArchiveStorageReader::ResetCachedBlock(ArchiveBlockCacheEntry* entry, uint32_t block)
{
    const StorageBlock* next = block != kNoBlock ? &m_BlocksInfo.blocks[block] : nullptr;
    const bool nextStreams = next != nullptr && next->IsStreamed() && next->GetCompressionKind() != kCompressionKindNone;
    // A stream context can be restarted for another streamed block of the same kind. In other
    // cases it is ended by the decompressor that made it, before streamKind changes.
    if (entry->streamContext != nullptr && (!nextStreams || next->GetCompressionKind() != entry->streamKind))
    {
        IDecompressor* decompressor = GetDecompressor(entry->streamKind);
        if (decompressor != nullptr)
            decompressor->EndStream(entry->streamContext);
        entry->streamContext = nullptr;
    }
    entry->block = block;
    entry->windowStart = 0;
    entry->decodedSize = 0;
    entry->inputSize = 0;
    entry->inputConsumed = 0;
    entry->storedRead = 0;
    entry->decoded = entry->decodedStorage.data();
    entry->stamp = m_NextStamp++;
    if (nextStreams)
    {
        // If the stream cannot be started, no error is raised here; DecodeStreamWindow fails later
        // when it finds no decompressor or context.
        IDecompressor* decompressor = GetDecompressor(next->GetCompressionKind());
        if (decompressor != nullptr && decompressor->BeginStream(entry->streamContext))
            entry->streamKind = next->GetCompressionKind();
    }
}

void ArchiveStorageReader::DestroyCachedBlock(ArchiveBlockCacheEntry* entry)
{
    if (entry->streamContext != nullptr)
    {
        IDecompressor* decompressor = GetDecompressor(entry->streamKind);
        if (decompressor != nullptr)
            decompressor->EndStream(entry->streamContext);
    }
    ZORVA_DELETE(entry, m_Label);
}

// Loads the stored bytes of a block into the entry's input buffer, growing it in the same steps as
// ReadGrowing. It returns 0 when complete, 1 when the file ended early and -2 when reading failed.
// The buffer may be larger than the data, so inputSize tells how much is valid.
int ArchiveStorageReader::ReadStoredInput(ArchiveBlockCacheEntry* entry, uint64_t storedOffset, uint32_t size)
{
    const uint32_t kStep = 1u << 20;
    entry->inputSize = 0;
    while (entry->inputSize < size)
    {
        const uint32_t have = entry->inputSize;
        const uint32_t want = size - have < kStep + have ? size - have : kStep + have;
        if (entry->storedInput.size() < (size_t)have + want)
            entry->storedInput.resize_uninitialized((size_t)have + want);
        const int64_t read = ReadStoredBytes(storedOffset + have, want, entry->storedInput.data() + have);
        if (read < 0)
            return -2;
        entry->inputSize += (uint32_t)read;
        if ((uint32_t)read < want)
            return 1;
    }
    return 0;
}

// Decodes a complete block into the caller's buffer or the entry's own storage. It returns 0 on
// success, 1 when stored bytes are missing, -1 when decoding fails and -2 when reading fails;
// decodedSize is set on success alone.
int ArchiveStorageReader::DecodeWholeBlock(ArchiveBlockCacheEntry* entry)
{
    const StorageBlock& info = m_BlocksInfo.blocks[entry->block];
    IDecompressor* decompressor = GetDecompressor(info.GetCompressionKind());
    if (decompressor == nullptr)
    {
        ReportUndecodableBlock(entry->block);
        return -1;
    }
    // True when ReadWholeBlock has put in the caller's buffer. That buffer has room for the
    // uncompressed size and must be neither resized nor replaced.
    const bool external = entry->decoded != nullptr && entry->decoded != entry->decodedStorage.data();
    entry->windowStart = 0;
    entry->decodedSize = 0;
    const uint64_t storedStart = m_StoredStarts[entry->block];
    if (info.compressedSize == info.uncompressedSize && external)
    {
        // Stored plain because compression did not pay.
        const int64_t read = ReadStoredBytes(storedStart, info.compressedSize, entry->decoded);
        if (read < 0)
            return -2;
        if ((uint64_t)read < info.compressedSize)
            return 1;
        entry->decodedSize = info.uncompressedSize;
        return 0;
    }
    // Compressed bytes the map holds are decoded where they lie.
    const uint8_t* source =
        info.compressedSize != info.uncompressedSize ? MappedStoredBytes(storedStart, info.compressedSize) : nullptr;
    if (source == nullptr)
    {
        // The stored bytes are read before the decoded size is allocated, so a size claimed by a short file
        // costs nothing.
        const int read = ReadStoredInput(entry, storedStart, info.compressedSize);
        if (read != 0)
            return read;
        if (info.compressedSize == info.uncompressedSize)
        {
            // Plain bytes are already the result, so the two buffers change places without a copy.
            // The old decoded storage then serves as the next input buffer.
            entry->decodedStorage.swap(entry->storedInput);
            entry->decoded = entry->decodedStorage.data();
            entry->decodedSize = info.uncompressedSize;
            return 0;
        }
        source = entry->storedInput.data();
    }
    if (!external)
    {
        entry->decodedStorage.resize_uninitialized(info.uncompressedSize);
        entry->decoded = entry->decodedStorage.data();
    }
    size_t sourceSize = info.compressedSize;
    size_t produced = info.uncompressedSize;
    // A result of a different length is a failure even if the decompressor reports success,
    // because readers trust the size in the block table.
    if (!decompressor->Decompress(source, sourceSize, entry->decoded, produced) || produced != info.uncompressedSize)
        return -1;
    entry->decodedSize = info.uncompressedSize;
    return 0;
}

// Moves the entry to its next window and fills it. It returns 0 when the window is complete, 1
// when input ran out, -1 when decoding fails and -2 when reading fails. Earlier bytes cannot be
// decoded again without a reset, as the stream goes forward alone.
int ArchiveStorageReader::DecodeStreamWindow(ArchiveBlockCacheEntry* entry, uint32_t windowSize)
{
    const StorageBlock& info = m_BlocksInfo.blocks[entry->block];
    IDecompressor* decompressor = GetDecompressor(info.GetCompressionKind());
    if (decompressor == nullptr)
        ReportUndecodableBlock(entry->block);
    if (decompressor == nullptr || entry->streamContext == nullptr)
        return -1;
    // The new window starts where the last one ended. A block of 250 bytes with windows of 100
    // gives starts 0, 100 and 200, the last with 50 bytes; one more call finds nothing left and
    // returns 0 with an empty window.
    entry->windowStart += entry->decodedSize;
    const uint32_t left = info.uncompressedSize - entry->windowStart;
    const uint32_t want = windowSize < left ? windowSize : left;
    entry->decodedSize = 0;
    if (want == 0)
        return 0;
    if (entry->decoded == nullptr || entry->decoded == entry->decodedStorage.data())
    {
        if (entry->decodedStorage.size() < want)
            entry->decodedStorage.resize_uninitialized(want);
        entry->decoded = entry->decodedStorage.data();
    }

    uint32_t produced = 0;
    while (produced < want)
    {
        // New input is fetched when the old is used up. Input left over from one window stays in
        // the buffer for the next.
        if (entry->inputConsumed == entry->inputSize)
        {
            const uint32_t storedLeft = info.compressedSize - entry->storedRead;
            // Input is read in window-sized pieces at most, whatever window the caller decodes.
            const uint32_t chunk = kStreamWindowSize < storedLeft ? (uint32_t)kStreamWindowSize : storedLeft;
            entry->inputSize = 0;
            entry->inputConsumed = 0;
            if (chunk != 0)
            {
                if (entry->storedInput.size() < chunk)
                    entry->storedInput.resize_uninitialized(chunk);
                const int64_t read =
                    ReadStoredBytes(m_StoredStarts[entry->block] + entry->storedRead, chunk, entry->storedInput.data());
                if (read < 0)
                    return -2;
                entry->inputSize = (uint32_t)read;
                entry->storedRead += (uint32_t)read;
            }
        }
        const uint32_t available = entry->inputSize - entry->inputConsumed;
        // Tells the decoder that the stored bytes have all been fetched and that this window
        // reaches the end of the block.
        const bool last = entry->storedRead == info.compressedSize &&
                          entry->windowStart + want == info.uncompressedSize;
        if (available == 0 && !last)
        {
            // The bytes decoded so far remain valid, and the entry reports them as a shorter
            // window.
            entry->decodedSize = produced;
            return 1;
        }
        size_t consumed = available;
        size_t out = want - produced;
        if (!decompressor->DecompressStream(entry->streamContext,
                                            available != 0 ? entry->storedInput.data() + entry->inputConsumed : nullptr,
                                            consumed, entry->decoded + produced, out, last))
        {
            entry->decodedSize = produced;
            return -1;
        }
        entry->inputConsumed += (uint32_t)consumed;
        produced += (uint32_t)out;
        // Without progress on either side the loop would not end, so this counts as missing data.
        if (consumed == 0 && out == 0)
        {
            entry->decodedSize = produced;
            return 1;
        }
    }
    entry->decodedSize = produced;
    return 0;
}

// Gathers decoded bytes from the start of the data until they contain the whole directory. Read
// calls this while the directory is not ready, possibly from several threads, so the state is
// checked again under the mutex.
void ArchiveStorageReader::FeedDirectory(uint64_t offset, const uint8_t* bytes, uint64_t size)
{
    Mutex::AutoLock lock(m_DirectoryMutex);
    if (IsDirectoryReady())
        return;
    // A first read that already covers the directory is parsed in place, without a copy.
    if (offset == 0 && m_DirectoryAccumulator.empty() && ParseDirectory(bytes, (size_t)size))
        return;
    // Only bytes that continue what was gathered help; others are left out.
    if (offset != m_DirectoryAccumulator.size())
        return;
    // With 100 bytes gathered, a read at offset 100 is appended and parsing is tried again from
    // the start. The buffer is freed once that succeeds.
    ArchiveByteWriter(m_DirectoryAccumulator).WriteBytes(bytes, (size_t)size);
    if (ParseDirectory(m_DirectoryAccumulator.data(), m_DirectoryAccumulator.size()))
        m_DirectoryAccumulator.clear_dealloc();
}

// Tries to read the directory from the bytes at hand. False usually means that more bytes are
// needed, so a failed try leaves m_BlocksInfo.nodes unchanged.
bool ArchiveStorageReader::ParseDirectory(const uint8_t* bytes, size_t size)
{
    ArchiveByteReader in(bytes, size);
    bool ok;
    if (m_LegacyDirectory)
    {
        ok = ParseLegacyDirectory(in, m_BlocksInfo.nodes);
    }
    else
    {
        uint32_t count;
        // The count is compared with the bytes at hand before the array is sized: 3 nodes need at
        // least 63 bytes after it.
        ok = in.ReadU32(count) && (uint64_t)count * kArchiveNodeRecordSize <= in.Remaining();
        dynamic_array<ArchiveNode> nodes(kMemFile);
        if (ok)
            nodes.resize_initialized(count);
        for (size_t i = 0; ok && i < nodes.size(); ++i)
            ok = in.ReadU64(nodes[i].offset) && in.ReadU64(nodes[i].size) && in.ReadU32(nodes[i].flags) &&
                 in.ReadCString(nodes[i].path);
        if (ok)
            m_BlocksInfo.nodes.swap(nodes);
    }
    // Set after the nodes are in place. The release order makes them visible to a thread that sees
    // the flag with an acquire load.
    if (ok)
        m_DirectoryReady.store(true, std::memory_order_release);
    return ok;
}
