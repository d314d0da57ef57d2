/*
 * Hands out drawables for a layer and shows finished ones in the host window. The layer and its
 * drawables share a pool that counts the drawables in use: nextDrawable waits for a free place and
 * takes it, and a drawable's destructor gives it back and wakes those waiting. Presented queues
 * the picture to the main thread, where ShowInHostWindow reads the texture back and passes it on.
 * The pool's count is read and changed only under its mutex.
 */
#include "Platform/iOS/MetalLayer.h"

#include "Metal/MTLDescriptors.h"
#include "Platform/iOS/HostWindow.h"
#include "Platform/iOS/RunLoop.h"

#include <chrono>
#include <vector>

const ObjCClass& CAMetalDrawable::Class()
{
    // Built on first use, so it does not depend on the order in which other files' statics are
    // initialised.
    static const ObjCClass s_Class("CAMetalDrawable", &MTLDrawable::Class(), {"texture", "layer"});
    return s_Class;
}

CAMetalDrawable::CAMetalDrawable(CAMetalLayer* layer, MTLTexture* texture, std::shared_ptr<CAMetalDrawablePool> pool)
    : MTLDrawable(Class()), m_Layer(layer), m_Texture(StrongRef<MTLTexture>::Adopt(texture)), m_Pool(std::move(pool))
{
}

CAMetalDrawable::~CAMetalDrawable()
{
    if (IsPresented())
        m_Layer->NotePresented();
    {
        // The place is held for the drawable's whole life, not just until it is presented, so a
        // drawable kept alive leaves fewer for nextDrawable.
        std::lock_guard<std::mutex> lock(m_Pool->mutex);
        --m_Pool->held;
    }
    m_Pool->returned.notify_all();
}

void CAMetalDrawable::Presented()
{
    // On the completion thread, once the commands ran: the window is the main thread's. Headless, nothing waits on
    // the main queue holding the layer (and its device) past the last frame.
    if (!ios::HostWindow::IsOpen())
        return;
    // The block runs later, when this drawable may be gone, so it holds its own references to
    // layer and texture.
    const StrongRef<CAMetalLayer> layer = m_Layer;
    const StrongRef<MTLTexture> texture = m_Texture;
    ios::RunLoop::Main().DispatchAsync([layer, texture] { layer->ShowInHostWindow(texture.get()); });
}

void CAMetalLayer::ShowInHostWindow(MTLTexture* texture) const
{
    if (texture == nullptr || !ios::HostWindow::Shows(m_HostLayer))
        return;
    const MTLPixelFormat format = texture->pixelFormat();
    if (format != MTLPixelFormatBGRA8Unorm && format != MTLPixelFormatBGRA8Unorm_sRGB)
        return;
    const NSUInteger width = texture->width(), height = texture->height();
    std::vector<uint8_t> bgra(size_t(width) * height * 4), rgba(bgra.size());
    if (!texture->ReadRegion(MTLRegionMake2D(0, 0, width, height), 0, 0, bgra.data(), width * 4, 0))
        return;
    // Top-down BGRA rows into the window's bottom-up RGBA ones.
    for (NSUInteger y = 0; y < height; ++y)
    {
        const uint8_t* from = bgra.data() + size_t(y) * width * 4;
        // With a height of 3, source row 0 goes to row 2 and row 2 to row 0.
        uint8_t* to = rgba.data() + size_t(height - 1 - y) * width * 4;
        for (NSUInteger x = 0; x < width; ++x, from += 4, to += 4)
        {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            to[3] = from[3];
        }
    }
    ios::HostWindow::Present(rgba.data(), int(width), int(height));
}

const ObjCClass& CAMetalLayer::Class()
{
    static const ObjCClass s_Class(
        "CAMetalLayer", nullptr,
        {"setDevice:", "setPixelFormat:", "setFramebufferOnly:", "setDrawableSize:", "setPresentsWithTransaction:",
         "setDrawsAsynchronously:", "setOpaque:", "setBackgroundColor:", "nextDrawable", "device", "pixelFormat",
         "framebufferOnly", "drawableSize"},
        []() -> NSObject* { return new CAMetalLayer(); });
    return s_Class;
}

CAMetalLayer::CAMetalLayer() : NSObject(Class()), m_Pool(std::make_shared<CAMetalDrawablePool>()) {}

