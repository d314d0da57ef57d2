/*
 * Keeps the device's fixed-function state, render targets, viewport and frame pacing, and passes
 * them to the command context, which encodes them for Metal. State setters store a pointer or
 * value in the context's State and mostly raise a dirty flag; target changes go to
 * SetRenderTargetsImpl. A frame ends in SubmitMetalFrame, which waits for a free frame slot, hooks
 * the completion handler, resets the per-frame memory, commits and advances the frame index. GPU
 * fences compare that index with the completed one, which the handler writes. Buffer, texture
 * upload and readback operations here are placeholders that a derived device overrides.
 */
#include "Runtime/GfxDevice/metal/GfxDeviceMetalBase.h"

#include "Runtime/GfxDevice/GfxRenderStates.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/DepthStencilStateCache.h"
#include "Runtime/GfxDevice/metal/FrameTimingManagerMetal.h"
#include "Runtime/GfxDevice/metal/MetalHeapPool.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include "Runtime/GfxDevice/metal/VertexDeclarationCacheMetal.h"
#include "Runtime/Graphics/GPUFenceList.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Misc/PlatformShell.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <algorithm>

// The first is the number of the frame being recorded, advanced once per SubmitMetalFrame. The
// second is written by command buffer completion handlers, so it changes outside the submitting
// thread's control and both are atomic. Both start at 0, a case InsertGPUFence has to allow for.
std::atomic<uint32_t> MetalFrameIndex{0};
std::atomic<uint32_t> MetalCompletedFrameIndex{0};

namespace
{
// The device constructed last. The destructor clears it only if it still points to the device
// being destroyed, so a newer device stays current.
GfxDeviceMetalBase* s_CurrentDevice = nullptr;

// The state objects are the cache's unique descriptions; the engine holds them as opaque device states.
template <class Device, class Desc> Device* AsDeviceState(const Desc* desc)
{
    // Only the pointer's type changes. What comes back from the engine must have gone out through
    // here with the matching description type, because AsDesc casts it back unchecked.
    return reinterpret_cast<Device*>(const_cast<Desc*>(desc));
}
template <class Desc, class Device> const Desc* AsDesc(const Device* state)
{
    return reinterpret_cast<const Desc*>(state);
}
} // namespace

GfxDeviceMetalBase* GetCurrentMetalDevice()
{
    return s_CurrentDevice;
}

// Orders keys by their first 22 bytes, read as eleven 16-bit words with the last word the most
// significant: keys that differ in words 0 and 10 are ordered by word 10 alone. Equal words give
// false both ways, which is how the map in GetAttachmentFormatIndex recognises a key it already
// has.
bool MetalAttachmentFormatKey::operator<(const MetalAttachmentFormatKey& other) const
{
    uint16_t mine[11], theirs[11];
    std::memcpy(mine, this, sizeof(mine));
    std::memcpy(theirs, &other, sizeof(theirs));
    for (int i = 10; i >= 0; --i)
        if (mine[i] != theirs[i])
            return mine[i] < theirs[i];
    return false;
}

// The frame semaphore is shared rather than owned outright because each completion handler keeps
// its own reference, so a handler that runs late still has a live semaphore to signal.
GfxDeviceMetalBase::GfxDeviceMetalBase(MTLDevice* device)
    : MetalDeviceViewportNames(kMemGfxDevice), m_MTLDevice(device), m_Context(this), m_Textures(this),
      m_FrameSemaphore(std::make_shared<LightweightSemaphore>(0, 4))
{
    m_Renderer = kGfxRendererMetal;
    m_BufferedFrames = kMetalBufferedFrames;
    m_DefaultDepthFormat = 2;
    m_StoredViewport = m_StoredScissor = RectInt(0, 0, 0, 0);
    m_StereoSupport.Attach(static_cast<ISinglePassStereoImpl*>(this), this);
    s_CurrentDevice = this;
    m_StateCaches = std::make_unique<GfxDeviceStateCache>();
    m_DepthStencilStates = std::make_unique<DepthStencilStateCache>(device);
    // The main scratch buffer (blocks of 4 MiB, 4 to 16 kept) and the GPU-only one (one block).
    m_ScratchBuffers[0].reset(ZORVA_NEW(MetalScratchBuffer, kMemGfxDevice)(0, 4u << 20, 16, 4, 16));
    // Both scratch buffers, like the heap pool, come from ZORVA_NEW with kMemGfxDevice and are
    // released by the custom deleters below.
    m_ScratchBuffers[1].reset(ZORVA_NEW(MetalScratchBuffer, kMemGfxDevice)(3, 4u << 20, 1, 1, 32));
    m_HeapPool.reset(ZORVA_NEW(MetalHeapPool, kMemGfxDevice)(device));
    // The constant buffers take their memory from the main scratch buffer without owning it, so
    // the destructor detaches it before that buffer is destroyed.
    m_Context.GetConstantBuffers().SetScratchBuffer(m_ScratchBuffers[0].get());
    m_VertexDeclarations = std::make_unique<VertexDeclarationCacheMetal>();
    m_ComputePipelines = std::make_unique<ComputePipelineCache>();
    // One signal for each frame that may be in flight. SubmitMetalFrame takes one back per frame,
    // and the frame's completion returns it.
    for (int32_t i = 0; i < kMetalBufferedFrames; ++i)
        m_FrameSemaphore->Signal();
    m_FormatKeys.reserve(16);
    // The callback receives a plain pointer to m_Textures, so the destructor has to unregister it
    // while the context is still alive.
    m_Context.SetEndOfPassCallback(&TexturesMetal::CopyReformattedTextures, &m_Textures);
    // Runs last because it writes into the context's state and the shader values, and leaves
    // everything marked for a first full binding.
    InvalidateState();
    ResetFrameStats();
}

