// The Animator's two passes over a frame: the root written by the first, the rest of the hierarchy by the
// second; culling deciding which run; built-in root motion and the receiver that takes it over; the unscaled
// update mode under a stopped clock; a later output seeing what the earlier ones accumulated; the skeleton pose
// of an Animator without its hierarchy placing the exposed transforms. And its
// parameters, set in every controller playable it reaches, with their combined codes and the queries' fallbacks.

#include "Modules/Animation/Animator.h"
#include "Modules/Animation/AnimatorJobs.h"
#include "Modules/Animation/Avatar.h"
#include "Modules/Animation/AvatarBuilder.h"
#include "Modules/Animation/Director/AnimationPlayableOutput.h"
#include "Modules/Animation/Director/Tests/AnimatorControllerPlayableTestSupport.h"
#include "Modules/Animation/kestrane/ValueArray.h"
#include "Modules/Animation/kestrane/avatar/AvatarEvaluation.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ModuleMessages.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopSystems.h"
#include "Runtime/Interfaces/RootMotionData.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataWriters/HumanoidRigObjects.h"
#include "artifacts/iOS/codegenerator/AnimationScriptingClasses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Hears the built-in root motion; takes the move over when told to.
class RootMotionWitness : public Component
{
    ZORVA_DECLARE_OBJECT(RootMotionWitness, Component)
public:
    RootMotionWitness(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    // The callback is registered for the class, not for one object, so OnMove is static and finds
    // its component in the receiver argument.
    static void InitializeClass()
    {
        MessageHandler::Get().SetClassMessageCallback(TypeOf<RootMotionWitness>(), kAnimatorMoveBuiltin, &OnMove,
                                                      &NonObjectTypes::RootMotionData);
    }
    static void OnMove(Object* receiver, int, MessageData& data)
    {
        // The cast is unchecked and relies on the registration above, which ties this callback to
        // RootMotionWitness alone.
        RootMotionWitness& self = *static_cast<RootMotionWitness*>(receiver);
        RootMotionData& motion = *data.GetData<RootMotionData*>();
        // The delta is noted before the decision below, so a test can compare it with the root's
        // movement whether or not the move is taken over.
        self.heard.push_back(motion.deltaPosition);
        if (self.takeOver)
            motion.handled = 1;
    }

    std::vector<Vector3f> heard;
    bool takeOver = false;
};
ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(RootMotionWitness, 922590, kTypeNoFlags, &RootMotionWitness::InitializeClass,
                                      nullptr, nullptr)
ZORVA_REGISTER_TEST_CLASS(RootMotionWitness)

namespace
{
namespace animatorupdatetest
{
using controllerplayabletest::ClipMotion;
using controllerplayabletest::StateOf;

// Writes nothing; notes the root position of the previous result it is given, NaN for none.
class PreviousResultWitness final : public AnimationPlayable
{
public:
    // Must be set to the root position's index before a pass that has a previous result: Note uses
    // it unchecked, and -1 lies outside the array.
    int32_t slot = -1;
    // Gets one entry per pass, in call order, so its size also tells how often the playable was
    // evaluated.
    std::vector<float> previousRootX;

