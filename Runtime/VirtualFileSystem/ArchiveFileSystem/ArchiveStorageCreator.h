#pragma once
// Writes "ZorvaFS" archives: blocks of data, compressed with LZ4 or stored, then the directory nodes, then
// the blocks info and header. With the blocks info first the data goes to path + ".tmp" and is copied
// behind header and blocks info at the end (and a CRC-32 of the data is computed); with the blocks info
// at the end the data goes straight into the file. Compression that does not pay stores the chunk as is.
// One thread uses a creator at a time.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageFormat.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

#include <map>
#include <string>

class ArchiveStorageCreator
{
public:
    enum
    {
        kStreamOutputSize = 0x20000,
        kCopyPieceSize = 0x8000,
    };

    ArchiveStorageCreator();
    ~ArchiveStorageCreator();
    ArchiveStorageCreator(const ArchiveStorageCreator&) = delete;
    ArchiveStorageCreator& operator=(const ArchiveStorageCreator&) = delete;

    bool Initialize(const char* path, bool blocksInfoFirst);
    bool BeginBlock(bool streamed, CompressionKind kind, uint32_t level, uint64_t maxBlockSize);
    bool AddData(const void* bytes, uint64_t size);
    bool EndBlock(bool final);
    bool AddNode(const char* path, uint32_t flags, uint64_t offset, uint64_t size);
    bool Finalize(uint32_t& crc);

    const ArchiveHeader& GetHeader() const { return m_Header; }
    const BlocksInfo& GetBlocksInfo() const { return m_BlocksInfo; }
    uint64_t GetDataOffset() const { return m_DataOffset; }

private:
    bool WriteChunk();
    bool WriteStream(bool final);
    bool WriteBlocksInfo();
    bool WriteHeader();
    bool WriteAll(const void* data, uint64_t size);
    void EndCompressorStream();
    bool BlocksInfoFirst() const { return (m_Header.flags & kArchiveBlocksInfoAtEnd) == 0; }

    core::string m_Path;
    FileAccessor m_File;
    std::map<std::string, size_t> m_NodeIndex;
    ArchiveHeader m_Header;
    BlocksInfo m_BlocksInfo;
    uint64_t m_TotalUncompressed;
    uint64_t m_TotalStored;
    uint64_t m_DataOffset;
    uint32_t m_Crc;
    uint32_t m_Level;
    uint64_t m_MaxBlockSize;
    ICompressor* m_Compressor;
    void* m_StreamContext;
    dynamic_array<uint8_t> m_Staging;
    dynamic_array<uint8_t> m_Output;
    StorageBlock m_CurrentBlock;
    bool m_BlockBegun;
};
