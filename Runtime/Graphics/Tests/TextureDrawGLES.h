/*
 * Renders a texture through a real OpenGL ES device and hands back the pixels, so a test can
 * compare what was sampled with what it expects. SetUp builds the device, one shader program, a
 * quad and an offscreen target, and these stay in members for the whole test. UploadAndReadBack
 * turns raw bytes into a texture and passes its id to DrawAndReadBack, which binds everything
 * again, draws and captures. ExpectSamePixels then compares two such buffers. TearDown undoes the
 * set-up in an order that keeps the device alive until its objects are gone.
 */
#pragma once
// Draws textures on the OpenGL ES device of a test context and reads the pixels back.

#include "Classes/RenderingAPISelection.h"
#include "Classes/Zorva/DisplayManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/TextureUploadDesc.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Tests/Support/GLTestContext.h"
#include "Tests/Support/UnitQuadGLES.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace texturedraw
{
// Registered through SetGfxDeviceShellCallbacks in SetUp before the device is created.
inline int32_t SelectGLESInterface()
{
    return 3;
}

// One source serves both stages, split by the VERTEX and FRAGMENT blocks. The position's xy
// doubles as the texture coordinate, and the world matrix is the sole transform, so it alone must
// take the quad to clip space.
inline constexpr const char* kPointSampledQuadGLES = "#version 300 es\n"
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

// Every RGBA8 pixel equal; the first mismatches named by position in rows of `width`.
inline void ExpectSamePixels(const std::vector<uint8_t>& expected, const std::vector<uint8_t>& drawn, int32_t width)
{
    // The loop indexes both buffers with the same offset, so unequal sizes must stop here.
    // ASSERT_EQ returns from this helper alone; the calling test carries on.
    ASSERT_EQ(expected.size(), drawn.size());
    // Counts every mismatch but describes the first six: with ten wrong pixels there are six
    // located failures and a final one that reports 10.
    int mismatches = 0;
    // Steps one RGBA8 pixel at a time, so the size must be a multiple of 4. With width 64, offset
    // 520 is pixel 130, reported as 2,2.
    for (size_t at = 0; at < expected.size(); at += 4)
        if (std::memcmp(&expected[at], &drawn[at], 4) != 0 && ++mismatches <= 6)
            ADD_FAILURE() << "pixel " << (at / 4) % size_t(width) << "," << (at / 4) / size_t(width) << ": expected ("
                          << int(expected[at]) << ", " << int(expected[at + 1]) << ", " << int(expected[at + 2])
                          << ", " << int(expected[at + 3]) << "), drawn (" << int(drawn[at]) << ", "
                          << int(drawn[at + 1]) << ", " << int(drawn[at + 2]) << ", " << int(drawn[at + 3]) << ")";
    EXPECT_EQ(0, mismatches);
}
} // namespace texturedraw