GfxDeviceMetalBase::~GfxDeviceMetalBase()
{
    // Nothing may still run on the frame's memory.
    m_Context.EndRenderEncoder();
    // The encoder is ended first, as Metal does not accept a commit while one is still open. The
    // wait then lets the releases below drop textures, heaps and scratch blocks that submitted
    // work was using.
    m_Context.CommitCommandBuffer(MetalCommandContext::kWaitCompleted);
    if (m_DepthStencilStates)
        m_DepthStencilStates->Clear();
    m_DepthStencilStates.reset();
    m_StateCaches.reset();
    m_Textures.Clear();
    m_Context.SetEndOfPassCallback(nullptr, nullptr);
    m_HeapPool.reset();
    m_Context.GetConstantBuffers().Release();
    m_Context.GetConstantBuffers().SetScratchBuffer(nullptr);
    if (m_VertexDeclarations)
        m_VertexDeclarations->Clear();
    // The cache holds bare pipeline pointers, so each one is released through the callback before
    // the cache itself goes.
    if (m_ComputePipelines)
        m_ComputePipelines->Reset([](MTLComputePipelineState* const& state) { Release(state); });
    m_ComputePipelines.reset();
    m_VertexDeclarations.reset();
    m_ScratchBuffers[0].reset();
    m_ScratchBuffers[1].reset();
    DrainRetiredScratchBlocks(m_RetiredScratchBlocks, true);
    m_FrameTiming.reset();
    m_FrameTimingManager = nullptr;
    RenderSurfaceMetalOps::ReleaseBackBufferRecords();
    if (s_CurrentDevice == this)
        s_CurrentDevice = nullptr;
}

// Gives each distinct attachment format key a small stable number: the first key gets 0, the next
// new one 1, and the first asked for again gets 0. The number is also the key's position in
// m_FormatKeys, so entries must not be removed or reordered while indices are in use. At most
// 65536 keys fit the 16-bit index.
uint16_t GfxDeviceMetalBase::GetAttachmentFormatIndex(const MetalAttachmentFormatKey& key)
{
    const auto found = m_FormatIndices.find(key);
    if (found != m_FormatIndices.end())
        return found->second;
    const uint16_t index = uint16_t(m_FormatKeys.size());
    m_FormatKeys.push_back(key);
    m_FormatIndices.emplace(key, index);
    return index;
}

// ---- Frames

void GfxDeviceMetalBase::ScratchDeleter::operator()(MetalScratchBuffer* scratch) const
{
    // Has to match the ZORVA_NEW and memory label used in the constructor; a plain delete would
    // bypass that allocator.
    ZORVA_DELETE(scratch, kMemGfxDevice);
}

void GfxDeviceMetalBase::HeapPoolDeleter::operator()(MetalHeapPool* pool) const
{
    ZORVA_DELETE(pool, kMemGfxDevice);
}

// Turns the per-frame allocators over to the next frame. SubmitMetalFrame calls it only after it
// has obtained a frame slot, which limits how many earlier frames the GPU may still be working on.
void GfxDeviceMetalBase::ResetFrameMemory()
{
    for (auto& scratch : m_ScratchBuffers)
        if (scratch)
            scratch->BeginFrame();
    DrainRetiredScratchBlocks(m_RetiredScratchBlocks, false);
    // Heaps and aliasing come with OS version 10, as fences do.
    if (m_HeapPool && GetGraphicsCaps().metal.hasFences)
    {
        m_HeapPool->EndFrame();
        m_HeapPool->Trim(false);
    }
    m_Context.GetConstantBuffers().BeginFrame();
}

void GfxDeviceMetalBase::SubmitMetalFrame()
{
    // Blocks while kMetalBufferedFrames submitted frames are uncompleted. Once it returns, at most
    // kMetalBufferedFrames - 1 earlier frames are still running, which is the bound the memory
    // reset below works under.
    m_FrameSemaphore->Wait();
    if (MTLCommandBuffer* commandBuffer = m_Context.GetCommandBuffer(false))
    {
        // The number is copied now because the handler runs later, when MetalFrameIndex has
        // already moved on.
        const uint32_t frame = MetalFrameIndex.load(std::memory_order_relaxed);
        std::shared_ptr<LightweightSemaphore> semaphore = m_FrameSemaphore;
        // Metal takes completion handlers only before the commit, so this has to stay above
        // CommitCommandBuffer. The handler captures the semaphore and the number but not the
        // device.
        commandBuffer->addCompletedHandler(
            [frame, semaphore](MTLCommandBuffer*)
            {
                // Published before the signal, so a thread woken by the semaphore finds the
                // completed index already updated. The release pairs with the acquire loads in the
                // fence functions.
                MetalCompletedFrameIndex.store(frame, std::memory_order_release);
                semaphore->Signal();
            });
    }
    else
    {
        // A frame that encoded nothing is complete at once.
        m_FrameSemaphore->Signal();
    }
    ResetFrameMemory();
    m_Context.CommitCommandBuffer(MetalCommandContext::kWaitNone);
    // Advanced after the commit: fences inserted before this point belong to the frame just
    // submitted, later ones to the next.
    MetalFrameIndex.fetch_add(1, std::memory_order_seq_cst);
}

