/*
 * Records the device's work into Metal command buffers and encoders. Setting targets or asking for
 * a clear ends the running pass and stores what the next one needs; EnsureRenderEncoder later
 * turns that state into a render-pass descriptor and opens the encoder. EndRenderEncoder settles
 * store actions, closes the encoder and carries out a commit that was put off meanwhile. Compute
 * work can also go into an early command buffer that runs ahead of the main one. Fences, where the
 * system has them, chain successive encoders, and the clear values and debug groups are shared by
 * all contexts.
 */
#include "Runtime/GfxDevice/metal/MetalCommandContext.h"

#include "Runtime/GfxDevice/metal/FrameTimingManagerMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalBase.h"
#include "Runtime/GfxDevice/metal/MetalClassTable.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include "Runtime/Misc/PlatformShell.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Used for attachments whose load action asks for a clear without a RecordClear pending.
// SetRenderTargetsImpl rewrites them for each new target setup.
MetalAttachmentClearValues s_ClearValues;
// The open debug groups, oldest first.
std::vector<std::string> s_DebugGroups;

const GraphicsCapsMetal& MetalCaps()
{
    return GetGraphicsCaps().metal;
}

bool FrameTimingStatsEnabled()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->enableFrameTimingStats;
}

// GPUEndTime − GPUStartTime, each read only when the command buffer answers it.
double GPUSeconds(MTLCommandBuffer* commandBuffer)
{
    const double start = commandBuffer->respondsToSelector("GPUStartTime") ? commandBuffer->GPUStartTime() : 0.0;
    const double end = commandBuffer->respondsToSelector("GPUEndTime") ? commandBuffer->GPUEndTime() : 0.0;
    return end - start;
}

// A pending clear wins over the engine's load action. Any value other than clear and don't-care
// loads the old contents.
MTLLoadAction ColorLoadAction(bool clear, uint8_t engineLoad)
{
    if (clear || engineLoad == kLoadActionClear)
        return MTLLoadActionClear;
    return engineLoad == kLoadActionDontCare ? MTLLoadActionDontCare : MTLLoadActionLoad;
}

// A first use never loads undefined contents: don't-care becomes clear, and the flag goes.
MTLLoadAction ApplyFirstUse(MTLLoadAction action, uint8_t& firstUse)
{
    // Load and clear pass through unchanged on a first use, yet they use up the flag too.
    if (firstUse == 0)
        return action;
    firstUse = 0;
    return action == MTLLoadActionDontCare ? MTLLoadActionClear : action;
}

// Level, slice and depth plane of a target inside its texture, by the texture's dimension.
void PlaceAttachment(MTLRenderPassAttachmentDescriptor* attachment, MTLTexture* texture,
                     const RenderSurfaceBase& surface, const RenderTargetSetup& setup)
{
    // At least one level is assumed, so that the upper bound of the clamp cannot fall below 0.
    // With 5 levels, a requested mip of 9 becomes 4.
    const int32_t levels = int32_t(std::max<NSUInteger>(texture->mipmapLevelCount(), 1));
    attachment->setLevel(NSUInteger(std::clamp(setup.mipLevel, 0, levels - 1)));
    NSUInteger slice = 0, depthPlane = 0;
    switch (surface.dim)
    {
    case 5: // 2D array
    case 6: // cube array
        // The depth slice goes in as the array slice unchanged, with negative values becoming 0;
        // the cubemap face is not consulted for these two dimensions.
        slice = NSUInteger(std::max(setup.depthSlice, 0));
        break;
    case 3:
        // A 3D texture has no slices; its layer is chosen by the depth plane, and the slice stays
        // 0.
        depthPlane = NSUInteger(std::max(setup.depthSlice, 0));
        break;
    case 4:
        // The slice of a cube map is its face, 0 to 5, so an unset negative face renders into face
        // 0.
        slice = NSUInteger(std::clamp(setup.cubemapFace, 0, 5));
        break;
    default:
        break;
    }
    attachment->setSlice(slice);
    attachment->setDepthPlane(depthPlane);
}

// True when a surface asks to stay multisampled but the device cannot store and resolve in one
// pass. Such a surface is then rendered straight into its resolve texture. The choice of texture
// and the sample count in the format key both rest on this answer and must agree, or pipelines
// would not match the attachments.
bool KeepsMultisampled(const RenderSurfaceMetal& surface)
{
    return (surface.perUseFlags & kMetalPerUseKeepMultisampled) != 0 && !MetalCaps().hasStoreAndMultisampleResolve;
}
} // namespace

// Hands out the live values, so a change shows up in the next descriptor built, not in a pass
// already open.
MetalAttachmentClearValues& GetMetalAttachmentClearValues()
{
    return s_ClearValues;
}

// Reconciles the wanted store action with what the attachment and device allow. A plain store with
// a resolve texture becomes store-and-resolve where supported, otherwise just resolve, which gives
// up the multisampled contents. Without a resolve texture, either resolving action falls back to
// store. Used both when the descriptor is built and when deferred actions are settled.
MTLStoreAction ChooseMetalStoreAction(uint8_t storeAction, uint32_t perUseFlags, MTLStorageMode storageMode,
                                      bool hasResolve, bool alreadyResolved, bool hasStoreAndResolve)
{
    uint8_t action = storeAction;
    // Here the pass draws into the resolve texture itself, so there is nothing left to resolve and
    // the contents have to be stored.
    if ((perUseFlags & kMetalPerUseKeepMultisampled) != 0 && !hasStoreAndResolve)
        action = kStoreActionStore;
    else if (hasResolve)
    {
        // With a resolve texture attached, don't-care concerns the samples: the resolved image is
        // still produced.
        if (storageMode == MTLStorageModeMemoryless || action == kStoreActionDontCare)
            action = kStoreActionResolve;
        // Runs after the step above and may widen its result: an attachment marked as already
        // resolved gets store-and-resolve where the device has it.
        if (alreadyResolved || action == kStoreActionStore || action == kStoreActionStoreAndResolve)
            action = hasStoreAndResolve ? kStoreActionStoreAndResolve : kStoreActionResolve;
        // Memoryless contents cannot be stored, only resolved.
        if (storageMode == MTLStorageModeMemoryless)
            action = kStoreActionResolve;
    }
    else if (action == kStoreActionResolve || action == kStoreActionStoreAndResolve)
        action = kStoreActionStore;
    switch (action)
    {
    case kStoreActionStore:
        return MTLStoreActionStore;
    case kStoreActionResolve:
        return MTLStoreActionMultisampleResolve;
    case kStoreActionStoreAndResolve:
        return MTLStoreActionStoreAndMultisampleResolve;
    default:
        return MTLStoreActionDontCare;
    }
}