int CAMetalLayer::HeldDrawableCount() const
{
    std::lock_guard<std::mutex> lock(m_Pool->mutex);
    return m_Pool->held;
}

CAMetalLayer* CAMetalLayer::Make()
{
    return new CAMetalLayer();
}

// Like the other setters, sends its message first and then stores the value. nextDrawable reads
// device, format, size and the framebuffer-only flag when it is called, so a change reaches the
// drawables made later and not those already handed out.
void CAMetalLayer::setDevice(MTLDevice* device)
{
    Message("setDevice:", {static_cast<const NSObject*>(device)});
    m_Device = device;
}

void CAMetalLayer::setPixelFormat(MTLPixelFormat format)
{
    Message("setPixelFormat:", {format});
    m_PixelFormat = format;
}

void CAMetalLayer::setFramebufferOnly(bool framebufferOnly)
{
    Message("setFramebufferOnly:", {framebufferOnly});
    m_FramebufferOnly = framebufferOnly;
}

void CAMetalLayer::setDrawableSize(CGSize size)
{
    Message("setDrawableSize:", {size.width, size.height});
    m_DrawableSize = size;
}

void CAMetalLayer::setPresentsWithTransaction(bool value)
{
    Message("setPresentsWithTransaction:", {value});
    m_PresentsWithTransaction = value;
}

void CAMetalLayer::setDrawsAsynchronously(bool value)
{
    Message("setDrawsAsynchronously:", {value});
    m_DrawsAsynchronously = value;
}

void CAMetalLayer::setOpaque(bool opaque)
{
    Message("setOpaque:", {opaque});
    m_Opaque = opaque;
}

void CAMetalLayer::setBackgroundColor(float red, float green, float blue, float alpha)
{
    Message("setBackgroundColor:", {red, green, blue, alpha});
    m_BackgroundColor[0] = red;
    m_BackgroundColor[1] = green;
    m_BackgroundColor[2] = blue;
    m_BackgroundColor[3] = alpha;
}

CAMetalDrawable* CAMetalLayer::nextDrawable()
{
    Message("nextDrawable");
    // The size is cut to whole pixels, so a side of 0.9 becomes 0 and gives no drawable.
    const NSUInteger width = NSUInteger(m_DrawableSize.width), height = NSUInteger(m_DrawableSize.height);
    if (!m_Device || width == 0 || height == 0)
        return nullptr;
    {
        std::unique_lock<std::mutex> lock(m_Pool->mutex);
        // The lock is released while waiting, so a drawable can give its place back. After
        // m_DrawableWait seconds without a free place the caller gets null, and nothing has been
        // counted.
        if (!m_Pool->returned.wait_for(lock, std::chrono::duration<double>(m_DrawableWait),
                                       [this] { return m_Pool->held < kMaxHeldDrawables; }))
            return nullptr;
        ++m_Pool->held;
    }
    // The layer's own texture: made without a message, as the system's drawables are.
    const StrongRef<MTLTextureDescriptor> descriptor =
        StrongRef<MTLTextureDescriptor>::Adopt(MTLTextureDescriptor::Allocate());
    descriptor->setTextureType(MTLTextureType2D);
    descriptor->setPixelFormat(m_PixelFormat);
    descriptor->setWidth(width);
    descriptor->setHeight(height);
    descriptor->setUsage(MTLTextureUsage(MTLTextureUsageRenderTarget | MTLTextureUsageShaderRead));
    descriptor->setStorageMode(MTLStorageModePrivate);
    MTLTexture* texture = MTLTexture::Make(m_Device.get(), descriptor.get(), nullptr);
    if (texture == nullptr)
    {
        // No drawable exists whose destructor could give the place back, so it is done here;
        // otherwise each failure would use up one place for good.
        std::lock_guard<std::mutex> lock(m_Pool->mutex);
        --m_Pool->held;
        return nullptr;
    }
    texture->SetFramebufferOnly(m_FramebufferOnly);
    return Autorelease(new CAMetalDrawable(this, texture, m_Pool));
}

const ios::FrameworkClass* QuartzCoreClassNamed(const std::string& name)
{
    // Any other name, CAMetalDrawable included, gives null.
    if (name == CAMetalLayer::Class().className())
        return &CAMetalLayer::Class();
    return nullptr;
}
