#pragma once
// The abstract graphics device: every draw, state change, resource operation and frame step of the engine
// passes through it. Its virtual operations come from one list in slot order (GfxDeviceOperations.h); the
// base keeps what every device shares: the matrices and the built-in parameter block, frame statistics,
// device callbacks, device-owned texture IDs and job fences. A base operation that a back end lacks is an
// empty hook or answers neutrally; none throws. One thread drives a device at a time.
//
// Back ends derive from GfxThreadableDevice; the recording client derives from GfxDevice directly.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/GfxDevice/BuiltinShaderParamValues.h"
#include "Runtime/GfxDevice/GfxDeviceOperations.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/extensions/StereoSupportExt.h"
#include "Runtime/GfxDevice/utilities/RecentVertexDeclarations.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>

class GfxImmediateMode;
struct GfxRenderPassState;
struct RenderPassSubPass;
class FrameTimingManager;

// A node of the device's list of objects that hold device resources (LinkDeviceObject).
struct GfxDeviceListNode
{
    GfxDeviceListNode* prev = nullptr;
    GfxDeviceListNode* next = nullptr;

    bool IsInList() const { return next != nullptr; }
};

// Device options (SetDeviceOption).
enum : int32_t
{
    kGfxFrameBufferInputCount = 8,
};

// Bits of ReloadResources.
enum GfxReloadFlags : uint32_t
{
    kGfxReloadRenderTextures = 1u << 0,
    kGfxReloadShaders = 1u << 1,
    kGfxReloadTextures = 1u << 2,
};

// Matrix change bits: set when the view or projection changes, cleared by back ends that resend them.
enum GfxMatrixChangeBits : uint32_t
{
    kGfxViewMatrixChanged = 1u << 0,
    kGfxProjectionMatrixChanged = 1u << 1,
};

#define ZORVA_GFX_PURE_ABSTRACT = 0
#define ZORVA_GFX_PURE_BASE
#define ZORVA_GFX_DECLARE_OPERATION(kind, ret, name, params, args) virtual ret name params ZORVA_GFX_PURE_##kind;

class GfxDevice
{
public:
    explicit GfxDevice(MemLabelId label);
    // Derived destructors run the shared teardown (the dynamic vertex buffer, device-owned texture IDs).
    virtual ~GfxDevice();
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    ZORVA_GFX_DEVICE_OPERATIONS(ZORVA_GFX_DECLARE_OPERATION)
    // Whether the device is inside a frame; a device that keeps no frame state of its own answers true.
    virtual bool IsInsideFrame() const { return true; }
    // A dynamic geometry buffer of `size` bytes. A device that lends such buffers storage from memory blocks of
    // its own also hands out the object that renews it (owned by the caller, label GfxDevice); the others hand
    // out none and the buffer still needs InitializeBuffer.
    virtual GfxBuffer* CreateDynamicBuffer(DynamicVBOScratchMemory*& outMemory, uint32_t size, int32_t kind);

    // Non-virtual base operations.
    // Made on first use; null while no dynamic vertex buffer exists for this device.
    DynamicVBO* GetDynamicVBO();
    // Replaces the shared dynamic vertex buffer (the recording client installs its threaded one); the device
    // owns it from then on.
    void SetDynamicVBO(DynamicVBO* vbo);
    bool HasDynamicVBO() const { return m_DynamicVBO.load(std::memory_order_acquire) != nullptr; }
    // Both default-value streams with room for one vertex; back ends call it when they start.
    void CreateDefaultVertexBuffers();
    // Indices of `quads` quads (vertices 4q to 4q + 3): the 16-bit buffer up to 16384 quads, a 32-bit one made
    // for larger counts; null when the device cannot read 32-bit indices.
    GfxBuffer* GetQuadIndexBuffer(uint32_t quads);
    // The batcher closes a dynamic batch before its indices would pass this.
    static uint32_t GetDynamicBatchingMaxIndices() { return 0x60000; }
    GfxImmediateMode* GetImmediateMode() const { return m_ImmediateMode; }
    void DrawBuffersFromIndexBuffer(GfxBuffer* indexBuffer, GfxBuffer* const* vertexBuffers, const uint32_t* strides,
                                    int32_t streamCount, const DrawRange* ranges, int32_t rangeCount,
                                    VertexDeclaration* declaration);
    void AddDeviceCallback(GfxDeviceCallback callback);
    // Every registration of the callback goes; one not registered is ignored.
    void RemoveDeviceCallback(GfxDeviceCallback callback);
    void LinkDeviceObject(GfxDeviceListNode& node);
    void UnlinkDeviceObject(GfxDeviceListNode& node);
    const GfxDeviceListNode& GetDeviceObjectList() const { return m_DeviceObjects; }
    TextureID CreateDeviceTextureID();
    uint32_t GetStereoActiveEye() const { return m_BuiltinParamValues.stereoEyeMask; }
    bool ShouldDrawStereoPass(int32_t currentEye, uint32_t eyeMask, int32_t pass) const;
    void SetStereoEyeFlag(bool secondEye);
    void ReloadResources(uint32_t flags);
    // Drops the loop's reference on a graphics-job argument once the commands recorded from it are done.
    void ReleaseAsyncCommandArg(GfxDeviceAsyncCommand::Arg* arg);

