// Building a clip's data block: which curves the builder keeps as keys, samples or constants, the layout and
// the table of animator curves, the clip's two curve flags and human test, weighted keys baked at the sample
// rate, clips with only events, and clips whose rate or times would ask for unbounded data.

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/Animator.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Modules/Animation/KestraneClipBuilder.h"
#include "Modules/Animation/kestrane/clip/ClipMuscleConstant.h"
#include "Modules/Animation/kestrane/human/MuscleCurves.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Every key takes the same value and the same slope on both sides, so the slope alone decides
// whether the curve moves: slope 0 gives a constant, slope 1 gives a curve that bends between
// equal keys.
AnimationCurve FloatCurveOf(const std::vector<float>& times, float value, float slope)
{
    AnimationCurve curve;
    for (float time : times)
    {
        Keyframe key(time, value);
        key.inSlope = key.outSlope = slope;
        curve.AddKey(key);
    }
    return curve;
}

// Both ends are included: EvenTimes(3, 1.0f) gives 0, 0.5 and 1. The division by count - 1 needs a
// count of at least 2.
std::vector<float> EvenTimes(int count, float span)
{
    std::vector<float> times;
    for (int i = 0; i < count; ++i)
        times.push_back(span * (float)i / (float)(count - 1));
    return times;
}

TEST(KestraneClipBuilderTest, CurvesGoWhereTheyCostFewestBytes)
{
    const float inf = std::numeric_limits<float>::infinity();
    // This is the ten-key curve that goes to dense below, apart from one infinite slope, so that
    // slope alone is what moves it to streamed.
    AnimationCurve stepped = FloatCurveOf(EvenTimes(10, 1.0f), 1.0f, 1.0f);
    stepped.GetKey(0).outSlope = inf;
    AnimationCurve crowded = FloatCurveOf(EvenTimes(10, 1.0f), 1.0f, 1.0f);
    // Key 4 stands at 4/9 = 0.444 s, so key 5 moves to 0.454 s, closer than one frame at 60 Hz
    // (0.0167 s). It still lies before key 6 at 0.667 s, so the keys stay in order.
    crowded.GetKey(5).time = crowded.GetKey(4).time + 0.01f;
    AnimationCurve unbounded = FloatCurveOf({0.0f, inf}, 1.0f, 1.0f);
    struct Case
    {
        const char* name;
        AnimationCurve curve;
        bool highQuality;
        int32_t group;
    };
    // The sums in the names follow from 60 samples of 4 bytes for dense, 240 in all, against 28
    // bytes a key for streamed: 3 keys cost 84 and 10 keys cost 280. High quality rules dense out
    // whatever the sum, but a constant stays a constant.
    const Case cases[] = {
        {"two equal keys with flat slopes", FloatCurveOf({0.0f, 1.0f}, 3.0f, 0.0f), false, kClipCurveConstant},
        {"slopes of 2e-6", FloatCurveOf({0.0f, 1.0f}, 3.0f, 2e-6f), false, kClipCurveStreamed},
        {"constant at high quality", FloatCurveOf({0.0f, 1.0f}, 3.0f, 0.0f), true, kClipCurveConstant},
        {"3 keys over 1 s: 240 > 84 bytes", FloatCurveOf(EvenTimes(3, 1.0f), 1.0f, 1.0f), false, kClipCurveStreamed},
        {"10 keys over 1 s: 240 <= 280 bytes", FloatCurveOf(EvenTimes(10, 1.0f), 1.0f, 1.0f), false, kClipCurveDense},
        {"10 keys at high quality", FloatCurveOf(EvenTimes(10, 1.0f), 1.0f, 1.0f), true, kClipCurveStreamed},
        {"a stepped first key", stepped, false, kClipCurveStreamed},
        {"two keys closer than a frame", crowded, false, kClipCurveStreamed},
        {"no keys", AnimationCurve(), false, kClipCurveSkipped},
        {"an infinite last time", unbounded, false, kClipCurveSkipped},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.group, ClassifyClipCurve(c.curve, c.highQuality, 60.0f));
    }

    // Keys at least 1/60 - 0.0005 s apart are far enough for dense.
    for (const float spacing : {1.0f / 60.0f - 0.0004f, 1.0f / 60.0f - 0.0006f})
    {
        // The two spacings, about 0.01627 and 0.01607 s, lie on either side of the limit of
        // 0.01617 s. Ten keys span only some 0.15 s, where a few samples cost far less than 280
        // bytes, so the spacing is what decides the group.
        AnimationCurve close;
        for (int i = 0; i < 10; ++i)
        {
            Keyframe key(spacing * (float)i, (float)i);
            key.inSlope = key.outSlope = 1.0f;
            close.AddKey(key);
        }
        EXPECT_EQ(spacing > 1.0f / 60.0f - 0.0005f ? kClipCurveDense : kClipCurveStreamed,
                  ClassifyClipCurve(close, false, 60.0f))
            << spacing;
    }

    // The sign flips at each key, so the components jump between 0.6 and -0.6 although the
    // rotation stays put. A comparison by component would stream this curve.
    AnimationCurveQuat flipping;
    for (int i = 0; i < 4; ++i)
    {
        const float sign = i % 2 == 0 ? 1.0f : -1.0f;
        KeyframeQuat key((float)i, Quaternionf(0.0f, 0.6f * sign, 0.0f, 0.8f * sign));
        key.inSlope = key.outSlope = Quaternionf(0, 0, 0, 0);
        flipping.AddKey(key);
    }
    EXPECT_EQ(kClipCurveConstant, ClassifyClipCurve(flipping, false, 60.0f)) << "q and -q are one rotation";
}

