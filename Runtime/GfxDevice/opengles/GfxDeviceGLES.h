#pragma once
// The OpenGL ES device: creation for a renderer and a context level, the frame (begin, end, present), the
// context switch, render state, the draw path with its statistics, render targets through the current
// context's FrameBufferGLES, and single-pass stereo. It always runs on the thread that owns the GL context
// (no recording client, no render thread). Objects it creates on its context (GPU programs, blit
// programs) reach its call layer through the published DeviceContextGLES.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDrawBatch.h"
#include "Runtime/GfxDevice/GfxResourceIDMap.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"
#include "Runtime/GfxDevice/opengles/BuffersGLES.h"
#include "Runtime/GfxDevice/opengles/ContextManagerGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceContextGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/TextureIdMapGLES.h"
#include "Runtime/GfxDevice/opengles/VertexDeclarationGLES.h"
#include "Runtime/GfxDevice/opengles/VertexInputGLES.h"

#include <map>
#include <memory>
#include <vector>

class GlslGpuProgramGLES;
struct BufferParameter;
struct GraphicsCaps;
class GfxDeviceGLES;

// The stereo half of the device: its own object, since the stereo interface's viewport and scissor
// operations share their names with the device's.
class SinglePassStereoGLES : public ISinglePassStereoImpl
{
public:
    explicit SinglePassStereoGLES(GfxDeviceGLES& device) : m_Device(device) {}

    void SetViewport(const RectInt& rect) override;
    void EnableScissor() override;
    void SetScissorRect(const RectInt& rect) override;
    void SetStereoEye(int eye, bool indexOnly) override;
    void CreateConstantBuffer(int slot, const StereoBufferKey& key, int size, const void* data) override;
    void UploadBuffer(int slot, const void* data) override;
    void UploadMatrix(int slot, int offset, const Matrix4x4f& matrix) override;
    void UploadVector(int slot, int offset, const float* vector) override;
    void DrawStereo(const StereoDrawArguments& arguments, bool doubleInstances) override;

    // The constant-buffer list index of stereo slot `slot`; -1 when unset.
    int32_t GetSlotIndex(int slot) const { return slot >= 0 && slot < 4 ? m_Slots[slot] : -1; }

private:
    GfxDeviceGLES& m_Device;
    int32_t m_Slots[4] = {-1, -1, -1, -1};
};

class GfxDeviceGLES final : public GfxThreadableDevice, public FrameBufferDeviceGLES
{
public:
    explicit GfxDeviceGLES(MemLabelId label);
    ~GfxDeviceGLES() override;

    // False when no GL context is current (the driver answers nothing); the device is then unusable.
    virtual bool Init(ContextLevelGLES level);

    // Lifetime, frame and context.
    void InvalidateState() override;
    void BeforePluginRender() override;
    void AfterPluginRender() override;
    int32_t GetApiLevel() override;
    bool IsReadyForFrame() override { return true; }
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    bool IsValidState() override;
    void FlushCommands() override;
    void FinishCommands() override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    void RestoreDeviceState(void* nativeContext) override;
    // The shell's lower-resolution copy: the GL texture (of the given size) is entered in the texture map
    // under `id` and drawn with the blit program over the whole of `framebuffer`, cleared to zero first.
    // False when the ID is out of the map's range or the program cannot be made.
    bool BlitShellTexture(TextureID id, uint32_t texture, int32_t width, int32_t height, uint32_t framebuffer,
                          int32_t framebufferWidth, int32_t framebufferHeight);
    // While set, what is drawn into the current context's back buffer is discarded (a run that reads only some
    // frames' pixels fills only those); render textures always draw, since later frames may read them.
    void SetBackBufferDrawingDiscarded(bool discarded);
    bool IsBackBufferDrawingDiscarded() const { return m_Api.IsBackBufferDrawingDiscarded(); }
    // Whether pixels were read back from the back buffer (or a target that only feeds it) while its drawing was
    // discarded, since the last call: what was read is what the last filled frame left.
    bool TakeDiscardedBackBufferRead()
    {
        const bool read = m_DiscardedBackBufferRead;
        m_DiscardedBackBufferRead = false;
        return read;
    }
    // The device is always inside a frame.
    bool IsInsideFrame() const override { return true; }

