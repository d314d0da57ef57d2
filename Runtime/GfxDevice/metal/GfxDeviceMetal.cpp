/*
 * Carries out the engine's graphics device calls on Metal. CreateGfxDeviceMetal prepares the class
 * table and the shell, then builds the device; from there a frame runs from BeginFrame, which
 * binds the display's surfaces as the back buffer, to PresentFrame, which ends the pass, lets the
 * shell schedule the present and submits. Clears, resolves and blits share the command context
 * m_Context, so whether a pass is open decides what they may do. Buffer calls work on BufferMetal
 * objects and count uploaded bytes, while texture calls translate engine descriptions for
 * m_Textures. Asynchronous texture creation passes one request through create, upload and finish,
 * and the finish step frees it.
 */
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include "Runtime/GfxDevice/metal/BufferMetal.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/TextureUploadDesc.h"
#include "Runtime/GfxDevice/ZorvaFrameStats.h"
#include "Runtime/GfxDevice/metal/FrameTimingManagerMetal.h"
#include "Runtime/GfxDevice/metal/GraphicsCapsMetal.h"
#include "Runtime/GfxDevice/metal/MetalClassTable.h"
#include "Runtime/GfxDevice/metal/MetalPluginInterface.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include "Runtime/Misc/EndOfFrameCallbacks.h"
#include "Runtime/Misc/PlatformShell.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/DateTime.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "iOS/Bundle.h"

#include <cstring>

namespace
{
// Null selects the engine's clock. A replacement must also count 100-ns units from year 1, because
// the 1970 offset is subtracted from either.
int64_t (*s_FrameClock)() = nullptr;

// Plug-ins find the Metal interface from start-up on, also before a Metal device exists.
RuntimeInitCallbackRegistration s_MetalPluginInterfaces([](void*) { RegisterMetalPluginInterfaces(); }, nullptr, 0);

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
    // There may be no current Metal device, for example before one is created, and callers then
    // get null.
    GfxDeviceMetalBase* device = GetCurrentMetalDevice();
    return device != nullptr ? device->GetCommandContext().GetCommandBuffer(true) : nullptr;
}

GfxDevice* CreateGfxDeviceMetal()
{
    // The order counts: the class table is loaded first because the heap descriptor patch below
    // takes its class from it, and the caps are filled in before the device's constructor runs.
    LoadMetalClassTable(ios::BundleWithPath(kMTLFrameworkPath));
    ShellMetalInitRendering();
    MTLDevice* device = ShellMetalDevice();
    if (device == nullptr)
        return nullptr;
    // The table hands its classes out as const; the cast is there because the patch takes a class
    // it may change.
    ShellMetalPatchHeapDescriptorClass(const_cast<ObjCClass*>(GetMetalClassTable().heapDescriptor));
    InitMetalGraphicsCaps(GetGraphicsCaps(), device);
    return ZORVA_NEW_ALIGNED(GfxDeviceMetal, kMemGfxDevice, 64)(device);
}

GfxDeviceMetal::GfxDeviceMetal(MTLDevice* device) : GfxDeviceMetalBase(device)
{
    RenderSurfaceMetal* color = RenderSurfaceMetalOps::GetBackBufferColorRecord();
    RenderSurfaceMetalDepth* depth = RenderSurfaceMetalOps::GetBackBufferDepthRecord();
    // The two records come from RenderSurfaceMetalOps and are not allocated here. They are marked
    // as single-sampled back buffer surfaces at once, so they can stand for the back buffer before
    // BeginFrame has bound a display's surfaces.
    color->colorSurface = 1;
    color->backBuffer = depth->backBuffer = 1;
    color->samples = depth->samples = 1;
    m_BackBufferColor = color;
    m_BackBufferDepth = depth;
    m_FrameTiming = std::make_shared<FrameTimingManagerMetal>();
    // The shared pointer owns the timing manager; the raw pointer names the same object for code
    // that knows only the general type, and is valid only while that ownership lasts.
    m_FrameTimingManager = m_FrameTiming.get();
    m_PresentsOutsidePlayerLoop = true;
    // Sent last, so that plug-ins hear of the device when the fields above are set.
    SendGfxDeviceEvent(kGfxRendererMetal, kGfxDeviceEventInitialize);
}

