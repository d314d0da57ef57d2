// The threaded client in front of the OpenGL ES device on llvmpipe: the render thread drives the context,
// the main thread borrows it through the client's ownership hand-over, and the context moves back; built-in
// values set between draws reach each draw on every path. The device normally runs direct; these runs set
// mode 2 themselves. Compute skinning and blend shapes through the render thread draw as they do directly.

#include "Classes/RenderingAPISelection.h"
#include "Classes/Zorva/DisplayManager.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDrawBatch.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Graphics/TextureUploadDesc.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Tests/Support/GLTestContext.h"
#include "Tests/Support/ImmediateDrawingGLES.h"
#include "Tests/Support/LoadingEngineTest.h"
#include "Tests/Support/UnitQuadGLES.h"
#include "Tools/DataWriters/ComputeShaderAssetWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// ES 3.0 unless a fixture asks for more.
int32_t s_ThreadedGLESInterface = 3;
int32_t SelectThreadedGLESInterface()
{
    return s_ThreadedGLESInterface;
}

GfxDevice* MakeThreadedGLESDevice(int32_t renderer)
{
    return GfxDeviceCreateGLES(renderer);
}

int CountThreadsOfProcess()
{
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task"))
    {
        while (dirent* entry = readdir(tasks))
            count += entry->d_name[0] != '.' ? 1 : 0;
        closedir(tasks);
    }
    return count;
}

typedef std::array<uint8_t, 4> Pixel;

// Places the unit quad with the world matrix and samples _MainTex at the quad's own coordinates.
constexpr const char* kThreadedQuadProgramGLES = "#version 300 es\n"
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

void BindTargets(GfxDevice& device, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    RenderTargetSetup setup;
    std::memset(&setup, 0, sizeof(setup));
    setup.color[0] = color;
    setup.depth = depth;
    setup.colorCount = 1;
    setup.cubemapFace = -1;
    setup.flags = 0x10;
    device.SetRenderTargetsValidated(setup);
}

// A program of GLSL source on any device; its parameters in `parameters`.
GpuProgram* MakeProgram(GfxDevice& device, const char* source, GpuProgramParameters*& parameters)
{
    GpuProgramCreationParameters info;
    GpuProgram* program = device.CreateGpuProgram(kGpuProgramGLES3, reinterpret_cast<const uint8_t*>(source),
                                                  std::strlen(source), info);
    EXPECT_NE(nullptr, program);
    parameters = info.TakeParameters();
    return program;
}

// The program applied with the values of `sheet` (none when null): the client prepares them itself, the real
// device takes them prepared.
void ApplyProgram(GfxDevice& device, bool client, GpuProgram* program, GpuProgramParameters* parameters,
                  const ShaderPropertySheet* sheet = nullptr)
{
    GfxShaderStageBinding stages[kGfxShaderStageCount] = {};
    stages[1] = {program, parameters};
    if (client)
        return device.SetShadersMainThread(stages, sheet, nullptr);
    dynamic_array<uint8_t> values(kMemTempAlloc);
    parameters->PrepareValues(sheet, nullptr, values, 0, nullptr, nullptr);
    GpuProgram* programs[kGfxShaderStageCount] = {nullptr, program};
    const GpuProgramParameters* stageParameters[kGfxShaderStageCount] = {nullptr, parameters};
    const uint8_t* data[kGfxShaderStageCount] = {nullptr, values.data()};
    static_cast<GfxThreadableDevice&>(device).SetShadersThreadable(programs, stageParameters, data);
}

// How a frame draws its quads.
enum class QuadDraw
{
    kBuffers,
    kBatch,
    kIndirect,
};

