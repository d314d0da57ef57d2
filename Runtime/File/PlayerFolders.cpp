/*
 * Builds the player's folder paths: the data folders are joined from the contents path without a
 * check that they exist, the writable ones go through one helper that creates them.
 */
#include "Runtime/File/PlayerFolders.h"

#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"

namespace
{
core::string ExistingOrCreated(const char* folder)
{
    core::string path(folder);
    // Tested from left to right, so an empty host path returns before any directory call.
    if (path.empty() || IsDirectoryCreated(path) || CreateDirectoryRecursive(path))
        return path;
    return core::string();
}
} // namespace

core::string GetDataFolder()
{
    return AppendPathName(GetApplicationContentsPath(), core::string("Data"));
}

core::string GetStreamingAssetsFolder()
{
    return AppendPathName(GetDataFolder(), core::string("Raw"));
}

core::string GetPersistentDataFolder()
{
    return ExistingOrCreated(GetDocumentsDirectory());
}

core::string GetTemporaryCacheFolder()
{
    return ExistingOrCreated(GetCachesDirectory());
}

const char* GetSharedFolderName()
{
    return "Shared";
}
