// The OpenGL ES half of the shell's engine-side glue: the engine records of the display surfaces, the
// back buffer they feed, the lower-resolution blit and the forwarders into the back end's state caches.

#include "PlatformDependent/iPhonePlayer/DisplayList.h"

#include "Classes/RenderingAPISelection.h"
#include "Modules/ScreenCapture/CaptureScreenshot.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureIDs.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/ExtensionsGLES.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/LowerResBlitTexture.h"
#include "Runtime/Utilities/LogAssert.h"
#include "iOS/EAGLContext.h"

#include <cstring>

namespace
{
// A display surface as the engine sees it: the back end's record, then the GL objects the shell made.
struct ShellSurfaceGLES : RenderSurfaceGLES
{
    uint32_t glName;
    bool isTexture;
    uint32_t framebuffer;
};

GfxDeviceGLES* GetGLESDevice()
{
    // The real device: a threaded client in front of it does not own the GL state.
    GfxDevice* device = GetUncheckedRealGfxDevice();
    if (device == nullptr)
        return nullptr;
    const GfxDeviceRenderer renderer = device->GetRenderer();
    if (renderer != kGfxRendererOpenGLES20 && renderer != kGfxRendererOpenGLES3x && renderer != kGfxRendererOpenGLCore)
        return nullptr;
    return static_cast<GfxDeviceGLES*>(device);
}

void Describe(ShellSurfaceGLES& surface, bool isColor, const ZorvaRenderSurfaceDesc& desc)
{
    surface.width = surface.scaledWidth = static_cast<uint16_t>(desc.width);
    surface.height = surface.scaledHeight = static_cast<uint16_t>(desc.height);
    surface.depth = static_cast<uint16_t>(desc.depth);
    surface.samples = static_cast<uint8_t>(desc.samples);
    surface.mipCount = 1;
    surface.dim = 2;
    surface.colorSurface = isColor ? 1 : 0;
    surface.backBuffer = desc.backBuffer ? 1 : 0;
}

// The back end's headers come without GL prototypes: the few direct calls here are looked up by name.
template <class F> F Proc(const char* name)
{
    return reinterpret_cast<F>(GetGLProcAddress(name));
}

ShellSurfaceGLES* Shell(RenderSurfaceBase* surface)
{
    return static_cast<ShellSurfaceGLES*>(surface);
}

// The lower-resolution frame's texture ID while no screen manager keeps its texture (a shell without the
// engine): made once.
TextureID s_LowerResTexture = 0;
} // namespace

void ZorvaCreateGLESRenderSurface(RenderSurfaceBase** surface, bool isColor, uint32_t format, uint32_t glName,
                                  bool isTexture, const ZorvaRenderSurfaceDesc& desc)
{
    if (*surface == nullptr)
    {
        ShellSurfaceGLES* made = new ShellSurfaceGLES();
        std::memset(static_cast<void*>(made), 0, sizeof(*made));
        *surface = made;
    }
    ShellSurfaceGLES& record = *Shell(*surface);
    Describe(record, isColor, desc);
    record.format = format;
    record.glName = glName;
    record.isTexture = isTexture;
    record.renderbuffer = isTexture ? 0 : glName;
    record.flags &= ~kSurfaceNoStorage;
}

void ZorvaRecreateRenderSurface(RenderSurfaceBase** surface, bool isColor, const ZorvaRenderSurfaceDesc& desc)
{
    if (ZorvaSelectedRenderingAPI() == kRenderingAPIMetal)
        return ZorvaRecreateMetalRenderSurface(surface, isColor, desc);
    if (*surface == nullptr)
    {
        // A host that brought its own context chose no interface: its context stands for the choice.
        if (ZorvaSelectedRenderingAPI() == kRenderingAPINone && ZorvaGetEAGLContext() == nullptr)
            return;
        ShellSurfaceGLES* made = new ShellSurfaceGLES();
        std::memset(static_cast<void*>(made), 0, sizeof(*made));
        *surface = made;
    }
    ShellSurfaceGLES& record = *Shell(*surface);
    Describe(record, isColor, desc);
    record.glName = record.renderbuffer = 0;
    // A dummy holds no storage of its own.
    record.flags |= kSurfaceNoStorage;
}

void ZorvaDestroyRenderSurface(RenderSurfaceBase* surface)
{
    if (ZorvaSelectedRenderingAPI() == kRenderingAPIMetal)
        return ZorvaDestroyMetalRenderSurface(surface);
    delete Shell(surface);
}

void ZorvaBindGLESTargets(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer)
{
    for (RenderSurfaceBase* surface : {color, depth})
        if (surface != nullptr)
            Shell(surface)->framebuffer = framebuffer;
}

uint32_t ZorvaGetGLESSurfaceFramebuffer(const RenderSurfaceBase* surface)
{
    return surface != nullptr ? static_cast<const ShellSurfaceGLES*>(surface)->framebuffer : 0;
}

