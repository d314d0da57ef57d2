#pragma once
// The screen-capture module: a picture of the frame being presented, written as an 8-bit RGB PNG, also at a
// whole multiple of the screen size ("super size": the frame rendered factor x factor times with sub-pixel
// camera offsets and interleaved). The main thread reads the pixels back; one worker thread encodes and
// writes the file, one store at a time. A request is a path with a factor; the shell asks whether one is
// pending before it presents and has it captured from the presented surface.

#include "Runtime/Interfaces/ICaptureScreenshot.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

#include <cstdint>

class Image;

// Makes a request, replacing a pending one. A factor below 2 captures at the screen size.
void RequestScreenshotCapture(const char* path, int32_t superSize, int32_t stereoMode = 0);
// Waits until the worker thread has written the last capture; false when that store failed.
bool WaitForScreenshotStore();
// A request captured at once from what the screen shows now and stored before returning; false when the
// module is not running or the capture or the store failed.
bool CaptureScreenshotToFile(const char* path, int32_t superSize);

// The screen as a 32-bit RGBA image, bottom row first (factor x the screen size at factor 2 or more); null
// after "Failed to capture screen shot" conditions. The caller owns the image (label kMemImage).
Image* CaptureScreenImage(int32_t superSize, int32_t stereoMode);
// The image as an RGB PNG at the path; false after posting "Failed to store screen shot (%s)".
bool StoreScreenshot(Image& image, const char* path);

void InitializeScreenCaptureModule();
void CleanupScreenCaptureModule();
