#include <gtest/gtest.h>

#include <vector>

#include "Modules/ParticleSystem/Tests/ParticleSimulationSupport.h"
#include "Runtime/Graphics/Texture2D.h"

using namespace particletest;

namespace
{
class ParticleEmitTest : public ParticleFrameTest
{
protected:
    static ParticleSystemParticle Record(const Vector3f& position, float lifetime, uint32_t seed = 1)
    {
        ParticleSystemParticle record = {};
        record.position = position;
        record.startSize = Vector3f(1.0f, 1.0f, 1.0f);
        record.startLifetime = record.remainingLifetime = lifetime;
        record.startColor = 0xFFFFFFFFu;
        record.randomSeed = seed;
        return record;
    }
    // A system whose particles come from script records, with a fixed seed and its own emission stopped.
    ParticleSystem& Parent(const char* name = "Parent")
    {
        ParticleSystem& system = NewSystem(name);
        system.GetReadOnlyState().autoRandomSeed = false;
        system.GetReadOnlyState().randomSeed = 77;
        return system;
    }
    // A sub-emitter whose only emission is a first burst of count (none for 0), at rest.
    ParticleSystem& Sub(const char* name, float count, uint16_t mode = MinMaxCurveMode::Scalar)
    {
        ParticleSystem& system = NewSystem(name);
        system.GetModules().initial.startSpeed.Reset(MinMaxCurveMode::Scalar, 0.0f);
        if (count > 0.0f)
        {
            system.GetModules().emission.data.m_BurstCount = 1;
            system.GetModules().emission.data.bursts[0].countCurve.Reset(mode, count);
            system.GetModules().emission.data.bursts[0].countCurve.minScalar = 1.0f;
        }
        return system;
    }
};

TEST_F(ParticleEmitTest, EmittingIntoAStoppedSystemPlaysItUntilItsParticlesAreGone)
{
    ParticleSystem& system = NewSystem();
    system.GetModules().initial.startLifetime.Reset(MinMaxCurveMode::Scalar, 0.25f);
    system.EmitCount(0);
    system.EmitCount(-3);
    EXPECT_EQ(0, system.GetState().playState);
    EXPECT_EQ(0u, system.GetParticleCount());

    system.EmitCount(5);
    EXPECT_EQ(5u, system.GetParticleCount());
    EXPECT_EQ(1, system.GetState().playState);
    EXPECT_TRUE(system.GetState().stoppedEmitting);
    EXPECT_TRUE(IsListed(system));
    Frame(0.1);
    Frame(0.1);
    EXPECT_EQ(5u, system.GetParticleCount());
    EXPECT_TRUE(IsListed(system));
    Frame(0.1);
    EXPECT_EQ(0u, system.GetParticleCount());
    EXPECT_EQ(0, system.GetState().playState);
    EXPECT_FALSE(IsListed(system));
}

TEST_F(ParticleEmitTest, AScriptRecordKeepsAtMostItsStartLifetime)
{
    struct Case
    {
        float remaining;
        size_t added;
        float storedRemaining;
    };
    for (const Case& c : {Case{3.0f, 1, 2.0f}, Case{1.5f, 1, 1.5f}, Case{0.0f, 0, 0.0f}})
    {
        ParticleSystem& system = NewSystem();
        ParticleSystemParticle record = Record(Vector3f(1.0f, 2.0f, 3.0f), 2.0f);
        record.remainingLifetime = c.remaining;
        record.startSize = Vector3f(4.0f, 1.0f, 1.0f);
        system.EmitParticleRecord(record);
        ASSERT_EQ(c.added, system.GetParticleCount()) << c.remaining;
        EXPECT_TRUE(system.GetState().noProcedural);
        EXPECT_EQ(4.0f, system.GetState().maxScriptParticleSize);
        if (c.added == 0)
            continue;
        ParticleSystemParticle read = {};
        EXPECT_EQ(1u, system.GetParticles(&read, 8, 0));
        EXPECT_NEAR(c.storedRemaining, read.remainingLifetime, 1e-5f);
        EXPECT_EQ(2.0f, read.startLifetime);
        EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), read.position);
        EXPECT_EQ(0u, system.GetParticles(&read, 8, 1));
    }
}

