// The built-in meshes, 2D textures and font of the player data: written into the built-in resource file with
// the shaders, found by name from it (the textures without a log entry), readable, and the meshes drawn on Mesa
// with the built-in coloured shader; the font dynamic over DejaVu Sans, rendering into its own built-in texture;
// the skinning compute shaders with their kernels.

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/Graphics/Mesh/Tests/MeshDrawGLES.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/DataWriters/BuiltinMeshesSource.h"
#include "Tools/build-player-data/BuiltinComputeShadersSource.h"
#include "Tools/build-player-data/BuiltinFontSource.h"
#include "Tools/build-player-data/BuiltinShadersSource.h"
#include "Tools/build-player-data/BuiltinTexturesSource.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Builds a complete built-in resource file for each test, opens it through the resource store, and
// checks the objects that come back by name and type. The fixture makes shaders, meshes, font,
// textures and compute shaders from their sources, writes them together and destroys them, so the
// tests see loaded objects only. The tests then check mesh data and winding, drawing, the font
// with its material, texture contents and compute kernels. This list of names drives the two tests
// that go through the meshes one by one, so a mesh left out of it is missed by both.
const char* const kMeshNames[] = {"Cube.fbx",      "New-Cylinder.fbx", "New-Sphere.fbx", "New-Capsule.fbx",
                                  "New-Plane.fbx", "Quad.fbx",         "icosphere.fbx",  "icosahedron.fbx",
                                  "pyramid.fbx",   "Sphere.fbx",       "Cylinder.fbx",   "Plane.fbx",
                                  "Capsule.fbx"};

class BuiltinMeshesTest : public MeshDrawGLESTest
{
protected:
    // A failed ASSERT leaves only this function, but the test framework then skips the test's
    // body, so no test runs on a half-built file.
    void SetUp() override
    {
        MeshDrawGLESTest::SetUp();
        std::vector<BuiltinShaderSource> shaders;
        std::string error;
        // The shaders come first because the font's material is made with one of them.
        ASSERT_TRUE(MakeBuiltinShaders(std::string(ZORVA_SOURCE_DIR) + "/content/player/shaders", shaders, error))
            << error;
        std::vector<std::pair<int64_t, Object*>> meshes = MakeBuiltinMeshes();
        const std::vector<std::pair<int64_t, Object*>> font =
            MakeBuiltinFont(kBuiltinFontDataPath, error, FindBuiltinShader(shaders, kBuiltinFontShaderFileID));
        // Given a shader, the maker adds a material to the font and its texture, which makes three
        // objects.
        ASSERT_EQ(3u, font.size()) << error;
        // The font's objects join the mesh list and are destroyed with it below.
        meshes.insert(meshes.end(), font.begin(), font.end());
        std::vector<std::pair<int64_t, Object*>> textures;
        ASSERT_TRUE(MakeBuiltinTextures(std::string(ZORVA_SOURCE_DIR) + "/content/player", textures, error)) << error;
        std::vector<std::pair<int64_t, Object*>> compute;
        ASSERT_TRUE(
            MakeBuiltinComputeShaders(std::string(ZORVA_SOURCE_DIR) + "/content/player/shaders", compute, error))
            << error;
        // This list copies pointers for the writer only. The separate lists remain the ones to
        // destroy from, so each object is destroyed once, by the function for its kind.
        std::vector<std::pair<int64_t, Object*>> resources = meshes;
        resources.insert(resources.end(), textures.begin(), textures.end());
        resources.insert(resources.end(), compute.begin(), compute.end());
        m_Folder.MakeFolder("Library");
        ASSERT_TRUE(WriteBuiltinResources(shaders, resources, m_Folder.Path("Library/zorva default resources")));
        // Destroying runs in the reverse order of making: the shaders go last, after the font's
        // material that was made with one of them.
        DestroyBuiltinComputeShaders(compute);
        DestroyBuiltinTextures(textures);
        DestroyBuiltinMeshes(meshes);
        DestroyBuiltinShaders(shaders);
        // The store opens only once the file is complete and the made objects are gone.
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
        // The smallest mesh, the quad, has four vertices.
        EXPECT_GT(mesh->GetVertexCount(), 3u) << name;
        // The comparison is exact: an extra channel, such as tangents or colours, fails as much as
        // a missing one.
        EXPECT_EQ((1u << kVertexChannelPosition) | (1u << kVertexChannelNormal) | (1u << kVertexChannelTexCoord0),
                  mesh->GetAvailableChannels())
            << name;
        EXPECT_EQ(kMeshIndexFormat16, mesh->GetIndexFormat()) << name;
        EXPECT_TRUE(mesh->IsReadable()) << name;
        EXPECT_EQ(0u, mesh->GetSubMesh(0).indexCount % 3) << name;
        // Unit sizes around the origin.
        const AABB& bounds = mesh->GetLocalAABB();
        // Extents are half sizes: x may span one unit and y two, which leaves room for shapes
        // taller than they are wide.
        EXPECT_LE(bounds.m_Extent.x, 0.5f + 1e-4f) << name;
        EXPECT_LE(bounds.m_Extent.y, 1.0f + 1e-4f) << name;
        EXPECT_NEAR(0.0f, bounds.m_Center.x, 1e-4f) << name;
    }
    const Mesh* cube = GetBuiltinResourceStore().GetResource<Mesh>("Cube.fbx");
    // Six faces with four corners each make 24 vertices, since corners are not shared between
    // faces whose normals differ; two triangles per face make 6 * 2 * 3 = 36 indices.
    EXPECT_EQ(24u, cube->GetVertexCount());
    EXPECT_EQ(36u, cube->GetSubMesh(0).indexCount);
}

