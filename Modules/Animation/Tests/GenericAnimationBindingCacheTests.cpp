// The binding cache: curve descriptions turned into bindings, bound under a transform to game objects'
// active state, plain fields of built-in components and the custom bindings, and the conversions of the
// value accessors.

#include "Modules/Animation/Animator.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Modules/Animation/kestrane/human/MuscleCurves.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"
#include "Tests/Support/EngineTestHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

struct BindingWitnessTint
{
    float r = 0, g = 0, b = 0, a = 0;
    static const char* GetTypeString() { return "BindingWitnessTint"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // These names form the last part of a curve's dotted path: g inside m_Tint is reached as
        // "m_Tint.g".
        transfer.Transfer(r, "r");
        transfer.Transfer(g, "g");
        transfer.Transfer(b, "b");
        transfer.Transfer(a, "a");
    }
};

// A component with one field of each kind that curves may or may not drive.
class BindingWitness : public Component
{
    ZORVA_DECLARE_OBJECT(BindingWitness, Component)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    BindingWitness(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}

    float m_Speed = 0;
    bool m_Flag = false;
    // Stored as a byte but marked as a boolean in Transfer, so a curve drives it as a bool.
    uint8_t m_Toggle = 0;
    // The same C++ type as m_Toggle but without the mark, and so not open to curves.
    uint8_t m_Raw = 0;
    int32_t m_Count = 0;
    BindingWitnessTint m_Tint;
    PPtr<Object> m_Target;
};

template <class TransferFunction> void BindingWitness::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Curves find a field by the string given here, so a renamed string breaks a binding even
    // where the member keeps its name.
    transfer.Transfer(m_Speed, "m_Speed");
    transfer.Transfer(m_Flag, "m_Flag");
    transfer.Transfer(m_Toggle, "m_Toggle", MetaBooleanByte);
    transfer.Transfer(m_Raw, "m_Raw");
    transfer.Transfer(m_Count, "m_Count");
    transfer.Transfer(m_Tint, "m_Tint");
    transfer.Transfer(m_Target, "m_Target");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(BindingWitness)
ZORVA_IMPLEMENT_OBJECT(BindingWitness, 922501, kTypeNoFlags)
ZORVA_REGISTER_TEST_CLASS(BindingWitness)

class BindingWitnessChild : public BindingWitness
{
    // Adds no fields, so whatever binds on this class has been found through BindingWitness.
    ZORVA_DECLARE_OBJECT(BindingWitnessChild, BindingWitness)
public:
    BindingWitnessChild(MemLabelId label, ObjectCreationMode mode) : BindingWitness(label, mode) {}
};
ZORVA_IMPLEMENT_OBJECT(BindingWitnessChild, 922502, kTypeNoFlags)
ZORVA_REGISTER_TEST_CLASS(BindingWitnessChild)

namespace
{
// A custom binding that accepts the attributes it was given and keeps one value.
class RecordingBinding final : public IAnimationBinding
{
public:
    // Keeps the pointer without copying the text, so the string must outlive the binding; the
    // tests pass literals.
    RecordingBinding(const char* accepted, bool pptr) : m_Accepted(accepted), m_PPtr(pptr) {}
    float GetFloatValue(const BoundCurve&) const override { return m_Value; }
    // The interface declares its setters const, which is why the two members that record the
    // writes are mutable.
    void SetFloatValue(const BoundCurve&, float value) const override { m_Value = value; }
    void SetPPtrValue(const BoundCurve&, InstanceID value) const override { m_Reference = value; }
    InstanceID GetPPtrValue(const BoundCurve&) const override { return m_Reference; }
    // Refuses a curve of the other kind as well as another name. A false answer leaves the cache
    // free to ask the next registration.
    bool GenerateBinding(const core::string& attribute, bool pptrCurve, GenericBinding& output) const override
    {
        if (pptrCurve != m_PPtr || std::strcmp(attribute.c_str(), m_Accepted) != 0)
            return false;
        output.attribute = 7;
        return true;
    }
    const RuntimeType* BindValue(Object&, const GenericBinding&, BoundCurve& bound) const override
    {
        // Leaves a number in the curve, by which a test can tell that BindValue ran and that its
        // data stayed with the curve.
        SetBoundCurveIndex(bound, 99);
        // The type returned tells the caller what kind of value the curve takes; null would mean
        // that it does not bind.
        return m_PPtr ? TypeOf<Object>() : TypeOf<float>();
    }
    core::string SerializedPropertyPathToCurveAttribute(Object&, const char*) const override { return core::string(); }
    core::string CurveAttributeToSerializedPropertyPath(const BoundCurve&) const override { return core::string(); }

