#pragma once
// Converted asset-bundle data kept on disk between runs. Each Cache is a folder under
// <caches>/"ZorvaCache" with one sub-folder per stored bundle (an entry holding "__data" and "__info"),
// indexed in the background at start, with a byte budget (least recently written entries evicted first),
// an expiration age, and the set of entries that loaded bundles keep locked. Conversions write into
// <caches>/"ZorvaCache"/"Temp"/<guid> under a locked "__lock" file before their data moves into an entry.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/SharedObject.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>
#include <set>
#include <vector>

class Cache : public ThreadSharedObject<Cache>
{
public:
    // 150 days.
    static constexpr int32_t kDefaultExpirationDelay = 12960000;

    Cache(MemLabelId label, const core::string& path, const core::string& folder, int64_t maximumBytes);
    ~Cache() override;

    const core::string& GetPath() const { return m_Path; }
    const core::string& GetFolder() const { return m_Folder; }
    bool IsReadOnly() const { return m_ReadOnly; }
    int64_t GetExpirationTime() const { return m_ExpirationTime; }
    int64_t GetBytesUsed() const { return m_BytesUsed.load(std::memory_order_relaxed); }
    int64_t GetMaximumBytes() const { return m_MaximumBytes; }

    bool StartIndexing();
    bool IsIndexDone() const { return m_IndexDone.load(std::memory_order_acquire); }
    // Blocks until the index thread has finished its scan.
    void WaitForIndexing();

    // The cache folder joined with the name; with create the folder is made.
    core::string GetEntryPath(const core::string& name, bool create) const;
    int64_t GetFreeSpace() const;
    // Evicts unlocked entries, oldest first, until that much is free.
    bool FreeSpace(int64_t bytes);
    void LockEntry(const core::string& folder);
    bool UnlockEntry(const core::string& folder);
    // Deletes an entry folder that no loaded bundle and no other process holds, and drops it from the
    // index. False (and nothing deleted) for a held entry or when deletion fails.
    bool DeleteEntry(const core::string& folder);
    void AddEntry(const core::string& folder, int64_t size);
    size_t GetEntryCount();

private:
    struct Entry
    {
        core::string folder;
        int64_t size;
        int64_t time;
    };
    struct OlderFirst
    {
        bool operator()(const Entry& a, const Entry& b) const { return a.time < b.time; }
    };

    static void* ReadIndexThread(void* self);
    void ScanFolder(const core::string& folder, bool topLevel, std::vector<std::pair<core::string, int64_t>>& out);
    bool IsEntryHeld(const core::string& folder);
    void EraseEntry(const core::string& folder);
    void ReadInfoFile();
    void WriteInfoFile();

    bool m_ReadOnly = false;
    core::string m_Path;
    core::string m_Folder;
    int64_t m_ExpirationTime = 0;
    std::atomic<int64_t> m_BytesUsed{0};
    int64_t m_MaximumBytes;
    int32_t m_ExpirationDelay = kDefaultExpirationDelay;
    Thread m_IndexThread;
    Mutex m_Mutex;
    std::multiset<Entry, OlderFirst> m_Entries;
    std::set<core::string> m_LockedEntries;
    std::atomic<bool> m_IndexDone{false};
};

class CachingManager
{
public:
    CachingManager() = default;
    ~CachingManager();
    CachingManager(const CachingManager&) = delete;
    CachingManager& operator=(const CachingManager&) = delete;

    void Initialize();
    bool AddCache(const core::string& name, int64_t maximumBytes);
    void ClearCaches();
    Cache* GetCurrentCacheForWriting() const { return m_CurrentCacheForWriting; }
    Cache* GetLastAddedCache() const { return m_LastAddedCache; }
    // Asks each cache in turn; true when one of them had the entry locked.
    bool UnlockEntryInAnyCache(const core::string& folder);
    bool IsCompressionEnabled() const { return m_CompressionEnabled; }

private:
    dynamic_array<Cache*> m_Caches{kMemCachingManager};
    Cache* m_CurrentCacheForWriting = nullptr;
    Cache* m_LastAddedCache = nullptr;
    bool m_CompressionEnabled = true;
};

// Created and initialised on first use; destroyed at engine shutdown.
CachingManager& GetCachingManager();
void ReleaseCachingManager();

const char* GetDefaultCacheFolderName();
// <caches>/"ZorvaCache" joined with the sub-folder; with create the folder is made, and an empty path is
// answered when that fails. Without a caches folder the paths are relative to the current directory.
core::string GetCachingRootFolder(const core::string& subFolder, bool create);
// A fresh <root>/"Temp"/<32 hex digits> folder; empty (after an error) when none can be made.
core::string CreateCachingTempFolder();
// Deletes temp folders left behind by conversions that no longer run (no live lock inside).
void CleanCachingTempFolders();

// The entry's "__info": the number of bytes written, 0 on failure.
size_t WriteCacheEntryInfo(const core::string& folder, const std::vector<core::string>& files);
bool ReadCacheEntryInfo(const core::string& folder, int64_t& time, std::vector<core::string>& files);
