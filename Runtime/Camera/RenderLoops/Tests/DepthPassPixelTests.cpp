// The camera's depth and depth-normals textures on Mesa. The depth pass draws the objects' caster passes: a
// test shader drawn last over the whole view shows the texture in grey; a near and a far quad read their
// depths in order, the background and a shadows-only quad read the far plane, and a transparent quad leaves
// what is behind it. The replacement pass draws the depth-normals texture with the sub-shader of the
// graphics settings' shader that matches each material's "RenderType".

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/DepthPass.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
class DepthPassPixelTest : public RenderLoopGLESTest
{
protected:
    Material* ShowMaterial(const char* glsl)
    {
        Material* material =
            Material::CreateMaterial(TestShader(std::string("shader Test/Show\n") + kCommon +
                                                "subshader\ntag Queue Overlay\npass\nzwrite 0\nztest 8\ncull 0\n"
                                                "variant " +
                                                glsl + "\n"),
                                     0);
        m_Objects.insert(m_Objects.begin(), material);
        return material;
    }
    static constexpr const char* kCommon = "common ../../../../content/player/shaders/ZorvaCommon.glsl\n";
};

TEST_F(DepthPassPixelTest, TheCamerasDepthTextureHoldsEachOpaqueCastersDepth)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    camera.SetFar(400);
    camera.SetDepthTextureMode(1);
    // The left half near (10 in front of the camera) but for its lowest quarter, where a shadows-only quad
    // stands before nothing; the right half far (210), with a transparent quad before its upper corner.
    Material* lit = ColorMaterial("Lit-Diffuse.shader", ColorRGBAf(1, 1, 1, 1));
    MakeQuad("Near", Vector3f(-0.5f, 0.25f, 0), {lit}, 1.0f)
        .GetGameObject()
        .GetTransformPtr()
        ->SetLocalScale(Vector3f(1, 1.5f, 1));
    MakeQuad("Far", Vector3f(0.5f, 0, 200), {lit}, 1.0f)
        .GetGameObject()
        .GetTransformPtr()
        ->SetLocalScale(Vector3f(1, 2, 1));
    MakeQuad("Shadows only", Vector3f(-0.75f, -0.75f, -1), {lit}, 0.5f).SetShadowCastingMode(3);
    MakeQuad("Glass", Vector3f(0.75f, 0.75f, -1), {Transparent(ColorRGBAf(1, 0, 0, 1))}, 0.5f);
    MakeQuad("Show", Vector3f(0, 0, -5), {ShowMaterial("ShowCameraDepth.glsl")}, 2.0f);
    const std::vector<Pixel> pixels = Render(camera);

    const int nearGrey = At(pixels, 16, 32)[0];
    const int farGrey = At(pixels, 48, 32)[0];
    EXPECT_LT(nearGrey, farGrey);
    EXPECT_LT(farGrey, 250);
    for (int x : {16, 48})
        EXPECT_EQ(At(pixels, x, 32)[0], At(pixels, x, 32)[2]) << "grey, not the objects' colours";
    int farPlaneCorners = 0, nearCorners = 0;
    for (int y : {4, 59})
        for (int x : {4, 59})
        {
            const int grey = At(pixels, x, y)[0];
            farPlaneCorners += grey >= 254 ? 1 : 0;
            nearCorners += std::abs(grey - nearGrey) <= 1 || std::abs(grey - farGrey) <= 1 ? 1 : 0;
        }
    // Whichever way the rows run: the shadows-only corner reads the far plane, the glass corner the far quad
    // behind it.
    EXPECT_EQ(1, farPlaneCorners);
    EXPECT_EQ(3, nearCorners);
}