// Converts between bottom-up and top-down rows. On a surface 100 high, y 10 and height 20 give
// edges 90 and 70, so y is 70 and the height 20. Taking the smaller edge as y also handles
// negative heights. A rectangle crossing row 0 is cut: y 90 and height 20 give edges 10 and -10,
// so y is 0 and the height 10.
RectInt FlipMetalRect(const RectInt& rect, int32_t surfaceHeight)
{
    const int32_t top = surfaceHeight - rect.y;
    const int32_t bottom = surfaceHeight - rect.y - rect.height;
    const int32_t y = std::max(0, std::min(top, bottom));
    const int32_t height = std::max(0, std::max(top, bottom) - y);
    return RectInt(rect.x, y, rect.width, height);
}

MetalCommandContext::MetalCommandContext(GfxDeviceMetalBase* device) : m_Device(device), m_ConstantBuffers(*this)
{
    // Clears padding too, because HasSameTargets compares the setup as raw bytes.
    std::memset(static_cast<void*>(&m_Setup), 0, sizeof(m_Setup));
    m_ClearColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    m_Viewport = RectInt(0, 0, 0, 0);
    m_Scissor = RectInt(0, 0, 0, 0);
}

// Neither ends an encoder nor commits: open work has to be finished before the context is
// destroyed.
MetalCommandContext::~MetalCommandContext()
{
    m_Descriptor = StrongRef<MTLRenderPassDescriptor>();
}

bool MetalCommandContext::UsesFences() const
{
    return MetalCaps().hasFences;
}

// ---- Command buffers

MTLCommandBuffer* MetalCommandContext::GetCommandBuffer(bool create)
{
    // The display's rendering queue; a device without a shell display renders through a queue of its own.
    MTLCommandQueue* queue = ShellMetalCommandQueue(false);
    if (queue == nullptr)
    {
        // Made once and kept. newCommandQueue returns an owned reference, which Adopt takes over
        // without another retain.
        if (!m_OwnQueue && m_Device->GetMTLDevice() != nullptr)
            m_OwnQueue = StrongRef<MTLCommandQueue>::Adopt(m_Device->GetMTLDevice()->newCommandQueue());
        queue = m_OwnQueue.get();
    }
    // The queue can change between calls. Work recorded for the old queue is committed before the
    // switch.
    if (queue != m_Queue.get())
    {
        // While a render encoder is open the commit waits, and m_CommandBuffer keeps the old
        // queue's buffer until the pass ends; this call then returns that old buffer.
        if (m_CommandBuffer)
            CommitNowOrAfterRenderEncoder();
        m_Queue = queue;
    }
    // With create false this is a pure query that may return null. Null also comes back when there
    // is no queue.
    if (!m_CommandBuffer && create && m_Queue)
    {
        m_CommandBuffer = m_Queue->commandBuffer();
        // Metal accepts completion handlers only before a command buffer is committed, so the
        // handler is attached right at creation.
        if (FrameTimingStatsEnabled())
        {
            // The handler shares the manager: the command buffer may complete after the device is gone.
            std::shared_ptr<FrameTimingManagerMetal> timing = m_Device->GetFrameTimingShared();
            if (timing)
                m_CommandBuffer->addCompletedHandler([timing](MTLCommandBuffer* commandBuffer)
                                                     { timing->SetMainGPUTime(GPUSeconds(commandBuffer)); });
        }
    }
    return m_CommandBuffer.get();
}

// Commits the early command buffer first, then the main one, and waits on both as asked. No render
// or blit encoder may be open, since Metal does not allow committing a buffer with an active
// encoder; an open compute encoder is ended here.
void MetalCommandContext::CommitCommandBuffer(WaitMode wait)
{
    // Must come before the early buffer is released below, because EndComputeEncoder picks its
    // fence by whether that buffer exists.
    EndComputeEncoder();
    m_ConstantBuffers.CloseBlocks();
    if (m_EarlyCommandBuffer)
    {
        m_EarlyCommandBuffer->commit();
        if (wait == kWaitScheduled)
            m_EarlyCommandBuffer->waitUntilScheduled();
        else if (wait == kWaitCompleted)
            m_EarlyCommandBuffer->waitUntilCompleted();
        // Dropped after the commit, as a committed buffer takes no more encoders; the next
        // OpenEarlyComputeEncoder makes a new one.
        m_EarlyCommandBuffer = StrongRef<MTLCommandBuffer>();
        if (UsesFences())
            m_ComputeFences[0] = m_ComputeFences[1] = StrongRef<MTLFence>();
    }
    if (m_CommandBuffer)
    {
        MTLCommandBuffer* commandBuffer = m_CommandBuffer.get();
        // Fixes the main buffer's place in the queue behind the early one, which was enqueued when
        // it was made.
        commandBuffer->enqueue();
        commandBuffer->commit();
        if (wait == kWaitScheduled)
            commandBuffer->waitUntilScheduled();
        else if (wait == kWaitCompleted)
            commandBuffer->waitUntilCompleted();
        m_CommandBuffer = StrongRef<MTLCommandBuffer>();
        // The fence chain starts afresh with the next command buffer: its first render encoder
        // finds no predecessor to wait for.
        if (UsesFences())
            m_RenderFences[0] = m_RenderFences[1] = StrongRef<MTLFence>();
    }
}

