// What the OpenGL ES device's record of bound state must agree with GL on, in pixels where a picture shows
// it: textures on unit 0 after uploads, colour masks after per-target states, the setters' substitutions,
// refused read-backs, the index-buffer binding, the stereo viewport of a new target and the eyes a draw reaches.

#include "Runtime/GfxDevice/opengles/Tests/GfxDevicePixelTestGLES.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <vector>

namespace
{
class GfxDeviceGLESStateTest : public GfxDeviceGLESPixelTest
{
protected:
    void TearDown() override
    {
        GetGraphicsCaps().gles.unreliableZeroWriteMask = false;
        GfxDeviceGLESPixelTest::TearDown();
    }

    void SetTargets(std::initializer_list<RenderSurfaceBase*> colors, RenderSurfaceBase* depth = nullptr,
                    int32_t slice = 0)
    {
        RenderTargetSetup setup;
        std::memset(&setup, 0, sizeof(setup));
        for (RenderSurfaceBase* color : colors)
            setup.color[setup.colorCount++] = color;
        setup.depth = depth;
        setup.cubemapFace = -1;
        setup.depthSlice = slice;
        setup.flags = 0x10;
        m_Device->SetRenderTargets(setup);
    }

    // Every target of a blend description alike: write mask, then source and destination factors.
    const DeviceBlendState* Blend(uint8_t mask, uint8_t src, uint8_t dst, bool perTarget = false)
    {
        GfxBlendState blend;
        std::memset(&blend, 0, sizeof(blend));
        for (GfxBlendTargetState& target : blend.targets)
            target = GfxBlendTargetState{mask, src, dst, src, dst, 0, 0};
        blend.separateMRTBlend = perTarget ? 1 : 0;
        return m_Device->CreateBlendState(blend);
    }