// One frame through any device: a 2 x 2 texture drawn into a 16 x 16 render texture cleared blue, then the
// back buffer cleared and the render texture drawn over its middle; the whole 64 x 64 back buffer read back.
// The real device takes prepared shader values; the client prepares them itself.
std::vector<uint8_t> DrawTexturedFrame(GfxDevice& device, bool client, QuadDraw how = QuadDraw::kBuffers)
{
    GpuProgramParameters* parameters = nullptr;
    GpuProgram* program = MakeProgram(device, kThreadedQuadProgramGLES, parameters);
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTempAlloc);
    GfxBuffer* vertices = nullptr;
    GfxBuffer* indices = nullptr;
    VertexDeclaration* declaration = nullptr;
    CreateUnitQuadGLES(device, vertices, indices, declaration);
    // Index count, instance count, first index, base vertex, base instance.
    const uint32_t indirect[5] = {6, 1, 0, 0, 0};
    GfxBufferDesc argumentsDesc;
    argumentsDesc.size = sizeof(indirect);
    argumentsDesc.target = kGfxBufferTargetStructured;
    argumentsDesc.stride = 4;
    GfxBuffer* arguments = device.CreateBuffer(argumentsDesc);
    device.InitializeBuffer(arguments, indirect, 0);
    GfxRasterState raster;
    std::memset(&raster, 0, sizeof(raster));
    device.SetRasterState(device.CreateRasterState(raster));
    device.BeginFrame();

    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    const TextureID texture = device.CreateTextureID();
    TextureUploadDesc upload;
    upload.data = texels;
    upload.width = upload.height = 2;
    upload.format = kFormatRGBA8_UNorm;
    device.UploadTexture2D(texture, upload);
    const TextureID targetTexture = device.CreateTextureID();
    RenderSurfaceBase* target = device.CreateRenderColorSurface(targetTexture, 16, 16, 1, 1, 2, kFormatRGBA8_UNorm, 0);

    auto drawQuad = [&](TextureID id, const RectInt& viewport)
    {
        device.SetTextureParams(id, 2, 0, 1, 1, 1, 1, 0.0f);
        sheet->SetTextureWithID(GetPropertyID("_MainTex"), id, 2, 0);
        ApplyProgram(device, client, program, parameters, sheet);
        const GfxTextureBinding binding = {0, 0, 2, id};
        device.SetTextures(1, 1, &binding);
        Matrix4x4f world;
        world.SetIdentity();
        world.Get(0, 0) = world.Get(1, 1) = 2.0f;
        world.Get(0, 3) = world.Get(1, 3) = -1.0f;
        device.SetWorldMatrix(world);
        device.SetViewport(viewport);
        GfxBuffer* streams[1] = {vertices};
        const uint32_t strides[1] = {12};
        const DrawRange range = {0, 0, 6, 0, 0, 4, 0};
        switch (how)
        {
        case QuadDraw::kBuffers:
            device.DrawBuffers(indices, 2, streams, strides, 1, &range, 1, declaration);
            break;
        case QuadDraw::kBatch:
        {
            // The request's arrays live on this stack only until the call returns.
            GfxDrawBatchGeometry geometry = {indices, 1, {vertices}, {12}, declaration};
            GfxDrawBatch batch = {};
            batch.itemCount = 1;
            batch.items = static_cast<GfxDrawBatchItem*>(ZORVA_MALLOC(kMemTempJobAlloc, sizeof(GfxDrawBatchItem)));
            batch.items[0] = {nullptr, kGfxBatchItemNextGeometry, 1, 0, 0};
            batch.ranges = &range;
            batch.geometry = &geometry;
            device.DrawBuffersBatch(batch);
            std::memset(&geometry, 0, sizeof(geometry));
            break;
        }
        case QuadDraw::kIndirect:
            device.DrawBuffersIndirect(indices, streams, strides, 1, GfxIndirectDrawArgs{0, arguments, 0}, declaration);
            break;
        }
    };
    BindTargets(device, target, nullptr);
    device.SetViewport(RectInt(0, 0, 16, 16));
    device.Clear(kGfxClearColor, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
    drawQuad(texture, RectInt(0, 0, 16, 16));
    BindTargets(device, device.GetBackBufferColorSurface(), device.GetBackBufferDepthSurface());
    device.SetViewport(RectInt(0, 0, 64, 64));
    device.Clear(kGfxClearColor, ColorRGBAf(0.2f, 0.4f, 0.6f, 1), 1.0f, 0);
    drawQuad(targetTexture, RectInt(8, 8, 32, 32));

    std::vector<uint8_t> pixels(64 * 64 * 4);
    EXPECT_TRUE(device.CaptureScreenshot(RectInt(0, 0, 64, 64), pixels.data()));
    device.EndFrame();
    device.PresentFrame();
    device.DestroyRenderSurface(target);
    device.DeleteTexture(texture);
    device.DeleteTexture(targetTexture);
    device.DeleteBuffer(vertices);
    device.DeleteBuffer(indices);
    device.DeleteBuffer(arguments);
    device.DestroyGpuProgramParameters(parameters);
    device.DestroyGpuProgram(program);
    sheet->Release();
    return pixels;
}

// Immediate-mode strips and a triangle written straight into the device's dynamic vertex buffer, on any
// device: the whole 64 x 64 back buffer read back.
std::vector<uint8_t> DrawDynamicGeometryFrame(GfxDevice& device, bool client)
{
    GpuProgramParameters* parameters = nullptr;
    GpuProgram* program = MakeProgram(device, kVertexColorProgramGLES, parameters);
    GfxRasterState raster;
    std::memset(&raster, 0, sizeof(raster));
    device.SetRasterState(device.CreateRasterState(raster));
    device.BeginFrame();
    BindTargets(device, device.GetBackBufferColorSurface(), device.GetBackBufferDepthSurface());
    device.SetViewport(RectInt(0, 0, 64, 64));
    device.Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    ApplyProgram(device, client, program, parameters);
    // The lower half: a strip that needs two chunks.
    std::vector<SceneVertex> strip = SweepingStrip(1000);
    for (SceneVertex& v : strip)
        v.y = v.y < 0 ? -1.0f : 0.0f;
    DrawImmediate(device, kDynamicVBOTriangleStrip, strip);
    // The upper half: a triangle through the dynamic vertex buffer itself.
    VertexChannelsInfo channels;
    std::memset(&channels, 0, sizeof(channels));
    channels.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kVertexFormatFloat32, 3};
    channels.channels[kVertexChannelColor] = ChannelInfo{0, 12, kVertexFormatFloat32, 4};
    MeshVertexFormat* format = GetMeshVertexFormatManager().GetMeshVertexFormat(channels);
    static DynamicVBOChunkDrawParams params;
    params = {format->GetVertexDeclaration(device, kImmediatePositionColor), kImmediatePositionColor,
              format->GetChannelMask()};
    const SceneVertex triangle[3] = {{-1, 0, 0, 1, 0, 1, 1}, {1, 0, 0, 1, 0, 1, 1}, {0, 1, 0, 1, 0, 1, 1}};
    void* vertices = nullptr;
    void* indices = nullptr;
    DynamicVBO& vbo = *device.GetDynamicVBO();
    EXPECT_TRUE(vbo.GetChunkWith16BitIndices(sizeof(SceneVertex), 3, 0, kDynamicVBOTriangles, &vertices, &indices));
    if (vertices != nullptr)
        std::memcpy(vertices, triangle, sizeof(triangle));
    vbo.ReleaseChunk(3, 0);
    vbo.DrawChunk(params);

    std::vector<uint8_t> pixels(64 * 64 * 4);
    EXPECT_TRUE(device.CaptureScreenshot(RectInt(0, 0, 64, 64), pixels.data()));
    device.EndFrame();
    device.PresentFrame();
    device.DestroyGpuProgramParameters(parameters);
    device.DestroyGpuProgram(program);
    return pixels;
}

