/*
 * Appended bytes are pushed through Process, a resumable step that runs inside ProcessData or,
 * threaded, on a worker started by the first append. Process opens the reader once enough bytes
 * are there, has the listener pick an output through SetOutput, then moves data until the input
 * runs dry and goes on from m_Converted at the next call. Finish ends the input, joins the worker
 * and runs Process a last time before it completes the output. m_Received counts appended bytes,
 * while m_Converted counts stored bytes for a copy and uncompressed bytes for a recompression.
 */
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageConverter.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageCreator.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/IFileAdapter.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/RingBufferMemoryFileData.h"

ArchiveStorageConverter::ArchiveStorageConverter(IArchiveStorageConverterListener* listener, bool threaded)
    : m_Listener(listener), m_Received(0), m_Consumed(0), m_Reader(nullptr), m_RequiredPrefixSize(0), m_Converted(0),
      m_Total(0), m_ReaderReady(false), m_DirectoryNotified(false), m_CopyOutput(nullptr), m_Creator(nullptr),
      m_Transfer(kMemFile), m_BlockSize(0), m_Threaded(threaded), m_WorkerStarted(false), m_Error(false)
{
    m_Input = ZORVA_NEW(RingBufferMemoryFileData, kMemFile)(kMemFile);
    // Unbounded at first, because the whole header prefix must fit before anything can be dropped.
    // Blocking is for the threaded case: with one thread both filling and draining the buffer, a
    // wait could never end.
    m_Input->SetUnbounded(true);
    m_Input->SetBlocking(threaded);
    m_InputFile = ZORVA_NEW(MemoryFile, kMemFile)(kMemFile, m_Input, kFileOpenRead);
}

ArchiveStorageConverter::~ArchiveStorageConverter()
{
    // Blocking goes off before the join, so that a worker waiting on the buffer can return and see
    // the quit signal. The reader reads through m_InputFile and that file through m_Input, which
    // fixes the order of the teardown below.
    m_Input->SetBlocking(false);
    if (m_WorkerStarted)
        m_Thread.WaitForExit(true);
    if (m_CopyOutput != nullptr)
        ZORVA_DELETE(m_CopyOutput, kMemFile);
    if (m_Creator != nullptr)
        ZORVA_DELETE(m_Creator, kMemFile);
    if (m_Reader != nullptr)
    {
        m_Reader->CloseArchiveFile();
        m_Reader->Release();
    }
    ZORVA_DELETE(m_InputFile, kMemFile);
    m_Input->Release();
}

int ArchiveStorageConverter::ProcessData(const void* bytes, size_t size)
{
    // After a failure nothing drains the buffer any more: appending could wait for ever.
    if (m_Threaded && m_Error.load())
        return -1;
    if (m_Input->Write(m_Received.load(), size, bytes) != size)
        return -1;
    // Raised only after the bytes are in the buffer, because the worker takes this count as proof
    // that they can be read.
    m_Received.fetch_add(size);
    if (!m_Threaded)
        return Process();
    if (m_Error.load())
        return -1;
    if (!m_WorkerStarted)
    {
        m_WorkerStarted = true;
        m_Thread.Run(WorkerEntry, this);
    }
    return 0;
}

void* ArchiveStorageConverter::WorkerEntry(void* self)
{
    ArchiveStorageConverter* converter = static_cast<ArchiveStorageConverter*>(self);
    while (!converter->m_Thread.IsQuitSignaled())
    {
        // Only -1 ends the loop from inside. Both 1 and 0 lead to another round, so a worker that
        // has converted everything keeps polling until it is told to quit.
        if (converter->Process() == -1)
        {
            converter->m_Error.store(true);
            // Frees the producer if it waits for room, and keeps it from waiting again.
            converter->m_Input->SetBlocking(false);
            converter->m_Input->DiscardUntil(converter->m_Input->Size());
            break;
        }
        // Waiting for more bytes: give the processor to the producer instead of spinning.
        Thread::Sleep(0.0005);
    }
    return nullptr;
}

int ArchiveStorageConverter::TryOpenReader()
{
    while (m_RequiredPrefixSize == 0)
    {
        // Strictly more than the minimum is needed: 12 received bytes answer 1, 13 go on to the
        // header.
        if (m_Received.load() <= kMinimumHeaderBytes)
            return 1;
        ArchiveHeader header;
        FileAccessor peek;
        if (!peek.Open(CreateFileEntryForIFile(kMemFile, m_InputFile, false), kFileOpenRead))
            return -1;
        const int result = ArchiveStorageReader::ReadArchiveHeader(peek, 0, header);
        peek.Close();
        if (result != kArchiveOpenSuccess)
            return result;
        // Kept across calls, so once the size is known the header is not parsed here again and
        // later calls only compare it with m_Received.
        m_RequiredPrefixSize = ArchiveStorageReader::GetRequiredPrefixSize(header);
        if (m_RequiredPrefixSize == 0)
            return 1;
    }
    if (m_Received.load() < m_RequiredPrefixSize)
        return 1;
    ArchiveStorageReader* reader = ZORVA_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
    const int result = reader->Open(CreateFileEntryForIFile(kMemFile, m_InputFile, false), 0, true, true);
    if (result != kArchiveOpenSuccess)
    {
        reader->Release();
        return result;
    }
    m_Reader = reader;
    m_Consumed = (uint64_t)m_InputFile->Position();
    m_Converted.store(0);
    m_Total = reader->GetTotalUncompressedSize();
    // Set last: the getters test this flag before they touch m_Reader or m_Total, so both must be
    // in place by then.
    m_ReaderReady.store(true);
    return 0;
}

