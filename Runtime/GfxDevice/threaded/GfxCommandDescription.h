#pragma once
// The record layouts of the render-thread command stream, from which the recording client's writer and the
// worker's reader are both built: each described command lists its items in stream order (GfxCommandStream.h
// gives each type's size and placement). Commands whose items are exactly the device operation's parameters
// are listed once in ZORVA_GFX_DIRECT_RECORDS; the client writes them from the call's arguments and the
// worker calls the same operation with the items it read, each client record replaced by its real object. The others
// have their record types here and their steps in the client and the worker.

#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GfxDrawBatch.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/threaded/GfxClientRecords.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/Graphics/TextureUploadDesc.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"

#include <tuple>
#include <utility>

// X(name, item types...): the command kGfxCmd<name> stands for the device operation <name>.
#define ZORVA_GFX_DIRECT_RECORDS(X)                                                                                    \
    X(InvalidateState)                                                                                                 \
    X(SetDeviceOption, int32_t)                                                                                        \
    X(Clear, uint32_t, ColorRGBAf, float, uint32_t)                                                                    \
    X(SetUserBackfaceMode, bool)                                                                                       \
    X(SetForceCullMode, int32_t)                                                                                       \
    X(SetInvertProjectionMatrix, bool)                                                                                 \
    X(SyncDriverState)                                                                                                 \
    X(SetBlendState, const ClientBlendState*)                                                                          \
    X(SetDepthState, const ClientDepthState*)                                                                          \
    X(SetStencilState, const ClientStencilState*, int32_t)                                                             \
    X(SetRasterState, const ClientRasterState*)                                                                        \
    X(SetSRGBWrite, bool)                                                                                              \
    X(SetWorldMatrix, Matrix4x4f)                                                                                      \
    X(SetViewMatrix, Matrix4x4f)                                                                                       \
    X(SetProjectionMatrix, Matrix4x4f)                                                                                 \
    X(UpdateViewProjectionMatrix)                                                                                      \
    X(SetStereoMatrix, int32_t, int32_t, Matrix4x4f)                                                                   \
    X(UpdateStereoMatrices, int32_t)                                                                                   \
    X(SetStereoActiveEye, uint32_t)                                                                                    \
    X(PushStereoMatrices)                                                                                              \
    X(PopStereoMatrices)                                                                                               \
    X(SetBackfaceMode, bool)                                                                                           \
    X(SetViewport, RectInt)                                                                                            \
    X(SetStereoScissorRects, RectInt, RectInt)                                                                         \
    X(SetScissorRect, RectInt)                                                                                         \
    X(DisableScissor)                                                                                                  \
    X(DestroyGpuProgramParameters, GpuProgramParameters*)                                                              \
    X(SyncAllGeometryJobs, uint32_t)                                                                                   \
    X(CompleteAllPendingJobFences)                                                                                     \
    X(ReserveDynamicBuffer, uint32_t, uint64_t, uint64_t)                                                              \
    X(BeginDynamicBatching, uint32_t, uint32_t, uint32_t, VertexDeclaration*, uint64_t, uint64_t, int32_t)             \
    X(DynamicBatchMesh, const void*, uint32_t, uint32_t, uint32_t, const uint16_t*, uint32_t, Matrix4x4f)              \
    X(EndDynamicBatching, uint32_t)                                                                                    \
    X(RecordSetPass)                                                                                                   \
    X(ReleaseSharedMeshData, GfxSharedObject*)                                                                         \
    X(ReleaseSharedArrayData, GfxSharedObject*)                                                                        \
    X(ReleaseSharedObject, GfxSharedObject*)                                                                           \
    X(InitializeSkinPoseBuffer, GfxBuffer*)                                                                            \
    X(ReleaseSkinningResource, void*, void*)                                                                           \
    X(DeleteSkinPoseBuffer, GfxBuffer*)                                                                                \
    X(UpdateSkinPoseBuffer, GfxBuffer*, SkinPoseData*)                                                                 \
    X(UnregisterNativeTexture, TextureID)                                                                              \
    X(DeleteTexture, TextureID)                                                                                        \
    X(CopyTexture, TextureID, TextureID)                                                                               \
    X(PrepareFrame)                                                                                                    \
    X(EndFrame)                                                                                                        \
    X(FlushCommands)                                                                                                   \
    X(FinishCommands)                                                                                                  \
    X(ImmediateVertex, float, float, float)                                                                            \
    X(ImmediateNormal, float, float, float)                                                                            \
    X(ImmediateColor, float, float, float, float)                                                                      \
    X(ImmediateTexCoordAll, float, float, float)                                                                       \
    X(ImmediateTexCoord, int32_t, float, float, float)                                                                 \
    X(ImmediateBegin, int32_t, uint32_t)                                                                               \
    X(ImmediateEnd)                                                                                                    \
    X(ResetFrameStats)                                                                                                 \
    X(SaveDrawStats)                                                                                                   \
    X(RestoreDrawStats)                                                                                                \
    X(SetWireframe, bool)                                                                                              \
    X(SetGlobalDepthBias, float, float)                                                                                \
    X(BeginProfileEvent, const ProfilerMarker*)                                                                        \
    X(EndProfileEvent, const ProfilerMarker*)                                                                          \
    X(SetComputeBufferCounterValue, GfxBuffer*, uint32_t)                                                              \
    X(CopyComputeBufferCount, GfxBuffer*, GfxBuffer*, uint32_t)                                                        \
    X(CopyBuffer, GfxBuffer*, GfxBuffer*)                                                                              \
    X(DeleteBuffer, GfxBuffer*)                                                                                        \
    X(SetRandomWriteTargetTexture, int32_t, TextureID)                                                                 \
    X(ClearRandomWriteTargets)                                                                                         \
    X(SetActiveQueueType, int32_t)                                                                                     \
    X(DrawProcedural, int32_t, int32_t, int32_t)                                                                       \
    X(DestroyGpuProgram, GpuProgram*)                                                                                  \
    X(SetStereoViewport, int32_t, RectInt)                                                                             \
    X(CopyTextureElement, TextureID, int32_t, int32_t, TextureID, int32_t, int32_t)                                    \
    X(CopyTextureRegion, TextureID, int32_t, int32_t, RectInt, TextureID, int32_t, int32_t, int32_t, int32_t)          \
    X(SetTextureParams, TextureID, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, float)                        \
    X(RegisterNativeTexture, TextureID, void*)                                                                         \
    X(InsertPluginEvent, GfxPluginEventCallback, int32_t)                                                              \
    X(InvokePluginCallbackWithState, GfxPluginStateCallback, void*)                                                    \
    X(SetRandomWriteTargetBuffer, int32_t, GfxBuffer*)                                                                 \
    X(DrawProceduralIndirect, int32_t, GfxBuffer*, uint32_t)                                                           \
    X(DrawProceduralIndexed, GfxBuffer*, int32_t, int32_t, int32_t)                                                    \
    X(DrawProceduralIndexedIndirect, GfxBuffer*, int32_t, GfxBuffer*, uint32_t)                                        \
    X(SetDisplayTarget, void*, bool)                                                                                   \
    X(RestoreDisplayTarget, void*)                                                                                     \
    X(ResolveComputeProgramResources, GfxComputeProgramRecord*, void*, void*, void*, bool)                             \
    X(SetComputeProgram, GfxComputeProgramRecord*)                                                                     \
    X(DispatchComputeProgram, GfxComputeProgramRecord*, uint32_t, uint32_t, uint32_t)                                  \
    X(DispatchComputeProgramIndirect, GfxComputeProgramRecord*, GfxBuffer*, uint32_t)                                  \
    X(SetSinglePassStereo, int32_t)                                                                                    \
    X(NotifyColorSurfaceReleased, GfxClientSurface*, bool)                                                             \
    X(NotifyDepthSurfaceReleased, GfxClientSurface*, bool)                                                             \
    X(NotifyColorSurfaceAcquired, GfxClientSurface*, uint32_t, uint32_t, bool, float)                                  \
    X(NotifyDepthSurfaceAcquired, GfxClientSurface*, bool, uint32_t, uint32_t, bool, float)                            \
    X(SetRenderSurfaceScale, GfxClientSurface*, float, float)                                                          \
    X(DestroyRenderSurfacePlatform, GfxClientSurface*)                                                                 \
    X(SetRenderSurfaceFlags, GfxClientSurface*, uint32_t)                                                              \
    X(GenerateMips, GfxClientSurface*)                                                                                 \
    X(ResolveColorSurface, GfxClientSurface*, GfxClientSurface*)                                                       \
    X(ResolveDepthIntoTexture, GfxClientSurface*, GfxClientSurface*)                                                   \
    X(DiscardContents, GfxClientSurface*)                                                                              \
    X(AliasRenderSurface, GfxClientSurface*, GfxClientSurface*)                                                        \
    X(GrabIntoRenderTexture, GfxClientSurface*, RectInt)                                                               \
    X(UpdateFrameTimingSettings, FrameTimingSettings)                                                                  \
    X(SendPluginDeviceEvent, void*)                                                                                    \
    X(InsertPluginEventAndData, GfxPluginEventCallback, int32_t, int32_t, void*)                                       \
    X(SendVRDeviceEvent, int32_t, void*)                                                                               \
    X(ProcessAsyncResourceUploads, int32_t, void*)