// A static buffer holding the bytes; compute kernels reach it by its identifier when asked.
GfxBuffer* MakeFilledBuffer(GfxDevice& device, uint32_t target, const void* bytes, size_t size, uint32_t stride,
                            bool compute = false)
{
    GfxBufferDesc desc;
    desc.size = uint32_t(size);
    desc.target = target;
    desc.usage = kGfxBufferUsageStatic;
    desc.stride = stride;
    if (compute)
        desc.fenceID = GetRealGfxDevice().CreateAsyncFence();
    GfxBuffer* buffer = device.CreateBuffer(desc);
    if (buffer != nullptr)
        device.InitializeBuffer(buffer, bytes, 0);
    return buffer;
}

// The device's shared draw buffers on any device: a dynamic batch of two cyan squares in the upper half, a quad
// drawn with the quad index buffer at the lower left and a triangle of positions only, coloured by the default
// stream, at the lower right. The whole 64 x 64 back buffer read back.
std::vector<uint8_t> DrawSharedBuffersFrame(GfxDevice& device, bool client)
{
    GpuProgramParameters* parameters = nullptr;
    GpuProgram* program = MakeProgram(device, kVertexColorProgramGLES, parameters);
    GfxRasterState raster;
    std::memset(&raster, 0, sizeof(raster));
    device.SetRasterState(device.CreateRasterState(raster));
    device.BeginFrame();
    BindTargets(device, device.GetBackBufferColorSurface(), device.GetBackBufferDepthSurface());
    device.SetViewport(RectInt(0, 0, 64, 64));
    device.Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    ApplyProgram(device, client, program, parameters);

    // The batch: one square of positions and colours, moved to two places.
    VertexData square;
    square.Resize(4, kImmediatePositionColor, 0, SingleStreamLayout, DefaultChannelFormats);
    const uint32_t stride = square.GetStream(0).stride;
    const float corners[4][2] = {{-0.25f, -0.25f}, {0.25f, -0.25f}, {0.25f, 0.25f}, {-0.25f, 0.25f}};
    for (int i = 0; i < 4; ++i)
    {
        uint8_t* vertex = square.GetData() + size_t(i) * stride;
        const float position[3] = {corners[i][0], corners[i][1], 0};
        const uint8_t cyan[4] = {0, 255, 255, 255};
        std::memcpy(vertex + square.GetChannel(kVertexChannelPosition).offset, position, 12);
        std::memcpy(vertex + square.GetChannel(kVertexChannelColor).offset, cyan, 4);
    }
    Matrix4x4f placed[2];
    for (int i = 0; i < 2; ++i)
    {
        placed[i].SetIdentity();
        placed[i].Get(0, 3) = i == 0 ? -0.5f : 0.5f;
        placed[i].Get(1, 3) = 0.5f;
    }
    const uint16_t quad[4] = {0, 1, 2, 3};
    device.BeginDynamicBatching(kImmediatePositionColor, square.GetChannelMask(), stride,
                                device.GetVertexDeclaration(square.GetChannels(), 0), 8, 8, kDynamicVBOQuads);
    for (const Matrix4x4f& matrix : placed)
        device.DynamicBatchMesh(&square, kImmediatePositionColor, 0, 4, quad, 4, matrix);
    device.EndDynamicBatching(kNoScaleTransform);

    // The quad index buffer.
    const SceneVertex magenta[4] = {{-0.9f, -0.9f, 0, 1, 0, 1, 1},
                                    {-0.1f, -0.9f, 0, 1, 0, 1, 1},
                                    {-0.1f, -0.1f, 0, 1, 0, 1, 1},
                                    {-0.9f, -0.1f, 0, 1, 0, 1, 1}};
    GfxBuffer* quadVertices =
        MakeFilledBuffer(device, kGfxBufferTargetVertex, magenta, sizeof(magenta), sizeof(SceneVertex));
    VertexChannelsInfo channels;
    std::memset(&channels, 0, sizeof(channels));
    channels.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kVertexFormatFloat32, 3};
    channels.channels[kVertexChannelColor] = ChannelInfo{0, 12, kVertexFormatFloat32, 4};
    const uint32_t quadStride = sizeof(SceneVertex);
    const DrawRange quadRange = {kDynamicVBOTriangles, 0, 6, 0, 0, 4, 0};
    device.DrawBuffers(device.GetQuadIndexBuffer(1), 2, &quadVertices, &quadStride, 1, &quadRange, 1,
                       device.GetVertexDeclaration(channels, 0));

    // Positions only: the colour comes from the default stream.
    const float positions[9] = {0.1f, -0.9f, 0, 0.9f, -0.9f, 0, 0.1f, -0.1f, 0};
    GfxBuffer* positionBuffer = MakeFilledBuffer(device, kGfxBufferTargetVertex, positions, sizeof(positions), 12);
    VertexChannelsInfo positionOnly;
    std::memset(&positionOnly, 0, sizeof(positionOnly));
    positionOnly.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kVertexFormatFloat32, 3};
    MeshVertexFormat& format = *GetMeshVertexFormatManager().GetMeshVertexFormat(positionOnly);
    VertexStreamList streams;
    streams.buffers[0] = positionBuffer;
    streams.strides[0] = 12;
    streams.count = 1;
    AddDefaultStream(device, streams, 3, kImmediatePositionColor, 1u << kVertexChannelPosition);
    const DrawRange triangle = {kDynamicVBOTriangles, 0, 0, 0, 0, 3, 0};
    device.DrawBuffers(nullptr, 2, streams.buffers, streams.strides, streams.count, &triangle, 1,
                       format.GetVertexDeclaration(device, kImmediatePositionColor));

    std::vector<uint8_t> pixels(64 * 64 * 4);
    EXPECT_TRUE(device.CaptureScreenshot(RectInt(0, 0, 64, 64), pixels.data()));
    device.EndFrame();
    device.PresentFrame();
    device.DeleteBuffer(quadVertices);
    device.DeleteBuffer(positionBuffer);
    device.DestroyGpuProgramParameters(parameters);
    device.DestroyGpuProgram(program);
    return pixels;
}