uint32_t ZorvaGetGLESSurfaceName(const RenderSurfaceBase* surface)
{
    return surface != nullptr ? static_cast<const ShellSurfaceGLES*>(surface)->glName : 0;
}

void ZorvaSetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (color == nullptr)
        return;
    if (ZorvaSelectedRenderingAPI() == kRenderingAPIMetal)
        return ZorvaSetMetalBackBufferSurfaces(color, depth);
    // The device's context record reads the main display's engine framebuffer and size again.
    if (GfxDeviceGLES* device = CurrentApiGLES != nullptr ? GetGLESDevice() : nullptr)
        device->RestoreDeviceState(ios::EAGLContext::currentContext());
    SetScreenSize(color->width, color->height);
}

void ZorvaBlitLowerResTexture(RenderSurfaceBase* source, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (ZorvaSelectedRenderingAPI() == kRenderingAPIMetal)
        return ZorvaBlitLowerResTextureMetal(source, color, depth);
    GfxDeviceGLES* device = GetGLESDevice();
    if (device == nullptr || source == nullptr || color == nullptr)
        return;
    const ShellSurfaceGLES* from = Shell(source);
    TextureID id = s_LowerResTexture;
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        // The engine's hidden texture stands for the frame, with the frame's size.
        LowerResBlitTexture* texture = screen->GetLowerResBlitTexture();
        texture->SetSize(from->width, from->height, false);
        id = texture->GetTextureID();
    }
    else if (id == 0)
        id = s_LowerResTexture = CreateTextureID();
    device->BlitShellTexture(id, from->glName, from->width, from->height, Shell(color)->framebuffer, color->width,
                             color->height);
}

void ZorvaDetachDisplaySurfacesFromCameras(RenderSurfaceBase*, RenderSurfaceBase*)
{
    // No camera can target a display's surfaces yet; the work in flight still finishes first.
    ZorvaFinishRendering();
}

bool ZorvaHasGLESExtension(const char* name)
{
    const char* extensions = reinterpret_cast<const char*>(Proc<PFNGLGETSTRINGPROC>("glGetString")(GL_EXTENSIONS));
    const size_t length = name != nullptr ? std::strlen(name) : 0;
    if (extensions == nullptr || length == 0)
        return false;
    for (const char* found = std::strstr(extensions, name); found != nullptr; found = std::strstr(found + 1, name))
        if ((found == extensions || found[-1] == ' ') && (found[length] == ' ' || found[length] == 0))
            return true;
    return false;
}

void ZorvaFinishRendering()
{
    if (ios::EAGLContext::currentContext() != nullptr)
        Proc<PFNGLFINISHPROC>("glFinish")();
}

void ZorvaBindGLESFramebuffer(int32_t kind, uint32_t framebuffer)
{
    // The back end caches its context's bindings: through it while that context is current, else direct.
    const NativeContextGLES current = GetCurrentNativeContext();
    if (CurrentApiGLES != nullptr && GetGLESDevice() != nullptr && current != kNoNativeContext &&
        CurrentApiGLES->GetCurrentContext() == current)
    {
        CurrentApiGLES->BindFramebuffer(kind, FramebufferHandle{framebuffer, current});
        return;
    }
    Proc<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer")(kind == 1 ? GL_READ_FRAMEBUFFER : GL_FRAMEBUFFER, framebuffer);
}

void ZorvaDiscardBackBufferDrawing(bool discard)
{
    if (GfxDeviceGLES* device = CurrentApiGLES != nullptr ? GetGLESDevice() : nullptr)
        device->SetBackBufferDrawingDiscarded(discard);
}

bool ZorvaIsBackBufferDrawingDiscarded()
{
    GfxDeviceGLES* device = CurrentApiGLES != nullptr ? GetGLESDevice() : nullptr;
    return device != nullptr && device->IsBackBufferDrawingDiscarded();
}

bool ZorvaTakeDiscardedBackBufferRead()
{
    GfxDeviceGLES* device = CurrentApiGLES != nullptr ? GetGLESDevice() : nullptr;
    return device != nullptr && device->TakeDiscardedBackBufferRead();
}

void ZorvaSetGLESContextRecord(ios::EAGLContext* context)
{
    // A device on its way out (its call layer unpublished) keeps no records any more.
    if (context == nullptr || CurrentApiGLES == nullptr)
        return;
    if (GfxDeviceGLES* device = GetGLESDevice())
        device->RestoreDeviceState(context);
}

void ZorvaForgetGLESTexture(uint32_t texture)
{
    if (CurrentApiGLES != nullptr && GetGLESDevice() != nullptr)
        CurrentApiGLES->UnbindTexture(texture);
}

bool ZorvaIsScreenshotCapturePending()
{
    ICaptureScreenshot* capture = GetICaptureScreenshot();
    return capture != nullptr && capture->IsCapturePending();
}

bool ZorvaCaptureScreenshotNow()
{
    ICaptureScreenshot* capture = GetICaptureScreenshot();
    if (capture == nullptr || !capture->IsCapturePending())
        return false;
    capture->CaptureIfPending();
    return true;
}
