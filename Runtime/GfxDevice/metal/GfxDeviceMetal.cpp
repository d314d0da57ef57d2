#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/ZorvaFrameStats.h"
#include "Runtime/GfxDevice/metal/FrameTimingManagerMetal.h"
#include "Runtime/GfxDevice/metal/GraphicsCapsMetal.h"
#include "Runtime/GfxDevice/metal/MetalClassTable.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include "Runtime/Misc/EndOfFrameCallbacks.h"
#include "Runtime/Misc/PlatformShell.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/DateTime.h"
#include "iOS/Bundle.h"

namespace
{
int64_t (*s_FrameClock)() = nullptr;

// The engine's wall clock (100-ns units from year 1), counted from 1970.
uint64_t FrameClockFrom1970()
{
    const int64_t ticks = s_FrameClock != nullptr ? s_FrameClock() : GetCurrentTicks();
    return uint64_t(ticks - kUnixEpochTicks);
}
} // namespace

void SetMetalFrameClockForTests(int64_t (*clock)())
{
    s_FrameClock = clock;
}

MTLCommandBuffer* ZorvaCurrentMTLCommandBuffer()
{
    GfxDeviceMetalBase* device = GetCurrentMetalDevice();
    return device != nullptr ? device->GetCommandContext().GetCommandBuffer(true) : nullptr;
}

GfxDevice* CreateGfxDeviceMetal()
{
    LoadMetalClassTable(ios::BundleWithPath(kMTLFrameworkPath));
    ShellMetalInitRendering();
    MTLDevice* device = ShellMetalDevice();
    if (device == nullptr)
        return nullptr;
    ShellMetalPatchHeapDescriptorClass(const_cast<ObjCClass*>(GetMetalClassTable().heapDescriptor));
    InitMetalGraphicsCaps(GetGraphicsCaps(), device);
    return ZORVA_NEW_ALIGNED(GfxDeviceMetal, kMemGfxDevice, 64)(device);
}

GfxDeviceMetal::GfxDeviceMetal(MTLDevice* device) : GfxDeviceMetalBase(device)
{
    RenderSurfaceMetal* color = RenderSurfaceMetalOps::GetBackBufferColorRecord();
    RenderSurfaceMetalDepth* depth = RenderSurfaceMetalOps::GetBackBufferDepthRecord();
    color->colorSurface = 1;
    color->backBuffer = depth->backBuffer = 1;
    color->samples = depth->samples = 1;
    m_BackBufferColor = color;
    m_BackBufferDepth = depth;
    m_FrameTiming = new FrameTimingManagerMetal();
    m_FrameTimingManager = m_FrameTiming;
    SendGfxDeviceEvent(kGfxRendererMetal, kGfxDeviceEventInitialize);
}

GfxDeviceMetal::~GfxDeviceMetal()
{
    SendGfxDeviceEvent(kGfxRendererMetal, kGfxDeviceEventShutdown);
    // The last work runs while the surfaces it uses exist; then the back buffer stands for nothing, and the
    // displays let go of the surfaces the device made for them while the device still exists.
    FlushAndCommit(MetalCommandContext::kWaitCompleted);
    RenderSurfaceMetalOps::AliasBackBufferRecords(nullptr, nullptr);
    ShellReleaseGraphicsContexts();
}

void GfxDeviceMetal::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil)
{
    MetalCommandContext& context = m_Context;
    if (context.IsRenderEncoderOpen())
    {
        // Inside an open pass the clear is drawn; the built-in clear programs do that. Until they exist the pass
        // ends and the next one starts with the clear.
        context.EndCurrentRenderPass(true);
    }
    context.RecordClear(clearFlags, color, depth, stencil);
}

void GfxDeviceMetal::BeginFrame()
{
    GfxDeviceMetalBase::BeginFrame();
    const uint32_t frame = MetalFrameIndex.load(std::memory_order_relaxed);
    if (m_FrameSeenByBeginFrame == frame)
        return;
    m_FrameSeenByBeginFrame = frame;
    ShellMetalStartFrameRendering();
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    if (ShellMetalMainDisplaySurfaces(color, depth))
        BindMetalBackBuffer(color, depth);
}

