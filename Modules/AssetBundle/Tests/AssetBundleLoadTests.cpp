/*
 * Loads bundles from real files and checks what the load leaves in the log, the archive mount, the
 * cache and the persistent manager. MakeBundle writes a bundle, LoadAssetBundleFromFile or
 * LoadWithCacheName loads it, and UnloadAssetBundle has to undo it. That state belongs to the
 * process, not to a test, so a bundle left loaded would show up in later checks of mounts and
 * bundle counts. Streamed bundles need an external packer; where it is absent MakeBundle returns
 * an empty path and the test skips or drops that case.
 */
#include "Modules/AssetBundle/Tests/AssetBundleTestFixture.h"

#include "Modules/AssetBundle/Public/AssetBundleLoadFromFileAsyncOperation.h"
#include "Modules/AssetBundle/Public/AssetBundleUtility.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/AssetBundleFileSystem.h"
#include "Runtime/VirtualFileSystem/FilePathEntry.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemPosix.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tests/Support/LogCapture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace
{
// Local files below one folder, mounted over the root handler, counting the opens of each file.
class CountingLocalFiles final : public LocalFileSystemPosix
{
public:
    // The slash is appended so that the prefix test in IsHandled stops at a folder boundary: with
    // the folder "/t/a" the path "/t/a/x" is handled and "/t/ab/x" is not.
    explicit CountingLocalFiles(std::string folder) : m_Folder(std::move(folder) + "/") {}
    // rfind with position 0 can match at the very start and nowhere else, which makes it a prefix
    // test.
    bool IsHandled(const char* path) override { return std::string(path).rfind(m_Folder, 0) == 0; }
    bool Open(FilePathEntry& entry, FileOpenMode mode) override
    {
        {
            // The lock covers the counter and is dropped before the file is opened, so a slow open
            // doesn't hold up other threads. Counting comes first, so an open that fails is
            // counted too.
            std::lock_guard<std::mutex> lock(m_Mutex);
            ++m_Opens[entry.GetPath()];
        }
        return LocalFileSystemPosix::Open(entry, mode);
    }
    int Opens(const std::string& path)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // A path that was never opened gets a new entry with the value 0, so the lookup changes
        // the map and needs the lock as well.
        return m_Opens[path];
    }

private:
    std::string m_Folder;
    std::mutex m_Mutex;
    std::map<std::string, int> m_Opens;
};

// Adds to the shared fixture a load that can name a cache entry and a check of the two prefabs,
// hero and shield, that the test bundles carry.
class AssetBundleLoad : public AssetBundleTest
{
protected:
    // Loads through the file operation with an optional cache name; null when no bundle was loaded.
    AssetBundle* LoadWithCacheName(const std::string& path, const std::string& cacheName, uint32_t crc = 0)
    {
        // LoadAssetBundleFromFile takes no cache name, so the operation is driven by hand here.
        // The setters come before Run, which does the whole load on this thread.
        AssetBundleLoadFromFileAsyncOperation* operation =
            ZORVA_NEW(AssetBundleLoadFromFileAsyncOperation, kMemFile)(kMemFile);
        operation->SetPath(path.c_str());
        operation->SetCacheName(cacheName.c_str());
        operation->SetExpectedCRC(crc);
        operation->Run();
        // The ID has to be fetched while the reference is still held; after Release the operation
        // may be gone. The bundle itself is then looked up through the ID.
        const InstanceID id = operation->GetAssetBundleInstanceID();
        operation->Release();
        return object_cast<AssetBundle>(Object::IDToPointer(id));
    }

    // Loads both prefabs by name and checks what came back.
    void ExpectPrefabs(AssetBundle& bundle)
    {
        for (const char* name : {"hero", "shield"})
        {
            Object* asset = bundle.LoadAsset(name, TypeOf<GameObject>());
            // A failing ASSERT leaves this helper and not the test that called it, so the test
            // still goes on to its unload.
            ASSERT_NE(asset, nullptr) << name;
            EXPECT_STREQ(asset->GetName(), name);
            EXPECT_NE(static_cast<GameObject*>(asset)->QueryComponent<Transform>(), nullptr);
        }
        // The name exists but stands for a GameObject, so the requested type rules it out. The
        // next line asks for a name that the bundle doesn't have, with no type given.
        EXPECT_EQ(bundle.LoadAsset("hero", TypeOf<Transform>()), nullptr);
        EXPECT_EQ(bundle.LoadAsset("villain", nullptr), nullptr);
    }

