// The detail database's run-time part: prototype geometry from grass textures and prototype meshes, the
// shared atlas and its rectangles (packed from the prototypes, or at load from the stored preload list), and the
// removal of layers naming missing prototypes.

#include "Modules/Terrain/Public/DetailDatabase.h"
#include "Modules/Terrain/Public/TerrainData.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Tests/MaterialTestSupport.h"
#include "Tests/Support/BuiltinTextureCleanup.h"
#include "Tests/Support/GLESTestDevice.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
class DetailDatabaseTest : public materialtest::MaterialTest
{
protected:
    void SetUp() override
    {
        MaterialTest::SetUp();
        m_Gles = std::make_unique<GLESTestDevice>(8, 8);
        ASSERT_TRUE(m_Gles->IsValid());
        InitializeBuiltinTextures();
        m_Shader = Load(materialtest::ColorShaderSource());
        m_Data = TerrainData::CreateFromCode();
    }
    void TearDown() override
    {
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        DestroyObjectHighLevel(m_Data);
        DestroyMaterialsAndShaders();
        DestroyBuiltinTextures();
        m_Gles.reset();
        MaterialTest::TearDown();
    }

    DetailDatabase& Details() { return m_Data->GetDetailDatabase(); }

    Texture2D* Solid(ColorRGBA32 color)
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        texture->InitTexture(8, 8, 4, 0);
        std::vector<ColorRGBA32> texels(64, color);
        texture->SetPixels32(0, texels.data(), 64);
        m_Objects.push_back(texture);
        return texture;
    }
    // A triangle mesh with uvs; normals and colours only when asked.
    Mesh* Triangle(bool normals, bool colors)
    {
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        m_Objects.push_back(mesh);
        const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
        mesh->SetVertices(positions, 3);
        const float uvs[6] = {0, 0, 1, 0, 0, 1};
        mesh->SetUVs(0, uvs, 2, 3);
        if (normals)
        {
            const Vector3f n[3] = {Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0)};
            mesh->SetNormals(n, 3);
        }
        if (colors)
        {
            const ColorRGBA32 c[3] = {ColorRGBA32(1, 2, 3, 4), ColorRGBA32(5, 6, 7, 8), ColorRGBA32(9, 10, 11, 12)};
            mesh->SetColors32(c, 3);
        }
        const uint32_t indices[3] = {0, 1, 2};
        mesh->SetIndices(indices, 3, 0, kPrimitiveTriangles);
        return mesh;
    }
    // A prototype game object of a mesh filter (mesh may be null) and a renderer of one material.
    GameObject& MeshObject(Mesh* mesh, Texture2D* mainTexture)
    {
        GameObject& go = NewGameObject("Rock", false);
        m_GameObjects.push_back(&go);
        AddComponent<MeshFilter>(go).SetSharedMesh(mesh);
        MeshRenderer& renderer = AddComponent<MeshRenderer>(go);
        Material* material = New(m_Shader);
        material->SetTexture(materialtest::ID("_MainTex"), mainTexture);
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(material->GetInstanceID(), 0);
        return go;
    }
    DetailPrototype Grass(Texture2D* texture)
    {
        DetailPrototype prototype;
        prototype.prototypeTexture = texture;
        return prototype;
    }
    DetailPrototype MeshPrototype(GameObject& go)
    {
        DetailPrototype prototype;
        prototype.prototype = &go;
        prototype.usePrototypeMesh = 1;
        prototype.renderMode = kDetailMeshLit;
        return prototype;
    }
    // The atlas texel under a uv.
    ColorRGBA32 AtlasAt(const Vector2f& uv)
    {
        Texture2D* atlas = Details().GetAtlasTexture();
        const int32_t w = atlas->GetDataWidth(), h = atlas->GetDataHeight();
        std::vector<ColorRGBA32> texels(size_t(w) * size_t(h));
        EXPECT_TRUE(atlas->GetPixels32(0, texels.data(), int64_t(texels.size())));
        const int32_t x = std::min(w - 1, int32_t(uv.x * float(w)));
        const int32_t y = std::min(h - 1, int32_t(uv.y * float(h)));
        return texels[size_t(y) * size_t(w) + size_t(x)];
    }
    Vector2f Centre(const DetailPrototype& prototype)
    {
        Vector2f sum(0, 0);
        for (const Vector2f& uv : prototype.uvs)
            sum = Vector2f(sum.x + uv.x, sum.y + uv.y);
        const float n = float(prototype.uvs.size());
        return Vector2f(sum.x / n, sum.y / n);
    }

    std::unique_ptr<GLESTestDevice> m_Gles;
    Shader* m_Shader = nullptr;
    TerrainData* m_Data = nullptr;
    std::vector<GameObject*> m_GameObjects;
};

