// State machine behaviours of a controller playable: copies made for the playable (shared classes not copied),
// messages in the controller's order, the extra controller-playable parameter, disabled behaviours, an Animator
// destroyed by a behaviour, unknown messages, a controller reset from a copy's Awake, and class queries.

#include "Modules/Animation/Animator.h"
#include "Modules/Animation/Director/AnimationPlayableOutput.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Modules/Animation/Director/Tests/AnimatorControllerPlayableTestSupport.h"
#include "Modules/Animation/StateMachineBehaviourPlayer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/LogCapture.h"

#include "Tarvik/Registration.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace behaviourplayertest
{
// Every registration below and each class lookup in the tests uses this image name, and SetUp
// passes it to the script scope, so all of them must keep using this one constant.
constexpr const char* kTestImage = "StateMachineBehaviourPlayerTests.dll";

// Stand-ins for the script API's classes of these names.
struct StateInfo
{
    // The payload is raw bytes, as large as the engine's AnimatorStateInfo, so that Note can copy
    // it back into that struct. If the sizes differed, the copy would read past the end or drop
    // fields.
    TARVIK_STRUCT(StateInfo)
    uint8_t bytes[sizeof(AnimatorStateInfo)];
};
// Wraps a bare handle, which the tests compare with the playable's own handle and resolve back to
// the playable.
struct ControllerPlayable
{
    TARVIK_STRUCT(ControllerPlayable)
    HPlayable handle;
};
// Declares no message methods. A behaviour therefore has a message when its own class defines and
// registers it, which is what the tests on undefined messages depend on.
class StateMachineBehaviour : public ZorvaEngine::ScriptableObject
{
    TARVIK_CLASS(StateMachineBehaviour, ZorvaEngine::ScriptableObject)
};

// Shared state between the tests and the script instances. The engine creates the instances, so a
// test steers them and reads their results through this record instead of holding them. SetUp and
// TearDown both replace it with an empty one, which keeps lines and object pointers from reaching
// the next test.
struct Journal
{
    std::vector<std::string> calls;
    // Does not run in step with calls: Note appends to calls, layers and fullPaths together, but
    // the state machine messages carry no layer and skip this list.
    std::vector<int32_t> layers;
    std::vector<int32_t> fullPaths;
    // Holds the value from the last method that took a controller playable, and stays at its
    // default if none ran.
    HPlayable handle{};
    // What a behaviour method does besides writing its line.
    ::Object* destroyOnEnter = nullptr;
    // Read in the constructor of Resetting. It has to stay null while the source behaviour is
    // built and be set before the playable makes its copies.
    AnimatorController* resetOnAwake = nullptr;
};
// The function-local static gives one journal to all behaviours, built on first use. Callers reset
// it by assignment, so references to it stay good.
inline Journal& TheJournal()
{
    static Journal journal;
    return journal;
}

// Common base that turns a state message into journal entries under the tag set by the derived
// constructor. It is also registered as a class of its own, so that a query for it can find
// instances of derived classes.
class Recording : public StateMachineBehaviour
{
    TARVIK_CLASS(Recording, StateMachineBehaviour)
public:
    std::string tag = "?";
    // Copies the bytes into a real AnimatorStateInfo before reading the path, rather than casting
    // the byte array. A message to First with "Enter" gives the line "First:Enter" plus one layer
    // and one full path at the same moment.
    void Note(const char* message, StateInfo info, int32_t layer)
    {
        AnimatorStateInfo state;
        std::memcpy(&state, info.bytes, sizeof state);
        TheJournal().calls.push_back(tag + ":" + message);
        TheJournal().layers.push_back(layer);
        TheJournal().fullPaths.push_back(state.m_FullPath);
    }
};
class First final : public Recording
{
    TARVIK_CLASS(First, Recording)
public:
    First() { tag = "First"; }
    void OnStateEnter(ZorvaEngine::Animator*, StateInfo info, int32_t layer) { Note("Enter", info, layer); }
    void OnStateExit(ZorvaEngine::Animator*, StateInfo info, int32_t layer) { Note("Exit", info, layer); }
};
// Defines no OnStateExit, unlike First, so an exit message sent to both leaves a line from First
// alone.
class Second final : public Recording
{
    TARVIK_CLASS(Second, Recording)
public:
    Second() { tag = "Second"; }
    void OnStateEnter(ZorvaEngine::Animator*, StateInfo info, int32_t layer) { Note("Enter", info, layer); }
};
// Takes the controller playable as a fourth parameter of the same message that First receives with
// three, and leaves its handle in the journal for the test to compare.
class WithPlayable final : public Recording
{
    TARVIK_CLASS(WithPlayable, Recording)
public:
    WithPlayable() { tag = "WithPlayable"; }
    void OnStateEnter(ZorvaEngine::Animator*, StateInfo info, int32_t layer, ControllerPlayable playable)
    {
        Note("Enter", info, layer);
        TheJournal().handle = playable.handle;
    }
};
class Destroying final : public Recording
{
    TARVIK_CLASS(Destroying, Recording)
public:
    Destroying() { tag = "Destroying"; }
    void OnStateEnter(ZorvaEngine::Animator*, StateInfo info, int32_t layer)
    {
        // The line is written before the object is destroyed, so the journal shows that this
        // behaviour was reached.
        Note("Enter", info, layer);
        if (::Object* target = TheJournal().destroyOnEnter)
            DestroyObjectHighLevel(target);
    }
};
// The copy's script code resets the controller while it is made (the engine calls no Awake of a state
// machine behaviour, so its construction stands for it).
class Resetting final : public Recording
{
    TARVIK_CLASS(Resetting, Recording)
public:
    Resetting()
    {
        if (AnimatorController* controller = TheJournal().resetOnAwake)
            controller->ClearData();
    }
};
// State machine messages pass a path hash in place of a state info, so this writes to the journal
// directly and does not go through Note.
class MachineWatcher final : public Recording
{
    TARVIK_CLASS(MachineWatcher, Recording)
public:
    void OnStateMachineEnter(ZorvaEngine::Animator*, int32_t path)
    {
        TheJournal().calls.push_back("Watcher:MachineEnter");
        TheJournal().fullPaths.push_back(path);
    }
};
// The state machine counterpart of WithPlayable: the extra playable follows the path, making three
// parameters where MachineWatcher has two.
class MachineWatcherWithPlayable final : public Recording
{
    TARVIK_CLASS(MachineWatcherWithPlayable, Recording)
public:
    void OnStateMachineEnter(ZorvaEngine::Animator*, int32_t path, ControllerPlayable playable)
    {
        TheJournal().calls.push_back("WatcherWithPlayable:MachineEnter");
        TheJournal().fullPaths.push_back(path);
        TheJournal().handle = playable.handle;
    }
};
// Destroys the journal's target from inside a frame, when the selector is entered, whereas
// Destroying is driven by a message sent directly. It records its line but no path.
class MachineDestroying final : public Recording
{
    TARVIK_CLASS(MachineDestroying, Recording)
public:
    void OnStateMachineEnter(ZorvaEngine::Animator*, int32_t)
    {
        TheJournal().calls.push_back("Destroying:MachineEnter");
        if (::Object* target = TheJournal().destroyOnEnter)
            DestroyObjectHighLevel(target);
    }
};
// Written like First; what sets it apart is the attribute added at its registration, which makes
// playables list the source itself instead of a copy.
class Shared final : public Recording
{
    TARVIK_CLASS(Shared, Recording)
public:
    Shared() { tag = "Shared"; }
    void OnStateEnter(ZorvaEngine::Animator*, StateInfo info, int32_t layer) { Note("Enter", info, layer); }
};
} // namespace behaviourplayertest