    size_t CountEntries(const std::string& folder)
    {
        dynamic_array<core::string> entries(kMemTempAlloc);
        GetFolderContents(folder.c_str(), entries, 0);
        return entries.size();
    }
};

TEST_F(AssetBundleLoad, InPlaceBundleLoadsItsAssetsByNameAndUnloadsWithThem)
{
    // Both packings can be read where they lie, so no data folder is made for them. The second
    // round uses the same names again and so also relies on the first having cleaned up.
    for (Packing packing : {kStored, kLz4})
    {
        BundleOptions options;
        options.packing = packing;
        const std::string path = MakeBundle("heroes.bundle", options);
        ASSERT_FALSE(path.empty());
        LogCapture log;
        AssetBundle* bundle = LoadAssetBundleFromFile(path.c_str(), 0, 0);
        ASSERT_NE(bundle, nullptr) << log.Console();
        EXPECT_TRUE(bundle->GetDataFolder().empty());
        EXPECT_STREQ(bundle->GetAssetBundleName().c_str(), "heroes");
        EXPECT_TRUE(GetAssetBundleFileSystem()->IsMounted());
        ExpectPrefabs(*bundle);
        // The streamed message is evaluated just when the check fails, and then there is at least
        // one entry, so the index 0 is valid.
        EXPECT_EQ(log.Entries().size(), 0u) << log.Entries()[0].message;

        UnloadAssetBundle(bundle, true);
        // This was the sole bundle loaded, so with it the mount of the archive file system and the
        // stream of the serialized file have to go.
        EXPECT_FALSE(GetAssetBundleFileSystem()->IsMounted());
        EXPECT_FALSE(GetPersistentManager().IsStreamOpen("archive:/CAB-1234/CAB-1234"));
    }
}

// The unload deletes a file's objects one by one in ID order: here the hero goes before its child's transform,
// which leaves its father, and the father's transform before the shield that lists the child's.
TEST_F(AssetBundleLoad, AnUnloadDeletingAGameObjectBeforeItsChildsTransformTouchesNothingFreed)
{
    BundleOptions options;
    options.shieldUnderHero = true;
    const std::string path = MakeBundle("heroes.bundle", options);
    ASSERT_FALSE(path.empty());
    AssetBundle* bundle = LoadAssetBundleFromFile(path.c_str(), 0, 0);
    ASSERT_NE(bundle, nullptr);
    auto* hero = static_cast<GameObject*>(bundle->LoadAsset("hero", TypeOf<GameObject>()));
    ASSERT_NE(hero, nullptr);
    Transform* heroTransform = hero->GetTransformPtr();
    ASSERT_NE(heroTransform, nullptr);
    ASSERT_EQ(heroTransform->GetChildrenCount(), 1);
    Transform* shieldTransform = heroTransform->GetChild(0);
    GameObject* shield = shieldTransform->GetGameObjectPtr();
    ASSERT_NE(shield, nullptr);
    EXPECT_STREQ(shield->GetName(), "shield");
    // Listed in the order of deletion: the hero, the child's transform, the hero's transform, the
    // shield. The IDs are copied now because the pointers dangle once the bundle is unloaded.
    const InstanceID ids[] = {hero->GetInstanceID(), shieldTransform->GetInstanceID(), heroTransform->GetInstanceID(),
                              shield->GetInstanceID()};
    // The test proves something just as long as the IDs rise in this order. If the fixture numbers
    // its objects differently the test stops here instead of passing without meaning.
    ASSERT_TRUE(std::is_sorted(std::begin(ids), std::end(ids))) << "the fixture no longer shows the order";

    LogCapture log;
    UnloadAssetBundle(bundle, true);
    // Looked up by ID, since the objects' memory must not be read any more. Unloading with true
    // takes the loaded assets along with the bundle.
    for (InstanceID id : ids)
        EXPECT_EQ(Object::IDToPointer(id), nullptr) << id;
    EXPECT_EQ(log.Entries().size(), 0u) << log.Entries()[0].message;
}