// The present record: the signal flag in the first byte, then the present argument (-1 for the
// argument-less present) and the present number.
struct GfxPresentRecord
{
    uint8_t signal;
    uint8_t zero[3];
    int32_t argument;
    int32_t presentNumber;
};

// The screenshot record: the region, the caller's pixel buffer and its result byte.
struct GfxCaptureScreenshotRecord
{
    RectInt region;
    uint8_t* pixels;
    bool* result;
};

// Names of engine objects: the object, then the name's length counting the NUL; the text follows.
template <class T> struct GfxNamedObjectRecord
{
    T* object;
    int32_t length;
};

// The programs and parameter sets of the six shader stages, null where a stage has none. For each stage with a
// program, in stage order, its prepared constant data follows: a 32-bit byte count n, then n bytes.
struct GfxShadersRecord
{
    GpuProgram* programs[kGfxShaderStageCount];
    const GpuProgramParameters* parameters[kGfxShaderStageCount];
};

// One vertex stream of a draw: the buffer and its stride.
struct GfxVertexStreamRecord
{
    GfxBuffer* buffer;
    uint32_t stride;
    uint32_t zero;
};

// A staged chunk of the threaded dynamic vertex buffer: the base's chunk state as it was released.
struct GfxDynamicVBOChunkRecord
{
    DynamicBufferHandle vertexHandle;
    DynamicBufferHandle indexHandle;
    uint32_t stride;
    uint32_t indexSize;
    uint32_t vertexCount;
    uint32_t indexCount;
    int32_t mode;
    uint8_t hasIndices;
    uint8_t padding[3];
};
static_assert(sizeof(GfxDynamicVBOChunkRecord) == 88, "chunk records are 88 bytes");

