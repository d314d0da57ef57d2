// Region copies as scripts make them: 1,000 Graphics.CopyTexture region copies (8 x 8 texels between two
// non-readable 256 x 256 RGBA32 textures, the corner moving each time) through the copy's checks and the OpenGL ES
// device (Mesa's llvmpipe), against the same 1,000 glCopyImageSubData calls made directly on two GL textures, in
// one run. Each side finishes its commands after the batch.

#include "Classes/RenderingAPISelection.h"
#include "Classes/Zorva/DisplayManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/CopyTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "bench/BenchmarkMain.h"
#include "iOS/EAGLContext.h"

#include <memory>

namespace
{
constexpr int32_t kSize = 256;
constexpr int32_t kCopies = 1000;
constexpr int32_t kRegion = 8;

int32_t SelectES3ForCopies()
{
    return 3;
}

struct CopyBench
{
    std::unique_ptr<ios::EAGLContext> shellContext;
    GfxDeviceGLES* device = nullptr;

    CopyBench() : shellContext(ios::EAGLContext::Create(ios::kEAGLRenderingAPIOpenGLES3))
    {
        BringUpObjectModel();
        if (shellContext == nullptr)
            return;
        ZorvaSetEAGLContext(shellContext.get());
        ZorvaSetMainScreenSize(64, 64);
        SetGfxDeviceShellCallbacks({&SelectES3ForCopies, nullptr});
        device = GfxDeviceCreateGLES(kGfxRendererOpenGLES3x);
        if (device == nullptr)
            return;
        SetRealGfxDevice(device);
        SetGfxDevice(device);
        device->BeginFrame();
    }
};

CopyBench& Bench()
{
    static CopyBench s_Bench;
    return s_Bench;
}

// The corner of copy i: a walk over the texture that stays inside it.
int32_t Corner(int32_t i)
{
    return (i * 7) % (kSize - kRegion);
}

Texture2D* UploadedTexture()
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    texture->InitTexture(kSize, kSize, 4, 0);
    texture->Apply(false, true);
    return texture;
}

void EngineRegionCopies(benchmark::State& state)
{
    CopyBench& bench = Bench();
    if (bench.device == nullptr)
        return state.SkipWithError("no OpenGL ES device");
    Texture2D* source = UploadedTexture();
    Texture2D* destination = UploadedTexture();
    bool copied = true;
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kCopies; ++i)
            copied &= CopyTexture(source, 0, 0, Corner(i), Corner(i + 1), kRegion, kRegion, destination, 0, 0,
                                  Corner(i + 2), Corner(i + 3));
        bench.device->FinishCommands();
    }
    if (!copied)
        state.SkipWithError("a copy was refused");
    DestroyObjectHighLevel(source);
    DestroyObjectHighLevel(destination);
    state.SetItemsProcessed(state.iterations() * kCopies);
}

void RawCopyImageSubData(benchmark::State& state)
{
    CopyBench& bench = Bench();
    if (bench.device == nullptr)
        return state.SkipWithError("no OpenGL ES device");
    const GLESEntryPoints& gl = *Opaque(&bench.device->GetApi().gl);
    GLuint names[2] = {};
    gl.glGenTextures(2, names);
    for (GLuint name : names)
    {
        gl.glBindTexture(GL_TEXTURE_2D, name);
        gl.glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, kSize, kSize);
    }
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kCopies; ++i)
            gl.glCopyImageSubData(names[0], GL_TEXTURE_2D, 0, Corner(i), Corner(i + 1), 0, names[1], GL_TEXTURE_2D, 0,
                                  Corner(i + 2), Corner(i + 3), 0, kRegion, kRegion, 1);
        gl.glFinish();
    }
    gl.glDeleteTextures(2, names);
    // The device's texture cache still names its own binding of unit 0.
    bench.device->InvalidateState();
    state.SetItemsProcessed(state.iterations() * kCopies);
}

BENCHMARK(EngineRegionCopies)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(RawCopyImageSubData)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"RawCopyImageSubData/real_time", "EngineRegionCopies/real_time"}}, .same = {"items"})
