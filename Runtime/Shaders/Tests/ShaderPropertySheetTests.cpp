/*
 * Exercises the property sheet, which keeps shader values of several types in one block of bytes.
 * Properties are grouped by type, so an index shifts when a property of an earlier type is added,
 * while the byte offset of a value stays put; many checks rest on that difference. Values are
 * written through setters that may convert, cap or reject them, then read back either through
 * getters or as raw bytes with ValueAt. Later tests cover the flat form, hashing, merging of
 * appended properties and copying between sheets.
 */
#include "Runtime/Graphics/Texture.h"
#include "Tests/Support/FixedTexture.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Tests/Support/ColorSpaceScope.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
class ShaderPropertySheetTest : public EngineTest
{
protected:
    ShaderPropertySheet& Sheet() { return *m_Sheet; }
    void TearDown() override
    {
        m_Sheet->Release();
        EngineTest::TearDown();
    }

    // Created together with the fixture object, before SetUp runs, and given back with Release in
    // TearDown while the engine is still up.
    ShaderPropertySheet* m_Sheet = ShaderPropertySheet::Create(kMemShader);
};

// The current size and ID differ from the ones passed to the base class, so a test can tell which
// set was used: SetTexture stores 1234 and 64 x 32, SetTextureByQuery stores 999 and 16 x 8.
class CubeTexture : public FixedTexture
{
public:
    CubeTexture() : FixedTexture(1234, 64, 32, kTexDimCube) {}
    int32_t GetCurrentWidth() const override { return 16; }
    int32_t GetCurrentHeight() const override { return 8; }
    TextureID GetCurrentTextureID() const override { return 999; }
    bool IsMultisampled() const override { return true; }
};

// Returns a pointer into the sheet's own storage, or null when the vector is missing, so it is
// read at once and not kept across additions.
const float* VectorOf(const ShaderPropertySheet& sheet, const char* name)
{
    const int32_t offset = sheet.FindPropertyOffset(GetPropertyID(name), kShaderPropVector);
    return offset < 0 ? nullptr : sheet.ValueAt<float>(uint32_t(offset));
}
} // namespace

// Runs once per colour space. In space 1 a gamma value of 0.5 is stored as about 0.214 and
// converted back by the getter; in space 0 it is stored unchanged. ValueAt shows the stored
// number, GetFloat and GetVector the converted one.
TEST_F(ShaderPropertySheetTest, GammaValuesAreStoredLinearAndReadBackInGamma)
{
    for (int32_t space : {0, 1})
    {
        ColorSpaceScope scope(space);
        SCOPED_TRACE(space);
        ShaderPropertySheet& sheet = Sheet();
        sheet.Clear(false);
        const int32_t f = sheet.SetFloat(GetPropertyID("_Gloss"), 0.5f, kShaderPropFlagGamma);
        const float stored = *sheet.ValueAt<float>(sheet.GetValueOffset(f));
        EXPECT_NEAR(space == 1 ? 0.214f : 0.5f, stored, 0.001f);
        EXPECT_NEAR(0.5f, sheet.GetFloat(f), 1e-5f);
        // The gamma bit stays once given, so a later plain set still converts.
        sheet.SetFloat(GetPropertyID("_Gloss"), 0.5f);
        EXPECT_NEAR(stored, *sheet.ValueAt<float>(sheet.GetValueOffset(f)), 1e-6f);

        const float color[4] = {0.5f, 1.0f, 0.0f, 0.5f};
        const int32_t v = sheet.SetVector(GetPropertyID("_Color"), color, kShaderPropFlagGamma);
        const float* raw = sheet.ValueAt<float>(sheet.GetValueOffset(v));
        EXPECT_NEAR(space == 1 ? 0.214f : 0.5f, raw[0], 0.001f);
        EXPECT_EQ(0.5f, raw[3]); // alpha is never converted
        // Component 3 is written as given, a colour component converted.
        sheet.SetVectorComponent(GetPropertyID("_Color"), 3, color, kShaderPropFlagGamma, 0.25f);
        sheet.SetVectorComponent(GetPropertyID("_Color"), 1, color, kShaderPropFlagGamma, 0.5f);
        float back[4];
        sheet.GetVector(v, back);
        // Component 0 was not written again, so it must come through both single-component writes
        // unchanged.
        EXPECT_NEAR(0.5f, back[0], 1e-5f);
        EXPECT_NEAR(0.5f, back[1], 1e-5f);
        EXPECT_EQ(0.25f, back[3]);
    }
}