    int32_t ScriptClassPlace() const override { return AnimationScriptingClasses::kPlace_animationMixerPlayable; }
    // Both passes end in Note, so the witness records the same thing whichever of them a test
    // runs.
    void MotionPass(const EvalConstant&, const EvalInput& input, EvalOutput& output) override { Note(input, output); }
    void PosePass(const EvalConstant&, const EvalInput& input, EvalOutput& output) override { Note(input, output); }

private:
    void Note(const EvalInput& input, EvalOutput& output)
    {
        // The mask is the only part of the output touched here; the values behind it stay as they
        // were.
        kestrane::ValueArrayMaskClear(output.mask);
        // NaN compares unequal to everything, so a test expecting a position fails when no
        // previous result was handed over, where a 0 could pass for a real one.
        previousRootX.push_back(input.currentValues != nullptr ? input.currentValues->m_PositionValues[slot].x : NAN);
    }
};

// Seconds on the clock that RealTime reports. It moves only when a test adds to it, which makes
// the measured frame times exact.
double s_RealTime = 0.0;
// A plain function, because the time manager is handed its address; the time therefore has to live
// outside it.
double RealTime()
{
    return s_RealTime;
}

class AnimatorUpdateTest : public controllerplayabletest::ControllerPlayableTest
{
protected:
    void TearDown() override
    {
        if (m_Hero != kInstanceIDNone && Object::IDToPointer(m_Hero) != nullptr)
            DestroyObjectHighLevel(Object::IDToPointer(m_Hero));
        // Runs between the hero's destruction and the base teardown, so whatever the director had
        // queued up to then is processed while the fixture is still whole.
        GetDirectorManager().ProcessCommands();
        controllerplayabletest::ControllerPlayableTest::TearDown();
    }

    // "Hero" slides along x from 0 to 2 over a second while its child "Arm" rises from 0 to 4.
    Animator& NewSlidingHero(int32_t cullingMode)
    {
        AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
        clip->SetName("Slide");
        // The empty path addresses the animated object itself, "Arm" the child of that name. At t
        // seconds the root is at x = 2t and the arm at y = 4t, so 0.5 s gives 1 and 2.
        clip->AddPositionCurve(animationplayabletest::StraightVec3(1, Vector3f(0, 0, 0), Vector3f(2, 0, 0)), "");
        clip->AddPositionCurve(animationplayabletest::StraightVec3(1, Vector3f(0, 0, 0), Vector3f(0, 4, 0)), "Arm");
        AnimationClipSettings settings = clip->GetSettings();
        settings.stopTime = 1;
        settings.loopTime = false;
        clip->SetSettings(settings);
        // Also read back through m_Clips.back() by the parameter test, which builds further
        // controllers over this clip.
        m_Clips.push_back(clip);
        GameObject& hero = NewGameObject("Hero");
        // Recorded at once, so that TearDown finds the hero even when an assertion ends the test
        // early. Only one hero is tracked: a test that makes several destroys each and resets the
        // ID before the next.
        m_Hero = hero.GetInstanceID();
        GameObject& arm = NewGameObject("Arm");
        // The arm hangs below the hero before the controller is set, so the clip's "Arm" path has
        // a transform to bind to.
        SetParent(arm, &hero);
        Animator& animator = AddComponent<Animator>(hero);
        animator.SetCullingMode(cullingMode);
        // Looks at the hierarchy as it is now, without a renderer; a test that adds one later has
        // to call it again.
        animator.SetupCulling();
        animator.SetRuntimeAnimatorController(NewController({StateOf("Slide", ClipMotion(0))}, {}, {clip}));
        return animator;
    }
    // Takes the first child without a check, which holds because NewSlidingHero gives the hero
    // exactly one.
    static Transform& Arm(Animator& animator) { return *animator.GetGameObject().GetTransformPtr()->GetChild(0); }
    static Vector3f Root(Animator& animator) { return animator.GetGameObject().GetTransformPtr()->GetLocalPosition(); }
    // The private graph's own frame: prepare, then both passes over its output.
    static void Step(Animator& animator, double seconds) { animator.GetPrivateGraph().Resolve()->Evaluate(seconds, 0, 0); }

