// The stored form of terrain data and terrain layers: fast write and read, the tolerant read of older
// versions (layers as plain records, column-ordered heights, prototypes without a mesh switch, detail data
// without trees), the consistency check of loaded heightmaps including refused level counts and of detail
// patch counts, and the sample terrain written to a serialized file and loaded back.

#include "Modules/Terrain/Public/TerrainData.h"
#include "Modules/Terrain/Public/TerrainDataTransfer.h"
#include "Modules/Terrain/Public/TerrainLayer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LoadingEngineTest.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredLayout.h"
#include "Tools/DataWriters/SampleTerrain.h"
#include "Tools/DataWriters/ObjectFileWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Fixture for the tests that work on objects in memory. Objects made through New and NewData go
// into m_Objects, which owns them until tear-down, so a test must not destroy them itself. Objects
// made in other ways, such as the sample terrain or a prefab, stay the test's own to destroy.
class TerrainStoredFormTest : public EngineTest
{
protected:
    void TearDown() override
    {
        // Runs before the base tear-down, because destroying objects still needs the engine that
        // the base class shuts down.
        for (Object* object : m_Objects)
            DestroyObjectHighLevel(object);
        EngineTest::TearDown();
    }
    template <class T> T& New()
    {
        // The list takes ownership at once, so the object is released even when a later ASSERT
        // leaves the test early.
        m_Objects.push_back(CreateObjectFromCode<T>());
        return *static_cast<T*>(m_Objects.back());
    }
    TerrainData& NewData()
    {
        m_Objects.push_back(TerrainData::CreateFromCode());
        return *static_cast<TerrainData*>(m_Objects.back());
    }
    std::vector<Object*> m_Objects;
};

// Older stored layouts, each with switches for the fields and versions a test leaves out or changes.
struct StoredSplats
{
    static const char* GetTypeString() { return "SplatDatabase"; }
    int version = 2;
    // The two switches are independent, so one layout can carry both the layer references and the
    // plain records. A test can then show that the version, not the presence of a field, decides
    // which of them is read.
    bool withLayers = true, withSplats = false;
    dynamic_array<PPtr<TerrainLayer>> layers;
    dynamic_array<SplatPrototype> splats;
    dynamic_array<PPtr<Texture2D>> alpha;
    int32_t alphamapResolution = 512, baseMapResolution = 512;
    // Writes the fields under their stored names. The version goes first, and every array is
    // followed by an alignment, so the next field starts on an aligned position.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        if (withSplats)
        {
            transfer.Transfer(splats, "m_Splats");
            transfer.Align();
        }
        if (withLayers)
        {
            transfer.Transfer(layers, "m_TerrainLayers");
            transfer.Align();
        }
        transfer.Transfer(alpha, "m_AlphaTextures");
        transfer.Align();
        transfer.Transfer(alphamapResolution, "m_AlphamapResolution");
        transfer.Transfer(baseMapResolution, "m_BaseMapResolution");
    }
};

// The type tree describes one default element for the whole array, so the version is the layout's.
int s_StoredDetailPrototypeVersion = 2;

struct StoredDetailPrototype
{
    static const char* GetTypeString() { return "DetailPrototype"; }
    // Copied from the global when the element is constructed. The global must therefore be set
    // before any prototype is built and must keep that value until the load is over, since the
    // type tree is described from a default element.
    int version = s_StoredDetailPrototypeVersion;
    PPtr<GameObject> prototype;
    float minWidth = 3.0f;
    int32_t usePrototypeMesh = 1;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(prototype, "prototype");
        transfer.Transfer(minWidth, "minWidth");
        // Version 1 leaves the field out altogether, so whatever value the struct holds never
        // reaches the reader, which has to work the switch out by itself.
        if (version >= 2)
            transfer.Transfer(usePrototypeMesh, "usePrototypeMesh");
    }
};

struct StoredDetails
{
    static const char* GetTypeString() { return "DetailDatabase"; }
    int version = 3;
    bool withTrees = true;
    dynamic_array<DetailPatch> patches;
    dynamic_array<StoredDetailPrototype> prototypes;
    // Patches along one side, not their total: a count of 2 goes with 4 stored patches.
    int32_t patchCount = 0;
    dynamic_array<TreeInstance> trees;
    dynamic_array<TreePrototype> treePrototypes;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(patches, "m_Patches");
        transfer.Align();
        transfer.Transfer(prototypes, "m_DetailPrototypes");
        transfer.Align();
        transfer.Transfer(patchCount, "m_PatchCount");
        // Without trees both names are missing from the layout, which is different from storing
        // two empty arrays: missing fields leave the target's own trees in place.
        if (withTrees)
        {
            transfer.Transfer(trees, "m_TreeInstances");
            transfer.Align();
            transfer.Transfer(treePrototypes, "m_TreePrototypes");
            transfer.Align();
        }
    }
};

