// The albedo and emission meta pass on Mesa: a quad drawn through the "Standard" shader's meta pass at its
// realtime lightmap UVs reads back in its place of the system atlas, dilated and downsampled; the device's state
// is as it was; requests without a device are refused.

#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/GI/AlbedoRenderer.h"
#include "Runtime/Graphics/AsyncGPUReadbackRequest.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Support/LogCapture.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
class AlbedoRendererTest : public RenderLoopGLESTest
{
protected:
    // A quad whose realtime lightmap UVs cover the lower left quarter of the atlas.
    MeshRenderer& QuarterQuad(Material* material)
    {
        Mesh* mesh = Track(CreateObjectFromCode<Mesh>());
        const Vector3f corners[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
        const float uvs[8] = {0.0f, 0.0f, 0.5f, 0.0f, 0.5f, 0.5f, 0.0f, 0.5f};
        const uint32_t triangles[6] = {0, 2, 1, 0, 3, 2};
        mesh->SetVertices(corners, 4);
        mesh->SetUVs(2, uvs, 2, 4);
        EXPECT_TRUE(mesh->SetIndices(triangles, 6, 0, kPrimitiveTriangles));
        mesh->RecalculateBounds();
        MeshRenderer& renderer = MakeQuad("Quarter", Vector3f(3, 0, 0), {material});
        renderer.SetMeshID(mesh->GetInstanceID());
        return renderer;
    }
    dynamic_array<MetaPassRendererInfo> One(const MeshRenderer& renderer)
    {
        dynamic_array<MetaPassRendererInfo> renderers(kMemTempAlloc);
        MetaPassRendererInfo info;
        info.instanceID = renderer.GetInstanceID();
        renderers.push_back(info);
        return renderers;
    }
    // The albedo of a width x height target as read back, neither dilated nor downsampled.
    std::vector<uint8_t> Undilated(const dynamic_array<MetaPassRendererInfo>& renderers, int32_t width, int32_t height,
                                   int32_t flags = kMetaPassAlbedo)
    {
        std::vector<uint8_t> albedo(size_t(width) * size_t(height) * 4, 0xCD);
        EXPECT_TRUE(RenderAlbedoImmediate(width, height, renderers, albedo.data(), 0, 0, flags, false, nullptr));
        return albedo;
    }
    static const uint8_t* TexelOf(const std::vector<uint8_t>& albedo, int32_t width, int32_t x, int32_t y)
    {
        return &albedo[(size_t(y) * size_t(width) + size_t(x)) * 4];
    }
};

TEST_F(AlbedoRendererTest, AQuadsAlbedoLandsInItsQuarterOfTheAtlasDilatedAndDownsampled)
{
    Material* red = ColorMaterial("Standard.shader", ColorRGBAf(1, 0, 0, 1));
    ASSERT_GE(GetMetaPassIndex(red->GetShader()), 0);
    const dynamic_array<MetaPassRendererInfo> renderers = One(QuarterQuad(red));

    GfxDevice& device = GetGfxDevice();
    Matrix4x4f view, world, projection;
    view.SetTranslate(Vector3f(1, 2, 3));
    world.SetScale(Vector3f(2, 2, 2));
    projection.SetOrtho(-3, 3, -2, 2, -1, 5);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    device.SetProjectionMatrix(projection);
    const bool srgb = device.GetSRGBWrite();
    const bool wireframe = device.GetWireframe();

    std::vector<uint8_t> albedo(8 * 8 * 4, 0xCD);
    ASSERT_TRUE(RenderAlbedoImmediate(16, 16, renderers, albedo.data(), 1, 1, kMetaPassAlbedo, true, nullptr));
    const auto texel = [&](int x, int y) { return &albedo[size_t(y * 8 + x) * 4]; };
    // Red at the output's cap (0.97 of full), opaque, over the quarter.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const uint8_t* t = texel(x, y);
            EXPECT_NEAR(t[0], 247, 2) << x << "," << y;
            EXPECT_EQ(t[1], 0) << x << "," << y;
            EXPECT_EQ(t[2], 0) << x << "," << y;
            EXPECT_EQ(t[3], 255) << x << "," << y;
        }
    // One dilation pass grew the quarter by one full-size texel: half of each bordering output texel is red.
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_GT(texel(4, i)[0], 60) << i;
        EXPECT_LT(texel(4, i)[3], 255) << i;
        EXPECT_GT(texel(i, 4)[0], 60) << i;
    }
    // Beyond that the atlas stays empty.
    for (int y = 0; y < 8; ++y)
        for (int x = 5; x < 8; ++x)
            EXPECT_EQ(texel(x, y)[3], 0) << x << "," << y;

    EXPECT_EQ(device.GetSRGBWrite(), srgb);
    EXPECT_EQ(device.GetWireframe(), wireframe);
    const auto same = [](const Matrix4x4f& a, const Matrix4x4f& b)
    { return std::memcmp(a.m_Data, b.m_Data, sizeof(a.m_Data)) == 0; };
    EXPECT_TRUE(same(device.GetViewMatrix(), view));
    EXPECT_TRUE(same(device.GetWorldMatrix(), world));
    EXPECT_TRUE(same(device.GetProjectionMatrix(), projection));
    // The control vectors are cleared after the draws.
    ShaderPropertySheet& globals = GetGlobalPassContext().m_Properties;
    const int32_t vertexControl = globals.FindPropertyIndex(GetPropertyID("zorva_MetaVertexControl"), kShaderPropVector);
    ASSERT_GE(vertexControl, 0);
    float control[4];
    globals.GetVector(vertexControl, control);
    EXPECT_EQ(control[0], 0.0f);
    EXPECT_EQ(control[1], 0.0f);
}

