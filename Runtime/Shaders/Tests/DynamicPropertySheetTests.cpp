// Dynamic property sheets: per-draw values of names the sorted arrays lack are appended instead of inserted,
// names they hold are written in place (gaining the gamma mark when asked), and a built-in scope writes the
// device's built-in vectors and records them in its sheet.

#include "Runtime/GfxDevice/BuiltinShaderParamValues.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Tests/Support/ColorSpaceScope.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
namespace dynamicsheettest
{
// Fixture that gives each test its own sheet: gtest builds a new fixture object per test, so
// m_Sheet starts empty every time. The sheet is handed back through Release, not delete.
class DynamicPropertySheetTest : public EngineTest
{
protected:
    void TearDown() override
    {
        // Released before the base class tears the engine down, while the engine the sheet was
        // created under is still up.
        m_Sheet->Release();
        EngineTest::TearDown();
    }
    DynamicPropertySheet& Sheet() { return *m_Sheet; }
    // Copies four floats out of the value buffer. The offset counts bytes, not floats, and must
    // have sixteen bytes of values behind it, so this does not suit a lone float property.
    Vector4f ValueAt(uint32_t offset) const
    {
        Vector4f value;
        std::memcpy(&value, m_Sheet->ValueAt<float>(offset), sizeof(value));
        return value;
    }

    DynamicPropertySheet* m_Sheet = ShaderPropertySheet::Create<DynamicPropertySheet>(kMemShader);
};

// Compares with a tolerance because some expected values come from the gamma conversion, and names
// the failing component.
void ExpectVector(const Vector4f& expected, const Vector4f& actual)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(expected[i], actual[i], 1e-6f) << "component " << i;
}
} // namespace dynamicsheettest

using namespace dynamicsheettest;

TEST_F(DynamicPropertySheetTest, AnAbsentNameIsAppendedOnceAndOverwrittenUnlessAskedToAppendAgain)
{
    DynamicPropertySheet& sheet = Sheet();
    EXPECT_FALSE(sheet.HasAppendedProperties());
    const int32_t name = GetPropertyID("_PerDraw");
    sheet.SetVector(name, Vector4f(1, 2, 3, 4), 0);
    EXPECT_TRUE(sheet.HasAppendedProperties());
    // With flags 0 the call searches first, finds the entry just appended and overwrites its
    // bytes, so there is still one entry and sixteen bytes.
    sheet.SetVector(name, Vector4f(5, 6, 7, 8), 0);
    ASSERT_EQ(1u, sheet.GetAppendedProperties().size());
    const DynamicPropertySheet::AppendedProperty entry = sheet.GetAppendedProperties()[0];
    EXPECT_EQ(kShaderPropVector, entry.type);
    EXPECT_EQ(name, entry.name);
    // The descriptor packs an element count and a byte offset into one word, so both are masked
    // out before use.
    EXPECT_EQ(1u, (entry.descriptor >> kShaderPropCountShift) & kShaderPropCountMask);
    ExpectVector(Vector4f(5, 6, 7, 8), ValueAt(entry.descriptor & kShaderPropOffsetMask));
    // The property count covers the sorted arrays only; appended entries show up in the value
    // bytes but not here.
    EXPECT_EQ(0, sheet.GetPropertyCount());
    EXPECT_EQ(16u, sheet.GetValueByteCount());

    // Flag 2 appends without searching: a second entry and sixteen more bytes, the first value kept.
    sheet.SetVector(name, Vector4f(9, 9, 9, 9), kShaderPropFlagNew);
    ASSERT_EQ(2u, sheet.GetAppendedProperties().size());
    EXPECT_EQ(32u, sheet.GetValueByteCount());
    ExpectVector(Vector4f(5, 6, 7, 8), ValueAt(sheet.GetAppendedProperties()[0].descriptor & kShaderPropOffsetMask));
    ExpectVector(Vector4f(9, 9, 9, 9), ValueAt(sheet.GetAppendedProperties()[1].descriptor & kShaderPropOffsetMask));
    // A search finds the first of the two.
    const DynamicPropertySheet::PropertySlot slot = sheet.AddProperty(name, kShaderPropVector, 16, 0);
    // A sortedIndex of -1 says the slot is an appended one. Offset 0 is the first vector, while
    // the second starts at 16.
    EXPECT_EQ(-1, slot.sortedIndex);
    EXPECT_EQ(0u, slot.offset);
    // The same name as another type is another property.
    const DynamicPropertySheet::PropertySlot asFloat = sheet.AddProperty(name, kShaderPropFloat, 4, 0);
    // The search compares type as well as name, so the float gets a new entry placed after the two
    // vectors: 2 * 16 = 32.
    EXPECT_EQ(32u, asFloat.offset);
    EXPECT_EQ(3u, sheet.GetAppendedProperties().size());
}

