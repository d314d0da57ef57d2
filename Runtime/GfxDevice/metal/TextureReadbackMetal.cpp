// Pixels read back from what the Metal device drew: the back buffer for screenshots and a rectangle of the
// active colour target into an image (each CPU read ends the pass, commits and waits for the GPU), and grabs of
// the active colour target into a render texture (one blit where the formats match).

#include "Runtime/GfxDevice/metal/TextureReadbackMetal.h"

#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GraphicsCapsMetal.h"
#include "Runtime/GfxDevice/metal/MetalFormats.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/MemorylessDepth.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Misc/PlatformShell.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Shared by the CPU readback and the grab, so both report the same text; tests match on it.
const char* const kWriteOnlyBackBuffer =
    "Metal: Cannot read pixels from write-only backbuffer. Uncheck 'Metal Write-Only Backbuffer' in PlayerSettings.";

// The resolved texture comes first because a multisampled one can't be read directly. The pointer
// is borrowed from the surface, and a null surface gives null.
MTLTexture* ReadableTexture(const RenderSurfaceMetal* surface)
{
    if (surface == nullptr)
        return nullptr;
    return surface->secondTexture != nullptr ? surface->secondTexture : surface->mainTexture;
}

// The next pass keeps what colour target 0 and the depth target hold.
void LoadActiveTargetsNextPass(MetalCommandContext& context)
{
    // Both the setup and the surface records are changed, so that drawing which resumes after the
    // interruption loads the old contents and doesn't clear them.
    RenderTargetSetup& setup = context.GetMutableSetup();
    setup.colorLoadAction[0] = kLoadActionLoad;
    setup.depthLoadAction = kLoadActionLoad;
    if (setup.color[0] != nullptr)
        setup.color[0]->loadAction = kLoadActionLoad;
    if (setup.depth != nullptr)
        setup.depth->loadAction = kLoadActionLoad;
}
} // namespace

// On success image points into buffer, so it stays valid only while the caller keeps buffer alive
// and unresized. Rows come out in texture order, top first, and flipping is left to the caller. A
// write-only texture also returns true, with a buffer of zeros.
bool ReadRenderSurfacePixels(RenderSurfaceBase* surface, int32_t x, int32_t y, int32_t width, int32_t height,
                             GfxDeviceMetalBase& device, std::vector<uint8_t>& buffer, ImageReference& image)
{
    MetalCommandContext& context = device.GetCommandContext();
    LoadActiveTargetsNextPass(context);
    RenderSurfaceMetal* metal = RenderSurfaceMetalOps::GetReal(surface);
    MTLTexture* texture = ReadableTexture(metal);
    // Ending the pass and waiting come before the checks, so even a call that is then refused
    // costs a full GPU wait. getBytes copies on the CPU and would miss drawing that had not
    // finished.
    context.EndCurrentRenderPass(true);
    context.CommitCommandBuffer(MetalCommandContext::kWaitCompleted);
    if (texture == nullptr || width <= 0 || height <= 0)
        return false;
    // Turns a row counted from the bottom into the texture's top row: height 100, y 0 and height 1
    // give 99. With an inverted projection y already counts as the texture does.
    if (!device.IsInvertProjectionMatrix())
        y = int32_t(texture->height()) - (y + height);
    // Runs on the converted row, so a rectangle that is too high shows up as a negative y: texture
    // height 8, y 7 and height 2 give -1.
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
    // Rows are packed without padding, and the same value serves as the stride for getBytes and
    // for the image.
    const uint32_t rowBytes = GetRowBytesFromWidthAndFormat(width, format);
    buffer.assign(size_t(rowBytes) * size_t(height), 0);
    image = ImageReference(width, height, int32_t(rowBytes), format, buffer.data());
    // The buffer is already sized and zeroed here, so the caller gets a valid black image of the
    // right size along with the message.
    if (texture->framebufferOnly())
    {
        ErrorString(kWriteOnlyBackBuffer);
        return true;
    }
    const MTLRegion region = MTLRegionMake3D(NSUInteger(x), NSUInteger(y), 0, NSUInteger(width), NSUInteger(height), 1);
    // For a cube the bound face selects the slice; the shorter getBytes overload reads slice 0.
    const int32_t face = context.GetSetup().cubemapFace;
    if (surface->dim == 4 && face >= 0)
        texture->getBytes(buffer.data(), rowBytes, buffer.size(), region, 0, NSUInteger(face));
    else
        texture->getBytes(buffer.data(), rowBytes, region, 0);
    return true;
}