// Places the unit quad with the world matrix and shows the built-in lightmap scale-offset as its colour.
constexpr const char* kBuiltinVectorProgramGLES = "#version 300 es\n"
                                                  "precision highp float;\n"
                                                  "#ifdef VERTEX\n"
                                                  "uniform mat4 zorva_ObjectToWorld;\n"
                                                  "in vec4 in_POSITION0;\n"
                                                  "void main() { gl_Position = zorva_ObjectToWorld * in_POSITION0; }\n"
                                                  "#endif\n"
                                                  "#ifdef FRAGMENT\n"
                                                  "uniform vec4 zorva_LightmapST;\n"
                                                  "out vec4 fragColor;\n"
                                                  "void main() { fragColor = vec4(zorva_LightmapST.xyz, 1.0); }\n"
                                                  "#endif\n";

// Colour of quadrant q (0 lower left, 1 lower right, 2 upper left, 3 upper right) in PerObjectBuiltinsFrame.
Pixel QuadrantColour(int q)
{
    static const Pixel kColours[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    return kColours[q];
}

// One program applied once, then a quad per quadrant, each with its own built-in vector set in the device's
// block between the draws, as the render loops set per-object values: the whole back buffer read back.
std::vector<uint8_t> DrawPerObjectBuiltinsFrame(GfxDevice& device, bool client)
{
    GpuProgramParameters* parameters = nullptr;
    GpuProgram* program = MakeProgram(device, kBuiltinVectorProgramGLES, parameters);
    GfxBuffer* vertices = nullptr;
    GfxBuffer* indices = nullptr;
    VertexDeclaration* declaration = nullptr;
    CreateUnitQuadGLES(device, vertices, indices, declaration);
    GfxRasterState raster;
    std::memset(&raster, 0, sizeof(raster));
    device.SetRasterState(device.CreateRasterState(raster));
    device.BeginFrame();
    BindTargets(device, device.GetBackBufferColorSurface(), device.GetBackBufferDepthSurface());
    device.SetViewport(RectInt(0, 0, 64, 64));
    device.Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    int32_t lightmapST = -1;
    EXPECT_TRUE(FindBuiltinVectorParam("zorva_LightmapST", lightmapST));
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    values.SetVector(lightmapST, 0.5f, 0.5f, 0.5f, 0);
    ApplyProgram(device, client, program, parameters);
    for (int q = 0; q < 4; ++q)
    {
        const Pixel colour = QuadrantColour(q);
        values.SetVector(lightmapST, colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f, 0);
        values.dirty = 1;
        Matrix4x4f world;
        world.SetIdentity();
        world.Get(0, 3) = (q & 1) != 0 ? 0.0f : -1.0f;
        world.Get(1, 3) = (q & 2) != 0 ? 0.0f : -1.0f;
        device.SetWorldMatrix(world);
        GfxBuffer* streams[1] = {vertices};
        const uint32_t strides[1] = {12};
        const DrawRange range = {0, 0, 6, 0, 0, 4, 0};
        device.DrawBuffers(indices, 2, streams, strides, 1, &range, 1, declaration);
    }
    std::vector<uint8_t> pixels(64 * 64 * 4);
    EXPECT_TRUE(device.CaptureScreenshot(RectInt(0, 0, 64, 64), pixels.data()));
    device.EndFrame();
    device.PresentFrame();
    device.DeleteBuffer(vertices);
    device.DeleteBuffer(indices);
    device.DestroyGpuProgramParameters(parameters);
    device.DestroyGpuProgram(program);
    return pixels;
}

// Each quadrant's centre shows its quad's own colour.
void ExpectQuadrantColours(const std::vector<uint8_t>& frame)
{
    ASSERT_EQ(size_t(64 * 64 * 4), frame.size());
    for (int q = 0; q < 4; ++q)
    {
        SCOPED_TRACE(q);
        const size_t i = (size_t((q & 2) != 0 ? 48 : 16) * 64 + ((q & 1) != 0 ? 48 : 16)) * 4;
        EXPECT_EQ(QuadrantColour(q), (Pixel{frame[i], frame[i + 1], frame[i + 2], frame[i + 3]}));
    }
}

class ThreadedGLESClientTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Context = std::make_unique<GLTestContext>(3);
        ASSERT_TRUE(m_Context->IsValid());
        ZorvaSetEAGLContext(m_Context->Context());
        ZorvaSetMainScreenSize(64, 64);
        SetGfxDeviceShellCallbacks({&SelectThreadedGLESInterface, nullptr});
        m_PreviousMode = GetGfxThreadingMode();
        SetGfxThreadingMode(kGfxThreadingModeThreaded);
        SetRealGfxDeviceFactoryForTests(&MakeThreadedGLESDevice);
        CreateClient();
    }
    void CreateClient()
    {
        m_Client = static_cast<GfxDeviceClient*>(CreateClientGfxDevice(kGfxRendererOpenGLES3x, 0));
        ASSERT_NE(nullptr, m_Client);
        ASSERT_TRUE(m_Client->IsThreaded());
    }
    void TearDown() override
    {
        DestroyClient();
        SetRealGfxDeviceFactoryForTests(nullptr);
        SetGfxThreadingMode(m_PreviousMode);
        ZorvaSetEAGLContext(nullptr);
        SetGfxDeviceShellCallbacks({nullptr, nullptr});
        m_Context.reset();
    }
    void DestroyClient()
    {
        if (m_Client != nullptr)
            ZORVA_DELETE(m_Client, kMemGfxDevice);
        m_Client = nullptr;
    }
    void DrawIntoBackBuffer(uint8_t r, uint8_t g, uint8_t b)
    {
        RenderTargetSetup setup;
        std::memset(&setup, 0, sizeof(setup));
        setup.color[0] = m_Client->GetBackBufferColorSurface();
        setup.depth = m_Client->GetBackBufferDepthSurface();
        setup.colorCount = 1;
        setup.cubemapFace = -1;
        setup.flags = 0x10;
        m_Client->SetRenderTargets(setup);
        m_Client->SetViewport(RectInt(0, 0, 64, 64));
        m_Client->Clear(kGfxClearColor, ColorRGBAf(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f), 1.0f, 0);
    }
    Pixel Capture()
    {
        Pixel pixel = {};
        EXPECT_TRUE(m_Client->CaptureScreenshot(RectInt(3, 4, 1, 1), pixel.data()));
        return pixel;
    }

    std::unique_ptr<GLTestContext> m_Context;
    GfxDeviceClient* m_Client = nullptr;
    int32_t m_PreviousMode = 0;
};
// ES 3.2, for indirect draws.
class ThreadedGLES32ClientTest : public ThreadedGLESClientTest
{
protected:
    void SetUp() override
    {
        s_ThreadedGLESInterface = 0;
        ThreadedGLESClientTest::SetUp();
    }
    void TearDown() override
    {
        ThreadedGLESClientTest::TearDown();
        s_ThreadedGLESInterface = 3;
    }
};
// The frame drawn on a device of its own, made the real device for the draw; empty when none can be made.
template <class Draw> std::vector<uint8_t> DrawOnDirectDevice(Draw draw)
{
    GfxDevice* device = GfxDeviceCreateGLES(kGfxRendererOpenGLES3x);
    EXPECT_NE(nullptr, device);
    if (device == nullptr)
        return std::vector<uint8_t>();
    GfxDevice* previous = GetUncheckedRealGfxDevice();
    SetRealGfxDevice(device);
    std::vector<uint8_t> pixels = draw(*device);
    SetRealGfxDevice(previous);
    ZORVA_DELETE(device, kMemGfxDevice);
    return pixels;
}