TARVIK_REGISTER(behaviourplayertest::StateInfo, behaviourplayertest::kTestImage, "ZorvaEngine", "AnimatorStateInfo") {}
TARVIK_REGISTER(behaviourplayertest::ControllerPlayable, behaviourplayertest::kTestImage, "ZorvaEngine.Animations",
                "AnimatorControllerPlayable")
{
}
TARVIK_REGISTER(behaviourplayertest::StateMachineBehaviour, behaviourplayertest::kTestImage, "ZorvaEngine",
                "StateMachineBehaviour")
{
}
// No messages are registered here. The entry exists so that the class can be looked up by name and
// used as a base class in a query.
TARVIK_REGISTER(behaviourplayertest::Recording, behaviourplayertest::kTestImage, "Tests", "RecordingBehaviour") {}
TARVIK_REGISTER(behaviourplayertest::First, behaviourplayertest::kTestImage, "Tests", "FirstBehaviour")
{
    // The string must equal an entry of kMessageNames, since the message slots are registered
    // under those names.
    r.Method("OnStateEnter", &behaviourplayertest::First::OnStateEnter);
    r.Method("OnStateExit", &behaviourplayertest::First::OnStateExit);
}
TARVIK_REGISTER(behaviourplayertest::Second, behaviourplayertest::kTestImage, "Tests", "SecondBehaviour")
{
    r.Method("OnStateEnter", &behaviourplayertest::Second::OnStateEnter);
}
TARVIK_REGISTER(behaviourplayertest::WithPlayable, behaviourplayertest::kTestImage, "Tests", "WithPlayableBehaviour")
{
    r.Method("OnStateEnter", &behaviourplayertest::WithPlayable::OnStateEnter);
}
TARVIK_REGISTER(behaviourplayertest::Destroying, behaviourplayertest::kTestImage, "Tests", "DestroyingBehaviour")
{
    r.Method("OnStateEnter", &behaviourplayertest::Destroying::OnStateEnter);
}
// Needs no messages, because its effect happens in the constructor.
TARVIK_REGISTER(behaviourplayertest::Resetting, behaviourplayertest::kTestImage, "Tests", "ResettingBehaviour") {}
TARVIK_REGISTER(behaviourplayertest::MachineWatcher, behaviourplayertest::kTestImage, "Tests", "MachineWatcher")
{
    r.Method("OnStateMachineEnter", &behaviourplayertest::MachineWatcher::OnStateMachineEnter);
}
TARVIK_REGISTER(behaviourplayertest::MachineWatcherWithPlayable, behaviourplayertest::kTestImage, "Tests",
                "MachineWatcherWithPlayable")
{
    r.Method("OnStateMachineEnter", &behaviourplayertest::MachineWatcherWithPlayable::OnStateMachineEnter);
}
TARVIK_REGISTER(behaviourplayertest::MachineDestroying, behaviourplayertest::kTestImage, "Tests", "MachineDestroying")
{
    r.Method("OnStateMachineEnter", &behaviourplayertest::MachineDestroying::OnStateMachineEnter);
}
TARVIK_REGISTER(behaviourplayertest::Shared, behaviourplayertest::kTestImage, "Tests", "SharedBehaviour")
{
    // Removing this attribute would turn the behaviour into an ordinary one that is copied for
    // each playable, and the copying test would fail.
    r.Attribute<ZorvaEngine::SharedBetweenAnimatorsAttribute>();
    r.Method("OnStateEnter", &behaviourplayertest::Shared::OnStateEnter);
}