TEST_F(ShaderPropertySheetTest, ArraysAreCappedWithTheirMessages)
{
    ShaderPropertySheet& sheet = Sheet();
    // Each element holds its own index, so a value read back shows which element it came from.
    // After the cap to 1023 elements the last one is 1022.
    std::vector<float> source(2000);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = float(i);
    const int32_t big = GetPropertyID("_Big");
    {
        LogCapture log;
        const int32_t index = sheet.SetArrayProperty(big, kShaderPropFloat, source.data(), 2000);
        EXPECT_EQ(1, log.Count("Property (_Big) exceeds maximum allowed array size (2000). Cap to (1023)."));
        EXPECT_EQ(1023, sheet.GetArraySize(index));
        EXPECT_EQ(1022.0f, sheet.ValueAt<float>(sheet.GetValueOffset(index))[1022]);
        ASSERT_EQ(1u, log.Entries().size());
        EXPECT_NE(0u, log.Entries()[0].mode & uint32_t(kLogModeScriptingWarning));
        EXPECT_EQ("Runtime/Shaders/ShaderPropertySheet.cpp", log.Entries()[0].file);
    }
    {
        // A shorter write keeps the elements beyond it.
        LogCapture log;
        const std::vector<float> zeros(10, -1.0f);
        // Elements 0 to 9 become -1 while element 10 keeps its earlier value, 10.
        const int32_t index = sheet.SetArrayProperty(big, kShaderPropFloat, zeros.data(), 10);
        EXPECT_EQ(0u, log.Entries().size());
        EXPECT_EQ(-1.0f, sheet.ValueAt<float>(sheet.GetValueOffset(index))[9]);
        EXPECT_EQ(10.0f, sheet.ValueAt<float>(sheet.GetValueOffset(index))[10]);
    }
    {
        const int32_t small = GetPropertyID("_Small");
        const float vectors[20 * 4] = {};
        sheet.SetArrayProperty(small, kShaderPropVector, vectors, 10);
        // The first write fixes the array at 10 vectors. The second asks for 20, is cut to 10 and
        // must not grow the storage.
        const size_t valueBytes = sheet.GetValueByteCount();
        LogCapture log;
        const int32_t index = sheet.SetArrayProperty(small, kShaderPropVector, vectors, 20);
        EXPECT_EQ(1, log.Count("Property (_Small) exceeds previous array size (20 vs 10). Cap to previous size."));
        EXPECT_EQ(10, sheet.GetArraySize(index));
        EXPECT_EQ(valueBytes, sheet.GetValueByteCount()); // nothing written past the array
    }
    // An empty array adds no property and gives -1.
    EXPECT_EQ(-1, sheet.SetArrayProperty(GetPropertyID("_None"), kShaderPropFloat, source.data(), 0));
}

