/*
 * Creates the OpenGL ES device on a 64 x 64 test display and checks it through pixels read back,
 * GL call counts, draw statistics and log lines. The base fixture registers the context and screen
 * that device creation reads, and the fixtures derived from it add a tinted unit quad or a list of
 * render surfaces. Draw tests send a tint and a world matrix, draw, then read the framebuffer that
 * is bound for drawing. Target tests follow cached framebuffers through deferred, repeated and
 * destroyed targets and across two contexts. The device is also installed as the process-wide real
 * device, so set-up and tear-down have to stay paired and in order.
 */
#include "Classes/RenderingAPISelection.h"
#include "Classes/Zorva/DisplayManager.h"
#include "PlatformDependent/iPhonePlayer/GLESHooks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Mesh/VertexChannelsInfo.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Tests/Support/GLCallCounter.h"
#include "Tests/Support/GLTestContext.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/UnitQuadGLES.h"
#include "Tests/Support/WorldTintProgramGLES.h"
#include "iOS/EAGLContext.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Read through the shell callback while a device is created, so a test has to change it before it
// calls Create. SetUp puts it back to 3 for each test.
int32_t s_DeviceTestInterface = 3;

// A plain function reading a global, because the shell callbacks are set as function pointers and
// carry no fixture.
int32_t SelectDeviceTestInterface()
{
    return s_DeviceTestInterface;
}

// Lets unique_ptr release the device through the engine's allocator under its memory label instead
// of plain delete.
struct DeviceDeleter
{
    void operator()(GfxDeviceGLES* device) const { ZORVA_DELETE(device, kMemGfxDevice); }
};
typedef std::unique_ptr<GfxDeviceGLES, DeviceDeleter> DevicePtr;

// The shell's side of an OpenGL ES start-up: a rendering-interface context on the test display, a 64 x 64
// main screen and the interface choice. The device makes the main display's surface on it.
class GfxDeviceGLESTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here ends SetUp before any global is touched.
        ASSERT_TRUE(m_Context.IsValid());
        // Kept so that TearDown can put back whichever device was installed before the test, null
        // included.
        m_PreviousReal = GetUncheckedRealGfxDevice();
        ZorvaSetEAGLContext(m_Context.Context());
        ZorvaSetMainScreenSize(64, 64);
        s_DeviceTestInterface = 3;
        SetGfxDeviceShellCallbacks({&SelectDeviceTestInterface, nullptr});
    }
    void TearDown() override
    {
        // The global pointer goes back first, so it never refers to a destroyed device. The device
        // is then destroyed while its context is still registered, and the context and callbacks
        // are withdrawn last.
        SetRealGfxDevice(m_PreviousReal);
        m_Device.reset();
        ZorvaSetEAGLContext(nullptr);
        SetGfxDeviceShellCallbacks({nullptr, nullptr});
    }

    // Replaces the fixture's device and installs the new one as the real device. When creation
    // fails it returns null and leaves the installed device as it was, which the test without a
    // context relies on.
    GfxDeviceGLES* Create(int32_t renderer = kGfxRendererOpenGLES3x)
    {
        m_Device.reset(GfxDeviceCreateGLES(renderer));
        if (m_Device != nullptr)
            SetRealGfxDevice(m_Device.get());
        return m_Device.get();
    }

    // Points the read binding (1) at the framebuffer of the draw binding (0), so the pixel comes
    // from wherever the last draw or clear went. The read binding stays changed afterwards.
    std::array<uint8_t, 4> ReadBound(int x, int y)
    {
        ApiGLES& api = m_Device->GetApi();
        api.BindFramebuffer(1, api.GetFramebufferBinding(0));
        return GLTestContext::ReadPixel(api, x, y);
    }

    // Declared before m_Device, so it is destroyed after it: members go in reverse order.
    GLTestContext m_Context{3};
    GfxDevice* m_PreviousReal = nullptr;
    DevicePtr m_Device;
};

