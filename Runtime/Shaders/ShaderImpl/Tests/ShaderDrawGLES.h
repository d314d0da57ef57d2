/*
 * Gives shader tests a live device and a short path from a ShaderPass to the pixels it produces.
 * SetUp creates the device, makes it both the real and the current one, and uploads a quad; the
 * draw methods then bind a target, set the matrices, apply the pass and draw. Results come back
 * either as bytes from the back buffer or as floats from a separate one-row target. Both paths
 * share the quad's buffers and the material sheet, so a colour or sheet set by a test stays in
 * force for its later draws. TearDown releases what the device made before the device itself goes.
 */
#pragma once
// Draws quads with applied shader passes on the OpenGL ES device of a test context (Mesa's headless back
// buffer of 64 x 64 with depth and stencil) and reads single pixels back. The quad carries a position, a
// colour and a texture coordinate per vertex and covers the whole target at a chosen depth.

#include "Classes/RenderingAPISelection.h"
#include "Classes/Zorva/DisplayManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Mesh/VertexChannelsInfo.h"
#include "Runtime/Graphics/TextureUploadDesc.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Tests/Support/GLESTestDevice.h"
#include "Tests/Support/GLTestContext.h"
#include "Tests/Support/LoadingEngineTest.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace shaderdraw
{
typedef std::array<uint8_t, 4> Pixel;

// The rendering interface the shell asks for: 3 gives the OpenGL ES 3 renderer, 2 the OpenGL ES 2 one.
inline int32_t s_Interface = 3;
// Installed as a plain function pointer, which cannot carry a fixture, so the choice travels
// through s_Interface. SetUp stores Interface() there before it creates the device.
inline int32_t SelectShaderDrawInterface()
{
    return s_Interface;
}

// One vertex of the drawn quad: position, colour, texture coordinate.
struct QuadVertex
{
    // CreateQuad's channel offsets rely on this field order: position at byte 0, color at 12 (3
    // floats), uv at 28 (12 + 16), 36 bytes a vertex. A field added or moved here needs the
    // offsets there changed too.
    float position[3];
    float color[4];
    float uv[2];
};
} // namespace shaderdraw

class ShaderDrawGLESTest : public LoadingEngineTest
{
protected:
    typedef shaderdraw::Pixel Pixel;

    // A derived fixture overrides this to return 2 and run its tests on the OpenGL ES 2 renderer.
    // SetUp reads it once, before the device exists, so a later change of the value has no effect.
    virtual int32_t Interface() const { return 3; }

    void SetUp() override
    {
        LoadingEngineTest::SetUp();
        ASSERT_TRUE(m_Context.IsValid());
        // Both globals are saved before SetGfxDevice and SetRealGfxDevice overwrite them, so that
        // TearDown can put them back for the tests that follow.
        m_PreviousReal = GetUncheckedRealGfxDevice();
        m_PreviousDevice = GetUncheckedGfxDevice();
        ZorvaSetEAGLContext(m_Context.Context());
        ZorvaSetMainScreenSize(64, 64);
        shaderdraw::s_Interface = Interface();
        SetGfxDeviceShellCallbacks({&shaderdraw::SelectShaderDrawInterface, nullptr});
        m_Device = GfxDeviceCreateGLES(kGfxRendererOpenGLES3x);
        ASSERT_NE(nullptr, m_Device);
        SetRealGfxDevice(m_Device);
        SetGfxDevice(m_Device);
        CreateGlobalPassContext();
        CreateQuad();
        m_Device->BeginFrame();
        m_Material = ShaderPropertySheet::Create(kMemTempAlloc);
    }
    void TearDown() override
    {
        // The surface belongs to the device, so it has to go while m_Device is still alive. It is
        // null unless the test called DrawFloatRow.
        if (m_FloatRow != nullptr)
            m_Device->DestroyRenderSurface(m_FloatRow);
        m_FloatRow = nullptr;
        if (m_Material != nullptr)
            m_Material->Release();
        m_Material = nullptr;
        Shader::UnloadBuiltinShaders();
        GetBuiltinResourceStore().UnloadAll();
        // GoogleTest runs TearDown even when an ASSERT in SetUp ended it early, so the device may
        // be null here. When it is not, CreateQuad has run and both buffers exist.
        if (m_Device != nullptr)
        {
            for (TextureID id : m_Textures)
                m_Device->DeleteTexture(id);
            m_Device->DeleteBuffer(m_Vertices);
            m_Device->DeleteBuffer(m_Indices);
        }
        DestroyGlobalPassContext();
        // The globals are switched back before the device is deleted, so they do not point at a
        // destroyed object. The EAGL context is cleared only after the deletion, which leaves it
        // set while the device shuts down.
        SetGfxDevice(m_PreviousDevice);
        SetRealGfxDevice(m_PreviousReal);
        if (m_Device != nullptr)
            ZORVA_DELETE(m_Device, kMemGfxDevice);
        ZorvaSetEAGLContext(nullptr);
        SetGfxDeviceShellCallbacks({nullptr, nullptr});
        LoadingEngineTest::TearDown();
    }