class ClipBuildingTest : public EngineTest
{
protected:
    void TearDown() override
    {
        // The clips go while the engine is still up, so this must come before the base TearDown.
        for (AnimationClip* clip : m_Clips)
            DestroyObjectHighLevel(clip);
        EngineTest::TearDown();
    }
    // The clip is recorded as soon as it exists, so it is destroyed even when a failed ASSERT
    // leaves the test early.
    AnimationClip* NewClip()
    {
        m_Clips.push_back(CreateObjectFromCode<AnimationClip>());
        m_Clips.back()->SetName("Built");
        return m_Clips.back();
    }
    std::vector<AnimationClip*> m_Clips;
};

// The two ends differ, so the curve is never constant. It counts as three curves in the layout,
// one for each of x, y and z.
AnimationCurveVec3 Slide()
{
    AnimationCurveVec3 curve;
    curve.AddKey(KeyframeVec3(0.0f, Vector3f(-2, 0, 0)));
    curve.AddKey(KeyframeVec3(1.0f, Vector3f(2, 0, 0)));
    return curve;
}

TEST_F(ClipBuildingTest, TheGroupsAreLaidOutStreamedDenseConstantWithTheAnimatorCurvesIndexed)
{
    AnimationClip* clip = NewClip();
    // At high quality the ten-key curve below would be streamed, and the dense group would stay
    // empty.
    clip->SetUseHighQualityCurve(false);
    clip->AddFloatCurve(FloatCurveOf({0.0f, 1.0f}, 0.5f, 0.0f), "", TypeOf<Animator>(), "Spine Front-Back");
    clip->AddFloatCurve(FloatCurveOf(EvenTimes(10, 1.0f), 1.0f, 1.0f), "", TypeOf<Animator>(), "MotionT.x");
    clip->AddPositionCurve(Slide(), "Arm");
    // The builder is first driven by hand, filled and then laid out, because the clip itself
    // doesn't hand out the index array.
    KestraneClipBuilder builder;
    ASSERT_TRUE(FillClipBuilder(*clip, builder));
    ASSERT_TRUE(builder.PrepareLayout());
    EXPECT_EQ(3u, builder.GetGroup(kClipCurveStreamed).curveCount) << "the position";
    EXPECT_EQ(1u, builder.GetGroup(kClipCurveDense).curveCount) << "the motion curve";
    EXPECT_EQ(1u, builder.GetGroup(kClipCurveConstant).curveCount) << "the muscle";
    EXPECT_EQ(5u, builder.GetCurveCount());
    // The index array maps a slot to a curve's place in the whole layout. The streamed curves take
    // 0 to 2, so the dense one is 3 and the constant one is 4.
    EXPECT_EQ(3, builder.GetIndexArray()[0]) << "MotionT.x after the streamed curves";
    // The slot is found by the checksum of the attribute name; 16 is the length of that name and
    // has to change with it.
    const int32_t muscle = kestrane::FindMuscleCurveIndex(Crc32Compute("Spine Front-Back", 16));
    // This stops the test before a failed lookup is used as an array index, and keeps the muscle
    // apart from slots 0 and 1, which are checked on their own.
    ASSERT_GE(muscle, 14);
    EXPECT_EQ(4, builder.GetIndexArray()[muscle]) << "the constant muscle still indexed";
    // A slot that no curve drives holds -1, since 0 is a valid curve index.
    EXPECT_EQ(-1, builder.GetIndexArray()[1]);

    // The clip now builds its own block; the builder filled above is not passed to it.
    clip->EnsureMuscleClip();
    ASSERT_TRUE(clip->HasMuscleClip());
    const dynamic_array<GenericBinding>& bindings = clip->GetBindingConstant().genericBindings;
    // Five curves need only three bindings, because x, y and z of the position share one. The
    // bindings follow the order of the groups: streamed, dense, constant.
    ASSERT_EQ(3u, bindings.size());
    EXPECT_EQ((uint32_t)kBindTransformPosition, bindings[0].attribute);
    EXPECT_EQ(0u, bindings[1].attribute) << "the motion curve's slot";
    EXPECT_EQ((uint32_t)muscle, bindings[2].attribute);
    EXPECT_TRUE(clip->IsHumanMotion());
    const kestrane::Clip& built = *clip->GetMuscleClip()->m_Clip;
    EXPECT_EQ(3u, built.m_StreamedClip.curveCount);
    EXPECT_EQ(1u, built.m_DenseClip.m_CurveCount);
    // Two equal keys shrink to a single stored float. The size has to hold before the value is
    // read.
    ASSERT_EQ(1u, built.m_ConstantClip.dataSize);
    EXPECT_EQ(0.5f, built.m_ConstantClip.data.Get()[0]);
    EXPECT_TRUE(kestrane::ValidateClipMuscleConstant(clip->GetMuscleClip()));
}