// Commits in the middle of a frame. It takes no frame slot and does not advance MetalFrameIndex,
// so fences inserted before and after a flush still carry the same frame number.
void GfxDeviceMetalBase::FlushAndCommit(MetalCommandContext::WaitMode wait)
{
    m_Context.EndCurrentRenderPass(true);
    m_Context.CommitCommandBuffer(wait);
}

// Called after target changes, to hand finished passes to the GPU earlier than the end of the
// frame. Without the capability the work stays in one command buffer.
void GfxDeviceMetalBase::SplitCommandBuffer()
{
    if (GetGraphicsCaps().metal.splitCommandBuffers)
        m_Context.CommitNowOrAfterRenderEncoder();
}

void GfxDeviceMetalBase::BindMetalBackBuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    RenderSurfaceMetalOps::AliasBackBufferRecords(color, depth);
    RenderSurfaceMetal* colorRecord = RenderSurfaceMetalOps::GetBackBufferColorRecord();
    RenderSurfaceMetalDepth* depthRecord = RenderSurfaceMetalOps::GetBackBufferDepthRecord();
    // Also ends the current pass, so the old targets are finished before the load actions below
    // are changed.
    SetBackBufferColorDepthSurface(colorRecord, depthRecord);
    colorRecord->loadAction = depthRecord->loadAction = kLoadActionClear;
    if (GetGraphicsCaps().metal.hasDepthResolve)
    {
        // Per-use flags left from earlier passes are dropped on both levels, the alias record and
        // the real surface behind it, because SetRenderSurfaceFlags writes them to the real one.
        colorRecord->perUseFlags = depthRecord->perUseFlags = 0;
        if (RenderSurfaceMetal* real = RenderSurfaceMetalOps::GetReal(colorRecord))
            real->perUseFlags = 0;
        if (RenderSurfaceMetal* real = RenderSurfaceMetalOps::GetReal(depthRecord))
            real->perUseFlags = 0;
    }
    RenderTargetSetup setup;
    // Clears the seven unused color slots and every action not set below, so that nothing from the
    // stack reaches the context.
    std::memset(static_cast<void*>(&setup), 0, sizeof(setup));
    setup.color[0] = colorRecord;
    setup.depth = depthRecord;
    setup.colorCount = 1;
    setup.cubemapFace = -1;
    setup.colorLoadAction[0] = colorRecord->loadAction;
    setup.depthLoadAction = depthRecord->loadAction;
    m_Context.SetRenderTargetsImpl(setup, nullptr, nullptr, nullptr);
}

void GfxDeviceMetalBase::BeginFrame()
{
    m_InsideFrame = true;
    m_BuiltinParamValues.stateDirty = true;
}

void GfxDeviceMetalBase::EndFrame()
{
    m_InsideFrame = false;
    m_BuiltinParamValues.stateDirty = true;
}

void GfxDeviceMetalBase::SubmitPresentFrame(int32_t)
{
    // The frame ends without a present: the targets go back to the back buffer.
    m_Context.EndCurrentRenderPass(false);
    SubmitMetalFrame();
    ResetFrameMemory();
}

// Stores the frame number whose completion passes the fence. With frame 7 being recorded and 6
// completed, the handle is 7. At startup both counters are 0 although nothing has completed, so
// the handle becomes 1 instead of 0, which HasGPUFencePassed would report as passed at once. A
// null fence is ignored.
void GfxDeviceMetalBase::InsertGPUFence(GPUFence* fence, int32_t)
{
    if (fence == nullptr)
        return;
    const uint32_t current = MetalFrameIndex.load(std::memory_order_relaxed);
    const uint32_t completed = MetalCompletedFrameIndex.load(std::memory_order_acquire);
    fence->handle = completed < current ? current : completed + 1;
}

// Does not block. Completion has frame granularity: a fence passes when its whole frame has
// completed, not when the GPU reaches the place it was inserted.
bool GfxDeviceMetalBase::HasGPUFencePassed(uint64_t sequence)
{
    return MetalCompletedFrameIndex.load(std::memory_order_acquire) >= sequence;
}

// ---- Fixed-function state

void GfxDeviceMetalBase::InvalidateState()
{
    GfxDevice::InvalidateState();
    BuiltinShaderParamValues& values = m_BuiltinParamValues;
    for (int kind : {kBuiltinMatrixView, kBuiltinMatrixProjection, kBuiltinMatrixViewProjection})
        values.matrices[kind].SetIdentity();
    values.worldView.SetIdentity();
    values.world.SetIdentity();
    values.userProjection.SetIdentity();
    // World, view and world-view are all identity now, so the product is already up to date.
    values.worldViewDirty = false;
    MetalCommandContext::State& state = m_Context.GetState();
    // The cached descriptions stay in place, so setting the same one again would return early. The
    // impossible reference -1 lets the next SetStencilState through, and the dirty flags make the
    // kept states be applied again.
    state.stencilRef = -1;
    state.depthDirty = state.rasterDirty = true;
    // Forgetting the last pipelines keeps a later draw or dispatch from taking a pipeline for
    // already bound on a new encoder.
    state.lastPipeline = state.computeProgram = state.lastComputePipeline = nullptr;
}

