/*
 * Fills two static function tables and adds them to the plug-in registry, so that native plug-ins
 * can reach the Metal objects the engine is using. The functions look up the current device or
 * unwrap a render surface at the time of the call, so they hold no state of their own and answer
 * null when there is no device or surface.
 */
#include "Runtime/GfxDevice/metal/MetalPluginInterface.h"

#include "Metal/MTLFramework.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalBase.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include "iOS/Bundle.h"

namespace
{
// The extra reference is given back when the caller's autorelease pool drains, so the object
// outlives the call even if the engine drops its own reference meanwhile.
template <class T> T* Handed(T* object)
{
    return object != nullptr ? Autorelease(Retain(object)) : nullptr;
}

ios::FrameworkBundle* GetMetalBundle()
{
    return ios::BundleWithPath(kMTLFrameworkPath);
}

MTLDevice* GetMetalDevice()
{
    // Looked up on each call, because the table is registered before a device exists.
    GfxDeviceMetalBase* device = GetCurrentMetalDevice();
    return device != nullptr ? device->GetMTLDevice() : nullptr;
}

MTLCommandBuffer* GetCurrentCommandBuffer()
{
    GfxDeviceMetalBase* device = GetCurrentMetalDevice();
    return device != nullptr ? Handed(device->GetCommandContext().GetCommandBuffer(true)) : nullptr;
}

MTLRenderCommandEncoder* GetCurrentRenderEncoder()
{
    GfxDeviceMetalBase* device = GetCurrentMetalDevice();
    return device != nullptr ? Handed(device->GetCommandContext().GetRenderEncoder()) : nullptr;
}

void EndCurrentRenderEncoder()
{
    if (GfxDeviceMetalBase* device = GetCurrentMetalDevice())
        device->GetCommandContext().EndCurrentRenderPass(false);
}

MTLRenderPassDescriptor* CopyCurrentRenderPassDescriptor()
{
    GfxDeviceMetalBase* device = GetCurrentMetalDevice();
    // Without an open encoder there is no current pass to describe, so the answer is null.
    if (device == nullptr || !device->GetCommandContext().IsRenderEncoderOpen())
        return nullptr;
    const MTLRenderPassDescriptor* descriptor = device->GetCommandContext().GetRenderPassDescriptor();
    // The plug-in may change its copy without touching the engine's descriptor, and must release
    // it.
    return descriptor != nullptr ? descriptor->copy() : nullptr;
}

RenderSurfaceBase* GetRenderSurfaceFromHandle(void* renderBuffer)
{
    return RenderSurfaceMetalOps::GetReal(static_cast<RenderSurfaceBase*>(renderBuffer));
}

MTLTexture* GetRenderSurfaceTexture(RenderSurfaceBase* surface)
{
    RenderSurfaceMetal* metal = RenderSurfaceMetalOps::GetReal(surface);
    if (metal == nullptr)
        return nullptr;
    // Has to come before mainTexture is read, since taking the drawable can change which texture
    // the surface holds.
    if (metal->colorSurface != 0)
        RenderSurfaceMetalOps::AcquireDisplayDrawable(metal);
    return Handed(metal->mainTexture);
}

MTLTexture* GetRenderSurfaceResolvedTexture(RenderSurfaceBase* surface)
{
    RenderSurfaceMetal* metal = RenderSurfaceMetalOps::GetReal(surface);
    if (metal == nullptr || metal->colorSurface == 0)
        return nullptr;
    RenderSurfaceMetalOps::AcquireDisplayDrawable(metal);
    return Handed(metal->secondTexture);
}

MTLTexture* GetRenderSurfaceStencilTexture(RenderSurfaceBase* surface)
{
    RenderSurfaceMetal* metal = RenderSurfaceMetalOps::GetReal(surface);
    // The cast below is valid only for a depth surface, so colour surfaces must leave here.
    if (metal == nullptr || metal->colorSurface != 0)
        return nullptr;
    return Handed(static_cast<RenderSurfaceMetalDepth*>(metal)->stencilTexture);
}

// The registry is given the addresses of these tables, so they are static and last as long as the
// process.
MetalPluginInterface s_FirstVersion;
MetalPluginInterface s_SecondVersion;

void Fill(MetalPluginInterface& table)
{
    table.GetMetalBundle = &GetMetalBundle;
    table.GetMetalDevice = &GetMetalDevice;
    table.GetCurrentCommandBuffer = &GetCurrentCommandBuffer;
    table.GetCurrentRenderEncoder = &GetCurrentRenderEncoder;
    table.EndCurrentRenderEncoder = &EndCurrentRenderEncoder;
    table.CopyCurrentRenderPassDescriptor = &CopyCurrentRenderPassDescriptor;
    table.GetRenderSurfaceFromHandle = &GetRenderSurfaceFromHandle;
    table.GetRenderSurfaceTexture = &GetRenderSurfaceTexture;
    table.GetRenderSurfaceResolvedTexture = &GetRenderSurfaceResolvedTexture;
    table.GetRenderSurfaceStencilTexture = &GetRenderSurfaceStencilTexture;
}
} // namespace

void RegisterMetalPluginInterfaces()
{
    const PluginInterfaceTable* registry = GetPluginInterfaceTable();
    if (registry == nullptr)
        return;
    // Both tables are filled before either is added, so a plug-in that finds one never sees empty
    // function pointers.
    Fill(s_FirstVersion);
    Fill(s_SecondVersion);
    registry->AddInterface(kPluginMetalInterfaceID, &s_FirstVersion);
    registry->AddInterface(kPluginMetalInterfaceV2ID, &s_SecondVersion);
}
