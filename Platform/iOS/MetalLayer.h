#pragma once
// Stand-in for QuartzCore's Metal layer over our Metal layer: the layer keeps its device, pixel format,
// framebuffer-only flag and drawable size, and hands out drawables whose textures are of that size and format.
// A drawable is held from nextDrawable until its last reference goes (a command buffer that presents it holds
// one until it completes). While three are held, nextDrawable waits for one to come back, a second at most as
// the system's layer does, and answers nil when none does. The layer's class is found by name in the QuartzCore
// framework bundle (Platform/iOS/Bundle). A presented drawable holds what its command buffer ran into it; when the
// layer backs a view whose frames the host window shows, the main thread copies it there.

#include "Metal/MTLCommandBuffer.h"
#include "Metal/MTLResource.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace ios
{
class FrameworkClass;
struct Layer;
}

constexpr char kQuartzCoreFrameworkPath[] = "/System/Library/Frameworks/QuartzCore.framework";

struct CGSize
{
    double width = 0.0, height = 0.0;
};

class CAMetalLayer;

// The drawables a layer has handed out and not yet got back.
struct CAMetalDrawablePool
{
    std::mutex mutex;
    std::condition_variable returned;
    int held = 0;
};

class CAMetalDrawable final : public MTLDrawable
{
public:
    static const ObjCClass& Class();
    MTLTexture* texture() const { return m_Texture.get(); }
    CAMetalLayer* layer() const { return m_Layer.get(); }

private:
    friend class CAMetalLayer;
    CAMetalDrawable(CAMetalLayer* layer, MTLTexture* texture, std::shared_ptr<CAMetalDrawablePool> pool);
    ~CAMetalDrawable() override;
    void Presented() override;

    StrongRef<CAMetalLayer> m_Layer;
    StrongRef<MTLTexture> m_Texture;
    std::shared_ptr<CAMetalDrawablePool> m_Pool;
};

class CAMetalLayer final : public NSObject
{
public:
    static constexpr int kMaxHeldDrawables = 3;

    static const ObjCClass& Class();
    // [CAMetalLayer layer]: one reference to the caller.
    static CAMetalLayer* Make();

    MTLDevice* device() const { return m_Device.get(); }
    void setDevice(MTLDevice* device);
    MTLPixelFormat pixelFormat() const { return m_PixelFormat; }
    void setPixelFormat(MTLPixelFormat format);
    bool framebufferOnly() const { return m_FramebufferOnly; }
    void setFramebufferOnly(bool framebufferOnly);
    CGSize drawableSize() const { return m_DrawableSize; }
    void setDrawableSize(CGSize size);
    bool presentsWithTransaction() const { return m_PresentsWithTransaction; }
    void setPresentsWithTransaction(bool value);
    bool drawsAsynchronously() const { return m_DrawsAsynchronously; }
    void setDrawsAsynchronously(bool value);
    bool isOpaque() const { return m_Opaque; }
    void setOpaque(bool opaque);
    const float* backgroundColor() const { return m_BackgroundColor; }
    void setBackgroundColor(float red, float green, float blue, float alpha);

    // Autoreleased; nil without a device, with an empty size, or while three drawables stay held.
    CAMetalDrawable* nextDrawable();

    // The layer's own: drawables handed out and not yet let go of; drawables presented so far; how long
    // nextDrawable waits for a held drawable to come back (a second; tests shorten it).
    int HeldDrawableCount() const;
    void SetDrawableWait(double seconds) { m_DrawableWait = seconds; }
    uint64_t PresentedCount() const { return m_Presented.load(std::memory_order_acquire); }
    void NotePresented() { m_Presented.fetch_add(1, std::memory_order_acq_rel); }
    // The view layer the layer backs (main thread; null when none), and the copy of a presented texture into the
    // host window when that view's frames belong there.
    void SetHostLayer(const ios::Layer* layer) { m_HostLayer = layer; }
    void ShowInHostWindow(MTLTexture* texture) const;

private:
    CAMetalLayer();

    StrongRef<MTLDevice> m_Device;
    MTLPixelFormat m_PixelFormat = MTLPixelFormatBGRA8Unorm;
    bool m_FramebufferOnly = true;
    CGSize m_DrawableSize;
    bool m_PresentsWithTransaction = false;
    bool m_DrawsAsynchronously = false;
    bool m_Opaque = true;
    float m_BackgroundColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::shared_ptr<CAMetalDrawablePool> m_Pool;
    double m_DrawableWait = 1.0;
    std::atomic<uint64_t> m_Presented{0};
    const ios::Layer* m_HostLayer = nullptr;
};

// The QuartzCore framework's classes by name ("CAMetalLayer"); null for other names.
const ios::FrameworkClass* QuartzCoreClassNamed(const std::string& name);
