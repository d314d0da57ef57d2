/*
 * Sets up what a GfxDeviceMetal needs in a test and puts the global state back afterwards. The
 * constructor replaces the player settings, shell callbacks and device facts, then loads the Metal
 * classes, fills the graphics caps and creates the device. The shell callbacks are static
 * functions that reach the environment through s_Current, counting calls and handing out the
 * display surfaces a test has set. Surfaces made here belong to the environment and go before the
 * device does.
 */
#include "Tests/Support/MetalDeviceTestEnv.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/metal/GraphicsCapsMetal.h"
#include "Runtime/GfxDevice/metal/MetalClassTable.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "iOS/Bundle.h"
#include "iOS/Device.h"

#include <cstring>

// One pointer serves all the callbacks, so only one environment may exist at a time; they
// dereference it without a check.
MetalDeviceTestEnv* MetalDeviceTestEnv::s_Current = nullptr;

MetalDeviceTestEnv::MetalDeviceTestEnv(const MTLDeviceFacts& facts, const char* systemVersion)
    : m_Shell(GetPlatformShell()), m_Layer(facts)
{
    s_Current = this;
    m_Settings = CreateObjectFromCode<PlayerSettings>(kDefaultAwakeFromLoad);
    SetManagerInSlot(ManagerContext::kPlayerSettings, m_Settings);
    // Works on a copy, so callbacks not replaced below keep working and m_Shell still holds the
    // original for the destructor.
    PlatformShell shell = m_Shell;
    shell.metalStartFrameRendering = &StartFrame;
    shell.metalEndFrameRendering = &EndFrame;
    shell.metalPresent = &Present;
    shell.metalMainDisplaySurfaces = &Surfaces;
    shell.metalCommandQueue = nullptr; // the device renders through a queue of its own
    SetPlatformShell(shell);
    // Both copies start from the current facts: m_DeviceFacts is kept for restoring, while the
    // other gets the system version under test.
    ios::DeviceFacts deviceFacts = m_DeviceFacts = ios::GetDeviceFacts();
    deviceFacts.systemVersion = systemVersion;
    ios::SetDeviceFacts(deviceFacts);
    LoadMetalClassTable(ios::BundleWithPath(kMTLFrameworkPath));
    InitMetalGraphicsCaps(GetGraphicsCaps(), m_Layer.device());
    m_Device = std::make_unique<GfxDeviceMetal>(m_Layer.device());
}

MetalDeviceTestEnv::~MetalDeviceTestEnv()
{
    // The device goes first, while the settings, shell and caps it was made with are still in
    // place.
    DestroyDevice();
    SetPlatformShell(m_Shell);
    SetManagerInSlot(ManagerContext::kPlayerSettings, nullptr);
    DeleteObjectAndUnregister(m_Settings);
    // The caps return to their default values, not to a copy saved earlier.
    GetGraphicsCaps() = GraphicsCaps();
    ios::SetDeviceFacts(m_DeviceFacts);
    s_Current = nullptr;
}

void MetalDeviceTestEnv::DestroyDevice()
{
    // Makes a second call harmless, as when a test has destroyed the device before the destructor
    // runs.
    if (!m_Device)
        return;
    // Each surface gives up its textures and then returns to the device that allocated it, so this
    // must come before the device is reset.
    for (RenderSurfaceBase* surface : m_Surfaces)
    {
        RenderSurfaceMetalOps::ReleaseTextures(surface);
        m_Device->DeallocRenderSurface(surface);
    }
    m_Surfaces.clear();
    // The display pointers may name surfaces just freed; cleared, they make Surfaces report that
    // there is none.
    m_DisplayColor = m_DisplayDepth = nullptr;
    m_Device.reset();
    MTLExecution::WaitUntilIdle();
}

