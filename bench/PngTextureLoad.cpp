// Loading a 1024 x 1024 RGBA PNG into a 2D texture and uploading it to the OpenGL ES device (Mesa's
// llvmpipe), against plain libpng decoding of the same file and glTexImage2D of the decoded pixels, in one
// run. Both sides decode every row of the same file and finish the upload before the next one; the texture
// is readable, so that each load reuses its pixel block as a script's repeated loads do.

#include "Classes/RenderingAPISelection.h"
#include "Classes/Zorva/DisplayManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "bench/BenchmarkMain.h"
#include "iOS/EAGLContext.h"

#include <png.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr int32_t kSize = 1024;

int32_t SelectES3ForImages()
{
    return 3;
}

// A photograph-like RGBA image: smooth gradients with noise, so that the file neither compresses to nothing
// nor is pure noise.
std::vector<uint8_t> EncodeTestPng()
{
    std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
    uint32_t state = 777;
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x)
        {
            state = state * 1664525u + 1013904223u;
            uint8_t* p = &pixels[(size_t(y) * kSize + size_t(x)) * 4];
            p[0] = uint8_t(x / 4 + (state >> 29));
            p[1] = uint8_t(y / 4 + (state >> 27 & 3));
            p[2] = uint8_t((x + y) / 8);
            p[3] = uint8_t(255 - (state >> 30));
        }
    std::vector<uint8_t> file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &file,
        [](png_structp p, png_bytep data, png_size_t n)
        {
            auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            out->insert(out->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, kSize, kSize, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < kSize; ++y)
        png_write_row(png, &pixels[size_t(y) * kSize * 4]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return file;
}

struct PngBench
{
    std::unique_ptr<ios::EAGLContext> shellContext;
    GfxDeviceGLES* device = nullptr;
    std::vector<uint8_t> file;

    PngBench() : shellContext(ios::EAGLContext::Create(ios::kEAGLRenderingAPIOpenGLES3))
    {
        BringUpObjectModel();
        if (shellContext == nullptr)
            return;
        ZorvaSetEAGLContext(shellContext.get());
        ZorvaSetMainScreenSize(64, 64);
        SetGfxDeviceShellCallbacks({&SelectES3ForImages, nullptr});
        device = GfxDeviceCreateGLES(kGfxRendererOpenGLES3x);
        if (device == nullptr)
            return;
        SetRealGfxDevice(device);
        SetGfxDevice(device);
        device->BeginFrame();
        file = EncodeTestPng();
    }
};

PngBench& Bench()
{
    static PngBench s_Bench;
    return s_Bench;
}

void LoadImageIntoTextureAndUpload(benchmark::State& state)
{
    PngBench& bench = Bench();
    if (bench.device == nullptr)
        return state.SkipWithError("no OpenGL ES device");
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    texture->InitTexture(4, 4, 4, 0);
    texture->SetIsReadable(true);
    GfxDevice& device = *Opaque(static_cast<GfxDevice*>(bench.device));
    for (auto _ : state)
    {
        if (!LoadImageIntoTexture(*texture, bench.file.data(), bench.file.size(), false))
            state.SkipWithError("the PNG did not load");
        device.FinishCommands();
    }
    if (texture->GetDataWidth() != kSize || texture->GetSharedTextureData() == nullptr)
        state.SkipWithError("the texture does not hold the image");
    DestroyObjectHighLevel(texture);
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bench.file.size()));
}

// libpng's plain read of every row, top row first, then one glTexImage2D of the RGBA pixels.
void RawLibpngDecodeAndTexImage2D(benchmark::State& state)
{
    PngBench& bench = Bench();
    if (bench.device == nullptr)
        return state.SkipWithError("no OpenGL ES device");
    const GLESEntryPoints& gl = *Opaque(&bench.device->GetApi().gl);
    std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
    std::vector<png_bytep> rows(kSize);
    for (int32_t y = 0; y < kSize; ++y)
        rows[size_t(y)] = &pixels[size_t(y) * kSize * 4];
    GLuint name = 0;
    gl.glGenTextures(1, &name);
    gl.glBindTexture(GL_TEXTURE_2D, name);
    struct Source
    {
        const uint8_t* data;
        size_t left;
    };
    for (auto _ : state)
    {
        Source source = {bench.file.data(), bench.file.size()};
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_set_read_fn(png, &source,
                        [](png_structp p, png_bytep out, png_size_t n)
                        {
                            Source& s = *static_cast<Source*>(png_get_io_ptr(p));
                            const size_t count = n < s.left ? n : s.left;
                            std::memcpy(out, s.data, count);
                            s.data += count;
                            s.left -= count;
                        });
        png_read_info(png, info);
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        gl.glFinish();
    }
    gl.glDeleteTextures(1, &name);
    // The device's texture cache still names its own binding of unit 0.
    bench.device->InvalidateState();
    Keep(pixels[12345]);
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bench.file.size()));
}

BENCHMARK(LoadImageIntoTextureAndUpload)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RawLibpngDecodeAndTexImage2D)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"RawLibpngDecodeAndTexImage2D/real_time", "LoadImageIntoTextureAndUpload/real_time"}},
                     .same = {"items"})