namespace
{
using namespace behaviourplayertest;
using namespace controllerplayabletest;
using namespace controllerwriter;

// The order matters: entry i is registered in slot kFirstModuleMessageSlot + i, so "OnStateEnter"
// takes the first slot and "OnStateMachineExit" the one six further on. The loops in SetUp and
// TearDown run to 7 and have to change with the length of this list.
const char* const kMessageNames[] = {"OnStateEnter",  "OnStateExit",         "OnStateUpdate",     "OnStateMove",
                                     "OnStateIK",     "OnStateMachineEnter", "OnStateMachineExit"};

// Hands back whatever method it is given without looking at its parameters, so the variants with
// and without a controller playable both pass.
ScriptingMethodPtr AcceptMethod(ScriptingMethodPtr method, ScriptingClassPtr, Object*)
{
    return method;
}

class StateMachineBehaviourPlayerTest : public ControllerPlayableTest
{
protected:
    // The slots come before the script scope and before any behaviour, because a script cache
    // built earlier would lack these methods.
    void SetUp() override
    {
        ControllerPlayableTest::SetUp();
        // The Animator's class start-up names these slots; caches built later find the methods.
        for (int i = 0; i < 7; ++i)
            RegisterScriptMessageSlot(kFirstModuleMessageSlot + i, &AcceptMethod, kMessageNames[i]);
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Behaviour Player Tests Domain",
            std::initializer_list<const char*>{ZorvaEngine::kAnimationModuleImage, kTestImage});
        TheJournal() = Journal();
        m_Hero = &CreateGameObject("Hero", "Transform", "Animator", nullptr);
        // The ID is kept beside the pointer because some tests destroy the hero, after which
        // m_Hero may no longer be dereferenced.
        m_HeroID = m_Hero->GetInstanceID();
        m_Animator = m_Hero->QueryComponent<Animator>();
    }
    // Undoes the set-up from the inside out: the playables' copies go first, then the source
    // behaviours, then the hero, and the script scope after all the objects whose instances belong
    // to it.
    void TearDown() override
    {
        TheJournal() = Journal();
        for (AnimatorControllerPlayable* playable : m_Playables)
            playable->DestroyBehaviours();
        for (Object* object : m_Sources)
            DestroyObjectHighLevel(object);
        // Looking the hero up by ID gives null if a behaviour has already destroyed it, which
        // prevents a second destruction.
        if (Object* hero = Object::IDToPointer(m_HeroID))
            DestroyObjectHighLevel(hero);
        m_Scripts.reset();
        ControllerPlayableTest::TearDown();
        // The slots are registered globally, outside the fixture, so they are emptied here to keep
        // these message names from later tests.
        for (int i = 0; i < 7; ++i)
            RegisterScriptMessageSlot(kFirstModuleMessageSlot + i, nullptr, nullptr);
    }