TEST_F(GfxDeviceGLESTest, CreationLogsTheLevelAndTheContext)
{
    // Capturing has to begin before Create, since the line looked for is written during creation.
    LogCapture log;
    ASSERT_NE(nullptr, Create());
    EXPECT_EQ(kGfxRendererOpenGLES3x, m_Device->GetRenderer());
    // Interface 3 asks ES 3.0, which the ES 3.2 driver keeps.
    EXPECT_EQ(kContextLevelES30, m_Device->GetApiLevel());
    const ios::EAGLContext* surface = ZorvaGetMainDisplayContextGLES();
    ASSERT_NE(nullptr, surface);
    EXPECT_EQ(surface, ios::EAGLContext::currentContext());
    // The handle differs from run to run, so the expected line is built from the live context. The
    // log names the driver's version, 3.2, and the level asked for, 3.0, separately.
    char expected[256];
    std::snprintf(expected, sizeof(expected),
                  "OPENGL LOG: Creating OpenGL ES 3.2 graphics device ; Context level  <OpenGL ES 3.0> ; Context "
                  "handle %d\n",
                  surface->handle());
    EXPECT_NE(std::string::npos, log.Console().find(expected)) << log.Console();
}

TEST(GfxDeviceGLESLevels, DescriptionsFollowTheClampedFlag)
{
    EXPECT_STREQ(" <OpenGL>", GetContextLevelDescription(0));
    EXPECT_STREQ(" <OpenGL ES 3.0>", GetContextLevelDescription(kContextLevelES30));
    EXPECT_STREQ(" <OpenGL 4.5>", GetContextLevelDescription(13));
    const int previousCount = GetCommandLineArgumentCount();
    const char* const* previous = GetCommandLineArguments();
    // The argument list is copied before SetupCommandLine replaces it. The checks below are
    // EXPECTs, which do not return early, so the restoring call at the end is reached even when
    // one fails.
    const std::vector<const char*> saved(previous, previous + previousCount);
    const char* const arguments[] = {"zorva", "-force-clamped"};
    SetupCommandLine(2, arguments);
    EXPECT_STREQ(" <OpenGL ES 3.0 (no extensions)>", GetContextLevelDescription(kContextLevelES30));
    EXPECT_STREQ(" <OpenGL 4.5 (no extensions)>", GetContextLevelDescription(13));
    SetupCommandLine(int(saved.size()), saved.data());
}

TEST_F(GfxDeviceGLESTest, InterfaceTwoGivesTheES2Renderer)
{
    // Create still asks for the ES 3 renderer by default. The interface choice of 2 overrides that
    // request, and both the renderer and the level come out as ES 2.
    s_DeviceTestInterface = 2;
    ASSERT_NE(nullptr, Create());
    EXPECT_EQ(kGfxRendererOpenGLES20, m_Device->GetRenderer());
    EXPECT_EQ(kContextLevelES20, m_Device->GetApiLevel());
}

TEST_F(GfxDeviceGLESTest, NoCurrentContextGivesNoDevice)
{
    // The shell made no rendering-interface context: the display has no surface and nothing is current.
    ZorvaSetEAGLContext(nullptr);
    EXPECT_EQ(nullptr, Create());
    EXPECT_EQ(nullptr, GetDeviceContextGLES());
}

