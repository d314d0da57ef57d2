#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Modules/ParticleSystem/Tests/ParticleSimulationSupport.h"

using namespace particletest;

namespace
{
class ParticleBufferTest : public ParticleSimulationTest
{
protected:
    // On an inactive game object, so that no play reserves storage first.
    ParticleSystem& NewSystem() { return ParticleSimulationTest::NewSystem("Particles", false); }

    // Live particles numbered by their x position 0, 1, 2, ...
    static void Fill(ParticleSystem& system, size_t live)
    {
        ParticleBuffer& buffer = system.GetParticles();
        buffer.Reserve(64);
        buffer.SetCount(live);
        for (size_t i = 0; i < live; ++i)
            buffer.position[0][i] = float(i);
    }
    // Adds n particles numbered 100, 101, ... the way an emission does; returns where they were first put.
    static size_t Add(ParticleSystem& system, size_t n, size_t& added)
    {
        ParticleBuffer& buffer = system.GetParticles();
        ParticleSystemUpdateJobData job = JobFor(system);
        size_t oldCount = 0;
        added = n;
        const size_t first = ParticleSystem::AddParticles(system, buffer, added, oldCount);
        for (size_t k = 0; k < added; ++k)
            buffer.position[0].data()[first + k] = float(100 + k);
        ParticleSystem::CompactNewParticles(job, buffer, first, oldCount, added,
                                            size_t(system.GetModules().initial.maxNumParticles));
        return first;
    }
};

struct AddCase
{
    const char* name;
    int32_t ringMode;
    int32_t maxParticles;
    size_t live;
    size_t requested;
    size_t first;
    size_t added;
    size_t count;
    // x positions of the particles afterwards, in index order.
    std::vector<float> order;
};

TEST_F(ParticleBufferTest, AddingParticlesFollowsTheLimitAndTheRingBufferMode)
{
    const AddCase cases[] = {
        {"three into an empty buffer", 0, 1000, 0, 3, 0, 3, 3, {100, 101, 102}},
        {"two behind five land after the gap, then close it", 0, 1000, 5, 2, 8, 2, 7, {0, 1, 2, 3, 4, 100, 101}},
        {"the maximum lets two of fifteen in", 0, 10, 8, 15, 8, 2, 10, {0, 1, 2, 3, 4, 5, 6, 7, 100, 101}},
        {"a lowered maximum cuts the live particles", 0, 10, 12, 3, 12, 0, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"pause until replaced overwrites the oldest slots", 1, 4, 4, 2, 4, 2, 4, {100, 101, 2, 3}},
        {"loop until replaced keeps the displaced ones", 2, 4, 4, 2, 4, 2, 6, {100, 101, 2, 3, 0, 1}},
        {"pause until replaced with no room keeps nothing", 1, 0, 3, 2, 4, 2, 0, {}},
    };
    for (const AddCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystem& system = NewSystem();
        system.GetReadOnlyState().ringBufferMode = c.ringMode;
        system.GetModules().initial.maxNumParticles = c.maxParticles;
        Fill(system, c.live);
        size_t added = 0;
        EXPECT_EQ(c.first, Add(system, c.requested, added));
        EXPECT_EQ(c.added, added);
        ASSERT_EQ(c.count, system.GetParticleCount());
        for (size_t i = 0; i < c.order.size(); ++i)
            EXPECT_EQ(c.order[i], system.GetParticles().position[0][i]) << "index " << i;
    }
}

TEST_F(ParticleBufferTest, NoCountFromDataGrowsASystemBeyondTheCeiling)
{
    for (int32_t ringMode : {0, 1})
    {
        SCOPED_TRACE(ringMode);
        ParticleSystem& system = NewSystem();
        system.GetReadOnlyState().ringBufferMode = ringMode;
        system.GetModules().initial.maxNumParticles = 0x7FFFFFFF;
        size_t added = 0;
        Add(system, size_t(1) << 40, added);
        EXPECT_EQ(ParticleBuffer::kMaxParticleCount, added);
        EXPECT_EQ(ParticleBuffer::kMaxParticleCount, system.GetParticleCount());
        Add(system, 10, added);
        EXPECT_EQ(0u, added);
    }
}

TEST_F(ParticleBufferTest, StorageGrowsInStepsOfThirtyTwoAndSpareElementsRepeatTheLastParticle)
{
    ParticleSystem& system = NewSystem();
    ParticleBuffer& buffer = system.GetParticles();
    size_t added = 0;
    Add(system, 3, added);
    EXPECT_EQ(3u, buffer.GetCount());
    EXPECT_EQ(32u, buffer.GetCapacity());
    EXPECT_EQ(32u, buffer.position[0].capacity());
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(buffer.position[0].data()) % 16);
    buffer.agePercent[2] = 42.0f;
    buffer.startSize[0][2] = 3.5f;
    buffer.FillSpareElements();
    EXPECT_EQ(102.0f, buffer.position[0].data()[3]);
    EXPECT_EQ(42.0f, buffer.agePercent.data()[3]);
    EXPECT_EQ(3.5f, buffer.startSize[0].data()[3]);
    Add(system, 30, added);
    EXPECT_EQ(33u, buffer.GetCount());
    EXPECT_EQ(64u, buffer.GetCapacity());
}

