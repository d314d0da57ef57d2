/*
 * Implements the engine's file helpers on top of the virtual file system: path queries, creation,
 * deletion, whole-file reads and writes, and folder listings. Most functions first turn the path
 * into an absolute one and then work through a FilePathEntry or FileAccessor made from it. Several
 * check for a missing virtual file system and then return a plain fallback, such as false or an
 * empty string. Random bytes are the exception: they are read directly from the system's device
 * files.
 */
#include "Runtime/Utilities/FileUtilities.h"

#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileEnumeration.h"
#include "Runtime/VirtualFileSystem/FilePathEntry.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// The entry of the resolved path.
FilePathEntry ResolvedEntry(const core::string& path)
{
    return FilePathEntry(GetFileSystemResolvedPath(path).c_str());
}

// Reads the whole file into the storage that prepare(size) hands out; prepare is not called when the file
// cannot be opened.
template <class Prepare> bool ReadWholeFile(const core::string& path, Prepare prepare, bool& opened)
{
    // The size is taken once, before opening. A file that grows meanwhile is read up to the old
    // size, and one that shrinks makes the read fail.
    FilePathEntry entry = ResolvedEntry(path);
    uint64_t size = entry.Size();
    FileAccessor file;
    // Lets the caller tell a file that never opened, for which prepare has not run, from one whose
    // reading broke off midway.
    opened = file.Open(entry, kFileOpenRead);
    if (!opened)
        return false;
    auto* storage = prepare(size);
    uint64_t total = 0;
    while (total < size)
    {
        // A read may deliver less than asked, so the loop continues behind the bytes already
        // stored. A count of 0 means that no more will come and ends it.
        uint64_t count = 0;
        if (!file.Read(size - total, storage + total, count) || count == 0)
            break;
        total += count;
    }
    file.Close();
    return total == size;
}

core::string CurrentDirectory()
{
    VirtualFileSystem* vfs = GetVirtualFileSystem();
    return vfs ? vfs->GetCurrentDirectory() : core::string();
}

// The path without the root and the '/' characters after it, when it begins with the root.
const char* RelativeTo(const char* path, const core::string& root)
{
    // For the root "/data", the path "/data//a.txt" becomes "a.txt", while "/other/a.txt" is
    // returned whole. An empty root leaves each path as it is.
    if (root.empty() || std::strncmp(path, root.c_str(), root.size()) != 0)
        return path;
    path += root.size();
    while (*path == '/')
        ++path;
    return path;
}
} // namespace

