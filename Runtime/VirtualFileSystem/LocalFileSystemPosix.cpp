/*
 * Carries out file operations on local paths with POSIX calls. Open stores the descriptor in a
 * small heap cell held by the entry; reading, writing, seeking and locking fetch it from there,
 * and Close frees it. A failed Open leaves a cell too, so it also needs a Close. Size, SetLength
 * and the queries about type, time and existence go by the entry's path instead of the descriptor.
 * Many failures are translated from errno into the entry's status. The application folder getters
 * build on one another, starting from GetApplicationPath.
 */
#include "Runtime/VirtualFileSystem/LocalFileSystemPosix.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileEnumeration.h"
#include "Runtime/VirtualFileSystem/FilePathEntry.h"
#include "Runtime/VirtualFileSystem/FileTransfer.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <unistd.h>

namespace
{
// Largest count one read or write call moves on Linux; larger requests come back short.
const uint64_t kMaxTransfer = 0x7ffff000;

// Repeats a call that a signal interrupted before it did its work. The call must report failure as
// -1 and set errno, since errno means nothing after a success.
template <class Call> auto RetryOnInterrupt(Call call) -> decltype(call())
{
    decltype(call()) result;
    do
        result = call();
    while (result == -1 && errno == EINTR);
    return result;
}

// Reduces errno to the few cases that callers can tell apart; a code without its own case, such as
// ENOSPC, becomes kFileSystemErrorFailed.
FileSystemError StatusFromError(int error)
{
    switch (error)
    {
    case 0:
        return kFileSystemErrorNone;
    case EPERM:
    case EACCES:
        return kFileSystemErrorAccessDenied;
    case ENOENT:
        return kFileSystemErrorNotFound;
    case EEXIST:
        return kFileSystemErrorAlreadyExists;
    case EXDEV:
        return kFileSystemErrorCrossDevice;
    default:
        return kFileSystemErrorFailed;
    }
}

// Null means that no Open has stored a cell or that Close has removed it. A cell holding -1 means
// that the last Open failed.
int* DescriptorCell(FilePathEntry& entry)
{
    return static_cast<int*>(entry.GetFile());
}

// -1 when the entry holds no open descriptor.
int Descriptor(FilePathEntry& entry)
{
    int* cell = DescriptorCell(entry);
    return cell ? *cell : -1;
}

// Follows symbolic links, so the answer describes the target, and a link whose target is missing
// fails.
bool StatPath(const char* path, struct stat& info)
{
    return stat(path, &info) == 0;
}

// Describes a link itself instead of its target, which is what the link checks need.
bool LstatPath(const char* path, struct stat& info)
{
    return lstat(path, &info) == 0;
}
} // namespace

LocalFileSystemPosix::LocalFileSystemPosix() {}

LocalFileSystemPosix::~LocalFileSystemPosix() {}

// Write mode empties an existing file, append mode keeps it, and both create a missing one. The
// read mode is the default case and never creates.
bool LocalFileSystemPosix::Open(FilePathEntry& entry, FileOpenMode mode)
{
    const char* path = entry.GetPath();
    int flags;
    switch (mode)
    {
    case kFileOpenWrite:
        flags = O_WRONLY | O_CREAT | O_TRUNC;
        break;
    case kFileOpenReadWrite:
        flags = O_RDWR;
        break;
    case kFileOpenAppend:
        flags = O_WRONLY | O_CREAT | O_APPEND;
        break;
    default:
        flags = O_RDONLY;
        break;
    }

    // O_CLOEXEC keeps the descriptor from leaking into programs that the process starts.
    int fd = RetryOnInterrupt([&] { return open(path, flags | O_CLOEXEC, 0666); });
    // The first attempt had no O_CREAT or O_TRUNC, so an existing file opens with its contents
    // kept. Only after it fails is the creating form tried, and the reported error is then that of
    // the second attempt.
    if (fd == -1 && mode == kFileOpenReadWrite)
        fd = RetryOnInterrupt([&] { return open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666); });
    // Saved at once, because the calls below may overwrite errno.
    int error = fd == -1 ? errno : 0;
    // O_APPEND already sends each write to the end; this seek makes Position report the end before
    // the first write as well.
    if (fd != -1 && mode == kFileOpenAppend)
        RetryOnInterrupt([&] { return lseek(fd, 0, SEEK_END); });

    // Allocated for a failed open too, with -1 inside, so Close must run in both cases to free it.
    int* cell = static_cast<int*>(ZORVA_MALLOC_ALIGNED(kMemFile, sizeof(int), 16));
    *cell = fd;
    entry.SetFile(cell);
    entry.SetHandler(this, this);
    entry.SetStatus(StatusFromError(error));
    return fd != -1;
}

