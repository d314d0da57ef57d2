// Pixels read back to the CPU from what the Metal device drew: the back buffer for screenshots and a rectangle
// of the active colour target into an image. Each read ends the pass, commits and waits for the GPU.

#include "Runtime/GfxDevice/metal/TextureReadbackMetal.h"

#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalFormats.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Misc/PlatformShell.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kWriteOnlyBackBuffer =
    "Metal: Cannot read pixels from write-only backbuffer. Uncheck 'Metal Write-Only Backbuffer' in PlayerSettings.";

MTLTexture* ReadableTexture(const RenderSurfaceMetal* surface)
{
    if (surface == nullptr)
        return nullptr;
    return surface->secondTexture != nullptr ? surface->secondTexture : surface->mainTexture;
}

// The next pass keeps what colour target 0 and the depth target hold.
void LoadActiveTargetsNextPass(MetalCommandContext& context)
{
    RenderTargetSetup& setup = context.GetMutableSetup();
    setup.colorLoadAction[0] = kLoadActionLoad;
    setup.depthLoadAction = kLoadActionLoad;
    if (setup.color[0] != nullptr)
        setup.color[0]->loadAction = kLoadActionLoad;
    if (setup.depth != nullptr)
        setup.depth->loadAction = kLoadActionLoad;
}
} // namespace

bool ReadRenderSurfacePixels(RenderSurfaceBase* surface, int32_t x, int32_t y, int32_t width, int32_t height,
                             GfxDeviceMetalBase& device, std::vector<uint8_t>& buffer, ImageReference& image)
{
    MetalCommandContext& context = device.GetCommandContext();
    LoadActiveTargetsNextPass(context);
    RenderSurfaceMetal* metal = RenderSurfaceMetalOps::GetReal(surface);
    MTLTexture* texture = ReadableTexture(metal);
    context.EndCurrentRenderPass(true);
    context.CommitCommandBuffer(MetalCommandContext::kWaitCompleted);
    if (texture == nullptr || width <= 0 || height <= 0)
        return false;
    if (!device.IsInvertProjectionMatrix())
        y = int32_t(texture->height()) - (y + height);
    if (x < 0 || y < 0 || NSUInteger(x + width) > texture->width() || NSUInteger(y + height) > texture->height())
    {
        ErrorString("Reading pixels out of bounds of the current active render texture");
        return false;
    }
    const TextureFormat format = GetReadbackTextureFormat(texture->pixelFormat());
    // A pixel format read as a table format of another size would over-fill or under-fill the rows.
    if (GetRowBytesFromWidthAndFormat(1, format) != GetMetalPixelFormatBytesPerPixel(texture->pixelFormat()))
    {
        ErrorStringMsg("Metal: Cannot read back pixels of pixel format %d", int32_t(texture->pixelFormat()));
        return false;
    }
    const uint32_t rowBytes = GetRowBytesFromWidthAndFormat(width, format);
    buffer.assign(size_t(rowBytes) * size_t(height), 0);
    image = ImageReference(width, height, int32_t(rowBytes), format, buffer.data());
    if (texture->framebufferOnly())
    {
        ErrorString(kWriteOnlyBackBuffer);
        return true;
    }
    const MTLRegion region = MTLRegionMake3D(NSUInteger(x), NSUInteger(y), 0, NSUInteger(width), NSUInteger(height), 1);
    const int32_t face = context.GetSetup().cubemapFace;
    if (surface->dim == 4 && face >= 0)
        texture->getBytes(buffer.data(), rowBytes, buffer.size(), region, 0, NSUInteger(face));
    else
        texture->getBytes(buffer.data(), rowBytes, region, 0);
    return true;
}

bool ReadRenderSurfaceIntoImage(ImageReference& destination, RenderSurfaceBase* surface, int32_t x, int32_t y,
                                int32_t width, int32_t height, GfxDeviceMetalBase& device)
{
    std::vector<uint8_t> buffer;
    ImageReference read;
    if (!ReadRenderSurfacePixels(surface, x, y, width, height, device, buffer, read))
        return false;
    // Texture rows run top first; the engine's images bottom first.
    read.FlipVertically();
    destination.BlitImage(read);
    return true;
}

bool GfxDeviceMetal::CaptureScreenshot(const RectInt& region, uint8_t* pixels)
{
    if (pixels == nullptr || region.width <= 0 || region.height <= 0)
        return false;
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    if (ShellMetalMainDisplaySurfaces(color, depth))
        BindMetalBackBuffer(color, depth);
    ImageReference destination(region.width, region.height, region.width * 4, TextureFormat(4), pixels);
    ReadRenderSurfaceIntoImage(destination, RenderSurfaceMetalOps::GetBackBufferColorRecord(), region.x, region.y,
                               region.width, region.height, *this);
    return true;
}

bool GfxDeviceMetal::ReadbackImage(ImageReference& image, const RectInt& region, int32_t x, int32_t y)
{
    RenderSurfaceBase* target = m_Context.GetSetup().color[0];
    if (target == nullptr || region.x < 0 || region.y < 0 || region.width <= 0 || region.height <= 0 ||
        region.y + region.height > int32_t(target->height) || region.x + region.width > int32_t(target->width))
    {
        ErrorString("Reading pixels out of bounds of the current active render texture");
        return false;
    }
    // The destination rectangle must lie inside the image: nothing is written otherwise.
    if (x < 0 || y < 0 || x + region.width > image.GetWidth() || y + region.height > image.GetHeight() ||
        image.GetImageData() == nullptr)
    {
        ErrorString("Metal: ReadbackImage destination rectangle lies outside the image");
        return false;
    }
    if ((target->flags & (1u << 13)) != 0)
        return false;
    LoadActiveTargetsNextPass(m_Context);
    ImageReference destination(region.width, region.height, image.GetRowBytes(), image.GetFormat(),
                               image.GetImageData() + int64_t(y) * image.GetRowBytes() +
                                   ComputeTextureSize(x, 1, TextureFormatToGraphicsFormat(image.GetFormat(), false)));
    ReadRenderSurfaceIntoImage(destination, target, region.x, region.y, region.width, region.height, *this);
    return true;
}