// A skinning update: the pose rows follow the record (8-aligned), four 16-byte rows per matrix of the call's
// count. The caller's address stays in the record as it was given; the render thread reads the rows' copy.
struct GfxSkinningUpdateRecord
{
    int32_t rowCount;
    const void* source;
    uint64_t byteCount;
    int32_t count;
    int32_t rowBytes;
    void* destination;
    int32_t reserved;
};
static_assert(sizeof(GfxSkinningUpdateRecord) == 48, "the skinning update record is 48 bytes");
// A loose uniform of a compute kernel as the device describes it (six words: name, type, location, array,
// row and column counts).
struct GfxComputeUniformRecord
{
    int32_t words[6];
};

// One row of a skinning update's pose: a matrix column.
struct GfxSkinningPoseRow
{
    uint64_t words[2];
};
inline constexpr int32_t kGfxSkinningRowsPerMatrix = 4;

template <int32_t command> struct GfxCommandRecord;
#define ZORVA_GFX_RECORD(name, ...)                                                                                    \
    template <> struct GfxCommandRecord<kGfxCmd##name>                                                                 \
    {                                                                                                                  \
        using Items = std::tuple<__VA_ARGS__>;                                                                         \
    };
ZORVA_GFX_DIRECT_RECORDS(ZORVA_GFX_RECORD)
// The client's state record; the worker creates the real state object from its descriptor into it.
ZORVA_GFX_RECORD(CreateBlendState, ClientBlendState*)
ZORVA_GFX_RECORD(CreateDepthState, ClientDepthState*)
ZORVA_GFX_RECORD(CreateStencilState, ClientStencilState*)
ZORVA_GFX_RECORD(CreateRasterState, ClientRasterState*)
// Buffer contents: a data block of the buffer's size follows when there is data, in the pointer form when
// bit 0 of the flags is set.
ZORVA_GFX_RECORD(InitializeBuffer, GfxBuffer*, bool, uint32_t)
ZORVA_GFX_RECORD(UpdateBuffer, GfxBuffer*, uint32_t, int32_t)
// Buffer, offset and byte count n, then a data block of n bytes (never the pointer form).
ZORVA_GFX_RECORD(EndBufferWrite, GfxBuffer*, uint64_t, uint64_t)
// Buffer, flags, range count c and the two byte bounds. Nothing more for c = 0; with bit 0 of the flags the
// caller's c ranges in the pointer form; otherwise the 64-bit total t and a block of t bytes: c pairs
// {offset, size}, then the ranges' bytes in order.
ZORVA_GFX_RECORD(UpdateBufferRanges, GfxBuffer*, uint32_t, int32_t, uint64_t, uint64_t)
ZORVA_GFX_RECORD(SetShadersMainThread, GfxShadersRecord)
// Index buffer, index size, stream count s, range count r, declaration; then s vertex streams and r draw ranges.
ZORVA_GFX_RECORD(DrawBuffers, GfxBuffer*, uint32_t, int32_t, int32_t, VertexDeclaration*)
// Index buffer, stream count s, the argument buffer with its topology and offset, declaration; then s vertex
// streams.
ZORVA_GFX_RECORD(DrawBuffersIndirect, GfxBuffer*, int32_t, GfxIndirectDrawArgs, VertexDeclaration*)
// The batch as the caller gave it, how many elements of its arrays follow and the constants' byte count n. The
// caller's arrays are copied: a data block of the n constant bytes first, then one instance-data address per
// item (when the batch has them), the ranges, the texture bindings and the geometry records. The item array and
// the instance data travel by address: they are the device's once drawn (it frees the one and drops a
// reference of each of the others).
ZORVA_GFX_RECORD(DrawBuffersBatch, GfxDrawBatch, GfxDrawBatchCounts, uint32_t)
// The vertex chunk, the declaration, the index chunk, the stride, the topology, the range count n and the job
// fence; n draw ranges follow. Chunks of the per-thread buffers are resolved on the render thread.
ZORVA_GFX_RECORD(DrawDynamicGeometry, DynamicBufferHandle, VertexDeclaration*, DynamicBufferHandle, uint64_t, int32_t,
                 int64_t, uint64_t)