    std::array<bool, 4> ColorMask(int index)
    {
        static const auto getBooleani = reinterpret_cast<PFNGLGETBOOLEANI_VPROC>(GetGLProcAddress("glGetBooleani_v"));
        GLboolean mask[4] = {};
        getBooleani(GL_COLOR_WRITEMASK, GLuint(index), mask);
        return {mask[0] != 0, mask[1] != 0, mask[2] != 0, mask[3] != 0};
    }
    GLint Integer(GLenum name)
    {
        GLint value = 0;
        m_Device->GetApi().gl.glGetIntegerv(name, &value);
        return value;
    }
};

const std::array<bool, 4> kAllChannels = {true, true, true, true};
const std::array<bool, 4> kNoChannel = {false, false, false, false};

TEST_F(GfxDeviceGLESStateTest, ADrawAfterAnUploadSamplesItsOwnTexture)
{
    const TextureID red = Upload(1, 1, kFormatRGBA8_UNorm, kRed.data());
    SetBackBuffer();
    // Each upload lands on unit 0 between two draws of the red texture with the same binding.
    const std::vector<std::pair<const char*, std::function<void()>>> uploads = {
        {"a whole upload", [&] { Upload(1, 1, kFormatRGBA8_UNorm, kGreen.data()); }},
        {"a region of another texture",
         [&]
         {
             const TextureID atlas = Upload(2, 2, kFormatRGBA8_UNorm, std::vector<uint8_t>(16, 0).data());
             DrawTexture(red, 64);
             m_Device->UploadTextureSubData2D(atlas, kBlue.data(), 4, 0, RectInt(1, 1, 1, 1), kFormatRGBA8_UNorm);
         }},
        {"an upload deleted again",
         [&]
         {
             const TextureID gone = Upload(1, 1, kFormatRGBA8_UNorm, kWhite.data());
             m_Device->DeleteTexture(gone);
         }},
    };
    for (const auto& upload : uploads)
    {
        Clear(0, 0, 0, 1);
        DrawTexture(red, 64);
        upload.second();
        DrawTexture(red, 64);
        EXPECT_EQ(kRed, Capture(32, 32)) << upload.first;
    }
    EXPECT_TRUE(NoGLError());
}

TEST_F(GfxDeviceGLESStateTest, AStateForAllTargetsWritesEveryChannelOfEveryTargetAfterAPerTargetOne)
{
    RenderSurfaceBase* first = MakeColor(NewTextureID(), 8, 1);
    RenderSurfaceBase* second = MakeColor(NewTextureID(), 8, 1);
    SetTargets({first, second});
    // Target 1 writes red only; alpha blending keeps the state on the blending path.
    GfxBlendState perTarget;
    std::memset(&perTarget, 0, sizeof(perTarget));
    for (GfxBlendTargetState& target : perTarget.targets)
        target = GfxBlendTargetState{0xF, 5, 10, 5, 10, 0, 0};
    perTarget.targets[1].writeMask = 0x8;
    perTarget.separateMRTBlend = 1;
    m_Device->SetBlendState(m_Device->CreateBlendState(perTarget));
    EXPECT_EQ((std::array<bool, 4>{true, false, false, false}), ColorMask(1));
    m_Device->SetBlendState(Blend(0xF, 1, 0));
    EXPECT_EQ(kAllChannels, ColorMask(1));

    // The clear of both targets comes straight after the per-target state.
    m_Device->SetBlendState(m_Device->CreateBlendState(perTarget));
    Clear(1, 1, 1, 1);
    SetTarget(first);
    EXPECT_EQ(kWhite, Capture(4, 4));
    SetTarget(second);
    EXPECT_EQ(kWhite, Capture(4, 4));
    EXPECT_TRUE(NoGLError());
}

TEST_F(GfxDeviceGLESStateTest, TheSettersSubstituteForTargetsWithoutStorageAndForUnreliableZeroMasks)
{
    const TextureID red = Upload(1, 1, kFormatRGBA8_UNorm, kRed.data());
    SetBackBuffer();
    Clear(0, 0, 1, 1);
    // A driver that writes despite a zero mask gets factors that keep the target.
    GetGraphicsCaps().gles.unreliableZeroWriteMask = true;
    m_Device->SetBlendState(Blend(0, 1, 0));
    ApiGLES& api = m_Device->GetApi();
    EXPECT_EQ(GL_TRUE, api.gl.glIsEnabled(GL_BLEND));
    EXPECT_EQ(GL_ZERO, Integer(GL_BLEND_SRC_RGB));
    EXPECT_EQ(GL_ONE, Integer(GL_BLEND_DST_RGB));
    DrawTexture(red, 64);
    EXPECT_EQ(kBlue, Capture(32, 32));
    GetGraphicsCaps().gles.unreliableZeroWriteMask = false;

    // Depth only: a colour surface without storage and a depth surface without storage.
    m_Surfaces.push_back(m_Device->CreateRenderColorSurface(0, 16, 16, 1, 1, 2, kFormatRGBA8_UNorm, kSurfaceNoStorage));
    RenderSurfaceBase* noColor = m_Surfaces.back();
    m_Surfaces.push_back(m_Device->CreateRenderDepthSurface(0, 16, 16, 1, 1, 2, 2, 0));
    RenderSurfaceBase* depth = m_Surfaces.back();
    SetTargets({noColor}, depth);
    m_Device->SetBlendState(Blend(0xF, 5, 10));
    const DeviceBlendStateGLES* applied = m_Device->GetState().CurrentBlend();
    for (const GfxBlendTargetState& target : applied->sourceState.targets)
        EXPECT_EQ(0, target.writeMask);
    EXPECT_EQ(5, applied->sourceState.targets[0].srcBlend);
    EXPECT_EQ(kNoChannel, ColorMask(0));
    const DeviceDepthState* writing = m_Device->CreateDepthState(GfxDepthState{1, 2});
    m_Device->SetDepthState(writing);
    EXPECT_EQ(writing, m_Device->GetState().CurrentDepth());

    m_Surfaces.push_back(m_Device->CreateRenderDepthSurface(0, 16, 16, 1, 1, 2, 2, kSurfaceNoStorage));
    SetTargets({MakeColor(NewTextureID(), 16, 1)}, m_Surfaces.back());
    m_Device->SetDepthState(m_Device->CreateDepthState(GfxDepthState{1, 4}));
    const DeviceDepthStateGLES* depthState = m_Device->GetState().CurrentDepth();
    EXPECT_EQ(0, depthState->sourceState.depthWrite);
    EXPECT_EQ(0, depthState->sourceState.depthFunc);
    EXPECT_EQ(GL_FALSE, Integer(GL_DEPTH_WRITEMASK));
    EXPECT_TRUE(NoGLError());
}

// The render thread asks whether the device is usable before each dynamic chunk, between a pass's set-up
// and its draw: the answer leaves the pass as it was.
TEST_F(GfxDeviceGLESStateTest, AValidityCheckBetweenAPassAndItsDrawKeepsThePass)
{
    const TextureID red = Upload(1, 1, kFormatRGBA8_UNorm, kRed.data());
    SetBackBuffer();
    Clear(0, 0, 1, 1);
    SetTexturePass(red, 64);
    m_Device->SetBlendState(Blend(0xF, 1, 1));
    EXPECT_TRUE(m_Device->IsValidState());
    DrawQuad();
    EXPECT_EQ((Pixel{255, 0, 255, 255}), Capture(32, 32)) << "red added to blue";
    EXPECT_TRUE(NoGLError());
}

// After outside code (a plug-in event) the record is reset; the program that stays current binds again.
TEST_F(GfxDeviceGLESStateTest, TheCurrentProgramDrawsAgainAfterTheStateIsInvalidated)
{
    const TextureID red = Upload(1, 1, kFormatRGBA8_UNorm, kRed.data());
    SetBackBuffer();
    Clear(0, 0, 1, 1);
    DrawTexture(red, 64);
    m_Device->BeforePluginRender();
    m_Device->GetApi().gl.glUseProgram(0);
    m_Device->AfterPluginRender();
    EXPECT_TRUE(m_Device->IsShaderActive(1)) << "the vertex stage";
    // Textures and states go back to their defaults with the record; the program stays current.
    Clear(0, 0, 1, 1);
    const GfxTextureBinding binding = {0, 0, 2, red};
    m_Device->SetTextures(1, 1, &binding);
    GfxRasterState raster;
    std::memset(&raster, 0, sizeof(raster));
    m_Device->SetRasterState(m_Device->CreateRasterState(raster));
    DrawQuad();
    EXPECT_EQ(kRed, Capture(32, 32));
    EXPECT_TRUE(NoGLError());
}

TEST_F(GfxDeviceGLESStateTest, AReadBackIntoAFormatWithoutConversionAnswersFalseAndLeavesTheImage)
{
    SetBackBuffer();
    Clear(0, 1, 0, 1);
    ApiGLES& api = m_Device->GetApi();
    const FramebufferHandle draw = api.GetFramebufferBinding(0), read = api.GetFramebufferBinding(1);
    // Four half floats a pixel: no converter reaches them from 8-bit RGBA.
    const TextureFormat kRGBAHalf = 21;
    std::vector<uint8_t> pixels(2 * 2 * 8, 0xCD);
    ImageReference image(2, 2, 16, kRGBAHalf, pixels.data());
    LogCapture log;
    EXPECT_FALSE(m_Device->ReadbackImage(image, RectInt(0, 0, 2, 2), 0, 0));
    EXPECT_EQ(1, log.Count("Remapping between formats 4 -> 21 is not supported"));
    for (uint8_t byte : pixels)
        EXPECT_EQ(0xCD, byte);
    EXPECT_EQ(draw, api.GetFramebufferBinding(0));
    EXPECT_EQ(read, api.GetFramebufferBinding(1));
    EXPECT_EQ(kGreen, Capture(0, 0));
    EXPECT_TRUE(NoGLError());
}

TEST_F(GfxDeviceGLESStateTest, AChangedIndexBufferMarksTheVertexInputDirty)
{
    ApiGLES& api = m_Device->GetApi();
    const TextureID red = Upload(1, 1, kFormatRGBA8_UNorm, kRed.data());
    SetBackBuffer();
    // The draw binds its index buffer after the per-draw matrices went up: the next draw sends them again.
    DrawTexture(red, 64);
    EXPECT_TRUE(m_Device->GetState().IsVertexInputDirty());
    DrawTexture(red, 64);
    EXPECT_FALSE(m_Device->GetState().IsVertexInputDirty());
    EXPECT_TRUE(api.BindElementArrayBuffer(0));
    EXPECT_FALSE(api.BindElementArrayBuffer(0));
}

TEST_F(GfxDeviceGLESStateTest, ANewTargetInSideBySideStereoTakesTheLeftEyeViewport)
{
    RenderSurfaceBase* wide = MakeColor(NewTextureID(), 32, 1);
    m_Device->SetStereoViewport(0, RectInt(0, 0, 16, 32));
    m_Device->SetStereoViewport(1, RectInt(16, 0, 16, 32));
    m_Device->SetSinglePassStereo(kSinglePassStereoSideBySide);
    SetTargets({wide});
    GLint viewport[4] = {};
    m_Device->GetApi().gl.glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ((std::array<GLint, 4>{0, 0, 16, 32}),
              (std::array<GLint, 4>{viewport[0], viewport[1], viewport[2], viewport[3]}));
    m_Device->SetSinglePassStereo(kSinglePassStereoNone);
}
TEST_F(GfxDeviceGLESStateTest, ADrawReachesEachEyeInSideBySideStereoAndOnlyItsViewportOutsideIt)
{
    const TextureID red = Upload(1, 1, kFormatRGBA8_UNorm, kRed.data());
    RenderSurfaceBase* wide = MakeColor(NewTextureID(), 32, 1);
    m_Device->SetStereoViewport(0, RectInt(0, 0, 16, 32));
    m_Device->SetStereoViewport(1, RectInt(16, 0, 16, 32));
    struct Case
    {
        const char* name;
        int32_t mode;
        int32_t drawCalls;
        Pixel left, right;
    };
    // Outside stereo the quad fills the viewport it was given, in the left half; side by side it is drawn once
    // per eye, into each eye's viewport.
    const Case cases[] = {
        {"mono", kSinglePassStereoNone, 1, kRed, kBlue},
        {"side by side", kSinglePassStereoSideBySide, 2, kRed, kRed},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetTargets({wide});
        m_Device->SetViewport(RectInt(0, 0, 32, 32));
        Clear(0, 0, 1, 1);
        m_Device->SetSinglePassStereo(c.mode);
        SetTexturePass(red, 16);
        m_Device->GetFrameStats().ResetFrameStats();
        DrawQuad();
        EXPECT_EQ(c.drawCalls, m_Device->GetFrameStats().GetDrawStats().drawCalls);
        m_Device->SetSinglePassStereo(kSinglePassStereoNone);
        EXPECT_EQ(c.left, Capture(8, 8));
        EXPECT_EQ(c.right, Capture(24, 8));
    }
    EXPECT_TRUE(NoGLError());
}
} // namespace
