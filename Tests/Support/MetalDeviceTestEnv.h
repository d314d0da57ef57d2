#pragma once
// The Metal graphics device on a Metal layer device of chosen facts, for one test of an engine test fixture: the
// capabilities filled from the layer device, player settings in their slot, and a platform shell whose Metal
// slots count what the device asks of them (frame starts, surface requests, presents). Surfaces made here wrap
// textures of the layer, so that tests read what passes cleared and stored from the textures' bytes. Ends by
// waiting for the layer's work, checking that it kept no validation error, and putting the shell, the
// capabilities and the settings back.

#include "Metal/Metal.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/ZorvaFrameStats.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include "Runtime/Misc/PlatformShell.h"
#include "Tests/Support/MetalTestDevice.h"
#include "iOS/Device.h"

#include <array>
#include <memory>
#include <vector>

class PlayerSettings;

class MetalDeviceTestEnv
{
public:
    explicit MetalDeviceTestEnv(const MTLDeviceFacts& facts = MTLDeviceFacts(), const char* systemVersion = "13.0");
    ~MetalDeviceTestEnv();
    MetalDeviceTestEnv(const MetalDeviceTestEnv&) = delete;
    MetalDeviceTestEnv& operator=(const MetalDeviceTestEnv&) = delete;

    GfxDeviceMetal& device() { return *m_Device; }
    GfxDevice& gfx() { return *m_Device; }
    MetalTestDevice& layer() { return m_Layer; }
    MetalCommandContext& context() { return m_Device->GetCommandContext(); }
    PlayerSettings& settings() { return *m_Settings; }
    // The device goes now (before the end), so that tests see what its destruction releases.
    void DestroyDevice();

    // A colour surface of a new shared texture (2D, or cube and arrays with `slices`), released with the env.
    RenderSurfaceMetal* MakeColorSurface(MTLPixelFormat format, uint32_t width, uint32_t height, uint32_t samples = 1,
                                         uint32_t mips = 1, uint32_t dimension = 2, uint32_t slices = 1);
    // A depth surface of a new texture (Depth32Float unless asked; a format with stencil is also its stencil).
    RenderSurfaceMetalDepth* MakeDepthSurface(uint32_t width, uint32_t height,
                                              MTLPixelFormat format = MTLPixelFormatDepth32Float);
    // A render-target setup of one colour surface (and a depth one), load and store actions Load and Store.
    static RenderTargetSetup Targets(RenderSurfaceBase* color, RenderSurfaceBase* depth = nullptr);
    // The four bytes of a pixel of an 8-bit RGBA or BGRA texture, read by the layer after its work ran.
    std::array<uint8_t, 4> Pixel(MTLTexture* texture, uint32_t x, uint32_t y, uint32_t level = 0, uint32_t slice = 0);

    // What the shell's Metal slots saw.
    struct ShellCalls
    {
        int startFrames = 0;
        int endFrames = 0;
        int surfaceRequests = 0;
        std::vector<ZorvaFrameStats> presents;
    };
    ShellCalls& shellCalls() { return m_Calls; }
    // The surfaces the shell hands over at each frame's start (null: none).
    void SetDisplaySurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    // The present slot runs this too (the shell's present: it schedules the drawable's present).
    void SetPresentAction(void (*action)()) { m_PresentAction = action; }

private:
    static MetalDeviceTestEnv* s_Current;
    static void StartFrame();
    static void EndFrame();
    static void Present(const ZorvaFrameStats& stats);
    static bool Surfaces(RenderSurfaceBase*& color, RenderSurfaceBase*& depth);

    PlatformShell m_Shell;
    ios::DeviceFacts m_DeviceFacts;
    MetalTestDevice m_Layer;
    PlayerSettings* m_Settings = nullptr;
    std::unique_ptr<GfxDeviceMetal> m_Device;
    std::vector<RenderSurfaceBase*> m_Surfaces;
    RenderSurfaceBase* m_DisplayColor = nullptr;
    RenderSurfaceBase* m_DisplayDepth = nullptr;
    void (*m_PresentAction)() = nullptr;
    ShellCalls m_Calls;
};
