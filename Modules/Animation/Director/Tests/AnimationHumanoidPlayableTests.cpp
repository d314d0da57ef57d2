// Clip, mixer and layer mixer playables on a humanoid binding: the clip's human pose placed in its motion
// frame, the feet and hand goals it writes, a humanoid's root values, target matching, and human poses blended
// by mixers and stacked by layers under body masks and the avatar's hands.

#include "Modules/Animation/Animator.h"
#include "Modules/Animation/Director/AnimationClipPlayable.h"
#include "Modules/Animation/Director/AnimationMixerPlayable.h"
#include "Modules/Animation/Director/Tests/AnimationPlayableTestSupport.h"
#include "Modules/Animation/kestrane/Tests/KestraneHumanRig.h"
#include "Modules/Animation/kestrane/human/HumanPose.h"
#include "Modules/Animation/kestrane/human/HumanTables.h"
#include "Modules/Animation/kestrane/human/MuscleCurves.h"
#include "Modules/Animation/kestrane/motion/RootMotionOutput.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
namespace humanoidplayabletest
{
using namespace animationplayabletest;

// One straight-line curve on the Animator: a muscle, a motion, root or goal component.
struct HumanCurve
{
    // The name is used as the curve's attribute, so a muscle has to be spelled as HumanMuscleName
    // gives it. Only the pointer is held, so the characters must outlive the HumanClip call.
    const char* name;
    // The values at 0 s and at 1 s: {"MotionT.x", 0, 2} is 1 at 0.5 s.
    float from, to;
};

// Compares the name with each muscle's in turn and gives -1 when none matches. The tests index
// m_DoFArray with the result directly, so the name has to be exact.
int32_t MuscleIndex(const char* name)
{
    for (uint32_t m = 0; m < kestrane::kHumanDoFCount; ++m)
        if (std::strcmp(kestrane::HumanMuscleName(m), name) == 0)
            return (int32_t)m;
    return -1;
}

// Adds a human avatar to the shared fixture. A test makes clips with HumanClip, binds them with
// BindHuman, and only then creates outputs and playables: Play for a single bound clip, or Feed
// for each input of a mixer followed by one BindTree on the mixer.
class HumanoidPlayableTest : public AnimationPlayableTest
{
protected:
    void SetUp() override
    {
        AnimationPlayableTest::SetUp();
        // The avatar is made from the rig, so the rig has to be set up first.
        m_Rig.Setup();
        m_Avatar = m_Rig.MakeAvatar();
    }