// Colours each fragment by where it lies, so that two pictures agree only where their shapes do.
constexpr const char* kPlaceColourProgramGLES = "#version 300 es\n"
                                                "precision highp float;\n"
                                                "#ifdef VERTEX\n"
                                                "in vec4 in_POSITION0;\n"
                                                "out vec2 place;\n"
                                                "void main() {\n"
                                                "  place = in_POSITION0.xy;\n"
                                                "  gl_Position = vec4(in_POSITION0.xyz, 1.0);\n"
                                                "}\n"
                                                "#endif\n"
                                                "#ifdef FRAGMENT\n"
                                                "in vec2 place;\n"
                                                "out vec4 fragColor;\n"
                                                "void main() { fragColor = vec4(0.5 + 0.5 * place, 0.75, 1.0); }\n"
                                                "#endif\n";

// A quad as two triangles of six positions: x0..x1, y0..y1; vertices 2, 3 and 5 on top, 1, 4 and 5 on the right.
std::vector<float> QuadTriangles(float x0, float y0, float x1, float y1)
{
    return {x0, y0, 0, x1, y0, 0, x0, y1, 0, x0, y1, 0, x1, y0, 0, x1, y1, 0};
}

// One frame through the main-thread device, which made the built-in compute shaders: on the left a quad skinned
// by two bones (its top half-weighted to a bone raised by 0.4), on the right a quad whose vertex buffer two
// blend-shape frames change in place (the top up by half of 0.8, the right edge in by 0.2). The whole 64 x 64
// back buffer read back.
std::vector<uint8_t> DrawComputedGeometryFrame(GfxDevice& device, bool client)
{
    GpuProgramParameters* parameters = nullptr;
    GpuProgram* program = MakeProgram(device, kPlaceColourProgramGLES, parameters);
    GfxRasterState raster;
    std::memset(&raster, 0, sizeof(raster));
    device.SetRasterState(device.CreateRasterState(raster));
    device.BeginFrame();

    // Skinned: bottom vertices on bone 0 (identity), top ones half on bone 1.
    const std::vector<float> left = QuadTriangles(-0.9f, -0.5f, -0.1f, 0.5f);
    std::vector<uint32_t> skin;
    for (int v = 0; v < 6; ++v)
    {
        const bool top = v == 2 || v == 3 || v == 5;
        const float weights[2] = {top ? 0.5f : 1.0f, top ? 0.5f : 0.0f};
        uint32_t words[2];
        std::memcpy(words, weights, sizeof(words));
        skin.insert(skin.end(), {words[0], words[1], 0u, 1u});
    }
    const uint32_t vertexTarget = kGfxBufferTargetVertex | kGfxBufferTargetStructured;
    GfxBuffer* source = MakeFilledBuffer(device, vertexTarget, left.data(), left.size() * 4, 12, true);
    GfxBuffer* weights = MakeFilledBuffer(device, kGfxBufferTargetStructured, skin.data(), skin.size() * 4, 16, true);
    GfxBuffer* pose = MakeFilledBuffer(device, kGfxBufferTargetStructured, nullptr, 2 * 64, 64, true);
    GfxBuffer* skinned = MakeFilledBuffer(device, vertexTarget, nullptr, left.size() * 4, 12, true);
    MatrixArrayJobOutput* matrices = MatrixArrayJobOutput::Create(2, kMemTempJobAlloc);
    matrices->GetMatrices()[0].SetIdentity();
    matrices->GetMatrices()[1].SetTranslate(Vector3f(0.0f, 0.4f, 0.0f));
    device.UpdateSkinPoseBuffer(pose, matrices);
    GpuSkinSource skinSource = {};
    skinSource.buffers[0] = source;
    skinSource.strides[0] = 12;
    skinSource.buffers[1] = weights;
    skinSource.strides[1] = 16;
    skinSource.bufferCount = 2;
    device.SkinOnGPU(skinSource, pose, skinned, 6, 2, 1);

    // Blend shapes: records of a vertex index, then position, normal and tangent deltas.
    const std::vector<float> right = QuadTriangles(0.1f, -0.5f, 0.9f, 0.0f);
    GfxBuffer* shaped = MakeFilledBuffer(device, vertexTarget | kGfxBufferTargetCopyDestination, right.data(),
                                         right.size() * 4, 12, true);
    std::vector<uint32_t> deltas;
    auto addDelta = [&](uint32_t vertex, float dx, float dy)
    {
        const float values[9] = {dx, dy, 0, 0, 0, 0, 0, 0, 0};
        uint32_t words[9];
        std::memcpy(words, values, sizeof(words));
        deltas.push_back(vertex);
        deltas.insert(deltas.end(), words, words + 9);
    };
    for (uint32_t vertex : {2u, 3u, 5u})
        addDelta(vertex, 0.0f, 0.8f);
    for (uint32_t vertex : {1u, 4u, 5u})
        addDelta(vertex, -0.2f, 0.0f);
    GfxBuffer* shapes =
        MakeFilledBuffer(device, kGfxBufferTargetStructured, deltas.data(), deltas.size() * 4, 40, true);
    device.ApplyBlendShapesOnGPU(shaped, shapes, 0, 3, 1, 0.5f);
    device.ApplyBlendShapesOnGPU(shaped, shapes, 3, 3, 1, 1.0f);

    BindTargets(device, device.GetBackBufferColorSurface(), device.GetBackBufferDepthSurface());
    device.SetViewport(RectInt(0, 0, 64, 64));
    device.Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    ApplyProgram(device, client, program, parameters);
    VertexChannelsInfo channels;
    std::memset(&channels, 0, sizeof(channels));
    channels.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kVertexFormatFloat32, 3};
    VertexDeclaration* declaration = device.GetVertexDeclaration(channels, 0);
    const uint32_t stride = 12;
    const DrawRange range = {kDynamicVBOTriangles, 0, 0, 0, 0, 6, 0};
    for (GfxBuffer* drawn : {skinned, shaped})
        device.DrawBuffers(nullptr, 2, &drawn, &stride, 1, &range, 1, declaration);

    std::vector<uint8_t> pixels(64 * 64 * 4);
    EXPECT_TRUE(device.CaptureScreenshot(RectInt(0, 0, 64, 64), pixels.data()));
    device.EndFrame();
    device.PresentFrame();
    for (GfxBuffer* buffer : {source, weights, pose, skinned, shaped, shapes})
        device.DeleteBuffer(buffer);
    device.DestroyGpuProgramParameters(parameters);
    device.DestroyGpuProgram(program);
    return pixels;
}