TEST_F(ParticleEmitTest, EmitWithParametersKeepsTheValuesItGives)
{
    ParticleSystem& system = NewSystem();
    system.GetModules().initial.startSpeed.Reset(MinMaxCurveMode::Scalar, 5.0f);
    ParticleSystemEmitParams params = {};
    params.particle.velocity = Vector3f(0.0f, 2.0f, 0.0f);
    params.particle.position = Vector3f(0.0f, 0.0f, 7.0f);
    params.velocitySet = true;
    params.positionSet = true;
    system.EmitWithParams(params, 3);
    ASSERT_EQ(3u, system.GetParticleCount());
    for (const ParticleSystemParticle& particle : Snapshot(system))
    {
        // A given velocity is not scaled by the start speed; a given place is kept.
        EXPECT_EQ(Vector3f(0.0f, 2.0f, 0.0f), particle.velocity);
        EXPECT_EQ(Vector3f(0.0f, 0.0f, 7.0f), particle.position);
        EXPECT_EQ(5.0f, particle.startLifetime);
    }
    // Without them the settings decide: along the emitter's axis at the start speed.
    ParticleSystemEmitParams plain = {};
    system.EmitWithParams(plain, 2);
    ASSERT_EQ(5u, system.GetParticleCount());
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 5.0f), Snapshot(system)[4].velocity);
    EXPECT_TRUE(system.GetState().noProcedural);
}

TEST_F(ParticleEmitTest, ADeathSubEmitterEmitsItsFirstBurstWhereTheParticleDied)
{
    struct Case
    {
        const char* name;
        float burst;
        size_t expected;
    };
    for (const Case& c : {Case{"no burst", 0.0f, 0}, Case{"a first burst of ten", 10.0f, 10}})
    {
        SCOPED_TRACE(c.name);
        ParticleSystem& parent = Parent();
        ParticleSystem& sub = Sub("Sub", c.burst);
        AddSubEmitter(parent, sub);
        parent.Play();
        parent.EmitParticleRecord(Record(Vector3f(2.0f, 3.0f, 4.0f), 0.05f));
        Frame(0.1);
        EXPECT_EQ(0u, parent.GetParticleCount());
        ASSERT_EQ(c.expected, sub.GetParticleCount());
        for (const ParticleSystemParticle& particle : Snapshot(sub))
            EXPECT_EQ(Vector3f(2.0f, 3.0f, 4.0f), particle.position);
        DestroyGameObjects();
    }
}

TEST_F(ParticleEmitTest, ParticlesOfOneSeedDyingTogetherMakeTheSameChoices)
{
    int fired = 0, skipped = 0;
    for (uint32_t seed = 1; seed <= 12; ++seed)
    {
        size_t counts[2];
        for (int particles = 1; particles <= 2; ++particles)
        {
            ParticleSystem& parent = Parent();
            // Half the parents use the entry; the burst draws a count of 1 to 9.
            ParticleSystem& sub = Sub("Sub", 9.0f, MinMaxCurveMode::ScalarPair);
            AddSubEmitter(parent, sub, kSubEmitterDeath, 0, 0.5f);
            parent.Play();
            for (int k = 0; k < particles; ++k)
                parent.EmitParticleRecord(Record(Vector3f(0.0f, 0.0f, 0.0f), 0.05f, seed * 7919u));
            Frame(0.1);
            counts[particles - 1] = sub.GetParticleCount();
            DestroyGameObjects();
        }
        EXPECT_EQ(2 * counts[0], counts[1]) << "seed " << seed;
        (counts[0] > 0 ? fired : skipped) += 1;
    }
    EXPECT_GT(fired, 0);
    EXPECT_GT(skipped, 0);
}