// Moves the descriptor's position and then reads from it. These are two separate calls, so threads
// that share an entry must take turns here or use ReadAtWithoutSeek.
bool LocalFileSystemPosix::ReadAt(FilePathEntry& entry, uint64_t position, uint64_t size, void* buffer,
                                  uint64_t& bytesRead)
{
    if (Descriptor(entry) == -1)
        return false;
    if (!Seek(entry, (int64_t)position, kFileSeekBegin))
    {
        bytesRead = 0;
        return false;
    }
    return Read(entry, size, buffer, bytesRead);
}

// Uses pread, which takes the offset as an argument and leaves the descriptor's position alone, so
// concurrent reads through one entry do not disturb each other.
bool LocalFileSystemPosix::ReadAtWithoutSeek(FilePathEntry& entry, uint64_t position, uint64_t size, void* buffer,
                                             uint64_t& bytesRead)
{
    bytesRead = 0;
    const int fd = Descriptor(entry);
    if (fd == -1)
        return false;
    // Where the seek of ReadAt would fail.
    if (position > (uint64_t)INT64_MAX)
        return false;
    // One call moves at most kMaxTransfer bytes: a request for 3221225472 bytes yields no more
    // than 2147479552, and the caller has to ask again for the rest.
    const size_t count = (size_t)std::min(size, kMaxTransfer);
    const ssize_t result = RetryOnInterrupt([&] { return pread(fd, buffer, count, (off_t)position); });
    if (result > 0)
    {
        bytesRead = (uint64_t)result;
        return true;
    }
    entry.SetStatus(StatusFromError(result == 0 ? 0 : errno));
    return false;
}

// Maps the whole file read-only. On failure it returns null with size 0; on success the caller
// must keep the size, because UnmapFile needs the same value.
const uint8_t* LocalFileSystemPosix::MapFile(FilePathEntry& entry, uint64_t& size)
{
    size = 0;
    const int fd = Descriptor(entry);
    struct stat info;
    // An empty file is refused here because mmap does not accept a length of 0.
    if (fd == -1 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0)
        return nullptr;
    // The mapping does not depend on the descriptor afterwards, so the entry may be closed while
    // the map is still in use.
    void* map = mmap(nullptr, (size_t)info.st_size, PROT_READ, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED)
        return nullptr;
    size = (uint64_t)info.st_size;
    return static_cast<const uint8_t*>(map);
}

void LocalFileSystemPosix::UnmapFile(const uint8_t* map, uint64_t size)
{
    if (map != nullptr)
        munmap(const_cast<uint8_t*>(map), (size_t)size);
}

// True means that at least one byte arrived, possibly fewer than asked for. False with status None
// is the end of the file; false with another status is an error.
bool LocalFileSystemPosix::Read(FilePathEntry& entry, uint64_t size, void* buffer, uint64_t& bytesRead)
{
    int fd = Descriptor(entry);
    if (fd == -1)
        return false;
    size_t count = (size_t)std::min(size, kMaxTransfer);
    ssize_t result = RetryOnInterrupt([&] { return read(fd, buffer, count); });
    if (result > 0)
    {
        bytesRead = (uint64_t)result;
        return true;
    }
    // End of file is no platform error: the status becomes None.
    bytesRead = 0;
    entry.SetStatus(StatusFromError(result == 0 ? 0 : errno));
    return false;
}

bool LocalFileSystemPosix::WriteAt(FilePathEntry& entry, uint64_t position, uint64_t size, const void* data,
                                   uint64_t& bytesWritten)
{
    if (Descriptor(entry) == -1)
        return false;
    if (!Seek(entry, (int64_t)position, kFileSeekBegin))
    {
        bytesWritten = 0;
        return false;
    }
    return Write(entry, size, data, bytesWritten);
}