TEST_F(ShaderPropertySheetTest, TexturePropertiesCreateTheirCompanionsAndKeepOffsets)
{
    ShaderPropertySheet& sheet = Sheet();
    const float v[4] = {1, 2, 3, 4};
    sheet.SetVector(GetPropertyID("_Tint"), v);
    TexturePropertyKey key(GetPropertyID("_MainTex"));
    // Adding the texture also adds three vectors named after it, with the suffixes _ST, _TexelSize
    // and _HDR. They are marked with the companion bit, which a vector set directly, such as
    // _Tint, does not have.
    const int32_t offset = sheet.GetOrAddTextureProperty(key);

    const struct
    {
        const char* name;
        float value[4];
    } companions[] = {
        {"_MainTex_ST", {1, 1, 0, 0}}, {"_MainTex_TexelSize", {1, 1, 1, 1}}, {"_MainTex_HDR", {1, 1, 0, 0}}};
    for (const auto& c : companions)
    {
        SCOPED_TRACE(c.name);
        const int32_t index = sheet.FindPropertyIndex(GetPropertyID(c.name), kShaderPropVector);
        ASSERT_GE(index, 0);
        EXPECT_NE(0u, sheet.GetDescriptor(index) & kShaderPropCompanionBit);
        EXPECT_EQ(0, std::memcmp(c.value, VectorOf(sheet, c.name), 16));
    }
    EXPECT_EQ(0u, sheet.GetDescriptor(sheet.FindPropertyIndex(GetPropertyID("_Tint"), 1)) & kShaderPropCompanionBit);

    // A float added afterwards moves every later index but no offset; the cached companion indices stay
    // right because they count from the vector range.
    sheet.SetFloat(GetPropertyID("_Cutoff"), 0.5f);
    EXPECT_EQ(offset, sheet.FindPropertyOffset(key.name, kShaderPropTexture));
    CubeTexture cube;
    {
        LogCapture log;
        sheet.SetTexture(key, &cube); // declared "any": no message
        EXPECT_EQ(0u, log.Entries().size());
    }
    // One reference serves for the checks below, because the later calls change existing values
    // and add no property that could move the storage.
    const ShaderTextureProperty& record = *sheet.ValueAt<ShaderTextureProperty>(uint32_t(offset));
    EXPECT_EQ(1234u, record.textureID);
    EXPECT_EQ(kTexDimCube, record.dimension);
    EXPECT_EQ(1, record.multisampled);
    // The texel size holds 1 / width, 1 / height, width and height.
    const float texel[4] = {1.0f / 64, 1.0f / 32, 64, 32};
    EXPECT_EQ(0, std::memcmp(texel, VectorOf(sheet, "_MainTex_TexelSize"), 16));
    sheet.SetTextureByQuery(key, &cube);
    EXPECT_EQ(999u, record.textureID);
    EXPECT_EQ(16.0f, VectorOf(sheet, "_MainTex_TexelSize")[2]);

    // Scale and offset within rounding of the identity are stored exactly.
    sheet.SetTextureScaleOffset(offset, key, 1.0000005f, 1.0f, 0.0f, 0.0f);
    const float identity[4] = {1, 1, 0, 0};
    EXPECT_EQ(0, std::memcmp(identity, VectorOf(sheet, "_MainTex_ST"), 16));
    // Rounding applies to the four values as a whole: with a y scale of 2 this is no identity, so
    // 1.0000005 is stored as given.
    sheet.SetTextureScaleOffset(offset, key, 1.0000005f, 2.0f, 0.0f, 0.0f);
    EXPECT_EQ(1.0000005f, VectorOf(sheet, "_MainTex_ST")[0]);

    // Clears the ID in the record that holds 999, the one SetTextureByQuery stored.
    sheet.ResetTextureID(999);
    EXPECT_EQ(0u, record.textureID);
}

TEST_F(ShaderPropertySheetTest, TextureAssignmentReportsDimensionMismatchAndStores)
{
    ShaderPropertySheet& sheet = Sheet();
    TexturePropertyKey key(GetPropertyID("_Declared2D"));
    const SerializedTextureProperty declared("white", kTexDim2D);
    const int32_t offset = sheet.AddTextureProperty(key, &declared);
    CubeTexture cube;
    LogCapture log;
    // The mismatch is only reported: the cube texture is stored all the same, and the declared
    // default name is kept.
    sheet.SetTextureFromObject(offset, key, &cube, true, 0);
    EXPECT_EQ(1, log.Count("Error assigning CUBE texture to 2D texture property '_Declared2D': Dimensions must match"));
    const ShaderTextureProperty& record = *sheet.ValueAt<ShaderTextureProperty>(uint32_t(offset));
    EXPECT_EQ(1234u, record.textureID);
    EXPECT_EQ(GetPropertyID("white"), record.defaultName);
    // Unbinding (id 0, dimension 0) is never a mismatch.
    sheet.SetTexture(key, nullptr);
    // The count is still the one from the first assignment, so unbinding logged nothing. Count
    // also accepts part of a message.
    EXPECT_EQ(1, log.Count("Dimensions must match"));
    EXPECT_EQ(0u, record.textureID);
}

