#include "Runtime/Misc/CachingManager/CachingManager.h"

#include <cinttypes>
#include <cstdio>
#include <map>

#include "Runtime/Misc/CachingUtilities.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/FileVFS.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/FileEnumeration.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

namespace
{
const char kInfoFileName[] = "__info";
const char kLockFileName[] = "__lock";
// Information files: stored and marked for the backup exclusion.
const uint32_t kInfoFileAttributes = kFileAttributeStored | kFileAttributeBackupMark;

CachingManager* s_CachingManager = nullptr;

// The text's lines without the empty ones.
std::vector<core::string> SplitLines(const core::string& text)
{
    std::vector<core::string> lines;
    const dynamic_array<core::string> parts = SplitPathNames(text.c_str(), text.size(), '\n');
    for (const core::string& part : parts)
        lines.push_back(part);
    return lines;
}

bool WriteTextFile(const core::string& path, const core::string& text)
{
    File file;
    if (!file.Open(path, kFileOpenWrite, File::kRetryOpen))
        return false;
    const bool written = file.Write(text.c_str(), text.size());
    file.Close();
    if (written)
        SetFileFlags(path, kInfoFileAttributes, kInfoFileAttributes);
    return written;
}

void CleanupCachingManager(void*)
{
    ReleaseCachingManager();
}

RuntimeInitCallbackRegistration s_CleanupRegistration(nullptr, &CleanupCachingManager, 0);
} // namespace

// Cache ------------------------------------------------------------------------------------------------------

Cache::Cache(MemLabelId label, const core::string& path, const core::string& folder, int64_t maximumBytes)
    : ThreadSharedObject<Cache>(label), m_Path(path), m_Folder(folder), m_MaximumBytes(maximumBytes)
{
}

Cache::~Cache()
{
    m_IndexDone.store(true, std::memory_order_release);
    // Joined even when it has finished: a thread that ended on its own still has to be joined.
    m_IndexThread.WaitForExit(true);
}

bool Cache::StartIndexing()
{
    // A scan still running from an earlier start is stopped and joined first.
    m_IndexThread.WaitForExit(true);
    m_ExpirationTime = GetCurrentTimeSeconds() + m_ExpirationDelay;
    ReadInfoFile();
    m_IndexDone.store(false, std::memory_order_release);
    {
        Mutex::AutoLock lock(m_Mutex);
        m_BytesUsed.store(0, std::memory_order_relaxed);
        m_Entries.clear();
    }
    m_IndexThread.SetName("ReadCacheIndex");
    m_IndexThread.Run(&Cache::ReadIndexThread, this);
    return true;
}

void Cache::WaitForIndexing()
{
    m_IndexThread.WaitForExit(false);
}

void* Cache::ReadIndexThread(void* self)
{
    Cache& cache = *static_cast<Cache*>(self);
    std::vector<std::pair<core::string, int64_t>> found;
    cache.ScanFolder(cache.m_Folder, true, found);
    // Folder path order.
    std::map<core::string, int64_t> ordered(found.begin(), found.end());
    for (const auto& entry : ordered)
    {
        if (cache.m_IndexDone.load(std::memory_order_acquire) || cache.m_IndexThread.IsQuitSignaled())
            break;
        cache.AddEntry(entry.first, entry.second);
    }
    Mutex::AutoLock lock(cache.m_Mutex);
    if (!cache.m_ReadOnly && IsDirectoryCreated(cache.m_Folder))
        cache.WriteInfoFile();
    cache.m_IndexDone.store(true, std::memory_order_release);
    return nullptr;
}

void Cache::ScanFolder(const core::string& folder, bool topLevel, std::vector<std::pair<core::string, int64_t>>& out)
{
    VirtualFileSystem* vfs = GetVirtualFileSystem();
    if (vfs == nullptr)
        return;
    FileEnumerationList items;
    // The cache's own files (its "__info") sit at the top level: only folders count there.
    vfs->Enumerate(GetFileSystemResolvedPath(folder).c_str(), items, false,
                   topLevel ? kEnumerateSkipHiddenFiles | kEnumerateSkipFiles : kEnumerateAll);
    int64_t filesSize = 0;
    for (size_t i = 0; i < items.size(); ++i)
    {
        if (m_IndexThread.IsQuitSignaled())
            return;
        const core::string path(items[i].path);
        if (items[i].isDirectory)
            ScanFolder(path, false, out);
        else
            filesSize += static_cast<int64_t>(GetFileLength(path));
    }
    if (!topLevel && filesSize > 0)
        out.emplace_back(folder, filesSize);
}

