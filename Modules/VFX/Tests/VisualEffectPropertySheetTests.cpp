// The component's stored form and its property sheet: overrides applied by name at every build and written back
// before every write, entries for names the asset does not expose kept, a never-built component written as it
// was read, unnamed entries, the matrix's field order and a property whose type changed.
#include "Modules/VFX/Tests/VFXSheetBytes.h"
#include "Modules/VFX/Tests/VisualEffectTestSupport.h"

#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
namespace visualeffectsheettests
{
using namespace vfxtest;

template <class T> VFXEntryExposed<T> Entry(const char* name, const T& value, bool overridden)
{
    VFXEntryExposed<T> entry;
    entry.m_Value = value;
    if (name != nullptr)
        entry.m_Name.Init(name);
    entry.m_Overridden = overridden;
    return entry;
}

float FloatAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    float value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

class VisualEffectSheetTest : public VisualEffectTest
{
protected:
    // A read copy names the game object of its source: it goes first.
    void TearDown() override
    {
        for (Object* object : m_Loose)
            DestroyObjectHighLevel(object);
        VisualEffectTest::TearDown();
    }
    // A component of no game object, as a file's reader makes it.
    VisualEffect& Loose()
    {
        m_Loose.push_back(Object::Produce(TypeOf<VisualEffect>(), TypeOf<VisualEffect>(), kInstanceIDNone,
                                          kMemBaseObject, kCreateObjectDefault));
        return *static_cast<VisualEffect*>(m_Loose.back());
    }
    std::vector<Object*> m_Loose;
};

TEST_F(VisualEffectSheetTest, OverridesApplyByNameAndUnknownNamesSurviveBuildsAndWrites)
{
    VisualEffectAsset& asset = PlayingAsset();
    VisualEffect& effect = Effect(nullptr);
    VFXPropertySheetExposed& sheet = effect.GetPropertySheet();
    sheet.m_Float.m_Array.push_back(Entry("Missing", 3.0f, true));
    sheet.m_Float.m_Array.push_back(Entry("Rate", 40.0f, true));
    effect.RebuildFromAsset(&asset);
    EXPECT_EQ(40.0f, Word(effect, 34));
    effect.GetValueContainer().SetFloat(34, 41.0f);

    const std::vector<uint8_t> bytes = WriteObject(effect);
    VisualEffect& copy = Loose();
    ASSERT_TRUE(ReadObject(copy, bytes));
    const auto& read = copy.GetPropertySheet().m_Float.m_Array;
    ASSERT_EQ(2u, read.size());
    EXPECT_EQ(Name("Missing"), read[0].m_Name.index);
    EXPECT_EQ(3.0f, read[0].m_Value);
    EXPECT_EQ(41.0f, read[1].m_Value) << "the write carried the current override";
    EXPECT_EQ(asset.GetInstanceID(), copy.GetAssetInstanceID());

    // A rebuild without the asset keeps both.
    effect.RebuildFromAsset(nullptr);
    EXPECT_EQ(2u, effect.GetPropertySheet().m_Float.m_Array.size());
    EXPECT_EQ(41.0f, effect.GetPropertySheet().m_Float.m_Array[1].m_Value);
}

TEST_F(VisualEffectSheetTest, AComponentNeverBuiltWritesItsSheetAsRead)
{
    VisualEffect& source = Loose();
    source.SetStartSeed(12);
    source.SetResetSeedOnPlay(false);
    source.GetPropertySheet().m_Float.m_Array.push_back(Entry("Rate", 5.0f, true));
    source.GetPropertySheet().m_Bool.m_Array.push_back(Entry("Flag", true, false));
    source.GetPropertySheet().m_Int.m_Array.push_back(Entry<int32_t>(nullptr, -4, true));
    const std::vector<uint8_t> bytes = WriteObject(source);
    VisualEffect& copy = Loose();
    ASSERT_TRUE(ReadObject(copy, bytes));
    EXPECT_EQ(12u, copy.GetStartSeed());
    EXPECT_FALSE(copy.GetResetSeedOnPlay());
    EXPECT_EQ(bytes, WriteObject(copy));
}

// A name none is stored as "<noninit>", reads back as none and matches no exposed property.
TEST_F(VisualEffectSheetTest, UnnamedEntriesAreStoredAsNoninitAndMatchNothing)
{
    VFXPropertySheetExposed sheet;
    sheet.m_Float.m_Array.push_back(Entry<float>(nullptr, 99.0f, true));
    const std::vector<uint8_t> bytes = SheetBytes(sheet);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(std::string::npos, text.find("<noninit>"));

    VisualEffect& effect = Effect(nullptr);
    {
        dynamic_array<uint8_t> data(kMemTempAlloc);
        data.assign(bytes.data(), bytes.data() + bytes.size());
        MemoryCacheReader cache(data);
        FastBinaryRead read;
        read.GetCachedReader().InitRead(cache, 0, data.size());
        effect.GetPropertySheet().Transfer(read);
    }
    ASSERT_EQ(1u, effect.GetPropertySheet().m_Float.m_Array.size());
    EXPECT_EQ(-1, effect.GetPropertySheet().m_Float.m_Array[0].m_Name.index);
    effect.RebuildFromAsset(&PlayingAsset());
    EXPECT_EQ(16.0f, Word(effect, 34));
    EXPECT_FALSE(effect.GetExposedValues().IsOverridden(0));
}

// The matrix's fields run along its rows: "e10" (row 1, column 0) is the second element of the first column.
TEST_F(VisualEffectSheetTest, MatrixFieldsRunAlongRows)
{
    Matrix4x4f matrix;
    for (int i = 0; i < 16; ++i)
        matrix.GetPtr()[i] = 0.0f;
    matrix.GetPtr()[1] = 5.0f;
    matrix.GetPtr()[4] = 7.0f;
    VFXPropertySheetExposed sheet;
    sheet.m_Matrix4x4f.m_Array.push_back(Entry("M", matrix, true));
    const std::vector<uint8_t> bytes = SheetBytes(sheet);
    // Six empty lists before the matrices, then their count.
    const size_t e00 = 7 * 4;
    EXPECT_EQ(7.0f, FloatAt(bytes, e00 + 4)) << "e01";
    EXPECT_EQ(5.0f, FloatAt(bytes, e00 + 16)) << "e10";

    TypeTree tree;
    VisualEffect& effect = Loose();
    GenerateTypeTree(effect, tree, 0);
    const TypeTreeIterator value =
        TypeTreeFindByPath(tree.Root(), "m_PropertySheet.m_Matrix4x4f.m_Array.Array.data.m_Value");
    ASSERT_FALSE(value.IsNull());
    EXPECT_STREQ("e10", value.Children().Next().Next().Next().Next().Name());
    const TypeTreeIterator reset = TypeTreeFindByPath(tree.Root(), "m_ResetSeedOnPlay");
    ASSERT_FALSE(reset.IsNull());
    EXPECT_NE(0u, reset.GetNode().m_MetaFlag & 0x800000);
    EXPECT_NE(0u, reset.GetNode().m_MetaFlag & MetaAlignAfter);
    EXPECT_STREQ("PPtr<VisualEffectAsset>", TypeTreeFindByPath(tree.Root(), "m_Asset").Type());
}

// A property that was a float and is a vector in the new asset: the old entry stays where it was; the new
// kind's list takes the override.
TEST_F(VisualEffectSheetTest, AChangedTypeKeepsTheOldEntryInItsList)
{
    VisualEffectAsset& asset = PlayingAsset();
    VisualEffect& effect = Effect(nullptr);
    effect.GetPropertySheet().m_Float.m_Array.push_back(Entry("Rate", 40.0f, true));
    effect.RebuildFromAsset(&asset);
    ASSERT_TRUE(effect.GetExposedValues().IsOverridden(0));

    VisualEffectAsset& changed = PlayingAsset();
    changed.GetInfos().m_Expressions.m_Expressions[4].data[3] = kVFXValueFloat3;
    changed.GetInfos().m_Expressions.Refresh();
    effect.GetPropertySheet().m_Vector3f.m_Array.push_back(Entry("Rate", Vector3f(1, 2, 3), true));
    effect.GetValueContainer().SetFloat(34, 42.0f);
    effect.RebuildFromAsset(&changed);
    EXPECT_EQ(1.0f, Word(effect, 34));
    effect.GetValueContainer().SetFloat(35, 8.0f);
    WriteObject(effect);
    const VFXPropertySheetExposed& sheet = effect.GetPropertySheet();
    ASSERT_EQ(1u, sheet.m_Float.m_Array.size());
    EXPECT_EQ(42.0f, sheet.m_Float.m_Array[0].m_Value) << "written back by the rebuild, under the old type";
    ASSERT_EQ(1u, sheet.m_Vector3f.m_Array.size());
    EXPECT_EQ(Vector3f(1, 8, 3), sheet.m_Vector3f.m_Array[0].m_Value);
}
} // namespace visualeffectsheettests
} // namespace
