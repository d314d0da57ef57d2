#pragma once
// PNG files written by the engine, read back in tests.

#include <cstdint>
#include <string>
#include <vector>

// The pixels of an 8-bit RGB or RGBA PNG file as RGBA (opaque for RGB), rows top-down as the file holds them;
// false when it is no such PNG. colorType receives the file's libpng colour type (2 RGB, 6 RGBA).
bool ReadPNG(const std::string& path, uint32_t& width, uint32_t& height, std::vector<uint8_t>& pixels,
             int* colorType = nullptr);
