// Script-style pixel writes: SetPixels32 of a 512 x 512 RGBA32 texture followed by Apply, which converts the
// colours into the texture's CPU pixels and uploads them to the OpenGL ES device (Mesa's llvmpipe), against
// writing the same bytes into an existing GL texture with glTexSubImage2D, in one run. Each side changes a
// pixel before its write and finishes the upload before the next one.

#include "Classes/RenderingAPISelection.h"
#include "Classes/Zorva/DisplayManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "bench/BenchmarkMain.h"
#include "iOS/EAGLContext.h"

#include <memory>
#include <vector>

namespace
{
constexpr int32_t kSize = 512;

int32_t SelectES3ForPixels()
{
    return 3;
}

struct PixelsBench
{
    std::unique_ptr<ios::EAGLContext> shellContext;
    GfxDeviceGLES* device = nullptr;
    std::vector<ColorRGBA32> colors;

    PixelsBench() : shellContext(ios::EAGLContext::Create(ios::kEAGLRenderingAPIOpenGLES3))
    {
        BringUpObjectModel();
        if (shellContext == nullptr)
            return;
        ZorvaSetEAGLContext(shellContext.get());
        ZorvaSetMainScreenSize(64, 64);
        SetGfxDeviceShellCallbacks({&SelectES3ForPixels, nullptr});
        device = GfxDeviceCreateGLES(kGfxRendererOpenGLES3x);
        if (device == nullptr)
            return;
        SetRealGfxDevice(device);
        SetGfxDevice(device);
        device->BeginFrame();
        colors.resize(size_t(kSize) * kSize);
        for (size_t i = 0; i < colors.size(); ++i)
            colors[i] = ColorRGBA32(uint8_t(i), uint8_t(i >> 8), uint8_t(i * 3), 255);
    }
};

PixelsBench& Bench()
{
    static PixelsBench s_Bench;
    return s_Bench;
}

void SetPixels32AndApply(benchmark::State& state)
{
    PixelsBench& bench = Bench();
    if (bench.device == nullptr)
        return state.SkipWithError("no OpenGL ES device");
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    texture->SetIsReadable(true);
    texture->InitTexture(kSize, kSize, 4, 0);
    GfxDevice& device = *Opaque(static_cast<GfxDevice*>(bench.device));
    uint8_t frame = 0;
    for (auto _ : state)
    {
        bench.colors[0].r = ++frame;
        texture->SetPixels32(0, bench.colors.data(), int64_t(bench.colors.size()));
        texture->Apply(false, false);
        device.FinishCommands();
    }
    const SharedTextureData* data = texture->GetSharedTextureData();
    if (data == nullptr || data->GetData()[0] != frame)
        state.SkipWithError("the texture does not hold the pixels");
    DestroyObjectHighLevel(texture);
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
    state.SetBytesProcessed(int64_t(state.iterations()) * kSize * kSize * 4);
}

void RawTexSubImage2D(benchmark::State& state)
{
    PixelsBench& bench = Bench();
    if (bench.device == nullptr)
        return state.SkipWithError("no OpenGL ES device");
    const GLESEntryPoints& gl = *Opaque(&bench.device->GetApi().gl);
    GLuint name = 0;
    gl.glGenTextures(1, &name);
    gl.glBindTexture(GL_TEXTURE_2D, name);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    uint8_t frame = 0;
    for (auto _ : state)
    {
        bench.colors[0].r = ++frame;
        gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, bench.colors.data());
        gl.glFinish();
    }
    gl.glDeleteTextures(1, &name);
    // The device's texture cache still names its own binding of unit 0.
    bench.device->InvalidateState();
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
    state.SetBytesProcessed(int64_t(state.iterations()) * kSize * kSize * 4);
}

BENCHMARK(SetPixels32AndApply)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(RawTexSubImage2D)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"RawTexSubImage2D/real_time", "SetPixels32AndApply/real_time"}}, .same = {"items"})
