// The splat database at run time: older layer records turned into layer assets, alphamaps made for every four
// layers (the first all on layer 0, the rest empty, all of one pass sharing a name), refused alphamap
// resolutions, and layers written into a splat material with their tiling (the textures they bind are
// read back on Mesa, TerrainRendererGLESTests).

#include "Modules/Terrain/Public/SplatMaterials.h"
#include "Modules/Terrain/Public/TerrainData.h"
#include "Modules/Terrain/Public/TerrainLayer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Objects that a test makes, or that the database makes for it, are passed to Own, and TearDown
// destroys them before the engine goes down.
class SplatDatabaseTest : public EngineTest
{
protected:
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DestroyObjectHighLevel(object);
        EngineTest::TearDown();
    }
    // Returns the pointer it was given, so a creation call can be wrapped in place.
    template <class T> T* Own(T* object)
    {
        m_Objects.push_back(object);
        return object;
    }
    TerrainData& NewData(int layers)
    {
        TerrainData& data = *Own(TerrainData::CreateFromCode());
        for (int i = 0; i < layers; ++i)
        {
            TerrainLayer* layer = Own(CreateObjectFromCode<TerrainLayer>());
            // The width of the tile is the layer index plus one, so each layer can be told apart
            // by its tiling. Layer 4 gets (5, 4).
            layer->m_TileSize = Vector2f(float(i + 1), 4.0f);
            data.GetSplatDatabase().GetTerrainLayers().push_back(layer);
        }
        return data;
    }
    // The texel (0, 0) of a texture as RGBA bytes.
    static ColorRGBA32 FirstTexel(Texture2D& texture)
    {
        // The buffer has to hold the whole top level, although only its first texel is used.
        std::vector<ColorRGBA32> texels(size_t(texture.GetDataWidth()) * texture.GetDataHeight());
        EXPECT_TRUE(texture.GetPixels32(0, texels.data(), int64_t(texels.size())));
        return texels[0];
    }
    std::vector<Object*> m_Objects;
};

TEST_F(SplatDatabaseTest, FiveLayersGetTwoAlphamapsOfOnePass)
{
    TerrainData& data = NewData(5);
    SplatDatabase& splats = data.GetSplatDatabase();
    // The resolution has to be set before the textures are made, because they take their size from
    // it.
    splats.SetAlphamapResolution(16);
    splats.EnsureAlphamapTextures();
    // Each alphamap carries four layers, one per channel, so five layers need a second map.
    ASSERT_EQ(2u, splats.GetAlphaTextures().size());
    for (const PPtr<Texture2D>& alphamap : splats.GetAlphaTextures())
    {
        Texture2D* texture = alphamap;
        ASSERT_NE(nullptr, texture);
        // EnsureAlphamapTextures created these textures, so the fixture has to take them over for
        // destruction.
        Own(texture);
        EXPECT_STREQ("SplatAlpha 2", texture->GetName());
        EXPECT_EQ(16, texture->GetDataWidth());
    }
    // Layer 0 is the red channel of the first map, and full red gives it the whole weight. The
    // second map must be empty, or layers 4 to 7 would add weight on top.
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 0), FirstTexel(*splats.GetAlphaTextures()[0]));
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 0), FirstTexel(*splats.GetAlphaTextures()[1]));
    EXPECT_EQ(splats.GetAlphaTextures()[1], PPtr<Texture2D>(splats.GetAlphamapTexture(1)));

    // Existing alphamaps stay; the list never shrinks.
    const InstanceID first = splats.GetAlphaTextures()[0].GetInstanceID();
    // The list only gets shorter here, so no uninitialized entry appears.
    splats.GetTerrainLayers().resize_uninitialized(1);
    splats.EnsureAlphamapTextures();
    // One layer would need just one map, yet both remain. The equal instance ID shows that the
    // first map was kept and not made anew.
    EXPECT_EQ(2u, splats.GetAlphaTextures().size());
    EXPECT_EQ(first, splats.GetAlphaTextures()[0].GetInstanceID());
}

