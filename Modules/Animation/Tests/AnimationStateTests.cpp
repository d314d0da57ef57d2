// The legacy play head on its own: wrapping by mode, the end of a clamping play with and without its
// fade-out, backward play, fades and their speeds, layer synchronisation and the unknown wrap mode.

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationState.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// The states are built by State() on clips made by Clip(), and the fixture owns both until
// TearDown. Each test drives a state by calling Update with absolute game times, counted from the
// 0 at which State() enables it, so no engine clock or player component takes part.
class AnimationStateTest : public EngineTest
{
protected:
    // The states go before the clips they were initialised with, and the base class goes last, so
    // the clips are destroyed while the engine harness is still up.
    void TearDown() override
    {
        m_States.clear();
        for (AnimationClip* clip : m_Clips)
            DestroyObjectHighLevel(clip);
        EngineTest::TearDown();
    }
    // A legacy clip whose one scale curve keys the range [start, stop].
    AnimationClip* Clip(float start, float stop)
    {
        AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
        m_Clips.push_back(clip);
        clip->SetName("Clip");
        clip->SetLegacy(true);
        AnimationCurveVec3 curve;
        curve.AddKey(KeyframeVec3(start, Vector3f(0, 0, 0)));
        // An empty range gets a single key, not two keys at the same time. Clip(0.5, 0.5)
        // therefore starts and stops at 0.5.
        if (stop != start)
            curve.AddKey(KeyframeVec3(stop, Vector3f(1, 1, 1)));
        clip->AddScaleCurve(curve, "");
        clip->AwakeFromLoad(kDefaultAwakeFromLoad);
        return clip;
    }
    // Playing at game time 0 with weight 1.
    AnimationState& State(float start, float stop, int32_t wrapMode)
    {
        // Held by pointer so that the returned reference stays valid when the vector grows; the
        // synchronising test uses three states at once.
        m_States.push_back(std::make_unique<AnimationState>());
        AnimationState& state = *m_States.back();
        state.Init("Clip", Clip(start, stop), wrapMode, false, 0.0);
        state.SetEnabled(true, 0.0);
        state.SetWeight(1.0f);
        return state;
    }

    std::vector<AnimationClip*> m_Clips;
    std::vector<std::unique_ptr<AnimationState>> m_States;
};

// With the range [0, 2], looping takes whole lengths off: 5.5 - 2 * 2 = 1.5, and -0.5 + 2 = 1.5.
// Ping-pong repeats every 4: 3.0 is 1 past the end and comes back to 1, and 5.0 is 1 into the
// second round. Once and clamp-forever hold the nearer end, while the default mode leaves 3.0 as
// it is.
TEST_F(AnimationStateTest, TimeWrapsByModeAndAnEmptyRangeHoldsItsStart)
{
    struct Case
    {
        int32_t mode;
        float start, stop;
        double time;
        float wrapped;
    };
    const Case cases[] = {
        {AnimationState::kWrapLoop, 0, 2, 5.5, 1.5f},
        {AnimationState::kWrapLoop, 0, 2, -0.5, 1.5f},
        {AnimationState::kWrapPingPong, 0, 2, 3.0, 1.0f},
        {AnimationState::kWrapPingPong, 0, 2, 5.0, 1.0f},
        {AnimationState::kWrapPingPong, 0, 2, 2.5, 1.5f},
        {AnimationState::kWrapOnce, 0, 2, 3.0, 2.0f},
        {AnimationState::kWrapClampForever, 0, 2, -1.0, 0.0f},
        {AnimationState::kWrapDefault, 0, 2, 3.0, 3.0f},
        // Would divide by the empty length.
        {AnimationState::kWrapLoop, 0.5f, 0.5f, 3.0, 0.5f},
        {AnimationState::kWrapPingPong, 0.5f, 0.5f, 3.0, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " [" << c.start << ", " << c.stop << "] at " << c.time);
        AnimationState& state = State(c.start, c.stop, c.mode);
        ASSERT_FLOAT_EQ(c.start, state.GetClipStart());
        ASSERT_FLOAT_EQ(c.stop, state.GetClipStop());
        // The wrapped time is read straight after this, with no Update in between.
        state.SetTime(c.time);
        EXPECT_FLOAT_EQ(c.wrapped, state.GetWrappedTime());
        EXPECT_FALSE(std::isnan(state.GetWrappedTime()));
    }
}

