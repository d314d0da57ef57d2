/*
 * Copies and moves files and folder trees between entries that may belong to different handlers. A
 * move first tries the handler's own Move; if that is not possible it may set the destination
 * aside as a backup, then copies, deletes the source and undoes its steps when one fails. Folder
 * copies recurse item by item, and single files go through the handler's Copy or through a pair of
 * FileAccessors. Statuses on the entries steer the fallback, so the order in which they are set
 * and read matters.
 */
#include "Runtime/VirtualFileSystem/FileTransfer.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileEnumeration.h"
#include "Runtime/VirtualFileSystem/FilePathEntry.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

#include <algorithm>

namespace
{
// Messages about data left behind name the virtual file system as their source.
const char kSourceFile[] = "Runtime/VirtualFileSystem/VirtualFileSystem";
const uint64_t kCopyBufferSize = 65536;

// Two unbound entries also compare equal, since both pointers are null; callers therefore still
// check IsBound before using the handler.
bool SameOwner(const FilePathEntry& a, const FilePathEntry& b)
{
    return a.GetHandler() == b.GetHandler() && a.GetAccessor() == b.GetAccessor();
}

// Calls the handler's Delete directly because its result decides whether cleanup or rollback
// worked. An unbound entry counts as a failure.
bool DeleteRecursively(FilePathEntry& entry)
{
    return entry.IsBound() && entry.GetHandler()->Delete(entry, true);
}

void ReportCleanupFailure(const FilePathEntry& source, const FilePathEntry& destination)
{
    DebugStringToFilePrintf(kSourceFile, __LINE__, kLogModeError,
                            "Unable to cleanup copied data after failed file move operation from '%s' to '%s'.",
                            source.GetPath(), destination.GetPath());
}

// Also used when a source folder cannot be restored after a failed delete; the path reported is
// then the destination, which holds the copied data.
void ReportRollbackFailure(const FilePathEntry& source, const FilePathEntry& destination, const char* backup)
{
    DebugStringToFilePrintf(
        kSourceFile, __LINE__, kLogModeError | kLogModeFatal,
        "Error while rolling data back after failed file move operation from '%s' to '%s'. Backup is located at '%s'",
        source.GetPath(), destination.GetPath(), backup);
}

bool CopyFile(FilePathEntry& source, FilePathEntry& destination)
{
    FileAccessor reader;
    FileAccessor writer;
    if (!reader.Open(source, kFileOpenRead) || !writer.Open(destination, kFileOpenWrite))
        return false;

    // An empty source leaves an empty destination.
    if (reader.Size() == 0)
        return true;
    bool copied = CopyFileContents(reader, writer);
    // Close stands first so that it runs even after a failed copy, and a failing Close makes the
    // whole copy fail.
    return writer.Close() && copied;
}
} // namespace

bool CopyFileContents(FileAccessor& source, FileAccessor& destination)
{
    uint64_t size = source.Size();
    if (size == 0)
        return true;
    // A small file gets a buffer of just its size. A file of 150000 bytes uses 65536 and is copied
    // in at least three rounds, for instance 65536, 65536 and 18928 bytes.
    uint64_t bufferSize = std::min(size, kCopyBufferSize);
    void* buffer = ZORVA_MALLOC(kMemFile, (size_t)bufferSize);
    uint64_t total = 0;
    bool ok = true;
    while (ok && total < size)
    {
        uint64_t read = 0, written = 0;
        // A read that succeeds with nothing before the size is reached (a file that shrank while being
        // copied) would otherwise repeat forever.
        ok = source.Read(bufferSize, buffer, read) && read != 0 && destination.Write(read, buffer, written) &&
             written == read;
        // The size was taken once before the loop, so it is the bytes written that end it. A short
        // write has already cleared ok.
        total += written;
    }
    ZORVA_FREE(kMemFile, buffer);
    return ok;
}

bool CopyFileOrDirectory(FilePathEntry& source, FilePathEntry& destination, uint32_t options)
{
    if (!source.IsBound() || !destination.IsBound())
        return false;
    if (options & kFileTransferReplaceDestination)
        DeleteRecursively(destination);

    if (source.GetHandler()->IsDirectory(source))
    {
        FileEnumerationList items;
        // A listing that fails would otherwise pass for an empty folder.
        if (!source.GetHandler()->Enumerate(source.GetPath(), items, false, nullptr, 0))
            return false;
        // The answer is not checked, so the items are still copied when the folder is already
        // there, and they join what it holds.
        destination.GetHandler()->CreateAsDirectory(destination);
        for (size_t i = 0; i < items.size(); ++i)
        {
            // Each item is bound afresh from its path, so an item may have another handler than
            // its folder. Item "a/f.txt" copied to folder "b" becomes "b/f.txt"; a joined path
            // that is too long leaves the entry unbound, and the recursive call then returns
            // false.
            FilePathEntry from(items[i].path);
            core::string toPath(destination.GetPath(), kMemTempAlloc);
            toPath.append("/");
            toPath.append(from.GetFileName());
            FilePathEntry to(toPath.c_str());
            if (!CopyFileOrDirectory(from, to, options))
                return false;
        }
        return true;
    }

    // Tested for files only, so an existing folder is still entered and its missing files are
    // filled in.
    if ((options & kFileTransferKeepExistingDestination) && destination.Exists())
        return true;
    if (SameOwner(source, destination))
        return source.GetHandler()->Copy(source, destination);
    return CopyFile(source, destination);
}

