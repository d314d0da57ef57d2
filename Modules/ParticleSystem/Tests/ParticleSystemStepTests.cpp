#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Modules/ParticleSystem/Tests/ParticleSimulationSupport.h"

using namespace particletest;

namespace
{
class ParticleSystemStepTest : public ParticleSimulationTest
{
protected:
    // A playing system whose particles live long and start at rest.
    ParticleSystem& NewPlayingSystem()
    {
        ParticleSystem& system = NewSystem();
        InitialModule& main = system.GetModules().initial;
        main.startLifetime.Reset(MinMaxCurveMode::Scalar, 100.0f);
        main.startSpeed.Reset(MinMaxCurveMode::Scalar, 0.0f);
        system.Play();
        return system;
    }
    // The two systems hold the same particles, bit for bit in velocity, position and animated velocity.
    static void ExpectSameMotion(const ParticleSystem& fused, const ParticleSystem& apart, int frame)
    {
        const ParticleBuffer& a = fused.GetParticles();
        const ParticleBuffer& b = apart.GetParticles();
        ASSERT_EQ(b.GetCount(), a.GetCount()) << "frame " << frame;
        ASSERT_GT(a.GetCount(), 0u);
        const size_t bytes = a.GetCount() * sizeof(float);
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_EQ(0, std::memcmp(a.velocity[axis].data(), b.velocity[axis].data(), bytes))
                << "velocity " << axis << " frame " << frame;
            EXPECT_EQ(0, std::memcmp(a.position[axis].data(), b.position[axis].data(), bytes))
                << "position " << axis << " frame " << frame;
            EXPECT_EQ(0, std::memcmp(a.animatedVelocity[axis].data(), b.animatedVelocity[axis].data(), bytes))
                << "animated velocity " << axis << " frame " << frame;
        }
    }
};

struct StepLengthCase
{
    bool fixed;
    float dt;
    float step;
};

TEST_F(ParticleSystemStepTest, FramesAreCutIntoEqualStepsNoLongerThanTheMaximumTimestep)
{
    // Without a time manager the maximum particle timestep is 0.03 s and the fixed step 0.02 s.
    const StepLengthCase cases[] = {
        {false, 0.1f, 0.025f}, {false, 0.02f, 0.02f}, {false, 0.05f, 0.025f}, {true, 0.1f, 0.02f}, {false, 0.0f, 0.0f}};
    for (const StepLengthCase& c : cases)
        EXPECT_FLOAT_EQ(c.step, ParticleSystem::GetStepLength(c.fixed, false, c.dt)) << c.dt;

    // Four steps of 0.025 s under gravity leave the fall of four steps, not of one frame-long step.
    ScopedPhysics physics(Vector3f(0.0f, -10.0f, 0.0f));
    ParticleSystem& system = NewPlayingSystem();
    system.GetModules().initial.gravityModifier.Reset(MinMaxCurveMode::Scalar, 1.0f);
    EmitNow(system, 1);
    system.UpdateNow(0, 0, 0.1f);
    const ParticleBuffer& buffer = system.GetParticles();
    EXPECT_NEAR(-1.0f, buffer.velocity[1][0], 1e-5f);
    EXPECT_NEAR(-10.0f * 0.025f * 0.025f * (1 + 2 + 3 + 4), buffer.position[1][0], 1e-5f);
    EXPECT_NEAR(0.1f, system.GetState().systemTime, 1e-6f);
    EXPECT_NEAR(0.1f, buffer.agePercent[0], 1e-5f);
}

struct GravityPassCase
{
    Vector3f gravity;
    float modifier;
    float speed;
};

TEST_F(ParticleSystemStepTest, GravityAddedByTheIntegrationGivesTheSameParticlesAsItsOwnPass)
{
    // The integration adds the gravity itself unless a module sits between the two; the custom data module
    // with nothing to write is one, and changes no velocity. Particles are born and die in every frame.
    const GravityPassCase cases[] = {{{0.0f, -10.0f, 0.0f}, 1.0f, 2.0f},
                                     {{3.0f, -9.81f, 1.5f}, 1.3f, 0.7f},
                                     {{0.0f, 0.0f, 0.0f}, 1.0f, 0.0f},
                                     {{0.0f, -10.0f, 0.0f}, 0.0f, 1.0f}};
    for (const GravityPassCase& c : cases)
    {
        ScopedPhysics physics(c.gravity);
        ParticleSystem& fused = NewPlayingSystem();
        ParticleSystem& apart = NewPlayingSystem();
        for (ParticleSystem* system : {&fused, &apart})
        {
            InitialModule& main = system->GetModules().initial;
            main.gravityModifier.Reset(MinMaxCurveMode::Scalar, c.modifier);
            main.startSpeed.Reset(MinMaxCurveMode::Scalar, c.speed);
            main.startLifetime.Reset(MinMaxCurveMode::Scalar, 0.3f);
        }
        apart.GetModules().customData.enabled = true;
        for (int frame = 0; frame < 12; ++frame)
        {
            EmitNow(fused, uint64_t(5 + frame));
            EmitNow(apart, uint64_t(5 + frame));
            fused.UpdateNow(0, 0, 0.05f);
            apart.UpdateNow(0, 0, 0.05f);
            ASSERT_NO_FATAL_FAILURE(ExpectSameMotion(fused, apart, frame));
        }
    }
}

