// Forward objects of the deferred paths in the camera's depth textures, on Mesa, on both deferred paths: a
// transparent caster's depth is added to the depth texture where the device copies deferred depth, a leftover
// (no deferred pass) is drawn into the depth-normals texture with the replacement of its "RenderType", and
// before lighting a leftover that receives shadows is drawn into the G-buffer depth under a shadowed main light.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/DeferredUtilities.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/Mesh/StaticMeshVertexFormat.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ScriptMapper.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class ForwardObjectsIntoDepthTest : public DeferredGLESTest
{
protected:
    void SetUp() override
    {
        DeferredGLESTest::SetUp();
        m_SavedDepthCopy = GetGraphicsCaps().hasDeferredDepthCopy;
        BuiltinShaderSetting(kBuiltinShaderDeferredReflections).m_Mode = 0;
        // The deferred paths draw into a target of the camera's stack, copied to the screen at its end, and
        // combine their depth-normals texture from the G-buffer.
        AddMappedShader("BlitCopy.shader");
        AddMappedShader("Internal-CombineDepthNormals.shader");
        ResolveStaticMeshVertexFormats();
    }
    void TearDown() override
    {
        // The blit material is made on first use and kept; it goes with this test's shader.
        if (Material* blit = ImageFilters::GetBlitMaterial(ImageFilters::kBlitMaterialCopy))
            DestroyObjectHighLevel(blit);
        ClearStaticMeshVertexFormats();
        GetGraphicsCaps().hasDeferredDepthCopy = m_SavedDepthCopy;
        DeferredGLESTest::TearDown();
    }
    // Deferred paths need a perspective camera: 1.5 before the quads, seeing 0.87 to every side of them.
    Camera& DeferredCamera()
    {
        Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
        camera.SetOrthographic(false);
        camera.SetFar(100);
        camera.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(0, 0, -1.5f));
        return camera;
    }
    Material* ShowMaterial(const char* glsl)
    {
        Material* material = Material::CreateMaterial(
            TestShader(std::string("shader Test/Show Into Depth\n") + kCommon +
                       "subshader\ntag Queue Overlay\npass\nzwrite 0\nztest 8\ncull 0\nvariant " + glsl + "\n"),
            0);
        m_Objects.insert(m_Objects.begin(), material);
        return material;
    }
    // A flat colour drawn forward (no deferred pass) with the depth test given, and a caster pass.
    Material* ForwardCaster(const char* queue, int ztest, const ColorRGBAf& color)
    {
        Shader* shader = TestShader(std::string("shader Test/Forward Caster ") + queue + std::to_string(ztest) +
                                        "\ncommon ZorvaCommon.glsl\nproperty _Color color 1 1 1 1\nsubshader\n"
                                        "tag Queue " +
                                        queue + "\npass\nzwrite 1\nztest " + std::to_string(ztest) +
                                        "\ncull 0\nvariant UnlitColor.glsl\n"
                                        "pass SHADOWCASTER\ntag LightMode ShadowCaster\nzwrite 1\nztest 4\ncull 0\n"
                                        "variant ShadowCasterDepth.glsl\n",
                                    "content/player/shaders");
        Material* material = Material::CreateMaterial(shader, 0);
        m_Objects.insert(m_Objects.begin(), material);
        material->SetColor(GetPropertyID("_Color"), color);
        return material;
    }
    static constexpr const char* kCommon = "common ../../../../content/player/shaders/ZorvaCommon.glsl\n";
    bool m_SavedDepthCopy = false;
};

// The show quad samples the depth texture after the transparent pass, from the camera's last event.
TEST_F(ForwardObjectsIntoDepthTest, ATransparentCastersDepthIsAddedToTheDeferredDepthTexture)
{
    GetGraphicsCaps().hasDeferredDepthCopy = true;
    Camera& camera = DeferredCamera();
    camera.SetDepthTextureMode(1);
    MakeFacingQuad("Deferred", Vector3f(-0.5f, 0, 0), {ColorMaterial("Lit-Diffuse.shader", ColorRGBAf(1, 1, 1, 1))});
    MakeFacingQuad("Glass", Vector3f(0.5f, 0, 0), {ForwardCaster("Transparent", 4, ColorRGBAf(1, 0, 0, 1))});
    RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create(kMemTempAlloc, "Show depth");
    Matrix4x4f show;
    show.SetTRS(Vector3f(0, 0, -1), Quaternionf(0, 0, 0, 1), Vector3f(2, 2, 1));
    buffer->AddDrawMesh(QuadMesh(), show, ShowMaterial("ShowCameraDepth.glsl"), 0, -1, nullptr);
    camera.GetRenderingEvents().AddCommandBuffer(kCameraEventAfterEverything, buffer, ~0u);
    for (int32_t path : {3, 2})
    {
        SCOPED_TRACE(path);
        camera.SetRenderingPath(path);
        ASSERT_EQ(path, camera.GetRenderingPath());
        const std::vector<Pixel> pixels = Render(camera);
        const int deferred = At(pixels, 16, 32)[0];
        EXPECT_LT(deferred, 250) << "the deferred quad's depth";
        EXPECT_NEAR(deferred, At(pixels, 48, 32)[0], 1) << "the glass at the same depth";
        EXPECT_GE(At(pixels, 32, 4)[0], 254) << "the far plane above both";
    }
    GetGraphicsCaps().hasDeferredDepthCopy = false;
    camera.SetRenderingPath(3);
    EXPECT_GE(At(Render(camera), 48, 32)[0], 254) << "where depth is not a copy, the glass is not added";
    camera.GetRenderingEvents().RemoveAllCommandBuffers();
    buffer->Release();
}