void Cache::ReadInfoFile()
{
    core::string text;
    if (!ReadTextFile(AppendPathName(m_Folder, kInfoFileName), text))
        return;
    const std::vector<core::string> lines = SplitLines(text);
    if (lines.empty())
        return;
    // Written as a 64-bit number: read back as one.
    m_ExpirationTime = StringToInt64(lines[0].c_str(), lines[0].size());
}

void Cache::WriteInfoFile()
{
    const int64_t oldest = m_Entries.empty() ? 0 : m_Entries.begin()->time;
    char text[96];
    snprintf(text, sizeof(text), "%llu\n%d\n%llu\n", static_cast<unsigned long long>(m_ExpirationTime), 1,
             static_cast<unsigned long long>(oldest));
    WriteTextFile(AppendPathName(m_Folder, kInfoFileName), core::string(text));
}

core::string Cache::GetEntryPath(const core::string& name, bool create) const
{
    const core::string path = AppendPathName(m_Folder, name);
    return create ? CreateCacheDirectory(path) : path;
}

int64_t Cache::GetFreeSpace() const
{
    int64_t free = m_MaximumBytes - m_BytesUsed.load(std::memory_order_relaxed);
    if (free < 0)
        free = 0;
    uint64_t disk = 0;
    VirtualFileSystem* vfs = GetVirtualFileSystem();
    if (vfs != nullptr && vfs->GetAvailableDiskSpace(GetFileSystemResolvedPath(m_Folder).c_str(), disk) &&
        disk < static_cast<uint64_t>(free))
        free = static_cast<int64_t>(disk);
    return free;
}

bool Cache::IsEntryHeld(const core::string& folder)
{
    return m_LockedEntries.count(folder) != 0 || IsFileLocked(folder);
}

bool Cache::FreeSpace(int64_t bytes)
{
    Mutex::AutoLock lock(m_Mutex);
    int64_t free = GetFreeSpace();
    if (free >= bytes)
        return true;
    for (auto it = m_Entries.begin(); it != m_Entries.end() && free < bytes;)
    {
        // A vanished folder stays in the index; it is only skipped.
        if (!IsDirectoryCreated(it->folder) || IsEntryHeld(it->folder) || !DeleteFile(it->folder, true))
        {
            ++it;
            continue;
        }
        m_BytesUsed.fetch_sub(it->size, std::memory_order_relaxed);
        free += it->size;
        it = m_Entries.erase(it);
    }
    return free >= bytes;
}

void Cache::LockEntry(const core::string& folder)
{
    Mutex::AutoLock lock(m_Mutex);
    m_LockedEntries.insert(folder);
}

bool Cache::UnlockEntry(const core::string& folder)
{
    Mutex::AutoLock lock(m_Mutex);
    return m_LockedEntries.erase(folder) != 0;
}

void Cache::EraseEntry(const core::string& folder)
{
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it)
        if (it->folder == folder)
        {
            m_BytesUsed.fetch_sub(it->size, std::memory_order_relaxed);
            m_Entries.erase(it);
            return;
        }
}

bool Cache::DeleteEntry(const core::string& folder)
{
    Mutex::AutoLock lock(m_Mutex);
    // A loaded bundle reads its "__data" from there.
    if (IsEntryHeld(folder) || !DeleteFile(folder, true))
        return false;
    EraseEntry(folder);
    return true;
}

void Cache::AddEntry(const core::string& folder, int64_t size)
{
    int64_t time = 0;
    std::vector<core::string> files;
    ReadCacheEntryInfo(folder, time, files);
    if (time > 0 && time < GetCurrentTimeSeconds() - m_ExpirationDelay)
    {
        DeleteFile(folder, true);
        return;
    }
    Mutex::AutoLock lock(m_Mutex);
    m_BytesUsed.fetch_add(size, std::memory_order_relaxed);
    m_Entries.insert(Entry{folder, size, time});
}

size_t Cache::GetEntryCount()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Entries.size();
}

// CachingManager ---------------------------------------------------------------------------------------------

CachingManager::~CachingManager()
{
    ClearCaches();
}

