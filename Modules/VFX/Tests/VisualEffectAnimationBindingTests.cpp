// Animation curves on visual effects: attribute names bound to exposed properties and their components, values
// read and written through the binding word by the property's own type, the enabled flag, property-sheet paths
// both ways, and the binding's registration with the animation module.
#include "Modules/VFX/Public/VisualEffectAnimationBinding.h"
#include "Modules/VFX/Tests/VFXSpawnerTestSupport.h"

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Utilities/CRC32.h"
#include "Tests/Support/TestAnimation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
namespace vfxanimationbindingtests
{
using namespace vfxtest;
using testanimation::TestAnimation;

// Exposed, in this order: Pos (Vector3 1, 2, 3), Speed (float 4), Count (int 6), Flags (uint 2^31), On (bool),
// M (matrix), C (curve), G (gradient), Tex (2D texture).
class VisualEffectAnimationBindingTest : public VFXSpawnerTest
{
protected:
    // Plays an asset whose systems are removed, leaving the exposed values to work with. An extra
    // property is put in front of the standard ones, so its name is met first in exposed order,
    // and it starts with as many of 7, 8, 9 as its type holds.
    VisualEffect& Effect(std::vector<std::pair<const char*, int32_t>> extra = {})
    {
        SpawnerAssetBuilder builder = Build();
        builder.GetAsset().GetSystemDescs().clear();
        builder.NoStartEvent();
        std::vector<std::pair<const char*, int32_t>> exposed = {
            {"Pos", builder.Value(kVFXValueFloat3, {1, 2, 3})},
            {"Speed", builder.Float(4)},
            {"Count", builder.Value(kVFXValueInt32, {6})},
            {"Flags", builder.Value(kVFXValueUint32, {2147483648.0f})},
            {"On", builder.Value(kVFXValueBoolean, {0})},
            {"M", builder.Value(kVFXValueMatrix4x4, {})},
            {"C", builder.Value(kVFXValueCurve, {})},
            {"G", builder.Value(kVFXValueColorGradient, {})},
            {"Tex", builder.Value(kVFXValueTexture2D, {})},
        };
        for (const auto& [name, type] : extra)
            exposed.insert(exposed.begin(), {name, builder.Value(type, {7, 8, 9})});
        for (const auto& [name, expression] : exposed)
            builder.GetAsset().GetInfos().m_ExposedExpressions.push_back(VFXMapping::Make(name, expression));
        return Play(builder.GetAsset());
    }
    BoundCurve Bind(VisualEffect& effect, const std::string& attribute, bool pptr = false) const
    {
        return TestAnimation::Bind(m_Binding, effect, attribute.c_str(), pptr);
    }
    static uint32_t Word(const BoundCurve& bound) { return GetBoundCurveIndex(bound); }
    static int32_t Property(VisualEffect& effect, const char* name)
    {
        return effect.GetExposedValues().Find(FastPropertyName(name).index);
    }
    // Reads raw bits, so a test can check what is stored without going through the binding. The
    // name must be exposed, since the index found is used unchecked.
    static uint32_t ValueWord(VisualEffect& effect, const char* name, uint32_t component = 0)
    {
        const int32_t p = Property(effect, name);
        return effect.GetValueContainer().GetWords()[effect.GetExposedValues().GetValueIndex(p) + component];
    }