// Safe to call in the middle of a pass: the request is remembered, and EndRenderEncoder carries it
// out once the encoder is closed. Several requests during one pass lead to a single commit.
void MetalCommandContext::CommitNowOrAfterRenderEncoder()
{
    if (IsRenderEncoderOpen())
        m_CommitPending = true;
    else
        CommitCommandBuffer(kWaitNone);
}

// ---- Encoders

void MetalCommandContext::PushDebugGroups(MTLCommandEncoder* encoder) const
{
    // A new encoder starts without groups, so the open ones are replayed from the outermost
    // inwards to restore the nesting.
    for (const std::string& name : s_DebugGroups)
        encoder->pushDebugGroup(name);
}

void MetalCommandContext::PopDebugGroups(MTLCommandEncoder* encoder) const
{
    // Closes as many groups as the list holds. That balances because PushDebugGroup and
    // PopDebugGroup keep an open encoder in step with the list.
    for (size_t i = 0; i < s_DebugGroups.size(); ++i)
        encoder->popDebugGroup();
}

void MetalCommandContext::PushDebugGroup(const char* name)
{
    // A null name is stored as an empty one, so the matching pop still finds an entry.
    s_DebugGroups.emplace_back(name != nullptr ? name : "");
    // Picks the open encoder in the order render, parallel, compute, blit. With none open the name
    // just stays in the list, and the next encoder receives it through PushDebugGroups.
    MTLCommandEncoder* encoder = m_RenderEncoder     ? static_cast<MTLCommandEncoder*>(m_RenderEncoder.get())
                                 : m_ParallelEncoder ? static_cast<MTLCommandEncoder*>(m_ParallelEncoder.get())
                                 : m_ComputeEncoder  ? static_cast<MTLCommandEncoder*>(m_ComputeEncoder.get())
                                                     : static_cast<MTLCommandEncoder*>(m_BlitEncoder.get());
    if (encoder != nullptr)
        encoder->pushDebugGroup(s_DebugGroups.back());
}

void MetalCommandContext::PopDebugGroup()
{
    // A pop without a matching push is ignored, so the encoder's groups cannot be closed once too
    // often.
    if (s_DebugGroups.empty())
        return;
    s_DebugGroups.pop_back();
    MTLCommandEncoder* encoder = m_RenderEncoder     ? static_cast<MTLCommandEncoder*>(m_RenderEncoder.get())
                                 : m_ParallelEncoder ? static_cast<MTLCommandEncoder*>(m_ParallelEncoder.get())
                                 : m_ComputeEncoder  ? static_cast<MTLCommandEncoder*>(m_ComputeEncoder.get())
                                                     : static_cast<MTLCommandEncoder*>(m_BlitEncoder.get());
    if (encoder != nullptr)
        encoder->popDebugGroup();
}

// Opens the encoder for the descriptor built beforehand and brings it up to date with fences,
// debug groups and bindings. If there is no command buffer or descriptor, or Metal returns no
// encoder, it leaves quietly, so callers must still check for an encoder.
void MetalCommandContext::OpenRenderEncoder()
{
    MTLCommandBuffer* commandBuffer = GetCommandBuffer(true);
    if (commandBuffer == nullptr || !m_Descriptor)
        return;
    MTLCommandEncoder* opened = nullptr;
    if (m_Parallel)
    {
        m_ParallelEncoder = commandBuffer->parallelRenderCommandEncoderWithDescriptor(m_Descriptor.get());
        opened = m_ParallelEncoder.get();
    }
    else
    {
        m_RenderEncoder = commandBuffer->renderCommandEncoderWithDescriptor(m_Descriptor.get());
        opened = m_RenderEncoder.get();
    }
    if (opened == nullptr)
        return;
    if (UsesFences() && m_Device->GetMTLDevice() != nullptr)
    {
        // The newest fence becomes the previous one; the new encoder waits for what its predecessor updated.
        m_RenderFences[1] = m_RenderFences[0];
        // Created with the encoder; EndRenderEncoder, or a compute or blit encoder that follows,
        // updates it.
        m_RenderFences[0] = StrongRef<MTLFence>::Adopt(m_Device->GetMTLDevice()->newFence());
        // The wait covers vertex and fragment work, so neither stage can read what the previous
        // encoder is still writing. A parallel encoder skips it.
        if (m_RenderFences[1] && m_RenderEncoder)
            m_RenderEncoder->waitForFence(m_RenderFences[1].get(),
                                          MTLRenderStages(MTLRenderStageVertex | MTLRenderStageFragment));
    }
    PushDebugGroups(opened);
    // The first draw on every encoder sets pipeline, depth-stencil and raster state, and the encoder receives
    // every buffer bound since the bindings were reset.
    m_State.depthDirty = m_State.rasterDirty = true;
    // A new encoder inherits no state. Forgetting the last pipelines keeps the next draw or
    // dispatch from taking them for already set.
    m_State.lastPipeline = m_State.computeProgram = m_State.lastComputePipeline = nullptr;
    m_ConstantBuffers.FlushBufferBindings(1, 1, 2);
    if (m_RenderEncoder)
        m_Device->GetTextures().BindRenderStages(m_RenderEncoder.get(), true);
}

