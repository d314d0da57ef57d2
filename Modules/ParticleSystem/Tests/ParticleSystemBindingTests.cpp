// The particle system's animation binding: names of every module's table bound by their CRC-32, and writes
// limited by the range of the field's stored form, switches with a dead zone, integers truncated.

#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemModuleSet.h"
#include "Modules/ParticleSystem/ParticleSystemPropertyBinding.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/CRC32.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/TestAnimation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace particlebindingtest
{
using testanimation::TestAnimation;

// Gives each test its own binding object and a live ParticleSystem. Write and Read go through the
// binding by property name, while Modules() reaches the stored fields directly, so a test can
// compare what the binding reports with what the component really holds.
class ParticleSystemBindingTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_Binding = CreateParticleSystemAnimationBinding();
        m_GameObject = &NewGameObject("Particles");
        m_System = &AddComponent<ParticleSystem>(*m_GameObject);
    }
    // The component goes with its game object, so m_System needs no release of its own. The
    // binding belongs to the fixture and is deleted here under its memory label, before the base
    // class takes the engine state down.
    void TearDown() override
    {
        DestroyObjectHighLevel(m_GameObject);
        ZORVA_DELETE(m_Binding, kMemAnimation);
        EngineTest::TearDown();
    }
    // A name that isn't in the table binds with bindType 0. The check doesn't stop the test, so
    // the message names the attribute and the caller still gets the unbound curve.
    BoundCurve Bound(const char* attribute)
    {
        const BoundCurve bound = TestAnimation::Bind(*m_Binding, *m_System, attribute);
        EXPECT_NE(0u, bound.bindType) << attribute;
        return bound;
    }
    void Write(const char* attribute, float value) { m_Binding->SetFloatValue(Bound(attribute), value); }
    float Read(const char* attribute) { return m_Binding->GetFloatValue(Bound(attribute)); }
    ParticleSystemModuleSet& Modules() { return m_System->GetModules(); }

    ParticleSystemPropertyBinding* m_Binding = nullptr;
    GameObject* m_GameObject = nullptr;
    ParticleSystem* m_System = nullptr;
};

// Writes a value through the binding and reads it back through the same name. All rows share one
// system, so a later row for the same attribute starts from what the earlier one stored.
TEST_F(ParticleSystemBindingTest, WritesAreLimitedToWhatTheStoredFormAllows)
{
    struct Case
    {
        const char* attribute;
        float written;
        float stored;
    };
    // The rows cover values cut to an upper limit, values raised to a lower one and values that
    // must pass unchanged. The burst count shows the integer rule: 9.7 is limited to 8, -3.5
    // becomes 0, and 2.9 is truncated to 2 rather than rounded to 3. Lifetime, fps and the
    // trigger's radius scale have a small positive minimum, so a zero or negative write never
    // leaves zero there.
    const Case cases[] = {
        {"EmissionModule.m_BurstCount", 9.7f, 8.0f},
        {"EmissionModule.m_BurstCount", -3.5f, 0.0f},
        {"EmissionModule.m_BurstCount", 2.9f, 2.0f},
        {"EmissionModule.m_Bursts.Array.data[7].probability", 1.5f, 1.0f},
        {"EmissionModule.m_Bursts.Array.data[5].cycleCount", -2.0f, 0.0f},
        {"CollisionModule.m_Bounce.scalar", 1.5f, 1.5f},
        {"CollisionModule.m_Bounce.scalar", 2.5f, 2.0f},
        {"ShapeModule.angle", 100.0f, 90.0f},
        {"ShapeModule.arc.value", 400.0f, 360.0f},
        {"ShapeModule.m_Position.y", -7.0f, -7.0f},
        {"InitialModule.startLifetime.minScalar", 0.0f, 0.0001f},
        {"InitialModule.startRotation.scalar", 2000.0f, 1745.3292f},
        {"InitialModule.startColor.maxColor.r", 3.0f, 3.0f},
        {"simulationSpeed", 500.0f, 100.0f},
        {"startDelay", -1.0f, -1.0f},
        {"LightsModule.rangeCurve.scalar", -2.0f, 0.0f},
        {"LightsModule.ratio", 1.5f, 1.0f},
        {"ClampVelocityModule.dampen", -1.0f, 0.0f},
        {"ForceModule.y.scalar", -3.0f, -3.0f},
        {"TrailModule.lifetime.scalar", 2.0f, 1.0f},
        {"NoiseModule.octaveScale", 0.5f, 1.0f},
        {"UVModule.fps", 0.0f, 0.0001f},
        {"TriggerModule.radiusScale", -1.0f, 0.0001f},
    };
    for (const Case& c : cases)
    {
        Write(c.attribute, c.written);
        EXPECT_FLOAT_EQ(c.stored, Read(c.attribute)) << c.attribute << " written " << c.written;
    }
    // Looks at the fields themselves, since a read through the binding alone could hide a wrong
    // target. The count is 2 because 2.9 was the last of its three writes.
    EXPECT_EQ(2, Modules().emission.data.m_BurstCount);
    EXPECT_EQ(0, Modules().emission.data.bursts[5].cycleCount);
    EXPECT_FLOAT_EQ(100.0f, m_System->GetSimulationSpeed());
}

