// Scenes and routines outside components: the loader's one callback slot against operations that finish at
// once or late, scenes that are not loaded, the runner that stays first, and routine tasks stepped frame by
// frame (their end a frame later, stops while paused, the runner made again).

#include "game/Tests/FramesFixture.h"

#include "game/boot/CoroutineRunner.h"
#include "game/boot/SceneLoader.h"
#include "game/boot/profile/CoroutineTask.h"

#include "Runtime/Export/SceneManager/SceneManagerBindings.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "Tests/Support/SceneTestSupport.h"

#include "Tarvik/Registration.h"

#include <string>
#include <vector>

namespace scenetaskstest
{
// Callbacks and routines all append here, so one list shows the order in which they ran.
std::vector<std::string>& Heard()
{
    static std::vector<std::string> s_Heard;
    return s_Heard;
}

// Ends in its first step without yielding, which separates the end of a routine from the moment
// its task reports it.
Tarvik::Enumerator EndsAtOnce()
{
    Heard().push_back("step");
    co_return;
}

// Has no end of its own, so a task running it finishes only through Stop. Each yield gives up the
// rest of the frame, and the number shows whether steps were skipped or repeated.
Tarvik::Enumerator Counts()
{
    for (int i = 0;; ++i)
    {
        Heard().push_back("step " + std::to_string(i));
        co_yield nullptr;
    }
}
} // namespace scenetaskstest

namespace
{
using namespace Game;
using scenetaskstest::Heard;

// The action keeps the pointer, not a copy of the text, so what must outlive it; the tests pass
// string literals.
Tarvik::Action<>* Note(const char* what)
{
    return Tarvik::Action<>::FromLambda([what] { Heard().push_back(what); });
}

// The flag tells how the task ended: true after a Stop, false when the routine ran out by itself.
Tarvik::Action<bool>* NoteFinished()
{
    return Tarvik::Action<bool>::FromLambda([](bool manual)
                                            { Heard().push_back(manual ? "finished manual" : "finished"); });
}

std::vector<std::string> Take()
{
    // Swapping leaves the shared list empty, so each expectation sees only what was heard since
    // the previous Take.
    std::vector<std::string> lines;
    lines.swap(Heard());
    return lines;
}

class SceneAndTaskTest : public gametest::FramesTest
{
protected:
    void SetUp() override
    {
        FramesTest::SetUp();
        // A new scene manager starts without scenes from elsewhere; one test counts exactly the
        // two it creates.
        DestroySceneManager();
        CreateSceneManager();
        InstallSceneAndOperationScriptEvents();
        Heard().clear();
        // The slot is static and outlives a test, so a callback left pending would otherwise be
        // heard by the next one.
        SceneLoader::pendingCallback = nullptr;
    }
    void TearDown() override
    {
        for (ZorvaEngine::AsyncOperation* operation : m_Operations)
        {
            ZorvaEngine::AsyncOperation::InternalDestroy(operation->m_OperationPtr);
            // The native operation is gone by now, so the script object must not keep pointing at
            // it.
            operation->m_OperationPtr = nullptr;
        }
        // The conversion asks whether the engine object is still alive. A plain null check would
        // pass for a runner whose object a test has already destroyed.
        if (ZorvaEngine::Object::op_Implicit(TaskRunner::instance))
            ZorvaEngine::Object::DestroyImmediate(TaskRunner::instance->get_gameObject());
        if (ZorvaEngine::Object::op_Implicit(m_Host))
            ZorvaEngine::Object::DestroyImmediate(m_Host);
        // These statics would otherwise hand destroyed runners to the next test.
        TaskRunner::instance = nullptr;
        CoroutineRunner::instance = nullptr;
        SceneLoader::pendingCallback = nullptr;
        SetSceneScriptCallbacks(SceneScriptCallbacks());
        SetAsyncOperationScriptEvent(nullptr);
        ResetSceneManagerForTests();
        FramesTest::TearDown();
    }

    // A script operation over a native one the test finishes.
    ZorvaEngine::AsyncOperation* Operation(HandFinishedOperation*& native, bool done)
    {
        native = SharedObjectFactory<AsyncOperation>::Create<HandFinishedOperation>(kMemDefault);
        native->done = done;
        auto* script =
            ZorvaEngine::FromScriptingObject<ZorvaEngine::AsyncOperation>(CreateScriptAsyncOperation(native));
        // Remembered so that TearDown can destroy the native side, whether or not the test
        // finished the operation.
        m_Operations.push_back(script);
        return script;
    }
    static void Finish(HandFinishedOperation* native)
    {
        // Setting the flag notifies nobody, so the completion event is raised by hand. The flag
        // goes first so that handlers find the operation already done.
        native->done = true;
        native->InvokeCompletionEvent();
    }

