#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/FilePathEntry.h"
#include "Runtime/VirtualFileSystem/HandlerChain.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemiPhone.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"

#include <cstring>

namespace
{
VirtualFileSystem* s_VirtualFileSystem = nullptr;
const PlayerDataArchiveFactory* s_PlayerDataArchiveFactory = nullptr;

// Written during start-up, before other threads use the file system.
char s_CurrentDirectory[kFilePathBufferSize];

struct ReadLock
{
    explicit ReadLock(ReadWriteLock& lock) : m_Lock(lock) { m_Lock.ReadLock(); }
    ~ReadLock() { m_Lock.ReadUnlock(); }
    ReadWriteLock& m_Lock;
};

struct WriteLock
{
    explicit WriteLock(ReadWriteLock& lock) : m_Lock(lock) { m_Lock.WriteLock(); }
    ~WriteLock() { m_Lock.WriteUnlock(); }
    ReadWriteLock& m_Lock;
};
} // namespace

void SetPlayerDataArchiveFactory(const PlayerDataArchiveFactory* factory)
{
    s_PlayerDataArchiveFactory = factory;
}

VirtualFileSystem* GetVirtualFileSystem()
{
    return s_VirtualFileSystem;
}

void CreateVirtualFileSystem()
{
    if (s_VirtualFileSystem == nullptr)
        s_VirtualFileSystem = ZORVA_NEW(VirtualFileSystem, kMemFile)(kMemFile);
}

void DestroyVirtualFileSystem()
{
    ZORVA_DELETE(s_VirtualFileSystem, kMemFile);
    s_VirtualFileSystem = nullptr;
}

VirtualFileSystem::VirtualFileSystem(MemLabelId label)
    : m_Label(label), m_PlayerDataArchive(nullptr), m_PlayerDataArchiveFactory(nullptr), m_PlayerDataChain(nullptr),
      m_Mounted(label), m_MemoryFileSystemUsers(0)
{
    LocalFileSystemiPhone* local = ZORVA_NEW(LocalFileSystemiPhone, label)();
    m_LocalFileSystem = local;
    m_RootHandler = local;
    m_MemoryFileSystem = ZORVA_NEW(MemoryFileSystem, label)("mem:/");
}

VirtualFileSystem::~VirtualFileSystem()
{
    ZORVA_DELETE(m_MemoryFileSystem, m_Label);
    if (m_PlayerDataArchive)
        m_PlayerDataArchiveFactory->destroy(m_PlayerDataArchive, m_Label);
    ZORVA_DELETE(m_LocalFileSystem, m_Label);
    ZORVA_DELETE(m_PlayerDataChain, m_Label);
}

FileSystemHandler* VirtualFileSystem::FindHandler(const char* path)
{
    ReadLock lock(m_Lock);
    for (size_t i = m_Mounted.size(); i-- > 0;)
    {
        if (m_Mounted[i]->IsHandled(path))
            return m_Mounted[i];
    }
    return m_RootHandler;
}

bool VirtualFileSystem::Mount(FileSystemHandler* handler)
{
    if (handler == nullptr)
        return false;
    WriteLock lock(m_Lock);
    for (size_t i = 0; i < m_Mounted.size(); ++i)
    {
        if (m_Mounted[i] == handler)
            return false;
    }
    m_Mounted.push_back(handler);
    return true;
}

bool VirtualFileSystem::Unmount(FileSystemHandler* handler)
{
    WriteLock lock(m_Lock);
    for (size_t i = 0; i < m_Mounted.size(); ++i)
    {
        if (m_Mounted[i] == handler)
        {
            // Its owner frees a handler once it is unmounted; files still open on it would then reach
            // freed memory.
            if (const uint32_t open = handler->GetOpenFileCount())
            {
                ErrorStringMsg("The file system handler '%s' cannot be unmounted: %u of its files are still open.",
                               handler->GetName(), open);
                return false;
            }
            m_Mounted.erase(m_Mounted.begin() + i);
            return true;
        }
    }
    return false;
}

