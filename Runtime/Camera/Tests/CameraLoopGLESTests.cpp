// The camera loop on Mesa: off-screen cameras clear their part of their target texture, on-screen cameras
// their part of the back buffer, each with its own background, read back in pixels.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/Tests/RenderTextureTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using rendertexturetest::Pixel;
using rendertexturetest::PixelOf;

class CameraLoopGLESTest : public RenderTextureGLESTest
{
protected:
    void SetUp() override
    {
        RenderTextureGLESTest::SetUp();
        InitializeRenderBufferManager();
    }
    void TearDown() override
    {
        for (GameObject* go : m_Objects)
            DestroyGameObject(*go);
        CleanupRenderBufferManager();
        RenderTextureGLESTest::TearDown();
    }
    Camera& MakeCamera(float depth, const ColorRGBAf& background, const Rectf& viewport)
    {
        GameObject& go = NewGameObject("cam");
        m_Objects.push_back(&go);
        Camera& camera = AddComponent<Camera>(go);
        camera.SetEnabled(false);
        camera.SetDepth(depth);
        camera.SetHDR(false);
        camera.SetClearFlags(Camera::kSolidColor);
        camera.SetBackgroundColor(background);
        camera.SetNormalizedViewportRect(viewport);
        camera.SetEnabled(true);
        return camera;
    }
    std::vector<GameObject*> m_Objects;
};

TEST_F(CameraLoopGLESTest, OffscreenCamerasClearTheirViewportOfTheTargetTexture)
{
    RenderTexture& texture = New(32, 32);
    // Two cameras side by side in one texture: two stacks, each clears its half only.
    Camera& left = MakeCamera(0, ColorRGBAf(1, 0, 0, 1), Rectf(0, 0, 0.5f, 1));
    Camera& right = MakeCamera(1, ColorRGBAf(0, 0, 1, 1), Rectf(0.5f, 0, 0.5f, 1));
    left.SetTargetTexture(&texture);
    right.SetTargetTexture(&texture);
    ASSERT_TRUE(RenderTexture::SetActive(&texture));
    Clear(0, 1, 0, 1);
    GetRenderManager().RenderOffscreenCameras();
    EXPECT_EQ(&texture, left.GetCurrentTargetTexture());
    ASSERT_TRUE(RenderTexture::SetActive(&texture));
    const std::vector<uint8_t> pixels = Read(0, 0, 32, 32);
    EXPECT_EQ((Pixel{255, 0, 0, 255}), PixelOf(pixels, 32, 3, 5));
    EXPECT_EQ((Pixel{255, 0, 0, 255}), PixelOf(pixels, 32, 15, 30));
    EXPECT_EQ((Pixel{0, 0, 255, 255}), PixelOf(pixels, 32, 16, 5));
    EXPECT_EQ((Pixel{0, 0, 255, 255}), PixelOf(pixels, 32, 31, 31));
}

TEST_F(CameraLoopGLESTest, OnScreenCameraClearsItsViewportOfTheBackBuffer)
{
    // The screen is 40 x 30: the upper half of the screen is rows 15 to 29.
    MakeCamera(0, ColorRGBAf(0.1f, 0.2f, 0.3f, 1), Rectf(0, 0.5f, 1, 0.5f));
    RenderTexture::SetActive(nullptr);
    Clear(0, 0, 0, 1);
    GetRenderManager().RenderOffscreenCameras();
    RenderTexture::SetActive(nullptr);
    GetRenderManager().RenderCameras(0);
    RenderTexture::SetActive(nullptr);
    const Pixel inside = ReadPixel(20, 20);
    EXPECT_NEAR(26, inside[0], 1);
    EXPECT_NEAR(51, inside[1], 1);
    EXPECT_NEAR(77, inside[2], 1);
    EXPECT_EQ((Pixel{0, 0, 0, 255}), ReadPixel(20, 5));
    // Another display renders no camera.
    Clear(0, 0, 0, 1);
    GetRenderManager().RenderCameras(1);
    EXPECT_EQ((Pixel{0, 0, 0, 255}), ReadPixel(20, 20));
}
TEST_F(CameraLoopGLESTest, HDRCameraClearsAnIntermediateOfItsPixelSizeAndLeavesTheBackBuffer)
{
    // A stack that needs an intermediate takes one of the camera's pixel size from the pool: half of the
    // 40 x 30 screen here.
    Camera& camera = MakeCamera(0, ColorRGBAf(1, 1, 0, 1), Rectf(0, 0, 0.5f, 1));
    camera.SetHDR(true);
    RenderTexture::SetActive(nullptr);
    Clear(0, 0, 0, 1);
    GetRenderManager().RenderCameras(0);
    RenderTexture* intermediate = camera.GetCurrentTargetTexture();
    ASSERT_NE(nullptr, intermediate);
    EXPECT_EQ(20, intermediate->GetWidth());
    EXPECT_EQ(30, intermediate->GetHeight());
    // The stack gave it back when it ended.
    EXPECT_EQ(0u, GetRenderBufferManager().GetTextures().GetLentCount());
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ((Pixel{0, 0, 0, 255}), ReadPixel(5, 5));
}

TEST_F(CameraLoopGLESTest, ScopeRendersOneCameraAndRestoresTheManager)
{
    Camera& other = MakeCamera(0, ColorRGBAf(0, 0, 0, 1), Rectf(0, 0, 1, 1));
    Camera& camera = MakeCamera(1, ColorRGBAf(0, 1, 0, 1), Rectf(0, 0, 1, 1));
    camera.SetEnabled(false);
    GetRenderManager().SetCurrentCamera(&other);
    {
        CameraStackScope scope(camera);
        EXPECT_EQ(&camera, GetRenderManager().GetCurrentCamera());
        EXPECT_EQ(&scope.GetState(), GetRenderManager().GetCurrentCameraStack());
        EXPECT_EQ(kStackTargetBackBuffer, scope.GetState().GetTargetType());
        EXPECT_TRUE(scope.GetState().IsLastCamera());
        int32_t width = 0, height = 0;
        ASSERT_TRUE(GetCurrentCameraPixelSize(width, height));
        EXPECT_EQ(40, width);
    }
    EXPECT_EQ(&other, GetRenderManager().GetCurrentCamera());
    EXPECT_EQ(nullptr, GetRenderManager().GetCurrentCameraStack());
}
} // namespace
