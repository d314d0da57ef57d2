/*
 * Decodes a small PNG with libpng into tightly packed RGBA rows, and reports failure by its return
 * value.
 */
#include "Tests/Support/PNGFile.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

bool ReadPNG(const std::string& path, uint32_t& width, uint32_t& height, std::vector<uint8_t>& pixels, int* colorType)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    // libpng reports its errors by jumping back here; the pixel vector is sized before the jump point.
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0)
    {
        png_init_io(png, file);
        png_read_info(png, info);
        width = png_get_image_width(png, info);
        height = png_get_image_height(png, info);
        const int type = png_get_color_type(png, info);
        if (colorType != nullptr)
            *colorType = type;
        // Palette, grey and 16-bit files are refused, with width and height already written; the
        // size limit keeps the vector at 64 MiB or less.
        if ((type == PNG_COLOR_TYPE_RGBA || type == PNG_COLOR_TYPE_RGB) && png_get_bit_depth(png, info) == 8 &&
            width <= 4096 && height <= 4096)
        {
            if (type == PNG_COLOR_TYPE_RGB)
                png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
            // Has to follow the alpha request, so that libpng delivers 4 bytes a pixel; row 2 of
            // an image 10 pixels wide then lands at byte 80.
            png_read_update_info(png, info);
            pixels.assign(size_t(width) * height * 4, 0);
            for (uint32_t y = 0; y < height; ++y)
                png_read_row(png, pixels.data() + size_t(y) * width * 4, nullptr);
            ok = true;
        }
    }
    // Reached after success, refusal and error jump alike; libpng accepts null here.
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return ok;
}
