// The camera's depth texture on Mesa, drawn by the depth pass from the objects' caster passes: a test shader
// drawn last over the whole view shows it in grey. A near and a far quad read their depths in order, the
// background and a shadows-only quad read the far plane, and a transparent quad leaves what is behind it.

#include "Runtime/Camera/RenderLoops/DepthPass.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class DepthPassPixelTest : public RenderLoopGLESTest
{
protected:
    Material* ShowDepthMaterial()
    {
        const std::string source = "shader Test/Show Camera Depth\n"
                                   "common ../../../../content/player/shaders/ZorvaCommon.glsl\n"
                                   "subshader\ntag Queue Overlay\npass\nzwrite 0\nztest 8\ncull 0\n"
                                   "variant ShowCameraDepth.glsl\n";
        BuiltShader built;
        std::string error;
        EXPECT_TRUE(BuildShaderFromSource(source, std::string(ZORVA_SOURCE_DIR) + "/Runtime/Camera/RenderLoops/Tests",
                                          shadertest::Es3Targets(), built, error))
            << error;
        Shader* shader = shadertest::LoadBuilt(built);
        m_Objects.push_back(shader);
        Material* material = Material::CreateMaterial(shader, 0);
        m_Objects.insert(m_Objects.begin(), material);
        return material;
    }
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
    MakeQuad("Show", Vector3f(0, 0, -5), {ShowDepthMaterial()}, 2.0f);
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
} // namespace