DeviceBlendState* GfxDeviceMetalBase::CreateBlendState(const GfxBlendState& state)
{
    BlendStateDesc desc;
    // Zeroing first gives padding and unset fields the same bytes for equal inputs, so the
    // description depends on nothing but the values copied in. The other three creators do the
    // same.
    std::memset(static_cast<void*>(&desc), 0, sizeof(desc));
    for (int i = 0; i < 8; ++i)
    {
        const GfxBlendTargetState& from = state.targets[i];
        RenderTargetBlendDesc& to = desc.targets[i];
        to.writeMask = from.writeMask;
        to.srcColorBlend = from.srcBlend;
        to.dstColorBlend = from.dstBlend;
        to.srcAlphaBlend = from.srcBlendAlpha;
        to.dstAlphaBlend = from.dstBlendAlpha;
        to.colorBlendOp = from.blendOp;
        to.alphaBlendOp = from.blendOpAlpha;
    }
    desc.separateMRTBlend = state.separateMRTBlend;
    desc.alphaToCoverage = state.alphaToMask;
    return AsDeviceState<DeviceBlendState>(m_StateCaches->CreateBlendState(desc));
}

DeviceDepthState* GfxDeviceMetalBase::CreateDepthState(const GfxDepthState& state)
{
    DepthStateDesc desc;
    std::memset(static_cast<void*>(&desc), 0, sizeof(desc));
    desc.depthWrite = state.depthWrite;
    desc.depthFunc = int8_t(state.depthFunc);
    return AsDeviceState<DeviceDepthState>(m_StateCaches->CreateDepthState(desc));
}

// Front and back faces keep separate operations, while the masks are shared. The reference value
// is not part of the description: it arrives with SetStencilState, so one state object serves many
// references.
DeviceStencilState* GfxDeviceMetalBase::CreateStencilState(const GfxStencilState& state)
{
    StencilStateDesc desc;
    std::memset(static_cast<void*>(&desc), 0, sizeof(desc));
    desc.enabled = state.enabled;
    desc.readMask = state.readMask;
    desc.writeMask = state.writeMask;
    desc.frontFunction = state.frontFunction;
    desc.frontPassOp = state.frontPassOp;
    desc.frontFailOp = state.frontFailOp;
    desc.frontDepthFailOp = state.frontDepthFailOp;
    desc.backFunction = state.backFunction;
    desc.backPassOp = state.backPassOp;
    desc.backFailOp = state.backFailOp;
    desc.backDepthFailOp = state.backDepthFailOp;
    return AsDeviceState<DeviceStencilState>(m_StateCaches->CreateStencilState(desc));
}

DeviceRasterState* GfxDeviceMetalBase::CreateRasterState(const GfxRasterState& state)
{
    RasterStateDesc desc;
    std::memset(static_cast<void*>(&desc), 0, sizeof(desc));
    desc.cullMode = int32_t(state.cullMode);
    desc.depthBias = state.depthBias;
    desc.slopeScaledDepthBias = state.slopeScaledDepthBias;
    desc.depthClip = state.depthClip;
    return AsDeviceState<DeviceRasterState>(m_StateCaches->CreateRasterState(desc));
}

void GfxDeviceMetalBase::SetBlendState(const DeviceBlendState* state)
{
    // Blend state is part of the pipeline: it enters the next pipeline key.
    m_Context.GetState().blend = AsDesc<BlendStateDesc>(state);
}

void GfxDeviceMetalBase::SetRasterState(const DeviceRasterState* state)
{
    MetalCommandContext::State& current = m_Context.GetState();
    const RasterStateDesc* desc = AsDesc<RasterStateDesc>(state);
    // Comparing pointers is enough, because the cache hands out one description per distinct
    // state. The early return keeps redundant sets from dirtying the encoder state.
    if (current.raster == desc)
        return;
    current.raster = desc;
    current.rasterDirty = true;
}

void GfxDeviceMetalBase::SetDepthState(const DeviceDepthState* state)
{
    MetalCommandContext::State& current = m_Context.GetState();
    const DepthStateDesc* desc = AsDesc<DepthStateDesc>(state);
    if (current.depth == desc)
        return;
    current.depth = desc;
    current.depthDirty = true;
}

void GfxDeviceMetalBase::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    MetalCommandContext::State& current = m_Context.GetState();
    const StencilStateDesc* desc = AsDesc<StencilStateDesc>(state);
    if (current.stencil == desc && current.stencilRef == stencilRef)
        return;
    current.stencil = desc;
    current.stencilRef = stencilRef;
    // Stencil shares the depth flag because Metal has a single combined depth-stencil state
    // object. A new reference alone also raises it.
    current.depthDirty = true;
}

void GfxDeviceMetalBase::SetSRGBWrite(bool enable)
{
    m_Context.GetState().sRGBWrite = enable;
}

bool GfxDeviceMetalBase::GetSRGBWrite()
{
    return m_Context.GetState().sRGBWrite;
}

void GfxDeviceMetalBase::SetUserBackfaceMode(bool enable)
{
    if (m_UserBackfaceMode == enable)
        return;
    m_UserBackfaceMode = enable;
    m_BuiltinParamValues.stateDirty = true;
    // A change of facing concerns more than culling: the stencil description has separate front
    // and back operations, so the depth-stencil state is marked as well. SetForceCullMode, which
    // leaves the facing alone, marks only the raster state.
    m_Context.GetState().depthDirty = m_Context.GetState().rasterDirty = true;
}

