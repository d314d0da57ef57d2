#pragma once
// Opens one archive found at some offset inside a file (or inside a memory file while it still arrives),
// validates it, and reads its uncompressed data at any offset, decoding only the blocks it needs. Decoded
// blocks are kept in a shared cache while the archive file is open. Any thread may read; decoding of
// different blocks runs in parallel. Every size and count from the file is checked before it sizes memory.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/SharedObject.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageFormat.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

#include <atomic>
#include <cstdint>

struct ArchiveBlockCacheEntry;
class LocalFileSystemPosix;

// Answers of Open and of the header stage.
enum
{
    kArchiveOpenSuccess = 0,
    // Unknown, unsupported or inconsistent archive, or a file that cannot be opened.
    kArchiveOpenInvalid = -1,
    // A read failed or data is missing.
    kArchiveOpenReadFailed = 1,
};

class ArchiveStorageReader : public ThreadSharedObject<ArchiveStorageReader>
{
public:
    enum
    {
        kStreamWindowSize = 65536,
        kNoBlock = 0xFFFFFFFFu,
    };

    explicit ArchiveStorageReader(MemLabelId label);
    ~ArchiveStorageReader() override;

    // On success the archive file stays open (one counted open) and the offset tables are built.
    int Open(const FilePathEntry& entry, uint64_t baseOffset, bool closeOnLastRelease, bool logErrors);
    bool OpenArchiveFile(bool logErrors);
    // At the last counted close the file closes and decoded blocks are dropped.
    void CloseArchiveFile();

    // Uncompressed bytes across blocks. False without blocks, at or past the end, or when a block fails to
    // read or decode; true with fewer bytes when the data ends early.
    bool Read(uint64_t offset, uint64_t size, void* destination, uint64_t& bytesRead);
    bool HasStreamedCompressedBlocks() const;
    // The absolute file offset before which no stored byte is needed again to read on from the
    // uncompressed offset: the start of its block, or how far a stream through it has read.
    uint64_t GetStoredResumePosition(uint64_t offset);
    // The block holding the uncompressed offset, or kNoBlock.
    uint32_t FindBlock(uint64_t offset) const;

    const ArchiveHeader& GetHeader() const { return m_Header; }
    const BlocksInfo& GetBlocksInfo() const { return m_BlocksInfo; }
    const dynamic_array<StorageBlock>& GetBlocks() const { return m_BlocksInfo.blocks; }
    const dynamic_array<ArchiveNode>& GetNodes() const { return m_BlocksInfo.nodes; }
    const dynamic_array<uint64_t>& GetUncompressedStarts() const { return m_UncompressedStarts; }
    const dynamic_array<uint64_t>& GetStoredStarts() const { return m_StoredStarts; }
    uint64_t GetTotalUncompressedSize() const;
    uint32_t GetLargestBlockEstimate() const { return m_LargestBlockEstimate; }
    bool IsDirectoryReady() const { return m_DirectoryReady.load(std::memory_order_acquire); }
    const core::string& GetArchiveDirectory() const { return m_ArchiveDirectory; }
    void SetArchiveDirectory(const core::string& directory) { m_ArchiveDirectory = directory; }
    const core::string& GetMountPrefix() const { return m_MountPrefix; }
    void SetMountPrefix(const core::string& prefix) { m_MountPrefix = prefix; }
    uint64_t GetAbsoluteDataOffset() const { return m_AbsoluteDataOffset; }
    FilePathEntry& GetArchiveEntry() { return m_Entry; }

    // How many leading bytes of an arriving archive must be present before Open can succeed; 0 when that
    // cannot be known yet.
    static uint64_t GetRequiredPrefixSize(const ArchiveHeader& header);
    // Reads the header of the archive starting at base: the signature, then the header of its layout (the
    // legacy stream header for "ZorvaWeb" and "ZorvaRaw", nothing more for "ZorvaArchive").
    static int ReadArchiveHeader(FileAccessor& file, uint64_t base, ArchiveHeader& header);

private:
    int ReadHeaderAndDirectory(uint64_t base);
    int ReadFSBlocksInfo(uint64_t base);
    int ReadLegacyArchive(uint64_t base);
    int ReadLegacyDirectoryFromFile(uint64_t position);
    bool BuildOffsetTables();
    void ComputeLargestBlockEstimate();

