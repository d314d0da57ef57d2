// The splat property table: layer counts read from the "SplatCount" tag, the fixed values and warnings of
// bad tags (with the upper bound), per-layer and per-control-map names, and a table that only grows. The
// table is process-wide, so each case checks what it adds, not the table's absolute length.

#include "Modules/Terrain/Public/SplatMaterials.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywordMap.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Adds nothing of its own. The tests only need the engine set up for property names, tags and
// keywords.
class SplatMaterialsTest : public EngineTest
{
};

// Turns a name into the ID that the table stores, so the checks compare IDs and never need to know
// their values.
int32_t Property(const std::string& name) { return FastPropertyName(name.c_str()).index; }

// Checks the first layers of the table by name. The table may be longer than asked for, since an
// earlier test in the same process can have grown it.
void ExpectLayerNames(const SplatMaterialProperties& table, uint32_t layers)
{
    // Stops here if the table is too short, because the loops below index it without further
    // checks.
    ASSERT_GE(table.splats.size(), layers);
    for (uint32_t i = 0; i < layers; ++i)
    {
        const std::string n = std::to_string(i);
        EXPECT_EQ(Property("_Splat" + n), table.splats[i]);
        EXPECT_EQ(Property("_Normal" + n), table.normals[i]);
        EXPECT_EQ(Property("_Mask" + n), table.masks[i]);
        EXPECT_EQ(Property("_Specular" + n), table.speculars[i]);
        EXPECT_EQ(Property("_Metallic" + n), table.metallics[i]);
        EXPECT_EQ(Property("_Smoothness" + n), table.smoothnesses[i]);
        EXPECT_EQ(Property("_NormalScale" + n), table.normalScales[i]);
        EXPECT_EQ(Property("_DiffuseRemapOffset" + n), table.diffuseRemapOffsets[i]);
        EXPECT_EQ(Property("_DiffuseRemapScale" + n), table.diffuseRemapScales[i]);
        EXPECT_EQ(Property("_MaskMapRemapOffset" + n), table.maskMapRemapOffsets[i]);
        EXPECT_EQ(Property("_MaskMapRemapScale" + n), table.maskMapRemapScales[i]);
    }
    // These control maps are numbered from zero, one for every four layers. The plain name without
    // a number is a separate, fixed ID.
    for (uint32_t j = 0; j < layers / 4; ++j)
        EXPECT_EQ(Property("_Control" + std::to_string(j)), table.controls[j]);
    // The invariant: eleven equal per-layer arrays, a control map and a keyword per four layers.
    for (const dynamic_array<int32_t>* ids : {&table.normals, &table.maskMapRemapScales, &table.speculars})
        EXPECT_EQ(table.splats.size(), ids->size());
    EXPECT_EQ(table.splats.size() / 4, table.controls.size());
    EXPECT_EQ(table.splats.size() / 4, table.layerCountKeywords.size());
}

TEST_F(SplatMaterialsTest, TheTableHoldsTheFixedIds)
{
    const SplatMaterialProperties* table = GetSplatMaterialProperties();
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(Property("_Control"), table->control);
    EXPECT_EQ(Property("_DstBlend"), table->dstBlend);
    EXPECT_EQ(GetShaderGlobalKeywordMap()->Find("_NORMALMAP"), table->normalMapKeyword);
    EXPECT_EQ(GetShaderGlobalKeywordMap()->Find("_MASKMAP"), table->maskMapKeyword);
    // Checks the first and the last tag that this test knows, so a shift in the order of the tags
    // shows up.
    EXPECT_EQ(GetShaderTagID("SplatCount").id, table->tags[0]);
    EXPECT_EQ(GetShaderTagID("Size").id, table->tags[3]);
}

TEST_F(SplatMaterialsTest, TagValuesGiveLayerCounts)
{
    struct Case
    {
        const char* tag; // null: the shader has no tag
        uint32_t layers;
        bool warns;
    };
    // Leading spaces and a plus sign are accepted. A count that is not a multiple of four is
    // rounded up, as 6 to 8, and "13x" is read as 13 and becomes 16. Zero, negative values and
    // plain text give 4. Anything above 256 gives 256, and only 256 itself passes without a
    // warning.
    const Case cases[] = {{nullptr, 4, false}, {"8", 8, false}, {" +12", 12, false}, {"6", 8, true},
                          {"0", 4, true},      {"abc", 4, true}, {"-4", 4, true},    {"13x", 16, true},
                          {"256", 256, false}, {"260", 256, true}, {"99999999999999", 256, true}};
    for (const Case& c : cases)
    {
        LogCapture log;
        // ID 0 stands for a shader without the tag. That is a normal case, which gives four layers
        // and no warning.
        const int32_t id = c.tag ? GetShaderTagID(c.tag).id : 0;
        EXPECT_EQ(c.layers, EnsureSplatLayerProperties(id, "Terrain/Test")) << (c.tag ? c.tag : "no tag");
        const std::string warning = std::string("Invalid SplatCount value '") + (c.tag ? c.tag : "") +
                                    "' in shader 'Terrain/Test': Use '" + std::to_string(c.layers) + "' instead.";
        EXPECT_EQ(c.warns ? 1 : 0, log.Count(warning)) << (c.tag ? c.tag : "no tag");
        // Counts all log entries, so a second message with a different text would fail as well.
        EXPECT_EQ(c.warns ? 1u : 0u, log.Entries().size()) << (c.tag ? c.tag : "no tag");
        // Run after every case, so the names must still be right after each growth of the table.
        ExpectLayerNames(*GetSplatMaterialProperties(), c.layers);
    }
    const SplatMaterialProperties& table = *GetSplatMaterialProperties();
    // Keyword i belongs to 4 × (i + 1) layers, so index 1 is for 8 layers and index 63 for 256.
    // Four layers are the base case and have no keyword, hence -1.
    EXPECT_EQ(-1, table.layerCountKeywords[0]);
    EXPECT_EQ(GetShaderGlobalKeywordMap()->Find("_TERRAIN_8_LAYERS"), table.layerCountKeywords[1]);
    EXPECT_EQ(GetShaderGlobalKeywordMap()->Find("_TERRAIN_256_LAYERS"), table.layerCountKeywords[63]);
    // Nothing grows past the bound.
    EXPECT_EQ(size_t(kMaxSplatLayers), table.splats.size());
}

TEST_F(SplatMaterialsTest, TheTableOnlyGrows)
{
    // This reference is kept while the table grows, so the table object has to stay in place even
    // when its arrays are enlarged.
    const SplatMaterialProperties& table = *GetSplatMaterialProperties();
    EnsureSplatLayerProperties(GetShaderTagID("4").id, "Terrain/Test");
    // The length may be anything from 4 up to the bound, depending on which tests ran before in
    // this process.
    const size_t before = table.splats.size();
    EXPECT_EQ(12u, EnsureSplatLayerProperties(GetShaderTagID("12").id, "Terrain/Test"));
    const size_t grown = table.splats.size();
    // The table grows to 12 only if it was shorter. After a test that reached 256 it stays at 256.
    EXPECT_EQ(std::max<size_t>(before, 12), grown);
    // The return value is the layer count of the shader and not the table's length, so it is 8
    // although the table holds more.
    EXPECT_EQ(8u, EnsureSplatLayerProperties(GetShaderTagID("8").id, "Terrain/Test"));
    EXPECT_EQ(grown, table.splats.size());
    EXPECT_EQ(grown / 4, table.controls.size());
}
} // namespace