    // The material sheet replaced by another (this fixture releases it).
    void UseMaterial(ShaderPropertySheet* sheet)
    {
        // No reference is added for the new sheet: the caller hands over its own and must not
        // release it afterwards.
        m_Material->Release();
        m_Material = sheet;
    }

    // Every vertex of the quad gets this colour.
    void SetQuadColor(float r, float g, float b, float a)
    {
        for (shaderdraw::QuadVertex& vertex : m_Quad)
        {
            vertex.color[0] = r;
            vertex.color[1] = g;
            vertex.color[2] = b;
            vertex.color[3] = a;
        }
        // The whole array is uploaded again, positions and texture coordinates unchanged. The
        // colour holds for later draws, DrawFloatRow included, until the next call.
        m_Device->UpdateBuffer(m_Vertices, m_Quad.data(), 0);
    }

    // A point-sampled RGBA8 texture of width x height texels, rows from the bottom.
    TextureID UploadTexture(int32_t width, int32_t height, const std::vector<uint8_t>& texels)
    {
        const TextureID id = m_Device->CreateTextureID();
        // Recorded at once so that TearDown deletes it; the test does not delete the texture
        // itself.
        m_Textures.push_back(id);
        TextureUploadDesc desc;
        desc.data = texels.data();
        // The size comes from the vector, not from width and height, so the caller has to pass
        // width * height * 4 bytes: a 2 x 1 texture needs 8.
        desc.dataSize = texels.size();
        desc.width = width;
        desc.height = height;
        desc.format = kFormatRGBA8_UNorm;
        m_Device->UploadTexture2D(id, desc);
        m_Device->SetTextureParams(id, 2, 0, 1, 1, 1, 1, 0.0f);
        return id;
    }

    void ClearTarget(const ColorRGBAf& color, float depth = 1.0f, uint32_t stencil = 0)
    {
        // Binds the back buffer itself, because DrawFloatRow leaves its own target bound.
        m_Device->SetRenderTargets(BackBufferSetup());
        m_Device->SetViewport(RectInt(0, 0, 64, 64));
        m_Device->Clear(kGfxClearAll, color, depth, stencil);
    }

    // Applies the pass and draws the quad over the whole target at clip-space depth z (-1 near, 1 far).
    int32_t DrawQuad(ShaderPass& pass, float z = 0.0f, uint32_t stateKey = 0)
    {
        // Nothing is cleared here, so successive calls build on the colour, depth and stencil
        // already in the target. That is what lets a test draw one pass over another.
        m_Device->SetRenderTargets(BackBufferSetup());
        m_Device->SetViewport(RectInt(0, 0, 64, 64));
        Matrix4x4f identity;
        identity.SetIdentity();
        // The projection first: the view-projection is formed when the view is set.
        m_Device->SetProjectionMatrix(identity);
        m_Device->SetViewMatrix(identity);
        const int32_t channels =
            ShaderPass::ApplyPass(pass, stateKey, m_Material, GetGlobalPassContext(), nullptr, nullptr);
        Matrix4x4f world;
        world.SetIdentity();
        // Scaling by 2 and moving by -1 maps the quad's 0..1 corners to clip space -1..1: x = 0
        // gives -1 and x = 1 gives 2 - 1 = 1. The vertices have z = 0, so the translation alone
        // sets the depth.
        world.Get(0, 0) = world.Get(1, 1) = 2.0f;
        world.Get(0, 3) = world.Get(1, 3) = -1.0f;
        world.Get(2, 3) = z;
        m_Device->SetWorldMatrix(world);
        GfxBuffer* streams[1] = {m_Vertices};
        const uint32_t strides[1] = {sizeof(shaderdraw::QuadVertex)};
        // The 6 and the 4 match the index and vertex counts made in CreateQuad and must change
        // with them.
        const DrawRange range = {0, 0, 6, 0, 0, 4, 0};
        m_Device->DrawBuffers(m_Indices, 2, streams, strides, 1, &range, 1, m_Declaration);
        return channels;
    }