    mutable float m_Value = 0;
    mutable InstanceID m_Reference = kInstanceIDNone;

private:
    const char* m_Accepted;
    bool m_PPtr;
};

class GenericAnimationBindingCacheTest : public EngineTest
{
protected:
    // Builds Root with a Child below it and puts the witness on the child, because the root itself
    // is a special case for the active state.
    void SetUp() override
    {
        EngineTest::SetUp();
        m_Root = &NewGameObject("Root");
        m_Child = &NewGameObject("Child");
        SetParent(*m_Child, m_Root);
        m_Witness = &AddComponent<BindingWitness>(*m_Child);
    }
    void TearDown() override
    {
        // Destroying the root takes its children along. Tests that make further game objects put
        // them below the root for that reason.
        DestroyGameObject(*m_Root);
        EngineTest::TearDown();
    }
    // The shared cache, which holds the engine's own custom bindings. Tests that register bindings
    // make a local cache instead, so that no pointer to a local object stays behind in the shared
    // one.
    GenericAnimationBindingCache& Cache() { return *GetGenericAnimationBindingCache(); }
    // Turns names into a binding, the first of the two steps; nothing is looked up on a game
    // object until Bind.
    GenericBinding Describe(GenericAnimationBindingCache& cache, const RuntimeType* type, const char* attribute,
                            bool pptr = false, const char* path = "Child")
    {
        GenericBinding binding;
        cache.CreateGenericBinding(path, type, kInstanceIDNone, attribute, pptr, binding);
        return binding;
    }
    // Takes the second step on the given game object, or on the child by default. The path inside
    // the binding is not followed here, so a binding described for "Child" can also be bound to
    // another object. The binding's own flag picks the call for object references or the one for
    // numbers.
    const RuntimeType* Bind(GenericAnimationBindingCache& cache, const GenericBinding& binding, BoundCurve& bound,
                            GameObject* at = nullptr)
    {
        Transform& transform = *(at != nullptr ? at : m_Child)->QueryComponent<Transform>();
        return binding.isPPtrCurve != 0 ? cache.BindPPtrGeneric(binding, transform, bound)
                                        : cache.BindGeneric(binding, transform, bound);
    }

