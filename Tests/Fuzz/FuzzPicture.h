#pragma once
// The sample splash picture (content/player/ZorvaSplash-cube.png, 128 x 128) as RGBA8 pixels, for targets whose
// seeds are pictures: textures, atlases, compressed blocks.

#include "Tests/Fuzz/FuzzCorpus.h"

#include <cstdint>
#include <cstring>
#include <png.h>
#include <string>
#include <vector>

namespace fuzzpicture
{
// Its top left corner of width x height, in RGBA8 rows; empty when the picture does not read or is smaller.
inline std::vector<uint8_t> SplashCorner(uint32_t width, uint32_t height)
{
    const std::string file = fuzzcorpus::SourceFile("content/player/ZorvaSplash-cube.png");
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
        return {};
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) || image.width < width ||
        image.height < height)
        return {};
    std::vector<uint8_t> corner(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(&corner[size_t(y) * width * 4], &pixels[size_t(y) * image.width * 4], size_t(width) * 4);
    return corner;
}
} // namespace fuzzpicture
