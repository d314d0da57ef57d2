/*
 * Drives whole particle systems through play, simulate, stop, cull and prewarm, and checks their
 * state, particle counts and place in the manager's list of active systems. Tests set up a system
 * through its settings and modules, then step it by hand with fixed frame times, so elapsed time
 * is known exactly enough to predict the outcome. In the checks, playState 0 is stopped, 1 is
 * playing and 2 is paused. Settings belong before Play, which draws the seed and the start delay
 * from them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

#include "Modules/ParticleSystem/ParticleSystemManager.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/Tests/ParticleSimulationSupport.h"
#include "Tests/Support/LogCapture.h"

using namespace particletest;

namespace
{
const char* const kPrecisionError =
    "Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is likely a too large value.";

class ParticleSystemPlayTest : public ParticleSimulationTest
{
protected:
    // Advances the system by frames x dt seconds in equal steps; a paused system stays where it
    // is.
    static void Frames(ParticleSystem& system, int frames, float dt)
    {
        for (int i = 0; i < frames; ++i)
            system.UpdateNow(0, 0, dt);
    }
    static bool Listed(const ParticleSystem& system)
    {
        // The index is tested against -1 first, since -1 cast to size_t would read far outside the
        // list. Comparing the entry with the system itself also catches an index that points at
        // another system.
        return system.GetManagerIndex() != -1 &&
               GetParticleSystemManagerPtr()->GetActiveSystems()[size_t(system.GetManagerIndex())] == &system;
    }
};

TEST_F(ParticleSystemPlayTest, ASystemGetsItsRendererAndPlaysOnAwakeOnlyOnAnActiveObject)
{
    ParticleSystem& system = NewSystem("Particles", false);
    EXPECT_NE(nullptr, system.GetGameObject().QueryComponent<ParticleSystemRenderer>());
    // On an inactive object Play has no effect: the state stays 0 and the system is not listed.
    system.Play();
    EXPECT_EQ(0, system.GetState().playState);
    EXPECT_FALSE(Listed(system));

    // Becoming active awakes it, which plays it with its playOnAwake.
    system.GetGameObject().Activate();
    EXPECT_TRUE(system.IsPlaying());
    EXPECT_TRUE(Listed(system));

    ParticleSystem& quiet = NewSystem("Quiet", false);
    quiet.SetPlayOnAwake(false);
    quiet.GetGameObject().Activate();
    EXPECT_FALSE(quiet.IsPlaying());
    // Without playOnAwake, activation alone leaves the system stopped, but an explicit Play works
    // now that its object is active.
    quiet.Play();
    EXPECT_TRUE(quiet.IsPlaying());
    EXPECT_TRUE(Listed(quiet));
}

TEST_F(ParticleSystemPlayTest, PlayOnAPlayingSystemRestartsItsTimeSeedsAndDelayButKeepsItsParticles)
{
    ParticleSystem& system = NewSystem();
    // Reset sets the upper end and minScalar the lower, so each start draws a delay between 1 and
    // 2 seconds.
    system.GetReadOnlyState().startDelay.Reset(MinMaxCurveMode::ScalarPair, 2.0f);
    system.GetReadOnlyState().startDelay.minScalar = 1.0f;
    system.GetModules().emission.data.rateOverTime.Reset(MinMaxCurveMode::Scalar, 20.0f);
    system.Play();
    // Forty frames make 4 s. Even after the longest delay of 2 s there are about 2 s left to emit
    // at 20 a second, so both assertions below can hold.
    Frames(system, 40, 0.1f);
    ParticleSystemState& state = system.GetState();
    ASSERT_GT(state.systemTime, 0.0f);
    const size_t particles = system.GetParticleCount();
    ASSERT_GT(particles, 0u);
    // Neither value can result from a restart: the cycle count must return to 0, and 99 lies
    // outside the 1 to 2 s that a new delay can take.
    state.cycleCount = 3;
    state.startDelayRemaining = 99.0f;
    const int32_t seed = system.GetReadOnlyState().randomSeed;

    system.Play();
    EXPECT_EQ(0.0f, state.systemTime);
    EXPECT_EQ(0, state.cycleCount);
    EXPECT_NE(seed, system.GetReadOnlyState().randomSeed);
    EXPECT_GE(state.startDelayRemaining, 1.0f);
    EXPECT_LE(state.startDelayRemaining, 2.0f);
    // Play resets the clock but removes no particles; clearing them takes a Stop with
    // kStopEmittingAndClear.
    EXPECT_EQ(particles, system.GetParticleCount());
    EXPECT_TRUE(state.restartPending);
}

TEST_F(ParticleSystemPlayTest, PlayAfterSimulateContinuesFromThePausedTime)
{
    ParticleSystem& system = NewSystem();
    // Simulate restarts the system, runs it for 1 s and leaves it paused and out of the manager's
    // list.
    system.Simulate(ParticleSystem::kSimulateFixedStep | ParticleSystem::kSimulateRestart, 1.0f);
    ParticleSystemState& state = system.GetState();
    EXPECT_EQ(2, state.playState);
    EXPECT_FALSE(state.restartPending);
    EXPECT_FALSE(Listed(system));
    EXPECT_NEAR(1.0f, state.systemTime, 1e-4f);

    // A paused system does not move.
    Frames(system, 3, 0.1f);
    EXPECT_NEAR(1.0f, state.systemTime, 1e-4f);

    // From the paused state Play continues at 1.0 s instead of returning to 0, as it does for a
    // system that is already playing. One frame of 0.02 s then gives 1.02.
    system.Play();
    EXPECT_EQ(1, state.playState);
    EXPECT_NEAR(1.0f, state.systemTime, 1e-4f);
    Frames(system, 1, 0.02f);
    EXPECT_NEAR(1.02f, state.systemTime, 1e-4f);
}

TEST_F(ParticleSystemPlayTest, StopEndsEmissionAndClearsWhenAskedOrWhenNothingIsLeft)
{
    ParticleSystem& system = NewSystem();
    system.GetModules().emission.data.rateOverTime.Reset(MinMaxCurveMode::Scalar, 50.0f);
    system.Play();
    // Five frames of 0.05 s at 50 a second emit about a dozen particles.
    Frames(system, 5, 0.05f);
    const size_t particles = system.GetParticleCount();
    ASSERT_GT(particles, 0u);

    system.Stop(ParticleSystem::kStopEmitting);
    EXPECT_TRUE(system.GetState().stoppedEmitting);
    // A system that has stopped emitting still counts as alive while it has particles.
    EXPECT_TRUE(system.IsAlive());
    EXPECT_EQ(particles, system.GetParticleCount());
    Frames(system, 5, 0.05f);
    // The same count after another 0.25 s shows that nothing was emitted and that no particle has
    // reached its end yet.
    EXPECT_EQ(particles, system.GetParticleCount());

    system.Stop(ParticleSystem::kStopEmittingAndClear);
    EXPECT_EQ(0u, system.GetParticleCount());
    EXPECT_FALSE(system.IsAlive());

    // Deactivation stops, clears and unlists a playing system.
    system.Play();
    // Puts particles into the system at once, so that the zero count after deactivation proves
    // they were cleared.
    EmitNow(system, 3);
    system.GetGameObject().Deactivate(0);
    EXPECT_EQ(0u, system.GetParticleCount());
    EXPECT_FALSE(system.IsPlaying());
    EXPECT_FALSE(Listed(system));
}

struct CullCase
{
    const char* name;
    bool looping;
    // Seconds between the cull and the moment of the check.
    double culledSeconds;
    bool alive;
};

TEST_F(ParticleSystemPlayTest, ACulledSystemStaysAliveOnlyWhileItsParticlesCouldBe)
{
    // Duration 5 and start lifetime 1: a system that does not loop is over 6 s after it was culled.
    const CullCase cases[] = {
        {"just culled", false, 0.0, true},
        {"culled 5.5 s ago", false, 5.5, true},
        {"culled 6.5 s ago", false, 6.5, false},
        {"a looping system never ends by itself", true, 1000.0, true},
    };
    for (const CullCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets a system of its own, so no culled state carries over from the case
        // before.
        ParticleSystem& system = NewSystem();
        system.GetReadOnlyState().looping = c.looping;
        system.GetModules().initial.startLifetime.Reset(MinMaxCurveMode::Scalar, 1.0f);
        system.Play();
        system.Cull();
        ASSERT_TRUE(system.GetState().culled);
        EXPECT_FALSE(Listed(system));
        // Moves the cull time into the past instead of waiting. It has to follow Cull, because it
        // changes the state of a system that is already culled. With 5 + 1 = 6 s as the limit, 5.5
        // s leaves the system alive and 6.5 s does not.
        system.GetState().cullTime = GetParticleSystemTimeNow() - c.culledSeconds;
        EXPECT_EQ(c.alive, system.IsAlive());
        // While culled, IsPlaying gives the same answer as IsAlive, so a system past its end
        // reports that it no longer plays.
        EXPECT_EQ(c.alive, system.IsPlaying());
    }
}

TEST_F(ParticleSystemPlayTest, ResumingAfterCullingPlaysOnOrClearsWhatCannotBeAlive)
{
    ParticleSystem& system = NewSystem();
    system.GetReadOnlyState().looping = false;
    system.GetModules().initial.startLifetime.Reset(MinMaxCurveMode::Scalar, 1.0f);
    system.Play();
    Frames(system, 3, 0.1f);
    // The time reached after three frames is kept to show that culling and resuming at once do not
    // move it.
    const float time = system.GetState().systemTime;
    system.Cull();
    system.ResumeAfterCull();
    EXPECT_FALSE(system.GetState().culled);
    EXPECT_TRUE(system.IsPlaying());
    EXPECT_TRUE(Listed(system));
    // It plays on from where it was, without a restart.
    EXPECT_EQ(time, system.GetState().systemTime);

    system.Cull();
    // Ten seconds exceed the 5 s duration plus 1 s lifetime, and the system does not loop.
    // Resuming therefore leaves it stopped and marked for a restart, instead of playing on.
    system.GetState().cullTime = GetParticleSystemTimeNow() - 10.0;
    system.ResumeAfterCull();
    EXPECT_EQ(0, system.GetState().playState);
    EXPECT_TRUE(system.GetState().restartPending);
}

TEST_F(ParticleSystemPlayTest, PrewarmingALoopingSystemSimulatesOneLifetimeEndingTheCycle)
{
    // Duration 2 and start lifetime 3: 3 s from system time fmod(-3 + 2 x 2, 2) = 1.
    ParticleSystem& system = NewSystem();
    system.GetReadOnlyState().lengthInSec = 2.0f;
    system.GetReadOnlyState().prewarm = true;
    system.GetModules().initial.startLifetime.Reset(MinMaxCurveMode::Scalar, 3.0f);
    // The first value tells whether prewarming can go ahead, the second how many seconds to
    // simulate. The call also moves systemTime to the starting point: 1 + 3 = 4 is the end of the
    // second 2 s cycle.
    const std::pair<bool, float> prewarm = system.CalculatePrewarm(0.0f);
    EXPECT_TRUE(prewarm.first);
    EXPECT_FLOAT_EQ(3.0f, prewarm.second);
    EXPECT_FLOAT_EQ(1.0f, system.GetState().systemTime);

    // Played, it starts with a lifetime's worth of particles of a rate of 10, as if it had always run.
    system.GetModules().emission.data.rateOverTime.Reset(MinMaxCurveMode::Scalar, 10.0f);
    system.Play();
    EXPECT_TRUE(system.IsPlaying());
    const float t = system.GetState().systemTime;
    // The time should lie on a cycle boundary, but rounding may leave it just before 2 or just
    // after 0. Taking the distance to the nearer end accepts both: 1.9995 and 0.0005 each give
    // 0.0005.
    EXPECT_LT(std::min(t, 2.0f - t), 1e-3f);
    // A rate of 10 over 3 s makes 30 particles; the range allows for particles at the edge of
    // being born or dying.
    EXPECT_GE(system.GetParticleCount(), 28u);
    EXPECT_LE(system.GetParticleCount(), 31u);
    const ParticleBuffer& buffer = system.GetParticles();
    // Particles past 100 percent of their life must not remain in the buffer after the prewarm.
    for (size_t i = 0; i < buffer.GetCount(); ++i)
        EXPECT_LE(buffer.agePercent[i], 100.0f);
}

struct PrecisionCase
{
    float length;
    bool error;
};

TEST_F(ParticleSystemPlayTest, PrewarmingHugeDurationsLogsThePrecisionError)
{
    // At a fixed step of 0.02 s, 1,000,000 + 0.02 rounds back to 1,000,000 in single precision.
    const PrecisionCase cases[] = {{1000000.0f, true}, {100000.0f, false}};
    for (const PrecisionCase& c : cases)
    {
        SCOPED_TRACE(c.length);
        ParticleSystem& system = NewSystem();
        // Set directly, the length escapes the 100,000 s limit that reading stored settings
        // applies. Near 1,000,000 single-precision values are 0.0625 apart, so adding 0.02 is
        // lost; near 100,000 they are about 0.008 apart and the step registers.
        system.GetReadOnlyState().lengthInSec = c.length;
        system.GetReadOnlyState().prewarm = true;
        system.GetModules().initial.startLifetime.Reset(MinMaxCurveMode::Scalar, c.length);
        system.GetModules().emission.enabled = false;
        // Created inside the loop and before the call, so each case counts its own messages.
        LogCapture log;
        const std::pair<bool, float> prewarm = system.CalculatePrewarm(0.0f);
        EXPECT_EQ(!c.error, prewarm.first);
        EXPECT_EQ(c.error ? 1 : 0, log.Count(kPrecisionError));
        if (c.error)
        {
            // The message must name the system it concerns, so that it can be traced to its
            // object.
            EXPECT_EQ(system.GetInstanceID(), log.Entries().back().instanceID);
        }
    }
}

TEST_F(ParticleSystemPlayTest, TheEstimateCoversALifetimeOfRateAndOverlappingBursts)
{
    ParticleSystem& system = NewSystem("Particles", false);
    system.GetModules().initial.startLifetime.Reset(MinMaxCurveMode::Scalar, 2.0f);
    ParticleSystemEmissionData& emission = system.GetModules().emission.data;
    emission.rateOverTime.Reset(MinMaxCurveMode::Scalar, 10.0f);
    emission.m_BurstCount = 2;
    emission.bursts[0].time = 0.0f;
    emission.bursts[1].time = 1.0f;
    // The rate accounts for 10 x 2 = 20 of the 80, which leaves 60 for the two bursts. They are 1
    // s apart, so within a 2 s lifetime their particles exist together.
    EXPECT_EQ(80, system.EstimateParticleCount());
    system.ReserveBuffer();
    // Capacity is larger than the estimate: 80 gives 96 and the limit of 40 below gives 64, in
    // both cases the next multiple of 32.
    EXPECT_EQ(96u, system.GetParticles().GetCapacity());
    // Without a ring buffer no more than the maximum is reserved.
    ParticleSystem& capped = NewSystem("Capped", false);
    capped.GetModules().emission.data.rateOverTime.Reset(MinMaxCurveMode::Scalar, 100.0f);
    capped.GetModules().initial.maxNumParticles = 40;
    capped.ReserveBuffer();
    EXPECT_EQ(64u, capped.GetParticles().GetCapacity());
}

TEST_F(ParticleSystemPlayTest, ResetDrawsANewSeedEachTime)
{
    ParticleSystem& system = NewSystem();
    std::set<int32_t> seeds;
    for (int i = 0; i < 3; ++i)
    {
        system.Reset();
        seeds.insert(system.GetReadOnlyState().randomSeed);
    }
    // A set drops duplicates, so a size of 3 means that the three seeds differ.
    EXPECT_EQ(3u, seeds.size());
}

TEST_F(ParticleSystemPlayTest, TheSameSeedAndSettingsRepeatTheSameParticlesAfterARestart)
{
    ParticleSystem& system = NewSystem();
    ParticleSystemReadOnlyState& settings = system.GetReadOnlyState();
    // With a drawn seed, Play would pick another one each time and the two runs could not match.
    settings.autoRandomSeed = false;
    settings.randomSeed = 1234;
    InitialModule& main = system.GetModules().initial;
    // Speed, lifetime and colour are ranges, so each particle's values depend on random draws and
    // a generator in the wrong state would show.
    main.startSpeed.Reset(MinMaxCurveMode::ScalarPair, 6.0f);
    main.startSpeed.minScalar = 2.0f;
    main.startLifetime.Reset(MinMaxCurveMode::ScalarPair, 2.0f);
    main.startLifetime.minScalar = 1.0f;
    main.startColor.Reset(MinMaxGradientMode::ColorPair);
    main.startColor.minColor = ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f);
    system.GetModules().emission.data.rateOverTime.Reset(MinMaxCurveMode::Scalar, 40.0f);
    std::vector<ParticleSystemParticle> runs[2];
    for (std::vector<ParticleSystemParticle>& run : runs)
    {
        // Play alone keeps existing particles and does not reset a paused system, so each run
        // begins from a stopped and empty one.
        system.Stop(ParticleSystem::kStopEmittingAndClear);
        system.Play();
        // Twelve frames make 0.4 s, about 16 particles at 40 a second, enough for the minimum
        // checked below.
        Frames(system, 12, 1.0f / 30.0f);
        run = Snapshot(system);
    }
    ASSERT_GT(runs[0].size(), 10u);
    ASSERT_EQ(runs[0].size(), runs[1].size());
    // Compares the runs byte for byte, without tolerance. The sizes were asserted equal first, as
    // the length is taken from run 0 and also applies to run 1.
    EXPECT_EQ(0, std::memcmp(runs[0].data(), runs[1].data(), runs[0].size() * sizeof(ParticleSystemParticle)));
    // The particles differ among themselves: their start values come from their own draws.
    EXPECT_NE(runs[0][0].randomSeed, runs[0][1].randomSeed);
    EXPECT_NE(runs[0][0].startLifetime, runs[0][1].startLifetime);
}
} // namespace
