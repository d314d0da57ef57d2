/*
 * Builds one archive file from blocks of data and a list of nodes. The calls run in the order
 * Initialize, BeginBlock, AddData, AddNode and Finalize, which flushes the open block and writes
 * the blocks info and the header. Data passes through m_Staging, which either owns gathered bytes
 * or borrows the caller's, and goes to the file through WriteChunk or WriteStream. Both add to
 * m_TotalStored and m_BlocksInfo, from which Finalize derives the sizes it writes and checks.
 */
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageCreator.h"

#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

ArchiveStorageCreator::ArchiveStorageCreator()
    : m_Path(kMemFile), m_TotalUncompressed(0), m_TotalStored(0), m_DataOffset(0), m_Crc(0), m_Level(5),
      m_MaxBlockSize(0), m_Compressor(nullptr), m_StreamContext(nullptr), m_Staging(kMemDynamicArray),
      m_Output(kMemDynamicArray), m_BlockBegun(false)
{
}

ArchiveStorageCreator::~ArchiveStorageCreator()
{
    // The stream context is ended through the compressor, so this has to come before the
    // compressor is deleted.
    EndCompressorStream();
    ZORVA_DELETE(m_Compressor, kMemFile);
    if (!m_Staging.owns_data())
        m_Staging.assign_external(nullptr, nullptr);
}

// Clears the context as well, so a second call does nothing and BeginBlock can tell that a new
// stream has to be begun.
void ArchiveStorageCreator::EndCompressorStream()
{
    if (m_Compressor != nullptr && m_StreamContext != nullptr)
        m_Compressor->EndStream(m_StreamContext);
    m_StreamContext = nullptr;
}

bool ArchiveStorageCreator::Initialize(const char* path, bool blocksInfoFirst)
{
    if (m_File.IsOpened())
        m_File.Close();
    m_Path = path;
    m_NodeIndex.clear();
    m_BlocksInfo.blocks.clear();
    m_BlocksInfo.nodes.clear();
    m_TotalUncompressed = 0;
    m_TotalStored = 0;
    m_DataOffset = 0;
    m_BlockBegun = false;
    m_Staging.clear();
    // SetDefaults zeroes the flags, so it must run before the layout bit is set. BlocksInfoFirst
    // reads that bit back later.
    m_Header.SetDefaults();
    if (blocksInfoFirst)
        m_Header.flags &= ~(uint32_t)kArchiveBlocksInfoAtEnd;
    else
        m_Header.flags |= kArchiveBlocksInfoAtEnd;
    m_Crc = blocksInfoFirst ? Crc32Begin() : 0;

    core::string target = blocksInfoFirst ? m_Path + ".tmp" : m_Path;
    if (!m_File.Open(target.c_str(), kFileOpenWrite))
    {
        ErrorStringMsg("Unable to open archive file for writing: '%s', error: %d", target.c_str(),
                       (int)m_File.GetEntry().GetStatus());
        return false;
    }
    if (!blocksInfoFirst)
    {
        // The header is written last, when its sizes are known. Until then a gap of its size is
        // kept: with the default texts 7 + 5 + 10 + 27 = 49 bytes, so the first data byte lands at
        // offset 49.
        if (!m_File.SetLength(m_Header.GetHeaderSize()) || !m_File.Seek(0, kFileSeekEnd))
        {
            ErrorStringMsg("Unable to reserve header in the archive file: '%s'", m_Path.c_str());
            return false;
        }
    }
    return true;
}

bool ArchiveStorageCreator::BeginBlock(bool streamed, CompressionKind kind, uint32_t level, uint64_t maxBlockSize)
{
    // An open block is flushed first, because its bytes must go out with the old kind, level and
    // limit.
    if (m_BlockBegun && !EndBlock(true))
        return false;
    if (m_Compressor != nullptr)
    {
        const bool sameKind = m_Compressor->GetCompressionKind() == kind;
        // With the same kind, the compressor and its stream context are reused. If restarting the
        // stream fails, the context is dropped and the later BeginStream call tries once more from
        // a null one.
        const bool keep = sameKind && (!streamed || m_Compressor->BeginStream(m_StreamContext, (int)level));
        if (!keep)
        {
            EndCompressorStream();
            if (!sameKind)
            {
                ZORVA_DELETE(m_Compressor, kMemFile);
                m_Compressor = nullptr;
            }
        }
    }
    m_MaxBlockSize = maxBlockSize;
    m_Level = level;
    if (kind != kCompressionKindNone && m_Compressor == nullptr)
    {
        m_Compressor = CreateCompressor(kind, kMemFile);
        if (m_Compressor == nullptr)
            return false;
    }
    if (streamed && m_StreamContext == nullptr && m_Compressor != nullptr &&
        !m_Compressor->BeginStream(m_StreamContext, (int)level))
        return false;
    // WriteChunk copies this record for each chunk, so one BeginBlock can yield many entries in
    // the block table.
    m_CurrentBlock = StorageBlock();
    m_CurrentBlock.flags = (uint16_t)(((uint32_t)kind & kStorageBlockCompressionMask) | (streamed ? (uint32_t)kStorageBlockStreamed : 0u));
    m_BlockBegun = true;
    return true;
}

