#pragma once
// The Metal device that is made: the operations GfxDeviceMetalBase leaves as empty defaults get their Metal
// versions here (clears, resolves, the frame's start and present, flushes).

#include "Runtime/GfxDevice/metal/GfxDeviceMetalBase.h"

class GfxDeviceMetal final : public GfxDeviceMetalBase
{
public:
    explicit GfxDeviceMetal(MTLDevice* device);
    ~GfxDeviceMetal() override;

    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) override;
    void BeginFrame() override;
    // Ends the pass, hands the frame's statistics to the shell (which schedules the drawable's present on the
    // frame's last command buffer), submits the frame, records its times and ends the shell's frame.
    void PresentFrame() override;
    void FlushCommands() override;
    void FinishCommands() override;
    void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
};
