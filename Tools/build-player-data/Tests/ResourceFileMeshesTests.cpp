// The built-in meshes and font of the player data: written into the built-in resource file with the
// shaders, found by name from it, readable, and drawn on Mesa with the built-in coloured shader; the font
// dynamic over DejaVu Sans, rendering into its own built-in texture.

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Runtime/Graphics/Mesh/Tests/MeshDrawGLES.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Tools/build-player-data/BuiltinFontSource.h"
#include "Tools/build-player-data/BuiltinMeshesSource.h"
#include "Tools/build-player-data/BuiltinShadersSource.h"

#include <gtest/gtest.h>

namespace
{
const char* const kMeshNames[] = {"Cube.fbx",      "New-Cylinder.fbx", "New-Sphere.fbx", "New-Capsule.fbx",
                                  "New-Plane.fbx", "Quad.fbx",         "icosphere.fbx",  "icosahedron.fbx",
                                  "pyramid.fbx",   "Sphere.fbx",       "Cylinder.fbx",   "Plane.fbx",
                                  "Capsule.fbx"};

class BuiltinMeshesTest : public MeshDrawGLESTest
{
protected:
    void SetUp() override
    {
        MeshDrawGLESTest::SetUp();
        std::vector<BuiltinShaderSource> shaders;
        std::string error;
        ASSERT_TRUE(MakeBuiltinShaders(std::string(ZORVA_SOURCE_DIR) + "/content/player/shaders", shaders, error))
            << error;
        std::vector<std::pair<int64_t, Object*>> meshes = MakeBuiltinMeshes();
        const std::vector<std::pair<int64_t, Object*>> font = MakeBuiltinFont(kBuiltinFontDataPath, error);
        ASSERT_EQ(2u, font.size()) << error;
        meshes.insert(meshes.end(), font.begin(), font.end());
        m_Folder.MakeFolder("Library");
        ASSERT_TRUE(WriteBuiltinResources(shaders, meshes, m_Folder.Path("Library/zorva default resources")));
        DestroyBuiltinMeshes(meshes);
        DestroyBuiltinShaders(shaders);
        InitBuiltinResources();
    }
};
} // namespace

TEST_F(BuiltinMeshesTest, EveryBuiltinMeshLoadsFromTheResourceFileWithItsChannels)
{
    for (const char* name : kMeshNames)
    {
        Mesh* mesh = GetBuiltinResourceStore().GetResource<Mesh>(name);
        ASSERT_NE(nullptr, mesh) << name;
        EXPECT_GT(mesh->GetVertexCount(), 3u) << name;
        EXPECT_EQ((1u << kVertexChannelPosition) | (1u << kVertexChannelNormal) | (1u << kVertexChannelTexCoord0),
                  mesh->GetAvailableChannels())
            << name;
        EXPECT_EQ(kMeshIndexFormat16, mesh->GetIndexFormat()) << name;
        EXPECT_TRUE(mesh->IsReadable()) << name;
        EXPECT_EQ(0u, mesh->GetSubMesh(0).indexCount % 3) << name;
        // Unit sizes around the origin.
        const AABB& bounds = mesh->GetLocalAABB();
        EXPECT_LE(bounds.m_Extent.x, 0.5f + 1e-4f) << name;
        EXPECT_LE(bounds.m_Extent.y, 1.0f + 1e-4f) << name;
        EXPECT_NEAR(0.0f, bounds.m_Center.x, 1e-4f) << name;
    }
    const Mesh* cube = GetBuiltinResourceStore().GetResource<Mesh>("Cube.fbx");
    EXPECT_EQ(24u, cube->GetVertexCount());
    EXPECT_EQ(36u, cube->GetSubMesh(0).indexCount);
}

TEST_F(BuiltinMeshesTest, TheBuiltinQuadAndCubeDrawWithTheBuiltinColouredShader)
{
    Shader* shader = GetBuiltinResourceStore().GetResource<Shader>("Internal-Colored.shader");
    ASSERT_NE(nullptr, shader);
    m_Colored = shader;
    Material* material = ColoredMaterial(ColorRGBAf(0, 1, 0, 1));
    const Pixel green = {0, 255, 0, 255};

    // The unit quad scaled by two covers the whole target.
    Mesh* quad = GetBuiltinResourceStore().GetResource<Mesh>("Quad.fbx");
    ASSERT_NE(nullptr, quad);
    Matrix4x4f twice;
    twice.SetScale(Vector3f(2, 2, 1));
    ClearTarget(ColorRGBAf(0, 0, 1, 1));
    ASSERT_TRUE(DrawMesh(*quad, *material, 0, twice));
    EXPECT_EQ(64 * 64, CountPixels(CaptureAll(), green));

    // The unit cube seen along z covers the middle square of 32 x 32 pixels.
    Mesh* cube = GetBuiltinResourceStore().GetResource<Mesh>("Cube.fbx");
    ASSERT_NE(nullptr, cube);
    ClearTarget(ColorRGBAf(0, 0, 1, 1));
    ASSERT_TRUE(DrawMesh(*cube, *material));
    const std::vector<Pixel> frame = CaptureAll();
    EXPECT_EQ(32 * 32, CountPixels(frame, green));
    EXPECT_EQ(green, frame[16 * 64 + 16]);
    EXPECT_EQ(green, frame[47 * 64 + 47]);
    EXPECT_NE(green, frame[15 * 64 + 16]);
}

TEST_F(BuiltinMeshesTest, TheDefaultFontIsTheDynamicArialOverDejaVuSans)
{
    std::string error;
    EXPECT_TRUE(MakeBuiltinFont("/no/such/font.ttf", error).empty());
    EXPECT_NE(std::string::npos, error.find("/no/such/font.ttf"));

    TextRendering::Font* font = TextRendering::Font::GetDefaultFont();
    ASSERT_NE(nullptr, font);
    EXPECT_STREQ("Arial.ttf", font->GetName());
    EXPECT_TRUE(font->IsDynamic());
    EXPECT_EQ(16, font->GetFontSize());
    const TextRendering::FontImpl& impl = font->GetImpl();
    ASSERT_EQ(2u, impl.m_FontNames.size());
    EXPECT_EQ(core::string("DejaVu Sans"), impl.m_FontNames[0]) << "the file's own family leads";
    EXPECT_EQ(core::string("Arial"), impl.m_FontNames[1]);
    EXPECT_GT(impl.m_Ascent, 10.0f);

    Texture2D* texture = GetBuiltinResourceStore().GetResource<Texture2D>("Arial.ttf");
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(texture->GetInstanceID(), font->GetAtlasTexture());
    EXPECT_EQ(256, texture->GetDataWidth());
    const std::u16string text = u"Ag";
    ASSERT_TRUE(font->GetImpl().PrepareCharacters(reinterpret_cast<const uint16_t*>(text.data()), 2, 0, 0,
                                                  dynamic_array<TextRendering::TextFormatChange>(kMemTempAlloc), 1.0f));
    EXPECT_EQ(2u, impl.m_CharacterRects.size());
    EXPECT_GT(font->GetImpl().GetCharacterAdvance('A', 16, 0, nullptr, 1.0f), 5.0f);
}