TEST_F(AlbedoRendererTest, EmissionIsDrawnOnlyForMaterialsWhoseGIFlagsSayItIsNotBlack)
{
    Material* glowing = ColorMaterial("Standard.shader", ColorRGBAf(1, 1, 1, 1));
    glowing->SetColor(GetPropertyID("_EmissionColor"), ColorRGBAf(0, 2, 0, 1));
    const dynamic_array<MetaPassRendererInfo> renderers = One(QuarterQuad(glowing));
    struct Case
    {
        uint32_t giFlags;
        float green;
    };
    // Realtime emissive; realtime emissive but black; baked only (not asked for).
    for (const Case& c : {Case{1, 2.0f}, Case{1 | 4, 0.0f}, Case{2, 0.0f}})
    {
        glowing->SetLightmapFlags(c.giFlags);
        std::vector<uint8_t> emission(8 * 8 * 8, 0xCD);
        ASSERT_TRUE(RenderEmissiveImmediate(16, 16, renderers, emission.data(), 1, 0, kMetaPassRealtimeEmission,
                                            true, nullptr));
        uint16_t texel[4];
        std::memcpy(texel, &emission[0], sizeof(texel));
        EXPECT_NEAR(HalfToFloat(texel[1]), c.green, 0.01f) << c.giFlags;
        // The cleared alpha is 1 where nothing was drawn as well.
        EXPECT_EQ(HalfToFloat(texel[3]), 1.0f) << c.giFlags;
    }
}

TEST_F(AlbedoRendererTest, TheAsynchronousPathGivesTheImmediateBytesOnceItsReadbackArrives)
{
    Material* red = ColorMaterial("Standard.shader", ColorRGBAf(1, 0, 0, 1));
    const dynamic_array<MetaPassRendererInfo> renderers = One(QuarterQuad(red));
    std::vector<uint8_t> immediate(8 * 8 * 4, 0);
    ASSERT_TRUE(RenderAlbedoImmediate(16, 16, renderers, immediate.data(), 1, 1, kMetaPassAlbedo, true, nullptr));

    AsyncGPUReadbackRequest request;
    request.Init(16 * 16 * 4, false);
    AlbedoReadbackSet set;
    set.albedo = &request;
    ASSERT_TRUE(RenderAlbedoAsync(16, 16, renderers, set, kMetaPassAlbedo));
    ASSERT_NE(set.albedoTexture, nullptr);
    int frames = 0;
    while (request.Update(false) == kAsyncReadbackInFlight && frames < 100)
    {
        m_Device->BeginFrame();
        m_Device->EndFrame();
        ++frames;
    }
    ASSERT_EQ(request.GetStatus(), kAsyncReadbackDone);
    const ImageReference image(16, 16, 16 * 4, 4, const_cast<void*>(request.GetData()));
    std::vector<uint8_t> later(8 * 8 * 4, 0xCD);
    ProcessAlbedoReadback(image, later.data(), 1, 1, true, nullptr);
    EXPECT_EQ(later, immediate);
    GetRenderBufferManager().ReleaseTempBuffer(set.albedoTexture);
    request.Reset();
}

