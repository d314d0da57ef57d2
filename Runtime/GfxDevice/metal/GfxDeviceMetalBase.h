#pragma once
// The Metal graphics device (renderer 16). GfxDeviceMetalBase carries almost the whole implementation: frames
// paced four deep on a semaphore that the command buffers' completion handlers signal, the command context with
// its encoders and lazily opened passes, the state objects and matrices, the attachment-format registry and the
// textures by ID. A few operations are only empty defaults here; GfxDeviceMetal, the class that is made, gives
// them their Metal versions. Every operation runs on the thread that owns the device; completion handlers run on
// Metal's thread and write only the completed frame index, GPU times and the semaphore.

#include "Metal/Metal.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxResourceIDMap.h"
#include "Runtime/GfxDevice/extensions/ISinglePassStereoImpl.h"
#include "Runtime/GfxDevice/metal/MetalCommandContext.h"
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"
#include "Runtime/GfxDevice/metal/TexturesMetal.h"
#include "Runtime/GfxDevice/utilities/GfxDeviceStateCache.h"
#include "Runtime/GfxDevice/utilities/GfxDoubleCache.h"
#include "Runtime/Threads/LightweightSemaphore.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

class BufferMetal;
class DepthStencilStateCache;
class FrameTimingManagerMetal;
class MetalHeapPool;
class VertexDeclarationCacheMetal;
class GpuProgramMetal;
struct VertexDeclarationMetal;
namespace metal
{
struct PipeKey;
}

// A compute program: its pipeline state (owned by the device's compute pipeline cache under the serial), the
// serial, and the threadgroup size.
struct ComputeProgramMetal
{
    MTLComputePipelineState* state = nullptr;
    uint64_t serial = 0;
    uint32_t threadsX = 1;
    uint32_t threadsY = 1;
    uint32_t threadsZ = 1;
};

// The Metal frame counter and the last frame the GPU completed: GPU memory stamped with the first is reused
// once the second has passed it.
extern std::atomic<uint32_t> MetalFrameIndex;
extern std::atomic<uint32_t> MetalCompletedFrameIndex;

// The frames the CPU may run ahead of the GPU.
constexpr int32_t kMetalBufferedFrames = 4;

// The attachment formats of a pass: 8 colour formats, the depth format, the first colour's sample count and
// the colour count, and a reserved word that stays 0: eleven 16-bit words.
struct MetalAttachmentFormatKey
{
    uint16_t colorFormats[8];
    uint16_t depthFormat;
    uint8_t sampleCount;
    uint8_t colorCount;
    uint16_t reserved;

    // Ordered by the eleven 16-bit words from the last to the first.
    bool operator<(const MetalAttachmentFormatKey& other) const;
};
static_assert(sizeof(MetalAttachmentFormatKey) == 22);

// The engine's viewport and scissor operations and the stereo interface's share their names; each side's
// operations get a name of their own here, so that the device implements both.
class MetalDeviceViewportNames : public GfxThreadableDevice
{
public:
    using GfxThreadableDevice::GfxThreadableDevice;
    void SetViewport(const RectInt& rect) final { SetDeviceViewport(rect); }
    void SetScissorRect(const RectInt& rect) final { SetDeviceScissorRect(rect); }

protected:
    virtual void SetDeviceViewport(const RectInt& rect) = 0;
    virtual void SetDeviceScissorRect(const RectInt& rect) = 0;
};

class MetalStereoViewportNames : public ISinglePassStereoImpl
{
public:
    void SetViewport(const RectInt& rect) final { SetStereoViewportRect(rect); }
    void EnableScissor() final { EnableStereoScissor(); }
    void SetScissorRect(const RectInt& rect) final { SetStereoScissorRect(rect); }

protected:
    ~MetalStereoViewportNames() = default;
    virtual void SetStereoViewportRect(const RectInt& rect) = 0;
    virtual void EnableStereoScissor() = 0;
    virtual void SetStereoScissorRect(const RectInt& rect) = 0;
};

class GfxDeviceMetalBase : public MetalDeviceViewportNames, public MetalStereoViewportNames
{
public:
    // A depth-stencil state is one combination of these. The five bytes after the flags are no member: keys are
    // zero-filled (Make) so that they never differ between equal keys.
    struct DepthStencilKey
    {
        const DepthStateDesc* depthState;     // unique, from the state cache
        const StencilStateDesc* stencilState; // unique, from the state cache; may be null
        // The current inverted-projection setting: it separates entries but builds the same state.
        uint8_t invertProjection;
        uint8_t hasDepthAttachment;   // the current pass has a depth attachment
        uint8_t hasStencilAttachment; // the depth attachment's format has stencil