// Streamed blocks pass the bytes on at once; others are cut into chunks of m_MaxBlockSize, and the
// rest stays in m_Staging. With a limit of 100, adding 250 bytes writes two chunks and leaves 50
// staged; adding 60 more writes a third and leaves 10.
bool ArchiveStorageCreator::AddData(const void* bytes, uint64_t size)
{
    if (!m_BlockBegun)
    {
        ErrorStringMsg("BeginBlock must be called before adding any data to the archive '%s'!", m_Path.c_str());
        return false;
    }
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    if (m_CurrentBlock.IsStreamed())
    {
        if (!m_Staging.empty())
        {
            ErrorString("Compression buffer must not be used for the streamed block!");
            return false;
        }
        // The caller's bytes are lent to the staging array without a copy and detached right
        // after, on failure too, since the caller may free them once AddData returns.
        m_Staging.assign_external(const_cast<uint8_t*>(data), const_cast<uint8_t*>(data) + size);
        const bool ok = WriteStream(false);
        m_Staging.assign_external(nullptr, nullptr);
        return ok;
    }
    // A zero limit would never fill a chunk.
    if (m_MaxBlockSize == 0)
        return false;
    while (size > 0)
    {
        const uint64_t room = m_MaxBlockSize - m_Staging.size();
        const uint64_t n = size < room ? size : room;
        // A full chunk can be borrowed from the caller when nothing is staged. A partial one is
        // copied, because it outlives this call.
        const bool borrow = m_Staging.empty() && n == m_MaxBlockSize;
        if (borrow)
            m_Staging.assign_external(const_cast<uint8_t*>(data), const_cast<uint8_t*>(data) + n);
        else
            ArchiveByteWriter(m_Staging).WriteBytes(data, (size_t)n);
        data += n;
        size -= n;
        bool ok = true;
        if (m_Staging.size() == m_MaxBlockSize)
            ok = WriteChunk();
        if (!m_Staging.owns_data())
            m_Staging.assign_external(nullptr, nullptr);
        if (!ok)
            return false;
    }
    return true;
}

bool ArchiveStorageCreator::WriteAll(const void* data, uint64_t size)
{
    uint64_t written = 0;
    return m_File.Write(size, data, written) && written == size;
}

// Writes the staged bytes as one block and records it once the write has succeeded. An empty
// staging array adds no block.
bool ArchiveStorageCreator::WriteChunk()
{
    if (m_Staging.empty())
        return true;
    const uint64_t staged = m_Staging.size();
    // The checksum covers the uncompressed bytes, so it does not depend on the compressor or the
    // level.
    if (BlocksInfoFirst())
        m_Crc = Crc32Append(m_Crc, m_Staging.data(), (size_t)staged);

    const uint8_t* chosen = m_Staging.data();
    uint64_t chosenSize = staged;
    StorageBlock block = m_CurrentBlock;
    if (m_Compressor != nullptr)
    {
        if (m_Output.size() < staged)
            m_Output.resize_uninitialized((size_t)staged);
        // The compressor gets room for as many bytes as went in, and a result of equal size is
        // rejected: of 1000 staged bytes, 999 count as compressed and 1000 are stored raw. The
        // reader depends on this, taking equal sizes to mean plain bytes.
        size_t produced = (size_t)staged;
        if (m_Compressor->Compress(m_Staging.data(), (size_t)staged, m_Output.data(), produced, (int)m_Level) &&
            produced < staged)
        {
            chosen = m_Output.data();
            chosenSize = produced;
        }
        else
        {
            block.flags &= ~(uint16_t)kStorageBlockCompressionMask;
        }
    }
    if (!WriteAll(chosen, chosenSize))
    {
        ErrorStringMsg("Failed to write compressed chunk to the archive '%s'! Error: %d", m_Path.c_str(),
                       (int)m_File.GetEntry().GetStatus());
        return false;
    }
    m_TotalUncompressed += staged;
    m_TotalStored += chosenSize;
    block.uncompressedSize = (uint32_t)staged;
    block.compressedSize = (uint32_t)chosenSize;
    m_BlocksInfo.blocks.push_back(block);
    m_CurrentBlock.uncompressedSize = 0;
    m_CurrentBlock.compressedSize = 0;
    m_Staging.clear();
    return true;
}