    // Render state.
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) override;
    void SetInvertProjectionMatrix(bool enable) override;
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override;
    void SetUserBackfaceMode(bool enable) override;
    void SetForceCullMode(int32_t mode) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() override;

    // Matrices, viewport and scissor.
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void SetBackfaceMode(bool backface) override;
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() override;
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() override;
    RectInt GetScissorRect() override;

    // Textures, programs and constants.
    void SetTextures(int32_t stage, int32_t count, const GfxTextureBinding* bindings) override;
    void SetTextureParams(TextureID texture, int32_t dimension, int32_t filter, int32_t wrapU, int32_t wrapV,
                          int32_t wrapW, int32_t anisoLevel, float mipBias) override;
    void SetShaderPropertiesShared(const ShaderPropertySheet* properties) override;
    bool IsShaderActive(int32_t stage) override;
    void DestroyGpuProgramParameters(GpuProgramParameters* parameters) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void UpdateConstantBuffer(int32_t bufferID, const void* data, uint32_t size) override;
    void SetStereoConstantBuffers(const char* leftName, const char* rightName, const char* combinedName,
                                  uint32_t size) override;
    void SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                              const uint8_t* const* stageData) override;

    // Buffers and draws.
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override;
    void InitializeBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& channels) override;
    void DrawBuffers(GfxBuffer* indexBuffer, uint32_t indexSize, GfxBuffer* const* vertexBuffers,
                     const uint32_t* strides, int32_t streamCount, const DrawRange* ranges, int32_t rangeCount,
                     VertexDeclaration* declaration) override;
    void BeforeDrawCall() override;
    void AfterDrawCall() override;

    // Render targets and surfaces.
    void SetRenderTargets(const RenderTargetSetup& setup) override;
    void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    void DiscardContents(RenderSurfaceBase* surface) override;
    RenderSurfaceBase* GetActiveRenderColorSurface(int32_t index) override;
    bool IsActiveRenderSurfaceBackBuffer() override;
    // The first colour target's size at mip 0 (the depth target's without one), 0 with neither.
    int32_t GetActiveRenderSurfaceWidth() override;
    int32_t GetActiveRenderSurfaceHeight() override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() override;
    int32_t GetActiveRenderTargetCount() override;
    uint32_t GetRenderSurfaceRecordSize(bool color) override;
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, uint32_t format) override;
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, uint32_t depthFormat) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;

    // Textures.
    void UploadTexture2D(TextureID texture, const TextureUploadDesc& desc) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, uint32_t size, int32_t mipLevel,
                                const RectInt& region, uint32_t format) override;
    void UploadTextureCube(TextureID texture, const TextureUploadDesc& desc) override;
    void UploadTexture3D(TextureID texture, const TextureUploadDesc& desc) override;
    void DeleteTexture(TextureID texture) override;

    // Readback.
    bool CaptureScreenshot(const RectInt& region, uint8_t* pixels) override;
    bool ReadbackImage(ImageReference& image, const RectInt& region, int32_t x, int32_t y) override;
    void GrabIntoRenderTexture(RenderSurfaceBase* destination, const RectInt& region) override;

    // Textures, copies, native resources and labels (GfxDeviceGLESTextures.cpp).
    void UploadTexture2DArray(TextureID texture, const TextureUploadDesc& desc) override;
    void UploadTextureCubeArray(TextureID texture, const TextureUploadDesc& desc) override;
    void GenerateMips(RenderSurfaceBase* surface) override;
    void CopyTexture(TextureID source, TextureID destination) override;
    void CopyTextureElement(TextureID source, int32_t sourceElement, int32_t sourceMip, TextureID destination,
                            int32_t destinationElement, int32_t destinationMip) override;
    void CopyTextureRegion(TextureID source, int32_t sourceElement, int32_t sourceMip, const RectInt& region,
                           TextureID destination, int32_t destinationElement, int32_t destinationMip, int32_t x,
                           int32_t y) override;
    void RegisterNativeTexture(TextureID texture, void* nativeTexture) override;
    void UnregisterNativeTexture(TextureID texture) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    void* GetNativeTexturePointer(TextureID texture) override;
    void* GetNativeBufferPointer(GfxBuffer* buffer) override;
    void IssuePluginCustomTextureUpdate(GfxPluginTextureUpdateCallback callback, void* request) override;

    // Resolves and readback (GfxDeviceGLESReadback.cpp). Asynchronous readbacks complete at once: compute
    // buffers and RGBA8 levels of 2D textures.
    void ResolveDepthIntoTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    void RequestAsyncReadback(GfxAsyncReadbackData* data, const GfxAsyncReadbackRequest& request) override;

    // FrameBufferDeviceGLES.
    void ClearBuffers(bool color, bool depth, bool stencil, const float colorValue[4], int32_t stencilValue,
                      int32_t colorCount, float depthValue) override;
    void QueueMipmapGeneration(TextureID texture) override;
    void DrainMipmapQueue() override;
    void ForgetMipmapGeneration(TextureID texture) override;
    uint32_t GetTextureName(TextureID texture, uint32_t& target, int32_t& mipCount) override;

    // Batched, indirect and procedural draws, barriers, stereo target and frame fences
    // (GfxDeviceGLESBatch.cpp, GfxDeviceGLESBarriers.cpp).
    void DrawBuffersBatch(const GfxDrawBatch& batch) override;
    void DrawBuffersIndirect(GfxBuffer* indexBuffer, GfxBuffer* const* vertexBuffers, const uint32_t* strides,
                             int32_t streamCount, const GfxIndirectDrawArgs& arguments,
                             VertexDeclaration* declaration) override;
    void DrawProcedural(int32_t topology, int32_t vertexCount, int32_t instanceCount) override;
    void DrawProceduralIndirect(int32_t topology, GfxBuffer* arguments, uint32_t offset) override;
    void DrawProceduralIndexed(GfxBuffer* indexBuffer, int32_t topology, int32_t indexCount,
                               int32_t instanceCount) override;
    void DrawProceduralIndexedIndirect(GfxBuffer* indexBuffer, int32_t topology, GfxBuffer* arguments,
                                       uint32_t offset) override;
    // Aliases share GL objects; layered multisampled surfaces get a texture ID (RenderSurfaceGLES.cpp).
    void RebindRenderSurfaceId(RenderSurfaceBase* surface, TextureID sourceID) override;
    void EnsureSurfaceTextureID(RenderSurfaceBase* surface) override;
    // First index of DrawProceduralIndexed; the device layer's slot has no parameter for it.
    void DrawProceduralIndexedFrom(GfxBuffer* indexBuffer, int32_t topology, int32_t indexCount, int32_t instanceCount,
                                   int32_t firstIndex);
    void RemapConstantBuffers(const int32_t* oldIDs, const int32_t* newIDs, int32_t count, uint32_t flags) override;
    void SetRandomWriteTargetTexture(int32_t index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int32_t index, GfxBuffer* buffer) override;
    void ClearRandomWriteTargets() override;
    bool HasActiveRandomWriteTargets() override;
    // The display-target slots select the back buffer's side and drop its depth and stencil.
    void SetDisplayTarget(void* display, bool right) override;
    void RestoreDisplayTarget(void* display) override;
    void SetStereoTarget(bool right);
    void InvalidateDepthStencil();
    void BlendBarrier();
    // Frame fences: the buffer pool's frame counter.
    void InsertGPUFence(GPUFence* fence, int32_t stage) override;
    bool HasGPUFencePassed(uint64_t sequence) override;
    // Barrier bookkeeping: issue what is pending (masked), or one kind now when its last barrier is older
    // than stamp; RequireBarrier marks a kind pending for a resource written at stamp.
    // Barrier kinds the texture paths use (bits 0x80, 0x100 and 0x400 of glMemoryBarrier).
    static constexpr int kBarrierKindPixelBuffer = 6;
    static constexpr int kBarrierKindTextureUpdate = 7;
    static constexpr int kBarrierKindFramebuffer = 9;
    void IssuePendingBarriers();
    void IssueBarrierNow(int kind, uint64_t stamp);
    void RequireBarrier(int kind, uint64_t stamp);
    uint32_t GetPendingBarriers() const { return m_Barriers.pending; }
    uint64_t GetBarrierStamp() const { return m_Barriers.counter; }

    // Compute (GfxDeviceGLESCompute.cpp): programs and their reflection, constant buffers, loose uniforms,
    // resource binding, dispatches and compute-buffer data. Compute buffers are found by the id their
    // description carries.
    void* CreateComputeProgram(const uint8_t* data, size_t size) override;
    void DestroyComputeProgram(void*& program) override;
    void ResolveComputeProgramResources(void* program, void* kernel, void* constantBuffers, void* uniforms,
                                        bool resolved) override;
    void CreateComputeConstantBuffers(int32_t count, const uint32_t* sizes, void** outBuffers) override;
    void DestroyComputeConstantBuffers(int32_t count, void** buffers) override;
    void SetComputeUniform(void* program, const void* uniform, uint32_t size, const void* data) override;
    void SetComputeResourceBindings(int32_t count, const GfxComputeResourceBinding* bindings, int32_t dirtyMask,
                                    uint32_t dataSize, const void* data) override;
    void UpdateComputeResources(const void* resources) override;
    void SetComputeProgram(void* program) override;
    void DispatchComputeProgram(void* program, uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ) override;
    void DispatchComputeProgramIndirect(void* program, GfxBuffer* arguments, uint32_t offset) override;
    void SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset) override;
    void GetComputeBufferData(GfxBuffer* buffer, void* destination, size_t size, size_t offset) override;
    void SetComputeBufferCounterValue(GfxBuffer* buffer, uint32_t value) override;
    void CopyComputeBufferCount(GfxBuffer* source, GfxBuffer* destination, uint32_t offset) override;
    void CopyBuffer(GfxBuffer* source, GfxBuffer* destination) override;
    // The compute buffer registered under id, or null.
    BufferGLES* FindComputeBuffer(uint32_t id) const;
    // The shared counter buffer (null until a counter was first bound) and the buffer whose counter a slot holds.
    DataBufferGLES* GetSharedCounterBuffer() const { return m_SharedCounters; }
    const BufferGLES* GetCounterSlot(int32_t slot) const
    {
        return slot >= 0 && slot < kCounterSlots ? m_CounterSlots[slot] : nullptr;
    }
    // Binds a texture as image on unit at mip (through a linear view for sRGB textures); binds a compute
    // buffer at binding with its counter (low word binding, high word byte offset; negative: none).
    void BindTextureAsImage(TextureID texture, int32_t unit, int32_t mip);
    void BindComputeBuffer(BufferGLES* buffer, int32_t binding, int64_t counter, bool markUsed, bool markWritten);
    // Binds the compute buffer of id (none for an unknown id) where a graphics program reads the storage buffer
    // of the parameter, with its counter; the barriers go out before the next draw.
    void BindProgramBuffer(const BufferParameter& parameter, uint32_t id);

    ApiGLES& GetApi() { return m_Api; }
    DeviceStateGLES& GetState() { return m_State; }
    ConstantBufferListGLES& GetConstantBuffers() { return m_ConstantBuffers; }
    ContextManagerGLES* GetContextManager() const { return m_ContextManager; }
    FrameBufferGLES* GetCurrentFrameBuffer() const
    {
        return m_ContextManager ? m_ContextManager->GetCurrentFrameBuffer() : nullptr;
    }
    TextureIdMapGLES& GetTextures() { return m_Textures; }
    SinglePassStereoGLES& GetStereo() { return m_Stereo; }
    GlslGpuProgramGLES* GetCurrentProgram() const { return m_Program; }
    // The single draw of one set of ranges; doubleInstances draws every instance once per eye.
    void DrawRangesSinglePass(const StereoDrawArguments& arguments, bool doubleInstances);