TEST_F(AssetBundleLoad, ALoadOpensTheBundleFileOnceAndItsAssetsReadFromThatOpening)
{
    for (Packing packing : {kStored, kLz4})
    {
        SCOPED_TRACE(packing);
        BundleOptions options;
        options.packing = packing;
        const std::string path = MakeBundle("heroes.bundle", options);
        ASSERT_FALSE(path.empty());
        // Mounted after MakeBundle has written the file, so that the writing isn't counted as an
        // open.
        CountingLocalFiles files(m_Folder.Path());
        ASSERT_TRUE(GetVirtualFileSystem()->Mount(&files));
        AssetBundle* bundle = LoadAssetBundleFromFile(path.c_str(), 0, 0);
        ASSERT_NE(bundle, nullptr);
        // Checked twice, before and after the assets are loaded: a second open during the load and
        // one made later for an asset would be told apart.
        EXPECT_EQ(1, files.Opens(path));
        ExpectPrefabs(*bundle);
        EXPECT_EQ(1, files.Opens(path)) << "the assets are read through the load's own opening";
        UnloadAssetBundle(bundle, true);
        // Unloading has to close the one opening before the handler is unmounted. The handler is a
        // local of this round, so it must be out of the file system before the round ends.
        EXPECT_EQ(0u, files.GetOpenFileCount());
        EXPECT_TRUE(GetVirtualFileSystem()->Unmount(&files));
    }
}

TEST_F(AssetBundleLoad, StreamedBundleConvertsIntoAMemoryFolderDeletedOnUnload)
{
    BundleOptions options;
    options.packing = kStreamedLzma;
    const std::string path = MakeBundle("heroes.lzma", options);
    if (path.empty())
        GTEST_SKIP() << "xz is not installed";
    AssetBundle* bundle = LoadAssetBundleFromFile(path.c_str(), 0, 0);
    ASSERT_NE(bundle, nullptr);
    const std::string folder = bundle->GetDataFolder().c_str();
    // The prefix "mem:/CAB-1234" has 13 characters and 32 hexadecimal digits follow it, so the
    // whole name is 45 long.
    ASSERT_EQ(folder.size(), std::string("mem:/CAB-1234").size() + 32) << folder;
    EXPECT_EQ(folder.rfind("mem:/CAB-1234", 0), 0u);
    // The search starts at 13, just past the prefix; npos means that nothing but lower-case
    // hexadecimal digits follows.
    EXPECT_EQ(folder.find_first_not_of("0123456789abcdef", 13), std::string::npos);
    EXPECT_FALSE(bundle->IsDataFolderInCache());
    // The converted data lies in this one file of the memory folder, and the assets below are read
    // while it exists.
    EXPECT_TRUE(IsFileCreated(AppendPathName(folder.c_str(), "__data")));
    ExpectPrefabs(*bundle);

    UnloadAssetBundle(bundle, true);
    EXPECT_FALSE(IsDirectoryCreated(folder.c_str()));
}

TEST_F(AssetBundleLoad, SecondLoadOfTheSameFilesIsRefusedAndTheFirstStays)
{
    const std::string path = MakeBundle("heroes.bundle");
    AssetBundle* first = LoadAssetBundleFromFile(path.c_str(), 0, 0);
    ASSERT_NE(first, nullptr);
    // Started after the first load, so that it holds the messages of the refused load alone.
    LogCapture log;
    EXPECT_EQ(LoadAssetBundleFromFile(path.c_str(), 0, 0), nullptr);
    EXPECT_EQ(log.Count("The AssetBundle 'heroes.bundle' can't be loaded because another AssetBundle with the same "
                        "files is already loaded."),
              1);
    // The refused load must not clean up what belongs to the first one: the mount stays and the
    // first bundle's assets can still be read, although both loads name the same files.
    EXPECT_TRUE(GetAssetBundleFileSystem()->IsMounted());
    ExpectPrefabs(*first);
    UnloadAssetBundle(first, true);
}

