#pragma once
// The one process-wide virtual file system: it maps each path to the handler that owns it. Mounted
// handlers are asked newest first; a path no mounted handler claims goes to the root handler, the local
// file system until the player-data archive is installed, then a chain of that archive and the local
// files. Any thread may use it; the mounted list is guarded by a reader/writer lock, each handler guards
// its own state.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class FileEnumerationList;
class FileSystemHandler;
class HandlerChain;
class LocalFileSystemHandler;
class MemoryFileSystem;

// The archive module makes the handler that reads the player-data archive; until it registers, installing
// the archive fails.
struct PlayerDataArchiveFactory
{
    // A handler that owns the paths under the data folder, allocated under the label.
    FileSystemHandler* (*create)(MemLabelId label, const char* dataFolder);
    // Mounts the archive file into that handler.
    bool (*mount)(FileSystemHandler* handler, const char* archivePath);
    void (*destroy)(FileSystemHandler* handler, MemLabelId label);
};
void SetPlayerDataArchiveFactory(const PlayerDataArchiveFactory* factory);

class VirtualFileSystem
{
public:
    explicit VirtualFileSystem(MemLabelId label);
    VirtualFileSystem(const VirtualFileSystem&) = delete;
    VirtualFileSystem& operator=(const VirtualFileSystem&) = delete;
    ~VirtualFileSystem();

    // The owning handler; never null.
    FileSystemHandler* FindHandler(const char* path);

    // The system does not own mounted handlers; their owners keep them alive while mounted.
    bool Mount(FileSystemHandler* handler);
    bool Unmount(FileSystemHandler* handler);

    bool InstallPlayerDataArchive(const char* dataFolder, const char* archivePath);

    // Mounts the memory file system while it has users.
    MemoryFileSystem* AcquireMemoryFileSystem();
    void ReleaseMemoryFileSystem();

    core::string ToAbsolutePath(const char* path);
    bool IsAbsolutePath(const char* path);

    // Returns the previous current directory. The path is not converted; a path that does not fit the
    // buffer is refused with an error, the current directory is left as it was and *changed (when
    // given) tells the caller.
    core::string SetCurrentDirectory(const char* path, bool* changed = nullptr);
    core::string GetCurrentDirectory();

    bool Delete(const char* path, bool recursive);
    bool Enumerate(const char* path, FileEnumerationList& records, bool recursive, uint32_t flags);

    LocalFileSystemHandler* GetLocalFileSystem() { return m_LocalFileSystem; }
    FileSystemHandler* GetRootHandler() { return m_RootHandler; }
    core::string GetApplicationPath();
    core::string GetApplicationContentsPath();
    core::string GetLastErrorText();
    bool GetAvailableDiskSpace(const char* path, uint64_t& bytes);

private:
    MemLabelId m_Label;
    FileSystemHandler* m_RootHandler;
    LocalFileSystemHandler* m_LocalFileSystem;
    FileSystemHandler* m_PlayerDataArchive;
    // The factory that made the archive handler ends it.
    const PlayerDataArchiveFactory* m_PlayerDataArchiveFactory;
    HandlerChain* m_PlayerDataChain;
    MemoryFileSystem* m_MemoryFileSystem;
    dynamic_array<FileSystemHandler*> m_Mounted;
    ReadWriteLock m_Lock;
    Mutex m_Mutex;
    uint32_t m_MemoryFileSystemUsers;
};

// Null before CreateVirtualFileSystem and after DestroyVirtualFileSystem.
VirtualFileSystem* GetVirtualFileSystem();
void CreateVirtualFileSystem();
void DestroyVirtualFileSystem();
