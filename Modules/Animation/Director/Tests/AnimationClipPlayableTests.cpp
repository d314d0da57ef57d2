// The clip playable against the set binding of straight-line clips: root motion across a loop, event spans
// at fades, explicit times, a pose pass on its own, clips the binding cannot play and clips built on collection.

#include "Modules/Animation/Director/AnimationClipPlayable.h"
#include "Modules/Animation/Director/Tests/AnimationPlayableTestSupport.h"
#include "Modules/Animation/kestrane/motion/RootMotionOutput.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
namespace clipplayabletest
{
using namespace animationplayabletest;

// Each test makes clips, puts them into the set with BindClips, binds a playable with BindTree,
// moves its time by Step, SetTime or AdvanceTime, and reads what a pass or a collection left
// behind. The explicit-time test needs no clip and skips the binding.
class ClipPlayableTest : public AnimationPlayableTest
{
protected:
    AnimationClipPlayable* Play(AnimationClip* clip)
    {
        // The clip is handed over at creation. Null is passed too, by the test that needs only the
        // playable's clock.
        AnimationClipPlayable* playable = m_Graph->CreatePlayable<AnimationClipPlayable>(clip);
        return playable;
    }
};

TEST_F(ClipPlayableTest, ATimeWrappingPastTheEndMovesByTheRestOfTheLastCycleAndTheStartOfTheNext)
{
    // 4 units a second: 0.9 s to 1.1 s is 0.4 to the end and 0.4 from the start of the next cycle.
    AnimationClip* walk = NewClip("walk", 1, 0, 4, 0, 1);
    BindClips({walk});
    m_Input.rootMotionWanted = true;
    struct Case
    {
        bool loop;
        float deltaX;
    };
    // Looping adds both parts: 0.1 s * 4 + 0.1 s * 4 = 0.8. Clamped, the time stops at 1 s, so
    // only the first 0.4 counts. Subtracting the two poses would give 0.4 - 3.6 = -3.2 when
    // looping, which is why the wrap needs its own handling.
    const Case cases[] = {{true, 0.8f}, {false, 0.4f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.loop ? "looping" : "clamped");
        AnimationClipPlayable* playable = Play(walk);
        // The override belongs to the playable, so both cases share one clip and one binding.
        playable->SetLoopOverride(true, c.loop);
        BindTree(*playable);
        ASSERT_TRUE(playable->HasBoundConstant());
        EXPECT_EQ(c.loop, playable->IsLooping());
        Step(*playable, 0.9, 1.1);
        EvalOutput& output = NewOutput();
        playable->MotionPass(m_Constant, m_Input, output);
        EXPECT_NEAR(c.deltaX, kestrane::GetDeltaPosition(output.motion).x, 1e-4f);
        EXPECT_TRUE(output.rootMotionWritten);
        EXPECT_EQ(1.0f, output.motion.gravityWeight) << "no gravity curve, no root curves, no root bone";
        // Looping, 1.1 s wraps to 0.1 s and x is 0.4; clamped, the pose stays at the end, where x
        // is 4.
        EXPECT_NEAR(c.loop ? 0.4f : 4.0f, RootX(output), 1e-4f) << "the pose at 1.1 s";
    }
}

TEST_F(ClipPlayableTest, AWeightFadingOutLeavesOneLastSpanAndFadingInStartsJustBeforeThePreviousTime)
{
    AnimationClip* steps = NewClip("steps", 1, 0, 1, 0, 1);
    // The event lies exactly on the previous time of the step below, the boundary where it could
    // be missed or fire twice.
    AddEvent(*steps, 0.2f);
    BindClips({steps});
    AnimationClipPlayable* playable = Play(steps);
    BindTree(*playable);
    Step(*playable, 0.2, 0.3);

    // The list is never cleared, so the sizes checked below add up over the calls: 0, 1, 2, 3 and
    // 3 again.
    dynamic_array<ClipEventSpan> spans(kMemTempAlloc);
    playable->CollectClipEvents(spans, 0.0f);
    EXPECT_TRUE(spans.empty()) << "silent before and after";
    // Going from weight 0 to 0.3 is a fade-in. An event on a span's start does not fire from that
    // span, so the start moves back by 1e-6 to let the event at 0.2 in.
    playable->CollectClipEvents(spans, 0.3f);
    ASSERT_EQ(1u, spans.size());
    EXPECT_FLOAT_EQ(0.2f - 1e-6f, spans[0].previousTime);
    EXPECT_FLOAT_EQ(0.3f, spans[0].time);
    EXPECT_FLOAT_EQ(0.3f, spans[0].weight);
    EXPECT_EQ(steps->GetInstanceID(), spans[0].clipInstanceID);
    // No step lies between the two calls. Only the weight remembered from the last collection
    // differs, and it alone removes the lead.
    playable->CollectClipEvents(spans, 0.3f);
    ASSERT_EQ(2u, spans.size());
    EXPECT_FLOAT_EQ(0.2f, spans[1].previousTime) << "no lead once playing";
    // The event right at the previous time fires from the fade-in span only.
    for (size_t i = 0; i < 2; ++i)
    {
        AnimationEventFiring firing;
        FillEventFiring(spans[i], firing);
        dynamic_array<PassedAnimationEvent> passed(kMemTempAlloc);
        CollectPassedEvents(steps->GetEvents(), steps->GetLength(), false, firing, passed);
        EXPECT_EQ(i == 0 ? 1u : 0u, passed.size()) << i;
    }
    // The weight drops from 0.3 to 0, which still yields one span, with weight 0. The next call
    // finds 0 before and after and adds none.
    playable->CollectClipEvents(spans, 0.0f);
    ASSERT_EQ(3u, spans.size());
    EXPECT_EQ(0.0f, spans[2].weight) << "the fade-out span";
    playable->CollectClipEvents(spans, 0.0f);
    EXPECT_EQ(3u, spans.size());

    // A clip without events collects nothing at any weight.
    AnimationClipPlayable* quiet = Play(steps);
    // This empties the clip's own event list, which the first playable uses as well, so it has to
    // come after every check that needs the event.
    const_cast<dynamic_array<AnimationEvent>&>(steps->GetEvents()).clear();
    BindTree(*quiet);
    // With events, a fresh playable collected at weight 1 would give a fade-in span; the count
    // staying at 3 shows that the empty list stops it.
    quiet->CollectClipEvents(spans, 1.0f);
    EXPECT_EQ(3u, spans.size());
}

TEST_F(ClipPlayableTest, AnExplicitTimeKeepsTheTimeBeforeItAsPreviousThroughTheNextAdvance)
{
    AnimationClipPlayable* playable = Play(nullptr);
    playable->AdvanceTime(0.5);
    EXPECT_FLOAT_EQ(0.0f, playable->GetPreviousTime());
    // A jump records the time it left, 0.5, as the previous time.
    playable->SetTime(2.0);
    EXPECT_FLOAT_EQ(0.5f, playable->GetPreviousTime());
    // The first advance after SetTime is swallowed: the time stays at 2.0 rather than becoming
    // 2.1, so the frame plays exactly the time that was set. The second advance is an ordinary
    // one, from 2.0 to 2.1.
    playable->AdvanceTime(0.1);
    EXPECT_FLOAT_EQ(0.5f, playable->GetPreviousTime());
    EXPECT_DOUBLE_EQ(2.0, playable->m_Time);
    playable->AdvanceTime(0.1);
    EXPECT_FLOAT_EQ(2.0f, playable->GetPreviousTime());
    EXPECT_NEAR(2.1, playable->m_Time, 1e-9);
}

TEST_F(ClipPlayableTest, APosePassWithoutAMotionPassSamplesFirst)
{
    // Over 2 s the root moves 1 unit a second and the level climbs 10 a second from 10. At 0.5 s
    // that is x 0.5 and level 15, at 1.5 s level 25.
    AnimationClip* rise = NewClip("rise", 2, 0, 2, 10, 30);
    BindClips({rise});
    AnimationClipPlayable* playable = Play(rise);
    BindTree(*playable);
    EvalOutput& output = NewOutput();
    playable->SetTime(0.5);
    playable->PosePass(m_Constant, m_Input, output);
    EXPECT_NEAR(15.0f, Level(output), 1e-4f);
    EXPECT_NEAR(0.5f, RootX(output), 1e-4f);
    EXPECT_TRUE(output.mask->m_FloatValues[m_LevelSlot]);
    // The same playable and output are used again, so a sample kept from the first pass would show
    // as level 15.
    playable->SetTime(1.5);
    playable->PosePass(m_Constant, m_Input, output);
    EXPECT_NEAR(25.0f, Level(output), 1e-4f) << "each pose pass alone samples its own time";
}

TEST_F(ClipPlayableTest, AClipTheBindingLacksStaysBoundAndWritesOnlyDefaults)
{
    AnimationClip* bound = NewClip("bound", 1, 0, 1, 5, 5);
    // This clip is left out of BindClips. Its values 3 and 8 differ from the default 42 and the
    // filler -1, so a sampled value could not pass unnoticed.
    AnimationClip* missing = NewClip("missing", 1, 3, 3, 8, 8);
    BindClips({bound});
    m_Defaults->m_FloatValues[m_LevelSlot] = 42.0f;
    for (bool writeDefaults : {false, true})
    {
        SCOPED_TRACE(writeDefaults ? "writes defaults" : "keeps defaults");
        AnimationClipPlayable* playable = Play(missing);
        playable->SetWriteDefaults(writeDefaults);
        BindTree(*playable);
        EXPECT_TRUE(playable->m_Bound);
        EXPECT_FALSE(playable->HasBoundConstant());
        EvalOutput& output = NewOutput();
        output.values->m_FloatValues[m_LevelSlot] = -1.0f;
        // The mask starts as the opposite of the expected result, so the evaluation has to set it
        // when defaults are written and clear it when they are not.
        kestrane::ValueArrayMaskFill(output.mask, !writeDefaults);
        playable->SetTime(0.5);
        Evaluate(*playable, output);
        if (writeDefaults)
            EXPECT_FALSE(output.mask->m_FloatValues[m_LevelSlot]) << "nothing written";
        else
        {
            EXPECT_TRUE(output.mask->m_FloatValues[m_LevelSlot]);
            EXPECT_EQ(42.0f, Level(output));
        }
    }
}

TEST_F(ClipPlayableTest, AClipWhoseBindingsNameMoreCurvesThanItsBlockHoldsPlaysNothing)
{
    // As a file may store it: the bindings go on past the block's two curves.
    AnimationClip* damaged = NewClip("damaged", 1, 0, 1, 5, 5);
    // The clip is built before its bindings are edited, so that the extra entries join those that
    // go with the finished block.
    damaged->EnsureMuscleClip();
    auto& bindings = const_cast<AnimationClipBindingConstant&>(damaged->GetBindingConstant()).genericBindings;
    for (uint32_t path = 1; path <= 3; ++path)
    {
        // The entry is copied first: push_back may move the array, and a reference to its first
        // element would then dangle.
        GenericBinding extra = bindings[0];
        extra.path = path;
        bindings.push_back(extra);
    }
    BindClips({damaged});
    AnimationClipPlayable* playable = Play(damaged);
    BindTree(*playable);
    EXPECT_TRUE(playable->m_Bound);
    EXPECT_FALSE(playable->HasBoundConstant());
    EvalOutput& output = NewOutput();
    playable->SetTime(0.5);
    Evaluate(*playable, output);
    EXPECT_FALSE(output.mask->m_FloatValues[m_LevelSlot]) << "nothing written";
}

TEST_F(ClipPlayableTest, AClipMadeInCodeIsBuiltWhenCollectedSoThatASetOfTheCollectedClipsPlaysIt)
{
    // As the Animator does for outputs of other graphs: collect the tree's clips, make a set of them, bind.
    AnimationClip* rise = NewClip("rise", 2, 0, 2, 10, 30);
    // Were the clip built already, the test could not show that collecting it does the building.
    ASSERT_FALSE(rise->HasMuscleClip());
    AnimationClipPlayable* playable = Play(rise);
    dynamic_array<AnimationClip*> clips(kMemTempAlloc);
    playable->CollectClips(clips);
    ASSERT_EQ(1u, clips.size());
    // The set is made from the collected pointer, so what follows depends on what CollectClips
    // returned.
    BindClips({clips[0]}, false);
    BindTree(*playable);
    ASSERT_TRUE(playable->HasBoundConstant());
    EvalOutput& output = NewOutput();
    playable->SetTime(0.5);
    Evaluate(*playable, output);
    EXPECT_TRUE(output.mask->m_FloatValues[m_LevelSlot]);
    EXPECT_NEAR(15.0f, Level(output), 1e-4f);
}

TEST_F(ClipPlayableTest, AClipOfLengthZeroSamplesItsStart)
{
    AnimationClip* still = CreateObjectFromCode<AnimationClip>();
    m_Clips.push_back(still);
    AnimationCurveVec3 pose;
    pose.AddKey(KeyframeVec3(0.0f, Vector3f(5, 0, 0)));
    still->AddPositionCurve(pose, "");
    AnimationCurve level;
    level.AddKey(Keyframe(0.0f, 9.0f));
    still->AddFloatCurve(level, "", TypeOf<MonoBehaviour>(), kLevelField);
    AnimationClipSettings settings = still->GetSettings();
    // With a stop time of 0 the length is 0, and a time divided by it is not finite.
    settings.stopTime = 0.0f;
    still->SetSettings(settings);
    BindClips({still});
    AnimationClipPlayable* playable = Play(still);
    BindTree(*playable);
    ASSERT_TRUE(playable->HasBoundConstant());
    EvalOutput& output = NewOutput();
    m_Input.rootMotionWanted = true;
    // The step runs from 0.3 to 0.7, both past the end, so the start pose must come out whatever
    // the time.
    Step(*playable, 0.3, 0.7);
    Evaluate(*playable, output);
    EXPECT_EQ(5.0f, RootX(output));
    EXPECT_EQ(9.0f, Level(output));
    // A NaN or infinite delta would spread into the position of whatever is moved by it.
    EXPECT_TRUE(std::isfinite(kestrane::GetDeltaPosition(output.motion).x));
}
} // namespace clipplayabletest
} // namespace