// A switch turns on by the size of the value, not its sign: 0.0009 and -0.0005 leave it off,
// -0.002 and 0.01 turn it on. Noise damping has no such zone, so 0.0005 is enough.
TEST_F(ParticleSystemBindingTest, SwitchesHaveADeadZoneExceptNoiseDamping)
{
    struct Case
    {
        const char* attribute;
        float written;
        bool on;
    };
    // The paired rows for one attribute end in the opposite state to the one they begin with, so a
    // write that did nothing would fail one of them.
    const Case cases[] = {
        {"ColorModule.enabled", 1.0f, true},       {"ColorModule.enabled", 0.0005f, false},
        {"ForceModule.enabled", -0.0005f, false},  {"ForceModule.enabled", -0.002f, true},
        {"NoiseModule.damping", 0.0f, false},      {"NoiseModule.damping", 0.0005f, true},
        {"CollisionModule.collidesWithDynamic", 0.0009f, false},
        {"CollisionModule.collidesWithDynamic", 0.01f, true},
        {"looping", 0.0f, false},                  {"looping", 1.0f, true},
    };
    for (const Case& c : cases)
    {
        Write(c.attribute, c.written);
        EXPECT_EQ(c.on ? 1.0f : 0.0f, Read(c.attribute)) << c.attribute << " written " << c.written;
    }
    EXPECT_TRUE(Modules().noise.damping);
    EXPECT_FALSE(Modules().color.enabled);
    EXPECT_TRUE(Modules().force.enabled);
    EXPECT_TRUE(m_System->GetLooping());
}

// Checks that a name reaches exactly its own field, and that the limit applied after a write
// covers the whole curve or vector which that field belongs to.
TEST_F(ParticleSystemBindingTest, ConstantsAndComponentsReachTheirFieldAndTheRangeCoversTheirNeighbours)
{
    Write("VelocityModule.orbitalOffsetY.scalar", 3.0f);
    EXPECT_EQ(3.0f, Modules().velocity.orbitalOffsetY.scalar);
    EXPECT_EQ(0.0f, Modules().velocity.orbitalOffsetX.scalar);
    EXPECT_FLOAT_EQ(3.0f, Modules().velocity.orbitalOffsetY.Evaluate(0.5f, 0.5f));

    // In a curve mode the fast form carries the scalar, so the next update already sees the new one.
    MinMaxCurve& ramp = Modules().velocity.x;
    // This Reset gives a ramp from 0 to 1, for which the fast form is available.
    ramp.Reset(MinMaxCurveMode::Curve, 1.0f);
    ASSERT_TRUE(ramp.IsPolynomialReady());
    Write("VelocityModule.x.scalar", 4.0f);
    EXPECT_TRUE(ramp.IsPolynomialReady());
    // The ramp is 0.5 at time 0.5, and the new scalar 4 makes that 2. A fast form that still
    // carried the old scalar 1 would give 0.5.
    EXPECT_NEAR(2.0f, ramp.FindMaxSlot()->poly.Evaluate(0.5f), 1e-4f);

    // A range rule limits both constants of the curve.
    Modules().collision.bounce.minScalar = 5.0f;
    // Only scalar is named here, yet minScalar, put at 5 directly and so past the binding, comes
    // down to the upper limit of 2.
    Write("CollisionModule.m_Bounce.scalar", 1.5f);
    EXPECT_EQ(1.5f, Modules().collision.bounce.scalar);
    EXPECT_EQ(2.0f, Modules().collision.bounce.minScalar);

    // Components at least 0: a write lifts the other component too.
    Modules().uv.speedRange = Vector2f(2.0f, -4.0f);
    Write("UVModule.speedRange.x", -1.0f);
    EXPECT_EQ(0.0f, Modules().uv.speedRange.x);
    EXPECT_EQ(0.0f, Modules().uv.speedRange.y);

    // The limits are 0 and 1 per component: y falls from 3 to 1 and z rises from -1 to 0, although
    // only x is written.
    Modules().shape.boxThickness = Vector3f(0.5f, 3.0f, -1.0f);
    Write("ShapeModule.boxThickness.x", 0.25f);
    EXPECT_EQ(Vector3f(0.25f, 1.0f, 0.0f), Modules().shape.boxThickness);

    // Digits in a name select the array element: color1 is colors[1], and vector1_3 is component 3
    // of vectors[1]. These values have no lower limit, so -2 stays.
    Write("CustomDataModule.color1.minColor.b", -2.0f);
    EXPECT_EQ(-2.0f, Modules().customData.colors[1].minColor.b);
    Write("CustomDataModule.vector1_3.minScalar", 4.0f);
    EXPECT_EQ(4.0f, Modules().customData.vectors[1][3].minScalar);
    Write("EmissionModule.m_Bursts.Array.data[6].countCurve.minScalar", 12.0f);
    EXPECT_EQ(12.0f, Modules().emission.data.bursts[6].countCurve.minScalar);
    // Writing one switch must leave the flag beside it alone.
    Write("LightsModule.alphaAffectsIntensity", 0.0f);
    EXPECT_FALSE(Modules().lights.alphaAffectsIntensity);
    EXPECT_TRUE(Modules().lights.sizeAffectsRange);
}

