/*
 * Drives the scene manager through creating, loading, activating, merging and unloading scenes,
 * and checks both the resulting state and the notifications sent on the way. The fixture gives
 * each test a fresh manager and hooks two kinds of listeners, engine callbacks and script
 * callbacks, which write lines into one shared event list. Because both write to the same list, a
 * test can compare the order between them as well as the calls themselves. Tests usually clear the
 * list after their preparation, so that the comparison covers just the step under test. Objects
 * that may be destroyed are followed by instance ID, and scenes that go away by handle text taken
 * beforehand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

// Per-scene managers for the tests: no per-scene manager class of the engine exists yet, so the fixture
// points two of the four slots at these.
class TestLevelManagerA : public LevelGameManager
{
    ZORVA_DECLARE_OBJECT(TestLevelManagerA, LevelGameManager)
public:
    TestLevelManagerA(MemLabelId label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}
};
// With a second class a test can hand in a loaded manager for one slot and leave the other slot to
// be filled by default.
class TestLevelManagerB : public LevelGameManager
{
    ZORVA_DECLARE_OBJECT(TestLevelManagerB, LevelGameManager)
public:
    TestLevelManagerB(MemLabelId label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}
};
ZORVA_IMPLEMENT_OBJECT(TestLevelManagerA, 910400, kTypeNoFlags)
ZORVA_IMPLEMENT_OBJECT(TestLevelManagerB, 910401, kTypeNoFlags)
ZORVA_REGISTER_TEST_CLASS(TestLevelManagerA)
ZORVA_REGISTER_TEST_CLASS(TestLevelManagerB)

namespace
{
// Shared by the recorders below, which are plain functions and have no fixture to write to. SetUp
// clears it, since it outlives the single test.
std::vector<std::string> s_Events;

void RecordUnloaded(ZorvaScene* scene)
{
    s_Events.push_back("unloaded " + std::to_string(scene->GetHandle()));
}
// A missing previous scene is written as 0, which no scene has as its handle: the first activation
// of a scene with handle 5 reads "active 0 5".
void RecordActive(ZorvaScene* previous, ZorvaScene* next)
{
    s_Events.push_back("active " + std::to_string(previous != nullptr ? previous->GetHandle() : 0) + " " +
                       std::to_string(next->GetHandle()));
}
// The callback passes the scene that was left, so the line names that one; a test reads the new
// scene from the transform.
void RecordChangedScene(GameObject* gameObject, ZorvaScene* oldScene)
{
    s_Events.push_back(std::string("moved ") + gameObject->GetName() + " from " +
                       std::to_string(oldScene != nullptr ? oldScene->GetHandle() : 0));
}
void RecordHierarchy(GameObject* gameObject)
{
    s_Events.push_back(std::string("hierarchy ") + gameObject->GetName());
}
void RecordMerged(ZorvaScene* source, ZorvaScene* destination)
{
    s_Events.push_back("merged " + std::to_string(source->GetHandle()) + " " +
                       std::to_string(destination->GetHandle()));
}
// The mode is written as its number, so a load completed with kLoadAdditive ends in " 1".
void ScriptLoaded(int32_t handle, int32_t mode)
{
    s_Events.push_back("script loaded " + std::to_string(handle) + " " + std::to_string(mode));
}
void ScriptUnloaded(int32_t handle)
{
    s_Events.push_back("script unloaded " + std::to_string(handle));
}
void ScriptActive(int32_t previous, int32_t next)
{
    s_Events.push_back("script active " + std::to_string(previous) + " " + std::to_string(next));
}

// Reads the handle from the record, so for a scene that is about to be unloaded or merged away the
// text has to be taken before that call.
std::string H(const ZorvaScene* scene)
{
    return std::to_string(scene->GetHandle());
}

class SceneManagerTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Starting from a new manager gives a scene count of 0, which the load refusal test relies
        // on without making any scene.
        DestroySceneManager();
        CreateSceneManager();
        ManagerContext& context = GetManagerContext();
        // The slots hold types, not objects: the manager creates an object of the slot's type for
        // each scene that has none. They must be set before a test creates its first scene.
        context.classes[20] = TypeOf<TestLevelManagerA>();
        context.classes[21] = TypeOf<TestLevelManagerB>();
        s_Events.clear();
        GlobalCallbacks& callbacks = GetModuleCallbackRecord();
        callbacks.sceneUnloaded.Register(&RecordUnloaded);
        callbacks.activeSceneChanged.Register(&RecordActive);
        callbacks.gameObjectChangedScene.Register(&RecordChangedScene);
        callbacks.hierarchyChanged.Register(&RecordHierarchy);
        callbacks.scenesMerged.Register(&RecordMerged);
        SceneScriptCallbacks script;
        script.sceneLoaded = &ScriptLoaded;
        script.sceneUnloaded = &ScriptUnloaded;
        script.activeSceneChanged = &ScriptActive;
        SetSceneScriptCallbacks(script);
    }
    void TearDown() override
    {
        // All listeners go before the clean-up below, so the unloads and destructions there are
        // not recorded.
        SetSceneScriptCallbacks(SceneScriptCallbacks());
        GlobalCallbacks& callbacks = GetModuleCallbackRecord();
        callbacks.sceneUnloaded.Unregister(&RecordUnloaded);
        callbacks.activeSceneChanged.Unregister(&RecordActive);
        callbacks.gameObjectChangedScene.Unregister(&RecordChangedScene);
        callbacks.hierarchyChanged.Unregister(&RecordHierarchy);
        callbacks.scenesMerged.Unregister(&RecordMerged);
        RuntimeSceneManager& scenes = GetSceneManager();
        // Ends because RemoveScene takes the scene off the list; UnloadSceneInternal alone empties
        // the scene but leaves it listed. The pair is used instead of UnloadSceneSync, which
        // refuses to unload the last loaded scene.
        while (scenes.GetSceneCount() > 0)
        {
            ZorvaScene& scene = *scenes.GetSceneAt(0);
            scenes.UnloadSceneInternal(scene, 0);
            scenes.RemoveScene(scene);
        }
        ZorvaScene& kept = scenes.GetDontDestroyOnLoadScene();
        // This scene is not in the list walked above, so its roots are destroyed one by one. The
        // front is read anew each time because destroying a root unlinks its node.
        while (IntrusiveListNode<Transform>* node = kept.GetRoots().front())
            DestroyGameObject(node->GetData()->GetGameObject());
        DestroySceneManager();
        CreateSceneManager();
        if (m_Build != nullptr)
        {
            // The slot is emptied first so that it never points at a destroyed object. Tests that
            // did not install build settings skip this.
            SetManagerInSlot(ManagerContext::kBuildSettings, nullptr);
            DestroyObjectHighLevel(m_Build);
        }
        ManagerContext& context = GetManagerContext();
        // Covers all four per-scene slots, 20 to 23, although SetUp gives a class to 20 and 21
        // alone. Both the class and the installed manager are reset, so nothing of this fixture
        // reaches later tests.
        for (int slot = 20; slot < 24; ++slot)
        {
            context.classes[slot] = nullptr;
            SetManagerInSlot(slot, nullptr);
        }
        EngineTest::TearDown();
    }
    // A build of three scenes: Assets/Scenes/Title, Game and Levels/Game.
    void InstallBuildSettings()
    {
        // The position in the list is the build index: Title is 0, Scenes/Game is 1 and
        // Levels/Game is 2. Two scenes share the file name Game on purpose, so that a lookup by
        // partial path has something to tell apart.
        m_Build = CreateObjectFromCode<BuildSettings>();
        m_Build->scenes.push_back("Assets/Scenes/Title.zorva");
        m_Build->scenes.push_back("Assets/Scenes/Game.zorva");
        m_Build->scenes.push_back("Assets/Levels/Game.zorva");
        m_Build->AwakeFromLoad(kDefaultAwakeFromLoad);
        SetManagerInSlot(ManagerContext::kBuildSettings, m_Build);
    }

    BuildSettings* m_Build = nullptr;
};

// A refused load returns null, logs one error and leaves both the scene list and the list of
// loading scenes empty.
TEST_F(SceneManagerTest, LoadRefusalsLogTheirErrorAndQueueNothing)
{
    InstallBuildSettings();
    struct Case
    {
        const char* name;
        int32_t buildIndex;
        const char* error;
    };
    // With three scenes installed, 3 is the first index out of range. The "Title" row shows that a
    // valid name does not rescue a bad index, as the error is still about index 3. With index -1
    // the name decides, so "Missing" is reported by name, and an empty name with a negative index
    // has nothing to go by.
    const Case cases[] = {
        {"", 3, "Scene with build index: 3 couldn't be loaded because it has not been added to the build settings.\n"
                "To add a scene to the build settings use the menu File->Build Settings..."},
        {"Title", 3, "Scene with build index: 3 couldn't be loaded"},
        {"", -2, "Cannot load scene: Invalid scene name (empty string) and invalid build index -2"},
        {"Missing", -1, "Scene 'Missing' couldn't be loaded because it has not been added to the build settings or the "
                        "AssetBundle has not been loaded.\nTo add a scene to the build settings use the menu "
                        "File->Build Settings..."},
        {"", -1, "Cannot load scene: Invalid scene name (empty string) and invalid build index -1"},
    };
    RuntimeSceneManager& scenes = GetSceneManager();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " #" + std::to_string(c.buildIndex));
        LogCapture log;
        EXPECT_EQ(nullptr, scenes.LoadSceneAsync(c.name, c.buildIndex, LoadSceneParameters(), false));
        EXPECT_EQ(1, log.Count(c.error));
        // Together with the count above this rules out a second message next to the expected one.
        EXPECT_EQ(1u, log.Entries().size());
        EXPECT_EQ(0u, scenes.GetSceneCount());
        EXPECT_EQ(0u, scenes.GetLoadingSceneCount());
    }
}

// An index of -1 means that the name is looked up; an empty name leaves the choice to the index.
// Both ways must fill the same source record.
TEST_F(SceneManagerTest, ResolutionByNameOrIndexGivesPathLevelAndSharedAssets)
{
    InstallBuildSettings();
    struct Case
    {
        const char* name;
        int32_t buildIndex;
        int32_t index;
        const char* path;
    };
    // A name matches without folder and extension, or with the end of its folder path:
    // "Scenes/Game" finds index 1 and "Levels/Game" index 2, though both files are called Game.
    const Case cases[] = {
        {"Title", -1, 0, "Assets/Scenes/Title.zorva"},
        {"", 2, 2, "Assets/Levels/Game.zorva"},
        {"Scenes/Game", -1, 1, "Assets/Scenes/Game.zorva"},
        {"Levels/Game", -1, 2, "Assets/Levels/Game.zorva"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SceneLoadSource source;
        ASSERT_TRUE(GetSceneManager().ResolveSceneToLoad(c.name, c.buildIndex, source));
        EXPECT_EQ(c.index, source.buildIndex);
        EXPECT_STREQ(c.path, source.scenePath.c_str());
        // The data files are named after the index, not the scene: index 2 gives "level2" and
        // "sharedassets2.assets".
        EXPECT_EQ("level" + std::to_string(c.index), source.levelFileName.c_str());
        EXPECT_EQ("sharedassets" + std::to_string(c.index) + ".assets", source.sharedAssetsFileName.c_str());
        EXPECT_FALSE(source.guid.IsValid());
    }
}

TEST_F(SceneManagerTest, EmptySceneIsListedLoadedActiveWithDefaultManagersInTheirSlots)
{
    RuntimeSceneManager& scenes = GetSceneManager();
    ZorvaScene* first = scenes.CreateAndActivateEmptyScene();
    // Created but not activated. It shows that a scene gets managers of its own without touching
    // the context slots and without causing an event.
    ZorvaScene* second = scenes.CreateScene(0);
    ASSERT_NE(nullptr, first);
    EXPECT_NE(0, first->GetHandle());
    EXPECT_NE(first->GetHandle(), second->GetHandle());
    EXPECT_NE(scenes.GetDontDestroyOnLoadScene().GetHandle(), first->GetHandle());
    EXPECT_EQ(first, scenes.GetActiveScene());
    EXPECT_EQ(ZorvaScene::kLoaded, first->GetLoadingState());
    EXPECT_EQ(-1, first->GetBuildIndex());
    EXPECT_FALSE(first->GetGUID().IsValid());
    // Physics mode 0 asks for no local physics scene, so both handles stay at -1.
    EXPECT_EQ(-1, first->GetPhysicsSceneHandle());
    EXPECT_EQ(-1, first->GetPhysicsScene2DHandle());
    EXPECT_EQ(ZorvaScene::kInitialRootsChangeStamp, first->GetRootsChangeStamp());
    EXPECT_EQ(0u, scenes.GetRootCount(*first));

    // Slots 20 and 21 have a class from SetUp, so the new scene already holds a default manager in
    // each.
    Object* managerA = scenes.GetLevelManager(*first, 20);
    Object* managerB = scenes.GetLevelManager(*first, 21);
    ASSERT_NE(nullptr, managerA);
    ASSERT_NE(nullptr, managerB);
    EXPECT_EQ(TypeOf<TestLevelManagerA>(), managerA->GetType());
    EXPECT_STREQ("TestLevelManagerA", managerA->GetName());
    EXPECT_EQ(nullptr, scenes.GetLevelManager(*first, 22)); // no class for the slot
    // The context slots show the managers of the active scene, here those of the first one.
    EXPECT_EQ(managerA, GetManagerPtrFromContext(20));
    EXPECT_EQ(managerB, GetManagerPtrFromContext(21));
    EXPECT_NE(managerA, scenes.GetLevelManager(*second, 20));
    // The whole list is compared: one activation, with 0 for the previous scene, and nothing from
    // creating the second scene.
    EXPECT_EQ(std::vector<std::string>({"script active 0 " + H(first), "active 0 " + H(first)}), s_Events);

    EXPECT_EQ(first, scenes.GetSceneByHandle(first->GetHandle()));
    EXPECT_EQ(&scenes.GetDontDestroyOnLoadScene(),
              scenes.GetSceneByHandle(scenes.GetDontDestroyOnLoadScene().GetHandle()));
    EXPECT_EQ(nullptr, scenes.GetSceneByHandle(0));
}

// The scene is never made active, so being listed is enough to keep its managers. The stray object
// has the same class but belongs to no scene, and it is collected.
TEST_F(SceneManagerTest, UnloadingUnusedAssetsKeepsTheManagersOfListedScenes)
{
    RuntimeSceneManager& scenes = GetSceneManager();
    ZorvaScene* scene = scenes.CreateScene(0);
    // IDs are kept instead of pointers, because a pointer to a collected object could not be
    // checked.
    const InstanceID kept = scenes.GetLevelManager(*scene, 20)->GetInstanceID();
    const InstanceID stray = CreateObjectFromCode<TestLevelManagerA>()->GetInstanceID();
    LogCapture log; // the collector prints its summary
    UnloadUnusedAssetsImmediate(true, false);
    EXPECT_NE(nullptr, Object::IDToPointer(kept));
    EXPECT_EQ(nullptr, Object::IDToPointer(stray));
}

// Two managers of the first class and none of the second are handed over. Slot 20 must take the
// first of the two, the other is reported, and slot 21 gets a newly created default.
TEST_F(SceneManagerTest, LevelManagersKeepTheFirstLoadedOneAndReportDuplicates)
{
    RuntimeSceneManager& scenes = GetSceneManager();
    ZorvaScene* scene = scenes.CreateScene(0);
    // The scene stays listed and its record usable after this call, so the assignment below starts
    // from empty slots.
    scenes.UnloadSceneInternal(*scene, 0); // drops the default managers
    TestLevelManagerA* loadedA = CreateObjectFromCode<TestLevelManagerA>();
    TestLevelManagerA* duplicate = CreateObjectFromCode<TestLevelManagerA>();
    dynamic_array<Object*> loaded(kMemTempAlloc);
    loaded.push_back(loadedA);
    loaded.push_back(duplicate);
    LogCapture log;
    scenes.AssignLevelManagers(*scene, loaded);
    EXPECT_EQ(1, log.Count("Multiple managers are loaded of type: TestLevelManagerA"));
    EXPECT_EQ(loadedA, scenes.GetLevelManager(*scene, 20));
    Object* created = scenes.GetLevelManager(*scene, 21);
    ASSERT_NE(nullptr, created);
    EXPECT_TRUE(created->Is<TestLevelManagerB>());

    // Activation installs them; unloading destroys them and empties the slots.
    scene->SetLoadingState(ZorvaScene::kLoaded);
    // The state is set to kLoaded by hand first, since the internal unload above left the scene at
    // kNotLoaded.
    ASSERT_TRUE(scenes.SetActiveScene(*scene));
    EXPECT_EQ(loadedA, GetManagerPtrFromContext(20));
    // Both IDs have to be read here, while the managers still exist.
    const InstanceID createdID = created->GetInstanceID();
    const InstanceID loadedID = loadedA->GetInstanceID();
    scenes.UnloadSceneInternal(*scene, 0);
    EXPECT_EQ(nullptr, Object::IDToPointer(createdID));
    EXPECT_EQ(nullptr, Object::IDToPointer(loadedID));
    EXPECT_EQ(nullptr, GetManagerPtrFromContext(20));
    EXPECT_EQ(ZorvaScene::kNotLoaded, scene->GetLoadingState());
    // The scene never took the duplicate, so its unload did not destroy it and the test has to.
    DestroyObjectHighLevel(duplicate);
}

TEST_F(SceneManagerTest, TheLastLoadedSceneStaysAndASecondOneTakesOverWhenTheFirstGoes)
{
    RuntimeSceneManager& scenes = GetSceneManager();
    // The only loaded scene at first, so its unload is refused with an error and its state stays
    // kLoaded.
    ZorvaScene* first = scenes.CreateAndActivateEmptyScene();
    {
        LogCapture log;
        EXPECT_FALSE(scenes.UnloadSceneSync(*first, 0));
        EXPECT_EQ(1, log.Count("Unloading the last loaded scene (build index: -1), is not supported. Please use "
                               "SceneManager.LoadScene()/EditorSceneManager.OpenScene() to switch to another scene."));
        EXPECT_EQ(ZorvaScene::kLoaded, first->GetLoadingState());
    }
    // Once a second loaded scene exists the same call succeeds. The root below still joins the
    // first scene, which remains the active one.
    ZorvaScene* second = scenes.CreateScene(0);
    GameObject& root = NewGameObject("Root");
    EXPECT_EQ(first, root.GetTransformPtr()->GetRootScene());
    // The root's ID and the handle text are taken now because the object and the scene's record
    // are gone after the unload.
    const InstanceID rootID = root.GetInstanceID();
    const std::string firstHandle = H(first);
    s_Events.clear();
    {
        LogCapture log;
        EXPECT_TRUE(scenes.UnloadSceneSync(*first, 0));
        EXPECT_EQ(0u, log.Entries().size());
    }
    EXPECT_EQ(second, scenes.GetActiveScene());
    EXPECT_EQ(1u, scenes.GetSceneCount());
    EXPECT_EQ(nullptr, Object::IDToPointer(rootID));
    // The manager's own callbacks were registered first.
    EXPECT_EQ(std::vector<std::string>({"script active " + firstHandle + " " + H(second),
                                        "active " + firstHandle + " " + H(second),
                                        "script unloaded " + firstHandle, "unloaded " + firstHandle}),
              s_Events);
}

// A refusal because of the loading state gives null without a log entry, unlike the refusal to
// unload the last loaded scene.
TEST_F(SceneManagerTest, OnlyListedScenesOutsideLoadingAndUnloadingCanBeUnloaded)
{
    RuntimeSceneManager& scenes = GetSceneManager();
    // A loaded, active scene stays in place, so the last-scene rule cannot be what refuses the
    // other one.
    scenes.CreateAndActivateEmptyScene();
    ZorvaScene* other = scenes.CreateScene(0);
    LogCapture log;
    const ZorvaScene::LoadingState states[] = {ZorvaScene::kLoading, ZorvaScene::kUnloading};
    for (ZorvaScene::LoadingState state : states)
    {
        other->SetLoadingState(state);
        EXPECT_FALSE(scenes.CanUnloadScene(*other));
        EXPECT_EQ(nullptr, scenes.UnloadSceneAsync(*other, 0));
    }
    // A scene that is listed but not loaded may go. The scene for kept objects may not, as it is
    // not in the list.
    other->SetLoadingState(ZorvaScene::kNotLoaded);
    EXPECT_TRUE(scenes.CanUnloadScene(*other));
    EXPECT_FALSE(scenes.CanUnloadScene(scenes.GetDontDestroyOnLoadScene()));
    EXPECT_EQ(0u, log.Entries().size());
}

// With no active scene, the one being integrated is reported as active. Completing the load sets
// it to kLoaded, takes it off the integrating position and makes it truly active.
TEST_F(SceneManagerTest, IntegratingSceneStandsInForTheActiveSceneUntilItsLoadCompletes)
{
    RuntimeSceneManager& scenes = GetSceneManager();
    ZorvaScene* scene = scenes.CreateScene(0);
    scene->SetLoadingState(ZorvaScene::kLoading);
    // A listed scene in state kLoading does not count as active by itself; it takes the push
    // below.
    EXPECT_EQ(nullptr, scenes.GetActiveScene());
    scenes.PushLoadingScene(*scene);
    EXPECT_EQ(scene, scenes.GetActiveScene());
    // Roots made during integration join the scene being integrated.
    GameObject& root = NewGameObject("Loaded");
    EXPECT_EQ(scene, root.GetTransformPtr()->GetRootScene());
    EXPECT_EQ(1u, scenes.GetRootCount(*scene));
    s_Events.clear();
    scenes.CompleteSceneLoad(*scene, RuntimeSceneManager::kLoadAdditive);
    EXPECT_EQ(ZorvaScene::kLoaded, scene->GetLoadingState());
    EXPECT_EQ(nullptr, scenes.GetIntegratingScene());
    EXPECT_EQ(scene, scenes.GetActiveScene());
    // The previous scene is 0 because standing in was not an activation. The active change comes
    // before the loaded event, so a script's loaded handler already finds the scene active.
    EXPECT_EQ(std::vector<std::string>({"script active 0 " + H(scene), "active 0 " + H(scene),
                                        "script loaded " + H(scene) + " 1"}),
              s_Events);
}

// The counterpart of the test above: where an active scene exists, pushing a loading scene leaves
// it active and redirects just the new roots.
TEST_F(SceneManagerTest, RootsMadeDuringIntegrationJoinTheIntegratedSceneNotTheActiveOne)
{
    RuntimeSceneManager& scenes = GetSceneManager();
    ZorvaScene* active = scenes.CreateAndActivateEmptyScene();
    ZorvaScene* loading = scenes.CreateScene(0);
    loading->SetLoadingState(ZorvaScene::kLoading);
    scenes.PushLoadingScene(*loading);
    EXPECT_EQ(active, scenes.GetActiveScene());
    GameObject& loaded = NewGameObject("Loaded");
    // Completing an additive load ends the redirection without switching scenes, so "Later" goes
    // to the active scene again.
    scenes.CompleteSceneLoad(*loading, RuntimeSceneManager::kLoadAdditive);
    GameObject& later = NewGameObject("Later");
    EXPECT_EQ(loading, loaded.GetTransformPtr()->GetRootScene());
    EXPECT_EQ(active, later.GetTransformPtr()->GetRootScene());
    EXPECT_EQ(active, scenes.GetActiveScene());
}

TEST_F(SceneManagerTest, RootListFollowsReparentingAndMovesTheChangeStamp)
{
    RuntimeSceneManager& scenes = GetSceneManager();
    ZorvaScene* scene = scenes.CreateAndActivateEmptyScene();
    GameObject& parent = NewGameObject("Parent");
    GameObject& child = NewGameObject("Child");
    EXPECT_EQ(2u, scenes.GetRootCount(*scene));
    // Each change of the root list moves the stamp by one. Two new roots give +2, taking the child
    // out of the list below makes +3 and putting it back +4.
    EXPECT_EQ(ZorvaScene::kInitialRootsChangeStamp + 2, scene->GetRootsChangeStamp());

    SetParent(child, &parent);
    EXPECT_EQ(1u, scenes.GetRootCount(*scene));
    EXPECT_EQ(parent.GetTransformPtr(), scene->GetRoots().front()->GetData());
    // The child is no longer in the list itself, but it still finds its scene by way of its root.
    EXPECT_EQ(scene, child.GetTransformPtr()->GetRootScene()); // through its root
    SetParent(child, nullptr);
    EXPECT_EQ(2u, scenes.GetRootCount(*scene));
    // A transform that becomes a root again is appended at the end and does not return to its
    // former place.
    EXPECT_EQ(child.GetTransformPtr(), scene->GetRoots().back()->GetData());
    EXPECT_EQ(ZorvaScene::kInitialRootsChangeStamp + 4, scene->GetRootsChangeStamp());

    // Parenting under a root of another scene moves the game object to that scene.
    ASSERT_TRUE(scenes.DontDestroyOnLoad(parent));
    // Drops the events of moving the parent, so that what follows belongs to the child alone.
    s_Events.clear();
    SetParent(child, &parent);
    // The parent left with the call above and the child leaves now, which empties the scene's
    // list. In the other scene the child adds no root, as it hangs below the parent.
    EXPECT_EQ(0u, scenes.GetRootCount(*scene));
    EXPECT_EQ(&scenes.GetDontDestroyOnLoadScene(), child.GetTransformPtr()->GetRootScene());
    EXPECT_EQ(std::vector<std::string>({"moved Child from " + H(scene), "hierarchy Child"}), s_Events);

    DestroyGameObject(parent);
    EXPECT_EQ(0u, scenes.GetRootCount(scenes.GetDontDestroyOnLoadScene()));
}

// Accepts a root or a component on one, and succeeds again for a root that was already taken. A
// child is refused whatever scene it is in.
TEST_F(SceneManagerTest, DontDestroyOnLoadTakesRootsOnceAndRefusesChildren)
{
    RuntimeSceneManager& scenes = GetSceneManager();
    ZorvaScene* scene = scenes.CreateAndActivateEmptyScene();
    GameObject& root = NewGameObject("Root");
    GameObject& child = NewGameObject("Child");
    SetParent(child, &root);
    ZorvaScene& kept = scenes.GetDontDestroyOnLoadScene();
    s_Events.clear();
    {
        LogCapture log;
        EXPECT_TRUE(scenes.DontDestroyOnLoad(*root.GetTransformPtr())); // a component of a root
        EXPECT_TRUE(scenes.DontDestroyOnLoad(root));
        EXPECT_EQ(0u, log.Entries().size());
    }
    EXPECT_EQ(1u, scenes.GetRootCount(kept));
    EXPECT_EQ(0u, scenes.GetRootCount(*scene));
    // A single pair of events for two calls: the second call found the root already in place and
    // moved nothing.
    EXPECT_EQ(std::vector<std::string>({"moved Root from " + H(scene), "hierarchy Root"}), s_Events);
    {
        LogCapture log;
        EXPECT_FALSE(scenes.DontDestroyOnLoad(child));
        EXPECT_EQ(1, log.Count("DontDestroyOnLoad only works for root GameObjects or components on root GameObjects."));
    }
    // The child came along with its root, so the refusal changes nothing about its scene.
    EXPECT_EQ(&kept, child.GetTransformPtr()->GetRootScene());

    // Everything the kept root reaches is protected from the next single load.
    std::unordered_set<InstanceID> reached;
    // The child is not in the scene's root list, so finding it and its transform here shows that
    // the walk goes down the hierarchy.
    scenes.CollectDontDestroyOnLoadObjects(reached);
    EXPECT_TRUE(reached.count(root.GetInstanceID()));
    EXPECT_TRUE(reached.count(child.GetInstanceID()));
    EXPECT_TRUE(reached.count(child.GetTransformPtr()->GetInstanceID()));
}

TEST_F(SceneManagerTest, MergeMovesRootsInOrderAndUnloadsTheSource)
{
    RuntimeSceneManager& scenes = GetSceneManager();
    ZorvaScene* destination = scenes.CreateAndActivateEmptyScene();
    GameObject& a = NewGameObject("A");
    ZorvaScene* source = scenes.CreateScene(0);
    // Makes B and C roots of the source, since new roots join the active scene. A was made while
    // the destination was active.
    ASSERT_TRUE(scenes.SetActiveScene(*source));
    GameObject& b = NewGameObject("B");
    GameObject& c = NewGameObject("C");
    const std::string sourceHandle = H(source);
    s_Events.clear();
    // The source is the active scene here, so the merge also has to hand that role to the
    // destination.
    scenes.MergeScenes(*source, *destination);
    EXPECT_EQ(1u, scenes.GetSceneCount());
    EXPECT_EQ(destination, scenes.GetActiveScene());
    ASSERT_EQ(3u, scenes.GetRootCount(*destination));
    // The moved roots follow those already there and keep their order, giving A, B, C.
    IntrusiveListNode<Transform>* node = destination->GetRoots().front();
    for (GameObject* expected : {&a, &b, &c})
    {
        EXPECT_EQ(expected->GetTransformPtr(), node->GetData());
        EXPECT_EQ(destination, node->GetData()->GetRootScene());
        node = node->GetNext();
    }
    EXPECT_EQ("moved B from " + sourceHandle, s_Events.at(0));
    // The first and last events are fixed by position, but the merge event is just searched for,
    // so its exact place among the others is not part of this test.
    EXPECT_NE(std::find(s_Events.begin(), s_Events.end(), "merged " + sourceHandle + " " + H(destination)),
              s_Events.end());
    EXPECT_EQ("unloaded " + sourceHandle, s_Events.back());

    s_Events.clear();
    // Merging a scene into itself has to do nothing at all; going on to unload the source would
    // remove the destination too.
    scenes.MergeScenes(*destination, *destination);
    EXPECT_TRUE(s_Events.empty());
}

TEST_F(SceneManagerTest, UnloadAllScenesKeepsScenesStillLoading)
{
    RuntimeSceneManager& scenes = GetSceneManager();
    ZorvaScene* loaded = scenes.CreateAndActivateEmptyScene();
    GameObject& root = NewGameObject("Root");
    ZorvaScene* loading = scenes.CreateScene(0);
    // Setting the state by hand is enough to exempt the scene from the unload below.
    loading->SetLoadingState(ZorvaScene::kLoading);
    const std::string loadedHandle = H(loaded);
    const InstanceID managerID = scenes.GetLevelManager(*loaded, 20)->GetInstanceID();
    s_Events.clear();
    scenes.UnloadAllScenes();
    ASSERT_EQ(1u, scenes.GetSceneCount());
    EXPECT_EQ(loading, scenes.GetSceneAt(0));
    // The remaining scene is still kLoading and has not been pushed for integration, so nothing
    // can take the active role.
    EXPECT_EQ(nullptr, scenes.GetActiveScene());
    EXPECT_EQ(nullptr, Object::IDToPointer(managerID));
    EXPECT_EQ(nullptr, root.GetTransformPtr()->GetRootScene()); // detached, not destroyed
    // No active change is sent although the active scene went away, in contrast to UnloadSceneSync
    // with another loaded scene to switch to.
    EXPECT_EQ(std::vector<std::string>({"script unloaded " + loadedHandle, "unloaded " + loadedHandle}), s_Events);
    // The unload left the root without a scene, so TearDown would not find it through any root
    // list.
    DestroyGameObject(root);
}

TEST_F(SceneManagerTest, UnloadingASceneWhoseRootRefusesDestructionStillEnds)
{
    RuntimeSceneManager& scenes = GetSceneManager();
    scenes.CreateAndActivateEmptyScene();
    ZorvaScene* scene = scenes.CreateScene(0);
    // The scene has to be active for the root to join it.
    ASSERT_TRUE(scenes.SetActiveScene(*scene));
    GameObject& root = NewGameObject("Refused");
    // While immediate destruction is forbidden the destroy checks refuse the root.
    const uint32_t previous = SetScriptCallRestrictions(kForbidImmediateDestroy);
    {
        LogCapture log;
        EXPECT_TRUE(scenes.UnloadSceneSync(*scene, 0));
        EXPECT_EQ(1, log.Count("Destroying GameObjects immediately is not permitted"));
    }
    // Has to come before the final DestroyGameObject, which would be refused as well while the
    // restriction holds.
    SetScriptCallRestrictions(previous);
    // The surviving root is taken out of the scene, so it does not keep referring to a scene that
    // has been removed.
    EXPECT_EQ(nullptr, root.GetTransformPtr()->GetRootScene());
    EXPECT_EQ(1u, scenes.GetSceneCount());
    DestroyGameObject(root);
}
// A root transform that lost its game object (as a load repair can leave it) is destroyed alone: the game objects
// below it, through a chain of such transforms too, go with the unload instead of staying without a parent or a
// hierarchy.
TEST_F(SceneManagerTest, ARootWithoutItsGameObjectTakesTheGameObjectsBelowItAlong)
{
    RuntimeSceneManager& scenes = GetSceneManager();
    scenes.CreateAndActivateEmptyScene();
    for (bool chained : {false, true})
    {
        SCOPED_TRACE(chained ? "through a second transform without its game object" : "directly below");
        ZorvaScene* scene = scenes.CreateScene(0);
        ASSERT_TRUE(scenes.SetActiveScene(*scene));
        GameObject& holder = NewGameObject("Holder");
        GameObject& middle = NewGameObject("Middle");
        GameObject& child = NewGameObject("Child");
        GameObject& grandchild = NewGameObject("Grandchild");
        // Builds Holder > Middle > Child > Grandchild. The chained case strips Holder and Middle
        // of their game objects. The direct case moves Child right under Holder and strips Holder
        // alone.
        SetParent(middle, &holder);
        SetParent(child, &middle);
        SetParent(grandchild, &child);
        std::vector<GameObject*> lost = {&holder};
        if (chained)
            lost.push_back(&middle);
        else
            SetParent(child, &holder);
        // IDs of what must be gone after the unload: the game objects and transforms of Child and
        // Grandchild. The loop below adds each stripped transform, which makes five IDs in the
        // direct case and six in the chained one.
        std::vector<InstanceID> below = {child.GetInstanceID(), child.GetTransformPtr()->GetInstanceID(),
                                         grandchild.GetInstanceID(), grandchild.GetTransformPtr()->GetInstanceID()};
        for (GameObject* gameObject : lost)
        {
            Transform* transform = gameObject->GetTransformPtr();
            below.push_back(transform->GetInstanceID());
            // The transform is detached from its game object before that is destroyed. Otherwise
            // it would go along with the game object, and no transform without one would remain
            // for the test.
            gameObject->RemoveComponentAtIndex(gameObject->GetComponentIndex(transform));
            DestroyObjectByInstanceID(gameObject->GetInstanceID(), false);
        }
        // In the direct case Middle is a leftover sibling of Child, so it is removed to leave
        // Child's branch as the only one below the root.
        if (!chained)
            DestroyGameObject(middle);
        // Confirms the preparation: the stripped transform of Holder is still listed as the
        // scene's one root.
        ASSERT_EQ(1u, scenes.GetRootCount(*scene));
        EXPECT_TRUE(scenes.UnloadSceneSync(*scene, 1));
        for (InstanceID id : below)
            EXPECT_EQ(nullptr, Object::IDToPointer(id)) << id;
    }
}

// A root that its game object does not hold as its transform (the game object holds another one first) goes
// with that game object as a plain component: the game objects below it go with the unload as well.
TEST_F(SceneManagerTest, ARootHeldByAGameObjectOfAnotherTransformTakesTheGameObjectsBelowItAlong)
{
    RuntimeSceneManager& scenes = GetSceneManager();
    scenes.CreateAndActivateEmptyScene();
    ZorvaScene* scene = scenes.CreateScene(0);
    ASSERT_TRUE(scenes.SetActiveScene(*scene));
    GameObject& holder = NewGameObject("Holder");
    GameObject& donor = NewGameObject("Donor");
    GameObject& child = NewGameObject("Child");
    // The donor only supplies a second transform: it is detached first, so it outlives the donor's
    // game object.
    Transform* second = donor.GetTransformPtr();
    donor.RemoveComponentAtIndex(donor.GetComponentIndex(second));
    DestroyObjectByInstanceID(donor.GetInstanceID(), false);
    holder.AddComponentInternal(second);
    // Holder keeps returning the transform it had first. The added one is a root in its own right,
    // with Child below it, but cannot be reached through GetTransformPtr.
    ASSERT_NE(second, holder.GetTransformPtr());
    ASSERT_TRUE(child.GetTransformPtr()->SetParent(second));
    const std::vector<InstanceID> below = {child.GetInstanceID(), child.GetTransformPtr()->GetInstanceID()};
    // Destroying Holder takes the second transform along as one of its components, and Child must
    // not be left behind below it.
    EXPECT_TRUE(scenes.UnloadSceneSync(*scene, 1));
    for (InstanceID id : below)
        EXPECT_EQ(nullptr, Object::IDToPointer(id)) << id;
}

} // namespace