TEST_F(AlbedoRendererTest, OfTwoMetaPassesTheLaterOneIsDrawn)
{
    // The flat colour pass places the quad by its position (over the whole 0..1 target, at full strength); the
    // meta pass by its realtime UVs (over the lower left quarter, at the output's cap).
    const std::string head = "shader Test/Two Meta Passes\ncommon ZorvaCommon.glsl\nproperty _Color color 1 1 1 1\n"
                             "subshader\n";
    const std::string flat = "pass META\ntag LightMode Meta\nzwrite 0\nztest 8\ncull 0\nvariant UnlitColor.glsl\n";
    const std::string meta = "pass META\ntag LightMode Meta\nzwrite 0\nztest 8\ncull 0\nvariant Meta.glsl\n";
    struct Case
    {
        const char* name;
        std::string passes;
        bool wholeTarget;
    };
    for (const Case& c : {Case{"meta last", flat + meta, false}, Case{"flat last", meta + flat, true}})
    {
        SCOPED_TRACE(c.name);
        Shader* shader = TestShader(head + c.passes, "content/player/shaders");
        ASSERT_EQ(GetMetaPassIndex(shader), 1);
        Material* material = Material::CreateMaterial(shader, 0);
        m_Objects.insert(m_Objects.begin(), material);
        material->SetColor(GetPropertyID("_Color"), ColorRGBAf(1, 0, 0, 1));
        MeshRenderer& renderer = QuarterQuad(material);
        renderer.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(0.5f, 0.5f, 0));
        const std::vector<uint8_t> albedo = Undilated(One(renderer), 8, 8);
        EXPECT_EQ(TexelOf(albedo, 8, 1, 1)[0], c.wholeTarget ? 255 : 247);
        EXPECT_EQ(TexelOf(albedo, 8, 6, 6)[3], c.wholeTarget ? 255 : 0);
    }
}

TEST_F(AlbedoRendererTest, AStaticBatchDrawsItsMaterialsOnItsOwnSubMeshesUpToItsLast)
{
    // Six sub-meshes, sub-mesh k two texels wide at x 5k + 1 of a 32 x 8 target, gaps between them.
    Mesh* mesh = Track(CreateObjectFromCode<Mesh>());
    std::vector<Vector3f> corners;
    std::vector<float> uvs;
    for (int k = 0; k < 6; ++k)
    {
        const float u0 = float(5 * k + 1) / 32.0f, u1 = float(5 * k + 3) / 32.0f, v0 = 2.0f / 8.0f, v1 = 4.0f / 8.0f;
        const float quad[8] = {u0, v0, u1, v0, u1, v1, u0, v1};
        for (int i = 0; i < 4; ++i)
        {
            corners.push_back(Vector3f(quad[2 * i], quad[2 * i + 1], 0));
            uvs.push_back(quad[2 * i]);
            uvs.push_back(quad[2 * i + 1]);
        }
    }
    mesh->SetVertices(corners.data(), uint32_t(corners.size()));
    mesh->SetUVs(2, uvs.data(), 2, uint32_t(corners.size()));
    mesh->SetSubMeshCount(6, false);
    for (uint32_t k = 0; k < 6; ++k)
    {
        const uint32_t triangles[6] = {4 * k, 4 * k + 2, 4 * k + 1, 4 * k, 4 * k + 3, 4 * k + 2};
        ASSERT_TRUE(mesh->SetIndices(triangles, 6, int(k), kPrimitiveTriangles));
    }
    mesh->RecalculateBounds();
    Material* red = ColorMaterial("Standard.shader", ColorRGBAf(1, 0, 0, 1));
    Material* green = ColorMaterial("Standard.shader", ColorRGBAf(0, 1, 0, 1));
    Material* blue = ColorMaterial("Standard.shader", ColorRGBAf(0, 0, 1, 1));
    MeshRenderer& renderer = MakeQuad("Batched", Vector3f(0, 0, 0), {red, green, blue});
    renderer.SetMeshID(mesh->GetInstanceID());
    // The batch holds two of the combined mesh's sub-meshes from the fifth: the third material falls on the last.
    renderer.SetStaticBatchInfo(4, 2);
    const std::vector<uint8_t> albedo = Undilated(One(renderer), 32, 8);
    const uint8_t kRed[3] = {247, 0, 0}, kBlue[3] = {0, 0, 247};
    for (int k = 0; k < 6; ++k)
        for (int x = 5 * k + 1; x < 5 * k + 3; ++x)
            for (int y = 2; y < 4; ++y)
            {
                const uint8_t* t = TexelOf(albedo, 32, x, y);
                SCOPED_TRACE("sub-mesh " + std::to_string(k) + " at " + std::to_string(x) + "," + std::to_string(y));
                if (k < 4)
                {
                    EXPECT_EQ(t[3], 0);
                    continue;
                }
                const uint8_t* expected = k == 4 ? kRed : kBlue;
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(t[c], expected[c], 2) << c;
                EXPECT_EQ(t[3], 255);
            }
}