// The job function and the count n; n job requests follow.
ZORVA_GFX_RECORD(ScheduleGeometryJobs, GeometryJobFunc*, int32_t)
// The fence, the job, completion and post functions, the records (job data: the caller keeps them until the
// jobs are complete), their count and the two chunks (all zero when absent).
ZORVA_GFX_RECORD(ScheduleDynamicVBOGeometryJobs, uint32_t, GeometryJobForEachFunc*, GeometryJobFunc*,
                 GeometryJobPostFunc*, DynamicVBOGeometryJobRecord*, int32_t, DynamicBufferHandle, DynamicBufferHandle)
// The chunk state of the threaded dynamic vertex buffer; the vertex bytes follow, streamed, then the index bytes
// when the index count is not 0.
ZORVA_GFX_RECORD(DynamicVBOReleaseChunk, GfxDynamicVBOChunkRecord)
// The caller's draw record, by address: it lives until the render thread has drawn.
ZORVA_GFX_RECORD(DynamicVBODrawChunk, const DynamicVBOChunkDrawParams*)
ZORVA_GFX_RECORD(DynamicVBOReleaseAllThreadBuffers)
// The readback record; 10175 adds the wait flag and the client's newest request number.
ZORVA_GFX_RECORD(CreateAsyncReadbackData, ThreadedAsyncReadbackData*)
ZORVA_GFX_RECORD(DeleteAsyncReadbackData, ThreadedAsyncReadbackData*)
ZORVA_GFX_RECORD(UpdateAsyncReadbackData, ThreadedAsyncReadbackData*, bool, int32_t)
// The handle record, the name's length (0: no name), the code size n; the code follows as a data block.
ZORVA_GFX_RECORD(CreateComputeProgram, GfxComputeProgramRecord*, uint64_t, uint64_t)
ZORVA_GFX_RECORD(DestroyComputeProgram, GfxComputeProgramRecord*)
ZORVA_GFX_RECORD(UpdateSkinningResource, GfxSkinningUpdateRecord)
// The count (at most 16), then the count's buffer records.
ZORVA_GFX_RECORD(CreateComputeConstantBuffers, int32_t)
ZORVA_GFX_RECORD(DestroyComputeConstantBuffers, int32_t)
// First stage and count, then the count's 16-byte texture bindings (8-byte sampler bindings).
ZORVA_GFX_RECORD(SetTextures, int32_t, int32_t)
ZORVA_GFX_RECORD(SetSamplers, int32_t, int32_t)
ZORVA_GFX_RECORD(BeginFrame)
ZORVA_GFX_RECORD(CompleteGeometryJob, uint32_t)
ZORVA_GFX_RECORD(InvokeOnRenderThread, int64_t, GfxDeviceFunction)
ZORVA_GFX_RECORD(SubmitPresentFrame, GfxPresentRecord)
ZORVA_GFX_RECORD(InsertCPUFence)
ZORVA_GFX_RECORD(CaptureScreenshot, GfxCaptureScreenshotRecord)
ZORVA_GFX_RECORD(BeginFrameStats)
ZORVA_GFX_RECORD(EndFrameStats)
ZORVA_GFX_RECORD(FlushFrameStats)
ZORVA_GFX_RECORD(Quit)
ZORVA_GFX_RECORD(ReleaseThreadOwnership)
ZORVA_GFX_RECORD(AcquireThreadOwnership)
ZORVA_GFX_RECORD(CreateGpuProgram)
// Followed by the name's text (the length item counts the NUL).
ZORVA_GFX_RECORD(SetTextureName, TextureID, int32_t)
ZORVA_GFX_RECORD(SetBufferName, GfxNamedObjectRecord<GfxBuffer>)
ZORVA_GFX_RECORD(SetGpuProgramName, GfxNamedObjectRecord<GpuProgram>)
// Client surface records: the worker makes, creates, rebinds and frees the real surface behind each.
ZORVA_GFX_RECORD(AllocRenderSurface, GfxClientSurface*, bool)
ZORVA_GFX_RECORD(DeallocRenderSurface, GfxClientSurface*)
// Creation and rebinding carry the record's common part as it was when written: the main thread goes on
// changing the record while the render thread copies it into the real surface.
ZORVA_GFX_RECORD(CreateColorRenderSurfacePlatform, uint32_t, GfxClientSurface*, RenderSurfaceBase)
ZORVA_GFX_RECORD(CreateDepthRenderSurfacePlatform, uint32_t, GfxClientSurface*, RenderSurfaceBase)
ZORVA_GFX_RECORD(RebindRenderSurfaceId, GfxClientSurface*, TextureID, RenderSurfaceBase)
ZORVA_GFX_RECORD(SetRenderSurfaceName, GfxNamedObjectRecord<GfxClientSurface>)
// The whole setup, its surfaces client records.
ZORVA_GFX_RECORD(SetRenderTargets, RenderTargetSetup)
// The new colour and depth surfaces, then the client's two back-buffer records.
ZORVA_GFX_RECORD(SetBackBufferColorDepthSurface, RenderSurfaceBase*, RenderSurfaceBase*, GfxClientSurface*,
                 GfxClientSurface*)
