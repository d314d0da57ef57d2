// A humanoid Animator's IK steps: "OnAnimatorIK" once per frame for each layer that has the IK pass, with the
// layer's index; a state machine behaviour's OnStateIK only there, for its own layer; a hand goal set in the
// callback pulls the hand in the written transforms by its weight, and the goal setters refuse outside it;
// humanoids solved together on worker threads each reach their own goal; a state flagged for foot IK stands
// with its feet on the goals its pose gives them; a graph built in code that asks for the IK pass hears
// "OnAnimatorIK" once a frame.

#include "Modules/Animation/Animator.h"
#include "Modules/Animation/Avatar.h"
#include "Modules/Animation/AvatarBuilder.h"
#include "Modules/Animation/Director/AnimationClipPlayable.h"
#include "Modules/Animation/Director/AnimationPlayableOutput.h"
#include "Modules/Animation/Director/Tests/AnimatorControllerPlayableTestSupport.h"
#include "Modules/Animation/kestrane/avatar/AvatarConstant.h"
#include "Modules/Animation/kestrane/avatar/AvatarEvaluation.h"
#include "Modules/Animation/kestrane/human/HumanPose.h"
#include "Modules/Animation/kestrane/human/Human.h"
#include "Modules/Animation/kestrane/human/HumanTables.h"
#include "Modules/Animation/kestrane/skeleton/Skeleton.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Interfaces/ModuleMessages.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Animation/Animator.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/GlobalJobQueueScope.h"
#include "Tools/DataWriters/HumanoidRigObjects.h"

