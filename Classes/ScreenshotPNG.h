#pragma once
// A test tool of the host: the back buffer of the graphics device as a PNG file, rows top-down, RGBA with
// 8 bits a channel.

#include <cstdint>
#include <vector>

// Writes width x height pixels of 4 bytes, the first row being the top one; false when the file cannot be
// written.
bool WritePNGFile(const char* path, const uint8_t* pixels, int32_t width, int32_t height);
// Reads back the device's back buffer (CaptureScreenshot) and writes it; false without a device or when the
// read or the write fails.
bool ZorvaWriteScreenshotPNG(const char* path);