bool MoveFileOrDirectory(FilePathEntry& source, FilePathEntry& destination, uint32_t options)
{
    if (SameOwner(source, destination))
    {
        if (source.IsBound() && source.GetHandler()->Move(source, destination))
            return true;
        // Only these two statuses mean that the handler cannot do the move itself. Any other
        // failure, such as NotFound, would hit a copy as well and ends the move here.
        if (source.GetStatus() != kFileSystemErrorNotSupported && source.GetStatus() != kFileSystemErrorCrossDevice)
            return false;
    }
    else
    {
        // Gives the caller a reason if the copy below fails without setting another status.
        source.SetStatus(kFileSystemErrorCrossDevice);
    }

    FilePathEntry backup;
    bool backedUp = false;
    // The mask looks at the replace and backup bits together: options 2 or 6 make a backup, while
    // 3 does not, because replacing takes precedence.
    if ((options & 3) == kFileTransferBackupDestination && destination.IsBound() && destination.Exists())
    {
        core::string backupPath = AppendPathNameExtension(core::string(destination.GetPath()), core::string("bak"));
        backup.Set(backupPath.c_str());
        // The backup is made with the handler's own Move, which needs both entries under one
        // owner. A backup path that is too long is unbound and so is refused here too.
        if (!SameOwner(backup, destination))
        {
            destination.SetStatus(kFileSystemErrorCrossDevice);
            return false;
        }
        if (!destination.GetHandler()->Move(destination, backup))
            return false;
        // Mask 11 selects bits 1, 2 and 8, and value 3 has only 1 and 2 set, so bit 8 is passed as
        // off and the mark bit 4 is not selected.
        backup.GetHandler()->SetAttributes(backup, 11, 3);
        backedUp = true;
    }

    if (MoveFileOrDirectoryByCopy(source, destination, options))
    {
        // The data has arrived by now, so a backup that cannot be deleted is only logged and the
        // move still succeeds.
        if (backedUp && !DeleteRecursively(backup))
            DebugStringToFilePrintf(kSourceFile, __LINE__, kLogModeError,
                                    "Unable to delete backup after file move operation from '%s' to '%s'.",
                                    source.GetPath(), destination.GetPath());
        return true;
    }

    if (backedUp)
    {
        // A restored backup still means that the move failed, hence false.
        if (SameOwner(backup, destination) && backup.GetHandler()->Move(backup, destination))
            return false;
        if (!SameOwner(backup, destination))
            backup.SetStatus(kFileSystemErrorCrossDevice);
        ReportRollbackFailure(source, destination, backup.GetPath());
    }
    return false;
}

bool MoveFileOrDirectoryByCopy(FilePathEntry& source, FilePathEntry& destination, uint32_t options)
{
    if (!CopyFileOrDirectory(source, destination, options))
    {
        if (!DeleteRecursively(destination))
            ReportCleanupFailure(source, destination);
        return false;
    }

    if (!source.IsBound() || !source.GetHandler()->IsDirectory(source))
    {
        if (source.IsBound() && source.GetHandler()->Delete(source, false))
            return true;
        // The source file could not be deleted, so the new copy is removed to avoid leaving the
        // file in both places.
        if (destination.IsBound() && destination.GetHandler()->Delete(destination, false))
            return false;
        ReportCleanupFailure(source, destination);
        return false;
    }

    // A folder is first moved aside, so that a failing delete does not leave it half there under its name.
    core::string temporaryPath = AppendPathNameExtension(core::string(source.GetPath()), core::string("tmp"));
    FilePathEntry temporary(temporaryPath.c_str());
    if (SameOwner(temporary, source))
    {
        if (!source.GetHandler()->Move(source, temporary))
        {
            FileSystemError status = source.GetStatus();
            if (status != kFileSystemErrorCrossDevice && status != kFileSystemErrorNotSupported)
            {
                if (!DeleteRecursively(destination))
                    ReportCleanupFailure(source, destination);
                return false;
            }
            // The handler cannot rename the folder, so it is deleted where it stands. The
            // assignment binds temporary to the source path again.
            temporary = source;
        }
    }
    else
    {
        source.SetStatus(kFileSystemErrorCrossDevice);
        temporary = source;
    }

    if (DeleteRecursively(temporary))
        return true;

    // The delete ran on temporary, so its reason is carried over to the source, where callers look
    // for it.
    source.SetStatus(temporary.GetStatus());
    // Puts back what the delete removed. With KeepExistingDestination, files that survived are
    // skipped: if one of three is gone from the source path, only that one is copied back.
    if (!CopyFileOrDirectory(destination, source, kFileTransferKeepExistingDestination))
        ReportRollbackFailure(source, destination, destination.GetPath());
    return false;
}