TEST_F(AssetBundleLoad, CrcIsCheckedInPlaceAndAfterConversion)
{
    for (Packing packing : {kLz4, kStreamedLzma})
    {
        BundleOptions options;
        options.packing = packing;
        const std::string path = MakeBundle("crc.bundle", options);
        // Goes on with the next packing instead of skipping, so the result of the LZ4 round still
        // counts when the streamed bundle can't be made.
        if (path.empty())
            continue;
        // Taken before another MakeBundle replaces the value kept by the fixture.
        const uint32_t crc = m_LastCrc;
        struct Case
        {
            uint32_t expected;
            bool loads;
        };
        // An expected value of 0 turns the check off, the true value passes, and flipping the
        // lowest bit gives a near miss: for 0x2a the refused value is 0x2b.
        for (const Case& c : {Case{0, true}, Case{crc, true}, Case{crc ^ 1u, false}})
        {
            LogCapture log;
            AssetBundle* bundle = LoadWithCacheName(path, "", c.expected);
            EXPECT_EQ(bundle != nullptr, c.loads) << packing << " " << c.expected;
            if (bundle != nullptr)
                UnloadAssetBundle(bundle, true);
            char message[256];
            // The text carries both numbers in lower-case hexadecimal without leading zeros, so
            // 0x00ab appears as ab.
            snprintf(message, sizeof(message),
                     "CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle 'crc.bundle'",
                     c.expected, crc);
            // The mismatch is reported once for the refused value and not at all for the two that
            // load, whichever way the bundle is packed.
            EXPECT_EQ(log.Count(message), c.loads ? 0 : 1) << log.Console();
        }
    }
}

TEST_F(AssetBundleLoad, ConvertedBundleIsCachedAndACrcMismatchLeavesTheCacheAsItWas)
{
    BundleOptions options;
    options.packing = kStreamedLzma;
    const std::string path = MakeBundle("cached.lzma", options);
    if (path.empty())
        GTEST_SKIP() << "xz is not installed";
    const std::string entry = m_Caches + "/ZorvaCache/Shared/bundles/level1";

    LogCapture log;
    // The wrong checksum comes first, while there is no entry yet. It must neither load the bundle
    // nor leave a folder that a later load could take for a finished conversion.
    EXPECT_EQ(LoadWithCacheName(path, "https://host/bundles/level1", m_LastCrc ^ 1u), nullptr);
    EXPECT_FALSE(IsDirectoryCreated(entry.c_str()));

    // The same name with the right checksum now converts into the cache, so the failed attempt
    // hasn't blocked the entry.
    AssetBundle* bundle = LoadWithCacheName(path, "https://host/bundles/level1", m_LastCrc);
    ASSERT_NE(bundle, nullptr) << log.Console();
    EXPECT_TRUE(bundle->IsDataFolderInCache());
    EXPECT_STREQ(bundle->GetDataFolder().c_str(), entry.c_str());
    EXPECT_TRUE(IsFileCreated((entry + "/__info").c_str()));
    ExpectPrefabs(*bundle);

    // While loaded the entry is held: a new conversion under the same name goes to memory.
    Cache* cache = GetCachingManager().GetCurrentCacheForWriting();
    // Deleting is refused while the bundle reads from the entry; otherwise its data would vanish
    // underneath it.
    EXPECT_FALSE(cache->DeleteEntry(entry.c_str()));
    UnloadAssetBundle(bundle, true);
    // Unlike a memory folder, a cache entry outlives the bundle, so that it can serve again.
    EXPECT_TRUE(IsDirectoryCreated(entry.c_str()));
    // The unload has already released the entry, so there is nothing left to unlock and the call
    // returns false.
    EXPECT_TRUE(cache->UnlockEntry(entry.c_str()) == false);
}

