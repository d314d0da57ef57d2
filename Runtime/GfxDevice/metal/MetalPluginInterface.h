#pragma once
// The Metal objects native plug-ins draw with: one table of ten functions, published in the plug-in interface
// registry under two identifiers (the interface's first and second version, the same table). Plug-ins call it
// on the thread that runs the graphics device, inside their render events.

#include "Metal/Metal.h"
#include "Runtime/PluginInterface/PluginInterface.h"

namespace ios
{
class FrameworkBundle;
}
struct RenderSurfaceBase;

constexpr PluginInterfaceID kPluginMetalInterfaceID = {0x992C8EAEA95811E5ull, 0x9A62C4B5B9876117ull};
constexpr PluginInterfaceID kPluginMetalInterfaceV2ID = {0x29F8F3D03833465Eull, 0x92138551C15D823Dull};

// Plug-ins are built against this order. Objects come autoreleased, except the device (as the engine holds it)
// and the descriptor copy (the caller's).
struct MetalPluginInterface
{
    ios::FrameworkBundle* (*GetMetalBundle)();
    MTLDevice* (*GetMetalDevice)();
    // Made when there is none; the engine's next draw encodes into it.
    MTLCommandBuffer* (*GetCurrentCommandBuffer)();
    MTLRenderCommandEncoder* (*GetCurrentRenderEncoder)();
    // Ends the open pass; the back buffer becomes the target again.
    void (*EndCurrentRenderEncoder)();
    MTLRenderPassDescriptor* (*CopyCurrentRenderPassDescriptor)();
    RenderSurfaceBase* (*GetRenderSurfaceFromHandle)(void* renderBuffer);
    // A colour surface whose display drawable is pending takes it first.
    MTLTexture* (*GetRenderSurfaceTexture)(RenderSurfaceBase* surface);
    // Nil for a depth surface.
    MTLTexture* (*GetRenderSurfaceResolvedTexture)(RenderSurfaceBase* surface);
    // Nil for a colour surface.
    MTLTexture* (*GetRenderSurfaceStencilTexture)(RenderSurfaceBase* surface);
};

// Fills the table and adds it under both identifiers (an engine start-up callback of the Metal device, so that
// it exists before a device does).
void RegisterMetalPluginInterfaces();