void GfxDeviceMetalBase::SetForceCullMode(int32_t mode)
{
    if (m_BuiltinParamValues.forceCullMode == mode)
        return;
    m_BuiltinParamValues.forceCullMode = mode;
    m_BuiltinParamValues.stateDirty = true;
    m_Context.GetState().rasterDirty = true;
}

void GfxDeviceMetalBase::SetWireframe(bool wire)
{
    MetalCommandContext::State& state = m_Context.GetState();
    if (state.wireframe == wire)
        return;
    state.wireframe = wire;
    state.rasterDirty = true;
}

bool GfxDeviceMetalBase::GetWireframe()
{
    return m_Context.GetState().wireframe;
}

void GfxDeviceMetalBase::SetBackfaceMode(bool backface)
{
    MetalCommandContext::State& state = m_Context.GetState();
    if (state.backface == backface)
        return;
    state.backface = backface;
    state.depthDirty = state.rasterDirty = true;
}

void GfxDeviceMetalBase::SetGlobalDepthBias(float bias, float slopeBias)
{
    GfxDevice::SetGlobalDepthBias(bias, slopeBias);
    m_Context.GetState().rasterDirty = true;
}

void GfxDeviceMetalBase::SetInvertProjectionMatrix(bool enable)
{
    if (m_BuiltinParamValues.projectionInverted == enable)
        return;
    // The base class goes first, so the stereo support is told once the new projection setting is
    // in place. The matrix setters below keep the same order.
    GfxDevice::SetInvertProjectionMatrix(enable);
    m_StereoSupport.OnProjectionInverted();
    m_Context.GetState().depthDirty = m_Context.GetState().rasterDirty = true;
}

void GfxDeviceMetalBase::SetViewMatrix(const Matrix4x4f& matrix)
{
    GfxDevice::SetViewMatrix(matrix);
    m_StereoSupport.OnViewMatrixSet();
}

void GfxDeviceMetalBase::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    GfxDevice::SetProjectionMatrix(matrix);
    m_StereoSupport.OnProjectionMatrixSet();
}

void GfxDeviceMetalBase::UpdateViewProjectionMatrix()
{
    m_BuiltinParamValues.dirty = 1;
    GfxDevice::UpdateViewProjectionMatrix();
    m_StereoSupport.OnViewProjectionUpdated();
}

// ---- Viewport and scissor

RectInt GfxDeviceMetalBase::FlipForColorSurface0(const RectInt& rect) const
{
    // Converts a rectangle for targets stored upside down, judged by color target 0 alone. Without
    // that target, or when it is neither a back buffer nor marked as flipped, the rectangle is
    // returned unchanged.
    const RenderSurfaceBase* surface = m_Context.GetSetup().color[0];
    const RenderSurfaceMetal* real = RenderSurfaceMetalOps::GetReal(const_cast<RenderSurfaceBase*>(surface));
    if (surface == nullptr || real == nullptr)
        return rect;
    if (surface->backBuffer == 0 && (real->flags & kMetalSurfaceVerticallyFlipped) == 0)
        return rect;
    // The flip must use the height really rendered. A surface 1080 high with a scaled size of 960
    // by 540 is flipped within 540 rows; if either scaled dimension is 0, the full 1080 counts.
    const int32_t height =
        surface->scaledWidth != 0 && surface->scaledHeight != 0 ? surface->scaledHeight : surface->height;
    return FlipMetalRect(rect, height);
}

void GfxDeviceMetalBase::SetDeviceViewport(const RectInt& rect)
{
    // The caller's rectangle is kept unflipped, so GetViewport returns exactly what was set,
    // whichever target is bound.
    m_StoredViewport = rect;
    // In side-by-side stereo the rectangle goes to the context as given, matching
    // SetStereoViewportRect, which does not flip either.
    const bool sideBySide = GetSinglePassStereo() == kSinglePassStereoSideBySide;
    m_Context.SetViewportRect(sideBySide ? rect : FlipForColorSurface0(rect));
}

RectInt GfxDeviceMetalBase::GetViewport()
{
    return m_StoredViewport;
}

void GfxDeviceMetalBase::SetDeviceScissorRect(const RectInt& rect)
{
    m_StoredScissor = rect;
    m_Context.SetScissorEnabled(true);
    m_Context.SetScissorRectangle(FlipForColorSurface0(rect));
}

void GfxDeviceMetalBase::DisableScissor()
{
    const RenderSurfaceBase* surface = m_Context.GetSetup().color[0];
    if (surface != nullptr)
    {
        const bool scaled = surface->scaledWidth != 0 && surface->scaledHeight != 0;
        // Metal has no switch for the scissor test, so turning it off means a rectangle that
        // covers the whole target, at its scaled size if it has one. m_StoredScissor is left
        // alone, and GetScissorRect still returns the last rectangle set.
        m_Context.SetScissorRectangle(RectInt(0, 0, scaled ? surface->scaledWidth : surface->width,
                                              scaled ? surface->scaledHeight : surface->height));
    }
    m_Context.SetScissorEnabled(false);
}

bool GfxDeviceMetalBase::IsScissorEnabled()
{
    return m_Context.IsScissorEnabled();
}

