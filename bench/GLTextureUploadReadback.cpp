// Texture uploads and readback through the OpenGL ES device against the raw GL calls that do the same work,
// in one run on Mesa's llvmpipe: UploadTexture2D of a 256 x 256 RGBA8 texture with its nine mips against
// glTexImage2D of the same levels into one texture, and CaptureScreenshot of the 64 x 64 back buffer against
// glReadPixels of it. Each upload is finished before the next so that the driver's queue stays short. After its
// timed loop each side reads back what it did: the uploads the levels the texture holds, as the driver sizes them
// and byte by byte against the levels given; the readbacks each read that wrote its pixels, and the bytes the last
// one wrote and their checksum.

#include "Classes/RenderingAPISelection.h"
#include "Classes/Zorva/DisplayManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/TextureUploadDesc.h"
#include "Runtime/Math/Color.h"
#include "bench/BenchmarkMain.h"
#include "iOS/EAGLContext.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
int32_t SelectES3ForUploads()
{
    return 3;
}

constexpr int32_t kSize = 256;
constexpr int32_t kMips = 9;
constexpr int32_t kScreen = 64;

struct TextureBench
{
    std::unique_ptr<ios::EAGLContext> shellContext;
    GfxDeviceGLES* device = nullptr;
    std::vector<uint8_t> levels;
    TextureID texture = 0;

    TextureBench() : shellContext(ios::EAGLContext::Create(ios::kEAGLRenderingAPIOpenGLES3))
    {
        if (shellContext == nullptr)
            return;
        ZorvaSetEAGLContext(shellContext.get());
        ZorvaSetMainScreenSize(kScreen, kScreen);
        SetGfxDeviceShellCallbacks({&SelectES3ForUploads, nullptr});
        device = GfxDeviceCreateGLES(kGfxRendererOpenGLES3x);
        if (device == nullptr)
            return;
        SetRealGfxDevice(device);
        levels.resize(size_t(ComputeMipChainSize(kSize, kSize, kFormatRGBA8_UNorm, kMips)));
        for (size_t i = 0; i < levels.size(); ++i)
            levels[i] = uint8_t(i * 7);
        texture = device->CreateTextureID();
        device->BeginFrame();
        device->Clear(1, ColorRGBAf(0.25f, 0.5f, 0.75f, 1), 1.0f, 0);
    }
};

TextureBench& Bench()
{
    static TextureBench s_Bench;
    return s_Bench;
}

// What the texture of the GL name holds after the uploads: the bytes of its levels as the driver sizes them, and
// how many of them differ from the levels given (each level read back through a framebuffer). Outside the timing;
// the device's view of the GL state is forgotten afterwards.
void CountTextureContents(benchmark::State& state, TextureBench& bench, GLuint name)
{
    const GLESEntryPoints& gl = bench.device->GetApi().gl;
    gl.glBindTexture(GL_TEXTURE_2D, name);
    GLuint framebuffer = 0;
    gl.glGenFramebuffers(1, &framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    std::vector<uint8_t> level;
    int64_t bytes = 0, wrong = 0;
    const uint8_t* given = bench.levels.data();
    for (int32_t mip = 0; mip < kMips; ++mip)
    {
        const int32_t size = std::max(1, kSize >> mip);
        GLint width = 0, height = 0;
        gl.glGetTexLevelParameteriv(GL_TEXTURE_2D, mip, GL_TEXTURE_WIDTH, &width);
        gl.glGetTexLevelParameteriv(GL_TEXTURE_2D, mip, GL_TEXTURE_HEIGHT, &height);
        bytes += int64_t(width) * height * 4;
        level.assign(size_t(size) * size_t(size) * 4, 0);
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, mip);
        if (gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
            gl.glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
        for (size_t i = 0; i < level.size(); ++i)
            wrong += level[i] != given[i] ? 1 : 0;
        given += level.size();
    }
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glDeleteFramebuffers(1, &framebuffer);
    bench.device->InvalidateState();
    state.counters["texture bytes"] = double(bytes);
    state.counters["wrong bytes"] = double(wrong);
}

// The bytes of pixels a readback wrote over the marker the buffer was filled with (every pixel of the cleared
// screen is opaque, so none of its bytes is 0), and their checksum.
void CountReadBytes(benchmark::State& state, const std::vector<uint8_t>& pixels)
{
    int64_t written = 0;
    uint64_t checksum = 0;
    for (uint8_t byte : pixels)
    {
        written += byte != 0 ? 1 : 0;
        checksum = checksum * 31 + byte;
    }
    state.counters["bytes read"] = double(written);
    // Kept below 2^53, so that the count prints whole.
    state.counters["checksum"] = double(checksum & ((uint64_t(1) << 52) - 1));
}

void DeviceUploadTexture2DWithMips(benchmark::State& state)
{
    TextureBench& bench = Bench();
    if (bench.device == nullptr)
        return state.SkipWithError("no OpenGL ES device");
    GfxDevice& device = *Opaque(static_cast<GfxDevice*>(bench.device));
    TextureUploadDesc desc;
    desc.data = bench.levels.data();
    desc.dataSize = bench.levels.size();
    desc.width = desc.height = kSize;
    desc.format = kFormatRGBA8_UNorm;
    desc.mipCount = kMips;
    for (auto _ : state)
    {
        device.UploadTexture2D(bench.texture, desc);
        device.FinishCommands();
    }
    uint32_t target = 0;
    int32_t mips = 0;
    CountTextureContents(state, bench, bench.device->GetTextureName(bench.texture, target, mips));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bench.levels.size()));
}