// A short write still counts as success, so the caller has to compare bytesWritten with the size
// it asked for.
bool LocalFileSystemPosix::Write(FilePathEntry& entry, uint64_t size, const void* data, uint64_t& bytesWritten)
{
    int fd = Descriptor(entry);
    if (fd == -1)
        return false;
    size_t count = (size_t)std::min(size, kMaxTransfer);
    ssize_t result = RetryOnInterrupt([&] { return write(fd, data, count); });
    if (result >= 0)
    {
        bytesWritten = (uint64_t)result;
        return true;
    }
    bytesWritten = 0;
    entry.SetStatus(StatusFromError(errno));
    return false;
}

// Harmless on an entry that was never opened or is already closed, since the missing cell ends it
// early.
bool LocalFileSystemPosix::Close(FilePathEntry& entry)
{
    int* cell = DescriptorCell(entry);
    if (cell == nullptr)
        return true;
    int fd = *cell;
    // The cell is freed and detached before the descriptor is closed, so even a failing close
    // leaves the entry without a descriptor and a second Close does nothing.
    ZORVA_FREE(kMemFile, cell);
    entry.SetFile(nullptr);
    if (fd == -1)
        return true;
    entry.SetStatus(kFileSystemErrorNone);
    // Linux releases the descriptor even when close is interrupted; retrying could close a descriptor that
    // another thread has opened meanwhile, so EINTR counts as closed.
    if (close(fd) == 0 || errno == EINTR)
        return true;
    entry.SetStatus(StatusFromError(errno));
    return false;
}

// An offset from the end is given as a positive distance: in a file of 100 bytes, offset 10 with
// kFileSeekEnd becomes -10 and lands on byte 90. The other origins use the offset as it is.
bool LocalFileSystemPosix::Seek(FilePathEntry& entry, int64_t offset, FileSeekOrigin origin)
{
    int fd = Descriptor(entry);
    if (fd == -1)
        return false;
    int whence = origin == kFileSeekEnd ? SEEK_END : origin == kFileSeekCurrent ? SEEK_CUR : SEEK_SET;
    // Counting backwards from the end.
    off_t target = origin == kFileSeekEnd ? -(off_t)offset : (off_t)offset;
    off_t result = RetryOnInterrupt([&] { return lseek(fd, target, whence); });
    return result >= 0;
}

int64_t LocalFileSystemPosix::Position(FilePathEntry& entry)
{
    int fd = Descriptor(entry);
    if (fd == -1)
        return 0;
    return (int64_t)RetryOnInterrupt([&] { return lseek(fd, 0, SEEK_CUR); });
}

// Needs an open descriptor but resizes through the path, leaving the position where it was.
// Growing fills the new part with zeros.
bool LocalFileSystemPosix::SetLength(FilePathEntry& entry, uint64_t length)
{
    if (Descriptor(entry) == -1)
        return false;
    const char* path = entry.GetPath();
    return RetryOnInterrupt([&] { return truncate(path, (off_t)length); }) == 0;
}

uint64_t LocalFileSystemPosix::Size(FilePathEntry& entry)
{
    struct stat info;
    return StatPath(entry.GetPath(), info) ? (uint64_t)info.st_size : 0;
}

bool LocalFileSystemPosix::IsAbsolutePath(const char* path)
{
    return path != nullptr && path[0] == '/';
}

// The text is written once inside call_once and not changed here again, so the returned reference
// can be read without a lock.
const core::string& LocalFileSystemPosix::GetHomeFolder()
{
    // Any thread may resolve the first "~" path.
    std::call_once(m_HomeFolderOnce, [this] {
        const char* home = getenv("HOME");
        if (home == nullptr || home[0] == 0)
        {
            // The user database is asked only when HOME is unset or empty.
            struct passwd* user = getpwuid(getuid());
            home = user ? user->pw_dir : nullptr;
        }
        if (home)
            m_HomeFolder.assign(home);
    });
    return m_HomeFolder;
}

// Absolute paths come back unchanged, a leading "~" is replaced by the home folder ("~/save" with
// home "/home/u" gives "/home/u/save"), and the rest is joined to the virtual file system's
// current directory.
core::string LocalFileSystemPosix::ToAbsolutePath(const char* path)
{
    if (path == nullptr)
        path = "";
    if (IsAbsolutePath(path))
        return core::string(path);
    if (path[0] == '~')
    {
        core::string result(GetHomeFolder());
        result.append(path + 1);
        return result;
    }
    VirtualFileSystem* vfs = GetVirtualFileSystem();
    core::string current = vfs ? vfs->GetCurrentDirectory() : core::string();
    return AppendPathName(current, core::string(path));
}