    GameObject* m_Root = nullptr;
    GameObject* m_Child = nullptr;
    BindingWitness* m_Witness = nullptr;
};

TEST_F(GenericAnimationBindingCacheTest, TheActiveStateBindsBelowTheRootOnly)
{
    GenericBinding atRoot = Describe(Cache(), TypeOf<GameObject>(), "m_IsActive", false, "");
    EXPECT_EQ(0u, atRoot.path);
    BoundCurve bound;
    EXPECT_EQ(nullptr, Bind(Cache(), atRoot, bound, m_Root));
    // A refused bind leaves the type at 0, the value of a curve bound to nothing.
    EXPECT_EQ(0u, bound.bindType);

    const GenericBinding below = Describe(Cache(), TypeOf<GameObject>(), "m_IsActive");
    ASSERT_EQ(TypeOf<bool>(), Bind(Cache(), below, bound));
    EXPECT_EQ(uint32_t(kBindGameObjectActive), bound.bindType);
    EXPECT_EQ(m_Child, bound.targetObject);
    // A new game object is active and 0.0005 is too close to zero to count as true, so this write
    // does switch the child off, although the return value says no change.
    EXPECT_FALSE(SetBoundCurveFloatValue(bound, 0.0005f)) << "the active state reports no change";
    EXPECT_FALSE(m_Child->IsSelfActive());
    EXPECT_EQ(0.0f, GetBoundCurveFloatValue(bound));
    // The sign does not matter: -0.5 is far enough from zero to count as true. It reads back as 1,
    // not as -0.5.
    SetBoundCurveFloatValue(bound, -0.5f);
    EXPECT_TRUE(m_Child->IsSelfActive());
    EXPECT_EQ(1.0f, GetBoundCurveFloatValue(bound));

    EXPECT_EQ(nullptr, Bind(Cache(), Describe(Cache(), TypeOf<GameObject>(), "m_Layer"), bound))
        << "nothing else of a game object binds";
}

struct FieldCase
{
    // The path from the component down to a single value, with a dot between levels.
    const char* attribute;
    const RuntimeType* type; // null: does not bind
    uint32_t bindType;
    const void* field;
};

TEST_F(GenericAnimationBindingCacheTest, PlainFieldsBindByTheirDottedPathWithTheirKind)
{
    BindingWitness& w = *m_Witness;
    // The first five bind, each to the address of its own field. The others fail for different
    // reasons: "g" leaves out its parent, "m_Tint" is a whole struct, m_Raw is a byte without the
    // boolean mark, m_FileID lies inside an object reference, and m_Missing does not exist.
    const FieldCase cases[] = {
        {"m_Speed", TypeOf<float>(), kBindFloat, &w.m_Speed},
        {"m_Flag", TypeOf<bool>(), kBindBool, &w.m_Flag},
        {"m_Toggle", TypeOf<bool>(), kBindBool, &w.m_Toggle},
        {"m_Count", TypeOf<int>(), kBindInt, &w.m_Count},
        {"m_Tint.g", TypeOf<float>(), kBindFloat, &w.m_Tint.g},
        {"g", nullptr, 0, nullptr},
        {"m_Tint", nullptr, 0, nullptr},
        {"m_Raw", nullptr, 0, nullptr},
        {"m_Target.m_FileID", nullptr, 0, nullptr},
        {"m_Missing", nullptr, 0, nullptr},
    };
    for (const FieldCase& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        const GenericBinding binding = Describe(Cache(), TypeOf<BindingWitness>(), c.attribute);
        // A custom type of 0 means a plain field. It is 0 for the failing names too, so the
        // description alone does not tell whether a curve will bind.
        EXPECT_EQ(0, binding.customType);
        BoundCurve bound;
        EXPECT_EQ(c.type, Bind(Cache(), binding, bound));
        EXPECT_EQ(c.bindType, bound.bindType);
        if (c.type == nullptr)
            continue;
        EXPECT_EQ(m_Witness, bound.targetObject);
        // Comparing addresses checks the offset as well, including that of a value nested in
        // m_Tint.
        EXPECT_EQ(c.field, bound.targetPtr);
    }
}

struct WriteCase
{
    const char* attribute;
    float value;
    // What the field holds after the conversion, read back as a float; for a bool that is 0 or 1.
    float stored;
};

TEST_F(GenericAnimationBindingCacheTest, WritesConvertToTheFieldsTypeAndReportChangesOnce)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Integers round to the nearest, with halves going up: 2.5 gives 3, but -2.5 gives -2 and -0.5
    // gives 0. 0.49999997 must stay 0, though adding 0.5 to it in float arithmetic already yields
    // 1. NaN becomes 0, and values beyond the int range stop at its ends. For the booleans the
    // size counts and not the sign: 0.0005 is false, 0.0011 and -0.0011 are true.
    const WriteCase cases[] = {
        {"m_Flag", 0.0005f, 0}, {"m_Flag", 0.0011f, 1},   {"m_Flag", -0.0011f, 1},
        {"m_Toggle", 0.0005f, 0}, {"m_Toggle", -0.0011f, 1},
        {"m_Count", 2.5f, 3},   {"m_Count", -2.5f, -2},   {"m_Count", -1.5f, -1},  {"m_Count", -0.5f, 0},
        {"m_Count", -0.51f, -1}, {"m_Count", 0.49999997f, 0}, {"m_Count", nan, 0},
        {"m_Count", 3e9f, 2147483647.0f}, {"m_Count", -3e9f, -2147483648.0f},
        {"m_Speed", 0.25f, 0.25f}, {"m_Tint.a", -4.0f, -4.0f},
    };
    for (const WriteCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.attribute << " " << c.value);
        BoundCurve bound;
        ASSERT_NE(nullptr, Bind(Cache(), Describe(Cache(), TypeOf<BindingWitness>(), c.attribute), bound));
        // From a value other than the one expected, so the first write changes it.
        SetBoundCurveFloatValue(bound, c.stored == 0 ? 1.0f : 0.0f);
        EXPECT_TRUE(SetBoundCurveFloatValue(bound, c.value));
        // The comparison is made after the conversion: 2.5 has been stored as 3, and writing 2.5
        // again gives 3 once more.
        EXPECT_FALSE(SetBoundCurveFloatValue(bound, c.value)) << "the same value again";
        EXPECT_EQ(c.stored, GetBoundCurveFloatValue(bound));
    }
    // The last m_Count case wrote -3e9, so the field must hold the smallest int. It is checked
    // here as an integer because a float cannot tell neighbouring values of that size apart. The
    // constant is written as a subtraction since 2147483648 does not fit an int.
    EXPECT_EQ(int32_t(-2147483647 - 1), m_Witness->m_Count);

    BoundCurve speed;
    ASSERT_NE(nullptr, Bind(Cache(), Describe(Cache(), TypeOf<BindingWitness>(), "m_Speed"), speed));
    SetBoundCurveFloatValue(speed, nan);
    // NaN is unequal even to itself, so comparing old and new can never find them the same.
    EXPECT_TRUE(SetBoundCurveFloatValue(speed, nan)) << "a NaN always counts as a change";
}