TEST_F(AnimationStateTest, AClampingPlayEndsAtTheClipEndOrFadesOutBeforeIt)
{
    // Without a fade-out: stopped in the update that passes the end.
    AnimationState& plain = State(0, 1, AnimationState::kWrapOnce);
    // Landing exactly on the end is not yet past it, so the state plays on. Update returns true
    // only in the call that stops the state.
    EXPECT_FALSE(plain.Update(1.0, nullptr));
    EXPECT_TRUE(plain.IsEnabled());
    EXPECT_TRUE(plain.Update(1.1, nullptr));
    EXPECT_FALSE(plain.IsEnabled());
    // The position at the stop is kept apart from the running time, which goes back to 0, so the
    // end pose can still be read after the rewind.
    EXPECT_FLOAT_EQ(1.0f, plain.GetStoppedWrappedTime());
    EXPECT_EQ(0.0, plain.GetTime()) << "rewound";

    // A fade-out of 0.3 s starts 0.3 s before the end and reaches 0 at the end.
    AnimationState& faded = State(0, 1, AnimationState::kWrapOnce);
    faded.SetFadeOutLength(0.3f);
    // The fade is due at 1.0 - 0.3 = 0.7, so at 0.6 the weight is still full.
    EXPECT_FALSE(faded.Update(0.6, nullptr));
    EXPECT_FLOAT_EQ(1.0f, faded.GetWeight());
    EXPECT_FALSE(faded.Update(0.8, nullptr));
    // The fade counts from 0.7 although no update fell there: at 0.8 the weight is (1.0 - 0.8) /
    // 0.3 = 2/3, and at 0.9 it is 1/3.
    EXPECT_NEAR(2.0f / 3.0f, faded.GetWeight(), 1e-4);
    EXPECT_FALSE(faded.Update(0.9, nullptr));
    EXPECT_NEAR(1.0f / 3.0f, faded.GetWeight(), 1e-4);
    EXPECT_TRUE(faded.Update(1.05, nullptr));
    EXPECT_EQ(0.0f, faded.GetWeight());
    EXPECT_FALSE(faded.IsEnabled());

    // Backward play stops at the clip's start.
    AnimationState& backward = State(0, 1, AnimationState::kWrapOnce);
    backward.SetSpeed(-1.0f);
    backward.SetTime(1.0);
    // From time 1.0 at speed -1, game time 0.5 gives 0.5. Game time 1.2 would give -0.2, which is
    // before the start, so the state stops and 0 is kept.
    EXPECT_FALSE(backward.Update(0.5, nullptr));
    EXPECT_FLOAT_EQ(0.5f, backward.GetWrappedTime());
    EXPECT_TRUE(backward.Update(1.2, nullptr));
    EXPECT_FALSE(backward.IsEnabled());
    EXPECT_FLOAT_EQ(0.0f, backward.GetStoppedWrappedTime());
}

TEST_F(AnimationStateTest, FadesApplyWithinOneUpdateWhenShortAndKeepTheFasterRunningFade)
{
    // Both a zero length and one shorter than the 0.016 s step must be finished after a single
    // update, without a division by zero or a weight beyond the target.
    for (float length : {0.0f, 0.001f})
    {
        SCOPED_TRACE(length);
        AnimationState& state = State(0, 10, AnimationState::kWrapLoop);
        state.SetWeight(0.0f);
        state.Fade(1.0f, length, false);
        state.Update(0.016, nullptr);
        EXPECT_FLOAT_EQ(1.0f, state.GetWeight());
        EXPECT_FALSE(state.IsFading());
    }
    AnimationState& state = State(0, 10, AnimationState::kWrapLoop);
    state.SetWeight(0.0f);
    state.Fade(1.0f, 0.5f, false);
    // The first fade moves the weight by 2 per second and this one by 0.5. The faster stays, so
    // 0.25 s gives 0.5 and not 0.125.
    state.Fade(1.0f, 2.0f, false);
    state.Update(0.25, nullptr);
    EXPECT_FLOAT_EQ(0.5f, state.GetWeight()) << "the 0.5 s fade kept";
    // A fade that stops the state when it ends.
    state.Fade(0.0f, 0.25f, true);
    // Begun at 0.25, the fade is due to end at 0.5. At 0.3 it is still running, and the update at
    // 0.5 both finishes it and stops the state.
    EXPECT_FALSE(state.Update(0.3, nullptr));
    EXPECT_TRUE(state.Update(0.5, nullptr));
    EXPECT_FALSE(state.IsEnabled());
}

// The normalised times are 0.25 / 1 and 1.5 / 2 = 0.75. Equal weights average them to 0.5, which
// becomes 0.5 s in the short clip and 1.0 s in the long one.
TEST_F(AnimationStateTest, SynchronisingALayerAveragesNormalisedTimeAndSpeedByWeight)
{
    AnimationState& shortState = State(0, 1, AnimationState::kWrapLoop);
    AnimationState& longState = State(0, 2, AnimationState::kWrapLoop);
    AnimationState& otherLayer = State(0, 2, AnimationState::kWrapLoop);
    otherLayer.SetLayer(1);
    shortState.SetTime(0.25);
    longState.SetTime(1.5);
    otherLayer.SetTime(0.1);
    dynamic_array<AnimationState*> states(kMemTempAlloc);
    states.push_back(&shortState);
    states.push_back(&longState);
    states.push_back(&otherLayer);
    AnimationState::SynchronizeLayer(states, 0);
    EXPECT_DOUBLE_EQ(0.5, shortState.GetTime());
    EXPECT_DOUBLE_EQ(1.0, longState.GetTime());
    EXPECT_FLOAT_EQ(1.0f, longState.GetWrappedTime());
    // Speeds of 1 per clip length average to 0.75 normalised lengths per second.
    EXPECT_FLOAT_EQ(0.75f, shortState.GetPlaybackSpeed());
    // In normalised lengths the speeds are 1 / 1 and 1 / 2, averaging 0.75. Scaled back by the
    // length of 2 that is 1.5 for the long clip.
    EXPECT_FLOAT_EQ(1.5f, longState.GetPlaybackSpeed());
    EXPECT_DOUBLE_EQ(0.1, otherLayer.GetTime()) << "another layer";
}

TEST_F(AnimationStateTest, AnUnknownWrapModeIsReportedInEveryUpdateAndAdvancesUnwrapped)
{
    // Mode 3 is one the state does not know. The time still advances, and 1.5 is returned
    // unwrapped although the clip ends at 1.
    AnimationState& state = State(0, 1, 3);
    LogCapture log;
    state.Update(0.5, nullptr);
    state.Update(1.5, nullptr);
    EXPECT_EQ(2, log.Count("Unknown wrapMode"));
    EXPECT_FLOAT_EQ(1.5f, state.GetWrappedTime());
}
} // namespace