GfxDeviceMetal::~GfxDeviceMetal()
{
    // Plug-ins are told first, while the device, its surfaces and its buffers still exist and they
    // can let go of their own objects.
    SendGfxDeviceEvent(kGfxRendererMetal, kGfxDeviceEventShutdown);
    // The last work runs while the surfaces it uses exist; then the back buffer stands for nothing, and the
    // displays let go of the surfaces the device made for them while the device still exists.
    FlushAndCommit(MetalCommandContext::kWaitCompleted);
    ReleaseClearResources();
    ReleaseFinalBlit();
    // The engine's buffers of this device (dynamic geometry, default streams) go while it can delete them.
    ReleaseBaseResources();
    RenderSurfaceMetalOps::AliasBackBufferRecords(nullptr, nullptr);
    ShellReleaseGraphicsContexts();
}

void GfxDeviceMetal::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil)
{
    MetalCommandContext& context = m_Context;
    if (context.IsRenderEncoderOpen())
    {
        // Inside an open pass the clear is drawn, which keeps what the pass drew before it.
        DrawClear(clearFlags, color);
        return;
    }
    // With no pass open nothing is drawn yet: the context notes the clear and its values, as Metal
    // clears attachments when a pass begins.
    context.RecordClear(clearFlags, color, depth, stencil);
}

void GfxDeviceMetal::BeginFrame()
{
    GfxDeviceMetalBase::BeginFrame();
    const uint32_t frame = MetalFrameIndex.load(std::memory_order_relaxed);
    // The base part runs on every call, but the shell's frame start and the back buffer binding
    // run once per frame index: a second call with index 7 returns here.
    if (m_FrameSeenByBeginFrame == frame)
        return;
    m_FrameSeenByBeginFrame = frame;
    ShellMetalStartFrameRendering();
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    // When the shell has no surfaces to give, the back buffer keeps its earlier binding.
    if (ShellMetalMainDisplaySurfaces(color, depth))
        BindMetalBackBuffer(color, depth);
}

void GfxDeviceMetal::PresentFrame()
{
    // The pass must be closed before the submit, since Metal does not allow a command buffer to be
    // committed while an encoder is open on it.
    m_Context.EndCurrentRenderPass(false);
    const uint64_t presentCalled = FrameClockFrom1970();
    // Counted before the statistics are made, so the shell receives a number that already includes
    // this present.
    ++m_PresentedFrames;
    const ZorvaFrameStats stats = MakeZorvaFrameStats(m_Stats.GetDrawStats(), m_PresentedFrames);
    // The shell schedules the drawable's present on the frame's command buffer (ZorvaCurrentMTLCommandBuffer),
    // which the submit commits.
    ShellMetalPresent(stats);
    SubmitMetalFrame();
    // Read after the submit, so the measured CPU frame includes the time spent scheduling the
    // present and committing.
    const uint64_t presentDone = FrameClockFrom1970();
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings != nullptr && settings->enableFrameTimingStats && m_FrameTiming != nullptr)
        m_FrameTiming->RecordPresent(presentCalled, presentDone);
    // Pairs with the shell's frame start in BeginFrame and comes after the commit, when the
    // frame's work has been handed over.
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

