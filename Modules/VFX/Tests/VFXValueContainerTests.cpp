// Value containers and exposed values: initial values from an asset's constants and their patterns without one,
// curve and gradient handles, object values resolved again, and the exchange of overrides with a component's
// property sheet.

#include "Modules/VFX/Public/VFXExposedValues.h"
#include "Modules/VFX/Tests/VFXExpressionTestSupport.h"
#include "Modules/VFX/Tests/VFXTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

#include <vector>

namespace
{
namespace vfxvaluetest
{
using namespace vfxtest;

class VFXValueContainerTest : public VisualEffectAssetTest
{
protected:
    Texture2D& NewTexture()
    {
        m_Objects.push_back(CreateObjectFromCode<Texture2D>());
        return *static_cast<Texture2D*>(m_Objects.back());
    }
};

// The sheet is empty, so the words show Init's own fill: every float word gets 0x3DCDCDCD,
// integers get 0, a boolean has just its low byte cleared, and a computed expression keeps all
// ones because no constant or pattern applies to it.
TEST_F(VFXValueContainerTest, WithoutConstantsValuesReadTheirPatterns)
{
    ExpressionList list;
    const int32_t f = list.Value(kVFXValueFloat);
    const int32_t v3 = list.Value(kVFXValueFloat3);
    const int32_t m = list.Value(kVFXValueMatrix4x4);
    const int32_t i = list.Value(kVFXValueInt32);
    const int32_t u = list.Value(kVFXValueUint32);
    const int32_t b = list.Value(kVFXValueBoolean);
    const int32_t computed = list.Add(27, kVFXValueFloat, {f, f, 0, kVFXValueFloat});
    VFXPropertySheetExpressionValues constants;
    VFXValueContainer values;
    values.Init(constants, list.container);
    // Reads the raw bits of the k-th word of a value. An expression index is not a word index,
    // since v3 takes three words and m sixteen.
    const auto word = [&](int32_t e, int32_t k = 0) { return values.GetWords()[list.ValueIndex(e) + k]; };
    EXPECT_EQ(0x3DCDCDCDu, word(f));
    EXPECT_NEAR(0.10049019f, values.GetFloat(list.ValueIndex(f)), 1e-8f);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(0x3DCDCDCDu, word(v3, k));
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(0x3DCDCDCDu, word(m, k));
    EXPECT_EQ(0u, word(i));
    EXPECT_EQ(0u, word(u));
    EXPECT_EQ(0u, word(b) & 0xFFu);
    EXPECT_EQ(0xFFFFFFFFu, word(computed));
    // One word each for f, i, u, b and computed, three for v3 and sixteen for m: 5 + 3 + 16 = 24,
    // with no padding.
    EXPECT_EQ(24u, values.GetWords().size());
}

TEST_F(VFXValueContainerTest, ConstantsAreTakenByExpressionIndexTheFirstWinning)
{
    ExpressionList list;
    // Takes expression index 0, so f is expression 1 while its first constant sits at position 0
    // of m_Float. Matching by position instead of by the stored index would give f the 5.
    list.Value(kVFXValueFloat);
    const int32_t f = list.Value(kVFXValueFloat);
    const int32_t i = list.Value(kVFXValueInt32);
    const int32_t b = list.Value(kVFXValueBoolean);
    VFXPropertySheetExpressionValues constants;
    constants.m_Float.m_Array.push_back({4.0f, uint32_t(f)});
    constants.m_Float.m_Array.push_back({5.0f, uint32_t(f)});
    constants.m_Int.m_Array.push_back({-8, uint32_t(i)});
    constants.m_Bool.m_Array.push_back({true, uint32_t(b)});
    VFXValueContainer values;
    values.Init(constants, list.container);
    EXPECT_EQ(4.0f, values.GetFloat(list.ValueIndex(f)));
    EXPECT_EQ(uint32_t(-8), values.GetWords()[list.ValueIndex(i)]);
    // True writes 1 into the low byte alone; the other three bytes keep the all-ones fill, so a
    // boolean has to be read through a mask.
    EXPECT_EQ(0xFFFFFF01u, values.GetWords()[list.ValueIndex(b)]);
}

// A curve's word holds a handle, not the curve: the low bits are its position in the container's
// curve list, and a fresh handle has the top two bits set.
TEST_F(VFXValueContainerTest, CurvesGetHandlesInOrderAndReplacingOneMarksItChanged)
{
    ExpressionList list;
    const int32_t first = list.Value(kVFXValueCurve);
    const int32_t second = list.Value(kVFXValueCurve);
    const int32_t gradient = list.Value(kVFXValueColorGradient);
    VFXPropertySheetExpressionValues constants;
    VFXValueContainer values;
    values.Init(constants, list.container);
    const int32_t v = list.ValueIndex(first);
    EXPECT_EQ(0xC0000000u, values.GetWords()[v]);
    EXPECT_EQ(0xC0000001u, values.GetWords()[list.ValueIndex(second)]);
    // Gradients are numbered apart from curves, so the first gradient gets index 0 although two
    // curves come before it.
    EXPECT_EQ(0xC0000000u, values.GetWords()[list.ValueIndex(gradient)]);
    ASSERT_EQ(2u, values.GetCurves().size());
    EXPECT_EQ(0, values.GetCurves()[0].GetKeyCount());
    EXPECT_EQ(kCurveClamp, values.GetCurves()[0].GetPreInfinity());

    // As a bake leaves it.
    values.GetWords()[v] &= ~kVFXHandleChangedBit;
    AnimationCurve keyed;
    keyed.AddKey(Keyframe(0.0f, 3.0f));
    // SetCurve works through the handle at v: it replaces curve 0 in place and sets the changed
    // bit again, so the word returns to 0xC0000000 and the list stays at two curves.
    values.SetCurve(v, keyed);
    EXPECT_EQ(0xC0000000u, values.GetWords()[v]);
    ASSERT_EQ(2u, values.GetCurves().size());
    EXPECT_EQ(1, values.GetCurves()[0].GetKeyCount());
    EXPECT_EQ(3.0f, values.GetCurve(v)->Evaluate(0.0f));
}

// The container keeps an instance ID for a value index beside the pointer held in the words. A
// second SetObject at the same index replaces that reference instead of adding another.
TEST_F(VFXValueContainerTest, ObjectValuesKeepOneReferenceAndReadNullOnceDestroyed)
{
    ExpressionList list;
    const int32_t texture = list.Value(kVFXValueTexture2D);
    VFXPropertySheetExpressionValues constants;
    VFXValueContainer values;
    values.Init(constants, list.container);
    const int32_t v = list.ValueIndex(texture);
    EXPECT_EQ(nullptr, values.GetObject(v));
    Texture2D& a = NewTexture();
    // Created directly and kept out of m_Objects, because the test destroys it itself.
    Texture2D* b = CreateObjectFromCode<Texture2D>();
    values.SetObject(v, a.GetInstanceID());
    values.SetObject(v, b->GetInstanceID());
    ASSERT_EQ(1u, values.GetObjectReferences().size());
    EXPECT_EQ(b->GetInstanceID(), values.FindObjectReference(v).instanceID);
    EXPECT_EQ(b, values.GetObject(v));
    DestroyObjectHighLevel(b);
    // Looks the stored ID up again; it no longer finds an object, so the value reads null.
    values.RefreshObjects();
    EXPECT_EQ(nullptr, values.GetObject(v));
    // An index that has no reference answers one with instance ID 0.
    EXPECT_EQ(0, values.FindObjectReference(v + 5).instanceID);
}

// Expressions write any bits over any words: words are an object only where a reference stored that object and
// they still hold it, never another live object's address written there.
TEST_F(VFXValueContainerTest, WordsAreAnObjectOnlyWhereAReferenceStoredIt)
{
    ExpressionList list;
    const int32_t texture = list.Value(kVFXValueTexture2D);
    // Two floats give two words, room for the eight bytes of a 64-bit pointer.
    const int32_t vector = list.Value(kVFXValueFloat2);
    VFXPropertySheetExpressionValues constants;
    VFXValueContainer values;
    values.Init(constants, list.container);
    Texture2D& stored = NewTexture();
    Texture2D& other = NewTexture();
    const int32_t v = list.ValueIndex(texture), w = list.ValueIndex(vector);
    values.SetObject(v, stored.GetInstanceID());
    ASSERT_EQ(&stored, values.GetObject(v));
    // Copies pointer-sized bits straight into the words, bypassing SetObject, so no reference is
    // recorded for them.
    const auto write = [&](int32_t index, const void* bits)
    { std::memcpy(values.GetWords().data() + index, bits, sizeof(void*)); };
    const Object* address = &other;
    write(w, &address);
    EXPECT_EQ(nullptr, values.GetObject(w)) << "another object's address in a vector's words";
    write(v, &address);
    EXPECT_EQ(nullptr, values.GetObject(v)) << "another object's address over a stored one";
    // An arbitrary pattern that has to be rejected by comparison, since following it as a pointer
    // could crash.
    const uint64_t junk = 0xBFFFFFFFFFFFFFFFull;
    write(v, &junk);
    EXPECT_EQ(nullptr, values.GetObject(v));
    // The reference outlives whatever was written over the words, so a refresh resolves its ID
    // again and puts the pointer back.
    values.RefreshObjects();
    EXPECT_EQ(&stored, values.GetObject(v));
}

TEST_F(VFXValueContainerTest, TypeSizesAndTextureDimensions)
{
    LogCapture log;
    // This 16 is a type number without a size, which answers all ones and logs one message. The 16
    // expected for the matrix below is a size, counted in words and not in bytes.
    EXPECT_EQ(0xFFFFFFFFu, VFXValueContainer::GetValueTypeSize(16));
    EXPECT_EQ(1, log.Count("Invalid value type: 16"));
    EXPECT_EQ(16u, VFXValueContainer::GetValueTypeSize(kVFXValueMatrix4x4));
    EXPECT_EQ(-1, VFXValueContainer::GetTextureDimension(12));
    EXPECT_EQ(2, VFXValueContainer::GetTextureDimension(7));
    EXPECT_EQ(5, VFXValueContainer::GetTextureDimension(8));
    EXPECT_EQ(6, VFXValueContainer::GetTextureDimension(11));
}

// An asset exposing "Rate" (a float of 2.5), "Offset" (a float3) and "Tint" (a bool).
class VFXExposedValuesTest : public VisualEffectAssetTest
{
protected:
    // The order matters: the expressions are copied in, Refresh runs on the container that now
    // holds them, the constant and the mappings refer to them by index, and Build comes last
    // because it reads the finished asset.
    void SetUp() override
    {
        VisualEffectAssetTest::SetUp();
        m_Asset = &NewAsset();
        VisualEffectInfo& infos = m_Asset->GetInfos();
        ExpressionList list;
        list.Value(kVFXValueFloat);
        list.Value(kVFXValueFloat3);
        list.Value(kVFXValueBoolean);
        infos.m_Expressions.m_Expressions = list.container.m_Expressions;
        infos.m_Expressions.Refresh();
        infos.m_PropertySheet.m_Float.m_Array.push_back({2.5f, 0});
        infos.m_ExposedExpressions.push_back(VFXMapping::Make("Rate", 0));
        infos.m_ExposedExpressions.push_back(VFXMapping::Make("Offset", 1));
        infos.m_ExposedExpressions.push_back(VFXMapping::Make("Tint", 2));
        m_Exposed.Build(m_Asset);
    }
    template <class T> static VFXEntryExposed<T> Entry(const char* name, const T& value, bool overridden)
    {
        VFXEntryExposed<T> entry;
        entry.m_Value = value;
        entry.m_Name.Init(name);
        entry.m_Overridden = overridden;
        return entry;
    }
    float Rate() const { return m_Exposed.GetValues().GetFloat(m_Exposed.GetValueIndex(0)); }