struct StoredHeightmap
{
    static const char* GetTypeString() { return "Heightmap"; }
    int version = 3;
    dynamic_array<int16_t> heights;
    dynamic_array<float> errors;
    dynamic_array<float> minMax;
    // The defaults fit each other: one level means 33 samples a side. Each further level doubles
    // the 32 steps, giving 65 for two levels and 129 for three.
    int32_t width = 33, height = 33, levels = 1;
    float thickness = 1.0f;
    Vector3f scale = Vector3f(1, 1, 1);
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(heights, "m_Heights");
        transfer.Align();
        transfer.Transfer(errors, "m_PrecomputedError");
        transfer.Align();
        transfer.Transfer(minMax, "m_MinMaxPatchHeights");
        transfer.Align();
        transfer.Transfer(width, "m_Width");
        transfer.Transfer(height, "m_Height");
        transfer.Transfer(thickness, "m_Thickness");
        transfer.Transfer(levels, "m_Levels");
        transfer.Transfer(scale, "m_Scale");
    }
};

struct StoredTerrainData
{
    core::string name = core::string("Stored");
    StoredSplats splats;
    StoredDetails details;
    StoredHeightmap heightmap;
    // The three databases are nested under their own names and versions, so a test can age one of
    // them while the others stay current.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(splats, "m_SplatDatabase", MetaHideInEditor);
        transfer.Transfer(details, "m_DetailDatabase", MetaHideInEditor);
        transfer.Transfer(heightmap, "m_Heightmap", MetaHideInEditor);
    }
};

// Reads as loading does: the fields, then the consistency check.
void Load(StoredTerrainData& stored, TerrainData& data)
{
    ReadFromStoredLayout(stored, data, "TerrainData");
    // Has to follow the read, because it judges the counts and array sizes that the read has just
    // filled in. Tests of refused or repaired data depend on this call.
    data.CheckConsistency();
}

TEST_F(TerrainStoredFormTest, ANewLayerHasItsDefaultsAndKeepsEveryFieldThroughTheFastPasses)
{
    TerrainLayer& fresh = New<TerrainLayer>();
    EXPECT_EQ(1953259897, fresh.GetType()->persistentTypeID);
    EXPECT_STREQ("Terrain", fresh.GetType()->module);
    EXPECT_EQ(Vector2f(2, 2), fresh.m_TileSize);
    EXPECT_EQ(Vector2f(0, 0), fresh.m_TileOffset);
    EXPECT_EQ(1.0f, fresh.m_NormalScale);
    EXPECT_EQ(Vector4f(1, 1, 1, 1), fresh.m_DiffuseRemapMax);
    EXPECT_EQ(Vector4f(1, 1, 1, 1), fresh.m_MaskMapRemapMax);
    EXPECT_EQ(Vector4f(0, 0, 0, 0), fresh.m_DiffuseRemapMin);
    EXPECT_EQ(Vector4f(0, 0, 0, 0), fresh.m_MaskMapRemapMin);
    EXPECT_EQ(0.0f, fresh.m_Metallic + fresh.m_Smoothness + fresh.m_Specular.r + fresh.m_Specular.a);
    EXPECT_TRUE(fresh.m_DiffuseTexture.IsNull() && fresh.m_NormalMapTexture.IsNull() && fresh.m_MaskMapTexture.IsNull());

    TerrainLayer& layer = New<TerrainLayer>();
    // The references name no object that this test creates. Only their instance IDs are written
    // and compared, so nothing has to be loaded behind them.
    layer.m_DiffuseTexture = PPtr<Texture2D>::FromInstanceID(1002);
    layer.m_NormalMapTexture = PPtr<Texture2D>::FromInstanceID(1004);
    layer.m_MaskMapTexture = PPtr<Texture2D>::FromInstanceID(1006);
    layer.m_TileSize = Vector2f(3.5f, -1e-30f);
    layer.m_TileOffset = Vector2f(0.1f, 0.2f);
    layer.m_Specular = ColorRGBAf(0.3f, 0.4f, 0.5f, 0.6f);
    layer.m_Metallic = 0.7f;
    layer.m_Smoothness = 0.8f;
    layer.m_NormalScale = 1.9f;
    layer.m_DiffuseRemapMin = Vector4f(-1, -2, -3, -4);
    layer.m_DiffuseRemapMax = Vector4f(5, 6, 7, 8);
    layer.m_MaskMapRemapMin = Vector4f(0.25f, 0.5f, 0.75f, 1);
    layer.m_MaskMapRemapMax = Vector4f(9, 10, 11, 12);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // The layer was never given a name, so the name is a bare four-byte count. With 36 bytes of
    // references and 27 floats the total is 4 + 36 + 108 = 148 bytes.
    WriteObjectToArray(layer, bytes);
    // Name, 3 references of 12 bytes, 2 + 2 + 4 + 3 + 4 * 4 floats.
    EXPECT_EQ(4u + 36u + 4u * 27u, bytes.size());
    TerrainLayer& copy = New<TerrainLayer>();
    MemoryCacheReader cache(bytes);
    // The read must use up exactly what the write produced. A field handled by only one of the two
    // passes would shift all that follows, so the test stops here when the sizes differ.
    ASSERT_EQ(bytes.size(), ReadObjectFast(copy, cache, 0, bytes.size()));
    // Written again, the copy gives the same bytes: every field bit for bit, the tiny tile size included.
    dynamic_array<uint8_t> again(kMemTempAlloc);
    WriteObjectToArray(copy, again);
    // Checked first because the memcmp below reads bytes.size() bytes from both arrays.
    ASSERT_EQ(bytes.size(), again.size());
    EXPECT_EQ(0, std::memcmp(bytes.data(), again.data(), bytes.size()));
    EXPECT_EQ(1006, copy.m_MaskMapTexture.GetInstanceID());
    EXPECT_EQ(-1e-30f, copy.m_TileSize.y);
    EXPECT_EQ(Vector4f(9, 10, 11, 12), copy.m_MaskMapRemapMax);
    EXPECT_EQ(0.6f, copy.m_Specular.a);
}