// Adds the step from texture order to image order and writes into the caller's image. The
// destination is left alone when the read fails.
bool ReadRenderSurfaceIntoImage(ImageReference& destination, RenderSurfaceBase* surface, int32_t x, int32_t y,
                                int32_t width, int32_t height, GfxDeviceMetalBase& device)
{
    std::vector<uint8_t> buffer;
    // Refers to the local buffer and must not outlive this function, which is why the pixels are
    // blitted out before returning.
    ImageReference read;
    if (!ReadRenderSurfacePixels(surface, x, y, width, height, device, buffer, read))
        return false;
    // Texture rows run top first; the engine's images bottom first.
    read.FlipVertically();
    destination.BlitImage(read);
    return true;
}

// Writes 4 bytes a pixel in rows of width * 4, so pixels must have room for width * height * 4
// bytes. The result reflects the arguments alone; whether the read worked is not passed on.
bool GfxDeviceMetal::CaptureScreenshot(const RectInt& region, uint8_t* pixels)
{
    if (pixels == nullptr || region.width <= 0 || region.height <= 0)
        return false;
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    // Binds the display's surfaces first when the shell has them, since the read below goes
    // through the back buffer's colour record.
    if (ShellMetalMainDisplaySurfaces(color, depth))
        BindMetalBackBuffer(color, depth);
    ImageReference destination(region.width, region.height, region.width * 4, TextureFormat(4), pixels);
    ReadRenderSurfaceIntoImage(destination, RenderSurfaceMetalOps::GetBackBufferColorRecord(), region.x, region.y,
                               region.width, region.height, *this);
    return true;
}

// Both rectangles are checked before any GPU work, so a refused call neither waits nor writes.
// True means that they were accepted; trouble met later during the read shows only in the log.
bool GfxDeviceMetal::ReadbackImage(ImageReference& image, const RectInt& region, int32_t x, int32_t y)
{
    RenderSurfaceBase* target = m_Context.GetSetup().color[0];
    // Tests the region as given, in engine rows, against the surface's size. The sums are
    // inclusive, so a rectangle may end exactly at the edge.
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
    // A target with this flag bit is refused without a message, unlike the checks above.
    if ((target->flags & (1u << 13)) != 0)
        return false;
    LoadActiveTargetsNextPass(m_Context);
    // A window into the caller's image: it has the region's size but keeps the image's row stride,
    // so each row lands under the one before. For a 12-byte stride, 4-byte pixels and offset (1,
    // 1) it starts at byte 12 + 4 = 16.
    ImageReference destination(region.width, region.height, image.GetRowBytes(), image.GetFormat(),
                               image.GetImageData() + int64_t(y) * image.GetRowBytes() +
                                   ComputeTextureSize(x, 1, TextureFormatToGraphicsFormat(image.GetFormat(), false)));
    ReadRenderSurfaceIntoImage(destination, target, region.x, region.y, region.width, region.height, *this);
    return true;
}

