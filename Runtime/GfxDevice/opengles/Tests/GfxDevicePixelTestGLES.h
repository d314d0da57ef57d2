/*
 * Builds a gtest fixture that installs an OpenGL ES device as the global real device, compiles one
 * texture-sampling program for it and undoes both afterwards. Tests create textures and surfaces
 * through the helpers, select a target, draw into it and read single pixels back. Clearing and
 * drawing act on whatever target was set last, so the target has to be chosen first. Created ids
 * and surfaces are recorded in vectors, which lets TearDown release them while the device still
 * exists.
 */
#pragma once
// The OpenGL ES device alone on the shell's headless surface of 64 x 64, with a textured unit quad that fills
// the current target and its own readback: the fixture of the device's pixel tests.

#include "Classes/RenderingAPISelection.h"
#include "Classes/Zorva/DisplayManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Mesh/VertexChannelsInfo.h"
#include "Runtime/Graphics/TextureUploadDesc.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Tests/Support/GLCallCounter.h"
#include "Tests/Support/GLESTestDevice.h"
#include "Tests/Support/GLTestContext.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/UnitQuadGLES.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
int32_t SelectPixelTestInterface()
{
    // The same number builds m_Context, so the interface chosen here agrees with the context the
    // device runs on.
    return 3;
}

// Places the unit quad with the world matrix and samples _MainTex at the quad's own coordinates.
constexpr const char* kTexturedQuadProgramGLES = "#version 300 es\n"
                                                 "precision highp float;\n"
                                                 "#ifdef VERTEX\n"
                                                 "uniform mat4 zorva_ObjectToWorld;\n"
                                                 "in vec4 in_POSITION0;\n"
                                                 "out vec2 uv;\n"
                                                 "void main() {\n"
                                                 "  uv = in_POSITION0.xy;\n"
                                                 "  gl_Position = zorva_ObjectToWorld * in_POSITION0;\n"
                                                 "}\n"
                                                 "#endif\n"
                                                 "#ifdef FRAGMENT\n"
                                                 "uniform sampler2D _MainTex;\n"
                                                 "in vec2 uv;\n"
                                                 "out vec4 fragColor;\n"
                                                 "void main() { fragColor = texture(_MainTex, uv); }\n"
                                                 "#endif\n";

// Bytes in the order red, green, blue, alpha. std::array brings the comparison operator that
// EXPECT_EQ needs.
typedef std::array<uint8_t, 4> Pixel;

