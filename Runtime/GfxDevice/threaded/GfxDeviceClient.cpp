/*
 * Stands in front of the real graphics device and turns a call either into a record in a command
 * stream or into a direct call on this thread. m_Serialize decides: it is set while a render
 * thread drives the device or a display list is recorded, and cleared while this thread owns the
 * device. m_CurrentStream names the target, the render thread's ring or the growable recording
 * stream, and FinishRecord hands a completed record over. State that callers read back is mirrored
 * here, so getters need no round trip. Calls that need an answer wait for the worker or borrow the
 * device through OwnershipScope.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/threaded/GfxCommandDescription.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/GpuProgramCreationQueue.h"
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"
#include "Runtime/Input/TimeHelper.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/ComputeShaderVariant.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <type_traits>

namespace
{
ProfilerMarker s_WaitForPresentMarker(kProfilerCategoryRender, "Gfx.WaitForPresent");

// Time the writer spent waiting for ring space inside the current statistics frame (the writing thread only).
uint64_t s_WriterWaitStartTicks = 0;
// Sums the waits of one statistics frame: BeginFrameStats sets it to 0 and EndFrameStats takes it
// off the measured render time.
uint64_t s_WriterWaitedTicks = 0;

// Installed as the ring's wait callback. A nonzero argument notes the start and 0 adds the elapsed
// ticks, so waits of 100 and 50 ticks leave 150. A wait counts once it has ended.
void OnWriterWaiting(int waiting)
{
    if (waiting != 0)
        s_WriterWaitStartTicks = ReadTimerTicks();
    else
        s_WriterWaitedTicks += ReadTimerTicks() - s_WriterWaitStartTicks;
}

// The result of a call that nothing carries out: 0, false or null by value-initialisation. The
// constexpr test drops the return for void, where R{} could not be returned as a value.
template <class R> R ClientNeutral()
{
    if constexpr (!std::is_void_v<R>)
        return R{};
}

// Lets a macro put its parenthesised argument list behind a function name, so the parameters count
// as used in bodies that do nothing with them.
template <class... Args> void ClientIgnore(const Args&...) {}

// A draw's buffers and strides as one array of stream records.
void WriteVertexStreams(ThreadedStreamBuffer& stream, GfxBuffer* const* buffers, const uint32_t* strides, int32_t count)
{
    // Reserves the whole array in the stream and fills it in place, with no temporary copy. The
    // count must not be negative, since the byte size is converted to unsigned; the draw methods
    // raise negative counts to 0 first.
    GfxVertexStreamRecord* streams = static_cast<GfxVertexStreamRecord*>(stream.GetWritePointer(
        (uint32_t)(count * sizeof(GfxVertexStreamRecord)), GfxStreamItem<GfxVertexStreamRecord>::kAlignment));
    for (int32_t i = 0; i < count; ++i)
        streams[i] = {buffers[i], strides[i], 0};
}

// Writes a described record from a call's argument list: GfxRecordWriter<command>{stream}(a, b).
template <GfxCommand command> struct GfxRecordWriter
{
    ThreadedStreamBuffer& stream;
    // The braces supply the stream and the macro's parenthesised `args` become this call, so a
    // list such as (a, b) never has to be unpacked.
    template <class... Args> void operator()(const Args&... args) { GfxWriteRecord<command>(stream, args...); }
};
} // namespace

// Builds the client without a device; SetRealDevice attaches one later. Without threading no ring
// is made and m_Serialize starts false, so calls are forwarded until a recording begins.
GfxDeviceClient::GfxDeviceClient(bool threaded, uint32_t ringSize)
    : GfxDevice(kMemGfxDevice), m_Threaded(threaded), m_Serialize(threaded)
{
    if (threaded)
    {
        m_RenderThreadStream = ZORVA_NEW_ALIGNED(ThreadedStreamBuffer, kMemGfxThread,
                                                 64)(ThreadedStreamBuffer::kModeThreaded, ringSize, kMemGfxDevice);
        m_RenderThreadStream->SetWriterWaitCallback(&OnWriterWaiting);
        m_CurrentStream = m_RenderThreadStream;
    }
    ResetBuiltinMatrices();
    m_BuiltinParamValues.stateDirty = true;
    // Made after the ring, because the worker takes the stream pointer here. Without threading it
    // is handed whatever the unset pointer holds and no thread is started for it.
    m_Worker = ZORVA_NEW(GfxDeviceWorker, kMemGfxThread)(m_RenderThreadStream);
    // The back-buffer records: new records of their kind, marked as back buffers; SetRealDevice points them
    // at the real device's back buffers.
    m_BackBufferColorRecord = NewGfxClientSurface(true, kMemGfxThread, 16);
    m_BackBufferDepthRecord = NewGfxClientSurface(false, kMemGfxThread, 16);
    m_BackBufferColorRecord->common.backBuffer = m_BackBufferDepthRecord->common.backBuffer = 1;
    // The base class sees the back buffers through the common part of the records. The records
    // themselves belong to this class, and the destructor frees them.
    m_BackBufferColor = &m_BackBufferColorRecord->common;
    m_BackBufferDepth = &m_BackBufferDepthRecord->common;
    // Dynamic geometry is staged here and drawn by the render thread.
    SetDynamicVBO(ZORVA_NEW(ThreadedDynamicVBO, m_MemLabel)(*this));
}

GfxDeviceClient::~GfxDeviceClient()
{
    // Buffers the base made go while the real device still exists.
    ReleaseBaseResources();
    // Without a real device the render thread was not started: CreateClientGfxDevice deletes such
    // a client when the back end could not be made. A quit record would then have no reader.
    if (m_Threaded && m_RealDevice != nullptr)
    {
        GfxWriteRecord<kGfxCmdQuit>(*m_RenderThreadStream);
        // FinishRecord works on m_CurrentStream, which may still name the recording stream here.
        // The quit has to be published on the ring, or the join in the worker's deletion would
        // wait for a command that never becomes visible.
        m_CurrentStream = m_RenderThreadStream;
        FinishRecord(kGfxCmdQuit);
    }
    // The worker joins the render thread before the stream it reads goes away, then destroys the real device.
    ZORVA_DELETE(m_Worker, kMemGfxThread);
    m_Worker = nullptr;
    m_RealDevice = nullptr;
    // The render thread is gone: nothing reads the back-buffer records any more.
    ZORVA_FREE(kMemGfxThread, m_BackBufferColorRecord);
    ZORVA_FREE(kMemGfxThread, m_BackBufferDepthRecord);
    m_BackBufferColor = m_BackBufferDepth = nullptr;
    if (m_RenderThreadStream != nullptr)
        ZORVA_DELETE(m_RenderThreadStream, kMemGfxThread);
    if (m_RecordingStream != nullptr)
        ZORVA_DELETE(m_RecordingStream, kMemGfxThread);
    m_RenderThreadStream = m_CurrentStream = nullptr;
}

// Attaches the device and copies what the client answers by itself from then on.
// CreateClientGfxDevice calls it before the render thread starts, so reading the device's fields
// here does not race with that thread.
void GfxDeviceClient::SetRealDevice(GfxThreadableDevice* device)
{
    m_RealDevice = device;
    if (device == nullptr)
    {
        // Detaching leaves the null renderer and neutral values behind, and the back-buffer
        // records are refreshed for the no-device case as well.
        m_Renderer = kGfxRendererNull;
        m_DeviceOption = 1;
        m_DeviceInstanceKey = 0;
        m_PresentsOutsidePlayerLoop = false;
        TakeRealBackBuffers();
        return;
    }
    m_Renderer = device->GetRenderer();
    m_PresentsOutsidePlayerLoop = device->PresentsOutsidePlayerLoop();
    m_DeviceOption = device->GetDeviceOption();
    m_DeviceInstanceKey = device->GetDeviceInstanceKey();
    // BeginFrame later reads the key from the worker while a render thread drives the device, so
    // the worker needs the starting value.
    m_Worker->SetDeviceInstanceKey(m_DeviceInstanceKey);
    TakeRealBackBuffers();
    // The shadow of sent values starts from what the device holds now. SendChangedBuiltinValues
    // compares against it, and a shadow that differed from the device could make it skip a value
    // the device still lacks.
    const BuiltinShaderParamValues& real = device->GetBuiltinParamValues();
    std::memcpy(m_SentVectors, real.vectors, sizeof(m_SentVectors));
    std::copy(real.matrices, real.matrices + kBuiltinMatrixParamCount, m_SentMatrices);
}

namespace
{
// The span [first, end) of the elements that differ; empty when none does.
template <class T> void ChangedSpan(const T* now, const T* sent, int32_t count, int32_t& first, int32_t& end)
{
    // With 8 elements of which 2 and 5 differ, `first` stops at 2 and `end` at 6, so [2, 6) also
    // resends the equal elements 3 and 4. When nothing differs, `first` reaches `count` and both
    // ends meet there.
    first = 0;
    // Bytes are compared, not numbers: identical NaN patterns count as equal, while 0.0 against
    // -0.0 counts as a change.
    while (first < count && std::memcmp(&now[first], &sent[first], sizeof(T)) == 0)
        ++first;
    end = count;
    while (end > first && std::memcmp(&now[end - 1], &sent[end - 1], sizeof(T)) == 0)
        --end;
}
} // namespace

// Brings the device's built-in shader values up to date with one contiguous span of vectors and
// one of matrices. The three DrawBuffers methods call it before they write or forward the draw, so
// the values arrive ahead of the draw that uses them.
void GfxDeviceClient::SendChangedBuiltinValues()
{
    BuiltinShaderParamValues& values = m_BuiltinParamValues;
    // A recording refreshes the values it depends on when it runs; what changes meanwhile goes after it.
    if (values.dirty == 0 || m_RealDevice == nullptr || m_RecordingDepth > 0)
        return;
    // The flag says that something was written, not that it differs. It is cleared even when the
    // comparison finds no change, so the next draw skips the scan.
    values.dirty = 0;
    typedef float Vector[4];
    int32_t vectorFirst, vectorEnd, matrixFirst, matrixEnd;
    ChangedSpan<Vector>(values.vectors, m_SentVectors, kBuiltinVectorParamCount, vectorFirst, vectorEnd);
    ChangedSpan<Matrix4x4f>(values.matrices, m_SentMatrices, kBuiltinMatrixParamCount, matrixFirst, matrixEnd);
    if (vectorFirst == vectorEnd && matrixFirst == matrixEnd)
        return;
    const int32_t vectorCount = vectorEnd - vectorFirst, matrixCount = matrixEnd - matrixFirst;
    // The shadow takes the new values before they are sent, on both paths. It describes what the
    // device will hold once the record has run, so the next comparison need not wait for the
    // render thread.
    std::memcpy(m_SentVectors[vectorFirst], values.vectors[vectorFirst], sizeof(Vector) * size_t(vectorCount));
    std::copy(values.matrices + matrixFirst, values.matrices + matrixEnd, m_SentMatrices + matrixFirst);
    // This thread drives the device here, so the spans go straight into the device's own values.
    if (!m_Serialize)
        return m_RealDevice->GetBuiltinParamValues().WriteSpans(vectorFirst, vectorCount, values.vectors[vectorFirst],
                                                                matrixFirst, matrixCount,
                                                                values.matrices + matrixFirst);
    GfxWriteRecord<kGfxCmdSetBuiltinValues>(*m_CurrentStream, vectorFirst, vectorCount, matrixFirst, matrixCount);
    // The vector span is written as single floats, four per vector: 3 changed vectors make 12
    // elements. The matrices follow as whole elements, and the reader takes both in this order
    // from the counts in the record.
    GfxWriteArray(*m_CurrentStream, values.vectors[vectorFirst], uint32_t(vectorCount) * 4u);
    GfxWriteArray(*m_CurrentStream, values.matrices + matrixFirst, uint32_t(matrixCount));
    FinishRecord(kGfxCmdSetBuiltinValues);
}

void GfxDeviceClient::ResetBuiltinMatrices()
{
    BuiltinShaderParamValues& values = m_BuiltinParamValues;
    values.world.SetIdentity();
    values.worldView.SetIdentity();
    for (int32_t matrix :
         {kBuiltinMatrixProjection, kBuiltinMatrixView, kBuiltinMatrixInverseView, kBuiltinMatrixViewProjection})
        values.matrices[matrix].SetIdentity();
    // The contents of view and projection have just been replaced, so both are marked as changed.
    m_MatrixChangeBits = kGfxViewMatrixChanged | kGfxProjectionMatrixChanged;
}

// Hands over a record as far as its command asks: not at all, published, published with a wake-up,
// or with a wait for the worker as well. Payload that belongs to the record must be in the stream
// before this call, because publishing lets the reader at it.
void GfxDeviceClient::FinishRecord(int32_t command)
{
    switch (GetGfxCommandAfter(command))
    {
    // Such a record stays unpublished until something later publishes the stream.
    // UpdateAsyncReadbackData, which waits or not by its own flag, does its publishing itself.
    case kGfxAfterNone:
    case kGfxAfterWaitWhenFlagged:
        break;
    case kGfxAfterPublish:
    case kGfxAfterDataBlock:
        GfxPublish(*m_CurrentStream);
        break;
    case kGfxAfterPublishWake:
        GfxPublish(*m_CurrentStream);
        GfxWake(*m_CurrentStream);
        break;
    case kGfxAfterWait:
        GfxPublish(*m_CurrentStream);
        GfxWake(*m_CurrentStream);
        // No worker reads the recording stream while it is being written, so nobody would
        // acknowledge. The wait applies to the ring alone.
        if (m_CurrentStream == m_RenderThreadStream)
            m_Worker->WaitForAcknowledge();
        break;
    }
}

// Borrows the device for the length of a block. With `take` false the scope is empty, which lets
// callers decide at run time without a second code path. Scopes may nest, since the ownership
// depth is counted.
GfxDeviceClient::OwnershipScope::OwnershipScope(GfxDeviceClient& client, bool take) : m_Client(take ? &client : nullptr)
{
    if (m_Client != nullptr)
        m_Client->AcquireThreadOwnership();
}

// In a statement such as `return m_RealDevice->...` the result is computed before the scope's
// destructor runs, so the device is still held during the call.
GfxDeviceClient::OwnershipScope::~OwnershipScope()
{
    if (m_Client != nullptr)
        m_Client->ReleaseThreadOwnership();
}

// ---- Operations made from their disposition. Each operation's kind is listed below; unlisted ones are
// forwarded to the real device on the calling thread.
//   BASE     the GfxDevice behaviour runs on the client
//   NONE     nothing happens
//   REC      recorded into the current stream while serializing, else forwarded
//   RECTHR   recorded for the render thread; forwarded without one or while this thread owns the device
//   RECANY   recorded for the render thread or a recording; forwarded otherwise
//   RECONCE  as RECANY, and a recording that holds it runs once and goes (copies into textures)
//   WAIT     as REC, then the worker's acknowledgement
//   OWN      the real device, taken for the call
//   HAND     written out below
#define ZORVA_CLIENT_KIND_InvalidateState ~, HAND
// Each entry expands to two items, a filler and the kind, and the selection macro further down
// relies on that shape. Giving an operation the kind HAND obliges someone to define the method by
// hand.
#define ZORVA_CLIENT_KIND_SetDeviceOption ~, HAND
#define ZORVA_CLIENT_KIND_SetInvertProjectionMatrix ~, HAND
#define ZORVA_CLIENT_KIND_SetStencilRefMask ~, HAND
#define ZORVA_CLIENT_KIND_SetSRGBWrite ~, HAND
#define ZORVA_CLIENT_KIND_GetSRGBWrite ~, HAND
#define ZORVA_CLIENT_KIND_SetUserBackfaceMode ~, HAND
#define ZORVA_CLIENT_KIND_SetWireframe ~, HAND
#define ZORVA_CLIENT_KIND_GetWireframe ~, HAND
#define ZORVA_CLIENT_KIND_SetWorldMatrix ~, HAND
#define ZORVA_CLIENT_KIND_SetViewMatrix ~, HAND
#define ZORVA_CLIENT_KIND_SetProjectionMatrix ~, HAND
#define ZORVA_CLIENT_KIND_UpdateViewProjectionMatrix ~, HAND
#define ZORVA_CLIENT_KIND_UpdateStereoMatrices ~, HAND
#define ZORVA_CLIENT_KIND_SetStereoMatrix ~, HAND
#define ZORVA_CLIENT_KIND_SetStereoActiveEye ~, HAND
#define ZORVA_CLIENT_KIND_SetViewport ~, HAND
#define ZORVA_CLIENT_KIND_GetViewport ~, HAND
#define ZORVA_CLIENT_KIND_SetScissorRect ~, HAND
#define ZORVA_CLIENT_KIND_DisableScissor ~, HAND
#define ZORVA_CLIENT_KIND_IsScissorEnabled ~, HAND
#define ZORVA_CLIENT_KIND_GetScissorRect ~, HAND
#define ZORVA_CLIENT_KIND_CreateGpuProgram ~, HAND
#define ZORVA_CLIENT_KIND_SetShadersMainThread ~, HAND
#define ZORVA_CLIENT_KIND_IsShaderActive ~, HAND
#define ZORVA_CLIENT_KIND_DestroyGpuProgram ~, HAND
#define ZORVA_CLIENT_KIND_CompleteGeometryJob ~, HAND
#define ZORVA_CLIENT_KIND_DeleteTexture ~, HAND
#define ZORVA_CLIENT_KIND_IsReadyForFrame ~, HAND
#define ZORVA_CLIENT_KIND_BeginFrame ~, HAND
#define ZORVA_CLIENT_KIND_EndFrame ~, HAND
#define ZORVA_CLIENT_KIND_InvokeOnRenderThread ~, HAND
#define ZORVA_CLIENT_KIND_PresentFrame ~, HAND
#define ZORVA_CLIENT_KIND_SubmitPresentFrame ~, HAND
#define ZORVA_CLIENT_KIND_IsValidState ~, HAND
#define ZORVA_CLIENT_KIND_HandleInvalidState ~, HAND
#define ZORVA_CLIENT_KIND_InsertCPUFence ~, HAND
#define ZORVA_CLIENT_KIND_HasCPUFencePassed ~, HAND
#define ZORVA_CLIENT_KIND_WaitOnCPUFence ~, HAND
#define ZORVA_CLIENT_KIND_AcquireThreadOwnership ~, HAND
#define ZORVA_CLIENT_KIND_ReleaseThreadOwnership ~, HAND
#define ZORVA_CLIENT_KIND_CaptureScreenshot ~, HAND
#define ZORVA_CLIENT_KIND_ResetFrameStats ~, HAND
#define ZORVA_CLIENT_KIND_BeginFrameStats ~, HAND
#define ZORVA_CLIENT_KIND_EndFrameStats ~, HAND
#define ZORVA_CLIENT_KIND_SaveDrawStats ~, HAND
#define ZORVA_CLIENT_KIND_RestoreDrawStats ~, HAND
#define ZORVA_CLIENT_KIND_FlushFrameStats ~, HAND
#define ZORVA_CLIENT_KIND_SetGlobalDepthBias ~, HAND
#define ZORVA_CLIENT_KIND_SetTextureName ~, HAND
#define ZORVA_CLIENT_KIND_SetBufferName ~, HAND
#define ZORVA_CLIENT_KIND_SetGpuProgramName ~, HAND
#define ZORVA_CLIENT_KIND_GetNativeBufferPointer ~, HAND
#define ZORVA_CLIENT_KIND_SetRandomWriteTargetTexture ~, HAND
#define ZORVA_CLIENT_KIND_SetRandomWriteTargetBuffer ~, HAND
#define ZORVA_CLIENT_KIND_ClearRandomWriteTargets ~, HAND
#define ZORVA_CLIENT_KIND_HasActiveRandomWriteTargets ~, HAND
#define ZORVA_CLIENT_KIND_SetSinglePassStereo ~, HAND
#define ZORVA_CLIENT_KIND_GetDeviceInstanceKey ~, HAND
#define ZORVA_CLIENT_KIND_CopyBuiltinParamStateFrom ~, HAND
#define ZORVA_CLIENT_KIND_InvokeDeviceCallbacks ~, HAND
#define ZORVA_CLIENT_KIND_SetShaderPlatform ~, BASE
// Textures are created asynchronously only when the real device is called directly.
#define ZORVA_CLIENT_KIND_CanCreateTextureAsync ~, BASE
#define ZORVA_CLIENT_KIND_CreateTextureRequest ~, BASE
#define ZORVA_CLIENT_KIND_CreateTextureAsync ~, BASE
#define ZORVA_CLIENT_KIND_UploadTextureAsync ~, BASE
#define ZORVA_CLIENT_KIND_ReleaseTextureAsyncHandle ~, BASE
#define ZORVA_CLIENT_KIND_FinishTextureAsync ~, BASE
#define ZORVA_CLIENT_KIND_SetWorldMatrixAndType ~, BASE
#define ZORVA_CLIENT_KIND_GetStereoMatrix ~, BASE
#define ZORVA_CLIENT_KIND_GetWorldViewMatrix ~, BASE
#define ZORVA_CLIENT_KIND_GetWorldMatrix ~, BASE
#define ZORVA_CLIENT_KIND_GetViewMatrix ~, BASE
#define ZORVA_CLIENT_KIND_GetProjectionMatrix ~, BASE
#define ZORVA_CLIENT_KIND_GetDeviceProjectionMatrix ~, BASE
#define ZORVA_CLIENT_KIND_CalculateDeviceProjectionMatrix ~, BASE
#define ZORVA_CLIENT_KIND_GetActiveViewport ~, BASE
#define ZORVA_CLIENT_KIND_GetDefaultVertexBuffer ~, BASE
#define ZORVA_CLIENT_KIND_CompleteAllPendingJobFences ~, BASE
#define ZORVA_CLIENT_KIND_CreateSkinPoseBuffer ~, BASE
#define ZORVA_CLIENT_KIND_SkinOnGPU ~, BASE
#define ZORVA_CLIENT_KIND_ApplyBlendShapesOnGPU ~, BASE
#define ZORVA_CLIENT_KIND_CreateRenderColorSurface ~, BASE
#define ZORVA_CLIENT_KIND_CreateRenderDepthSurface ~, BASE
#define ZORVA_CLIENT_KIND_DestroyRenderSurface ~, BASE
#define ZORVA_CLIENT_KIND_GetActiveRenderTargets ~, BASE
#define ZORVA_CLIENT_KIND_GetBackBufferColorSurface ~, BASE
#define ZORVA_CLIENT_KIND_GetBackBufferDepthSurface ~, BASE
#define ZORVA_CLIENT_KIND_CreateTextureID ~, BASE
#define ZORVA_CLIENT_KIND_EnsureSurfaceTextureID ~, BASE
#define ZORVA_CLIENT_KIND_FreeTextureID ~, BASE
#define ZORVA_CLIENT_KIND_GetTextureUploadInfo ~, BASE
#define ZORVA_CLIENT_KIND_CreateTextureUploadTarget ~, BASE
#define ZORVA_CLIENT_KIND_BeginTextureUpload ~, BASE
#define ZORVA_CLIENT_KIND_EndTextureUpload ~, BASE
#define ZORVA_CLIENT_KIND_ReleaseTextureUploadBuffer ~, BASE
#define ZORVA_CLIENT_KIND_ReleaseTextureUploadData ~, BASE
#define ZORVA_CLIENT_KIND_AfterDrawCall ~, BASE
#define ZORVA_CLIENT_KIND_GetGlobalDepthBias ~, BASE
#define ZORVA_CLIENT_KIND_GpuProfilerHookA ~, BASE
#define ZORVA_CLIENT_KIND_GpuProfilerHookB ~, BASE
#define ZORVA_CLIENT_KIND_GpuProfilerHookC ~, BASE
#define ZORVA_CLIENT_KIND_GpuProfilerHookD ~, BASE
#define ZORVA_CLIENT_KIND_GpuProfilerHookE ~, BASE
#define ZORVA_CLIENT_KIND_GpuProfilerHookF ~, BASE
#define ZORVA_CLIENT_KIND_GpuProfilerHookG ~, BASE
#define ZORVA_CLIENT_KIND_CreateAsyncFence ~, BASE
#define ZORVA_CLIENT_KIND_ReleaseAsyncFence ~, BASE
#define ZORVA_CLIENT_KIND_QueryDisplayValue ~, BASE
#define ZORVA_CLIENT_KIND_GetBuiltinParamState ~, BASE
#define ZORVA_CLIENT_KIND_SetBuiltinParamState ~, BASE
#define ZORVA_CLIENT_KIND_OnOwnerThreadChanged ~, BASE
#define ZORVA_CLIENT_KIND_ExecuteAsync ~, BASE
#define ZORVA_CLIENT_KIND_HasGPUFencePassed ~, BASE
#define ZORVA_CLIENT_KIND_ReleaseGPUFence ~, BASE
#define ZORVA_CLIENT_KIND_BeforePluginRender ~, NONE
#define ZORVA_CLIENT_KIND_AfterPluginRender ~, NONE
#define ZORVA_CLIENT_KIND_Clear ~, HAND
#define ZORVA_CLIENT_KIND_SyncDriverState ~, REC
#define ZORVA_CLIENT_KIND_SetForceCullMode ~, REC
#define ZORVA_CLIENT_KIND_SetStereoScissorRects ~, REC
#define ZORVA_CLIENT_KIND_PushStereoMatrices ~, REC
#define ZORVA_CLIENT_KIND_PopStereoMatrices ~, REC
#define ZORVA_CLIENT_KIND_SetBackfaceMode ~, REC
#define ZORVA_CLIENT_KIND_DestroyGpuProgramParameters ~, REC
#define ZORVA_CLIENT_KIND_UnregisterNativeTexture ~, REC
#define ZORVA_CLIENT_KIND_PrepareFrame ~, REC
#define ZORVA_CLIENT_KIND_FlushCommands ~, REC
#define ZORVA_CLIENT_KIND_ImmediateVertex ~, REC
#define ZORVA_CLIENT_KIND_ImmediateNormal ~, REC
#define ZORVA_CLIENT_KIND_ImmediateColor ~, REC
#define ZORVA_CLIENT_KIND_ImmediateTexCoordAll ~, REC
#define ZORVA_CLIENT_KIND_ImmediateTexCoord ~, REC
#define ZORVA_CLIENT_KIND_ImmediateBegin ~, REC
#define ZORVA_CLIENT_KIND_ImmediateEnd ~, REC
#define ZORVA_CLIENT_KIND_BeginProfileEvent ~, REC
#define ZORVA_CLIENT_KIND_EndProfileEvent ~, REC
#define ZORVA_CLIENT_KIND_SetComputeBufferCounterValue ~, REC
#define ZORVA_CLIENT_KIND_CopyComputeBufferCount ~, REC
#define ZORVA_CLIENT_KIND_CopyBuffer ~, REC
#define ZORVA_CLIENT_KIND_SetActiveQueueType ~, REC
#define ZORVA_CLIENT_KIND_DrawProcedural ~, REC
#define ZORVA_CLIENT_KIND_SyncAllGeometryJobs ~, RECTHR
#define ZORVA_CLIENT_KIND_EndDynamicBatching ~, RECTHR
#define ZORVA_CLIENT_KIND_RecordSetPass ~, RECTHR
#define ZORVA_CLIENT_KIND_ReleaseSharedMeshData ~, RECTHR
#define ZORVA_CLIENT_KIND_ReleaseSharedArrayData ~, RECTHR
#define ZORVA_CLIENT_KIND_ReleaseSharedObject ~, RECTHR
#define ZORVA_CLIENT_KIND_InitializeSkinPoseBuffer ~, RECTHR
#define ZORVA_CLIENT_KIND_DeleteSkinPoseBuffer ~, RECTHR
#define ZORVA_CLIENT_KIND_UpdateSkinPoseBuffer ~, RECTHR
#define ZORVA_CLIENT_KIND_CopyTexture ~, RECONCE
#define ZORVA_CLIENT_KIND_FinishCommands ~, WAIT
#define ZORVA_CLIENT_KIND_GetNativeGfxDevice ~, OWN
#define ZORVA_CLIENT_KIND_GetNativeTexturePointer ~, OWN
#define ZORVA_CLIENT_KIND_CreateBlendState ~, HAND
#define ZORVA_CLIENT_KIND_CreateDepthState ~, HAND
#define ZORVA_CLIENT_KIND_CreateStencilState ~, HAND
#define ZORVA_CLIENT_KIND_CreateRasterState ~, HAND
#define ZORVA_CLIENT_KIND_SetBlendState ~, HAND
#define ZORVA_CLIENT_KIND_SetRasterState ~, HAND
#define ZORVA_CLIENT_KIND_SetDepthState ~, HAND
#define ZORVA_CLIENT_KIND_SetStencilState ~, HAND
#define ZORVA_CLIENT_KIND_SetStereoViewport ~, HAND
#define ZORVA_CLIENT_KIND_SetStereoConstantBuffers ~, HAND
#define ZORVA_CLIENT_KIND_SetTextures ~, HAND
#define ZORVA_CLIENT_KIND_SetSamplers ~, HAND
#define ZORVA_CLIENT_KIND_SetTextureParams ~, RECANY
#define ZORVA_CLIENT_KIND_SetShaderPropertiesShared ~, HAND
#define ZORVA_CLIENT_KIND_SetShaderPropertiesCopied ~, HAND
#define ZORVA_CLIENT_KIND_UpdateConstantBuffer ~, HAND
#define ZORVA_CLIENT_KIND_RemapConstantBuffers ~, HAND
#define ZORVA_CLIENT_KIND_AllocateConstantBufferUpdates ~, HAND
#define ZORVA_CLIENT_KIND_ApplyConstantBufferUpdates ~, HAND
#define ZORVA_CLIENT_KIND_GetRenderSurfaceRecordSize ~, HAND
#define ZORVA_CLIENT_KIND_CreateBuffer ~, HAND
#define ZORVA_CLIENT_KIND_InitializeBuffer ~, HAND
#define ZORVA_CLIENT_KIND_UpdateBuffer ~, HAND
#define ZORVA_CLIENT_KIND_UpdateBufferRanges ~, HAND
#define ZORVA_CLIENT_KIND_BeginBufferWrite ~, HAND
#define ZORVA_CLIENT_KIND_EndBufferWrite ~, HAND
#define ZORVA_CLIENT_KIND_DeleteBuffer ~, HAND
#define ZORVA_CLIENT_KIND_DrawBuffersBatch ~, HAND
#define ZORVA_CLIENT_KIND_DrawBuffers ~, HAND
#define ZORVA_CLIENT_KIND_DrawBuffersIndirect ~, HAND
#define ZORVA_CLIENT_KIND_ReserveDynamicBuffer ~, RECTHR
#define ZORVA_CLIENT_KIND_DrawDynamicGeometry ~, HAND
#define ZORVA_CLIENT_KIND_ScheduleGeometryJobs ~, HAND
#define ZORVA_CLIENT_KIND_ScheduleDynamicVBOGeometryJobs ~, HAND
#define ZORVA_CLIENT_KIND_BeginDynamicBatching ~, RECTHR
#define ZORVA_CLIENT_KIND_DynamicBatchMesh ~, RECTHR
#define ZORVA_CLIENT_KIND_ReleaseSkinningResource ~, RECTHR
#define ZORVA_CLIENT_KIND_UpdateSkinningResource ~, HAND
#define ZORVA_CLIENT_KIND_ResolveColorSurface ~, HAND
#define ZORVA_CLIENT_KIND_ResolveDepthIntoTexture ~, HAND
#define ZORVA_CLIENT_KIND_DiscardContents ~, HAND
#define ZORVA_CLIENT_KIND_ResetActiveSurfacesState ~, HAND
#define ZORVA_CLIENT_KIND_ResetSurfaceState ~, HAND
#define ZORVA_CLIENT_KIND_GetActiveRenderColorSurface ~, HAND
#define ZORVA_CLIENT_KIND_GetActiveRenderDepthSurface ~, HAND
#define ZORVA_CLIENT_KIND_GetActiveRenderTargetCount ~, HAND
#define ZORVA_CLIENT_KIND_GetActiveRenderSurfaceWidth ~, HAND
#define ZORVA_CLIENT_KIND_GetActiveRenderSurfaceHeight ~, HAND
#define ZORVA_CLIENT_KIND_IsActiveRenderSurfaceBackBuffer ~, HAND
#define ZORVA_CLIENT_KIND_SetBackBufferColorDepthSurface ~, HAND
#define ZORVA_CLIENT_KIND_UpdateFrameTimingSettings ~, REC
#define ZORVA_CLIENT_KIND_AllocRenderSurface ~, HAND
#define ZORVA_CLIENT_KIND_DeallocRenderSurface ~, HAND
#define ZORVA_CLIENT_KIND_CreateColorRenderSurfacePlatform ~, HAND
#define ZORVA_CLIENT_KIND_CreateDepthRenderSurfacePlatform ~, HAND
#define ZORVA_CLIENT_KIND_NotifyColorSurfaceReleased ~, HAND
#define ZORVA_CLIENT_KIND_NotifyDepthSurfaceReleased ~, HAND
#define ZORVA_CLIENT_KIND_NotifyColorSurfaceAcquired ~, HAND
#define ZORVA_CLIENT_KIND_NotifyDepthSurfaceAcquired ~, HAND
#define ZORVA_CLIENT_KIND_SetRenderSurfaceScale ~, HAND
#define ZORVA_CLIENT_KIND_DestroyRenderSurfacePlatform ~, HAND
#define ZORVA_CLIENT_KIND_AliasRenderSurface ~, HAND
#define ZORVA_CLIENT_KIND_RebindRenderSurfaceId ~, HAND
#define ZORVA_CLIENT_KIND_SetRenderSurfaceFlags ~, HAND
#define ZORVA_CLIENT_KIND_RegisterNativeTexture ~, REC
#define ZORVA_CLIENT_KIND_UploadTexture2D ~, HAND
#define ZORVA_CLIENT_KIND_UploadTextureSubData2D ~, HAND
#define ZORVA_CLIENT_KIND_UploadTextureCube ~, HAND
#define ZORVA_CLIENT_KIND_UploadTexture3D ~, HAND
#define ZORVA_CLIENT_KIND_UploadTexture2DArray ~, HAND
#define ZORVA_CLIENT_KIND_UploadTextureCubeArray ~, HAND
#define ZORVA_CLIENT_KIND_GenerateMips ~, HAND
#define ZORVA_CLIENT_KIND_CopyTextureElement ~, RECONCE
#define ZORVA_CLIENT_KIND_CopyTextureRegion ~, RECONCE
#define ZORVA_CLIENT_KIND_QueryNativeTextureInfo ~, HAND
#define ZORVA_CLIENT_KIND_UpdateNativeTexture ~, HAND
#define ZORVA_CLIENT_KIND_ReadbackImage ~, HAND
#define ZORVA_CLIENT_KIND_GrabIntoRenderTexture ~, HAND
#define ZORVA_CLIENT_KIND_BeforeDrawCall ~, HAND
#define ZORVA_CLIENT_KIND_RestoreDeviceState ~, HAND
#define ZORVA_CLIENT_KIND_SetRenderSurfaceName ~, HAND
#define ZORVA_CLIENT_KIND_InsertPluginEventAndData ~, REC
#define ZORVA_CLIENT_KIND_InsertPluginEvent ~, REC
#define ZORVA_CLIENT_KIND_IssuePluginCustomTextureUpdate ~, HAND
#define ZORVA_CLIENT_KIND_SendPluginDeviceEvent ~, REC
#define ZORVA_CLIENT_KIND_InvokePluginCallbackWithState ~, REC
#define ZORVA_CLIENT_KIND_SetComputeBufferData ~, HAND
#define ZORVA_CLIENT_KIND_GetComputeBufferData ~, HAND
#define ZORVA_CLIENT_KIND_CreateAsyncReadbackData ~, HAND
#define ZORVA_CLIENT_KIND_DeleteAsyncReadbackData ~, HAND
#define ZORVA_CLIENT_KIND_RequestAsyncReadback ~, HAND
#define ZORVA_CLIENT_KIND_UpdateAsyncReadbackData ~, HAND
#define ZORVA_CLIENT_KIND_CreateComputeProgram ~, HAND
#define ZORVA_CLIENT_KIND_DestroyComputeProgram ~, HAND
#define ZORVA_CLIENT_KIND_ResolveComputeProgramResources ~, HAND
#define ZORVA_CLIENT_KIND_CreateComputeConstantBuffers ~, HAND
#define ZORVA_CLIENT_KIND_DestroyComputeConstantBuffers ~, HAND
#define ZORVA_CLIENT_KIND_SetComputeUniform ~, HAND
#define ZORVA_CLIENT_KIND_SetComputeResourceBindings ~, HAND
#define ZORVA_CLIENT_KIND_UpdateComputeResources ~, HAND
#define ZORVA_CLIENT_KIND_SetComputeProgram ~, HAND
#define ZORVA_CLIENT_KIND_DispatchComputeProgram ~, HAND
#define ZORVA_CLIENT_KIND_DispatchComputeProgramIndirect ~, HAND
#define ZORVA_CLIENT_KIND_DrawProceduralIndirect ~, REC
#define ZORVA_CLIENT_KIND_DrawProceduralIndexed ~, REC
#define ZORVA_CLIENT_KIND_DrawProceduralIndexedIndirect ~, REC
#define ZORVA_CLIENT_KIND_SetDisplayTarget ~, REC
#define ZORVA_CLIENT_KIND_RestoreDisplayTarget ~, REC
#define ZORVA_CLIENT_KIND_SendVRDeviceEvent ~, REC
#define ZORVA_CLIENT_KIND_EndDisplayFrame ~, HAND
#define ZORVA_CLIENT_KIND_ProcessAsyncResourceUploads ~, REC
#define ZORVA_CLIENT_KIND_ScheduleAsyncResourceUpload ~, HAND
#define ZORVA_CLIENT_KIND_CreateRenderSurfaceProxy ~, HAND
#define ZORVA_CLIENT_KIND_InitRenderSurfaceProxy ~, HAND
#define ZORVA_CLIENT_KIND_DeleteRenderSurfaceProxy ~, HAND
#define ZORVA_CLIENT_KIND_InsertGPUFence ~, HAND
#define ZORVA_CLIENT_KIND_WaitOnGPUFence ~, HAND
#define ZORVA_CLIENT_KIND_SetRenderTargets ~, HAND
#define ZORVA_CLIENT_KIND_BeginRenderPass ~, HAND
#define ZORVA_CLIENT_KIND_NextSubPass ~, HAND
#define ZORVA_CLIENT_KIND_EndRenderPass ~, HAND

// The extra step expands the argument list first. Without it the kind entry would reach the
// selecting macro as one argument, its comma still hidden inside.
#define ZORVA_CLIENT_APPLY(macro, arguments) macro arguments
#define ZORVA_CLIENT_SECOND(first, second, ...) second
// Two levels, because ## pastes its operands unexpanded. The outer macro lets an argument such as
// ZORVA_CLIENT_KIND(name) turn into HAND or REC before the inner one joins it to the prefix.
#define ZORVA_CLIENT_CONCAT(a, b) ZORVA_CLIENT_CONCAT_(a, b)
#define ZORVA_CLIENT_CONCAT_(a, b) a##b
// For a listed operation the items become (~, HAND, FWD, ~) and the second is HAND. An unlisted
// name stays a single unknown token, giving (token, FWD, ~), so the second is FWD and the call is
// forwarded.
#define ZORVA_CLIENT_KIND(name) ZORVA_CLIENT_APPLY(ZORVA_CLIENT_SECOND, (ZORVA_CLIENT_KIND_##name, FWD, ~))

// Expands to nothing, so a hand-written operation without a definition shows up as a link error.
#define ZORVA_CLIENT_BODY_HAND(ret, name, params, args)
// Works without a device too: the call then has no effect and returns a value-initialised result.
#define ZORVA_CLIENT_BODY_FWD(ret, name, params, args)                                                                 \
    ret GfxDeviceClient::name params                                                                                   \
    {                                                                                                                  \
        if (m_RealDevice == nullptr)                                                                                   \
        {                                                                                                              \
            ClientIgnore args;                                                                                         \
            return ClientNeutral<ret>();                                                                               \
        }                                                                                                              \
        return m_RealDevice->name args;                                                                                \
    }
// The qualified name switches off virtual dispatch. An unqualified call would come back to this
// override and recurse.
#define ZORVA_CLIENT_BODY_BASE(ret, name, params, args)                                                                \
    ret GfxDeviceClient::name params                                                                                   \
    {                                                                                                                  \
        return GfxDevice::name args;                                                                                   \
    }
#define ZORVA_CLIENT_BODY_NONE(ret, name, params, args)                                                                \
    ret GfxDeviceClient::name params                                                                                   \
    {                                                                                                                  \
        ClientIgnore args;                                                                                             \
        return ClientNeutral<ret>();                                                                                   \
    }
// `args` is a complete parenthesised list, so it serves both the record writer and the direct
// call. The recording branch returns no value, which restricts these kinds to operations that
// return void.
#define ZORVA_CLIENT_RECORD_WHEN(condition, ret, name, params, args)                                                   \
    ret GfxDeviceClient::name params                                                                                   \
    {                                                                                                                  \
        if (condition)                                                                                                 \
        {                                                                                                              \
            GfxRecordWriter<kGfxCmd##name>{*m_CurrentStream} args;                                                     \
            FinishRecord(kGfxCmd##name);                                                                               \
            return;                                                                                                    \
        }                                                                                                              \
        return m_RealDevice->name args;                                                                                \
    }
// m_Serialize is also true during a recording on a client without a render thread, so these calls
// go into the list there instead of being forwarded.
#define ZORVA_CLIENT_BODY_REC(ret, name, params, args) ZORVA_CLIENT_RECORD_WHEN(m_Serialize, ret, name, params, args)
// Has the same body as REC. The waiting comes from FinishRecord, which looks up what the command
// asks for.
#define ZORVA_CLIENT_BODY_WAIT(ret, name, params, args) ZORVA_CLIENT_RECORD_WHEN(m_Serialize, ret, name, params, args)
// While this thread owns the device the render thread has given it away and must not drive it: what would be
// written for it then goes to the device directly, after everything the render thread already ran.
#define ZORVA_CLIENT_BODY_RECTHR(ret, name, params, args)                                                              \
    ZORVA_CLIENT_RECORD_WHEN(WritesForRenderThread(), ret, name, params, args)
#define ZORVA_CLIENT_BODY_RECANY(ret, name, params, args) ZORVA_CLIENT_RECORD_WHEN(m_Serialize, ret, name, params, args)
// The mark is set while the list is still open. EndRecording reads it, calls the list once and
// then releases it instead of handing it out.
#define ZORVA_CLIENT_BODY_RECONCE(ret, name, params, args)                                                             \
    ret GfxDeviceClient::name params                                                                                   \
    {                                                                                                                  \
        if (m_RecordingDepth > 0)                                                                                      \
            m_Recording.notReplayable = true;                                                                          \
        if (m_Serialize)                                                                                               \
        {                                                                                                              \
            GfxRecordWriter<kGfxCmd##name>{*m_CurrentStream} args;                                                     \
            FinishRecord(kGfxCmd##name);                                                                               \
            return;                                                                                                    \
        }                                                                                                              \
        return m_RealDevice->name args;                                                                                \
    }
// The scope lives until the forwarded call has returned, so the render thread gets the device back
// after the result has been computed.
#define ZORVA_CLIENT_BODY_OWN(ret, name, params, args)                                                                 \
    ret GfxDeviceClient::name params                                                                                   \
    {                                                                                                                  \
        OwnershipScope owned(*this, true);                                                                             \
        return m_RealDevice->name args;                                                                                \
    }

#define ZORVA_CLIENT_DEFINE(kind, ret, name, params, args)                                                             \
    ZORVA_CLIENT_CONCAT(ZORVA_CLIENT_BODY_, ZORVA_CLIENT_KIND(name))(ret, name, params, args)
// Turns the operation list into method definitions. FinishCommands has the kind WAIT, for example,
// so its entry pastes to ZORVA_CLIENT_BODY_WAIT, which writes the body with that operation's own
// signature.
ZORVA_GFX_DEVICE_OPERATIONS(ZORVA_CLIENT_DEFINE)
#undef ZORVA_CLIENT_DEFINE

// Records a described command into the current stream while serializing; answers whether it did.
#define ZORVA_CLIENT_RECORD(name, ...)                                                                                 \
    (m_Serialize ? (GfxWriteRecord<kGfxCmd##name>(*m_CurrentStream, ##__VA_ARGS__), FinishRecord(kGfxCmd##name), true) \
                 : false)

// ---- State the client mirrors or keeps in the base first

void GfxDeviceClient::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil)
{
    // Bit 0 alone decides the first argument, bits 1 and 2 together the second: flags 5 pass true
    // twice, flags 4 pass false and true. The marking happens at call time, however late the clear
    // itself runs.
    if (m_TrackSurfaceState)
        MarkActiveSurfaces((clearFlags & 1u) != 0, (clearFlags & 6u) != 0, kGfxSurfaceCleared);
    if (!ZORVA_CLIENT_RECORD(Clear, clearFlags, color, depth, stencil))
        m_RealDevice->Clear(clearFlags, color, depth, stencil);
}

void GfxDeviceClient::InvalidateState()
{
    // The base goes first and the matrices after it, so the client's copy ends as identity with
    // both change bits set, whatever the base left in them.
    GfxDevice::InvalidateState();
    ResetBuiltinMatrices();
    if (!ZORVA_CLIENT_RECORD(InvalidateState))
        m_RealDevice->InvalidateState();
}

void GfxDeviceClient::SetDeviceOption(int32_t option)
{
    m_DeviceOption = option;
    if (!ZORVA_CLIENT_RECORD(SetDeviceOption, option))
        m_RealDevice->SetDeviceOption(option);
}

void GfxDeviceClient::SetInvertProjectionMatrix(bool enable)
{
    // An unchanged value costs no record. The comparison uses the base's copy, so the base and the
    // device must be changed together, as the lines below do.
    if (enable == IsInvertProjectionMatrix())
        return;
    GfxDevice::SetInvertProjectionMatrix(enable);
    if (!ZORVA_CLIENT_RECORD(SetInvertProjectionMatrix, enable))
        m_RealDevice->SetInvertProjectionMatrix(enable);
}

void GfxDeviceClient::SetStencilRefMask(uint32_t bits)
{
    // Writes no record. The value stays with the client, and an open recording keeps the latest
    // one for its list.
    m_StencilRefMask = bits;
    if (m_RecordingDepth > 0)
        m_Recording.stencilRef = bits;
}

void GfxDeviceClient::SetSRGBWrite(bool enable)
{
    // The getter returns this copy, so a caller sees its own last setting even while the record is
    // still waiting in the stream.
    m_SRGBWrite = enable;
    if (!ZORVA_CLIENT_RECORD(SetSRGBWrite, enable))
        m_RealDevice->SetSRGBWrite(enable);
}

bool GfxDeviceClient::GetSRGBWrite()
{
    return m_SRGBWrite;
}

void GfxDeviceClient::SetUserBackfaceMode(bool enable)
{
    m_UserBackfaceMode = enable;
    m_BuiltinParamValues.stateDirty = true;
    if (!ZORVA_CLIENT_RECORD(SetUserBackfaceMode, enable))
        m_RealDevice->SetUserBackfaceMode(enable);
}

void GfxDeviceClient::SetWireframe(bool wire)
{
    m_Wireframe = wire;
    if (!ZORVA_CLIENT_RECORD(SetWireframe, wire))
        m_RealDevice->SetWireframe(wire);
}

bool GfxDeviceClient::GetWireframe()
{
    return m_Wireframe;
}

void GfxDeviceClient::SetWorldMatrix(const Matrix4x4f& matrix)
{
    // The base is updated first, so the matrix getters on this thread answer with the new value at
    // once. The device gets the same call in stream order, ahead of draws written later. The view
    // and projection setters follow the same pattern.
    GfxDevice::SetWorldMatrix(matrix);
    if (!ZORVA_CLIENT_RECORD(SetWorldMatrix, matrix))
        m_RealDevice->SetWorldMatrix(matrix);
}

void GfxDeviceClient::SetViewMatrix(const Matrix4x4f& matrix)
{
    GfxDevice::SetViewMatrix(matrix);
    if (!ZORVA_CLIENT_RECORD(SetViewMatrix, matrix))
        m_RealDevice->SetViewMatrix(matrix);
}

void GfxDeviceClient::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    GfxDevice::SetProjectionMatrix(matrix);
    if (!ZORVA_CLIENT_RECORD(SetProjectionMatrix, matrix))
        m_RealDevice->SetProjectionMatrix(matrix);
}

void GfxDeviceClient::UpdateViewProjectionMatrix()
{
    // Sent as a bare command with no matrix. The device works from the view and projection it
    // received earlier in the stream, so those setters have to come before this call.
    GfxDevice::UpdateViewProjectionMatrix();
    if (!ZORVA_CLIENT_RECORD(UpdateViewProjectionMatrix))
        m_RealDevice->UpdateViewProjectionMatrix();
}

void GfxDeviceClient::UpdateStereoMatrices(int32_t eye)
{
    GfxDevice::UpdateStereoMatrices(eye);
    if (!ZORVA_CLIENT_RECORD(UpdateStereoMatrices, eye))
        m_RealDevice->UpdateStereoMatrices(eye);
}

void GfxDeviceClient::SetStereoMatrix(int32_t eye, int32_t kind, const Matrix4x4f& matrix)
{
    // `eye` and `kind` go to the base and the device unchanged, and both must accept the same
    // range.
    GfxDevice::SetStereoMatrix(eye, kind, matrix);
    if (!ZORVA_CLIENT_RECORD(SetStereoMatrix, eye, kind, matrix))
        m_RealDevice->SetStereoMatrix(eye, kind, matrix);
}

void GfxDeviceClient::SetStereoActiveEye(uint32_t eyeMask)
{
    if (eyeMask == GetStereoActiveEye())
        return;
    GfxDevice::SetStereoActiveEye(eyeMask);
    if (!ZORVA_CLIENT_RECORD(SetStereoActiveEye, eyeMask))
        m_RealDevice->SetStereoActiveEye(eyeMask);
}

void GfxDeviceClient::SetSinglePassStereo(int32_t mode)
{
    if (mode == GetSinglePassStereo())
        return;
    GfxDevice::SetSinglePassStereo(mode);
    m_BuiltinParamValues.stateDirty = true;
    if (!ZORVA_CLIENT_RECORD(SetSinglePassStereo, mode))
        m_RealDevice->SetSinglePassStereo(mode);
}

void GfxDeviceClient::SetGlobalDepthBias(float bias, float slopeBias)
{
    GfxDevice::SetGlobalDepthBias(bias, slopeBias);
    if (!ZORVA_CLIENT_RECORD(SetGlobalDepthBias, bias, slopeBias))
        m_RealDevice->SetGlobalDepthBias(bias, slopeBias);
}

void GfxDeviceClient::SetStereoViewport(int32_t eye, const RectInt& rect)
{
    GfxDevice::SetStereoViewport(eye, rect);
    if (!ZORVA_CLIENT_RECORD(SetStereoViewport, eye, rect))
        m_RealDevice->SetStereoViewport(eye, rect);
}

void GfxDeviceClient::SetViewport(const RectInt& rect)
{
    // Kept for GetViewport, which would otherwise have to stop the render thread to ask the
    // device.
    m_Viewport = rect;
    if (!ZORVA_CLIENT_RECORD(SetViewport, rect))
        m_RealDevice->SetViewport(rect);
}

RectInt GfxDeviceClient::GetViewport()
{
    return m_Viewport;
}

void GfxDeviceClient::SetScissorRect(const RectInt& rect)
{
    m_ScissorRect = rect;
    // Giving a rectangle also switches scissoring on. DisableScissor changes just the state, so
    // GetScissorRect still returns the last rectangle afterwards.
    m_ScissorState = 1;
    if (!ZORVA_CLIENT_RECORD(SetScissorRect, rect))
        m_RealDevice->SetScissorRect(rect);
}

void GfxDeviceClient::DisableScissor()
{
    m_ScissorState = 0;
    if (!ZORVA_CLIENT_RECORD(DisableScissor))
        m_RealDevice->DisableScissor();
}

bool GfxDeviceClient::IsScissorEnabled()
{
    // Compared with 1 and not merely tested for nonzero, so a state other than 0 and 1 also reads
    // as disabled.
    return m_ScissorState == 1;
}

RectInt GfxDeviceClient::GetScissorRect()
{
    return m_ScissorRect;
}

void GfxDeviceClient::SetRandomWriteTargetTexture(int32_t index, TextureID texture)
{
    // The flag goes up for textures and buffers alike, whatever the index, and comes down in
    // ClearRandomWriteTargets. It answers for the whole set, not for single slots.
    m_RandomWriteTargetsActive = true;
    if (!ZORVA_CLIENT_RECORD(SetRandomWriteTargetTexture, index, texture))
        m_RealDevice->SetRandomWriteTargetTexture(index, texture);
}

void GfxDeviceClient::SetRandomWriteTargetBuffer(int32_t index, GfxBuffer* buffer)
{
    m_RandomWriteTargetsActive = true;
    if (!ZORVA_CLIENT_RECORD(SetRandomWriteTargetBuffer, index, buffer))
        m_RealDevice->SetRandomWriteTargetBuffer(index, buffer);
}

void GfxDeviceClient::ClearRandomWriteTargets()
{
    m_RandomWriteTargetsActive = false;
    if (!ZORVA_CLIENT_RECORD(ClearRandomWriteTargets))
        m_RealDevice->ClearRandomWriteTargets();
}

bool GfxDeviceClient::HasActiveRandomWriteTargets()
{
    // The capability comes first: where the limit is 0 the answer is false, even after a target
    // has been set.
    return GetGraphicsCaps().maxRandomWriteTargets > 0 && m_RandomWriteTargetsActive;
}

uint32_t GfxDeviceClient::GetDeviceInstanceKey()
{
    return m_DeviceInstanceKey;
}

void GfxDeviceClient::CopyBuiltinParamStateFrom(GfxDevice& other)
{
    // Copying from itself would gain nothing and would still forget the active render targets
    // below.
    if (&other == this)
        return;
    GfxDevice::CopyBuiltinParamStateFrom(other);
    ForgetActiveRenderTargets();
    m_SRGBWrite = other.GetSRGBWrite();
}

// ---- State objects

template <GfxCommand command, class Record, class Desc, class Map>
Record* GfxDeviceClient::FindOrCreateState(Map& cache, const Desc& desc,
                                           decltype(Record::real) (GfxDevice::*create)(const Desc&))
{
    // One record serves each distinct description, so asking twice for equal states returns the
    // same pointer and creates one real object.
    auto found = cache.find(desc);
    if (found != cache.end())
        return &found->second;
    // The returned pointer and the stream both refer to the element inside the map. The map type
    // must therefore keep element addresses stable while it grows; a container that moves its
    // elements would leave dangling states behind.
    Record& record = cache.emplace(desc, Record{}).first->second;
    // The stream gets nothing but the record's address, so the description has to be inside the
    // record before the command is written.
    record.sourceState = desc;
    if (!m_Serialize)
    {
        // The member pointer names the base's function, and calling through it dispatches
        // virtually to the back end's version.
        record.real = (m_RealDevice->*create)(desc);
        return &record;
    }
    // `real` is not filled yet when this returns. Callers may use the record at once all the same,
    // because commands that name it stand later in the stream than its creation.
    GfxWriteRecord<command>(*m_CurrentStream, &record);
    FinishRecord(command);
    return &record;
}

DeviceBlendState* GfxDeviceClient::CreateBlendState(const GfxBlendState& state)
{
    return FindOrCreateState<kGfxCmdCreateBlendState, ClientBlendState>(m_BlendStates, state,
                                                                        &GfxDevice::CreateBlendState);
}

DeviceDepthState* GfxDeviceClient::CreateDepthState(const GfxDepthState& state)
{
    return FindOrCreateState<kGfxCmdCreateDepthState, ClientDepthState>(m_DepthStates, state,
                                                                        &GfxDevice::CreateDepthState);
}

DeviceStencilState* GfxDeviceClient::CreateStencilState(const GfxStencilState& state)
{
    return FindOrCreateState<kGfxCmdCreateStencilState, ClientStencilState>(m_StencilStates, state,
                                                                            &GfxDevice::CreateStencilState);
}

DeviceRasterState* GfxDeviceClient::CreateRasterState(const GfxRasterState& state)
{
    return FindOrCreateState<kGfxCmdCreateRasterState, ClientRasterState>(m_RasterStates, state,
                                                                          &GfxDevice::CreateRasterState);
}

// The states given here are the client's records; forwarded calls pass the real objects they hold.
void GfxDeviceClient::SetBlendState(const DeviceBlendState* state)
{
    const ClientBlendState* record = static_cast<const ClientBlendState*>(state);
    // The address is recorded without looking at `real`, which the render thread may not have
    // filled yet. The direct path reads it, since the device runs on this thread there. The other
    // state setters work the same way.
    if (!ZORVA_CLIENT_RECORD(SetBlendState, record))
        m_RealDevice->SetBlendState(GfxRealObject(record));
}

void GfxDeviceClient::SetDepthState(const DeviceDepthState* state)
{
    const ClientDepthState* record = static_cast<const ClientDepthState*>(state);
    if (!ZORVA_CLIENT_RECORD(SetDepthState, record))
        m_RealDevice->SetDepthState(GfxRealObject(record));
}

void GfxDeviceClient::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    const ClientStencilState* record = static_cast<const ClientStencilState*>(state);
    if (!ZORVA_CLIENT_RECORD(SetStencilState, record, stencilRef))
        m_RealDevice->SetStencilState(GfxRealObject(record), stencilRef);
}

void GfxDeviceClient::SetRasterState(const DeviceRasterState* state)
{
    const ClientRasterState* record = static_cast<const ClientRasterState*>(state);
    if (!ZORVA_CLIENT_RECORD(SetRasterState, record))
        m_RealDevice->SetRasterState(GfxRealObject(record));
}

// ---- Buffers

GfxBuffer* GfxDeviceClient::CreateBuffer(const GfxBufferDesc& desc)
{
    // Unlike state objects, a buffer is made synchronously: callers get the back end's own object,
    // not a client record that is filled in later.
    GfxBuffer* buffer;
    {
        // A back end may touch its context here: the render thread lends it for the call.
        OwnershipScope owned(*this, WritesForRenderThread());
        buffer = m_RealDevice->CreateBuffer(desc);
    }
    // Remembers an open write between BeginBufferWrite and EndBufferWrite. It belongs to the
    // client, which frees it in DeleteBuffer before the buffer itself is deleted.
    if (buffer != nullptr)
        buffer->threadedWrite = ZORVA_NEW(GfxBufferWriteRecord, kMemGfxThread)(GfxBufferWriteRecord{});
    return buffer;
}

void GfxDeviceClient::InitializeBuffer(GfxBuffer* buffer, const void* data, uint32_t flags)
{
    if (!m_Serialize)
        return m_RealDevice->InitializeBuffer(buffer, data, flags);
    // The record tells the reader whether a data block follows. Without one nothing more is
    // written, so the reader must not look for it.
    GfxWriteRecord<kGfxCmdInitializeBuffer>(*m_CurrentStream, buffer, data != nullptr, flags);
    // GetSize() bytes are taken, so `data` has to cover the whole buffer. Bit 0 of the flags goes
    // on to the block writer; it is the bit UpdateBufferRanges leaves at 0 to have its bytes
    // copied.
    if (data != nullptr)
        GfxWriteDataBlock(*m_CurrentStream, data, buffer->GetSize(), (flags & 1u) != 0);
    FinishRecord(kGfxCmdInitializeBuffer);
}

void GfxDeviceClient::UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags)
{
    if (!m_Serialize)
        return m_RealDevice->UpdateBuffer(buffer, data, flags);
    // A null `data` still produces a record, with 0 as its last item and no block behind it.
    GfxWriteRecord<kGfxCmdUpdateBuffer>(*m_CurrentStream, buffer, flags, data != nullptr ? 1 : 0);
    if (data != nullptr)
        GfxWriteDataBlock(*m_CurrentStream, data, buffer->GetSize(), (flags & 1u) != 0);
    FinishRecord(kGfxCmdUpdateBuffer);
}

void GfxDeviceClient::UpdateBufferRanges(GfxBuffer* buffer, const GfxBufferRange* ranges, int32_t count,
                                         uint32_t firstByte, uint32_t endByte)
{
    if (!m_Serialize)
        return m_RealDevice->UpdateBufferRanges(buffer, ranges, count, firstByte, endByte);
    // The flags word stays 0: the caller's ranges are copied, so it need not keep them alive.
    const uint32_t flags = 0;
    // A negative count is treated as 0. The record is still written, with the byte bounds but
    // without a block.
    count = std::max(count, 0);
    GfxWriteRecord<kGfxCmdUpdateBufferRanges>(*m_CurrentStream, buffer, flags, count, firstByte, endByte);
    if (count != 0)
    {
        // One block: the {offset, size} pairs, then every range's bytes in order.
        uint64_t total = 8ull * (uint64_t)count;
        // Two ranges of 16 and 100 bytes give 8 * 2 + 16 + 100 = 132. The pairs fill bytes 0 to
        // 15, and the data starts at 16.
        for (int32_t i = 0; i < count; ++i)
            total += ranges[i].size;
        // Up to 1999 bytes are assembled on the stack, larger updates in temporary heap memory.
        uint8_t small[1999];
        uint8_t* block = total <= sizeof(small) ? small : static_cast<uint8_t*>(ZORVA_MALLOC(kMemTempAlloc, total));
        uint8_t* bytes = block + 8ull * (uint64_t)count;
        for (int32_t i = 0; i < count; ++i)
        {
            // Copied with memcpy because a byte array on the stack promises no alignment for
            // 32-bit stores.
            const uint32_t pair[2] = {ranges[i].offset, ranges[i].size};
            memcpy(block + 8 * i, pair, sizeof(pair));
            // An empty range may come with a null source, and memcpy does not allow a null pointer
            // even for 0 bytes.
            if (ranges[i].size != 0)
                memcpy(bytes, ranges[i].source, ranges[i].size);
            bytes += ranges[i].size;
        }
        // The size stands in front of the block, so the reader knows how much to take without
        // adding up the ranges first.
        GfxWriteItem(*m_CurrentStream, total);
        GfxWriteDataBlock(*m_CurrentStream, block, (uint32_t)total, false);
        // The block's bytes have been copied into the stream by now, so the heap memory can go.
        // The stack array needs no release and must not reach the free call.
        if (block != small)
            ZORVA_FREE(kMemTempAlloc, block);
    }
    FinishRecord(kGfxCmdUpdateBufferRanges);
}

// Returns memory for the caller to fill until EndBufferWrite. It comes from the device itself when
// this thread may call it, from a mapping that works across threads, or from staging memory that
// EndBufferWrite sends through the stream. The buffer's threadedWrite remembers which of the last
// two it was.
void* GfxDeviceClient::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    if (!m_Serialize || buffer == nullptr || buffer->threadedWrite == nullptr)
    {
        OwnershipScope owned(*this, WritesForRenderThread());
        return m_RealDevice->BeginBufferWrite(buffer, offset, size);
    }
    GfxBufferWriteRecord& record = *buffer->threadedWrite;
    // A device that maps buffers from this thread takes the bytes directly.
    if (void* direct = m_RealDevice->BeginBufferWriteThreadable(buffer, offset, size))
    {
        // The constant is a marker, not memory. EndBufferWrite and DeleteBuffer compare against it
        // before they free anything.
        record = {kGfxDirectBufferWrite, offset, size};
        return direct;
    }
    // Offset 0 with size 0 means the whole buffer: a 4096-byte buffer then gets 4096 bytes of
    // staging. At another offset a size of 0 stays 0.
    if (offset == 0 && size == 0)
        size = buffer->GetSize();
    // At least one byte is requested, so an empty write has a staging block too. EndBufferWrite
    // takes a null staging pointer to mean that no write is open here.
    uint8_t* staging = static_cast<uint8_t*>(ZORVA_MALLOC_ALIGNED(kMemGfxThread, std::max<size_t>(size, 1), 32));
    record = {staging, offset, size};
    return staging;
}

void GfxDeviceClient::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    // A null staging pointer means that BeginBufferWrite went to the real device, so the end has
    // to go there too. m_Serialize must not change between the two calls, or they would take
    // different routes.
    if (!m_Serialize || buffer == nullptr || buffer->threadedWrite == nullptr ||
        buffer->threadedWrite->staging == nullptr)
    {
        OwnershipScope owned(*this, WritesForRenderThread());
        return m_RealDevice->EndBufferWrite(buffer, bytesWritten);
    }
    GfxBufferWriteRecord& record = *buffer->threadedWrite;
    if (record.staging == kGfxDirectBufferWrite)
        m_RealDevice->EndBufferWriteThreadable(buffer, bytesWritten);
    else
    {
        // Never more than was staged: the staging memory ends there.
        if (bytesWritten > record.size)
        {
            ErrorString("Illegal offset/size in BeginBufferWrite()");
            bytesWritten = record.size;
        }
        // With 0 bytes written no record goes out and the buffer keeps its contents; the staging
        // memory is just freed.
        if (bytesWritten != 0)
        {
            GfxWriteRecord<kGfxCmdEndBufferWrite>(*m_CurrentStream, buffer, record.offset, bytesWritten);
            GfxWriteDataBlock(*m_CurrentStream, record.staging, (uint32_t)bytesWritten, false);
            FinishRecord(kGfxCmdEndBufferWrite);
        }
        // The block was copied into the stream above, so the render thread does not depend on this
        // memory.
        ZORVA_FREE(kMemGfxThread, record.staging);
    }
    // Resets staging to null. The write is closed with that, and neither a second EndBufferWrite
    // nor DeleteBuffer can free the same memory again.
    record = {};
}

void GfxDeviceClient::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer != nullptr && buffer->threadedWrite != nullptr)
    {
        // A write that was begun and never ended still owns its staging block. The direct-write
        // marker is excluded, since it was never allocated.
        if (buffer->threadedWrite->staging != nullptr && buffer->threadedWrite->staging != kGfxDirectBufferWrite)
            ZORVA_FREE(kMemGfxThread, buffer->threadedWrite->staging);
        ZORVA_DELETE(buffer->threadedWrite, kMemGfxThread);
        buffer->threadedWrite = nullptr;
    }
    // The buffer itself goes when this record runs, after the draws and updates written before it.
    if (!ZORVA_CLIENT_RECORD(DeleteBuffer, buffer))
        m_RealDevice->DeleteBuffer(buffer);
}

// ---- Asynchronous readback

GfxAsyncReadbackData* GfxDeviceClient::CreateAsyncReadbackData()
{
    // Callers hold this client record. The back end's object behind it is made on the thread that
    // drives the device, and requests may be written before it exists because they run after its
    // creation.
    ThreadedAsyncReadbackData* record = ZORVA_NEW(ThreadedAsyncReadbackData, kMemGfxThread)();
    if (!m_Serialize)
        record->realData = m_RealDevice->CreateAsyncReadbackData();
    else
    {
        GfxWriteRecord<kGfxCmdCreateAsyncReadbackData>(*m_CurrentStream, record);
        FinishRecord(kGfxCmdCreateAsyncReadbackData);
    }
    return record;
}

void GfxDeviceClient::DeleteAsyncReadbackData(GfxAsyncReadbackData* data)
{
    if (data == nullptr)
        return;
    ThreadedAsyncReadbackData* record = static_cast<ThreadedAsyncReadbackData*>(data);
    if (m_Serialize)
    {
        // Records written earlier may still name this object, so it cannot be freed here. The
        // thread that runs the command disposes of it, doing what the direct path below does in
        // two steps.
        GfxWriteRecord<kGfxCmdDeleteAsyncReadbackData>(*m_CurrentStream, record);
        FinishRecord(kGfxCmdDeleteAsyncReadbackData);
        return;
    }
    m_RealDevice->DeleteAsyncReadbackData(record->realData);
    ZORVA_DELETE(record, kMemGfxThread);
}

void GfxDeviceClient::RequestAsyncReadback(GfxAsyncReadbackData* data, const GfxAsyncReadbackRequest& request)
{
    if (data == nullptr)
        return;
    ThreadedAsyncReadbackData* record = static_cast<ThreadedAsyncReadbackData*>(data);
    if (!m_Serialize)
    {
        m_RealDevice->RequestAsyncReadback(record->realData, request);
        // A device that made no readback object leaves realData null, and the status is then
        // reported as none.
        record->SetStatus(record->realData != nullptr ? record->realData->GetStatus()
                                                      : (int32_t)GfxAsyncReadbackData::kStatusNone);
        return;
    }
    // In flight until the render thread reports this request's status.
    record->requests++;
    // The request number travels with the record, so a late answer can be told apart. After two
    // requests a completion numbered 1 does not end the wait for number 2.
    GfxWriteRecord<kGfxCmdRequestAsyncReadback>(*m_CurrentStream, record, request, record->requests);
    FinishRecord(kGfxCmdRequestAsyncReadback);
    // This is the status callers see. The render thread reports through realStatus and
    // completedRequest, so setting it after the record was handed over cannot overwrite an answer.
    record->SetStatus(GfxAsyncReadbackData::kStatusInFlight);
}

void GfxDeviceClient::UpdateAsyncReadbackData(GfxAsyncReadbackData* data, bool wait)
{
    if (data == nullptr)
        return;
    ThreadedAsyncReadbackData* record = static_cast<ThreadedAsyncReadbackData*>(data);
    if (!m_Serialize)
    {
        m_RealDevice->UpdateAsyncReadbackData(record->realData, wait);
        if (record->realData != nullptr)
            record->SetStatus(record->realData->GetStatus());
        return;
    }
    // A status is taken only once the render thread has executed the newest request.
    auto takeCompleted = [record]
    {
        // The number is loaded first, and acquire ordering keeps the status load behind it, so the
        // status belongs to that request or a later one. With 3 requests made and 2 completed
        // nothing is taken and the readback stays in flight.
        if (record->completedRequest.load(std::memory_order_acquire) == record->requests)
            record->SetStatus(record->realStatus.load(std::memory_order_acquire));
    };
    takeCompleted();
    // The answer has arrived or nothing was requested, so no record is needed.
    if (record->GetStatus() != GfxAsyncReadbackData::kStatusInFlight)
        return;
    // Without `wait` the record is left unpublished and travels with the next publish. A later
    // call of this method then picks up the result.
    GfxWriteRecord<kGfxCmdUpdateAsyncReadbackData>(*m_CurrentStream, record, wait, record->requests);
    if (!wait)
        return;
    GfxPublish(*m_CurrentStream);
    GfxWake(*m_CurrentStream);
    if (m_CurrentStream == m_RenderThreadStream)
    {
        // After the acknowledgement the update has run on the render thread, so its status can be
        // taken within the same call.
        m_Worker->WaitForAcknowledge();
        takeCompleted();
    }
}

// ---- Compute programs: the handles given out are the client's records

void* GfxDeviceClient::CreateComputeProgram(const uint8_t* data, size_t size)
{
    // The handle for callers, zeroed so that `real` is null until the back end's program exists.
    // The program commands pass this record, never the program inside it.
    GfxComputeProgramRecord* record = ZORVA_NEW(GfxComputeProgramRecord, kMemGfxThread)(GfxComputeProgramRecord{});
    if (!m_Serialize)
    {
        record->real = m_RealDevice->CreateComputeProgram(data, size);
        return record;
    }
    GfxWriteRecord<kGfxCmdCreateComputeProgram>(*m_CurrentStream, record, uint64_t(0), (uint64_t)size);
    // The program's bytes follow as a copied block, so the caller may drop `data` once this
    // returns.
    GfxWriteDataBlock(*m_CurrentStream, data, (uint32_t)size, false);
    FinishRecord(kGfxCmdCreateComputeProgram);
    return record;
}

void GfxDeviceClient::DestroyComputeProgram(void*& program)
{
    if (program == nullptr)
        return;
    GfxComputeProgramRecord* record = static_cast<GfxComputeProgramRecord*>(program);
    if (m_Serialize)
    {
        // Dispatches queued earlier may still use the record, so its deletion is left to the
        // thread that runs this command. On the direct path nothing is queued and it goes at once.
        GfxWriteRecord<kGfxCmdDestroyComputeProgram>(*m_CurrentStream, record);
        FinishRecord(kGfxCmdDestroyComputeProgram);
    }
    else
    {
        m_RealDevice->DestroyComputeProgram(record->real);
        ZORVA_DELETE(record, kMemGfxThread);
    }
    // The caller's handle is cleared on both paths, which makes a second destroy, or a dispatch
    // with the same variable, return at its null test.
    program = nullptr;
}

void GfxDeviceClient::ResolveComputeProgramResources(void* program, void* resources, void* constantBuffers,
                                                     void* buffers, bool flag)
{
    if (program == nullptr)
        return;
    GfxComputeProgramRecord* record = static_cast<GfxComputeProgramRecord*>(program);
    if (!ZORVA_CLIENT_RECORD(ResolveComputeProgramResources, record, resources, constantBuffers, buffers, flag))
        m_RealDevice->ResolveComputeProgramResources(record->real, resources, constantBuffers, buffers, flag);
}

// The uniform's description and value are copied: the kernel's may change or go before the render thread runs.
// A device given no description or value sets nothing.
void GfxDeviceClient::SetComputeUniform(void* program, const void* uniform, uint32_t size, const void* data)
{
    if (program == nullptr)
        return;
    GfxComputeProgramRecord* record = static_cast<GfxComputeProgramRecord*>(program);
    // The value has to fit in one packet of the stream. A larger one goes to the device directly,
    // which is borrowed from the render thread for the call, so that earlier records have run
    // before it.
    if (!m_Serialize || size > m_CurrentStream->GetMaxPacketSize())
    {
        OwnershipScope owned(*this, WritesForRenderThread());
        return m_RealDevice->SetComputeUniform(record->real, uniform, size, data);
    }
    if (uniform == nullptr || data == nullptr)
        return;
    GfxComputeUniformRecord description;
    static_assert(sizeof(description) == sizeof(ComputeLooseUniform), "a loose uniform is six words");
    // Copied as raw words, since the uniform arrives as an untyped pointer. The assertion above
    // checks the sizes alone; the field order of the two types has to be kept equal by hand.
    memcpy(&description, uniform, sizeof(description));
    GfxWriteRecord<kGfxCmdSetComputeUniform>(*m_CurrentStream, record, description, size);
    // The value is written as plain bytes, and `size` in the record tells the reader how many
    // there are.
    GfxWriteText(*m_CurrentStream, data, size);
    FinishRecord(kGfxCmdSetComputeUniform);
}

void GfxDeviceClient::SetComputeProgram(void* program)
{
    if (program == nullptr)
        return;
    GfxComputeProgramRecord* record = static_cast<GfxComputeProgramRecord*>(program);
    if (!ZORVA_CLIENT_RECORD(SetComputeProgram, record))
        m_RealDevice->SetComputeProgram(record->real);
}

void GfxDeviceClient::DispatchComputeProgram(void* program, uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ)
{
    // A null handle is ignored here as in the other program commands, so one that
    // DestroyComputeProgram has cleared does no harm.
    if (program == nullptr)
        return;
    GfxComputeProgramRecord* record = static_cast<GfxComputeProgramRecord*>(program);
    if (!ZORVA_CLIENT_RECORD(DispatchComputeProgram, record, groupsX, groupsY, groupsZ))
        m_RealDevice->DispatchComputeProgram(record->real, groupsX, groupsY, groupsZ);
}

void GfxDeviceClient::DispatchComputeProgramIndirect(void* program, GfxBuffer* arguments, uint32_t offset)
{
    if (program == nullptr)
        return;
    GfxComputeProgramRecord* record = static_cast<GfxComputeProgramRecord*>(program);
    if (!ZORVA_CLIENT_RECORD(DispatchComputeProgramIndirect, record, arguments, offset))
        m_RealDevice->DispatchComputeProgramIndirect(record->real, arguments, offset);
}

void GfxDeviceClient::CreateComputeConstantBuffers(int32_t count, const uint32_t* sizes, void** outBuffers)
{
    // The limit is the length of the local arrays here and in the destroy method. Handles beyond
    // it are not created, and their places in outBuffers stay untouched.
    count = std::clamp(count, 0, kGfxMaxComputeConstantBuffers);
    GfxComputeBufferRecord* records[kGfxMaxComputeConstantBuffers] = {};
    for (int32_t i = 0; i < count; ++i)
    {
        // The handles are given out before the real buffers exist. Each keeps its size and has a
        // null `real` until creation has run.
        records[i] = ZORVA_NEW(GfxComputeBufferRecord, kMemGfxThread)(GfxComputeBufferRecord{nullptr, sizes[i]});
        outBuffers[i] = records[i];
    }
    if (m_Serialize)
    {
        GfxWriteRecord<kGfxCmdCreateComputeConstantBuffers>(*m_CurrentStream, count);
        // The record pointers are copied into the stream, so the local array may go when this
        // returns. The render thread fills the objects they point at.
        GfxWriteArray(*m_CurrentStream, records, (uint32_t)count);
        FinishRecord(kGfxCmdCreateComputeConstantBuffers);
        return;
    }
    void* real[kGfxMaxComputeConstantBuffers] = {};
    // The device creates the whole set in one call, and the loop below spreads the results over
    // the records by index.
    m_RealDevice->CreateComputeConstantBuffers(count, sizes, real);
    for (int32_t i = 0; i < count; ++i)
        records[i]->real = real[i];
}

void GfxDeviceClient::DestroyComputeConstantBuffers(int32_t count, void** buffers)
{
    count = std::clamp(count, 0, kGfxMaxComputeConstantBuffers);
    if (m_Serialize)
    {
        GfxWriteRecord<kGfxCmdDestroyComputeConstantBuffers>(*m_CurrentStream, count);
        // The handles are copied into the stream before the last loop clears the caller's array;
        // the other order would record nulls.
        GfxWriteArray(*m_CurrentStream, buffers, (uint32_t)count);
        FinishRecord(kGfxCmdDestroyComputeConstantBuffers);
    }
    else
    {
        void* real[kGfxMaxComputeConstantBuffers] = {};
        for (int32_t i = 0; i < count; ++i)
        {
            GfxComputeBufferRecord* record = static_cast<GfxComputeBufferRecord*>(buffers[i]);
            // A null handle keeps its place: real[i] stays null and the entries after it do not
            // shift.
            if (record == nullptr)
                continue;
            real[i] = record->real;
            ZORVA_DELETE(record, kMemGfxThread);
        }
        m_RealDevice->DestroyComputeConstantBuffers(count, real);
    }
    for (int32_t i = 0; i < count; ++i)
        buffers[i] = nullptr;
}

// ---- Shaders and programs

GpuProgram* GfxDeviceClient::CreateGpuProgram(int32_t programType, const uint8_t* source, size_t sourceSize,
                                              GpuProgramCreationParameters& parameters)
{
    // The owner thread may use the device itself, and waiting for the render thread there would be
    // waiting for a thread that has given the device away.
    if (!m_Threaded || IsGfxDeviceOwnerThread())
        return m_RealDevice->CreateGpuProgram(programType, source, sourceSize, parameters);
    GpuProgram* program = nullptr;
    // The request carries the address of the local `program`, which is filled on the other side.
    // It must stay alive until the wait below has returned.
    GpuProgramCreationRequest* request = EnqueueGpuProgramCreation(m_Worker->GetGpuProgramQueue(), programType, source,
                                                                   sourceSize, parameters, &program);
    // Into the render-thread stream itself: a display-list recording must not capture it.
    GfxWriteRecord<kGfxCmdCreateGpuProgram>(*m_RenderThreadStream);
    GfxPublish(*m_RenderThreadStream);
    GfxWake(*m_RenderThreadStream);
    // Blocks until the program has been built, so the caller gets a finished program and may free
    // `source` right away.
    request->done.Wait();
    DestroyGpuProgramCreationRequest(request);
    return program;
}

void GfxDeviceClient::DestroyGpuProgram(GpuProgram* program)
{
    if (!m_Threaded || IsGfxDeviceOwnerThread())
    {
        m_RealDevice->DestroyGpuProgram(program);
        return;
    }
    // Goes into the current stream, behind the records that may still use the program. Creation
    // needs no such order, as nothing can name a program before it exists.
    GfxWriteRecord<kGfxCmdDestroyGpuProgram>(*m_CurrentStream, program);
    FinishRecord(kGfxCmdDestroyGpuProgram);
}

void GfxDeviceClient::SetShadersMainThread(const GfxShaderStageBinding* stages,
                                           const ShaderPropertySheet* localProperties,
                                           const ShaderPropertySheet* globalProperties)
{
    GpuProgram* programs[kGfxShaderStageCount] = {};
    const GpuProgramParameters* parameters[kGfxShaderStageCount] = {};
    for (int32_t stage = 0; stage < kGfxShaderStageCount; ++stage)
    {
        // Stages start as inactive on each call, so one that is left out is switched off. A null
        // `stages` switches all of them off.
        m_StageActive[stage] = false;
        if (stages == nullptr || stages[stage].program == nullptr)
            continue;
        programs[stage] = stages[stage].program;
        parameters[stage] = stages[stage].parameters;
    }
    // A separate pass, because a type 6 program also marks a neighbouring stage. In a single loop
    // such a program at stage 1 would set entry 2, and the reset at stage 2 would wipe it again.
    for (int32_t stage = 0; stage < kGfxShaderStageCount; ++stage)
    {
        if (programs[stage] == nullptr)
            continue;
        m_StageActive[stage] = true;
        // A program of type 6 serves the first two programmable stages at once.
        if (programs[stage]->GetBackendType() == 6)
            m_StageActive[1] = m_StageActive[2] = true;
    }
    // The values are prepared here, from the sheets as they are now; the render thread gets the bytes. A
    // recording notes which values it must refresh at each call.
    const bool recording = m_RecordingDepth > 0 && m_Serialize;
    if (recording)
        m_Recording.shadersSet = true;
    // These arrays hold the prepared bytes until the end of the method. The direct call and the
    // stream writes below both read from them.
    dynamic_array<uint8_t> data[kGfxShaderStageCount];
    ValueDependencies dependencies[kGfxShaderStageCount];
    const uint8_t* stageData[kGfxShaderStageCount] = {};
    for (int32_t stage = 0; stage < kGfxShaderStageCount; ++stage)
    {
        if (programs[stage] == nullptr || parameters[stage] == nullptr)
            continue;
        bool usesDefaultTexture = false;
        parameters[stage]->PrepareValues(localProperties, globalProperties, data[stage], 0,
                                         recording ? &dependencies[stage] : nullptr, &usesDefaultTexture);
        if (recording && usesDefaultTexture)
            m_Recording.notReplayable = true;
        stageData[stage] = data[stage].data();
    }
    if (!m_Serialize)
    {
        m_RealDevice->SetShadersThreadable(programs, parameters, stageData);
        m_RealDevice->SetMatrixChangeBits(0);
        return;
    }
    GfxShadersRecord record;
    for (int32_t stage = 0; stage < kGfxShaderStageCount; ++stage)
    {
        record.programs[stage] = programs[stage];
        record.parameters[stage] = parameters[stage];
    }
    // The record lists programs and parameters for the full set of stages, null where a stage is
    // unused. The value bytes come after it, stage by stage.
    GfxWriteRecord<kGfxCmdSetShadersMainThread>(*m_CurrentStream, record);
    for (int32_t stage = 0; stage < kGfxShaderStageCount; ++stage)
    {
        // No bytes are written for an unused stage. The reader has to skip by the same test on the
        // record, or it would take the next stage's size from the wrong place.
        if (programs[stage] == nullptr)
            continue;
        // Written for a stage with a program but no parameters too; its size is then 0.
        GfxWriteItem(*m_CurrentStream, (int32_t)data[stage].size());
        // The address is kept because a recording needs to know where the bytes landed.
        uint8_t* target = static_cast<uint8_t*>(m_CurrentStream->GetWritePointer((uint32_t)data[stage].size(), 4));
        if (!data[stage].empty())
            memcpy(target, data[stage].data(), data[stage].size());
        if (recording)
        {
            // Positions in the recording's bytes.
            const uint32_t at = (uint32_t)(target - static_cast<uint8_t*>(m_CurrentStream->GetBuffer()));
            // Adds this stage's notes to those of the whole recording, list by list, so one set
            // covers all the shader calls in it.
            ValueDependencies& into = m_Recording.dependencies;
            dynamic_array<ValueDependency>* from[5] = {&dependencies[stage].groups[0], &dependencies[stage].groups[1],
                                                       &dependencies[stage].groups[2], &dependencies[stage].textures,
                                                       &dependencies[stage].buffers};
            dynamic_array<ValueDependency>* to[5] = {&into.groups[0], &into.groups[1], &into.groups[2], &into.textures,
                                                     &into.buffers};
            for (int32_t kind = 0; kind < 5; ++kind)
                for (ValueDependency dependency : *from[kind])
                {
                    // The noted offsets count from the start of this stage's bytes. With the bytes
                    // placed at 200, a value at 12 is found at 212 in the recording. Offsets are
                    // used instead of addresses because a growable stream may move its buffer.
                    dependency.streamOffset += at;
                    to[kind]->push_back(dependency);
                }
            // The totals add up over stages and shader calls, alongside the lists they belong to.
            for (int32_t group = 0; group < 3; ++group)
                into.elementTotals[group] += dependencies[stage].elementTotals[group];
        }
    }
    FinishRecord(kGfxCmdSetShadersMainThread);
}

void GfxDeviceClient::DrawBuffers(GfxBuffer* indexBuffer, uint32_t indexSize, GfxBuffer* const* vertexBuffers,
                                  const uint32_t* strides, int32_t streamCount, const DrawRange* ranges,
                                  int32_t rangeCount, VertexDeclaration* declaration)
{
    // Comes before the draw's own record, so the device has the new values when the draw runs.
    SendChangedBuiltinValues();
    if (!m_Serialize)
        return m_RealDevice->DrawBuffers(indexBuffer, indexSize, vertexBuffers, strides, streamCount, ranges,
                                         rangeCount, declaration);
    // Negative counts become 0 before they are stored and used as array lengths, so the record and
    // the arrays behind it agree.
    streamCount = std::max(streamCount, 0);
    rangeCount = std::max(rangeCount, 0);
    // The two counts in the record describe what follows: first the vertex streams, then the draw
    // ranges. The arrays are copied, so the caller's may change after the return.
    GfxWriteRecord<kGfxCmdDrawBuffers>(*m_CurrentStream, indexBuffer, indexSize, streamCount, rangeCount, declaration);
    WriteVertexStreams(*m_CurrentStream, vertexBuffers, strides, streamCount);
    GfxWriteArray(*m_CurrentStream, ranges, (uint32_t)rangeCount);
    FinishRecord(kGfxCmdDrawBuffers);
}

void GfxDeviceClient::DrawBuffersIndirect(GfxBuffer* indexBuffer, GfxBuffer* const* vertexBuffers,
                                          const uint32_t* strides, int32_t streamCount,
                                          const GfxIndirectDrawArgs& arguments, VertexDeclaration* declaration)
{
    SendChangedBuiltinValues();
    if (!m_Serialize)
        return m_RealDevice->DrawBuffersIndirect(indexBuffer, vertexBuffers, strides, streamCount, arguments,
                                                 declaration);
    streamCount = std::max(streamCount, 0);
    // The indirect arguments are stored inside the record, so the caller's structure need not
    // outlive the call.
    GfxWriteRecord<kGfxCmdDrawBuffersIndirect>(*m_CurrentStream, indexBuffer, streamCount, arguments, declaration);
    WriteVertexStreams(*m_CurrentStream, vertexBuffers, strides, streamCount);
    FinishRecord(kGfxCmdDrawBuffersIndirect);
}

// The caller may reuse its arrays once this returns: what the device reads of them goes into the record.
void GfxDeviceClient::DrawBuffersBatch(const GfxDrawBatch& batch)
{
    SendChangedBuiltinValues();
    if (!m_Serialize)
        return m_RealDevice->DrawBuffersBatch(batch);
    // Drawing frees the item array and drops the instance data's references: a list may do it once.
    if (m_RecordingDepth > 0)
        m_Recording.notReplayable = true;
    // The element counts go into the record ahead of the arrays, since the reader needs them to
    // know where one array ends and the next begins.
    const GfxDrawBatchCounts counts = CountDrawBatchElements(batch);
    const uint32_t itemCount = (uint32_t)std::max(batch.itemCount, 0);
    // One portion of constants per item: 10 items of 64 bytes give 640. Without constants the size
    // is 0 and no block is written.
    const uint32_t constantBytes = batch.constants != nullptr ? batch.constantSize * itemCount : 0;
    ThreadedStreamBuffer& stream = *m_CurrentStream;
    GfxWriteRecord<kGfxCmdDrawBuffersBatch>(stream, batch, counts, constantBytes);
    // The block before the arrays: reading it hands back the space read so far, which the arrays must not be in.
    if (constantBytes != 0)
        GfxWriteDataBlock(stream, batch.constants, constantBytes, false);
    // Absent instance data becomes an array of 0 elements. The item count in the batch stays as it
    // is, so the reader must test the pointer as well.
    GfxWriteArray(stream, batch.instanceData, batch.instanceData != nullptr ? itemCount : 0);
    GfxWriteArray(stream, batch.ranges, counts.ranges);
    GfxWriteArray(stream, batch.textures, counts.textures);
    GfxWriteArray(stream, batch.geometry, counts.geometry);
    FinishRecord(kGfxCmdDrawBuffersBatch);
}

void GfxDeviceClient::SetShaderPropertiesCopied(const ShaderPropertySheet* properties)
{
    // An absent or empty sheet sets nothing, so neither a record nor a reference is spent on it.
    if (properties == nullptr || properties->GetPropertyCount() == 0)
        return;
    if (!m_Serialize)
        return m_RealDevice->SetShaderPropertiesCopied(properties);
    // Each execution drops the reference its record carries: a replayed list would drop more than it took.
    if (m_RecordingDepth > 0)
        m_Recording.notReplayable = true;
    // The sheet's address is sent, not its contents. The extra reference keeps it alive until the
    // record has run and must be taken before the record can be seen. The cast is needed because
    // counting changes the const object.
    const_cast<ShaderPropertySheet*>(properties)->AddRef();
    GfxWriteRecord<kGfxCmdSetShaderPropertiesCopied>(*m_CurrentStream, properties);
    FinishRecord(kGfxCmdSetShaderPropertiesCopied);
}

void GfxDeviceClient::SetTextures(int32_t stage, int32_t count, const GfxTextureBinding* bindings)
{
    if (!m_Serialize)
        return m_RealDevice->SetTextures(stage, count, bindings);
    GfxWriteRecord<kGfxCmdSetTextures>(*m_CurrentStream, stage, count);
    // The bindings are copied behind the record, so the caller may reuse its array as soon as this
    // returns.
    GfxWriteArray(*m_CurrentStream, bindings, (uint32_t)std::max(count, 0));
    FinishRecord(kGfxCmdSetTextures);
}

void GfxDeviceClient::SetSamplers(int32_t stage, int32_t count, const GfxSamplerBinding* bindings)
{
    if (!m_Serialize)
        return m_RealDevice->SetSamplers(stage, count, bindings);
    GfxWriteRecord<kGfxCmdSetSamplers>(*m_CurrentStream, stage, count);
    GfxWriteArray(*m_CurrentStream, bindings, (uint32_t)std::max(count, 0));
    FinishRecord(kGfxCmdSetSamplers);
}

bool GfxDeviceClient::IsShaderActive(int32_t stage)
{
    // An index outside the stages answers false instead of reading past the array.
    return stage >= 0 && stage < kGfxShaderStageCount && m_StageActive[stage];
}

// ---- Geometry jobs and textures

void GfxDeviceClient::CompleteGeometryJob(uint32_t& fenceNumber)
{
    // UINT32_MAX stands for no pending job, so completing the same fence twice does nothing the
    // second time.
    if (fenceNumber == UINT32_MAX)
        return;
    if (!m_Threaded || !m_Serialize)
    {
        m_RealDevice->CompleteGeometryJob(fenceNumber);
        return;
    }
    GfxWriteRecord<kGfxCmdCompleteGeometryJob>(*m_CurrentStream, fenceNumber);
    FinishRecord(kGfxCmdCompleteGeometryJob);
    // Cleared although the render thread may not have reached the record yet: whatever is written
    // later runs after the completion. On the direct path the device receives the variable itself.
    fenceNumber = UINT32_MAX;
}

void GfxDeviceClient::DeleteTexture(TextureID texture)
{
    // Jobs started earlier are finished before the deletion is written or carried out, so they
    // cannot outlive the texture.
    CompleteAllPendingJobFences();
    if (!ZORVA_CLIENT_RECORD(DeleteTexture, texture))
        m_RealDevice->DeleteTexture(texture);
}

void GfxDeviceClient::SetTextureName(TextureID texture, const char* name)
{
    if (!m_Serialize)
        return m_RealDevice->SetTextureName(texture, name);
    // Measured once and used for both the record and the text, so the reader takes exactly what
    // was written. The name is copied and may be temporary.
    const uint32_t length = GfxNameLength(name);
    GfxWriteRecord<kGfxCmdSetTextureName>(*m_CurrentStream, texture, length);
    GfxWriteNameText(*m_CurrentStream, name, length);
    FinishRecord(kGfxCmdSetTextureName);
}

void GfxDeviceClient::SetBufferName(GfxBuffer* buffer, const char* name)
{
    if (!m_Serialize)
        return m_RealDevice->SetBufferName(buffer, name);
    const uint32_t length = GfxNameLength(name);
    GfxWriteRecord<kGfxCmdSetBufferName>(*m_CurrentStream, GfxNamedObjectRecord<GfxBuffer>{buffer, (int32_t)length});
    GfxWriteNameText(*m_CurrentStream, name, length);
    FinishRecord(kGfxCmdSetBufferName);
}

void GfxDeviceClient::SetGpuProgramName(GpuProgram* program, const char* name)
{
    if (!m_Serialize)
        return m_RealDevice->SetGpuProgramName(program, name);
    const uint32_t length = GfxNameLength(name);
    GfxWriteRecord<kGfxCmdSetGpuProgramName>(*m_CurrentStream,
                                             GfxNamedObjectRecord<GpuProgram>{program, (int32_t)length});
    GfxWriteNameText(*m_CurrentStream, name, length);
    FinishRecord(kGfxCmdSetGpuProgramName);
}

void* GfxDeviceClient::GetNativeBufferPointer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return nullptr;
    // The pointer is wanted now and belongs to the back end, so the render thread gives the device
    // up for the call. That makes this a full handshake, unlike the mirrored getters.
    OwnershipScope owned(*this, true);
    return m_RealDevice->GetNativeBufferPointer(buffer);
}

bool GfxDeviceClient::CaptureScreenshot(const RectInt& region, uint8_t* pixels)
{
    if (!WritesWaitingCall())
    {
        OwnershipScope owned(*this, WritesForRenderThread());
        return m_RealDevice->CaptureScreenshot(region, pixels);
    }
    // The record carries the address of this local and of the caller's pixels. Both are valid just
    // until the return, so FinishRecord has to wait for this command; otherwise the render thread
    // would write to a dead variable.
    bool result = false;
    GfxWriteRecord<kGfxCmdCaptureScreenshot>(*m_CurrentStream, GfxCaptureScreenshotRecord{region, pixels, &result});
    FinishRecord(kGfxCmdCaptureScreenshot);
    return result;
}

// ---- Frames

bool GfxDeviceClient::IsReadyForFrame()
{
    // With a render thread the answer is yes at once, since BeginFrame does the waiting for an
    // earlier present.
    return m_Threaded || m_RealDevice->IsReadyForFrame();
}

// Blocks until the worker has signalled the present that is still pending. BeginFrame calls it,
// which keeps this thread from running ahead of the presents without limit.
void GfxDeviceClient::WaitForPresent()
{
    // A VR device that paces frames has done the wait with its own fences; the present stays pending (later
    // presents signal nothing more) until a wait consumes its signal.
    if (IVRDevice* vr = GetIVRDevice(); vr != nullptr && vr->IsPacingFrames())
        return;
    // Stands before the test below, so the jobs are synchronised even when no present is pending.
    SyncGraphicsJobsAtPoint(kGraphicsJobsSyncWaitForPresent);
    if (!m_PresentPending)
        return;
    ProfilerMarkerScope marker(s_WaitForPresentMarker);
    m_Worker->WaitForPresent();
    // The signal has been used up, so the next SubmitPresentFrame may ask for a new one.
    m_PresentPending = false;
}

void GfxDeviceClient::BeginFrame()
{
    m_InsideFrame = true;
    m_BuiltinParamValues.stateDirty = true;
    if (m_Serialize)
    {
        // Done before the record is written, so nothing of the new frame enters the stream while
        // the wait lasts.
        WaitForPresent();
        GfxWriteRecord<kGfxCmdBeginFrame>(*m_CurrentStream);
        FinishRecord(kGfxCmdBeginFrame);
    }
    else
        m_RealDevice->BeginFrame();
    // While the render thread drives the device, its own reading after its BeginFrame: the main thread
    // does not read the device's fields under it.
    m_DeviceInstanceKey =
        m_Threaded && m_Serialize ? m_Worker->GetDeviceInstanceKey() : m_RealDevice->GetDeviceInstanceKey();
}

void GfxDeviceClient::EndFrame()
{
    // An end without a begin is ignored, so no unpaired record reaches the device.
    if (!m_InsideFrame)
        return;
    m_InsideFrame = false;
    m_BuiltinParamValues.stateDirty = true;
    if (!ZORVA_CLIENT_RECORD(EndFrame))
        m_RealDevice->EndFrame();
}

void GfxDeviceClient::PresentFrame()
{
    // -1 stands for a present without a value. SubmitPresentFrame turns it back into PresentFrame
    // when it calls the device directly.
    SubmitPresentFrame(-1);
}

void GfxDeviceClient::SubmitPresentFrame(int32_t value)
{
    // After a present the back buffers count as untouched, because nothing has been drawn into
    // them for the next frame.
    m_BackBufferColorRecord->storeState = m_BackBufferDepthRecord->storeState = kGfxSurfaceUntouched;
    if (!m_Serialize)
    {
        if (value == -1)
            m_RealDevice->PresentFrame();
        else
            m_RealDevice->SubmitPresentFrame(value);
        return;
    }
    GfxPresentRecord present = {};
    // At most one signal is outstanding. Three presents without a wait between them carry 1, 0 and
    // 0, and the single wait that follows uses up the one signal; more would let later waits
    // return too early.
    present.signal = m_PresentPending ? 0 : 1;
    m_PresentPending = true;
    present.argument = value;
    present.presentNumber = ++m_PresentCount;
    GfxWriteRecord<kGfxCmdSubmitPresentFrame>(*m_CurrentStream, present);
    FinishRecord(kGfxCmdSubmitPresentFrame);
}

void GfxDeviceClient::InvokeOnRenderThread(GfxDeviceFunction function)
{
    if (!m_Serialize)
    {
        function(this, 1);
        return;
    }
    // While serializing, the function runs on both sides: here with 0, and from the record with 1.
    // Without serializing it runs once, with 1, because this thread is then the one that drives
    // the device.
    function(this, 0);
    // The 1 in front is a count, giving this record the shape that InvokeDeviceCallbacks writes
    // with its longer list.
    GfxWriteRecord<kGfxCmdInvokeOnRenderThread>(*m_CurrentStream, int64_t(1), function);
    FinishRecord(kGfxCmdInvokeOnRenderThread);
}

void GfxDeviceClient::InvokeDeviceCallbacks()
{
    if (!m_Serialize)
    {
        m_RealDevice->InvokeDeviceCallbacks();
        return;
    }
    if (m_DeviceCallbacks.empty())
        return;
    // The callbacks get the client and 0 on this side first, so what they do here precedes their
    // run on the render thread.
    for (GfxDeviceCallback callback : m_DeviceCallbacks)
        callback(this, 0);
    GfxWriteRecord<kGfxCmdInvokeDeviceCallbacks>(*m_CurrentStream, (int64_t)m_DeviceCallbacks.size());
    // The list is copied into the stream, so registering or removing a callback later does not
    // change what this record runs.
    GfxWriteArray(*m_CurrentStream, m_DeviceCallbacks.data(), (uint32_t)m_DeviceCallbacks.size());
    FinishRecord(kGfxCmdInvokeDeviceCallbacks);
}

bool GfxDeviceClient::IsInsideFrame() const
{
    // While the render thread drives the device, which writes its own flag there, the main thread answers from
    // the frames it began and ended itself.
    if (m_RealDevice == nullptr)
        return true;
    return m_Serialize ? m_InsideFrame : m_RealDevice->IsInsideFrame();
}

bool GfxDeviceClient::IsValidState()
{
    if (m_RealDevice == nullptr)
        return true;
    // A back end may touch its context here: the render thread lends it for the call.
    OwnershipScope owned(*this, m_Threaded && m_Serialize);
    return m_RealDevice->IsValidState();
}

bool GfxDeviceClient::HandleInvalidState()
{
    if (IsValidState())
        return true;
    // Jobs that may still use the device are brought to an end before it is recovered.
    SyncClientGraphicsJobs(*this);
    // Remembered because EndFrame clears the flag, and the end of this method must know whether to
    // open the frame again.
    const bool wasInsideFrame = m_InsideFrame;
    if (wasInsideFrame)
        EndFrame();
    AcquireThreadOwnership();
    const bool handled = m_RealDevice->HandleInvalidState();
    ReleaseThreadOwnership();
    // The frame is reopened just after a successful recovery. After a failure it stays closed, and
    // the result tells the caller so.
    if (wasInsideFrame && handled)
        BeginFrame();
    return handled;
}

// ---- CPU fences and ownership

uint32_t GfxDeviceClient::InsertCPUFence()
{
    if (!m_Threaded)
        return 0;
    // Goes to the ring even during a recording. Inside a list the fence would count again on each
    // replay, and the worker's count would drift away from m_LastCPUFence.
    GfxWriteRecord<kGfxCmdInsertCPUFence>(*m_RenderThreadStream);
    GfxPublish(*m_RenderThreadStream);
    GfxWake(*m_RenderThreadStream);
    // 0 is never a fence, also after the wrap-around; the worker counts the same way.
    if (++m_LastCPUFence == 0)
        m_LastCPUFence = 1;
    return m_LastCPUFence;
}

bool GfxDeviceClient::HasCPUFencePassed(uint32_t fence)
{
    // Without a render thread the work before the fence has already run on this thread, so it
    // counts as passed.
    return !m_Threaded || m_Worker->HasCPUFencePassed(fence);
}

void GfxDeviceClient::WaitOnCPUFence(uint32_t fence)
{
    if (!m_Threaded)
        return;
    // The signed difference keeps the order across the wrap-around. Fence 2 against a last fence
    // of 0xFFFFFFFE gives 4, a fence not yet inserted, which is refused because no worker would
    // ever reach it; fence 5 against 7 gives -2 and is waited for.
    if ((int32_t)(fence - m_LastCPUFence) > 0)
    {
        ErrorString("CPU fence is invalid or very old!");
        return;
    }
    m_Worker->WaitOnCPUFence(fence);
}

// Takes the device from the render thread so that this thread can call it directly. Each call
// needs a matching ReleaseThreadOwnership; between the outermost pair, calls are forwarded.
void GfxDeviceClient::AcquireThreadOwnership()
{
    if (!m_Threaded)
        return;
    // Just the outermost call does the handshake. A nested one raises the depth and finds the
    // device already here.
    if (m_OwnershipDepth++ > 0)
        return;
    // The render thread gives the device up before this thread takes it.
    GfxWriteRecord<kGfxCmdAcquireThreadOwnership>(*m_RenderThreadStream);
    GfxPublish(*m_RenderThreadStream);
    GfxWake(*m_RenderThreadStream);
    // When the acknowledgement arrives, the records before this one have run. Direct calls made
    // from now on therefore keep their place in the order.
    m_Worker->WaitForAcknowledge();
    m_RealDevice->AcquireThreadOwnership();
    SetGfxDeviceOwnerThread(Thread::GetCurrentThreadID());
    // Switched last, when the device belongs to this thread. Forwarding any earlier could have two
    // threads inside the device.
    m_Serialize = false;
}

void GfxDeviceClient::ReleaseThreadOwnership()
{
    if (!m_Threaded)
        return;
    // With a depth of 2 the count drops to 1 and the device stays; with 1 it drops to 0 and the
    // device goes back.
    if (m_OwnershipDepth-- > 1)
        return;
    // This thread lets go before the record is published, so the two threads never hold the device
    // at once.
    m_RealDevice->ReleaseThreadOwnership();
    m_Serialize = true;
    GfxWriteRecord<kGfxCmdReleaseThreadOwnership>(*m_RenderThreadStream);
    GfxPublish(*m_RenderThreadStream);
    GfxWake(*m_RenderThreadStream);
    // Waits until the render thread has confirmed, so when this returns the hand-over is complete
    // and not merely requested.
    m_Worker->WaitForAcknowledge();
}

// ---- Statistics

void GfxDeviceClient::ResetFrameStats()
{
    // The client and the real device each keep statistics. Both get the same calls, the device's
    // in stream order, so its figures cover the commands between the matching records.
    m_Stats.ResetFrameStats();
    if (!ZORVA_CLIENT_RECORD(ResetFrameStats))
        m_RealDevice->ResetFrameStats();
}

void GfxDeviceClient::BeginFrameStats()
{
    m_BackBufferColorRecord->storeState = m_BackBufferDepthRecord->storeState = kGfxSurfaceUntouched;
    m_Stats.BeginFrameStats();
    if (!m_Serialize)
        return m_RealDevice->BeginFrameStats();
    // A new measurement starts with no waiting time, so waits from before this frame are not taken
    // off it.
    s_WriterWaitedTicks = 0;
    GfxWriteRecord<kGfxCmdBeginFrameStats>(*m_CurrentStream);
    FinishRecord(kGfxCmdBeginFrameStats);
}

void GfxDeviceClient::EndFrameStats()
{
    m_Stats.EndFrameStats();
    if (!m_Serialize)
        return m_RealDevice->EndFrameStats();
    // Time spent waiting for ring space is not work of this thread and is taken off. Ticks become
    // nanoseconds and then seconds: 2,000,000 ns give 0.002.
    m_Stats.SubtractRenderTime((float)(TicksToNanoseconds(s_WriterWaitedTicks) / 1e9));
    GfxWriteRecord<kGfxCmdEndFrameStats>(*m_CurrentStream);
    FinishRecord(kGfxCmdEndFrameStats);
}

void GfxDeviceClient::SaveDrawStats()
{
    m_Stats.SaveDrawStats();
    if (!ZORVA_CLIENT_RECORD(SaveDrawStats))
        m_RealDevice->SaveDrawStats();
}

void GfxDeviceClient::RestoreDrawStats()
{
    m_Stats.RestoreDrawStats();
    if (!ZORVA_CLIENT_RECORD(RestoreDrawStats))
        m_RealDevice->RestoreDrawStats();
}

void GfxDeviceClient::FlushFrameStats()
{
    // Without a render thread, or while this thread holds the device, its statistics are read directly.
    if (!WritesForRenderThread())
    {
        m_Stats = m_RealDevice->GetFrameStats();
        return;
    }
    // The render thread's statistics as of the previous flush; this one's arrive with the next.
    m_Worker->GetFrameStats(m_Stats);
    // Left unpublished: its result is not wanted before the next flush, so it can travel with
    // whatever is published next. It goes to the ring, as a list must not replay it.
    GfxWriteRecord<kGfxCmdFlushFrameStats>(*m_RenderThreadStream);
}

// ---- Display lists

bool GfxDeviceClient::BeginRecording()
{
    // Recordings do not nest; a second begin is refused and leaves the open one as it is.
    if (m_RecordingDepth > 0)
        return false;
    // Made on first use and kept for later recordings, since EndRecording just rewinds its writer.
    if (m_RecordingStream == nullptr)
        m_RecordingStream = ZORVA_NEW_ALIGNED(ThreadedStreamBuffer, kMemGfxThread,
                                              64)(ThreadedStreamBuffer::kModeGrowable, 0, kMemGfxDevice);
    ++m_RecordingDepth;
    m_Recording.Reset();
    // The recording starts from the stages active now; what it sets stays its own.
    std::copy(m_StageActive, m_StageActive + kGfxShaderStageCount, m_OuterStageActive);
    m_CurrentStream = m_RecordingStream;
    // Needed for a client without a render thread, where calls are normally forwarded.
    // EndRecording works the value out again.
    m_Serialize = true;
    return true;
}

// Closes the recording, builds a list from its bytes and runs that list once. True means the list
// may be replayed, and the caller then owns it if it passed outList. On false the commands of a
// finished recording have still taken effect.
bool GfxDeviceClient::EndRecording(ThreadedDisplayList** outList, const void* callArgument)
{
    // Cleared before anything else, so the paths that return false leave no stale pointer with the
    // caller.
    if (outList != nullptr)
        *outList = nullptr;
    if (m_RecordingDepth == 0)
        return false;
    // Marks the end of the commands, so whoever runs the bytes knows where to stop.
    GfxWriteCommandID(*m_RecordingStream, kGfxCmdEndRecording);
    std::copy(m_StageActive, m_StageActive + kGfxShaderStageCount, m_Recording.stageActive);
    // Built while the stream's bytes and the notes are still in place; both are reset a few lines
    // below.
    ThreadedDisplayList* list = ZORVA_NEW(ThreadedDisplayList, kMemGfxDevice)(
        *this, m_RecordingStream->GetBuffer(), m_RecordingStream->GetAllocatedSize(), m_Recording);
    // Read before Reset clears the notes it comes from.
    const bool replayable = !m_Recording.notReplayable;
    m_Recording.Reset();
    m_RecordingStream->ResetWriter();
    --m_RecordingDepth;
    std::copy(m_OuterStageActive, m_OuterStageActive + kGfxShaderStageCount, m_StageActive);
    // The stream, the flag and the stage states are restored before the list is called. With the
    // recording stream still current, the call would write into the recording it has just closed.
    m_CurrentStream = m_RenderThreadStream;
    // Worked out anew, not saved at the start: false without a render thread and also while this
    // thread owns the device.
    m_Serialize = m_Threaded && m_OwnershipDepth == 0;
    // The recorded commands take effect through this call.
    list->Call(static_cast<const ShaderPropertySheet*>(callArgument));
    // The call above has already applied the commands, so the list can go. False tells the caller
    // that there is nothing to replay.
    if (!replayable)
    {
        list->Release();
        return false;
    }
    if (outList != nullptr)
        *outList = list;
    else
        list->Release();
    // True also when the caller passed no outList; the list was then released after its one call.
    return true;
}

// Takes over the stages that a list leaves active, in the form EndRecording stores them, so
// IsShaderActive answers for the list's shaders as for ones set directly.
void GfxDeviceClient::TakeDisplayListShaders(const bool* stageActive)
{
    std::copy(stageActive, stageActive + kGfxShaderStageCount, m_StageActive);
}

// ---- Creation

GfxDevice* CreateClientGfxDevice(int32_t renderer, uint32_t flags)
{
    (void)flags;
    const int32_t mode = GetGfxThreadingMode();
    // In these two modes no client stands in front: callers get the real device itself, and the
    // current thread is registered as its owner.
    if (mode == kGfxThreadingModeDirect || mode == kGfxThreadingModeSplitJobs)
    {
        GfxDevice* device = CreateRealGfxDevice(renderer);
        if (device == nullptr)
            return nullptr;
        SetRealGfxDevice(device);
        SetGfxDeviceOwnerThread(Thread::GetCurrentThreadID());
        return device;
    }
    const bool threaded = mode != kGfxThreadingModeNonThreadedClient;
    PrintConsole("GfxDevice: creating device client; threaded=%i\n", threaded ? 1 : 0);
    // 0x800000 bytes are 8 MiB for the ring. Without threading the constructor makes no ring and
    // the size has no effect.
    GfxDeviceClient* client = ZORVA_NEW_ALIGNED(GfxDeviceClient, kMemGfxDevice, 32)(threaded, 0x800000);
    GfxDevice* real = CreateRealGfxDevice(renderer);
    // Tested before the cast below, which is valid just for a device that can be driven from
    // another thread.
    if (real == nullptr || !real->IsThreadable())
    {
        if (real != nullptr)
            ZORVA_DELETE(real, kMemGfxDevice);
        // The client has no real device yet, so its destructor writes no quit record.
        ZORVA_DELETE(client, kMemGfxDevice);
        return nullptr;
    }
    GfxThreadableDevice* threadable = static_cast<GfxThreadableDevice*>(real);
    // Both sides learn of the device before the thread starts. From here the worker is the one
    // that destroys it, so the client's destructor does not.
    client->GetWorker()->SetRealDevice(threadable);
    client->SetRealDevice(threadable);
    SetRealGfxDevice(real);
    // Started last, when the worker and the client are fully set up. A client without threading
    // skips this and keeps calling the device itself.
    if (threaded)
        client->GetWorker()->StartGfxDeviceWorkerThread();
    // The first handshake waits until the new thread answers, so it is known to be running when
    // the client is returned. The flag is changed while this thread holds the device. Without
    // threading both calls return at once.
    client->AcquireThreadOwnership();
    threadable->SetRunningOnRenderThread(false);
    client->ReleaseThreadOwnership();
    return client;
}