int ArchiveStorageConverter::Process()
{
    if (!m_ReaderReady.load())
    {
        const int opened = TryOpenReader();
        if (opened != 0)
            return opened;
        // Called on whichever thread runs Process, so normally on the worker when threaded. The
        // listener has to call SetOutput in here, since with neither output set this run ends in
        // -1.
        if (m_Listener != nullptr && !m_Listener->CreateOutput(this, m_Reader))
            return -1;
    }
    // Tested at each call, because the directory may become readable only after some data was
    // converted. Output may therefore already exist when ValidateDirectory refuses.
    if (!m_DirectoryNotified && m_Reader->IsDirectoryReady())
    {
        m_DirectoryNotified = true;
        if (m_Listener != nullptr && !m_Listener->ValidateDirectory(this, m_Reader))
            return -1;
    }
    if (m_CopyOutput != nullptr)
    {
        m_Transfer.resize_uninitialized(kCopyPieceSize);
        // With a file of 100000 bytes the pieces are 65536 and 34464. A short read is fine, as the
        // position advances by what was really read.
        while (m_Converted.load() < m_Total)
        {
            const uint64_t converted = m_Converted.load();
            const uint64_t left = m_Total - converted;
            const uint64_t want = left < (uint64_t)kCopyPieceSize ? left : (uint64_t)kCopyPieceSize;
            uint64_t read = 0;
            if (!m_InputFile->ReadAt(converted, want, m_Transfer.data(), read))
                return -1;
            if (read == 0)
                return 1;
            uint64_t written = 0;
            if (!m_CopyOutput->Write(read, m_Transfer.data(), written) || written != read)
                return -1;
            m_Converted.store(converted + read);
            m_Consumed += read;
            m_Input->DiscardUntil(m_Consumed);
        }
        return 0;
    }
    if (m_Creator != nullptr)
    {
        m_Transfer.resize_uninitialized(m_BlockSize);
        while (m_Converted.load() < m_Total)
        {
            const uint64_t converted = m_Converted.load();
            const uint64_t left = m_Total - converted;
            const uint64_t want = left < m_BlockSize ? left : m_BlockSize;
            uint64_t read = 0;
            // Positions here are in the uncompressed data. For a total of 300000 and a block size
            // of 131072 the reads ask for 131072, 131072 and 37856 bytes.
            if (!m_Reader->Read(converted, want, m_Transfer.data(), read))
                return -1;
            if (read == 0)
                return 1;
            if (!m_Creator->AddData(m_Transfer.data(), read))
                return -1;
            m_Converted.store(converted + read);
            // Only stored bytes that no later read needs are dropped.
            m_Consumed = m_Reader->GetStoredResumePosition(converted + read);
            m_Input->DiscardUntil(m_Consumed);
        }
        return 0;
    }
    return -1;
}

// One unsuitable block is enough to rewrite the archive; without a reader or without blocks the
// answer is false. Block sizes are not compared, so a copy keeps those of the source.
bool ArchiveStorageConverter::NeedsRecompression(CompressionKind kind) const
{
    if (m_Reader == nullptr)
        return false;
    for (const StorageBlock& block : m_Reader->GetBlocks())
    {
        const CompressionKind blockKind = block.GetCompressionKind();
        if (block.IsStreamed() && blockKind != kCompressionKindNone)
            return true;
        // LZ4HC blocks satisfy a wish for LZ4, but not the reverse: LZ4 blocks are recompressed
        // when LZ4HC is wanted.
        if (kind == kCompressionKindLz4)
        {
            if (blockKind != kCompressionKindLz4 && blockKind != kCompressionKindLz4HC)
                return true;
        }
        else if (blockKind != kind)
        {
            return true;
        }
    }
    return false;
}