// The device on a test context, with a textured unit quad that fills the current target.
class GfxDeviceGLESPixelTest : public testing::Test
{
protected:
    // An ASSERT that fails leaves SetUp early, yet gtest still calls TearDown, so the members set
    // here must stay null until they are valid.
    void SetUp() override
    {
        ASSERT_TRUE(m_Context.IsValid());
        m_PreviousReal = GetUncheckedRealGfxDevice();
        ZorvaSetEAGLContext(m_Context.Context());
        ZorvaSetMainScreenSize(64, 64);
        // m_SelectInterface is read at this point, so a derived fixture has to replace it before
        // this SetUp runs.
        SetGfxDeviceShellCallbacks({m_SelectInterface, nullptr});
        m_Device = GfxDeviceCreateGLES(kGfxRendererOpenGLES3x);
        ASSERT_NE(nullptr, m_Device);
        SetRealGfxDevice(m_Device);
        GfxDeviceGLES& device = *m_Device;

        GpuProgramCreationParameters info;
        // The length comes from strlen and so leaves out the terminating zero. The call also fills
        // info with the parameter layout that is taken over below.
        m_Program.reset(device.CreateGpuProgram(kGpuProgramGLES3,
                                                reinterpret_cast<const uint8_t*>(kTexturedQuadProgramGLES),
                                                std::strlen(kTexturedQuadProgramGLES), info));
        ASSERT_NE(nullptr, m_Program);
        ASSERT_TRUE(m_Program->IsSupported());
        m_Parameters.reset(info.TakeParameters());
        m_Sheet = ShaderPropertySheet::Create(kMemTempAlloc);

        CreateUnitQuadGLES(device, m_Vertices, m_Indices, m_Declaration);
        GfxRasterState raster;
        std::memset(&raster, 0, sizeof(raster));
        device.SetRasterState(device.CreateRasterState(raster));
        // The frame is begun last, so a test body can set a target and draw at once.
        device.BeginFrame();
    }
    // The order matters: objects made by the device go first, then the global pointer returns to
    // the earlier device, and only then is this device deleted, so the global never points at
    // freed memory. The context is detached last, after the device's destructor has run.
    void TearDown() override
    {
        if (m_Device != nullptr)
        {
            // Surfaces are destroyed before textures because MakeColor builds them on texture ids
            // from the same test.
            for (RenderSurfaceBase*& surface : m_Surfaces)
                m_Device->DestroyRenderSurface(surface);
            for (TextureID id : m_TextureIDs)
                m_Device->DeleteTexture(id);
            m_Device->DeleteBuffer(m_Vertices);
            m_Device->DeleteBuffer(m_Indices);
            // Reset by hand, since the unique_ptr's own destructor would run only after the device
            // is gone.
            m_Program.reset();
        }
        if (m_Sheet != nullptr)
            m_Sheet->Release();
        SetRealGfxDevice(m_PreviousReal);
        if (m_Device != nullptr)
            ZORVA_DELETE(m_Device, kMemGfxDevice);
        ZorvaSetEAGLContext(nullptr);
        SetGfxDeviceShellCallbacks({nullptr, nullptr});
    }

    // The id is recorded before it is handed out, so TearDown deletes it and the test does not
    // have to.
    TextureID NewTextureID()
    {
        m_TextureIDs.push_back(m_Device->CreateTextureID());
        return m_TextureIDs.back();
    }
    // No byte count travels with data, so the caller's buffer has to cover the whole image in the
    // given format.
    TextureID Upload(int32_t width, int32_t height, uint32_t format, const void* data, int32_t mips = 1)
    {
        const TextureID id = NewTextureID();
        TextureUploadDesc desc;
        desc.data = data;
        desc.width = width;
        desc.height = height;
        desc.format = format;
        desc.mipCount = mips;
        m_Device->UploadTexture2D(id, desc);
        return id;
    }
    // The surface is square, with size used for both width and height, and is recorded for
    // TearDown.
    RenderSurfaceBase* MakeColor(TextureID id, int32_t size, int32_t samples, uint32_t format = kFormatRGBA8_UNorm,
                                 int32_t depth = 1, int32_t dimension = 2)
    {
        m_Surfaces.push_back(m_Device->CreateRenderColorSurface(id, size, size, samples, depth, dimension, format, 0));
        return m_Surfaces.back();
    }
    void SetTarget(RenderSurfaceBase* color, RenderSurfaceBase* depth = nullptr)
    {
        RenderTargetSetup setup;
        std::memset(&setup, 0, sizeof(setup));
        setup.color[0] = color;
        setup.colorCount = 1;
        setup.depth = depth;
        // Set after the memset, because a zero left here would read as the first face.
        setup.cubemapFace = -1;
        setup.flags = 0x10;
        m_Device->SetRenderTargets(setup);
    }
    // These surfaces belong to the device and are not entered in m_Surfaces, so TearDown leaves
    // them alone.
    void SetBackBuffer() { SetTarget(m_Device->GetBackBufferColorSurface(), m_Device->GetBackBufferDepthSurface()); }
    void Clear(float r, float g, float b, float a) { m_Device->Clear(1, ColorRGBAf(r, g, b, a), 1.0f, 0); }