TEST_F(ClipBuildingTest, RootAndMotionCurvesSetTheFlagsAndMuscleCurvesMakeAHumanMotion)
{
    AnimationClip* generic = NewClip();
    // The empty path means the object that carries the animation, so this position curve is root
    // movement. In the layout test the same curve on "Arm" is an ordinary binding.
    generic->AddPositionCurve(Slide(), "");
    generic->AddFloatCurve(FloatCurveOf({0.0f, 1.0f}, 1.0f, 1.0f), "", TypeOf<Animator>(), "MotionT.x");
    generic->EnsureMuscleClip();
    EXPECT_TRUE(generic->HasGenericRootTransform());
    EXPECT_TRUE(generic->HasMotionFloatCurves());
    EXPECT_FALSE(generic->IsHumanMotion());

    AnimationClip* human = NewClip();
    human->AddFloatCurve(FloatCurveOf({0.0f, 1.0f}, 1.0f, 1.0f), "", TypeOf<Animator>(), "Spine Front-Back");
    // The answer is asked for on both sides of the build, because it has to come from the curves
    // while there is no block yet.
    EXPECT_TRUE(human->IsHumanMotion()) << "before building";
    human->EnsureMuscleClip();
    ASSERT_TRUE(human->HasMuscleClip());
    EXPECT_TRUE(human->IsHumanMotion()) << "after building";
    // The muscle curve has the same path and type as MotionT.x above, so only the attribute name
    // keeps it from setting the motion flag.
    EXPECT_FALSE(human->HasGenericRootTransform());
    EXPECT_FALSE(human->HasMotionFloatCurves());
}

