/*
 * Opens a file through the virtual file system and moves bytes in loops until the request is met
 * or a call gives nothing more. A successful open leaves an entry and an accessor on the heap that
 * this object owns. Release frees both and nulls them, so reads, writes, locks and the length
 * query answer 0 or false on a closed handle. Closing, destruction, reopening and a failed open
 * all go through that same step.
 */
#include "Runtime/Utilities/FileVFS.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FilePathEntry.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

namespace
{
const int kOpenAttempts = 5;
const double kOpenRetryDelay = 0.2;
} // namespace

File::~File()
{
    Close();
}

bool File::Open(const core::string& path, FileOpenMode permission, uint32_t flags)
{
    core::string resolved = GetFileSystemResolvedPath(path);
    FilePathEntry entry(resolved.c_str());
    return Open(entry, permission, flags);
}

bool File::Open(const FilePathEntry& entry, FileOpenMode permission, uint32_t flags)
{
    Release();
    m_Position = 0;
    // A copy, because the caller's entry may not live as long as the open file: the path overload
    // passes a local one.
    m_Entry = ZORVA_NEW(FilePathEntry, kMemResource)(entry);
    m_Accessor = ZORVA_NEW(FileAccessor, kMemResource)();
    m_Path.assign(entry.GetPath());

    int attempts = (flags & kRetryOpen) ? kOpenAttempts : 1;
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        // The first attempt starts at once, so five failing attempts wait four times, 0.8 seconds
        // in all.
        if (attempt > 0)
            Thread::Sleep(kOpenRetryDelay);
        if (m_Accessor->Open(*m_Entry, permission))
            return true;
        // Frees what the failed attempt left in the accessor before the next one.
        m_Accessor->Close();
    }
    Release();
    return false;
}

// Frees entry and accessor; an accessor still open closes without any message.
void File::Release()
{
    ZORVA_DELETE(m_Accessor, kMemResource);
    ZORVA_DELETE(m_Entry, kMemResource);
    m_Accessor = nullptr;
    m_Entry = nullptr;
    m_Path.clear();
}

bool File::Close()
{
    // With nothing open there is nothing to fail, so closing twice gives true.
    bool ok = m_Accessor == nullptr || m_Accessor->Close();
    if (!ok)
    {
        // The message needs m_Path, which Release clears, so it is built first.
        core::string message("Closing file ");
        message.append(m_Path);
        ErrorString(message.c_str());
    }
    Release();
    return ok;
}

uint64_t File::Read(uint64_t position, void* buffer, uint64_t size)
{
    if (m_Accessor == nullptr)
        return 0;
    // One call may return fewer bytes than asked; keep going until the file has no more.
    uint64_t total = 0;
    while (total < size)
    {
        uint64_t count = 0;
        if (!m_Accessor->ReadAt(position + total, size - total, static_cast<uint8_t*>(buffer) + total, count) ||
            count == 0)
            break;
        total += count;
    }
    m_Position = position + total;
    return total;
}

uint64_t File::Read(void* buffer, uint64_t size)
{
    if (m_Accessor == nullptr)
        return 0;
    uint64_t total = 0;
    while (total < size)
    {
        uint64_t count = 0;
        if (!m_Accessor->Read(size - total, static_cast<uint8_t*>(buffer) + total, count) || count == 0)
            break;
        total += count;
    }
    m_Position += total;
    return total;
}

bool File::Write(const void* buffer, uint64_t size)
{
    if (m_Accessor == nullptr)
        return false;
    uint64_t total = 0;
    while (total < size)
    {
        uint64_t count = 0;
        bool ok = m_Accessor->Write(size - total, static_cast<const uint8_t*>(buffer) + total, count);
        // Bytes reported by a failing call still count, so m_Position covers them although the
        // result is false.
        total += count;
        if (!ok || count == 0)
            break;
    }
    m_Position += total;
    return total == size;
}

uint64_t File::GetFileLength()
{
    return m_Accessor ? m_Accessor->Size() : 0;
}

bool File::Lock(FileLockMode mode)
{
    if (m_Accessor == nullptr)
        return false;
    FilePathEntry& entry = m_Accessor->GetEntry();
    return entry.GetHandler() != nullptr && entry.GetHandler()->Lock(entry, mode);
}