// The render thread on an OpenGL ES 3.2 context with the object model, for the built-in compute shaders, which
// are made on the main-thread device of each run.
class ThreadedComputeGLESTest : public LoadingEngineTest
{
protected:
    void SetUp() override
    {
        LoadingEngineTest::SetUp();
        m_Context = std::make_unique<GLTestContext>(3);
        ASSERT_TRUE(m_Context->IsValid());
        ZorvaSetEAGLContext(m_Context->Context());
        ZorvaSetMainScreenSize(64, 64);
        s_ThreadedGLESInterface = 0;
        SetGfxDeviceShellCallbacks({&SelectThreadedGLESInterface, nullptr});
        m_PreviousMode = GetGfxThreadingMode();
        m_PreviousDevice = GetUncheckedGfxDevice();
        m_PreviousReal = GetUncheckedRealGfxDevice();
        SetRealGfxDeviceFactoryForTests(&MakeThreadedGLESDevice);
        CreateGlobalPassContext();
    }
    void TearDown() override
    {
        DestroyGlobalPassContext();
        SetGfxDevice(m_PreviousDevice);
        SetRealGfxDevice(m_PreviousReal);
        SetRealGfxDeviceFactoryForTests(nullptr);
        SetGfxThreadingMode(m_PreviousMode);
        ZorvaSetEAGLContext(nullptr);
        SetGfxDeviceShellCallbacks({nullptr, nullptr});
        s_ThreadedGLESInterface = 3;
        m_Context.reset();
        LoadingEngineTest::TearDown();
    }
    // The skinning and blend-shape kernels of the player data, made on the main-thread device as the built-in
    // resources the device looks them up as.
    void InstallSkinningShaders()
    {
        ASSERT_NE(0u, GetGraphicsCaps().shaderCaps & kShaderRequireCompute);
        InitBuiltinResources();
        for (const char* name : {"Internal-Skinning.compute", "Internal-BlendShape.compute"})
        {
            const InstanceID id = GetBuiltinResourceStore().GetResourceInstanceID(TypeOf<ComputeShader>(), name);
            ASSERT_NE(kInstanceIDNone, id) << name;
            std::string error;
            ComputeShader* shader = BuildComputeShaderFromFile(
                std::string(ZORVA_SOURCE_DIR) + "/content/player/shaders/" + name, name, error, id);
            ASSERT_NE(nullptr, shader) << error;
            shader->AwakeFromLoad(kDidLoadFromDisk);
            ASSERT_GT(shader->GetKernelCount(), 0) << name;
        }
    }
    // The frame on the device made the main-thread device, its shaders gone before it is.
    std::vector<uint8_t> DrawOn(GfxDevice& device, bool client)
    {
        SetGfxDevice(&device);
        InstallSkinningShaders();
        std::vector<uint8_t> pixels = DrawComputedGeometryFrame(device, client);
        GetBuiltinResourceStore().UnloadAll();
        SetGfxDevice(m_PreviousDevice);
        return pixels;
    }

