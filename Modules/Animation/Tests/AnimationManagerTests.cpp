// The legacy animation's frame: clip events swept past in each wrap mode and a handler that moves the time,
// the manager's walk over components that leave it, the fixed list, renderer culling, and the state
// network provider's records.

#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationManager.h"
#include "Modules/Animation/AnimationState.h"
#include "Modules/Animation/Tests/LegacyAnimationTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IAnimationStateNetworkProvider.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopSystems.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Export/Animation/AnimationBindings.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/EngineTestHarness.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace legacyanimationtest
{
constexpr const char* kTestImage = "LegacyAnimationTests.dll";

// Written by the Listener handlers in call order. Each case clears it after Play and before its
// first update, so it holds just what the updates fired.
std::string& Journal()
{
    static std::string journal;
    return journal;
}
// The state whose time the "Rewind" handler sets.
AnimationState*& RewoundState()
{
    // The handlers use this pointer without a null check, so a test has to set it before an update
    // can reach one of their events.
    static AnimationState* state = nullptr;
    return state;
}
// The time the "Hold", "Pause" and "Turn" handlers set: the time the update began at.
double& HeldTime()
{
    static double time = 0.0;
    return time;
}

// Its handlers run in the middle of UpdateAnimation, and all but OnMark change the very state
// being updated. That is how the tests probe what an update does when time, speed or direction
// shifts under it.
class Listener : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(Listener, ZorvaEngine::MonoBehaviour)
public:
    void OnMark(float time)
    {
        char text[32];
        // Two decimals hide the float's rounding, so an event at 0.9f reads "mark 0.90;".
        std::snprintf(text, sizeof(text), "mark %.2f;", time);
        Journal() += text;
    }
    void Rewind()
    {
        Journal() += "rewind;";
        // Earlier than the event that calls it, at 0.2, and different from the time the update
        // began at, so this counts as a real move of the time.
        RewoundState()->SetTime(0.05);
    }
    void Hold()
    {
        Journal() += "hold;";
        RewoundState()->SetTime(HeldTime());
    }
    void Pause()
    {
        Journal() += "pause;";
        // The speed is already 0 when the time is set, so the next update has nothing to add.
        RewoundState()->SetSpeed(0.0f);
        RewoundState()->SetTime(HeldTime());
    }
    void Turn()
    {
        Journal() += "turn;";
        // Reverses play before setting the time, which separates this case from Hold: the same
        // time is set, but the direction differs.
        RewoundState()->SetSpeed(-1.0f);
        RewoundState()->SetTime(HeldTime());
    }
};
} // namespace legacyanimationtest

TARVIK_REGISTER(legacyanimationtest::Listener, legacyanimationtest::kTestImage, "Tests", "Listener")
{
    r.Method("OnMark", &legacyanimationtest::Listener::OnMark);
    r.Method("Rewind", &legacyanimationtest::Listener::Rewind);
    r.Method("Hold", &legacyanimationtest::Listener::Hold);
    r.Method("Pause", &legacyanimationtest::Listener::Pause);
    r.Method("Turn", &legacyanimationtest::Listener::Turn);
}