    // An ID and not a pointer, so that TearDown can ask whether the object still exists instead of
    // touching one that was destroyed.
    InstanceID m_Hero = kInstanceIDNone;
};

// First a whole graph step, then the same work by hand with the passes called one at a time, which
// makes visible what each of them writes.
TEST_F(AnimatorUpdateTest, AFrameWritesTheRootInThePassOneAndTheHierarchyInPassTwo)
{
    Animator& animator = NewSlidingHero(0);
    ASSERT_TRUE(animator.Prepare());
    ASSERT_NE(nullptr, animator.GetEvaluationResult()) << "the passes have a result to evaluate into";
    dynamic_array<PlayableOutput*> none;
    Animator::UpdatePass1(none);
    Animator::UpdatePass2(none);
    EXPECT_FLOAT_EQ(0.0f, Root(animator).x) << "an empty output list does nothing";

    // A whole step runs both passes: the root reaches 2 * 0.5 = 1 and the arm 4 * 0.5 = 2.
    Step(animator, 0.5);
    EXPECT_NEAR(1.0f, Root(animator).x, 1e-4f);
    EXPECT_NEAR(2.0f, Arm(animator).GetLocalPosition().y, 1e-4f);

    // The first pass alone: the root follows the clip, the arm waits for the pose pass.
    AnimatorControllerPlayable& own = *animator.GetOwnControllerPlayable();
    // Advances the controller to 0.75 s without running the output's passes, so both transforms
    // still show the pose of 0.5 s until the calls below.
    Frame(own, 0.25);
    dynamic_array<PlayableOutput*> outputs;
    outputs.push_back(animator.GetPrivateOutput().Resolve());
    Animator::UpdatePass1(outputs);
    // The root is at 2 * 0.75 = 1.5 while the arm keeps the 2 of the earlier step.
    EXPECT_NEAR(1.5f, Root(animator).x, 1e-4f);
    EXPECT_NEAR(2.0f, Arm(animator).GetLocalPosition().y, 1e-4f);
    // No time passes between the two passes: the arm gets the pose of the same 0.75 s, 4 * 0.75 =
    // 3.
    Animator::UpdatePass2(outputs);
    EXPECT_NEAR(3.0f, Arm(animator).GetLocalPosition().y, 1e-4f);
    // Only these two bits are looked at; the Animator may keep others set between frames.
    EXPECT_EQ(0u, animator.GetInternalBits() & (Animator::kWriting | Animator::kApplyingRootMotion))
        << "the passes leave no bit behind";
}

TEST_F(AnimatorUpdateTest, CullingDecidesWhetherThePoseIsWritten)
{
    struct Case
    {
        int32_t cullingMode;
        // Expected after half a second: 4 * 0.5 = 2 where the pose is written, the arm's starting
        // height 0 where it is not.
        float armY;
        const char* label;
    };
    // Without a renderer an Animator that culls is never visible.
    const Case cases[] = {
        {0, 2.0f, "always animate"},
        {1, 0.0f, "unseen, transforms culled: the root still moves"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Animator& animator = NewSlidingHero(c.cullingMode);
        ASSERT_TRUE(animator.Prepare());
        EXPECT_EQ(c.cullingMode == 0, animator.IsVisible());
        Step(animator, 0.5);
        // The same value in both cases: culling the transforms holds back the hierarchy's pose but
        // not the root.
        EXPECT_NEAR(1.0f, Root(animator).x, 1e-4f);
        EXPECT_NEAR(c.armY, Arm(animator).GetLocalPosition().y, 1e-4f);
        // Each case needs a fresh hero, and clearing the ID keeps TearDown from looking for this
        // one.
        DestroyObjectHighLevel(&animator.GetGameObject());
        m_Hero = kInstanceIDNone;
    }
}

TEST_F(AnimatorUpdateTest, ACompletelyCulledAnimatorCatchesUpOnceWhenItBecomesVisible)
{
    const bool wasPlaying = IsWorldPlaying();
    SetIsWorldPlaying(true);
    Animator& animator = NewSlidingHero(2);
    // Placed on the arm, it gives the Animator a renderer below it whose visibility can change
    // during the test.
    MeshRenderer& renderer = AddComponent<MeshRenderer>(*Arm(animator).GetGameObjectPtr());
    // Needed a second time because NewSlidingHero called it before the renderer existed.
    animator.SetupCulling();
    ASSERT_TRUE(animator.Prepare());
    ASSERT_FALSE(animator.IsVisible());
    // Unseen, its graph is paused and the pose pass writes nothing: the arm keeps a pose of its own.
    Arm(animator).SetLocalPosition(Vector3f(0, 9, 0));
    Step(animator, 0.5);
    // The clip keeps the arm between 0 and 4, so a 9 that survives proves that nothing was
    // written.
    EXPECT_NEAR(9.0f, Arm(animator).GetLocalPosition().y, 1e-4f);
    // Writes the pose by itself, with no step in between. The half second spent unseen was not
    // counted: the arm lands at 0, and 0.25 s later at 4 * 0.25 = 1 rather than at 3.
    renderer.BecameVisible();
    EXPECT_NEAR(0.0f, Arm(animator).GetLocalPosition().y, 1e-4f) << "written as it came into view, at the clip's start";
    Step(animator, 0.25);
    EXPECT_NEAR(1.0f, Arm(animator).GetLocalPosition().y, 1e-4f) << "then updated as usual";
    SetIsWorldPlaying(wasPlaying);
}

TEST_F(AnimatorUpdateTest, BuiltInRootMotionLeavesTheRootToAReceiverThatTakesItOver)
{
    for (bool takeOver : {false, true})
    {
        SCOPED_TRACE(takeOver ? "taken over" : "heard only");
        Animator& animator = NewSlidingHero(0);
        // Sits on the Animator's own GameObject, where the move message reaches it.
        RootMotionWitness& witness = AddComponent<RootMotionWitness>(animator.GetGameObject());
        witness.takeOver = takeOver;
        // Set before Prepare, as is the witness's choice, so the first step already runs with root
        // motion applied.
        animator.SetApplyRootMotion(true);
        ASSERT_TRUE(animator.Prepare());
        Step(animator, 0.5);
        // Exactly one message for the step, although the step runs two passes; a second one would
        // apply the delta twice.
        ASSERT_EQ(1u, witness.heard.size());
        // What is heard is the frame's movement, not a position: from 0 to 2 * 0.5 = 1.
        EXPECT_NEAR(1.0f, witness.heard[0].x, 1e-4f) << "half the slide in half a second";
        // The animated root position is never written while root motion applies.
        const Vector3f moved = Root(animator);
        // The witness moves nothing itself, so a move it takes over leaves the root at 0.
        // Otherwise the Animator adds the delta of 1 to that starting 0.
        if (takeOver)
            EXPECT_FLOAT_EQ(0.0f, moved.x) << "the receiver moved it, not the Animator";
        else
            EXPECT_NEAR(witness.heard[0].x, moved.x, 1e-4f) << "moved by the frame's delta";
        // The rest of the hierarchy is written in both cases; taking over the move concerns the
        // root alone.
        EXPECT_NEAR(2.0f, Arm(animator).GetLocalPosition().y, 1e-4f);
        DestroyObjectHighLevel(&animator.GetGameObject());
        m_Hero = kInstanceIDNone;
    }
}
TEST_F(AnimatorUpdateTest, AnUnscaledAnimatorAdvancesByTheRealFrameTimeWhileTheTimeScaleIsZero)
{
    const bool wasPlaying = IsWorldPlaying();
    SetIsWorldPlaying(true);
    s_RealTime = 0.0;
    // Installed before the time manager is created and reset, so that manager measures from this
    // clock's 0 and not from the machine's time.
    TimeManager::SetRealTimeSource(&RealTime);
    // Kept to be put back at the end, since the slot is shared with whatever runs after this test.
    Object* savedTime = GetManagerPtrFromContext(ManagerContext::kTimeManager);
    TimeManager* time = CreateObjectFromCode<TimeManager>(kDefaultAwakeFromLoad);
    time->ResetTime(true);
    // Scaled time now stands still, so any movement must come from the unscaled delta.
    time->SetTimeScale(0.0f);
    SetManagerInSlot(ManagerContext::kTimeManager, time);
    // The player loop's director rows of one frame.
    const auto frame = [time](double seconds) {
        // The clock moves first, so that the update below measures a frame of exactly this length;
        // the director then samples its time from the updated manager, and the two animation
        // callbacks follow in loop order.
        s_RealTime += seconds;
        time->Update();
        GetPlayerLoopCallbacks().systems[kPlayerLoop_EarlyUpdate_DirectorSampleTime]();
        GetPlayerLoopCallbacks().systems[kPlayerLoop_PreLateUpdate_DirectorUpdateAnimationBegin]();
        GetPlayerLoopCallbacks().systems[kPlayerLoop_PreLateUpdate_DirectorUpdateAnimationEnd]();
    };
    struct Case
    {
        int32_t updateMode;
        // Distance along x in the measured frame: 0 for mode 0, which follows the stopped scaled
        // time, and 2 * 0.25 = 0.5 for mode 2.
        float moved;
    };
    // The slide covers 2 a second; a frame of 0.25 s.
    const Case cases[] = {{0, 0.0f}, {2, 0.5f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.updateMode);
        Animator& animator = NewSlidingHero(0);
        animator.SetUpdateMode(c.updateMode);
        ASSERT_TRUE(animator.Prepare());
        // The time manager's and the director's first frames step nothing.
        frame(0.02);
        frame(0.02);
        // The short frames may already have moved the unscaled hero a little, so the test compares
        // the distance from here and not the position.
        const float before = Root(animator).x;
        frame(0.25);
        // Shows that the time manager did see a quarter second, so that the 0 expected for mode 0
        // is due to the time scale and not to a missing frame.
        ASSERT_NEAR(0.25f, time->GetUnscaledDeltaTime(), 1e-5f);
        EXPECT_NEAR(c.moved, Root(animator).x - before, 1e-4f);
        // The arm climbs twice as fast as the root slides, so before * 2 is its height at the
        // baseline. In mode 2 it rises by 1 while the root moves 0.5.
        EXPECT_NEAR(c.moved * 2.0f, Arm(animator).GetLocalPosition().y - before * 2.0f, 1e-3f) << "both passes ran";
        // The avatar's evaluation was given the frame's delta of the Animator's own mode.
        ASSERT_NE(nullptr, animator.GetAvatarDataSet().input);
        // Distance divided by the speed of 2 gives back the delta: 0.5 / 2 = 0.25 s for mode 2,
        // and 0 for mode 0.
        EXPECT_NEAR(c.moved / 2.0f, animator.GetAvatarDataSet().input->m_DeltaTime, 1e-5f);
        DestroyObjectHighLevel(&animator.GetGameObject());
        m_Hero = kInstanceIDNone;
    }
    // The saved manager returns to the slot before the temporary one is destroyed, so the context
    // never points at a destroyed object.
    SetManagerInSlot(ManagerContext::kTimeManager, savedTime);
    DestroyObjectHighLevel(time);
    TimeManager::SetRealTimeSource(nullptr);
    SetIsWorldPlaying(wasPlaying);
}

TEST_F(AnimatorUpdateTest, ALaterOutputIsGivenWhatTheEarlierOnesAccumulated)
{
    Animator& animator = NewSlidingHero(0);
    PreviousResultWitness* witness = Create<PreviousResultWitness>();
    // Belongs to the fixture's graph, while the Animator's own output lives in its private graph;
    // both end up feeding one Animator.
    AnimationPlayableOutput* other = CreateAnimationPlayableOutput(*m_Graph, "other");
    other->SetSourcePlayable(witness);
    other->SetTarget(&animator);
    ASSERT_TRUE(animator.Prepare());
    const EvalConstant& constant = animator.GetEvalConstant();
    // A negative index would mean that the root position is not bound, and the witness reads the
    // array at this index unchecked.
    ASSERT_GE(constant.rootPositionIndex, 0);
    witness->slot = constant.rootPositionIndex;
    // Brings the own controller to 0.5 s without running any output, so the evaluation below is
    // the first to use that time.
    Frame(*animator.GetOwnControllerPlayable(), 0.5);
    dynamic_array<PlayableOutput*> outputs;
    // The other output is put first in the list on purpose: the witness still sees the own
    // controller's result, so the evaluation order is not simply the list's order.
    outputs.push_back(other);
    outputs.push_back(animator.GetPrivateOutput().Resolve());
    AnimatorJobs jobs;
    Animator::GatherJobs(outputs, AnimatorPass::kPose, false, jobs);
    // Both outputs target the same Animator, so they are gathered into one record that holds the
    // two of them.
    ASSERT_EQ(1u, jobs.records.size());
    ASSERT_EQ(2u, jobs.records[0].outputs.size());
    // Comes from the fixture's allocator and has to be given back to the same one at the end of
    // the test.
    EvalOutput* result = CreateEvalOutput(constant, false, m_Allocator);
    EvalInput input = animator.GetEvalInput();
    input.valueMask = nullptr;
    EvaluateOutputs(jobs.records[0], constant, input, *result, false);
    // The own controller went first: half way along the slide, at weight 1.
    ASSERT_EQ(1u, witness->previousRootX.size());
    EXPECT_NEAR(1.0f, witness->previousRootX[0], 1e-4f);
    DestroyEvalOutput(result, m_Allocator);
    // The output outlives the hero, which is destroyed first in TearDown, so it lets go of the
    // Animator here.
    other->SetTarget(nullptr);
}

TEST_F(AnimatorUpdateTest, WithoutItsHierarchyAnAnimatorPlacesEachExposedTransformAtItsNodeBelowTheRoot)
{
    // The generic rig's avatar: Body (0, 1, 0), Body/Arm (0.5, 1.5, 0), Body/Arm/Hand (1, 1.5, 0).
    humanoidrig::RigObjects rig = humanoidrig::MakeRig(humanoidrig::kGeneric, humanoidrig::kGenericCount, false);
    Avatar* avatar = CreateObjectFromCode<Avatar>();
    // Built in the avatar's own allocator, so the data stays with the avatar and the rig can be
    // destroyed right after.
    avatar->SetAvatarData(BuildAvatarConstant(avatar, *rig.root, avatar->GetAllocatorForBuilding()), 0, {});
    humanoidrig::DestroyRig(rig);
    ASSERT_NE(nullptr, avatar->GetAvatarConstant());

    // The body rises from 1 to 3 over a second; only the hand is left of the hierarchy.
    AnimationClip* rise = CreateObjectFromCode<AnimationClip>();
    // Nothing named "Body" exists below "Flat", so this curve can act only through the avatar's
    // skeleton.
    rise->AddPositionCurve(animationplayabletest::StraightVec3(1, Vector3f(0, 1, 0), Vector3f(0, 3, 0)), "Body");
    AnimationClipSettings settings = rise->GetSettings();
    settings.stopTime = 1;
    rise->SetSettings(settings);
    m_Clips.push_back(rise);
    GameObject& flat = NewGameObject("Flat");
    m_Hero = flat.GetInstanceID();
    // Away from the origin, so that a placement in world space would show: the hand's local x must
    // come out as 1, not as 6 or -4.
    flat.GetTransformPtr()->SetPosition(Vector3f(5, 0, 0));
    GameObject& hand = NewGameObject("Hand");
    SetParent(hand, &flat);
    // Far from the expected place, so the result cannot be a position left over from the setup.
    hand.GetTransformPtr()->SetLocalPosition(Vector3f(9, 9, 9));
    Animator& animator = AddComponent<Animator>(flat);
    animator.SetHasTransformHierarchy(false);
    animator.SetAvatar(avatar);
    animator.SetRuntimeAnimatorController(NewController({StateOf("Rise", ClipMotion(0))}, {}, {rise}));
    ASSERT_TRUE(animator.Prepare());
    Step(animator, 0.5);
    const Vector3f placed = hand.GetTransformPtr()->GetLocalPosition();
    // At 0.5 s the body is at (0, 2, 0). The arm adds (0.5, 0.5, 0) and the hand (0.5, 0, 0),
    // which gives (1, 2.5, 0) below the root.
    EXPECT_NEAR(1.0f, placed.x, 1e-4f);
    EXPECT_NEAR(2.5f, placed.y, 1e-4f) << "the body at 2, the arm and hand from the avatar's pose";
    EXPECT_NEAR(0.0f, placed.z, 1e-4f);
    EXPECT_TRUE(animator.GetAvatarDataSet().workspace->writtenThisFrame) << "the skinning reuses this frame's pose";
    DestroyObjectHighLevel(&flat);
    m_Hero = kInstanceIDNone;
    // Destroyed after the object whose Animator uses it.
    DestroyObjectHighLevel(avatar);
}

TEST_F(AnimatorUpdateTest, ParametersReachEveryControllerPlayableWithTheirCombinedCode)
{
    // The standard CRC-32 of "abc", held in a signed integer; the playable's getters take the same
    // bits as unsigned, hence the casts further down.
    EXPECT_EQ(int32_t(0x352441C2), Animator::StringToHash("abc"));
    EXPECT_EQ(0, Animator::StringToHash(""));
    const int32_t run = Animator::StringToHash("Run");
    const int32_t jump = Animator::StringToHash("Jump");
    const int32_t count = Animator::StringToHash("Count");

    GameObject& bare = NewGameObject("Bare");
    Animator& none = AddComponent<Animator>(bare);
    EXPECT_EQ(Animator::kNoBoundOutputs, none.SetTrigger(run)) << "without a controller nothing is kept";
    // The fallback of -1 cannot be mistaken for the weight 0 of a layer that exists.
    EXPECT_EQ(-1.0f, none.GetLayerWeight(0));
    EXPECT_EQ(0, none.GetLayerCount());
    DestroyObjectHighLevel(&bare);

    Animator& animator = NewSlidingHero(0);
    AnimatorController* own = NewController(
        {StateOf("Slide", ClipMotion(0))}, {{"Run", kestrane::kBoolType, 0.0f}, {"Jump", kestrane::kTriggerType, 0.0f},
                                            {"Count", kestrane::kInt32Type, 3.0f}},
        {m_Clips.back()});
    // Replaces the controller without parameters that NewSlidingHero set; the playable is fetched
    // only after Prepare, so it is the one made for this controller.
    animator.SetRuntimeAnimatorController(own);
    ASSERT_TRUE(animator.Prepare());
    AnimatorControllerPlayable& mine = *animator.GetOwnControllerPlayable();
    // False both for a parameter that is off and for one that cannot be read, so an expected false
    // says something only because "Run" was read as true before.
    const auto boolOf = [](AnimatorControllerPlayable& playable, int32_t id) {
        bool value = false;
        return playable.GetBool(uint32_t(id), value) == kParameterDone && value;
    };
    EXPECT_EQ(kParameterDone, animator.SetBool(jump, true)) << "a bool setter sets a trigger";
    EXPECT_TRUE(boolOf(mine, jump));
    EXPECT_EQ(kParameterDone, animator.SetTrigger(run)) << "a trigger setter sets a bool";
    EXPECT_TRUE(boolOf(mine, run));
    EXPECT_EQ(kParameterDone, animator.ResetTrigger(run));
    EXPECT_FALSE(boolOf(mine, run));
    // "Count" is an integer, and unlike bools and triggers the two number types do not stand in
    // for each other.
    EXPECT_EQ(kParameterWrongType, animator.SetFloat(count, 9.0f));
    int32_t counted = 0;
    EXPECT_EQ(kParameterDone, mine.GetInteger(uint32_t(count), counted));
    EXPECT_EQ(3, counted) << "a failed set changes nothing";
    EXPECT_EQ(1, animator.GetLayerCount());

    // Another graph's controller, without "Run", bound beside the Animator's own.
    AnimatorControllerPlayable* other = NewPlayable(NewController({StateOf("Idle", ClipMotion(0))}, {}, {m_Clips.back()}));
    AnimationPlayableOutput* output = CreateAnimationPlayableOutput(*m_Graph, "other");
    output->SetSourcePlayable(other);
    output->SetTarget(&animator);
    // Prepared again, so that the newly attached output is counted among the controller playables.
    ASSERT_TRUE(animator.Prepare());
    ASSERT_EQ(2u, animator.GetControllerPlayables().size());
    // The results are combined bit by bit: done from the Animator's own controller, not found from
    // the other. A caller that compares the result with kParameterDone alone would miss this
    // partial success.
    EXPECT_EQ(kParameterDone | kParameterNotFound, animator.SetBool(run, true));
    EXPECT_TRUE(boolOf(mine, run)) << "set where it exists";
    output->SetTarget(nullptr);

    // Disabled, with no graph playing: the private output still answers.
    animator.SetEnabled(false);
    EXPECT_EQ(1, animator.GetLayerCount());
}
TEST_F(AnimatorUpdateTest, AFramedSlideReachesTheMiddleAtHalfASecondAndItsTriggerSendsItBack)
{
    // As the sample's controller: "Slide" plays -2 to 2 over a second, "Again" goes to "Back" at speed -1.
    AnimationClip* slide = CreateObjectFromCode<AnimationClip>();
    // Covers 4 units in a second, so x = -2 + 4t.
    slide->AddPositionCurve(animationplayabletest::StraightVec3(1, Vector3f(-2, 0, 0), Vector3f(2, 0, 0)), "");
    AnimationClipSettings settings = slide->GetSettings();
    settings.stopTime = 1;
    slide->SetSettings(settings);
    m_Clips.push_back(slide);
    controllerwriter::StateDescription forward = StateOf("Slide", ClipMotion(0));
    forward.transitions.push_back(controllerplayabletest::TransitionTo("Back", "Again", 0.0f));
    controllerwriter::StateDescription back = StateOf("Back", ClipMotion(0));
    // The same clip as "Slide"; only the sign of the speed makes it run backwards.
    back.speed = -1.0f;
    GameObject& slider = NewGameObject("Slider");
    m_Hero = slider.GetInstanceID();
    Animator& animator = AddComponent<Animator>(slider);
    animator.SetRuntimeAnimatorController(
        NewController({forward, back}, {{"Again", kestrane::kTriggerType, 0.0f}}, {slide}));
    ASSERT_TRUE(animator.Prepare());
    // Fifteen steps of 1/30 s make 0.5 s, where x = -2 + 4 * 0.5 = 0. The wider tolerance leaves
    // room for the rounding of the added steps.
    for (int frame = 0; frame < 15; ++frame)
        Step(animator, 1.0 / 30.0);
    EXPECT_NEAR(0.0f, Root(animator).x, 1e-3f) << "half way after half a second";
    // Set between two steps, so the controller acts on it in the next one, after which "Back" is
    // already the current state.
    EXPECT_EQ(kParameterDone, animator.SetTrigger(Animator::StringToHash("Again")));
    Step(animator, 1.0 / 30.0);
    AnimatorStateInfo info;
    ASSERT_TRUE(animator.GetAnimatorStateInfo(0, 0, info));
    EXPECT_EQ(Animator::StringToHash("Back"), info.m_Name) << "the trigger reached the controller";
    // Played backwards, the slide runs from its end toward -2.
    const float first = Root(animator).x;
    Step(animator, 1.0 / 30.0);
    // One frame at speed -1 takes 4 / 30, about 0.133, off x. Comparing two frames avoids assuming
    // where exactly the state began.
    EXPECT_NEAR(first - 4.0f / 30.0f, Root(animator).x, 1e-3f) << "on its way back";
}
} // namespace animatorupdatetest
} // namespace