// Makes sure a pass is open before a draw, and costs nothing if one is. A blit encoder is not
// ended here: whoever opened one must have called EndBlitEncoder, because a command buffer takes
// one encoder at a time.
void MetalCommandContext::EnsureRenderEncoder()
{
    if (IsRenderEncoderOpen())
        return;
    BuildRenderPassDescriptor();
    // An open compute encoder would block the render encoder on the same command buffer.
    EndComputeEncoder();
    OpenRenderEncoder();
    // Rectangles set while no encoder was open were merely remembered; they reach Metal here.
    ApplyViewport();
    ApplyScissor();
}

// Gives a real store action to attachments built with MTLStoreActionUnknown. It must run before
// endEncoding, since Metal requires the choice by then.
void MetalCommandContext::ApplyDeferredStoreActions()
{
    MTLRenderPassDescriptor* descriptor = m_Descriptor.get();
    const GraphicsCapsMetal& caps = MetalCaps();
    for (int32_t i = 0; i < m_Setup.colorCount && i < 8; ++i)
    {
        const MTLRenderPassColorAttachmentDescriptor* attachment = descriptor->colorAttachments()->Made(NSUInteger(i));
        // Skips slots that got no attachment and those whose store action was already fixed in the
        // descriptor.
        if (attachment == nullptr || attachment->texture() == nullptr ||
            attachment->storeAction() != MTLStoreActionUnknown)
            continue;
        const RenderSurfaceMetal* surface = RenderSurfaceMetalOps::GetReal(m_Setup.color[i]);
        // Reads the setup as it is now, so a DiscardAttachments made during the pass counts for
        // attachments without a resolve texture. With one, m_Resolved was set when the descriptor
        // was built, and the result resolves regardless.
        const MTLStoreAction action =
            ChooseMetalStoreAction(m_Setup.colorStoreAction[i], surface != nullptr ? surface->perUseFlags : 0,
                                   attachment->texture()->storageMode(), attachment->resolveTexture() != nullptr,
                                   m_Resolved[i] != 0, caps.hasStoreAndMultisampleResolve);
        if (m_RenderEncoder)
            m_RenderEncoder->setColorStoreAction(action, NSUInteger(i));
        else if (m_ParallelEncoder)
            m_ParallelEncoder->setColorStoreAction(action, NSUInteger(i));
    }
    if (const MTLRenderPassDepthAttachmentDescriptor* depth = descriptor->MadeDepthAttachment())
        if (depth->texture() != nullptr && depth->storeAction() == MTLStoreActionUnknown)
        {
            // A resolve texture takes priority over the requested action; otherwise anything but
            // don't-care is stored.
            const MTLStoreAction action = depth->resolveTexture() != nullptr ? MTLStoreActionMultisampleResolve
                                          : m_Setup.depthStoreAction == kStoreActionDontCare ? MTLStoreActionDontCare
                                                                                             : MTLStoreActionStore;
            if (m_RenderEncoder)
                m_RenderEncoder->setDepthStoreAction(action);
            else if (m_ParallelEncoder)
                m_ParallelEncoder->setDepthStoreAction(action);
        }
    if (const MTLRenderPassStencilAttachmentDescriptor* stencil = descriptor->MadeStencilAttachment())
        if (stencil->texture() != nullptr && stencil->storeAction() == MTLStoreActionUnknown)
        {
            // Stencil has no action of its own in the setup and follows the depth store action.
            const MTLStoreAction action =
                m_Setup.depthStoreAction == kStoreActionDontCare ? MTLStoreActionDontCare : MTLStoreActionStore;
            if (m_RenderEncoder)
                m_RenderEncoder->setStencilStoreAction(action);
            else if (m_ParallelEncoder)
                m_ParallelEncoder->setStencilStoreAction(action);
        }
}

// Closes the pass in a fixed order: store actions, fence, debug groups, endEncoding, then the
// delayed commit, the reset of the clear values and last the callback. With no render encoder open
// it still ends a compute encoder and then returns, without calling back.
void MetalCommandContext::EndRenderEncoder()
{
    EndComputeEncoder();
    if (!IsRenderEncoderOpen())
        return;
    if (MetalCaps().hasDeferredStoreActions && m_Descriptor)
        ApplyDeferredStoreActions();
    m_Descriptor = StrongRef<MTLRenderPassDescriptor>();
    MTLCommandEncoder* ended = m_ParallelEncoder ? static_cast<MTLCommandEncoder*>(m_ParallelEncoder.get())
                                                 : static_cast<MTLCommandEncoder*>(m_RenderEncoder.get());
    // Signals the fence after both stages, so the next encoder's wait covers everything drawn
    // here. This has to be encoded before endEncoding.
    if (!m_ParallelEncoder && UsesFences() && m_RenderFences[0])
        m_RenderEncoder->updateFence(m_RenderFences[0].get(),
                                     MTLRenderStages(MTLRenderStageVertex | MTLRenderStageFragment));
    PopDebugGroups(ended);
    ended->endEncoding();
    // Both references go before the commit below, which needs all encoders closed.
    m_ParallelEncoder = StrongRef<MTLParallelRenderCommandEncoder>();
    m_RenderEncoder = StrongRef<MTLRenderCommandEncoder>();
    m_ConstantBuffers.ResetBindings();
    if (m_CommitPending)
    {
        // Lowered before the commit, so that one request is carried out once.
        m_CommitPending = false;
        CommitCommandBuffer(kWaitNone);
    }
    ResetPassValues();
    // Comes last, so the callback finds the encoder closed and the pass values reset.
    if (m_EndOfPass != nullptr)
        m_EndOfPass(m_EndOfPassUserData, *this);
}

// Returns the clear state to its defaults so that a clear is not applied again in a later pass.
// The default depth of 1.0 is in unreversed terms; BuildRenderPassDescriptor turns it into 0.0.
void MetalCommandContext::ResetPassValues()
{
    std::memset(m_Resolved, 0, sizeof(m_Resolved));
    m_ClearFlags = 0;
    m_ClearColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    m_ClearDepth = 1.0f;
    m_ClearStencil = 0;
    m_PassPending = false;
}