    // Stored bytes relative to the data start, under the file mutex; returns the bytes read, or -1 when the
    // file read failed.
    int64_t ReadStoredBytes(uint64_t storedOffset, uint64_t size, void* destination);
    // One read at an absolute file position; the caller holds the file mutex.
    bool ReadFileAt(uint64_t position, uint64_t size, void* destination, uint64_t& read);
    // The stored bytes in place when the map holds all of them, else null.
    const uint8_t* MappedStoredBytes(uint64_t storedOffset, uint64_t size);
    void UnmapArchiveFile();
    bool ReadWholeBlock(uint32_t block, void* destination, uint64_t& obtained);
    bool ReadBlockRange(uint32_t block, uint32_t offsetInBlock, uint32_t length, uint8_t* destination,
                        uint64_t& obtained);

    ArchiveBlockCacheEntry* FindCachedBlock(uint32_t block, uint32_t offsetInBlock);
    ArchiveBlockCacheEntry* AcquireCachedBlock(uint32_t block, int& status);
    void ReleaseCachedBlock(ArchiveBlockCacheEntry* entry);
    void ResetCachedBlock(ArchiveBlockCacheEntry* entry, uint32_t block);
    void DestroyCachedBlock(ArchiveBlockCacheEntry* entry);
    int DecodeWholeBlock(ArchiveBlockCacheEntry* entry);
    int DecodeStreamWindow(ArchiveBlockCacheEntry* entry, uint32_t windowSize);
    // Reads stored bytes into the entry's input array, growing it only as bytes actually arrive.
    int ReadStoredInput(ArchiveBlockCacheEntry* entry, uint64_t storedOffset, uint32_t size);
    // Null for a kind without a decoder; such a block's reads fail and report it (ReportUndecodableBlock).
    IDecompressor* GetDecompressor(CompressionKind kind);
    // The factory names the kind of a block it cannot decode, the first time each such block is read.
    void ReportUndecodableBlock(uint32_t block);

    void FeedDirectory(uint64_t offset, const uint8_t* bytes, uint64_t size);
    bool ParseDirectory(const uint8_t* bytes, size_t size);

    ArchiveHeader m_Header;
    BlocksInfo m_BlocksInfo;
    dynamic_array<uint64_t> m_UncompressedStarts;
    dynamic_array<uint64_t> m_StoredStarts;
    uint32_t m_LargestBlockEstimate;
    dynamic_array<uint8_t> m_DirectoryAccumulator;
    Mutex m_DirectoryMutex;
    std::atomic<bool> m_DirectoryReady;
    FilePathEntry m_Entry;
    FileAccessor m_File;
    // Set while the archive is a local file: stored bytes then come from a read-only map of it, or beyond
    // the map (a file that grew) with one positioned read each.
    LocalFileSystemPosix* m_LocalFile;
    const uint8_t* m_Mapped;
    uint64_t m_MappedSize;
    // Stored input of whole-block reads, which decode into the caller's buffer through a temporary entry;
    // a thread that finds it taken uses an array of its own.
    dynamic_array<uint8_t> m_WholeBlockInput;
    Mutex m_WholeBlockInputMutex;
    bool m_CloseOnLastRelease;
    uint64_t m_AbsoluteDataOffset;
    int m_OpenCount;
    Mutex m_FileMutex;
    core::string m_MountPrefix;
    core::string m_ArchiveDirectory;
    // "ZorvaWeb" streams carry an 8-byte size field after their 5 property bytes; reads skip it.
    bool m_LegacyWebSkip;
    // The directory sits at the start of the decoded data ("ZorvaWeb", "ZorvaRaw").
    bool m_LegacyDirectory;
    dynamic_array<ArchiveBlockCacheEntry*> m_Cache;
    Mutex m_CacheMutex;
    int m_NextStamp;
    IDecompressor* m_Decompressors[5];
    // Guards the decompressors and the blocks already reported as undecodable.
    Mutex m_DecompressorMutex;
    dynamic_array<uint32_t> m_UndecodableBlocksReported;
    MemLabelId m_Label;
};