// A layer as stored before mask maps existed.
struct StoredLayerWithoutMask
{
    core::string name = core::string("Old");
    PPtr<Texture2D> diffuse = PPtr<Texture2D>::FromInstanceID(2002);
    PPtr<Texture2D> normal = PPtr<Texture2D>::FromInstanceID(2004);
    Vector2f tileSize = Vector2f(7, 8);
    Vector2f tileOffset = Vector2f(1, 2);
    ColorRGBAf specular = ColorRGBAf(0.5f, 0.5f, 0.5f, 1);
    float metallic = 0.25f;
    // Besides the mask map, the smoothness, the normal scale and the remap ranges are left out
    // too. Fields are matched by name, so the layer being read keeps its defaults for all of
    // these.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(diffuse, "m_DiffuseTexture");
        transfer.Transfer(normal, "m_NormalMapTexture");
        transfer.Transfer(tileSize, "m_TileSize");
        transfer.Transfer(tileOffset, "m_TileOffset");
        transfer.Transfer(specular, "m_Specular");
        transfer.Transfer(metallic, "m_Metallic");
    }
};

TEST_F(TerrainStoredFormTest, ALayerStoredWithoutAMaskMapReadsTheRest)
{
    StoredLayerWithoutMask stored;
    TerrainLayer& layer = New<TerrainLayer>();
    // The stored struct has no type string of its own, so the name of the outermost type is passed
    // in here.
    ReadFromStoredLayout(stored, layer, "TerrainLayer");
    EXPECT_STREQ("Old", layer.GetName());
    EXPECT_EQ(2002, layer.m_DiffuseTexture.GetInstanceID());
    EXPECT_EQ(2004, layer.m_NormalMapTexture.GetInstanceID());
    EXPECT_TRUE(layer.m_MaskMapTexture.IsNull());
    EXPECT_EQ(Vector2f(7, 8), layer.m_TileSize);
    EXPECT_EQ(Vector2f(1, 2), layer.m_TileOffset);
    EXPECT_EQ(0.5f, layer.m_Specular.g);
    EXPECT_EQ(0.25f, layer.m_Metallic);
    // Not in the stored layout: 1 is the value the new layer was created with, so the read did not
    // clear what it could not find.
    EXPECT_EQ(1.0f, layer.m_NormalScale);
}

