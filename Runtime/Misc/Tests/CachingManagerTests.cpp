/*
 * Checks the asset cache against files in the test's own folder, under a clock the tests set by
 * hand. The fixture redirects the caches folder and the time source, and MakeEntry lays out
 * entries on disk before a cache is opened. AddIndexedCache then opens the cache and waits for its
 * indexing, so that counts and sizes are settled when a test reads them. Sizes are computed to the
 * byte, because the information files count towards a cache's use as well.
 */
#include "Runtime/Misc/CachingManager/CachingManager.h"
#include "Runtime/Misc/CachingUtilities.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "Tests/Support/LoadingEngineTest.h"
#include "Tests/Support/LogCapture.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{
int64_t s_CacheClockNow = 0;
int64_t CacheTestClock()
{
    return s_CacheClockNow;
}

class CachingManagerTest : public LoadingEngineTest
{
protected:
    void SetUp() override
    {
        LoadingEngineTest::SetUp();
        m_Caches = m_Folder.Path("Caches");
        HostFolders folders;
        // The pointer refers to the member m_Caches, not to a temporary, so it stays valid for the
        // whole test.
        folders.caches = m_Caches.c_str();
        SetHostFolders(folders);
        s_CacheClockNow = 1700000000;
        SetCurrentTimeSecondsSource(&CacheTestClock);
    }
    void TearDown() override
    {
        // The manager goes first, while the test's clock and folders are still in place; only then
        // are the defaults restored for other tests.
        ReleaseCachingManager();
        SetCurrentTimeSecondsSource(nullptr);
        SetHostFolders(HostFolders());
        LoadingEngineTest::TearDown();
    }

    // Every missing folder of the relative path.
    void MakeFolders(const std::string& relative)
    {
        // For "a/b/c" the loop makes "a" and "a/b"; the full path has no slash after it and is
        // made below.
        for (size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1))
            if (!m_Folder.Exists(relative.substr(0, slash)))
                m_Folder.MakeFolder(relative.substr(0, slash));
        if (!m_Folder.Exists(relative))
            m_Folder.MakeFolder(relative);
    }

    // An entry folder with "__data" of the size and an "__info" written at the time.
    std::string MakeEntry(const std::string& cache, const std::string& name, size_t dataSize, int64_t time)
    {
        const std::string relative = "Caches/ZorvaCache/" + cache + "/" + name;
        MakeFolders(relative);
        m_Folder.WriteFile(relative + "/__data", std::string(dataSize, 'd'));
        const int64_t saved = s_CacheClockNow;
        // WriteCacheEntryInfo stamps the file from the current time source, so the clock is moved
        // for this one call and then put back.
        s_CacheClockNow = time;
        EXPECT_GT(WriteCacheEntryInfo(m_Folder.Path(relative).c_str(), {core::string("__data")}), 0u);
        s_CacheClockNow = saved;
        return m_Folder.Path(relative);
    }

    Cache& AddIndexedCache(const char* name, int64_t budget)
    {
        CachingManager& caching = GetCachingManager();
        // Clearing first makes the new cache the current one, and lets a second call with the same
        // name stand for a new start over the same files.
        caching.ClearCaches();
        EXPECT_TRUE(caching.AddCache(name, budget));
        Cache& cache = *caching.GetCurrentCacheForWriting();
        cache.WaitForIndexing();
        return cache;
    }

    std::string m_Caches;
};

