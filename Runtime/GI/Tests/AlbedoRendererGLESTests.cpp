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

#include <cstring>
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
} // namespace