TEST_F(BuiltinMeshesTest, TheBuiltinQuadAndCubeDrawWithTheBuiltinColouredShader)
{
    Shader* shader = GetBuiltinResourceStore().GetResource<Shader>("Internal-Colored.shader");
    ASSERT_NE(nullptr, shader);
    // The shader loaded from the file takes the fixture's place for its coloured shader, so the
    // draws below test the stored one.
    m_Colored = shader;
    Material* material = ColoredMaterial(ColorRGBAf(0, 1, 0, 1));
    const Pixel green = {0, 255, 0, 255};

    // The unit quad scaled by two covers the whole target.
    Mesh* quad = GetBuiltinResourceStore().GetResource<Mesh>("Quad.fbx");
    ASSERT_NE(nullptr, quad);
    Matrix4x4f twice;
    twice.SetScale(Vector3f(2, 2, 1));
    // The target is cleared to blue so that a pixel the mesh misses can't count as green.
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
    // The square starts at (64 - 32) / 2 = 16 and ends at 16 + 32 - 1 = 47. Its first and last
    // corners are green, and the pixel one row before the first is not, so the square is in the
    // right place as well as of the right size.
    EXPECT_EQ(green, frame[16 * 64 + 16]);
    EXPECT_EQ(green, frame[47 * 64 + 47]);
    EXPECT_NE(green, frame[15 * 64 + 16]);
}

TEST_F(BuiltinMeshesTest, TheDefaultFontIsTheDynamicArialOverDejaVuSans)
{
    std::string error;
    EXPECT_TRUE(MakeBuiltinFont("/no/such/font.ttf", error).empty());
    EXPECT_NE(std::string::npos, error.find("/no/such/font.ttf"));

    // This font comes from the file written in SetUp, beside all the other resources.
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

    // Its material draws the atlas with the built-in font shader; the descent is stored with the font.
    EXPECT_LT(impl.m_Descent, 0.0f);
    Material* material = font->GetDefaultMaterial();
    ASSERT_NE(nullptr, material);
    // Font, texture and material are all stored as "Arial.ttf", so a lookup needs the type as
    // well. Comparing pointers shows that the font refers to the very object the store returns,
    // not to a second copy.
    EXPECT_EQ(material, GetBuiltinResourceStore().GetResource<Material>("Arial.ttf"));
    EXPECT_EQ(GetBuiltinResourceStore().GetResource<Shader>("Font.shader"), material->GetShader());
    EXPECT_EQ(texture, material->GetTexture(GetPropertyID("_MainTex")));
}

