// The animator-driven dummy on an Animator that runs the logic controller of its sample scene, with a relay on
// every state: the fake jump's timing held and let go, one jump at a time, the axis and walk key reaching the
// Animator's states, and each entered state played on the skeleton through the relay and the handle; the
// platformer sample's Animator, whose states carry the platformer controller's names, plays its default state
// through its relay.

#include "game/util/samples/AnimationStates.h"
#include "game/util/samples/AnimatorDrivenDummy.h"
#include "game/util/samples/Tests/SampleSceneSupport.h"

#include "Modules/Animation/Animator.h"
#include "Modules/Animation/AnimatorController.h"
#include "Platform/Kits/Skeleton/AnimationState.h"
#include "Platform/Kits/Skeleton/Skeleton.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "ScriptAPI/Animation/Animator.h"
#include "Tools/build-player-data/AnimatorDummySampleSceneSource.h"
#include "Tools/build-player-data/SkeletonCharacterScenesSource.h"
#include "game/util/samples/Platformer.h"

#include <string>
#include <utility>

namespace
{
using namespace samplestest;
using namespace Game::Samples;
using ZorvaEngine::KeyCode;

class AnimatorDummyTest : public SampleSceneTest
{
protected:
    // A binary fraction: 0.75 s is a whole number of frames.
    static constexpr double kFrame = 1.0 / 32;

    void SetUp() override
    {
        SampleSceneTest::SetUp();
        InputAxis axis("Horizontal");
        axis.type = InputAxis::kJoystickAxis;
        axis.axis = 5;
        axis.dead = 0;
        axis.sensitivity = 1;
        m_Input->GetAxes().push_back(axis);
    }
    void TearDown() override
    {
        Remove();
        SampleSceneTest::TearDown();
    }
    // The dummy goes with its Animator's graph, whose copies of the relays the director destroys.
    void Remove()
    {
        if (!Tarvik::IsNullOrDestroyed(m_Hero))
            ZorvaEngine::Object::DestroyImmediate(m_Hero->get_gameObject());
        GetDirectorManager().ProcessCommands();
    }
    void AnimatorRows() override
    {
        DirectorManager& director = GetDirectorManager();
        director.SampleTime();
        director.EvaluatePhase(3);
        director.EvaluatePhase(4);
        director.ProcessCommands();
    }
    // The scene's logic controller, a relay on each state, on an Animator beside a hero whose handle plays
    // Idle, Walk, Run, Rise and Fall as idle, turn, run, jump and hit.
    AnimatorDrivenDummy* Dummy()
    {
        m_Hero = HeroObject("Dummy");
        ZorvaEngine::GameObject* go = m_Hero->get_gameObject();
        auto* handle = go->AddComponent<AnimationStateHandle>();
        handle->skeletonAnimation = m_Hero;
        const std::pair<const char*, const char*> table[] = {
            {"Idle", "idle"}, {"Walk", "turn"}, {"Run", "run"}, {"Rise", "jump"}, {"Fall", "hit"}};
        for (const auto& [state, animation] : table)
        {
            auto* entry = Tarvik::New<StateAnimationEntry>();
            entry->stateName = S(state);
            entry->animation = Animation(animation);
            handle->statesAndAnimations->Add(entry);
        }
        auto* animator = go->AddComponent<ZorvaEngine::Animator>();
        auto& native = *static_cast<::Animator*>(animator->GetCachedPtr());
        native.SetRuntimeAnimatorController(LogicController(animator_dummy_sample_scene::DummyControllerDescription()));
        native.Prepare();
        auto* dummy = go->AddComponent<AnimatorDrivenDummy>();
        dummy->logicAnimator = animator;
        dummy->animationHandle = handle;
        return dummy;
    }
    AnimatorController* LogicController(const controllerwriter::ControllerDescription& description)
    {
        AnimatorController* controller = CreateObjectFromCode<AnimatorController>();
        Keep(controller);
        AnimatorController::TOSMap names;
        controller->SetControllerData(
            controllerwriter::WriteControllerConstant(description, controller->GetAllocatorForBuilding(), names), 0,
            RuntimeAnimatorController::AnimationClipVector(kMemAnimation), names);
        dynamic_array<PPtr<MonoBehaviour>> relays(kMemAnimation);
        StateMachineBehaviourVectorDescription ranges;
        const controllerwriter::LayerDescription& layer = description.layers[0];
        for (const controllerwriter::StateDescription& state : layer.states)
        {
            auto* relay = ZorvaEngine::ScriptableObject::CreateInstance<AnimationStateRelay>();
            Keep(relay);
            std::pair<StateKey, StateRange> range;
            range.first.m_StateID = controllerwriter::HashName(layer.name + "." + state.name);
            range.first.m_LayerIndex = 0;
            range.second.m_StartIndex = uint32_t(relays.size());
            range.second.m_Count = 1;
            ranges.m_StateMachineBehaviourRanges.push_back(range);
            ranges.m_StateMachineBehaviourIndices.push_back(uint32_t(relays.size()));
            relays.push_back(PPtr<MonoBehaviour>(static_cast<MonoBehaviour*>(relay->GetCachedPtr())));
        }
        controller->SetStateMachineBehaviours(relays, ranges);
        controller->AwakeFromLoad(kDefaultAwakeFromLoad);
        return controller;
    }
    void Stick(float x) { m_Input->SetJoystickAxis(1, 5, x); }
    void Step(int count = 1) { Frames(count, kFrame); }
    std::string Playing() const
    {
        TrackEntry* e = m_Hero->get_AnimationState()->GetCurrent(0);
        return e == nullptr ? "" : std::string(Tarvik::Utf8Text(e->get_Animation()->get_Name()).View());
    }
    // The frames it takes the dummy's vertical speed to leave `speedY`, in seconds.
    double Lasting(AnimatorDrivenDummy* d, float speedY)
    {
        int frames = 0;
        while (d->speed.y == speedY && frames < 200)
        {
            Step();
            ++frames;
        }
        return frames * kFrame;
    }