TEST_F(DynamicPropertySheetTest, ASortedNameIsWrittenInPlaceAndGainsTheGammaMarkWhenAsked)
{
    struct Case
    {
        int32_t colorSpace;
        uint32_t flags;
        // Whether the stored value is expected to be converted, which is a separate matter from
        // whether the property gets marked.
        bool gamma;
    };
    // Conversion needs both the flag and colour space 1. The last case has the flag in space 0, so
    // the property is marked while its value stays 0.5.
    const Case cases[] = {{1, 0, false}, {1, kShaderPropFlagGamma, true}, {0, kShaderPropFlagGamma, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "space " << c.colorSpace << " flags " << c.flags);
        ColorSpaceScope space(c.colorSpace);
        DynamicPropertySheet& sheet = Sheet();
        // One sheet serves all three cases, so it is cleared to keep a mark gained in one from
        // deciding the next.
        sheet.Clear(false);
        const float initial[4] = {0, 0, 0, 0};
        const int32_t name = GetPropertyID("_Tint");
        // The qualified call picks the base class setter, which puts the name into the sorted
        // arrays and returns its index. The derived setter would append the absent name instead.
        const int32_t index = sheet.ShaderPropertySheet::SetVector(name, initial);
        sheet.SetVector(name, Vector4f(0.5f, 0.5f, 0.5f, 0.5f), c.flags);
        EXPECT_FALSE(sheet.HasAppendedProperties());
        EXPECT_EQ(1, sheet.GetPropertyCount());
        // The mark follows the flag alone, whatever the colour space.
        EXPECT_EQ(c.flags != 0, (sheet.GetDescriptor(index) & kShaderPropGammaBit) != 0);
        const float g = c.gamma ? GammaToLinearSpace(0.5f) : 0.5f;
        // Only the first three components are converted; the fourth stays 0.5 in every case.
        ExpectVector(Vector4f(g, g, g, 0.5f), ValueAt(sheet.GetValueOffset(index)));
        const DynamicPropertySheet::PropertySlot slot = sheet.AddProperty(name, kShaderPropVector, 16, 0);
        EXPECT_EQ(index, slot.sortedIndex);
        EXPECT_EQ(sheet.GetValueOffset(index), slot.offset);
    }
    // Checks the conversion against a fixed number, since the expectations above call the same
    // function as the code under test.
    EXPECT_NEAR(0.2140f, GammaToLinearSpace(0.5f), 5e-5f);
    // Once marked, a later plain set of the sorted property is converted too.
    ColorSpaceScope linear(1);
    // Relies on the loop's last case, which left _Tint in the sheet with its mark set while in
    // space 0.
    const int32_t index = Sheet().FindPropertyIndex(GetPropertyID("_Tint"), kShaderPropVector);
    ASSERT_GE(index, 0);
    Sheet().SetVector(GetPropertyID("_Tint"), Vector4f(1, 0.5f, 0, 0.25f), 0);
    // With flags 0 only the stored mark can cause the conversion. 1 and 0 map to themselves, 0.5
    // becomes about 0.2140 and the fourth component is left alone.
    ExpectVector(Vector4f(1, GammaToLinearSpace(0.5f), 0, 0.25f), ValueAt(Sheet().GetValueOffset(index)));
}

TEST_F(DynamicPropertySheetTest, AGammaValueAppendedInLinearSpaceIsStoredLinear)
{
    ColorSpaceScope linear(1);
    Sheet().SetVector(GetPropertyID("_Emission"), Vector4f(0.5f, 1, 0, 0.5f), kShaderPropFlagGamma);
    ASSERT_EQ(1u, Sheet().GetAppendedProperties().size());
    const uint32_t descriptor = Sheet().GetAppendedProperties()[0].descriptor;
    // The appended entry keeps the mark in its descriptor, as a sorted property does.
    EXPECT_NE(0u, descriptor & kShaderPropGammaBit);
    ExpectVector(Vector4f(GammaToLinearSpace(0.5f), 1, 0, 0.5f), ValueAt(descriptor & kShaderPropOffsetMask));
}

TEST_F(DynamicPropertySheetTest, ABuiltinScopeWritesTheDevicesVectorAndRecordsItInItsSheet)
{
    RecordingGfxDevice device;
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    // Zeroed so that the 1 seen below can only come from setting the vector.
    values.dirty = 0;
    {
        // The inner block ends the scope before the last checks, which read the device's values
        // without it.
        BuiltinParamsScope scope(device);
        EXPECT_FALSE(scope.GetSheet().HasAppendedProperties());
        scope.SetVectorParam(66, Vector4f(0.5f, 0.25f, 0.125f, 1));
        EXPECT_EQ(1, values.dirty);
        ASSERT_EQ(1u, scope.GetSheet().GetAppendedProperties().size());
        const DynamicPropertySheet::AppendedProperty entry = scope.GetSheet().GetAppendedProperties()[0];
        // Built-in index 66 is 0x42, joined with the 0x40000000 tag that marks built-in vectors.
        EXPECT_EQ(int32_t(0x40000042), entry.name);
        EXPECT_EQ(kShaderPropVector, entry.type);
        // Stored as given: built-in values are never converted.
        float stored[4];
        std::memcpy(stored, scope.GetSheet().ValueAt<float>(entry.descriptor & kShaderPropOffsetMask), 16);
        EXPECT_EQ(0.25f, stored[1]);
        // The same built-in again is appended again.
        scope.SetVectorParam(66, Vector4f(1, 1, 1, 1));
        EXPECT_EQ(2u, scope.GetSheet().GetAppendedProperties().size());

        LogCapture log;
        // The count is 121, so valid indices run from 0 to 120 and this is the first one past the
        // end. It is logged once and adds no entry.
        scope.SetVectorParam(kBuiltinVectorParamCount, Vector4f(1, 1, 1, 1));
        EXPECT_EQ(1, log.Count("Built-in shader vector 121 does not exist"));
        EXPECT_EQ(2u, scope.GetSheet().GetAppendedProperties().size());
    }
    // The device keeps the last value after the scope.
    EXPECT_EQ(1.0f, values.vectors[66][0]);
    EXPECT_EQ(1.0f, values.vectors[66][3]);
}
} // namespace