TEST_F(GenericAnimationBindingCacheTest, ComponentsOfOneClassShareATableAndSubclassesFindTheirBase)
{
    // A cache of its own starts without tables, so the count checked below comes from this test
    // alone.
    GenericAnimationBindingCache cache;
    GameObject& other = NewGameObject("Other");
    SetParent(other, m_Root);
    BindingWitnessChild& derived = AddComponent<BindingWitnessChild>(other);
    // The binding names the base class, and the same one is used for both objects, although the
    // second carries the derived component.
    const GenericBinding binding = Describe(cache, TypeOf<BindingWitness>(), "m_Count");
    BoundCurve first, second;
    ASSERT_EQ(TypeOf<int>(), Bind(cache, binding, first));
    ASSERT_EQ(TypeOf<int>(), Bind(cache, binding, second, &other));
    // The field's offset is shared, but it is applied to the derived component's own address.
    EXPECT_EQ(reinterpret_cast<char*>(&derived.m_Count), second.targetPtr);
    // Two objects of two component classes were bound, yet one table serves both, because it
    // belongs to the class named in the binding.
    EXPECT_EQ(1u, cache.GetClassTableCount());
    EXPECT_NE(first.targetPtr, second.targetPtr);
}

TEST_F(GenericAnimationBindingCacheTest, ObjectReferencesOfBuiltInFieldsBindOnlyThroughACustomBinding)
{
    GenericAnimationBindingCache cache;
    BoundCurve bound;
    // m_Target is a real field of the class, but the cache does not bind object references to
    // built-in fields by itself.
    EXPECT_EQ(nullptr, Bind(cache, Describe(cache, TypeOf<BindingWitness>(), "m_Target", true), bound));
    EXPECT_EQ(0u, bound.bindType);

    RecordingBinding target("m_Target", true);
    // The number given here becomes the custom type of the bindings that this object accepts, and
    // the bind type of their curves. The cache holds a pointer to the object, not a copy.
    cache.RegisterIAnimationBinding(TypeOf<BindingWitness>(), 31, &target);
    const GenericBinding binding = Describe(cache, TypeOf<BindingWitness>(), "m_Target", true);
    EXPECT_EQ(31, binding.customType);
    EXPECT_EQ(TypeOf<Object>(), Bind(cache, binding, bound));
    EXPECT_EQ(31u, bound.bindType);
    EXPECT_EQ(&target, bound.customBinding);
    EXPECT_EQ(m_Witness, bound.targetObject);
    EXPECT_EQ(99u, GetBoundCurveIndex(bound));
    EXPECT_FALSE(SetBoundCurvePPtrValue(bound, 1234)) << "custom writes report no change";
    // The value went to the binding object; the component's own m_Target takes no part.
    EXPECT_EQ(1234, target.m_Reference);
    EXPECT_EQ(1234, GetBoundCurvePPtrValue(bound));
}