    VisualEffectAnimationBinding m_Binding;
};

// The last two fields are the expected parts of the binding word. The cases use kind 0 for floats
// and vectors, 1 for unsigned and 2 for signed integers, 3 for booleans and 4 for textures.
struct BindCase
{
    const char* attribute;
    bool pptr;
    // Null when it does not bind.
    const char* property;
    uint32_t component;
    uint32_t kind;
};

TEST_F(VisualEffectAnimationBindingTest, AttributesBindByTheirNameAndSuffixAndThePropertysType)
{
    VisualEffect& effect = Effect();
    const BindCase cases[] = {
        {"Vector3.Pos.y", false, "Pos", 1, 0}, {"float.Pos.y", false, "Pos", 1, 0},
        {"Vector4.Pos", false, "Pos", 0, 0},   {"float.Speed.w", false, "Speed", 3, 0},
        {"int.Count", false, "Count", 0, 2},   {"uint.Flags", false, "Flags", 0, 1},
        {"bool.On", false, "On", 0, 3},        {"Object.Tex", true, "Tex", 0, 4},
        {"float.Tex", false, nullptr, 0, 0},   {"Object.Speed", true, nullptr, 0, 0},
        {"float.M", false, nullptr, 0, 0},     {"float.C", false, nullptr, 0, 0},
        {"float.G", false, nullptr, 0, 0},     {"Vector3.Missing", false, nullptr, 0, 0},
        {"Pos.y", false, nullptr, 0, 0},
    };
    for (const BindCase& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        const BoundCurve bound = Bind(effect, c.attribute, c.pptr);
        if (c.property == nullptr)
        {
            EXPECT_EQ(0u, bound.bindType);
            continue;
        }
        ASSERT_NE(0u, bound.bindType);
        const uint32_t name = uint32_t(FastPropertyName(c.property).index) & 0x3FFFFFFu;
        // The component sits in bits 30 and 31, the kind in bits 27 to 29, the low 26 bits of the
        // name index in bits 1 to 26, and bit 0 stays clear. Apart from the name, Vector3.Pos.y
        // gives 0x40000000 and int.Count gives 0x10000000.
        EXPECT_EQ(c.component << 30 | c.kind << 27 | name << 1, Word(bound));
    }
}

// Unsigned properties answer int as well, and a texture property answers the base type Texture
// rather than Texture2D.
TEST_F(VisualEffectAnimationBindingTest, BindValueAnswersTheTypeOfTheKind)
{
    VisualEffect& effect = Effect();
    const struct
    {
        const char* attribute;
        bool pptr;
        const RuntimeType* type;
    } cases[] = {{"float.Speed", false, TypeOf<float>()},
                 {"int.Count", false, TypeOf<int>()},
                 {"uint.Flags", false, TypeOf<int>()},
                 {"bool.On", false, TypeOf<bool>()},
                 {"Object.Tex", true, TypeOf<Texture>()}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        GenericBinding generic;
        // This step sees just the text; the effect and its properties come in with BindValue.
        ASSERT_TRUE(m_Binding.GenerateBinding(c.attribute, c.pptr, generic));
        BoundCurve bound;
        EXPECT_EQ(c.type, m_Binding.BindValue(effect, generic, bound));
    }
}

// With Pos and Pos.x, "Pos.x" names the first in exposed order: Pos's component 0 or Pos.x itself.
TEST_F(VisualEffectAnimationBindingTest, TheFirstPropertyInExposedOrderWins)
{
    VisualEffect& posFirst = Effect({});
    VisualEffect& dottedFirst = Effect({{"Pos.x", kVFXValueFloat}});
    const uint32_t pos = uint32_t(FastPropertyName("Pos").index) & 0x3FFFFFFu;
    const uint32_t dotted = uint32_t(FastPropertyName("Pos.x").index) & 0x3FFFFFFu;
    // Component 0 and kind 0 add no bits, so the two words differ by name alone.
    EXPECT_EQ(pos << 1, Word(Bind(posFirst, "Vector3.Pos.x")));
    EXPECT_EQ(dotted << 1, Word(Bind(dottedFirst, "float.Pos.x")));
    EXPECT_EQ(1.0f, m_Binding.GetFloatValue(Bind(posFirst, "Vector3.Pos.x")));
    // 7 is the first of the starting numbers that Effect gives an extra property.
    EXPECT_EQ(7.0f, m_Binding.GetFloatValue(Bind(dottedFirst, "float.Pos.x")));
}

TEST_F(VisualEffectAnimationBindingTest, ValuesAreReadAndWrittenByThePropertysType)
{
    VisualEffect& effect = Effect();
    EXPECT_EQ(2.0f, m_Binding.GetFloatValue(Bind(effect, "Vector3.Pos.y")));
    m_Binding.SetFloatValue(Bind(effect, "float.Pos.z"), 9.5f);
    float z;
    const uint32_t zWord = ValueWord(effect, "Pos", 2);
    std::memcpy(&z, &zWord, 4);
    EXPECT_EQ(9.5f, z);

    // A float has one word: its component 3 reads 0 and writes nothing.
    const BoundCurve speedW = Bind(effect, "float.Speed.w");
    // Binding accepts component 3 of a float, so the range has to be checked when the value is
    // read or written.
    EXPECT_EQ(0.0f, m_Binding.GetFloatValue(speedW));
    const uint32_t next = ValueWord(effect, "Count");
    m_Binding.SetFloatValue(speedW, 100.0f);
    EXPECT_EQ(next, ValueWord(effect, "Count"));
    EXPECT_EQ(4.0f, m_Binding.GetFloatValue(Bind(effect, "float.Speed")));

    // The stored word is 0x80000000. It is read as a signed integer, in line with the int type
    // BindValue answers, so 2^31 comes back negative.
    EXPECT_EQ(-2147483648.0f, m_Binding.GetFloatValue(Bind(effect, "uint.Flags")));
    const BoundCurve count = Bind(effect, "int.Count");
    // Halves round up, as floor(x + 0.5) does: 2.5 becomes 3, -2.5 becomes -2 and -0.5 becomes 0.
    // A float beyond the int range is clamped, so 1e20 stores 2147483647.
    for (const auto& [written, stored] :
         {std::pair<float, int32_t>{2.5f, 3}, {-2.5f, -2}, {-0.5f, 0}, {1e20f, 2147483647}})
    {
        SCOPED_TRACE(written);
        m_Binding.SetFloatValue(count, written);
        EXPECT_EQ(stored, int32_t(ValueWord(effect, "Count")));
    }
    const BoundCurve on = Bind(effect, "bool.On");
    // A boolean turns true above a small threshold: 0.5 reads back as 1, while 0.0005 is not zero
    // and still counts as false.
    m_Binding.SetFloatValue(on, 0.5f);
    EXPECT_EQ(1.0f, m_Binding.GetFloatValue(on));
    m_Binding.SetFloatValue(on, 0.0005f);
    EXPECT_EQ(0.0f, m_Binding.GetFloatValue(on));
}

TEST_F(VisualEffectAnimationBindingTest, TheEnabledCurveTurnsTheComponentOnAndOff)
{
    VisualEffect& effect = Effect();
    core::string enabled("m_Enabled");
    GenericBinding generic;
    EXPECT_FALSE(m_Binding.GenerateBinding(enabled, false, generic)) << "it has no type prefix";
    // Without a generated binding the attribute is filled in by hand: the CRC-32 of the nine
    // characters of the name, which BindValue recognises.
    generic.attribute = Crc32Compute("m_Enabled", 9);
    BoundCurve bound;
    // The value calls below act on the bound curve's target, so it has to be set as well.
    bound.targetObject = &effect;
    EXPECT_EQ(TypeOf<bool>(), m_Binding.BindValue(effect, generic, bound));
    // All ones marks the enabled flag. A property's word has bit 0 clear, so the two cannot be
    // confused.
    EXPECT_EQ(0xFFFFFFFFu, Word(bound));
    EXPECT_EQ(1.0f, m_Binding.GetFloatValue(bound));
    // 0.0005 and the 0.002 written later lie on either side of the threshold between off and on.
    // Switching off also unregisters the effect, and switching on registers it again.
    m_Binding.SetFloatValue(bound, 0.0005f);
    EXPECT_FALSE(effect.GetEnabled());
    EXPECT_FALSE(effect.IsRegistered()) << "it left its manager";
    EXPECT_EQ(0.0f, m_Binding.GetFloatValue(bound));
    m_Binding.SetFloatValue(bound, 0.002f);
    EXPECT_TRUE(effect.GetEnabled());
    EXPECT_TRUE(effect.IsRegistered());
    EXPECT_EQ("m_Enabled", std::string(m_Binding.CurveAttributeToSerializedPropertyPath(bound).c_str()));
}

// Binding marks the property overridden: the next write-back puts it in the sheet, and from then on the curve
// has a path.
TEST_F(VisualEffectAnimationBindingTest, BindingAloneMarksThePropertyOverriddenAndGivesItAPath)
{
    VisualEffect& effect = Effect();
    const BoundCurve bound = Bind(effect, "Vector3.Pos.y");
    EXPECT_TRUE(effect.GetExposedValues().IsOverridden(size_t(Property(effect, "Pos"))));
    EXPECT_FALSE(effect.GetExposedValues().IsOverridden(size_t(Property(effect, "Speed"))));
    // A path names a position in a sheet list, and Pos has no entry there before the write-back,
    // so the path is still empty.
    EXPECT_EQ("", std::string(m_Binding.CurveAttributeToSerializedPropertyPath(bound).c_str()));
    effect.GetExposedValues().WriteToPropertySheet(effect.GetPropertySheet());
    ASSERT_EQ(1u, effect.GetPropertySheet().m_Vector3f.m_Array.size());
    // Pos is the first Vector3f entry, hence data[0], and component 1 becomes .y. Speed below has
    // a single word and gets no suffix.
    EXPECT_EQ("m_PropertySheet.m_Vector3f.m_Array.Array.data[0].m_Value.y",
              std::string(m_Binding.CurveAttributeToSerializedPropertyPath(bound).c_str()));
    Bind(effect, "float.Speed");
    effect.GetExposedValues().WriteToPropertySheet(effect.GetPropertySheet());
    EXPECT_EQ("m_PropertySheet.m_Float.m_Array.Array.data[0].m_Value",
              std::string(m_Binding.CurveAttributeToSerializedPropertyPath(Bind(effect, "float.Speed")).c_str()));
}

TEST_F(VisualEffectAnimationBindingTest, SheetPathsConvertToAttributeNames)
{
    VisualEffect& effect = Effect();
    // Binding serves here to mark Pos and Count overridden, so that the write-back leaves one
    // entry in each of their lists and none in m_Float.
    Bind(effect, "Vector3.Pos");
    Bind(effect, "int.Count");
    effect.GetExposedValues().WriteToPropertySheet(effect.GetPropertySheet());
    // An empty attribute means the path does not convert. Index 1 is past the single entry, and
    // oversized indices must be refused rather than wrapped: cut to 32 bits, 4294967296 is 0 and
    // would name Pos. Empty brackets count as index 0, but a missing closing bracket is refused. A
    // path to another member of the entry, such as m_Name, gives the property without a component.
    const struct
    {
        const char* path;
        const char* attribute;
    } cases[] = {
        {"m_PropertySheet.m_Vector3f.m_Array.Array.data[0].m_Value.y", "Vector3.Pos.y"},
        {"m_PropertySheet.m_Vector3f.m_Array.Array.data[0].m_Value", "Vector3.Pos"},
        {"m_PropertySheet.m_Vector3f.m_Array.Array.data[0].m_Name", "Vector3.Pos"},
        {"m_PropertySheet.m_Vector3f.m_Array.Array.data[].m_Value", "Vector3.Pos"},
        {"m_PropertySheet.m_Int.m_Array.Array.data[0].m_Value", "int.Count"},
        {"m_PropertySheet.m_Vector3f.m_Array.Array.data[1].m_Value.y", ""},
        {"m_PropertySheet.m_Vector3f.m_Array.Array.data[99999999999].m_Value", ""},
        {"m_PropertySheet.m_Vector3f.m_Array.Array.data[4294967296].m_Value", ""},
        {"m_PropertySheet.m_Vector3f.m_Array.Array.data[0", ""},
        {"m_PropertySheet.m_Float.m_Array.Array.data[0].m_Value", ""},
        {"m_Asset", ""},
        {"m_Enabled", "m_Enabled"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.attribute, std::string(m_Binding.SerializedPropertyPathToCurveAttribute(effect, c.path).c_str()))
            << c.path;
}

TEST_F(VisualEffectAnimationBindingTest, ObjectCurvesSetTheReferenceOfTextureProperties)
{
    VisualEffect& effect = Effect();
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    m_Objects.push_back(texture);
    const BoundCurve bound = Bind(effect, "Object.Tex", true);
    m_Binding.SetPPtrValue(bound, texture->GetInstanceID());
    EXPECT_EQ(texture->GetInstanceID(), m_Binding.GetPPtrValue(bound));
    // An instance ID written through a float binding is dropped; stored, its bits would replace
    // the 4 in Speed.
    m_Binding.SetPPtrValue(Bind(effect, "float.Speed"), texture->GetInstanceID());
    EXPECT_EQ(4.0f, m_Binding.GetFloatValue(Bind(effect, "float.Speed")));
    // A value's words are no object's address: reading one as a reference answers none.
    m_Binding.SetFloatValue(Bind(effect, "Vector3.Pos.x"), 1e30f);
    EXPECT_EQ(kInstanceIDNone, m_Binding.GetPPtrValue(Bind(effect, "Vector3.Pos")));
    EXPECT_EQ(kInstanceIDNone, m_Binding.GetPPtrValue(Bind(effect, "float.Speed")));
}

TEST_F(VisualEffectAnimationBindingTest, IsRegisteredForVisualEffectsOnlyWhileAnimationAnswers)
{
    // Removes a binding that may already be registered, so that the null check below depends on
    // the Initialize call in this test.
    CleanupVisualEffectAnimationBinding();
    IAnimation* const previous = GetIAnimation();
    SetIAnimation(nullptr);
    InitializeVisualEffectAnimationBinding();
    EXPECT_EQ(nullptr, GetVisualEffectAnimationBinding()) << "no animation module";
    // The animation interface is global, so the saved one is put back before going on.
    SetIAnimation(previous);
    {
        TestAnimation animation;
        InitializeVisualEffectAnimationBinding();
        ASSERT_NE(nullptr, GetVisualEffectAnimationBinding());
        ASSERT_EQ(1u, animation.registrations.size());
        EXPECT_EQ(TypeOf<VisualEffect>(), animation.registrations[0].type);
        EXPECT_EQ(38, animation.registrations[0].kind);
        EXPECT_EQ(GetVisualEffectAnimationBinding(), animation.registrations[0].binding);
        // Cleanup runs while the animation object still exists, since the binding is registered
        // with it.
        CleanupVisualEffectAnimationBinding();
        EXPECT_EQ(nullptr, GetVisualEffectAnimationBinding());
    }
}
} // namespace vfxanimationbindingtests
} // namespace