// Chooses among three ways, in this order. A source that resolves by reference gives the
// destination its own texture; a source with a resolve texture id gives it the resolve texture of
// the matching attachment in the current pass; any other source is copied with a blit. The first
// two copy no pixels, so the destination then shares a texture with the source side, and later
// writes to that texture show through both.
void GfxDeviceMetal::ResolveColorSurface(RenderSurfaceBase* sourceSurface, RenderSurfaceBase* destinationSurface)
{
    RenderSurfaceMetal* source = RenderSurfaceMetalOps::GetReal(sourceSurface);
    RenderSurfaceMetal* destination = RenderSurfaceMetalOps::GetReal(destinationSurface);
    if (source == nullptr || destination == nullptr)
        return;
    // The second texture, where there is one, is the resolved counterpart of a multisampled main
    // texture, so it is the one to read from.
    MTLTexture* sourceTexture = source->secondTexture != nullptr ? source->secondTexture : source->mainTexture;
    if (source->resolveByReference != 0)
    {
        RenderSurfaceMetalOps::SetTexture(destination->mainTexture, sourceTexture);
        // The texture table is updated along with the surface; otherwise materials that bind the
        // destination by id would go on sampling its former texture. An id of 0 has no entry to
        // update.
        if (destination->textureID != 0)
            m_Textures.RegisterNativeTexture(destination->textureID, sourceTexture);
        return;
    }
    if (source->resolveTextureID != 0)
    {
        const RenderTargetSetup& setup = m_Context.GetSetup();
        const MTLRenderPassDescriptor* descriptor = m_Context.GetRenderPassDescriptor();
        // A surface is known to the pass only by its attachment slot, so the slots are searched
        // for it; Metal has at most eight colour slots. If the source is not bound, the
        // destination stays as it was.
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
    // The attachments are marked before the pass ends, so that the context already knows at that
    // point which of them have been resolved.
    for (int32_t i = 0; i < setup.colorCount && i < 8; ++i)
        if (RenderSurfaceMetalOps::GetReal(setup.color[i]) == source)
            m_Context.SetAttachmentResolved(i);
    // A command buffer can have only one encoder open, so the render pass has to end before the
    // blit encoder opens.
    m_Context.EndCurrentRenderPass(true);
    if (sourceTexture == nullptr || destination->mainTexture == nullptr)
        return;
    if (MTLBlitCommandEncoder* blit = m_Context.OpenBlitEncoder())
    {
        // The scaled size counts only when both parts are set. A 1920 by 1080 source with a scaled
        // size of 960 by 540 copies 960 by 540 pixels; with a scaled height of 0 it copies the
        // full size.
        const bool scaled = source->scaledWidth != 0 && source->scaledHeight != 0;
        const MTLSize size{NSUInteger(scaled ? source->scaledWidth : source->width),
                           NSUInteger(scaled ? source->scaledHeight : source->height), 1};
        // Copies level 0 of slice 0, corner to corner. A blit neither stretches nor converts, so
        // the destination must have room for the region and match the source's format and sample
        // count.
        blit->copyFromTexture(sourceTexture, 0, 0, MTLOrigin{0, 0, 0}, size, destination->mainTexture, 0, 0,
                              MTLOrigin{0, 0, 0});
        m_Context.EndBlitEncoder();
    }
}

// ---- Buffers

void GfxDeviceMetal::CountUpload(const GfxBuffer* buffer, int64_t bytes)
{
    GfxDrawStats& stats = m_Stats.GetDrawStats();
    // The index flag is tested first, so a buffer with both flags counts as an index upload and
    // never twice. Buffers with neither flag are not counted.
    if ((buffer->GetTarget() & kGfxBufferTargetIndex) != 0)
    {
        ++stats.indexUploads;
        stats.indexUploadBytes += bytes;
    }
    else if ((buffer->GetTarget() & kGfxBufferTargetVertex) != 0)
    {
        ++stats.vertexUploads;
        stats.vertexUploadBytes += bytes;
    }
}

GfxBuffer* GfxDeviceMetal::CreateBuffer(const GfxBufferDesc& desc)
{
    // A buffer that compute programs and materials bind by id comes with the id its owner took from the device
    // (ComputeBuffer, skinning): the device keeps it under that id. Others take theirs from the same counter, so
    // that no two buffers share one.
    return ZORVA_NEW(BufferMetal, kMemGfxDevice)(this, desc, desc.fenceID != 0 ? desc.fenceID : CreateAsyncFence());
}

// Hands back two objects: the buffer as the result, and through outMemory the scratch memory built
// on the main scratch buffer. Any kind other than index becomes a vertex buffer with stride 0.
GfxBuffer* GfxDeviceMetal::CreateDynamicBuffer(DynamicVBOScratchMemory*& outMemory, uint32_t size, int32_t kind)
{
    GfxBufferDesc desc;
    desc.size = size;
    desc.target = kind == int32_t(kDynamicBufferIndex) ? kGfxBufferTargetIndex : kGfxBufferTargetVertex;
    desc.usage = kGfxBufferUsageDynamic;
    desc.stride = kind == int32_t(kDynamicBufferIndex) ? 2 : 0;
    MetalDynamicVBOScratchMemory* memory =
        ZORVA_NEW(MetalDynamicVBOScratchMemory, kMemGfxDevice)(GetMainScratchBuffer());
    // Storage comes with the first chunk (AllocateStorage).
    BufferMetal* buffer = ZORVA_NEW(BufferMetal, kMemGfxDevice)(this, desc, CreateAsyncFence(), nullptr, true);
    outMemory = memory;
    return buffer;
}

void GfxDeviceMetal::InitializeBuffer(GfxBuffer* buffer, const void* data, uint32_t)
{
    BufferMetal* metal = static_cast<BufferMetal*>(buffer);
    // Null data is accepted only for a buffer that still needs storage, which then gets storage
    // without contents. The cast leaves a null buffer null, so checking after it is enough.
    if (metal == nullptr || (data == nullptr && !metal->NeedsStorage()))
        return;
    metal->CreateStorage(data, !metal->OwnsStorage());
    if (data != nullptr)
        CountUpload(buffer, buffer->GetSize());
}

// Replaces the whole contents: data must hold at least GetSize() bytes, since that many are copied
// whatever the caller meant to change.
void GfxDeviceMetal::UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t)
{
    BufferMetal* metal = static_cast<BufferMetal*>(buffer);
    if (metal == nullptr || data == nullptr)
        return;
    // A buffer written first by an update (never initialized) gets its storage with the data, as an
    // initialization would; dropping the data would leave draws reading a buffer without storage.
    if (!metal->GetMTLBuffer())
    {
        if (metal->NeedsStorage() && metal->OwnsStorage())
            InitializeBuffer(buffer, data, 0);
        return;
    }
    // The buffer's data may begin partway into its Metal buffer, so writes are placed from that
    // offset and not from zero.
    const size_t offset = metal->GetDataOffset();
    void* bytes = metal->BeginWrite(offset, buffer->GetSize(), false);
    if (bytes == nullptr)
        return;
    std::memcpy(bytes, data, buffer->GetSize());
    metal->EndWrite(buffer->GetSize());
    CountUpload(buffer, buffer->GetSize());
}