TEST_F(TerrainStoredFormTest, TheFastPassesKeepEveryDatabase)
{
    sample_terrain::SampleTerrain sample = sample_terrain::MakeSampleTerrain();
    TerrainData& data = *sample.data;
    TreePrototype prototype;
    prototype.bendFactor = 0.25f;
    data.GetTreeDatabase().GetTreePrototypes().push_back(prototype);
    TreeInstance tree;
    tree.position = Vector3f(0.5f, 0.25f, 0.75f);
    tree.color = ColorRGBA32(1, 2, 3, 4);
    // A value other than the default, so that the 0 found in the copy proves the field is left out
    // of the stored form.
    tree.sortDistance = 99.0f;
    data.GetTreeDatabase().GetTreeInstances().push_back(tree);
    DetailPrototype detail;
    detail.renderMode = 1;
    data.GetDetailDatabase().GetDetailPrototypes().push_back(detail);
    DetailPatch patch;
    patch.layerIndices.push_back(3);
    data.GetDetailDatabase().GetPatches().push_back(patch);

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToArray(data, bytes);
    TerrainData& copy = NewData();
    MemoryCacheReader cache(bytes);
    ASSERT_EQ(bytes.size(), ReadObjectFast(copy, cache, 0, bytes.size()));
    EXPECT_STREQ("Sample Terrain", copy.GetName());
    ASSERT_EQ(2u, copy.GetSplatDatabase().GetTerrainLayers().size());
    EXPECT_EQ(sample.layers[1]->GetInstanceID(), copy.GetSplatDatabase().GetTerrainLayers()[1].GetInstanceID());
    EXPECT_EQ(sample.alphamap->GetInstanceID(), copy.GetSplatDatabase().GetAlphaTextures()[0].GetInstanceID());
    EXPECT_EQ(sample_terrain::kAlphamapResolution, copy.GetSplatDatabase().GetAlphamapResolution());
    ASSERT_EQ(1u, copy.GetTreeDatabase().GetTreeInstances().size());
    const TreeInstance& readTree = copy.GetTreeDatabase().GetTreeInstances()[0];
    EXPECT_EQ(Vector3f(0.5f, 0.25f, 0.75f), readTree.position);
    EXPECT_EQ(4, readTree.color.a);
    EXPECT_EQ(0.0f, readTree.sortDistance); // not stored
    EXPECT_EQ(0.25f, copy.GetTreeDatabase().GetTreePrototypes()[0].bendFactor);
    EXPECT_EQ(1, copy.GetDetailDatabase().GetDetailPrototypes()[0].renderMode);
    EXPECT_EQ(3, copy.GetDetailDatabase().GetPatches()[0].layerIndices[0]);
    const Heightmap& a = data.GetHeightmap();
    const Heightmap& b = copy.GetHeightmap();
    EXPECT_EQ(a.GetLevels(), b.GetLevels());
    EXPECT_EQ(a.GetScale(), b.GetScale());
    // The sizes are compared first, and the && keeps memcmp from running past the shorter array.
    // The factor 2 is the size of one 16-bit height.
    EXPECT_TRUE(a.GetHeights().size() == b.GetHeights().size() &&
                std::memcmp(a.GetHeights().data(), b.GetHeights().data(), a.GetHeights().size() * 2) == 0);
    EXPECT_TRUE(std::memcmp(a.GetPrecomputedErrors().data(), b.GetPrecomputedErrors().data(),
                            a.GetPrecomputedErrors().size() * 4) == 0);
    // The references data and a point into the sample, so it can go only after the last comparison
    // with the copy.
    sample_terrain::DestroySampleTerrain(sample);

    // An empty terrain data: each empty vector is its zero count.
    TerrainData& empty = NewData();
    dynamic_array<uint8_t> small(kMemTempAlloc);
    WriteObjectToArray(empty, small);
    // The 33 * 33 heights take 2178 bytes after their count, and 2 bytes of padding bring them
    // back to a multiple of four. Then come 5 errors and 10 range values, each array with its
    // count, four single values and the scale: 2280 bytes in all.
    const size_t heightmapBytes = 4 + 33 * 33 * 2 + 2 + 4 + 5 * 4 + 4 + 10 * 4 + 4 * 4 + 12;
    // Two empty arrays, the layers and the alphamaps, followed by the two resolutions.
    const size_t splatBytes = 4 + 4 + 4 + 4;
    const size_t detailBytes = 4 + 4 + 4 + 4 + 4 + 16 + 12 + 36 + 4 + 4 + 4;
    // The leading 4 is the count of the empty name, so the whole is 4 + 16 + 96 + 2280 = 2396
    // bytes.
    EXPECT_EQ(4 + splatBytes + detailBytes + heightmapBytes, small.size());
}