TEST_F(GenericAnimationBindingCacheTest, TheFirstRegistrationThatAcceptsServesTheClassAndItsSubclasses)
{
    GenericAnimationBindingCache cache;
    RecordingBinding other("m_Other", false), first("m_Speed", false), second("m_Speed", false);
    // The description of "m_Speed" has four candidates. 33 would accept the name but belongs to
    // Light, 34 belongs to the witness but accepts another name, 35 fits in both respects and
    // wins, and 36 would fit too but comes later. A wrong choice therefore shows up as a different
    // number.
    cache.RegisterIAnimationBinding(TypeOf<Light>(), 33, &second);
    cache.RegisterIAnimationBinding(TypeOf<BindingWitness>(), 34, &other);
    cache.RegisterIAnimationBinding(TypeOf<BindingWitness>(), 35, &first);
    cache.RegisterIAnimationBinding(TypeOf<BindingWitness>(), 36, &second);
    EXPECT_EQ(35, Describe(cache, TypeOf<BindingWitnessChild>(), "m_Speed").customType);
    EXPECT_EQ(35, Describe(cache, TypeOf<BindingWitness>(), "m_Speed").customType);
    EXPECT_EQ(0, Describe(cache, TypeOf<Transform>(), "m_Speed").customType) << "not a subclass";

    BoundCurve bound;
    ASSERT_EQ(TypeOf<float>(), Bind(cache, Describe(cache, TypeOf<BindingWitness>(), "m_Speed"), bound));
    // The value does change from 0 to 0.75, but writes through a custom binding report false all
    // the same, so a caller cannot detect a change from the result.
    EXPECT_FALSE(SetBoundCurveFloatValue(bound, 0.75f));
    EXPECT_EQ(0.75f, first.m_Value);
    EXPECT_EQ(0.0f, m_Witness->m_Speed) << "the custom binding, not the field";
    EXPECT_EQ(0.75f, GetBoundCurveFloatValue(bound));

    // Past the table, or an empty slot: nothing binds and the curve is left as it was.
    for (uint8_t customType : {uint8_t(41), uint8_t(30), uint8_t(kMuscleCustomType)})
    {
        SCOPED_TRACE(int(customType));
        // Described as usual, which yields the working type 35. The number put in afterwards is
        // then the sole reason why the bind fails.
        GenericBinding binding = Describe(cache, TypeOf<BindingWitness>(), "m_Speed");
        binding.customType = customType;
        BoundCurve untouched;
        // The muscle type is among the three as well: such curves do not bind to a component
        // through this call.
        EXPECT_EQ(nullptr, Bind(cache, binding, untouched));
        EXPECT_EQ(0u, untouched.bindType);
        EXPECT_EQ(nullptr, untouched.customBinding);
    }
}