TEST_F(AssetBundleLoad, CacheNamesThatLeaveTheCacheKeepTheBundleInMemory)
{
    BundleOptions options;
    options.packing = kStreamedLzma;
    const std::string path = MakeBundle("escape.lzma", options);
    if (path.empty())
        GTEST_SKIP() << "xz is not installed";
    // The victim folder lies beside the cache folder Shared, exactly where "../victim" would lead
    // from inside it.
    m_Folder.MakeFolder("Caches/ZorvaCache");
    m_Folder.MakeFolder("Caches/ZorvaCache/victim");
    m_Folder.WriteFile("Caches/ZorvaCache/victim/keep", "x");
    // Makes sure that the file is there to begin with, so that finding it again at the end means
    // something.
    ASSERT_TRUE(m_Folder.Exists("Caches/ZorvaCache/victim/keep"));
    // The names try a step to the parent, an absolute path, a "." component in the middle, and
    // parent steps that follow a scheme and host.
    for (const char* name : {"../victim", "/tmp/x", "a/./b", "https://host/../.."})
    {
        LogCapture log;
        AssetBundle* bundle = LoadWithCacheName(path, name);
        // A refused cache name doesn't fail the load. The bundle is converted into a memory folder
        // instead, as though there were no cache.
        ASSERT_NE(bundle, nullptr) << name;
        EXPECT_FALSE(bundle->IsDataFolderInCache()) << name;
        EXPECT_EQ(bundle->GetDataFolder().find("mem:/"), 0u) << name;
        UnloadAssetBundle(bundle, true);
    }
    EXPECT_TRUE(m_Folder.Exists("Caches/ZorvaCache/victim/keep"));
}

TEST_F(AssetBundleLoad, FullCacheOrUnwritableCachingRootLoadsFromMemory)
{
    BundleOptions options;
    options.packing = kStreamedLzma;
    const std::string path = MakeBundle("full.lzma", options);
    if (path.empty())
        GTEST_SKIP() << "xz is not installed";
    CachingManager& caching = GetCachingManager();
    caching.ClearCaches();
    // With a limit of 10 the cache can't take the converted bundle.
    ASSERT_TRUE(caching.AddCache("Small", 10));
    Cache* cache = caching.GetCurrentCacheForWriting();
    // Waits until the cache has finished its index, so that the index thread isn't still at work
    // when the load asks for space.
    cache->WaitForIndexing();
    {
        LogCapture log;
        AssetBundle* bundle = LoadWithCacheName(path, "full");
        // Lack of space is reported but costs only the caching: the bundle still loads, from
        // memory.
        ASSERT_NE(bundle, nullptr);
        EXPECT_FALSE(bundle->IsDataFolderInCache());
        EXPECT_EQ(log.Count("Not enough space in cache to write file '" + std::string(cache->GetFolder().c_str()) +
                            "/full'."),
                  1)
            << log.Console();
        UnloadAssetBundle(bundle, true);
    }

    // The caching root lies under a plain file.
    ReleaseCachingManager();
    // No folder can be made below a plain file, whatever the user's rights, so this fails even
    // where a write-protected folder would not.
    m_Folder.WriteFile("NotAFolder", "x");
    const std::string caches = m_Folder.Path("NotAFolder");
    // The caching manager was released just before, so the next use builds a new one from these
    // folders. HostFolders takes a raw pointer, which is why the path is held in a string of its
    // own that lives to the end of the test.
    HostFolders folders;
    folders.caches = caches.c_str();
    SetHostFolders(folders);
    LogCapture log;
    AssetBundle* bundle = LoadWithCacheName(path, "unwritable");
    ASSERT_NE(bundle, nullptr);
    EXPECT_FALSE(bundle->IsDataFolderInCache());
    EXPECT_EQ(log.Count("Failed to get Caching Temp directory!"), 1) << log.Console();
    UnloadAssetBundle(bundle, true);
}