void* GfxDeviceMetal::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    BufferMetal* metal = static_cast<BufferMetal*>(buffer);
    if (metal == nullptr)
        return nullptr;
    // Size 0 asks for everything after the offset: in a 256-byte buffer, offset 64 gives 192
    // bytes. At offset 256 or beyond the result is 0, where a plain subtraction would wrap to a
    // huge unsigned size.
    if (size == 0)
        size = buffer->GetSize() > offset ? buffer->GetSize() - offset : 0;
    // The caller's offset is relative to the buffer's own data: offset 64 in a buffer whose data
    // starts at 1024 writes at 1088.
    return metal->BeginWrite(offset + metal->GetDataOffset(), size, false);
}

void GfxDeviceMetal::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    if (buffer == nullptr)
        return;
    // The byte count is the caller's and may be less than the range it opened; this count is what
    // reaches both the buffer and the statistics.
    static_cast<BufferMetal*>(buffer)->EndWrite(bytesWritten);
    CountUpload(buffer, int64_t(bytesWritten));
}

void* GfxDeviceMetal::BeginBufferWriteThreadable(GfxBuffer* buffer, size_t offset, size_t size)
{
    BufferMetal* metal = static_cast<BufferMetal*>(buffer);
    // Only a buffer waiting for its write can be opened this way. Callers must be ready for null
    // with a buffer in any other state.
    if (metal == nullptr || metal->GetUsage() != kMetalBufferUsageWaitingWrite)
        return nullptr;
    if (size == 0)
        size = buffer->GetSize() > offset ? buffer->GetSize() - offset : 0;
    return metal->BeginWrite(offset + metal->GetDataOffset(), size, true);
}

void GfxDeviceMetal::EndBufferWriteThreadable(GfxBuffer* buffer, size_t bytesWritten)
{
    EndBufferWrite(buffer, bytesWritten);
}

void GfxDeviceMetal::DeleteBuffer(GfxBuffer* buffer)
{
    // The delete goes through BufferMetal, the type that CreateBuffer and CreateDynamicBuffer
    // allocate, and under the same memory label.
    if (buffer != nullptr)
        ZORVA_DELETE(static_cast<BufferMetal*>(buffer), kMemGfxDevice);
}

void* GfxDeviceMetal::GetNativeBufferPointer(GfxBuffer* buffer)
{
    BufferMetal* metal = static_cast<BufferMetal*>(buffer);
    if (metal == nullptr)
        return nullptr;
    // The device cannot see what the holder of the native pointer does with it, so handing it out
    // counts as a use.
    metal->StampUse();
    return metal->GetMTLBuffer();
}

