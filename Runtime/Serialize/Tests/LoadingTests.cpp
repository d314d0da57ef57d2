/*
 * Small serialized files are written into the test folder, loaded through the persistent manager
 * by several routes, and checked for what was read, published and awoken. ReadObjectList only puts
 * objects into the manager's integration map; they leave it through LoadObjectList, MoveToQueue,
 * IntegrateOneAndUnlock or LoadByInstanceID, so many tests check GetIntegrationCount. The fixture
 * keeps the IDs it hands out and destroys those objects at the end, because the manager is shared
 * by the tests. IDs must be obtained before a list can be read, and the order in which paths are
 * first named decides the order of files in a sorted read.
 */
#include <string>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/Tests/SerializeTestClasses.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/dynamic_ringbuffer.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LoadingEngineTest.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/DataWriters/ObjectFileWriter.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
class ObjectListTest : public LoadingEngineTest
{
protected:
    void SetUp() override
    {
        LoadingEngineTest::SetUp();
    }
    void TearDown() override
    {
        // Some tests end with objects still in the integration map, such as the four of the sorted
        // list test. They are integrated first so that the loop below can reach them by instance
        // ID.
        GetPersistentManager().IntegrateAll();
        for (InstanceID id : m_Loaded)
            DestroyObjectByInstanceID(id, true);
        LoadingEngineTest::TearDown();
    }
    // Objects with the given local identifiers; each holds its identifier as its value.
    void Write(const char* name, std::initializer_list<int64_t> localIDs)
    {
        SerializedFileWriter file = TestRecordFile();
        for (int64_t id : localIDs)
            file.objects.push_back(TestRecordObject(id, static_cast<int32_t>(id), 1.0f));
        // The string is built from a begin and end pair, so zero bytes inside the file image do
        // not cut it short.
        const std::vector<uint8_t> bytes = file.Write();
        m_Folder.WriteFile(name, std::string(bytes.begin(), bytes.end()));
    }
    // Maps a path and local identifier to an instance ID without loading the object, and notes the
    // ID for TearDown. A test that gets IDs from the manager directly has to clean up itself.
    InstanceID ID(const char* path, int64_t localID)
    {
        const InstanceID id = GetPersistentManager().InstanceIDForPathAndLocalID(path, localID);
        m_Loaded.push_back(id);
        return id;
    }
    // Static because the callback is a plain function pointer; the vector to fill travels through
    // the user pointer.
    static void RecordRead(Object* object, void* user)
    {
        static_cast<std::vector<InstanceID>*>(user)->push_back(object->GetInstanceID());
    }

    std::vector<InstanceID> m_Loaded;
};

TEST_F(ObjectListTest, SortedListReadsEachFileFrontToBackInFileOrder)
{
    Write("one.assets", {1, 7});
    Write("three.assets", {2, 5});
    PersistentManager& manager = GetPersistentManager();
    // File indices in the order the paths were first named: "one" before "three".
    const InstanceID one1 = ID("one.assets", 1), one7 = ID("one.assets", 7);
    // Identifier 5 is asked for before 2, so ordering by first request would give 5, 2. The sorted
    // read is expected to give 2, 5, the order within the file.
    const InstanceID three5 = ID("three.assets", 5), three2 = ID("three.assets", 2);
    const InstanceID list[] = {three5, one7, three2, one1};

    // The sorted pass has to come first: it fills the map that the unsorted pass then finds
    // complete.
    for (bool sort : {true, false})
    {
        std::vector<InstanceID> read;
        LoadProgress progress;
        progress.objectLoadedCallbacks.push_back({&RecordRead, &read});
        manager.ReadObjectList(list, 4, progress, sort, kLockFlagNone);
        const std::vector<InstanceID> expected =
            sort ? std::vector<InstanceID>{one1, one7, three2, three5} : std::vector<InstanceID>{};
        // The second pass finds every ID already in the integration map and reads nothing again.
        EXPECT_EQ(expected, read) << (sort ? "sorted" : "again");
    }
    // Four entries after two passes: reading alone does not integrate, and the repeated list adds
    // no duplicates.
    EXPECT_EQ(4u, manager.GetIntegrationCount());
}