bool VirtualFileSystem::InstallPlayerDataArchive(const char* dataFolder, const char* archivePath)
{
    FilePathEntry archive(archivePath);
    if (!archive.IsBound() || !archive.Exists())
        return false;

    PrintConsole("Loading player data from %s\n", archivePath);
    {
        WriteLock lock(m_Lock);
        if (m_PlayerDataArchive == nullptr && s_PlayerDataArchiveFactory != nullptr)
        {
            m_PlayerDataArchiveFactory = s_PlayerDataArchiveFactory;
            m_PlayerDataArchive = m_PlayerDataArchiveFactory->create(m_Label, dataFolder);
            m_PlayerDataChain = ZORVA_NEW(HandlerChain, m_Label)();
            m_PlayerDataChain->AddHandler(m_LocalFileSystem);
            m_PlayerDataChain->AddHandler(m_PlayerDataArchive);
            m_RootHandler = m_PlayerDataChain;
        }
    }

    if (m_PlayerDataArchive == nullptr || !m_PlayerDataArchiveFactory->mount(m_PlayerDataArchive, archivePath))
    {
        PrintConsole("Failed to install Player data archive: %s!\n", archivePath);
        return false;
    }
    return true;
}

MemoryFileSystem* VirtualFileSystem::AcquireMemoryFileSystem()
{
    Mutex::AutoLock lock(m_Mutex);
    if (m_MemoryFileSystemUsers++ == 0)
        Mount(m_MemoryFileSystem);
    return m_MemoryFileSystem;
}

void VirtualFileSystem::ReleaseMemoryFileSystem()
{
    Mutex::AutoLock lock(m_Mutex);
    if (m_MemoryFileSystemUsers == 0)
        return;
    if (--m_MemoryFileSystemUsers == 0)
        Unmount(m_MemoryFileSystem);
}

core::string VirtualFileSystem::ToAbsolutePath(const char* path)
{
    {
        ReadLock lock(m_Lock);
        for (size_t i = m_Mounted.size(); i-- > 0;)
        {
            FileSystemHandler* handler = m_Mounted[i];
            if (handler->IsAbsolutePath(path))
                return core::string(path);
            if (handler->IsLocal())
                return handler->ToAbsolutePath(path);
        }
    }
    return m_LocalFileSystem->ToAbsolutePath(path);
}

bool VirtualFileSystem::IsAbsolutePath(const char* path)
{
    {
        ReadLock lock(m_Lock);
        for (size_t i = m_Mounted.size(); i-- > 0;)
        {
            if (m_Mounted[i]->IsAbsolutePath(path))
                return true;
        }
    }
    return m_LocalFileSystem->IsAbsolutePath(path);
}

core::string VirtualFileSystem::SetCurrentDirectory(const char* path, bool* changed)
{
    core::string previous(s_CurrentDirectory);
    if (path == nullptr)
        path = "";
    size_t length = std::strlen(path);
    // A cut folder would make every relative path land somewhere else.
    const bool fits = length <= kFilePathMaxLength;
    if (fits)
        std::memcpy(s_CurrentDirectory, path, length + 1);
    else
        ErrorStringMsg("The current directory stays '%s': the new path is %zu characters long, more than %d.",
                       s_CurrentDirectory, length, (int)kFilePathMaxLength);
    if (changed != nullptr)
        *changed = fits;
    return previous;
}

core::string VirtualFileSystem::GetCurrentDirectory()
{
    return core::string(s_CurrentDirectory);
}

bool VirtualFileSystem::Delete(const char* path, bool recursive)
{
    FilePathEntry entry(path);
    return entry.IsBound() && entry.GetHandler()->Delete(entry, recursive);
}

bool VirtualFileSystem::Enumerate(const char* path, FileEnumerationList& records, bool recursive, uint32_t flags)
{
    return FindHandler(path)->Enumerate(path, records, recursive, nullptr, flags);
}

core::string VirtualFileSystem::GetApplicationPath()
{
    return m_LocalFileSystem->GetApplicationPath();
}

core::string VirtualFileSystem::GetApplicationContentsPath()
{
    return m_LocalFileSystem->GetApplicationContentsPath();
}

core::string VirtualFileSystem::GetLastErrorText()
{
    return m_LocalFileSystem->GetLastErrorText();
}

bool VirtualFileSystem::GetAvailableDiskSpace(const char* path, uint64_t& bytes)
{
    return m_LocalFileSystem->GetAvailableDiskSpace(path, bytes);
}