bool SameColor(ColorRGBA32 a, ColorRGBA32 b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

TEST_F(DetailDatabaseTest, PrototypeWithoutItsMeshGetsNoGeometryAndTheWhiteAreaWhileTheOthersPack)
{
    const ColorRGBA32 red(255, 0, 0, 255), blue(0, 0, 255, 255);
    dynamic_array<DetailPrototype>& prototypes = Details().GetDetailPrototypes();
    prototypes.push_back(Grass(Solid(red)));
    prototypes.push_back(MeshPrototype(MeshObject(nullptr, Solid(blue))));
    prototypes.push_back(MeshPrototype(MeshObject(Triangle(true, true), Solid(blue))));
    Details().RefreshPrototypesNow();

    EXPECT_FALSE(Details().ArePrototypesDirty());
    EXPECT_TRUE(prototypes[1].vertices.empty());
    EXPECT_TRUE(prototypes[1].triangles.empty());
    EXPECT_TRUE(prototypes[1].uvs.empty());
    ASSERT_EQ(4u, prototypes[0].vertices.size());
    ASSERT_EQ(3u, prototypes[2].vertices.size());
    EXPECT_TRUE(SameColor(red, AtlasAt(Centre(prototypes[0]))));
    EXPECT_TRUE(SameColor(blue, AtlasAt(Centre(prototypes[2]))));

    // The white texture took the missing prototype's slot: the atlas holds white texels too.
    Texture2D* atlas = Details().GetAtlasTexture();
    std::vector<ColorRGBA32> texels(size_t(atlas->GetDataWidth()) * size_t(atlas->GetDataHeight()));
    ASSERT_TRUE(atlas->GetPixels32(0, texels.data(), int64_t(texels.size())));
    EXPECT_TRUE(std::any_of(texels.begin(), texels.end(),
                            [](ColorRGBA32 c) { return SameColor(c, ColorRGBA32(255, 255, 255, 255)); }));
    EXPECT_EQ(61u, atlas->GetHideFlags());
}

TEST_F(DetailDatabaseTest, GrassQuadIsBuiltOnlyWithItsTexture)
{
    dynamic_array<DetailPrototype>& prototypes = Details().GetDetailPrototypes();
    prototypes.push_back(Grass(nullptr));
    prototypes.push_back(Grass(Solid(ColorRGBA32(0, 255, 0, 255))));
    Details().RefreshPrototypesNow();

    EXPECT_TRUE(prototypes[0].vertices.empty());
    EXPECT_TRUE(prototypes[0].colors.empty());
    const DetailPrototype& grass = prototypes[1];
    const Vector3f vertices[4] = {Vector3f(-0.5f, 0, 0), Vector3f(-0.5f, 1, 0), Vector3f(0.5f, 1, 0),
                                  Vector3f(0.5f, 0, 0)};
    const ColorRGBA32 colors[4] = {ColorRGBA32(160, 160, 160, 0), ColorRGBA32(255, 255, 255, 255),
                                   ColorRGBA32(255, 255, 255, 255), ColorRGBA32(160, 160, 160, 0)};
    ASSERT_EQ(4u, grass.vertices.size());
    ASSERT_EQ(4u, grass.colors.size());
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(vertices[i], grass.vertices[i]) << i;
        EXPECT_TRUE(SameColor(colors[i], grass.colors[i])) << i;
    }
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 2, 3, 0}),
              std::vector<uint16_t>(grass.triangles.begin(), grass.triangles.end()));
    // The quad's uvs span its rectangle of the atlas: its corners map to (x, y) and (x + w, y + h).
    EXPECT_LT(grass.uvs[0].x, grass.uvs[2].x);
    EXPECT_LT(grass.uvs[0].y, grass.uvs[2].y);
    EXPECT_EQ(grass.uvs[0].x, grass.uvs[1].x);
    EXPECT_EQ(grass.uvs[2].y, grass.uvs[1].y);
}

