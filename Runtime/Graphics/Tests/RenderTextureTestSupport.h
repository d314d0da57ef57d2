/*
 * Gives render texture tests a working OpenGL ES device, a screen and a way to draw and read
 * pixels. SetUp builds the device first and then the render-surface map and the screen manager;
 * TearDown lets go of whatever needs the device before the device itself. Textures made through
 * New are listed by the fixture, which destroys them unless the test did so through Destroy.
 * Drawing, clearing and reading act on whatever target is current, so a test sets its target
 * before calling them.
 */
#pragma once
// Render textures on the OpenGL ES device of Mesa's headless context: a 64 x 64 back buffer, the
// render-surface map, a screen manager of a size of its own (so that a screen viewport shows), every render
// texture a test makes destroyed after it, and a point-sampled draw of a texture over the current target.

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTextureMap.h"
#include "Runtime/Graphics/Tests/TextureDrawGLES.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/GLESTestDevice.h"
#include "Tests/Support/TestScreenManager.h"
#include "Tests/Support/UnitQuadGLES.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace rendertexturetest
{
// Red, green, blue, alpha. As a std::array it compares with ==, so tests can check a whole pixel
// at once.
typedef std::array<uint8_t, 4> Pixel;

// Picks one pixel out of tightly packed RGBA rows, as Read returns them. At width 64, x 3, y 2 it
// starts at byte (2 x 64 + 3) x 4 = 524. There is no range check, so x and y must lie inside the
// image.
inline Pixel PixelOf(const std::vector<uint8_t>& pixels, int32_t width, int32_t x, int32_t y)
{
    const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 4;
    return Pixel{pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
}
} // namespace rendertexturetest

class RenderTextureGLESTest : public EngineTest
{
protected:
    static constexpr int32_t kBackBufferSize = 64;
    // The screen manager's size, unlike the back buffer's.
    static constexpr int32_t kScreenWidth = 40;
    // The sides differ from each other too, so a swapped width and height would show.
    static constexpr int32_t kScreenHeight = 30;

    void SetUp() override
    {
        EngineTest::SetUp();
        m_Gles = std::make_unique<GLESTestDevice>(kBackBufferSize, kBackBufferSize);
        // A failure here leaves SetUp with m_Device still null, which is why TearDown tests that
        // pointer before it uses the device.
        ASSERT_TRUE(m_Gles->IsValid());
        m_Device = &m_Gles->Device();
        CreateRenderTextureMap();
        // Remembered before the test's own manager is installed, so that TearDown can put it back.
        m_PreviousScreen = GetScreenManagerPtr();
        m_Screen.width = kScreenWidth;
        m_Screen.height = kScreenHeight;
        SetScreenManager(&m_Screen);
    }
    // The order matters: first no texture is active, then the textures, buffers and program go,
    // and the device is dropped only after them.
    void TearDown() override
    {
        if (m_Device != nullptr)
            RenderTexture::SetActive(nullptr);
        for (RenderTexture* texture : m_Textures)
            DestroyObjectHighLevel(texture);
        m_Textures.clear();
        if (m_Device != nullptr)
        {
            if (m_Vertices != nullptr)
                m_Device->DeleteBuffer(m_Vertices);
            if (m_Indices != nullptr)
                m_Device->DeleteBuffer(m_Indices);
            m_Program.reset();
            m_Parameters.reset();
        }
        // The sheet is reference counted, so it is released rather than deleted.
        if (m_Sheet != nullptr)
            m_Sheet->Release();
        // The installed manager is a member of this fixture, so the global pointer must stop
        // naming it before the fixture is destroyed.
        SetScreenManager(m_PreviousScreen);
        DestroyRenderTextureMap();
        m_Gles.reset();
        EngineTest::TearDown();
    }

    // The texture is listed for cleanup at once and only sized, not created, so a test can still
    // change its settings before calling Create.
    RenderTexture& New(int32_t width = 64, int32_t height = 64)
    {
        RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
        m_Textures.push_back(texture);
        texture->SetWidth(width);
        texture->SetHeight(height);
        return *texture;
    }
    RenderTexture& New(const RenderTextureDesc& desc)
    {
        RenderTexture& texture = New(desc.width, desc.height);
        texture.SetRenderTextureDesc(desc);
        return texture;
    }
    // Takes the texture off the list first, or TearDown would destroy it a second time. The
    // texture must be on the list, since erase needs a valid position.
    void Destroy(RenderTexture& texture)
    {
        m_Textures.erase(std::find(m_Textures.begin(), m_Textures.end(), &texture));
        DestroyObjectHighLevel(&texture);
    }

    void Clear(float r, float g, float b, float a)
    {
        m_Device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(r, g, b, a), 1.0f, 0);
    }
    // RGBA8 pixels of the current target's rectangle, rows from the bottom.
    std::vector<uint8_t> Read(int32_t x, int32_t y, int32_t width, int32_t height)
    {
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
        // On failure the test is marked failed, but the buffer, zero-filled when it was made, is
        // still returned, so callers can index it.
        EXPECT_TRUE(m_Device->CaptureScreenshot(RectInt(x, y, width, height), pixels.data()));
        return pixels;
    }
    rendertexturetest::Pixel ReadPixel(int32_t x, int32_t y)
    {
        const std::vector<uint8_t> pixels = Read(x, y, 1, 1);
        return rendertexturetest::Pixel{pixels[0], pixels[1], pixels[2], pixels[3]};
    }

    // Draws the 2D texture over width x height pixels of the current target, sampled with its own settings.
    void DrawTexture(TextureID id, int32_t width, int32_t height)
    {
        // Program, parameters, sheet and quad are built on the first draw and kept for later ones;
        // tests that never draw do not pay for them.
        if (m_Program == nullptr)
        {
            GpuProgramCreationParameters info;
            m_Program.reset(m_Device->CreateGpuProgram(
                kGpuProgramGLES3, reinterpret_cast<const uint8_t*>(texturedraw::kPointSampledQuadGLES),
                std::strlen(texturedraw::kPointSampledQuadGLES), info));
            // ASSERT returns from this function only. The test is marked failed, but its body goes
            // on.
            ASSERT_TRUE(m_Program != nullptr && m_Program->IsSupported());
            m_Parameters.reset(info.TakeParameters());
            m_Sheet = ShaderPropertySheet::Create(kMemTempAlloc);
            CreateUnitQuadGLES(*m_Device, m_Vertices, m_Indices, m_Declaration);
            GfxRasterState raster;
            std::memset(&raster, 0, sizeof(raster));
            // Set on the first draw only, so a raster state the test sets later stays in force for
            // the draws that follow.
            m_Device->SetRasterState(m_Device->CreateRasterState(raster));
        }
        m_Sheet->SetTextureWithID(GetPropertyID("_MainTex"), id, 2, 0);
        // The stream is reused between draws, so it is emptied before this draw's values go in.
        m_Stream.clear();
        m_Parameters->PrepareValuesFromSheet(*m_Sheet, m_Stream);
        GpuProgram* programs[kGfxShaderStageCount] = {nullptr, m_Program.get()};
        const GpuProgramParameters* parameters[kGfxShaderStageCount] = {nullptr, m_Parameters.get()};
        const uint8_t* data[kGfxShaderStageCount] = {nullptr, m_Stream.data()};
        m_Device->SetShadersThreadable(programs, parameters, data);
        const GfxTextureBinding binding = {0, 0, 2, id};
        m_Device->SetTextures(1, 1, &binding);
        Matrix4x4f world;
        world.SetIdentity();
        // Scale 2 and offset -1 stretch the unit quad over clip space: 0 goes to -1 and 1 goes to
        // 1, so it fills the viewport set below.
        world.Get(0, 0) = world.Get(1, 1) = 2.0f;
        world.Get(0, 3) = world.Get(1, 3) = -1.0f;
        m_Device->SetWorldMatrix(world);
        m_Device->SetViewport(RectInt(0, 0, width, height));
        GfxBuffer* streams[1] = {m_Vertices};
        const uint32_t strides[1] = {12};
        const DrawRange range = {0, 0, 6, 0, 0, 4, 0};
        m_Device->DrawBuffers(m_Indices, 2, streams, strides, 1, &range, 1, m_Declaration);
    }

    std::unique_ptr<GLESTestDevice> m_Gles;
    // Borrowed from m_Gles, which owns the device; null until SetUp has a valid one.
    GfxDeviceGLES* m_Device = nullptr;
    TestScreenManager m_Screen;
    ScreenManager* m_PreviousScreen = nullptr;
    std::vector<RenderTexture*> m_Textures;
    std::unique_ptr<GpuProgram> m_Program;
    std::unique_ptr<GpuProgramParameters> m_Parameters;
    ShaderPropertySheet* m_Sheet = nullptr;
    dynamic_array<uint8_t> m_Stream;
    GfxBuffer* m_Vertices = nullptr;
    GfxBuffer* m_Indices = nullptr;
    VertexDeclaration* m_Declaration = nullptr;
};