TEST_F(TerrainStoredFormTest, OlderSplatDataReadsItsPlainLayerRecords)
{
    StoredTerrainData stored;
    stored.splats.version = 1;
    stored.splats.withSplats = true;
    // Stored next to the plain record on purpose: under version 1 this layer reference must be
    // ignored, although it is there to be read.
    stored.splats.layers.push_back(PPtr<TerrainLayer>::FromInstanceID(3002));
    SplatPrototype splat;
    splat.texture = PPtr<Texture2D>::FromInstanceID(3004);
    splat.tileSize = Vector2f(4, 5);
    stored.splats.splats.push_back(splat);
    TerrainData& data = NewData();
    Load(stored, data);
    EXPECT_TRUE(data.GetSplatDatabase().GetTerrainLayers().empty());
    ASSERT_EQ(1u, data.GetSplatDatabase().GetStoredSplatPrototypes().size());
    EXPECT_EQ(3004, data.GetSplatDatabase().GetStoredSplatPrototypes()[0].texture.GetInstanceID());
    EXPECT_EQ(Vector2f(4, 5), data.GetSplatDatabase().GetStoredSplatPrototypes()[0].tileSize);

    // The current version reads the layers and ignores plain records.
    stored.splats.version = 2;
    TerrainData& current = NewData();
    // The same stored data as before with nothing but the version changed, so the opposite result
    // can come only from the version.
    Load(stored, current);
    ASSERT_EQ(1u, current.GetSplatDatabase().GetTerrainLayers().size());
    EXPECT_EQ(3002, current.GetSplatDatabase().GetTerrainLayers()[0].GetInstanceID());
    EXPECT_TRUE(current.GetSplatDatabase().GetStoredSplatPrototypes().empty());
}

TEST_F(TerrainStoredFormTest, DetailDataWithoutTreesLeavesTheTreesAndOldPrototypesGetTheirMeshSwitch)
{
    GameObject& prefab = NewGameObject("Bush");
    // Version 1 had no mesh switch: it follows whether the prototype object lives; version 2 keeps it.
    struct Case
    {
        int version;
        // Expected switch after the load, for a prototype without an object and for one with a
        // living object. Version 1 gives 0 and 1; version 2 gives 1 and 1, because the stored 1 is
        // kept for both.
        int32_t deadMesh, liveMesh;
    };
    for (const Case& c : {Case{1, 0, 1}, Case{2, 1, 1}})
    {
        // Set before the stored prototypes are built, since each of them copies it on
        // construction.
        s_StoredDetailPrototypeVersion = c.version;
        StoredTerrainData stored;
        stored.details.withTrees = false;
        for (bool live : {false, true})
        {
            StoredDetailPrototype prototype;
            // Both prototypes hold 1, so the 0 expected for the dead one under version 1 cannot
            // have come from the stored data.
            prototype.usePrototypeMesh = 1;
            prototype.prototype = live ? &prefab : nullptr;
            stored.details.prototypes.push_back(prototype);
        }
        TerrainData& data = NewData();
        // The target gets one tree and one prototype before the load. The layout has no tree
        // fields, so both must still be there afterwards.
        data.GetTreeDatabase().GetTreePrototypes().push_back(TreePrototype());
        data.GetTreeDatabase().GetTreeInstances().push_back(TreeInstance());
        Load(stored, data);
        EXPECT_EQ(1u, data.GetTreeDatabase().GetTreeInstances().size());
        EXPECT_EQ(1u, data.GetTreeDatabase().GetTreePrototypes().size());
        EXPECT_FALSE(data.GetTreeDatabase().GetLegacyScale());
        const dynamic_array<DetailPrototype>& prototypes = data.GetDetailDatabase().GetDetailPrototypes();
        ASSERT_EQ(2u, prototypes.size());
        EXPECT_EQ(c.deadMesh, prototypes[0].usePrototypeMesh) << c.version;
        EXPECT_EQ(c.liveMesh, prototypes[1].usePrototypeMesh) << c.version;
        EXPECT_EQ(3.0f, prototypes[0].minWidth);
        EXPECT_EQ(2.0f, prototypes[0].maxWidth); // absent: the default
    }
    // The global outlives this test, and later tests build prototypes from it, so the current
    // version is put back.
    s_StoredDetailPrototypeVersion = 2;

    // Detail data of version 1 with trees: read, and the prototypes ignore their prefabs' scale.
    StoredTerrainData old;
    old.details.version = 1;
    old.details.treePrototypes.push_back(TreePrototype());
    // Two trees against one prototype, so the count checked below cannot be met by the wrong
    // array.
    old.details.trees.push_back(TreeInstance());
    old.details.trees.push_back(TreeInstance());
    TerrainData& legacy = NewData();
    Load(old, legacy);
    EXPECT_EQ(2u, legacy.GetTreeDatabase().GetTreeInstances().size());
    EXPECT_TRUE(legacy.GetTreeDatabase().GetLegacyScale());
    // The prefab had to live through all the loads above, because version 1 looks at whether the
    // prototype object exists. It is not in m_Objects, so the test destroys it.
    DestroyGameObject(prefab);
}