MTLBlitCommandEncoder* MetalCommandContext::OpenBlitEncoder()
{
    // Also runs a clear that is still pending, so copies see the cleared contents. The targets are
    // kept for drawing to resume afterwards. EndCurrentRenderPass itself calls this method for
    // mipmaps; that does not loop, because EndRenderEncoder has by then closed the encoder and
    // dropped the pending clear.
    EndCurrentRenderPass(true);
    EndComputeEncoder();
    MTLCommandBuffer* commandBuffer = GetCommandBuffer(true);
    if (commandBuffer == nullptr)
        return nullptr;
    m_BlitEncoder = commandBuffer->blitCommandEncoder();
    if (!m_BlitEncoder)
        return nullptr;
    // It waits for the fence the last encoder updated (the newest), so that its copies see that encoder's writes.
    if (UsesFences() && m_RenderFences[0])
        m_BlitEncoder->waitForFence(m_RenderFences[0].get());
    PushDebugGroups(m_BlitEncoder.get());
    return m_BlitEncoder.get();
}

// Counterpart of OpenBlitEncoder, needed before another encoder opens on the command buffer. Does
// nothing when no blit encoder is open.
void MetalCommandContext::EndBlitEncoder()
{
    if (!m_BlitEncoder)
        return;
    // Updates the same fence the encoder waited for, so the next encoder that waits on it also
    // waits for the copies.
    if (UsesFences() && m_RenderFences[0])
        m_BlitEncoder->updateFence(m_RenderFences[0].get());
    PopDebugGroups(m_BlitEncoder.get());
    m_BlitEncoder->endEncoding();
    m_BlitEncoder = StrongRef<MTLBlitCommandEncoder>();
}

void MetalCommandContext::EndComputeEncoder()
{
    if (!m_ComputeEncoder)
        return;
    if (UsesFences())
    {
        // With an early command buffer the newest compute fence is used, otherwise the newest
        // render fence; if that one is null, no update is encoded.
        MTLFence* fence = m_EarlyCommandBuffer ? m_ComputeFences[0].get() : m_RenderFences[0].get();
        if (fence != nullptr)
            m_ComputeEncoder->updateFence(fence);
    }
    PopDebugGroups(m_ComputeEncoder.get());
    m_ComputeEncoder->endEncoding();
    m_ComputeEncoder = StrongRef<MTLComputeCommandEncoder>();
    // Bindings end with their encoder, so the record of them must go too, or the next compute
    // encoder would miss buffers believed to be bound.
    m_ConstantBuffers.ResetComputeBindings();
}

// Opens compute work that runs before everything in the main command buffer. As it uses a buffer
// of its own, a render pass in the main one can stay open. An encoder already open is returned as
// it is, whichever buffer it belongs to.
MTLComputeCommandEncoder* MetalCommandContext::OpenEarlyComputeEncoder()
{
    if (m_ComputeEncoder)
        return m_ComputeEncoder.get();
    if (!m_EarlyCommandBuffer)
    {
        // Made after the current command buffer but enqueued now: it runs first.
        GetCommandBuffer(true);
        if (!m_Queue)
            return nullptr;
        m_EarlyCommandBuffer = m_Queue->commandBuffer();
        if (!m_EarlyCommandBuffer)
            return nullptr;
        // Enqueueing reserves the place in the queue now. The main buffer is not enqueued until
        // CommitCommandBuffer, so it comes later even though it was made earlier.
        m_EarlyCommandBuffer->enqueue();
    }
    m_ComputeEncoder = m_EarlyCommandBuffer->computeCommandEncoder();
    if (m_ComputeEncoder)
        PushDebugGroups(m_ComputeEncoder.get());
    return m_ComputeEncoder.get();
}

// Opens compute work in the main command buffer, in order with the drawing. It does not end a
// render pass, so the caller must have done that first. Null means there was no command buffer or
// no encoder.
MTLComputeCommandEncoder* MetalCommandContext::OpenComputeEncoder()
{
    if (m_ComputeEncoder)
        return m_ComputeEncoder.get();
    MTLCommandBuffer* commandBuffer = GetCommandBuffer(true);
    if (commandBuffer == nullptr)
        return nullptr;
    m_ComputeEncoder = commandBuffer->computeCommandEncoder();
    if (!m_ComputeEncoder)
        return nullptr;
    // It waits for the last encoder's fence, so that the kernels see what was drawn before them.
    if (UsesFences() && m_RenderFences[0])
        m_ComputeEncoder->waitForFence(m_RenderFences[0].get());
    PushDebugGroups(m_ComputeEncoder.get());
    return m_ComputeEncoder.get();
}

// Holds one callback, and a new one replaces the old; null turns it off. The user data is handed
// back as given and must stay valid as long as the callback is set.
void MetalCommandContext::SetEndOfPassCallback(EndOfPassCallback callback, void* userData)
{
    m_EndOfPass = callback;
    m_EndOfPassUserData = userData;
}

