// Fuzzes the archive reader over a memory file holding the input: opening every layout, reading the
// uncompressed data across blocks (whole blocks, ranges, streamed windows, forward and back), the
// directory fed from the data, and listing and reading the nodes through an archive file system.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/FileEnumeration.h"
#include "Runtime/VirtualFileSystem/IFileAdapter.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/SingleBlockMemoryFileData.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    GetMemoryManager().EnsureMainThreadInitialized();
    RuntimeInitCallbacks::ExecuteInitializations();
    CreateVirtualFileSystem();
    return 0;
}

namespace
{
void ReadAround(ArchiveStorageReader* reader, std::vector<uint8_t>& buffer)
{
    const uint64_t total = reader->GetTotalUncompressedSize();
    uint64_t read = 0;
    // A bounded walk from the start, then reads that jump back and across block ends.
    uint64_t offset = 0;
    for (int i = 0; i < 16 && offset < total; ++i)
    {
        if (!reader->Read(offset, buffer.size(), buffer.data(), read) || read == 0)
            break;
        if (read > buffer.size())
            __builtin_trap();
        offset += read;
    }
    const dynamic_array<uint64_t>& starts = reader->GetUncompressedStarts();
    for (size_t i = 0; i < starts.size() && i < 8; ++i)
    {
        const uint64_t at = starts[i] > 3 ? starts[i] - 3 : 0;
        if (reader->Read(at, 97, buffer.data(), read) && read > 97)
            __builtin_trap();
    }
    if (total > 0 && reader->Read(total - 1, buffer.size(), buffer.data(), read) && read > 1)
        __builtin_trap();
    if (reader->Read(total, 1, buffer.data(), read))
        __builtin_trap();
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
        ReadAround(reader, buffer);
        // Again: now through the cached entries.
        ReadAround(reader, buffer);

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