TEST_F(AssetBundleLoad, BadInputIsReportedAndLeavesEarlierBundlesAlone)
{
    // Stays loaded through every case below as a witness: a failed load must not disturb it.
    const std::string good = MakeBundle("good.bundle");
    AssetBundle* earlier = LoadAssetBundleFromFile(good.c_str(), 0, 0);
    ASSERT_NE(earlier, nullptr);

    // 600 equal bytes, enough to be read as a header but not a valid one.
    m_Folder.WriteFile("garbage.bundle", std::string(600, 'g'));
    std::vector<uint8_t> truncated = ReadBytesFromFile(good);
    truncated.resize(truncated.size() / 2);
    WriteBytesToFile(m_Folder.Path("truncated.bundle"), truncated);
    BundleOptions noSerialized;
    // The bundles built below get CAB names of their own. With the name of the good bundle they
    // would be refused for having the same files, and the intended check would not be reached.
    noSerialized.cab = "CAB-5";
    noSerialized.serializedFlag = false;
    const std::string noFile = MakeBundle("nofile.bundle", noSerialized);
    noSerialized.packing = kStreamedLzma;
    const std::string noFileStreamed = MakeBundle("nofile.lzma", noSerialized);
    BundleOptions refused;
    refused.cab = "CAB-6";
    // A mark of 0 is what CheckRuntimeCompatibility refuses. The later variants set it back to 1,
    // so their refusal has to come from the missing bundle object or the old layout.
    refused.runtimeCompatibility = 0;
    const std::string old = MakeBundle("old.bundle", refused);
    refused.cab = "CAB-7";
    refused.runtimeCompatibility = 1;
    refused.withBundleObject = false;
    const std::string noBundle = MakeBundle("nobundle.bundle", refused);
    refused.cab = "CAB-8";
    refused.withBundleObject = true;
    // Stores the bundle object in the version 1 layout. Reading that layout sets the compatibility
    // mark to 0, so the case ends in the same message as the old bundle.
    refused.legacyLayout = true;
    const std::string version1 = MakeBundle("version1.bundle", refused);

    struct Case
    {
        std::string path;
        std::string message;
    };
    // The expected texts may be just the leading part of a message. The truncated file has none,
    // because there it matters only that something was reported.
    std::vector<Case> cases = {
        {m_Folder.Path("garbage.bundle"), "Unable to read header from archive file: "},
        {m_Folder.Path("truncated.bundle"), ""},
        {noFile, "The AssetBundle 'nofile.bundle' can't be loaded because it doesn't have serialized data."},
        {old, "The AssetBundle 'old.bundle' could not be loaded because it is not compatible with this newer version "
              "of the Zorva runtime. Rebuild the AssetBundle to fix this error."},
        {noBundle, "The AssetBundle 'nobundle.bundle' could not be loaded because it is not compatible"},
        {version1, "The AssetBundle 'version1.bundle' could not be loaded because it is not compatible"},
        {m_Folder.Path("absent.bundle"), "Unable to open archive file: "},
    };
    // The streamed form of the bundle without serialized data is refused with a different text
    // than the one read in place. The case is left out when it couldn't be packed.
    if (!noFileStreamed.empty())
        cases.push_back({noFileStreamed, "The 'nofile.lzma' file is not a valid AssetBundle."});
    for (const Case& c : cases)
    {
        LogCapture log;
        EXPECT_EQ(LoadAssetBundleFromFile(c.path.c_str(), 0, 0), nullptr) << c.path;
        EXPECT_FALSE(log.Entries().empty()) << c.path;
        if (!c.message.empty())
        {
            EXPECT_EQ(log.Count(c.message), 1) << c.path << "\n" << log.Console();
        }
        // Still the one name of the earlier bundle: a failed load must leave nothing registered.
        EXPECT_EQ(GetAssetBundleManager().GetBundleNameCount(), 1u) << c.path;
    }
    ExpectPrefabs(*earlier);
    UnloadAssetBundle(earlier, true);
    // The earlier bundle was the last one, so a mount still present now would come from one of the
    // failed loads.
    EXPECT_FALSE(GetAssetBundleFileSystem()->IsMounted());
}

