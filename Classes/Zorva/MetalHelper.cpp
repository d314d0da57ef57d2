/*
 * Builds, uses and tears down the Metal textures of one display surface, keeping every object as a
 * counted reference in the surface struct. The drawable step comes first, because it picks the
 * colour format that the target step reads; the engine surfaces come last, because they wrap
 * whichever textures exist by then. A frame then runs from StartFrameRenderingMTL, which points
 * the system surface at a proxy, through acquiring and presenting the real drawable, to
 * EndFrameRenderingMTL, which lets go of it. A null texture slot is itself a setting: later steps
 * choose their path by which slots are filled.
 */
#include "Classes/Zorva/MetalHelper.h"

#include "Classes/RenderPluginDelegate.h"
#include "Classes/Zorva/CVTextureCache.h"
#include "Classes/Zorva/DisplayManager.h"
#include "Classes/Zorva/GlesHelper.h"
#include "Classes/ZorvaAppController.h"
#include "PlatformDependent/iPhonePlayer/DisplayList.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalBase.h"
#include "Runtime/Misc/Player.h"
#include "iOS/CFType.h"
#include "iOS/MetalLayer.h"

#include <atomic>
#include <mutex>

namespace
{
constexpr uint32_t kFormatBGRA8 = MTLPixelFormatBGRA8Unorm;          // 80
constexpr uint32_t kFormatBGRA8sRGB = MTLPixelFormatBGRA8Unorm_sRGB; // 81
constexpr uint32_t kFormatBGR10XR = MTLPixelFormatBGR10_XR;          // 554
constexpr uint32_t kFormatBGR10XRsRGB = MTLPixelFormatBGR10_XR_sRGB; // 555
// The textures are both drawn into and sampled afterwards, so both usages are asked for.
constexpr MTLTextureUsage kSurfaceUsage = MTLTextureUsage(MTLTextureUsageShaderRead | MTLTextureUsageRenderTarget);

// Stores an object the caller does not hand over: the slot gets a reference of its own. Retaining
// before releasing matters when the slot already holds the same object, which could otherwise be
// freed in between. Passing null empties the slot.
template <class T> void Replace(T*& slot, T* object)
{
    Retain(object);
    Release(slot);
    slot = object;
}

// Stores an object that already carries a reference for the caller, as Metal's "new" methods
// return it. Using Replace for those would leave one reference too many and the texture would
// never be freed.
template <class T> void Adopt(T*& slot, T* object)
{
    Release(slot);
    slot = object;
}

// Relaxed order is enough for this count, since no other data is published through it.
std::atomic<uint32_t> s_Presents{0};

// The proxy rebuild holds this while it resets the bookkeeping words and replaces the proxies.
std::mutex s_LayerLock;

// Each reset is a compare-and-swap with a full barrier.
void StoreWord(int32_t& word, int32_t value)
{
    std::atomic_ref<int32_t> atomic(word);
    int32_t expected = atomic.load();
    // A weak exchange may fail without cause or because the word changed; either way it reloads
    // `expected`, so the next turn tries against the current value.
    while (!atomic.compare_exchange_weak(expected, value, std::memory_order_seq_cst))
    {
    }
}

// The caller owns the result and must release it. Multisampling and storage mode are left at their
// defaults, and callers set them before creating a texture.
MTLTextureDescriptor* NewDescriptor(MTLPixelFormat format, uint32_t width, uint32_t height)
{
    MTLTextureDescriptor* descriptor = MTLTextureDescriptor::Allocate();
    descriptor->setTextureType(MTLTextureType2D);
    descriptor->setPixelFormat(format);
    descriptor->setWidth(width);
    descriptor->setHeight(height);
    descriptor->setMipmapLevelCount(1);
    descriptor->setUsage(kSurfaceUsage);
    return descriptor;
}

// The sample count the device takes: the asked one, or 4.
NSUInteger SupportedSamples(const ZorvaDisplaySurfaceMTL* surface)
{
    const NSUInteger samples = NSUInteger(surface->msaaSamples);
    // Asking for 8 on a device that takes only 4 gives 4. Colour and depth textures both get their
    // count here, because Metal wants the same count on all attachments of a pass.
    return surface->device != nullptr && surface->device->supportsTextureSampleCount(samples) ? samples : 4;
}

// Describes the rendering size. A sample setting of 0 or 1 both come out as 1, so a surface
// without multisampling never reports zero samples.
ZorvaRenderSurfaceDesc TargetDesc(const ZorvaDisplaySurfaceMTL* surface)
{
    return ZorvaRenderSurfaceDesc{surface->targetW, surface->targetH, 1,
                                  static_cast<uint32_t>(surface->msaaSamples > 1 ? surface->msaaSamples : 1), true};
}

// The drawable side is always single-sampled; multisampled images are resolved before they reach
// it.
ZorvaRenderSurfaceDesc SystemDesc(const ZorvaDisplaySurfaceMTL* surface)
{
    return ZorvaRenderSurfaceDesc{surface->systemW, surface->systemH, 1, 1, true};
}
} // namespace

