// Lit objects through the camera on Mesa: a plane facing the camera under a directional light at 60 degrees
// reads the base pass's Lambert value; a point light in front of it adds its additive pass, a second one adds
// it again; with a pixel-light budget of 0 no additive pass is drawn.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Graphics/QualitySettings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class ForwardLightPixelTest : public RenderLoopGLESTest
{
protected:
    void SetUp() override
    {
        RenderLoopGLESTest::SetUp();
        CurrentQuality().pixelLightCount = 2;
    }
    // A unit plane facing the camera (normal -z) with the lit diffuse material.
    void MakeLitPlane()
    {
        Material* material = ColorMaterial("Lit-Diffuse.shader", ColorRGBAf(1, 1, 1, 1));
        MakeFacingQuad("Plane", Vector3f(0, 0, 0), {material});
    }
    // The sun: its forward axis turned 60 degrees about y from +z, so it meets the plane's normal at 60 degrees.
    void MakeSun()
    {
        const float half = 0.5f * 60.0f * 3.14159265f / 180.0f;
        MakeLight(kLightDirectional, ColorRGBAf(1, 1, 1, 1), Vector3f(0, 3, -3),
                  Quaternionf(0, std::sin(half), 0, std::cos(half)));
    }

};

TEST_F(ForwardLightPixelTest, TheBasePassLightsAPlaneByTheDirectionalLightsAngle)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
    MakeLitPlane();
    MakeSun();
    const std::vector<Pixel> pixels = Render(camera);
    const Pixel centre = At(pixels, 32, 32);
    // cos 60 = 0.5 of white.
    EXPECT_NEAR(128, centre[0], 3);
    EXPECT_NEAR(128, centre[1], 3);
    EXPECT_NEAR(128, centre[2], 3);
    EXPECT_EQ((Pixel{0, 0, 0, 255}), At(pixels, 2, 2));
}

TEST_F(ForwardLightPixelTest, APointLightAddsItsAdditivePassOverTheBasePass)
{
    // Perspective, 2 in front of the plane: the plane covers the middle 27 pixels.
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
    camera.SetOrthographic(false);
    camera.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(0, 0, -2));
    MakeLitPlane();
    MakeSun();
    // Straight in front of the plane's centre: its full red adds there (the shader has no falloff).
    MakeLight(kLightPoint, ColorRGBAf(1, 0, 0, 1), Vector3f(0, 0, -0.5f), Quaternionf::identity(), 1);
    std::vector<Pixel> pixels = Render(camera);
    Pixel centre = At(pixels, 32, 32);
    EXPECT_EQ(255, centre[0]);
    EXPECT_NEAR(128, centre[1], 3);
    EXPECT_NEAR(128, centre[2], 3);

    // A second point light draws the additive pass a second time.
    MakeLight(kLightPoint, ColorRGBAf(0, 0, 1, 1), Vector3f(0, 0, -0.4f), Quaternionf::identity(), 1);
    pixels = Render(camera);
    centre = At(pixels, 32, 32);
    EXPECT_EQ(255, centre[0]);
    EXPECT_NEAR(128, centre[1], 3);
    EXPECT_EQ(255, centre[2]);

    // Without a pixel-light budget the point lights draw no additive pass.
    GetQualitySettings().GetCurrent().pixelLightCount = 0;
    pixels = Render(camera);
    centre = At(pixels, 32, 32);
    EXPECT_NEAR(128, centre[0], 3);
    EXPECT_NEAR(128, centre[2], 3);
}
} // namespace