TEST_F(AssetBundleLoad, CancelledOperationKeepsItsCreatorsReference)
{
    const std::string path = MakeBundle("cancel.bundle");
    AssetBundleLoadFromFileAsyncOperation* operation =
        ZORVA_NEW(AssetBundleLoadFromFileAsyncOperation, kMemFile)(kMemFile);
    operation->SetPath(path.c_str());
    LogCapture log;
    operation->Cancel();
    // Run comes after Cancel on purpose: it must load nothing and still bring the operation to its
    // end, done and with the cancelled result.
    operation->Run();
    // Still the creator's to query and release.
    EXPECT_EQ(operation->GetResult(), AssetBundleLoadFromAsyncOperation::kResultCancelled);
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(operation->GetAssetBundleInstanceID(), kInstanceIDNone);
    // The queries above need this reference, so it is given up last. Cancelling isn't an error,
    // and the log therefore stays empty.
    operation->Release();
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(AssetBundleLoad, BundlesRefuseDirectDestruction)
{
    const std::string path = MakeBundle("heroes.bundle");
    AssetBundle* bundle = LoadAssetBundleFromFile(path.c_str(), 0, 0);
    ASSERT_NE(bundle, nullptr);
    LogCapture log;
    // The check just answers and posts the error; it destroys nothing, so the bundle is still
    // valid for the proper unload below.
    EXPECT_FALSE(CheckDestroyAllowed(bundle, false));
    EXPECT_EQ(log.Count("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an "
                        "AssetBundle."),
              1);
    UnloadAssetBundle(bundle, true);
}
TEST_F(AssetBundleLoad, ALoadOnOneThreadAndAnUnloadOnAnotherNeverDeadlockInAThousandRounds)
{
    // One bundle loads on a loading thread (its bundle object is read and published there) while the other is
    // loaded, has a prefab loaded and is unloaded with its objects on this thread; then this thread unloads the
    // first. The two take the persistent manager's lock and the object registry's in one order.
    BundleOptions first;
    // Different CAB and bundle names let both be loaded at the same time; a second bundle with the
    // same files would be refused.
    first.cab = "CAB-1111";
    first.bundleName = "first";
    BundleOptions second;
    second.cab = "CAB-2222";
    second.bundleName = "second";
    const std::string here = MakeBundle("here.bundle", first);
    const std::string there = MakeBundle("there.bundle", second);
    ASSERT_FALSE(here.empty() || there.empty());

    // A deadlock never returns: the watchdog ends the process when the rounds stop.
    std::mutex watch;
    std::condition_variable progressed;
    int rounds = 0;
    bool finished = false;
    std::thread watchdog(
        [&]
        {
            std::unique_lock<std::mutex> lock(watch);
            // seen starts at -1, so the first wait ends at once because rounds is 0. From then on
            // each wait lasts until rounds has moved past the value last seen, which gives every
            // round 60 seconds of its own.
            for (int seen = -1; !finished; seen = rounds)
                if (!progressed.wait_for(lock, std::chrono::seconds(60), [&] { return finished || rounds != seen; }))
                {
                    std::fprintf(stderr, "no round finished in 60 s after round %d: deadlock\n", rounds);
                    // Aborts, because deadlocked threads can be neither joined nor interrupted and
                    // a failed check would leave the test hanging.
                    std::abort();
                }
        });

    constexpr int kRounds = 1000;
    int failures = 0;
    for (int round = 0; round < kRounds; ++round)
    {
        // Written by the loader and read here after join, which orders the two, so it needs no
        // lock.
        InstanceID loadedThere = kInstanceIDNone;
        std::thread loader(
            [&]
            {
                AssetBundle* bundle = LoadAssetBundleFromFile(there.c_str(), 0, 0);
                loadedThere = bundle != nullptr ? bundle->GetInstanceID() : kInstanceIDNone;
            });
        // Runs while the loader is at work, so the two loads, the asset load and the unload below
        // can meet in any order.
        AssetBundle* bundle = LoadAssetBundleFromFile(here.c_str(), 0, 0);
        const bool heroLoaded = bundle != nullptr && bundle->LoadAsset("hero", TypeOf<GameObject>()) != nullptr;
        if (bundle != nullptr)
            UnloadAssetBundle(bundle, true);
        // The other bundle is unloaded only after its loading thread has ended, and on this
        // thread, so it is also unloaded on a thread that didn't load it.
        loader.join();
        AssetBundle* other = object_cast<AssetBundle>(Object::IDToPointer(loadedThere));
        if (other != nullptr)
            UnloadAssetBundle(other, true);
        // Failures are counted and checked after the loop. Leaving the test from inside it would
        // destroy a watchdog that is still joinable, which ends the process.
        failures += heroLoaded && other != nullptr ? 0 : 1;
        std::lock_guard<std::mutex> lock(watch);
        ++rounds;
        progressed.notify_all();
    }
    {
        // Set under the lock, so the watchdog can't test its condition, miss the change and then
        // sleep for another 60 seconds.
        std::lock_guard<std::mutex> lock(watch);
        finished = true;
        progressed.notify_all();
    }
    watchdog.join();
    EXPECT_EQ(0, failures);
    EXPECT_FALSE(GetAssetBundleFileSystem()->IsMounted());
}

// The child of the shutdown test: bundles left loaded, one in place and one converted into memory, with an
// asset taken from each. Exits with one bit per thing the shutdown left behind.
void ShutDownWithBundlesLoaded(const std::string& inPlace, const std::string& streamed)
{
    // The value 1 stands for a failed set-up, so the bits begin at 2. An exit code of 20, for
    // example, is 4 + 16: the archive is still mounted and its stream still open. The bits sum to
    // 126 at most, which fits an exit status.
    int left = 0;
    AssetBundle* first = LoadAssetBundleFromFile(inPlace.c_str(), 0, 0);
    AssetBundle* second = streamed.empty() ? nullptr : LoadAssetBundleFromFile(streamed.c_str(), 0, 0);
    if (first == nullptr || (!streamed.empty() && second == nullptr))
        std::exit(1);
    // Kept as an ID, so that it can be asked later whether the object still lives.
    const InstanceID hero = first->LoadAsset("hero", TypeOf<GameObject>())->GetInstanceID();
    // Copied into a string, because the bundle that owns the folder's name is gone when the folder
    // is checked.
    const std::string folder = second != nullptr ? second->GetDataFolder().c_str() : "";
    if (second != nullptr && second->LoadAsset("shield", TypeOf<GameObject>()) == nullptr)
        std::exit(1);

    // The shutdown's first notification unloads the bundles and leaves their objects to the passes after it.
    GetModuleCallbackRecord().shutdownBegin.Invoke();
    // At this point the hero must still exist: the first notification lets go of the bundles but
    // not of the objects loaded from them.
    if (Object::IDToPointer(hero) == nullptr)
        left |= 2;
    DestroyAllObjectsAtShutdown();
    if (GetAssetBundleFileSystem()->IsMounted())
        left |= 4;
    if (GetAssetBundleManager().GetBundleNameCount() != 0)
        left |= 8;
    if (GetPersistentManager().IsStreamOpen("archive:/CAB-1234/CAB-1234"))
        left |= 16;
    if (!folder.empty() && IsDirectoryCreated(folder.c_str()))
        left |= 32;
    // Asked after the pass that destroys the objects; an object that survived it sets this bit.
    if (Object::GetLoadedObjectCount() != 0)
        left |= 64;
    // The runtime clean-up's part that the streamed bundle started: its cache's index thread is joined.
    ReleaseCachingManager();
    // Leaves through exit, since a death test counts a statement that returns as a failure.
    std::exit(left);
}

TEST_F(AssetBundleLoad, ShutdownUnloadsTheBundlesStillLoadedAndReleasesTheirArchives)
{
    const std::string inPlace = MakeBundle("heroes.bundle");
    BundleOptions options;
    // A CAB name of its own lets this bundle be loaded beside the first, which uses the default
    // one.
    options.cab = "CAB-99";
    options.bundleName = "villains";
    options.packing = kStreamedLzma;
    const std::string streamed = MakeBundle("villains.lzma", options);
    ASSERT_FALSE(inPlace.empty());
    // The child's exit also runs the leak check: an archive left open fails it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In the "threadsafe" style the child starts the test program anew and runs this test up to
    // this statement, so it writes its own bundles and inherits no threads. Exit code 0 means that
    // no bit was set.
    EXPECT_EXIT(ShutDownWithBundlesLoaded(inPlace, streamed), ::testing::ExitedWithCode(0), "");
}
} // namespace