TEST_F(ClipBuildingTest, AWeightedSegmentReachesTheBuilderBakedAtTheSampleRate)
{
    AnimationClip* clip = NewClip();
    clip->SetSampleRate(30.0f);
    AnimationCurve weighted = FloatCurveOf({0.0f, 1.0f}, 0.0f, 0.0f);
    // Differing values keep the curve from being a constant.
    weighted.GetKey(1).value = 1.0f;
    // Only the first key is weighted, which is enough to have the whole segment baked.
    weighted.GetKey(0).weightedMode = 2;
    weighted.GetKey(0).outWeight = 0.8f;
    clip->AddFloatCurve(weighted, "", TypeOf<Animator>(), "MotionT.x");
    KestraneClipBuilder builder;
    ASSERT_TRUE(FillClipBuilder(*clip, builder));
    // The group is read without a call to PrepareLayout, so the baking has to happen while the
    // builder is being filled.
    const KestraneClipBuilder::Group& streamed = builder.GetGroup(kClipCurveStreamed);
    ASSERT_EQ(1u, streamed.floats.size());
    const AnimationCurve& handed = streamed.floats[0].curve;
    // One second at 30 samples a second makes 30 steps and, with both ends, 31 keys. The loop
    // below reads all of them, so a wrong count must stop the test here.
    ASSERT_EQ(31, handed.GetKeyCount());
    for (int i = 0; i <= 30; ++i)
    {
        EXPECT_NEAR((float)i / 30.0f, handed.GetKey(i).time, 1e-5f) << i;
        EXPECT_EQ(0, handed.GetKey(i).weightedMode) << i;
    }
}

TEST_F(ClipBuildingTest, TheBuilderWarnsOfGenericCurvesOnTransformAndBuildsTheRest)
{
    AnimationClip* clip = NewClip();
    // Only the route is wrong here: position has its own kind of curve, as the next line uses, and
    // can't be bound as a float property by name.
    clip->AddFloatCurve(FloatCurveOf({0.0f, 1.0f}, 1.0f, 1.0f), "", TypeOf<Transform>(), "m_LocalPosition.x");
    clip->AddPositionCurve(Slide(), "");
    // The capture has to exist before the build that logs the warning.
    LogCapture log;
    clip->EnsureMuscleClip();
    EXPECT_EQ(1, log.Count("Cannot bind generic curve on Transform component, only position, rotation and scale "
                           "curve are supported."));
    ASSERT_TRUE(clip->HasMuscleClip());
    // These three are x, y and z of the position; the refused curve leaves neither a curve nor a
    // binding behind.
    EXPECT_EQ(3u, kestrane::ClipCurveCount(*clip->GetMuscleClip()->m_Clip));
    EXPECT_EQ(1u, clip->GetBindingConstant().genericBindings.size());
}

