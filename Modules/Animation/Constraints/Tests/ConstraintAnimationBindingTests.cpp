// Curves on constraint settings: attribute texts to property identifiers for each kind, the values read and
// written through a bound curve, the value kinds, and the bindings reached through the engine's binding cache.

#include "Modules/Animation/Constraints/AimConstraint.h"
#include "Modules/Animation/Constraints/ConstraintAnimationBinding.h"
#include "Modules/Animation/Constraints/LookAtConstraint.h"
#include "Modules/Animation/Constraints/ParentConstraint.h"
#include "Modules/Animation/Constraints/PositionConstraint.h"
#include "Modules/Animation/Constraints/RotationConstraint.h"
#include "Modules/Animation/Constraints/ScaleConstraint.h"
#include "Modules/Animation/Constraints/Tests/ConstraintTestSupport.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"

#include <gtest/gtest.h>

namespace
{
using constrainttest::ConstraintTest;
using constrainttest::ExpectVector;
using constrainttest::Source;

// Gives the tests two helpers: one fetches a kind's binding from the engine's cache, the other
// builds a curve by hand from an attribute text.
class ConstraintAnimationBindingTest : public ConstraintTest
{
protected:
    static IAnimationBinding& Binding(int32_t kind)
    {
        IAnimationBinding* binding = GetGenericAnimationBindingCache()->GetCustomBinding(uint32_t(kind));
        EXPECT_NE(nullptr, binding);
        return *binding;
    }

    // The curve bound on the component for the attribute; bindType stays 0 when the attribute is refused.
    static BoundCurve Bind(int32_t kind, Object& component, const char* attribute, bool pptrCurve = false)
    {
        IAnimationBinding& binding = Binding(kind);
        GenericBinding generic;
        BoundCurve bound;
        // A refusal returns the curve as constructed, before any field is filled in.
        if (!binding.GenerateBinding(core::string(attribute), pptrCurve, generic))
            return bound;
        // These three fields are what the cache would otherwise fill in; the value helpers reach
        // the binding and the component through them.
        bound.bindType = uint32_t(kind);
        bound.customBinding = &binding;
        bound.targetObject = &component;
        // A null type would mean that the binding did not accept the component and property.
        EXPECT_NE(nullptr, binding.BindValue(component, generic, bound));
        return bound;
    }
};

// Checks which attribute texts each kind accepts and how the property number and entry index are
// packed into one 32-bit attribute.
TEST_F(ConstraintAnimationBindingTest, AttributeTextsBecomePropertyIdentifiers)
{
    const struct
    {
        int32_t kind;
        const char* attribute;
        // Must suit the property: a source transform is accepted only as an object reference
        // curve, the weight only as a float curve.
        bool pptrCurve;
        bool accepted;
        // In refused rows this and the index are not compared, so their zeros carry no meaning.
        uint32_t property;
        // An attribute that names no list entry has index -1.
        int32_t index;
    } cases[] = {
        {kPositionConstraintBindingKind, "m_Weight", false, true, 3, -1},
        {kPositionConstraintBindingKind, "m_Sources.Array.data[2].weight", false, true, 12, 2},
        {kPositionConstraintBindingKind, "m_Sources.Array.data[0].sourceTransform", false, false, 0, 0},
        {kPositionConstraintBindingKind, "m_Sources.Array.data[0].sourceTransform", true, true, 11, 0},
        {kPositionConstraintBindingKind, "m_Weight", true, false, 0, 0},
        {kPositionConstraintBindingKind, "m_RestTranslation.z", false, true, 2, -1},
        {kPositionConstraintBindingKind, "m_Nothing", false, false, 0, 0},
        {kRotationConstraintBindingKind, "m_RestRotation.y", false, true, 1, -1},
        {kRotationConstraintBindingKind, "m_AffectRotationZ", false, true, 9, -1},
        {kScaleConstraintBindingKind, "m_ScalingOffset.z", false, true, 6, -1},
        {kScaleConstraintBindingKind, "m_Active", false, true, 10, -1},
        {kParentConstraintBindingKind, "m_TranslationOffsets.Array.data[1].z", false, true, 10, 1},
        {kParentConstraintBindingKind, "m_RotationOffsets.Array.data[0].y", false, true, 12, 0},
        {kParentConstraintBindingKind, "m_RotationOffsets.Array.data[3].x", false, true, 11, 3},
        {kParentConstraintBindingKind, "m_AffectRotationY", false, true, 5, -1},
        {kParentConstraintBindingKind, "m_Sources.Array.data[4].weight", false, true, 15, 4},
        {kAimConstraintBindingKind, "m_WorldUpObject", true, true, 5, -1},
        {kAimConstraintBindingKind, "m_WorldUpObject", false, false, 0, 0},
        {kAimConstraintBindingKind, "m_AffectRotationY", false, true, 2, -1},
        {kLookAtConstraintBindingKind, "m_Roll", false, true, 5, -1},
        {kLookAtConstraintBindingKind, "m_Sources.Array.data[1].sourceTransform", true, true, 3, 1},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.attribute);
        SCOPED_TRACE(k.kind);
        GenericBinding generic;
        // A junk start value shows that GenerateBinding really writes the attribute; left alone,
        // it would fail the comparisons below.
        generic.attribute = 0xdeadbeef;
        const bool accepted = Binding(k.kind).GenerateBinding(core::string(k.attribute), k.pptrCurve, generic);
        ASSERT_EQ(k.accepted, accepted);
        if (!accepted)
            continue;
        // The low four bits hold the property and the rest the index.
        EXPECT_EQ(k.property, generic.attribute & 15u);
        // The cast to a signed type comes before the shift so that the sign is kept: 0xfffffff3
        // shifted right by 4 gives -1.
        EXPECT_EQ(k.index, int32_t(generic.attribute) >> 4);
        EXPECT_EQ(0, generic.isIntCurve);
    }
    GenericBinding generic;
    ASSERT_TRUE(Binding(kPositionConstraintBindingKind)
                    .GenerateBinding(core::string("m_Sources.Array.data[2].weight"), false, generic));
    // Index 2 and property 12 pack to 2 * 16 + 12 = 44.
    EXPECT_EQ(44u, generic.attribute);
    ASSERT_TRUE(Binding(kPositionConstraintBindingKind).GenerateBinding(core::string("m_Weight"), false, generic));
    // Index -1 and property 3 pack to -16 + 3 = -13, which is 0xfffffff3 as an unsigned number.
    EXPECT_EQ(0xfffffff3u, generic.attribute);
}