TEST_F(GfxDeviceGLESTest, FramesPresentWithoutGLCallsOfTheirOwn)
{
    ASSERT_NE(nullptr, Create());
    // A new device already counts as inside a frame, before the first BeginFrame.
    EXPECT_TRUE(m_Device->IsInsideFrame());
    m_Device->BeginFrame();
    m_Device->Clear(1, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    EXPECT_EQ((std::array<uint8_t, 4>{255, 0, 0, 255}), ReadBound(10, 10));
    // The back buffer is the display's framebuffer.
    EXPECT_EQ(ZorvaGetMainDisplaySurfaceGLES()->systemFB, m_Device->GetApi().GetFramebufferBinding(0).name);
    m_Device->EndFrame();
    // Taken after EndFrame, so the step of one checked below belongs to PresentFrame alone.
    const uint64_t presented = GetLastPresentedFrameGLES().frame;
    {
        // The inner scope limits the count to PresentFrame and leaves out the validity and error
        // checks that follow.
        GLCallCounter counter(m_Device->GetApi());
        m_Device->PresentFrame();
        EXPECT_EQ(0, counter.Total());
    }
    EXPECT_EQ(presented + 1, GetLastPresentedFrameGLES().frame);
    EXPECT_TRUE(m_Device->IsValidState());
    EXPECT_TRUE(m_Device->GetApi().CheckError(nullptr, __FILE__, __LINE__));
}

// A unit quad (0..1 in x and y) in one vertex and one index buffer, drawn by a program that places it with the
// world matrix and colours it with _Tint.
class GfxDeviceGLESDrawTest : public GfxDeviceGLESTest
{
protected:
    // Builds everything a draw needs except the tint: program, parameters, property sheet, quad
    // buffers, vertex layout and raster state. A test has to call SetTint before drawing, because
    // that is what makes the program current.
    void SetUp() override
    {
        GfxDeviceGLESTest::SetUp();
        ASSERT_NE(nullptr, Create());
        GfxDeviceGLES& device = *m_Device;
        GpuProgramCreationParameters info;
        m_Program.reset(device.CreateGpuProgram(kGpuProgramGLES3,
                                                reinterpret_cast<const uint8_t*>(kWorldTintProgramGLES),
                                                std::strlen(kWorldTintProgramGLES), info));
        ASSERT_NE(nullptr, m_Program);
        ASSERT_TRUE(m_Program->IsSupported());
        // Creating the program fills info with the parameter description. The fixture takes
        // ownership of it here, and SetTint uses it for every value stream.
        m_Parameters.reset(info.TakeParameters());
        m_Sheet = ShaderPropertySheet::Create(kMemTempAlloc);

        CreateUnitQuadGLES(device, m_Vertices, m_Indices, m_Declaration);

        GfxRasterState raster;
        std::memset(&raster, 0, sizeof(raster));
        device.SetRasterState(device.CreateRasterState(raster));
        device.BeginFrame();
    }
    // The buffers and the program are released while the device still exists, and the base class
    // destroys the device last. The null check covers a SetUp that stopped before there was a
    // device.
    void TearDown() override
    {
        if (m_Device != nullptr)
        {
            m_Device->DeleteBuffer(m_Vertices);
            m_Device->DeleteBuffer(m_Indices);
            m_Program.reset();
        }
        if (m_Sheet != nullptr)
            m_Sheet->Release();
        GfxDeviceGLESTest::TearDown();
    }

    // Writes the colour to the sheet, flattens the sheet into a byte stream laid out by the
    // program's parameters, and hands program, parameters and stream to the device. Only stage
    // slot 1 is filled; the other entries stay null.
    void SetTint(float r, float g, float b, float a)
    {
        const float tint[4] = {r, g, b, a};
        m_Sheet->SetVector(GetPropertyID("_Tint"), tint);
        // Emptied first so that the stream holds the values of this call only.
        m_Stream.clear();
        m_Parameters->PrepareValuesFromSheet(*m_Sheet, m_Stream);
        GpuProgram* programs[kGfxShaderStageCount] = {nullptr, m_Program.get()};
        const GpuProgramParameters* parameters[kGfxShaderStageCount] = {nullptr, m_Parameters.get()};
        const uint8_t* data[kGfxShaderStageCount] = {nullptr, m_Stream.data()};
        m_Device->SetShadersThreadable(programs, parameters, data);
    }

    void Draw(const DrawRange& range)
    {
        GfxBuffer* streams[1] = {m_Vertices};
        const uint32_t strides[1] = {12};
        m_Device->DrawBuffers(m_Indices, 2, streams, strides, 1, &range, 1, m_Declaration);
    }
    // Six indices over four vertices make two triangles. The last field, the instance count, is 0
    // and is drawn as one instance.
    void DrawQuad() { Draw(DrawRange{0, 0, 6, 0, 0, 4, 0}); }

    std::unique_ptr<GpuProgram> m_Program;
    std::unique_ptr<GpuProgramParameters> m_Parameters;
    ShaderPropertySheet* m_Sheet = nullptr;
    dynamic_array<uint8_t> m_Stream;
    GfxBuffer* m_Vertices = nullptr;
    GfxBuffer* m_Indices = nullptr;
    VertexDeclaration* m_Declaration = nullptr;
};

// An identity matrix with the offset in its fourth column. The quad spans 0..1, so Placement(-1,
// -1) covers -1..0 on both axes, which is the lower left quarter: pixels 0 to 31 of the 64 x 64
// screen.
Matrix4x4f Placement(float x, float y)
{
    Matrix4x4f world;
    world.SetIdentity();
    world.Get(0, 3) = x;
    world.Get(1, 3) = y;
    return world;
}

TEST_F(GfxDeviceGLESDrawTest, FourQuadrantsReadBackExactly)
{
    struct Quadrant
    {
        float x, y;
        std::array<uint8_t, 4> color;
    };
    // The channels are only 0 or 255, so dividing by 255 gives exactly 0 or 1 and the read-back
    // can be compared without a tolerance.
    const Quadrant quadrants[4] = {
        {-1, -1, {255, 0, 0, 255}}, {0, -1, {0, 255, 0, 255}}, {-1, 0, {0, 0, 255, 255}}, {0, 0, {255, 255, 255, 255}}};
    m_Device->Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    for (const Quadrant& q : quadrants)
    {
        SetTint(q.color[0] / 255.0f, q.color[1] / 255.0f, q.color[2] / 255.0f, 1.0f);
        m_Device->SetWorldMatrix(Placement(q.x, q.y));
        DrawQuad();
    }
    // Each sample is the middle of a 32-pixel quarter: an offset of -1 is read at 16 and an offset
    // of 0 at 48.
    EXPECT_EQ(quadrants[0].color, ReadBound(16, 16));
    EXPECT_EQ(quadrants[1].color, ReadBound(48, 16));
    EXPECT_EQ(quadrants[2].color, ReadBound(16, 48));
    EXPECT_EQ(quadrants[3].color, ReadBound(48, 48));
    EXPECT_EQ(4, m_Device->GetFrameStats().GetDrawStats().drawCalls);
    // Four quads of two triangles each.
    EXPECT_EQ(8, m_Device->GetFrameStats().GetDrawStats().primitives);
    EXPECT_TRUE(m_Device->GetApi().CheckError(nullptr, __FILE__, __LINE__));
}

TEST_F(GfxDeviceGLESDrawTest, RangesCountTheirPrimitivesAndInstances)
{
    SetTint(1, 1, 1, 1);
    struct Case
    {
        DrawRange range;
        int32_t primitives;
        int32_t vertices;
    };
    // A strip of 7 indices gives 7 - 2 = 5 triangles. Ten quad indices hold two whole quads, so 4
    // triangles, and the two left over count for nothing. Six point indices over three instances
    // give 18 points and 4 x 3 = 12 vertices.
    const Case cases[] = {
        {{1, 0, 7, 0, 0, 4, 0}, 5, 4},   // a 7-index strip
        {{2, 0, 10, 0, 0, 4, 0}, 4, 4},  // 10 quad indices
        {{5, 0, 6, 0, 0, 4, 3}, 18, 12}, // points, three instances
        {{0, 0, 6, 0, 0, 4, 0}, 2, 4},   // instance count 0 is one instance
    };
    for (const Case& c : cases)
    {
        // The statistics add up over draws, so they are cleared for each case.
        m_Device->GetFrameStats().ResetFrameStats();
        Draw(c.range);
        const GfxDrawStats& stats = m_Device->GetFrameStats().GetDrawStats();
        EXPECT_EQ(1, stats.drawCalls);
        EXPECT_EQ(c.primitives, stats.primitives);
        EXPECT_EQ(c.vertices, stats.vertices);
    }
}

TEST_F(GfxDeviceGLESDrawTest, StereoInstancingDrawsEveryInstanceTwice)
{
    SetTint(1, 1, 1, 1);
    GfxBuffer* streams[1] = {m_Vertices};
    const uint32_t strides[1] = {12};
    const DrawRange range = {0, 0, 6, 0, 0, 4, 0};
    const StereoDrawArguments arguments = {m_Indices, 2, streams, strides, 1, &range, 1, m_Declaration};
    // DrawRangesSinglePass is called directly here, without DrawBuffers around it, so the
    // preparation before a draw is run by hand. The counter starts after it and sees only the
    // draws.
    m_Device->BeforeDrawCall();
    GLCallCounter counter(m_Device->GetApi());
    // The flag selects the instanced path: with false no instanced call is made, with true there
    // is exactly one for the single range.
    m_Device->DrawRangesSinglePass(arguments, false);
    EXPECT_EQ(0, counter.Count("glDrawElementsInstanced"));
    m_Device->DrawRangesSinglePass(arguments, true);
    EXPECT_EQ(1, counter.Count("glDrawElementsInstanced"));
    // Counted as the range asks: one instance each time.
    EXPECT_EQ(4, m_Device->GetFrameStats().GetDrawStats().primitives);
}

TEST_F(GfxDeviceGLESDrawTest, UnchangedStateIsNotSentAgain)
{
    SetTint(1, 0, 0, 1);
    m_Device->SetWorldMatrix(Placement(-1, -1));
    GLCallCounter counter(m_Device->GetApi());
    // The first draw binds the index buffer after its matrices went up: the second sends them once more.
    DrawQuad();
    DrawQuad();
    // One upload for the first draw and one for the second. From then on the index buffer stays
    // the same, so the next pair of draws sends none.
    EXPECT_EQ(2, counter.Count("glUniformMatrix4fv"));
    counter.Reset();
    DrawQuad();
    DrawQuad();
    EXPECT_EQ(0, counter.Count("glUniformMatrix4fv"));

    counter.Reset();
    m_Device->SetScissorRect(RectInt(0, 0, 8, 8));
    m_Device->SetScissorRect(RectInt(0, 0, 16, 16));
    // The rectangle changes between the two calls but the scissor test is already on, so it is
    // enabled once. Switching it off twice likewise reaches GL once.
    EXPECT_EQ(1, counter.Count("glEnable"));
    EXPECT_TRUE(m_Device->IsScissorEnabled());
    m_Device->DisableScissor();
    m_Device->DisableScissor();
    EXPECT_EQ(1, counter.Count("glDisable"));
}

// A draw with the inputs of the last one skips the attribute binder; whatever changed the attributes in
// between (outside the binder) makes the next draw bind them again, or its quad would not show.
TEST_F(GfxDeviceGLESDrawTest, AttributesChangedBetweenTwoEqualDrawsAreBoundAgain)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; the device comes
        // in as the argument.
        void (*disturb)(GfxDeviceGLES& device);
    };
    const Case cases[] = {
        {"attribute 0 disabled", [](GfxDeviceGLES& device) { device.GetApi().DisableVertexAttrib(0); }},
        {"attribute 0 set from no buffer",
         [](GfxDeviceGLES& device) { device.GetApi().SetVertexAttrib(0, 0, 0, 3, 0, 0); }},
        {"the state reset",
         [](GfxDeviceGLES& device)
         {
             // The reset also drops the raster state that SetUp made, so it is set again before
             // the next draw.
             device.InvalidateState();
             GfxRasterState raster;
             std::memset(&raster, 0, sizeof(raster));
             device.SetRasterState(device.CreateRasterState(raster));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetTint(1, 0, 0, 1);
        m_Device->SetWorldMatrix(Placement(-1, -1));
        m_Device->Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        DrawQuad();
        EXPECT_EQ((std::array<uint8_t, 4>{255, 0, 0, 255}), ReadBound(16, 16));
        c.disturb(*m_Device);
        SetTint(1, 0, 0, 1);
        // Wipes the first quad, so red at (16, 16) can only come from the second draw.
        m_Device->Clear(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        DrawQuad();
        EXPECT_EQ((std::array<uint8_t, 4>{255, 0, 0, 255}), ReadBound(16, 16));
        EXPECT_TRUE(m_Device->GetApi().CheckError(nullptr, __FILE__, __LINE__));
    }
}

TEST_F(GfxDeviceGLESDrawTest, DrawsWithoutProgramOrLayoutDoNothing)
{
    GLCallCounter counter(m_Device->GetApi());
    GfxBuffer* streams[1] = {m_Vertices};
    const uint32_t strides[1] = {12};
    const DrawRange range = {0, 0, 6, 0, 0, 4, 0};
    m_Device->DrawBuffers(m_Indices, 2, streams, strides, 1, &range, 1, m_Declaration);
    SetTint(1, 1, 1, 1);
    // Starts the count afresh after SetTint, so the total covers the draw with a null layout. The
    // draw call statistic further down covers both draws.
    counter.Reset();
    m_Device->DrawBuffers(m_Indices, 2, streams, strides, 1, &range, 1, nullptr);
    EXPECT_EQ(0, counter.Total());
    EXPECT_EQ(0, m_Device->GetFrameStats().GetDrawStats().drawCalls);
}

TEST_F(GfxDeviceGLESDrawTest, OutOfRangeTextureBindsNothing)
{
    // Leaves a real texture bound, which the ASSERT confirms. Without it, reading 0 at the end
    // would not show that the refused binding cleared anything.
    m_Device->SetTextureParams(5, 2, 1, 1, 1, 1, 1, 0.0f);
    GLint bound = 0;
    m_Device->GetApi().gl.glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    ASSERT_NE(0, bound);
    LogCapture log;
    // 0x100000 is 1048576, one above the largest texture ID, so this is the first value that is
    // refused.
    const GfxTextureBinding binding = {0, 0, 2, 0x100000};
    m_Device->SetTextures(1, 1, &binding);
    EXPECT_EQ(1, log.Count("Resource ID out of range in GetResource: 1048576 (max is 1048575)"));
    m_Device->GetApi().gl.glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(0, bound);
}

// Render textures of the device: a 16 x 16 RGBA8 colour surface with a texture, set as the only target.
class GfxDeviceGLESTargetTest : public GfxDeviceGLESTest
{
protected:
    void SetUp() override
    {
        GfxDeviceGLESTest::SetUp();
        ASSERT_NE(nullptr, Create());
        m_Device->BeginFrame();
    }
    // Surfaces still in the list are destroyed while the device exists. A test that destroys one
    // itself has to remove it from the list as well, or it would be destroyed a second time here.
    void TearDown() override
    {
        if (m_Device != nullptr)
        {
            for (RenderSurfaceBase*& surface : m_Surfaces)
                m_Device->DestroyRenderSurface(surface);
        }
        GfxDeviceGLESTest::TearDown();
    }

    RenderSurfaceBase* MakeColor(uint32_t flags = 0)
    {
        m_Surfaces.push_back(m_Device->CreateRenderColorSurface(m_Device->CreateTextureID(), 16, 16, 1, 1, 2,
                                                                kFormatRGBA8_UNorm, flags));
        return m_Surfaces.back();
    }
    RenderSurfaceBase* MakeDepth()
    {
        m_Surfaces.push_back(m_Device->CreateRenderDepthSurface(0, 16, 16, 1, 1, 2, 2, 0));
        return m_Surfaces.back();
    }
    // With both surfaces null the colour count is 0. The tests use that setup to leave a target,
    // so that setting the same target again is a real change.
    static RenderTargetSetup Setup(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t flags = 0)
    {
        RenderTargetSetup setup;
        std::memset(&setup, 0, sizeof(setup));
        setup.color[0] = color;
        setup.colorCount = color != nullptr ? 1 : 0;
        setup.depth = depth;
        setup.cubemapFace = -1;
        setup.flags = flags;
        return setup;
    }

    std::vector<RenderSurfaceBase*> m_Surfaces;
};

TEST_F(GfxDeviceGLESTargetTest, RepeatedSetupIsDroppedAndFlag10AppliesAtOnce)
{
    RenderSurfaceBase* color = MakeColor();
    const RenderTargetSetup setup = Setup(color, nullptr);
    m_Device->SetRenderTargets(setup);
    // Without flag 0x10 the setup is only recorded, and its framebuffer is not applied yet.
    EXPECT_FALSE(m_Device->GetCurrentFrameBuffer()->IsPendingApplied());
    {
        GLCallCounter counter(m_Device->GetApi());
        m_Device->SetRenderTargets(setup);
        EXPECT_EQ(0, counter.Total());
    }
    EXPECT_EQ(1, m_Device->GetFrameStats().GetDrawStats().renderTargetChanges);
    // The surfaces are the same but the flags differ, so this is not dropped as a repeat: it
    // counts as a second change and is applied before the call returns.
    m_Device->SetRenderTargets(Setup(color, nullptr, 0x10));
    EXPECT_EQ(2, m_Device->GetFrameStats().GetDrawStats().renderTargetChanges);
    EXPECT_TRUE(m_Device->GetCurrentFrameBuffer()->IsPendingApplied());
    EXPECT_EQ(color, m_Device->GetActiveRenderColorSurface(0));
    // Drawing reaches the surface, not the back buffer.
    m_Device->Clear(1, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
    EXPECT_EQ((std::array<uint8_t, 4>{0, 255, 0, 255}), ReadBound(3, 3));
    EXPECT_NE(ZorvaGetMainDisplaySurfaceGLES()->systemFB, m_Device->GetApi().GetFramebufferBinding(0).name);
}

TEST_F(GfxDeviceGLESTargetTest, StoragelessColourKeysAsDepthOnly)
{
    RenderSurfaceBase* depth = MakeDepth();
    RenderSurfaceBase* storageless = MakeColor(kSurfaceNoStorage);
    // A colour surface without storage adds nothing to the key, so both setups share one cached
    // framebuffer. The next line shows that a colour surface with storage does get a key of its
    // own.
    EXPECT_TRUE(FramebufferKeyGLES::Of(Setup(storageless, depth)) == FramebufferKeyGLES::Of(Setup(nullptr, depth)));
    EXPECT_FALSE(FramebufferKeyGLES::Of(Setup(MakeColor(), depth)) == FramebufferKeyGLES::Of(Setup(nullptr, depth)));
}

TEST_F(GfxDeviceGLESTargetTest, ReleasingTheActiveSurfaceFallsBackToTheBackBuffer)
{
    RenderSurfaceBase* color = MakeColor();
    m_Device->SetRenderTargets(Setup(color, nullptr, 0x10));
    // Read after the setup was applied, so the count includes the framebuffer made for this
    // surface, the one that destroying the surface removes.
    const size_t cached = m_Device->GetCurrentFrameBuffer()->GetCachedFramebufferCount();
    LogCapture log;
    m_Device->DestroyRenderSurface(m_Surfaces.back());
    m_Surfaces.pop_back();
    EXPECT_EQ(1, log.Count("RenderTexture warning: Destroying active render texture. Switching to main context."));
    FrameBufferGLES& frameBuffer = *m_Device->GetCurrentFrameBuffer();
    EXPECT_EQ(cached - 1, frameBuffer.GetCachedFramebufferCount());
    EXPECT_EQ(&frameBuffer.GetBackBufferColor(), frameBuffer.GetCurrentSetup().color[0]);
    EXPECT_EQ(&frameBuffer.GetBackBufferColor(), m_Device->GetActiveRenderColorSurface(0));
    EXPECT_EQ(ZorvaGetMainDisplaySurfaceGLES()->systemFB, m_Device->GetApi().GetFramebufferBinding(0).name);
}

TEST_F(GfxDeviceGLESTargetTest, ClearWorkaroundClearsUnneededColour)
{
    RenderSurfaceBase* color = MakeColor();
    m_Device->SetRenderTargets(Setup(color, nullptr, 0x10));
    m_Device->Clear(1, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    ASSERT_EQ((std::array<uint8_t, 4>{255, 0, 0, 255}), ReadBound(3, 3));

    // Selects clearing rather than invalidating for contents that are not needed, which makes the
    // result visible in a pixel.
    GetGraphicsCaps().gles.useClearForDontCare = true;
    GetGraphicsCaps().gles.useInvalidateForDontCare = false;
    // Moves off the surface first so that the next call really switches targets. The red from
    // before is then replaced by opaque black.
    m_Device->SetRenderTargets(Setup(nullptr, nullptr, 0x10));
    RenderTargetSetup dontCare = Setup(color, nullptr, 0x10);
    dontCare.colorLoadAction[0] = kLoadActionDontCare;
    m_Device->SetRenderTargets(dontCare);
    EXPECT_EQ((std::array<uint8_t, 4>{0, 0, 0, 255}), ReadBound(3, 3));
}

TEST_F(GfxDeviceGLESTargetTest, ContextsKeepTheirOwnCaches)
{
    ios::EAGLContext* main = ZorvaGetMainDisplayContextGLES();
    // The shared group makes the texture usable in both contexts. Framebuffer objects are not
    // shared between contexts in GL, hence a cache for each.
    std::unique_ptr<ios::EAGLContext> second(ios::EAGLContext::Create(3, main->sharegroup()));
    ASSERT_NE(nullptr, second);
    RenderSurfaceBase* color = MakeColor();
    FrameBufferGLES* mainFrameBuffer = m_Device->GetCurrentFrameBuffer();

    ASSERT_TRUE(ios::EAGLContext::setCurrentContext(second.get()));
    // Making a context current does not tell the device. This call switches it to the framebuffer
    // record of that context, so the two always go together.
    m_Device->RestoreDeviceState(second.get());
    FrameBufferGLES* secondFrameBuffer = m_Device->GetCurrentFrameBuffer();
    ASSERT_NE(mainFrameBuffer, secondFrameBuffer);
    EXPECT_EQ(2u, m_Device->GetContextManager()->GetContextCount());
    const size_t secondBefore = secondFrameBuffer->GetCachedFramebufferCount();
    m_Device->SetRenderTargets(Setup(color, nullptr, 0x10));
    EXPECT_EQ(secondBefore + 1, secondFrameBuffer->GetCachedFramebufferCount());
    // Leaves the surface so that it is not this context's active target when it is destroyed from
    // the main one. The count is taken after this switch.
    m_Device->SetRenderTargets(Setup(nullptr, nullptr, 0x10));
    const size_t secondCached = secondFrameBuffer->GetCachedFramebufferCount();

    ASSERT_TRUE(ios::EAGLContext::setCurrentContext(main));
    m_Device->RestoreDeviceState(main);
    EXPECT_EQ(mainFrameBuffer, m_Device->GetCurrentFrameBuffer());
    m_Device->SetRenderTargets(Setup(color, nullptr, 0x10));
    m_Device->SetRenderTargets(Setup(nullptr, nullptr, 0x10));
    m_Device->DestroyRenderSurface(m_Surfaces.back());
    m_Surfaces.pop_back();
    // The other context still holds its framebuffer until it becomes current again.
    EXPECT_EQ(secondCached, secondFrameBuffer->GetCachedFramebufferCount());

    ASSERT_TRUE(ios::EAGLContext::setCurrentContext(second.get()));
    m_Device->RestoreDeviceState(second.get());
    // Returning to the context carries out the removal that was put off: the framebuffer of the
    // destroyed surface is gone.
    EXPECT_EQ(secondCached - 1, secondFrameBuffer->GetCachedFramebufferCount());
    // The main context is made current again before the second one is destroyed at the end of the
    // test, and tear-down then runs on the main one.
    ios::EAGLContext::setCurrentContext(main);
    m_Device->RestoreDeviceState(main);
}

TEST_F(GfxDeviceGLESTest, StereoEyeUploadsOnlyWhatDiffers)
{
    ASSERT_NE(nullptr, Create());
    SinglePassStereoGLES& stereo = m_Device->GetStereo();
    ConstantBufferListGLES& list = m_Device->GetConstantBuffers();
    std::vector<uint8_t> block(1088, 0);
    const char* names[3] = {"_StereoLeftTest", "_StereoRightTest", "_StereoBothTest"};
    for (int slot = 0; slot < 3; ++slot)
        stereo.CreateConstantBuffer(slot, StereoBufferKey{names[slot], FastPropertyName(names[slot]), 1088}, 1088,
                                    block.data());
    m_Device->SetStereoConstantBuffers(names[0], names[1], names[2], 1088);
    const float plain[4] = {1, 2, 3, 4};
    m_Device->UpdateConstantBuffer(GetPropertyID("_PlainTest"), plain, sizeof(plain));
    // The key combines the size in bytes, 16 for four floats, with the property ID.
    const int plainIndex = list.Find(ConstantBufferListGLES::MakeKey(16, uint32_t(GetPropertyID("_PlainTest"))));
    ASSERT_GE(plainIndex, 0);
    ASSERT_TRUE(list.IsDirty(plainIndex));

    const Matrix4x4f identity = Placement(0, 0);
    // The slot was created from zeros, so an identity matrix differs from its contents and marks
    // the buffer dirty.
    stereo.UploadMatrix(0, 0, identity);
    const int left = stereo.GetSlotIndex(0);
    ASSERT_TRUE(list.IsDirty(left));
    // With true only the eye's stereo buffer is uploaded and the plain one stays dirty. The call
    // with false below uploads the plain one too.
    stereo.SetStereoEye(0, true);
    EXPECT_FALSE(list.IsDirty(left));
    EXPECT_TRUE(list.IsDirty(plainIndex));
    stereo.SetStereoEye(0, false);
    EXPECT_FALSE(list.IsDirty(plainIndex));

    // A copy the GPU may still read is replaced, not overwritten.
    DataBufferGLES* busy = list.GetDataBuffer(left);
    busy->MarkUsed();
    ASSERT_TRUE(busy->IsInUseByGPU());
    // Offset 64 is just past the first matrix, 16 floats of 4 bytes. That part still holds zeros,
    // so the identity is a change there; at offset 0 it would match what is already stored.
    stereo.UploadMatrix(0, 64, identity);
    stereo.SetStereoEye(0, true);
    EXPECT_NE(busy, list.GetDataBuffer(left));
    EXPECT_FALSE(list.IsDirty(left));
}
} // namespace