TEST_F(ObjectListTest, UnsortedListKeepsTheCallersOrderAndSkipsPublishedAndUnknownIDs)
{
    Write("a.assets", {1, 2, 3});
    PersistentManager& manager = GetPersistentManager();
    const InstanceID a1 = ID("a.assets", 1), a2 = ID("a.assets", 2), a3 = ID("a.assets", 3);
    ASSERT_NE(nullptr, manager.LoadByInstanceID(a2)); // published
    // Of the four IDs, a2 is already published and 987654 belongs to no object written here, which
    // leaves a3 and a1 to read, in that order.
    const InstanceID list[] = {a3, a2, 987654, a1};
    std::vector<InstanceID> read;
    LoadProgress progress;
    float shown = 0.0f;
    progress.progressOut = &shown;
    progress.total = 4;
    progress.objectLoadedCallbacks.push_back({&RecordRead, &read});
    manager.ReadObjectList(list, 4, progress, false, kLockFlagNone);
    EXPECT_EQ((std::vector<InstanceID>{a3, a1}), read);
    // The total is 4 but only two objects are read. The progress still arrives at 0.9, so skipped
    // IDs do not leave it short.
    EXPECT_FLOAT_EQ(0.9f, shown);
}

TEST_F(ObjectListTest, LoadObjectListPublishesAndAwakesEachObjectOnce)
{
    Write("l.assets", {1, 2});
    PersistentManager& manager = GetPersistentManager();
    const InstanceID list[] = {ID("l.assets", 1), ID("l.assets", 2)};
    manager.LoadObjectList(list, 2);
    // The second call gets IDs that are already published. It must not awake the objects again, so
    // the count below stays at 1.
    manager.LoadObjectList(list, 2);
    for (InstanceID id : list)
    {
        TestRecord* record = object_cast<TestRecord>(Object::IDToPointer(id));
        ASSERT_NE(nullptr, record);
        EXPECT_EQ(1, record->m_AwakeCount);
    }
    EXPECT_EQ(0u, manager.GetIntegrationCount());
}

TEST_F(ObjectListTest, MoveToQueueTakesOnlyTheGivenEntries)
{
    Write("m.assets", {1, 2, 3});
    PersistentManager& manager = GetPersistentManager();
    const InstanceID list[] = {ID("m.assets", 1), ID("m.assets", 2), ID("m.assets", 3)};
    LoadProgress progress;
    manager.ReadObjectList(list, 3, progress, true, kLockFlagNone);
    AwakeFromLoadQueue queue(kMemTempAlloc);
    // 55555 has no entry and is passed over: three IDs asked for, two moved, one left in the map.
    const InstanceID moved[] = {list[0], list[2], 55555};
    manager.MoveToQueue(moved, 3, queue, kLockFlagNone);
    EXPECT_EQ(2u, queue.Size());
    EXPECT_EQ(1u, manager.GetIntegrationCount());
    EXPECT_NE(nullptr, manager.FindEntryObject(list[1], kLockFlagNone));
    EXPECT_EQ(nullptr, manager.FindEntryObject(list[0], kLockFlagNone));
    // The moved objects are no longer in the map, so IntegrateAll in TearDown would not reach
    // them. The test finishes them through the queue, publishing the IDs before the awake calls.
    queue.PublishInstanceIDs();
    queue.AwakeFromLoadAll(kDidLoadFromDisk);
}

