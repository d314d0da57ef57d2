// 1,000 switches of the render target between two created 64 x 64 render textures through
// RenderTexture::SetActive (pending actions, resolve check, validated setup, viewport, projection decision)
// against the OpenGL ES device's own target switches between the same surfaces (the two setups built once), in
// one run on Mesa's llvmpipe.

#include "Classes/RenderingAPISelection.h"
#include "Classes/Zorva/DisplayManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTextureMap.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "bench/BenchmarkMain.h"
#include "iOS/EAGLContext.h"

#include <cstring>
#include <memory>

namespace
{
namespace settargetbench
{
// Times the same alternating sequence of target switches at two levels, the static SetActive call
// and the device call. Both benchmarks draw on one TargetBench, built on first use, which brings
// up the object model, the context, the device and then the two textures. A null device in it
// means that some step failed, and both benchmarks then skip with an error. After its loop each
// one asks its own level which target is active, so a loop that did not end on the second texture
// is reported instead of timed silently.
constexpr int kSwitches = 1000;

int32_t SelectInterface()
{
    return 3;
}

struct TargetBench
{
    std::unique_ptr<ios::EAGLContext> context;
    GfxDeviceGLES* device = nullptr;
    RenderTexture* textures[2] = {};

    // The early returns leave device null, which is the one failure signal the benchmarks test.
    TargetBench() : context(ios::EAGLContext::Create(ios::kEAGLRenderingAPIOpenGLES3))
    {
        BringUpObjectModel();
        if (context == nullptr)
            return;
        ZorvaSetEAGLContext(context.get());
        ZorvaSetMainScreenSize(64, 64);
        SetGfxDeviceShellCallbacks({&SelectInterface, nullptr});
        device = GfxDeviceCreateGLES(kGfxRendererOpenGLES3x);
        if (device == nullptr)
            return;
        SetRealGfxDevice(device);
        SetGfxDevice(device);
        CreateRenderTextureMap();
        device->BeginFrame();
        for (RenderTexture*& texture : textures)
        {
            texture = CreateObjectFromCode<RenderTexture>();
            texture->SetWidth(64);
            texture->SetHeight(64);
            // A failed Create drops only this pointer, and the loop still goes on to the next
            // texture; the device set above stays installed.
            if (!texture->Create())
                device = nullptr;
        }
    }
};

TargetBench& Bench()
{
    static TargetBench s_Bench;
    return s_Bench;
}

void RenderTextureSetActive(benchmark::State& state)
{
    TargetBench& bench = Bench();
    if (bench.device == nullptr)
        return state.SkipWithError("no OpenGL ES device");
    RenderTexture* const* textures = Opaque(bench.textures);
    for (auto _ : state)
        for (int i = 0; i < kSwitches; ++i)
            RenderTexture::SetActive(textures[i & 1], 0, -1, 0, 0);
    // kSwitches is even, so the last pass has i = 999 and 999 & 1 = 1: the second texture must be
    // active. An odd count would end on textures[0] and break this check and the one in
    // DeviceSetRenderTargets.
    if (RenderTexture::GetActive(0) != bench.textures[1])
        state.SkipWithError("the last texture is not the target");
    state.SetItemsProcessed(state.iterations() * kSwitches);
}

void DeviceSetRenderTargets(benchmark::State& state)
{
    TargetBench& bench = Bench();
    if (bench.device == nullptr)
        return state.SkipWithError("no OpenGL ES device");
    // Filled before the loop, so the timed part holds no surface lookups.
    RenderTargetSetup setups[2];
    for (int i = 0; i < 2; ++i)
    {
        // Zeroes the fields that are not assigned below, since a local RenderTargetSetup may start
        // with indeterminate values.
        std::memset(&setups[i], 0, sizeof(setups[i]));
        setups[i].color[0] = bench.textures[i]->GetColorSurface();
        setups[i].depth = bench.textures[i]->GetDepthSurface();
        setups[i].colorCount = 1;
        setups[i].cubemapFace = -1;
    }
    GfxDevice& device = *Opaque(static_cast<GfxDevice*>(bench.device));
    const RenderTargetSetup* const chosen = Opaque(setups);
    for (auto _ : state)
        for (int i = 0; i < kSwitches; ++i)
            device.SetRenderTargets(chosen[i & 1]);
    if (device.GetActiveRenderColorSurface(0) != bench.textures[1]->GetColorSurface())
        state.SkipWithError("the last surface is not the target");
    state.SetItemsProcessed(state.iterations() * kSwitches);
}

BENCHMARK(RenderTextureSetActive)->Unit(benchmark::kMicrosecond);
BENCHMARK(DeviceSetRenderTargets)->Unit(benchmark::kMicrosecond);
} // namespace settargetbench
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"DeviceSetRenderTargets", "RenderTextureSetActive"}}, .same = {"items"})