// Accepts one output, and only after the reader is open. A failed attempt leaves both output
// pointers null. For a plain copy blockSize and level have no effect.
bool ArchiveStorageConverter::SetOutput(const char* path, CompressionKind kind, uint32_t blockSize, uint32_t level)
{
    if (!m_ReaderReady.load() || m_CopyOutput != nullptr || m_Creator != nullptr)
        return false;
    if (NeedsRecompression(kind))
    {
        const bool streamBased = kind == kCompressionKindNone;
        // A zero block size could never fill a chunk.
        m_BlockSize = blockSize != 0 ? blockSize : ArchiveStorageReader::kStreamWindowSize;
        ArchiveStorageCreator* creator = ZORVA_NEW(ArchiveStorageCreator, kMemFile)();
        bool ok = creator->Initialize(path, false);
        if (!ok)
            ErrorStringMsg("Failed to initialize storage creator for file: '%s'", path);
        else if (streamBased)
            ok = creator->BeginBlock(true, kCompressionKindNone, level, 0xFFFFFFFFu);
        else
            ok = creator->BeginBlock(false, kind, level, m_BlockSize);
        if (!ok)
        {
            ErrorStringMsg("Failed to write archive for %s file: '%s'", streamBased ? "stream based" : "block based",
                           path);
            ZORVA_DELETE(creator, kMemFile);
            return false;
        }
        m_Creator = creator;
        if (m_Threaded)
        {
            // From here on the producer can be made to wait for the worker, so the limit must
            // leave room for what a single read needs, or both would wait for each other. An
            // estimate of 1000000 gives a window of 3000000 and room for twice that; the 2 extra
            // chunks make up for the division rounding down.
            m_Input->SetUnbounded(false);
            // Worked out in 64 bits: the estimate comes from the file and the product could wrap.
            const uint64_t estimate = m_Reader->GetLargestBlockEstimate();
            const uint64_t window = 3 * estimate > m_BlockSize ? 3 * estimate : m_BlockSize;
            const uint64_t chunks = 2 * window / RingBufferMemoryFileData::kChunkSize + 2;
            m_Input->EnsureMaxChunks(chunks > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)chunks);
        }
        return true;
    }
    FileAccessor* output = ZORVA_NEW(FileAccessor, kMemFile)();
    if (!output->Open(path, kFileOpenWrite))
    {
        ZORVA_DELETE(output, kMemFile);
        ErrorStringMsg("Unable to open archive file for writing: '%s'", path);
        return false;
    }
    m_CopyOutput = output;
    // A copy moves stored bytes, so the total changes from the uncompressed size to the file size
    // and m_Converted is measured against it.
    m_Total = m_Reader->GetHeader().fileSize;
    return true;
}

bool ArchiveStorageConverter::Finish(uint32_t& crc)
{
    crc = 0;
    // The end of input is marked and blocking turned off before the join, so that a waiting worker
    // can leave.
    m_Input->FinishWriting();
    m_Input->SetBlocking(false);
    if (m_WorkerStarted)
    {
        m_Thread.WaitForExit(true);
        m_WorkerStarted = false;
    }
    // Process state has no lock, so this run is possible only after the join. It converts what the
    // worker left over, and a result of 1 counts as failure too, because no more bytes will come.
    if (m_Error.load() || Process() != 0)
        return false;
    if (m_CopyOutput != nullptr)
    {
        const bool closed = m_CopyOutput->Close();
        ZORVA_DELETE(m_CopyOutput, kMemFile);
        m_CopyOutput = nullptr;
        if (!closed)
        {
            ErrorString("Failed to close archive file after conversion");
            return false;
        }
        return true;
    }
    if (m_Creator != nullptr)
    {
        if (!m_Reader->IsDirectoryReady())
            return false;
        // The data was fed to the creator in order from position 0, so the offsets and sizes of
        // the source nodes still hold in the new archive.
        for (const ArchiveNode& node : m_Reader->GetNodes())
        {
            if (!m_Creator->AddNode(node.path.c_str(), node.flags, node.offset, node.size))
                return false;
        }
        return m_Creator->Finalize(crc);
    }
    return true;
}

// Null until the directory is readable. The list belongs to the reader, so the pointer must not
// outlive the converter.
const dynamic_array<ArchiveNode>* ArchiveStorageConverter::GetNodes() const
{
    return m_ReaderReady.load() && m_Reader->IsDirectoryReady() ? &m_Reader->GetNodes() : nullptr;
}

uint64_t ArchiveStorageConverter::GetSourceFileSize() const
{
    return m_ReaderReady.load() ? m_Reader->GetHeader().fileSize : 0;
}

uint64_t ArchiveStorageConverter::EstimateConvertedSize() const
{
    if (!m_ReaderReady.load())
        return 0;
    // Built on the uncompressed size, so savings from compression are not counted. Each block adds
    // 10 bytes, and a node with a path of 10 characters adds 31.
    uint64_t size = m_Reader->GetTotalUncompressedSize() + m_Reader->GetHeader().GetHeaderSize() + 4 + 20 +
                    10 * (uint64_t)m_Reader->GetBlocks().size();
    for (const ArchiveNode& node : m_Reader->GetNodes())
        size += node.path.size() + 21;
    return size;
}

float ArchiveStorageConverter::GetProgress() const
{
    // The zero test also keeps an empty archive from dividing by zero.
    if (!m_ReaderReady.load() || m_Total == 0)
        return 0.0f;
    return (float)m_Converted.load() / (float)m_Total;
}

void ArchiveStorageConverter::SetThreadPriority(int priority)
{
    m_Thread.SetPriority(priority);
}
