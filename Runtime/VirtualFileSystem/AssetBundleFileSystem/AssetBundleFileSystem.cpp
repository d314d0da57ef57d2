#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/AssetBundleFileSystem.h"

#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/FilePathEntry.h"
#include "Runtime/VirtualFileSystem/LocalFileSystem.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <cstring>

const char kAssetBundleArchivePrefix[] = "archive:/";

namespace
{
const size_t kPrefixLength = sizeof(kAssetBundleArchivePrefix) - 1;
AssetBundleFileSystem* s_AssetBundleFileSystem = nullptr;

void DestroyAssetBundleFileSystem(void*)
{
    if (s_AssetBundleFileSystem != nullptr)
        ZORVA_DELETE(s_AssetBundleFileSystem, kMemFile);
    s_AssetBundleFileSystem = nullptr;
}

RuntimeInitCallbackRegistration s_AssetBundleFileSystemCleanup(nullptr, DestroyAssetBundleFileSystem, 0);
} // namespace

AssetBundleFileSystem* GetAssetBundleFileSystem()
{
    // Bundles load on the loading thread as well as on the main thread.
    static Mutex creation;
    Mutex::AutoLock lock(creation);
    if (s_AssetBundleFileSystem == nullptr)
        s_AssetBundleFileSystem = ZORVA_NEW(AssetBundleFileSystem, kMemFile)(kMemFile);
    return s_AssetBundleFileSystem;
}

AssetBundleFileSystem::AssetBundleFileSystem(MemLabelId label) : m_Inner(nullptr), m_Mounted(false), m_Label(label)
{
}

AssetBundleFileSystem::~AssetBundleFileSystem()
{
    if (m_Mounted && GetVirtualFileSystem() != nullptr)
        GetVirtualFileSystem()->Unmount(this);
    if (m_Inner != nullptr)
        ZORVA_DELETE(m_Inner, m_Label);
}

bool AssetBundleFileSystem::AddArchive(ArchiveStorageReader* reader)
{
    Mutex::AutoLock lock(m_Mutex);
    if (!m_Mounted && GetVirtualFileSystem() != nullptr)
        m_Mounted = GetVirtualFileSystem()->Mount(this);
    if (m_Inner == nullptr)
        m_Inner = ZORVA_NEW(ArchiveFileSystem, m_Label)(m_Label, kAssetBundleArchivePrefix);
    if (!m_Inner->AddReader(reader))
    {
        UnmountIfUnused();
        return false;
    }
    return true;
}

void AssetBundleFileSystem::RemoveArchive(ArchiveStorageReader* reader)
{
    Mutex::AutoLock lock(m_Mutex);
    if (m_Inner == nullptr)
        return;
    m_Inner->RemoveReader(reader);
    UnmountIfUnused();
}

void AssetBundleFileSystem::UnmountIfUnused()
{
    if (m_Mounted && m_Redirects.empty() && m_Inner != nullptr && !m_Inner->HasReaders())
    {
        GetVirtualFileSystem()->Unmount(this);
        m_Mounted = false;
    }
}

std::string AssetBundleFileSystem::RedirectKey(const char* path)
{
    if (strncmp(path, kAssetBundleArchivePrefix, kPrefixLength) != 0)
        return std::string(path);
    const char* rest = path + kPrefixLength;
    while (*rest == '/')
        ++rest;
    return std::string(rest);
}

bool AssetBundleFileSystem::IsHandled(const char* path)
{
    return strncmp(path, kAssetBundleArchivePrefix, kPrefixLength) == 0;
}

core::string AssetBundleFileSystem::ToAbsolutePath(const char* path)
{
    if (IsAbsolutePath(path))
        return core::string(path);
    return AppendPathName(core::string(kAssetBundleArchivePrefix), core::string(path));
}

void AssetBundleFileSystem::Bind(FilePathEntry& entry)
{
    std::string target;
    ArchiveFileSystem* inner;
    {
        Mutex::AutoLock lock(m_Mutex);
        auto found = m_Redirects.find(RedirectKey(entry.GetPath()));
        if (found != m_Redirects.end())
            target = found->second;
        inner = m_Inner;
    }
    if (target.empty())
    {
        if (inner != nullptr)
            inner->Bind(entry);
        else
            GetVirtualFileSystem()->GetLocalFileSystem()->Bind(entry);
        return;
    }
    // A redirect target is a path of its own handler; the entry takes it over.
    entry.Set(target.c_str());
}

bool AssetBundleFileSystem::GetFileLocation(FilePathEntry& entry, core::string& path, uint64_t& offset,
                                            uint64_t& size)
{
    std::string target;
    ArchiveFileSystem* inner;
    {
        Mutex::AutoLock lock(m_Mutex);
        auto found = m_Redirects.find(RedirectKey(entry.GetPath()));
        if (found != m_Redirects.end())
            target = found->second;
        inner = m_Inner;
    }
    if (target.empty())
        return inner != nullptr && inner->GetFileLocation(entry, path, offset, size);
    FilePathEntry redirected(target.c_str());
    return redirected.GetFileLocation(path, offset, size);
}

bool AssetBundleFileSystem::IsPresent(FilePathEntry& entry, uint32_t)
{
    entry.SetStatus(kFileSystemErrorNotSupported);
    return false;
}