    std::unique_ptr<GLTestContext> m_Context;
    int32_t m_PreviousMode = 0;
    GfxDevice* m_PreviousDevice = nullptr;
    GfxDevice* m_PreviousReal = nullptr;
};

} // namespace

TEST_F(ThreadedComputeGLESTest, SkinnedAndBlendShapedDrawsThroughTheRenderThreadReadBackAsDrawnDirectly)
{
    std::vector<uint8_t> direct;
    {
        GfxDevice* device = GfxDeviceCreateGLES(kGfxRendererOpenGLES3x);
        ASSERT_NE(nullptr, device);
        SetRealGfxDevice(device);
        direct = DrawOn(*device, false);
        SetRealGfxDevice(m_PreviousReal);
        ZORVA_DELETE(device, kMemGfxDevice);
    }
    ASSERT_EQ(size_t(64 * 64 * 4), direct.size());
    auto drawn = [&](float x, float y)
    {
        const size_t i = (size_t((y + 1.0f) * 32.0f) * 64 + size_t((x + 1.0f) * 32.0f)) * 4;
        return direct[i] != 0 || direct[i + 1] != 0 || direct[i + 2] != 0;
    };
    // The skinned top rose by 0.2 to 0.7; the shaped top rose by 0.4 and its right edge came in to 0.7.
    EXPECT_TRUE(drawn(-0.5f, 0.6f)) << "the skinned quad above its rest top";
    EXPECT_FALSE(drawn(-0.5f, 0.8f)) << "above the skinned quad";
    EXPECT_TRUE(drawn(0.4f, 0.3f)) << "the shaped quad above its rest top";
    EXPECT_FALSE(drawn(0.8f, -0.25f)) << "right of the shaped quad";
    EXPECT_FALSE(drawn(0.4f, 0.5f)) << "above the shaped quad";

    SetGfxThreadingMode(kGfxThreadingModeThreaded);
    GfxDeviceClient* client = static_cast<GfxDeviceClient*>(CreateClientGfxDevice(kGfxRendererOpenGLES3x, 0));
    ASSERT_NE(nullptr, client);
    ASSERT_TRUE(client->IsThreaded());
    const std::vector<uint8_t> threaded = DrawOn(*client, true);
    ZORVA_DELETE(client, kMemGfxDevice);
    EXPECT_TRUE(direct == threaded) << "the threaded frame differs from the direct one";
}

TEST_F(ThreadedGLESClientTest, MainThreadBorrowsTheContextAndTheRenderThreadTakesItBack)
{
    m_Client->BeginFrame();
    m_Client->AcquireThreadOwnership();
    EXPECT_TRUE(IsGfxDeviceOwnerThread());
    DrawIntoBackBuffer(51, 102, 153);
    EXPECT_EQ((Pixel{51, 102, 153, 255}), Capture());
    m_Client->ReleaseThreadOwnership();
    EXPECT_FALSE(IsGfxDeviceOwnerThread());

    // The render thread holds the context again: its fence passes and its clear and readback work.
    const uint32_t fence = m_Client->InsertCPUFence();
    m_Client->WaitOnCPUFence(fence);
    EXPECT_TRUE(m_Client->HasCPUFencePassed(fence));
    DrawIntoBackBuffer(204, 0, 17);
    EXPECT_EQ((Pixel{204, 0, 17, 255}), Capture());
    m_Client->EndFrame();
    m_Client->PresentFrame();
    m_Client->BeginFrame();
    m_Client->EndFrame();
}

// Mesa keeps threads of its own until the last context is gone, so the count is taken after that.
TEST_F(ThreadedGLESClientTest, NoThreadOutlivesTheClientAndTheContext)
{
    TearDown();
    const int before = CountThreadsOfProcess();
    SetUp();
    DrawIntoBackBuffer(10, 20, 30);
    EXPECT_EQ((Pixel{10, 20, 30, 255}), Capture());
    TearDown();
    EXPECT_EQ(before, CountThreadsOfProcess());
}

// The same frame on the device alone and through the client with the context on the render thread: render
// texture, texture upload, shaders prepared on the main thread and draws arrive with the same effect.
TEST_F(ThreadedGLESClientTest, FrameThroughTheRenderThreadReadsBackAsDrawnDirectly)
{
    DestroyClient();
    std::vector<uint8_t> direct;
    direct = DrawOnDirectDevice([](GfxDevice& device) { return DrawTexturedFrame(device, false); });
    ASSERT_FALSE(direct.empty());
    // The render texture's red quadrant lands in the back buffer's middle; the clear colour around it.
    const size_t inside = (size_t(12) * 64 + 12) * 4, outside = (size_t(2) * 64 + 2) * 4;
    EXPECT_EQ((Pixel{255, 0, 0, 255}),
              (Pixel{direct[inside], direct[inside + 1], direct[inside + 2], direct[inside + 3]}));
    EXPECT_EQ((Pixel{51, 102, 153, 255}),
              (Pixel{direct[outside], direct[outside + 1], direct[outside + 2], direct[outside + 3]}));

    CreateClient();
    const std::vector<uint8_t> threaded = DrawTexturedFrame(*m_Client, true);
    EXPECT_TRUE(direct == threaded) << "the threaded frame differs from the direct one";
}