void InitRenderingMTL()
{
    // The whole block is read, changed and written back so that the other capability flags keep
    // their values.
    GlesSurfaceCaps caps = GetGlesSurfaceCaps();
    caps.multisampling = true;
    SetGlesSurfaceCaps(caps);
}

void PatchHeapDescriptorClassMTL(ObjCClass* heapDescriptorClass)
{
    // Each property is tested by itself, so a class that has one of them gets just the other
    // setter. Sending a selector the class does not know would raise an exception.
    if (heapDescriptorClass == nullptr)
        return;
    // Empty setters of type "v24@0:8Q16" where the class lacks the properties.
    if (!heapDescriptorClass->hasProperty("storageMode"))
        heapDescriptorClass->addSelector("setStorageMode:");
    if (!heapDescriptorClass->hasProperty("size"))
        heapDescriptorClass->addSelector("setSize:");
}

uint32_t ChooseColorFormatMTL(const ZorvaDisplaySurfaceMTL* surface)
{
    // Wide colour needs both the surface's wish and the check. With wideColor and srgb set but the
    // check failing, the result is 81: the sRGB choice survives the fallback.
    if (surface->wideColor && ZorvaCanUseWideColor())
        return surface->srgb ? kFormatBGR10XRsRGB : kFormatBGR10XR;
    return surface->srgb ? kFormatBGRA8sRGB : kFormatBGRA8;
}

// Must run before BuildTargetBufferMTL, which reads the colorFormat stored here. A surface without
// a layer still gets its format and proxies.
void BuildDrawableBufferMTL(ZorvaDisplaySurfaceMTL* surface)
{
    const uint32_t format = ChooseColorFormatMTL(surface);
    if (CAMetalLayer* layer = surface->layer)
    {
        layer->setPresentsWithTransaction(false);
        layer->setDrawsAsynchronously(true);
        if (ZorvaGetPreserveFramebufferAlpha())
        {
            // A layer that is not opaque is blended with what lies behind it, so the alpha the
            // engine writes shows; the background is fully transparent for the same reason.
            layer->setOpaque(false);
            layer->setBackgroundColor(1.0f, 1.0f, 1.0f, 0.0f);
        }
        else
            layer->setOpaque(true);
        layer->setDevice(surface->device);
        layer->setPixelFormat(MTLPixelFormat(format));
        layer->setFramebufferOnly(surface->framebufferOnly != 0);
    }
    surface->colorFormat = format;
    // Proxies take the system size, not the target size, and the layer's format, because engine
    // surfaces use them in the drawable's place.
    MTLTextureDescriptor* descriptor = NewDescriptor(MTLPixelFormat(format), surface->systemW, surface->systemH);
    {
        std::lock_guard<std::mutex> lock(s_LayerLock);
        // The words are reset before the textures are swapped, so old bookkeeping is never paired
        // with new proxies.
        StoreWord(surface->proxySwapCount, 0);
        for (int32_t& state : surface->proxyState)
            StoreWord(state, -1);
        // The new texture is created before Adopt releases the old one, so both exist for a
        // moment. Without a device the slots end up null.
        for (MTLTexture*& proxy : surface->drawableProxyRT)
            Adopt(proxy, surface->device != nullptr ? surface->device->newTextureWithDescriptor(descriptor) : nullptr);
    }
    descriptor->release();
}

// The proxies stay in place here: the next BuildDrawableBufferMTL replaces them and
// ReleaseSurfaceObjectsMTL finally drops them.
void ReleaseDrawableBufferMTL(ZorvaDisplaySurfaceMTL*) {}

void ReleaseTargetBufferMTL(ZorvaDisplaySurfaceMTL* surface)
{
    Replace<MTLTexture>(surface->targetColorRT, nullptr);
    Replace<MTLTexture>(surface->targetAAColorRT, nullptr);
    // The cache texture before the buffer it shows, then the cache.
    for (void** reference : {&surface->cvTextureCacheTexture, &surface->cvPixelBuffer, &surface->cvTextureCache})
    {
        // Core Foundation's release does not accept null, hence the test; clearing the reference
        // afterwards keeps a second call from releasing it again.
        if (*reference != nullptr)
            ios::CFRelease(*reference);
        *reference = nullptr;
    }
}