    // Makes a source behaviour of a class in the "Tests" namespace. The argument is the registered
    // name, such as "FirstBehaviour", not the C++ name First. TearDown destroys the result, so a
    // test must not destroy it itself.
    MonoBehaviour& NewBehaviour(const char* className)
    {
        MonoBehaviour* host = CreateObjectFromCode<MonoBehaviour>();
        host->GetManagedMonoReference().SetScriptByClass(*host,
                                                         ScriptingClassLookup(kTestImage, "Tests", className));
        // A misspelled or unregistered class shows up here under its name, instead of later as a
        // message that never arrives.
        EXPECT_NE(nullptr, host->GetInstance()) << className;
        m_Sources.push_back(host);
        return *host;
    }

    // Layer 0: Go leads from Idle through the entry selector Sub (the behaviours' place) to Run; with a second
    // layer, Go also starts a half-second transition from Wave to Rest there.
    AnimatorControllerPlayable* PlayThroughSelector(const std::vector<MonoBehaviour*>& behaviours, bool upperLayer)
    {
        AnimationClip* a = NewClip("a", 1, 0, 1, 0, 0);
        StateDescription idle = StateOf("Idle", ClipMotion(0));
        idle.transitions = {TransitionTo("Sub", "Go", 0.0f)};
        SelectorDescription sub;
        sub.name = "Sub";
        sub.isEntry = true;
        // This transition is given no condition, so whoever enters Sub goes straight on to Run,
        // while the wait for Go sits on Idle's transition.
        TransitionDescription toRun;
        toRun.destination = "Run";
        sub.transitions = {toRun};
        ControllerDescription description;
        description.parameters = {{"Go", 4, 0}};
        LayerDescription base;
        base.name = "Base";
        base.states = {idle, StateOf("Run", ClipMotion(0))};
        base.selectors = {sub};
        description.layers = {base};
        if (upperLayer)
        {
            StateDescription wave = StateOf("Wave", ClipMotion(0));
            wave.transitions = {TransitionTo("Rest", "Go", 0.5f)};
            LayerDescription upper;
            upper.name = "Upper";
            upper.states = {wave, StateOf("Rest", ClipMotion(0))};
            description.layers.push_back(upper);
        }
        m_Controller = NewController(description, {a});
        dynamic_array<PPtr<MonoBehaviour>> references(kMemAnimation);
        std::vector<uint32_t> indices;
        for (MonoBehaviour* behaviour : behaviours)
        {
            // Each behaviour's index is its own position, so two behaviours give {0, 1} and are
            // told in the order in which the caller listed them.
            indices.push_back((uint32_t)references.size());
            references.push_back(PPtr<MonoBehaviour>(behaviour));
        }
        // The controller receives its behaviours before the playable receives the controller,
        // since the playable's copies are made from this list.
        m_Controller->SetStateMachineBehaviours(references, RangeOf("Base.Sub", indices));
        AnimatorControllerPlayable* playable = Create<AnimatorControllerPlayable>();
        m_Playables.push_back(playable);
        playable->SetAnimator(m_Animator);
        playable->SetController(m_Controller);
        return playable;
    }

