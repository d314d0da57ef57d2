// The trail module: which particles record, when a point is added, ring growth and the expiry of old points,
// the trail lifetime by size, stored settings, and particles that outlive their life while their trails fade.

#include "Modules/ParticleSystem/Modules/TrailModule.h"
#include "Modules/ParticleSystem/ParticleSystemUpdateJobData.h"
#include "Modules/ParticleSystem/Tests/ParticleCollisionSupport.h"
#include "Modules/ParticleSystem/Tests/ParticleModuleSupport.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Tests/Support/StoredLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace trailmoduletest
{
struct TrailFixture : particletest::ModuleFixture
{
    explicit TrailFixture(size_t count = 4) : ModuleFixture(count), module(kMemParticles)
    {
        job.settings = &settings;
        job.state = &state;
        module.enabled = true;
        module.minVertexDistance = 0.5f;
        buffer.EnsureTrails(4);
        // Lives of ten seconds: trails last ten seconds.
        for (size_t i = 0; i < RoundUpToGroup(count); ++i)
            buffer.invStartLifetime[i] = 0.1f;
    }
    void Run(float dt) { module.Update(job, buffer, 0, End(), dt); }
    uint64_t Count(size_t i) const { return buffer.trails.count[i]; }
    // The points of particle i, oldest first.
    std::vector<Vector4f> Points(size_t i)
    {
        std::vector<Vector4f> points;
        ParticleTrails& trails = buffer.trails;
        for (uint64_t k = 0; k < trails.count[i]; ++k)
            points.push_back(trails.Point(i, (trails.start[i] + k) % trails.pointCapacity));
        return points;
    }

    TrailModule module;
    ParticleSystemUpdateJobData job;
};

TEST(TrailModuleTest, TheRatioChoosesWhoRecordsWhileOldPointsStillExpire)
{
    TrailFixture f;
    f.Run(0.1f);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(1u, f.Count(i)) << i;
    // Ratio 0: nothing new, yet points older than the trail lifetime go.
    f.module.ratio = 0.0f;
    for (size_t i = 0; i < 4; ++i)
        f.SetPosition(i, Vector3f(5.0f, 0.0f, 0.0f));
    f.Run(5.0f);
    EXPECT_EQ(1u, f.Count(0));
    f.Run(5.1f);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(0u, f.Count(i)) << i;
}

TEST(TrailModuleTest, APointNeedsMoreThanTheMinimumDistanceExceptTheFirstAndTheDeadRecordNothing)
{
    TrailFixture f(2);
    f.buffer.agePercent[1] = 100.0f;
    f.Run(0.1f);
    EXPECT_EQ(1u, f.Count(0));
    EXPECT_EQ(0u, f.Count(1));
    f.SetPosition(0, Vector3f(0.5f, 0.0f, 0.0f));
    f.Run(0.1f);
    EXPECT_EQ(1u, f.Count(0));
    f.SetPosition(0, Vector3f(0.51f, 0.0f, 0.0f));
    f.Run(0.1f);
    ASSERT_EQ(2u, f.Count(0));
    EXPECT_NEAR(0.3f, f.Points(0)[1].w, 1e-6f);
}

TEST(TrailModuleTest, AFullRingGrowsEveryRingAndKeepsTheOrder)
{
    TrailFixture f(2);
    for (int k = 0; k < 5; ++k)
    {
        f.SetPosition(0, Vector3f(float(k), 0.0f, 0.0f));
        f.Run(0.1f);
    }
    EXPECT_EQ(8u, f.buffer.trails.pointCapacity);
    ASSERT_EQ(5u, f.Count(0));
    EXPECT_EQ(0u, f.buffer.trails.start[0]);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(float(k), f.Points(0)[size_t(k)].x) << k;
    // The other particle stayed put: one point, now in a ring of 8.
    EXPECT_EQ(1u, f.Count(1));
}

TEST(TrailModuleTest, TheOldestPointStaysUntilTheNextHasExpiredAndTheRingWraps)
{
    TrailFixture f(1);
    // Points at clock 1, 2, 3 and 4 in a ring of 4.
    for (int k = 1; k <= 4; ++k)
    {
        f.SetPosition(0, Vector3f(float(k), 0.0f, 0.0f));
        f.Run(1.0f);
    }
    f.Run(9.5f); // clock 13.5: 1 and 2 go (their successors are past ten seconds), 3 stays while 4 has not
    ASSERT_EQ(2u, f.Count(0));
    EXPECT_EQ(2u, f.buffer.trails.start[0]);
    f.SetPosition(0, Vector3f(9.0f, 0.0f, 0.0f));
    f.Run(0.1f); // clock 13.6, a new point in slot 0
    ASSERT_EQ(3u, f.Count(0));
    EXPECT_EQ(0u, f.buffer.trails.head[0]);
    // 3 goes; the oldest (clock 4) now sits in the last slot and is tested against slot 0 (clock 13.6).
    f.Run(9.9f);
    ASSERT_EQ(2u, f.Count(0));
    EXPECT_EQ(3u, f.buffer.trails.start[0]);
    // Both go at once; a fresh trail would start again, so nothing records now.
    f.module.ratio = 0.0f;
    f.Run(0.2f);
    EXPECT_EQ(0u, f.Count(0));
}

TEST(TrailModuleTest, TwoPointsStayWhileOnlyTheOlderHasExpiredAndGoTogether)
{
    TrailFixture f(1);
    f.Run(1.0f);
    f.SetPosition(0, Vector3f(1.0f, 0.0f, 0.0f));
    f.Run(1.0f);
    f.module.ratio = 0.0f;
    f.Run(9.5f); // clock 11.5: the first point (1) has expired, the second (2) has not
    EXPECT_EQ(2u, f.Count(0));
    f.Run(1.0f); // clock 12.5: both
    EXPECT_EQ(0u, f.Count(0));
}

TEST(TrailModuleTest, TheLargestOfThreeSizesScalesTheLifetime)
{
    TrailFixture f(1);
    f.module.sizeAffectsLifetime = true;
    f.buffer.Ensure3DSize();
    const float sizes[3] = {1.0f, 3.0f, 2.0f};
    for (int a = 0; a < 3; ++a)
        f.buffer.startSize[a][0] = sizes[a];
    EXPECT_FLOAT_EQ(30.0f, f.module.GetTrailLifetime(f.buffer, 0, f.buffer.startSize));
    f.module.sizeAffectsLifetime = false;
    EXPECT_FLOAT_EQ(10.0f, f.module.GetTrailLifetime(f.buffer, 0, f.buffer.startSize));
}

struct StoredTrail
{
    int32_t mode = 2;
    int32_t textureMode = 5;
    int32_t ribbonCount = 0;
    float minVertexDistance = -1.0f;
    float ratio = 1.2f;
    float lifetime = 2.0f;
    static const char* GetTypeString() { return "TrailModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        bool enabled = true;
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        transfer.Transfer(mode, "mode");
        transfer.Transfer(ratio, "ratio");
        MinMaxCurve curve(kMemParticles);
        curve.Reset(MinMaxCurveMode::Scalar, lifetime);
        transfer.Transfer(curve, "lifetime");
        transfer.Transfer(minVertexDistance, "minVertexDistance");
        transfer.Transfer(textureMode, "textureMode");
        transfer.Transfer(ribbonCount, "ribbonCount");
    }
};
struct StoredSystem
{
    StoredTrail trail;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(trail, "TrailModule");
    }
};