// The value, then the client's two back-buffer records, which get the real device's new back buffers.
ZORVA_GFX_RECORD(RestoreDeviceState, void*, GfxClientSurface*, GfxClientSurface*)
ZORVA_GFX_RECORD(EndDisplayFrame, void*, GfxClientSurface*, GfxClientSurface*)
// The subpass count s; per subpass its input and colour index lists (64-bit count, then 32-bit indices) and its
// read-only-depth flag; the attachment count a and a 40-byte attachments (client surface records); the depth
// attachment index.
ZORVA_GFX_RECORD(BeginRenderPass, int64_t)
ZORVA_GFX_RECORD(NextSubPass)
ZORVA_GFX_RECORD(EndRenderPass)
// The sheet, with the reference the writer took for the reader to drop.
ZORVA_GFX_RECORD(SetShaderPropertiesCopied, const ShaderPropertySheet*)
// The texture and its upload description; the description's bytes follow as a data block of its data size, in
// the pointer form when bit 0 of its upload flags is set (the caller keeps the bytes until the upload ran).
ZORVA_GFX_RECORD(UploadTexture2D, TextureID, TextureUploadDesc)
ZORVA_GFX_RECORD(UploadTextureCube, TextureID, TextureUploadDesc)
ZORVA_GFX_RECORD(UploadTexture3D, TextureID, TextureUploadDesc)
ZORVA_GFX_RECORD(UploadTexture2DArray, TextureID, TextureUploadDesc)
ZORVA_GFX_RECORD(UploadTextureCubeArray, TextureID, TextureUploadDesc)
// Texture, byte count n, level, region and format; a data block of n bytes follows.
ZORVA_GFX_RECORD(UploadTextureSubData2D, TextureID, uint32_t, int32_t, RectInt, uint32_t)
// The call's values, then the result slot the worker fills before it acknowledges.
ZORVA_GFX_RECORD(QueryNativeTextureInfo, TextureID, int32_t, int32_t, int32_t, int32_t, NativeTextureInfo*)
// The call's values and the byte count n of the data block that follows (0: no block, null data).
ZORVA_GFX_RECORD(UpdateNativeTexture, TextureID, int32_t, int32_t, int32_t, int32_t, uint32_t)
ZORVA_GFX_RECORD(ReadbackImage, ImageReference*, RectInt, int32_t, int32_t, bool*)
// Constant buffer and byte count n (0 without data); a data block of n bytes follows when n is not 0.
ZORVA_GFX_RECORD(UpdateConstantBuffer, int32_t, uint32_t)
// Count n and flags; the n old IDs and the n new IDs follow.
ZORVA_GFX_RECORD(RemapConstantBuffers, int32_t, uint32_t)
// The caller's job fence and the count n; the n blocks, the n buffer IDs and the n sizes follow. The blocks are
// job-temporary memory, which the worker frees once their bytes are in the buffers.
ZORVA_GFX_RECORD(ApplyConstantBufferUpdates, JobFence, int32_t)
// The byte count n of the sheet's flat form, which follows (the worker reads the sheet in place).
ZORVA_GFX_RECORD(SetShaderPropertiesShared, uint64_t)
// Count n, the value and the data's byte count m; the n bindings (handles still the client's records) and a data
// block of m bytes follow.
ZORVA_GFX_RECORD(SetComputeResourceBindings, int32_t, int32_t, uint32_t)
// Buffer, byte count n and offset; a data block of n bytes follows.
ZORVA_GFX_RECORD(SetComputeBufferData, GfxBuffer*, uint64_t, uint64_t)
// Buffer, byte count, offset and the caller's destination, filled before the worker acknowledges.
ZORVA_GFX_RECORD(GetComputeBufferData, GfxBuffer*, uint64_t, uint64_t, void*)
// The readback record, the request and its number, which the worker stores as the completed request.
ZORVA_GFX_RECORD(RequestAsyncReadback, ThreadedAsyncReadbackData*, GfxAsyncReadbackRequest, int32_t)
// The fence, with the reference the writer took for the reader to drop, and the stage.
ZORVA_GFX_RECORD(InsertGPUFence, GPUFence*, int32_t)
ZORVA_GFX_RECORD(WaitOnGPUFence, GPUFence*, int32_t)
// The callback and whether parameters follow: 48 bytes, which the worker copies for the device to fill in.
inline constexpr uint32_t kGfxPluginTextureUpdateSize = 48;
ZORVA_GFX_RECORD(IssuePluginCustomTextureUpdate, GfxPluginTextureUpdateCallback, bool)
// The size and the lengths of the three names counting their NULs (0: no name); the names' texts follow.
ZORVA_GFX_RECORD(SetStereoConstantBuffers, uint32_t, uint32_t, uint32_t, uint32_t)
// The texture, the data and the caller's slot for the upload's state, filled before the worker acknowledges.
ZORVA_GFX_RECORD(ScheduleAsyncResourceUpload, void*, void*, void**)
// Followed by the count's callbacks (8-byte items).
ZORVA_GFX_RECORD(InvokeDeviceCallbacks, int64_t)
// The slot for HandleInvalidState's answer, filled before the worker acknowledges.
ZORVA_GFX_RECORD(IsValidState, bool*)
// Another stream whose records run up to the one that ends it (10204), or null.
ZORVA_GFX_RECORD(RunNestedStream, ThreadedStreamBuffer*)
ZORVA_GFX_RECORD(EndNestedStream)
// First vector, vector count, first matrix, matrix count; the values follow.
ZORVA_GFX_RECORD(SetBuiltinValues, int32_t, int32_t, int32_t, int32_t)
// The kernel's program record, a copy of the uniform's description and the byte count n; n bytes follow.
ZORVA_GFX_RECORD(SetComputeUniform, GfxComputeProgramRecord*, GfxComputeUniformRecord, uint32_t)
#undef ZORVA_GFX_RECORD

// Writes the identifier and the items of a described command, each argument converted to its item's type.
// The step after the record is the caller's (GetGfxCommandAfter).
template <GfxCommand command, class Items, size_t... I, class... Args>
void GfxWriteRecordItems(ThreadedStreamBuffer& stream, std::index_sequence<I...>, const Args&... args)
{
    (GfxWriteItem(stream, static_cast<std::tuple_element_t<I, Items>>(args)), ...);
}
template <GfxCommand command, class... Args> void GfxWriteRecord(ThreadedStreamBuffer& stream, const Args&... args)
{
    using Items = typename GfxCommandRecord<command>::Items;
    static_assert(sizeof...(Args) == std::tuple_size_v<Items>, "a record has one argument per item");
    GfxWriteCommandID(stream, command);
    GfxWriteRecordItems<command, Items>(stream, std::index_sequence_for<Args...>{}, args...);
}

// Reads the items of a described command whose identifier was already read.
template <GfxCommand command> typename GfxCommandRecord<command>::Items GfxReadRecord(ThreadedStreamBuffer& stream)
{
    typename GfxCommandRecord<command>::Items items;
    std::apply([&](auto&... item) { (GfxReadItem(stream, item), ...); }, items);
    return items;
}