    // A clip of length 1 with a root position curve, "level" from levelFrom to levelTo and the human curves.
    AnimationClip* HumanClip(const char* name, std::initializer_list<HumanCurve> curves, float level = 0.0f)
    {
        // The root position curve stays at x 0 and "level" keeps one value for the whole second,
        // so movement seen in an output comes from the human curves.
        AnimationClip* clip = NewClip(name, 1, 0, 0, level, level);
        for (const HumanCurve& curve : curves)
            clip->AddFloatCurve(StraightFloat(1, curve.from, curve.to), "", TypeOf<Animator>(), curve.name);
        return clip;
    }
    void BindHuman(std::vector<AnimationClip*> clips, bool loop = false)
    {
        for (AnimationClip* clip : clips)
        {
            // The settings are changed in a copy and set back for each clip, before BindClips
            // makes the set from them.
            AnimationClipSettings settings = clip->GetSettings();
            settings.loopTime = loop;
            clip->SetSettings(settings);
        }
        BindClips(clips);
        // These fields have to be in place before HumanOutput runs, since it creates the output
        // from m_Constant.
        m_Constant.avatar = m_Avatar;
        m_Constant.humanoid = true;
        // -1 stands for no root bone, so the root motion has to come from the clips' curves.
        m_Constant.rootMotionBoneIndex = -1;
        m_Input.humanPoseWanted = true;
    }
    EvalOutput& HumanOutput()
    {
        // The fixture keeps a pointer to each output, so references handed out earlier stay valid
        // when the list grows. The bare motion pass test holds two outputs at once.
        m_Outputs.push_back(CreateEvalOutput(m_Constant, true, m_Allocator));
        return *m_Outputs.back();
    }
    AnimationClipPlayable* Play(AnimationClip* clip, double time)
    {
        AnimationClipPlayable* playable = Create<AnimationClipPlayable>();
        playable->SetClip(clip);
        BindTree(*playable);
        EXPECT_TRUE(playable->HasBoundConstant());
        // Previous and current time are equal, so the playable stands at the given time with no
        // movement behind it.
        Step(*playable, time, time);
        return playable;
    }
    // A clip playable at the time, connected to the mixer with the weight.
    void Feed(Playable& mixer, AnimationClip* clip, double time, float weight)
    {
        // The playable is not bound here: the caller binds the whole tree once all inputs are
        // connected. The order of the calls gives the order of the inputs, so the second one fed
        // to a layer mixer is layer 1.
        AnimationClipPlayable* playable = Create<AnimationClipPlayable>();
        playable->SetClip(clip);
        Step(*playable, time, time);
        Connect(playable, &mixer, weight);
    }
    kestrane::float3 RootPosition(const EvalOutput& output) const
    {
        // This is the root position among the bound values, which is separate from the root motion
        // in output.motion.
        return output.values->m_PositionValues[m_Constant.rootPositionIndex];
    }

