// Presenting one 1280 x 720 video frame on the OpenGL ES device (Mesa's llvmpipe): its three YUV planes uploaded
// into their plane textures and converted into a render texture by the built-in decode pass, against the same
// frame converted on the CPU by ConvertYUV420ToRGBA32 and uploaded as an RGBA image, in one run. A platform
// player's BGRA pixel buffer presented through the texture cache and the flip pass, against the same BGRA image
// uploaded with glTexSubImage2D and drawn by the same pass. Each side finishes its commands after the frame;
// every side prints the frames and pixels it presented.

#include "Modules/Video/Public/Base/VideoMediaOutput.h"
#include "Modules/Video/Public/Base/VideoYUV420Convert.h"
#include "Modules/Video/Public/Media/AVFoundation/PixelBufferBlitter.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Mesh/StaticMeshVertexFormat.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTextureMap.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "bench/BenchmarkMain.h"
#include "bench/GLESBenchDevice.h"

#include "iOS/RunLoop.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace
{
constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;

struct PresentBench
{
    glesbench::BenchDevice gles;
    bool ready = false;
    Image luma{kWidth, kHeight, TextureFormat(1)};
    Image cb{kWidth / 2, kHeight / 2, TextureFormat(1)};
    Image cr{kWidth / 2, kHeight / 2, TextureFormat(1)};
    Image rgba{kWidth, kHeight, TextureFormat(4)};
    Texture2D* planes[3] = {};
    Texture2D* rgbaTexture = nullptr;
    Texture2D* bgraTexture = nullptr;
    Image bgra{kWidth, kHeight, TextureFormat(14)};
    ios::CVPixelBufferRef pixelBuffer;
    RenderTexture* target = nullptr;

    PresentBench()
    {
        if (!gles.Start(false))
            return;
        CreateRenderTextureMap();
        InitializeRenderBufferManager();
        ResolveStaticMeshVertexFormats();
        ScriptMapper* mapper = CreateObjectFromCode<ScriptMapper>();
        SetManagerInSlot(ManagerContext::kScriptMapper, mapper);
        Shader* decode = glesbench::LoadShader(std::string(ZORVA_SOURCE_DIR) + "/content/player/shaders/VideoDecode.shader");
        if (decode == nullptr)
            return;
        mapper->AddShader(*decode);
        // A frame with a gradient in every plane, so that neither side converts a constant.
        for (Image* plane : {&luma, &cb, &cr})
            for (int32_t y = 0; y < plane->GetHeight(); ++y)
                for (int32_t x = 0; x < plane->GetWidth(); ++x)
                    plane->GetRowPtr(y)[x] = uint8_t(16 + (x + 3 * y) % 220);
        const int32_t widths[3] = {kWidth, kWidth / 2, kWidth / 2};
        const int32_t heights[3] = {kHeight, kHeight / 2, kHeight / 2};
        for (int32_t p = 0; p < 3; ++p)
        {
            planes[p] = CreateObjectFromCode<Texture2D>();
            planes[p]->InitTexture(widths[p], heights[p], 1, Texture2D::kExternalTexture, 1, 1);
            planes[p]->SetFilterMode(0);
        }
        rgbaTexture = CreateObjectFromCode<Texture2D>();
        rgbaTexture->InitTexture(kWidth, kHeight, 4, Texture2D::kExternalTexture, 1, 1);
        // The same BGRA gradient in the pixel buffer and in the image the baseline uploads.
        std::shared_ptr<ios::CVPixelBuffer> buffer;
        if (ios::CVPixelBufferCreate(kWidth, kHeight, ios::kCVPixelFormatType_32BGRA, &buffer) != ios::kCVReturnSuccess)
            return;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
            {
                uint8_t* texel = buffer->pixels.data() + buffer->bytesPerRow * size_t(y) + 4 * size_t(x);
                texel[0] = uint8_t(x % 256);
                texel[1] = uint8_t(y % 256);
                texel[2] = uint8_t((x + y) % 256);
                texel[3] = 255;
                std::copy(texel, texel + 4, bgra.GetRowPtr(y) + 4 * x);
            }
        pixelBuffer = buffer;
        bgraTexture = CreateObjectFromCode<Texture2D>();
        bgraTexture->InitTexture(kWidth, kHeight, 14, Texture2D::kExternalTexture, 1, 1);
        target = CreateObjectFromCode<RenderTexture>();
        target->SetWidth(kWidth);
        target->SetHeight(kHeight);
        ready = target->Create() && IsVideoDecodeAvailable();
    }
};

PresentBench& Bench()
{
    static PresentBench s_Bench;
    return s_Bench;
}

// The converted frame's pixel at (x, y) against the CPU conversion's, within 8 per channel: a side that drew
// nothing is refused.
bool SamePixel(PresentBench& bench, int32_t x, int32_t y)
{
    uint8_t pixel[4] = {};
    RenderTexture::SetActive(bench.target);
    const bool read = bench.gles.device->CaptureScreenshot(RectInt(x, y, 1, 1), pixel);
    RenderTexture::SetActive(nullptr);
    VideoYUVPlanes source;
    source.y = bench.luma.GetRowPtr(0);
    source.u = bench.cb.GetRowPtr(0);
    source.v = bench.cr.GetRowPtr(0);
    source.yStride = bench.luma.GetRowBytes();
    source.uStride = bench.cb.GetRowBytes();
    source.vStride = bench.cr.GetRowBytes();
    ConvertYUV420ToRGBA32(source, bench.rgba);
    const uint8_t* cpu = bench.rgba.GetRowPtr(y) + 4 * x;
    for (int c = 0; c < 3; ++c)
        if (!read || std::abs(int(pixel[c]) - int(cpu[c])) > 8)
            return false;
    return true;
}

void Count(benchmark::State& state)
{
    state.counters["frames"] = double(state.iterations());
    state.counters["pixels"] = double(state.iterations()) * kWidth * kHeight;
}

void GPUConvertsUploadedPlanes(benchmark::State& state)
{
    PresentBench& bench = Bench();
    if (!bench.ready)
        return state.SkipWithError("no OpenGL ES device or no decode shader");
    bool presented = true;
    for (auto _ : state)
    {
        bench.planes[0]->UpdateFromExternalPixels(bench.luma, 0);
        bench.planes[1]->UpdateFromExternalPixels(bench.cb, 0);
        bench.planes[2]->UpdateFromExternalPixels(bench.cr, 0);
        presented &= ConvertPlanes3(kVideoDecodeYCbCrToRGB1, bench.planes[0], bench.planes[1], bench.planes[2],
                                    bench.target);
        bench.gles.device->FinishCommands();
    }
    if (!presented || !SamePixel(bench, 301, 207) || !SamePixel(bench, 1000, 600))
        state.SkipWithError("a conversion was refused or drew another picture");
    Count(state);
}

void CPUConvertsThenUploadsRGBA(benchmark::State& state)
{
    PresentBench& bench = Bench();
    if (!bench.ready)
        return state.SkipWithError("no OpenGL ES device or no decode shader");
    VideoYUVPlanes source;
    source.y = bench.luma.GetRowPtr(0);
    source.u = bench.cb.GetRowPtr(0);
    source.v = bench.cr.GetRowPtr(0);
    source.yStride = bench.luma.GetRowBytes();
    source.uStride = bench.cb.GetRowBytes();
    source.vStride = bench.cr.GetRowBytes();
    bool presented = true;
    for (auto _ : state)
    {
        ConvertYUV420ToRGBA32(source, bench.rgba);
        presented &= VideoUploadImage(*bench.rgbaTexture, bench.rgba);
        bench.gles.device->FinishCommands();
    }
    if (!presented)
        state.SkipWithError("an upload was refused");
    Count(state);
}

// The picture's pixel at (x, y) in the target against the buffer's (the flip puts buffer row 0 at the top).
bool SameBGRAPixel(PresentBench& bench, int32_t x, int32_t y)
{
    uint8_t pixel[4] = {};
    RenderTexture::SetActive(bench.target);
    const bool read = bench.gles.device->CaptureScreenshot(RectInt(x, y, 1, 1), pixel);
    RenderTexture::SetActive(nullptr);
    const uint8_t* texel = bench.pixelBuffer->pixels.data() + bench.pixelBuffer->bytesPerRow * size_t(kHeight - 1 - y) +
                           4 * size_t(x);
    return read && std::abs(int(pixel[0]) - texel[2]) <= 2 && std::abs(int(pixel[1]) - texel[1]) <= 2 &&
           std::abs(int(pixel[2]) - texel[0]) <= 2;
}

void PixelBufferThroughTextureCache(benchmark::State& state)
{
    PresentBench& bench = Bench();
    if (!bench.ready || bench.pixelBuffer == nullptr)
        return state.SkipWithError("no OpenGL ES device or no decode shader");
    PixelBufferBlitter blitter;
    blitter.CreateCache();
    bool presented = true;
    for (auto _ : state)
    {
        presented &= blitter.Blit(bench.pixelBuffer, bench.target, false);
        bench.gles.device->FinishCommands();
        // The releases whose fences signalled run on the main queue.
        ios::RunLoop::Main().RunOnce(0.0);
    }
    if (!presented || !SameBGRAPixel(bench, 301, 207) || !SameBGRAPixel(bench, 1000, 600))
        state.SkipWithError("a frame was refused or drew another picture");
    blitter.Release();
    for (int i = 0; i < 100; ++i)
        ios::RunLoop::Main().RunOnce(ios::RunLoop::Main().Now() + 0.002);
    Count(state);
}

void BGRAUploadedThroughFlipPass(benchmark::State& state)
{
    PresentBench& bench = Bench();
    if (!bench.ready || bench.pixelBuffer == nullptr)
        return state.SkipWithError("no OpenGL ES device or no decode shader");
    bool presented = true;
    for (auto _ : state)
    {
        presented &= VideoUploadImage(*bench.bgraTexture, bench.bgra);
        presented &= BlitVideoDecodePass(kVideoDecodeFlipRGBAToRGBA, bench.bgraTexture, bench.target);
        bench.gles.device->FinishCommands();
    }
    if (!presented || !SameBGRAPixel(bench, 301, 207) || !SameBGRAPixel(bench, 1000, 600))
        state.SkipWithError("an upload was refused or drew another picture");
    Count(state);
}

BENCHMARK(GPUConvertsUploadedPlanes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CPUConvertsThenUploadsRGBA)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PixelBufferThroughTextureCache)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BGRAUploadedThroughFlipPass)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"CPUConvertsThenUploadsRGBA/real_time", "GPUConvertsUploadedPlanes/real_time"},
                               {"BGRAUploadedThroughFlipPass/real_time", "PixelBufferThroughTextureCache/real_time"}},
                     .same = {"frames/iteration", "pixels/iteration"})
