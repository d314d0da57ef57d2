// The camera loop on Mesa: off-screen cameras clear their part of their target texture, on-screen cameras
// their part of the back buffer, each with its own background, read back in pixels; the clear by clear flags
// (over the pixel rectangle only, converted from gamma in linear colour space, none with Nothing) and a depth
// texture only when the camera asks for one.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/Tests/RenderTextureTestSupport.h"
#include "Runtime/Misc/PlayerSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using rendertexturetest::Pixel;
using rendertexturetest::PixelOf;

// Fixture for the pixel tests. MakeCamera configures a camera and registers it with the render
// manager; RenderAndRead, or the test itself, first paints the target in a colour that differs
// from the camera's background, then runs the loop and reads back. A texel in the painted colour
// was therefore not reached by a clear.
class CameraLoopGLESTest : public RenderTextureGLESTest
{
protected:
    void SetUp() override
    {
        // The base is set up before the buffer pool and torn down after it, so the pool lives
        // entirely within the base fixture's lifetime.
        RenderTextureGLESTest::SetUp();
        InitializeRenderBufferManager();
    }
    void TearDown() override
    {
        // The cameras go first, while the player settings and the buffer pool are still in place.
        for (GameObject* go : m_Objects)
            DestroyGameObject(*go);
        if (m_Settings != nullptr)
        {
            // The slot is emptied before the object is deleted, so that the manager context does
            // not go on pointing at a deleted object.
            SetManagerInSlot(ManagerContext::kPlayerSettings, nullptr);
            DeleteObjectAndUnregister(m_Settings);
        }
        CleanupRenderBufferManager();
        RenderTextureGLESTest::TearDown();
    }
    Camera& MakeCamera(float depth, const ColorRGBAf& background, const Rectf& viewport)
    {
        GameObject& go = NewGameObject("cam");
        m_Objects.push_back(&go);
        Camera& camera = AddComponent<Camera>(go);
        // Disabled while it is configured: the render manager takes the depth when the camera is
        // enabled, so the depth must be set before SetEnabled(true).
        camera.SetEnabled(false);
        camera.SetDepth(depth);
        // With HDR an on-screen camera would render through an intermediate target; without it the
        // clear goes straight to the back buffer.
        camera.SetHDR(false);
        camera.SetClearFlags(Camera::kSolidColor);
        camera.SetBackgroundColor(background);
        camera.SetNormalizedViewportRect(viewport);
        camera.SetEnabled(true);
        return camera;
    }
    // An off-screen camera with the clear flags into the target.
    Camera& MakeCamera(RenderTexture& target, uint32_t clearFlags, const ColorRGBAf& background, const Rectf& viewport)
    {
        Camera& camera = MakeCamera(0, background, viewport);
        camera.SetClearFlags(clearFlags);
        // The camera was enabled without a target and so stands in the on-screen list. Setting the
        // target moves it to the off-screen list, the one RenderOffscreenCameras renders.
        camera.SetTargetTexture(&target);
        return camera;
    }
    std::vector<uint8_t> RenderAndRead(RenderTexture& target, const ColorRGBAf& before)
    {
        EXPECT_TRUE(RenderTexture::SetActive(&target));
        Clear(before.r, before.g, before.b, before.a);
        GetRenderManager().RenderOffscreenCameras();
        // Made active again because the read must not depend on which target the loop left active.
        EXPECT_TRUE(RenderTexture::SetActive(&target));
        return Read(0, 0, target.GetWidth(), target.GetHeight());
    }
    // Null unless a test installs player settings; TearDown then empties the slot and deletes the
    // object.
    PlayerSettings* m_Settings = nullptr;
    // Destroyed in TearDown, so a test must not destroy one of these itself.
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
    // Green is neither background, so a texel missed by both cameras would show.
    Clear(0, 1, 0, 1);
    GetRenderManager().RenderOffscreenCameras();
    EXPECT_EQ(&texture, left.GetCurrentTargetTexture());
    ASSERT_TRUE(RenderTexture::SetActive(&texture));
    const std::vector<uint8_t> pixels = Read(0, 0, 32, 32);
    EXPECT_EQ((Pixel{255, 0, 0, 255}), PixelOf(pixels, 32, 3, 5));
    // Columns 15 and 16 are the two sides of the seam: 0.5 * 32 = 16, so the left camera covers
    // columns 0 to 15 and the right one 16 to 31.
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
    // The camera has no target texture, so this pass has no camera to render; the clear checked
    // below comes from RenderCameras(0).
    GetRenderManager().RenderOffscreenCameras();
    RenderTexture::SetActive(nullptr);
    GetRenderManager().RenderCameras(0);
    RenderTexture::SetActive(nullptr);
    const Pixel inside = ReadPixel(20, 20);
    // 0.1 * 255 = 25.5, 0.2 * 255 = 51 and 0.3 * 255 = 76.5; the tolerance of 1 admits rounding
    // either way.
    EXPECT_NEAR(26, inside[0], 1);
    EXPECT_NEAR(51, inside[1], 1);
    EXPECT_NEAR(77, inside[2], 1);
    EXPECT_EQ((Pixel{0, 0, 0, 255}), ReadPixel(20, 5));
    // Another display renders no camera.
    Clear(0, 0, 0, 1);
    // The back buffer was just painted black again, so the colour left by display 0 cannot hide a
    // camera rendered here by mistake.
    GetRenderManager().RenderCameras(1);
    EXPECT_EQ((Pixel{0, 0, 0, 255}), ReadPixel(20, 20));
}
TEST_F(CameraLoopGLESTest, ScopeRendersOneCameraAndRestoresTheManager)
{
    Camera& other = MakeCamera(0, ColorRGBAf(0, 0, 0, 1), Rectf(0, 0, 1, 1));
    Camera& camera = MakeCamera(1, ColorRGBAf(0, 1, 0, 1), Rectf(0, 0, 1, 1));
    // The scope has to work for a camera that is in neither list of the manager, as when one
    // camera is rendered by hand.
    camera.SetEnabled(false);
    GetRenderManager().SetCurrentCamera(&other);
    {
        // The constructor makes the camera and the scope's own state current; the end of the block
        // has to bring back `other` and the null stack.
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
// The render callback receives just the camera, so it hands its finding to the test through this
// global. Asking the camera after Render is too late, because it has dropped the texture by then.
RenderTexture* s_DepthTextureWhileDrawing = nullptr;
void RecordDepthTexture(Camera& camera)
{
    s_DepthTextureWhileDrawing = camera.GetDepthTexture();
}

TEST_F(CameraLoopGLESTest, SolidColourFillsThePixelRectangleAndLeavesTheBorder)
{
    RenderTexture& target = New(32, 32);
    MakeCamera(target, Camera::kSolidColor, ColorRGBAf(1, 0, 0, 1), Rectf(0.25f, 0.25f, 0.5f, 0.5f));
    const std::vector<uint8_t> pixels = RenderAndRead(target, ColorRGBAf(0, 1, 0, 1));
    // 0.25 * 32 = 8 and 0.5 * 32 = 16, so the rectangle covers 8 to 23 on both axes; (8, 8) and
    // (23, 23) are its extreme corners.
    for (const auto& at : {std::pair<int, int>{8, 8}, {23, 23}, {16, 12}})
        EXPECT_EQ((Pixel{255, 0, 0, 255}), PixelOf(pixels, 32, at.first, at.second)) << at.first << "," << at.second;
    // One texel outside each of the four edges, then two corners of the texture: a clear that
    // ignored the rectangle would turn them red.
    for (const auto& at : {std::pair<int, int>{7, 16}, {24, 16}, {16, 7}, {16, 24}, {0, 0}, {31, 31}})
        EXPECT_EQ((Pixel{0, 255, 0, 255}), PixelOf(pixels, 32, at.first, at.second)) << at.first << "," << at.second;
}

TEST_F(CameraLoopGLESTest, LinearColourSpaceClearsWithTheBackgroundConvertedFromGamma)
{
    m_Settings = CreateObjectFromCode<PlayerSettings>(kDefaultAwakeFromLoad);
    m_Settings->m_ActiveColorSpace = 1;
    SetManagerInSlot(ManagerContext::kPlayerSettings, m_Settings);
    RenderTexture& target = New(8, 8);
    // The decode is ((0.5 + 0.055) / 1.055) ^ 2.4 = 0.214, and 0.214 * 255 = 54.6. Alpha has the
    // same input, so converting it too would show as 55 instead of 128.
    MakeCamera(target, Camera::kSolidColor, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f), Rectf(0, 0, 1, 1));
    const std::vector<uint8_t> pixels = RenderAndRead(target, ColorRGBAf(0, 0, 0, 1));
    const Pixel p = PixelOf(pixels, 8, 4, 4);
    // 0.5 decodes to 0.214, 55 of 255; alpha is not converted.
    EXPECT_LE(std::abs(int(p[0]) - 55), 1);
    EXPECT_LE(std::abs(int(p[1]) - 55), 1);
    EXPECT_LE(std::abs(int(p[2]) - 55), 1);
    EXPECT_LE(std::abs(int(p[3]) - 128), 1);
}

TEST_F(CameraLoopGLESTest, ClearFlagsNothingLeavesTheTargetUntouched)
{
    RenderTexture& target = New(16, 16);
    MakeCamera(target, Camera::kDontClear, ColorRGBAf(1, 0, 0, 1), Rectf(0, 0, 1, 1));
    const std::vector<uint8_t> pixels = RenderAndRead(target, ColorRGBAf(0, 0, 1, 1));
    // Steps of 5 visit 0, 5, 10 and 15 on both axes, so the 16 samples include the four corners.
    for (int y = 0; y < 16; y += 5)
        for (int x = 0; x < 16; x += 5)
            EXPECT_EQ((Pixel{0, 0, 255, 255}), PixelOf(pixels, 16, x, y)) << x << "," << y;
}

TEST_F(CameraLoopGLESTest, ADepthTextureIsMadeOnlyWhenTheCameraAsksForOne)
{
    RenderTexture& target = New(16, 16);
    Camera& camera = MakeCamera(target, Camera::kSolidColor, ColorRGBAf(1, 0, 0, 1), Rectf(0, 0, 1, 1));
    for (uint32_t mode : {0u, 1u})
    {
        camera.SetDepthTextureMode(mode);
        // Reset for each mode, so that a pointer recorded by an earlier render cannot pass for
        // this one's.
        s_DepthTextureWhileDrawing = nullptr;
        {
            CullResults results;
            camera.Cull(results);
            // Called directly rather than through the manager, because the test has to pass its
            // own callback, which runs while the camera still holds its depth texture.
            camera.Render(results, GetCameraRenderPassContext(), nullptr, Camera::kRenderFlagSetRenderTarget,
                          Camera::DefaultPerformRenderFunction::Instance(), nullptr, &RecordDepthTexture);
        }
        if (mode == 0)
            EXPECT_EQ(nullptr, s_DepthTextureWhileDrawing);
        else
        {
            // An assertion, because the next lines dereference the pointer.
            ASSERT_NE(nullptr, s_DepthTextureWhileDrawing);
            EXPECT_EQ(16, s_DepthTextureWhileDrawing->GetWidth());
            EXPECT_STREQ("Camera DepthTexture", s_DepthTextureWhileDrawing->GetName());
        }
        // Given back when the render ends.
        EXPECT_EQ(nullptr, camera.GetDepthTexture());
    }
    // The camera's own target still got its clear.
    ASSERT_TRUE(RenderTexture::SetActive(&target));
    EXPECT_EQ((Pixel{255, 0, 0, 255}), ReadPixel(3, 3));
}
} // namespace