// Finishes whatever the current targets still owe: an open pass is ended and automatic mipmaps are
// generated, or a pending clear is run. Unless the targets are kept, the setup then returns to the
// back buffer.
void MetalCommandContext::EndCurrentRenderPass(bool keepTargets)
{
    // Remembered up front because EndRenderEncoder changes the answer, which the clear step below
    // still needs.
    const bool wasOpen = IsRenderEncoderOpen();
    if (wasOpen)
    {
        EndRenderEncoder();
        for (int32_t i = 0; i < m_Setup.colorCount && i < 8; ++i)
        {
            const RenderSurfaceMetal* surface = RenderSurfaceMetalOps::GetReal(m_Setup.color[i]);
            const uint32_t autoMips = kMetalSurfaceHasMips | kMetalSurfaceAutoGenerateMips;
            // Both flags are required: a surface with mips but without automatic generation keeps
            // the levels it has.
            if (surface == nullptr || (surface->flags & autoMips) != autoMips || surface->mainTexture == nullptr)
                continue;
            if (MTLBlitCommandEncoder* blit = OpenBlitEncoder())
            {
                // Must follow the end of the pass, since the lower levels are computed from the
                // level just rendered. Each surface gets a blit encoder of its own.
                blit->generateMipmapsForTexture(surface->mainTexture);
                EndBlitEncoder();
            }
        }
    }
    if (!wasOpen && m_PassPending)
    {
        // The pending clears run in a pass of their own, on the targets they were asked for, before the targets
        // go back to the back buffer.
        BuildRenderPassDescriptor();
        // An empty pass is enough: the clears happen through its load actions, without any draw.
        OpenRenderEncoder();
        EndRenderEncoder();
    }
    if (!keepTargets)
    {
        RenderSurfaceBase* color = m_Device->GetBackBufferColorSurface();
        m_Setup.color[0] = color;
        // The other slots are emptied so that no stale surface takes part in a later byte
        // comparison in HasSameTargets.
        for (int32_t i = 1; i < 8; ++i)
            m_Setup.color[i] = nullptr;
        m_Setup.depth = m_Device->GetBackBufferDepthSurface();
        m_Setup.colorCount = 1;
        const int32_t width = TargetWidth(), height = TargetHeight();
        // Just stored, since no render encoder is open here; EnsureRenderEncoder sends them with
        // the next pass.
        m_Viewport = RectInt(0, 0, width, height);
        m_Scissor = RectInt(0, 0, width, height);
        RecomputeFormatSetIndex();
    }
}

// ---- Render-pass descriptors

int32_t MetalCommandContext::TargetWidth() const
{
    // The first colour target decides the size, and the depth target stands in for depth-only
    // setups.
    const RenderSurfaceBase* surface = m_Setup.color[0] != nullptr ? m_Setup.color[0] : m_Setup.depth;
    if (surface == nullptr)
        return 0;
    // The scaled size counts when both of its sides are set: 1920 wide with a scaled size of 960 ×
    // 540 gives 960, but with a scaled height of 0 it gives 1920. TargetHeight applies the same
    // test, so the two never mix scaled and full sizes.
    return surface->scaledWidth != 0 && surface->scaledHeight != 0 ? surface->scaledWidth : surface->width;
}

int32_t MetalCommandContext::TargetHeight() const
{
    const RenderSurfaceBase* surface = m_Setup.color[0] != nullptr ? m_Setup.color[0] : m_Setup.depth;
    if (surface == nullptr)
        return 0;
    return surface->scaledWidth != 0 && surface->scaledHeight != 0 ? surface->scaledHeight : surface->height;
}

// Returns the texture to render into and, through resolve, the one to resolve to, or null if there
// is none. For a surface kept multisampled on a device without store-and-resolve, the resolve
// texture becomes the render target.
MTLTexture* MetalCommandContext::AttachmentTexture(RenderSurfaceBase* target, MTLTexture*& resolve)
{
    RenderSurfaceMetal* surface = RenderSurfaceMetalOps::GetReal(target);
    resolve = nullptr;
    if (surface == nullptr)
        return nullptr;
    // The back buffer of the frame: its drawable is taken now, once until the shell links the surface again.
    RenderSurfaceMetalOps::AcquireDisplayDrawable(surface);
    // Read after the drawable was acquired, because for a display surface that step decides which
    // texture is current.
    MTLTexture* texture = surface->mainTexture;
    if (surface->samples > 1)
    {
        // A resolve texture given by ID takes priority, and noResolve has no say over it; the flag
        // just suppresses the surface's own second texture.
        if (surface->resolveTextureID != 0)
            resolve = m_Device->GetTextures().GetTexture(surface->resolveTextureID);
        else if (surface->noResolve == 0)
            resolve = surface->secondTexture;
        if (KeepsMultisampled(*surface) && resolve != nullptr)
        {
            // Without store-and-resolve the pass renders into the resolve texture itself.
            texture = resolve;
            resolve = nullptr;
        }
    }
    return texture;
}