namespace
{
// Builds small legacy animations on top of the base fixture, each a "Window" root with a moving
// "Panel". Scripts are optional: a test that needs handlers or wrappers calls OpenScripts first.
class LegacyAnimationFrameTest : public legacyanimationsupport::LegacyAnimationFixture
{
protected:
    void TearDown() override
    {
        for (GameObject* go : m_Objects)
            DestroyGameObject(*go);
        // Emptied so that no pointer to a destroyed object is left for the base class's TearDown.
        m_Objects.clear();
        for (InstanceID script : m_ScriptAssets)
            DestroyObjectByInstanceID(script, false);
        // Still null in tests that never opened scripts, and resetting it then does nothing.
        m_Scripts.reset();
        LegacyAnimationFixture::TearDown();
    }
    // A legacy clip of `length` seconds moving "Panel" along x from 0 to `length`.
    AnimationClip* MoveClip(const char* name, float length, int32_t wrapMode)
    {
        AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
        m_Clips.push_back(clip);
        clip->SetName(name);
        clip->SetLegacy(true);
        clip->SetWrapMode(wrapMode);
        AnimationCurveVec3 curve;
        for (float at : {0.0f, length})
        {
            // Value equals time and both slopes are 1, so the curve is a straight line and the
            // panel's x can be read as the clip time: 0.5 seconds gives x 0.5.
            KeyframeVec3 key(at, Vector3f(at, 0, 0));
            key.inSlope = key.outSlope = Vector3f(1, 0, 0);
            curve.AddKey(key);
        }
        clip->AddPositionCurve(curve, "Panel");
        return clip;
    }
    // Runs the clip's load step. The tests call it once all curves and events are in and before
    // the clip is given to a player.
    static void Loaded(AnimationClip& clip) { clip.AwakeFromLoad(kDefaultAwakeFromLoad); }
    // An active root "Window" with a child "Panel", the clip attached, made the default and played.
    Animation& Player(AnimationClip& clip, bool physics = false, int32_t culling = Animation::kCullingAlwaysAnimate)
    {
        GameObject& root = NewGameObject("Window");
        GameObject& panel = NewGameObject("Panel");
        SetParent(panel, &root);
        m_Objects.push_back(&root);
        Animation& animation = AddComponent<Animation>(root);
        animation.SetAnimatePhysics(physics);
        animation.SetCullingType(culling);
        animation.AddClip(&clip);
        animation.SetClip(&clip);
        // The clip is the default by now, but time does not run until the caller uses Play.
        return animation;
    }
    // Looks the child up by path and dereferences the result, so it works for animations built by
    // Player.
    static Transform& Panel(Animation& animation)
    {
        return *Transform::FindRelativeTransformWithPath(*animation.GetGameObject().GetTransformPtr(), "Panel", false);
    }
    // Compares by address. The walk ends at a null node as well as at the list's end, so an empty
    // list gives false.
    static bool Listed(IntrusiveList<Animation>& list, Animation& animation)
    {
        for (IntrusiveListNode<Animation>* node = list.front(); node != nullptr && node != list.end();
             node = node->GetNext())
            if (node->GetData() == &animation)
                return true;
        return false;
    }
    void OpenScripts()
    {
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Legacy Animation Tests Domain",
            std::initializer_list<const char*>{ZorvaEngine::kAnimationModuleImage, legacyanimationtest::kTestImage});
    }
    void AddListener(GameObject& go)
    {
        ScriptingClassPtr klass = ScriptingClassLookup(legacyanimationtest::kTestImage, "Tests", "Listener");
        // The event tests add a listener for each case of their tables. The first call makes the
        // script asset and later ones find it, so it is recorded once.
        if (FindScriptByClass(klass) == nullptr)
            if (MonoScript* script = CreateMonoScriptForClass(klass))
                m_ScriptAssets.push_back(script->GetInstanceID());
        core::string error;
        EXPECT_NE(nullptr, ::AddComponent(go, TypeOf<::MonoBehaviour>(), klass, &error)) << error.c_str();
    }
    static AnimationEvent Event(float time, const char* function)
    {
        AnimationEvent event;
        event.time = time;
        event.functionName = function;
        // The event carries its own time as the argument, so what OnMark writes names the event
        // that fired.
        event.floatParameter = time;
        return event;
    }

    std::vector<InstanceID> m_ScriptAssets;
    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
};