TEST_F(TerrainStoredFormTest, ADetailPatchCountThatDoesNotMatchThePatchesIsRefused)
{
    struct Case
    {
        // The count must square to the number of patches, but the square alone is not enough: -2
        // squared is 4 and would match 4 patches, so negative counts are refused as well. The
        // product has to be formed in more than 32 bits, as 46341 squared is 2147488281.
        int32_t count;
        size_t patches;
        bool refused;
    };
    // 65536 squared is 0 in 32 bits; 46341 squared passes the int range.
    for (const Case& c : {Case{0, 0, false}, Case{2, 4, false}, Case{1, 1, false}, Case{3, 4, true},
                          Case{1, 4, true}, Case{0, 1, true}, Case{-2, 4, true}, Case{65536, 0, true},
                          Case{46341, 1, true}, Case{2147483647, 4, true}})
    {
        SCOPED_TRACE(c.count);
        StoredTerrainData stored;
        stored.name = core::string("Hostile");
        stored.details.prototypes.push_back(StoredDetailPrototype());
        stored.details.patchCount = c.count;
        DetailPatch patch;
        patch.layerIndices.push_back(0);
        // One layer of 32 x 32 object counts, 1024 values, together with the one prototype above.
        // The patches are well formed in themselves, so only the patch count can be the reason for
        // a refusal.
        patch.numberOfObjects.resize_initialized(32 * 32, 1);
        stored.details.patches.resize_initialized(c.patches, patch);
        TerrainData& data = NewData();
        // Created before the load to catch its messages, and anew for each case, so an error from
        // one case is not counted in the next.
        LogCapture log;
        Load(stored, data);
        const DetailDatabase& details = data.GetDetailDatabase();
        // A refusal clears the count along with the patches, so the two still agree afterwards.
        EXPECT_EQ(c.refused ? 0 : c.count, details.GetPatchCount());
        ASSERT_EQ(c.refused ? 0 : c.patches, details.GetPatches().size());
        for (const DetailPatch& kept : details.GetPatches())
            EXPECT_EQ(32u * 32u, kept.numberOfObjects.size());
        const std::string error = "Terrain data 'Hostile' has a detail patch count " + std::to_string(c.count) +
                                  " that does not match its " + std::to_string(c.patches) +
                                  " stored patches; its details are removed.";
        // Exactly one error for a refused count and none for an accepted one; the text names the
        // asset, the count and the number of patches.
        EXPECT_EQ(c.refused ? 1 : 0, log.Count(error));
    }
}

// A 33 x 33 grid whose sample (x, z) is x + 100 z, stored column by column.
StoredHeightmap ColumnOrderedHeightmap(int version)
{
    StoredHeightmap stored;
    stored.version = version;
    // With x in the outer loop, sample (x, z) lands at index 33 * x + z. The largest value is 32 +
    // 3200 = 3232, well within 16 bits.
    for (int x = 0; x < 33; ++x)
        for (int z = 0; z < 33; ++z)
            stored.heights.push_back(int16_t(x + 100 * z));
    // Patch data that a recomputation would not give.
    stored.errors.resize_initialized(5, 0.5f);
    stored.minMax.resize_initialized(10, 0.75f);
    return stored;
}