#include "Tarvik/Registration.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Hears "OnAnimatorIK"; in layer 0's call it may set the left hand's goal.
class AnimatorIKWitness : public Component
{
    ZORVA_DECLARE_OBJECT(AnimatorIKWitness, Component)
public:
    AnimatorIKWitness(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    static void InitializeClass()
    {
        // The int registered here is the type OnIK reads back with GetData<int>, so the two have
        // to change together.
        MessageHandler::Get().SetClassMessageCallback(TypeOf<AnimatorIKWitness>(), kAnimatorIK, &OnIK, TypeOf<int>());
    }
    // Runs inside the Animator's IK steps, which is why the SetIKGoal call below can be accepted
    // here when the same call from a test body is refused.
    static void OnIK(Object* receiver, int, MessageData& data)
    {
        AnimatorIKWitness& self = *static_cast<AnimatorIKWitness*>(receiver);
        const int layer = data.GetData<int>();
        // Recorded before anything else and never cleared, so the list keeps each call in order of
        // arrival over all frames.
        self.layers.push_back(layer);
        // The goals the foot pass prepared, before anything of the callback's.
        const Animator& animator = *self.GetGameObject().QueryComponent<Animator>();
        // With no output poses footGoals keeps its earlier values; otherwise every call overwrites
        // them, and after a frame of several IK layers they hold what the last call saw.
        if (const kestrane::AvatarOutputPoses* output = animator.GetAvatarDataSet().output)
            for (uint32_t g = 0; g < 2; ++g)
            {
                // The foot IK test compares goal 0 with "LeftFoot" and goal 1 with "RightFoot", so
                // footGoals has to keep this index order.
                const kestrane::HumanGoal& goal = output->m_HumanPose[2]->m_GoalArray[g];
                self.footGoals[g] = Vector3f(goal.m_X.t.x, goal.m_X.t.y, goal.m_X.t.z);
            }
        // Restricted to layer 0 so that a controller with several IK layers still sets the goal
        // once a frame.
        if (self.reaches && layer == 0)
            self.accepted = self.GetGameObject().QueryComponent<Animator>()->SetIKGoal(
                kestrane::kLeftHandGoal, self.target, Quaternionf::identity(), self.weight, 0.0f);
    }

    // One entry per message: layers 0 and 2 with the IK pass, played for two frames, leave {0, 2,
    // 0, 2}.
    std::vector<int> layers;
    Vector3f footGoals[2];
    bool reaches = false;
    // The answer of the latest SetIKGoal call. It is not reset, so it says something about a frame
    // only if reaches was set for that frame.
    bool accepted = false;
    // In world space: the tests derive it from bones' GetPosition values and compare the hand's
    // GetPosition with it.
    Vector3f target = Vector3f(0, 0, 0);
    float weight = 0.0f;
};
ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(AnimatorIKWitness, 922591, kTypeNoFlags, &AnimatorIKWitness::InitializeClass,
                                      nullptr, nullptr)
ZORVA_REGISTER_TEST_CLASS(AnimatorIKWitness)

namespace animatorikbehaviours
{
// Registration, script scope and class lookup all use this one name; a class registered under
// another image would not be found by the lookup.
constexpr const char* kTestImage = "AnimatorIKTests.dll";

struct Heard
{
    int32_t layer;
    // Whether the Animator was in its IK callbacks.
    bool inIKSteps;
};
// The scripting side creates the listener, so a test has no native object to read results from;
// calls land in this static list instead. It outlives each test, and the fixture's SetUp empties
// it.
inline std::vector<Heard>& Journal()
{
    static std::vector<Heard> heard;
    return heard;
}
// OnStateIK is handed the script-side Animator, while the internal bits belong to the native one;
// the test leaves the native pointer here. It is null outside a running test, since TearDown
// clears it before the Animator is destroyed.
inline Animator*& Listened()
{
    static Animator* animator = nullptr;
    return animator;
}

class IKListener final : public ZorvaEngine::StateMachineBehaviour
{
    TARVIK_CLASS(IKListener, ZorvaEngine::StateMachineBehaviour)
public:
    void OnStateIK(ZorvaEngine::Animator*, ZorvaEngine::AnimatorStateInfo, int32_t layer)
    {
        const Animator* animator = Listened();
        // The bit is sampled during the call itself, because it is clear again once the step
        // returns. With no Animator set the entry records false, which fails the test's check
        // rather than crashing.
        Journal().push_back({layer, animator != nullptr && (animator->GetInternalBits() & Animator::kSendingIKCallbacks) != 0});
    }
};
} // namespace animatorikbehaviours

TARVIK_REGISTER(animatorikbehaviours::IKListener, animatorikbehaviours::kTestImage, "Tests", "IKListener")
{
    // The listener is reached through this registered name, so it has to match the message name
    // "OnStateIK" exactly.
    r.Method("OnStateIK", &animatorikbehaviours::IKListener::OnStateIK);
}

namespace
{
namespace animatoriktest
{
using controllerplayabletest::ClipMotion;
using controllerplayabletest::StateOf;

// Holds one humanoid rig, the avatar built from it and the clip "Stand". Tests get a playing
// Animator from Humanoid or HumanoidOn, advance it with Step and read the written transforms with
// Bone.
class AnimatorIKTest : public controllerplayabletest::ControllerPlayableTest
{
protected:
    void SetUp() override
    {
        controllerplayabletest::ControllerPlayableTest::SetUp();
        m_Rig = humanoidrig::MakeRig(humanoidrig::kHumanoid, humanoidrig::kHumanoidBodyCount, false);
        m_Avatar = CreateObjectFromCode<Avatar>();
        humanoidrig::DescribeHumanoid(m_Avatar->GetHumanDescription(), false);
        // The builder takes an avatar whose block has a human for a humanoid.
        RuntimeBaseAllocator& allocator = m_Avatar->GetAllocatorForBuilding();
        // A one-node placeholder: it only makes the avatar count as humanoid until the
        // SetAvatarData call after it puts the built constant in its place.
        kestrane::Human* marker = kestrane::CreateHuman(kestrane::CreateSkeleton(1, 0, allocator),
                                                        kestrane::CreateSkeletonPose(1u, allocator), allocator);
        m_Avatar->SetAvatarData(kestrane::CreateAvatarConstant(nullptr, nullptr, nullptr, marker, nullptr, -1,
                                                               kestrane::xform(), allocator),
                                0, {});
        // Reads the human description filled above and the rig's hierarchy, so both have to exist
        // before this call.
        m_Avatar->SetAvatarData(BuildAvatarConstant(m_Avatar, *m_Rig.root, allocator), 0, {});
        // A fatal failure in SetUp makes the test framework skip the test body, but TearDown still
        // runs.
        ASSERT_NE(nullptr, m_Avatar->GetAvatarConstant());
        // The body stands at its height; every muscle rests.
        AnimationClip* stand = CreateObjectFromCode<AnimationClip>();
        stand->SetName("Stand");
        // The curve starts and ends at 1 over a length of 1, so the pose is the same at whatever
        // time a test samples it.
        stand->AddFloatCurve(animationplayabletest::StraightFloat(1, 1, 1), "", TypeOf<Animator>(), "RootT.y");
        // HumanoidOn plays whatever is at m_Clips[0]; the foot IK test relies on this by inserting
        // its own clip in front.
        m_Clips.push_back(stand);
    }
    void TearDown() override
    {
        // The rig goes first because its Animators refer to the avatar destroyed below.
        // AnimatorIKBehaviourTest has already destroyed the same rig when it reaches this call, so
        // DestroyRig has to accept a second call.
        humanoidrig::DestroyRig(m_Rig);
        GetDirectorManager().ProcessCommands();
        DestroyObjectHighLevel(m_Avatar);
        controllerplayabletest::ControllerPlayableTest::TearDown();
    }

