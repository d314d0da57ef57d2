#pragma once
// The local file system the engine creates: POSIX files with the host's application folders and the
// backup-exclusion mark.

#include "Runtime/VirtualFileSystem/LocalFileSystemPosix.h"

class LocalFileSystemiPhone : public LocalFileSystemPosix
{
public:
    bool SetAttributes(FilePathEntry& entry, uint32_t mask, uint32_t value) override;

    core::string GetApplicationPath() override;
    core::string GetApplicationContentsPath() override;
    core::string GetTemporaryCachePath() override;
    core::string GetUserAppDataPath() override;
};

// Sets or removes the mark that keeps a file or folder out of device backups: a user extended attribute.
// Succeeds without doing anything where the file system keeps no user attributes.
bool SetExcludedFromBackup(const char* path, bool excluded);
