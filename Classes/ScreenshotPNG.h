#pragma once
// A test tool of the host: the back buffer of the graphics device as a PNG file, rows top-down, RGBA with
// 8 bits a channel.

// Reads back the device's back buffer (CaptureScreenshot) and writes it; false without a device or when the
// read or the write fails.
bool ZorvaWriteScreenshotPNG(const char* path);
