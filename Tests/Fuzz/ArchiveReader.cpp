// Fuzzes the archive reader over a memory file holding the input: opening every layout, reading the
// uncompressed data across blocks (whole blocks, ranges, streamed windows, forward and back), the
// directory fed from the data, and listing and reading the nodes through an archive file system. The
// same input is then opened as a local file, which the reader maps. Reading again through the cache must
// give the same bytes. Beside the generator's archives of every layout, an empty corpus is seeded with the
// sample asset bundle of the player data the data builder writes.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/FileEnumeration.h"
#include "Runtime/VirtualFileSystem/IFileAdapter.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/SingleBlockMemoryFileData.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tests/Fuzz/FuzzPlayerData.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Before the engine comes up here: the data is written by a child of its own.
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &fuzzplayerdata::WriteSampleBundleSeed);
    GetMemoryManager().EnsureMainThreadInitialized();
    RuntimeInitCallbacks::ExecuteInitializations();
    CreateVirtualFileSystem();
    return 0;
}

namespace
{
// Folds what a read returned into the run's digest, so that two ways of reading one input compare.
void Digest(uint64_t& digest, bool ok, const uint8_t* bytes, uint64_t count)
{
    digest = digest * 1099511628211ull + (ok ? count + 1 : 0);
    for (uint64_t i = 0; ok && i < count; ++i)
        digest = (digest ^ bytes[i]) * 1099511628211ull;
}

uint64_t ReadAround(ArchiveStorageReader* reader, std::vector<uint8_t>& buffer)
{
    uint64_t digest = 14695981039346656037ull;
    const uint64_t total = reader->GetTotalUncompressedSize();
    uint64_t read = 0;
    // A bounded walk from the start, then reads that jump back and across block ends.
    uint64_t offset = 0;
    for (int i = 0; i < 16 && offset < total; ++i)
    {
        const bool ok = reader->Read(offset, buffer.size(), buffer.data(), read);
        Digest(digest, ok, buffer.data(), read);
        if (!ok || read == 0)
            break;
        if (read > buffer.size())
            __builtin_trap();
        offset += read;
    }
    const dynamic_array<uint64_t>& starts = reader->GetUncompressedStarts();
    for (size_t i = 0; i < starts.size() && i < 8; ++i)
    {
        const uint64_t at = starts[i] > 3 ? starts[i] - 3 : 0;
        const bool ok = reader->Read(at, 97, buffer.data(), read);
        if (ok && read > 97)
            __builtin_trap();
        Digest(digest, ok, buffer.data(), read);
    }
    if (total > 0 && reader->Read(total - 1, buffer.size(), buffer.data(), read) && read > 1)
        __builtin_trap();
    if (reader->Read(total, 1, buffer.data(), read))
        __builtin_trap();
    return digest;
}

std::string LocalCopyPath()
{
    const char* base = getenv("TMPDIR");
    return std::string(base && base[0] ? base : "/tmp") + "/zorva-fuzz-archive-" + std::to_string(getpid());
}

// The input as a local archive file: opened, read around twice, closed.
void ReadLocalCopy(const uint8_t* data, size_t size, std::vector<uint8_t>& buffer)
{
    const std::string path = LocalCopyPath();
    FILE* out = fopen(path.c_str(), "wb");
    if (out == nullptr)
        return;
    const bool written = fwrite(data, 1, size, out) == size;
    fclose(out);
    ArchiveStorageReader* reader = ZORVA_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
    if (written && reader->Open(FilePathEntry(path.c_str()), 0, true, false) == kArchiveOpenSuccess)
    {
        const uint64_t digest = ReadAround(reader, buffer);
        if (ReadAround(reader, buffer) != digest)
            __builtin_trap();
        reader->CloseArchiveFile();
    }
    reader->Release();
    remove(path.c_str());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> copy(data, data + size);
    SingleBlockMemoryFileData* contents = SharedObjectFactory<MemoryFileData>::Create<SingleBlockMemoryFileData>(
        kMemFile, copy.data(), (uint64_t)copy.size(), false);
    MemoryFile* file = ZORVA_NEW(MemoryFile, kMemFile)(kMemFile, contents, kFileOpenRead);
    contents->Release();

    ArchiveStorageReader* reader = ZORVA_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
    // The reader's file stays open until the end, so the one-shot adapter entry is never reopened.
    if (reader->Open(CreateFileEntryForIFile(kMemFile, file, false), 0, true, false) == kArchiveOpenSuccess)
    {
        std::vector<uint8_t> buffer(70000);
        const uint64_t digest = ReadAround(reader, buffer);
        // Again: now through the cached entries, which must give the same bytes.
        if (ReadAround(reader, buffer) != digest)
            __builtin_trap();
        // The local file system answers reads at the end of a file unlike a memory file, so the two are
        // not compared: the local copy must only read consistently (and within its map).
        ReadLocalCopy(data, size, buffer);

        ArchiveFileSystem archives(kMemFile, "fuzz:/");
        archives.AddReader(reader);
        FileEnumerationList records;
        archives.Enumerate("fuzz:/", records, true, nullptr, 0);
        const dynamic_array<ArchiveNode>& nodes = reader->GetNodes();
        for (size_t i = 0; i < nodes.size() && i < 8; ++i)
        {
            FilePathEntry entry;
            entry.Set((std::string("fuzz:/") + nodes[i].path.c_str()).c_str());
            if (!archives.Open(entry, kFileOpenRead))
                continue;
            uint64_t read = 0;
            archives.Read(entry, 4096, buffer.data(), read);
            archives.Seek(entry, 1, kFileSeekEnd);
            archives.Read(entry, 4096, buffer.data(), read);
            if (read > 4096)
                __builtin_trap();
            archives.Close(entry);
        }
        archives.RemoveReader(reader);
        reader->CloseArchiveFile();
    }
    reader->Release();
    ZORVA_DELETE(file, kMemFile);
    return 0;
}