TEST_F(GenericAnimationBindingCacheTest, HumanoidCurvesOfTheAnimatorCarryTheirMuscleIndex)
{
    const GenericBinding root = Describe(Cache(), TypeOf<Animator>(), "RootT.y");
    EXPECT_EQ(uint32_t(kMuscleCustomType), root.customType);
    // For a muscle curve the attribute is the index in the muscle table, found from the CRC of the
    // name; for others it is the CRC itself. The 7 is the length of "RootT.y". Code that reads the
    // attribute must therefore look at the custom type first.
    EXPECT_EQ(uint32_t(kestrane::FindMuscleCurveIndex(Crc32Compute("RootT.y", 7))), root.attribute);
    EXPECT_LT(root.attribute, kestrane::kMuscleCurveCount);
    EXPECT_TRUE(GenericAnimationBindingCache::IsMuscleBinding(root));

    // "Speed" is not in the muscle table, so it remains an ordinary curve of the Animator.
    const GenericBinding plain = Describe(Cache(), TypeOf<Animator>(), "Speed");
    EXPECT_EQ(0, plain.customType);
    EXPECT_EQ(Crc32Compute("Speed", 5), plain.attribute);
    EXPECT_FALSE(GenericAnimationBindingCache::IsMuscleBinding(plain));
    // The same name that was a muscle above is not one here, because muscles hold numbers and not
    // object references.
    EXPECT_EQ(0, Describe(Cache(), TypeOf<Animator>(), "RootT.y", true).customType) << "an object-reference curve";

    GenericBinding transform;
    // Transform curves skip the search by name: the caller gives the kind of curve, which becomes
    // the attribute directly, and the path is stored as its CRC.
    GenericAnimationBindingCache::CreateTransformBinding("Child", kBindTransformScale, transform);
    EXPECT_EQ(Crc32Compute("Child", 5), transform.path);
    EXPECT_EQ(uint32_t(kBindTransformScale), transform.attribute);
    EXPECT_EQ(TypeOf<Transform>()->GetPersistentTypeID(), transform.typeID);
    EXPECT_EQ(0, transform.customType + transform.isPPtrCurve + transform.isIntCurve + transform.padding);
    EXPECT_FALSE(GenericAnimationBindingCache::IsMuscleBinding(transform));
}

TEST_F(GenericAnimationBindingCacheTest, TheEnginesCustomBindingsWorkThroughTheCache)
{
    // All three components sit on the child, where Bind looks by default; each case picks its own
    // through the type.
    Light& light = AddComponent<Light>(*m_Child);
    Camera& camera = AddComponent<Camera>(*m_Child);
    MeshRenderer& renderer = AddComponent<MeshRenderer>(*m_Child);
    struct CustomCase
    {
        const RuntimeType* type;
        const char* attribute;
        uint8_t customType;
        float value;
    };
    const CustomCase cases[] = {
        {TypeOf<Light>(), "m_Intensity", 25, 2.5f},
        {TypeOf<Light>(), "m_Color.g", 25, 0.25f},
        {TypeOf<Camera>(), "field of view", 37, 42.0f},
        {TypeOf<MeshRenderer>(), "m_ReceiveShadows", 26, 0.0f},
        {TypeOf<MeshRenderer>(), "m_SortingOrder", 26, 7.0f},
    };
    for (const CustomCase& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        // Goes through the shared cache, since a fresh local one would not have the engine's
        // bindings registered.
        const GenericBinding binding = Describe(Cache(), c.type, c.attribute);
        EXPECT_EQ(c.customType, binding.customType);
        BoundCurve bound;
        ASSERT_NE(nullptr, Bind(Cache(), binding, bound));
        EXPECT_EQ(uint32_t(c.customType), bound.bindType);
        SetBoundCurveFloatValue(bound, c.value);
        // Reads back through the same binding, which by itself does not prove that the component
        // was reached; the getters after the loop do.
        EXPECT_FLOAT_EQ(c.value, GetBoundCurveFloatValue(bound));
    }
    EXPECT_FLOAT_EQ(2.5f, light.GetIntensity());
    EXPECT_FLOAT_EQ(42.0f, camera.GetFieldOfView());
    // The value 0 was written because it has to turn the setting off, so a write that did nothing
    // would be noticed.
    EXPECT_FALSE(renderer.GetReceiveShadows());
    EXPECT_EQ(7, renderer.GetSortingOrder());
    // The sorting order is a whole number although its curve carries floats, and the description
    // marks it as such.
    EXPECT_EQ(1, Describe(Cache(), TypeOf<MeshRenderer>(), "m_SortingOrder").isIntCurve);
}
} // namespace
