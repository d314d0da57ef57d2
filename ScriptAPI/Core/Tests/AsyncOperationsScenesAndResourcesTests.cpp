// Scenes, resources and asynchronous operations as scripts see them: handle queries, the scene list and its
// errors, loads that cannot be resolved, the scene events, the completion event of operations and resource
// lookups by path.
#include "ScriptAPI/Core/Tests/ScriptLoggingFixture.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/SceneManager/ResourcesBindings.h"
#include "Runtime/Export/SceneManager/SceneManagerBindings.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Scripting/TextAsset.h"
#include "ScriptAPI/Core/AsyncOperation.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Resources.h"
#include "ScriptAPI/Core/SceneManager.h"
#include "ScriptAPI/Core/TextAsset.h"
#include "Tests/Support/SceneTestSupport.h"

#include "Tarvik/Exception.h"
#include "Tarvik/List.h"
#include "Tarvik/TypeOf.h"

#include <string>
#include <vector>

namespace scriptlogging
{
namespace
{
using ZorvaEngine::SceneManagement::LoadSceneMode;
using ZorvaEngine::SceneManagement::Scene;
using ZorvaEngine::SceneManagement::SceneManager;

// What a test compares of a script exception, copied into plain strings so that nothing refers to
// the exception object afterwards. All three are empty when nothing was thrown.
struct ScenesRaised
{
    std::string className;
    std::string message;
    std::string paramName;
};

// Runs the call and turns a thrown script exception into strings. Other C++ exceptions are not
// caught here and reach the test framework.
template <class F> ScenesRaised ScenesRaisedBy(F call)
{
    try
    {
        call();
    }
    catch (const Tarvik::ThrownException& e)
    {
        Tarvik::Exception* exception = e.Get();
        // Only argument exceptions carry a parameter name. For other classes the cast gives null
        // and the name stays empty.
        auto* argument = Tarvik::As<Tarvik::ArgumentException>(exception);
        return {exception->GetClass()->FullName(),
                Tarvik::String::IsNullOrEmpty(exception->m_message) ? "" : exception->m_message->ToUtf8(),
                argument != nullptr && argument->GetParamName() != nullptr ? argument->GetParamName()->ToUtf8() : ""};
    }
    return {};
}

// The scene handlers append here in the order they are called, so a test can compare the order of
// different events. SetUp empties it.
std::vector<std::string> g_SceneEvents;
} // namespace

// Gives each test a new scene manager with the script events connected, and owns the resource
// manager and text assets a test asks for.
class ScenesAndResourcesTest : public ScriptLoggingTest
{
protected:
    void SetUp() override
    {
        ScriptLoggingTest::SetUp();
        m_Manager->RebuildEngineClassMaps();
        // The scene manager is destroyed and created again so that scenes, handles and the active
        // scene of an earlier test play no part.
        DestroySceneManager();
        CreateSceneManager();
        // Connects engine scene and operation events to the script classes. Without it the
        // handlers tests add to the script events would not be reached from the engine side;
        // TearDown takes the connection away.
        InstallSceneAndOperationScriptEvents();
        g_SceneEvents.clear();
    }
    void TearDown() override
    {
        // Script handlers go first, then the engine callbacks, and only then the scene manager is
        // reset, so the reset cannot call into handlers of a finished test.
        SceneManager::sceneLoaded = nullptr;
        SceneManager::sceneUnloaded = nullptr;
        SceneManager::activeSceneChanged = nullptr;
        SetSceneScriptCallbacks(SceneScriptCallbacks());
        SetAsyncOperationScriptEvent(nullptr);
        ResetSceneManagerForTests();
        // Only tests that called Resources() have a manager to take down. Its slot is emptied
        // before the object is destroyed.
        if (m_Resources != nullptr)
        {
            SetManagerInSlot(ManagerContext::kResourceManager, nullptr);
            DestroyObjectHighLevel(m_Resources);
        }
        // The assets go after the resource manager, whose entries refer to them.
        for (TextAsset* asset : m_Assets)
            DestroyObjectHighLevel(asset);
        ScriptLoggingTest::TearDown();
    }