    // The behaviours at these indices on the state or selector of layer 0 with this path.
    static StateMachineBehaviourVectorDescription RangeOf(const char* path, const std::vector<uint32_t>& indices)
    {
        // Builds a two-step lookup: the key of state and layer selects a range of the index list,
        // and each index there selects a reference. For {1, 0} the range starts at 0 with a count
        // of 2, so reference 1 is told first and reference 0 second.
        StateMachineBehaviourVectorDescription description;
        std::pair<StateKey, StateRange> range;
        range.first.m_StateID = Hash(path);
        // Fixed to layer 0, so the same path looked up on layer 1 has no behaviours.
        range.first.m_LayerIndex = 0;
        range.second.m_StartIndex = 0;
        range.second.m_Count = (uint32_t)indices.size();
        description.m_StateMachineBehaviourRanges.push_back(range);
        for (uint32_t index : indices)
            description.m_StateMachineBehaviourIndices.push_back(index);
        return description;
    }

    // Idle (behaviours at the indices given) and Run; Go leads from Idle to Run.
    AnimatorControllerPlayable* PlayWith(const std::vector<MonoBehaviour*>& behaviours,
                                         const std::vector<uint32_t>& idleIndices)
    {
        AnimationClip* a = NewClip("a", 1, 0, 1, 0, 0);
        StateDescription idle = StateOf("Idle", ClipMotion(0));
        idle.transitions = {TransitionTo("Run", "Go", 0.0f)};
        // The layer's name is not given here, but the controller's state paths begin with "Base.",
        // as the range below relies on.
        m_Controller = NewController({idle, StateOf("Run", ClipMotion(0))}, {{"Go", 4, 0}}, {a});
        dynamic_array<PPtr<MonoBehaviour>> references(kMemAnimation);
        for (MonoBehaviour* behaviour : behaviours)
            references.push_back(PPtr<MonoBehaviour>(behaviour));
        // The indices come from the caller, so the order of the messages can differ from the order
        // of the references.
        m_Controller->SetStateMachineBehaviours(references, RangeOf("Base.Idle", idleIndices));
        AnimatorControllerPlayable* playable = Create<AnimatorControllerPlayable>();
        m_Playables.push_back(playable);
        playable->SetAnimator(m_Animator);
        playable->SetController(m_Controller);
        return playable;
    }

    // Sends a message straight to the behaviour player for the current state of layer 0, with no
    // frame evaluated, so a test sees the effect of that one message. The result is true if at
    // least one behaviour received it.
    static bool Send(AnimatorControllerPlayable& playable, int32_t message)
    {
        AnimatorStateInfo info;
        EXPECT_TRUE(playable.GetAnimatorStateInfo(0, 0, info));
        return playable.GetBehaviourPlayer().SendStateMessage(info, 0, message);
    }
    // The playable lists instance IDs, not pointers. The result is null if the ID has no living
    // object or the object is not a MonoBehaviour; an index past the end is not checked.
    static MonoBehaviour* Listed(const AnimatorControllerPlayable& playable, size_t index)
    {
        return dynamic_cast<MonoBehaviour*>(Object::IDToPointer(playable.GetStateMachineBehaviours()[index]));
    }
    static const std::vector<std::string>& Calls() { return TheJournal().calls; }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    GameObject* m_Hero = nullptr;
    InstanceID m_HeroID = kInstanceIDNone;
    Animator* m_Animator = nullptr;
    // The controller most recently built by PlayWith or PlayThroughSelector; a second call
    // replaces it, and the last test depends on that.
    AnimatorController* m_Controller = nullptr;
    std::vector<Object*> m_Sources;
};