TEST_F(ObjectListTest, TimeSlicedQueueGetsEveryEntryAndIntegratesEachOnce)
{
    Write("t.assets", {1, 2, 3});
    PersistentManager& manager = GetPersistentManager();
    const InstanceID list[] = {ID("t.assets", 3), ID("t.assets", 1), ID("t.assets", 2)};
    LoadProgress progress;
    manager.ReadObjectList(list, 3, progress, false, kLockFlagNone);
    // The first argument is smaller than the number of entries to come, yet all three must arrive.
    dynamic_ringbuffer<InstanceID> queue(2, ~size_t(0), kMemTempAlloc);
    manager.QueueForTimeSlicedIntegration(queue, kLockFlagNone);
    EXPECT_EQ(3u, manager.GetIntegrationCount()); // entries stay until integrated

    std::vector<InstanceID> queued;
    // An empty queue gives a null front, which ends the loop. The ID is copied out before
    // pop_front because the pointer refers to the queue's own element.
    while (InstanceID* id = queue.front())
    {
        queued.push_back(*id);
        queue.pop_front();
    }
    EXPECT_EQ((std::vector<InstanceID>{list[0], list[1], list[2]}), queued); // the order they were read
    // In the second pass the IDs have already been integrated. The call must then leave the object
    // alone, so its awake count stays 1, but still release the lock, or the next
    // TryLockIntegration could fail.
    for (int pass = 0; pass < 2; ++pass)
        for (InstanceID id : queued)
        {
            ASSERT_TRUE(manager.TryLockIntegration());
            manager.IntegrateOneAndUnlock(id);
        }
    for (InstanceID id : queued)
        EXPECT_EQ(1, object_cast<TestRecord>(Object::IDToPointer(id))->m_AwakeCount);
    bool free = false;
    // Asked from another thread, since a lock that its owner may take again would look free from
    // this one. The flag needs no atomic because it is read only after join.
    std::thread other([&] {
        free = manager.TryLockIntegration();
        if (free)
            manager.UnlockIntegration();
    });
    other.join();
    EXPECT_TRUE(free);
}