void BuildTargetBufferMTL(ZorvaDisplaySurfaceMTL* surface)
{
    // Starting from empty slots lets a changed setting take effect: once multisampling is turned
    // off, targetAAColorRT has to be null, because BuildEngineSurfacesMTL chooses by it.
    ReleaseTargetBufferMTL(surface);
    MTLDevice* device = surface->device;
    if (device == nullptr)
        return;
    const MTLPixelFormat format = MTLPixelFormat(surface->colorFormat);
    // A 585x1266 target on a 1170x2532 system gets an off-screen texture. With equal sizes and no
    // texture cache the slot stays null, and without multisampling the engine then draws straight
    // into the system texture.
    if (surface->targetW != surface->systemW || surface->targetH != surface->systemH || surface->useCVTextureCache)
    {
        if (surface->useCVTextureCache)
            surface->cvTextureCache = CreateCVTextureCache();
        if (surface->cvTextureCache != nullptr)
        {
            surface->cvTextureCacheTexture = CreateReadableRTFromCVTextureCache(
                surface->cvTextureCache, surface->targetW, surface->targetH, &surface->cvPixelBuffer);
            // The surface takes its own reference to the Metal texture, separate from the one on
            // the cache texture; ReleaseTargetBufferMTL drops both.
            Replace(surface->targetColorRT,
                    static_cast<MTLTexture*>(GetMetalTextureFromCVTextureCache(surface->cvTextureCacheTexture)));
        }
        // Reached with an empty slot when no cache was wanted, none could be created or it yielded
        // no texture; a plain texture then takes its place.
        if (surface->targetColorRT == nullptr)
        {
            MTLTextureDescriptor* descriptor = NewDescriptor(format, surface->targetW, surface->targetH);
            Adopt(surface->targetColorRT, device->newTextureWithDescriptor(descriptor));
            descriptor->release();
        }
        if (surface->targetColorRT != nullptr)
            surface->targetColorRT->setLabel("targetColorRT");
    }
    if (surface->msaaSamples > 1)
    {
        MTLTextureDescriptor* descriptor = NewDescriptor(format, surface->targetW, surface->targetH);
        descriptor->setTextureType(MTLTextureType2DMultisample);
        descriptor->setSampleCount(SupportedSamples(surface));
        Adopt(surface->targetAAColorRT, device->newTextureWithDescriptor(descriptor));
        if (surface->targetAAColorRT != nullptr)
            surface->targetAAColorRT->setLabel("targetAAColorRT");
        // With equal sizes nothing was made above, yet the multisampled image needs somewhere to
        // resolve. This fills targetColorRT, so such a surface also goes through the copy in
        // PreparePresentMTL.
        if (surface->targetColorRT == nullptr)
        {
            // The single-sample texture the multisampled image resolves into: unlabelled.
            MTLTextureDescriptor* resolve = descriptor->copy();
            // Type and count change together, because Metal rejects a plain 2D texture with more
            // than one sample.
            resolve->setTextureType(MTLTextureType2D);
            resolve->setSampleCount(1);
            Adopt(surface->targetColorRT, device->newTextureWithDescriptor(resolve));
            resolve->release();
        }
        descriptor->release();
    }
}

void ReleaseDepthBufferMTL(ZorvaDisplaySurfaceMTL* surface)
{
    Replace<MTLTexture>(surface->depthRB, nullptr);
    Replace<MTLTexture>(surface->stencilRB, nullptr);
}

void BuildDepthBufferMTL(ZorvaDisplaySurfaceMTL* surface)
{
    ReleaseDepthBufferMTL(surface);
    // Both slots are empty by now, which makes BuildEngineSurfacesMTL create a depth surface
    // without a texture.
    if (surface->disableDepthAndStencil || surface->device == nullptr)
        return;
    MTLTextureDescriptor* descriptor =
        NewDescriptor(MTLPixelFormatDepth32Float_Stencil8, surface->targetW, surface->targetH);
    // Memoryless contents live in tile memory only during a render pass, so this depth image
    // cannot be loaded, stored or sampled later.
    if (surface->memorylessDepth)
        descriptor->setStorageMode(MTLStorageModeMemoryless);
    if (surface->msaaSamples > 1)
    {
        descriptor->setTextureType(MTLTextureType2DMultisample);
        descriptor->setSampleCount(SupportedSamples(surface));
    }
    Adopt(surface->depthRB, surface->device->newTextureWithDescriptor(descriptor));
    // The combined format lets one texture serve as both depth and stencil. The second slot holds
    // its own reference, so each can be released without regard to the other.
    Replace(surface->stencilRB, surface->depthRB);
    descriptor->release();
}