// Drives real components through bound curves and checks both the component's state and the value
// read back, including entries that do not exist.
TEST_F(ConstraintAnimationBindingTest, ValuesReadAndWrittenThroughBoundCurves)
{
    GameObject& go = Place("Target");
    GameObject& a = Place("A");
    GameObject& b = Place("B");
    GameObject& up = Place("Up");
    PositionConstraint& position = AddComponent<PositionConstraint>(go);
    position.AddSource(Source(a, 0.25f));
    position.AddSource(Source(b, 0.75f));

    const BoundCurve axisX = Bind(kPositionConstraintBindingKind, position, "m_AffectTranslationX");
    // A value this close to zero counts as off, which clears the x bit and leaves y and z: 4 + 2 =
    // 6.
    SetBoundCurveFloatValue(axisX, 0.0005f);
    EXPECT_EQ(6, position.GetTranslationAxes());
    EXPECT_EQ(0.0f, GetBoundCurveFloatValue(axisX));
    // The sign does not matter for a flag: -1 switches the axis on, and it reads back as 1 rather
    // than as the value written.
    SetBoundCurveFloatValue(axisX, -1.0f);
    EXPECT_EQ(7, position.GetTranslationAxes());
    EXPECT_EQ(1.0f, GetBoundCurveFloatValue(axisX));

    SetBoundCurveFloatValue(Bind(kPositionConstraintBindingKind, position, "m_Active"), 0.5f);
    EXPECT_TRUE(position.GetActive());
    const BoundCurve weight = Bind(kPositionConstraintBindingKind, position, "m_Weight");
    // A weight above 1 passes through unclamped in both directions.
    SetBoundCurveFloatValue(weight, 1.5f);
    EXPECT_EQ(1.5f, position.GetWeight());
    EXPECT_EQ(1.5f, GetBoundCurveFloatValue(weight));
    SetBoundCurveFloatValue(Bind(kPositionConstraintBindingKind, position, "m_TranslationOffset.y"), 4.0f);
    // The tolerance is zero because the value is stored without arithmetic; x and z must be
    // untouched.
    ExpectVector(Vector3f(0, 4, 0), position.GetTranslationOffset(), 0.0f);

    // Per-source entries: index 1 exists, index 5 of two reads 0 and takes no writes.
    const BoundCurve second = Bind(kPositionConstraintBindingKind, position, "m_Sources.Array.data[1].weight");
    EXPECT_EQ(0.75f, GetBoundCurveFloatValue(second));
    SetBoundCurveFloatValue(second, 0.5f);
    EXPECT_EQ(0.5f, position.GetSource(1).weight);
    // The curve binds although the component has only two sources, since the index is checked when
    // a value is read or written.
    const BoundCurve fifth = Bind(kPositionConstraintBindingKind, position, "m_Sources.Array.data[5].weight");
    EXPECT_EQ(0.0f, GetBoundCurveFloatValue(fifth));
    SetBoundCurveFloatValue(fifth, 9.0f);
    // Asserted first, because the GetSource calls below need both entries to exist.
    ASSERT_EQ(2u, position.GetSources().size());
    EXPECT_EQ(0.25f, position.GetSource(0).weight);
    EXPECT_EQ(0.5f, position.GetSource(1).weight);
    const BoundCurve firstTransform =
        Bind(kPositionConstraintBindingKind, position, "m_Sources.Array.data[0].sourceTransform", true);
    // Reference curves carry instance IDs instead of pointers, so the comparison is made on the
    // ID.
    EXPECT_EQ(a.GetTransformPtr()->GetInstanceID(), GetBoundCurvePPtrValue(firstTransform));
    SetBoundCurvePPtrValue(firstTransform, b.GetTransformPtr()->GetInstanceID());
    // The written ID must resolve to the Transform of b, replacing a as the first source.
    EXPECT_EQ(b.GetTransformPtr(), static_cast<Transform*>(position.GetSource(0).sourceTransform));

    AimConstraint& aim = AddComponent<AimConstraint>(a);
    // The aim and look-at checks cover the settings that only some kinds have: the up object here
    // and the roll below.
    const BoundCurve worldUp = Bind(kAimConstraintBindingKind, aim, "m_WorldUpObject", true);
    SetBoundCurvePPtrValue(worldUp, up.GetTransformPtr()->GetInstanceID());
    EXPECT_EQ(up.GetTransformPtr(), static_cast<Transform*>(aim.GetWorldUpObject()));
    EXPECT_EQ(up.GetTransformPtr()->GetInstanceID(), GetBoundCurvePPtrValue(worldUp));

    LookAtConstraint& lookAt = AddComponent<LookAtConstraint>(b);
    SetBoundCurveFloatValue(Bind(kLookAtConstraintBindingKind, lookAt, "m_Roll"), 90.0f);
    EXPECT_EQ(90.0f, lookAt.GetRoll());
    // Turning (0, 1, 0) by 90 degrees about z gives (-1, 0, 0). The default tolerance is used,
    // since the result comes from rotation arithmetic.
    ExpectVector(Vector3f(-1, 0, 0), lookAt.GetRolledUpVector());

    // Parent offsets by index and axis; a stored list shorter than the sources reads 0 there and takes no write.
    ParentConstraint& parent = AddComponent<ParentConstraint>(up);
    // Each added source also appends a zero translation and a zero rotation offset, so both lists
    // have two entries here.
    parent.AddSource(Source(a, 1.0f));
    parent.AddSource(Source(b, 1.0f));
    // The final letter picks the component: property 8 + 2 = 10, with entry index 1.
    const BoundCurve offset = Bind(kParentConstraintBindingKind, parent, "m_TranslationOffsets.Array.data[1].z");
    SetBoundCurveFloatValue(offset, 3.0f);
    ExpectVector(Vector3f(0, 0, 3), parent.GetTranslationOffsets()[1], 0.0f);
    EXPECT_EQ(3.0f, GetBoundCurveFloatValue(offset));
    const BoundCurve turn = Bind(kParentConstraintBindingKind, parent, "m_RotationOffsets.Array.data[1].y");
    // Shortens only the rotation list while two sources remain, as a stored file might. The curve
    // above was bound earlier, which shows that the entry is looked up anew at each access.
    parent.GetRotationOffsets().resize_uninitialized(1);
    EXPECT_EQ(0.0f, GetBoundCurveFloatValue(turn));
    SetBoundCurveFloatValue(turn, 5.0f);
    // The write must neither grow the list nor land in another entry.
    EXPECT_EQ(1u, parent.GetRotationOffsets().size());
}