// Checks the table as a whole, then how a name becomes a key and where an object curve is turned
// away.
TEST_F(ParticleSystemBindingTest, NamesBindInTheirExactCaseAndNotAsObjectCurves)
{
    const std::vector<PropertyBindingEntry>& entries = m_Binding->GetEntries();
    // Adding or removing a bindable property changes this count, which must then be updated.
    ASSERT_EQ(340u, entries.size());
    std::set<uint32_t> keys;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        keys.insert(entries[i].key);
        if (i > 0)
        {
            // Keys with the top bit set count as negative and come first: 0x80000000 sorts before
            // 0. Strictly rising keys also rule out two names with the same CRC.
            EXPECT_LT(int32_t(entries[i - 1].key), int32_t(entries[i].key)) << "sorted as signed keys";
        }
    }
    EXPECT_EQ(entries.size(), keys.size());

    for (const char* attribute : {"sizemodule.enabled", "SizeModule.Enabled", "SizeModule.enabled "})
        EXPECT_EQ(0u, TestAnimation::Bind(*m_Binding, *m_System, attribute).bindType) << attribute;

    // Making the binding succeeds for a known name; the refusal comes from BindValue, which
    // returns null while isPPtrCurve is set. With the flag cleared the same binding resolves to a
    // bool.
    GenericBinding generic;
    generic.isPPtrCurve = 1;
    ASSERT_TRUE(m_Binding->GenerateBinding("SizeModule.enabled", true, generic));
    EXPECT_EQ(Crc32Compute("SizeModule.enabled", std::strlen("SizeModule.enabled")), generic.attribute);
    BoundCurve bound;
    EXPECT_EQ(nullptr, m_Binding->BindValue(*m_System, generic, bound));
    generic.isPPtrCurve = 0;
    EXPECT_EQ(TypeOf<bool>(), m_Binding->BindValue(*m_System, generic, bound));

    // An unknown name is reported as false, but its CRC is still stored in attribute.
    GenericBinding missing;
    EXPECT_FALSE(m_Binding->GenerateBinding("SizeModule.nothing", false, missing));
    EXPECT_EQ(Crc32Compute("SizeModule.nothing", std::strlen("SizeModule.nothing")), missing.attribute);
}

// Calls a module's table with raw indices, past the name lookup. The entry for looping is only the
// way to reach that table, whose last index is 29.
TEST_F(ParticleSystemBindingTest, AnIndexBeyondAModulesTableReadsZeroAndWritesNothing)
{
    const char* looping = "looping";
    const PropertyBindingEntry* entry = m_Binding->FindPropertyEntry(Crc32Compute(looping, std::strlen(looping)));
    ASSERT_NE(nullptr, entry);
    // A nonzero value in the last field tells a real read from the zero given for a bad index, and
    // would reveal a write of 7 that landed on it.
    Modules().initial.gravityModifier.minScalar = 0.5f;
    EXPECT_EQ(0.5f, entry->bindings->GetFloatValue(*m_System, 29));
    EXPECT_EQ(0.0f, entry->bindings->GetFloatValue(*m_System, 30));
    entry->bindings->SetFloatValue(*m_System, 30, 7.0f);
    EXPECT_EQ(0.5f, Modules().initial.gravityModifier.minScalar);
    EXPECT_EQ(0.0f, entry->bindings->GetFloatValue(*m_System, -1));
}

// Registration is global state, so the test begins by clearing it and ends by restoring it.
TEST_F(ParticleSystemBindingTest, TheBindingRegistersUnderItsIndexOnlyWithAnAnimationModule)
{
    UnregisterParticleSystemAnimationBinding();
    {
        // The module is taken away only for the one call and put back at once.
        IAnimation* previous = GetIAnimation();
        SetIAnimation(nullptr);
        RegisterParticleSystemAnimationBinding();
        SetIAnimation(previous);
    }
    {
        TestAnimation animation;
        // Had the call without a module created a binding, this would leave a record in the list.
        UnregisterParticleSystemAnimationBinding();
        EXPECT_TRUE(animation.registrations.empty()) << "nothing was made without the module";
        RegisterParticleSystemAnimationBinding();
        ASSERT_EQ(1u, animation.registrations.size());
        EXPECT_EQ(TypeOf<ParticleSystem>(), animation.registrations[0].type);
        EXPECT_EQ(27, animation.registrations[0].kind);
        UnregisterParticleSystemAnimationBinding();
        ASSERT_EQ(2u, animation.registrations.size());
        // Unregistering shows up as a second registration, with a null binding.
        EXPECT_EQ(nullptr, animation.registrations[1].binding);
    }
    // The block above ends unregistered; later tests in the same process get the binding back
    // here.
    RegisterParticleSystemAnimationBinding();
}
} // namespace particlebindingtest