TEST_F(ParticleSystemStepTest, AnimatedVelocitiesLeftByAModuleOrAScriptAreClearedWhenTheIntegrationAddsGravity)
{
    // The integration skips clearing animated velocities it cleared itself: what the velocity module added in
    // earlier frames, and what a script particle brings, must still be gone one step later, as with the
    // initial module's own pass (forced by the custom data module).
    ScopedPhysics physics(Vector3f(0.5f, -10.0f, 0.0f));
    ParticleSystem& fused = NewPlayingSystem();
    ParticleSystem& apart = NewPlayingSystem();
    for (ParticleSystem* system : {&fused, &apart})
    {
        InitialModule& main = system->GetModules().initial;
        main.gravityModifier.Reset(MinMaxCurveMode::Scalar, 1.0f);
        main.startSpeed.Reset(MinMaxCurveMode::Scalar, 1.5f);
        main.startLifetime.Reset(MinMaxCurveMode::Scalar, 0.4f);
        system->GetModules().velocity.x.Reset(MinMaxCurveMode::Scalar, 2.0f);
    }
    apart.GetModules().customData.enabled = true;
    for (int frame = 0; frame < 12; ++frame)
    {
        for (ParticleSystem* system : {&fused, &apart})
        {
            system->GetModules().velocity.enabled = frame < 3 || (frame >= 6 && frame < 8);
            EmitNow(*system, uint64_t(3 + frame));
            if (frame == 4 || frame == 9)
            {
                ParticleSystemParticle record = {};
                record.position = Vector3f(1.0f, 2.0f, 3.0f);
                record.velocity = Vector3f(0.0f, 1.0f, 0.0f);
                record.animatedVelocity = Vector3f(4.0f, -3.0f, 2.0f);
                record.startSize = Vector3f(1.0f, 1.0f, 1.0f);
                record.startLifetime = record.remainingLifetime = 1.0f;
                record.startColor = 0xFFFFFFFFu;
                system->EmitParticleRecord(record);
            }
            system->UpdateNow(0, 0, 0.05f);
        }
        ASSERT_NO_FATAL_FAILURE(ExpectSameMotion(fused, apart, frame));
    }
}

struct LifetimeSpreadCase
{
    uint64_t particles;
    float shortest;
    float longest;
};

TEST_F(ParticleSystemStepTest, EveryParticlePastItsLifeDiesInTheStepThatEndsItAndNoOtherDoes)
{
    // Lifetimes spread over many steps: a few groups of four die in most steps, hundreds at once in some (more
    // than the ageing pass lists), and particles moved into a dead one's slot may be dead too.
    const LifetimeSpreadCase cases[] = {{3000, 0.02f, 0.4f}, {41, 0.05f, 0.3f}, {1200, 0.019f, 0.021f}};
    const float dt = 0.02f;
    for (const LifetimeSpreadCase& c : cases)
    {
        ParticleSystem& system = NewPlayingSystem();
        InitialModule& main = system.GetModules().initial;
        main.maxNumParticles = 5000;
        main.startLifetime.Reset(MinMaxCurveMode::ScalarPair, c.longest);
        main.startLifetime.minScalar = c.shortest;
        EmitNow(system, c.particles);
        ASSERT_EQ(c.particles, system.GetParticleCount());
        for (int frame = 0; frame < 24 && system.GetParticleCount() > 0; ++frame)
        {
            const ParticleBuffer& buffer = system.GetParticles();
            std::vector<uint32_t> expected, kept;
            for (size_t i = 0; i < buffer.GetCount(); ++i)
                if (buffer.agePercent[i] + dt * 100.0f * buffer.invStartLifetime[i] <= 100.0f)
                    expected.push_back(buffer.randomSeed[i]);
            system.UpdateNow(0, 0, dt);
            for (size_t i = 0; i < buffer.GetCount(); ++i)
            {
                kept.push_back(buffer.randomSeed[i]);
                EXPECT_LE(buffer.agePercent[i], 100.0f) << c.particles << " particles, frame " << frame;
            }
            std::sort(expected.begin(), expected.end());
            std::sort(kept.begin(), kept.end());
            ASSERT_EQ(expected, kept) << c.particles << " particles, frame " << frame;
        }
        EXPECT_EQ(0u, system.GetParticleCount()) << c.particles << " particles outlived the longest lifetime";
    }
}

