// Immediate-mode drawing and the dynamic vertex buffer on the OpenGL ES device, read back in pixels: chunks of
// 768 vertices carry a strip over, quads become triangles, and drawing without a program draws nothing.

#include "Classes/RenderingAPISelection.h"
#include "Classes/Zorva/DisplayManager.h"
#include "Runtime/GfxDevice/DrawImmediate.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/GLTestContext.h"
#include "Tests/Support/ImmediateDrawingGLES.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
typedef std::array<uint8_t, 4> Pixel;

int32_t SelectDynamicGeometryInterface()
{
    return 3;
}

class DynamicGeometryGLESTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Context.IsValid());
        m_PreviousReal = GetUncheckedRealGfxDevice();
        ZorvaSetEAGLContext(m_Context.Context());
        ZorvaSetMainScreenSize(64, 64);
        SetGfxDeviceShellCallbacks({&SelectDynamicGeometryInterface, nullptr});
        m_Device = GfxDeviceCreateGLES(kGfxRendererOpenGLES3x);
        ASSERT_NE(nullptr, m_Device);
        SetRealGfxDevice(m_Device);
        GpuProgramCreationParameters info;
        m_Program.reset(m_Device->CreateGpuProgram(kGpuProgramGLES3,
                                                   reinterpret_cast<const uint8_t*>(kVertexColorProgramGLES),
                                                   std::strlen(kVertexColorProgramGLES), info));
        ASSERT_NE(nullptr, m_Program);
        ASSERT_TRUE(m_Program->IsSupported());
        m_Parameters.reset(info.TakeParameters());
        GfxRasterState raster;
        std::memset(&raster, 0, sizeof(raster));
        m_Device->SetRasterState(m_Device->CreateRasterState(raster));
        m_Device->BeginFrame();
        ClearBackBuffer();
    }
    void TearDown() override
    {
        m_Program.reset();
        SetRealGfxDevice(m_PreviousReal);
        if (m_Device != nullptr)
            ZORVA_DELETE(m_Device, kMemGfxDevice);
        ZorvaSetEAGLContext(nullptr);
        SetGfxDeviceShellCallbacks({nullptr, nullptr});
    }
    void ClearBackBuffer()
    {
        RenderTargetSetup setup;
        std::memset(&setup, 0, sizeof(setup));
        setup.color[0] = m_Device->GetBackBufferColorSurface();
        setup.depth = m_Device->GetBackBufferDepthSurface();
        setup.colorCount = 1;
        setup.cubemapFace = -1;
        setup.flags = 0x10;
        m_Device->SetRenderTargets(setup);
        m_Device->SetViewport(RectInt(0, 0, 64, 64));
        m_Device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    }
    void UseProgram()
    {
        GpuProgram* programs[kGfxShaderStageCount] = {nullptr, m_Program.get()};
        const GpuProgramParameters* parameters[kGfxShaderStageCount] = {nullptr, m_Parameters.get()};
        const uint8_t* data[kGfxShaderStageCount] = {};
        m_Device->SetShadersThreadable(programs, parameters, data);
    }
    std::vector<uint8_t> Frame()
    {
        std::vector<uint8_t> pixels(64 * 64 * 4);
        EXPECT_TRUE(m_Device->CaptureScreenshot(RectInt(0, 0, 64, 64), pixels.data()));
        return pixels;
    }
    static Pixel At(const std::vector<uint8_t>& frame, int x, int y)
    {
        const size_t i = (size_t(y) * 64 + x) * 4;
        return {frame[i], frame[i + 1], frame[i + 2], frame[i + 3]};
    }
    const GfxDrawStats& Stats() { return m_Device->GetFrameStats().GetDrawStats(); }

    GLTestContext m_Context{3};
    GfxDevice* m_PreviousReal = nullptr;
    GfxDeviceGLES* m_Device = nullptr;
    std::unique_ptr<GpuProgram> m_Program;
    std::unique_ptr<GpuProgramParameters> m_Parameters;
};