void GfxDeviceMetal::PresentFrame()
{
    m_Context.EndCurrentRenderPass(false);
    const uint64_t presentCalled = FrameClockFrom1970();
    ++m_PresentedFrames;
    const ZorvaFrameStats stats = MakeZorvaFrameStats(m_Stats.GetDrawStats(), m_PresentedFrames);
    // The shell schedules the drawable's present on the frame's command buffer (ZorvaCurrentMTLCommandBuffer),
    // which the submit commits.
    ShellMetalPresent(stats);
    SubmitMetalFrame();
    const uint64_t presentDone = FrameClockFrom1970();
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings != nullptr && settings->enableFrameTimingStats && m_FrameTiming != nullptr)
        m_FrameTiming->RecordPresent(presentCalled, presentDone);
    ShellMetalEndFrameRendering();
}

void GfxDeviceMetal::FlushCommands()
{
    FlushAndCommit(MetalCommandContext::kWaitNone);
}

void GfxDeviceMetal::FinishCommands()
{
    // The recording client does the waiting.
    FlushAndCommit(MetalCommandContext::kWaitNone);
}

void GfxDeviceMetal::ResolveColorSurface(RenderSurfaceBase* sourceSurface, RenderSurfaceBase* destinationSurface)
{
    RenderSurfaceMetal* source = RenderSurfaceMetalOps::GetReal(sourceSurface);
    RenderSurfaceMetal* destination = RenderSurfaceMetalOps::GetReal(destinationSurface);
    if (source == nullptr || destination == nullptr)
        return;
    MTLTexture* sourceTexture = source->secondTexture != nullptr ? source->secondTexture : source->mainTexture;
    if (source->resolveByReference != 0)
    {
        RenderSurfaceMetalOps::SetTexture(destination->mainTexture, sourceTexture);
        if (destination->textureID != 0)
            m_Textures.RegisterNativeTexture(destination->textureID, sourceTexture);
        return;
    }
    if (source->resolveTextureID != 0)
    {
        const RenderTargetSetup& setup = m_Context.GetSetup();
        const MTLRenderPassDescriptor* descriptor = m_Context.GetRenderPassDescriptor();
        for (int32_t i = 0; i < setup.colorCount && i < 8 && descriptor != nullptr; ++i)
        {
            if (RenderSurfaceMetalOps::GetReal(setup.color[i]) != source)
                continue;
            const MTLRenderPassColorAttachmentDescriptor* attachment =
                descriptor->colorAttachments()->Made(NSUInteger(i));
            if (attachment == nullptr || attachment->resolveTexture() == nullptr)
                continue;
            RenderSurfaceMetalOps::SetTexture(destination->mainTexture, attachment->resolveTexture());
            if (destination->textureID != 0)
                m_Textures.RegisterNativeTexture(destination->textureID, attachment->resolveTexture());
        }
        return;
    }
    const RenderTargetSetup& setup = m_Context.GetSetup();
    for (int32_t i = 0; i < setup.colorCount && i < 8; ++i)
        if (RenderSurfaceMetalOps::GetReal(setup.color[i]) == source)
            m_Context.SetAttachmentResolved(i);
    m_Context.EndCurrentRenderPass(true);
    if (sourceTexture == nullptr || destination->mainTexture == nullptr)
        return;
    if (MTLBlitCommandEncoder* blit = m_Context.OpenBlitEncoder())
    {
        const bool scaled = source->scaledWidth != 0 && source->scaledHeight != 0;
        const MTLSize size{NSUInteger(scaled ? source->scaledWidth : source->width),
                           NSUInteger(scaled ? source->scaledHeight : source->height), 1};
        blit->copyFromTexture(sourceTexture, 0, 0, MTLOrigin{0, 0, 0}, size, destination->mainTexture, 0, 0,
                              MTLOrigin{0, 0, 0});
        m_Context.EndBlitEncoder();
    }
}