    std::vector<ZorvaEngine::AsyncOperation*> m_Operations;
    ZorvaEngine::GameObject* m_Host = nullptr;
};

TEST_F(SceneAndTaskTest, EachCallerOfAnOperationDoneAtOnceHearsItsOwnCallback)
{
    HandFinishedOperation* slow = nullptr;
    HandFinishedOperation* done = nullptr;
    SceneLoader::Follow(Operation(slow, false), Note("first"));
    // Follow puts this callback into the slot over "first", then runs it at once and empties the
    // slot because the operation is already done. "first" is therefore lost, not postponed.
    SceneLoader::Follow(Operation(done, true), Note("second"));
    EXPECT_EQ(std::vector<std::string>{"second"}, Take()) << "the finished operation's own callback";
    EXPECT_EQ(nullptr, SceneLoader::pendingCallback);
    // The slot the second caller took over is empty when the first operation ends.
    Finish(slow);
    EXPECT_TRUE(Take().empty());
}

TEST_F(SceneAndTaskTest, TwoPendingOperationsShareTheOneSlot)
{
    HandFinishedOperation* first = nullptr;
    HandFinishedOperation* second = nullptr;
    SceneLoader::Follow(Operation(first, false), Note("first"));
    // Overwrites "first" in the slot. Whichever operation ends first then runs "second", even
    // though it was not the one passed along with it.
    SceneLoader::Follow(Operation(second, false), Note("second"));
    EXPECT_TRUE(Take().empty());
    Finish(first);
    EXPECT_EQ(std::vector<std::string>{"second"}, Take()) << "the later caller's callback, once";
    Finish(second);
    EXPECT_TRUE(Take().empty()) << "the second completion finds the slot empty";
    // Each handler went with its operation.
    for (ZorvaEngine::AsyncOperation* operation : m_Operations)
        EXPECT_EQ(nullptr, operation->m_CompletedHandlers);
}

TEST_F(SceneAndTaskTest, ScenesThatAreNotLoadedAreNeitherUnloadedNorActivated)
{
    RuntimeSceneManager& scenes = GetSceneManager();
    ZorvaScene* first = scenes.CreateAndActivateEmptyScene();
    ZorvaScene* loading = scenes.CreateScene(0);
    // The scene exists and has a handle but is not loaded, which is the state that SetActive must
    // refuse below.
    loading->SetLoadingState(ZorvaScene::kLoading);

    EXPECT_FALSE(SceneLoader::IsLoaded(SceneId::Menu));
    EXPECT_TRUE(SceneLoader::IsLoaded(Tarvik::String::New(first->GetName().c_str())));
    EXPECT_EQ(nullptr, SceneLoader::Unload(SceneId::Battle));
    // A marker in the slot shows whether the refused unload touches it; invoking it afterwards
    // proves it is still the same action.
    SceneLoader::pendingCallback = Note("kept");
    EXPECT_FALSE(SceneLoader::Unload(SceneId::Startup, Note("unload")));
    ASSERT_NE(nullptr, SceneLoader::pendingCallback);
    SceneLoader::pendingCallback->Invoke();
    EXPECT_EQ(std::vector<std::string>{"kept"}, Take()) << "the slot is left alone";

    // A scene the build does not list: the engine refuses it (logged) and the loader stores nothing.
    SceneLoader::pendingCallback = nullptr;
    // Finding the name at position 0 checks that the message starts with it, leaving the rest of
    // the text open.
    EXPECT_EQ(0u, RaisedBy([] { SceneLoader::Load(SceneId::Menu, Note("load"), SceneLoader::Mode::Additive); })
                      .rfind("NullReferenceException", 0));
    EXPECT_EQ(nullptr, SceneLoader::pendingCallback);

    SceneLoader::SetActive(SceneId::Menu);
    SceneLoader::SetActive(ZorvaEngine::SceneManagement::Scene{loading->GetHandle()});
    EXPECT_EQ(first, scenes.GetActiveScene());

    // The scene list is read once, on the first step, and cannot be restarted.
    Tarvik::CoroutineEnumerator* loaded = SceneLoader::LoadedScenes().Get();
    int count = 0;
    while (loaded->MoveNext())
        ++count;
    // The count includes the scene still marked as loading, so this list is wider than what
    // IsLoaded accepts.
    EXPECT_EQ(2, count);
    EXPECT_EQ(0u, RaisedBy([&] { loaded->Reset(); }).rfind("NotSupportedException", 0));
    EXPECT_EQ("Menu", SceneLoader::NameOf(SceneId::Menu)->ToUtf8());
}

TEST_F(SceneAndTaskTest, ALaterRunnerRemovesItsOwnObjectButIsKeptAcrossLoadsMeanwhile)
{
    auto* first = Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New("Runner"));
    // Handed to the fixture at once, so TearDown destroys the object even if an expectation fails
    // midway.
    m_Host = first;
    CoroutineRunner* kept = first->AddComponent<CoroutineRunner>();
    RunPhases();
    EXPECT_EQ(kept, CoroutineRunner::instance);

