// Draws per second (SetWorldMatrix and DrawBuffers of a two-triangle mesh) through the recording client with
// the OpenGL ES device on the render thread, against the same draws on the OpenGL ES device directly, in one
// run on Mesa's llvmpipe. The client is measured twice: the main thread's CPU time (what the render thread
// takes off it) and the whole process's CPU time with real time (what both threads together cost). Each
// flushes every 256 draws and finishes at the end, so the timed work includes the render thread's. Each counts
// the draws and primitives the OpenGL ES device itself made over the timed loop (the render thread's, behind the
// client): a client that drops its records fails.

#include "Classes/RenderingAPISelection.h"
#include "Classes/Zorva/DisplayManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Tests/Support/UnitQuadGLES.h"
#include "Tests/Support/WorldTintProgramGLES.h"
#include "bench/BenchmarkMain.h"
#include "iOS/EAGLContext.h"

#include <cstring>
#include <memory>

namespace
{
int32_t SelectES3ForThreadedDraws()
{
    return 3;
}

GfxDevice* MakeGLESDevice(int32_t renderer)
{
    return GfxDeviceCreateGLES(renderer);
}

// One device (direct, or a client in mode 2) with the tint program and a unit quad, inside a frame.
struct DrawScene
{
    std::unique_ptr<ios::EAGLContext> context;
    GfxDevice* device = nullptr;
    bool client = false;
    int32_t previousMode = 0;
    GpuProgram* program = nullptr;
    GpuProgramParameters* parameters = nullptr;
    ShaderPropertySheet* sheet = nullptr;
    GfxBuffer* vertices = nullptr;
    GfxBuffer* indices = nullptr;
    VertexDeclaration* declaration = nullptr;

    explicit DrawScene(bool throughClient)
        : context(ios::EAGLContext::Create(ios::kEAGLRenderingAPIOpenGLES3)), client(throughClient)
    {
        if (context == nullptr)
            return;
        ZorvaSetEAGLContext(context.get());
        ZorvaSetMainScreenSize(64, 64);
        SetGfxDeviceShellCallbacks({&SelectES3ForThreadedDraws, nullptr});
        previousMode = GetGfxThreadingMode();
        if (client)
        {
            SetGfxThreadingMode(kGfxThreadingModeThreaded);
            SetRealGfxDeviceFactoryForTests(&MakeGLESDevice);
            device = CreateClientGfxDevice(kGfxRendererOpenGLES3x, 0);
        }
        else
        {
            device = GfxDeviceCreateGLES(kGfxRendererOpenGLES3x);
            if (device != nullptr)
                SetRealGfxDevice(device);
        }
        if (device == nullptr)
            return;
        GpuProgramCreationParameters info;
        program = device->CreateGpuProgram(kGpuProgramGLES3, reinterpret_cast<const uint8_t*>(kWorldTintProgramGLES),
                                           std::strlen(kWorldTintProgramGLES), info);
        parameters = info.TakeParameters();
        sheet = ShaderPropertySheet::Create(kMemTempAlloc);
        const float tint[4] = {1, 0.5f, 0.25f, 1};
        sheet->SetVector(GetPropertyID("_Tint"), tint);
        CreateUnitQuadGLES(*device, vertices, indices, declaration);
        device->BeginFrame();
        GfxShaderStageBinding stages[kGfxShaderStageCount] = {};
        stages[1] = {program, parameters};
        if (client)
            device->SetShadersMainThread(stages, sheet, nullptr);
        else
        {
            dynamic_array<uint8_t> values(kMemTempAlloc);
            parameters->PrepareValues(sheet, nullptr, values, 0, nullptr, nullptr);
            GpuProgram* programs[kGfxShaderStageCount] = {nullptr, program};
            const GpuProgramParameters* blocks[kGfxShaderStageCount] = {nullptr, parameters};
            const uint8_t* data[kGfxShaderStageCount] = {nullptr, values.data()};
            static_cast<GfxThreadableDevice*>(device)->SetShadersThreadable(programs, blocks, data);
        }
    }
    ~DrawScene()
    {
        if (device != nullptr)
        {
            device->EndFrame();
            device->DeleteBuffer(vertices);
            device->DeleteBuffer(indices);
            device->DestroyGpuProgramParameters(parameters);
            device->DestroyGpuProgram(program);
            if (!client)
                SetRealGfxDevice(nullptr);
            ZORVA_DELETE(device, kMemGfxDevice);
        }
        if (sheet != nullptr)
            sheet->Release();
        SetRealGfxDeviceFactoryForTests(nullptr);
        SetGfxThreadingMode(previousMode);
        ZorvaSetEAGLContext(nullptr);
        SetGfxDeviceShellCallbacks({nullptr, nullptr});
    }
};

void RunDraws(benchmark::State& state, bool throughClient)
{
    DrawScene scene(throughClient);
    if (scene.device == nullptr || scene.program == nullptr)
        return state.SkipWithError("no OpenGL ES device");
    GfxDevice& device = *Opaque(scene.device);
    Matrix4x4f worlds[2];
    for (int i = 0; i < 2; ++i)
    {
        worlds[i].SetIdentity();
        worlds[i].Get(0, 3) = i == 0 ? -1.0f : 0.0f;
    }
    GfxBuffer* streams[1] = {scene.vertices};
    const uint32_t strides[1] = {12};
    const DrawRange range = {0, 0, 6, 0, 0, 4, 0};
    // The driver compiles the program at its first draw: outside the timing.
    device.DrawBuffers(scene.indices, 2, streams, strides, 1, &range, 1, scene.declaration);
    device.FinishCommands();
    // The OpenGL ES device's own statistics, read while the render thread waits.
    GfxDevice& real = throughClient ? *static_cast<GfxDeviceClient&>(device).GetRealDevice() : device;
    const GfxDrawStats before = real.GetFrameStats().GetDrawStats();
    uint32_t draw = 0;
    for (auto _ : state)
    {
        device.SetWorldMatrix(worlds[draw & 1]);
        device.DrawBuffers(scene.indices, 2, streams, strides, 1, &range, 1, scene.declaration);
        if ((++draw & 255) == 0)
            device.FlushCommands();
    }
    // The render thread's share of the timed draws is done when this returns.
    device.FinishCommands();
    const GfxDrawStats& after = real.GetFrameStats().GetDrawStats();
    state.counters["draws"] = double(after.drawCalls - before.drawCalls);
    state.counters["primitives"] = double(after.primitives - before.primitives);
    state.SetItemsProcessed(state.iterations());
}

void DirectDeviceDraws(benchmark::State& state)
{
    RunDraws(state, false);
}

void ClientDeviceDraws(benchmark::State& state)
{
    RunDraws(state, true);
}

BENCHMARK(DirectDeviceDraws)->MeasureProcessCPUTime()->UseRealTime();
// Main-thread CPU time: the client's recording alone.
BENCHMARK(ClientDeviceDraws);
// Both threads' CPU time and the wall time until the render thread has drawn everything.
BENCHMARK(ClientDeviceDraws)->MeasureProcessCPUTime()->UseRealTime();
} // namespace

// The client's process-time run against the direct one; its main-thread run is held to its own draws.
ZORVA_BENCHMARK_MAIN(.pairs = {{"DirectDeviceDraws", "ClientDeviceDraws"}},
                     .same = {"draws/iteration", "primitives/iteration"});
