#include "Modules/AssetBundle/Public/AssetBundleLoadFromStreamAsyncOperation.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Misc/CachingManager/CachingManager.h"
#include "Runtime/Misc/CachingUtilities.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemiPhone.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

namespace
{
const char kDataFileName[] = "__data";
const char kLockFileName[] = "__lock";
// Output folders: excluded from backups and stored.
const uint32_t kOutputFolderAttributes = kFileAttributeExcludeFromBackup | kFileAttributeStored;

bool IsSafeRelativePath(const core::string& name)
{
    if (name.empty() || name[0] == '/')
        return false;
    const dynamic_array<core::string> parts = SplitPathNames(name.c_str(), name.size());
    if (parts.empty())
        return false;
    for (const core::string& part : parts)
        if (part == "." || part == "..")
            return false;
    return true;
}

core::string FormatMessage(const char* format, const char* a, const char* b = nullptr, const char* c = nullptr)
{
    char text[2048];
    snprintf(text, sizeof(text), format, a, b, c);
    return core::string(text);
}
} // namespace

core::string GetCacheEntryName(const core::string& cacheName)
{
    core::string name(cacheName);
    if (IsURL(cacheName.c_str()))
    {
        const dynamic_array<core::string> parts = SplitPathNames(cacheName.c_str(), cacheName.size());
        name = parts.size() >= 2 ? AppendPathName(parts[parts.size() - 2], parts[parts.size() - 1]) : core::string();
    }
    return IsSafeRelativePath(name) ? name : core::string();
}

AssetBundleLoadFromStreamAsyncOperation::AssetBundleLoadFromStreamAsyncOperation(MemLabelId label)
    : AssetBundleLoadFromAsyncOperation(label)
{
}

AssetBundleLoadFromStreamAsyncOperation::~AssetBundleLoadFromStreamAsyncOperation()
{
    DestroyConverter();
    m_LockFile.Close();
    ReleaseCache();
}

void AssetBundleLoadFromStreamAsyncOperation::DestroyConverter()
{
    if (m_Converter == nullptr)
        return;
    ZORVA_DELETE(m_Converter, kMemFile);
    m_Converter = nullptr;
}

void AssetBundleLoadFromStreamAsyncOperation::ReleaseCache()
{
    if (m_Cache == nullptr)
        return;
    m_Cache->Release();
    m_Cache = nullptr;
}

float AssetBundleLoadFromStreamAsyncOperation::GetProgress()
{
    if (GetAssetBundleInstanceID() != kInstanceIDNone)
        return 1.0f;
    return 0.9f * m_ConversionProgress + 0.1f * AssetBundleLoadFromAsyncOperation::GetProgress();
}

void AssetBundleLoadFromStreamAsyncOperation::SetPriority(int32_t priority)
{
    AssetBundleLoadFromAsyncOperation::SetPriority(priority);
    if (m_Converter != nullptr)
        m_Converter->SetThreadPriority(priority);
}

void AssetBundleLoadFromStreamAsyncOperation::Cancel()
{
    const bool hadResult = GetResult() != kResultNone;
    AssetBundleLoadFromAsyncOperation::Cancel();
    if (m_Converter != nullptr)
    {
        uint32_t crc = 0;
        m_Converter->Finish(crc);
        DestroyConverter();
    }
    if (!hadResult)
        ReleaseOwnReference();
}

// Feeding ------------------------------------------------------------------------------------------------------