TEST_F(TerrainStoredFormTest, OlderHeightmapsAreTransposed)
{
    struct Case
    {
        int version;
        // Whether the stored errors and ranges survive. Versions 2 and 3 keep them, while version
        // 1 has them computed again from the transposed heights.
        bool keepsPatches;
    };
    for (const Case& c : {Case{3, true}, Case{2, true}, Case{1, false}})
    {
        StoredTerrainData stored;
        stored.heightmap = ColumnOrderedHeightmap(c.version);
        TerrainData& data = NewData();
        Load(stored, data);
        const Heightmap& heightmap = data.GetHeightmap();
        // Reading by rows, sample (3, 7) is at index 33 * 7 + 3 = 234. The column-ordered data
        // holds sample (7, 3) there, so version 3 gives 307, while the older versions, once
        // transposed, give 3 + 700 = 703.
        if (c.version == 3)
            EXPECT_EQ(7 + 100 * 3, heightmap.GetRawHeight(3, 7)); // read as rows: not converted
        else
            EXPECT_EQ(3 + 100 * 7, heightmap.GetRawHeight(3, 7)) << c.version;
        if (c.keepsPatches)
        {
            // Five patches make up a one-level grid, four and the one above them, so index 4 is
            // the top patch. Its lowest and highest value are at 8 and 9 of the range array.
            EXPECT_EQ(0.5f, heightmap.GetPrecomputedErrors()[4]) << c.version;
            EXPECT_EQ(0.75f, heightmap.GetMinMaxPatchHeights()[9]) << c.version;
        }
        else
        {
            // The top patch's range is the whole grid's: 0 to 32 + 3200.
            EXPECT_FLOAT_EQ(0.0f, heightmap.GetMinMaxPatchHeights()[8]);
            // Ranges are stored as fractions of the full height, a raw height divided by 32766, so
            // 3232 becomes about 0.0986.
            EXPECT_FLOAT_EQ(3232 / 32766.0f, heightmap.GetMinMaxPatchHeights()[9]);
            EXPECT_LT(heightmap.GetPrecomputedErrors()[4], 0.5f);
        }
    }
}

TEST_F(TerrainStoredFormTest, LoadedHeightmapsAreMadeConsistent)
{
    struct Case
    {
        const char* what;
        int32_t levels;
        size_t heights;
        size_t patches;
        // Expected samples per side after the load. It follows from the level count alone, and a
        // refused count falls back to the 33 of a single level.
        int size;
        bool refused;
    };
    // Each row breaks at most one thing. Two levels need 65 * 65 = 4225 heights and 16 + 4 + 1 =
    // 21 patches, so the row with short heights has fitting patches but only 1089 heights. Thirty
    // levels would mean 2^34 + 1 samples a side, more than an int can hold.
    const Case cases[] = {
        {"fitting", 1, 33 * 33, 5, 33, false},
        {"stale patches", 1, 33 * 33, 2, 33, false},
        {"short heights", 2, 33 * 33, 21, 65, false},
        {"no heights", 1, 0, 5, 33, false},
        {"negative levels", -3, 33 * 33, 5, 33, true},
        {"absurd levels", 30, 33 * 33, 5, 33, true},
        {"one level too many", 9, 33 * 33, 5, 33, true},
    };
    for (const Case& c : cases)
    {
        StoredTerrainData stored;
        stored.name = core::string("Hostile");
        stored.heightmap.levels = c.levels;
        stored.heightmap.width = stored.heightmap.height = 12345; // overwritten from the levels
        // Every height is 1000, so a later 0 shows that the heights were replaced and not kept.
        stored.heightmap.heights.resize_initialized(c.heights, 1000);
        stored.heightmap.errors.resize_initialized(c.patches, 0.0f);
        // Ranges of zero do not describe heights of 1000, and that is the point: a 0 found
        // afterwards means the stored ranges were kept, and 1000 / 32766 means they were computed
        // again.
        stored.heightmap.minMax.resize_initialized(2 * c.patches, 0.0f);
        TerrainData& data = NewData();
        LogCapture log;
        Load(stored, data);
        const Heightmap& heightmap = data.GetHeightmap();
        EXPECT_EQ(c.size, heightmap.GetWidth()) << c.what;
        EXPECT_EQ(c.size, heightmap.GetHeight()) << c.what;
        // Stops the test when the size is wrong, because the checks below index the last sample
        // and the last patch.
        ASSERT_EQ(size_t(c.size) * c.size, heightmap.GetHeights().size()) << c.what;
        ASSERT_EQ(size_t(heightmap.GetPatchCount()), heightmap.GetPrecomputedErrors().size()) << c.what;
        ASSERT_EQ(size_t(2 * heightmap.GetPatchCount()), heightmap.GetMinMaxPatchHeights().size()) << c.what;
        // Heights survive only when their number fits the grid exactly. A short or empty array is
        // not filled up but replaced by a flat grid of zeros.
        const bool kept = !c.refused && c.heights == size_t(c.size) * c.size;
        EXPECT_EQ(kept ? 1000 : 0, heightmap.GetRawHeight(c.size - 1, c.size - 1)) << c.what;
        // Patch ranges describe the samples that stayed.
        const float top = heightmap.GetMinMaxPatchHeights()[2 * (heightmap.GetPatchCount() - 1) + 1];
        // With stale patches the ranges come from the heights again, so the top patch reaches 1000
        // / 32766, about 0.0305. The rows with short or no heights have a fitting number of
        // patches and keep the stored 0, and refused rows end at 0 because their grid is flat.
        if (c.patches == size_t(heightmap.GetPatchCount()) && !c.refused)
            EXPECT_EQ(0.0f, top) << c.what; // fitting arrays are trusted as stored
        else
            EXPECT_FLOAT_EQ(kept ? 1000 / 32766.0f : 0.0f, top) << c.what;
        const std::string error = "Terrain data 'Hostile' has an invalid heightmap level count " +
                                  std::to_string(c.levels) + "; its heightmap is reset.";
        EXPECT_EQ(c.refused ? 1 : 0, log.Count(error)) << c.what;
        // The refusal is part of the loop condition, so nothing runs for accepted rows. A reset
        // heightmap has one level and therefore 5 errors.
        for (int i = 0; c.refused && i < 5; ++i)
            EXPECT_EQ(0.0f, heightmap.GetPrecomputedErrors()[i]);
    }
}