    SkeletonAnimation* m_Hero = nullptr;
};

// Held throughout, the rise ends after 0.75 s and the fall lasts as long (each plus at most a frame); let go
// early, the fall lasts as long as the rise and the frame it was let go in. A press in the air starts nothing.
TEST_F(AnimatorDummyTest, TheFakeJumpFallsAsLongAsItRose)
{
    const struct
    {
        int heldFrames;
        double rise, fall;
    } cases[] = {{60, 0.75, 0.75}, {9, 9 * kFrame, 10 * kFrame}};
    for (const auto& c : cases)
    {
        AnimatorDrivenDummy* d = Dummy();
        Step();
        ASSERT_TRUE(d->isGrounded) << "grounded from its start";
        Key(KeyCode::Space, true);
        Step();
        ASSERT_EQ(AnimatorDrivenDummy::kJumpSpeed, d->speed.y);
        EXPECT_FALSE(d->isGrounded);
        // The jump started in the frame space went down in; space is let go after `heldFrames` frames.
        int frames = 1;
        for (; d->speed.y == AnimatorDrivenDummy::kJumpSpeed && frames < 200; ++frames)
        {
            Key(KeyCode::Space, frames < c.heldFrames);
            Step();
        }
        const double rise = (frames - 1) * kFrame;
        EXPECT_GE(rise, c.rise - 1e-6) << "held " << c.heldFrames << " frames";
        EXPECT_LE(rise, c.rise + kFrame + 1e-6) << "held " << c.heldFrames << " frames";
        Key(KeyCode::Space, false);
        Step();
        // Pressed while falling.
        Key(KeyCode::Space, true);
        const double fall = kFrame + Lasting(d, -AnimatorDrivenDummy::kJumpSpeed);
        EXPECT_GE(fall, c.fall - 1e-6) << "held " << c.heldFrames << " frames";
        EXPECT_LE(fall, c.fall + kFrame + 1e-6) << "held " << c.heldFrames << " frames";
        EXPECT_EQ(0, d->speed.y);
        EXPECT_TRUE(d->isGrounded);
        Key(KeyCode::Space, false);
        Step();
        EXPECT_EQ(0, d->speed.y) << "space went down in the air";
        Remove();
    }
}

// The Animator's states follow the parameters the dummy sets, and each one entered plays through its relay: it
// stands idle, runs at full axis, walks with left shift (0.4 of it), rises on a jump, falls and stands again.
TEST_F(AnimatorDummyTest, TheAnimatorsStatesPlayOnTheSkeletonThroughTheRelays)
{
    AnimatorDrivenDummy* d = Dummy();
    Step(2);
    EXPECT_EQ("idle", Playing());
    Stick(-1);
    Step(2);
    EXPECT_EQ("run", Playing());
    EXPECT_EQ(-1, d->speed.x);
    EXPECT_LT(m_Hero->get_Skeleton()->scaleX, 0) << "facing the axis";
    Key(KeyCode::LeftShift, true);
    Step(2);
    EXPECT_FLOAT_EQ(-0.4f, d->speed.x);
    EXPECT_EQ("turn", Playing()) << "walking";
    Key(KeyCode::LeftShift, false);
    Stick(0);
    Step(2);
    EXPECT_EQ("idle", Playing());
    Key(KeyCode::Space, true);
    Step(2);
    EXPECT_EQ("jump", Playing()) << "rising";
    Key(KeyCode::Space, false);
    Step(2);
    EXPECT_EQ(-AnimatorDrivenDummy::kJumpSpeed, d->speed.y);
    EXPECT_EQ("hit", Playing()) << "falling";
    Step(10);
    EXPECT_TRUE(d->isGrounded);
    EXPECT_EQ("idle", Playing()) << "landed";
    EXPECT_LT(m_Hero->get_Skeleton()->scaleX, 0) << "no input keeps the facing";
}

// The platformer's states are the controller's own state names; entering the default one at start-up plays its
// animation through the relay with nothing else asking.
TEST_F(AnimatorDummyTest, ThePlatformersAnimatorPlaysItsDefaultStateThroughItsRelay)
{
    const controllerwriter::ControllerDescription description = platformer_sample_scene::PlatformerStatesDescription();
    ASSERT_EQ(1u, description.layers.size());
    std::vector<std::string> names, expected;
    for (const controllerwriter::StateDescription& state : description.layers[0].states)
        names.push_back(state.name);
    for (int32_t state = int32_t(CharacterState::Idle); state <= int32_t(CharacterState::Attack); ++state)
        expected.push_back(StateName(CharacterState(state)));
    EXPECT_EQ(expected, names);

    m_Hero = HeroObject("Platformer");
    ZorvaEngine::GameObject* go = m_Hero->get_gameObject();
    auto* handle = go->AddComponent<AnimationStateHandle>();
    handle->skeletonAnimation = m_Hero;
    auto* entry = Tarvik::New<StateAnimationEntry>();
    entry->stateName = S("Idle");
    entry->animation = Animation("hit");
    handle->statesAndAnimations->Add(entry);
    auto* animator = go->AddComponent<ZorvaEngine::Animator>();
    auto& native = *static_cast<::Animator*>(animator->GetCachedPtr());
    ASSERT_NE("hit", Playing());
    native.SetRuntimeAnimatorController(LogicController(description));
    native.Prepare();
    Step(2);
    EXPECT_EQ("hit", Playing()) << "Idle's animation, through the relay";
}
} // namespace

