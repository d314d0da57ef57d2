// The force field's animation binding: registered only with an animation module, its 26 names, writes that
// store what they are given into a block of the component's own, constants that leave their neighbours alone,
// and flags with a dead zone.

#include "Modules/ParticleSystem/ParticleSystemForceField.h"
#include "Modules/ParticleSystem/ParticleSystemPropertyBinding.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/TestAnimation.h"

#include <gtest/gtest.h>

#include <memory>

namespace forcefieldbindingtest
{
using testanimation::TestAnimation;

// Gives each test a binding of its own, separate from whatever is registered with the animation
// module, and a live force field to bind it to.
class ForceFieldBindingTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_Binding = CreateForceFieldAnimationBinding();
        GameObject& gameObject = NewGameObject("Field");
        m_GameObject = &gameObject;
        m_Field = &AddComponent<ParticleSystemForceField>(gameObject);
    }
    void TearDown() override
    {
        DestroyObjectHighLevel(m_GameObject);
        // The fixture owns the binding, so it is deleted here, under the animation memory label
        // and after the field it was used on.
        ZORVA_DELETE(m_Binding, kMemAnimation);
        EngineTest::TearDown();
    }
    // Looks the attribute up on each call, so a test names just the property. A failed ASSERT
    // leaves this helper, not the calling test, which then goes on to its own checks.
    void Write(const char* attribute, float value)
    {
        const BoundCurve bound = TestAnimation::Bind(*m_Binding, *m_Field, attribute);
        ASSERT_NE(0u, bound.bindType) << attribute;
        m_Binding->SetFloatValue(bound, value);
    }
    // Uses EXPECT because a fatal assertion cannot return from a function with a result.
    float Read(const char* attribute)
    {
        const BoundCurve bound = TestAnimation::Bind(*m_Binding, *m_Field, attribute);
        EXPECT_NE(0u, bound.bindType) << attribute;
        return m_Binding->GetFloatValue(bound);
    }

    ForceFieldPropertyBinding* m_Binding = nullptr;
    GameObject* m_GameObject = nullptr;
    ParticleSystemForceField* m_Field = nullptr;
};

TEST_F(ForceFieldBindingTest, TheBindingRegistersOnlyWithAnAnimationModule)
{
    // Whatever start-up registered leaves first.
    UnregisterForceFieldAnimationBinding();
    {
        // Registers while no animation module is set, then puts the previous one back so that it
        // can be restored at the end of the test.
        IAnimation* previous = GetIAnimation();
        SetIAnimation(nullptr);
        RegisterForceFieldAnimationBinding();
        SetIAnimation(previous);
    }
    {
        TestAnimation animation;
        // Had the call without a module kept a binding, taking it away now would show up in this
        // module's records.
        UnregisterForceFieldAnimationBinding();
        EXPECT_TRUE(animation.registrations.empty()) << "nothing was made without the module";
        RegisterForceFieldAnimationBinding();
        // The second call must find the binding already registered and add nothing, hence a single
        // record.
        RegisterForceFieldAnimationBinding();
        ASSERT_EQ(1u, animation.registrations.size());
        EXPECT_EQ(TypeOf<ParticleSystemForceField>(), animation.registrations[0].type);
        EXPECT_EQ(39, animation.registrations[0].kind);
        // Removal reaches the module as one more registration for the type, with a null binding.
        UnregisterForceFieldAnimationBinding();
        ASSERT_EQ(2u, animation.registrations.size());
        EXPECT_EQ(nullptr, animation.registrations[1].binding);
    }
    // Back with the program's own module, when it has one.
    RegisterForceFieldAnimationBinding();
}

TEST_F(ForceFieldBindingTest, TwentySixNamesBindInTheirExactCase)
{
    EXPECT_EQ(26u, m_Binding->GetPropertyCount());
    // Three lookups that must fail: a name with the wrong case, the member name m_DirectionCurveX
    // in place of the stored m_DirectionX form, and a name that does exist but is asked for with
    // the final argument true.
    EXPECT_EQ(0u, TestAnimation::Bind(*m_Binding, *m_Field, "m_parameters.m_startRange").bindType);
    EXPECT_EQ(0u, TestAnimation::Bind(*m_Binding, *m_Field, "m_Parameters.m_DirectionCurveX.scalar").bindType);
    EXPECT_EQ(0u, TestAnimation::Bind(*m_Binding, *m_Field, "m_Parameters.m_StartRange", true).bindType);
    const BoundCurve last = TestAnimation::Bind(*m_Binding, *m_Field, "m_Parameters.m_MultiplyDragByParticleVelocity");
    ASSERT_NE(0u, last.bindType);
    // Indices count from 0, so the last of 26 properties is 25.
    EXPECT_EQ(25u, GetBoundCurveIndex(last));
}

TEST_F(ForceFieldBindingTest, WritesStoreTheirValueUnlimitedIntoABlockOfTheComponentsOwn)
{
    // A neighbour with a known value: after the write it shows that the copy took over the rest of
    // the block as well.
    m_Field->UnshareParameters().m_EndRange = 2.0f;
    ParticleSystemForceFieldParameters& block = m_Field->UnshareParameters();
    // A job holds the block: the write goes to a copy, the job keeps what it read.
    block.Retain();
    Write("m_Parameters.m_StartRange", 5.0f);
    EXPECT_EQ(5.0f, m_Field->GetParameters().m_StartRange);
    EXPECT_EQ(2.0f, m_Field->GetParameters().m_EndRange);
    EXPECT_NE(&block, &m_Field->GetParameters());
    EXPECT_NE(5.0f, block.m_StartRange);
    // The field let go of this block when it moved to its copy, so this is the last count and
    // block must not be used afterwards.
    block.Release();

    MinMaxCurve& y = m_Field->UnshareParameters().m_DirectionCurveY;
    // Both constants start at 3. Writing minScalar must change that one and leave scalar at 3.
    y.Reset(MinMaxCurveMode::ScalarPair, 3.0f);
    Write("m_Parameters.m_DirectionY.minScalar", 0.5f);
    EXPECT_EQ(0.5f, Read("m_Parameters.m_DirectionY.minScalar"));
    EXPECT_EQ(3.0f, m_Field->GetParameters().m_DirectionCurveY.scalar);
    m_Field->UnshareParameters().m_RotationRandomness.x = 1.0f;
    Write("m_Parameters.m_RotationRandomness.y", 0.25f);
    EXPECT_EQ(0.25f, m_Field->GetParameters().m_RotationRandomness.y);
    EXPECT_EQ(1.0f, m_Field->GetParameters().m_RotationRandomness.x);
}

TEST_F(ForceFieldBindingTest, FlagsTurnOnOutsideADeadZoneAroundZero)
{
    // Values of 0.0005 on either side of zero count as off and 0.002 as on, so the sign does not
    // matter. A new field has this flag on, which makes the first write a real change.
    const float values[] = {0.0005f, -0.0005f, 0.002f, -0.002f};
    const bool on[] = {false, false, true, true};
    for (int k = 0; k < 4; ++k)
    {
        Write("m_Parameters.m_MultiplyDragByParticleSize", values[k]);
        EXPECT_EQ(on[k], m_Field->GetParameters().m_MultiplyDragByParticleSize) << values[k];
        // A flag reads back as 1 or 0, not as the number written to it.
        EXPECT_EQ(on[k] ? 1.0f : 0.0f, Read("m_Parameters.m_MultiplyDragByParticleSize"));
    }
}
} // namespace forcefieldbindingtest