TEST_F(ShaderPropertySheetTest, FlatFormReadsBackTheSame)
{
    ShaderPropertySheet& sheet = Sheet();
    EXPECT_EQ(36u, sheet.GetFlatSize());
    const float v[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    sheet.SetVector(GetPropertyID("_Color"), v);
    sheet.SetFloat(GetPropertyID("_Cutoff"), 0.75f);
    sheet.SetMatrix(GetPropertyID("_Mat"), Matrix4x4f::identity);
    TexturePropertyKey key(GetPropertyID("_MainTex"));
    sheet.SetTextureWithID(key.name, 55, kTexDim2D, 0);
    sheet.SetBuffer(GetPropertyID("_Buf"), 9);
    // Computed before the flat form is written, because the hash is stored in it: the view returns
    // it from GetHash before computing anything itself.
    const uint32_t hash = sheet.ComputeHash();
    EXPECT_NE(0u, hash);

    std::vector<uint8_t> flat(sheet.GetFlatSize());
    sheet.WriteFlat(flat.data());
    ShaderPropertySheet* view = ShaderPropertySheet::Create(kMemShader);
    // The view reads from these bytes in place, so flat has to outlive it; the view is released
    // before the test ends.
    view->ReadFlatInPlace(flat.data(), flat.size());
    EXPECT_EQ(hash, view->GetHash());
    EXPECT_EQ(sheet.GetLayoutHash(), view->GetLayoutHash());
    EXPECT_EQ(hash, view->ComputeHash());
    EXPECT_EQ(sheet.GetPropertyCount(), view->GetPropertyCount());
    const int32_t cutoff = view->FindPropertyIndex(GetPropertyID("_Cutoff"), kShaderPropFloat);
    ASSERT_GE(cutoff, 0);
    EXPECT_EQ(0.75f, view->GetFloat(cutoff));
    EXPECT_EQ(55u, view->ValueAt<ShaderTextureProperty>(uint32_t(view->FindPropertyOffset(key.name, 3)))->textureID);
    EXPECT_EQ(sheet.FindPropertyOffset(GetPropertyID("_Buf"), kShaderPropBuffer),
              view->FindPropertyOffset(GetPropertyID("_Buf"), kShaderPropBuffer));

    // A copy under another label hashes the same; order of addition within a type matters.
    ShaderPropertySheet* copy = ShaderPropertySheet::Create(kMemTempAlloc, sheet);
    EXPECT_EQ(hash, copy->ComputeHash());
    ShaderPropertySheet* reordered = ShaderPropertySheet::Create(kMemShader);
    reordered->SetFloat(GetPropertyID("_Other"), 0.0f);
    reordered->SetFloat(GetPropertyID("_Cutoff"), 0.75f);
    // Both sheets now get the same two floats in opposite order. The changes leave the copy's
    // stored hash at 0 until ComputeHash runs again.
    copy->Clear(true);
    copy->SetFloat(GetPropertyID("_Cutoff"), 0.75f);
    copy->SetFloat(GetPropertyID("_Other"), 0.0f);
    EXPECT_EQ(0u, copy->GetHash());
    EXPECT_NE(copy->ComputeHash(), reordered->ComputeHash());
    for (ShaderPropertySheet* s : {view, copy, reordered})
        s->Release();
}

TEST_F(ShaderPropertySheetTest, ConstantBufferBindingsFollowTheCapabilities)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCaps saved = caps;
    // Each row fails one condition further on: no constant buffers at all, then an alignment of 0
    // that rules out a non-zero offset, then offset 16, which is no multiple of 256. The last row
    // passes, as 512 is 2 * 256.
    const struct
    {
        int32_t maxSize;
        int32_t alignment;
        uint32_t offset;
        const char* message;
    } cases[] = {
        {0, 256, 0, "does not support constant buffers"},
        {1024, 0, 16, "does not support binding constant buffers with non-zero offset"},
        {1024, 256, 16, "must be a multiple of SystemInfo.minConstantBufferOffsetAlignment"},
        {1024, 256, 512, nullptr},
    };
    for (const auto& c : cases)
    {
        caps.maxConstantBufferSize = c.maxSize;
        caps.minConstantBufferOffsetAlignment = c.alignment;
        LogCapture log;
        const int32_t index = Sheet().SetConstantBuffer(GetPropertyID("_CB"), 3, c.offset, 64);
        if (c.message != nullptr)
        {
            EXPECT_EQ(-1, index);
            EXPECT_EQ(1, log.Count(c.message));
        }
        else
        {
            ASSERT_GE(index, 0);
            const uint32_t* words = Sheet().ValueAt<uint32_t>(Sheet().GetValueOffset(index));
            // The second word of the stored value is the offset.
            EXPECT_EQ(512u, words[1]);
        }
    }
    // caps refers to the global capabilities, so the changed values would otherwise reach later
    // tests.
    caps = saved;
}