TEST_F(SplatDatabaseTest, AHostileAlphamapResolutionMakesNoTexture)
{
    TerrainData& data = NewData(1);
    data.SetName("Hostile");
    SplatDatabase& splats = data.GetSplatDatabase();
    // Covers zero, a negative size, a size just above 4096 and one whose square would be 2 to the
    // power of 60 texels.
    for (int resolution : {0, -5, 4097, 1 << 30})
    {
        splats.SetAlphamapResolution(resolution);
        // A new capture for each value, so the count of 1 belongs to this resolution alone.
        LogCapture log;
        splats.EnsureAlphamapTextures();
        EXPECT_EQ(1, log.Count(("Terrain data 'Hostile' has an invalid alphamap resolution " +
                                std::to_string(resolution) + "; no alphamap is made.")
                                   .c_str()));
        // The list still gets its entry, but the entry is null. Code that walks the alphamaps must
        // expect that.
        EXPECT_EQ(nullptr, static_cast<Texture2D*>(splats.GetAlphaTextures()[0]));
    }
}

TEST_F(SplatDatabaseTest, OlderLayerRecordsBecomeLayerAssets)
{
    TerrainData& data = NewData(0);
    SplatDatabase& splats = data.GetSplatDatabase();
    Texture2D* diffuse = Own(CreateObjectFromCode<Texture2D>());
    SplatPrototype record;
    record.texture = diffuse;
    record.tileSize = Vector2f(3.0f, 5.0f);
    record.specularMetallic = Vector4f(0.25f, 0.5f, 0.75f, 0.6f);
    record.smoothness = 0.4f;
    // The accessor is read-only, so the test casts the const away to put in a record as if it had
    // been loaded.
    const_cast<dynamic_array<SplatPrototype>&>(splats.GetStoredSplatPrototypes()).push_back(record);
    splats.ConvertLegacySplats();
    // The records are emptied by the conversion, so the same layers are not there to be converted
    // again.
    EXPECT_TRUE(splats.GetStoredSplatPrototypes().empty());
    ASSERT_EQ(1u, splats.GetTerrainLayers().size());
    TerrainLayer* layer = Own(static_cast<TerrainLayer*>(splats.GetTerrainLayers()[0]));
    ASSERT_NE(nullptr, layer);
    EXPECT_EQ(PPtr<Texture2D>(diffuse), layer->m_DiffuseTexture);
    EXPECT_EQ(Vector2f(3.0f, 5.0f), layer->m_TileSize);
    // The packed vector is split: x, y and z become the specular colour with alpha 0, and w
    // becomes the metallic value of 0.6.
    EXPECT_EQ(ColorRGBAf(0.25f, 0.5f, 0.75f, 0.0f), layer->m_Specular);
    EXPECT_FLOAT_EQ(0.6f, layer->m_Metallic);
    EXPECT_FLOAT_EQ(0.4f, layer->m_Smoothness);
}

TEST_F(SplatDatabaseTest, LayersOfAPassGoIntoTheMaterialWithTheirTiling)
{
    TerrainData& data = NewData(6);
    // A side of 33 samples has 32 steps, so the size is 32 × 2 = 64 by 32 × 3 = 96.
    data.GetHeightmap().SetScale(Vector3f(2.0f, 10.0f, 3.0f)); // 33 x 33: 64 x 96 units
    SplatDatabase& splats = data.GetSplatDatabase();
    splats.SetAlphamapResolution(16);
    splats.EnsureAlphamapTextures();
    for (const PPtr<Texture2D>& alphamap : splats.GetAlphaTextures())
        Own(static_cast<Texture2D*>(alphamap));
    // The property IDs for layers must exist before the material is written. Tag value 8 makes the
    // table cover at least eight layers.
    ASSERT_EQ(8u, EnsureSplatLayerProperties(GetShaderTagID("8").id, "Test"));
    // The IDs are used by position within the pass: splats[0] stands for layer 4 and splats[3] for
    // the missing layer 7.
    const SplatMaterialProperties& ids = *GetSplatMaterialProperties();

    Material& material = *Own(Material::CreateMaterial(nullptr, 0));
    // The second pass of four: layers 4 and 5 exist, 6 and 7 take the defaults.
    splats.SetSplatMaterialProperties(material, 4, 4);
    // Layer 4 has tile size (5, 4): the terrain is 64 x 96 units.
    EXPECT_EQ(Vector4f(64.0f / 5.0f, 96.0f / 4.0f, 0.0f, 0.0f), material.GetTextureScaleAndOffset(ids.splats[0]));
    // Without a layer the tile size is 2, so the tiling is 64 / 2 = 32 by 96 / 2 = 48.
    EXPECT_EQ(Vector4f(32.0f, 48.0f, 0.0f, 0.0f), material.GetTextureScaleAndOffset(ids.splats[3]))
        << "a missing layer tiles by 2";
    EXPECT_FLOAT_EQ(1.0f, material.GetFloat(ids.normalScales[3]));
}
} // namespace