RectInt GfxDeviceMetalBase::GetScissorRect()
{
    return m_StoredScissor;
}

void GfxDeviceMetalBase::SetStereoViewportRect(const RectInt& rect)
{
    // The eye's viewport replaces the stored one, so GetViewport reports it. The stereo scissor
    // below differs: it goes to the context only, and GetScissorRect keeps the rectangle from
    // SetDeviceScissorRect.
    m_StoredViewport = rect;
    m_Context.SetViewportRect(rect);
}

void GfxDeviceMetalBase::EnableStereoScissor()
{
    m_Context.SetScissorEnabled(true);
}

void GfxDeviceMetalBase::SetStereoScissorRect(const RectInt& rect)
{
    m_Context.SetScissorRectangle(FlipForColorSurface0(rect));
}

// ---- Stereo support: the constant buffers arrive with the constant-buffer state; the uploads are kept.

void GfxDeviceMetalBase::CreateConstantBuffer(int, const StereoBufferKey&, int, const void*) {}
void GfxDeviceMetalBase::UploadBuffer(int, const void*) {}

void GfxDeviceMetalBase::UploadMatrix(int slot, int offset, const Matrix4x4f& matrix)
{
    // The push that makes the list 65 long drops the oldest 32 and leaves 33. Removing them in a
    // batch means the remaining entries are moved once in 32 pushes instead of on each one.
    m_StereoUploads.push_back(StereoUpload{slot, offset, matrix});
    // Only the newest uploads matter; the list stays short.
    if (m_StereoUploads.size() > 64)
        m_StereoUploads.erase(m_StereoUploads.begin(), m_StereoUploads.begin() + 32);
}

void GfxDeviceMetalBase::UploadVector(int, int, const float*) {}

// ---- Empty defaults until their parts exist: textures, programs and buffers

void GfxDeviceMetalBase::SetTextures(int32_t stage, int32_t count, const GfxTextureBinding* bindings)
{
    // A null array sets nothing, whatever the count says.
    for (int32_t i = 0; i < count && bindings != nullptr; ++i)
        m_Textures.SetTexture(stage, bindings[i].textureIndex, bindings[i].samplerIndex, -1, bindings[i].texture);
}

void GfxDeviceMetalBase::SetTextureParams(TextureID texture, int32_t, int32_t filter, int32_t wrapU, int32_t wrapV,
                                          int32_t wrapW, int32_t anisoLevel, float)
{
    // The operation carries no mip flag: the texture's own level count says whether it has mip maps.
    const MTLTexture* native = m_Textures.GetTexture(texture);
    // A texture ID without a Metal texture counts as having no mip maps.
    m_Textures.SetTextureParams(texture, filter, wrapU, wrapV, wrapW, anisoLevel,
                                native != nullptr && native->mipmapLevelCount() > 1);
}

// Creating, initializing and deleting report an error on this base device, while updates and
// writes do nothing quietly. Callers get null from here and from BeginBufferWrite and must not
// write through it.
GfxBuffer* GfxDeviceMetalBase::CreateBuffer(const GfxBufferDesc&)
{
    ErrorString("Can't allocate buffers from graphics jobs");
    return nullptr;
}

void GfxDeviceMetalBase::InitializeBuffer(GfxBuffer*, const void*, uint32_t)
{
    ErrorString("Can't initialize buffers from graphics jobs");
}

void GfxDeviceMetalBase::UpdateBuffer(GfxBuffer*, const void*, uint32_t) {}

void* GfxDeviceMetalBase::BeginBufferWrite(GfxBuffer*, size_t, size_t)
{
    return nullptr;
}

void GfxDeviceMetalBase::EndBufferWrite(GfxBuffer*, size_t) {}

void GfxDeviceMetalBase::DeleteBuffer(GfxBuffer*)
{
    ErrorString("Can't delete buffers from graphics jobs");
}

void GfxDeviceMetalBase::UploadTexture2D(TextureID, const TextureUploadDesc&) {}
void GfxDeviceMetalBase::UploadTextureSubData2D(TextureID, const uint8_t*, uint32_t, int32_t, const RectInt&, uint32_t)
{
}
void GfxDeviceMetalBase::UploadTextureCube(TextureID, const TextureUploadDesc&) {}
void GfxDeviceMetalBase::UploadTexture3D(TextureID, const TextureUploadDesc&) {}

void GfxDeviceMetalBase::DeleteTexture(TextureID texture)
{
    m_Textures.DeleteTexture(texture);
}

// The pointer is cast without a check, so it must be a Metal texture. Unregistering takes the same
// path as DeleteTexture.
void GfxDeviceMetalBase::RegisterNativeTexture(TextureID texture, void* nativeTexture)
{
    m_Textures.RegisterNativeTexture(texture, static_cast<MTLTexture*>(nativeTexture));
}

void GfxDeviceMetalBase::UnregisterNativeTexture(TextureID texture)
{
    m_Textures.DeleteTexture(texture);
}

bool GfxDeviceMetalBase::CaptureScreenshot(const RectInt&, uint8_t*)
{
    return false;
}

bool GfxDeviceMetalBase::ReadbackImage(ImageReference&, const RectInt&, int32_t, int32_t)
{
    return false;
}

// ---- Render targets and surfaces