TEST_F(ShaderPropertySheetTest, AppendedPropertiesMergeAtTheEndOfTheirRanges)
{
    DynamicPropertySheet* sheet = ShaderPropertySheet::Create<DynamicPropertySheet>(kMemShader);
    const float v[4] = {1, 2, 3, 4};
    sheet->SetFloat(GetPropertyID("_A"), 1.0f);
    sheet->SetVector(GetPropertyID("_B"), v);
    sheet->SetMatrix(GetPropertyID("_C"), Matrix4x4f::identity);
    sheet->SetBuffer(GetPropertyID("_D"), 4);
    EXPECT_FALSE(sheet->HasAppendedProperties());
    EXPECT_EQ(-1, sheet->FindAppendedProperty(GetPropertyID("_E"), kShaderPropVector));
    // Appended properties wait in a list of their own, in the order of the calls, until they are
    // merged. Here _E is 0, _F is 1 and _G is 2, and a lookup must match the type as well as the
    // name.
    sheet->AppendProperty(GetPropertyID("_E"), kShaderPropVector);
    sheet->AppendProperty(GetPropertyID("_F"), kShaderPropFloat);
    sheet->AppendProperty(GetPropertyID("_G"), kShaderPropVector);
    EXPECT_TRUE(sheet->HasAppendedProperties());
    EXPECT_EQ(2, sheet->FindAppendedProperty(GetPropertyID("_G"), kShaderPropVector));
    EXPECT_EQ(-1, sheet->FindAppendedProperty(GetPropertyID("_G"), kShaderPropFloat));
    const int32_t bufferOffset = sheet->FindPropertyOffset(GetPropertyID("_D"), kShaderPropBuffer);

    sheet->MergeAppendedProperties();
    EXPECT_FALSE(sheet->HasAppendedProperties());
    // Within each type the merged properties follow the existing ones: _F comes after _A, and _E
    // and _G after _B.
    const char* order[] = {"_A", "_F", "_B", "_E", "_G", "_C", "_D"};
    ASSERT_EQ(7, sheet->GetPropertyCount());
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(GetPropertyID(order[i]), sheet->GetName(i)) << i;
    // Entry t is where type t begins and entry t + 1 where it ends: floats are 0 to 1, vectors 2
    // to 4, the matrix 5 and the buffer 6. Equal neighbours are types without properties, and the
    // last entry is the total.
    const int32_t expectedRanges[] = {0, 2, 5, 6, 6, 6, 7};
    for (int t = 0; t <= kShaderPropTypeCount; ++t)
        EXPECT_EQ(expectedRanges[t], sheet->GetTypeBegin(t)) << t;
    // The buffer's index moved from 3 to 6, but its value stayed where it was.
    EXPECT_EQ(bufferOffset, sheet->FindPropertyOffset(GetPropertyID("_D"), kShaderPropBuffer));
    sheet->Release();
}