RenderSurfaceMetal* MetalDeviceTestEnv::MakeColorSurface(MTLPixelFormat format, uint32_t width, uint32_t height,
                                                         uint32_t samples, uint32_t mips, uint32_t dimension,
                                                         uint32_t slices)
{
    StrongRef<MTLTextureDescriptor> descriptor =
        StrongRef<MTLTextureDescriptor>::Adopt(MTLTextureDescriptor::Allocate());
    descriptor->setPixelFormat(format);
    descriptor->setWidth(width);
    descriptor->setHeight(height);
    descriptor->setMipmapLevelCount(mips);
    descriptor->setUsage(MTLTextureUsage(MTLTextureUsageShaderRead | MTLTextureUsageRenderTarget));
    descriptor->setStorageMode(MTLStorageModeShared);
    // Multisampling takes precedence over the dimension. Otherwise 4 makes a cube and 5 an array
    // of the given slices; other values leave the descriptor's default 2D type, and slices is then
    // unused.
    if (samples > 1)
    {
        descriptor->setTextureType(MTLTextureType2DMultisample);
        descriptor->setSampleCount(samples);
    }
    else if (dimension == 4)
        descriptor->setTextureType(MTLTextureTypeCube);
    else if (dimension == 5)
    {
        descriptor->setTextureType(MTLTextureType2DArray);
        descriptor->setArrayLength(slices);
    }
    RenderSurfaceMetal* surface = static_cast<RenderSurfaceMetal*>(m_Device->AllocRenderSurface(true));
    // The surface fields are narrower than the parameters: 16 bits for the sizes, 8 for samples
    // and mips. Larger values would be truncated here but not in the descriptor.
    surface->width = surface->scaledWidth = uint16_t(width);
    surface->height = surface->scaledHeight = uint16_t(height);
    surface->depth = 1;
    surface->samples = uint8_t(samples);
    surface->mipCount = uint8_t(mips);
    surface->dim = dimension;
    surface->mainTexture = m_Layer.device()->newTextureWithDescriptor(descriptor.get());
    // Listing the surface hands it to DestroyDevice, so the caller must not free it.
    m_Surfaces.push_back(surface);
    return surface;
}

RenderSurfaceMetalDepth* MetalDeviceTestEnv::MakeDepthSurface(uint32_t width, uint32_t height, MTLPixelFormat format)
{
    RenderSurfaceMetalDepth* surface = static_cast<RenderSurfaceMetalDepth*>(m_Device->AllocRenderSurface(false));
    surface->width = surface->scaledWidth = uint16_t(width);
    surface->height = surface->scaledHeight = uint16_t(height);
    surface->depth = 1;
    surface->dim = 2;
    const bool stencil = format == MTLPixelFormatDepth32Float_Stencil8;
    surface->depthFormat = stencil ? 2 : 1;
    MTLTextureDescriptor* descriptor =
        MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(format, width, height, false);
    descriptor->setUsage(MTLTextureUsage(MTLTextureUsageShaderRead | MTLTextureUsageRenderTarget));
    descriptor->setStorageMode(MTLStorageModeShared);
    surface->mainTexture = m_Layer.device()->newTextureWithDescriptor(descriptor);
    // Depth and stencil share one texture in the combined format. The extra Retain gives the
    // second pointer a reference of its own, so each can be released separately.
    if (stencil)
        surface->stencilTexture = Retain(surface->mainTexture);
    m_Surfaces.push_back(surface);
    return surface;
}

RenderTargetSetup MetalDeviceTestEnv::Targets(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    RenderTargetSetup setup;
    // Clears the colour slots and fields not set below, so a setup carries no leftover values.
    std::memset(static_cast<void*>(&setup), 0, sizeof(setup));
    setup.color[0] = color;
    setup.depth = depth;
    // Without a colour surface the count is 0, which describes a depth-only setup.
    setup.colorCount = color != nullptr ? 1 : 0;
    setup.cubemapFace = -1;
    return setup;
}

std::array<uint8_t, 4> MetalDeviceTestEnv::Pixel(MTLTexture* texture, uint32_t x, uint32_t y, uint32_t level,
                                                 uint32_t slice)
{
    // Waits for submitted work to finish, so the bytes read are those after rendering.
    MTLExecution::WaitUntilIdle();
    std::array<uint8_t, 4> pixel = {};
    // Reads one pixel into four bytes, so the format may not take more than 4 bytes per pixel. A
    // null texture yields four zeros.
    if (texture != nullptr)
        texture->ReadRegion(MTLRegion{MTLOrigin{x, y, 0}, MTLSize{1, 1, 1}}, level, slice, pixel.data(), 4, 4);
    return pixel;
}

void MetalDeviceTestEnv::SetDisplaySurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    m_DisplayColor = color;
    m_DisplayDepth = depth;
}

void MetalDeviceTestEnv::StartFrame()
{
    ++s_Current->m_Calls.startFrames;
}

void MetalDeviceTestEnv::EndFrame()
{
    ++s_Current->m_Calls.endFrames;
}

void MetalDeviceTestEnv::Present(const ZorvaFrameStats& stats)
{
    // The stats are stored before the action runs, so the action already sees this present in the
    // record.
    s_Current->m_Calls.presents.push_back(stats);
    if (s_Current->m_PresentAction != nullptr)
        s_Current->m_PresentAction();
}

bool MetalDeviceTestEnv::Surfaces(RenderSurfaceBase*& color, RenderSurfaceBase*& depth)
{
    ++s_Current->m_Calls.surfaceRequests;
    color = s_Current->m_DisplayColor;
    depth = s_Current->m_DisplayDepth;
    // The colour surface alone decides the result; depth may be null even on success.
    return color != nullptr;
}