private:
    // The record of id with a GL texture of target made when it has none; null for ids out of range.
    GLESTexture* PrepareTextureForUpload(TextureID id, uint32_t target);
    // Both records when a copy between them may go ahead; otherwise the error is logged and null answered.
    const GLESTexture* CheckTextureCopy(TextureID source, TextureID destination, const GLESTexture*& target);
    // Resolves and copies: whether the source must be resolved before it is read (for a destination, or
    // null), a temporary single-sample copy of it bound for reading (null when none is needed), its release,
    // the resolve into a colour surface, and a draw of a texture rectangle filling the viewport.
    bool NeedsResolve(const RenderSurfaceGLES& source, const RenderSurfaceGLES* destination);
    RenderSurfaceGLES* MakeResolveSurface(FrameBufferGLES& frameBuffer, RenderSurfaceGLES& source,
                                          const RenderSurfaceGLES* destination);
    void ReleaseResolveSurface(RenderSurfaceGLES* surface);
    void ResolveColorInto(FrameBufferGLES& frameBuffer, RenderSurfaceGLES& destination, RenderSurfaceGLES& source);
    void DrawWithBlitProgram(int32_t sourceWidth, int32_t sourceHeight, TextureID source, const RectInt& region,
                             const RectInt& viewport);
    void BindRandomWriteTargets();
    // BeforeDrawCall and DrawRangesSinglePass with the capabilities the draw read once. Both are built into
    // DrawBuffers, the path of most draws: one body, without calls between its steps.
    [[gnu::always_inline]] inline void BeforeDraw(const GraphicsCaps& caps);
    [[gnu::always_inline]] inline void DrawRanges(const StereoDrawArguments& arguments, bool doubleInstances,
                                                  const GraphicsCaps& caps);
    void CheckGeometryTopology(uint32_t topology);
    // vertexCount kAllRangesVertexCount: the largest of the draw's ranges, worked out only when it binds.
    static constexpr int kAllRangesVertexCount = -1;
    void BindDrawInputs(const StereoDrawArguments& arguments, int baseVertex, int vertexCount);
    // BindDrawInputs built into the draw paths: most draws find their inputs bound.
    [[gnu::always_inline]] inline void BindChangedDrawInputs(const StereoDrawArguments& arguments, int baseVertex,
                                                             int vertexCount);
    [[gnu::noinline]] void BindDrawInputsNow(const StereoDrawArguments& arguments, uint32_t sourceMap,
                                             const uint32_t* names, int baseVertex, int vertexCount);
    // What the last draw bound its attributes from, and the API's vertex-input stamp right after: binding the
    // same again while that stamp stands would make no GL call, so it is skipped. Stamp 0: nothing kept.
    struct BoundDrawInputsGLES
    {
        uint32_t stamp = 0;
        uint32_t sourceMap = 0;
        int firstVertex = 0;
        int streamCount = 0;
        uint32_t words[kVertexChannelCount] = {};
        VertexStreamGLES streams[kMaxVertexStreams] = {};
        uint32_t names[kMaxVertexStreams] = {};
    };
    BoundDrawInputsGLES m_BoundInputs;
    void ActivateContext(NativeContextGLES context);
    // The state record's reset, after which the current program binds again.
    void ResetStateRecord(const ContextRecordGLES& record);
    void ApplySRGBRule();
    // The blend state that leaves colour untouched, by the driver's zero-write-mask workaround.
    static GfxBlendState DefaultBlendDescription();
    void ApplyFrontFace();
    void CountUpload(const GfxBuffer& buffer, uint64_t bytes);
    void UploadBuiltinMatrix(int index, const Matrix4x4f& matrix);

    ContextManagerGLES* m_ContextManager = nullptr;
    ApiGLES m_Api;
    DeviceStateGLES m_State;
    ConstantBufferListGLES m_ConstantBuffers;
    VertexDeclarationCacheGLES m_VertexDeclarations;
    TextureIdMapGLES m_Textures;
    dynamic_array<TextureID> m_PendingMipmaps;
    SinglePassStereoGLES m_Stereo;
    DeviceContextGLES m_DeviceContext = {};
    BlitProgramGLES m_BlitProgram = {};

    GlslGpuProgramGLES* m_Program = nullptr;
    const GpuProgramParameters* m_Parameters = nullptr;
    uint32_t m_ApplyStamp = 1;
    int32_t m_InstancingArraySize = 0;
    const DeviceDepthStateGLES* m_DefaultDepth = nullptr;
    const DeviceBlendStateGLES* m_DefaultBlend = nullptr;
    const DeviceStencilStateGLES* m_Stencil = nullptr;
    int32_t m_StencilRef = -1;
    const DeviceRasterStateGLES* m_Raster = nullptr;
    RectInt m_Viewport = {};
    RectInt m_Scissor = {};
    bool m_ScissorEnabled = false;
    bool m_Backface = false;
    bool m_SRGBWrite = false;
    bool m_SRGBApplied = false;
    uint32_t m_TargetNotBackBuffer = 0;
    bool m_WorldDirty = true;
    friend class SinglePassStereoGLES;
    float m_DepthBias = 0.0f;
    float m_DepthSlope = 0.0f;

    // Memory barriers: the last stamp each of the 13 kinds was issued at, the stamp counter, the bits a
    // coming use needs and the bits the next issue point may issue.
    struct BarrierStateGLES
    {
        uint64_t last[13] = {};
        uint64_t counter = 1;
        uint32_t pending = 0;
        uint32_t mask = 0x3C2F;
    };
    BarrierStateGLES m_Barriers;
    // Random-write targets: at most one of texture and buffer per index; highest -1 when none.
    TextureID m_RandomWriteTextures[8] = {};
    GfxBuffer* m_RandomWriteBuffers[8] = {};
    int32_t m_RandomWriteHighest = -1;
    // Compute buffers by id, compute constant buffers by id, the shared counter buffer and its slots.
    static constexpr int32_t kCounterSlots = 256;
    std::map<uint32_t, BufferGLES*> m_ComputeBuffers;
    std::map<uint32_t, DataBufferGLES*> m_ComputeConstantBuffers;
    DataBufferGLES* m_SharedCounters = nullptr;
    BufferGLES* m_CounterSlots[kCounterSlots] = {};
    bool m_SentInitializeEvent = false;
    bool m_DiscardedBackBufferRead = false;
    dynamic_array<uint8_t> m_PropertyScratch;
};

// Creation for a renderer id: 8 ES 2.0, 11 ES 3.x (the shell's rendering interface picks the level), 17
// desktop OpenGL 4.5. Null when the renderer is none of these or initialisation fails.
GfxDeviceGLES* GfxDeviceCreateGLES(int32_t renderer);
// Whether GL work was finished before this frame's first texture upload; cleared at frame end when the
// driver needs that finish.
bool GetFinishedThisFrameGLES();
void SetFinishedThisFrameGLES(bool finished);
const char* GetContextLevelDescription(int32_t level);
