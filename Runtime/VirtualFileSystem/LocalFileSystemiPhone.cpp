/*
 * Turns the two backup attribute bits into one extended attribute on the file itself, and answers
 * folder queries from the host's folder functions. SetAttributes decides whether the mark is set,
 * removed or left alone and hands the disk work to SetExcludedFromBackup, which other code can
 * also call directly. The class adds no state of its own.
 */
#include "Runtime/VirtualFileSystem/LocalFileSystemiPhone.h"

#include "Runtime/VirtualFileSystem/FilePathEntry.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"

#include <cerrno>
#include <sys/xattr.h>

namespace
{
// Linux keeps extended attributes of unprivileged programs in the "user." namespace.
const char kBackupExclusionAttribute[] = "user.com.apple.MobileBackup";
} // namespace

bool SetExcludedFromBackup(const char* path, bool excluded)
{
    int result;
    if (excluded)
    {
        const char value = 1;
        // Flags of 0 create the attribute or replace an existing one, so marking a path twice
        // succeeds.
        result = setxattr(path, kBackupExclusionAttribute, &value, 1, 0);
    }
    else
    {
        result = removexattr(path, kBackupExclusionAttribute);
    }
    // A file system without user attributes has no backups to exclude from.
    return result == 0 || errno == ENOTSUP;
}

bool LocalFileSystemiPhone::SetAttributes(FilePathEntry& entry, uint32_t mask, uint32_t value)
{
    const uint32_t markBits = kFileAttributeExcludeFromBackup | kFileAttributeBackupMark;
    // Other attribute bits are accepted without touching the disk.
    if ((mask & markBits) == 0)
        return true;
    if (value & markBits)
        return SetExcludedFromBackup(entry.GetPath(), true);
    if (mask & kFileAttributeBackupMark)
        return SetExcludedFromBackup(entry.GetPath(), false);
    return true;
}

core::string LocalFileSystemiPhone::GetApplicationPath()
{
    const char* bundle = GetApplicationBundlePath();
    // A null bundle path becomes an empty string.
    return core::string(bundle ? bundle : "");
}

core::string LocalFileSystemiPhone::GetApplicationContentsPath()
{
    return GetApplicationPath();
}

core::string LocalFileSystemiPhone::GetTemporaryCachePath()
{
    return core::string(GetCachesDirectory());
}

core::string LocalFileSystemiPhone::GetUserAppDataPath()
{
    return core::string(GetLibraryDirectory());
}