TEST_F(ParticleEmitTest, SubEmitterParticlesLookAlongTheParentsMotionTurnedByTheirOwnRotation)
{
    struct Case
    {
        const char* name;
        Vector3f parentVelocity;
        Vector3f expected;
    };
    // The sub-emitter is turned a quarter about y: its own forward axis is +x.
    const Case cases[] = {
        {"a parent at rest", Vector3f(0.0f, 0.0f, 0.0f), Vector3f(5.0f, 0.0f, 0.0f)},
        {"a parent moving up", Vector3f(0.0f, 1.0f, 0.0f), Vector3f(-5.0f, 0.0f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystem& parent = Parent();
        ParticleSystem& sub = Sub("Sub", 1.0f);
        sub.GetModules().initial.startSpeed.Reset(MinMaxCurveMode::Scalar, 5.0f);
        sub.GetReadOnlyState().moveWithTransform = 1;
        sub.GetGameObject().GetTransformPtr()->SetLocalRotation(Quaternionf(0.0f, 0.70710678f, 0.0f, 0.70710678f));
        AddSubEmitter(parent, sub);
        parent.Play();
        ParticleSystemParticle record = Record(Vector3f(0.0f, 0.0f, 0.0f), 0.05f);
        record.velocity = c.parentVelocity;
        parent.EmitParticleRecord(record);
        // The sub-emitter's own rotation is known once its transform has been read.
        sub.RefreshTransform(ParticleSystem::kExtraTransformNone, *sub.GetGameObject().GetTransformPtr(), nullptr);
        Frame(0.1);
        ASSERT_EQ(1u, sub.GetParticleCount());
        const Vector3f velocity = Snapshot(sub)[0].velocity;
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(c.expected[a], velocity[a], 1e-4f) << "axis " << a;
        DestroyGameObjects();
    }
}

TEST_F(ParticleEmitTest, InheritedPropertiesCarryTheParentsValues)
{
    ParticleSystem& parent = Parent();
    ParticleSystem& sub = Sub("Sub", 1.0f);
    sub.GetModules().initial.startLifetime.Reset(MinMaxCurveMode::Scalar, 3.0f);
    sub.GetModules().initial.startSize.Reset(MinMaxCurveMode::Scalar, 2.0f);
    AddSubEmitter(parent, sub, kSubEmitterDeath, kSubEmitterInheritColor | kSubEmitterInheritSize);
    parent.Play();
    ParticleSystemParticle record = Record(Vector3f(0.0f, 0.0f, 0.0f), 0.05f);
    record.startColor = 0xFF0000FFu;
    record.startSize = Vector3f(1.5f, 1.5f, 1.5f);
    parent.EmitParticleRecord(record);
    Frame(0.1);
    ASSERT_EQ(1u, sub.GetParticleCount());
    const ParticleSystemParticle particle = Snapshot(sub)[0];
    // Colour and size multiply the sub-emitter's own; its lifetime is its own.
    EXPECT_EQ(0xFF0000FFu, particle.startColor);
    EXPECT_EQ(3.0f, particle.startSize.x);
    EXPECT_EQ(3.0f, particle.startLifetime);
}
} // namespace

// The rectangle spreads births over scale.x by scale.y around the emitter (local space here); a texture over it discards the
// births on texels whose clip channel is below the threshold. Here the left half is clear and the right
// half opaque in alpha, so a threshold of one half keeps only the right half's births, and a threshold of 1
// (256 in texel steps) keeps none.
TEST_F(ParticleEmitTest, TheShapesRectangleSpreadsBirthsAndItsTextureClipsThemBelowTheThreshold)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(2, 1, 4, 0));
    const ColorRGBA32 texels[2] = {{255, 255, 255, 0}, {255, 255, 255, 255}};
    texture->SetIsReadable(true);
    texture->SetPixels32(0, texels, 2);

    struct Case
    {
        bool withTexture;
        float threshold;
        bool leftKept, rightKept;
    };
    for (const Case& c : {Case{false, 0.5f, true, true}, Case{true, 0.0f, true, true}, Case{true, 0.5f, false, true},
                          Case{true, 1.0f, false, false}})
    {
        ParticleSystem& system = Parent();
        system.GetModules().initial.startSpeed.Reset(MinMaxCurveMode::Scalar, 0.0f);
        system.GetModules().initial.startLifetime.Reset(MinMaxCurveMode::Scalar, 5.0f);
        ShapeModule& shape = system.GetModules().shape;
        shape.enabled = true;
        shape.type = kShapeRectangle;
        shape.scale = Vector3f(4.0f, 2.0f, 1.0f);
        shape.texture = c.withTexture ? PPtr<Texture2D>(texture) : PPtr<Texture2D>();
        shape.textureClipThreshold = c.threshold;
        system.EmitCount(200);
        size_t left = 0, right = 0;
        for (const ParticleSystemParticle& p : Snapshot(system))
        {
            EXPECT_GE(p.position.x, -2.0f);
            EXPECT_LE(p.position.x, 2.0f);
            EXPECT_GE(p.position.y, -1.0f);
            EXPECT_LE(p.position.y, 1.0f);
            (p.position.x < 0.0f ? left : right) += 1;
        }
        EXPECT_EQ(c.leftKept, left > 50) << c.threshold << " " << left;
        EXPECT_EQ(0u, c.leftKept ? 0u : left) << "no birth on a clipped texel";
        EXPECT_EQ(c.rightKept, right > 50u) << c.threshold << " " << right;
    }

    // Another texture is read afresh: all clear now, so everything is clipped.
    Texture2D* clear = CreateObjectFromCode<Texture2D>();
    ASSERT_TRUE(clear->InitTexture(1, 1, 4, 0));
    const ColorRGBA32 none = {0, 0, 0, 0};
    clear->SetIsReadable(true);
    clear->SetPixels32(0, &none, 1);
    ParticleSystem& system = Parent("Clear");
    system.GetModules().shape.enabled = true;
    system.GetModules().shape.type = kShapeRectangle;
    system.GetModules().shape.texture = PPtr<Texture2D>(texture);
    system.GetModules().shape.textureClipThreshold = 0.5f;
    system.EmitCount(20);
    EXPECT_GT(system.GetParticleCount(), 0u);
    system.Clear();
    system.GetModules().shape.texture = PPtr<Texture2D>(clear);
    system.EmitCount(20);
    EXPECT_EQ(0u, system.GetParticleCount());
    DestroyObjectHighLevel(texture);
    DestroyObjectHighLevel(clear);
}