void GfxDeviceMetalBase::SetRenderTargets(const RenderTargetSetup& setup)
{
    if (!m_Context.HasSameTargets(setup))
    {
        // Needs both setups, so it has to run before SetRenderTargetsImpl replaces the one the
        // context holds.
        RenderSurfaceMetalOps::ClearLeftPerUseFlags(m_Context.GetSetup(), setup, false);
        ++m_Stats.GetDrawStats().renderTargetChanges;
        m_Context.SetRenderTargetsImpl(setup, nullptr, nullptr, nullptr);
        SplitCommandBuffer();
    }
    else
    {
        // The same targets: a pending pass opens now, and the new actions apply to the next pass.
        if (m_Context.IsPassPending())
            m_Context.EnsureRenderEncoder();
        m_Context.CopySetup(setup);
    }
    // Told after the change: new targets reset the viewport to their size, which would drop the eye's viewport.
    if (const int32_t mode = GetSinglePassStereo(); mode != kSinglePassStereoNone)
        m_StereoSupport.SetMode(mode);
}

// Splits the pass's attachment list into color slots and one depth target. With attachments A,
// depth, B and depth index 1, A becomes color 0 and B color 1: each color after the depth
// attachment moves down by one, a shift NextSubPass repeats for its indices. Unlike
// SetRenderTargets it does not compare with the current targets, so each call sets them anew.
void GfxDeviceMetalBase::BeginRenderPass(const RenderPassSetup& pass)
{
    RenderTargetSetup setup;
    std::memset(static_cast<void*>(&setup), 0, sizeof(setup));
    ColorRGBAf clearColors[8];
    float clearDepth = 0.0f;
    uint32_t clearStencil = 0;
    for (size_t i = 0; i < pass.attachments.size(); ++i)
    {
        const RenderPassAttachment& attachment = pass.attachments[i];
        if (int32_t(i) == pass.depthAttachment)
        {
            setup.depth = attachment.surface;
            setup.depthLoadAction = uint8_t(attachment.loadAction);
            setup.depthStoreAction = uint8_t(attachment.storeAction);
            clearDepth = attachment.ClearDepth();
            clearStencil = attachment.ClearStencil();
            continue;
        }
        // Colors past the limit are skipped, but the loop goes on because the depth attachment may
        // still follow.
        if (setup.colorCount >= kMaxColorRenderTargets)
            continue;
        const int32_t index = setup.colorCount++;
        setup.color[index] = attachment.surface;
        setup.colorLoadAction[index] = uint8_t(attachment.loadAction);
        setup.colorStoreAction[index] = uint8_t(attachment.storeAction);
        clearColors[index] = ColorRGBAf(attachment.clearColor[0], attachment.clearColor[1], attachment.clearColor[2],
                                        attachment.clearColor[3]);
    }
    if (!pass.attachments.empty())
    {
        // Mip level, face and slice exist once per setup, so the first attachment decides them for
        // all, even when it is the depth attachment.
        const RenderPassAttachment& first = pass.attachments[0];
        setup.mipLevel = first.MipLevel();
        setup.cubemapFace = first.Face();
        setup.depthSlice = first.DepthSlice();
    }
    // Has to be set before NextSubPass below, which reads it back to build the maps of the first
    // sub-pass.
    m_Context.SetDepthAttachmentIndex(pass.depthAttachment);
    ++m_Stats.GetDrawStats().renderTargetChanges;
    m_Context.SetRenderTargetsImpl(setup, clearColors, &clearDepth, &clearStencil);
    SplitCommandBuffer();
    NextSubPass();
}

void GfxDeviceMetalBase::NextSubPass()
{
    const int32_t depthIndex = m_Context.GetDepthAttachmentIndex();
    // Nibble i (from the top): the sub-pass's i-th attachment, lowered by one past the depth attachment (an
    // unsigned comparison, so nothing is lowered without one); i itself past the sub-pass's count. An input
    // that is the depth attachment counts as 7 before the lowering.
    auto map = [depthIndex](const dynamic_array<int32_t>* indices, bool inputs)
    {
        // With depth at index 0, colors {2, 1} become 1 and 0, and the untouched places follow:
        // 0x10234567. Inputs {0, 2} give 0x61234567: input 0 is the depth attachment, so it turns
        // into 7 and is lowered to 6, while 2 is lowered to 1.
        uint32_t value = 0;
        const int32_t count = indices != nullptr ? int32_t(indices->size()) : 0;
        for (int32_t i = 0; i < 8; ++i)
        {
            uint32_t nibble = uint32_t(i);
            if (i < count)
            {
                uint32_t attachment = uint32_t((*indices)[i]);
                if (inputs && int32_t(attachment) == depthIndex)
                    attachment = 7;
                if (attachment > uint32_t(depthIndex))
                    --attachment;
                nibble = attachment & 0xF;
            }
            value |= nibble << (28 - 4 * i);
        }
        return value;
    };
    // Without a sub-pass record both maps come out as the identity, 0x01234567, which is distinct
    // from the no-map value EndRenderPass sets.
    const RenderPassSubPass* subPass = GetCurrentSubPassRecord();
    m_Context.SetSubPassMaps(map(subPass != nullptr ? &subPass->inputs : nullptr, true),
                             map(subPass != nullptr ? &subPass->colors : nullptr, false));
}

// Only drops the sub-pass maps and the depth index, so later passes are not remapped. The targets
// stay set until the next change.
void GfxDeviceMetalBase::EndRenderPass()
{
    m_Context.SetSubPassMaps(MetalCommandContext::kNoSubPassMap, MetalCommandContext::kNoSubPassMap);
    m_Context.SetDepthAttachmentIndex(-1);
}