TEST_F(ClipBuildingTest, AClipWithOnlyEventsOrNothingGetsTheDefaultBlockAndALegacyClipNone)
{
    AnimationClip* events = NewClip();
    AnimationEvent event;
    event.time = 0.5f;
    event.functionName = "OnStep";
    events->AddEvent(event);
    KestraneClipBuilder builder;
    ASSERT_TRUE(FillClipBuilder(*events, builder));
    EXPECT_TRUE(builder.PrepareLayout()) << "events are something to build";
    EXPECT_EQ(0u, builder.GetCurveCount());
    events->EnsureMuscleClip();
    // The clip reports no size and no muscle clip even though a block was allocated. Only the
    // allocator tells this state from a clip that was never built.
    EXPECT_EQ(0u, events->GetMuscleClipSize());
    EXPECT_FALSE(events->HasMuscleClip());
    EXPECT_EQ(0.0f, events->GetLength());
    const kestrane::memory::ChainedAllocator& allocator = events->GetClipAllocator();
    EXPECT_NE(nullptr, allocator.GetFirstBlock()) << "the default block exists";
    events->EnsureMuscleClip();
    EXPECT_EQ(allocator.GetFirstBlock(), events->GetClipAllocator().GetFirstBlock()) << "not built again";

    AnimationClip* legacy = NewClip();
    legacy->SetLegacy(true);
    legacy->AddPositionCurve(Slide(), "");
    legacy->EnsureMuscleClip();
    EXPECT_FALSE(legacy->HasMuscleClip());
    // A legacy clip doesn't even get the default block, although unlike the clip above it has a
    // curve.
    EXPECT_EQ(nullptr, legacy->GetClipAllocator().GetFirstBlock());
}

TEST_F(ClipBuildingTest, AClipThatWouldAskForUnboundedDataBuildsNoBlockAndNamesItself)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        float sampleRate;
        float weightedSpan;
        float eventTime;
    };
    // A 0 in the last two columns leaves that part out: no weighted curve, or no event. The long
    // times ask for too much at 60 samples a second: 3.2e7 s would bake about 1.9e9 keys, and 1e7
    // s would take 6e8 dense samples.
    const Case cases[] = {
        {"a rate that is not a number", std::nanf(""), 0.0f, 0.0f},
        {"a rate of 0", 0.0f, 0.0f, 0.0f},
        {"a negative rate", -30.0f, 0.0f, 0.0f},
        {"an infinite rate", inf, 0.0f, 0.0f},
        {"a huge rate", 1e9f, 0.0f, 0.0f},
        {"weighted keys a year apart", 60.0f, 3.2e7f, 0.0f},
        {"a dense curve over an event far away", 60.0f, 0.0f, 1e7f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AnimationClip* clip = NewClip();
        // The name replaces the one from NewClip because the expected message quotes it.
        clip->SetName("Hostile");
        clip->SetSampleRate(c.sampleRate);
        // Without this the ten-key curve would be streamed, and its size would not grow with the
        // rate or the event time.
        clip->SetUseHighQualityCurve(false);
        if (c.weightedSpan > 0.0f)
        {
            AnimationCurve weighted = FloatCurveOf({0.0f, c.weightedSpan}, 0.0f, 0.0f);
            weighted.GetKey(1).value = 1.0f;
            weighted.GetKey(0).weightedMode = 2;
            clip->AddFloatCurve(weighted, "", TypeOf<Animator>(), "MotionT.x");
        }
        else
            clip->AddFloatCurve(FloatCurveOf(EvenTimes(10, 0.15f), 1.0f, 1.0f), "", TypeOf<Animator>(), "MotionT.x");
        if (c.eventTime > 0.0f)
        {
            AnimationEvent event;
            event.time = c.eventTime;
            clip->AddEvent(event);
        }
        // A new capture for each case keeps the count at one message a clip.
        LogCapture log;
        clip->EnsureMuscleClip();
        EXPECT_FALSE(clip->HasMuscleClip());
        EXPECT_EQ(1, log.Count("Animation clip 'Hostile' is not built"));
    }

    // An ordinary clip at an ordinary rate still builds.
    AnimationClip* ordinary = NewClip();
    // The curve is the one most of the refused cases use, which shows that they fail for their
    // rate or event time and not for their keys.
    ordinary->SetUseHighQualityCurve(false);
    ordinary->AddFloatCurve(FloatCurveOf(EvenTimes(10, 0.15f), 1.0f, 1.0f), "", TypeOf<Animator>(), "MotionT.x");
    ordinary->EnsureMuscleClip();
    EXPECT_TRUE(ordinary->HasMuscleClip());
}
} // namespace