// The OpenGL ES device on a test context, drawing a texture texel for pixel into a 64 x 64 RGBA8 render
// texture (transparent texels keep their zero alpha there). Base is the test fixture it extends.
template <class Base> class TextureDrawGLESTest : public Base
{
protected:
    // A failed ASSERT leaves this method at once, yet gtest still runs TearDown, so members not
    // reached keep their null initial values and TearDown tests for them.
    void SetUp() override
    {
        Base::SetUp();
        ASSERT_TRUE(m_Context.IsValid());
        // Must be read before SetRealGfxDevice below replaces it, because TearDown puts this
        // pointer back.
        m_PreviousReal = GetUncheckedRealGfxDevice();
        ZorvaSetEAGLContext(m_Context.Context());
        ZorvaSetMainScreenSize(64, 64);
        SetGfxDeviceShellCallbacks({&texturedraw::SelectGLESInterface, nullptr});
        m_Device = GfxDeviceCreateGLES(kGfxRendererOpenGLES3x);
        ASSERT_NE(nullptr, m_Device);
        SetRealGfxDevice(m_Device);
        GpuProgramCreationParameters info;
        // The length comes from strlen, so the terminating zero is not part of the source. The
        // call also receives info, from which the parameters are taken once the program is known
        // to be supported.
        m_Program.reset(m_Device->CreateGpuProgram(kGpuProgramGLES3,
                                                   reinterpret_cast<const uint8_t*>(texturedraw::kPointSampledQuadGLES),
                                                   std::strlen(texturedraw::kPointSampledQuadGLES), info));
        ASSERT_NE(nullptr, m_Program);
        ASSERT_TRUE(m_Program->IsSupported());
        m_Parameters.reset(info.TakeParameters());
        m_Sheet = ShaderPropertySheet::Create(kMemTempAlloc);
        CreateUnitQuadGLES(*m_Device, m_Vertices, m_Indices, m_Declaration);
        GfxRasterState raster;
        std::memset(&raster, 0, sizeof(raster));
        m_Device->SetRasterState(m_Device->CreateRasterState(raster));
        m_Device->BeginFrame();
        // The target's texture id goes into the same list as the uploaded textures, so the loop in
        // TearDown deletes it too.
        m_TextureIDs.push_back(m_Device->CreateTextureID());
        m_Target = m_Device->CreateRenderColorSurface(m_TextureIDs.back(), 64, 64, 1, 1, 2, kFormatRGBA8_UNorm, 0);
        ASSERT_NE(nullptr, m_Target);
    }
    // Resources created from the device go first, then the previous device is reinstated, and only
    // then is this one deleted, so the global pointer never refers to a deleted device. The EAGL
    // context is cleared after that, since deleting the device may still need it.
    void TearDown() override
    {
        if (m_Device != nullptr)
        {
            if (m_Target != nullptr)
                m_Device->DestroyRenderSurface(m_Target);
            for (TextureID id : m_TextureIDs)
                m_Device->DeleteTexture(id);
            m_Device->DeleteBuffer(m_Vertices);
            m_Device->DeleteBuffer(m_Indices);
            // Released by hand because the unique_ptr would otherwise destroy the program with the
            // fixture, after the device has been deleted.
            m_Program.reset();
        }
        if (m_Sheet != nullptr)
            m_Sheet->Release();
        SetRealGfxDevice(m_PreviousReal);
        if (m_Device != nullptr)
            ZORVA_DELETE(m_Device, kMemGfxDevice);
        ZorvaSetEAGLContext(nullptr);
        SetGfxDeviceShellCallbacks({nullptr, nullptr});
        Base::TearDown();
    }

    // Uploads the blocks as a one-level texture, draws it with point sampling over width x height pixels
    // of the target and reads those pixels back, rows in the texture's order.
    std::vector<uint8_t> UploadAndReadBack(uint32_t graphicsFormat, const std::vector<uint8_t>& blocks, int32_t width,
                                           int32_t height)
    {
        // The id is remembered until TearDown, so callers never delete it and several uploads can
        // coexist in one test.
        const TextureID id = m_Device->CreateTextureID();
        m_TextureIDs.push_back(id);
        TextureUploadDesc desc;
        // The descriptor points into the caller's vector, so blocks must not change before the
        // upload call below.
        desc.data = blocks.data();
        desc.dataSize = blocks.size();
        desc.width = width;
        desc.height = height;
        desc.format = graphicsFormat;
        m_Device->UploadTexture2D(id, desc);
        // Filter 0: point sampling; clamped edges.
        m_Device->SetTextureParams(id, 2, 0, 1, 1, 1, 1, 0.0f);
        return DrawAndReadBack(id, width, height);
    }

    // Draws the texture with its own sampler settings over width x height pixels of the target and reads them
    // back, bottom row first.
    std::vector<uint8_t> DrawAndReadBack(TextureID id, int32_t width, int32_t height)
    {
        // Targets are set on each call, so draws in one test do not depend on each other. Width
        // and height must not exceed the 64 x 64 target.
        RenderTargetSetup setup;
        std::memset(&setup, 0, sizeof(setup));
        setup.color[0] = m_Target;
        setup.colorCount = 1;
        setup.cubemapFace = -1;
        setup.flags = 0x10;
        m_Device->SetRenderTargets(setup);
        // A pixel the quad fails to cover shows this colour, which is (51, 102, 153, 204) in
        // RGBA8, and so differs from a black or empty texel.
        m_Device->Clear(1, ColorRGBAf(0.2f, 0.4f, 0.6f, 0.8f), 1.0f, 0);

        m_Sheet->SetTextureWithID(GetPropertyID("_MainTex"), id, 2, 0);
        // The stream is a member reused by each draw, so the values of the previous draw are
        // dropped first. The texture must already be in the sheet when the values are prepared.
        m_Stream.clear();
        m_Parameters->PrepareValuesFromSheet(*m_Sheet, m_Stream);
        // The three arrays run in parallel: the same index gives a stage's program, parameters and
        // data. Entries without an initialiser are null. The data pointer is taken after the
        // stream is filled, because filling may reallocate it.
        GpuProgram* programs[kGfxShaderStageCount] = {nullptr, m_Program.get()};
        const GpuProgramParameters* parameters[kGfxShaderStageCount] = {nullptr, m_Parameters.get()};
        const uint8_t* data[kGfxShaderStageCount] = {nullptr, m_Stream.data()};
        m_Device->SetShadersThreadable(programs, parameters, data);
        const GfxTextureBinding binding = {0, 0, 2, id};
        m_Device->SetTextures(1, 1, &binding);
        Matrix4x4f world;
        world.SetIdentity();
        // Maps 0..1 to -1..1 as 2x - 1: 0 becomes -1, 0.5 becomes 0, 1 becomes 1. The quad thus
        // fills the viewport, and at width 4 the first pixel centre samples u = 0.125, the centre
        // of texel 0.
        world.Get(0, 0) = world.Get(1, 1) = 2.0f;
        world.Get(0, 3) = world.Get(1, 3) = -1.0f;
        m_Device->SetWorldMatrix(world);
        m_Device->SetViewport(RectInt(0, 0, width, height));
        GfxBuffer* streams[1] = {m_Vertices};
        const uint32_t strides[1] = {12};
        const DrawRange range = {0, 0, 6, 0, 0, 4, 0};
        m_Device->DrawBuffers(m_Indices, 2, streams, strides, 1, &range, 1, m_Declaration);

        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
        // EXPECT is used since gtest's ASSERT macros need a function returning void. After a
        // failure the vector is still returned at its full size.
        EXPECT_TRUE(m_Device->CaptureScreenshot(RectInt(0, 0, width, height), pixels.data()));
        EXPECT_TRUE(m_Device->GetApi().CheckError(nullptr, __FILE__, __LINE__));
        return pixels;
    }

    // Declared first among these members and therefore destroyed last, after the program and
    // parameter pointers.
    GLTestContext m_Context{3};
    // Borrowed: it is restored in TearDown and never deleted here.
    GfxDevice* m_PreviousReal = nullptr;
    // Owned by the fixture although it is a raw pointer; TearDown deletes it.
    GfxDeviceGLES* m_Device = nullptr;
    std::unique_ptr<GpuProgram> m_Program;
    std::unique_ptr<GpuProgramParameters> m_Parameters;
    ShaderPropertySheet* m_Sheet = nullptr;
    dynamic_array<uint8_t> m_Stream;
    GfxBuffer* m_Vertices = nullptr;
    GfxBuffer* m_Indices = nullptr;
    VertexDeclaration* m_Declaration = nullptr;
    std::vector<TextureID> m_TextureIDs;
    RenderSurfaceBase* m_Target = nullptr;
};