void LocalFileSystemPosix::Bind(FilePathEntry& entry)
{
    // This class serves as both the handler and the accessor of the entry.
    entry.SetHandler(this, this);
}

// Works on a copy with backslashes turned into slashes. For "a\b/" the copy is "a/b/"; end stops
// at 3, behind the "b", slash stops at 2, and the parent is "a". A lone name such as "a" has no
// parent: the result is false and the output stays untouched.
bool LocalFileSystemPosix::GetParentPath(const char* path, core::string& parent)
{
    core::string text(path ? path : "");
    char* chars = text.data_mutable();
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (chars[i] == '\\')
            chars[i] = '/';
    }
    size_t end = text.size();
    while (end > 0 && text[end - 1] == '/')
        --end;
    size_t slash = end;
    while (slash > 0 && text[slash - 1] != '/')
        --slash;
    if (slash == 0)
        return false;
    parent.assign(text.c_str(), slash - 1);
    return true;
}

// Returns a pointer into the given path, so it lives only as long as that text. The path must not
// be null.
const char* LocalFileSystemPosix::GetLastPathComponent(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    if (slash)
        return slash + 1;
    // Backslashes count only when the path has no slash: "a/b\c" gives "b\c", while "b\c" gives
    // "c".
    const char* backslash = std::strrchr(path, '\\');
    return backslash ? backslash + 1 : path;
}

bool LocalFileSystemPosix::IsDirectory(FilePathEntry& entry)
{
    struct stat info;
    return StatPath(entry.GetPath(), info) && S_ISDIR(info.st_mode);
}

bool LocalFileSystemPosix::IsSymbolicLink(FilePathEntry& entry)
{
    struct stat info;
    return LstatPath(entry.GetPath(), info) && S_ISLNK(info.st_mode);
}

// Looks at the owner's write bit alone: 0444 is read-only, 0644 is not, whatever the group and
// others may do.
bool LocalFileSystemPosix::IsReadOnly(FilePathEntry& entry)
{
    struct stat info;
    return LstatPath(entry.GetPath(), info) && (info.st_mode & S_IWUSR) == 0;
}

DateTime LocalFileSystemPosix::GetLastModificationTime(FilePathEntry& entry)
{
    struct stat info;
    if (!StatPath(entry.GetPath(), info))
        return DateTime();
    return DateTime::FromUnixSeconds(info.st_mtime);
}

// A folder counts as locked as soon as one of its items does. A file is tested by trying to take
// an exclusive lock on it, and one that exists but cannot be opened for reading is reported as
// locked.
bool LocalFileSystemPosix::IsLocked(FilePathEntry& entry)
{
    VirtualFileSystem* vfs = GetVirtualFileSystem();
    if (vfs == nullptr)
        return false;
    core::string resolved = vfs->ToAbsolutePath(entry.GetPath());
    FilePathEntry resolvedEntry(resolved.c_str());
    if (resolvedEntry.IsExistingDirectory())
    {
        FileEnumerationList items;
        // The listing covers one level; subfolders are examined when their own entry is asked.
        vfs->Enumerate(resolved.c_str(), items, false, 0);
        for (size_t i = 0; i < items.size(); ++i)
        {
            FilePathEntry item(items[i].path);
            if (item.IsLocked())
                return true;
        }
        return false;
    }
    if (!Exists(entry))
        return false;

    // flock locks belong to the open file, not to the process, so a fresh open also notices a lock
    // that this process holds through another descriptor.
    FilePathEntry probe(entry);
    if (!Open(probe, kFileOpenRead))
    {
        // Frees the cell that the failed Open left behind.
        Close(probe);
        return true;
    }
    int fd = Descriptor(probe);
    // LOCK_NB makes the attempt fail at once instead of waiting for the holder.
    bool locked = RetryOnInterrupt([&] { return flock(fd, LOCK_EX | LOCK_NB); }) != 0;
    if (!locked)
        RetryOnInterrupt([&] { return flock(fd, LOCK_UN | LOCK_NB); });
    Close(probe);
    return locked;
}

bool LocalFileSystemPosix::SetAttributes(FilePathEntry&, uint32_t, uint32_t)
{
    return true;
}