void GfxDeviceMetal::SetBufferName(GfxBuffer* buffer, const char* name)
{
    if (buffer != nullptr)
        static_cast<BufferMetal*>(buffer)->SetName(name);
}

// ---- Names

namespace
{
void LabelTexturePair(MTLTexture* texture, MTLTexture* resolved, const char* name)
{
    if (texture == nullptr)
        return;
    // A four-sample texture named Main becomes "Main MSAA" and its partner "Main MSAA resolved"; a
    // single-sampled one is just "Main". The name must not be null, as a std::string cannot be
    // built from null; the callers check for that.
    const std::string label = std::string(name) + (texture->sampleCount() > 1 ? " MSAA" : "");
    texture->setLabel(label);
    if (resolved != nullptr)
        resolved->setLabel(label + " resolved");
}
} // namespace

void GfxDeviceMetal::SetTextureName(TextureID texture, const char* name)
{
    if (name == nullptr)
        return;
    if (const MetalTextureEntry* entry = m_Textures.GetEntry(texture))
        LabelTexturePair(entry->texture, entry->secondTexture, name);
}

void GfxDeviceMetal::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    RenderSurfaceMetal* real = RenderSurfaceMetalOps::GetReal(surface);
    // The back buffer keeps its labels, since its textures belong to the display and not to a
    // surface that the engine names.
    if (real == nullptr || name == nullptr || real->backBuffer)
        return;
    LabelTexturePair(real->mainTexture, real->secondTexture, name);
    // The flag tells which record type this is: only a surface with colorSurface 0 may be cast to
    // the depth record, which has the stencil fields.
    if (real->colorSurface == 0)
    {
        RenderSurfaceMetalDepth* depth = static_cast<RenderSurfaceMetalDepth*>(real);
        // Depth-stencil formats share one texture; a separate stencil texture is labelled too.
        if (depth->stencilTexture != nullptr && depth->stencilTexture != real->mainTexture)
            LabelTexturePair(depth->stencilTexture, depth->stencilSecondTexture, name);
    }
}

// ---- Textures

void GfxDeviceMetal::UploadFromDesc(TextureID texture, const TextureUploadDesc& desc, int32_t dimension)
{
    MetalTextureUpload upload;
    upload.data = desc.data;
    upload.width = desc.width;
    // Cube faces are square, so the width serves as the height too. A cube 256 wide goes up as 256
    // by 256 with depth 1, while arrays and 3D textures keep the described depth.
    upload.height = dimension == kMetalTexDimCube || dimension == kMetalTexDimCubeArray ? desc.width : desc.height;
    upload.depth = dimension == kMetalTexDim2D || dimension == kMetalTexDimCube ? 1 : desc.depth;
    // The slice size is passed on for cubes and arrays, whose data is made up of faces or layers;
    // 2D and 3D uploads pass 0.
    upload.sliceDataSize = dimension == kMetalTexDim2D || dimension == kMetalTexDim3D ? 0 : desc.sliceDataSize;
    upload.dimension = dimension;
    upload.format = TextureFormat(GetTextureFormatFromGraphicsFormat(desc.format));
    upload.mipCount = desc.mipCount;
    upload.uploadFlags = desc.uploadFlags;
    // The sRGB property travels beside the format, so both are taken from the same graphics format
    // here.
    upload.sRGB = IsSRGBFormat(desc.format);
    m_Textures.UploadTexture(texture, upload);
}

void GfxDeviceMetal::UploadTexture2D(TextureID texture, const TextureUploadDesc& desc)
{
    // Only this entry point trusts the dimension in the description; the others fix their own.
    UploadFromDesc(texture, desc, desc.dimension);
}

void GfxDeviceMetal::UploadTextureSubData2D(TextureID texture, const uint8_t* data, uint32_t, int32_t mipLevel,
                                            const RectInt& region, uint32_t format)
{
    m_Textures.UploadTextureSubData2D(texture, data, mipLevel, region.x, region.y, region.width, region.height,
                                      TextureFormat(GetTextureFormatFromGraphicsFormat(format)), IsSRGBFormat(format));
}

void GfxDeviceMetal::UploadTextureCube(TextureID texture, const TextureUploadDesc& desc)
{
    UploadFromDesc(texture, desc, kMetalTexDimCube);
}