void RawTexImage2DLevels(benchmark::State& state)
{
    TextureBench& bench = Bench();
    if (bench.device == nullptr)
        return state.SkipWithError("no OpenGL ES device");
    const GLESEntryPoints& gl = *Opaque(&bench.device->GetApi().gl);
    GLuint name = 0;
    gl.glGenTextures(1, &name);
    gl.glBindTexture(GL_TEXTURE_2D, name);
    for (auto _ : state)
    {
        const uint8_t* level = bench.levels.data();
        for (int32_t mip = 0; mip < kMips; ++mip)
        {
            const int32_t size = std::max(1, kSize >> mip);
            gl.glTexImage2D(GL_TEXTURE_2D, mip, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, level);
            level += size_t(size) * size_t(size) * 4;
        }
        gl.glFinish();
    }
    CountTextureContents(state, bench, name);
    gl.glDeleteTextures(1, &name);
    // The device's texture cache still names its own binding of unit 0.
    bench.device->InvalidateState();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bench.levels.size()));
}

void DeviceCaptureScreenshot(benchmark::State& state)
{
    TextureBench& bench = Bench();
    if (bench.device == nullptr)
        return state.SkipWithError("no OpenGL ES device");
    GfxDevice& device = *Opaque(static_cast<GfxDevice*>(bench.device));
    std::vector<uint8_t> pixels(size_t(kScreen) * kScreen * 4);
    int64_t reads = 0;
    for (auto _ : state)
    {
        // The first and the last pixel are cleared before each read: a read that wrote them counts.
        std::memset(pixels.data(), 0, 4);
        std::memset(pixels.data() + pixels.size() - 4, 0, 4);
        device.CaptureScreenshot(RectInt(0, 0, kScreen, kScreen), pixels.data());
        benchmark::DoNotOptimize(pixels.data());
        reads += pixels[3] != 0 && pixels[pixels.size() - 1] != 0 ? 1 : 0;
    }
    state.counters["reads"] = double(reads);
    CountReadBytes(state, pixels);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels.size()));
}

void RawReadPixels(benchmark::State& state)
{
    TextureBench& bench = Bench();
    if (bench.device == nullptr)
        return state.SkipWithError("no OpenGL ES device");
    bench.device->GetCurrentFrameBuffer()->ApplyPendingRenderTargets();
    ApiGLES& api = bench.device->GetApi();
    api.BindFramebuffer(1, api.GetFramebufferBinding(0));
    const GLESEntryPoints& gl = *Opaque(&api.gl);
    std::vector<uint8_t> pixels(size_t(kScreen) * kScreen * 4);
    int64_t reads = 0;
    for (auto _ : state)
    {
        // The first and the last pixel are cleared before each read: a read that wrote them counts.
        std::memset(pixels.data(), 0, 4);
        std::memset(pixels.data() + pixels.size() - 4, 0, 4);
        gl.glReadPixels(0, 0, kScreen, kScreen, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
        reads += pixels[3] != 0 && pixels[pixels.size() - 1] != 0 ? 1 : 0;
    }
    state.counters["reads"] = double(reads);
    CountReadBytes(state, pixels);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels.size()));
}

BENCHMARK(DeviceUploadTexture2DWithMips);
BENCHMARK(RawTexImage2DLevels);
BENCHMARK(DeviceCaptureScreenshot);
BENCHMARK(RawReadPixels);
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"RawTexImage2DLevels", "DeviceUploadTexture2DWithMips", {"texture bytes"}},
                               {"RawReadPixels",
                                "DeviceCaptureScreenshot",
                                {"reads/iteration", "bytes read", "checksum"}}},
                     .zero = {"wrong bytes"});