// Feeds the staged bytes to the compression stream and writes what comes out. Several calls add to
// one m_CurrentBlock; the final call also flushes the stream and appends the block to the table.
bool ArchiveStorageCreator::WriteStream(bool final)
{
    const uint64_t staged = m_Staging.size();
    uint64_t written = 0;
    if (staged != 0 || final)
    {
        // A streamed block's sizes are u32: more data than fits is refused, never wrapped.
        if ((uint64_t)m_CurrentBlock.uncompressedSize + staged > 0xFFFFFFFFu)
        {
            ErrorStringMsg("Failed to write compressed stream to the archive '%s'!", m_Path.c_str());
            return false;
        }
        if (BlocksInfoFirst() && staged != 0)
            m_Crc = Crc32Append(m_Crc, m_Staging.data(), (size_t)staged);
        const uint8_t* input = m_Staging.data();
        size_t remaining = (size_t)staged;
        // One pass may take input without giving output, or give output while input remains. With
        // final set, the loop goes on after the input is used up until the compressor yields
        // nothing more, as the stream's tail comes out in those passes.
        for (;;)
        {
            const uint8_t* output;
            size_t produced;
            if (m_Compressor != nullptr)
            {
                if (m_Output.size() < kStreamOutputSize)
                    m_Output.resize_uninitialized(kStreamOutputSize);
                size_t consumed = remaining;
                produced = kStreamOutputSize;
                if (!m_Compressor->CompressStream(m_StreamContext, remaining != 0 ? input : nullptr, consumed,
                                                  m_Output.data(), produced, final && remaining == 0))
                {
                    ErrorStringMsg("Failed to compress stream when creating archive '%s'!", m_Path.c_str());
                    return false;
                }
                input += consumed;
                remaining -= consumed;
                output = m_Output.data();
                if (produced == 0)
                {
                    if (consumed != 0)
                        continue;
                    break;
                }
            }
            else
            {
                if (remaining == 0)
                    break;
                output = input;
                produced = remaining;
                input += remaining;
                remaining = 0;
            }
            if (!WriteAll(output, produced))
            {
                ErrorStringMsg("Failed to write compressed stream to the archive '%s'!", m_Path.c_str());
                return false;
            }
            written += produced;
            if (remaining == 0 && (!final || m_Compressor == nullptr))
                break;
        }
    }
    m_Staging.clear();
    m_TotalUncompressed += staged;
    m_TotalStored += written;
    m_CurrentBlock.uncompressedSize += (uint32_t)staged;
    m_CurrentBlock.compressedSize += (uint32_t)written;
    // Data added in pieces of 100 and 50 bytes ends up as one entry with an uncompressed size of
    // 150.
    if (final && m_CurrentBlock.uncompressedSize != 0)
    {
        m_BlocksInfo.blocks.push_back(m_CurrentBlock);
        m_CurrentBlock.uncompressedSize = 0;
        m_CurrentBlock.compressedSize = 0;
    }
    return true;
}

// The final argument matters to streamed blocks alone, since a chunk is complete by itself.
// m_BlockBegun stays set, so more chunks can follow under the same settings.
bool ArchiveStorageCreator::EndBlock(bool final)
{
    if (!m_BlockBegun)
    {
        ErrorStringMsg("BeginBlock must be called before adding any data to the archive '%s'!", m_Path.c_str());
        return false;
    }
    if (m_CurrentBlock.IsStreamed())
        return WriteStream(final);
    return WriteChunk();
}

bool ArchiveStorageCreator::AddNode(const char* path, uint32_t flags, uint64_t offset, uint64_t size)
{
    auto inserted = m_NodeIndex.emplace(path, m_BlocksInfo.nodes.size());
    if (!inserted.second)
    {
        ErrorStringMsg("Node '%s' already exists in the archive", path);
        return false;
    }
    // Ranges are half open. Beside a node at 0 with size 100, one at offset 100 is accepted, while
    // one at 99 with size 10 is refused because 0 < 109 and 99 < 100.
    for (const ArchiveNode& node : m_BlocksInfo.nodes)
    {
        if (node.offset < offset + size && offset < node.offset + node.size)
        {
            ErrorStringMsg("Node '%s' overlaps with existing node '%s' in the archive", path, node.path.c_str());
            return false;
        }
    }
    ArchiveNode node;
    node.offset = offset;
    node.size = size;
    node.flags = flags;
    node.path = core::string(kMemFile);
    node.path = path;
    m_BlocksInfo.nodes.push_back(std::move(node));
    return true;
}