    // Render surfaces, targets and passes (GfxDeviceRenderSurfaces.cpp). Callers bind targets and run passes
    // through these checked entries; a refused request logs an error and changes nothing.
    RenderSurfaceBase* RecreateRenderSurface(TextureID texture, const RenderSurfaceBase* source);
    void SetRenderTargetsValidated(const RenderTargetSetup& setup);
    void BeginRenderPassChecked(const RenderPassSetup& setup);
    void NextSubPassChecked();
    void EndRenderPassChecked();
    // The declaration of a layout through recent cache cacheIndex (0 to 3), in front of CreateVertexDeclaration.
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& layout, int32_t cacheIndex);
    // In-place geometry jobs writing temporary blocks that are uploaded into compute buffers at completion.
    void ScheduleGeometryJobsToBlocks(GeometryJobFunc* function, GeometryJobPostFunc* post,
                                      const GeometryJobBlockInstruction* requests, int32_t count);
    StereoSupport& GetStereoSupport() { return m_StereoSupport; }
    void ReleaseBaseResources();

    // Shared state.
    MemLabelId GetMemoryLabel() const { return m_MemLabel; }
    GfxDeviceRenderer GetRenderer() const { return (GfxDeviceRenderer)m_Renderer; }
    int32_t GetDeviceOption() const { return m_DeviceOption; }
    uint32_t GetStencilRefMask() const { return m_StencilRefMask; }
    bool IsThreadable() const { return m_IsThreadable; }
    // The player loop's present and statistics-reset steps leave the present to the step that ends the loop's
    // frame (Metal); not one of the operation slots.
    bool PresentsOutsidePlayerLoop() const { return m_PresentsOutsidePlayerLoop; }
    GfxDeviceStats& GetFrameStats() { return m_Stats; }
    const BuiltinShaderParamValues& GetBuiltinParamValues() const { return m_BuiltinParamValues; }
    BuiltinShaderParamValues& GetBuiltinParamValues() { return m_BuiltinParamValues; }
    bool IsInvertProjectionMatrix() const { return m_BuiltinParamValues.projectionInverted; }
    bool GetUserBackfaceMode() const { return m_UserBackfaceMode; }
    bool IsStateDirty() const { return m_BuiltinParamValues.stateDirty; }
    void ClearStateDirty() { m_BuiltinParamValues.stateDirty = false; }
    uint32_t GetMatrixChangeBits() const { return m_MatrixChangeBits; }
    void SetMatrixChangeBits(uint32_t bits) { m_MatrixChangeBits = bits; }
    int32_t GetForceCullMode() const { return m_BuiltinParamValues.forceCullMode; }
    int32_t GetSinglePassStereo() const { return m_BuiltinParamValues.singlePassStereo; }
    bool IsStereoActive() const { return m_StereoSupport.IsStereoActive(); }
    int32_t GetGraphicsJobsSyncPoint() const { return m_GraphicsJobsSyncPoint; }
    void SetGraphicsJobsSyncPoint(int32_t point) { m_GraphicsJobsSyncPoint = point; }
    FrameTimingManager* GetFrameTimingManager() const { return m_FrameTimingManager; }
    void AddPendingJobFence(const JobFence& fence) { m_PendingJobFences.push_back(fence); }
    size_t GetPendingJobFenceCount() const { return m_PendingJobFences.size(); }
    int32_t GetFrameBufferInputID(int32_t index) const { return m_FrameBufferInputIDs[index]; }
    int32_t GetCurrentSubPass() const { return m_CurrentSubPass; }
    // Whether the recording client follows what each surface holds (cleared, drawn, unbound).
    bool IsSurfaceStateTracking() const { return m_TrackSurfaceState; }
    void SetSurfaceStateTracking(bool track) { m_TrackSurfaceState = track; }