// Translates the setup, the pending clear and the shared clear values into a new descriptor. It
// has side effects: the first-use flags of the surfaces are used up and m_Resolved is rewritten,
// so build it once for each pass that is really opened.
void MetalCommandContext::BuildRenderPassDescriptor()
{
    const MetalClassTable& classes = GetMetalClassTable();
    m_Descriptor =
        StrongRef<MTLRenderPassDescriptor>::Adopt(MetalNew<MTLRenderPassDescriptor>(classes.renderPassDescriptor));
    // The clear now belongs to this descriptor; its flags and values stay until ResetPassValues.
    m_PassPending = false;
    MTLRenderPassDescriptor* descriptor = m_Descriptor.get();
    if (descriptor == nullptr)
        return;
    const GraphicsCapsMetal& caps = MetalCaps();
    const bool deferred = caps.hasDeferredStoreActions;
    for (int32_t i = 0; i < m_Setup.colorCount && i < 8; ++i)
    {
        MTLTexture* resolve = nullptr;
        MTLTexture* texture = AttachmentTexture(m_Setup.color[i], resolve);
        // An empty slot is skipped but keeps its index, so the later attachments still match their
        // shader outputs.
        if (texture == nullptr)
            continue;
        RenderSurfaceMetal* surface = RenderSurfaceMetalOps::GetReal(m_Setup.color[i]);
        MTLRenderPassColorAttachmentDescriptor* attachment =
            MetalNew<MTLRenderPassColorAttachmentDescriptor>(classes.renderPassColorAttachmentDescriptor);
        if (attachment == nullptr)
            continue;
        attachment->setTexture(texture);
        PlaceAttachment(attachment, texture, *surface, m_Setup);
        // RecordClear gives one colour for all targets, while a clear by load action uses the
        // colour of the slot.
        const bool clear = (m_ClearFlags & kClearColor) != 0;
        const ColorRGBAf& color = clear ? m_ClearColor : s_ClearValues.colors[i];
        attachment->setClearColor(MTLClearColor{color.r, color.g, color.b, color.a});
        attachment->setLoadAction(ApplyFirstUse(ColorLoadAction(clear, m_Setup.colorLoadAction[i]), surface->firstUse));
        // Where the device can defer, the choice is left open and ApplyDeferredStoreActions makes
        // it at the end of the pass; otherwise it is final here.
        attachment->setStoreAction(
            deferred
                ? MTLStoreActionUnknown
                : ChooseMetalStoreAction(m_Setup.colorStoreAction[i], surface->perUseFlags, texture->storageMode(),
                                         resolve != nullptr, m_Resolved[i] != 0, caps.hasStoreAndMultisampleResolve));
        if (resolve != nullptr)
            attachment->setResolveTexture(resolve);
        m_Resolved[i] = resolve != nullptr ? 1 : 0;
        descriptor->colorAttachments()->setObject(attachment, NSUInteger(i));
        // Gives back the reference from MetalNew; the descriptor holds the attachment from here
        // on.
        attachment->release();
    }

    RenderSurfaceMetalDepth* depth = RenderSurfaceMetalOps::GetRealDepth(m_Setup.depth);
    if (depth != nullptr && (depth->mainTexture != nullptr || depth->secondTexture != nullptr))
    {
        const bool keep = KeepsMultisampled(*depth);
        // The depth counterpart of the swap in AttachmentTexture: a kept multisampled surface
        // renders into its second texture.
        MTLTexture* texture = keep && depth->secondTexture != nullptr ? depth->secondTexture : depth->mainTexture;
        MTLRenderPassDepthAttachmentDescriptor* attachment =
            texture != nullptr
                ? MetalNew<MTLRenderPassDepthAttachmentDescriptor>(classes.renderPassDepthAttachmentDescriptor)
                : nullptr;
        if (attachment != nullptr)
        {
            attachment->setTexture(texture);
            PlaceAttachment(attachment, texture, *depth, m_Setup);
            // RecordClear stores unreversed depth, so a clear to 1.0 reaches Metal as 0.0.
            const bool clear = (m_ClearFlags & kClearDepth) != 0;
            // Reversed depth.
            attachment->setClearDepth(1.0 - double(clear ? m_ClearDepth : s_ClearValues.depth));
            attachment->setLoadAction(ApplyFirstUse(ColorLoadAction(clear, m_Setup.depthLoadAction), depth->firstUse));
            MTLStoreAction store =
                m_Setup.depthStoreAction == kStoreActionDontCare ? MTLStoreActionDontCare : MTLStoreActionStore;
            // Replaces even don't-care. It applies to devices with depth resolve but without
            // store-and-resolve, and not when the second texture is already the render target.
            if (depth->secondTexture != nullptr && !keep && caps.hasDepthResolve && !caps.hasStoreAndMultisampleResolve)
            {
                store = MTLStoreActionMultisampleResolve;
                attachment->setResolveTexture(depth->secondTexture);
            }
            attachment->setStoreAction(deferred ? MTLStoreActionUnknown : store);
            descriptor->setDepthAttachment(attachment);
            attachment->release();
        }
        MTLTexture* stencilTexture = depth->stencilTexture;
        MTLRenderPassStencilAttachmentDescriptor* stencil =
            stencilTexture != nullptr
                ? MetalNew<MTLRenderPassStencilAttachmentDescriptor>(classes.renderPassStencilAttachmentDescriptor)
                : nullptr;
        if (stencil != nullptr)
        {
            stencil->setTexture(stencilTexture);
            PlaceAttachment(stencil, stencilTexture, *depth, m_Setup);
            const bool clear = (m_ClearFlags & kClearStencil) != 0;
            stencil->setClearStencil(clear ? m_ClearStencil : s_ClearValues.stencil);
            // Stencil shares the depth load action but has a first-use flag of its own, because it
            // is a separate texture whose contents may still be undefined.
            stencil->setLoadAction(
                ApplyFirstUse(ColorLoadAction(clear, m_Setup.depthLoadAction), depth->stencilFirstUse));
            const MTLStoreAction store =
                m_Setup.depthStoreAction == kStoreActionDontCare ? MTLStoreActionDontCare : MTLStoreActionStore;
            stencil->setStoreAction(deferred ? MTLStoreActionUnknown : store);
            descriptor->setStencilAttachment(stencil);
            stencil->release();
        }
    }
}

// ---- Targets

void MetalCommandContext::RecomputeFormatSetIndex()
{
    MetalAttachmentFormatKey key;
    // Zeroes unused slots and padding, so equal formats give identical bytes.
    std::memset(static_cast<void*>(&key), 0, sizeof(key));
    const int32_t count = std::clamp(m_Setup.colorCount, 0, 8);
    for (int32_t i = 0; i < count; ++i)
        key.colorFormats[i] = uint16_t(RenderSurfaceMetalOps::GetPixelFormat(m_Setup.color[i]));
    key.depthFormat = uint16_t(RenderSurfaceMetalOps::GetPixelFormat(m_Setup.depth));
    const RenderSurfaceMetal* first = count > 0 ? RenderSurfaceMetalOps::GetReal(m_Setup.color[0]) : nullptr;
    // Taken from the first colour surface: 4 samples give 4, a surface kept multisampled without
    // store-and-resolve gives 1, as does a count of 0 or a missing surface.
    key.sampleCount = first == nullptr ? 1 : KeepsMultisampled(*first) ? 1 : std::max<uint8_t>(first->samples, 1);
    key.colorCount = uint8_t(count);
    // Goes stale whenever the targets change, so code that assigns m_Setup or its surfaces must
    // call this method afterwards.
    m_FormatSetIndex = m_Device->GetAttachmentFormatIndex(key);
}