bool AssetBundleLoadFromStreamAsyncOperation::FeedData(const void* data, size_t size)
{
    if (GetResult() != kResultNone || m_ArchiveStorage != nullptr)
        return false;
    if (m_Converter == nullptr)
    {
        m_Converter = ZORVA_NEW(ArchiveStorageConverter, kMemFile)(this, m_ConvertOnThread);
        m_Converter->SetThreadPriority(GetPriority());
    }
    if (data != nullptr && size != 0 && m_Converter->ProcessData(data, size) < 0)
    {
        SetResult(kResultDecompressFailed);
        return false;
    }
    m_ConversionProgress = m_Converter->GetProgress();
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::FinishFeeding()
{
    if (GetResult() != kResultNone || m_ArchiveStorage != nullptr)
        return false;
    if (FinishConversion())
    {
        m_ConversionProgress = 1.0f;
        return true;
    }
    SetResult(kResultDecompressFailed);
    return false;
}

bool AssetBundleLoadFromStreamAsyncOperation::FinishConversion()
{
    if (m_Converter == nullptr)
        return false;
    uint32_t crc = 0;
    const bool finished = m_Converter->Finish(crc);
    DestroyConverter();
    if (!finished)
        return false;
    const core::string data = AppendPathName(m_DataFolder, kDataFileName);
    if (m_ExpectedCRC != 0)
    {
        if (OpenArchiveFromPath(data, 0) != kOpenedInPlace)
            return false;
        ReleaseArchiveStorage();
        // Checked once: the final open does not read the data again.
        m_ExpectedCRC = 0;
    }
    if (!MoveIntoCache())
        return false;
    return OpenArchiveFromPath(AppendPathName(m_DataFolder, kDataFileName), 0) == kOpenedInPlace;
}

// Output -------------------------------------------------------------------------------------------------------

bool AssetBundleLoadFromStreamAsyncOperation::CreateOutput(ArchiveStorageConverter* converter, ArchiveStorageReader*)
{
    if (!PrepareCacheOutput(*converter) && !PrepareMemoryOutput(*converter))
    {
        SetResult(kResultCacheFailed);
        return false;
    }
    SetFileFlags(m_DataFolder, kOutputFolderAttributes, kOutputFolderAttributes);
    if (!m_LockFile.Open(AppendPathName(m_DataFolder, kLockFileName), kFileOpenWrite))
    {
        SetResult(kResultCacheFailed);
        return false;
    }
    m_LockFile.Lock(kFileLockExclusive);
    const CompressionKind kind =
        GetCachingManager().IsCompressionEnabled() ? kCompressionKindLz4 : kCompressionKindNone;
    if (!converter->SetOutput(AppendPathName(m_DataFolder, kDataFileName).c_str(), kind, kConvertedBlockSize, 1))
    {
        SetResult(kResultDecompressFailed);
        return false;
    }
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::PrepareCacheOutput(ArchiveStorageConverter& converter)
{
    if (m_CacheName.empty())
        return false;
    const core::string entryName = GetCacheEntryName(m_CacheName);
    if (entryName.empty())
    {
        // Such a name would place the entry (and the deletion of an old one) outside the cache folder.
        WarningStringMsg("The cache name '%s' does not name a folder inside the cache; the AssetBundle is kept "
                         "in memory.",
                         m_CacheName.c_str());
        return false;
    }
    CachingManager& caching = GetCachingManager();
    ReleaseCache();
    m_Cache = caching.GetCurrentCacheForWriting();
    if (m_Cache == nullptr)
        return false;
    m_Cache->AddRef();

    const core::string entryPath = m_Cache->GetEntryPath(entryName, false);
    // A loaded bundle may still read from the old entry: such an entry is not deleted.
    if (IsDirectoryCreated(entryPath) && !m_Cache->DeleteEntry(entryPath))
    {
        WarningStringMsg("Couldn't remove existing cached file '%s'.", entryPath.c_str());
        return false;
    }
    const CompressionKind kind = caching.IsCompressionEnabled() ? kCompressionKindLz4 : kCompressionKindNone;
    const int64_t needed = static_cast<int64_t>(converter.NeedsRecompression(kind) ? converter.EstimateConvertedSize()
                                                                                   : converter.GetSourceFileSize());
    if (m_Cache->GetFreeSpace() < needed && !m_Cache->FreeSpace(needed))
    {
        WarningStringMsg("Not enough space in cache to write file '%s'.", entryPath.c_str());
        return false;
    }
    const core::string temp = CreateCachingTempFolder();
    if (temp.empty() || !IsDirectoryCreated(temp))
    {
        WarningStringMsg("Couldn't create temporary cache directory '%s'!", temp.c_str());
        return false;
    }
    m_DataFolder = temp;
    m_DataFolderInCache = true;
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::PrepareMemoryOutput(ArchiveStorageConverter& converter)
{
    m_CacheName.clear();
    VirtualFileSystem* vfs = GetVirtualFileSystem();
    if (vfs == nullptr || vfs->AcquireMemoryFileSystem() == nullptr)
        return false;
    const core::string folder = MakeMemoryOutputFolder(converter);
    if (folder.empty())
    {
        vfs->ReleaseMemoryFileSystem();
        return false;
    }
    m_DataFolder = folder;
    m_DataFolderInCache = false;
    return true;
}

core::string AssetBundleLoadFromStreamAsyncOperation::MakeMemoryOutputFolder(ArchiveStorageConverter& converter)
{
    // Only the node's file name: a path from the data never picks the folder's place.
    core::string base("ZorvaAssetBundle");
    const dynamic_array<ArchiveNode>* nodes = converter.GetNodes();
    if (nodes != nullptr && !nodes->empty())
    {
        const core::string name = GetLastPathNameComponent((*nodes)[0].path);
        if (!name.empty() && name != "." && name != "..")
            base = name;
    }
    return CreateTemporaryCacheDirectory(AppendPathName("mem:/", base), 100);
}

bool AssetBundleLoadFromStreamAsyncOperation::ValidateDirectory(ArchiveStorageConverter* converter,
                                                                ArchiveStorageReader*)
{
    if (const dynamic_array<ArchiveNode>* nodes = converter->GetNodes())
        for (const ArchiveNode& node : *nodes)
            if (node.flags & kArchiveNodeSerializedFile)
                return true;
    SetResult(kResultNotAnArchive);
    return false;
}

bool AssetBundleLoadFromStreamAsyncOperation::MoveIntoCache()
{
    if (m_CacheName.empty() || m_Cache == nullptr)
        return true;
    m_LockFile.Lock(kFileLockUnlock);
    m_LockFile.Close();
    DeleteFile(AppendPathName(m_DataFolder, kLockFileName), false);

    const core::string root = CreateCacheDirectory(m_Cache->GetFolder());
    if (root.empty())
    {
        SetResult(kResultCacheFailed, FormatMessage("Couldn't create cache folder '%s' when caching AssetBundle '%s'.",
                                                    m_DataFolder.c_str(), m_AssetBundleName.c_str())
                                          .c_str());
        return false;
    }
    const core::string entryName = GetCacheEntryName(m_CacheName);
    Cache* lastAdded = GetCachingManager().GetLastAddedCache();
    const core::string entry = m_Cache->IsReadOnly() && lastAdded != nullptr
                                   ? AppendPathName(lastAdded->GetFolder(), entryName)
                                   : m_Cache->GetEntryPath(entryName, false);
    const core::string parent = DeleteLastPathNameComponent(entry);
    if (!parent.empty() && CreateCacheDirectory(parent).empty())
        return false;
    if (!MoveCacheFile(m_DataFolder, entry))
    {
        SetResult(kResultCacheFailed,
                  FormatMessage("Couldn't move cache data '%s' into place '%s' when caching AssetBundle '%s'.",
                                m_DataFolder.c_str(), entry.c_str(), m_AssetBundleName.c_str())
                      .c_str());
        return false;
    }
    const size_t infoBytes = WriteCacheEntryInfo(entry, {core::string(kDataFileName)});
    if (infoBytes == 0)
    {
        SetResult(kResultCacheFailed, FormatMessage("Couldn't write cache header file when caching AssetBundle '%s'.",
                                                    m_AssetBundleName.c_str())
                                          .c_str());
        return false;
    }
    const core::string data = AppendPathName(entry, kDataFileName);
    const uint64_t dataSize = GetFileLength(data);
    SetExcludedFromBackup(GetFileSystemResolvedPath(data).c_str(), true);

    m_Cache->LockEntry(entry);
    m_Cache->AddEntry(entry, static_cast<int64_t>(dataSize + infoBytes));
    m_DataFolder = entry;
    m_DataFolderInCache = true;
    ReleaseCache();
    return true;
}
