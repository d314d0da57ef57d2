#pragma once
// Converts an archive while its bytes arrive: the bytes go into a ring buffer, the archive is opened as
// soon as its header and blocks info are there, and the output is either a byte-for-byte copy or, when
// the blocks are not in the wanted compression, a new archive written by ArchiveStorageCreator. Threaded,
// a worker converts while the caller appends, and the buffer keeps only a bounded window of the stream.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Compression/Compression.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageFormat.h"

#include <atomic>
#include <cstdint>

class ArchiveStorageConverter;
class ArchiveStorageCreator;
class ArchiveStorageReader;
class FileAccessor;
class MemoryFile;
class RingBufferMemoryFileData;

class IArchiveStorageConverterListener
{
public:
    // The source's header and blocks info are known: choose the output with SetOutput. False stops.
    virtual bool CreateOutput(ArchiveStorageConverter* converter, ArchiveStorageReader* source) = 0;
    // The source's directory is known. False stops.
    virtual bool ValidateDirectory(ArchiveStorageConverter* converter, ArchiveStorageReader* source) = 0;

protected:
    ~IArchiveStorageConverterListener() = default;
};

class ArchiveStorageConverter
{
public:
    enum
    {
        kCopyPieceSize = 65536,
        // Bytes needed before the header is looked at.
        kMinimumHeaderBytes = 12,
    };

    ArchiveStorageConverter(IArchiveStorageConverterListener* listener, bool threaded);
    ~ArchiveStorageConverter();
    ArchiveStorageConverter(const ArchiveStorageConverter&) = delete;
    ArchiveStorageConverter& operator=(const ArchiveStorageConverter&) = delete;

    // 0 done or accepted, 1 more data needed, -1 error.
    int ProcessData(const void* bytes, size_t size);
    bool SetOutput(const char* path, CompressionKind kind, uint32_t blockSize, uint32_t level);
    bool NeedsRecompression(CompressionKind kind) const;
    bool Finish(uint32_t& crc);

    const dynamic_array<ArchiveNode>* GetNodes() const;
    uint64_t GetSourceFileSize() const;
    uint64_t EstimateConvertedSize() const;
    float GetProgress() const;
    void SetThreadPriority(int priority);

private:
    static void* WorkerEntry(void* self);
    int Process();
    int TryOpenReader();

    IArchiveStorageConverterListener* m_Listener;
    RingBufferMemoryFileData* m_Input;
    std::atomic<uint64_t> m_Received;
    uint64_t m_Consumed;
    MemoryFile* m_InputFile;
    ArchiveStorageReader* m_Reader;
    uint64_t m_RequiredPrefixSize;
    std::atomic<uint64_t> m_Converted;
    uint64_t m_Total;
    std::atomic<bool> m_ReaderReady;
    bool m_DirectoryNotified;
    FileAccessor* m_CopyOutput;
    ArchiveStorageCreator* m_Creator;
    dynamic_array<uint8_t> m_Transfer;
    uint32_t m_BlockSize;
    Thread m_Thread;
    bool m_Threaded;
    bool m_WorkerStarted;
    std::atomic<bool> m_Error;
};