const Pixel kBlack = {0, 0, 0, 255};
} // namespace

TEST_F(DynamicGeometryGLESTest, ThreeVerticesDrawOneTriangle)
{
    UseProgram();
    m_Device->GetFrameStats().ResetFrameStats();
    DrawImmediate(*m_Device, kDynamicVBOTriangles,
                  {{-1, -1, 0, 1, 0, 0, 1}, {1, -1, 0, 1, 0, 0, 1}, {-1, 1, 0, 1, 0, 0, 1}});
    const std::vector<uint8_t> frame = Frame();
    EXPECT_EQ((Pixel{255, 0, 0, 255}), At(frame, 4, 4));
    EXPECT_EQ((Pixel{255, 0, 0, 255}), At(frame, 4, 56));
    EXPECT_EQ(kBlack, At(frame, 60, 60));
    EXPECT_EQ(1, Stats().drawCalls);
    EXPECT_EQ(1, Stats().primitives);
}

TEST_F(DynamicGeometryGLESTest, AStripOfAThousandVerticesCrossesTheChunkAsOneBufferDrawsIt)
{
    const std::vector<SceneVertex> strip = SweepingStrip(1000);
    UseProgram();
    m_Device->GetFrameStats().ResetFrameStats();
    DrawImmediate(*m_Device, kDynamicVBOTriangleStrip, strip);
    // 766 triangles from the first chunk, 232 from the second.
    EXPECT_EQ(2, Stats().drawCalls);
    EXPECT_EQ(998, Stats().primitives);
    const std::vector<uint8_t> immediate = Frame();
    for (int x = 0; x < 64; x += 3)
        EXPECT_NE(kBlack, At(immediate, x, 32)) << "column " << x << " left uncovered";
    ClearBackBuffer();
    DrawFromBuffer(*m_Device, kDynamicVBOTriangleStrip, strip);
    EXPECT_TRUE(immediate == Frame()) << "the strip drawn in two chunks differs from the one drawn at once";
}

TEST_F(DynamicGeometryGLESTest, ALineStripIsNotContinuedAcrossTheChunk)
{
    const std::vector<SceneVertex> line = SplitLineStrip(1000);
    UseProgram();
    DrawImmediate(*m_Device, kDynamicVBOLineStrip, line);
    const std::vector<uint8_t> immediate = Frame();
    ClearBackBuffer();
    DrawFromBuffer(*m_Device, kDynamicVBOLineStrip, line);
    const std::vector<uint8_t> buffered = Frame();
    // The segment from vertex 768 to 769 crosses the middle only when drawn at once.
    EXPECT_EQ((Pixel{255, 255, 0, 255}), At(buffered, 32, 32));
    EXPECT_EQ(kBlack, At(immediate, 32, 32));
    // Both halves are drawn either way.
    EXPECT_EQ(At(buffered, 3, 28), At(immediate, 3, 28));
    EXPECT_EQ(At(buffered, 60, 28), At(immediate, 60, 28));
    EXPECT_NE(kBlack, At(immediate, 60, 28));
}

TEST_F(DynamicGeometryGLESTest, QuadsAreDrawnAsTwoTrianglesOnADeviceWithoutQuads)
{
    ASSERT_FALSE(GetGraphicsCaps().hasNativeQuad);
    UseProgram();
    DrawImmediate(*m_Device, kDynamicVBOQuads,
                  {{-0.5f, -0.5f, 0, 0, 1, 0, 1},
                   {0.5f, -0.5f, 0, 0, 1, 0, 1},
                   {0.5f, 0.5f, 0, 0, 1, 0, 1},
                   {-0.5f, 0.5f, 0, 0, 1, 0, 1}});
    const std::vector<uint8_t> frame = Frame();
    for (const auto& p : {std::array<int, 2>{20, 20}, {43, 20}, {43, 43}, {20, 43}})
        EXPECT_EQ((Pixel{0, 255, 0, 255}), At(frame, p[0], p[1]));
    EXPECT_EQ(kBlack, At(frame, 10, 10));
}

