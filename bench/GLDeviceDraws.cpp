// Draws per second through the OpenGL ES device (SetWorldMatrix and DrawBuffers of a two-triangle mesh, with
// the device's per-draw work: render-target application, world-matrix upload, statistics) against the same
// draws as raw glUniformMatrix4fv and glDrawElements on the same program and buffers, in one run on Mesa's
// llvmpipe. Both flush every 256 draws so that the driver's queue stays short. Each side counts the primitives
// the driver drew over its timed draws (its query, not the device's statistics): a side that drops its draws
// fails; the device's side also prints the primitives its statistics counted, which must agree.

#include "Classes/RenderingAPISelection.h"
#include "Classes/Zorva/DisplayManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Graphics/Mesh/VertexChannelsInfo.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Tests/Support/WorldTintProgramGLES.h"
#include "bench/BenchmarkMain.h"
#include "bench/GLESDrawnPrimitives.h"
#include "iOS/EAGLContext.h"

#include <cstring>
#include <memory>

namespace
{

int32_t SelectES3()
{
    return 3;
}

struct DeviceDrawBench
{
    std::unique_ptr<ios::EAGLContext> shellContext;
    GfxDeviceGLES* device = nullptr;
    std::unique_ptr<GpuProgram> program;
    std::unique_ptr<GpuProgramParameters> parameters;
    dynamic_array<uint8_t> stream;
    GfxBuffer* vertices = nullptr;
    GfxBuffer* indices = nullptr;
    VertexDeclaration* declaration = nullptr;
    Matrix4x4f worlds[2];
    GLint worldLocation = -1;

    DeviceDrawBench() : shellContext(ios::EAGLContext::Create(ios::kEAGLRenderingAPIOpenGLES3))
    {
        if (shellContext == nullptr)
            return;
        // The built-in name tables: without them the program finds no world matrix and _Tint has no id, so
        // neither side would upload anything.
        RuntimeInitCallbacks::ExecuteInitializations();
        ZorvaSetEAGLContext(shellContext.get());
        ZorvaSetMainScreenSize(64, 64);
        SetGfxDeviceShellCallbacks({&SelectES3, nullptr});
        device = GfxDeviceCreateGLES(kGfxRendererOpenGLES3x);
        if (device == nullptr)
            return;
        SetRealGfxDevice(device);
        GpuProgramCreationParameters info;
        program.reset(device->CreateGpuProgram(kGpuProgramGLES3,
                                               reinterpret_cast<const uint8_t*>(kWorldTintProgramGLES),
                                               std::strlen(kWorldTintProgramGLES), info));
        parameters.reset(info.TakeParameters());
        ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTempAlloc);
        const float tint[4] = {1, 0.5f, 0.25f, 1};
        sheet->SetVector(GetPropertyID("_Tint"), tint);
        parameters->PrepareValuesFromSheet(*sheet, stream);
        sheet->Release();