        static DepthStencilKey Make(const DepthStateDesc* depth, const StencilStateDesc* stencil, bool invertProjection,
                                    bool hasDepthAttachment, bool hasStencilAttachment)
        {
            DepthStencilKey key;
            std::memset(static_cast<void*>(&key), 0, sizeof(key));
            key.depthState = depth;
            key.stencilState = stencil;
            key.invertProjection = invertProjection ? 1 : 0;
            key.hasDepthAttachment = hasDepthAttachment ? 1 : 0;
            key.hasStencilAttachment = hasStencilAttachment ? 1 : 0;
            return key;
        }
        // Sets every member byte (the cache's deleted key); the bytes between members keep what they hold.
        static void FillMembers(DepthStencilKey& key, uint8_t byte)
        {
            std::memset(static_cast<void*>(&key.depthState), byte, sizeof(key.depthState));
            std::memset(static_cast<void*>(&key.stencilState), byte, sizeof(key.stencilState));
            key.invertProjection = byte;
            key.hasDepthAttachment = byte;
            key.hasStencilAttachment = byte;
        }
    };
    static_assert(sizeof(DepthStencilKey) == 24);

    explicit GfxDeviceMetalBase(MTLDevice* device);
    ~GfxDeviceMetalBase() override;

    MTLDevice* GetMTLDevice() const { return m_MTLDevice.get(); }
    MetalCommandContext& GetCommandContext() { return m_Context; }
    TexturesMetal& GetTextures() { return m_Textures; }
    DepthStencilStateCache* GetDepthStencilStateCache() const { return m_DepthStencilStates.get(); }
    GfxDeviceStateCache* GetStateCaches() const { return m_StateCaches.get(); }
    FrameTimingManagerMetal* GetFrameTimingMetal() const { return m_FrameTiming.get(); }
    // Shared with the completion handlers that report GPU times, which may run after the device is gone.
    const std::shared_ptr<FrameTimingManagerMetal>& GetFrameTimingShared() const { return m_FrameTiming; }
    int32_t GetBufferedFrameCount() const { return m_BufferedFrames; }
    int32_t GetDefaultDepthFormat() const { return m_DefaultDepthFormat; }
    bool IsInsideFrame() const override { return m_InsideFrame; }

    // The index of the formats of a pass: indices start at 0 and never change.
    uint16_t GetAttachmentFormatIndex(const MetalAttachmentFormatKey& key);
    const MetalAttachmentFormatKey& GetAttachmentFormatKey(uint16_t index) const { return m_FormatKeys[index]; }
    size_t GetAttachmentFormatCount() const { return m_FormatKeys.size(); }

    // The end of every frame: waits while four frames are in flight, hands the frame's last command buffer the
    // handler that completes the frame (or completes it at once when nothing was encoded), starts the per-frame
    // memory anew, commits and advances MetalFrameIndex.
    void SubmitMetalFrame();
    // The per-frame reset of the frame memory (scratch buffers, heaps, constant buffers).
    void ResetFrameMemory();
    // Ends the pass keeping the targets and commits, waiting as asked.
    void FlushAndCommit(MetalCommandContext::WaitMode wait);
    // With command-buffer splitting: commits now, or right after the open render encoder ends.
    void SplitCommandBuffer();
    // The display's surfaces become the back buffer (the static records stand for them) and the single target.
    void BindMetalBackBuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    // The frame index BeginFrame last saw; -1 before the first.
    uint32_t GetFrameSeenByBeginFrame() const { return m_FrameSeenByBeginFrame; }

    // Per-frame memory: the main scratch buffer (constants, per-draw data, dynamic geometry, staging), the
    // GPU-only one (tessellation data), the blocks destroyed scratch buffers still had in flight, and the heaps.
    MetalScratchBuffer* GetMainScratchBuffer() const { return m_ScratchBuffers[0].get(); }
    MetalScratchBuffer* GetGPUScratchBuffer() const { return m_ScratchBuffers[1].get(); }
    MetalScratchBlockQueue& GetRetiredScratchBlocks() { return m_RetiredScratchBlocks; }
    MetalHeapPool* GetHeapPool() const { return m_HeapPool.get(); }
    // Compute and constant buffers by id.
    GfxResourceIDMap& GetBuffersByID() { return m_BuffersByID; }
    // Compute pipeline states the cache holds.
    size_t GetComputePipelineCount() const;

