// The Metal half of the shell's engine-side glue: the engine records of the display surfaces (made on the Metal
// device, wrapping the shell's textures) and the back buffer they feed.

#include "PlatformDependent/iPhonePlayer/DisplayList.h"

#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureIDs.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalBase.h"
#include "Runtime/Graphics/LowerResBlitTexture.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <cstring>

namespace
{
MetalSurfaceDesc Describe(const ZorvaRenderSurfaceDesc& desc)
{
    // The values go in by position, so their order has to match MetalSurfaceDesc.
    return MetalSurfaceDesc{desc.width, desc.height, desc.depth, desc.samples, desc.backBuffer};
}

// The device's thread may be another one (the threaded mode): it lends the device for the call.
class DeviceOwnership
{
public:
    // The need to borrow is decided once and kept. Asking again in the destructor could give
    // another answer, because the acquire has by then changed who owns the device, and the release
    // would be skipped.
    DeviceOwnership() : m_Borrowed(HasGfxDevice() && !IsGfxDeviceOwnerThread())
    {
        if (m_Borrowed)
            GetGfxDevice().AcquireThreadOwnership();
    }
    ~DeviceOwnership()
    {
        if (m_Borrowed)
            GetGfxDevice().ReleaseThreadOwnership();
    }
    // A copy would carry m_Borrowed along and release the same ownership twice.
    DeviceOwnership(const DeviceOwnership&) = delete;
    DeviceOwnership& operator=(const DeviceOwnership&) = delete;

private:
    bool m_Borrowed;
};

uint32_t ExternalFlags(const MTLTexture* texture)
{
    if (texture != nullptr && texture->storageMode() == MTLStorageModeMemoryless &&
        GetGraphicsCaps().hasMemorylessRenderTargets)
        return kMetalSurfaceMemoryless;
    return 0;
}
} // namespace

// Makes the record on the first call and hands the existing one back to InitExternal on later
// calls, with its textureID, so a surface that is rebuilt keeps its ID; a first call passes 0. A
// null texture is accepted and gives the format MTLPixelFormatInvalid.
void ZorvaCreateMetalRenderSurface(RenderSurfaceBase** surface, bool isColor, MTLTexture* texture,
                                   const ZorvaRenderSurfaceDesc& desc)
{
    const MTLPixelFormat format = texture != nullptr ? texture->pixelFormat() : MTLPixelFormatInvalid;
    RenderSurfaceBase* record =
        RenderSurfaceMetalOps::InitExternal(*surface, isColor, 2, (*surface) != nullptr ? (*surface)->textureID : 0,
                                            format, ExternalFlags(texture), Describe(desc));
    // On failure the caller's pointer stays as it was, so after a failed first call it is still
    // null, which is what the colour and depth functions test for.
    if (record == nullptr)
        return;
    *surface = record;
    RenderSurfaceMetal* metal = static_cast<RenderSurfaceMetal*>(record);
    RenderSurfaceMetalOps::SetTexture(metal->mainTexture, texture);
    RenderSurfaceMetalOps::RegisterExternalTexture(record, texture);
}

// Builds the common part first, then adds what only a colour surface has. A null resolveTexture
// leaves secondTexture empty, and ZorvaBlitLowerResTextureMetal then falls back to mainTexture.
void ZorvaCreateMetalColorSurface(RenderSurfaceBase** surface, MTLTexture* texture, MTLTexture* resolveTexture,
                                  const ZorvaRenderSurfaceDesc& desc, void* displaySurfaceLink)
{
    ZorvaCreateMetalRenderSurface(surface, true, texture, desc);
    if (*surface == nullptr)
        return;
    RenderSurfaceMetal* metal = static_cast<RenderSurfaceMetal*>(*surface);
    RenderSurfaceMetalOps::SetTexture(metal->secondTexture, resolveTexture);
    // The device files the resolve texture under the surface's texture ID, so a surface with ID 0
    // has nothing to file it under.
    if (resolveTexture != nullptr && metal->textureID != 0)
        if (GfxDeviceMetalBase* device = GetCurrentMetalDevice())
            device->GetTextures().SetResolvedTexture(metal->textureID, resolveTexture);
    metal->displaySurface = displaySurfaceLink;
}