    VisualEffectAsset* m_Asset = nullptr;
    VFXExposedValues m_Exposed;
};

TEST_F(VFXExposedValuesTest, BuildListsTheExposedExpressionsNotOverridden)
{
    ASSERT_EQ(3u, m_Exposed.GetCount());
    EXPECT_EQ(Name("Offset"), m_Exposed.GetName(1));
    EXPECT_EQ(kVFXValueFloat3, m_Exposed.GetType(1));
    // Rate fills word 0, so the three words of Offset start at 1.
    EXPECT_EQ(1, m_Exposed.GetValueIndex(1));
    EXPECT_FALSE(m_Exposed.IsOverridden(1));
    EXPECT_EQ(2.5f, Rate());
    m_Exposed.Clear();
    m_Exposed.Build(nullptr);
    EXPECT_EQ(0u, m_Exposed.GetCount());
}

// A property is served by the sheet list of its own type. Rate is a float, so the Vector4f entry
// of that name is ignored even though it is overridden, and Gone names no exposed property.
TEST_F(VFXExposedValuesTest, OnlyOverriddenEntriesOfTheServingListReplaceValues)
{
    VFXPropertySheetExposed sheet;
    sheet.m_Float.m_Array.push_back(Entry("Rate", 7.0f, false));
    sheet.m_Vector4f.m_Array.push_back(Entry("Rate", Vector4f(1, 2, 3, 4), true));
    sheet.m_Float.m_Array.push_back(Entry("Gone", 9.0f, true));
    sheet.m_Bool.m_Array.push_back(Entry("Tint", true, true));
    m_Exposed.ApplyPropertySheet(sheet);
    EXPECT_EQ(2.5f, Rate());
    EXPECT_FALSE(m_Exposed.IsOverridden(0));
    EXPECT_TRUE(m_Exposed.IsOverridden(2));
    EXPECT_EQ(1u, m_Exposed.GetValues().GetWords()[m_Exposed.GetValueIndex(2)] & 0xFFu);

    // Applying the same sheet again picks up the changed flag without another Build.
    sheet.m_Float.m_Array[0].m_Overridden = true;
    m_Exposed.ApplyPropertySheet(sheet);
    EXPECT_EQ(7.0f, Rate());
    EXPECT_TRUE(m_Exposed.IsOverridden(0));
    // Entries that serve no exposed property stay.
    EXPECT_EQ(1u, sheet.m_Vector4f.m_Array.size());
    EXPECT_EQ(2u, sheet.m_Float.m_Array.size());
}

TEST_F(VFXExposedValuesTest, WritingBackAppendsEntriesForOverridesWithoutOne)
{
    VFXPropertySheetExposed in;
    in.m_Vector3f.m_Array.push_back(Entry("Offset", Vector3f(1, 2, 3), true));
    m_Exposed.ApplyPropertySheet(in);
    // Changes Offset's third word, its z, in the container alone. The 5 in the written entry shows
    // that write-back reads the container and not the sheet applied earlier.
    m_Exposed.GetValues().SetFloat(m_Exposed.GetValueIndex(1) + 2, 5.0f);

    VFXPropertySheetExposed out;
    out.m_Float.m_Array.push_back(Entry("Gone", 9.0f, false));
    // Offset is the one overridden property and has no entry in this sheet, so one is appended to
    // the list of its type.
    m_Exposed.WriteToPropertySheet(out);
    ASSERT_EQ(1u, out.m_Vector3f.m_Array.size());
    const VFXEntryExposed<Vector3f>& entry = out.m_Vector3f.m_Array[0];
    EXPECT_EQ(Name("Offset"), entry.m_Name.index);
    EXPECT_EQ(Vector3f(1, 2, 5), entry.m_Value);
    EXPECT_TRUE(entry.m_Overridden);
    // Not overridden: no entry; unmatched entries untouched.
    ASSERT_EQ(1u, out.m_Float.m_Array.size());
    EXPECT_EQ(9.0f, out.m_Float.m_Array[0].m_Value);

    // A second write updates the entry in place.
    m_Exposed.GetValues().SetFloat(m_Exposed.GetValueIndex(1), -1.0f);
    m_Exposed.WriteToPropertySheet(out);
    ASSERT_EQ(1u, out.m_Vector3f.m_Array.size());
    EXPECT_EQ(-1.0f, out.m_Vector3f.m_Array[0].m_Value.x);
}
} // namespace vfxvaluetest
} // namespace
