#pragma once
// The Metal device that is made: the operations GfxDeviceMetalBase leaves as empty defaults get their Metal
// versions here (clears, resolves, the frame's start and present, flushes).

#include "Runtime/GfxDevice/metal/GfxDeviceMetalBase.h"

#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <memory>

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

    // Buffers: storage from each buffer's own ring, or lent from the main scratch buffer for dynamic geometry.
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override;
    GfxBuffer* CreateDynamicBuffer(DynamicVBOScratchMemory*& outMemory, uint32_t size, int32_t kind) override;
    void InitializeBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void* BeginBufferWriteThreadable(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWriteThreadable(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    void* GetNativeBufferPointer(GfxBuffer* buffer) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    // Labels: " MSAA" after the name of a multisampled texture, "<label> resolved" on its resolved texture.
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;

    // Textures: created from data in the texture format of the graphics format, sRGB as it says.
    void UploadTexture2D(TextureID texture, const TextureUploadDesc& desc) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, uint32_t size, int32_t mipLevel,
                                const RectInt& region, uint32_t format) override;
    void UploadTextureCube(TextureID texture, const TextureUploadDesc& desc) override;
    void UploadTexture3D(TextureID texture, const TextureUploadDesc& desc) override;
    void UploadTexture2DArray(TextureID texture, const TextureUploadDesc& desc) override;
    void UploadTextureCubeArray(TextureID texture, const TextureUploadDesc& desc) override;
    // The shell's Metal device.
    void* GetNativeGfxDevice() override;
    void* GetNativeTexturePointer(TextureID texture) override;
    // Asynchronous creation of 2D textures whose ID has no entry: the ID gets it only at FinishTextureAsync.
    bool CanCreateTextureAsync(TextureID texture, int32_t dimension, int32_t width, int32_t height, uint32_t format,
                               uint8_t* outFlag) override;
    void* CreateTextureRequest(TextureID texture, int32_t dimension, const void* data, int32_t width, int32_t height,
                               uint32_t format, int32_t mipCount, uint32_t uploadFlags) override;
    bool CreateTextureAsync(void* request, void** outHandle) override;
    void UploadTextureAsync(void* request) override;
    void ReleaseTextureAsyncHandle(void** handle) override;
    void FinishTextureAsync(void* request) override;

    // Copies run on blit encoders; a destination of another, view-compatible pixel format is written through a
    // view in the source's format (re-created with pixel-format-view usage when it lacks it).
    void GenerateMips(RenderSurfaceBase* surface) override;
    void CopyTexture(TextureID source, TextureID destination) override;
    void CopyTextureElement(TextureID source, int32_t sourceElement, int32_t sourceMip, TextureID destination,
                            int32_t destinationElement, int32_t destinationMip) override;
    void CopyTextureRegion(TextureID source, int32_t sourceElement, int32_t sourceMip, const RectInt& region,
                           TextureID destination, int32_t destinationElement, int32_t destinationMip, int32_t x,
                           int32_t y) override;
    void CopyNativeTexture(MTLTexture* source, MTLTexture* destination);
    void CopyTextureImpl(MetalTextureCopyPair& pair, int32_t sourceElement, int32_t sourceMip, MTLOrigin sourceOrigin,
                         int32_t destinationElement, int32_t destinationMip, MTLOrigin destinationOrigin,
                         int32_t elementCount, int32_t mipCount, MTLSize size);
    void OptimizeTextureForGPUAccess(MTLTexture* texture);
    // Draws the source (the texture's resolved texture when it has one; a 2D view of a slice and level other
    // than 0) onto the target's slice and level in a pass of its own, through the final-blit pipeline; with fit
    // the source keeps its aspect and the bars are cleared to opaque black.
    void BlitTextureToTarget(TextureID source, int32_t sourceSlice, int32_t sourceLevel, MTLTexture* target,
                             int32_t targetSlice, int32_t targetLevel, bool fit);
    void BlitTextureToTarget(MTLTexture* source, int32_t sourceSlice, int32_t sourceLevel, MTLTexture* target,
                             int32_t targetSlice, int32_t targetLevel, bool fit);
    // The final-blit pipeline of the last target (null before the first blit or when it cannot be made).
    MTLRenderPipelineState* GetFinalBlitPipeline() const { return m_FinalBlit.pipeline.get(); }
    // Synchronous reads: the pass ends and the device waits for the GPU.
    bool CaptureScreenshot(const RectInt& region, uint8_t* pixels) override;
    bool ReadbackImage(ImageReference& image, const RectInt& region, int32_t x, int32_t y) override;
    void IssuePluginCustomTextureUpdate(GfxPluginTextureUpdateCallback callback, void* request) override;

    // Compute programs (the record is ComputeProgramMetal); each dispatch ends the compute encoder.
    void* CreateComputeProgram(const uint8_t* data, size_t size) override;
    void DestroyComputeProgram(void*& program) override;
    void SetComputeProgram(void* program) override;
    void DispatchComputeProgram(void* program, uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ) override;
    void DispatchComputeProgramIndirect(void* program, GfxBuffer* arguments, uint32_t offset) override;
    // The kernel's constant buffers (registered for the compute stage by index and size, written from the data
    // block) or outside buffers bound in their place, and its textures, random-write targets and buffers, all
    // sent to the compute encoder SetComputeProgram opened.
    void SetComputeResourceBindings(int32_t count, const GfxComputeResourceBinding* bindings, int32_t dirtyMask,
                                    uint32_t dataSize, const void* data) override;
    void UpdateComputeResources(const void* resources) override;
    // Compute-buffer data: writes and reads wait for the buffer's last GPU writer; a private buffer is read
    // through a blit into scratch memory. Copies run on blit encoders and make the current command buffer the
    // destination's writer.
    void SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset) override;
    void GetComputeBufferData(GfxBuffer* buffer, void* destination, size_t size, size_t offset) override;
    void SetComputeBufferCounterValue(GfxBuffer* buffer, uint32_t value) override;
    void CopyComputeBufferCount(GfxBuffer* source, GfxBuffer* destination, uint32_t offset) override;
    void CopyBuffer(GfxBuffer* source, GfxBuffer* destination) override;
    // Asynchronous readback: a blit into a shared buffer of the request's size, committed at once; the command
    // buffer's completion handler writes the destination (textures converted into the requested format) and
    // then the status.
    void RequestAsyncReadback(GfxAsyncReadbackData* data, const GfxAsyncReadbackRequest& request) override;
    void UpdateAsyncReadbackData(GfxAsyncReadbackData* data, bool wait) override;