// Four quadrants: "Opaque" and "Cutout" materials get those sub-shaders' colours (green, red), a material of a
// shader without the tag is left out (the clear colour stays), and a transparent "Opaque" one is drawn too:
// unlike the depth pass, the replacement pass takes every queue.
TEST_F(DepthPassPixelTest, TheDepthNormalsTextureDrawsEachObjectWithTheSubShaderOfItsRenderType)
{
    Shader* replacement = TestShader(std::string("shader Test/Replace By Type\n") + kCommon +
                                     "subshader\ntag RenderType Opaque\npass\nzwrite 1\nztest 4\ncull 0\n"
                                     "variant ReplaceOpaque.glsl\n"
                                     "subshader\ntag RenderType Cutout\npass\nzwrite 1\nztest 4\ncull 0\n"
                                     "variant ReplaceCutout.glsl\n");
    SetBuiltinShader(kBuiltinShaderDepthNormals, replacement);
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
    camera.SetDepthTextureMode(2);
    auto tagged = [&](const char* type)
    {
        Material* material = ColorMaterial("Lit-Diffuse.shader", ColorRGBAf(1, 1, 1, 1));
        if (type != nullptr)
            material->SetTag("RenderType", type);
        return material;
    };
    Material* opaque = tagged("Opaque");
    MakeQuad("Opaque", Vector3f(-0.5f, -0.5f, 0), {opaque});
    MakeQuad("Cutout", Vector3f(0.5f, -0.5f, 0), {tagged("Cutout")});
    MakeQuad("Untagged", Vector3f(-0.5f, 0.5f, 0), {tagged(nullptr)});
    Material* glass = Transparent(ColorRGBAf(1, 1, 1, 0.5f));
    glass->SetTag("RenderType", "Opaque");
    MakeQuad("Glass", Vector3f(0.5f, 0.5f, 0), {glass});
    MakeQuad("Show", Vector3f(0, 0, -5), {ShowMaterial("ShowDepthNormals.glsl")}, 2.0f);
    const std::vector<Pixel> pixels = Render(camera);

    int green = 0, red = 0, cleared = 0;
    for (int y : {16, 48})
        for (int x : {16, 48})
        {
            const Pixel& p = At(pixels, x, y);
            green += p[0] < 5 && p[1] > 250 && p[2] < 5 ? 1 : 0;
            red += p[0] > 250 && p[1] < 5 && p[2] < 5 ? 1 : 0;
            cleared += std::abs(p[0] - 128) <= 1 && std::abs(p[1] - 128) <= 1 && p[2] > 250 ? 1 : 0;
        }
    EXPECT_EQ(2, green);
    EXPECT_EQ(1, red);
    EXPECT_EQ(1, cleared);

    // The rule itself: without a tag the first sub-shader; a material with no value for the tag, none; without
    // a replacement, the material's own active sub-shader.
    SharedMaterialData* cutout = tagged("Cutout")->AcquireSharedMaterialData();
    SharedMaterialData* plain = tagged(nullptr)->AcquireSharedMaterialData();
    const ShaderTagID renderType = GetShaderTagID("RenderType");
    EXPECT_EQ(0, FindReplacementSubShader(plain->m_Shader, ReplacementPair{replacement, ShaderTagID()}, *plain));
    EXPECT_EQ(1, FindReplacementSubShader(cutout->m_Shader, ReplacementPair{replacement, renderType}, *cutout));
    EXPECT_EQ(-1, FindReplacementSubShader(plain->m_Shader, ReplacementPair{replacement, renderType}, *plain));
    EXPECT_EQ(0, FindReplacementSubShader(plain->m_Shader, ReplacementPair{}, *plain));
    cutout->Release();
    plain->Release();
}

// The player data's depth-normals shader: a quad facing the camera stores the view normal (0, 0, 1) as 0.5, 0.5
// and its distance over the far plane (10 of 100); one turned 60 degrees about y, 20 away, its normal's x
// (-0.866, stored 0.5 - 0.866 / 1.5 / 1.7777 / 2) and the larger depth.
TEST_F(DepthPassPixelTest, ThePlayerDataDepthNormalsShaderStoresViewNormalsAndLinearDepth)
{
    SetBuiltinShader(kBuiltinShaderDepthNormals, LoadPlayerDataShader("Internal-DepthNormalsTexture.shader"));
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
    camera.SetFar(100);
    camera.SetDepthTextureMode(2);
    Material* opaque = ColorMaterial("Lit-Diffuse.shader", ColorRGBAf(1, 1, 1, 1));
    opaque->SetTag("RenderType", "Opaque");
    const float half = 0.5f * 60.0f * 3.14159265f / 180.0f;
    MakeFacingQuad("Facing", Vector3f(-0.5f, 0, 0), {opaque}, 1.0f);
    MakeFacingQuad("Turned", Vector3f(0.5f, 0, 10), {opaque}, 1.0f, Quaternionf(0, std::sin(half), 0, std::cos(half)));
    MakeQuad("Show", Vector3f(0, 0, -5), {ShowMaterial("ShowDepthNormals.glsl")}, 2.0f);
    const std::vector<Pixel> pixels = Render(camera);

    const Pixel& facing = At(pixels, 16, 32);
    EXPECT_NEAR(128, facing[0], 1);
    EXPECT_NEAR(128, facing[1], 1);
    EXPECT_NEAR(25, facing[2], 1) << "0.1 less a 255th of its finer part";
    const Pixel& turned = At(pixels, 48, 32);
    EXPECT_NEAR(86, turned[0], 2);
    EXPECT_NEAR(128, turned[1], 1);
    EXPECT_NEAR(50, turned[2], 1);
}
} // namespace
