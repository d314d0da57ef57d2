/*
 * Supplies the answers a file system handler gives for optional operations it does not override.
 * Most go through one helper that marks the entry NotSupported, which lets a caller tell a missing
 * operation from one that was tried and failed.
 */
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

#include "Runtime/VirtualFileSystem/FilePathEntry.h"

static bool NotSupported(FilePathEntry& entry)
{
    entry.SetStatus(kFileSystemErrorNotSupported);
    return false;
}

bool FileSystemHandler::GetParentPath(const char*, core::string&)
{
    return false;
}

const char* FileSystemHandler::GetLastPathComponent(const char*)
{
    return nullptr;
}

bool FileSystemHandler::HasMarkAttribute(FilePathEntry& entry)
{
    return NotSupported(entry);
}

bool FileSystemHandler::IsSymbolicLink(FilePathEntry& entry)
{
    return NotSupported(entry);
}

bool FileSystemHandler::IsReadOnly(FilePathEntry& entry)
{
    return NotSupported(entry);
}

// The helper's false has no place in this return type, so the empty time stands for it and the
// status carries the reason.
DateTime FileSystemHandler::GetLastModificationTime(FilePathEntry& entry)
{
    NotSupported(entry);
    return DateTime();
}

bool FileSystemHandler::IsLocked(FilePathEntry& entry)
{
    return NotSupported(entry);
}

// The entry is not touched here, so a status set by an earlier call stays in place.
bool FileSystemHandler::SetAttributes(FilePathEntry&, uint32_t, uint32_t)
{
    return false;
}

bool FileSystemHandler::CreateAsFile(FilePathEntry&)
{
    return false;
}

bool FileSystemHandler::DeleteRecursively(FilePathEntry& entry)
{
    Delete(entry, true);
    return true;
}

bool FileSystemHandler::ResolveRealPath(FilePathEntry& entry, FilePathEntry&)
{
    return NotSupported(entry);
}

bool FileSystemHandler::Lock(FilePathEntry& entry, FileLockMode)
{
    return NotSupported(entry);
}

bool FileSystemHandler::SetReadOnly(FilePathEntry& entry, bool)
{
    return NotSupported(entry);
}

bool FileSystemHandler::Copy(FilePathEntry& source, FilePathEntry&)
{
    return NotSupported(source);
}

// The status goes on the source, where MoveFileOrDirectory reads it: NotSupported makes it carry
// on with copy and delete instead of giving up.
bool FileSystemHandler::Move(FilePathEntry& source, FilePathEntry&)
{
    return NotSupported(source);
}

bool FileSystemHandler::IsPresent(FilePathEntry& entry, uint32_t)
{
    return NotSupported(entry);
}

bool FileSystemHandler::Touch(FilePathEntry& entry)
{
    return NotSupported(entry);
}

bool FileSystemHandler::IsLocal()
{
    return false;
}