TEST_F(ShaderPropertySheetTest, CopiesTexturesWithTheirCompanionsAndClearsKeepingStorage)
{
    ShaderPropertySheet& source = Sheet();
    TexturePropertyKey key(GetPropertyID("_BumpMap"));
    source.SetTextureWithID(key.name, 42, kTexDim2D, 3);
    const float scale[2] = {2, 3}, offset[2] = {0.5f, 0};
    source.SetTextureScaleOffsetByName(key, scale, offset);
    // Changes only the y offset, so the scale and offset become 2, 3, 0.5 and 0.25.
    source.SetTextureScaleOffsetComponent(key, 3, 0.25f);

    ShaderPropertySheet* copy = ShaderPropertySheet::Create(kMemShader);
    // A vector already in the target makes the companions land at other places than in the source.
    const float before[4] = {9, 9, 9, 9};
    copy->SetVector(GetPropertyID("_Other"), before);
    TexturePropertyKey copyKey(key.name);
    copy->CopyTexturePropertyFrom(copyKey, source);
    const ShaderTextureProperty& record =
        *copy->ValueAt<ShaderTextureProperty>(uint32_t(copy->FindPropertyOffset(key.name, kShaderPropTexture)));
    EXPECT_EQ(42u, record.textureID);
    EXPECT_EQ(3, record.auxiliary);
    // The cached companion position is reset to -1, since a position taken from the source sheet
    // would point at the wrong vector here.
    EXPECT_EQ(-1, record.companions[kTextureCompanionST]);
    const float st[4] = {2, 3, 0.5f, 0.25f};
    EXPECT_EQ(0, std::memcmp(st, VectorOf(*copy, "_BumpMap_ST"), 16));
    const int32_t stIndex = copy->FindPropertyIndex(GetPropertyID("_BumpMap_ST"), kShaderPropVector);
    EXPECT_NE(0u, copy->GetDescriptor(stIndex) & kShaderPropCompanionBit);
    // A later write resolves the companion by name instead of adding a second one.
    copy->SetTextureScaleOffsetComponent(copyKey, 0, 4.0f);
    EXPECT_EQ(4.0f, VectorOf(*copy, "_BumpMap_ST")[0]);
    EXPECT_EQ(stIndex, copy->FindPropertyIndex(GetPropertyID("_BumpMap_ST"), kShaderPropVector));

    const dynamic_array<Matrix4x4f> none = copy->GetMatrixArray(GetPropertyID("_Missing"));
    EXPECT_TRUE(none.empty());
    const uint8_t* storage = copy->GetValueBytes();
    // Gives the sheet a stored hash, so that the 0 read at the end shows the later changes dropped
    // it.
    copy->ComputeHash();
    copy->Clear(true);
    EXPECT_EQ(0, copy->GetPropertyCount());
    copy->SetFloat(GetPropertyID("_Again"), 1.0f);
    // The same address shows that Clear(true) kept the memory and the new float was written into
    // it.
    EXPECT_EQ(storage, copy->GetValueBytes());
    EXPECT_EQ(0u, copy->GetHash());
    copy->Release();
}

TEST_F(ShaderPropertySheetTest, ADefaultScaleOffsetTextureResetsAnEarlierTiling)
{
    ShaderPropertySheet& sheet = Sheet();
    const int32_t name = GetPropertyID("_DetailTex");
    TexturePropertyKey key(name);
    const float scale[2] = {3, 4};
    const float offset[2] = {0.5f, 0.25f};
    CubeTexture cube;
    sheet.SetTextureAndScaleOffset(key, &cube, scale, offset);
    // Takes the plain name, without a key. The tiling of 3, 4, 0.5, 0.25 set above must give way
    // to the identity, although the texture is the same one.
    SetTextureWithDefaultScaleOffset(sheet, name, &cube);
    const float identity[4] = {1, 1, 0, 0};
    EXPECT_EQ(0, std::memcmp(identity, VectorOf(sheet, "_DetailTex_ST"), 16));
    const float texel[4] = {1.0f / 64, 1.0f / 32, 64, 32};
    EXPECT_EQ(0, std::memcmp(texel, VectorOf(sheet, "_DetailTex_TexelSize"), 16));
    EXPECT_EQ(
        1234u,
        sheet.ValueAt<ShaderTextureProperty>(uint32_t(sheet.FindPropertyOffset(name, kShaderPropTexture)))->textureID);
}
