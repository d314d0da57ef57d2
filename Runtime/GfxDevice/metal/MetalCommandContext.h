#pragma once
// The Metal device's command context: the frame's command buffers on the display's queue, the encoders (at most
// one render-type encoder; compute and blit encoders around single operations), the fences that order them, and
// the render-target part that turns the engine's targets, load and store actions and clears into render-pass
// descriptors. Passes open lazily: a target change or a clear only records what the next pass starts with, and
// the pass opens at the next draw, drawn clear, flush or present. Device thread only.

#include "Metal/Metal.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/metal/MetalConstantBufferState.h"
#include "Runtime/GfxDevice/utilities/GfxDeviceStateCache.h"
#include "Runtime/Math/Color.h"

#include <cstdint>

class GfxDeviceMetalBase;
class GpuProgramMetal;
class GpuProgramParameters;
struct BuiltinMatrixParameter;
struct GraphicsCapsMetal;

// The store action a pass attachment ends with (engine store codes 0 Store, 1 Resolve, 2 StoreAndResolve,
// 3 DontCare): a surface that must keep its multisampled contents without store-and-resolve stores; with a
// resolve texture a memoryless texture or DontCare resolves, and an attachment already resolved (or asked to
// store) stores and resolves where the device can, else resolves; without one the resolves store.
MTLStoreAction ChooseMetalStoreAction(uint8_t storeAction, uint32_t perUseFlags, MTLStorageMode storageMode,
                                      bool hasResolve, bool alreadyResolved, bool hasStoreAndResolve);

// A rectangle given for a surface whose image is upside down (the back buffer, flipped surfaces): y and height
// turned over the surface height, never negative.
RectInt FlipMetalRect(const RectInt& rect, int32_t surfaceHeight);

class MetalCommandContext
{
public:
    typedef void (*EndOfPassCallback)(void* userData, MetalCommandContext& context);
    enum WaitMode : int32_t
    {
        kWaitNone = 0,
        kWaitScheduled = 1,
        kWaitCompleted = 2,
    };
    enum ClearFlags : uint32_t
    {
        kClearColor = 1,
        kClearDepth = 2,
        kClearStencil = 4,
    };
    static constexpr uint32_t kNoSubPassMap = 0x01234567;

    explicit MetalCommandContext(GfxDeviceMetalBase* device);
    ~MetalCommandContext();
    MetalCommandContext(const MetalCommandContext&) = delete;
    MetalCommandContext& operator=(const MetalCommandContext&) = delete;

    // Command buffers.
    MTLCommandBuffer* GetCommandBuffer(bool create);
    // Ends the compute encoder, then commits the early and current command buffers, waiting as asked.
    void CommitCommandBuffer(WaitMode wait);
    // A commit now, or, while a render encoder is open, as soon as it ends.
    void CommitNowOrAfterRenderEncoder();
    bool IsCommitPending() const { return m_CommitPending; }
    MTLCommandQueue* GetCommandQueue() const { return m_Queue.get(); }

    // Encoders.
    MTLRenderCommandEncoder* GetRenderEncoder() const { return m_RenderEncoder.get(); }
    MTLComputeCommandEncoder* GetComputeEncoder() const { return m_ComputeEncoder.get(); }
    // A compute encoder on the early command buffer, which is enqueued when it is made and so runs before the
    // current one, whose render encoder may stay open (tessellation patch kernels).
    MTLComputeCommandEncoder* OpenEarlyComputeEncoder();
    // A compute encoder on the current command buffer (the open one when there is one).
    MTLComputeCommandEncoder* OpenComputeEncoder();
    bool IsRenderEncoderOpen() const { return m_RenderEncoder || m_ParallelEncoder; }
    // Opens the pass when no render encoder is open, and replays what every new encoder gets.
    void EnsureRenderEncoder();
    void EndRenderEncoder();
    MTLBlitCommandEncoder* OpenBlitEncoder();
    void EndBlitEncoder();
    void EndComputeEncoder();
    // Ends the pass; without keeping targets the back buffer becomes the target again. A pass still pending
    // (a recorded clear) is opened and ended, so that its clears run.
    void EndCurrentRenderPass(bool keepTargets);
    void SetEndOfPassCallback(EndOfPassCallback callback, void* userData);