    // Clears to clear and draws the pass over it at depth 0.
    int32_t DrawWith(ShaderPass& pass, const ColorRGBAf& clear = ColorRGBAf(0, 0, 1, 1), uint32_t stateKey = 0)
    {
        // Depth goes back to 1 and stencil to 0 as well, so a test that depends on an earlier draw
        // calls ClearTarget once and then DrawQuad repeatedly.
        ClearTarget(clear);
        return DrawQuad(pass, 0.0f, stateKey);
    }

    // Applies the pass over a float target of width x 1 (made once per width) cleared to -1 and reads its pixels
    // back as floats, left to right.
    std::vector<std::array<float, 4>> DrawFloatRow(ShaderPass& pass, int32_t width)
    {
        // The surface is kept between calls and rebuilt only for another width: widths 4, 4, 8
        // create it twice.
        if (m_FloatRow != nullptr && m_FloatRowWidth != width)
        {
            m_Device->DestroyRenderSurface(m_FloatRow);
            m_FloatRow = nullptr;
        }
        if (m_FloatRow == nullptr)
        {
            m_FloatRowTexture = m_Device->CreateTextureID();
            m_FloatRow =
                m_Device->CreateRenderColorSurface(m_FloatRowTexture, width, 1, 1, 1, 2, kFormatRGBA32_SFloat, 0);
            m_FloatRowWidth = width;
        }
        RenderTargetSetup setup;
        std::memset(&setup, 0, sizeof(setup));
        setup.color[0] = m_FloatRow;
        setup.colorCount = 1;
        setup.cubemapFace = -1;
        m_Device->SetRenderTargets(setup);
        m_Device->SetViewport(RectInt(0, 0, width, 1));
        // Pixels that the pass does not write read back as -1, which sets them apart from a
        // written 0. Only colour is cleared, as this target has no depth surface.
        m_Device->Clear(kGfxClearColor, ColorRGBAf(-1, -1, -1, -1), 1.0f, 0);
        Matrix4x4f identity;
        identity.SetIdentity();
        m_Device->SetProjectionMatrix(identity);
        m_Device->SetViewMatrix(identity);
        ShaderPass::ApplyPass(pass, 0, m_Material, GetGlobalPassContext(), nullptr, nullptr);
        Matrix4x4f world;
        world.SetIdentity();
        world.Get(0, 0) = world.Get(1, 1) = 2.0f;
        world.Get(0, 3) = world.Get(1, 3) = -1.0f;
        m_Device->SetWorldMatrix(world);
        GfxBuffer* streams[1] = {m_Vertices};
        const uint32_t strides[1] = {sizeof(shaderdraw::QuadVertex)};
        const DrawRange range = {0, 0, 6, 0, 0, 4, 0};
        m_Device->DrawBuffers(m_Indices, 2, streams, strides, 1, &range, 1, m_Declaration);
        // The target's texture, read as floats through a framebuffer of its own.
        ApiGLES& api = m_Device->GetApi();
        FramebufferHandle framebuffer = api.GenFramebuffer();
        api.BindFramebuffer(1, framebuffer);
        api.gl.glFramebufferTexture2D(
            GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
            uint32_t(reinterpret_cast<uintptr_t>(m_Device->GetNativeTexturePointer(m_FloatRowTexture))), 0);
        // Sized before the read because glReadPixels writes straight into it: four floats, 16
        // bytes, for each pixel.
        std::vector<std::array<float, 4>> pixels(static_cast<size_t>(width));
        api.gl.glReadPixels(0, 0, width, 1, GL_RGBA, GL_FLOAT, pixels.data());
        // Also reports an error raised by the attachment above, since OpenGL holds the error flag
        // until it is queried.
        EXPECT_EQ(GLenum(GL_NO_ERROR), api.gl.glGetError());
        api.DeleteFramebuffer(framebuffer, {0, kAnyNativeContext});
        return pixels;
    }