    // Samples texture id over the whole current target (viewport size x size).
    void DrawTexture(TextureID id, int32_t size)
    {
        SetTexturePass(id, size);
        DrawQuad();
    }
    // The program, the texture, the placement and the viewport of DrawTexture, without its draw.
    void SetTexturePass(TextureID id, int32_t size)
    {
        m_Device->SetTextureParams(id, 2, 0, 1, 1, 1, 1, 0.0f);
        m_Sheet->SetTextureWithID(GetPropertyID("_MainTex"), id, 2, 0);
        // The stream is a member shared by all passes, so it is emptied before refilling. Its
        // data() pointer is taken only after PrepareValuesFromSheet, since filling may move the
        // storage.
        m_Stream.clear();
        m_Parameters->PrepareValuesFromSheet(*m_Sheet, m_Stream);
        // One program object holds both the vertex and the fragment block, so a single slot is
        // filled, and the same slot is used in all three arrays.
        GpuProgram* programs[kGfxShaderStageCount] = {nullptr, m_Program.get()};
        const GpuProgramParameters* parameters[kGfxShaderStageCount] = {nullptr, m_Parameters.get()};
        const uint8_t* data[kGfxShaderStageCount] = {nullptr, m_Stream.data()};
        m_Device->SetShadersThreadable(programs, parameters, data);
        const GfxTextureBinding binding = {0, 0, 2, id};
        m_Device->SetTextures(1, 1, &binding);
        Matrix4x4f world;
        world.SetIdentity();
        // Scale 2 and offset -1 take the quad from 0..1 to clip space: 0 becomes -1 and 1 becomes
        // 2 - 1 = 1. The shader takes uv from the unscaled position, so it still runs from 0 to 1.
        world.Get(0, 0) = world.Get(1, 1) = 2.0f;
        world.Get(0, 3) = world.Get(1, 3) = -1.0f;
        m_Device->SetWorldMatrix(world);
        m_Device->SetViewport(RectInt(0, 0, size, size));
    }
    void DrawQuad()
    {
        GfxBuffer* streams[1] = {m_Vertices};
        const uint32_t strides[1] = {12};
        const DrawRange range = {0, 0, 6, 0, 0, 4, 0};
        m_Device->DrawBuffers(m_Indices, 2, streams, strides, 1, &range, 1, m_Declaration);
    }

    Pixel Capture(int32_t x, int32_t y)
    {
        return ReadTargetPixel(*m_Device, x, y);
    }
    // True means that no error was found. The reported line is this one, whichever test makes the
    // call.
    bool NoGLError() { return m_Device->GetApi().CheckError(nullptr, __FILE__, __LINE__); }

    // Declared first and therefore destroyed last, after the other members.
    GLTestContext m_Context{3};
    // The shell's interface choice: OpenGL ES 3.0 unless a fixture asks for more.
    int32_t (*m_SelectInterface)() = &SelectPixelTestInterface;
    GfxDevice* m_PreviousReal = nullptr;
    // Owned despite the raw pointer; TearDown deletes it with ZORVA_DELETE.
    GfxDeviceGLES* m_Device = nullptr;
    std::unique_ptr<GpuProgram> m_Program;
    std::unique_ptr<GpuProgramParameters> m_Parameters;
    // Given up with Release, not with delete.
    ShaderPropertySheet* m_Sheet = nullptr;
    dynamic_array<uint8_t> m_Stream;
    GfxBuffer* m_Vertices = nullptr;
    GfxBuffer* m_Indices = nullptr;
    VertexDeclaration* m_Declaration = nullptr;
    std::vector<RenderSurfaceBase*> m_Surfaces;
    std::vector<TextureID> m_TextureIDs;
};

// Channels are only 0 or 255, which 8-bit UNorm stores exactly as 0.0 and 1.0, so comparisons need
// no tolerance.
const Pixel kRed = {255, 0, 0, 255}, kGreen = {0, 255, 0, 255}, kBlue = {0, 0, 255, 255}, kWhite = {255, 255, 255, 255};
} // namespace
