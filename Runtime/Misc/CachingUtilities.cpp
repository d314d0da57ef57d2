#include "Runtime/Misc/CachingUtilities.h"

#include <atomic>
#include <ctime>
#include <mutex>

#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/FilePathEntry.h"
#include "Runtime/VirtualFileSystem/FileTransfer.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

namespace
{
const char kSourceFile[] = "./Runtime/Misc/CachingUtilities";

std::atomic<int64_t (*)()> s_TimeSource{nullptr};

std::mutex& CacheDirectoryMutex()
{
    static std::mutex mutex;
    return mutex;
}

FilePathEntry ResolvedEntry(const core::string& path)
{
    return FilePathEntry(GetFileSystemResolvedPath(path).c_str());
}
} // namespace

core::string CreateCacheDirectory(const core::string& path)
{
    if (IsDirectoryCreated(path))
        return path;
    std::lock_guard<std::mutex> lock(CacheDirectoryMutex());
    if (!CreateDirectoryRecursive(path))
        return core::string();
    return path;
}

bool MoveCacheFile(const core::string& source, const core::string& destination)
{
    FilePathEntry to = ResolvedEntry(destination);
    if (to.Exists())
    {
        DebugStringToFilePrintf(kSourceFile, __LINE__, kLogModeError,
                                "Unable to move cache file '%s' to '%s': destination exists", source.c_str(),
                                destination.c_str());
        return false;
    }
    FilePathEntry from = ResolvedEntry(source);
    if (!MoveFileOrDirectory(from, to, kFileTransferNone))
    {
        DebugStringToFilePrintf(kSourceFile, __LINE__, kLogModeError,
                                "Unable to move cache file '%s' to '%s': error code - %d", source.c_str(),
                                destination.c_str(), static_cast<int>(from.GetStatus()));
        return false;
    }
    to.SetAttributes(kFileAttributeExcludeFromBackup, 0);
    return true;
}

int64_t GetCurrentTimeSeconds()
{
    if (int64_t (*source)() = s_TimeSource.load(std::memory_order_acquire))
        return source();
    return static_cast<int64_t>(time(nullptr));
}

void SetCurrentTimeSecondsSource(int64_t (*source)())
{
    s_TimeSource.store(source, std::memory_order_release);
}