TEST_F(ParticleSystemStepTest, ASpeedOfZeroRunsNoStepAndAgesNothing)
{
    ParticleSystem& system = NewPlayingSystem();
    system.SetSimulationSpeed(0.0f);
    system.GetModules().initial.startSpeed.Reset(MinMaxCurveMode::Scalar, 2.0f);
    EmitNow(system, 4);
    const std::vector<ParticleSystemParticle> before = Snapshot(system);
    system.UpdateNow(0, 0, 0.1f);
    const std::vector<ParticleSystemParticle> after = Snapshot(system);
    ASSERT_EQ(4u, after.size());
    for (size_t i = 0; i < after.size(); ++i)
    {
        EXPECT_EQ(before[i].remainingLifetime, after[i].remainingLifetime);
        EXPECT_EQ(before[i].position, after[i].position);
    }
    EXPECT_EQ(0.0f, system.GetState().systemTime);
}

TEST_F(ParticleSystemStepTest, AScriptEmitIntoASystemAtSpeedZeroPlacesFiniteParticles)
{
    ParticleSystem& system = NewPlayingSystem();
    system.GetReadOnlyState().moveWithTransform = 1;
    system.SetSimulationSpeed(0.0f);
    system.GetState().emitterVelocity = Vector3f(1.0f, 2.0f, 3.0f);
    EmitNow(system, 5);
    ASSERT_EQ(5u, system.GetParticleCount());
    for (const ParticleSystemParticle& particle : Snapshot(system))
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(std::isfinite(particle.position[k]));
}

TEST_F(ParticleSystemStepTest, TheStartDelayHoldsTimeAndEmissionUntilItIsUsedUp)
{
    ParticleSystem& system = NewSystem();
    system.GetReadOnlyState().startDelay.Reset(MinMaxCurveMode::Scalar, 0.25f);
    system.GetModules().emission.data.rateOverTime.Reset(MinMaxCurveMode::Scalar, 1000.0f);
    system.Play();
    for (int frame = 0; frame < 2; ++frame)
    {
        system.UpdateNow(0, 0, 0.1f);
        EXPECT_EQ(0u, system.GetParticleCount()) << frame;
        EXPECT_EQ(0.0f, system.GetState().systemTime) << frame;
    }
    system.UpdateNow(0, 0, 0.1f);
    EXPECT_NEAR(0.05f, system.GetState().systemTime, 1e-5f);
    EXPECT_NEAR(50.0, double(system.GetParticleCount()), 1.0);
}

TEST_F(ParticleSystemStepTest, ASystemThatDoesNotLoopStopsEmittingInTheStepReachingItsDuration)
{
    ParticleSystem& system = NewPlayingSystem();
    system.GetReadOnlyState().looping = false;
    system.GetReadOnlyState().lengthInSec = 1.0f;
    system.GetModules().emission.data.rateOverTime.Reset(MinMaxCurveMode::Scalar, 100.0f);
    int frames = 0;
    while (system.GetState().systemTime < 1.0f && frames < 100)
    {
        EXPECT_FALSE(system.GetState().stoppedEmitting) << frames;
        system.UpdateNow(0, 0, 0.02f);
        ++frames;
    }
    EXPECT_EQ(1.0f, system.GetState().systemTime);
    EXPECT_TRUE(system.GetState().stoppedEmitting);
    EXPECT_TRUE(system.IsPlaying());
    // The step that reaches the duration emits nothing.
    const size_t emitted = system.GetParticleCount();
    EXPECT_GE(emitted, 97u);
    EXPECT_LE(emitted, 100u);
    system.UpdateNow(0, 0, 0.5f);
    EXPECT_EQ(emitted, system.GetParticleCount());
}

struct RingCase
{
    const char* name;
    int32_t mode;
    bool particlesLeft;
};