TEST_F(StateMachineBehaviourPlayerTest, BehavioursAreCopiedForThePlayableExceptSharedOnes)
{
    MonoBehaviour& first = NewBehaviour("FirstBehaviour");
    MonoBehaviour& shared = NewBehaviour("SharedBehaviour");
    AnimatorControllerPlayable* playable = PlayWith({&first, &shared}, {0, 1});
    ASSERT_TRUE(playable->HasBehaviours());
    ASSERT_EQ(2u, playable->GetStateMachineBehaviours().size());
    MonoBehaviour* copy = Listed(*playable, 0);
    ASSERT_NE(nullptr, copy);
    EXPECT_NE(&first, copy);
    EXPECT_EQ(61u, copy->GetHideFlags());
    // The copy is a different object but runs the same script class.
    EXPECT_EQ(first.GetScriptCache()->klass, copy->GetScriptCache()->klass);
    EXPECT_EQ(&shared, Listed(*playable, 1)) << "one instance for every Animator";
    // The ranges can be taken over unchanged because the playable's list keeps one entry per
    // reference, so the indices still fit.
    EXPECT_EQ(playable->GetStateMachineBehaviourVectorDescription(), m_Controller->GetStateMachineBehaviourVectorDescription());
    // Creating again does nothing while the list is filled.
    EXPECT_TRUE(playable->CreateBehaviours());
    EXPECT_EQ(copy, Listed(*playable, 0));

    dynamic_array<int32_t> recording = playable->GetBehaviours(ScriptingClassLookup(kTestImage, "Tests", "RecordingBehaviour"));
    EXPECT_EQ(2u, recording.size()) << "derived classes count";
    dynamic_array<int32_t> shareds = playable->GetBehaviours(ScriptingClassLookup(kTestImage, "Tests", "SharedBehaviour"));
    ASSERT_EQ(1u, shareds.size());
    EXPECT_EQ(shared.GetInstanceID(), shareds[0]);

    // The ID is read while the copy is alive, since the pointer cannot be used after
    // DestroyBehaviours.
    const InstanceID copyID = copy->GetInstanceID();
    playable->DestroyBehaviours();
    EXPECT_FALSE(playable->HasBehaviours());
    EXPECT_EQ(nullptr, Object::IDToPointer(copyID)) << "the copy goes";
    EXPECT_EQ(&shared, Object::IDToPointer(shared.GetInstanceID())) << "the shared one stays";
    EXPECT_EQ(&first, Object::IDToPointer(first.GetInstanceID()));
}

TEST_F(StateMachineBehaviourPlayerTest, MessagesFollowTheIndexListAndCarryTheStateAndLayer)
{
    MonoBehaviour& first = NewBehaviour("FirstBehaviour");
    MonoBehaviour& second = NewBehaviour("SecondBehaviour");
    // The index list puts the second reference first.
    AnimatorControllerPlayable* playable = PlayWith({&first, &second}, {1, 0});
    EXPECT_TRUE(Send(*playable, kestrane::kStateEnterEvent));
    EXPECT_EQ((std::vector<std::string>{"Second:Enter", "First:Enter"}), Calls());
    EXPECT_EQ((std::vector<int32_t>{0, 0}), TheJournal().layers);
    EXPECT_EQ((std::vector<int32_t>{(int32_t)Hash("Base.Idle"), (int32_t)Hash("Base.Idle")}), TheJournal().fullPaths);

    // A message only one defines; one none defines; a state without behaviours.
    TheJournal().calls.clear();
    // First alone defines the exit message, and one receiver is enough for a true result.
    EXPECT_TRUE(Send(*playable, kestrane::kStateExitEvent));
    EXPECT_EQ((std::vector<std::string>{"First:Exit"}), Calls());
    EXPECT_FALSE(Send(*playable, kestrane::kStateUpdateEvent));
    // Setting the full path is enough here, because behaviours are found by path hash and layer.
    // "Base.Run" has no range, so nothing is sent.
    AnimatorStateInfo run;
    run.m_FullPath = (int32_t)Hash("Base.Run");
    EXPECT_FALSE(playable->GetBehaviourPlayer().SendStateMessage(run, 0, kestrane::kStateEnterEvent));
    EXPECT_FALSE(playable->GetBehaviourPlayer().SendStateMessage(
        [&] {
            AnimatorStateInfo info;
            info.m_FullPath = (int32_t)Hash("Base.Idle");
            return info;
        }(),
        1, kestrane::kStateEnterEvent))
        << "another layer";
    // Still the single line from the exit message, so none of the three refused sends reached a
    // behaviour.
    EXPECT_EQ((std::vector<std::string>{"First:Exit"}), Calls());
}

TEST_F(StateMachineBehaviourPlayerTest, AFourParameterMethodAlsoReceivesTheControllerPlayable)
{
    MonoBehaviour& with = NewBehaviour("WithPlayableBehaviour");
    MonoBehaviour& without = NewBehaviour("FirstBehaviour");
    // Mixing both kinds in one walk shows that the parameters are chosen for each method, not once
    // for the whole message.
    AnimatorControllerPlayable* playable = PlayWith({&with, &without}, {0, 1});
    EXPECT_TRUE(Send(*playable, kestrane::kStateEnterEvent));
    EXPECT_EQ((std::vector<std::string>{"WithPlayable:Enter", "First:Enter"}), Calls());
    EXPECT_EQ(playable->GetHandle(), TheJournal().handle);
    EXPECT_EQ(playable, TheJournal().handle.Resolve());
}