TEST_F(DetailDatabaseTest, MeshPrototypeDefaultsMissingNormalsAndColoursAndKeepsPresentOnes)
{
    dynamic_array<DetailPrototype>& prototypes = Details().GetDetailPrototypes();
    Texture2D* texture = Solid(ColorRGBA32(9, 9, 9, 255));
    prototypes.push_back(MeshPrototype(MeshObject(Triangle(false, false), texture)));
    prototypes.push_back(MeshPrototype(MeshObject(Triangle(true, true), texture)));
    Details().RefreshPrototypesNow();

    const DetailPrototype& bare = prototypes[0];
    ASSERT_EQ(3u, bare.normals.size());
    ASSERT_EQ(3u, bare.colors.size());
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(Vector3f(0, 1, 0), bare.normals[i]);
        EXPECT_TRUE(SameColor(ColorRGBA32(255, 255, 255, 255), bare.colors[i]));
    }
    const DetailPrototype& full = prototypes[1];
    ASSERT_EQ(3u, full.normals.size());
    EXPECT_EQ(Vector3f(0, 0, 1), full.normals[1]);
    EXPECT_TRUE(SameColor(ColorRGBA32(9, 10, 11, 12), full.colors[2]));
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2}), std::vector<uint16_t>(full.triangles.begin(), full.triangles.end()));
    // One texture, one rectangle.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bare.uvs[i], full.uvs[i]) << i;
}

TEST_F(DetailDatabaseTest, TwoGrassPrototypesOfOneTextureShareTheirRectangle)
{
    Texture2D* shared = Solid(ColorRGBA32(0, 200, 0, 255));
    dynamic_array<DetailPrototype>& prototypes = Details().GetDetailPrototypes();
    prototypes.push_back(Grass(shared));
    prototypes.push_back(Grass(Solid(ColorRGBA32(200, 0, 0, 255))));
    prototypes.push_back(Grass(shared));
    Details().RefreshPrototypesNow();

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(prototypes[0].uvs[i], prototypes[2].uvs[i]) << i;
    EXPECT_NE(prototypes[0].uvs[0], prototypes[1].uvs[0]);
    EXPECT_TRUE(SameColor(ColorRGBA32(0, 200, 0, 255), AtlasAt(Centre(prototypes[2]))));
}