// Uses the loading fixture for its folder and for files found by the persistent manager. It has no
// list of owned objects, so the test destroys what it makes and loads.
class TerrainFileTest : public LoadingEngineTest
{
};

TEST_F(TerrainFileTest, TheSampleTerrainLoadsBackFromASerializedFile)
{
    sample_terrain::SampleTerrain sample = sample_terrain::MakeSampleTerrain();
    {
        // Only the terrain data goes into the file, under local ID 1, the ID asked for when
        // loading below. The layers and the alphamap stay out, so the references to them lead
        // nowhere after the load.
        const std::vector<uint8_t> bytes = ObjectFileWriter({{1, sample.data}}).Write();
        // Built from an iterator pair, so zero bytes inside the file are kept and do not end the
        // string.
        m_Folder.WriteFile("terrain.assets", std::string(bytes.begin(), bytes.end()));
    }
    // Destroyed before the load, so that everything checked below can come only from the file.
    sample_terrain::DestroySampleTerrain(sample);

    PersistentManager& manager = GetPersistentManager();
    const InstanceID id = manager.InstanceIDForPathAndLocalID("terrain.assets", 1);
    LogCapture log;
    // The cast gives null for an object of another type as well as for a failed load, and the
    // ASSERT below stops the test in both cases.
    TerrainData* loaded = dynamic_cast<TerrainData*>(manager.LoadByInstanceID(id));
    ASSERT_NE(nullptr, loaded);
    // References that cannot be resolved are no error: the load must not log anything about the
    // absent layers and alphamap.
    EXPECT_TRUE(log.Entries().empty());
    const Heightmap& heightmap = loaded->GetHeightmap();
    EXPECT_EQ(129, heightmap.GetWidth());
    EXPECT_EQ(129, heightmap.GetHeight());
    // The sample has three levels, so 0.5 and 0.25 of its 128 steps fall exactly on samples 64 and
    // 32. Interpolation adds nothing there, and the tolerance only has to cover the rounding of
    // heights to 16 bits.
    EXPECT_NEAR(sample_terrain::HillHeight(0.5f, 0.5f) * sample_terrain::kScale.y,
                heightmap.GetInterpolatedHeight(0.5f, 0.5f), 1e-3f);
    EXPECT_NEAR(sample_terrain::HillHeight(0.25f, 0.5f) * sample_terrain::kScale.y,
                heightmap.GetInterpolatedHeight(0.25f, 0.5f), 1e-3f);
    EXPECT_EQ(sample_terrain::kAlphamapResolution, loaded->GetSplatDatabase().GetAlphamapResolution());
    // The layers and the alphamap were not written into the file: the alphamap of the two layers is made anew.
    ASSERT_EQ(1u, loaded->GetSplatDatabase().GetAlphaTextures().size());
    Texture2D* alphamap = loaded->GetSplatDatabase().GetAlphaTextures()[0];
    ASSERT_NE(nullptr, alphamap);
    EXPECT_EQ(sample_terrain::kAlphamapResolution, alphamap->GetDataWidth());
    // The alphamap was made during the load and is an object of its own, so it is destroyed
    // separately, while the terrain data it was fetched from still exists.
    DestroyObjectHighLevel(alphamap);
    DestroyObjectHighLevel(loaded);
}
} // namespace