// Copies the region to the destination's top left corner, keeping the texture's row order on both
// paths. Matching formats take one GPU blit; others go through the CPU, which stalls until the GPU
// is done.
void GfxDeviceMetalBase::GrabIntoRenderTexture(RenderSurfaceBase* destinationSurface, const RectInt& region)
{
    RenderTargetSetup& setup = m_Context.GetMutableSetup();
    RenderSurfaceMetal* source = RenderSurfaceMetalOps::GetReal(setup.color[0]);
    RenderSurfaceMetal* destination = RenderSurfaceMetalOps::GetReal(destinationSurface);
    MTLTexture* from = ReadableTexture(source);
    MTLTexture* to = destination != nullptr ? destination->mainTexture : nullptr;
    // Returns silently for a missing texture or a region that doesn't fit. The destination needs
    // only the region's size, because writing starts at its origin.
    if (from == nullptr || to == nullptr || region.width <= 0 || region.height <= 0 || region.x < 0 || region.y < 0 ||
        NSUInteger(region.x + region.width) > from->width() || NSUInteger(region.y + region.height) > from->height() ||
        NSUInteger(region.width) > to->width() || NSUInteger(region.height) > to->height())
        return;
    if (from->framebufferOnly())
    {
        ErrorString(kWriteOnlyBackBuffer);
        return;
    }
    // This check sits before any change to the setup, so a grab that gives up here leaves the load
    // and store actions as they were.
    const RenderSurfaceMetal* depth = RenderSurfaceMetalOps::GetReal(setup.depth);
    if (depth != nullptr && (depth->flags & kMetalSurfaceMemoryless) != 0)
    {
        // The depth would have to be stored; automatic mode gives memoryless back-buffer depth up from here on.
        if (IsMemorylessDepthMode1())
            WarningString("Metal: Cannot grab pixels into RenderTexture if current render target is framebuffer with "
                          "memoryless depth, because this would require depth store (In PlayerSettings change "
                          "Memoryless Depth to 'Unused' or 'Automatic')");
        *GetMemorylessDepthFlag() = 0;
        return;
    }
    LoadActiveTargetsNextPass(m_Context);
    // Has to happen while the pass is still open: deferred store actions are settled when its
    // encoder ends, which is the next step on either path. The setup and the depth surface are
    // changed together so that they agree.
    if (GetGraphicsCaps().metal.hasDeferredStoreActions && source->samples >= 2 && setup.depthStoreAction == 3)
    {
        setup.depthStoreAction = 0;
        if (setup.depth != nullptr)
            setup.depth->storeAction = 0;
    }
    if (from->pixelFormat() == to->pixelFormat())
    {
        // Metal allows one open encoder per command buffer, so the render pass must end before the
        // blit encoder opens.
        m_Context.EndCurrentRenderPass(true);
        if (MTLBlitCommandEncoder* blit = m_Context.OpenBlitEncoder())
        {
            // The region's top row in the texture: for height 4, y 1 and height 2 this is 4 - 1 -
            // 2 = 1. A region of full height starts at row 0.
            const NSUInteger top = from->height() - NSUInteger(region.y) - NSUInteger(region.height);
            blit->copyFromTexture(from, 0, 0, MTLOrigin{NSUInteger(region.x), top, 0},
                                  MTLSize{NSUInteger(region.width), NSUInteger(region.height), 1}, to, 0, 0,
                                  MTLOrigin{0, 0, 0});
            m_Context.EndBlitEncoder();
        }
    }
    else
    {
        // Through the CPU, converted into the destination's own format; a format the readback table reads at
        // another size is refused.
        const TextureFormat format = GetReadbackTextureFormat(to->pixelFormat());
        if (GetRowBytesFromWidthAndFormat(1, format) != GetMetalPixelFormatBytesPerPixel(to->pixelFormat()))
        {
            ErrorStringMsg("Metal: Cannot grab pixels into a render texture of pixel format %d",
                           int32_t(to->pixelFormat()));
            return;
        }
        std::vector<uint8_t> read;
        ImageReference image;
        // Also ends the pass and waits for the GPU, so the CPU write to the destination further
        // down comes after the work committed so far.
        if (!ReadRenderSurfacePixels(source, region.x, region.y, region.width, region.height, *this, read, image))
            return;
        const uint32_t rowBytes = GetRowBytesFromWidthAndFormat(region.width, format);
        std::vector<uint8_t> converted(size_t(rowBytes) * size_t(region.height));
        ImageReference target(region.width, region.height, int32_t(rowBytes), format, converted.data());
        // Converts from the source's readback format into the destination's. There is no vertical
        // flip here, unlike in ReadRenderSurfaceIntoImage, so the rows match what the blit path
        // produces.
        target.BlitImage(image);
        // Writes level 0 of slice 0 from tightly packed rows, straight from the CPU and not
        // through the command buffer.
        to->replaceRegion(MTLRegionMake2D(0, 0, NSUInteger(region.width), NSUInteger(region.height)), 0, 0,
                          converted.data(), rowBytes, converted.size());
    }
    m_Context.EndCurrentRenderPass(true);
    // The destination's next pass must load, or a pending clear would wipe the pixels just
    // grabbed.
    destination->loadAction = kLoadActionLoad;
}