bool MetalCommandContext::HasSameTargets(const RenderTargetSetup& setup) const
{
    // Eight colour pointers and one depth pointer take 72 bytes, and four 32-bit integers bring
    // that to 88. Load and store actions lie outside the compared range, so setups that differ in
    // those alone count as the same. The assertion stops the build if the layout shifts.
    static_assert(offsetof(RenderTargetSetup, flags) == 88, "surfaces, count, face, mip and slice");
    return std::memcmp(&setup, &m_Setup, offsetof(RenderTargetSetup, flags)) == 0;
}

// Replaces the setup without ending the pass or touching viewport, scissor and clear values,
// unlike SetRenderTargetsImpl.
void MetalCommandContext::CopySetup(const RenderTargetSetup& setup)
{
    m_Setup = setup;
    RecomputeFormatSetIndex();
}

void MetalCommandContext::SetRenderTargetsImpl(const RenderTargetSetup& setup, const ColorRGBAf* clearColors,
                                               const float* clearDepth, const uint32_t* clearStencil)
{
    if (MetalCaps().clearsMultisampleFlagsOnTargetChange)
    {
        // Multisampled surfaces leaving their slot lose their per-use flags.
        for (int32_t i = 0; i < m_Setup.colorCount && i < 8; ++i)
            if (RenderSurfaceMetal* surface = RenderSurfaceMetalOps::GetReal(m_Setup.color[i]))
                if (surface->samples >= 2 && (i >= setup.colorCount || setup.color[i] != m_Setup.color[i]))
                    surface->perUseFlags = 0;
        if (RenderSurfaceMetal* surface = RenderSurfaceMetalOps::GetReal(m_Setup.depth))
            if (surface->samples >= 2 && setup.depth != m_Setup.depth)
                surface->perUseFlags = 0;
    }
    // Comes before the assignment below, because ending the pass still reads the old setup for
    // store actions, mipmaps and pending clears.
    EndCurrentRenderPass(true);
    m_Setup = setup;
    RecomputeFormatSetIndex();
    // The bound keeps the shift valid. A target 1024 wide at mip 2 gets a viewport 256 wide.
    const int32_t mip = std::clamp(setup.mipLevel, 0, 15);
    const int32_t width = TargetWidth() >> mip, height = TargetHeight() >> mip;
    m_Viewport = RectInt(0, 0, width, height);
    m_Scissor = RectInt(0, 0, width, height);
    const int32_t count = std::clamp(setup.colorCount, 0, 8);
    // Covers all eight slots, not just those in use, so colours from an earlier setup cannot
    // return when more targets are bound.
    for (int32_t i = 0; i < 8; ++i)
        s_ClearValues.colors[i] =
            clearColors != nullptr && i < count ? clearColors[i] : ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    s_ClearValues.depth = clearDepth != nullptr ? *clearDepth : 0.0f;
    s_ClearValues.stencil = clearStencil != nullptr ? *clearStencil : 0;
}

// Metal clears at the start of a pass, so the current one is ended and the clear becomes a load
// action of the next. If another clear was still pending, ending the pass runs it first, so two
// clears in a row both take effect.
void MetalCommandContext::RecordClear(uint32_t flags, const ColorRGBAf& color, float depth, uint32_t stencil)
{
    EndCurrentRenderPass(true);
    m_ClearFlags = flags & (kClearColor | kClearDepth | kClearStencil);
    m_ClearColor = color;
    m_ClearDepth = depth;
    m_ClearStencil = stencil;
    m_PassPending = true;
}

// Marks the surface's contents as not needed after the pass, in every slot that holds it. On
// devices with deferred store actions this still reaches the open pass; elsewhere that pass's
// actions are already fixed, and the change counts from the next descriptor.
void MetalCommandContext::DiscardAttachments(RenderSurfaceBase* surface)
{
    for (int32_t i = 0; i < m_Setup.colorCount && i < 8; ++i)
        if (m_Setup.color[i] == surface)
            m_Setup.colorStoreAction[i] = kStoreActionDontCare;
    if (m_Setup.depth == surface)
        m_Setup.depthStoreAction = kStoreActionDontCare;
}

// ---- Viewport and scissor

void MetalCommandContext::SetViewportRect(const RectInt& rect)
{
    // Stored even when no encoder is open; EnsureRenderEncoder applies it later.
    m_Viewport = rect;
    ApplyViewport();
}

void MetalCommandContext::SetScissorRectangle(const RectInt& rect)
{
    m_Scissor = rect;
    ApplyScissor();
}

void MetalCommandContext::ApplyViewport()
{
    // A parallel encoder has no viewport of its own, so in that mode nothing is sent.
    if (!m_RenderEncoder)
        return;
    m_RenderEncoder->setViewport(MTLViewport{double(m_Viewport.x), double(m_Viewport.y), double(m_Viewport.width),
                                             double(m_Viewport.height), 0.0, 1.0});
}

void MetalCommandContext::ApplyScissor()
{
    // While the scissor is disabled the rectangle is kept but not sent.
    if (!m_RenderEncoder || !m_ScissorEnabled)
        return;
    // Negative values are raised to 0 before the conversion, as they would otherwise wrap to huge
    // unsigned numbers.
    m_RenderEncoder->setScissorRect(
        MTLScissorRect{NSUInteger(std::max(m_Scissor.x, 0)), NSUInteger(std::max(m_Scissor.y, 0)),
                       NSUInteger(std::max(m_Scissor.width, 0)), NSUInteger(std::max(m_Scissor.height, 0))});
}
