// A camera's render clears its target by its clear flags on Mesa: over its pixel rectangle only, in linear
// colour space with the background converted from gamma, not at all with clear flags Nothing; and a depth
// texture only when the camera asks for one.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/Tests/RenderTextureTestSupport.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using rendertexturetest::Pixel;
using rendertexturetest::PixelOf;

// Camera::Render takes a plain function pointer with no user data, so the callback passes its
// result to the test through this static.
RenderTexture* s_DepthTextureWhileDrawing = nullptr;
// Runs inside the render, the only time the texture can be seen: the camera's pointer is null
// again once Render returns.
void RecordDepthTexture(Camera& camera)
{
    s_DepthTextureWhileDrawing = camera.GetDepthTexture();
}

class CameraClearGLESTest : public RenderTextureGLESTest
{
protected:
    // The render buffer manager starts after the base fixture and is cleaned up before it, so it
    // lives entirely within the base's lifetime.
    void SetUp() override
    {
        RenderTextureGLESTest::SetUp();
        InitializeRenderBufferManager();
    }
    // Cameras go first, while the settings and the render buffer manager they may use still exist.
    void TearDown() override
    {
        for (GameObject* go : m_Objects)
            DestroyGameObject(*go);
        // Only the linear colour space test makes settings. The slot is emptied before the object
        // is deleted, so it never points at freed memory.
        if (m_Settings != nullptr)
        {
            SetManagerInSlot(ManagerContext::kPlayerSettings, nullptr);
            DeleteObjectAndUnregister(m_Settings);
        }
        CleanupRenderBufferManager();
        RenderTextureGLESTest::TearDown();
    }
    // The camera is set up while disabled and enabled last, so it becomes active only with its
    // target, flags and rectangle in place. HDR is off so that the clear goes to the 8-bit colours
    // the tests compare.
    Camera& MakeCamera(RenderTexture& target, uint32_t clearFlags, const ColorRGBAf& background, const Rectf& viewport)
    {
        GameObject& go = NewGameObject("cam");
        m_Objects.push_back(&go);
        Camera& camera = AddComponent<Camera>(go);
        camera.SetEnabled(false);
        camera.SetHDR(false);
        camera.SetClearFlags(clearFlags);
        camera.SetBackgroundColor(background);
        camera.SetNormalizedViewportRect(viewport);
        camera.SetTargetTexture(&target);
        camera.SetEnabled(true);
        return camera;
    }
    // Fills the whole target with a known colour, renders, and returns every pixel, so whatever
    // still has that colour was not touched by the camera. The target is made active again before
    // the read because rendering may leave another one active. The checks are EXPECT because
    // ASSERT needs a function returning void.
    std::vector<uint8_t> RenderAndRead(RenderTexture& target, const ColorRGBAf& before)
    {
        EXPECT_TRUE(RenderTexture::SetActive(&target));
        Clear(before.r, before.g, before.b, before.a);
        GetRenderManager().RenderOffscreenCameras();
        EXPECT_TRUE(RenderTexture::SetActive(&target));
        return Read(0, 0, target.GetWidth(), target.GetHeight());
    }
    std::vector<GameObject*> m_Objects;
    PlayerSettings* m_Settings = nullptr;
};

TEST_F(CameraClearGLESTest, SolidColourFillsThePixelRectangleAndLeavesTheBorder)
{
    RenderTexture& target = New(32, 32);
    // On 32 pixels the rectangle starts at 0.25 * 32 = 8 and is 0.5 * 32 = 16 wide, so it covers
    // pixels 8 to 23 on both axes.
    MakeCamera(target, Camera::kSolidColor, ColorRGBAf(1, 0, 0, 1), Rectf(0.25f, 0.25f, 0.5f, 0.5f));
    const std::vector<uint8_t> pixels = RenderAndRead(target, ColorRGBAf(0, 1, 0, 1));
    for (const auto& at : {std::pair<int, int>{8, 8}, {23, 23}, {16, 12}})
        EXPECT_EQ((Pixel{255, 0, 0, 255}), PixelOf(pixels, 32, at.first, at.second)) << at.first << "," << at.second;
    // One pixel just beyond each of the four sides (7 or 24), then two opposite corners. An edge
    // rounded outwards by one would fail here.
    for (const auto& at : {std::pair<int, int>{7, 16}, {24, 16}, {16, 7}, {16, 24}, {0, 0}, {31, 31}})
        EXPECT_EQ((Pixel{0, 255, 0, 255}), PixelOf(pixels, 32, at.first, at.second)) << at.first << "," << at.second;
}