    // GfxDevice.
    void InvalidateState() override;
    // Empty here: GfxDeviceMetal clears.
    void Clear(uint32_t, const ColorRGBAf&, float, uint32_t) override {}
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
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void UpdateViewProjectionMatrix() override;
    void SetBackfaceMode(bool backface) override;
    RectInt GetViewport() override;
    void DisableScissor() override;
    bool IsScissorEnabled() override;
    RectInt GetScissorRect() override;
    void SetGlobalDepthBias(float bias, float slopeBias) override;
    void SetTextures(int32_t stage, int32_t count, const GfxTextureBinding* bindings) override;
    void SetTextureParams(TextureID texture, int32_t dimension, int32_t filter, int32_t wrapU, int32_t wrapV,
                          int32_t wrapW, int32_t anisoLevel, float mipBias) override;
    void SetShaderPropertiesShared(const ShaderPropertySheet* properties) override;
    bool IsShaderActive(int32_t stage) override;
    void DestroyGpuProgramParameters(GpuProgramParameters* parameters) override;
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override;
    void InitializeBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    // Empty here: GfxDeviceMetal resolves.
    void ResolveColorSurface(RenderSurfaceBase*, RenderSurfaceBase*) override {}
    void DiscardContents(RenderSurfaceBase* surface) override;
    RenderSurfaceBase* GetActiveRenderColorSurface(int32_t index) override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() override;
    int32_t GetActiveRenderTargetCount() override;
    int32_t GetActiveRenderSurfaceWidth() override;
    int32_t GetActiveRenderSurfaceHeight() override;
    bool IsActiveRenderSurfaceBackBuffer() override;
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    uint32_t GetRenderSurfaceRecordSize(bool color) override;
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, uint32_t format) override;
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, uint32_t depthFormat) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    void SetRenderSurfaceScale(RenderSurfaceBase* surface, float widthScale, float heightScale) override;
    void DeallocRenderSurface(RenderSurfaceBase* surface) override;
    void SetRenderSurfaceFlags(RenderSurfaceBase* surface, uint32_t flags) override;
    void RegisterNativeTexture(TextureID texture, void* nativeTexture) override;
    void UnregisterNativeTexture(TextureID texture) override;
    void UploadTexture2D(TextureID texture, const TextureUploadDesc& desc) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, uint32_t size, int32_t mipLevel,
                                const RectInt& region, uint32_t format) override;
    void UploadTextureCube(TextureID texture, const TextureUploadDesc& desc) override;
    void UploadTexture3D(TextureID texture, const TextureUploadDesc& desc) override;
    void DeleteTexture(TextureID texture) override;
    bool IsReadyForFrame() override { return true; }
    void BeginFrame() override;
    void EndFrame() override;
    // Empty here: GfxDeviceMetal presents, flushes and finishes.
    void PresentFrame() override {}
    void FlushCommands() override {}
    void FinishCommands() override {}
    // Ends the pass and the frame without a present.
    void SubmitPresentFrame(int32_t value) override;
    bool CaptureScreenshot(const RectInt& region, uint8_t* pixels) override;
    bool ReadbackImage(ImageReference& image, const RectInt& region, int32_t x, int32_t y) override;
    void GrabIntoRenderTexture(RenderSurfaceBase* destination, const RectInt& region) override;
    void BeforeDrawCall() override;
    void AfterDrawCall() override;
    GpuProgram* CreateGpuProgram(int32_t programType, const uint8_t* source, size_t sourceSize,
                                 GpuProgramCreationParameters& parameters) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    void UpdateConstantBuffer(int32_t bufferID, const void* data, uint32_t size) override;
    void SetRandomWriteTargetTexture(int32_t index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int32_t index, GfxBuffer* buffer) override;
    void ClearRandomWriteTargets() override;
    bool HasActiveRandomWriteTargets() override;
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& channels) override;
    void DrawBuffers(GfxBuffer* indexBuffer, uint32_t indexSize, GfxBuffer* const* vertexBuffers,
                     const uint32_t* strides, int32_t streamCount, const DrawRange* ranges, int32_t rangeCount,
                     VertexDeclaration* declaration) override;
    void DrawBuffersIndirect(GfxBuffer* indexBuffer, GfxBuffer* const* vertexBuffers, const uint32_t* strides,
                             int32_t streamCount, const GfxIndirectDrawArgs& arguments,
                             VertexDeclaration* declaration) override;
    // Items drawn with one program, each with its constants at a 64-byte stride of scratch memory, its own
    // buffer, instance data and geometry.
    void DrawBuffersBatch(const GfxDrawBatch& batch) override;
    void DrawProcedural(int32_t topology, int32_t vertexCount, int32_t instanceCount) override;
    void DrawProceduralIndirect(int32_t topology, GfxBuffer* arguments, uint32_t offset) override;
    void DrawProceduralIndexed(GfxBuffer* indexBuffer, int32_t topology, int32_t indexCount,
                               int32_t instanceCount) override;
    void DrawProceduralIndexedIndirect(GfxBuffer* indexBuffer, int32_t topology, GfxBuffer* arguments,
                                       uint32_t offset) override;

    // GfxThreadableDevice.
    void SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                              const uint8_t* const* stageData) override;

    // What changed of the render stages' buffers, textures and samplers since the last draw reaches the open
    // render encoder.
    void FlushDrawBindings();
    // Binds the buffer of the id at the stage's index (1 vertex, 2 fragment, any other compute), stamped with
    // the frame; with rememberWriter the current command buffer becomes its last writer (random-write use).
    void BindBufferById(uint32_t id, int32_t index, int32_t stage, bool rememberWriter);
    // The pipeline state for the current programs, declaration, streams and targets, set on the open encoder
    // with the depth-stencil and raster state that changed; false (the draw is dropped) without one.
    bool PrepareDraw(VertexDeclaration* declaration, const uint32_t* strides, int32_t streamCount, bool beforeDrawCall,
                     metal::PipeKey& key);
    // The records of a prepared draw, each with its streams bound and its statistics counted.
    void DrawRecords(const metal::PipeKey& key, GfxBuffer* indexBuffer, uint32_t indexSize,
                     GfxBuffer* const* vertexBuffers, const uint32_t* strides, int32_t streamCount,
                     const DrawRange* ranges, int32_t rangeCount, uint32_t instanceShift);
    void DrawBuffersStereoInstanced(const StereoDrawArguments& arguments, uint32_t instanceShift);
    // Tessellated records: the vertex program's patch kernel computes each record's factors on the early
    // command buffer, then the patches are drawn.
    void DrawTessellated(const metal::PipeKey& key, GfxBuffer* indexBuffer, uint32_t indexSize,
                         GfxBuffer* const* vertexBuffers, const uint32_t* strides, int32_t streamCount,
                         const DrawRange* ranges, int32_t rangeCount);
    void DrawTessellatedPatches(const metal::PipeKey& key, GfxBuffer* indexBuffer, uint32_t indexSize,
                                GfxBuffer* const* vertexBuffers, const uint32_t* strides, int32_t streamCount,
                                const DrawRange* ranges, int32_t rangeCount);
    // The compute pipeline of a program's patch kernel for a vertex layout and index size, made once.
    MTLComputePipelineState* GetPatchKernelPipeline(GpuProgramMetal& program, const VertexDeclarationMetal* declaration,
                                                    const uint32_t* strides, int32_t streamCount, uint32_t indexSize);
    void BeginProfileEvent(const ProfilerMarker* marker) override;
    void EndProfileEvent(const ProfilerMarker* marker) override;
    void InsertGPUFence(GPUFence* fence, int32_t stage) override;
    bool HasGPUFencePassed(uint64_t sequence) override;
    void SetRenderTargets(const RenderTargetSetup& setup) override;
    void BeginRenderPass(const RenderPassSetup& setup) override;
    void NextSubPass() override;
    void EndRenderPass() override;

    // ISinglePassStereoImpl. The stereo eye is the stereo constants operation: the eye index, the stereo
    // globals, and then every constant buffer bound.
    void SetStereoEye(int eye, bool indexOnly) override;
    void CreateConstantBuffer(int slot, const StereoBufferKey& key, int size, const void* data) override;
    void UploadBuffer(int slot, const void* data) override;
    void UploadMatrix(int slot, int offset, const Matrix4x4f& matrix) override;
    void UploadVector(int slot, int offset, const float* vector) override;
    void DrawStereo(const StereoDrawArguments& arguments, bool doubleInstances) override;

    // What the stereo support was handed last (slot, byte offset, matrix), for tests and the constant buffers.
    struct StereoUpload
    {
        int slot;
        int offset;
        Matrix4x4f matrix;
    };
    const std::vector<StereoUpload>& GetStereoUploads() const { return m_StereoUploads; }
    void ClearStereoUploads() { m_StereoUploads.clear(); }