// Run after the drawable, target and depth steps, as it only wraps what they left in the slots.
void BuildEngineSurfacesMTL(ZorvaDisplaySurfaceMTL* surface)
{
    // The three proxies are used in turn: frame index 7 picks slot 1.
    Replace(surface->systemColorRB, surface->drawableProxyRT[surface->frameIndex % 3]);
    const ZorvaRenderSurfaceDesc target = TargetDesc(surface);
    const ZorvaRenderSurfaceDesc system = SystemDesc(surface);
    // In order of preference: multisampled with a resolve texture, off-screen, or directly the
    // system texture. The surface itself is passed as last argument just where the image lands in
    // the system texture, and null where it stays in a target texture.
    if (surface->targetAAColorRT != nullptr)
        ZorvaCreateMetalColorSurface(&surface->engineColorBuffer, surface->targetAAColorRT, surface->targetColorRT,
                                     target, nullptr);
    else if (surface->targetColorRT != nullptr)
        ZorvaCreateMetalColorSurface(&surface->engineColorBuffer, surface->targetColorRT, nullptr, target, nullptr);
    else
        ZorvaCreateMetalColorSurface(&surface->engineColorBuffer, surface->systemColorRB, nullptr, target, surface);
    if (surface->depthRB != nullptr)
        ZorvaCreateMetalDepthSurface(&surface->engineDepthBuffer, surface->depthRB, surface->stencilRB, target);
    else
        ZorvaRecreateRenderSurface(&surface->engineDepthBuffer, false, target);
    ZorvaCreateMetalColorSurface(&surface->systemColorBuffer, surface->systemColorRB, nullptr, system, surface);
    ZorvaRecreateRenderSurface(&surface->systemDepthBuffer, false, system);
}

void ReleaseEngineSurfacesMTL(ZorvaDisplaySurfaceMTL* surface)
{
    for (RenderSurfaceBase** part : {&surface->engineColorBuffer, &surface->systemColorBuffer,
                                     &surface->engineDepthBuffer, &surface->systemDepthBuffer})
    {
        // Clearing the pointers matters beyond cleanup: StartFrameRenderingMTL takes a null
        // engineColorBuffer to mean that nothing is built.
        ZorvaDestroyRenderSurface(*part);
        *part = nullptr;
    }
}

void StartFrameRenderingMTL(ZorvaDisplaySurfaceMTL* surface)
{
    // A drawable left from an earlier frame would otherwise be handed out again by
    // AcquireDrawableMTL.
    Replace<CAMetalDrawable>(surface->drawable, nullptr);
    // A surface whose parts are not built yet has no engine surfaces to update.
    if (surface->engineColorBuffer == nullptr)
        return;
    Replace(surface->systemColorRB, surface->drawableProxyRT[surface->frameIndex % 3]);
    const ZorvaRenderSurfaceDesc system = SystemDesc(surface);
    ZorvaCreateMetalColorSurface(&surface->systemColorBuffer, surface->systemColorRB, nullptr, system, surface);
    // The engine surface wraps textures that stay the same from frame to frame, so only the system
    // surface had to follow the proxy.
    if (surface->targetColorRT != nullptr)
        return;
    const ZorvaRenderSurfaceDesc target = TargetDesc(surface);
    if (surface->targetAAColorRT != nullptr)
        ZorvaCreateMetalColorSurface(&surface->engineColorBuffer, surface->targetAAColorRT, surface->systemColorRB,
                                     target, surface);
    else
        ZorvaCreateMetalColorSurface(&surface->engineColorBuffer, surface->systemColorRB, nullptr, target, surface);
}

MTLTexture* AcquireDrawableMTL(ZorvaDisplaySurfaceMTL* surface)
{
    if (surface == nullptr)
        return nullptr;
    // nextDrawable can block while all drawables are in use and may return null. Asking only when
    // none is held makes repeated calls within a frame return the same texture.
    if (surface->drawable == nullptr && surface->layer != nullptr)
        Replace(surface->drawable, surface->layer->nextDrawable());
    if (surface->drawable == nullptr)
        return nullptr;
    // From here systemColorRB is the real back buffer instead of a proxy. The returned pointer
    // carries no reference for the caller; the slot holds it until the frame ends.
    Replace(surface->systemColorRB, surface->drawable->texture());
    return surface->systemColorRB;
}