TEST_F(CameraClearGLESTest, LinearColourSpaceClearsWithTheBackgroundConvertedFromGamma)
{
    m_Settings = CreateObjectFromCode<PlayerSettings>(kDefaultAwakeFromLoad);
    m_Settings->m_ActiveColorSpace = 1;
    // In place before the camera is made and rendered, so the whole render sees the linear
    // setting.
    SetManagerInSlot(ManagerContext::kPlayerSettings, m_Settings);
    RenderTexture& target = New(8, 8);
    MakeCamera(target, Camera::kSolidColor, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f), Rectf(0, 0, 1, 1));
    const std::vector<uint8_t> pixels = RenderAndRead(target, ColorRGBAf(0, 0, 0, 1));
    const Pixel p = PixelOf(pixels, 8, 4, 4);
    // 0.5 decodes to 0.214, 55 of 255; alpha is not converted.
    EXPECT_LE(std::abs(int(p[0]) - 55), 1);
    EXPECT_LE(std::abs(int(p[1]) - 55), 1);
    EXPECT_LE(std::abs(int(p[2]) - 55), 1);
    // Alpha 0.5 is 127.5 of 255, so the tolerance of 1 accepts rounding either way.
    EXPECT_LE(std::abs(int(p[3]) - 128), 1);
}

TEST_F(CameraClearGLESTest, ClearFlagsNothingLeavesTheTargetUntouched)
{
    RenderTexture& target = New(16, 16);
    // The red background is there to show up: a clear done by mistake would replace the blue.
    MakeCamera(target, Camera::kDontClear, ColorRGBAf(1, 0, 0, 1), Rectf(0, 0, 1, 1));
    const std::vector<uint8_t> pixels = RenderAndRead(target, ColorRGBAf(0, 0, 1, 1));
    // Steps of 5 visit 0, 5, 10 and 15, so both edges and all four corners are among the 16
    // samples.
    for (int y = 0; y < 16; y += 5)
        for (int x = 0; x < 16; x += 5)
            EXPECT_EQ((Pixel{0, 0, 255, 255}), PixelOf(pixels, 16, x, y)) << x << "," << y;
}

TEST_F(CameraClearGLESTest, ADepthTextureIsMadeOnlyWhenTheCameraAsksForOne)
{
    RenderTexture& target = New(16, 16);
    Camera& camera = MakeCamera(target, Camera::kSolidColor, ColorRGBAf(1, 0, 0, 1), Rectf(0, 0, 1, 1));
    for (uint32_t mode : {0u, 1u})
    {
        camera.SetDepthTextureMode(mode);
        // Cleared on each pass so that a texture recorded by an earlier one cannot be mistaken for
        // this one's.
        s_DepthTextureWhileDrawing = nullptr;
        {
            // Culling comes first because Render draws from its results, which live only for this
            // block.
            CullResults results;
            camera.Cull(results);
            camera.Render(results, GetCameraRenderPassContext(), nullptr, Camera::kRenderFlagSetRenderTarget,
                          Camera::DefaultPerformRenderFunction::Instance(), nullptr, &RecordDepthTexture);
        }
        if (mode == 0)
            EXPECT_EQ(nullptr, s_DepthTextureWhileDrawing);
        else
        {
            // An ASSERT, since the next lines dereference the pointer. They do so after the render
            // has given the texture back, so they rely on the object outliving its return.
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