TEST_F(ParticleSystemStepTest, ParticlesDieAtTheEndOfTheirLifeUnlessTheRingBufferKeepsThem)
{
    const RingCase cases[] = {
        {"no ring buffer", 0, false}, {"pause until replaced", 1, true}, {"loop until replaced", 2, true}};
    for (const RingCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystem& system = NewPlayingSystem();
        system.GetReadOnlyState().ringBufferMode = c.mode;
        system.GetModules().initial.maxNumParticles = 4;
        system.GetModules().initial.startLifetime.Reset(MinMaxCurveMode::Scalar, 0.1f);
        EmitNow(system, 4);
        for (int frame = 0; frame < 20; ++frame)
            system.UpdateNow(0, 0, 0.05f);
        const ParticleBuffer& buffer = system.GetParticles();
        EXPECT_EQ(c.particlesLeft ? 4u : 0u, buffer.GetCount());
        for (size_t i = 0; i < buffer.GetCount(); ++i)
            EXPECT_LT(buffer.agePercent[i], 100.0f);
    }
}

TEST_F(ParticleSystemStepTest, LongTimesOverShortCyclesTakeABoundedNumberOfSteps)
{
    // A frame longer than single precision can step through with the cycle's length.
    ParticleSystem& system = NewPlayingSystem();
    system.GetReadOnlyState().lengthInSec = 0.05f;
    EmitNow(system, 4);
    system.UpdateNow(0, 0, 1.0e9f);
    EXPECT_GE(system.GetState().systemTime, 0.0f);
    EXPECT_LE(system.GetState().systemTime, 0.05f);
    // The particles aged through it.
    EXPECT_EQ(0u, system.GetParticleCount());

    // A pre-warm of a lifetime of days over a cycle of 0.05 s starts a full system at once.
    ParticleSystem& prewarmed = NewSystem();
    prewarmed.GetReadOnlyState().lengthInSec = 0.05f;
    prewarmed.GetReadOnlyState().prewarm = true;
    prewarmed.GetModules().initial.startLifetime.Reset(MinMaxCurveMode::Scalar, 400000.0f);
    prewarmed.GetModules().emission.data.rateOverTime.Reset(MinMaxCurveMode::Scalar, 10.0f);
    prewarmed.Play();
    EXPECT_TRUE(prewarmed.IsPlaying());
    EXPECT_EQ(1000u, prewarmed.GetParticleCount());
    EXPECT_LE(prewarmed.GetState().systemTime, 0.05f);
}

TEST_F(ParticleSystemStepTest, APausedSystemUpdatesWithoutTime)
{
    ParticleSystem& system = NewPlayingSystem();
    system.GetModules().initial.startSpeed.Reset(MinMaxCurveMode::Scalar, 1.0f);
    system.GetModules().emission.data.rateOverTime.Reset(MinMaxCurveMode::Scalar, 30.0f);
    system.Simulate(0, 0.5f);
    ASSERT_EQ(2, system.GetState().playState);
    const float time = system.GetState().systemTime;
    const std::vector<ParticleSystemParticle> before = Snapshot(system);
    ASSERT_FALSE(before.empty());
    system.UpdateNow(0, 0, 0.1f);
    EXPECT_EQ(time, system.GetState().systemTime);
    const std::vector<ParticleSystemParticle> after = Snapshot(system);
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(before[i].position, after[i].position);
}

TEST_F(ParticleSystemStepTest, NewParticlesAreSpreadOverTheStepByTheirBirthTimes)
{
    // Five particles due in one 0.025 s step: each has lived its own part of the step and moved for it.
    ParticleSystem& system = NewPlayingSystem();
    system.GetModules().initial.startSpeed.Reset(MinMaxCurveMode::Scalar, 1.0f);
    system.GetModules().initial.startLifetime.Reset(MinMaxCurveMode::Scalar, 10.0f);
    system.GetModules().emission.data.rateOverTime.Reset(MinMaxCurveMode::Scalar, 200.0f);
    system.UpdateNow(0, 0, 0.025f);
    const std::vector<ParticleSystemParticle> particles = Snapshot(system);
    ASSERT_EQ(5u, particles.size());
    float youngest = 1.0f, oldest = 0.0f;
    for (const ParticleSystemParticle& particle : particles)
    {
        const float age = particle.startLifetime - particle.remainingLifetime;
        youngest = std::min(youngest, age);
        oldest = std::max(oldest, age);
        EXPECT_GE(age, 0.0f);
        EXPECT_LE(age, 0.025f + 1e-5f);
        // Forward along the emitter's z at speed 1 for exactly its age.
        EXPECT_NEAR(age, particle.position.z, 1e-5f);
    }
    // Born a fifth of the step apart.
    EXPECT_NEAR(0.02f, oldest - youngest, 1e-4f);
}