TEST_F(AlbedoRendererTest, TheAlbedoBoostRaisesTheColourToOneOverTheBoost)
{
    Material* grey = ColorMaterial("Standard.shader", ColorRGBAf(0.25f, 0.25f, 0.25f, 1));
    const dynamic_array<MetaPassRendererInfo> renderers = One(QuarterQuad(grey));
    GISettings& gi = GetGISettings();
    const float saved = gi.m_AlbedoBoost;
    // The meta pass raises the colour to zorva_OneOverOutputBoost: 0.25 ^ (1 / 2) is 0.5.
    for (const float boost : {1.0f, 2.0f, 4.0f})
    {
        gi.m_AlbedoBoost = boost;
        const std::vector<uint8_t> albedo = Undilated(renderers, 8, 8);
        const int expected = int(std::lround(std::pow(0.25f, 1.0f / boost) * 255.0f));
        EXPECT_NEAR(TexelOf(albedo, 8, 1, 1)[0], expected, 1) << boost;
        const int32_t index = GetGlobalPassContext().m_Properties.FindPropertyIndex(
            GetPropertyID("zorva_OneOverOutputBoost"), kShaderPropFloat);
        ASSERT_GE(index, 0);
        EXPECT_EQ(GetGlobalPassContext().m_Properties.GetFloat(index), 1.0f / boost);
    }
    gi.m_AlbedoBoost = saved;
}

TEST_F(AlbedoRendererTest, AMaterialWithoutAMetaPassIsSkippedWithItsLineAndTheOthersAreDrawn)
{
    // The default material the meta pass falls back on has no meta pass here either.
    ASSERT_LT(GetMetaPassIndex(Material::GetDefaultPipelineMaterial()->GetShader()), 0);
    Material* plain = Opaque(ColorRGBAf(1, 1, 1, 1));
    plain->SetName("Plain");
    Material* red = ColorMaterial("Standard.shader", ColorRGBAf(1, 0, 0, 1));
    dynamic_array<MetaPassRendererInfo> renderers = One(QuarterQuad(plain));
    MeshRenderer& drawn = QuarterQuad(red);
    drawn.GetGameObject().SetName("Drawn");
    renderers.push_back(One(drawn)[0]);
    LogCapture log;
    const std::vector<uint8_t> albedo = Undilated(renderers, 8, 8);
    // Once for each of the meta pass's two draws, filled and in wireframe.
    const std::string line = "GI: material 'Plain' does not have Meta pass, and could not find default material. "
                             "Object 'Quarter' will not be affecting GI.\n";
    EXPECT_EQ(log.Console(), line + line);
    EXPECT_EQ(TexelOf(albedo, 8, 1, 1)[0], 247);
    EXPECT_EQ(TexelOf(albedo, 8, 1, 1)[3], 255);
}

TEST_F(AlbedoRendererTest, TheStaticLightmapFlagPlacesVerticesByTheFirstUVSetDuringTheDraws)
{
    // The realtime UVs (set 2) cover the lower left quarter, the static ones (set 1) the upper right.
    Material* red = ColorMaterial("Standard.shader", ColorRGBAf(1, 0, 0, 1));
    MeshRenderer& renderer = QuarterQuad(red);
    Mesh* mesh = renderer.GetCachedMesh();
    ASSERT_NE(mesh, nullptr);
    const float staticUVs[8] = {0.5f, 0.5f, 1.0f, 0.5f, 1.0f, 1.0f, 0.5f, 1.0f};
    mesh->SetUVs(1, staticUVs, 2, 4);
    struct Case
    {
        int32_t flags;
        int32_t drawnX, emptyX;
    };
    for (const Case& c : {Case{kMetaPassAlbedo, 1, 6}, Case{kMetaPassAlbedo | kMetaPassStaticLightmapUVs, 6, 1}})
    {
        SCOPED_TRACE(c.flags);
        const std::vector<uint8_t> albedo = Undilated(One(renderer), 8, 8, c.flags);
        EXPECT_EQ(TexelOf(albedo, 8, c.drawnX, c.drawnX)[0], 247);
        EXPECT_EQ(TexelOf(albedo, 8, c.emptyX, c.emptyX)[3], 0);
    }
}
} // namespace