// Batched and indirect draws go through the render thread as records: the frames read back as drawn directly,
// and as the plain draws draw them.
TEST_F(ThreadedGLES32ClientTest, BatchedAndIndirectFramesThroughTheRenderThreadReadBackAsDrawnDirectly)
{
    DestroyClient();
    auto drawDirect = [](QuadDraw how)
    { return DrawOnDirectDevice([how](GfxDevice& device) { return DrawTexturedFrame(device, false, how); }); };
    const std::vector<uint8_t> plain = drawDirect(QuadDraw::kBuffers);
    ASSERT_FALSE(plain.empty());
    for (QuadDraw how : {QuadDraw::kBatch, QuadDraw::kIndirect})
    {
        SCOPED_TRACE(how == QuadDraw::kBatch ? "batch" : "indirect");
        const std::vector<uint8_t> direct = drawDirect(how);
        EXPECT_TRUE(direct == plain) << "the direct frame differs from the plain draws' one";
        CreateClient();
        const std::vector<uint8_t> threaded = DrawTexturedFrame(*m_Client, true, how);
        DestroyClient();
        EXPECT_TRUE(direct == threaded) << "the threaded frame differs from the direct one";
    }
}

// Immediate mode through the render thread (its records) and a chunk staged by the threaded dynamic vertex
// buffer (10133, 10134) read back as drawn directly. The lower half holds the immediate-mode strip, the upper
// half the staged triangle.
class ThreadedDynamicGeometryGLESTest : public ThreadedGLESClientTest
{
protected:
    void DrawBoth(std::vector<uint8_t>& direct, std::vector<uint8_t>& threaded)
    {
        DestroyClient();
        direct = DrawOnDirectDevice([](GfxDevice& device) { return DrawDynamicGeometryFrame(device, false); });
        ASSERT_FALSE(direct.empty());
        const size_t strip = (size_t(10) * 64 + 20) * 4, triangle = (size_t(40) * 64 + 32) * 4;
        EXPECT_NE(0, direct[strip] + direct[strip + 1]) << "the strip is drawn";
        EXPECT_EQ((Pixel{255, 0, 255, 255}),
                  (Pixel{direct[triangle], direct[triangle + 1], direct[triangle + 2], direct[triangle + 3]}));
        CreateClient();
        threaded = DrawDynamicGeometryFrame(*m_Client, true);
    }
};

TEST_F(ThreadedDynamicGeometryGLESTest, ImmediateModeThroughTheRenderThreadReadsBackAsDrawnDirectly)
{
    std::vector<uint8_t> direct, threaded;
    DrawBoth(direct, threaded);
    const size_t lowerHalf = size_t(32) * 64 * 4;
    ASSERT_EQ(direct.size(), threaded.size());
    EXPECT_TRUE(std::equal(direct.begin(), direct.begin() + lowerHalf, threaded.begin()))
        << "the threaded strip differs from the direct one";
}

// The render thread asks whether the device is usable before it takes and before it draws the chunk; the
// pass set up before stays as it was.
TEST_F(ThreadedDynamicGeometryGLESTest, AStagedChunkThroughTheRenderThreadReadsBackAsDrawnDirectly)
{
    std::vector<uint8_t> direct, threaded;
    DrawBoth(direct, threaded);
    EXPECT_TRUE(direct == threaded) << "the threaded frame differs from the direct one";
}

// A dynamic batch, the quad index buffer and the default stream through the render thread read back as drawn
// directly.
TEST_F(ThreadedGLESClientTest, SharedDrawBuffersThroughTheRenderThreadReadBackAsDrawnDirectly)
{
    DestroyClient();
    std::vector<uint8_t> direct;
    direct = DrawOnDirectDevice([](GfxDevice& device) { return DrawSharedBuffersFrame(device, false); });
    ASSERT_FALSE(direct.empty());
    auto at = [](const std::vector<uint8_t>& frame, int x, int y)
    {
        const size_t i = (size_t(y) * 64 + x) * 4;
        return Pixel{frame[i], frame[i + 1], frame[i + 2], frame[i + 3]};
    };
    // Batch squares at x 16 and 48, y 48; the quad at the lower left; the white triangle at the lower right.
    EXPECT_EQ((Pixel{0, 255, 255, 255}), at(direct, 16, 48));
    EXPECT_EQ((Pixel{0, 255, 255, 255}), at(direct, 48, 48));
    EXPECT_EQ((Pixel{0, 0, 0, 255}), at(direct, 32, 48));
    EXPECT_EQ((Pixel{255, 0, 255, 255}), at(direct, 10, 10));
    EXPECT_EQ((Pixel{255, 0, 255, 255}), at(direct, 26, 26));
    EXPECT_EQ((Pixel{255, 255, 255, 255}), at(direct, 38, 8));
    EXPECT_EQ((Pixel{0, 0, 0, 255}), at(direct, 58, 26));
    CreateClient();
    const std::vector<uint8_t> threaded = DrawSharedBuffersFrame(*m_Client, true);
    EXPECT_TRUE(direct == threaded) << "the threaded frame differs from the direct one";
}

// Per-object built-ins set between draws of one applied program reach each draw: on the device alone, through
// the render thread, and through the client while this thread owns the device.
TEST_F(ThreadedGLESClientTest, PerObjectBuiltinsReachEachDrawOfOneAppliedProgram)
{
    DestroyClient();
    std::vector<uint8_t> direct;
    direct = DrawOnDirectDevice([](GfxDevice& device) { return DrawPerObjectBuiltinsFrame(device, false); });
    ASSERT_FALSE(direct.empty());
    ExpectQuadrantColours(direct);
    CreateClient();
    const std::vector<uint8_t> threaded = DrawPerObjectBuiltinsFrame(*m_Client, true);
    ExpectQuadrantColours(threaded);
    m_Client->AcquireThreadOwnership();
    const std::vector<uint8_t> owned = DrawPerObjectBuiltinsFrame(*m_Client, true);
    m_Client->ReleaseThreadOwnership();
    ExpectQuadrantColours(owned);
}