void ZorvaCreateMetalDepthSurface(RenderSurfaceBase** surface, MTLTexture* depthTexture, MTLTexture* stencilTexture,
                                  const ZorvaRenderSurfaceDesc& desc)
{
    ZorvaCreateMetalRenderSurface(surface, false, depthTexture, desc);
    if (*surface == nullptr)
        return;
    // The cast relies on isColor having been false in the call above, which makes the record a
    // depth one.
    RenderSurfaceMetalDepth* depth = static_cast<RenderSurfaceMetalDepth*>(*surface);
    RenderSurfaceMetalOps::SetTexture(depth->stencilTexture, stencilTexture);
    depth->depthFormat = stencilTexture != nullptr ? 2 : 1;
}

void ZorvaRecreateMetalRenderSurface(RenderSurfaceBase** surface, bool isColor, const ZorvaRenderSurfaceDesc& desc)
{
    // The old ID has to be deleted before the record is set up again: InitExternal gets 0 as the
    // new ID, so a surface that had ID 7, say, would afterwards hold no trace of it to delete it
    // by.
    if (*surface != nullptr && (*surface)->textureID != 0)
        if (GfxDeviceMetalBase* device = GetCurrentMetalDevice())
            device->DeleteTexture((*surface)->textureID);
    // A dummy: the description's size and no textures.
    if (RenderSurfaceBase* record = RenderSurfaceMetalOps::InitExternal(*surface, isColor, 2, 0, MTLPixelFormatInvalid,
                                                                        kMetalSurfaceNoTexture, Describe(desc)))
        *surface = record;
}

void ZorvaDestroyMetalRenderSurface(RenderSurfaceBase* surface)
{
    GfxDeviceMetalBase* device = GetCurrentMetalDevice();
    if (surface == nullptr || device == nullptr)
        return;
    // The platform part goes first, while the record it works on still exists; the second call
    // gives the record back to the device.
    device->DestroyRenderSurfacePlatform(surface);
    device->DeallocRenderSurface(surface);
}

// color must not be null, since its size is read at the end whether or not there is a device;
// ZorvaSetBackBufferSurfaces checks it before coming here.
void ZorvaSetMetalBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    GfxDeviceMetalBase* device = GetCurrentMetalDevice();
    if (device != nullptr)
    {
        DeviceOwnership owned;
        // The device's own back-buffer records stand for these from now on, and they are the render target.
        device->BindMetalBackBuffer(color, depth);
    }
    SetScreenSize(color->width, color->height);
}

void ZorvaBlitLowerResTextureMetal(RenderSurfaceBase* source, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    GfxDeviceMetal* device = dynamic_cast<GfxDeviceMetal*>(GetCurrentMetalDevice());
    RenderSurfaceMetal* from = RenderSurfaceMetalOps::GetReal(source);
    RenderSurfaceMetal* to = RenderSurfaceMetalOps::GetReal(color);
    if (device == nullptr || from == nullptr || to == nullptr)
        return;
    // Held until the function returns, so the early return below gives the device back as well.
    DeviceOwnership owned;
    // The frame's own texture (its resolve texture when it has one) stands for the engine's hidden texture.
    MTLTexture* frame = from->secondTexture != nullptr ? from->secondTexture : from->mainTexture;
    if (frame == nullptr)
        return;
    // Made at the first blit without a screen manager and reused from then on, so repeated blits
    // do not use up new IDs.
    static TextureID s_WithoutScreen = 0;
    TextureID id = s_WithoutScreen;
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        LowerResBlitTexture* texture = screen->GetLowerResBlitTexture();
        texture->SetSize(from->width, from->height, true);
        id = texture->GetTextureID();
    }
    else if (id == 0)
        id = s_WithoutScreen = CreateTextureID();
    // Registered again at each blit, because the ID stays the same while the frame's texture may
    // be a different one.
    device->RegisterNativeTexture(id, frame);
    RenderTargetSetup setup;
    std::memset(static_cast<void*>(&setup), 0, sizeof(setup));
    setup.color[0] = color;
    setup.depth = depth;
    setup.colorCount = 1;
    setup.cubemapFace = -1;
    setup.colorLoadAction[0] = setup.colorStoreAction[0] = 2;
    setup.depthLoadAction = setup.depthStoreAction = 2;
    device->SetRenderTargets(setup);
    // The display's drawable when it is still pending, else the colour surface's texture.
    RenderSurfaceMetalOps::AcquireDisplayDrawable(to);
    // Read only after the acquire, which may have put the drawable's texture into the record.
    MTLTexture* target = to->secondTexture != nullptr ? to->secondTexture : to->mainTexture;
    device->BlitTextureToTarget(id, 0, 0, target, 0, 0, false);
}
