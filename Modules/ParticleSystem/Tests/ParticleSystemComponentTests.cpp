/*
 * Checks the ParticleSystem component as a whole: its state when freshly added, a write followed
 * by two kinds of read, and reads of data stored by older versions. The fixture creates the
 * systems and destroys their game objects after each test. Old data comes from small structs that
 * transfer a few fields under an old version number, and ReadFromStoredLayout passes them to a
 * live system. The tests then check what that read converted or derived, beside the values it
 * copied.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/CopySerialized.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/StoredLayout.h"

namespace
{
// Keeps every game object it makes, so a test can use several systems and still have all of them
// destroyed before the base teardown. The systems are left as AddComponent made them, which the
// test of the defaults depends on.
class ParticleSystemComponentTest : public EngineTest
{
protected:
    ParticleSystem& NewSystem()
    {
        GameObject& gameObject = NewGameObject("Particles");
        m_GameObjects.push_back(&gameObject);
        return AddComponent<ParticleSystem>(gameObject);
    }
    void TearDown() override
    {
        for (GameObject* gameObject : m_GameObjects)
            DestroyObjectHighLevel(gameObject);
        EngineTest::TearDown();
    }

    std::vector<GameObject*> m_GameObjects;
};

// Serializes without transfer flags. The reads and the type tree in the round trip use the same
// flags, so all of them describe one byte layout.
dynamic_array<uint8_t> Written(ParticleSystem& system)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(system, bytes, kNoTransferInstructionFlags);
    return bytes;
}

// A component of an older version: its culling mode was chosen after the read.
struct StoredVersion5System
{
    int32_t cullingMode = 0;
    int32_t moveWithTransform = 1;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version number is what marks the data as old to the reading component; the field
        // names must match the ones it looks up.
        transfer.SetVersion(5);
        transfer.Transfer(cullingMode, "cullingMode");
        transfer.Transfer(moveWithTransform, "moveWithTransform");
    }
};
// A component of the first version, whose main module kept the inherited share of the emitter velocity.
struct StoredVersion1Initial
{
    float inheritVelocity = 0.0f;
    // Gives the module's type name to the stored layout in place of this struct's own name.
    static const char* GetTypeString() { return "InitialModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(inheritVelocity, "inheritVelocity");
    }
};

struct StoredVersion1System
{
    StoredVersion1Initial initial;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(initial, "InitialModule");
    }
};
} // namespace

// The old share becomes the module's constant curve: 0.3 turns the module on with scalar 0.3,
// while 0 leaves it off but still sets the scalar to 0.
TEST_F(ParticleSystemComponentTest, FirstVersionInheritVelocityTurnsOnItsModule)
{
    for (float share : {0.3f, 0.0f})
    {
        SCOPED_TRACE(share);
        StoredVersion1System stored;
        stored.initial.inheritVelocity = share;
        ParticleSystem& system = NewSystem();
        // Set beforehand to show that the conversion leaves mode as it was.
        system.GetModules().inheritVelocity.mode = 1;
        ReadFromStoredLayout(stored, system, "ParticleSystem");
        const InheritVelocityModule& module = system.GetModules().inheritVelocity;
        EXPECT_EQ(share > 0.0f, module.enabled);
        EXPECT_EQ(1, module.mode);
        EXPECT_EQ(MinMaxCurveMode::Scalar, module.curve.minMaxState);
        EXPECT_EQ(share, module.curve.scalar);
    }
}

TEST_F(ParticleSystemComponentTest, FreshSystemHasItsDefaults)
{
    ParticleSystem& system = NewSystem();
    const ParticleSystemModuleSet& m = system.GetModules();
    // Exactly the main, shape and emission modules start enabled.
    EXPECT_TRUE(m.initial.enabled);
    EXPECT_TRUE(m.shape.enabled);
    EXPECT_TRUE(m.emission.enabled);
    // This list is kept by hand, so a module that isn't named here goes unchecked.
    const ParticleSystemModule* off[] = {&m.size,       &m.rotation,      &m.color,          &m.uv,
                                         &m.velocity,   &m.inheritVelocity, &m.force,        &m.externalForces,
                                         &m.clampVelocity, &m.noise,      &m.sizeBySpeed,    &m.rotationBySpeed,
                                         &m.colorBySpeed, &m.collision,   &m.trail,          &m.trigger,
                                         &m.sub,        &m.lights,        &m.customData};
    for (const ParticleSystemModule* module : off)
        EXPECT_FALSE(module->enabled);
    EXPECT_EQ(5.0f, system.GetReadOnlyState().lengthInSec);
    EXPECT_EQ(10.0f, system.GetModules().emission.data.rateOverTime.scalar);
    // With the default settings a system can be computed in closed form.
    EXPECT_TRUE(system.ComputeProceduralMode());
}

// Writes one system, reads the bytes into two others by different routes, then writes those again
// and compares the bytes.
TEST_F(ParticleSystemComponentTest, WrittenSystemReadsBackEqualThroughBothReads)
{
    ParticleSystem& source = NewSystem();
    ParticleSystemReadOnlyState& settings = source.GetReadOnlyState();
    // Values that differ from the defaults, such as a length of 2.5 instead of 5, expose a field
    // that a read skips. The curves below use different modes, so several stored forms are
    // covered.
    settings.lengthInSec = 2.5f;
    settings.looping = false;
    settings.autoRandomSeed = false;
    settings.randomSeed = 99;
    settings.startDelay.Reset(MinMaxCurveMode::ScalarPair, 0.5f);
    InitialModule& initial = source.GetModules().initial;
    initial.startSize.Reset(MinMaxCurveMode::CurvePair, 2.0f);
    initial.startColor.Reset(MinMaxGradientMode::GradientPair);
    initial.startColor.GetMinGradient().m_Keys[0] = ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f);
    initial.maxNumParticles = 77;
    EmissionModule& emission = source.GetModules().emission;
    // The count of 2 takes in bursts[1], the entry that carries the values checked later.
    emission.data.m_BurstCount = 2;
    emission.data.bursts[1].time = 1.25f;
    emission.data.bursts[1].cycleCount = 4;
    emission.data.bursts[1].countCurve.Reset(MinMaxCurveMode::ScalarPair, 9.0f);
    emission.data.rateOverDistance.Reset(MinMaxCurveMode::Curve, 4.0f);

    dynamic_array<uint8_t> bytes = Written(source);
    // The tree describes the fields of the written bytes; only the second read uses it to find
    // them.
    TypeTree tree;
    GenerateTypeTree(source, tree, kNoTransferInstructionFlags);

    // The reads take the source's game object reference; each system goes back to its own.
    ParticleSystem& fast = NewSystem();
    // Saved before the read replaces it. Otherwise the component would keep pointing at the
    // source's game object, while its own object is the one destroyed in teardown.
    GameObject* fastObject = fast.GetGameObjectPtr();
    ReadObjectFromVector(fast, bytes, kNoTransferInstructionFlags);
    fast.SetGameObjectInternal(fastObject);
    ParticleSystem& tolerant = NewSystem();
    GameObject* tolerantObject = tolerant.GetGameObjectPtr();
    MemoryCacheReader cache(bytes);
    ReadObjectWithTypeTree(tolerant, cache, 0, bytes.size(), tree.Root(), kNoTransferInstructionFlags);
    tolerant.SetGameObjectInternal(tolerantObject);
    for (ParticleSystem* read : {&fast, &tolerant})
    {
        // The game object reference differs; every other byte must match.
        dynamic_array<uint8_t> again = Written(*read);
        // Must stop the test on failure, as the comparison below reads the same length from both
        // arrays.
        ASSERT_EQ(bytes.size(), again.size());
        // The first 12 bytes hold the game object reference and are left out.
        EXPECT_EQ(0, std::memcmp(bytes.data() + 12, again.data() + 12, bytes.size() - 12));
        EXPECT_EQ(1.25f, read->GetModules().emission.data.bursts[1].time);
        EXPECT_EQ(99, read->GetReadOnlyState().randomSeed);
        // Both flags are derived from the settings read: with the values chosen above, closed form
        // isn't possible, unlike for a fresh system.
        EXPECT_FALSE(read->GetState().procedural);
        EXPECT_TRUE(read->GetState().noProcedural);
    }
}

// The stored culling mode is 0 in both runs, so the result comes from moveWithTransform alone: 0
// gives mode 1, and 1 gives mode 3.
TEST_F(ParticleSystemComponentTest, OlderComponentChoosesItsCullingMode)
{
    for (int32_t space : {0, 1})
    {
        StoredVersion5System stored;
        stored.moveWithTransform = space;
        ParticleSystem& system = NewSystem();
        ReadFromStoredLayout(stored, system, "ParticleSystem");
        // Only a system that can be computed in closed form may pause while invisible.
        EXPECT_EQ(space == 0 ? 1 : 3, system.GetReadOnlyState().cullingMode);
        // The bounds flag has to follow the chosen mode: unset with mode 1, set with mode 3.
        EXPECT_EQ(space != 0, system.GetState().needsRendererBounds);
    }
}