TEST_F(BuiltinMeshesTest, EachBuiltinTextureLoadsByNameWithoutALogEntry)
{
    struct Case
    {
        const char* name;
        int32_t width, height;
    };
    const Case cases[] = {{"ZorvaSplash-cube.png", 128, 128}, {"Soft.psd", 64, 64},
                          {"EscToExit_back.png", 128, 16},    {"EscToExit_text.png", 128, 16},
                          {"WarningSign.psd", 32, 32},        {"VR/ZorvaSplash-HolographicTrackingLoss.png", 64, 32}};
    // The capture starts after SetUp and before the first lookup, so it holds only what loading
    // the textures logs.
    LogCapture log;
    for (const Case& c : cases)
    {
        Texture2D* texture = GetBuiltinResourceStore().GetResource<Texture2D>(c.name);
        ASSERT_NE(nullptr, texture) << c.name;
        EXPECT_EQ(c.width, texture->GetDataWidth()) << c.name;
        EXPECT_EQ(c.height, texture->GetDataHeight()) << c.name;
        // The buffer is sized from the expected dimensions, and its length goes along with the
        // call.
        std::vector<ColorRGBA32> pixels(size_t(c.width * c.height));
        ASSERT_TRUE(texture->GetPixels32(0, pixels.data(), int64_t(pixels.size()))) << c.name;
        // Every image has both drawn and empty (or darker) texels: none is a blank fill.
        bool differ = false;
        // Comparing with the first texel is enough: if no texel differs from it in alpha or red,
        // those channels are uniform.
        for (const ColorRGBA32& p : pixels)
            differ = differ || p.a != pixels[0].a || p.r != pixels[0].r;
        EXPECT_TRUE(differ) << c.name;
    }
    // The message is evaluated only when the check fails, so the first entry is read only if there
    // is one.
    EXPECT_TRUE(log.Entries().empty()) << log.Entries()[0].message;

    // The logo's corner is transparent and its middle an opaque grey face; the spot is solid at its centre.
    Texture2D* logo = GetBuiltinResourceStore().GetResource<Texture2D>("ZorvaSplash-cube.png");
    std::vector<ColorRGBA32> pixels(128 * 128);
    ASSERT_TRUE(logo->GetPixels32(0, pixels.data(), 128 * 128));
    EXPECT_EQ(0, pixels[0].a);
    // Texels are stored row by row, so this is row 64, column 40.
    EXPECT_EQ(255, pixels[64 * 128 + 40].a);
    Texture2D* soft = GetBuiltinResourceStore().GetResource<Texture2D>("Soft.psd");
    std::vector<ColorRGBA32> spot(64 * 64);
    ASSERT_TRUE(soft->GetPixels32(0, spot.data(), 64 * 64));
    EXPECT_GT(spot[32 * 64 + 32].a, 240);
    EXPECT_EQ(0, spot[0].a);

    // The splash screen draws the logo through its sprite: the whole texture, loaded with it.
    Sprite* sprite = GetBuiltinResourceStore().GetResource<Sprite>("ZorvaSplash-cube.png");
    ASSERT_NE(nullptr, sprite);
    // The sprite must refer to the same loaded texture, not to another copy of it.
    EXPECT_EQ(logo, sprite->GetRenderData().GetTexture());
    EXPECT_EQ(Rectf(0, 0, 128, 128), sprite->GetRect());
    EXPECT_EQ(Rectf(0, 0, 128, 128), sprite->GetRenderData().textureRect);
}

