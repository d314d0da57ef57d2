#include "Platform/iOS/MetalLayer.h"

#include "Metal/MTLDescriptors.h"

#include <chrono>

const ObjCClass& CAMetalDrawable::Class()
{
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
        std::lock_guard<std::mutex> lock(m_Pool->mutex);
        --m_Pool->held;
    }
    m_Pool->returned.notify_all();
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
    const NSUInteger width = NSUInteger(m_DrawableSize.width), height = NSUInteger(m_DrawableSize.height);
    if (!m_Device || width == 0 || height == 0)
        return nullptr;
    {
        std::unique_lock<std::mutex> lock(m_Pool->mutex);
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
        std::lock_guard<std::mutex> lock(m_Pool->mutex);
        --m_Pool->held;
        return nullptr;
    }
    texture->SetFramebufferOnly(m_FramebufferOnly);
    return Autorelease(new CAMetalDrawable(this, texture, m_Pool));
}

const ios::FrameworkClass* QuartzCoreClassNamed(const std::string& name)
{
    if (name == CAMetalLayer::Class().className())
        return &CAMetalLayer::Class();
    return nullptr;
}