// The leftover gets the replacement's green; the deferred quad keeps the normals combined from the G-buffer.
TEST_F(ForwardObjectsIntoDepthTest, ALeftoverIsDrawnIntoTheDepthNormalsTextureByItsRenderType)
{
    SetBuiltinShader(kBuiltinShaderDepthNormals,
                     TestShader(std::string("shader Test/Replace Leftover\n") + kCommon +
                                "subshader\ntag RenderType Opaque\npass\nzwrite 1\nztest 4\ncull 0\n"
                                "variant ReplaceOpaque.glsl\n"));
    Camera& camera = DeferredCamera();
    camera.SetDepthTextureMode(2);
    MakeFacingQuad("Deferred", Vector3f(-0.5f, 0, 0), {ColorMaterial("Lit-Diffuse.shader", ColorRGBAf(1, 1, 1, 1))});
    Material* flat = Opaque(ColorRGBAf(1, 0, 0, 1));
    flat->SetTag("RenderType", "Opaque");
    MakeFacingQuad("Leftover", Vector3f(0.5f, 0, 0), {flat});
    MakeQuad("Show", Vector3f(0, 0, -1), {ShowMaterial("ShowDepthNormals.glsl")}, 2.0f);
    auto green = [](const Pixel& p) { return p[0] < 5 && p[1] > 250 && p[2] < 5; };
    for (int32_t path : {3, 2})
    {
        SCOPED_TRACE(path);
        camera.SetRenderingPath(path);
        ASSERT_EQ(path, camera.GetRenderingPath());
        const std::vector<Pixel> pixels = Render(camera);
        EXPECT_TRUE(green(At(pixels, 48, 32)))
            << int(At(pixels, 48, 32)[0]) << " " << int(At(pixels, 48, 32)[1]) << " " << int(At(pixels, 48, 32)[2]);
        EXPECT_FALSE(green(At(pixels, 16, 32)));
    }
}

// The forward pass tests for nearer depth only: where the caster pass already wrote the object's depth, the
// object's colour does not show. Without a camera depth texture only shadow receivers are drawn ahead. Deferred
// shading only: the light pre-pass's final pass clears the depth as the camera asks before the leftovers draw.
TEST_F(ForwardObjectsIntoDepthTest, ShadowReceivingLeftoversAreInTheDepthBeforeLightingUnderAShadowedMainLight)
{
    Camera& camera = DeferredCamera();
    camera.SetDepthTextureMode(0);
    Light& sun = MakeLight(kLightDirectional, ColorRGBAf(1, 1, 1, 1), Vector3f(0, 0, -5), Quaternionf(0, 0, 0, 1));
    MakeFacingQuad("Deferred", Vector3f(0, 0.5f, 0), {ColorMaterial("Lit-Diffuse.shader", ColorRGBAf(1, 1, 1, 1))},
                   0.5f);
    MakeFacingQuad("Receiver", Vector3f(-0.5f, -0.5f, 0), {ForwardCaster("Geometry", 2, ColorRGBAf(0, 1, 0, 1))});
    MakeFacingQuad("Not receiving", Vector3f(0.5f, -0.5f, 0), {ForwardCaster("Geometry", 2, ColorRGBAf(0, 1, 0, 1))})
        .SetReceiveShadows(false);
    auto green = [](const Pixel& p) { return p[0] < 5 && p[1] > 250 && p[2] < 5; };
    for (int32_t shadows : {0, 1})
    {
        sun.GetSharedLightData()->shadows.m_Type = shadows;
        SCOPED_TRACE("shadows " + std::to_string(shadows));
        camera.SetRenderingPath(3);
        ASSERT_EQ(3, camera.GetRenderingPath());
        const std::vector<Pixel> pixels = Render(camera);
        int receiverGreen = 0, otherGreen = 0;
        for (int y : {16, 48})
        {
            receiverGreen += green(At(pixels, 16, y)) ? 1 : 0;
            otherGreen += green(At(pixels, 48, y)) ? 1 : 0;
        }
        EXPECT_EQ(1, otherGreen);
        EXPECT_EQ(shadows == 0 ? 1 : 0, receiverGreen);
    }
}
} // namespace