TEST_F(StateMachineBehaviourPlayerTest, ADisabledBehaviourMissesMessagesUntilEnabledAgain)
{
    MonoBehaviour& first = NewBehaviour("FirstBehaviour");
    MonoBehaviour& second = NewBehaviour("SecondBehaviour");
    AnimatorControllerPlayable* playable = PlayWith({&first, &second}, {0, 1});
    // The copy is switched off, not the source, because the copy is what the playable sends
    // messages to.
    MonoBehaviour* copy = Listed(*playable, 0);
    copy->SetEnabled(false);
    Send(*playable, kestrane::kStateEnterEvent);
    EXPECT_EQ((std::vector<std::string>{"Second:Enter"}), Calls());
    copy->SetEnabled(true);
    Send(*playable, kestrane::kStateEnterEvent);
    // The journal was not cleared in between: the first entry comes from the send while disabled,
    // the other two from the send after enabling.
    EXPECT_EQ((std::vector<std::string>{"Second:Enter", "First:Enter", "Second:Enter"}), Calls());
}

TEST_F(StateMachineBehaviourPlayerTest, AnAnimatorDestroyedByABehaviourEndsTheWalk)
{
    MonoBehaviour& destroying = NewBehaviour("DestroyingBehaviour");
    MonoBehaviour& second = NewBehaviour("SecondBehaviour");
    AnimatorControllerPlayable* playable = PlayWith({&destroying, &second}, {0, 1});
    TheJournal().destroyOnEnter = m_Hero;
    // True although the walk stopped early, since the first behaviour did receive the message.
    // Second leaves no line because it comes after the destruction.
    EXPECT_TRUE(Send(*playable, kestrane::kStateEnterEvent));
    EXPECT_EQ((std::vector<std::string>{"Destroying:Enter"}), Calls());
    EXPECT_FALSE(playable->GetBehaviourPlayer().IsValid());
}