// Writes the blocks info at the current file position and fills in the header fields that depend
// on it. It needs the final m_TotalStored and node list, so it runs after the last block is
// flushed.
bool ArchiveStorageCreator::WriteBlocksInfo()
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    const uint64_t size = m_BlocksInfo.GetSerializedSize();
    bytes.reserve((size_t)size);
    ArchiveByteWriter writer(bytes);
    ::WriteBlocksInfo(writer, m_BlocksInfo);
    if (!WriteAll(bytes.data(), bytes.size()))
        return false;
    // Clearing the low 7 bits marks the blocks info as uncompressed and leaves the layout bit
    // alone: 0x80 becomes 0xC0.
    m_Header.flags = (m_Header.flags & ~0x7Fu) | kArchiveBlocksAndDirectoryCombined;
    m_Header.compressedBlocksInfoSize = (uint32_t)size;
    m_Header.uncompressedBlocksInfoSize = (uint32_t)size;
    m_Header.fileSize = m_Header.GetHeaderSize() + size + m_TotalStored;
    return true;
}

bool ArchiveStorageCreator::WriteHeader()
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ArchiveByteWriter writer(bytes);
    WriteArchiveHeader(writer, m_Header);
    return WriteAll(bytes.data(), bytes.size());
}

bool ArchiveStorageCreator::Finalize(uint32_t& crc)
{
    const char* path = m_Path.c_str();
    if (!EndBlock(true))
    {
        ErrorStringMsg("Unable to process final block of to archive file: '%s'", path);
        return false;
    }
    m_BlockBegun = false;
    const uint64_t headerSize = m_Header.GetHeaderSize();
    const core::string temporary = m_Path + ".tmp";
    if (BlocksInfoFirst())
    {
        if (!m_File.Close())
        {
            ErrorStringMsg("Failed to close temporary archive file: '%s'", path);
            return false;
        }
        if (!m_File.Open(path, kFileOpenWrite))
        {
            ErrorStringMsg("Unable to open final archive file for writing: %s", path);
            return false;
        }
        // The final file holds the header gap, the blocks info and then the data. The data waits
        // in the temporary file because its start depends on the size of the blocks info, which is
        // unknown while blocks are still being added.
        if (!m_File.SetLength(headerSize) || !m_File.Seek(0, kFileSeekEnd))
        {
            ErrorStringMsg("Unable to reserve header in the archive file: '%s'", path);
            return false;
        }
        m_Crc = Crc32End(m_Crc);
    }
    if (!WriteBlocksInfo())
    {
        ErrorStringMsg("Unable to write directory to archive file: '%s'", path);
        return false;
    }
    if (BlocksInfoFirst())
    {
        FileAccessor source;
        if (!source.Open(temporary.c_str(), kFileOpenRead))
        {
            ErrorStringMsg("Unable to open temporary archive file for reading: '%s'", path);
            return false;
        }
        dynamic_array<uint8_t> piece(kCopyPieceSize, kMemTempAlloc);
        uint64_t copied = 0;
        for (;;)
        {
            uint64_t read = 0;
            if (!source.Read(kCopyPieceSize, piece.data(), read) || read == 0)
                break;
            uint64_t written = 0;
            if (!m_File.Write(read, piece.data(), written) || written != read)
                break;
            copied += read;
        }
        source.Close();
        // The loop stops on end of file and on errors alike; the byte count tells them apart. The
        // temporary file is deleted after this check, so a failed copy leaves it in place.
        if (copied != m_TotalStored)
        {
            ErrorStringMsg("Copying data failed when creating archive file: '%s'", path);
            return false;
        }
        GetVirtualFileSystem()->Delete(temporary.c_str(), false);
    }
    // The header's length depends on its texts and not on its numbers, so it still fits the gap.
    if (!m_File.Seek(0, kFileSeekBegin))
    {
        ErrorStringMsg("Unable to seek archive file: '%s'", path);
        return false;
    }
    if (!WriteHeader())
    {
        ErrorStringMsg("Unable to write header to archive file: '%s'", path);
        return false;
    }
    // A 49-byte header, 56 bytes of blocks info and 1000 stored bytes must give a file of 1105
    // bytes.
    const uint64_t expected = m_TotalStored + headerSize + m_Header.compressedBlocksInfoSize;
    const uint64_t actual = m_File.Size();
    if (actual != expected)
    {
        ErrorStringMsg("Mismatching archive size: '%s'. Expected %llu, got %llu", path, (unsigned long long)expected,
                       (unsigned long long)actual);
        return false;
    }
    if (!m_File.Close())
    {
        ErrorStringMsg("Failed to close archive file: '%s'", path);
        return false;
    }
    m_DataOffset = headerSize + m_Header.compressedBlocksInfoSize;
    crc = BlocksInfoFirst() ? m_Crc : 0;
    return true;
}