TEST_F(LegacyAnimationFrameTest, EventsFireAsTheTimeSweepsPastThemInEveryWrapMode)
{
    OpenScripts();
    struct Case
    {
        const char* name;
        int32_t wrapMode;
        std::vector<AnimationEvent> events;
        std::vector<double> updates;
        const char* heard;
    };
    // The first sweep ends right on 0.5, which fires once and not again from 0.5 to 0.7. The loop
    // goes from 0.8 past 0.9, wraps to 0.2 and passes 0.1 a second time. The ping-pong passes 0.9,
    // fires 1.0 once at the turn and meets 0.9 again on its way back to 0.8. In the last case the
    // event at 0.3 lies inside the sweep but stays silent, because the handler at 0.2 moved the
    // time.
    const Case cases[] = {
        {"at the sweep's end", AnimationState::kWrapOnce, {Event(0.5f, "OnMark")}, {0.5, 0.7}, "mark 0.50;"},
        {"over a loop's end",
         AnimationState::kWrapLoop,
         {Event(0.1f, "OnMark"), Event(0.9f, "OnMark")},
         {0.8, 1.2},
         "mark 0.10;mark 0.90;mark 0.10;"},
        {"over a ping-pong turn",
         AnimationState::kWrapPingPong,
         {Event(0.9f, "OnMark"), Event(1.0f, "OnMark")},
         {0.8, 1.2},
         "mark 0.90;mark 1.00;mark 0.90;"},
        {"a handler moving the time",
         AnimationState::kWrapOnce,
         {Event(0.2f, "Rewind"), Event(0.3f, "OnMark")},
         {0.5},
         "rewind;"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets a new clip and a new object, so no state or event carries over although
        // the name stays the same.
        AnimationClip* clip = MoveClip("Move", 1.0f, c.wrapMode);
        for (const AnimationEvent& event : c.events)
            clip->AddEvent(event);
        Loaded(*clip);
        Animation& animation = Player(*clip);
        AddListener(animation.GetGameObject());
        ASSERT_TRUE(animation.Play("Move", 0));
        legacyanimationtest::RewoundState() = animation.GetState("Move");
        legacyanimationtest::Journal().clear();
        // The updates are absolute times after the start, not steps: 0.8 followed by 1.2 advances
        // the state by 0.4.
        for (double at : c.updates)
            animation.UpdateAnimation(m_Start + at);
        EXPECT_EQ(c.heard, legacyanimationtest::Journal());
    }
    // Looks at the state left by the last case of the table, so the "Rewind" case has to stay
    // last.
    EXPECT_DOUBLE_EQ(0.05, legacyanimationtest::RewoundState()->GetTime()) << "the handler's time stands";
}

// A handler that sets the time the state already had leaves it on its event: the events before do not fire
// again and the later ones fire in the next updates. One that turns the play direction keeps its time.
TEST_F(LegacyAnimationFrameTest, AHandlerKeepingTheWrappedTimeAndDirectionLeavesTheStateOnItsEvent)
{
    OpenScripts();
    struct Case
    {
        const char* name;
        const char* handler;
        // The state's time when played, and the time the handler sets.
        double held;
        std::vector<double> updates;
        const char* heard;
        double time;
    };
    // First case: 0.1 plus 0.5 sweeps past 0.25, where Hold leaves the state; the next 0.3 brings
    // it to 0.55, past the mark at 0.5. Second: 0.9 plus 0.7 meets the event in the second pass,
    // at 1.25, and then goes on to 1.55. Pausing stays at 0.25 since nothing is added at speed 0.
    // Turning keeps the 0.1 that the handler set.
    const Case cases[] = {
        {"kept in the first pass", "Hold", 0.1, {0.5, 0.8}, "hold;mark 0.50;", 0.55},
        {"kept after a loop's end", "Hold", 0.9, {0.7, 1.0}, "hold;mark 0.50;", 1.55},
        {"kept while pausing", "Pause", 0.1, {0.5, 0.8}, "pause;", 0.25},
        {"turned", "Turn", 0.1, {0.5}, "turn;", 0.1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AnimationClip* clip = MoveClip("Move", 1.0f, AnimationState::kWrapLoop);
        clip->AddEvent(Event(0.25f, c.handler));
        clip->AddEvent(Event(0.5f, "OnMark"));
        Loaded(*clip);
        Animation& animation = Player(*clip);
        AddListener(animation.GetGameObject());
        ASSERT_TRUE(animation.Play("Move", 0));
        AnimationState* state = animation.GetState("Move");
        state->SetTime(c.held);
        legacyanimationtest::RewoundState() = state;
        // The same value as the state's time before the update, so to the update the handler's
        // SetTime looks like no move at all.
        legacyanimationtest::HeldTime() = c.held;
        legacyanimationtest::Journal().clear();
        for (double at : c.updates)
            animation.UpdateAnimation(m_Start + at);
        EXPECT_EQ(c.heard, legacyanimationtest::Journal());
        // Compared with a tolerance, because the event times are floats while the state's time is
        // a double.
        EXPECT_NEAR(c.time, state->GetTime(), 1e-5);
    }
}

TEST_F(LegacyAnimationFrameTest, TheWalkSurvivesAComponentThatSwitchesItselfOffAndSkipsThePhysicsList)
{
    AnimationManager& manager = *GetAnimationManagerPtr();
    AnimationClip* move = MoveClip("Move", 1.0f, AnimationState::kWrapLoop);
    Loaded(*move);
    AnimationClip* off = MoveClip("Off", 1.0f, AnimationState::kWrapLoop);
    AnimationCurve inactive;
    inactive.AddKey(Keyframe(0.0f, 0.0f));
    inactive.AddKey(Keyframe(1.0f, 0.0f));
    // The empty path targets the animated object itself. Both keys are 0, so the first sample
    // switches "Window" off while the manager is still walking its list.
    off->AddFloatCurve(inactive, "", TypeOf<GameObject>(), "m_IsActive");
    Loaded(*off);
    Animation& first = Player(*move);
    // Sits between two ordinary players, so the walk has to get past a node that removes itself
    // before it can reach the last one.
    Animation& quitter = Player(*off);
    Animation& last = Player(*move);
    Animation& physics = Player(*move, true);
    for (Animation* animation : {&first, &quitter, &last, &physics})
    {
        ASSERT_TRUE(animation->Play(animation->GetClip()->GetName(), 0));
        // A position the clip never produces, since its x runs from 0 to 1. A panel still at 9
        // afterwards was not sampled.
        Panel(*animation).SetLocalPosition(Vector3f(9, 9, 9));
    }
    EXPECT_TRUE(Listed(manager.GetFixedList(), physics));
    EXPECT_FALSE(Listed(manager.GetFrameList(), physics));

    // Runs the update through the player loop's own entry, so the system's registration is covered
    // as well.
    GetPlayerLoopCallbacks().systems[kPlayerLoop_PreLateUpdate_LegacyAnimationUpdate]();
    EXPECT_FALSE(quitter.GetGameObject().IsActive());
    EXPECT_FALSE(Listed(manager.GetFrameList(), quitter));
    EXPECT_EQ(0.0f, Panel(first).GetLocalPosition().x);
    EXPECT_EQ(0.0f, Panel(last).GetLocalPosition().x) << "updated after the component that left";
    EXPECT_TRUE(Listed(manager.GetFrameList(), first));
    EXPECT_TRUE(Listed(manager.GetFrameList(), last));
    EXPECT_EQ(9.0f, Panel(physics).GetLocalPosition().x) << "not in the frame update";

}

// The time source is a plain function pointer and cannot carry state, so the clock's value lives
// at file scope.
double s_LegacyClock = 0.0;
double LegacyClock()
{
    return s_LegacyClock;
}

TEST_F(LegacyAnimationFrameTest, APhysicsAnimationAdvancesOncePerFixedStep)
{
    s_LegacyClock = 0.0;
    TimeManager::SetRealTimeSource(&LegacyClock);
    // Kept so that the engine's own time manager can be put back at the end; the test runs on a
    // fresh one with a known step.
    Object* savedTime = GetManagerPtrFromContext(ManagerContext::kTimeManager);
    TimeManager* time = CreateObjectFromCode<TimeManager>(kDefaultAwakeFromLoad);
    time->SetFixedDeltaTime(0.02f);
    time->ResetTime(true);
    SetManagerInSlot(ManagerContext::kTimeManager, time);
    // The start-up frames take the time manager's first steps.
    for (int frame = 0; frame < 2; ++frame)
    {
        s_LegacyClock += 0.02;
        time->Update();
        // Uses up the fixed steps of the start-up frames, so that the counted loop further down
        // sees just those of the 0.1 second jump.
        while (time->StepFixedTime())
        {
        }
    }
    // Ten seconds long, so the state does not wrap during the test and the panel's x stays equal
    // to the state's time.
    AnimationClip* move = MoveClip("Move", 10.0f, AnimationState::kWrapLoop);
    Loaded(*move);
    Animation& physics = Player(*move, true);
    ASSERT_TRUE(physics.Play("Move", 0));
    const double start = physics.GetState("Move")->GetTime();

    // A jump of 0.1 at a step of 0.02 makes about five fixed steps. The check below asks for at
    // least four, which leaves room for a step that falls on the edge.
    s_LegacyClock += 0.1;
    time->Update();
    int steps = 0;
    double lastTime = start;
    while (time->StepFixedTime())
    {
        ++steps;
        GetPlayerLoopCallbacks().systems[kPlayerLoop_FixedUpdate_LegacyFixedAnimationUpdate]();
        // Each step advances by the fixed 0.02 and not by the frame's 0.1, whatever the number of
        // steps in the frame.
        EXPECT_NEAR(0.02, physics.GetState("Move")->GetTime() - lastTime, 1e-6) << "step " << steps;
        lastTime = physics.GetState("Move")->GetTime();
    }
    EXPECT_GE(steps, 4);
    GetPlayerLoopCallbacks().systems[kPlayerLoop_PreLateUpdate_LegacyAnimationUpdate]();
    EXPECT_EQ(lastTime, physics.GetState("Move")->GetTime()) << "the frame update leaves it";
    EXPECT_NEAR(lastTime, Panel(physics).GetLocalPosition().x, 1e-4);

    // The old manager goes back into its slot before the test's own is destroyed, so the slot
    // never points at a dead object.
    SetManagerInSlot(ManagerContext::kTimeManager, savedTime);
    DestroyObjectHighLevel(time);
    TimeManager::SetRealTimeSource(nullptr);
}

TEST_F(LegacyAnimationFrameTest, ACulledComponentRestsUntilARendererBelowBecomesVisible)
{
    AnimationClip* move = MoveClip("Move", 1.0f, AnimationState::kWrapLoop);
    Loaded(*move);
    Animation& animation = Player(*move, false, Animation::kCullingBasedOnRenderers);
    MeshRenderer& renderer = AddComponent<MeshRenderer>(Panel(animation).GetGameObject());
    // Player set this type before the panel had a renderer. It is set again now that there is one
    // for the component to depend on.
    animation.SetCullingType(Animation::kCullingBasedOnRenderers);
    ASSERT_TRUE(animation.Play("Move", 0));
    Panel(animation).SetLocalPosition(Vector3f(9, 9, 9));
    AnimationManager& manager = *GetAnimationManagerPtr();
    EXPECT_FALSE(animation.IsVisible());
    // The state is playing, yet the component is out of the frame list: culling takes it off the
    // manager's walk altogether.
    EXPECT_FALSE(Listed(manager.GetFrameList(), animation));
    GetPlayerLoopCallbacks().systems[kPlayerLoop_PreLateUpdate_LegacyAnimationUpdate]();
    EXPECT_EQ(9.0f, Panel(animation).GetLocalPosition().x) << "nothing advances while culled";

    renderer.BecameVisible();
    EXPECT_TRUE(animation.IsVisible());
    EXPECT_TRUE(Listed(manager.GetFrameList(), animation));
    // No player loop system has run since the renderer became visible, so the jump from 9 to 0 was
    // made by BecameVisible itself.
    EXPECT_EQ(0.0f, Panel(animation).GetLocalPosition().x) << "caught up at once";
    renderer.BecameInvisible();
    EXPECT_FALSE(Listed(manager.GetFrameList(), animation));
}

TEST_F(LegacyAnimationFrameTest, StateRecordsReadBackUnchangedAndLeaveTheReservedBytes)
{
    IAnimationStateNetworkProvider* provider = GetIAnimationStateNetworkProvider();
    ASSERT_NE(nullptr, provider);
    AnimationClip* walk = MoveClip("Walk", 2.0f, AnimationState::kWrapLoop);
    AnimationClip* run = MoveClip("Run", 1.0f, AnimationState::kWrapOnce);
    Loaded(*walk);
    Loaded(*run);
    Animation& animation = Player(*walk);
    animation.AddClip(run);
    ASSERT_EQ(2, provider->GetStateCount(animation));
    animation.Play("Walk", 0);
    animation.GetState("Walk")->SetTime(1.25);
    // Run is given a weight but never played, so its record has to keep a weight for a disabled
    // state.
    animation.GetState("Run")->SetWeight(0.4f);

    const int32_t size = IAnimationStateNetworkProvider::kStateRecordSize;
    // Room for one record more than there are states, filled with a marker byte so that any byte
    // GetStates leaves alone can be recognised.
    std::vector<uint8_t> records(size_t(3 * size), 0xAB);
    // A count past the states handles the states there are.
    provider->GetStates(animation, records.data(), 3);
    EXPECT_EQ(0xAB, records[size_t(2 * size)]) << "no third record";
    const AnimationState& first = *animation.GetStateAtIndex(0);
    // Byte 0 holds the enabled flag as 1 or 0, byte 1 is left as it was, and the weight is a float
    // from byte 4 on.
    EXPECT_EQ(first.IsEnabled() ? 1 : 0, records[0]);
    EXPECT_EQ(0xAB, records[1]);
    float weight = 0;
    std::memcpy(&weight, &records[4], sizeof(float));
    EXPECT_EQ(first.GetWeight(), weight);

    const std::vector<uint8_t> before = records;
    // The third record is still all marker bytes, so this also shows that SetStates stops at the
    // last state.
    provider->SetStates(animation, records.data(), 3);
    provider->GetStates(animation, records.data(), 3);
    // Compares the whole buffer, so the reserved bytes and the unused record have to survive the
    // round trip too.
    EXPECT_EQ(before, records);
    EXPECT_TRUE(animation.GetState("Walk")->IsEnabled());
    EXPECT_DOUBLE_EQ(1.25, animation.GetState("Walk")->GetTime());
    EXPECT_FLOAT_EQ(0.4f, animation.GetState("Run")->GetWeight());
    EXPECT_FALSE(animation.GetState("Run")->IsEnabled());
}

TEST_F(LegacyAnimationFrameTest, TheInternalCallsCountStatesAndClipsPlayByNameAndRefuseAStateOutOfBounds)
{
    OpenScripts();
    AnimationClip* walk = MoveClip("Walk", 1.0f, AnimationState::kWrapLoop);
    Loaded(*walk);
    Animation& animation = Player(*walk);
    // Adds an entry without a clip, which makes the clip count 2 while the state count stays 1.
    animation.AddClip(nullptr);
    ScriptingObjectPtr self = GetOrCreateScriptingWrapper(&animation);
    EXPECT_EQ(1, Animation_CUSTOM_GetStateCount(self));
    EXPECT_EQ(2, Animation_CUSTOM_GetClipCount(self)) << "an empty entry is a clip without a state";
    EXPECT_TRUE(Animation_CUSTOM_Play(self, reinterpret_cast<ScriptingStringPtr>(Tarvik::String::New("Walk")), 0));
    EXPECT_TRUE(animation.GetState("Walk")->IsEnabled());
    EXPECT_NE(nullptr, Animation_CUSTOM_GetStateAtIndex(self, 0));
    // Returns the message of the script exception that the call raises. An empty result means that
    // nothing was thrown or that the exception had no message.
    const auto raised = [](const std::function<void()>& call) -> std::string
    {
        try
        {
            call();
        }
        catch (const Tarvik::ThrownException& thrown)
        {
            Tarvik::String* message = thrown.Get()->GetMessage();
            return message != nullptr ? message->ToUtf8() : "";
        }
        return "";
    };
    // One index on each side of the valid range: with a single state, 1 is already past the end,
    // even though there are two clip entries.
    for (int32_t index : {-1, 1})
        EXPECT_EQ("Animation State out of bounds!", raised([&] { Animation_CUSTOM_GetStateAtIndex(self, index); }))
            << index;
}
} // namespace