TEST_F(CachingManagerTest, EntriesAreIndexedWithTheirInfoFilesAndOldOnesExpire)
{
    // Ages of 149 and 151 days lie on either side of the expiration limit: the first entry must
    // stay and the second must be deleted.
    const std::string kept = MakeEntry("Shared", "kept", 1000, s_CacheClockNow - 149 * 86400);
    const std::string expired = MakeEntry("Shared", "expired", 1000, s_CacheClockNow - 151 * 86400);
    // Time 0 does not count as very old: this entry survives, and it is found although it lies one
    // folder deeper than the others.
    const std::string nested = MakeEntry("Shared", "bundles/level1", 500, 0);
    const size_t infoSize = m_Folder.ReadFile("Caches/ZorvaCache/Shared/kept/__info").size();
    // The lines are -1, the time, the number of files and their names: 3 + 11 + 2 + 7 = 23 bytes
    // here.
    ASSERT_EQ(infoSize, std::string("-1\n" + std::to_string(s_CacheClockNow - 149 * 86400) + "\n1\n__data\n").size());

    Cache& cache = AddIndexedCache("Shared", INT64_MAX);
    EXPECT_EQ(cache.GetEntryCount(), 2u);
    // The nested entry's "__info" carries time 0: "-1\n0\n1\n__data\n", 14 bytes.
    EXPECT_EQ(cache.GetBytesUsed(), static_cast<int64_t>(1000 + infoSize + 500 + 14));
    EXPECT_TRUE(IsDirectoryCreated(kept.c_str()));
    EXPECT_FALSE(IsDirectoryCreated(expired.c_str()));

    // The cache's own information file keeps its first expiration time across starts.
    const std::string info = m_Folder.ReadFile("Caches/ZorvaCache/Shared/__info");
    EXPECT_EQ(info.substr(0, info.find('\n')), std::to_string(s_CacheClockNow + Cache::kDefaultExpirationDelay));
    // With the clock moved on, a rewritten file would carry a later expiration time and differ
    // from the saved text.
    s_CacheClockNow += 1000;
    AddIndexedCache("Shared", INT64_MAX);
    EXPECT_EQ(m_Folder.ReadFile("Caches/ZorvaCache/Shared/__info"), info);
}

TEST_F(CachingManagerTest, AFreshInstallationIndexesNothingAndWritesNoFile)
{
    Cache& cache = AddIndexedCache("Shared", INT64_MAX);
    EXPECT_EQ(cache.GetEntryCount(), 0u);
    EXPECT_EQ(cache.GetBytesUsed(), 0);
    EXPECT_FALSE(m_Folder.Exists("Caches/ZorvaCache/Shared/__info"));
}

TEST_F(CachingManagerTest, EvictionTakesTheOldestUnlockedEntriesFirst)
{
    // Under the fixture's clock, entries stamped 100 and 200 would already expire during indexing;
    // at 300 they are young.
    s_CacheClockNow = 300;
    // "-1\n100\n1\n__data\n" is 16 bytes: entries of 2000 bytes each.
    const std::string older = MakeEntry("Budget", "older", 1984, 100);
    const std::string newer = MakeEntry("Budget", "newer", 1984, 200);
    Cache& cache = AddIndexedCache("Budget", 5000);
    ASSERT_EQ(cache.GetBytesUsed(), 4000);

    // Of 5000 bytes 1000 are free. Deleting the older entry frees 2000 more, and 3000 covers the
    // request, so the newer one stays.
    EXPECT_TRUE(cache.FreeSpace(2500));
    EXPECT_EQ(cache.GetFreeSpace(), 3000);
    EXPECT_FALSE(IsDirectoryCreated(older.c_str()));
    EXPECT_TRUE(IsDirectoryCreated(newer.c_str()));

    // A locked entry (its bundle is loaded) survives any eviction, until it is unlocked.
    cache.LockEntry(newer.c_str());
    // Freeing the whole budget needs an empty cache, which the locked entry prevents.
    EXPECT_FALSE(cache.FreeSpace(5000));
    EXPECT_TRUE(IsDirectoryCreated(newer.c_str()));
    EXPECT_FALSE(cache.DeleteEntry(newer.c_str()));
    EXPECT_TRUE(cache.UnlockEntry(newer.c_str()));
    EXPECT_TRUE(cache.FreeSpace(5000));
    EXPECT_FALSE(IsDirectoryCreated(newer.c_str()));
    EXPECT_EQ(cache.GetBytesUsed(), 0);
}