TEST_F(ParticleBufferTest, OptionalArraysStartFreshAndThreeDimensionalSizesCopyX)
{
    ParticleSystem& system = NewSystem();
    ParticleBuffer& buffer = system.GetParticles();
    Fill(system, 6);
    for (size_t i = 0; i < 6; ++i)
        buffer.startSize[0][i] = 0.5f + float(i);
    buffer.EnsureCurrentSize();
    for (size_t i = 0; i < 6; ++i)
        buffer.currentSize[0][i] = 2.0f * float(i);
    buffer.Ensure3DSize();
    buffer.EnsureSpeedModifier();
    buffer.EnsureAxisOfRotation();
    buffer.EnsureMeshIndex();
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(buffer.startSize[0][i], buffer.startSize[1][i]);
        EXPECT_EQ(buffer.startSize[0][i], buffer.startSize[2][i]);
        EXPECT_EQ(2.0f * float(i), buffer.currentSize[2][i]);
        EXPECT_EQ(1.0f, buffer.speedModifier[i]);
        EXPECT_EQ(1.0f, buffer.axisOfRotation[1][i]);
        EXPECT_EQ(-1, buffer.meshIndex[i]);
    }
    // A grown buffer gives the new elements the fresh values too, and a copy moves every present array.
    buffer.SetCount(9);
    EXPECT_EQ(1.0f, buffer.speedModifier[8]);
    EXPECT_EQ(-1, buffer.meshIndex[8]);
    buffer.speedModifier[4] = 0.25f;
    buffer.CopyParticle(8, 4);
    EXPECT_EQ(0.25f, buffer.speedModifier[8]);
    EXPECT_EQ(buffer.startSize[2][4], buffer.startSize[2][8]);
}

TEST_F(ParticleBufferTest, KillingMovesTheLastParticleIntoTheSlotAndCarriesItsTrail)
{
    ParticleSystem& system = NewSystem();
    ParticleBuffer& buffer = system.GetParticles();
    Fill(system, 5);
    buffer.EnsureTrails(4);
    buffer.EnsureLightBits();
    buffer.lightAttached.Set(4, true);
    buffer.trails.Point(4, 0) = Vector4f(7, 8, 9, 1);
    buffer.trails.count[4] = 1;
    buffer.trails.head[4] = 0;
    size_t count = 5;
    buffer.KillParticle(nullptr, 1, count);
    EXPECT_EQ(4u, count);
    EXPECT_EQ(4.0f, buffer.position[0][1]);
    EXPECT_TRUE(buffer.lightAttached.Get(1));
    EXPECT_EQ(1u, buffer.trails.count[1]);
    EXPECT_EQ(8.0f, buffer.trails.Point(1, buffer.trails.start[1]).y);
}