private:
    // The clear inside an open pass: a quad over the viewport drawn by the built-in clear programs, with
    // every state, program, constant, the wireframe flag and the matrices as they were afterwards.
    void DrawClear(uint32_t clearFlags, const ColorRGBAf& color);
    bool EnsureClearResources();
    void ReleaseClearResources();
    bool PrepareFinalBlit(MTLTexture* target);
    // A texture of a copy pair without the usage is re-created with it (its bytes copied, kept under its ID).
    bool RemakeWithUsage(MTLTexture*& texture, TextureID id, MTLTextureUsage usage);
    void ReleaseFinalBlit();

    GpuProgramMetal* m_ClearVertex = nullptr;
    GpuProgramMetal* m_ClearFragment = nullptr;
    std::unique_ptr<GpuProgramParameters> m_ClearVertexLayout;
    std::unique_ptr<GpuProgramParameters> m_ClearFragmentLayout;
    bool m_ClearResourcesMade = false;
    struct FinalBlit
    {
        bool made = false;
        StrongRef<MTLFunction> vertexFunction;
        StrongRef<MTLFunction> fragmentFunction;
        StrongRef<MTLBuffer> vertices;
        StrongRef<MTLBuffer> indices;
        StrongRef<MTLVertexDescriptor> vertexDescriptor;
        StrongRef<MTLRenderPipelineState> pipeline;
        // The last target's pixel format: the pipeline is made again only for another one.
        MTLPixelFormat lastFormat = MTLPixelFormatInvalid;
    };
    FinalBlit m_FinalBlit;

    MTLComputeCommandEncoder* PrepareDispatch(ComputeProgramMetal* program);
    static uint64_t ComputeConstantBufferKey(int32_t entry, int32_t size)
    {
        return uint64_t(uint32_t(entry)) | (uint64_t(uint32_t(size)) << 32);
    }
    void UploadFromDesc(TextureID texture, const TextureUploadDesc& desc, int32_t dimension);
    void CountUpload(const GfxBuffer* buffer, int64_t bytes);
};