    // Render targets.
    // Copies the setup (after ending the pass) with the clear values of its attachments, or none.
    void SetRenderTargetsImpl(const RenderTargetSetup& setup, const ColorRGBAf* clearColors, const float* clearDepth,
                              const uint32_t* clearStencil);
    // The first 88 bytes of the setup (surfaces, count, face, mip, slice) equal the current ones.
    bool HasSameTargets(const RenderTargetSetup& setup) const;
    // Same targets: only the actions and flags are taken (the pass stays open).
    void CopySetup(const RenderTargetSetup& setup);
    const RenderTargetSetup& GetSetup() const { return m_Setup; }
    // For the load and store actions that readback changes before the next pass.
    RenderTargetSetup& GetMutableSetup() { return m_Setup; }
    // Records a clear for the next pass (ending the open pass first) and marks it pending.
    void RecordClear(uint32_t flags, const ColorRGBAf& color, float depth, uint32_t stencil);
    bool IsPassPending() const { return m_PassPending; }
    MTLRenderPassDescriptor* GetRenderPassDescriptor() const { return m_Descriptor.get(); }
    // Gives every current attachment holding the surface the store action DontCare.
    void DiscardAttachments(RenderSurfaceBase* surface);
    bool IsAttachmentResolved(int32_t index) const { return index >= 0 && index < 8 && m_Resolved[index] != 0; }
    void SetAttachmentResolved(int32_t index) { m_Resolved[index] = 1; }
    uint16_t GetFormatSetIndex() const { return m_FormatSetIndex; }
    void RecomputeFormatSetIndex();

    // Sub-pass maps and the depth attachment of the active render pass.
    uint32_t GetInputMap() const { return m_InputMap; }
    uint32_t GetColorOutputMap() const { return m_ColorOutputMap; }
    void SetSubPassMaps(uint32_t input, uint32_t colorOutput) { m_InputMap = input, m_ColorOutputMap = colorOutput; }
    int32_t GetDepthAttachmentIndex() const { return m_DepthAttachmentIndex; }
    void SetDepthAttachmentIndex(int32_t index) { m_DepthAttachmentIndex = index; }

    // Viewport and scissor, as applied to the encoder (already flipped).
    void SetViewportRect(const RectInt& rect);
    void SetScissorRectangle(const RectInt& rect);
    void SetScissorEnabled(bool enabled) { m_ScissorEnabled = enabled; }
    bool IsScissorEnabled() const { return m_ScissorEnabled; }
    const RectInt& GetViewportRect() const { return m_Viewport; }
    const RectInt& GetScissorRectangle() const { return m_Scissor; }
    void ApplyViewport();
    void ApplyScissor();

    // Debug groups: pushed onto the open encoder and onto every encoder opened while they are open.
    void PushDebugGroup(const char* name);
    void PopDebugGroup();

    // Fixed-function state (the draw path applies it to the encoder).
    struct State
    {
        const BlendStateDesc* blend = nullptr;
        const RasterStateDesc* raster = nullptr;
        const DepthStateDesc* depth = nullptr;
        const StencilStateDesc* stencil = nullptr;
        int32_t stencilRef = -1;
        bool backface = false;
        bool wireframe = false;
        bool sRGBWrite = false;
        bool depthDirty = true;
        bool rasterDirty = true;
        // What the last encoder was given; forgotten when an encoder opens.
        void* lastPipeline = nullptr;
        void* computeProgram = nullptr;
        void* lastComputePipeline = nullptr;
    };
    State& GetState() { return m_State; }
    const State& GetState() const { return m_State; }

    // Constant buffers and buffer bindings.
    MetalConstantBufferState& GetConstantBuffers() { return m_ConstantBuffers; }