protected:
    void DestroyRenderPassState();
    // The open pass as begun: the current subpass's colour count and surfaces, the pass's depth surface.
    int32_t GetSubPassColorCount() const;
    RenderSurfaceBase* GetSubPassColorSurface(int32_t index) const;
    RenderSurfaceBase* GetPassDepthSurface() const;
    // The open pass's current subpass as begun; null outside a pass.
    const RenderPassSubPass* GetCurrentSubPassRecord() const;
    size_t RenderSurfaceRecordSize(bool color);

    StereoSupport m_StereoSupport;
    MemLabelId m_MemLabel;
    BuiltinShaderParamValues m_BuiltinParamValues;
    GfxDeviceStats m_Stats;
    GfxBuffer* m_DefaultVertexBuffers[2] = {};
    GfxBuffer* m_QuadIndexBuffer = nullptr;
    GfxBuffer* m_LargeQuadIndexBuffer = nullptr;
    uint32_t m_LargeQuadCapacity = 0;
    uint32_t m_StencilRefMask = 0;
    uint32_t m_MatrixChangeBits = 0;
    int32_t m_Renderer = kGfxRendererNull;
    int32_t m_DeviceOption = 0;
    RenderSurfaceBase* m_BackBufferColor = nullptr;
    RenderSurfaceBase* m_BackBufferDepth = nullptr;
    // Immediate-mode drawing's record, made with the device.
    GfxImmediateMode* m_ImmediateMode = nullptr;
    // Dynamic batching: the batch being written, between BeginDynamicBatching and EndDynamicBatching.
    struct DynamicBatchState
    {
        bool chunkAcquired = false;
        uint64_t startTicks = 0;
        uint32_t shaderChannels = 0;
        uint32_t availableChannels = 0;
        uint64_t maxVertices = 0;
        uint64_t maxIndices = 0;
        uint32_t vertices = 0;
        uint32_t indices = 0;
        uint32_t meshes = 0;
        int32_t topology = 0;
        uint32_t stride = 0;
        uint8_t* vertexWrite = nullptr;
        uint16_t* indexWrite = nullptr;
        VertexDeclaration* declaration = nullptr;
        // Lives with the device: a threaded buffer draws the chunk later.
        DynamicVBOChunkDrawParams drawParams = {};
    };
    DynamicBatchState m_DynamicBatch;
    FrameTimingManager* m_FrameTimingManager = nullptr;
    dynamic_array<JobFence> m_PendingJobFences;
    // Render-pass bookkeeping: -1 outside a pass.
    int32_t m_CurrentSubPass = -1;
    int32_t m_DepthAttachmentIndex = -1;
    // The open pass's copies and derived actions; made at the first pass.
    GfxRenderPassState* m_RenderPass = nullptr;
    RecentVertexDeclarations m_RecentVertexDeclarations[4];
    // Read without the creation lock by any thread that draws dynamic geometry.
    std::atomic<DynamicVBO*> m_DynamicVBO{nullptr};
    dynamic_array<GfxDeviceCallback> m_DeviceCallbacks;
    // Circular; empty while it points at itself.
    GfxDeviceListNode m_DeviceObjects;
    dynamic_array<TextureID> m_DeviceTextureIDs;
    int32_t m_FrameBufferInputIDs[kGfxFrameBufferInputCount] = {};
    int32_t m_GraphicsJobsSyncPoint = 0;
    bool m_IsThreadable = false;
    bool m_PresentsOutsidePlayerLoop = false;
    bool m_UserBackfaceMode = false;
    bool m_TrackSurfaceState = false;
};

// Base of the back ends that may run on the render thread. Shaders reach them already prepared through
// SetShadersThreadable; SetShadersMainThread is refused.
class GfxThreadableDevice : public GfxDevice
{
public:
    explicit GfxThreadableDevice(MemLabelId label);

    void SetShadersMainThread(const GfxShaderStageBinding* stages, const ShaderPropertySheet* localProperties,
                              const ShaderPropertySheet* globalProperties) override;

    ZORVA_GFX_THREADABLE_DEVICE_OPERATIONS(ZORVA_GFX_DECLARE_OPERATION)
};

// The device everything on the main thread talks to: the recording client in the threaded modes, the real
// device otherwise.
GfxDevice& GetGfxDevice();
// The back-end device.
GfxDevice& GetRealGfxDevice();
