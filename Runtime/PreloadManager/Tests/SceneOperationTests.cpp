/*
 * Runs scene loads and unloads from start to end: small serialized files are written to a test
 * folder, queued through the scene manager, driven by the preload manager and checked by their
 * effects on scenes, objects, callbacks and logs. The fixture keeps a reference to each operation
 * it starts and gives the scene manager back empty after a test. Tests either finish all queued
 * work in one call or step the preload manager by hand when the moment of activation matters.
 * Results outside the scenes are observed through file-level counters and lists that are filled by
 * registered callbacks. A test that reads one of them resets it or relies on the fixture to do so.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/PreloadManager/UnloadSceneOperation.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/Tests/SerializeTestClasses.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LoadingEngineTest.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/DataWriters/ObjectFileWriter.h"

namespace
{
// Counts calls of the unload hook. SetUp sets it to zero, so a test sees only its own loads.
int s_UnusedAssetUnloads = 0;
void CountUnusedAssetUnload(bool, bool)
{
    ++s_UnusedAssetUnloads;
}

// One entry per reported load, as name, hash sign and build index: a scene named gone with index 4
// gives "gone#4".
std::vector<std::string> s_TimedScenes;
void RecordTimings(const SceneLoadTimings& timings, const char* name)
{
    s_TimedScenes.push_back(std::string(name) + "#" + std::to_string(timings.buildIndex));
}

// Appends the value's memory as it stands, in the byte order of the host and with no alignment
// padding. T therefore has to be a plain type such as an integer. The caller chooses the width by
// naming T, so Put<int64_t> with 7 adds eight bytes.
template <class T> void Put(std::vector<uint8_t>& bytes, T value)
{
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), raw, raw + sizeof(T));
}

// Fixture for tests that load from files. It owns what the tests leave behind: operations in
// m_Operations, objects outside any scene in m_Loaded, and the scenes still registered when the
// test ends.
class SceneOperationTest : public LoadingEngineTest
{
protected:
    void SetUp() override
    {
        LoadingEngineTest::SetUp();
        s_UnusedAssetUnloads = 0;
        // Replaces the real collection with a counter, so records in a replaced scene are not
        // collected here. A test that needs real collection installs its own function after this.
        SetUnloadUnusedAssetsFunction(&CountUnusedAssetUnload);
    }
    void TearDown() override
    {
        // The preload manager goes first, so no queued or running load can touch the operations
        // and scenes taken down after it.
        DestroyPreloadManager();
        // Drops the fixture's own references. An operation that never ran still holds its scene,
        // so this comes before the scenes are cleared.
        for (AsyncOperation* operation : m_Operations)
            operation->Release();
        RuntimeSceneManager& scenes = GetSceneManager();
        // Each pass unloads and removes the scene at index 0, so the count falls by one until none
        // is left. The scene is unloaded while it is still registered, and the reference is not
        // used after the removal.
        while (scenes.GetSceneCount() > 0)
        {
            ZorvaScene& scene = *scenes.GetSceneAt(0);
            scenes.UnloadSceneInternal(scene, 1);
            scenes.RemoveScene(scene);
        }
        // Recreating the manager gives the next test one without scenes, active scene or other
        // state from this one.
        DestroySceneManager();
        CreateSceneManager();
        SetUnloadUnusedAssetsFunction(nullptr);
        // Listed objects may already have been destroyed by the test or along with a scene, so
        // each id is looked up before it is destroyed.
        for (InstanceID id : m_Loaded)
            if (Object::IDToPointer(id) != nullptr)
                DestroyObjectByInstanceID(id, true);
        LoadingEngineTest::TearDown();
    }
    void Write(const char* name, const SerializedFileWriter& writer)
    {
        const std::vector<uint8_t> bytes = writer.Write();
        m_Folder.WriteFile(name, std::string(bytes.begin(), bytes.end()));
    }
    // A scene file of records 1..count.
    void WriteScene(const char* name, int count)
    {
        // Record i has local identifier i and value i * 10: a count of 3 gives the values 10, 20
        // and 30.
        SerializedFileWriter scene = TestRecordFile();
        for (int i = 1; i <= count; ++i)
            scene.objects.push_back(TestRecordObject(i, i * 10, 1.0f));
        Write(name, scene);
    }
    // Queues a load and returns without waiting; nothing is loaded until the preload manager is
    // updated. The returned reference stays valid to the end of the test because the fixture
    // releases the operation only in TearDown. The scene path falls back to the file name, and
    // differs from it only where a test looks scenes up by path.
    LoadSceneOperation& Load(const char* path, const char* sharedAssets, int mode, int buildIndex = 3,
                             const char* scenePath = nullptr)
    {
        SceneLoadSource source;
        source.scenePath = scenePath != nullptr ? scenePath : path;
        source.levelFileName = path;
        source.sharedAssetsFileName = sharedAssets;
        source.buildIndex = buildIndex;
        LoadSceneOperation* operation = GetSceneManager().StartSceneLoad(source, mode, 0, false);
        m_Operations.push_back(operation);
        return *operation;
    }
    // Stands in for a number of main-loop frames. The short sleep after each update gives the
    // loading thread time to make progress between them.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            GetPreloadManager().UpdatePreloading();
            Thread::Sleep(0.001);
        }
    }
    void FinishAll() { GetPreloadManager().WaitForAllAsyncOperationsToComplete(); }
    // Resolves the scene's owned ids in their order. An entry can be null, for example when an id
    // has no live object, so callers check each one before use.
    std::vector<TestRecord*> SceneRecords(ZorvaScene& scene)
    {
        std::vector<TestRecord*> records;
        for (InstanceID id : scene.GetOwnedObjects())
            records.push_back(object_cast<TestRecord>(Object::IDToPointer(id)));
        return records;
    }

    // Each entry carries one reference, released in TearDown. An operation created by a test
    // itself has to be added here as well.
    std::vector<AsyncOperation*> m_Operations;
    // Objects that do not go away with a scene, such as shared assets or records left by a
    // replaced scene. They are destroyed last, after the scenes.
    std::vector<InstanceID> m_Loaded;
};

TEST_F(SceneOperationTest, SingleModeQueuesExactlyOneUnusedAssetUnloadAndAdditiveNone)
{
    WriteScene("first.level", 2);
    WriteScene("second.level", 2);
    Load("first.level", "", RuntimeSceneManager::kLoadSingle);
    FinishAll();
    EXPECT_EQ(1, s_UnusedAssetUnloads);
    Load("second.level", "", RuntimeSceneManager::kLoadAdditive);
    FinishAll();
    // Still 1 from the first load: the additive load has added no call.
    EXPECT_EQ(1, s_UnusedAssetUnloads);
    EXPECT_EQ(2u, GetSceneManager().GetSceneCount());
}

int s_LevelLoadedCalls = 0;
void CountLevelLoaded()
{
    ++s_LevelLoadedCalls;
}
// Time in seconds returned to the time manager. It moves only when a test adds to it, which makes
// frame lengths exact. It is not set back, so only differences between readings count.
double s_SceneClock = 0.0;
double SceneClock()
{
    return s_SceneClock;
}

// Single and first-scene loads replace the scenes: the level-loaded callbacks run, and the time manager keeps the
// frame after the load at its time and then takes the default step instead of the time the load took.
TEST_F(SceneOperationTest, ScenesThatReplaceTheOthersRunTheLevelLoadedCallbacksAndRestartTheFrameTime)
{
    struct Case
    {
        const char* file;
        int mode;
        bool replaces;
    };
    const Case cases[] = {{"single.level", RuntimeSceneManager::kLoadSingle, true},
                          {"added.level", RuntimeSceneManager::kLoadAdditive, false},
                          {"first.level", RuntimeSceneManager::kLoadFirstScene, true}};
    // The source is set before the manager is created and reset, so all of its readings come from
    // the test's clock and none from real time.
    TimeManager::SetRealTimeSource(&SceneClock);
    TimeManager* time = CreateObjectFromCode<TimeManager>();
    SetManagerInSlot(ManagerContext::kTimeManager, time);
    time->ResetTime(true);
    // Advances the clock first and then updates, so the update sees a frame of exactly the given
    // length. Returns the manager's time after that frame.
    auto frame = [time](double seconds) {
        s_SceneClock += seconds;
        time->Update();
        return time->GetCurTime();
    };
    GetModuleCallbackRecord().levelLoaded.Register(&CountLevelLoaded);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        // Past the reset's first frame and default step.
        frame(0.01);
        frame(0.01);
        WriteScene(c.file, 1);
        // Cleared per case, so the count below belongs to this load alone.
        s_LevelLoadedCalls = 0;
        LoadSceneOperation& load = Load(c.file, "", c.mode);
        FinishAll();
        // A replaced scene's records are no game objects: they are left to the unused-asset unload, which this
        // fixture only counts.
        for (InstanceID id : load.GetScene().GetOwnedObjects())
            m_Loaded.push_back(id);
        EXPECT_EQ(c.replaces ? 1 : 0, s_LevelLoadedCalls);
        // With a replacing load the first quarter second leaves the time at its old value and the
        // second adds only 0.02. From a time of 1.00 the two frames give 1.00 and 1.02; after an
        // additive load they give 1.25 and 1.50.
        const double before = time->GetCurTime();
        const double kept = frame(0.25);
        const double next = frame(0.25);
        if (c.replaces)
        {
            EXPECT_EQ(before, kept);
            EXPECT_NEAR(0.02, next - kept, 1e-6);
        }
        else
        {
            EXPECT_NEAR(0.25, kept - before, 1e-6);
            EXPECT_NEAR(0.25, next - kept, 1e-6);
        }
    }
    // The callback, the manager slot and the clock are process-wide, so they are put back for
    // later tests. The slot is emptied before the manager is deleted, so it does not point to a
    // dead object in between.
    GetModuleCallbackRecord().levelLoaded.Unregister(&CountLevelLoaded);
    SetManagerInSlot(ManagerContext::kTimeManager, nullptr);
    DeleteObjectAndUnregister(time);
    TimeManager::SetRealTimeSource(nullptr);
}

TEST_F(SceneOperationTest, HeldActivationStaysAtNinetyPercentThenActivatesAFrameLaterAtTheEarliest)
{
    WriteScene("held.level", 3);
    LoadSceneOperation& load = Load("held.level", "", RuntimeSceneManager::kLoadAdditive);
    // Activation is barred before the first update, while the load is still queued, so it cannot
    // slip through early.
    load.SetAllowSceneActivation(false);
    GetPreloadManager().UpdatePreloadingSingleStep(0, 0); // starts the loading thread
    // Only the state is polled here. Updating the preload manager in this loop would already start
    // the main-thread part that the next frames are meant to show.
    while (load.GetState() != PreloadManagerOperation::kPerformed)
        Thread::Sleep(0.001);
    // Several frames pass with loading finished, which shows that the hold lasts and is not just
    // the usual wait of one frame.
    Frames(5);
    EXPECT_FLOAT_EQ(0.9f, load.GetProgress());
    EXPECT_FALSE(load.IsDone());
    ZorvaScene& scene = load.GetScene();
    EXPECT_EQ(ZorvaScene::kLoading, scene.GetLoadingState());
    // The scene already knows the ids of its three records, although none of them can be looked up
    // yet.
    ASSERT_EQ(3u, scene.GetOwnedObjects().size());
    for (InstanceID id : scene.GetOwnedObjects())
        EXPECT_EQ(nullptr, Object::IDToPointer(id)); // not published before activation

    load.SetAllowSceneActivation(true);
    // One update is enough now, since the scene has been ready for the five held frames.
    Frames(1);
    EXPECT_TRUE(load.IsDone());
    EXPECT_FLOAT_EQ(1.0f, load.GetProgress());
    EXPECT_EQ(ZorvaScene::kLoaded, scene.GetLoadingState());
    EXPECT_EQ(&scene, GetSceneManager().GetActiveScene());
    for (TestRecord* record : SceneRecords(scene))
    {
        ASSERT_NE(nullptr, record);
        // Awake ran exactly once per record: the held frames neither ran it early nor led to a
        // second run.
        EXPECT_EQ(1, record->m_AwakeCount);
    }
}

TEST_F(SceneOperationTest, ActivationWaitsOneFrameAfterLoadingFinished)
{
    WriteScene("quick.level", 1);
    // The thread runs already, so no main-thread step sees the scene before the two below.
    LoadOperation* starter = SharedObjectFactory<AsyncOperation>::Create<LoadOperation>(kMemDefault);
    m_Operations.push_back(starter);
    GetPreloadManager().AddToQueue(starter);
    FinishAll();
    LoadSceneOperation& load = Load("quick.level", "", RuntimeSceneManager::kLoadAdditive);
    while (load.GetState() != PreloadManagerOperation::kPerformed)
        Thread::Sleep(0.001);
    // The first step finds the load finished but does not complete it; the second activates the
    // scene. The return value tells the two apart.
    EXPECT_FALSE(GetPreloadManager().UpdatePreloadingSingleStep(0, 100));
    EXPECT_TRUE(GetPreloadManager().UpdatePreloadingSingleStep(0, 100));
    EXPECT_TRUE(load.IsDone());
}

// Builds a chain of three files: the scene names a shared assets file, whose preload data names a
// record in a third file. Checking that record after the load shows that the whole chain was
// followed.
TEST_F(SceneOperationTest, PreloadDataAndSharedAssetsLoadBeforeTheSceneAndGlobalManagersAreSkipped)
{
    // An asset in a third file, named by the scene's preload data.
    SerializedFileWriter assets = TestRecordFile();
    assets.objects.push_back(TestRecordObject(7, 700, 1.0f));
    Write("assets.assets", assets);

    // Needed only as a sample from which the type tree is generated. The tree is kept in a local
    // variable because the writer's type entry points to it until the file is written.
    PreloadData& probe = *CreateObjectFromCode<PreloadData>();
    TypeTree preloadTree;
    GenerateTypeTree(probe, preloadTree, TransferFromSerializedFile);
    DeleteObjectAndUnregister(&probe);
    SerializedFileWriter shared = TestRecordFile();
    SerializedFileWriter::Type preloadType;
    preloadType.classID = TypeOf<PreloadData>()->persistentTypeID;
    preloadType.tree = &preloadTree;
    // Follows the record type that TestRecordFile brings, so it gets index 1, which the preload
    // object uses as its typeIndex.
    shared.types.push_back(preloadType);
    SerializedFileWriter::External external;
    external.path = "assets.assets";
    shared.externals.push_back(external);
    SerializedFileWriter::Object preload;
    preload.localIdentifier = 1;
    preload.typeIndex = 1;
    // The bytes have to follow the field order of the generated tree exactly. They come to 4 + 4 +
    // 4 + 8 + 4 + 1 = 25, and the 64-bit identifier starts at offset 12 without padding.
    Put<int32_t>(preload.bytes, 0); // empty name
    Put<int32_t>(preload.bytes, 1); // one asset: file 1 of the externals, local identifier 7
    Put<int32_t>(preload.bytes, 1);
    Put<int64_t>(preload.bytes, 7);
    Put<int32_t>(preload.bytes, 0); // no dependencies
    preload.bytes.push_back(1);     // explicit layout
    shared.objects.push_back(preload);
    shared.objects.push_back(TestRecordObject(2, 20, 1.0f));
    Write("level.shared", shared);

    TestAwakeManager& managerProbe = *CreateObjectFromCode<TestAwakeManager>(kDefaultAwakeFromLoad);
    TypeTree managerTree;
    GenerateTypeTree(managerProbe, managerTree, TransferFromSerializedFile);
    DeleteObjectAndUnregister(&managerProbe);
    // Creating the probe may have written to the journal. Clearing it makes sure that an entry
    // found at the end comes from the scene load.
    AwakeJournal().clear();
    SerializedFileWriter scene = TestRecordFile();
    SerializedFileWriter::Type managerType;
    managerType.classID = TypeOf<TestAwakeManager>()->persistentTypeID;
    managerType.tree = &managerTree;
    scene.types.push_back(managerType);
    scene.objects.push_back(TestRecordObject(1, 10, 1.0f));
    SerializedFileWriter::Object manager;
    manager.localIdentifier = 2;
    manager.typeIndex = 1;
    scene.objects.push_back(manager);
    Write("level.level", scene);

    PersistentManager& persistent = GetPersistentManager();
    // Ids are obtained from file and local identifier before the load, so the same ids can be used
    // afterwards to find what it brought in.
    const InstanceID assetID = persistent.InstanceIDForPathAndLocalID("assets.assets", 7);
    const InstanceID sharedID = persistent.InstanceIDForPathAndLocalID("level.shared", 2);
    const InstanceID preloadID = persistent.InstanceIDForPathAndLocalID("level.shared", 1);
    // These three belong to asset files and not to the scene, so unloading the scene would leave
    // them and the fixture destroys them.
    m_Loaded = {assetID, sharedID, preloadID};
    LoadSceneOperation& load = Load("level.level", "level.shared", RuntimeSceneManager::kLoadAdditive);
    FinishAll();
    ASSERT_TRUE(load.IsDone());
    TestRecord* asset = object_cast<TestRecord>(Object::IDToPointer(assetID));
    ASSERT_NE(nullptr, asset);
    EXPECT_EQ(700, asset->m_Value);
    EXPECT_EQ(1, asset->m_AwakeCount);
    ASSERT_NE(nullptr, object_cast<TestRecord>(Object::IDToPointer(sharedID)));
    ASSERT_NE(nullptr, object_cast<PreloadData>(Object::IDToPointer(preloadID)));
    std::vector<TestRecord*> own = SceneRecords(load.GetScene());
    // The file stores two objects, a record and a manager, but the scene owns just the record.
    ASSERT_EQ(1u, own.size());
    ASSERT_NE(nullptr, own[0]);
    EXPECT_EQ(10, own[0]->m_Value);
    EXPECT_TRUE(AwakeJournal().empty()); // the scene's global manager was never loaded
    // Plain scene files are closed once read.
    EXPECT_FALSE(persistent.IsStreamOpen("level.level"));
    EXPECT_FALSE(persistent.IsStreamOpen("level.shared"));
}

TEST_F(SceneOperationTest, UnloadDestroysTheScenesObjectsAndRemovesIt)
{
    WriteScene("stays.level", 1);
    WriteScene("gone.level", 2);
    // Build index 3 is what identifies this scene at the end, when it has to be the active one.
    Load("stays.level", "", RuntimeSceneManager::kLoadAdditive, 3);
    FinishAll();
    // Registered only after the first load has finished, so the list holds the second scene alone.
    RegisterSceneLoadTimingCallback(&RecordTimings);
    s_TimedScenes.clear();
    LoadSceneOperation& load = Load("gone.level", "", RuntimeSceneManager::kLoadAdditive, 4);
    FinishAll();
    UnregisterSceneLoadTimingCallback(&RecordTimings);
    EXPECT_EQ(std::vector<std::string>{"gone#4"}, s_TimedScenes);
    ZorvaScene& scene = load.GetScene();
    // Made active on purpose: the unload then has to choose another active scene, which can only
    // be the one that stays.
    ASSERT_TRUE(GetSceneManager().SetActiveScene(scene));
    // Ids and handle are copied out now, because the scene itself must not be used once it has
    // been unloaded.
    const std::vector<InstanceID> owned(scene.GetOwnedObjects().begin(), scene.GetOwnedObjects().end());
    const int32_t handle = scene.GetHandle();

    // Option bit 0 deletes the scene's own objects as well.
    UnloadSceneOperation* unload = GetSceneManager().UnloadSceneAsync(scene, 1);
    ASSERT_NE(nullptr, unload);
    m_Operations.push_back(unload);
    EXPECT_EQ(nullptr, GetSceneManager().UnloadSceneAsync(scene, 1)); // already unloading
    FinishAll();
    EXPECT_TRUE(unload->IsDone());
    EXPECT_EQ(nullptr, GetSceneManager().GetSceneByHandle(handle));
    ASSERT_NE(nullptr, GetSceneManager().GetActiveScene());
    EXPECT_EQ(3, GetSceneManager().GetActiveScene()->GetBuildIndex());
    for (InstanceID id : owned)
        EXPECT_EQ(nullptr, Object::IDToPointer(id));
}

// Hook that really collects, in place of the counting one. TearDown clears it again.
void CollectUnusedSceneAssets(bool first, bool includeNonPersistentRoots)
{
    UnloadUnusedAssetsImmediate(first, includeNonPersistentRoots);
}

// A game object without a transform and a component without a game object hang under no root: the scene owns them,
// so that nothing of the scene stays loaded, whether the scene is unloaded with its objects or replaced by a single
// load (whose unused-asset unload keeps every scene component as a root). An object kept across the load stays.
TEST_F(SceneOperationTest, ObjectsOutsideEveryRootAreTakenByTheUnload)
{
    SerializedFileWriter writer;
    // Without type trees the file does not describe its own layout. It names the running engine's
    // version, and the object bytes have to match that engine's layout.
    writer.withTypeTrees = false;
    writer.engineVersion = SerializedFile::GetEngineVersionString();
    SerializedFileWriter::Type gameObject;
    gameObject.classID = TypeOf<GameObject>()->persistentTypeID;
    SerializedFileWriter::Type component;
    component.classID = TypeOf<TestAwakeComponent>()->persistentTypeID;
    // The order fixes the type indices: 0 for the game object and 1 for the component, as used by
    // lonely.typeIndex.
    writer.types = {gameObject, component};
    SerializedFileWriter::Object lonely;
    lonely.localIdentifier = 3;
    lonely.typeIndex = 1;
    // A null reference, so the component belongs to no game object.
    PutReference(lonely.bytes, 0);
    writer.objects = {GameObjectBytes(1, {}, "Bare"), lonely};
    Write("outside.level", writer);
    // The last loaded scene is never unloaded: another one stays.
    WriteScene("stays.level", 1);
    WriteScene("next.level", 1);
    SetUnloadUnusedAssetsFunction(&CollectUnusedSceneAssets);
    LogCapture log; // the collector prints its summary

    enum Way
    {
        kUnloadWithItsObjects,
        kReplaceBySingleLoad,
        kReplaceKeepingTheOrphan
    };
    struct Case
    {
        const char* name;
        Way way;
    };
    const Case cases[] = {{"unloaded with its objects", kUnloadWithItsObjects},
                          {"replaced by a single load", kReplaceBySingleLoad},
                          {"replaced, the orphan kept across the load", kReplaceKeepingTheOrphan}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Loaded anew in each pass, since a single load replaces it. It holds only test records
        // and so does not affect the counts of game objects and components below.
        Load("stays.level", "", RuntimeSceneManager::kLoadAdditive, 3);
        FinishAll();
        LoadSceneOperation& load = Load("outside.level", "", RuntimeSceneManager::kLoadAdditive, 4);
        FinishAll();
        ZorvaScene& scene = load.GetScene();
        dynamic_array<InstanceID> gameObjects(kMemTempAlloc), components(kMemTempAlloc);
        FindObjectIDsOfType(TypeOf<GameObject>(), gameObjects, true);
        // Game objects the engine keeps for its whole life (the renderers' identity transform) are not the scene's.
        gameObjects.erase(std::remove_if(gameObjects.begin(), gameObjects.end(),
                                         [](InstanceID id) { return Object::IDToPointer(id)->GetTemporaryFlag(); }),
                          gameObjects.end());
        FindObjectIDsOfType(TypeOf<TestAwakeComponent>(), components, true);
        // Exactly one of each also shows that the pass before left nothing behind.
        ASSERT_EQ(1u, gameObjects.size());
        ASSERT_EQ(1u, components.size());
        const InstanceID bare = gameObjects[0];
        const InstanceID orphan = components[0];

        if (c.way == kUnloadWithItsObjects)
        {
            UnloadSceneOperation* unload = GetSceneManager().UnloadSceneAsync(scene, 1);
            ASSERT_NE(nullptr, unload);
            m_Operations.push_back(unload);
        }
        else
        {
            // The flag marks the orphan as kept across the load. It is set only after the lookup
            // above, which filters flagged game objects out.
            if (c.way == kReplaceKeepingTheOrphan)
                Object::IDToPointer(orphan)->SetTemporaryFlag(true);
            Load("next.level", "", RuntimeSceneManager::kLoadSingle, 5);
        }
        FinishAll();
        EXPECT_EQ(nullptr, Object::IDToPointer(bare));
        if (c.way == kReplaceKeepingTheOrphan)
        {
            Object* kept = Object::IDToPointer(orphan);
            ASSERT_NE(nullptr, kept);
            // The orphan has outlived its scene, so nothing else would remove it. With the flag
            // cleared, the fixture destroys it by id.
            kept->SetTemporaryFlag(false);
            m_Loaded.push_back(orphan);
        }
        else
            EXPECT_EQ(nullptr, Object::IDToPointer(orphan));
    }
}

// A game object stored with a Transform and a RectTransform: the load repair runs before any transform of the
// load is awake, so neither has its tree's block yet, and merges them: the RectTransform stays with the Transform's
// local values and its child. A RectTransform stored without its game object is given it first. Both repairs
// are logged and the game object is usable afterwards.
TEST_F(SceneOperationTest, AGameObjectStoredWithTwoTransformsIsLoadedWithThemMerged)
{
    for (const char* file : {"twice.level", "broken.level"})
    {
        SCOPED_TRACE(file);
        const bool broken = std::strcmp(file, "broken.level") == 0;
        {
            GameObject& twice = CreateGameObject("Twice", "Transform", nullptr);
            Transform& plain = *twice.GetTransformPtr();
            plain.SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
            plain.SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
            GameObject& child = CreateGameObject("Child", "Transform", nullptr);
            child.GetTransformPtr()->SetParent(&plain, Transform::kLocalPositionStays);
            child.GetTransformPtr()->SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
            auto* rect = CreateObjectFromCode<UI::RectTransform>();
            // Adds the second transform without the usual setup, which leaves the game object with
            // two, the state the file has to contain.
            twice.AppendComponentNoSetup(rect);
            // In the broken variant the game object still lists the RectTransform, but that one no
            // longer points back to it.
            if (broken)
                rect->SetGameObjectInternal(nullptr);
            // Writes the live objects under the identifiers 1 to 5, so it has to come before they
            // are taken apart below.
            Write(file, ObjectFileWriter({{1, &twice}, {2, &plain}, {3, rect}, {4, &child}, {5, child.GetTransformPtr()}}));
            // The RectTransform is the last component. It is taken out of the list and loses its
            // back reference, so it and the game object can be destroyed one after the other
            // without either reaching the other.
            twice.GetComponentContainerInternal().pop_back();
            rect->SetGameObjectInternal(nullptr);
            DestroyObjectHighLevel(rect);
            DestroyObjectHighLevel(&twice);
        }
        // Created per pass and after the source objects are gone, so the messages counted below
        // come from this load alone.
        LogCapture log;
        Load(file, "", RuntimeSceneManager::kLoadAdditive, 4);
        FinishAll();

        dynamic_array<InstanceID> gameObjects(kMemTempAlloc);
        FindObjectIDsOfType(TypeOf<GameObject>(), gameObjects, true);
        GameObject* twice = nullptr;
        GameObject* child = nullptr;
        for (InstanceID id : gameObjects)
        {
            GameObject* gameObject = object_cast<GameObject>(Object::IDToPointer(id));
            if (std::strcmp(gameObject->GetName(), "Twice") == 0)
                twice = gameObject;
            else if (std::strcmp(gameObject->GetName(), "Child") == 0)
                child = gameObject;
        }
        ASSERT_TRUE(twice != nullptr && child != nullptr);
        EXPECT_EQ(1, log.Count("GameObject has multiple Transform components! Merged into single one."));
        EXPECT_EQ(broken ? 1 : 0, log.Count("Component (RectTransform) has a broken GameObject reference. Fixing!"));
        ASSERT_EQ(1, twice->GetComponentCount());
        auto* rect = object_cast<UI::RectTransform>(&twice->GetComponentAtIndex(0));
        ASSERT_NE(nullptr, rect);
        // The one component left is also what the game object reports as its transform, so its
        // cached pointer does not refer to the merged one.
        EXPECT_EQ(rect, twice->GetTransformPtr());
        EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), rect->GetLocalPosition());
        EXPECT_EQ(Vector3f(2.0f, 2.0f, 2.0f), rect->GetLocalScale());
        EXPECT_EQ(rect, child->GetTransformPtr()->GetParent());
        // Parent position plus scale times local position: x is 1 + 2 * 1 = 3, while y and z stay
        // 2 and 3.
        EXPECT_EQ(Vector3f(3.0f, 2.0f, 3.0f), child->GetTransformPtr()->GetPosition());
        rect->SetLocalPosition(Vector3f(5.0f, 0.0f, 0.0f));
        // Moving the parent to x = 5 gives 5 + 2 * 1 = 7, so the child is attached to the merged
        // transform and did not just keep old values.
        EXPECT_EQ(Vector3f(7.0f, 0.0f, 0.0f), child->GetTransformPtr()->GetPosition()) << "the child follows";
    }
}

TEST_F(SceneOperationTest, ScenesFoundByPathAndNameOnlyAsTheirOwnName)
{
    WriteScene("level1", 1);
    // File name and scene path differ here, so the name checked below can only come from the path:
    // its last part without the extension.
    LoadSceneOperation& load = Load("level1", "", RuntimeSceneManager::kLoadAdditive, 1, "Assets/Scenes/Game.zorva");
    FinishAll();
    RuntimeSceneManager& scenes = GetSceneManager();
    ZorvaScene* game = &load.GetScene();
    EXPECT_STREQ("Game", game->GetName().c_str());
    struct Case
    {
        const char* name;
        bool found;
    };
    // Names match regardless of case but only as a whole: a prefix such as "Gam", or a name with
    // folders, finds nothing. Lookup by path, further down, does respect case.
    const Case cases[] = {{"game", true}, {"GAME", true}, {"Scenes/Game", false}, {"Assets/Scenes/Game.zorva", false},
                          {"Gam", false}, {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.found ? game : nullptr, scenes.GetSceneByName(c.name)) << c.name;
    EXPECT_EQ(game, scenes.GetSceneByPath("Assets/Scenes/Game.zorva"));
    EXPECT_EQ(nullptr, scenes.GetSceneByPath("assets/scenes/game.zorva"));
    EXPECT_EQ(game, scenes.GetSceneByBuildIndex(1));
    EXPECT_EQ(nullptr, scenes.GetSceneByBuildIndex(2));
}

TEST_F(SceneOperationTest, QuitReleasesScenesWhoseLoadNeverRanAndUnloadAllKeepsThem)
{
    RuntimeSceneManager& scenes = GetSceneManager();
    // Only the handle is kept, since the scene is gone after UnloadAllScenes and a pointer to it
    // could not be used.
    const int32_t loadedHandle = scenes.CreateAndActivateEmptyScene()->GetHandle();
    WriteScene("never.level", 1);
    // The loading thread is never started, so the load stays queued.
    LoadSceneOperation& load = Load("never.level", "", RuntimeSceneManager::kLoadAdditive);
    ZorvaScene& pending = load.GetScene();
    EXPECT_EQ(ZorvaScene::kLoading, pending.GetLoadingState());
    EXPECT_EQ(1u, scenes.GetLoadingSceneCount());

    // Removes the loaded scene but leaves the one still loading, which moves to index 0. No scene
    // is active then, as a scene that has not finished loading does not take that place.
    scenes.UnloadAllScenes();
    ASSERT_EQ(1u, scenes.GetSceneCount());
    EXPECT_EQ(&pending, scenes.GetSceneAt(0));
    EXPECT_EQ(nullptr, scenes.GetSceneByHandle(loadedHandle));
    EXPECT_EQ(nullptr, scenes.GetActiveScene());

    // The second step for quitting: it removes scenes whose load will not complete any more, and
    // both counts drop to zero.
    scenes.ReleaseLoadingScenes();
    EXPECT_EQ(0u, scenes.GetSceneCount());
    EXPECT_EQ(0u, scenes.GetLoadingSceneCount());
    EXPECT_EQ(ZorvaScene::kNotLoaded, pending.GetLoadingState()); // the queued operation still holds it
}
} // namespace