// Checks the value type each kind reports for its properties, then takes the whole route through
// the cache instead of the hand-built curve.
TEST_F(ConstraintAnimationBindingTest, ValueKindsAndTheCachePath)
{
    const struct
    {
        int32_t kind;
        // The look-at constraint is the exception: its active switch is a float curve, while the
        // other five report a bool.
        const RuntimeType* active;
    } kinds[] = {
        {kPositionConstraintBindingKind, TypeOf<bool>()}, {kRotationConstraintBindingKind, TypeOf<bool>()},
        {kScaleConstraintBindingKind, TypeOf<bool>()},    {kAimConstraintBindingKind, TypeOf<bool>()},
        {kParentConstraintBindingKind, TypeOf<bool>()},   {kLookAtConstraintBindingKind, TypeOf<float>()},
    };
    GameObject& go = Place("Target");
    // One position constraint serves for every kind below, because the reported type depends on
    // the property and no value is read or written.
    PositionConstraint& component = AddComponent<PositionConstraint>(go);
    for (const auto& k : kinds)
    {
        SCOPED_TRACE(k.kind);
        IAnimationBinding& binding = Binding(k.kind);
        GenericBinding generic;
        BoundCurve bound;
        ASSERT_TRUE(binding.GenerateBinding(core::string("m_Active"), false, generic));
        EXPECT_EQ(k.active, binding.BindValue(component, generic, bound));
        // The bound curve carries the whole packed attribute, so later reads and writes can
        // recover both the property and the index.
        EXPECT_EQ(generic.attribute, GetBoundCurveIndex(bound));
        ASSERT_TRUE(binding.GenerateBinding(core::string("m_Sources.Array.data[0].sourceTransform"), true, generic));
        EXPECT_EQ(TypeOf<Transform>(), binding.BindValue(component, generic, bound));
        ASSERT_TRUE(binding.GenerateBinding(core::string("m_Weight"), false, generic));
        EXPECT_EQ(TypeOf<float>(), binding.BindValue(component, generic, bound));
    }

    // A curve described by class and attribute finds the kind's binding and drives the component.
    GenericAnimationBindingCache& cache = *GetGenericAnimationBindingCache();
    GenericBinding generic;
    cache.CreateGenericBinding(core::string(), TypeOf<PositionConstraint>(), 0, core::string("m_Weight"), false,
                               generic);
    // The cache must translate the class into the constraint's binding kind, the same number the
    // helpers above use directly.
    EXPECT_EQ(uint32_t(kPositionConstraintBindingKind), generic.customType);
    BoundCurve bound;
    // The cache receives the object's Transform, not the constraint, so it has to find the
    // component itself. Asserted, because the write below needs a bound curve.
    ASSERT_EQ(TypeOf<float>(), cache.BindGeneric(generic, *go.GetTransformPtr(), bound));
    SetBoundCurveFloatValue(bound, 0.25f);
    // The value arriving in the component shows that the cache bound the right object and
    // property, not just the right type.
    EXPECT_EQ(0.25f, component.GetWeight());
}
} // namespace
