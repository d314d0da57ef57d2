#include "Classes/ScreenshotPNG.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RenderSurface.h"

#include <png.h>

#include <cstdio>
#include <cstring>

bool WritePNGFile(const char* path, const uint8_t* pixels, int32_t width, int32_t height)
{
    if (path == nullptr || pixels == nullptr || width <= 0 || height <= 0)
        return false;
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    // libpng reports its errors by jumping back here; nothing with a destructor lives in this frame.
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0)
    {
        png_init_io(png, file);
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int32_t y = 0; y < height; ++y)
            png_write_row(png, pixels + size_t(y) * size_t(width) * 4);
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    ok = std::fclose(file) == 0 && ok;
    if (!ok)
        std::remove(path);
    return ok;
}

bool ZorvaWriteScreenshotPNG(const char* path)
{
    if (!HasGfxDevice())
        return false;
    GfxDevice& device = GetGfxDevice();
    const RenderSurfaceBase* back = device.GetBackBufferColorSurface();
    if (back == nullptr || back->width <= 0 || back->height <= 0)
        return false;
    const int32_t width = back->width, height = back->height;
    const size_t rowBytes = size_t(width) * 4;
    std::vector<uint8_t> pixels(rowBytes * size_t(height));
    if (!device.CaptureScreenshot(RectInt{0, 0, width, height}, pixels.data()))
        return false;
    // GL reads the bottom row first; the file starts with the top one.
    std::vector<uint8_t> row(rowBytes);
    for (int32_t y = 0; y < height / 2; ++y)
    {
        uint8_t* top = pixels.data() + size_t(y) * rowBytes;
        uint8_t* bottom = pixels.data() + size_t(height - 1 - y) * rowBytes;
        std::memcpy(row.data(), top, rowBytes);
        std::memcpy(top, bottom, rowBytes);
        std::memcpy(bottom, row.data(), rowBytes);
    }
    return WritePNGFile(path, pixels.data(), width, height);
}