bool LocalFileSystemPosix::CreateAsFile(FilePathEntry& entry)
{
    // Checked first, because the open below would empty an existing file through O_TRUNC.
    if (Exists(entry))
        return false;
    const char* path = entry.GetPath();
    int fd = RetryOnInterrupt([&] { return open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666); });
    if (fd == -1)
        return false;
    close(fd);
    return true;
}

// Creates one level only, so the parent must exist. A folder that is already there gives false
// with the status kFileSystemErrorAlreadyExists.
bool LocalFileSystemPosix::CreateAsDirectory(FilePathEntry& entry)
{
    bool created = mkdir(entry.GetPath(), 0755) == 0;
    entry.SetStatus(StatusFromError(created ? 0 : errno));
    return created;
}

// Without the recursive flag a folder goes only if it is empty, since rmdir refuses any other.
bool LocalFileSystemPosix::Delete(FilePathEntry& entry, bool recursive)
{
    const char* path = entry.GetPath();
    if (IsDirectory(entry))
    {
        // IsDirectory follows links, so a link to a folder gets here too. Its contents belong to
        // the target and must not be deleted with the link.
        bool isLink = IsSymbolicLink(entry);
        if (recursive && !isLink)
        {
            FileEnumerationList items;
            // Flags of 0 list hidden items as well; one left behind would make the rmdir below
            // fail.
            Enumerate(path, items, false, nullptr, 0);
            for (size_t i = 0; i < items.size(); ++i)
            {
                // Through the item's own entry, so whatever handler owns that path deletes it.
                FilePathEntry item(items[i].path);
                item.Delete(true);
            }
        }
        // rmdir does not work on a link; unlink removes the link and leaves the target folder
        // alone.
        if (isLink)
            return unlink(path) == 0;
        return rmdir(path) == 0;
    }
    return unlink(path) == 0;
}

bool LocalFileSystemPosix::ResolveRealPath(FilePathEntry& entry, FilePathEntry& resolved)
{
    // Given a null buffer, realpath allocates the result itself, so it is released with free. It
    // fails when any part of the path does not exist.
    char* real = realpath(entry.GetPath(), nullptr);
    if (real == nullptr)
        return false;
    resolved.Set(real);
    free(real);
    return true;
}

