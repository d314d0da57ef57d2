#include "Classes/ScreenshotPNG.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageConversion.h"

bool ZorvaWriteScreenshotPNG(const char* path)
{
    if (path == nullptr || !HasGfxDevice())
        return false;
    GfxDevice& device = GetGfxDevice();
    const RenderSurfaceBase* back = device.GetBackBufferColorSurface();
    if (back == nullptr || back->width <= 0 || back->height <= 0)
        return false;
    const int32_t width = back->width, height = back->height;
    // RGBA8 rows as GL reads them, bottom row first: the image layout the PNG writer expects.
    Image pixels(width, height, 4);
    if (!pixels.IsValid() || !device.CaptureScreenshot(RectInt{0, 0, width, height}, pixels.GetImageData()))
        return false;
    // The display's layer is opaque: the file shows what the screen shows, whatever alpha the frame wrote.
    uint8_t* data = pixels.GetImageData();
    for (size_t i = 3; i < size_t(width) * size_t(height) * 4; i += 4)
        data[i] = 255;
    return WriteImageToPNGFile(pixels, path);
}