class TrailSystemTest : public particlecollisiontest::ParticleCollisionTest
{
};

TEST_F(TrailSystemTest, StoredSettingsAreLimitedAndAChangedModeResetsTheTrails)
{
    ParticleSystem& system = NewSystem();
    StoredSystem stored;
    ReadFromStoredLayout(stored, system, "ParticleSystem");
    const TrailModule& trail = system.GetModules().trail;
    EXPECT_TRUE(trail.enabled);
    EXPECT_EQ(TrailModule::kRibbons, trail.mode);
    EXPECT_TRUE(trail.needsTrailReset);
    EXPECT_EQ(3, trail.textureMode);
    EXPECT_EQ(1, trail.ribbonCount);
    EXPECT_EQ(0.0f, trail.minVertexDistance);
    EXPECT_EQ(1.0f, trail.ratio);
    EXPECT_EQ(1.0f, trail.lifetime.scalar);
}

TEST_F(TrailSystemTest, WithoutDyingWithItsParticleATrailHoldsTheDeadParticleStillUntilItFades)
{
    ParticleSystem& system = SystemWithParticles("Trail", 1, 0.25f);
    TrailModule& trail = system.GetModules().trail;
    trail.enabled = true;
    trail.dieWithParticles = false;
    trail.minVertexDistance = 0.0f;
    ParticleSystem& sub = OneParticleSub();
    AddSubEmitter(system, sub, kSubEmitterDeath);
    Place(system, 0, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(2.0f, 0.0f, 0.0f));
    bool held = false, stood = false;
    float heldAt = 0.0f;
    for (int frame = 0; frame < 12 && system.GetParticleCount() > 0; ++frame)
    {
        Frame(0.1);
        if (system.GetParticleCount() == 0)
            break;
        const ParticleBuffer& buffer = system.GetParticles();
        if (buffer.agePercent[0] > 100.0f)
        {
            EXPECT_GT(buffer.trails.count[0], 0u);
            EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), Velocity(system, 0));
            if (held)
                stood = Position(system, 0).x == heldAt;
            held = true;
            heldAt = Position(system, 0).x;
            EXPECT_EQ(0u, sub.GetParticleCount());
        }
    }
    EXPECT_TRUE(held);
    EXPECT_TRUE(stood);
    EXPECT_EQ(0u, system.GetParticleCount());
    EXPECT_EQ(1u, sub.GetParticleCount());
}
} // namespace trailmoduletest