        const float positions[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
        const uint16_t triangles[6] = {0, 1, 2, 2, 1, 3};
        GfxBufferDesc vertexDesc;
        vertexDesc.size = sizeof(positions);
        vertexDesc.target = kGfxBufferTargetVertex;
        vertexDesc.stride = 12;
        vertices = device->CreateBuffer(vertexDesc);
        device->InitializeBuffer(vertices, positions, 0);
        GfxBufferDesc indexDesc;
        indexDesc.size = sizeof(triangles);
        indexDesc.target = kGfxBufferTargetIndex;
        indexDesc.stride = 2;
        indices = device->CreateBuffer(indexDesc);
        device->InitializeBuffer(indices, triangles, 0);
        VertexChannelsInfo channels;
        std::memset(&channels, 0, sizeof(channels));
        channels.channels[0] = ChannelInfo{0, 0, 0, 3};
        declaration = device->CreateVertexDeclaration(channels);
        for (int i = 0; i < 2; ++i)
        {
            worlds[i].SetIdentity();
            worlds[i].Get(0, 3) = i == 0 ? -1.0f : 0.0f;
        }
        device->BeginFrame();
        GpuProgram* programs[kGfxShaderStageCount] = {nullptr, program.get()};
        const GpuProgramParameters* blocks[kGfxShaderStageCount] = {nullptr, parameters.get()};
        const uint8_t* data[kGfxShaderStageCount] = {nullptr, stream.data()};
        device->SetShadersThreadable(programs, blocks, data);
        // The driver compiles its variant of the program at the first draw: outside either side's timing.
        GfxBuffer* streams[1] = {vertices};
        const uint32_t strides[1] = {12};
        const DrawRange range = {0, 0, 6, 0, 0, 4, 0};
        device->DrawBuffers(indices, 2, streams, strides, 1, &range, 1, declaration);
        device->FinishCommands();
        if (program->IsSupported())
            worldLocation =
                static_cast<GlslGpuProgramGLES&>(*program).GetBuiltinMatrixLocation(kBuiltinObjectToWorld, *parameters);
    }
    // Both sides upload the world matrix each draw, or neither runs.
    bool Ready() const { return device != nullptr && worldLocation >= 0; }
};

DeviceDrawBench& Bench()
{
    static DeviceDrawBench s_Bench;
    return s_Bench;
}

void DeviceSetWorldMatrixAndDraw(benchmark::State& state)
{
    DeviceDrawBench& bench = Bench();
    if (!bench.Ready())
        return state.SkipWithError("no OpenGL ES device, or its program has no world matrix");
    GfxDevice& device = *Opaque(static_cast<GfxDevice*>(bench.device));
    GfxBuffer* streams[1] = {bench.vertices};
    const uint32_t strides[1] = {12};
    const DrawRange range = {0, 0, 6, 0, 0, 4, 0};
    DrawnPrimitives drawn;
    if (!drawn.Begin())
        return state.SkipWithError("the driver cannot count the primitives it draws");
    const int32_t counted = bench.device->GetFrameStats().GetDrawStats().primitives;
    uint32_t draw = 0;
    for (auto _ : state)
    {
        device.SetWorldMatrix(bench.worlds[draw & 1]);
        device.DrawBuffers(bench.indices, 2, streams, strides, 1, &range, 1, bench.declaration);
        if ((++draw & 255) == 0)
            device.FlushCommands();
    }
    device.FinishCommands();
    state.counters["primitives"] = double(drawn.End());
    state.counters["device primitives"] = double(bench.device->GetFrameStats().GetDrawStats().primitives - counted);
    state.SetItemsProcessed(state.iterations());
}

void RawUniformMatrixAndDrawElements(benchmark::State& state)
{
    DeviceDrawBench& bench = Bench();
    if (!bench.Ready())
        return state.SkipWithError("no OpenGL ES device, or its program has no world matrix");
    // The device leaves its program, attributes and index buffer bound after one draw of its own.
    GfxBuffer* streams[1] = {bench.vertices};
    const uint32_t strides[1] = {12};
    const DrawRange range = {0, 0, 6, 0, 0, 4, 0};
    bench.device->DrawBuffers(bench.indices, 2, streams, strides, 1, &range, 1, bench.declaration);
    const GLESEntryPoints& gl = *Opaque(&bench.device->GetApi().gl);
    const GLint location = bench.worldLocation;
    DrawnPrimitives drawn;
    if (!drawn.Begin())
        return state.SkipWithError("the driver cannot count the primitives it draws");
    uint32_t draw = 0;
    for (auto _ : state)
    {
        gl.glUniformMatrix4fv(location, 1, GL_FALSE, bench.worlds[draw & 1].GetPtr());
        gl.glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        if ((++draw & 255) == 0)
            gl.glFlush();
    }
    gl.glFinish();
    state.counters["primitives"] = double(drawn.End());
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(DeviceSetWorldMatrixAndDraw);
BENCHMARK(RawUniformMatrixAndDrawElements);
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"RawUniformMatrixAndDrawElements", "DeviceSetWorldMatrixAndDraw"}},
                     .same = {"primitives/iteration"}, .equal = {{"primitives", "device primitives"}});