TEST_F(ParticleBufferTest, ScriptRecordsReadAndWriteEveryField)
{
    ParticleSystem& system = NewSystem();
    ParticleBuffer& buffer = system.GetParticles();
    Fill(system, 2);
    ParticleSystemParticle written[2];
    std::memset(written, 0, sizeof written);
    written[0].position = Vector3f(1, 2, 3);
    written[0].velocity = Vector3f(4, 5, 6);
    written[0].rotation = Vector3f(0.1f, 0.2f, 0.3f);
    written[0].startSize = Vector3f(2, 3, 4);
    written[0].startColor = 0x11223344u;
    written[0].randomSeed = 99;
    written[0].startLifetime = 4.0f;
    written[0].remainingLifetime = 1.0f;
    // A start lifetime of 0 gives a particle that never ages out of its first instant.
    written[1].startLifetime = 0.0f;
    written[1].remainingLifetime = 0.0f;
    buffer.WriteScriptParticles(written, 2, 0);
    EXPECT_FLOAT_EQ(75.0f, buffer.agePercent[0]);
    EXPECT_EQ(0.0f, buffer.agePercent[1]);
    EXPECT_EQ(std::numeric_limits<float>::infinity(), buffer.invStartLifetime[1]);

    ParticleSystemParticle read[2];
    // The caller's array may hold anything; every field is written, the spin of a buffer without it included.
    std::memset(read, 0x7F, sizeof read);
    buffer.ReadScriptParticles(read, 2, 0);
    EXPECT_EQ(Vector3f(1, 2, 3), read[0].position);
    EXPECT_EQ(Vector3f(4, 5, 6), read[0].velocity);
    EXPECT_EQ(Vector3f(0, 0, 0), read[0].initialVelocity);
    EXPECT_EQ(Vector3f(0, 0, 1), read[0].axisOfRotation);
    EXPECT_EQ(Vector3f(0, 0, 0.3f), read[0].rotation);
    EXPECT_EQ(Vector3f(0, 0, 0), read[0].angularVelocity);
    EXPECT_EQ(Vector3f(2, 2, 2), read[0].startSize);
    EXPECT_EQ(0x11223344u, read[0].startColor);
    EXPECT_EQ(99u, read[0].randomSeed);
    EXPECT_FLOAT_EQ(4.0f, read[0].startLifetime);
    EXPECT_NEAR(1.0f, read[0].remainingLifetime, 1e-5f);
    EXPECT_EQ(-1, read[0].meshIndex);
    EXPECT_EQ(0.0f, read[0].emitAccumulator[1]);
    EXPECT_EQ(0u, read[0].flags);
    EXPECT_EQ(Vector3f(0, 0, 0), read[1].angularVelocity);

    // With the arrays present the same record comes back whole.
    buffer.Ensure3DSize();
    buffer.Ensure3DRotation();
    buffer.EnsureAngularVelocity();
    written[0].angularVelocity = Vector3f(7, 8, 9);
    buffer.WriteScriptParticles(written, 1, 0);
    buffer.ReadScriptParticles(read, 1, 0);
    EXPECT_EQ(Vector3f(0.1f, 0.2f, 0.3f), read[0].rotation);
    EXPECT_EQ(Vector3f(7, 8, 9), read[0].angularVelocity);
    EXPECT_EQ(Vector3f(2, 3, 4), read[0].startSize);
    EXPECT_EQ(ParticleSystemParticle::kFlag3DSize | ParticleSystemParticle::kFlag3DRotation, read[0].flags);
}

TEST_F(ParticleBufferTest, TheReferenceCountKeepsTheBufferForItsLastHolder)
{
    ParticleBuffer buffer(kMemParticles);
    EXPECT_EQ(1, buffer.referenceCount.load());
    buffer.AddReference();
    EXPECT_FALSE(buffer.DropReference());
    EXPECT_TRUE(buffer.DropReference());
}
} // namespace