    // Creates a named text asset. The fixture keeps ownership and destroys it in TearDown, so a
    // test must not destroy it itself.
    TextAsset& NewTextAsset(const char* name, const char* text)
    {
        TextAsset* asset = CreateObjectFromCode<TextAsset>();
        asset->SetName(name);
        asset->SetScript(text);
        m_Assets.push_back(asset);
        return *asset;
    }
    // Creates the resource manager at the first call and puts it in its slot; later calls in the
    // same test return the same one.
    ResourceManager& Resources()
    {
        if (m_Resources == nullptr)
        {
            m_Resources = CreateObjectFromCode<ResourceManager>();
            SetManagerInSlot(ManagerContext::kResourceManager, m_Resources);
        }
        return *m_Resources;
    }

    ResourceManager* m_Resources = nullptr;
    std::vector<TextAsset*> m_Assets;
};

TEST_F(ScenesAndResourcesTest, UnknownHandlesReadAsNoScene)
{
    // Handle 0 stands for no scene, and the large one belongs to no scene created here. Both have
    // to read alike.
    for (int32_t handle : {0, 0x7ffffff0})
    {
        SCOPED_TRACE(handle);
        const Scene scene{handle};
        EXPECT_FALSE(scene.IsValid());
        // The name of an unknown scene is null, not an empty string, and its build index is -1,
        // since 0 is a valid index.
        EXPECT_EQ(nullptr, scene.get_name());
        EXPECT_EQ(-1, scene.get_buildIndex());
        EXPECT_EQ(0, scene.get_rootCount());
        EXPECT_FALSE(scene.get_isLoaded());
        // The list is cleared before the scene is refused.
        auto* roots = Tarvik::New<Tarvik::List<ZorvaEngine::GameObject*>>();
        // The entry is there so that clearing can be seen: the count has to fall from 1 to 0
        // although the call throws.
        roots->Add(nullptr);
        EXPECT_EQ("System.ArgumentException", ScenesRaisedBy([&] { scene.GetRootGameObjects(roots); }).className);
        EXPECT_EQ(0, roots->Count());
    }
    // Equal handles are equal scenes; a boxed integer of the same value is not a scene.
    const Scene a{5};
    EXPECT_TRUE(Scene::op_Equality(a, Scene{5}));
    // Equal scenes must also have equal hash codes, or hashed collections would treat them as
    // different keys.
    EXPECT_EQ(a.GetHashCode(), Scene{5}.GetHashCode());
    EXPECT_TRUE(a.Equals(Tarvik::Box(Scene{5})));
    EXPECT_FALSE(a.Equals(Tarvik::Box(int32_t{5})));
}

TEST_F(ScenesAndResourcesTest, SceneListIndexAndActiveSceneErrors)
{
    RuntimeSceneManager& scenes = GetSceneManager();
    ZorvaScene* first = scenes.CreateAndActivateEmptyScene();
    ZorvaScene* loading = scenes.CreateScene(0);
    // The second scene stays in the loading state: it counts in the scene list, but it may not
    // become the active scene.
    loading->SetLoadingState(ZorvaScene::kLoading);
    EXPECT_EQ(2, SceneManager::get_sceneCount());
    EXPECT_EQ(first->GetHandle(), SceneManager::GetSceneAt(0).get_handle());
    EXPECT_EQ(first->GetHandle(), SceneManager::GetActiveScene().get_handle());

    // With two scenes the valid indexes are 0 and 1, so these are the nearest invalid ones; 2
    // would pass if the check allowed an index equal to the count.
    for (int32_t index : {-1, 2})
    {
        SCOPED_TRACE(index);
        const ScenesRaised raised = ScenesRaisedBy([&] { SceneManager::GetSceneAt(index); });
        EXPECT_EQ("System.IndexOutOfRangeException", raised.className);
        EXPECT_EQ("Scene index \"" + std::to_string(index) + "\" is out of range.", raised.message);
    }

    // Three kinds of scene are refused, each with its own message: one still loading, an invalid
    // handle and the internal DontDestroyOnLoad scene.
    const ScenesRaised notLoaded = ScenesRaisedBy([&] { SceneManager::SetActiveScene(Scene{loading->GetHandle()}); });
    EXPECT_EQ("System.ArgumentException", notLoaded.className);
    EXPECT_EQ("SceneManager.SetActiveScene failed; scene '" + std::string(loading->GetName().c_str()) +
                  "' is not loaded and therefore cannot be set active",
              notLoaded.message);
    EXPECT_EQ("SceneManager.SetActiveScene failed; invalid scene",
              ScenesRaisedBy([] { SceneManager::SetActiveScene(Scene{0}); }).message);
    EXPECT_EQ("SceneManager.SetActiveScene failed; the internal DontDestroyOnLoad scene cannot be set active.",
              ScenesRaisedBy([&] {
                  SceneManager::SetActiveScene(Scene{scenes.GetDontDestroyOnLoadScene().GetHandle()});
              }).message);

    const ScenesRaised unknown = ScenesRaisedBy([] { SceneManager::UnloadSceneAsync(Tarvik::String::New("Nope")); });
    EXPECT_EQ("System.ArgumentException", unknown.className);
    EXPECT_EQ("Scene to unload is invalid", unknown.message);
    // A synchronous unload inside physics callbacks is refused before the scene is looked up.
    const uint32_t saved = SetScriptCallRestrictions(kForbidImmediateDestroy);
    // Starts as true so that the false expected below shows the output was written even though the
    // call ended in an exception.
    bool succeeded = true;
    const ScenesRaised duringPhysics = ScenesRaisedBy([&] {
        SceneManager::UnloadSceneNameIndexInternal(Tarvik::String::New("Nope"), -1, true,
                                                   ZorvaEngine::SceneManagement::UnloadSceneOptions::None, succeeded);
    });
    // The exception is caught inside ScenesRaisedBy, so this line is reached and the restriction
    // does not leak into later tests.
    SetScriptCallRestrictions(saved);
    // The class tells which check came first: the unknown name alone would have given an
    // ArgumentException, as above.
    EXPECT_EQ("System.InvalidOperationException", duringPhysics.className);
    EXPECT_FALSE(succeeded);
}

TEST_F(ScenesAndResourcesTest, LoadsThatCannotBeResolvedLogAndAnswerNullOrTheLastScene)
{
    ZorvaScene* last = GetSceneManager().CreateAndActivateEmptyScene();
    // Cleared after the scene is set up, so that the counts below cover only the load attempts.
    m_Log->Clear();
    EXPECT_EQ(nullptr, SceneManager::LoadSceneAsync(Tarvik::String::New(""), LoadSceneMode::Single));
    // A load by name carries the build index -1, which is why that number appears in the message
    // although the caller passed none.
    EXPECT_EQ(1, m_Log->Count("Cannot load scene: Invalid scene name (empty string) and invalid build index -1"));
    EXPECT_EQ(nullptr, SceneManager::LoadSceneAsync(7, LoadSceneMode::Additive));
    EXPECT_EQ(1, m_Log->Count("Scene with build index: 7 couldn't be loaded because it has not been added to the "
                              "build settings.\nTo add a scene to the build settings use the menu File->Build "
                              "Settings..."));
    // The synchronous form answers the last scene of the list even so.
    const Scene answered = SceneManager::LoadScene(Tarvik::String::New("Nope"),
                                                   ZorvaEngine::SceneManagement::LoadSceneParameters{});
    EXPECT_EQ(1, m_Log->Count("Scene 'Nope' couldn't be loaded"));
    // The synchronous load returns a scene, not a null, so a valid handle is no proof that the
    // load worked; here it is the scene that existed before.
    EXPECT_EQ(last->GetHandle(), answered.get_handle());
}

TEST_F(ScenesAndResourcesTest, AnAdditiveLoadWithoutActiveSceneActivatesItBeforeItIsLoaded)
{
    using ZorvaEngine::SceneManagement::SceneManager;
    // Each handler writes its event as text with the scene handles, so one list shows both the
    // order and the arguments.
    SceneManager::add_activeSceneChanged(SceneManager::ActiveSceneChangedHandler::FromLambda(
        [](Scene previous, Scene next)
        { g_SceneEvents.push_back("active " + std::to_string(previous.m_SceneHandle) + " " + std::to_string(next.m_SceneHandle)); }));
    SceneManager::add_sceneLoaded(SceneManager::SceneLoadedHandler::FromLambda(
        [](Scene scene, LoadSceneMode mode)
        { g_SceneEvents.push_back("loaded " + std::to_string(scene.m_SceneHandle) + " " + std::to_string(int(mode))); }));
    SceneManager::add_sceneUnloaded(SceneManager::SceneUnloadedHandler::FromLambda(
        [](Scene scene) { g_SceneEvents.push_back("unloaded " + std::to_string(scene.m_SceneHandle)); }));

    RuntimeSceneManager& scenes = GetSceneManager();
    // No scene has been activated in this test, which is the condition under which the additive
    // load activates its own scene.
    ZorvaScene* scene = scenes.CreateScene(0);
    scene->SetLoadingState(ZorvaScene::kLoading);
    scenes.CompleteSceneLoad(*scene, RuntimeSceneManager::kLoadAdditive);
    const std::string handle = std::to_string(scene->GetHandle());
    // Exactly two entries also means that no unloaded event came. The size is asserted because the
    // next lines index the list.
    ASSERT_EQ(2u, g_SceneEvents.size());
    // Previous handle 0 means there was no active scene. The activation is reported before the
    // loaded event, so handlers of the latter already find an active scene.
    EXPECT_EQ("active 0 " + handle, g_SceneEvents[0]);
    // The trailing 1 is the additive mode as the script handler receives it.
    EXPECT_EQ("loaded " + handle + " 1", g_SceneEvents[1]);
    EXPECT_TRUE(Scene{scene->GetHandle()}.get_isLoaded());
}

TEST_F(ScenesAndResourcesTest, CompletedHandlersRunOnceInOrderAndAtOnceWhenDone)
{
    auto* operation = SharedObjectFactory<AsyncOperation>::Create<HandFinishedOperation>(kMemDefault);
    // The script object keeps a pointer to the engine operation and holds a reference of its own,
    // which the end of this test gives back.
    auto* script = ZorvaEngine::FromScriptingObject<ZorvaEngine::AsyncOperation>(CreateScriptAsyncOperation(operation));
    ASSERT_NE(nullptr, script);
    auto* runs = Tarvik::New<Tarvik::List<int32_t>>();
    // Builds a handler that adds its tag to the shared list, so the list shows which handlers ran,
    // how often and in what order.
    auto handler = [runs](int32_t tag)
    {
        return ZorvaEngine::AsyncOperation::CompletedHandler::FromLambda(
            [runs, tag](ZorvaEngine::AsyncOperation*) { runs->Add(tag); });
    };
    script->add_completed(handler(1));
    script->add_completed(handler(2));
    EXPECT_FALSE(script->get_isDone());
    EXPECT_EQ(0, runs->Count());

    // The operation is marked done before its event is raised, as add_completed decides by that
    // state whether to keep a handler or run it at once.
    operation->done = true;
    // Raised on the engine object, not the script one, so this also covers the connection
    // installed in SetUp.
    operation->InvokeCompletionEvent();
    ASSERT_EQ(2, runs->Count());
    EXPECT_EQ(1, (*runs)[0]);
    EXPECT_EQ(2, (*runs)[1]);
    script->InvokeCompletionEvent(); // nothing left to run
    EXPECT_EQ(2, runs->Count());
    script->add_completed(handler(3)); // already done: at once, not kept
    EXPECT_EQ(3, runs->Count());
    // Empty because the earlier handlers were dropped when they ran and the late one was never
    // stored.
    EXPECT_EQ(nullptr, script->m_CompletedHandlers);

    // The script object's reference goes back; a cleared pointer is refused.
    ZorvaEngine::AsyncOperation::InternalDestroy(script->m_OperationPtr);
    // The pointer is cleared once the reference is given back, so the script object cannot use or
    // release the operation again.
    script->m_OperationPtr = nullptr;
    const ScenesRaised raised = ScenesRaisedBy([&] { script->get_isDone(); });
    EXPECT_EQ("System.ArgumentNullException", raised.className);
    EXPECT_EQ("_zorva_self", raised.paramName);
}

TEST_F(ScenesAndResourcesTest, ResourcesAreFoundByPathWithoutRegardToSlashesOrCase)
{
    ResourceManager& resources = Resources();
    TextAsset& icon = NewTextAsset("icon", "icon bytes");
    TextAsset& level = NewTextAsset("a", "level a");
    TextAsset& other = NewTextAsset("b", "other");
    // Resources are looked up by the path given here, not by the asset's own name: the asset "a"
    // is found under "levels/old/a".
    resources.AddResource("ui/icon", PPtr<Object>(&icon));
    resources.AddResource("levels/old/a", PPtr<Object>(&level));
    resources.AddResource("levels-old/b", PPtr<Object>(&other));

    ZorvaEngine::Object* bySlash = ZorvaEngine::Resources::Load(Tarvik::String::New("ui/icon"));
    ASSERT_NE(nullptr, bySlash);
    EXPECT_EQ(&icon, bySlash->m_CachedPtr);
    // Upper case and a backslash lead to the same entry, and the result is the same script object,
    // not a second one for the same asset.
    EXPECT_EQ(bySlash, ZorvaEngine::Resources::Load(Tarvik::String::New("UI\\Icon")));
    // A single load needs the whole path to match; one extra letter is enough to find nothing.
    EXPECT_EQ(nullptr, ZorvaEngine::Resources::Load(Tarvik::String::New("ui/icons")));
    auto* text = Tarvik::As<ZorvaEngine::TextAsset>(bySlash);
    ASSERT_NE(nullptr, text);
    EXPECT_EQ("icon bytes", text->get_text()->ToUtf8());
    EXPECT_EQ("icon bytes", text->ToString()->ToUtf8());

    // An empty folder path covers every entry, hence all three added above.
    EXPECT_EQ(3, ZorvaEngine::Resources::LoadAll(Tarvik::String::New(""))->Length());
    // A folder covers what lies under it, and nothing whose name only looks alike.
    auto* old = ZorvaEngine::Resources::LoadAll(Tarvik::String::New("Levels-Old"));
    ASSERT_EQ(1, old->Length());
    // "levels/old/a" differs from the folder asked for only in a slash where that has a hyphen,
    // and must not be returned.
    EXPECT_EQ(&other, (*old)[0]->m_CachedPtr);

    // Null arguments are told apart by parameter name: the type is reported here although a path
    // was given, and an empty path below has its own message.
    EXPECT_EQ("type", ScenesRaisedBy([] {
                          ZorvaEngine::Resources::GetBuiltinResource(nullptr, Tarvik::String::New("x"));
                      }).paramName);
    const ScenesRaised empty = ScenesRaisedBy([] {
        ZorvaEngine::Resources::GetBuiltinResource(Tarvik::TypeOf<ZorvaEngine::TextAsset>(), Tarvik::String::New(""));
    });
    EXPECT_EQ("System.ArgumentException", empty.className);
    EXPECT_EQ("Invalid path", empty.message);
    EXPECT_EQ("systemTypeInstance",
              ScenesRaisedBy([] { ZorvaEngine::Resources::Load(Tarvik::String::New("x"), nullptr); }).paramName);
    EXPECT_EQ("path", ScenesRaisedBy([] { ZorvaEngine::Resources::LoadAll(nullptr); }).paramName);
}

// The rule is a plain function of two strings, so it needs no fixture, scene or resource manager.
TEST(ResourcePathRule, ALyingUnderPathComparesEveryCharacter)
{
    struct Case
    {
        const char* entry;
        const char* given;
        bool under;
    };
    // A folder matches only up to a slash or the end of the entry: "levels" covers "levels/old/a",
    // but "level" does not, since an "s" follows it. An entry shorter than the folder, such as
    // "levels" for "levels/old", does not lie under it.
    const Case cases[] = {
        {"levels/old/a", "", true},          {"levels/old/a", "levels", true},
        {"levels/old/a", "Levels/", true},   {"levels/old/a", "levels/old/a", true},
        {"levels/old/a", "levels-old", false}, {"levels/old/a", "level", false},
        {"levels", "levels/old", false},     {"levelsx/a", "levels", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.under, ResourcePathLiesUnder(c.entry, c.given)) << c.entry << " under " << c.given;
}
} // namespace scriptlogging