TEST_F(DynamicGeometryGLESTest, EndWithoutAProgramLogsOncePerEndAndDrawsNothing)
{
    LogCapture log;
    for (int i = 0; i < 2; ++i)
        DrawImmediate(*m_Device, kDynamicVBOTriangles,
                      {{-1, -1, 0, 1, 1, 1, 1}, {1, -1, 0, 1, 1, 1, 1}, {-1, 1, 0, 1, 1, 1, 1}});
    EXPECT_EQ(2, log.Count("GL.End requires material.SetPass before!"));
    EXPECT_EQ(kBlack, At(Frame(), 4, 4));
    // The skip flag leaves the check out: with no program there is still nothing to draw with.
    m_Device->ImmediateBegin(kDynamicVBOTriangles, kImmediatePositionColor);
    m_Device->GetImmediateMode()->SetSkipShaderCheck(true);
    m_Device->ImmediateVertex(0, 0, 0);
    m_Device->ImmediateEnd();
    EXPECT_EQ(2, log.Count("GL.End requires material.SetPass before!"));
}

TEST_F(DynamicGeometryGLESTest, ASecondBeginWhileOpenChangesNeitherTypeNorColour)
{
    UseProgram();
    GfxImmediateMode& immediate = *m_Device->GetImmediateMode();
    m_Device->ImmediateBegin(kDynamicVBOTriangles, kImmediatePositionColor);
    m_Device->ImmediateColor(0, 0, 1, 1);
    m_Device->ImmediateBegin(kDynamicVBOPoints, kImmediatePositionColor);
    EXPECT_EQ(kDynamicVBOTriangles, immediate.GetPrimitiveType());
    EXPECT_EQ(1.0f, immediate.GetCurrentVertex().color[2]);
    EXPECT_EQ(0.0f, immediate.GetCurrentVertex().color[0]);
    // Texture units outside 0 to 3 change nothing.
    ImmediateVertexRecord before = immediate.GetCurrentVertex();
    for (int32_t unit : {-1, 4, 100})
        m_Device->ImmediateTexCoord(unit, 9, 9, 9);
    EXPECT_EQ(0, std::memcmp(&before, &immediate.GetCurrentVertex(), sizeof(before)));
    m_Device->ImmediateTexCoord(3, 9, 8, 7);
    EXPECT_EQ(7.0f, immediate.GetCurrentVertex().texCoords[3][2]);
    m_Device->ImmediateVertex(-1, -1, 0);
    m_Device->ImmediateVertex(1, -1, 0);
    m_Device->ImmediateVertex(-1, 1, 0);
    m_Device->ImmediateEnd();
    EXPECT_EQ((Pixel{0, 0, 255, 255}), At(Frame(), 4, 4));
}

TEST_F(DynamicGeometryGLESTest, TheDeviceStartsWithItsDefaultStreamsAndRestartsItsDynamicBuffers)
{
    uint32_t stride = 0;
    GfxBuffer* bytes = m_Device->GetDefaultVertexBuffer(0, 1, &stride);
    EXPECT_NE(nullptr, bytes);
    EXPECT_EQ(20u, stride);
    EXPECT_EQ(bytes, m_Device->GetDefaultVertexBuffer(0, 1, &stride)) << "made when the device started";
    EXPECT_FALSE(GetGraphicsCaps().hasDynamicBufferAppend);
    UseProgram();
    DrawImmediate(*m_Device, kDynamicVBOTriangles,
                  {{-1, -1, 0, 1, 0, 0, 1}, {1, -1, 0, 1, 0, 0, 1}, {-1, 1, 0, 1, 0, 0, 1}});
    EXPECT_EQ(1, GetDynamicBufferMode());
}