// The atlas packed at load from the stored list stays unregistered until the main thread adopts it; adopting
// applies the stored rectangles by prototype index and does not repack (here the list is stored in the other
// order than the prototypes', so each prototype's uvs land on the other's colour).
TEST_F(DetailDatabaseTest, PreloadedAtlasIsAdoptedWithItsStoredRectanglesOnTheNextUpdate)
{
    const ColorRGBA32 red(255, 0, 0, 255), blue(0, 0, 255, 255);
    Texture2D* redTexture = Solid(red);
    Texture2D* blueTexture = Solid(blue);
    Details().GetDetailPrototypes().push_back(Grass(redTexture));
    Details().GetDetailPrototypes().push_back(Grass(blueTexture));
    Details().GetPreloadTextureAtlasData().push_back(PPtr<Texture2D>(blueTexture));
    Details().GetPreloadTextureAtlasData().push_back(PPtr<Texture2D>(redTexture));

    Details().SetDetailPrototypesDirty();
    Texture2D* atlas = Details().GetAtlasTexture();
    ASSERT_NE(nullptr, atlas);
    EXPECT_EQ(kInstanceIDNone, atlas->GetInstanceID());
    EXPECT_TRUE(Details().ArePrototypesDirty());
    EXPECT_EQ(61u, atlas->GetHideFlags());

    Details().UpdateDetailPrototypesIfDirty();
    EXPECT_FALSE(Details().ArePrototypesDirty());
    ASSERT_EQ(atlas, Details().GetAtlasTexture());
    ASSERT_NE(kInstanceIDNone, atlas->GetInstanceID());
    EXPECT_EQ(atlas, Object::IDToPointer(atlas->GetInstanceID()));
    EXPECT_TRUE(Details().GetPreloadTextureAtlasData().empty());
    const dynamic_array<DetailPrototype>& prototypes = Details().GetDetailPrototypes();
    EXPECT_TRUE(SameColor(blue, AtlasAt(Centre(prototypes[0]))));
    EXPECT_TRUE(SameColor(red, AtlasAt(Centre(prototypes[1]))));

    // A later update packs from the prototypes into the same atlas.
    Details().RefreshPrototypesNow();
    EXPECT_EQ(atlas, Details().GetAtlasTexture());
    EXPECT_TRUE(SameColor(red, AtlasAt(Centre(prototypes[0]))));
    EXPECT_TRUE(SameColor(blue, AtlasAt(Centre(prototypes[1]))));
}

// A stored texture that does not resolve leaves the atlas to the prototypes; an atlas packed at load and never
// adopted goes with its data (the leak check sees it otherwise).
TEST_F(DetailDatabaseTest, PreloadListWithAMissingTextureLeavesTheAtlasToThePrototypes)
{
    const ColorRGBA32 green(0, 200, 0, 255);
    Texture2D* texture = Solid(green);
    Details().GetDetailPrototypes().push_back(Grass(texture));
    Texture2D* gone = Solid(ColorRGBA32(1, 2, 3, 255));
    const InstanceID goneID = gone->GetInstanceID();
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), static_cast<Object*>(gone)));
    DestroyObjectHighLevel(gone);
    Details().GetPreloadTextureAtlasData().push_back(PPtr<Texture2D>(texture));
    Details().GetPreloadTextureAtlasData().push_back(PPtr<Texture2D>::FromInstanceID(goneID));

    // Whatever atlas the data had stays: no unregistered one replaces it.
    Texture2D* before = Details().GetAtlasTexture();
    Details().SetDetailPrototypesDirty();
    EXPECT_EQ(before, Details().GetAtlasTexture());
    Details().UpdateDetailPrototypesIfDirty();
    ASSERT_NE(nullptr, Details().GetAtlasTexture());
    EXPECT_NE(kInstanceIDNone, Details().GetAtlasTexture()->GetInstanceID());
    EXPECT_TRUE(Details().GetPreloadTextureAtlasData().empty());
    EXPECT_TRUE(SameColor(green, AtlasAt(Centre(Details().GetDetailPrototypes()[0]))));

    TerrainData* other = TerrainData::CreateFromCode();
    other->GetDetailDatabase().GetPreloadTextureAtlasData().push_back(PPtr<Texture2D>(texture));
    other->GetDetailDatabase().SetDetailPrototypesDirty();
    EXPECT_NE(nullptr, other->GetDetailDatabase().GetAtlasTexture());
    DestroyObjectHighLevel(other);
}

// The maximum anisotropy the device's texture object of `texture` samples with (1: none).
GLint SampledAnisotropy(GLESTestDevice& gles, const Texture& texture)
{
    auto& gl = gles.Device().GetApi().gl;
    GLint bound = 0, anisotropy = 0;
    gl.glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    gl.glBindTexture(GL_TEXTURE_2D, GLuint(reinterpret_cast<uintptr_t>(texture.GetNativeTexturePtr())));
    gl.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
    gl.glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    return anisotropy;
}

// Puts back the anisotropic filtering mode a test forces.
struct AnisotropicModeGuard
{
    int32_t saved = Texture::GetAnisotropicFilteringMode();
    ~AnisotropicModeGuard() { Texture::SetAnisotropicFilteringMode(saved, true); }
};