TEST_F(StateMachineBehaviourPlayerTest, AnUnknownMessageIsReportedForEachBehaviour)
{
    MonoBehaviour& first = NewBehaviour("FirstBehaviour");
    AnimatorControllerPlayable* playable = PlayWith({&first}, {0});
    LogCapture log;
    // The ID is reported in hexadecimal, so 0x30 appears as "30" and not as 48. With one behaviour
    // on the state, one report is expected.
    EXPECT_FALSE(Send(*playable, 0x30));
    EXPECT_EQ(1, log.Count("Unknow Message ID: 30"));
    for (const LogCapture::Entry& entry : log.Entries())
        EXPECT_EQ(m_Animator->GetInstanceID(), entry.instanceID);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(StateMachineBehaviourPlayerTest, ATransitionThroughAnEntrySelectorTellsTheSelectorsBehaviours)
{
    MonoBehaviour& plain = NewBehaviour("MachineWatcher");
    MonoBehaviour& with = NewBehaviour("MachineWatcherWithPlayable");
    AnimatorControllerPlayable* playable = PlayThroughSelector({&plain, &with}, false);

    // Go is still false, so this frame settles the playable in Idle without passing through the
    // selector.
    Frame(*playable, 0.1);
    EXPECT_TRUE(Calls().empty());
    playable->SetBool(Hash("Go"), true);
    Frame(*playable, 0.1);
    EXPECT_EQ((std::vector<std::string>{"Watcher:MachineEnter", "WatcherWithPlayable:MachineEnter"}), Calls());
    EXPECT_EQ((std::vector<int32_t>{(int32_t)Hash("Base.Sub"), (int32_t)Hash("Base.Sub")}), TheJournal().fullPaths);
    EXPECT_EQ(playable->GetHandle(), TheJournal().handle);
    AnimatorStateInfo next;
    // The transition into Run may be finished or still running after the frame. Index 1 asks for
    // the next state during a transition and index 0 for the current one, so the check holds in
    // both cases.
    ASSERT_TRUE(playable->GetAnimatorStateInfo(0, playable->IsInTransition(0) ? 1 : 0, next));
    EXPECT_EQ((int32_t)Hash("Run"), next.m_Name);
}

TEST_F(StateMachineBehaviourPlayerTest, AnAnimatorDestroyedDuringTheUpdateLeavesTheLaterMachinesAsTheyWere)
{
    MonoBehaviour& destroying = NewBehaviour("MachineDestroying");
    AnimatorControllerPlayable* playable = PlayThroughSelector({&destroying}, true);
    Frame(*playable, 0.1);
    // A copy by value, taken before the decisive frame; a reference would show the later state and
    // make the time comparison meaningless.
    const kestrane::StateMachineMemory upper = Machine(*playable, 1);
    TheJournal().destroyOnEnter = m_Hero;
    playable->SetBool(Hash("Go"), true);
    Frame(*playable, 0.1);
    EXPECT_EQ((std::vector<std::string>{"Destroying:MachineEnter"}), Calls());
    // Go would also have started the half-second transition from Wave to Rest, which a frame of
    // 0.1 could not finish. No transition on layer 1 therefore means that its machine was not
    // reached.
    EXPECT_FALSE(playable->IsInTransition(1)) << "the upper layer's machine was not stepped";
    EXPECT_EQ(upper.m_CurrentStateTime, Machine(*playable, 1).m_CurrentStateTime);
}

TEST_F(StateMachineBehaviourPlayerTest, AResetFromACopysAwakeDropsTheBehavioursAndTheMemory)
{
    MonoBehaviour& first = NewBehaviour("FirstBehaviour");
    MonoBehaviour& resetting = NewBehaviour("ResettingBehaviour");
    MonoBehaviour& second = NewBehaviour("SecondBehaviour");
    AnimationClip* a = NewClip("a", 1, 0, 1, 0, 0);
    AnimatorController* controller = NewController({StateOf("Idle", ClipMotion(0))}, {}, {a});
    dynamic_array<PPtr<MonoBehaviour>> references(kMemAnimation);
    for (MonoBehaviour* behaviour : {&first, &resetting, &second})
        references.push_back(PPtr<MonoBehaviour>(behaviour));
    // The description is empty, so no state owns these behaviours. The references alone are enough
    // for copies to be made, and this test needs no more than that.
    controller->SetStateMachineBehaviours(references, StateMachineBehaviourVectorDescription());
    // Set after the source behaviours exist and before the playable is created, so the reset comes
    // from the construction of the copy.
    TheJournal().resetOnAwake = controller;
    LogCapture log;
    AnimatorControllerPlayable* playable = NewPlayable(controller);
    EXPECT_EQ(1, log.Count("An animator Reset was caused during ResettingBehaviour::Awake. This will lead to undefined "
                           "behaviour"));
    EXPECT_FALSE(playable->HasBehaviours());
    EXPECT_FALSE(playable->IsValid());
    EXPECT_EQ(8, playable->SetFloat(Hash("Speed"), 1.0f));
}
TEST_F(StateMachineBehaviourPlayerTest, TheAnimatorsFirstPassSendsEveryControllersBehavioursItsOwnFirst)
{
    MonoBehaviour& first = NewBehaviour("FirstBehaviour");
    MonoBehaviour& second = NewBehaviour("SecondBehaviour");
    // Another graph's controller with the second behaviour, bound beside the Animator's own with the first.
    AnimatorControllerPlayable* other = PlayWith({&second}, {0});
    AnimationPlayableOutput* output = CreateAnimationPlayableOutput(*m_Graph, "other");
    output->SetSourcePlayable(other);
    output->SetTarget(m_Animator);
    // Called for the controller it leaves in m_Controller, which the next line gives to the
    // Animator; the returned playable is not used.
    PlayWith({&first}, {0});
    m_Animator->SetRuntimeAnimatorController(m_Controller);
    ASSERT_TRUE(m_Animator->Prepare());
    ASSERT_EQ(2u, m_Animator->GetControllerPlayables().size());
    EXPECT_TRUE(m_Animator->HasStateMachineBehaviours());
    // The other controller belongs to a different graph and is stepped by hand here. Lines written
    // during that step are cleared, so the final comparison covers the private graph's frame
    // alone.
    Frame(*other, 0.1);
    TheJournal().calls.clear();
    // The private graph's frame: its controller enters Idle, then the first pass tells both.
    m_Animator->GetPrivateGraph().Resolve()->Evaluate(0.1, 0, 0);
    EXPECT_EQ((std::vector<std::string>{"First:Enter", "Second:Enter"}), Calls());
    // Unbinds the output while the Animator still exists, before TearDown destroys the hero.
    output->SetTarget(nullptr);
}
} // namespace