    kestranetest::HumanRig m_Rig;
    kestrane::AvatarConstant* m_Avatar = nullptr;
};

TEST_F(HumanoidPlayableTest, AClipsHumanPoseHoldsItsMusclesWithBodyAndFeetPlacedInItsMotionFrame)
{
    // At 0.5 s: motion at x 1, the body at (1, 1, 0) in clip space, the left foot 0.1 right of and 0.9 below it.
    AnimationClip* walk = HumanClip("walk", {{"MotionT.x", 0, 2},
                                             {"RootT.x", 0, 2},
                                             {"RootT.y", 1, 1},
                                             {"LeftFootT.x", 0.1f, 0.1f},
                                             {"LeftFootT.y", -0.9f, -0.9f},
                                             {"Spine Front-Back", 0, 1}});
    BindHuman({walk});
    enum Passes
    {
        // Both passes write into the same output, the usual sequence.
        kBoth,
        kPoseAlone,
        // The motion pass wants neither values nor the pose, and writes into an output of its own.
        kBareMotionFirst,
    };
    for (Passes passes : {kBoth, kPoseAlone, kBareMotionFirst})
    {
        SCOPED_TRACE(passes);
        // A new playable for each case keeps a sample taken in one from serving the next.
        AnimationClipPlayable* playable = Play(walk, 0.5);
        EvalOutput& output = HumanOutput();
        if (passes == kBoth)
            Evaluate(*playable, output);
        else
        {
            if (passes == kBareMotionFirst)
            {
                // The wishes are cleared in a copy, because the pose pass below still needs
                // m_Input to ask for the pose.
                EvalInput bare = m_Input;
                bare.valuesWanted = bare.humanPoseWanted = false;
                // This pass samples the same time without muscles or values. The pose pass after
                // it must still deliver the full pose and not rely on that partial sample.
                playable->MotionPass(m_Constant, bare, HumanOutput());
            }
            playable->PosePass(m_Constant, m_Input, output);
        }
        const kestrane::HumanPose& pose = *output.humanPose;
        EXPECT_NEAR(0.5f, pose.m_DoFArray[MuscleIndex("Spine Front-Back")], 1e-5f);
        // Body and motion are both at x 1 at 0.5 s, so the difference is 0, while the height of 1
        // remains because the motion has no y.
        EXPECT_NEAR(0.0f, pose.m_RootX.t.x, 1e-5f) << "the body relative to the motion";
        EXPECT_NEAR(1.0f, pose.m_RootX.t.y, 1e-5f);
        // The foot curves are relative to the body. In the motion frame x is 1 + 0.1 - 1 = 0.1 and
        // y is 1 - 0.9 = 0.1.
        const kestrane::xform& foot = pose.m_GoalArray[kestrane::kLeftFootGoal].m_X;
        EXPECT_NEAR(0.1f, foot.t.x, 1e-5f);
        EXPECT_NEAR(0.1f, foot.t.y, 1e-5f);
        // In the bare case the motion pass filled another output, so the foot data is not expected
        // in this one.
        if (passes != kBareMotionFirst)
        {
            EXPECT_NEAR(0.1f, output.motion.leftFootX.t.x, 1e-5f) << "the foot data beside the pose";
        }
        EXPECT_TRUE(output.humanPoseWritten);
        EXPECT_TRUE(output.footIK) << "feet IK is on by default";
        EXPECT_FALSE(output.ikPass);
    }
}

TEST_F(HumanoidPlayableTest, HandGoalsAreWrittenOnlyByAClipWithHandCurves)
{
    AnimationClip* reach =
        HumanClip("reach", {{"RootT.y", 1, 1}, {"LeftHandT.x", 0.4f, 0.4f}, {"LeftFootT.x", 0.2f, 0.2f}});
    AnimationClip* stand = HumanClip("stand", {{"RootT.y", 1, 1}, {"LeftFootT.x", 0.3f, 0.3f}});
    BindHuman({reach, stand});
    struct Case
    {
        AnimationClip* clip;
        float leftHandX, rightHandX, footX;
    };
    // 7: what the output held before. The reaching clip's right hand has no curve: it sits at the body.
    const Case cases[] = {{reach, 0.4f, 0.0f, 0.2f}, {stand, 7.0f, 7.0f, 0.3f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.clip->GetName());
        AnimationClipPlayable* playable = Play(c.clip, 0.5);
        EvalOutput& output = HumanOutput();
        // 7 matches no curve and no default, so a goal that still holds it was not written.
        for (kestrane::HumanGoal& goal : output.humanPose->m_GoalArray)
            goal.m_X.t.x = 7.0f;
        Evaluate(*playable, output);
        EXPECT_NEAR(c.leftHandX, output.humanPose->m_GoalArray[kestrane::kLeftHandGoal].m_X.t.x, 1e-5f);
        // One hand curve is enough for both hands to be written: the right hand of "reach" becomes
        // 0, whereas "stand" leaves both at 7.
        EXPECT_NEAR(c.rightHandX, output.humanPose->m_GoalArray[kestrane::kRightHandGoal].m_X.t.x, 1e-5f);
        EXPECT_NEAR(c.footX, output.humanPose->m_GoalArray[kestrane::kLeftFootGoal].m_X.t.x, 1e-5f);
        // Neither clip has a right foot curve, yet the 7 is replaced by 0: the feet, unlike the
        // hands, do not wait for a curve.
        EXPECT_NEAR(0.0f, output.humanPose->m_GoalArray[kestrane::kRightFootGoal].m_X.t.x, 1e-5f);
    }
}

TEST_F(HumanoidPlayableTest, AHumanoidsRootValuesFollowTheMotionAtTheGravityWeightWithoutRootMotion)
{
    AnimationClip* walk = HumanClip("walk", {{"MotionT.x", 0, 2}, {"MotionT.y", 0, 4}, {"RootT.y", 1, 1}}, 0.5f);
    BindHuman({walk});
    // The level float stands for the gravity curve.
    m_Constant.gravityWeightIndex = m_LevelSlot;
    struct Case
    {
        bool rootMotion;
        float scale;
    };
    // At 0.5 s the motion is at (1, 2). With root motion the root values take it whole; in place
    // they take half, (0.5, 1), and the weight scales x as well as y.
    for (const Case& c : {Case{true, 1.0f}, Case{false, 0.5f}})
    {
        SCOPED_TRACE(c.rootMotion ? "root motion" : "in place");
        m_Input.rootMotionWanted = c.rootMotion;
        AnimationClipPlayable* playable = Play(walk, 0.5);
        EvalOutput& output = HumanOutput();
        playable->MotionPass(m_Constant, m_Input, output);
        EXPECT_TRUE(output.mask->m_PositionValues[m_Constant.rootPositionIndex]);
        EXPECT_NEAR(1.0f * c.scale, RootPosition(output).x, 1e-5f);
        EXPECT_NEAR(2.0f * c.scale, RootPosition(output).y, 1e-5f);
    }
    // A generic binding keeps the root position curve's value.
    m_Constant.humanoid = false;
    AnimationClipPlayable* playable = Play(walk, 0.5);
    // The output is created after the humanoid flag is cleared, so that it fits the generic
    // binding.
    EvalOutput& output = NewOutput();
    playable->MotionPass(m_Constant, m_Input, output);
    EXPECT_EQ(0.0f, RootPosition(output).x);
}

TEST_F(HumanoidPlayableTest, AMatchedTargetIsPlacedInTheMotionFrameOfTheCurrentTime)
{
    AnimationClip* walk =
        HumanClip("walk", {{"MotionT.x", 0, 2}, {"RootT.x", 0, 2}, {"RootT.y", 1, 1}, {"LeftFootT.z", 0.5f, 0.5f}});
    // The clip has to loop for the last case, whose target time lies beyond the end.
    BindHuman({walk}, true);
    m_Input.rootMotionWanted = true;
    struct Case
    {
        const char* what;
        int32_t target;
        float now, at;
        kestrane::float3 expected;
    };
    // The motion goes from x 0.5 at 0.25 s to 1.5 at 0.75 s, so the root target is 1 ahead. The
    // body adds its height of 1, and the foot its z of 0.5 from the body. In the last case 0.2
    // remains to the end of the cycle and 0.2 follows in the next, 0.4 in all.
    const Case cases[] = {
        {"root", 0, 0.25f, 0.75f, kestrane::float3(1, 0, 0)},
        {"body", 1, 0.25f, 0.75f, kestrane::float3(1, 1, 0)},
        {"left foot", 2, 0.25f, 0.75f, kestrane::float3(1, 1, 0.5f)},
        {"root in the next cycle", 0, 0.9f, 1.1f, kestrane::float3(0.4f, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Input.targetIndex = c.target;
        // The clips are 1 s long, so normalized times and seconds are the same numbers here.
        m_Input.targetNormalizedTime = c.at;
        AnimationClipPlayable* playable = Play(walk, c.now);
        EvalOutput& output = HumanOutput();
        playable->MotionPass(m_Constant, m_Input, output);
        ASSERT_TRUE(output.targetWritten);
        EXPECT_NEAR(c.expected.x, output.target.t.x, 1e-4f);
        EXPECT_NEAR(c.expected.y, output.target.t.y, 1e-4f);
        EXPECT_NEAR(c.expected.z, output.target.t.z, 1e-4f);
    }
    // Without root motion nothing is matched, and an output that held a target no longer does.
    m_Input.rootMotionWanted = false;
    AnimationClipPlayable* playable = Play(walk, 0.25);
    EvalOutput& output = HumanOutput();
    // The flag is set beforehand so that the pass has to clear it; a stale target would otherwise
    // seem to belong to this frame.
    output.targetWritten = true;
    playable->MotionPass(m_Constant, m_Input, output);
    EXPECT_FALSE(output.targetWritten);
}

TEST_F(HumanoidPlayableTest, AMixerBlendsHumanPosesAndKeepsTheHeaviestInputsTarget)
{
    AnimationClip* bent = HumanClip("bent", {{"MotionT.x", 0, 1}, {"RootT.y", 1, 1}, {"Spine Front-Back", 0.2f, 0.2f}});
    AnimationClip* straight =
        HumanClip("straight", {{"MotionT.x", 0, 3}, {"RootT.y", 1, 1}, {"Spine Front-Back", 0.6f, 0.6f}});
    BindHuman({bent, straight});
    AnimationMixerPlayable* mixer = Create<AnimationMixerPlayable>();
    // The heavier input first: a later, lighter one must not take the target.
    for (auto [clip, weight] : {std::pair{straight, 0.75f}, std::pair{bent, 0.25f}})
    {
        Feed(*mixer, clip, 0.0, weight);
    }
    // Binding comes after both inputs are connected, so that one call reaches the mixer and its
    // clips.
    BindTree(*mixer);
    m_Input.rootMotionWanted = true;
    m_Input.targetIndex = 0;
    m_Input.targetNormalizedTime = 1.0f;
    EvalOutput& output = HumanOutput();
    Evaluate(*mixer, output);
    // The muscles are blended: 0.05 + 0.45 = 0.5.
    EXPECT_NEAR(0.25f * 0.2f + 0.75f * 0.6f, output.humanPose->m_DoFArray[MuscleIndex("Spine Front-Back")], 1e-5f);
    EXPECT_TRUE(output.humanPoseWritten);
    ASSERT_TRUE(output.targetWritten);
    // A target is chosen, not blended: mixing the two would give 0.25 * 1 + 0.75 * 3 = 2.5.
    EXPECT_NEAR(3.0f, output.target.t.x, 1e-4f) << "the 0.75 input's target";
}

TEST_F(HumanoidPlayableTest, AMixerInputWithoutAHumanPoseAddsTheNeutralPoseWhateverItsPlace)
{
    AnimationClip* bent = HumanClip("bent", {{"RootT.y", 1, 1}, {"Spine Front-Back", 0.6f, 0.6f}});
    AnimationClip* generic = NewClip("generic", 1, 0, 1, 0, 0);
    BindHuman({bent, generic});
    // Both orders are tried because the first input might start the blend differently from a later
    // one.
    for (bool humanFirst : {true, false})
    {
        SCOPED_TRACE(humanFirst ? "the human clip first" : "the generic clip first");
        AnimationMixerPlayable* mixer = Create<AnimationMixerPlayable>();
        Feed(*mixer, humanFirst ? bent : generic, 0.5, 0.5f);
        Feed(*mixer, humanFirst ? generic : bent, 0.5, 0.5f);
        BindTree(*mixer);
        EvalOutput& output = HumanOutput();
        // The second frame reuses the output, so a pose left over from the first would show as a
        // different value.
        for (int frame = 0; frame < 2; ++frame)
        {
            Evaluate(*mixer, output);
            // The neutral pose counts as 0 at its weight: 0.5 * 0.6 + 0.5 * 0 = 0.3. Leaving the
            // generic input out and rescaling would give 0.6.
            EXPECT_NEAR(0.3f, output.humanPose->m_DoFArray[MuscleIndex("Spine Front-Back")], 1e-5f) << frame;
        }
    }
}

TEST_F(HumanoidPlayableTest, ALayerMixerTakesTheTargetOfTheHighestOverrideLayerThatMovesTheRoot)
{
    AnimationClip* slow = HumanClip("slow", {{"MotionT.x", 0, 1}, {"RootT.y", 1, 1}});
    AnimationClip* fast = HumanClip("fast", {{"MotionT.x", 0, 3}, {"RootT.y", 1, 1}});
    BindHuman({slow, fast});
    m_Input.rootMotionWanted = true;
    m_Input.targetIndex = 0;
    m_Input.targetNormalizedTime = 1.0f;
    for (bool additive : {false, true})
    {
        SCOPED_TRACE(additive ? "additive upper layer" : "override upper layer");
        AnimationLayerMixerPlayable* layers = Create<AnimationLayerMixerPlayable>();
        for (AnimationClip* clip : {slow, fast})
        {
            Feed(*layers, clip, 0.0, 0.5f);
        }
        // The override case expects the target of layer 1, an additive layer 1 is passed over for
        // layer 0.
        layers->SetLayerAdditive(1, additive);
        BindTree(*layers);
        EvalOutput& output = HumanOutput();
        layers->MotionPass(m_Constant, m_Input, output);
        ASSERT_TRUE(output.targetWritten);
        // The layers' weight of 0.5 does not scale the target: it is 3 or 1 in full, where a blend
        // of the two would give 2.
        EXPECT_NEAR(additive ? 1.0f : 3.0f, output.target.t.x, 1e-4f);
    }
}

TEST_F(HumanoidPlayableTest, AnUpperLayerOverridesTheMusclesOfItsBodyMaskAndFingersOnlyOfHandsTheAvatarHas)
{
    // This curve lands in the first entry of the left hand's pose, the one read at the end of the
    // test. The string keeps the name alive while the curve lists point into it.
    const std::string finger = kestrane::GetMuscleCurveNames()[97].c_str();
    AnimationClip* base = HumanClip("base", {{"RootT.y", 1, 1},
                                             {"Spine Front-Back", 0.1f, 0.1f},
                                             {"Left Arm Down-Up", 0.1f, 0.1f},
                                             {finger.c_str(), 0.1f, 0.1f}});
    AnimationClip* wave = HumanClip("wave", {{"RootT.y", 1, 1},
                                             {"Spine Front-Back", 0.9f, 0.9f},
                                             {"Left Arm Down-Up", 0.9f, 0.9f},
                                             {finger.c_str(), 0.9f, 0.9f}});
    BindHuman({base, wave});
    const int32_t spine = MuscleIndex("Spine Front-Back"), arm = MuscleIndex("Left Arm Down-Up");
    // Layer 1 leaves the spine to layer 0.
    kestrane::HumanPoseMask upper = kestrane::HumanPoseMaskFull();
    // Muscle bits start at kMaskDoFBit, so the muscle's index is added to it. All other parts stay
    // with layer 1.
    upper.Set(kestrane::kMaskDoFBit + spine, false);
    struct Case
    {
        bool leftHand;
        float fingerValue;
    };
    // Without hands no layer blends the fingers.
    for (const Case& c : {Case{true, 0.9f}, Case{false, 0.0f}})
    {
        SCOPED_TRACE(c.leftHand ? "with a left hand" : "without hands");
        // The flag is written to the avatar shared by both cases, so each sets it anew, before the
        // tree is bound and evaluated.
        m_Avatar->m_Human->m_HasLeftHand = c.leftHand;
        AnimationLayerMixerPlayable* layers = Create<AnimationLayerMixerPlayable>();
        for (AnimationClip* clip : {base, wave})
        {
            Feed(*layers, clip, 0.5, 1.0f);
        }
        layers->SetLayerMasks(1, upper, nullptr);
        BindTree(*layers);
        EvalOutput& output = HumanOutput();
        Evaluate(*layers, output);
        // With the spine masked out of layer 1, the base value 0.1 stays. The arm is not masked,
        // and at weight 1 the upper layer replaces it entirely with 0.9.
        EXPECT_NEAR(0.1f, output.humanPose->m_DoFArray[spine], 1e-5f);
        EXPECT_NEAR(0.9f, output.humanPose->m_DoFArray[arm], 1e-5f);
        // Without the hand the value is 0, not the base layer's 0.1, so the bottom layer is
        // skipped for fingers too.
        EXPECT_NEAR(c.fingerValue, output.humanPose->m_LeftHandPose.m_DoFArray[0], 1e-5f);
    }
}
} // namespace humanoidplayabletest
} // namespace