void PreparePresentMTL(ZorvaDisplaySurfaceMTL* surface)
{
    // Without an off-screen target the image is already in the system texture. The delegate is
    // called after the copy, and also when there was none to make.
    if (surface->targetColorRT != nullptr)
        ZorvaBlitLowerResTexture(surface->engineColorBuffer, surface->systemColorBuffer, surface->systemDepthBuffer);
    RenderPluginDelegate* delegate = ZorvaGetRenderDelegate();
    if (delegate != nullptr && (delegate->RenderRespondsTo() & RenderPluginDelegate::kOnFrameResolved) != 0)
        delegate->OnFrameResolved();
}

void PresentMTL(ZorvaDisplaySurfaceMTL* surface)
{
    // If nobody acquired a drawable this frame, nothing is scheduled and the count stays as it is.
    if (surface->drawable == nullptr)
        return;
    const int32_t target = GetTargetFrameRate();
    // A target of 60 holds each image for at least 1/60 s, about 16.7 ms; zero or a negative
    // target falls back to 30, about 33.3 ms.
    const double rate = target > 0 ? double(target) : 30.0;
    MTLCommandBuffer* commandBuffer = ZorvaCurrentMTLCommandBuffer();
    if (commandBuffer == nullptr)
        return;
    if (commandBuffer->respondsToSelector("presentDrawable:afterMinimumDuration:"))
        commandBuffer->presentDrawable(surface->drawable, 1.0 / rate);
    else
        commandBuffer->presentDrawable(surface->drawable);
    s_Presents.fetch_add(1, std::memory_order_relaxed);
}

uint32_t GetMetalPresentCount()
{
    return s_Presents.load(std::memory_order_relaxed);
}

void SchedulePresentMTL(ZorvaDisplaySurfaceMTL* surface)
{
    if (surface->drawable == nullptr || surface->drawableCommandQueue == nullptr)
        return;
    // The command buffer is only prepared here and kept in presentCB; nothing reaches the screen
    // until EndFrameRenderingMTL commits it.
    Replace(surface->presentCB, surface->drawableCommandQueue->commandBuffer());
    surface->presentCB->presentDrawable(surface->drawable);
}

void EndFrameRenderingMTL(ZorvaDisplaySurfaceMTL* surface)
{
    NSAutoreleasePool pool;
    // Filled only by SchedulePresentMTL. Metal keeps a committed buffer alive until it completes,
    // so the slot can be emptied at once.
    if (surface->presentCB != nullptr)
    {
        surface->presentCB->enqueue();
        surface->presentCB->commit();
        Replace<MTLCommandBuffer>(surface->presentCB, nullptr);
    }
    Replace<MTLTexture>(surface->systemColorRB, nullptr);
    // A layer has few drawables; keeping this one would make a later nextDrawable wait.
    Replace<CAMetalDrawable>(surface->drawable, nullptr);
}

namespace
{
// A command buffer committed behind all the work of a queue completes after it, its handlers included.
void FinishQueueWork(MTLCommandQueue* queue)
{
    if (queue == nullptr)
        return;
    // commandBuffer() returns an autoreleased object, which this pool frees on return. The commit
    // must precede the wait, and the calling thread blocks until the queue has run dry.
    NSAutoreleasePool pool;
    MTLCommandBuffer* last = queue->commandBuffer();
    last->commit();
    last->waitUntilCompleted();
}
} // namespace

void ReleaseSurfaceObjectsMTL(ZorvaDisplaySurfaceMTL* surface)
{
    // What the engine committed on the display's queues runs to its end before they go: the engine frees the
    // memory that work still touches once the displays are released.
    FinishQueueWork(surface->commandQueue);
    FinishQueueWork(surface->drawableCommandQueue);
    // Wrappers go before the textures they wrap, and the textures before the queues and the
    // device.
    ReleaseEngineSurfacesMTL(surface);
    ReleaseTargetBufferMTL(surface);
    ReleaseDepthBufferMTL(surface);
    for (MTLTexture*& proxy : surface->drawableProxyRT)
        Replace<MTLTexture>(proxy, nullptr);
    Replace<MTLTexture>(surface->systemColorRB, nullptr);
    Replace<CAMetalDrawable>(surface->drawable, nullptr);
    Replace<MTLCommandBuffer>(surface->presentCB, nullptr);
    Replace<MTLCommandQueue>(surface->commandQueue, nullptr);
    Replace<MTLCommandQueue>(surface->drawableCommandQueue, nullptr);
    Replace<MTLDevice>(surface->device, nullptr);
    // The view keeps its layer; the layer lets go of the device the surface gave it.
    if (surface->layer != nullptr)
        surface->layer->setDevice(nullptr);
    // Emptied last, since the layer was still needed to clear its device.
    Replace<CAMetalLayer>(surface->layer, nullptr);
}