    auto* second = Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New("Runner 2"));
    CoroutineRunner* extra = second->AddComponent<CoroutineRunner>();
    // Runs only the delayed calls, stopping at the point where the second runner has been moved to
    // the kept scene but its object still exists. The full RunPhases below completes the removal.
    m_Calls->Update(DelayedCallManager::kRunDynamicFrameRate);
    const int32_t keptScene = GetSceneManager().GetDontDestroyOnLoadScene().GetHandle();
    EXPECT_EQ(keptScene, second->get_scene().get_handle()) << "marked before it goes";
    EXPECT_EQ(keptScene, first->get_scene().get_handle());
    RunPhases();
    // The pointers are still set after destruction; only the conversion shows that the engine
    // objects are gone.
    EXPECT_FALSE(ZorvaEngine::Object::op_Implicit(extra));
    EXPECT_FALSE(ZorvaEngine::Object::op_Implicit(second));
    EXPECT_TRUE(ZorvaEngine::Object::op_Implicit(kept));
    EXPECT_EQ(kept, CoroutineRunner::instance);
}

TEST_F(SceneAndTaskTest, ARoutineThatEndsAtOnceFinishesOnALaterFrame)
{
    // With false the task waits for Start; the tests that pass true never call it.
    auto* task = Tarvik::New<CoroutineTask>(static_cast<Tarvik::IEnumerator*>(scenetaskstest::EndsAtOnce()), false);
    task->add_finished(NoteFinished());
    task->Start();
    EXPECT_TRUE(task->get_Running());
    EXPECT_TRUE(Take().empty()) << "nothing inside Start";
    Frame();
    // The routine's only step and the task's end both arrive in this one frame, and the end is not
    // manual because nobody stopped it.
    EXPECT_EQ((std::vector<std::string>{"step", "finished"}), Take());
    EXPECT_FALSE(task->get_Running());
    // Stopping an ended task raises nothing more.
    task->StopIfRunning();
    task->Stop();
    Frames(2);
    EXPECT_TRUE(Take().empty());
}

TEST_F(SceneAndTaskTest, AStopWhilePausedEndsTheTaskAtTheNextFrameOnce)
{
    auto* task = Tarvik::New<CoroutineTask>(static_cast<Tarvik::IEnumerator*>(scenetaskstest::Counts()), true);
    task->add_finished(NoteFinished());
    Frames(2);
    // One step per frame, starting from 0, although Start was not called.
    EXPECT_EQ((std::vector<std::string>{"step 0", "step 1"}), Take());
    task->Pause();
    Frames(2);
    EXPECT_TRUE(Take().empty()) << "paused: the routine does not advance";
    EXPECT_TRUE(task->get_Paused());
    // Stop only marks the task. The end is reported when the task is next stepped, and the pause
    // must not hold that back.
    task->Stop();
    EXPECT_TRUE(Take().empty()) << "not at once";
    Frame();
    EXPECT_EQ(std::vector<std::string>{"finished manual"}, Take());
    task->Stop();
    Frames(2);
    EXPECT_TRUE(Take().empty()) << "no second end";
}

TEST_F(SceneAndTaskTest, TheRunnerIsMadeAgainAfterItsObjectWasDestroyedAndDelayedCallsWait)
{
    CoroutineTask* delayed = CoroutineTask::RunDelayed(Note("called"), 0.25f);
    // RunDelayed made the runner as a side effect; nothing in the test created one.
    TaskRunner* runner = TaskRunner::instance;
    ASSERT_TRUE(ZorvaEngine::Object::op_Implicit(runner));
    EXPECT_EQ("TaskRunner", runner->get_gameObject()->get_name()->ToUtf8());
    EXPECT_EQ(GetSceneManager().GetDontDestroyOnLoadScene().GetHandle(),
              runner->get_gameObject()->get_scene().get_handle());
    Frames(2);
    EXPECT_TRUE(Take().empty());
    // The 0.25 second wait was not over after two frames and has to be over by the fifth.
    Frames(3);
    EXPECT_EQ(std::vector<std::string>{"called"}, Take());
    EXPECT_FALSE(delayed->get_Running());
    // No callback: waits and ends without error.
    CoroutineTask* empty = CoroutineTask::RunDelayed(nullptr, 0.1f);
    Frames(4);
    EXPECT_FALSE(empty->get_Running());

    // Leaves TaskRunner::instance set but pointing at a dead object, so the next task must check
    // that the runner is alive, not merely non-null.
    ZorvaEngine::Object::DestroyImmediate(runner->get_gameObject());
    auto* task = Tarvik::New<CoroutineTask>(static_cast<Tarvik::IEnumerator*>(scenetaskstest::EndsAtOnce()), true);
    EXPECT_TRUE(ZorvaEngine::Object::op_Implicit(TaskRunner::instance));
    EXPECT_NE(runner, TaskRunner::instance);
    Frame();
    // No finished handler was added to this task, so the step is the only line.
    EXPECT_EQ(std::vector<std::string>{"step"}, Take());
    EXPECT_FALSE(task->get_Running());
}
} // namespace