TEST_F(BuiltinMeshesTest, TheSkinningComputeShadersLoadWithTheirKernelsInIndexOrder)
{
    struct Case
    {
        const char* name;
        size_t kernels;
        size_t index;
        const char* kernel;
    };
    // Each case gives the number of kernels and one name at a known index: "Skin4" is at 12 of 0
    // to 15, and "BlendShapeNT" is the last of three. Kernels are dispatched by index, so a
    // changed order would run the wrong one even with every name present.
    for (const Case& c : {Case{"Internal-Skinning.compute", 16, 12, "Skin4"},
                          Case{"Internal-BlendShape.compute", 3, 2, "BlendShapeNT"}})
    {
        ComputeShader* shader = GetBuiltinResourceStore().GetResource<ComputeShader>(c.name);
        ASSERT_NE(nullptr, shader) << c.name;
        // The stored variant, for OpenGL ES 3 at level 5 (a device of another level looks for its own beside it).
        const ComputeShaderVariant* stored = nullptr;
        for (const ComputeShaderVariant& variant : shader->GetVariants())
            if (variant.targetRenderer == int32_t(kGfxRendererOpenGLES3x) && variant.targetLevel == 5)
                stored = &variant;
        ASSERT_NE(nullptr, stored) << c.name;
        const ComputeShaderVariant& variant = *stored;
        ASSERT_EQ(c.kernels, variant.kernels.size()) << c.name;
        // Kernel names are stored as property IDs, so the expected name is turned into one first.
        EXPECT_EQ(GetPropertyID(c.kernel), variant.kernels[c.index].name) << c.name;
        const std::string code(variant.kernels[c.index].code.begin(), variant.kernels[c.index].code.end());
        // Position 0 means the code starts with the version line; GLSL allows nothing but white
        // space and comments before it.
        EXPECT_EQ(0u, code.find("#version 310 es\n")) << c.name;
        EXPECT_EQ(std::string::npos, code.find("#pragma kernel")) << c.name;
    }
}

// Every face is seen from outside, as the device's front faces are (clockwise on screen): its winding agrees with
// its normals, which point away from the middle of the closed meshes. Culled back faces show nothing else.
TEST_F(BuiltinMeshesTest, EveryBuiltinMeshFacesOutward)
{
    for (const char* name : kMeshNames)
    {
        const Mesh* mesh = GetBuiltinResourceStore().GetResource<Mesh>(name);
        ASSERT_NE(nullptr, mesh) << name;
        const std::string text(name);
        // Flat meshes have no inside. From the middle of a quad to the centre of one of its
        // triangles the way lies in the quad's own plane, at right angles to the facing, so the
        // product would be 0 and count as wrong.
        const bool open = text == "Quad.fbx" || text == "Plane.fbx" || text == "New-Plane.fbx";
        dynamic_array<Vector3f> positions(kMemTempAlloc), normals(kMemTempAlloc);
        dynamic_array<uint32_t> triangles(kMemTempAlloc);
        mesh->GetVertices(positions);
        // The array gets its full size before the channel is written into it. A normal left at
        // zero would give a product of 0 below and be counted as wrong.
        normals.resize_initialized(mesh->GetVertexCount(), Vector3f(0, 0, 0));
        ExtractVertexChannel(mesh->GetVertexData(), kVertexChannelNormal, kVertexFormatFloat32, 3, normals.data());
        mesh->GetTriangles(triangles, 0);
        ASSERT_EQ(positions.size(), normals.size()) << name;
        const Vector3f middle = mesh->GetLocalAABB().m_Center;
        int wrong = 0;
        // Adding to t rather than subtracting from the unsigned size keeps an empty list from
        // wrapping round.
        for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        {
            const Vector3f& a = positions[triangles[t]];
            // The order of the corners sets the sign. Corners (0,0,0), (0,1,0), (1,0,0) give
            // (0,0,-1), towards a viewer who looks along +z with x to the right and sees them
            // clockwise.
            const Vector3f facing = Cross(positions[triangles[t + 1]] - a, positions[triangles[t + 2]] - a);
            // A triangle with two corners in one place has no direction; its zero product would
            // otherwise count as wrong.
            if (Magnitude(facing) < 1e-7f)
                continue;
            const Vector3f centre = (a + positions[triangles[t + 1]] + positions[triangles[t + 2]]) / 3.0f;
            // A triangle counts once even if both tests fail. The first compares its facing with
            // the normal of its first corner; the second, for closed meshes, with the way out from
            // the middle, which catches a mesh whose winding and normals are both turned inward.
            wrong += Dot(facing, normals[triangles[t]]) <= 0 || (!open && Dot(facing, centre - middle) <= 0) ? 1 : 0;
        }
        EXPECT_EQ(0, wrong) << name << " of " << triangles.size() / 3;
    }
}