TEST_F(CachingManagerTest, TempFoldersOfLiveConversionsSurviveCleaning)
{
    MakeFolders("Caches/ZorvaCache/Temp/dead");
    // A lock file alone does not protect a folder; nobody holds this one, so the folder counts as
    // abandoned.
    m_Folder.WriteFile("Caches/ZorvaCache/Temp/dead/__lock", "");
    m_Folder.MakeFolder("Caches/ZorvaCache/Temp/live");
    m_Folder.WriteFile("Caches/ZorvaCache/Temp/live/__lock", "");
    // Another holder of the lock: a separate open file description, as another process would have.
    const int fd = open(m_Folder.Path("Caches/ZorvaCache/Temp/live/__lock").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    // flock locks belong to the open file description, so this one conflicts with the cleaner's
    // attempt even within one process. LOCK_NB makes the test fail rather than hang if the lock is
    // taken.
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);

    CleanCachingTempFolders();
    EXPECT_FALSE(m_Folder.Exists("Caches/ZorvaCache/Temp/dead"));
    EXPECT_TRUE(m_Folder.Exists("Caches/ZorvaCache/Temp/live"));
    // Closing the only descriptor releases the lock, so the next cleaning removes the folder.
    close(fd);
    CleanCachingTempFolders();
    EXPECT_FALSE(m_Folder.Exists("Caches/ZorvaCache/Temp/live"));

    const core::string temp = CreateCachingTempFolder();
    // The new folder's own name is 32 characters long.
    EXPECT_EQ(std::string(temp.c_str()).size(), m_Caches.size() + std::string("/ZorvaCache/Temp/").size() + 32);
    EXPECT_TRUE(IsDirectoryCreated(temp));
}

TEST_F(CachingManagerTest, EntryInfoFilesReadBackOrGiveTimeZero)
{
    const std::string entry = MakeEntry("Shared", "e", 10, 12345);
    int64_t time = -1;
    std::vector<core::string> files;
    EXPECT_TRUE(ReadCacheEntryInfo(entry.c_str(), time, files));
    EXPECT_EQ(time, 12345);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_STREQ(files[0].c_str(), "__data");
    // The texts fail in turn by a first line other than -1, by a count of 2 with one name, and by
    // being empty. The time still holds 12345 from the good read, so the first failure has to set
    // it to 0 itself.
    for (const char* text : {"1\n5\n1\n__data\n", "-1\n5\n2\n__data\n", ""})
    {
        m_Folder.WriteFile("Caches/ZorvaCache/Shared/e/__info", text);
        EXPECT_FALSE(ReadCacheEntryInfo(entry.c_str(), time, files)) << text;
        EXPECT_EQ(time, 0) << text;
    }
}

TEST_F(CachingManagerTest, CacheFilesAreCreatedAndMovedOnlyOntoFreePlaces)
{
    const core::string deep(m_Folder.Path("a/b/c").c_str());
    ASSERT_FALSE(m_Folder.Exists("a"));
    EXPECT_STREQ(CreateCacheDirectory(deep).c_str(), deep.c_str());
    EXPECT_TRUE(IsDirectoryCreated(deep));
    m_Folder.WriteFile("from", "1");
    m_Folder.WriteFile("to", "2");
    LogCapture log;
    // A plain POSIX rename would silently replace the destination, so the test checks the refusal,
    // the logged message and the untouched content of "to".
    EXPECT_FALSE(MoveCacheFile(m_Folder.Path("from").c_str(), m_Folder.Path("to").c_str()));
    EXPECT_EQ(log.Count("Unable to move cache file '" + m_Folder.Path("from") + "' to '" + m_Folder.Path("to") +
                        "': destination exists"),
              1);
    EXPECT_EQ(log.Entries()[0].file, "./Runtime/Misc/CachingUtilities");
    EXPECT_EQ(m_Folder.ReadFile("to"), "2");
    EXPECT_TRUE(MoveCacheFile(m_Folder.Path("from").c_str(), m_Folder.Path("moved").c_str()));
    EXPECT_EQ(m_Folder.ReadFile("moved"), "1");
    EXPECT_FALSE(m_Folder.Exists("from"));
}
} // namespace