    RenderTargetSetup BackBufferSetup()
    {
        RenderTargetSetup setup;
        // Clears the fields not set below, which would otherwise hold indeterminate values.
        std::memset(&setup, 0, sizeof(setup));
        setup.color[0] = m_Device->GetBackBufferColorSurface();
        setup.colorCount = 1;
        setup.depth = m_Device->GetBackBufferDepthSurface();
        setup.cubemapFace = -1;
        setup.flags = 0x10;
        return setup;
    }

    Pixel Capture(int32_t x = 32, int32_t y = 32)
    {
        return ReadTargetPixel(*m_Device, x, y);
    }

    // Built with the fixture and destroyed after TearDown has returned, so the context outlives
    // the device that uses it.
    GLTestContext m_Context{3};
    GfxDevice* m_PreviousReal = nullptr;
    GfxDevice* m_PreviousDevice = nullptr;
    GfxDeviceGLES* m_Device = nullptr;
    GfxBuffer* m_Vertices = nullptr;
    GfxBuffer* m_Indices = nullptr;
    VertexDeclaration* m_Declaration = nullptr;
    ShaderPropertySheet* m_Material = nullptr;
    std::vector<TextureID> m_Textures;
    RenderSurfaceBase* m_FloatRow = nullptr;
    TextureID m_FloatRowTexture = 0;
    int32_t m_FloatRowWidth = 0;

private:
    void CreateQuad()
    {
        // Corners (0, 0), (1, 0), (0, 1), (1, 1); the texture coordinate follows the position.
        for (int corner = 0; corner < 4; ++corner)
        {
            shaderdraw::QuadVertex& vertex = m_Quad[corner];
            // Bit 0 of the corner number gives x and bit 1 gives y: corner 2 is (0, 1), corner 3
            // is (1, 1).
            vertex.position[0] = vertex.uv[0] = (float)(corner & 1);
            vertex.position[1] = vertex.uv[1] = (float)(corner >> 1);
            vertex.position[2] = 0.0f;
            for (float& component : vertex.color)
                component = 1.0f;
        }
        // Two triangles sharing the edge between corners 1 and 2. Both run counter-clockwise, so a
        // pass that culls by facing keeps or drops the quad as a whole.
        const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
        GfxBufferDesc vertexDesc;
        vertexDesc.size = sizeof(m_Quad);
        vertexDesc.target = kGfxBufferTargetVertex;
        vertexDesc.stride = sizeof(shaderdraw::QuadVertex);
        m_Vertices = m_Device->CreateBuffer(vertexDesc);
        m_Device->InitializeBuffer(m_Vertices, m_Quad.data(), 0);
        GfxBufferDesc indexDesc;
        indexDesc.size = sizeof(indices);
        indexDesc.target = kGfxBufferTargetIndex;
        indexDesc.stride = 2;
        m_Indices = m_Device->CreateBuffer(indexDesc);
        m_Device->InitializeBuffer(m_Indices, indices, 0);
        VertexChannelsInfo channels;
        std::memset(&channels, 0, sizeof(channels));
        channels.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kVertexFormatFloat32, 3};
        channels.channels[kVertexChannelColor] = ChannelInfo{0, 12, kVertexFormatFloat32, 4};
        channels.channels[kVertexChannelTexCoord0] = ChannelInfo{0, 28, kVertexFormatFloat32, 2};
        m_Declaration = m_Device->CreateVertexDeclaration(channels);
    }

    // The CPU copy of the vertex buffer, kept so that SetQuadColor can change the colours and
    // upload it again.
    std::array<shaderdraw::QuadVertex, 4> m_Quad{};
};