    // The rig's root plays a controller of one layer per flag ("Layer0", ...), each standing in "Stand", the
    // flag its IK pass; the controller is set up further before it plays.
    Animator& Humanoid(const std::vector<bool>& ikPasses,
                       const std::function<void(AnimatorController&)>& setUp = nullptr)
    {
        return HumanoidOn(*m_Rig.root, ikPasses, setUp);
    }
    // Builds the controller, lets setUp change it, and only then gives it to the Animator, so that
    // Prepare already finds additions such as state machine behaviours. The Animator is added to
    // root and goes with it unless the test destroys it sooner.
    Animator& HumanoidOn(GameObject& root, const std::vector<bool>& ikPasses,
                         const std::function<void(AnimatorController&)>& setUp = nullptr, bool ikOnFeet = true)
    {
        controllerwriter::ControllerDescription description;
        for (size_t i = 0; i < ikPasses.size(); ++i)
        {
            controllerwriter::LayerDescription layer;
            // The name is part of the state's path: the second layer's state is looked up as
            // "Layer1.Stand" when a behaviour is attached to it.
            layer.name = "Layer" + std::to_string(i);
            layer.states = {StateOf("Stand", ClipMotion(0))};
            layer.states[0].ikOnFeet = ikOnFeet;
            layer.ikPass = ikPasses[i];
            description.layers.push_back(layer);
        }
        AnimatorController* controller = NewController(description, {m_Clips[0]});
        if (setUp)
            setUp(*controller);
        Animator& animator = AddComponent<Animator>(root);
        animator.SetAvatar(m_Avatar);
        animator.SetRuntimeAnimatorController(controller);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
        // function has to return a reference.
        EXPECT_TRUE(animator.Prepare());
        return animator;
    }
    // Evaluates the Animator's private graph directly. When it returns, the IK callbacks have run
    // and the transforms are written, so tests read bones right after it.
    static void Step(Animator& animator, double seconds) { animator.GetPrivateGraph().Resolve()->Evaluate(seconds, 0, 0); }
    // World position of a body after the last step. The name has to be one from the humanoid
    // table, as FindBody's result is used directly as the index into the rig's transforms.
    Vector3f Bone(const char* name) const
    {
        return m_Rig.transforms[(size_t)humanoidrig::FindBody(name)]->GetPosition();
    }