// Takes or drops an advisory flock without waiting. The lock lives as long as the descriptor, so
// unlocking also closes the entry.
bool LocalFileSystemPosix::Lock(FilePathEntry& entry, FileLockMode mode)
{
    if (mode == kFileLockUnlock)
    {
        int fd = Descriptor(entry);
        if (fd == -1)
            return false;
        if (RetryOnInterrupt([&] { return flock(fd, LOCK_UN); }) != 0)
            return false;
        return Close(entry);
    }
    if (mode != kFileLockShared && mode != kFileLockExclusive)
        return false;

    if (Descriptor(entry) == -1)
    {
        // A cell left by a failed open is dropped before opening again.
        Close(entry);
        if (!Open(entry, kFileOpenReadWrite))
        {
            Close(entry);
            return false;
        }
    }
    // Fetched again, because the Open above may have put a new cell into the entry.
    int fd = Descriptor(entry);
    int operation = (mode == kFileLockShared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    if (RetryOnInterrupt([&] { return flock(fd, operation); }) == 0)
        return true;
    // A refused lock closes the entry, even one that was open before the call.
    Close(entry);
    return false;
}

bool LocalFileSystemPosix::SetReadOnly(FilePathEntry& entry, bool readOnly)
{
    struct stat info;
    if (!LstatPath(entry.GetPath(), info))
        return false;
    mode_t permissions = info.st_mode & 07777;
    // Making read-only drops the write bit for everyone, while undoing it returns only the
    // owner's: 0664 becomes 0444 and then 0644.
    permissions = readOnly ? (permissions & ~(mode_t)0222) : (permissions | S_IWUSR);
    return chmod(entry.GetPath(), permissions) == 0;
}

// Copies the contents first and the permission bits last. When a later step fails, the destination
// stays behind with what was written so far.
bool LocalFileSystemPosix::Copy(FilePathEntry& source, FilePathEntry& destination)
{
    FileAccessor reader;
    FileAccessor writer;
    if (!reader.Open(source.GetPath(), kFileOpenRead) || !writer.Open(destination.GetPath(), kFileOpenWrite))
        return false;

    if (!CopyFileContents(reader, writer))
        return false;

    struct stat info;
    if (!StatPath(source.GetPath(), info))
    {
        source.SetStatus(StatusFromError(errno));
        return false;
    }
    // A file created by Open starts from 0666 less the umask, so without this step a 0755 source
    // would end as 0644 under a umask of 022.
    if (chmod(destination.GetPath(), info.st_mode & 07777) != 0)
    {
        destination.SetStatus(StatusFromError(errno));
        return false;
    }
    return true;
}

// rename replaces an existing destination file in one step but cannot cross file systems. That
// case ends with kFileSystemErrorCrossDevice on the source entry, which lets a caller tell it from
// other failures.
bool LocalFileSystemPosix::Move(FilePathEntry& source, FilePathEntry& destination)
{
    core::string from = ToAbsolutePath(source.GetPath());
    core::string to = ToAbsolutePath(destination.GetPath());
    bool moved = rename(from.c_str(), to.c_str()) == 0;
    source.SetStatus(StatusFromError(moved ? 0 : errno));
    return moved;
}

bool LocalFileSystemPosix::IsPresent(FilePathEntry& entry, uint32_t options)
{
    // With the lowest option bit set, the answer is false without looking at the disk.
    if (options & 1)
        return false;
    return Exists(entry);
}

// A local file is its own container, so the location is the entry's path with offset 0 and the
// full size.
bool LocalFileSystemPosix::GetFileLocation(FilePathEntry& entry, core::string& path, uint64_t& offset, uint64_t& size)
{
    if (!Exists(entry))
        return false;
    path.assign(entry.GetPath());
    offset = 0;
    // The handler bound to the entry is preferred for the size; an unbound entry is measured here.
    size = entry.GetHandler() ? entry.GetHandler()->Size(entry) : Size(entry);
    return true;
}

bool LocalFileSystemPosix::Enumerate(const char* path, FileEnumerationList& records, bool recursive,
                                     uint64_t* totalSize, uint32_t flags)
{
    core::string base(path ? path : "", kMemTempAlloc);
    // The closing slash lets item names be appended directly: "data" becomes "data/", then
    // "data/a.txt".
    if (base.empty() || base.back() != '/')
        base.push_back('/');
    return EnumerateInto(base, records, recursive, totalSize, flags);
}

// The base ends with "/"; every item's path is built in it and the base is restored afterwards.
bool LocalFileSystemPosix::EnumerateInto(core::string& base, FileEnumerationList& records, bool recursive,
                                         uint64_t* totalSize, uint32_t flags)
{
    DIR* folder = opendir(base.c_str());
    if (folder == nullptr)
        return false;

    const size_t baseLength = base.size();
    bool ok = true;
    while (struct dirent* item = readdir(folder))
    {
        const char* name = item->d_name;
        size_t nameLength = strnlen(name, 1024);
        // Skips the folder itself and its parent; with recursion, "." would lead back into the
        // same folder without end.
        if ((nameLength == 1 && name[0] == '.') || (nameLength == 2 && name[0] == '.' && name[1] == '.'))
            continue;

        // Cuts off the previous item: after "data/sub/" the base returns to its 5 characters
        // "data/" before the next name is added.
        base.resize(baseLength);
        base.append(name, nameLength);

        struct stat info;
        // Fails for a link whose target is missing. Such an item is treated as a file, listed with
        // a default time and left out of the size total.
        bool known = StatPath(base.c_str(), info);
        bool isDirectory = known && S_ISDIR(info.st_mode);
        bool isHidden = name[0] == '.';

        // Hidden and visible items have separate flags, so a folder ".git" is still listed when
        // only kEnumerateSkipDirectories is set. A skipped folder is not entered either, because
        // continue also passes over the recursion below.
        if (flags != 0)
        {
            if (isHidden && isDirectory && (flags & kEnumerateSkipHiddenDirectories))
                continue;
            if (isHidden && !isDirectory && (flags & kEnumerateSkipHiddenFiles))
                continue;
            if (!isHidden && isDirectory && (flags & kEnumerateSkipDirectories))
                continue;
            if (!isHidden && !isDirectory && (flags & kEnumerateSkipFiles))
                continue;
            if ((flags & kEnumerateSkipClutter) && IsClutterName(name, nameLength))
                continue;
            if ((flags & kEnumerateSkipTemporaryFiles) && !isDirectory && IsTemporaryFileName(name, nameLength))
                continue;
        }

        // In this mode records stays untouched and only file sizes are added up. Folders fall
        // through so that the recursion can still reach the files inside.
        if (flags & kEnumerateSizeOnly)
        {
            if (!isDirectory)
            {
                if (totalSize && known)
                    *totalSize += (uint64_t)info.st_size;
                continue;
            }
        }
        else
        {
            struct stat linkInfo;
            // Needs its own lstat, since the stat above has already followed the link.
            bool isLink = LstatPath(base.c_str(), linkInfo) && S_ISLNK(linkInfo.st_mode);
            DateTime modified = known ? DateTime::FromUnixSeconds(info.st_mtime) : DateTime();
            // A path that does not fit a record ends the listing: a cut path would name another item.
            if (!records.Add(base.c_str(), base.size(), modified, isDirectory, isLink, isHidden))
            {
                ok = false;
                break;
            }
        }

        if (isDirectory && recursive)
        {
            base.push_back('/');
            // A subfolder that cannot be opened ends the whole listing with false; records added
            // before that remain in the list.
            if (!EnumerateInto(base, records, recursive, totalSize, flags))
            {
                ok = false;
                break;
            }
        }
    }
    base.resize(baseLength);
    closedir(folder);
    return ok;
}

// A null time pointer sets both the access and the modification time to now. A missing file is not
// created; the call fails.
bool LocalFileSystemPosix::Touch(FilePathEntry& entry)
{
    return utimes(entry.GetPath(), nullptr) == 0;
}

// Follows links, so a link with a missing target does not exist by this test.
bool LocalFileSystemPosix::Exists(FilePathEntry& entry)
{
    return access(entry.GetPath(), F_OK) == 0;
}

// This platform has no application bundle of its own; the iPhone flavour answers from the host's.
core::string LocalFileSystemPosix::GetApplicationPath()
{
    return core::string();
}

// Calls the virtual GetApplicationPath, so a derived class that overrides it also moves the
// contents, data and managed folders.
core::string LocalFileSystemPosix::GetApplicationContentsPath()
{
    return DeleteLastPathNameComponent(GetApplicationPath());
}

core::string LocalFileSystemPosix::GetManagedPath()
{
    return AppendPathName(GetDataPath(), core::string("Managed"));
}

core::string LocalFileSystemPosix::GetDataPath()
{
    return AppendPathName(GetApplicationContentsPath(), core::string("Data"));
}

// Creates the folder on each request if needed; without a home folder the result is empty and
// nothing is created.
core::string LocalFileSystemPosix::GetTemporaryCachePath()
{
    core::string folder = GetUserAppDataPath();
    if (folder.empty())
        return folder;
    core::string caches = AppendPathName(folder, core::string("Caches"));
    CreateDirectory(caches);
    return caches;
}

core::string LocalFileSystemPosix::GetUserAppDataPath()
{
    return GetUserConfigFolder();
}

// Reads HOME afresh on every call and has no fallback to the user database, unlike GetHomeFolder.
core::string LocalFileSystemPosix::GetUserConfigFolder()
{
    const char* home = getenv("HOME");
    if (home == nullptr || home[0] == 0)
        return core::string();
    core::string folder = AppendPathName(core::string(home), core::string(".config/zorva3d"));
    struct stat info;
    if (!StatPath(folder.c_str(), info) || !S_ISDIR(info.st_mode))
    {
        PrintConsole("Creating user config folder: %s\n", folder.c_str());
        // Mode 0700 keeps the folder private to the user.
        mkdir(folder.c_str(), 0700);
    }
    return folder;
}

bool LocalFileSystemPosix::GetAvailableDiskSpace(const char* path, uint64_t& bytes)
{
    struct statvfs info;
    if (statvfs(path, &info) != 0)
    {
        PrintConsole("statvfs failed with errno=%d; path was %s\n", errno, path);
        return false;
    }
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize: 1000 blocks of 4096
    // bytes give 4096000. Both are widened first so that the product does not overflow 32 bits.
    bytes = (uint64_t)info.f_frsize * (uint64_t)info.f_bavail;
    return true;
}