// Fills the whole buffer or returns false; after a failure part of it may have been written.
bool ReadRandomBytes(void* buffer, size_t size)
{
    int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    // The fallback device may block while it lacks entropy, so it is opened non-blocking and a
    // read then fails instead of waiting.
    if (fd == -1)
        fd = open("/dev/random", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd == -1)
        return false;
    size_t total = 0;
    while (total < size)
    {
        ssize_t count = read(fd, static_cast<uint8_t*>(buffer) + total, size - total);
        // A signal interrupted the read before it delivered data, so the same read is tried again.
        if (count == -1 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        total += (size_t)count;
    }
    close(fd);
    return total == size;
}

core::string GetFileSystemResolvedPath(const core::string& path)
{
    VirtualFileSystem* vfs = GetVirtualFileSystem();
    // Without a virtual file system the path passes through unchanged.
    return vfs ? vfs->ToAbsolutePath(path.c_str()) : path;
}

bool IsDirectoryCreated(const core::string& path)
{
    FilePathEntry entry = ResolvedEntry(path);
    return entry.IsExistingDirectory();
}

bool IsFileCreated(const core::string& path)
{
    FilePathEntry entry = ResolvedEntry(path);
    // True for an entry that exists and is not a directory, so a folder's path gives false here.
    return !entry.IsDirectory() && entry.Exists();
}

bool FileOrDirectoryExists(const core::string& path)
{
    if (path.empty())
        return false;
    FilePathEntry entry = ResolvedEntry(path);
    return entry.Exists();
}

bool IsAbsoluteFilePath(const core::string& path)
{
    VirtualFileSystem* vfs = GetVirtualFileSystem();
    return vfs && vfs->IsAbsolutePath(path.c_str());
}

bool IsFileOrDirectoryInUse(const core::string& path)
{
    FilePathEntry entry(path.c_str());
    return entry.IsLocked();
}

uint64_t GetFileLength(const core::string& path)
{
    FilePathEntry entry = ResolvedEntry(path);
    return entry.Size();
}

bool SetFileFlags(const core::string& path, uint32_t mask, uint32_t flags)
{
    FilePathEntry entry = ResolvedEntry(path);
    return entry.SetAttributes(mask, flags);
}

// Succeeds when the directory is there at the end, whoever made it. An existing file of that name
// gives false, and a failed creation is printed together with the current directory, which helps
// to explain relative paths.
bool CreateDirectory(const core::string& path)
{
    FilePathEntry entry = ResolvedEntry(path);
    if (entry.Exists())
        return entry.IsDirectory();
    if (entry.CreateAsDirectory())
        return true;
    // Another thread or process may have created it meanwhile.
    if (entry.GetStatus() == kFileSystemErrorAlreadyExists && entry.IsDirectory())
        return true;

    VirtualFileSystem* vfs = GetVirtualFileSystem();
    core::string error = vfs ? vfs->GetLastErrorText() : core::string();
    PrintConsole("CreateDirectory '%s' failed: %s (current dir: %s)\n", path.c_str(), error.c_str(),
                 CurrentDirectory().c_str());
    return false;
}

// The parent has to exist unless recursive is set. The non-recursive branch calls the entry
// directly, so it prints no message on failure.
bool CreateDirectoryAtPath(const core::string& path, bool recursive)
{
    FilePathEntry entry = ResolvedEntry(path);
    if (entry.Exists())
        return entry.IsDirectory();
    return recursive ? CreateDirectoryRecursive(path) : entry.CreateAsDirectory();
}

// Climbs to the nearest existing parent and creates directories on the way back. For "a/b/c" where
// just "a" exists, the call for "a/b" finds its parent and creates "b", then the outer call
// creates "c". A parent that cannot be created stops the whole chain.
bool CreateDirectoryRecursive(const core::string& path)
{
    if (!path.empty())
    {
        core::string parent = DeleteLastPathNameComponent(path);
        if (!IsDirectoryCreated(parent) && !CreateDirectoryRecursive(parent))
            return false;
    }
    return CreateDirectory(path);
}

// An existing file counts as success and keeps its content; an existing directory of that name is
// a failure.
bool CreateFile(const core::string& path)
{
    FilePathEntry entry = ResolvedEntry(path);
    if (entry.Exists())
        return !entry.IsDirectory();
    return entry.CreateAsFile();
}

// Returns false for a path that does not exist, so a caller that just wants it gone has to allow
// for that.
bool DeleteFile(const core::string& path, bool recursive)
{
    FilePathEntry entry = ResolvedEntry(path);
    if (!entry.Exists())
        return false;
    return entry.Delete(recursive);
}

// Deletion is recursive, so a directory goes together with its contents.
bool DeleteFileOrDirectory(const core::string& path)
{
    VirtualFileSystem* vfs = GetVirtualFileSystem();
    return vfs && vfs->Delete(path.c_str(), true);
}

// A file that cannot be opened leaves the array untouched, while one that breaks off midway
// empties it and frees its memory. No partial content remains in either case.
bool ReadBinaryFile(const core::string& path, dynamic_array<uint8_t>& bytes)
{
    bool opened = false;
    bool read = ReadWholeFile(
        path,
        [&](uint64_t size)
        {
            if (bytes.capacity() < size)
                bytes.reserve(size);
            // The bytes are about to be overwritten by the read, so they are not initialized
            // first.
            bytes.resize_uninitialized(size);
            return bytes.data();
        },
        opened);
    if (!read && opened)
        bytes.clear_dealloc();
    return read;
}

// The text is emptied on every failure, also when the file does not open, unlike the array in
// ReadBinaryFile.
bool ReadTextFile(const core::string& path, core::string& text)
{
    bool opened = false;
    bool read = ReadWholeFile(
        path,
        [&](uint64_t size)
        {
            text.resize(size);
            return text.data_mutable();
        },
        opened);
    if (!read)
        text.clear();
    return read;
}

bool ReadFromFile(const core::string& path, void* buffer, uint64_t position, uint64_t size)
{
    FileAccessor file;
    if (!file.Open(GetFileSystemResolvedPath(path).c_str(), kFileOpenRead))
        return false;
    uint64_t count = 0;
    return file.ReadAt(position, size, buffer, count);
}

// With size 0 the loop does not run, and success depends on opening and closing the file.
bool WriteBytesToFile(const void* data, uint64_t size, const core::string& path)
{
    FileAccessor file;
    if (!file.Open(GetFileSystemResolvedPath(path).c_str(), kFileOpenWrite))
        return false;
    // A write that stores less than everything is a failure, not a success.
    uint64_t total = 0;
    while (total < size)
    {
        uint64_t count = 0;
        if (!file.Write(size - total, static_cast<const uint8_t*>(data) + total, count) || count == 0)
            break;
        total += count;
    }
    // Close comes first in the condition so that it runs after a short write too. Its own failure
    // also makes the result false.
    return file.Close() && total == size;
}

bool GetFolderContentsAtPath(const core::string& path, FileNameSet& names, FolderContentsMode mode,
                             const core::string& root)
{
    VirtualFileSystem* vfs = GetVirtualFileSystem();
    if (vfs == nullptr)
        return true;
    FileEnumerationList items;
    vfs->Enumerate(GetFileSystemResolvedPath(path).c_str(), items, false, 0);

    // An empty base, used for the remaining modes, keeps the listed paths whole.
    core::string base = mode == kFolderContentsRelativeToCurrentDirectory ? CurrentDirectory()
                        : mode == kFolderContentsRelativeToRoot           ? root
                                                                          : core::string();
    for (size_t i = 0; i < items.size(); ++i)
        names.insert(core::string(RelativeTo(items[i].path, base)));
    return true;
}

// Adds to the paths already in the array. Entries found are added even when the listing reports
// failure, so the result has to be checked separately.
bool GetFolderContents(const core::string& path, dynamic_array<core::string>& paths, uint32_t flags)
{
    VirtualFileSystem* vfs = GetVirtualFileSystem();
    if (vfs == nullptr)
        return false;
    FileEnumerationList items;
    bool listed = vfs->Enumerate(GetFileSystemResolvedPath(path).c_str(), items, false, flags);
    for (size_t i = 0; i < items.size(); ++i)
        paths.push_back(core::string(items[i].path));
    return listed;
}

core::string GetApplicationContentsPath()
{
    VirtualFileSystem* vfs = GetVirtualFileSystem();
    return vfs ? vfs->GetApplicationContentsPath() : core::string();
}

core::string GetApplicationPath()
{
    VirtualFileSystem* vfs = GetVirtualFileSystem();
    return vfs ? vfs->GetApplicationPath() : core::string();
}

bool SetCurrentDirectory(const core::string& path)
{
    // Stays false when there is no virtual file system to report a change.
    bool changed = false;
    if (VirtualFileSystem* vfs = GetVirtualFileSystem())
        vfs->SetCurrentDirectory(path.c_str(), &changed);
    return changed;
}

// Tries up to the given number of random names and returns the first directory it creates, or an
// empty string when all attempts fail or attempts is 0 or less.
core::string CreateTemporaryCacheDirectory(const core::string& basePath, int attempts)
{
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        core::string candidate(basePath);
        // No separator is inserted: "/cache/" puts the directory inside that folder, while
        // "/cache/tmp-" makes the last part a name prefix.
        candidate.append(GUIDToString(GenerateGUID()));
        FilePathEntry entry = ResolvedEntry(candidate);
        if (entry.Exists())
        {
            WarningStringMsg("Temporary cache directory '%s' exists", candidate.c_str());
            continue;
        }
        // Another process may take the name after the check above, so a failed creation also moves
        // on to a new name.
        if (!entry.CreateAsDirectory())
        {
            WarningStringMsg("Failed to create temporary cache directory '%s'", candidate.c_str());
            continue;
        }
        return candidate;
    }
    return core::string();
}