void GfxDeviceMetalBase::DiscardContents(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    // Set on the record for the surface's next use; the call below deals with the attachments the
    // context holds now.
    surface->loadAction = kLoadActionDontCare;
    m_Context.DiscardAttachments(surface);
}

RenderSurfaceBase* GfxDeviceMetalBase::GetActiveRenderColorSurface(int32_t index)
{
    return index >= 0 && index < kMaxColorRenderTargets ? m_Context.GetSetup().color[index] : nullptr;
}

RenderSurfaceBase* GfxDeviceMetalBase::GetActiveRenderDepthSurface()
{
    return m_Context.GetSetup().depth;
}

int32_t GfxDeviceMetalBase::GetActiveRenderTargetCount()
{
    return m_Context.GetSetup().colorCount;
}

int32_t GfxDeviceMetalBase::GetActiveRenderSurfaceWidth()
{
    const RenderTargetSetup& setup = m_Context.GetSetup();
    // Color 0 decides and depth stands in for depth-only passes; with neither the size is 0. This
    // is the full size, not the scaled one FlipForColorSurface0 uses.
    const RenderSurfaceBase* surface = setup.color[0] != nullptr ? setup.color[0] : setup.depth;
    return surface != nullptr ? surface->width : 0;
}

int32_t GfxDeviceMetalBase::GetActiveRenderSurfaceHeight()
{
    const RenderTargetSetup& setup = m_Context.GetSetup();
    const RenderSurfaceBase* surface = setup.color[0] != nullptr ? setup.color[0] : setup.depth;
    return surface != nullptr ? surface->height : 0;
}

bool GfxDeviceMetalBase::IsActiveRenderSurfaceBackBuffer()
{
    const RenderSurfaceBase* surface = m_Context.GetSetup().color[0];
    // A depth-only setup is reported as not being the back buffer, even if its depth surface
    // belongs to it.
    return surface != nullptr && surface->backBuffer != 0;
}

void GfxDeviceMetalBase::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // Stored before the pass ends, so that anything falling back to the back buffer from then on
    // finds the new surfaces.
    m_BackBufferColor = color;
    m_BackBufferDepth = depth;
    m_Context.EndCurrentRenderPass(false);
}

uint32_t GfxDeviceMetalBase::GetRenderSurfaceRecordSize(bool color)
{
    return color ? kMetalColorSurfaceRecordSize : kMetalDepthSurfaceRecordSize;
}

bool GfxDeviceMetalBase::CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, uint32_t format)
{
    // The color format is translated from a graphics format to a render texture format first; the
    // depth format below is passed on as it is.
    RenderSurfaceMetalOps::CreateColorTextures(surface, int32_t(GetRenderTextureFormatFromGraphicsFormat(format)), 0, 0);
    return true;
}

bool GfxDeviceMetalBase::CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, uint32_t depthFormat)
{
    RenderSurfaceMetalOps::CreateDepthTextures(surface, int32_t(depthFormat), 0, 0);
    return true;
}

void GfxDeviceMetalBase::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    RenderSurfaceMetalOps::Destroy(surface);
}

void GfxDeviceMetalBase::SetRenderSurfaceScale(RenderSurfaceBase* surface, float widthScale, float heightScale)
{
    RenderSurfaceMetalOps::ResizeForScale(surface, widthScale, heightScale);
}

void GfxDeviceMetalBase::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    // The textures go first, while the record that refers to them is still there for the base
    // class to deallocate.
    RenderSurfaceMetalOps::ReleaseTextures(surface);
    GfxDevice::DeallocRenderSurface(surface);
}

void GfxDeviceMetalBase::SetRenderSurfaceFlags(RenderSurfaceBase* surface, uint32_t flags)
{
    RenderSurfaceMetal* real = RenderSurfaceMetalOps::GetReal(surface);
    if (real == nullptr)
        return;
    if ((flags & kMetalPerUseKeepMultisampled) != 0 && !GetGraphicsCaps().metal.hasStoreAndMultisampleResolve &&
        real->mainTexture != nullptr)
    {
        const RenderTargetSetup& setup = m_Context.GetSetup();
        // Compares the real surfaces, since a setup may hold an alias record of the back buffer
        // rather than the surface itself.
        bool current = RenderSurfaceMetalOps::GetReal(setup.depth) == real;
        for (int32_t i = 0; i < setup.colorCount && i < 8 && !current; ++i)
            current = RenderSurfaceMetalOps::GetReal(setup.color[i]) == real;
        // A surface the pass renders into now cannot change how it is attached.
        if (current)
            flags &= ~kMetalPerUseKeepMultisampled;
    }
    // Replaces the whole set instead of adding to it, so flags missing from the argument are
    // cleared.
    real->perUseFlags = flags;
}

// ---- Debug groups

void GfxDeviceMetalBase::BeginProfileEvent(const ProfilerMarker* marker)
{
    // A null marker still pushes a group, with an empty name, because EndProfileEvent pops one
    // whatever its marker is. Skipping the push would close an outer group too early.
    m_Context.PushDebugGroup(marker != nullptr ? marker->name : "");
}

void GfxDeviceMetalBase::EndProfileEvent(const ProfilerMarker*)
{
    m_Context.PopDebugGroup();
}