protected:
    void SetDeviceViewport(const RectInt& rect) override;
    void SetDeviceScissorRect(const RectInt& rect) override;
    void SetStereoViewportRect(const RectInt& rect) override;
    void EnableStereoScissor() override;
    void SetStereoScissorRect(const RectInt& rect) override;

    // The viewport or scissor rectangle as applied: flipped for a surface whose image is upside down.
    RectInt FlipForColorSurface0(const RectInt& rect) const;
    void WriteBuiltinMatrix(int32_t slot, const Matrix4x4f& matrix);
    // The draw-call info (value, instances at least 1) and the binding of its buffer.
    void WriteDrawCallInfo(uint32_t value, uint32_t instances);
    void CountDraw(uint32_t topology, uint32_t elements, uint32_t vertexCount, uint32_t instances, bool firstOfCall);
    // Three words read on the CPU at the offset; false when they do not lie inside the buffer.
    bool ReadIndirectArguments(BufferMetal* arguments, uint32_t offset, uint32_t words[3]) const;
    void DrawIndirectArguments(int32_t topology, BufferMetal* indices, uint32_t indexSize, BufferMetal* arguments,
                               uint32_t offset);
    void DrawProceduralPasses(int32_t topology, uint32_t count, uint32_t instanceCount, BufferMetal* indices,
                              uint32_t firstIndexByte, uint32_t indexSize);

    StrongRef<MTLDevice> m_MTLDevice;
    int32_t m_BufferedFrames = kMetalBufferedFrames;
    MetalCommandContext m_Context;
    TexturesMetal m_Textures;
    std::unique_ptr<GfxDeviceStateCache> m_StateCaches;
    std::unique_ptr<DepthStencilStateCache> m_DepthStencilStates;
    std::map<MetalAttachmentFormatKey, uint16_t> m_FormatIndices;
    std::vector<MetalAttachmentFormatKey> m_FormatKeys;
    // Shared with the frames' completion handlers, which may still signal it on the executor's thread after the
    // device has waited for its last frame and is gone.
    std::shared_ptr<LightweightSemaphore> m_FrameSemaphore;
    std::shared_ptr<FrameTimingManagerMetal> m_FrameTiming;
    uint32_t m_FrameSeenByBeginFrame = UINT32_MAX;
    int32_t m_DefaultDepthFormat = 2;
    bool m_InsideFrame = false;
    RectInt m_StoredViewport;
    RectInt m_StoredScissor;
    uint64_t m_PresentedFrames = 0;
    std::vector<StereoUpload> m_StereoUploads;
    struct ScratchDeleter
    {
        void operator()(MetalScratchBuffer* scratch) const;
    };
    struct HeapPoolDeleter
    {
        void operator()(MetalHeapPool* pool) const;
    };
    std::unique_ptr<MetalScratchBuffer, ScratchDeleter> m_ScratchBuffers[2];
    MetalScratchBlockQueue m_RetiredScratchBlocks;
    std::unique_ptr<MetalHeapPool, HeapPoolDeleter> m_HeapPool;
    GfxResourceIDMap m_BuffersByID;
    std::unique_ptr<VertexDeclarationCacheMetal> m_VertexDeclarations;
    // Compute pipeline states by kernel program, layout and index size; zero-filled keys.
    struct MetalComputePipelineKey
    {
        uint64_t program;
        const VertexDeclarationMetal* declaration;
        uint32_t indexSize;
        uint8_t strides[4];
    };
    typedef GfxDoubleCache<MetalComputePipelineKey, MTLComputePipelineState*, GfxGenericHash<MetalComputePipelineKey>,
                           GfxGenericEqual<MetalComputePipelineKey>, GfxDoubleCacheConcurrencyPolicy::LocklessGet,
                           GfxDoubleCacheDefaultEmptyDeletedGenerator<MetalComputePipelineKey>, kMemGfxDeviceId>
        ComputePipelineCache;
    std::unique_ptr<ComputePipelineCache> m_ComputePipelines;
    // The key of a plain kernel's pipeline: the program's serial alone.
    static MetalComputePipelineKey MakeKernelPipelineKey(uint64_t serial);
};

// The device made for renderer 16; null when the shell has no Metal device.
GfxDevice* CreateGfxDeviceMetal();
// The current Metal device (one exists at a time); null without one.
GfxDeviceMetalBase* GetCurrentMetalDevice();
// The frame's command buffer, made when there is none (the shell schedules its presents on it).
MTLCommandBuffer* ZorvaCurrentMTLCommandBuffer();
// The clock of the frame times, in 100-ns units from year 1; tests replace it (null: the wall clock).
void SetMetalFrameClockForTests(int64_t (*clock)());