TEST_F(ParticleSystemStepTest, ColoursConvertToLinearSpaceAtRenderTime)
{
    ParticleSystem& system = NewSystem("Particles", false);
    ParticleBuffer& buffer = system.GetParticles();
    buffer.SetCount(3);
    const uint32_t bytes[3] = {5, 128, 255};
    for (int i = 0; i < 3; ++i)
        buffer.color[i] = bytes[i] | bytes[i] << 8 | bytes[i] << 16 | 77u << 24;
    uint32_t colors[4];
    ParticleSystem::UpdateModulesRenderTime(system.GetModules(), buffer, colors, nullptr, false, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(buffer.color[i], colors[i]);
    ParticleSystem::UpdateModulesRenderTime(system.GetModules(), buffer, colors, nullptr, true, 0);
    const uint32_t linear[3] = {0, 55, 255};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(linear[i] | linear[i] << 8 | linear[i] << 16 | 77u << 24, colors[i]) << bytes[i];
}

TEST_F(ParticleSystemStepTest, ModulesMeetTheSystemInTheSpaceEachWorksIn)
{
    Matrix4x4f L, W;
    L.SetTR(Vector3f(1, 2, 3), Quaternionf(0.0f, 0.0f, 0.70710678f, 0.70710678f));
    L.InvertAffine(W);
    const Vector3f s(2, 3, 4);
    const Vector3f x(1, 0, 0);
    EXPECT_TRUE(CompareApproximately(Vector3f(0, 1, 0), GetModuleSpaceMatrix(true, false, L, W, s).MultiplyVector3(x)));
    EXPECT_TRUE(
        CompareApproximately(Vector3f(0, -2, 0), GetModuleSpaceMatrix(false, true, L, W, s).MultiplyVector3(x)));
    EXPECT_TRUE(CompareApproximately(Vector3f(2, 0, 0), GetModuleSpaceMatrix(true, true, L, W, s).MultiplyVector3(x)));
    EXPECT_EQ(x, GetModuleSpaceMatrix(false, false, L, W, s).MultiplyVector3(x));
    Matrix4x4f forward, back;
    EXPECT_TRUE(GetModuleSpaceTransforms(false, true, L, W, forward, back));
    EXPECT_TRUE(CompareApproximately(Vector3f(0, 0, 0), forward.MultiplyPoint3(Vector3f(1, 2, 3))));
    EXPECT_FALSE(GetModuleSpaceTransforms(true, true, L, W, forward, back));
    const std::pair<float, float> range = GetCurveRangeScaleOffset(2.0f, 6.0f);
    EXPECT_FLOAT_EQ(0.25f, range.first);
    EXPECT_FLOAT_EQ(-0.5f, range.second);
    EXPECT_FLOAT_EQ(3.0f, GetCurveRangeScaleOffset(3.0f, 3.0f).first);
}
} // namespace

namespace
{
TEST_F(ParticleSystemStepTest, MotionModulesRunInTheStepBeforeTheIntegration)
{
    ParticleSystem& system = NewPlayingSystem();
    ParticleSystemModuleSet& modules = system.GetModules();
    modules.velocity.enabled = true;
    modules.velocity.x.Reset(MinMaxCurveMode::Scalar, 2.0f);
    modules.velocity.speedModifier.Reset(MinMaxCurveMode::Scalar, 3.0f);
    modules.force.enabled = true;
    modules.force.y.Reset(MinMaxCurveMode::Scalar, -1.0f);
    modules.clampVelocity.enabled = true;
    modules.clampVelocity.dampen = 1.0f;
    modules.clampVelocity.magnitude.Reset(MinMaxCurveMode::Scalar, 100.0f);
    EmitNow(system, 1);
    system.UpdateNow(0, 0, 0.02f);
    const ParticleBuffer& buffer = system.GetParticles();
    ASSERT_TRUE(buffer.hasSpeedModifier);
    EXPECT_EQ(3.0f, buffer.speedModifier[0]);
    EXPECT_NEAR(2.0f * 3.0f * 0.02f, buffer.position[0][0], 1e-6f);
    EXPECT_NEAR(-0.02f, buffer.velocity[1][0], 1e-6f);
    EXPECT_NEAR(-0.02f * 3.0f * 0.02f, buffer.position[1][0], 1e-7f);
}
} // namespace