// Replaces the only occurrence of one float's stored bytes with another's.
void ReplaceFloat(std::vector<uint8_t>& bytes, float from, float to)
{
    uint8_t pattern[4];
    std::memcpy(pattern, &from, 4);
    int found = 0;
    // Every byte offset is tried, so the float's alignment in the file does not matter. Writing
    // the bound as i + 4 avoids the unsigned wrap that size() - 4 would give for fewer than four
    // bytes.
    for (size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (std::memcmp(bytes.data() + i, pattern, 4) == 0)
        {
            std::memcpy(bytes.data() + i, &to, 4);
            ++found;
        }
    // Zero matches would mean nothing was corrupted, and two that some other value was changed as
    // well. A failure here leaves only this helper, not the calling test.
    ASSERT_EQ(1, found) << from;
}

TEST_F(ObjectListTest, ObjectsIntegratedOneAtATimeGetTheRepairOfABatchLoad)
{
    // A game object whose transform was stored with a position of NaN and a rotation of length 1.7.
    {
        GameObject& gameObject = CreateGameObject("Corrupt", "Transform", nullptr);
        Transform& transform = *gameObject.GetTransformPtr();
        // 1234.5 here and 0.8 below serve as search patterns for ReplaceFloat, so each must occur
        // exactly once in the written bytes.
        transform.SetLocalPosition(Vector3f(1234.5f, 2.0f, 3.0f));
        transform.SetLocalRotation(Quaternionf(0.0f, 0.0f, 0.6f, 0.8f));
        std::vector<uint8_t> bytes = ObjectFileWriter({{1, &gameObject}, {2, &transform}}).Write();
        DestroyObjectHighLevel(&gameObject);
        ReplaceFloat(bytes, 1234.5f, std::numeric_limits<float>::quiet_NaN());
        // The stored rotation starts with length 1, from 0.36 + 0.64. With w at 1.6 it becomes the
        // root of 0.36 + 2.56, about 1.709.
        ReplaceFloat(bytes, 0.8f, 1.6f);
        m_Folder.WriteFile("corrupt.assets", std::string(bytes.begin(), bytes.end()));
    }
    enum Path
    {
        kBatch,
        kTimeSliced,
        kByInstanceID
    };
    PersistentManager& manager = GetPersistentManager();
    for (Path path : {kBatch, kTimeSliced, kByInstanceID})
    {
        SCOPED_TRACE(path);
        // Looked up anew in each pass because the end of the loop body makes the manager forget
        // the file's IDs.
        const InstanceID list[] = {manager.InstanceIDForPathAndLocalID("corrupt.assets", 1),
                                   manager.InstanceIDForPathAndLocalID("corrupt.assets", 2)};
        LogCapture log;
        if (path == kBatch)
            manager.LoadObjectList(list, 2);
        else
        {
            LoadProgress progress;
            manager.ReadObjectList(list, 2, progress, true, kLockFlagNone);
            if (path == kTimeSliced)
            {
                dynamic_ringbuffer<InstanceID> queue(2, ~size_t(0), kMemTempAlloc);
                manager.QueueForTimeSlicedIntegration(queue, kLockFlagNone);
                // The pop sits in the loop's step, so the pointer from front() stays usable for
                // the whole body.
                for (; InstanceID* id = queue.front(); queue.pop_front())
                {
                    ASSERT_TRUE(manager.TryLockIntegration());
                    manager.IntegrateOneAndUnlock(*id);
                }
            }
            else
                for (InstanceID id : list)
                    EXPECT_NE(nullptr, manager.LoadByInstanceID(id));
        }
        EXPECT_EQ(0u, manager.GetIntegrationCount());
        GameObject* gameObject = object_cast<GameObject>(Object::IDToPointer(list[0]));
        Transform* transform = object_cast<Transform>(Object::IDToPointer(list[1]));
        ASSERT_TRUE(gameObject != nullptr && transform != nullptr);
        EXPECT_EQ(transform, gameObject->GetTransformPtr());
        const Vector3f position = transform->GetLocalPosition();
        EXPECT_EQ(0.0f, position.x) << "not finite: zero";
        EXPECT_EQ(2.0f, position.y);
        const Quaternionf rotation = transform->GetLocalRotation();
        EXPECT_NEAR(1.0f, std::sqrt(rotation.z * rotation.z + rotation.w * rotation.w), 1e-5f);
        // Normalizing divides z by the stored length: 0.6 / 1.709 is about 0.351. A repair that
        // reset the rotation to identity would pass the length check above but fail here.
        EXPECT_NEAR(0.6f / std::sqrt(0.36f + 2.56f), rotation.z, 1e-5f);
        // The repair has to be silent on each route. front() is evaluated only when the
        // expectation fails, so it is not called on an empty list.
        EXPECT_TRUE(log.Entries().empty()) << log.Entries().front().message;
        // Both objects and the ID mapping go before the next pass, so that each route loads from
        // the file instead of finding the previous result.
        DestroyObjectHighLevel(gameObject);
        manager.ForgetFileInstanceIDs("corrupt.assets");
    }
}

TEST_F(ObjectListTest, ReloadReadsTheFileAgainAndRefusesObjectsNotOnDisk)
{
    Write("r.assets", {4});
    PersistentManager& manager = GetPersistentManager();
    const InstanceID id = ID("r.assets", 4);
    TestRecord* record = object_cast<TestRecord>(manager.LoadByInstanceID(id));
    ASSERT_NE(nullptr, record);
    record->m_Value = 99;
    EXPECT_TRUE(manager.ReloadObject(*record));
    // The value 99 set in memory is overwritten by the stored 4, and the awake count of 2 comes
    // from one load and one reload.
    EXPECT_EQ(4, record->m_Value);
    EXPECT_EQ(2, record->m_AwakeCount);

    TestRecord* fresh = CreateObjectFromCode<TestRecord>();
    LogCapture log;
    EXPECT_FALSE(manager.ReloadObject(*fresh));
    EXPECT_EQ(1, log.Count("Trying to reload asset from disk that is not stored on disk"));
    DestroyObjectByInstanceID(fresh->GetInstanceID(), false);

    // The record stays alive in memory while its identifier is marked destroyed. Reloading is then
    // refused with a different message from that of an object that never had a file.
    manager.MarkLocalIDDestroyed(id);
    EXPECT_FALSE(manager.ReloadObject(*record));
    EXPECT_EQ(1, log.Count("Trying to reload asset but can't find object on disk"));
}
} // namespace