// Quality levels that force anisotropy on every texture leave the atlas out, however it was packed and when the
// mode changes later: on a software rasteriser one pixel of a grass quad seen edge-on walked the atlas texel by
// texel for seconds.
TEST_F(DetailDatabaseTest, TheAtlasIsNeverSampledAnisotropicallyWhereTheQualityForcesIt)
{
    AnisotropicModeGuard guard;
    Texture::SetAnisotropicFilteringMode(2, true);
    // An ordinary texture gets the forced anisotropy: the reading below sees what the device was given.
    Texture2D* plain = Solid(ColorRGBA32(0, 0, 200, 255));
    plain->Apply(false, false);
    ASSERT_GT(SampledAnisotropy(*m_Gles, *plain), 1);

    for (const bool preloaded : {false, true})
    {
        SCOPED_TRACE(preloaded ? "packed at load" : "packed from the prototypes");
        TerrainData* data = TerrainData::CreateFromCode();
        DetailDatabase& details = data->GetDetailDatabase();
        Texture2D* grass = Solid(ColorRGBA32(0, 200, 0, 255));
        details.GetDetailPrototypes().push_back(Grass(grass));
        if (preloaded)
        {
            details.GetPreloadTextureAtlasData().push_back(PPtr<Texture2D>(grass));
            details.SetDetailPrototypesDirty();
            details.UpdateDetailPrototypesIfDirty();
        }
        else
            details.RefreshPrototypesNow();
        Texture2D* atlas = details.GetAtlasTexture();
        EXPECT_TRUE(atlas != nullptr && atlas->GetNativeTexturePtr() != nullptr);
        if (atlas != nullptr && atlas->GetNativeTexturePtr() != nullptr)
        {
            EXPECT_EQ(1, SampledAnisotropy(*m_Gles, *atlas));
            // Setting the mode again applies it to every live texture.
            Texture::SetAnisotropicFilteringMode(2, true);
            EXPECT_EQ(1, SampledAnisotropy(*m_Gles, *atlas));
            EXPECT_GT(SampledAnisotropy(*m_Gles, *plain), 1);
        }
        DestroyObjectHighLevel(data);
    }
}

TEST_F(DetailDatabaseTest, LayersNamingMissingPrototypesAreRemovedWithOneErrorPerIndex)
{
    Details().SetPatchLayout(2, 2);
    Details().GetDetailPrototypes().resize_initialized(5);
    // Layer bytes: four cells each, filled with the layer's index to follow them.
    auto patch = [](std::vector<uint8_t> layers) {
        DetailPatch p;
        for (uint8_t layer : layers)
        {
            p.layerIndices.push_back(layer);
            for (int cell = 0; cell < 4; ++cell)
                p.numberOfObjects.push_back(layer);
        }
        return p;
    };
    dynamic_array<DetailPatch>& patches = Details().GetPatches();
    patches.push_back(patch({5, 1, 5, 7}));
    patches.push_back(patch({0, 5}));
    patches.push_back(patch({4}));

    LogCapture log;
    Details().RemoveInvalidDetailLayers();

    const std::vector<std::vector<uint8_t>> expected = {{1}, {0}, {4}};
    for (size_t i = 0; i < patches.size(); ++i)
    {
        EXPECT_EQ(expected[i], std::vector<uint8_t>(patches[i].layerIndices.begin(), patches[i].layerIndices.end()));
        ASSERT_EQ(4 * expected[i].size(), patches[i].numberOfObjects.size());
        for (uint8_t count : patches[i].numberOfObjects)
            EXPECT_EQ(expected[i][0], count);
    }
    EXPECT_EQ(1, log.Count("Detail removed: invalid detail layer 5"));
    EXPECT_EQ(1, log.Count("Detail removed: invalid detail layer 7"));
    const std::vector<LogCapture::Entry> entries = log.Entries();
    ASSERT_EQ(2u, entries.size());
    EXPECT_NE(std::string::npos, entries[0].message.find("layer 5"));
    EXPECT_EQ(m_Data->GetInstanceID(), entries[0].instanceID);
}
} // namespace