void GfxDeviceMetal::UploadTexture3D(TextureID texture, const TextureUploadDesc& desc)
{
    UploadFromDesc(texture, desc, kMetalTexDim3D);
}

void GfxDeviceMetal::UploadTexture2DArray(TextureID texture, const TextureUploadDesc& desc)
{
    UploadFromDesc(texture, desc, kMetalTexDim2DArray);
}

void GfxDeviceMetal::UploadTextureCubeArray(TextureID texture, const TextureUploadDesc& desc)
{
    UploadFromDesc(texture, desc, kMetalTexDimCubeArray);
}

void* GfxDeviceMetal::GetNativeGfxDevice()
{
    return m_MTLDevice.get();
}

void* GfxDeviceMetal::GetNativeTexturePointer(TextureID texture)
{
    return m_Textures.GetNativeTexturePointer(texture);
}

bool GfxDeviceMetal::CanCreateTextureAsync(TextureID texture, int32_t dimension, int32_t, int32_t, uint32_t,
                                           uint8_t* outFlag)
{
    // Only textures that have no entry: the creation then touches nothing but its request.
    if (dimension != kMetalTexDim2D || m_Textures.GetEntry(texture) != nullptr)
        return false;
    // Written only when the answer is yes; after a refusal the caller's flag still has its old
    // value.
    if (outFlag != nullptr)
        *outFlag = 1;
    return true;
}

// Starts the asynchronous chain. The request stores the data pointer and not a copy, so the pixels
// must stay in place until UploadTextureAsync has read them.
void* GfxDeviceMetal::CreateTextureRequest(TextureID texture, int32_t dimension, const void* data, int32_t width,
                                           int32_t height, uint32_t format, int32_t mipCount, uint32_t uploadFlags)
{
    TextureCreateRequest* request = ZORVA_NEW(TextureCreateRequest, kMemDefault)();
    request->id = texture;
    request->dimension = dimension;
    request->data = static_cast<const uint8_t*>(data);
    request->width = width;
    request->height = height;
    request->depth = 1;
    request->mipCount = mipCount;
    request->sourceFormat = TextureFormat(GetTextureFormatFromGraphicsFormat(format));
    request->uploadFlags = uploadFlags;
    request->sRGB = IsSRGBFormat(format) ? 1 : 0;
    return request;
}

bool GfxDeviceMetal::CreateTextureAsync(void* request, void** outHandle)
{
    if (request == nullptr || outHandle == nullptr)
        return false;
    // The handle says only that a creation is under way.
    *outHandle = ZORVA_MALLOC_ALIGNED(kMemDefault, 16, 8);
    std::memset(*outHandle, 0, 16);
    if (m_Textures.CreateTexture(*static_cast<TextureCreateRequest*>(request)))
        return true;
    // On failure the handle is freed and cleared, but the request lives on and still has to go
    // through FinishTextureAsync.
    ZORVA_FREE(kMemDefault, *outHandle);
    *outHandle = nullptr;
    return false;
}

void GfxDeviceMetal::UploadTextureAsync(void* request)
{
    if (request != nullptr)
        m_Textures.UploadTextureData(*static_cast<TextureCreateRequest*>(request));
}

// Frees the handle alone. The request has its own lifetime and ends in FinishTextureAsync, so both
// calls are needed after a successful creation.
void GfxDeviceMetal::ReleaseTextureAsyncHandle(void** handle)
{
    if (handle == nullptr)
        return;
    ZORVA_FREE(kMemDefault, *handle);
    *handle = nullptr;
}

void GfxDeviceMetal::FinishTextureAsync(void* request)
{
    if (request == nullptr)
        return;
    TextureCreateRequest* creation = static_cast<TextureCreateRequest*>(request);
    // A request whose creation failed has no texture; it skips registration but is still released
    // and deleted below.
    if (creation->texture != nullptr)
    {
        // Optimizing comes before registration, so that a lookup by id finds the texture only once
        // its contents are ready.
        m_Textures.OptimizeUploadedTexture(*creation);
        m_Textures.RegisterCreatedTexture(*creation);
    }
    // What the request holds is released before the request itself is deleted; the caller's
    // pointer is dead after this.
    TexturesMetal::ReleaseRequest(*creation);
    ZORVA_DELETE(creation, kMemDefault);
}
