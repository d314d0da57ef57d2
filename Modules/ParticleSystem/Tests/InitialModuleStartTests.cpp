/*
 * Checks how the initial module gives new particles their values through three routes: a normal
 * start, an explicit emit request and a closed-form emission. StartFixture joins settings, state,
 * module and a buffer of four particles, so one Start call fills one group of lanes. Tests of the
 * random draws copy the module's generator first, replay the expected draws on the copy and
 * compare both states, which pins the number of draws as well as their order. Gravity is read from
 * the velocity that updates leave behind, so those tests start the particles before they update
 * them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "Modules/ParticleSystem/Modules/ParticleSystemKernels.h"
#include "Modules/ParticleSystem/Tests/ParticleSimulationSupport.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/LogCapture.h"

using namespace particletest;

namespace
{
// Counted in the captured log, so the text has to match what the module writes, including the
// doubled space in "value  of".
const char* const kGravityWarning =
    "The ParticleSystem uses a gravityModifier, but the Physics Module is stripped, so using a default value  of "
    "9.81m/sec/sec for gravity. Disable stripping in Player Settings to fix this.";

// Compares the whole state byte by byte. Two copies of one generator stay equal after the same
// draws, and one draw more on either side makes them differ.
bool SameGenerator(const RandomGenerator4& a, const RandomGenerator4& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A module with its own settings and state, and a buffer of one group of new particles.
struct StartFixture
{
    StartFixture() : settings(kMemParticles), state(kMemParticles), main(kMemParticles), buffer(kMemParticles)
    {
        // Seeds the generator from the settings before any test copies it, so a copy taken later
        // replays the module's own draws.
        main.ResetSeed(settings);
        buffer.SetCount(4);
    }
    void Start(const Matrix4x4f& emission)
    {
        // One time per lane, all 0, so a curve is read at its beginning unless a time override
        // replaces these.
        const float times[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        main.InitializeNewParticles(buffer, emission, 0, times);
    }
    void Start()
    {
        Matrix4x4f identity;
        identity.SetIdentity();
        Start(identity);
    }
    void Update(float dt)
    {
        // Each lane gets its own step length; here all four advance by the same dt.
        const float steps[4] = {dt, dt, dt, dt};
        main.Update(settings, state, buffer, 0, 4, steps, false);
    }

    ParticleSystemReadOnlyState settings;
    ParticleSystemState state;
    InitialModule main;
    ParticleBuffer buffer;
};

class InitialModuleStartTest : public EngineTest
{
};

// One row of the table test: setUp changes the fixture before the particles start, and check then
// runs once for each of the four lanes.
struct StartCase
{
    const char* name;
    std::function<void(StartFixture&)> setUp;
    std::function<void(const ParticleBuffer&, int lane)> check;
};

TEST_F(InitialModuleStartTest, NewParticlesTakeTheStartValuesOfTheSettingsAndTheOverrides)
{
    // The first row expects 100000 because the buffer stores the inverse lifetime: 1 / 1e-5.
    // Without that smallest lifetime, a lifetime of 0 would mean a division by zero.
    const StartCase cases[] = {
        {"a start lifetime of 0 becomes 1e-5 s",
         [](StartFixture& f) { f.main.startLifetime.Reset(MinMaxCurveMode::Scalar, 0.0f); },
         [](const ParticleBuffer& b, int k) { EXPECT_FLOAT_EQ(100000.0f, b.invStartLifetime[k]); }},
        {"a full random rotation direction turns every start rotation",
         [](StartFixture& f)
         {
             // At 1 the sign flips for each particle whatever it draws, so 0.5 becomes exactly
             // -0.5 in every lane and the check needs no random value.
             f.main.randomizeRotationDirection = 1.0f;
             f.main.startRotation.Reset(MinMaxCurveMode::Scalar, 0.5f);
         },
         [](const ParticleBuffer& b, int k) { EXPECT_EQ(-0.5f, b.rotation[2][k]); }},
        {"no random rotation direction keeps them",
         [](StartFixture& f) { f.main.startRotation.Reset(MinMaxCurveMode::Scalar, 0.5f); },
         [](const ParticleBuffer& b, int k) { EXPECT_EQ(0.5f, b.rotation[2][k]); }},
        {"the size multiplier scales one start size per axis of a 3D-size buffer",
         [](StartFixture& f)
         {
             f.buffer.Ensure3DSize();
             // The current size array has to exist before the start, since the check also reads
             // the z size of 4 from it.
             f.buffer.EnsureCurrentSize();
             EmissionOverrides overrides;
             overrides.sizeMultiplier = Vector3f(2, 3, 4);
             f.main.SetEmissionOverrides(overrides);
         },
         [](const ParticleBuffer& b, int k)
         {
             EXPECT_EQ(Vector3f(2, 3, 4), Vector3f(b.startSize[0][k], b.startSize[1][k], b.startSize[2][k]));
             EXPECT_EQ(4.0f, b.currentSize[2][k]);
         }},
        {"the colour multiplier tints by 8-bit multiplication",
         [](StartFixture& f)
         {
             EmissionOverrides overrides;
             // The start colour is white, so each channel of the product equals the multiplier:
             // 128, 255 and 255, with alpha 0 in the top byte. The expected value leaves alpha out
             // because it adds nothing.
             overrides.colorMultiplier = 128u | 255u << 8 | 255u << 16 | 0u << 24;
             f.main.SetEmissionOverrides(overrides);
         },
         [](const ParticleBuffer& b, int k) { EXPECT_EQ(128u | 255u << 8 | 255u << 16, b.color[k]); }},
        {"the lifetime multiplier and the time override apply",
         [](StartFixture& f)
         {
             // The expected lifetime is 4 * 0.5 * 0.5 = 1 s: the curve's scalar, the curve's value
             // at the overriding time 0.5, and the lifetime multiplier. Leaving out either
             // override would change the result.
             f.main.startLifetime.Reset(MinMaxCurveMode::Curve, 4.0f);
             EmissionOverrides overrides;
             overrides.lifetimeMultiplier = 0.5f;
             overrides.timeOverride = 0.5f;
             f.main.SetEmissionOverrides(overrides);
         },
         [](const ParticleBuffer& b, int k) { EXPECT_NEAR(1.0f, b.invStartLifetime[k], 1e-5f); }},
        {"3D rotation without the setting starts x and y at 0",
         [](StartFixture& f)
         {
             // The buffer has x and y rotation arrays, but the settings do not ask for separate
             // axes, so the x curve's value of 1 must not reach them.
             f.buffer.Ensure3DRotation();
             f.main.startRotationX.Reset(MinMaxCurveMode::Scalar, 1.0f);
         },
         [](const ParticleBuffer& b, int k) { EXPECT_EQ(0.0f, b.rotation[0][k]); }},
        {"every other array takes its birth value",
         [](StartFixture& f)
         {
             f.buffer.EnsureSpeedModifier();
             f.buffer.EnsureAngularVelocity();
             f.buffer.EnsureMeshIndex();
             for (int k = 0; k < 4; ++k)
             {
                 // Fills the arrays with a value that is no birth value, so an array the start
                 // fails to write shows up as 7.
                 f.buffer.speedModifier[k] = 7.0f;
                 f.buffer.angularVelocity[2][k] = 7.0f;
                 f.buffer.animatedVelocity[0][k] = 7.0f;
             }
         },
         [](const ParticleBuffer& b, int k)
         {
             EXPECT_EQ(1.0f, b.speedModifier[k]);
             EXPECT_EQ(0.0f, b.angularVelocity[2][k]);
             EXPECT_EQ(0.0f, b.animatedVelocity[0][k]);
             EXPECT_EQ(-1, b.meshIndex[k]);
             EXPECT_EQ(0.0f, b.agePercent[k]);
         }},
    };
    for (const StartCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new fixture for each case keeps overrides, optional arrays and generator state from
        // leaking into the next one.
        StartFixture f;
        c.setUp(f);
        f.Start();
        for (int k = 0; k < 4; ++k)
            c.check(f.buffer, k);
    }
}

TEST_F(InitialModuleStartTest, ParticlesStartAtTheEmitterFacingItsForwardAxisWithValuesInDrawOrder)
{
    StartFixture f;
    f.main.startLifetime.Reset(MinMaxCurveMode::ScalarPair, 2.0f);
    // With constants 1 and 2 the lifetime is 1 + r, so a draw of 0.25 gives 1.25 s and a stored
    // inverse of 0.8. The size pair 0 to 1 yields the draw itself.
    f.main.startLifetime.minScalar = 1.0f;
    f.main.startSize.Reset(MinMaxCurveMode::ScalarPair, 1.0f);
    f.main.startSize.minScalar = 0.0f;
    // Copied before the start, while both generators are still in the same state.
    RandomGenerator4 expected = f.main.random;
    Matrix4x4f emission;
    emission.SetTranslate(Vector3f(1, 2, 3));
    // Stretches the forward axis to length 2. The velocity is still expected to be (0, 0, 1), so
    // the emitter's scale must not leak into the speed.
    emission.Get(2, 2) = 2.0f;
    f.Start(emission);
    // Draws per group: seed, lifetime, size, rotation, colour.
    uint32_t seeds[4];
    float lifetime[4], size[4];
    expected.Next(seeds);
    expected.GetFloat(lifetime);
    expected.GetFloat(size);
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(seeds[k], f.buffer.randomSeed[k]);
        EXPECT_FLOAT_EQ(1.0f / (1.0f + lifetime[k]), f.buffer.invStartLifetime[k]);
        EXPECT_FLOAT_EQ(size[k], f.buffer.startSize[0][k]);
        EXPECT_EQ(Vector3f(1, 2, 3),
                  Vector3f(f.buffer.position[0][k], f.buffer.position[1][k], f.buffer.position[2][k]));
        EXPECT_EQ(Vector3f(0, 0, 1),
                  Vector3f(f.buffer.velocity[0][k], f.buffer.velocity[1][k], f.buffer.velocity[2][k]));
    }
    // Rotation and colour use up a draw each even though both are constant here. Without these two
    // calls the generators would not end in the same state.
    float skipped[4];
    expected.GetFloat(skipped);
    expected.GetFloat(skipped);
    EXPECT_TRUE(SameGenerator(expected, f.main.random));
}

TEST_F(InitialModuleStartTest, GravityComesFromThePhysicsModuleOrTheDefaultWithOneWarning)
{
    {
        // No modifier: neither the physics module nor the warning is reached, with or without physics.
        ScopedPhysics physics;
        StartFixture f;
        f.Start();
        EXPECT_EQ(Vector3f(0, 0, 0), f.main.GetGravity());
        f.Update(0.1f);
        EXPECT_EQ(0, physics.queries);
        EXPECT_EQ(0.0f, f.buffer.velocity[1][0]);
    }
    LogCapture log;
    StartFixture unused;
    EXPECT_EQ(Vector3f(0, 0, 0), unused.main.GetGravity());
    EXPECT_EQ(0, log.Count(kGravityWarning));

    // Without physics a modifier of 1 pulls with 9.81 m/s² in world space, one warning for every system.
    StartFixture systems[2];
    for (StartFixture& f : systems)
    {
        // Gravity is applied along the world axes here, so no inverse simulation matrix has to be
        // set.
        f.settings.moveWithTransform = 1;
        f.main.gravityModifier.Reset(MinMaxCurveMode::Scalar, 1.0f);
        f.Start();
        for (int update = 0; update < 3; ++update)
            f.Update(0.1f);
        for (int k = 0; k < 4; ++k)
        {
            // Three updates of 0.1 s add up to 9.81 * 0.3 = 2.943 m/s downwards; the start itself
            // gives no sideways speed.
            EXPECT_NEAR(-9.81f * 0.3f, f.buffer.velocity[1][k], 1e-5f);
            EXPECT_EQ(0.0f, f.buffer.velocity[0][k]);
        }
    }
    // Six updates over two systems have needed the default by now, yet the message appears once.
    EXPECT_EQ(1, log.Count(kGravityWarning));
}

TEST_F(InitialModuleStartTest, ALocalSystemFeelsGravityInItsOwnAxes)
{
    // Turned 90 degrees about z, the world's down is the system's -x.
    ScopedPhysics physics(Vector3f(0.0f, -9.81f, 0.0f));
    GameObject& gameObject = NewGameObject("Turned", false);
    Transform& transform = *gameObject.GetTransformPtr();
    transform.SetLocalRotation(Quaternionf(0.0f, 0.0f, 0.70710678f, 0.70710678f));
    ParticleSystem& system = AddComponent<ParticleSystem>(gameObject);
    system.RefreshTransform(ParticleSystem::kExtraTransformNone, transform, nullptr);
    StartFixture f;
    // Takes the matrix from a real system whose transform was just refreshed, so the test uses the
    // engine's own inverse rotation rather than one written by hand.
    f.state.inverseSimulationMatrix = system.GetState().inverseSimulationMatrix;
    f.main.gravityModifier.Reset(MinMaxCurveMode::Scalar, 1.0f);
    f.Start();
    f.Update(0.5f);
    EXPECT_NEAR(-9.81f * 0.5f, f.buffer.velocity[0][0], 1e-4f);
    EXPECT_NEAR(0.0f, f.buffer.velocity[1][0], 1e-4f);
    // A pair of constants gives each particle its own share, the same in every update.
    f.main.gravityModifier.Reset(MinMaxCurveMode::ScalarPair, 2.0f);
    f.main.gravityModifier.minScalar = 0.0f;
    // Clears the speed left by the first update, so that the next check sees one update's gravity
    // alone.
    for (int k = 0; k < 4; ++k)
        f.buffer.velocity[0][k] = 0.0f;
    f.Update(1.0f);
    float r[4];
    // The share comes from the particle's own seed and not from the module's generator, which is
    // why it can be recomputed here. With r = 0.25 the particle gains -9.81 * 2 * 0.25 = -4.905
    // m/s in one second.
    PropertyRandom(f.buffer.randomSeed.data(), 0xE2B7C3C3u, 1, r);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(-9.81f * 2.0f * r[k], f.buffer.velocity[0][k], 1e-4f);
    DestroyGameObject(gameObject);
}

TEST_F(InitialModuleStartTest, AnEmitRequestThatSetsEverythingDrawsNothing)
{
    StartFixture f;
    Matrix4x4f emission;
    emission.SetIdentity();
    ParticleSystemEmitParams request;
    // Zeroes the request first, so values that are marked as set but not assigned below count as
    // 0.
    std::memset(&request, 0, sizeof request);
    request.positionSet = request.velocitySet = request.axisOfRotationSet = request.rotationSet = true;
    request.angularVelocitySet = request.startSizeSet = request.startColorSet = request.randomSeedSet = true;
    request.startLifetimeSet = request.meshIndexSet = true;
    request.particle.startLifetime = 3.0f;
    ParticleSystemParticle records[4];
    std::memset(records, 0, sizeof records);
    const RandomGenerator4 before = f.main.random;
    f.main.FillEmitParticles(f.settings, f.state, f.buffer, emission, request, records, 4);
    EXPECT_TRUE(SameGenerator(before, f.main.random));
    EXPECT_EQ(3.0f, records[0].remainingLifetime);

    // Each property left to the settings draws once per group of four.
    request.startColorSet = false;
    request.randomSeedSet = false;
    f.main.FillEmitParticles(f.settings, f.state, f.buffer, emission, request, records, 4);
    // Continues from the state before the first request, because that request drew nothing. Colour
    // comes before the seed here, whereas a normal start draws the seed first.
    RandomGenerator4 expected = before;
    float colour[4];
    uint32_t seeds[4];
    expected.GetFloat(colour);
    expected.Next(seeds);
    EXPECT_TRUE(SameGenerator(expected, f.main.random));
    EXPECT_EQ(seeds[2], records[2].randomSeed);
    // The colour draw is spent although the settings' constant colour is white and does not depend
    // on it.
    EXPECT_EQ(0xFFFFFFFFu, records[2].startColor);
}

TEST_F(InitialModuleStartTest, AClosedFormEmissionCreatesOnlyParticlesStillAlive)
{
    StartFixture f;
    f.main.startLifetime.Reset(MinMaxCurveMode::Scalar, 2.0f);
    f.buffer.Reserve(32);
    f.buffer.SetCount(16);
    Matrix4x4f emission;
    emission.SetIdentity();
    // Eight particles 5 s old in a lifetime of 2 s: none is created, but each group drew its lifetime.
    PendingEmission expired = {0.0f, 5.0f, 0.0f, 0.1f, 8, 8};
    RandomGenerator4 expected = f.main.random;
    // Both calls share this running count. The expired emission leaves it at 0, so the living
    // particles are written from index 0.
    size_t count = 0;
    f.main.InitializeClosedFormParticles(f.settings, f.buffer, emission, Vector3f(0, 0, 0), expired, count);
    EXPECT_EQ(0u, count);
    float draw[4];
    // Eight particles make two groups, hence two lifetime draws. A group with no survivor draws
    // nothing further.
    expected.GetFloat(draw);
    expected.GetFloat(draw);
    EXPECT_TRUE(SameGenerator(expected, f.main.random));

    // Six particles spaced 0.1 s apart from 0.5 s old: they have reached their ages.
    PendingEmission alive = {1.0f, 0.5f, 0.0f, 0.1f, 6, 6};
    f.main.InitializeClosedFormParticles(f.settings, f.buffer, emission, Vector3f(0, 0, 0), alive, count);
    // Six particles need two groups, but the two spare lanes are not counted.
    EXPECT_EQ(6u, count);
    // Ages run from 0.5 s to 1.0 s in a lifetime of 2 s, so the percentages go 25, 30 and so on up
    // to 50.
    for (size_t j = 0; j < 6; ++j)
        EXPECT_NEAR((0.5f + 0.1f * float(j)) / 2.0f * 100.0f, f.buffer.agePercent[j], 1e-3f) << j;
}
} // namespace