void CachingManager::Initialize()
{
    ClearCaches();
    AddCache(GetDefaultCacheFolderName(), INT64_MAX);
    CleanCachingTempFolders();
    m_CompressionEnabled = true;
}

bool CachingManager::AddCache(const core::string& name, int64_t maximumBytes)
{
    Cache* cache = ZORVA_NEW(Cache, kMemCachingManager)(kMemCachingManager, name, GetCachingRootFolder(name, false),
                                                        maximumBytes);
    m_Caches.push_back(cache);
    m_LastAddedCache = cache;
    const bool started = cache->StartIndexing();
    m_CurrentCacheForWriting = cache;
    return started;
}

void CachingManager::ClearCaches()
{
    for (Cache* cache : m_Caches)
        cache->Release();
    m_Caches.clear();
    m_CurrentCacheForWriting = nullptr;
    m_LastAddedCache = nullptr;
}

bool CachingManager::UnlockEntryInAnyCache(const core::string& folder)
{
    for (Cache* cache : m_Caches)
        if (cache->UnlockEntry(folder))
            return true;
    return false;
}

CachingManager& GetCachingManager()
{
    if (s_CachingManager == nullptr)
    {
        s_CachingManager = ZORVA_NEW(CachingManager, kMemCachingManager)();
        s_CachingManager->Initialize();
    }
    return *s_CachingManager;
}

void ReleaseCachingManager()
{
    if (s_CachingManager == nullptr)
        return;
    ZORVA_DELETE(s_CachingManager, kMemCachingManager);
    s_CachingManager = nullptr;
}

// Folders and files --------------------------------------------------------------------------------------------

const char* GetDefaultCacheFolderName()
{
    return "Shared";
}

core::string GetCachingRootFolder(const core::string& subFolder, bool create)
{
    const char* caches = GetCachesDirectory();
    const core::string root =
        caches != nullptr && caches[0] != '\0' ? AppendPathName(core::string(caches), "ZorvaCache") : core::string();
    const core::string path = AppendPathName(root, subFolder);
    return create ? CreateCacheDirectory(path) : path;
}

core::string CreateCachingTempFolder()
{
    core::string temp = GetCachingRootFolder("Temp", true);
    if (temp.empty())
    {
        ErrorString("Failed to get Caching Temp directory!");
        return core::string();
    }
    temp.append("/");
    return CreateTemporaryCacheDirectory(temp, 100);
}

void CleanCachingTempFolders()
{
    const core::string temp = GetCachingRootFolder("Temp", false);
    if (!IsDirectoryCreated(temp))
        return;
    dynamic_array<core::string> folders(kMemTempAlloc);
    GetFolderContents(temp, folders, kEnumerateAll);
    for (const core::string& folder : folders)
    {
        // A conversion of a running process holds its lock file.
        if (IsFileCreated(AppendPathName(folder, kLockFileName)) && IsFileLocked(folder))
            continue;
        DeleteFile(folder, true);
    }
}

size_t WriteCacheEntryInfo(const core::string& folder, const std::vector<core::string>& files)
{
    core::string text(kMemTempAlloc);
    char line[32];
    snprintf(line, sizeof(line), "-1\n%i\n%i\n", static_cast<int>(GetCurrentTimeSeconds()),
             static_cast<int>(files.size()));
    text.append(line);
    for (const core::string& name : files)
    {
        text.append(name);
        text.append("\n");
    }
    return WriteTextFile(AppendPathName(folder, kInfoFileName), text) ? text.size() : 0;
}

bool ReadCacheEntryInfo(const core::string& folder, int64_t& time, std::vector<core::string>& files)
{
    time = 0;
    files.clear();
    core::string text;
    if (!ReadTextFile(AppendPathName(folder, kInfoFileName), text))
        return false;
    const std::vector<core::string> lines = SplitLines(text);
    if (lines.size() < 3 || StringToInt(lines[0].c_str(), lines[0].size()) >= 0)
        return false;
    // A file of another layout gives time 0, like a missing one.
    const int count = StringToInt(lines[2].c_str(), lines[2].size());
    if (count < 0 || static_cast<size_t>(count) != lines.size() - 3)
        return false;
    time = StringToInt(lines[1].c_str(), lines[1].size());
    files.assign(lines.begin() + 3, lines.end());
    return true;
}