    humanoidrig::RigObjects m_Rig;
    Avatar* m_Avatar = nullptr;
};

TEST_F(AnimatorIKTest, EveryLayerWithTheIKPassHearsOnAnimatorIKOncePerFrame)
{
    struct Case
    {
        std::vector<bool> ikPasses;
        std::vector<int> heard;
    };
    // Two frames are played, so each expected list holds one frame's calls twice. The middle case
    // shows that the index passed is the layer's own and not a running count of IK passes: 0 and
    // 2, not 0 and 1.
    const Case cases[] = {
        {{true, true, true}, {0, 1, 2, 0, 1, 2}},
        {{true, false, true}, {0, 2, 0, 2}},
        {{false, false, false}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.ikPasses));
        Animator& animator = Humanoid(c.ikPasses);
        AnimatorIKWitness& witness = AddComponent<AnimatorIKWitness>(*m_Rig.root);
        ASSERT_FALSE(animator.GetEvaluationResult() == nullptr);
        Step(animator, 0.1);
        Step(animator, 0.1);
        EXPECT_EQ(c.heard, witness.layers);
        // The flag may be up only while callbacks are being sent, and this holds for the case
        // without any IK pass too.
        EXPECT_EQ(0u, animator.GetInternalBits() & Animator::kSendingIKCallbacks);
        // All cases share one rig root, so both components have to go before the next round;
        // otherwise a component lookup on the root could find the previous round's Animator.
        DestroyObjectHighLevel(&witness);
        DestroyObjectHighLevel(&animator);
    }
}

TEST_F(AnimatorIKTest, AHandGoalSetInTheCallbackPullsTheHandByItsWeight)
{
    Animator& animator = Humanoid({true});
    AnimatorIKWitness& witness = AddComponent<AnimatorIKWitness>(*m_Rig.root);
    EXPECT_FALSE(animator.SetIKGoal(kestrane::kLeftHandGoal, Vector3f(0, 0, 0), Quaternionf::identity(), 1, 1))
        << "outside the callbacks there is no goal to set";
    // Played without a goal, to record the resting pose that the later frames are measured
    // against.
    Step(animator, 0.1);
    const Vector3f shoulder = Bone("LeftUpperArm");
    const Vector3f rest = Bone("LeftHand");
    // Muscles at rest bend the elbow a little: the hand is nearer the shoulder than the arm is long (0.5).
    ASSERT_GT(Magnitude(rest - shoulder), 0.3f) << "the arm is retargeted at its length";
    // The upper bound also keeps the target below in reach: 0.6 of less than 0.5 is under 0.3, and
    // the offset (0, 0.15, 0.1) is about 0.18 long, so the target is less than about 0.48 from the
    // shoulder.
    ASSERT_LT(Magnitude(rest - shoulder), 0.5f);
    // Well within the arm's reach, off the line of the resting arm.
    const Vector3f target = shoulder + (rest - shoulder) * 0.6f + Vector3f(0.0f, 0.15f, 0.1f);
    witness.reaches = true;
    witness.target = target;

    // The goal is still set and accepted at weight 0, so an unmoved hand here comes from the
    // weight and not from a missing goal.
    witness.weight = 0.0f;
    Step(animator, 0.1);
    EXPECT_TRUE(witness.accepted);
    const Vector3f still = Bone("LeftHand");
    EXPECT_NEAR(0.0f, Magnitude(still - rest), 1e-4f) << "weight 0 leaves the pose";

    witness.weight = 0.5f;
    Step(animator, 0.1);
    // Only bounds are checked: the hand has to leave the resting distance without arriving at the
    // target.
    const float halfway = Magnitude(Bone("LeftHand") - target);
    EXPECT_GT(halfway, 1e-3f);
    EXPECT_LT(halfway, Magnitude(rest - target));

    witness.weight = 1.0f;
    Step(animator, 0.1);
    EXPECT_NEAR(0.0f, Magnitude(Bone("LeftHand") - target), 2e-3f) << "the hand reaches the goal";
    EXPECT_NEAR(0.0f, Magnitude(Bone("LeftUpperArm") - shoulder), 1e-4f) << "the shoulder stays";

    // The goal of the frame before had full weight; the hand's return to rest shows that a goal
    // lasts one frame and has to be set again in each callback.
    witness.reaches = false;
    Step(animator, 0.1);
    EXPECT_NEAR(0.0f, Magnitude(Bone("LeftHand") - rest), 1e-4f) << "a frame without a goal is the pose again";
}
TEST_F(AnimatorIKTest, HumanoidsSolvedTogetherOnWorkerThreadsEachReachTheirOwnGoal)
{
    // Declared first so that the workers outlive every local the passes use.
    GlobalJobQueueScope workers(3);
    // Six rigs side by side, sharing the avatar; one pass over all of them a frame.
    const size_t kCount = 6;
    std::vector<humanoidrig::RigObjects> rigs(kCount);
    std::vector<Animator*> animators;
    std::vector<AnimatorIKWitness*> witnesses;
    dynamic_array<PlayableOutput*> outputs;
    for (size_t i = 0; i < kCount; ++i)
    {
        rigs[i] = humanoidrig::MakeRig(humanoidrig::kHumanoid, humanoidrig::kHumanoidBodyCount, false);
        // Rigs stand 2 units apart while the hand check allows 0.002, so a hand solved for a
        // neighbour's goal cannot pass.
        rigs[i].root->GetTransformPtr()->SetPosition(Vector3f(2.0f * float(i), 0, 0));
        animators.push_back(&HumanoidOn(*rigs[i].root, {true}));
        witnesses.push_back(&AddComponent<AnimatorIKWitness>(*rigs[i].root));
        outputs.push_back(animators.back()->GetPrivateOutput().Resolve());
    }
    // Advances every controller first and then runs each pass once over all outputs. Calling Step
    // on each Animator would solve them one at a time, and nothing would be solved together.
    const auto frame = [&] {
        for (Animator* animator : animators)
            Frame(*animator->GetOwnControllerPlayable(), 0.1);
        Animator::UpdatePass1(outputs);
        Animator::UpdatePass2(outputs);
    };
    const auto hand = [&rigs](size_t i, const char* name) {
        return rigs[i].transforms[(size_t)humanoidrig::FindBody(name)]->GetPosition();
    };
    // No witness reaches yet, so this frame writes the resting arms from which the targets are
    // derived.
    frame();
    std::vector<Vector3f> targets;
    for (size_t i = 0; i < kCount; ++i)
    {
        const Vector3f shoulder = hand(i, "LeftUpperArm");
        // The height grows with the index, from 0 for rig 0 to 0.25 for rig 5, so the goals also
        // differ relative to each body and not just by the rigs' spacing.
        targets.push_back(shoulder + (hand(i, "LeftHand") - shoulder) * 0.6f + Vector3f(0, 0.05f * float(i), 0.1f));
        witnesses[i]->reaches = true;
        witnesses[i]->weight = 1.0f;
        witnesses[i]->target = targets.back();
    }
    frame();
    for (size_t i = 0; i < kCount; ++i)
    {
        EXPECT_TRUE(witnesses[i]->accepted) << i;
        EXPECT_NEAR(0.0f, Magnitude(hand(i, "LeftHand") - targets[i]), 2e-3f) << "rig " << i;
    }
    // These rigs are not the fixture's, and their Animators use its avatar, so they have to be
    // gone before TearDown destroys it.
    for (humanoidrig::RigObjects& rig : rigs)
        humanoidrig::DestroyRig(rig);
}

// The feet's goals of "Stand", in the body's space: the left foot raised and forward, the right one back and
// out, both within the legs' reach and off where the resting muscles put the feet.
AnimationClip* StandWithFootGoals()
{
    AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
    clip->SetName("StandOnGoals");
    const struct
    {
        const char* curve;
        float value;
    } curves[] = {{"RootT.y", 1.0f},        {"LeftFootT.x", -0.12f}, {"LeftFootT.y", -0.82f}, {"LeftFootT.z", 0.08f},
                  {"RightFootT.x", 0.14f},  {"RightFootT.y", -0.86f}, {"RightFootT.z", -0.06f}, {"LeftFootQ.w", 1.0f},
                  {"RightFootQ.w", 1.0f}};
    // Each value is both start and end of its curve, which holds the goals still however far the
    // clip has played.
    for (const auto& curve : curves)
        clip->AddFloatCurve(animationplayabletest::StraightFloat(1, curve.value, curve.value), "", TypeOf<Animator>(),
                            curve.curve);
    return clip;
}

TEST_F(AnimatorIKTest, AStateWithFootIKStandsOnItsFootGoalsAndOneWithoutWhereThePosePutsTheFeet)
{
    // Put in front so that HumanoidOn picks this clip as m_Clips[0]; "Stand" moves to index 1 and
    // is not played here.
    m_Clips.insert(m_Clips.begin(), StandWithFootGoals());
    const char* feet[2] = {"LeftFoot", "RightFoot"};
    Vector3f posed[2];
    // The order matters: the round without foot IK fills posed, which the round with it reads.
    for (bool ikOnFeet : {false, true})
    {
        SCOPED_TRACE(ikOnFeet ? "foot IK" : "no foot IK");
        Animator& animator = HumanoidOn(*m_Rig.root, {true}, nullptr, ikOnFeet);
        AnimatorIKWitness& witness = AddComponent<AnimatorIKWitness>(*m_Rig.root);
        for (int frame = 0; frame < 3; ++frame)
        {
            Step(animator, 0.1);
            // Exactly one more call per step means that footGoals was refreshed in this very frame
            // and is not left over from an earlier one.
            ASSERT_EQ(size_t(frame + 1), witness.layers.size());
            for (int side = 0; side < 2; ++side)
            {
                const Vector3f foot = Bone(feet[side]);
                if (!ikOnFeet)
                {
                    // The first frame sets the reference; the two after it show that the feet do
                    // not drift.
                    if (frame == 0)
                        posed[side] = foot;
                    EXPECT_NEAR(0.0f, Magnitude(foot - posed[side]), 1e-5f) << feet[side] << " frame " << frame;
                    continue;
                }
                // Guards the next check: with the goal more than 0.03 from the posed foot, a foot
                // left unsolved could not come within 0.001 of it.
                EXPECT_GT(Magnitude(witness.footGoals[side] - posed[side]), 0.03f) << "the goal is off the pose";
                EXPECT_LT(Magnitude(foot - witness.footGoals[side]), 1e-3f)
                    << feet[side] << " frame " << frame << " at " << foot.x << " " << foot.y << " " << foot.z
                    << ", goal " << witness.footGoals[side].x << " " << witness.footGoals[side].y << " "
                    << witness.footGoals[side].z;
            }
        }
        DestroyObjectHighLevel(&witness);
        DestroyObjectHighLevel(&animator);
    }
}

TEST_F(AnimatorIKTest, AHumanoidOnAGraphBuiltInCodeHearsOnAnimatorIKOnceAFrameWhenItsClipAsksForTheIKPass)
{
    for (bool ikPass : {true, false})
    {
        SCOPED_TRACE(ikPass ? "IK pass" : "no IK pass");
        Animator& animator = AddComponent<Animator>(*m_Rig.root);
        animator.SetAvatar(m_Avatar);
        AnimatorIKWitness& witness = AddComponent<AnimatorIKWitness>(*m_Rig.root);
        AnimationClipPlayable* clip = Create<AnimationClipPlayable>();
        clip->SetClip(m_Clips[0]);
        clip->SetIKPass(ikPass);
        // The output lives in the test's own graph and drives the Animator through SetTarget, so
        // the frames below evaluate m_Graph instead of using Step.
        AnimationPlayableOutput* output = CreateAnimationPlayableOutput(*m_Graph, "humanoid");
        output->SetSourcePlayable(clip);
        output->SetTarget(&animator);
        ASSERT_TRUE(animator.Prepare());
        ASSERT_TRUE(animator.GetControllerPlayables().empty()) << "no controller layer counts the passes";
        for (int frame = 0; frame < 3; ++frame)
            m_Graph->Evaluate(0.1, 0, 0);
        // There is no controller layer to number, so the message carries 0 on each of the three
        // frames.
        EXPECT_EQ(ikPass ? std::vector<int>({0, 0, 0}) : std::vector<int>(), witness.layers);
        EXPECT_EQ(0u, animator.GetInternalBits() & Animator::kSendingIKCallbacks);
        // The graph outlives the round, so its output has to let go of the Animator before that is
        // destroyed.
        output->SetTarget(nullptr);
        DestroyObjectHighLevel(&witness);
        DestroyObjectHighLevel(&animator);
    }
}

class AnimatorIKBehaviourTest : public AnimatorIKTest
{
protected:
    void SetUp() override
    {
        AnimatorIKTest::SetUp();
        // The script domain has to be up before a test creates a MonoBehaviour from a class in the
        // test image.
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Animator IK Tests Domain",
            std::initializer_list<const char*>{ZorvaEngine::kAnimationModuleImage, animatorikbehaviours::kTestImage});
        animatorikbehaviours::Journal().clear();
    }
    // Takes things down in order of use: behaviours and Animators, then the listener, then the
    // script domain they live in, and the base fixture last.
    void TearDown() override
    {
        animatorikbehaviours::Listened() = nullptr;
        // Destroys the behaviours the playables hold while the script domain still exists.
        if (m_Rig.root != nullptr)
            if (Animator* animator = m_Rig.root->QueryComponent<Animator>())
                for (AnimatorControllerPlayable* playable : animator->GetControllerPlayables())
                    playable->DestroyBehaviours();
        humanoidrig::DestroyRig(m_Rig);
        GetDirectorManager().ProcessCommands();
        // Null when the test stopped before creating the listener.
        if (m_Listener != nullptr)
            DestroyObjectHighLevel(m_Listener);
        m_Scripts.reset();
        AnimatorIKTest::TearDown();
    }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    MonoBehaviour* m_Listener = nullptr;
};

TEST_F(AnimatorIKBehaviourTest, OnStateIKComesOnlyFromTheIKStepsForTheBehavioursOwnLayer)
{
    m_Listener = CreateObjectFromCode<MonoBehaviour>();
    m_Listener->GetManagedMonoReference().SetScriptByClass(
        *m_Listener, ScriptingClassLookup(animatorikbehaviours::kTestImage, "Tests", "IKListener"));
    ASSERT_NE(nullptr, m_Listener->GetInstance());
    // The listener stands on layer 1's state of three.
    MonoBehaviour* listener = m_Listener;
    const auto onLayerOne = [listener](AnimatorController& controller) {
        dynamic_array<PPtr<MonoBehaviour>> references(kMemAnimation);
        references.push_back(PPtr<MonoBehaviour>(listener));
        StateMachineBehaviourVectorDescription ranges;
        std::pair<StateKey, StateRange> range;
        range.first.m_StateID = controllerplayabletest::Hash("Layer1.Stand");
        range.first.m_LayerIndex = 1;
        // The range selects entries of the index list, which in turn select references: start 0
        // with count 1 gives index entry 0, whose value 0 is the listener.
        range.second.m_StartIndex = 0;
        range.second.m_Count = 1;
        ranges.m_StateMachineBehaviourRanges.push_back(range);
        ranges.m_StateMachineBehaviourIndices.push_back(0);
        controller.SetStateMachineBehaviours(references, ranges);
    };
    Animator& animator = Humanoid({true, true, true}, onLayerOne);
    ASSERT_TRUE(animator.HasStateMachineBehaviours());
    // Set before the first step, since the listener would otherwise record false for inIKSteps.
    animatorikbehaviours::Listened() = &animator;

    Step(animator, 0.1);
    Step(animator, 0.1);
    // Held by reference, so the last check below also sees calls added after this line.
    const std::vector<animatorikbehaviours::Heard>& heard = animatorikbehaviours::Journal();
    // All three layers have the IK pass, so two frames run six layer steps; only layer 1's two
    // reach the listener.
    ASSERT_EQ(2u, heard.size()) << "once a frame";
    for (const animatorikbehaviours::Heard& call : heard)
    {
        EXPECT_EQ(1, call.layer);
        EXPECT_TRUE(call.inIKSteps);
    }

    // The first pass alone sends its messages but not this one.
    dynamic_array<PlayableOutput*> outputs;
    outputs.push_back(animator.GetPrivateOutput().Resolve());
    // Advances the controller by hand and runs the first pass without the second, so the unchanged
    // count shows that OnStateIK does not come from the first.
    Frame(*animator.GetOwnControllerPlayable(), 0.1);
    Animator::UpdatePass1(outputs);
    EXPECT_EQ(2u, heard.size());
}
} // namespace animatoriktest
} // namespace
