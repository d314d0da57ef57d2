/*
 * Describes native surfaces for a plug-in and carries render-thread events to it. An event may
 * first flush the Metal device, then goes to the plug-in's callback together with a static pair of
 * helpers that the plug-in calls around its own graphics work.
 */
#include "Modules/VR/VRDeviceBlock.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RenderSurface.h"

namespace
{
// The colour surface's sRGB creation flag.
constexpr uint32_t kVRSurfaceSRGBFlag = 0x4;

// The helpers take no argument, so the device is looked up at each call; without one they do
// nothing.
void CallBeforePluginRender()
{
    if (GfxDevice* device = GetUncheckedRealGfxDevice())
        device->BeforePluginRender();
}

void CallAfterPluginRender()
{
    if (GfxDevice* device = GetUncheckedRealGfxDevice())
        device->AfterPluginRender();
}

const PluginRenderHelpers s_PluginRenderHelpers = {&CallBeforePluginRender, &CallAfterPluginRender};

// Mode 0 and all other event codes give false. Example: mode 2 gives false for event 2 and true
// for event 3.
bool NeedsMetalFlush(uint32_t flushMode, int32_t eventCode)
{
    if (eventCode == kVRRenderThreadEventFramePresented)
        return flushMode == 1 || flushMode == 2;
    if (eventCode == kVRRenderThreadEventFrameSubmitted)
        return flushMode == 1;
    return false;
}
} // namespace

VRSurfaceDescription MakeVRSurfaceDescription(const RenderSurfaceBase& surface)
{
    VRSurfaceDescription description;
    description.width = surface.width;
    description.height = surface.height;
    description.sliceCount = surface.depth;
    description.sampleCount = surface.samples;
    // The sRGB flag is tested first and wins whatever colorSurface holds; a zero colorSurface
    // means depth only when the flag is clear.
    if ((surface.flags & kVRSurfaceSRGBFlag) != 0)
        description.kind = kVRSurfaceSRGB;
    else
        description.kind = surface.colorSurface != 0 ? kVRSurfaceColor : kVRSurfaceDepth;
    return description;
}

const PluginRenderHelpers& GetPluginRenderHelpers()
{
    return s_PluginRenderHelpers;
}

void DeliverVRRenderThreadEvent(GfxDevice& realDevice, const VRDeviceBlock& block, int32_t eventCode, intptr_t data)
{
    // The plug-in submits to the same queue: what the engine encoded so far must be committed before it.
    if (realDevice.GetRenderer() == kGfxRendererMetal && NeedsMetalFlush(block.metalFlushMode, eventCode))
        realDevice.FlushCommands();
    if (block.renderThreadEvent != nullptr)
        block.renderThreadEvent(eventCode, data, &s_PluginRenderHelpers);
}