    // The current programs and their layouts of stages 1 (vertex) and 2 (fragment).
    GpuProgramMetal* GetProgram(int32_t stage) const { return stage >= 1 && stage <= 2 ? m_Programs[stage] : nullptr; }
    const GpuProgramParameters* GetParameters(int32_t stage) const
    {
        return stage >= 1 && stage <= 5 ? m_Parameters[stage] : nullptr;
    }
    void SetProgram(int32_t stage, GpuProgramMetal* program, const GpuProgramParameters* parameters)
    {
        if (stage >= 1 && stage <= 2)
            m_Programs[stage] = program;
        if (stage >= 1 && stage <= 5)
            m_Parameters[stage] = parameters;
    }
    // Where the six built-in matrices are read: the stages that read each and, per stage, the constant-buffer
    // entry and byte offset.
    struct BuiltinMatrixLocation
    {
        uint8_t stageMask = 0;
        const BuiltinMatrixParameter* record[6] = {};
        int32_t entry[6] = {-1, -1, -1, -1, -1, -1};
    };
    BuiltinMatrixLocation& GetBuiltinMatrix(int32_t slot) { return m_BuiltinMatrices[slot]; }

    // Random-write targets: a texture or a buffer id per slot, and the highest slot set (-1 none).
    TextureID randomWriteTextures[8] = {};
    uint32_t randomWriteBuffers[8] = {};
    int32_t randomWriteHighest = -1;

    // The fences, newest first (iOS 10 and later with fences).
    MTLFence* GetRenderFence(int which) const { return m_RenderFences[which].get(); }

private:
    void OpenRenderEncoder();
    void BuildRenderPassDescriptor();
    void ResetPassValues();
    // The texture a surface attachment renders into, acquiring the drawable of a linked surface now.
    MTLTexture* AttachmentTexture(RenderSurfaceBase* surface, MTLTexture*& resolve);
    int32_t TargetWidth() const;
    int32_t TargetHeight() const;
    bool UsesFences() const;
    void PushDebugGroups(MTLCommandEncoder* encoder) const;
    void PopDebugGroups(MTLCommandEncoder* encoder) const;
    // The store actions decided at the end of a pass.
    void ApplyDeferredStoreActions();

    GfxDeviceMetalBase* m_Device;
    StrongRef<MTLCommandQueue> m_Queue;
    StrongRef<MTLCommandQueue> m_OwnQueue; // without a shell display
    StrongRef<MTLCommandBuffer> m_CommandBuffer;
    StrongRef<MTLCommandBuffer> m_EarlyCommandBuffer;
    StrongRef<MTLFence> m_RenderFences[2];
    StrongRef<MTLFence> m_ComputeFences[2];
    StrongRef<MTLParallelRenderCommandEncoder> m_ParallelEncoder;
    StrongRef<MTLRenderCommandEncoder> m_RenderEncoder;
    StrongRef<MTLComputeCommandEncoder> m_ComputeEncoder;
    StrongRef<MTLBlitCommandEncoder> m_BlitEncoder;
    bool m_Parallel = false;
    bool m_CommitPending = false;
    EndOfPassCallback m_EndOfPass = nullptr;
    void* m_EndOfPassUserData = nullptr;

    RenderTargetSetup m_Setup;
    uint8_t m_Resolved[8] = {};
    uint32_t m_ClearFlags = 0;
    ColorRGBAf m_ClearColor;
    float m_ClearDepth = 1.0f;
    uint32_t m_ClearStencil = 0;
    bool m_PassPending = false;
    StrongRef<MTLRenderPassDescriptor> m_Descriptor;
    RectInt m_Viewport;
    RectInt m_Scissor;
    bool m_ScissorEnabled = false;
    uint16_t m_FormatSetIndex = 0xFFFF;
    uint32_t m_InputMap = kNoSubPassMap;
    uint32_t m_ColorOutputMap = kNoSubPassMap;
    int32_t m_DepthAttachmentIndex = -1;
    State m_State;
    GpuProgramMetal* m_Programs[3] = {};
    const GpuProgramParameters* m_Parameters[6] = {};
    BuiltinMatrixLocation m_BuiltinMatrices[6];
    MetalConstantBufferState m_ConstantBuffers;
};

// The clear colour of each colour attachment and the clear depth and stencil a pass starts with when its setup
// asked for a clear (SetRenderTargetsImpl writes them).
struct MetalAttachmentClearValues
{
    ColorRGBAf colors[8];
    float depth = 0.0f;
    uint32_t stencil = 0;
};
MetalAttachmentClearValues& GetMetalAttachmentClearValues();
