/*
 * Carries a streamed mesh's vertex bytes from disk to device buffers in stages that may run on
 * different threads. Starting an upload fills a pooled request and queues the read; the read
 * callback then runs or schedules a job that converts the bytes and creates the buffers, the
 * upload step fills them, and completing the upload gives them to the mesh. The stages meet in the
 * request's atomic status, which is published only after the buffer pointers are written. The mesh
 * and the callbacks hold separate references, so either side may let go first.
 */
#include "Runtime/Graphics/Mesh/MeshUploadRequest.h"

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/FileVFS.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

namespace
{
namespace mesh_upload
{
struct RequestPool
{
    explicit RequestPool(MemLabelId label) : requests(32, label) {}
    ConcurrentFreeList<MeshUploadRequest> requests;
    LightweightSemaphore event{0, 1};
};
RuntimeStatic<RequestPool> s_Pool(kMemGfxDevice, alignof(RequestPool), "Graphics", "MeshUploadRequests");

// Without worker threads a scheduled job would have nobody to run it, so the read callback then
// does the work itself.
bool RunsJobsInline()
{
    return !JobQueueExists() || GetJobQueueThreadCount() == 0;
}

// The release store publishes what was written to the request before it, and the signal follows so
// that a woken waiter finds the new status. The event is shared by all requests, so waiters must
// check their own status again.
void SetStatus(MeshUploadRequest& request, int32_t status)
{
    request.status.store(status, std::memory_order_release);
    GetMeshUploadEvent().Signal();
}

// Converts the read bytes into the device layout, lets the physics module cook, and makes the buffers the
// upload step fills.
void MeshUploadJob(void* userData)
{
    MeshUploadRequest& request = *static_cast<MeshUploadRequest*>(userData);
    // Only channels found in both layouts are converted. When the layouts are equal, the read
    // bytes are uploaded as they are.
    if (request.conversionNeeded)
        ConvertVertexData(request.fileLayout.GetVertexCount(),
                          request.fileLayout.GetChannelMask() & request.deviceLayout.GetChannelMask(),
                          request.fileLayout, request.readData, request.deviceLayout, request.uploadData);
    // Cooking reads the mesh from this job, which works because the mesh waits for the status
    // before it completes the upload.
    if (request.mesh != nullptr && request.physicsData != nullptr &&
        (request.mesh->GetMeshUsageFlags() & (Mesh::kMeshUsageConvexCollision | Mesh::kMeshUsageTriangleCollision)) !=
            0)
        request.physicsData->Create(*request.mesh);
    GfxDevice* device = GetUncheckedGfxDevice();
    // Reports the failure without giving up a reference; the upload step still does that.
    if (device == nullptr)
    {
        SetStatus(request, MeshUploadRequest::kReadFailed);
        return;
    }
    const uint32_t vertexCount = request.deviceLayout.GetVertexCount();
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        const VertexStream& stream = request.deviceLayout.GetStream(s);
        // A stream without channels keeps a null buffer, which the upload step skips and the mesh
        // records with stride 0.
        if (stream.channelMask == 0 || vertexCount == 0)
            continue;
        GfxBufferDesc desc;
        // One buffer holds one whole stream: 1000 vertices with a stride of 32 take 32000 bytes.
        desc.size = uint32_t(uint64_t(vertexCount) * stream.stride);
        desc.target = kGfxBufferTargetVertex;
        desc.usage = request.usage;
        desc.usageFlags = request.usageFlags;
        desc.stride = stream.stride;
        request.vertexBuffers[s] = device->CreateBuffer(desc);
    }
    if (request.indexCount != 0)
    {
        GfxBufferDesc desc;
        desc.size = request.indexCount * request.indexSize;
        desc.target = kGfxBufferTargetIndex;
        desc.usage = request.usage;
        desc.usageFlags = request.usageFlags;
        desc.stride = request.indexSize;
        request.indexBuffer = device->CreateBuffer(desc);
    }
    // Must stay last, because a reader that sees this status goes on to use the buffer pointers
    // set above.
    SetStatus(request, MeshUploadRequest::kBuffersCreated);
}

// Returns the fence of the scheduled job, or an empty one when the read failed or the job has
// already run inline.
JobFence MeshReadComplete(bool success, const AsyncUploadCallbackFrame& frame)
{
    MeshUploadRequest& request = *static_cast<MeshUploadRequest*>(frame.userData);
    if (!success || frame.allocation == nullptr)
    {
        // The status is set before the reference is dropped, since the record may go back to the
        // pool as soon as it is released.
        SetStatus(request, MeshUploadRequest::kReadFailed);
        request.Release();
        return JobFence();
    }
    request.readData = frame.allocation;
    // Converted data goes into the extra memory requested with the read; otherwise both pointers
    // name the same block.
    request.uploadData = request.conversionNeeded ? frame.extra : frame.allocation;
    if (RunsJobsInline())
    {
        MeshUploadJob(&request);
        return JobFence();
    }
    return ScheduleJobAndGetFence(&MeshUploadJob, &request);
}

int32_t MeshUploadStep(GfxDevice& device, const AsyncUploadCallbackFrame& frame)
{
    MeshUploadRequest& request = *static_cast<MeshUploadRequest*>(frame.userData);
    // Pairs with the release store in SetStatus. If the job failed there is nothing to fill, but
    // the callbacks' reference is still released below.
    if (request.status.load(std::memory_order_acquire) == MeshUploadRequest::kBuffersCreated)
    {
        for (int s = 0; s < kMaxVertexStreams; ++s)
        {
            if (request.vertexBuffers[s] == nullptr)
                continue;
            // The streams lie in one block, each starting at the offset given by the device
            // layout.
            device.InitializeBuffer(request.vertexBuffers[s],
                                    request.uploadData + request.deviceLayout.GetStream(s).offset, 0);
            device.SetBufferName(request.vertexBuffers[s], request.name.c_str());
        }
        if (request.indexBuffer != nullptr)
        {
            device.InitializeBuffer(request.indexBuffer, request.indexData, 0);
            device.SetBufferName(request.indexBuffer, request.name.c_str());
        }
    }
    request.Release();
    return kAsyncUploadStepFinished;
}
} // namespace mesh_upload
} // namespace

using namespace mesh_upload;

// A reused record keeps some old values, such as its path, name and layouts. The caller has to set
// the status and the reference count before sharing it.
MeshUploadRequest* AllocateMeshUploadRequest()
{
    return s_Pool.Get()->requests.Allocate();
}

LightweightSemaphore& GetMeshUploadEvent()
{
    return s_Pool.Get()->event;
}

void MeshUploadRequest::Release()
{
    // fetch_sub returns the count before the decrement, so 2 means another holder remains and 1
    // means this was the last. The acquire-release order makes the other holder's writes visible
    // before the cleanup.
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    if (indexOwner != nullptr)
        indexOwner->Release();
    indexOwner = nullptr;
    indexData = nullptr;
    mesh = nullptr;
    physicsData = nullptr;
    readData = uploadData = nullptr;
    // The buffers are forgotten, not destroyed: by now they belong to the mesh.
    std::fill(std::begin(vertexBuffers), std::end(vertexBuffers), nullptr);
    indexBuffer = nullptr;
    handle = AsyncUploadFence();
    // Has to be the last statement, since another thread may take the record at once.
    s_Pool.Get()->requests.Free(this);
}

// ---- The mesh's side

void Mesh::StartAsyncUpload()
{
    MeshUploadRequest& request = *AllocateMeshUploadRequest();
    m_AsyncUpload = &request;
    // Relaxed order is enough here, as no other thread knows the request yet.
    request.status.store(MeshUploadRequest::kPending, std::memory_order_relaxed);
    request.refCount.store(1, std::memory_order_relaxed);
    request.offset = m_StreamData.offset;
    request.size = m_StreamData.size;
    VirtualFileSystem* fileSystem = GetVirtualFileSystem();
    request.path = fileSystem != nullptr ? fileSystem->ToAbsolutePath(m_StreamData.path.c_str()) : m_StreamData.path;
    request.usage = (m_ChangeFlags & kDynamicMesh) != 0 ? kGfxBufferUsageDynamic : kGfxBufferUsageStatic;
    request.usageFlags = (m_ChangeFlags & kSecondUsageFlag) != 0 ? 1u : 0u;
    // The record may have served another mesh, so its previous layouts are released before the new
    // ones are copied in.
    request.fileLayout.ReleaseData();
    request.fileLayout.CopyLayout(GetVertexData());
    ChannelFormats formats;
    uint32_t changed = 0;
    SelectDeviceVertexFormats(GetGraphicsCaps(), request.fileLayout, formats, changed);
    request.deviceLayout.ReleaseData();
    request.deviceLayout.CopyLayout(request.fileLayout);
    if (changed != 0)
        request.deviceLayout.SetupChannels(request.fileLayout.GetVertexCount(), changed, 0,
                                           GetStreamsLayout(request.fileLayout.GetChannelMask()), formats);
    // The reference is taken before the mesh unshares its data below, so the index pointer stays
    // valid until the request is released.
    request.indexOwner = AcquireSharedMeshData();
    request.indexData = m_SharedData->m_IndexBuffer.data();
    request.indexSize = GetIndexSize();
    // Derived from the byte size: 600 bytes of 2-byte indices give 300.
    request.indexCount = uint32_t(m_SharedData->m_IndexBuffer.size() / request.indexSize);
    request.physicsData = &m_PhysicsData;
    request.mesh = this;
    request.name = GetName();
    UnshareMeshData();
    m_SharedData->m_VertexData.ReleaseData();
    // The mesh keeps the device layout without bytes, so the vertex format looked up on completion
    // describes the new buffers and not the file.
    m_SharedData->m_VertexData.CopyLayout(request.deviceLayout);
    request.conversionNeeded = !request.fileLayout.LayoutEquals(request.deviceLayout);

    // The stored size must cover the layout, and the file must hold it, before a read is sized for it.
    bool readable = HasGfxDevice() && request.fileLayout.GetDataSize() <= request.size && request.size > 0;
    if (readable)
    {
        File file;
        // The end is computed in 64 bits to avoid wrapping: offset 4096 and size 1024 need a file
        // of at least 5120 bytes.
        readable =
            file.Open(request.path, kFileOpenRead) && uint64_t(request.offset) + request.size <= file.GetFileLength();
        file.Close();
    }
    if (!readable)
    {
        // No callback will run, so only the mesh's reference exists. The error is reported later,
        // when the mesh completes the upload.
        SetStatus(request, MeshUploadRequest::kReadFailed);
        return;
    }
    // The callbacks' reference is added before queueing, because they may run and release it
    // before the queue call returns.
    request.refCount.fetch_add(1, std::memory_order_relaxed);
    AsyncUploadCallbacks callbacks;
    callbacks.readComplete = &MeshReadComplete;
    callbacks.uploadStep = &MeshUploadStep;
    callbacks.userData = &request;
    const uint32_t extra = request.conversionNeeded ? uint32_t(request.deviceLayout.GetDataSize()) : 0;
    request.handle = GetAsyncUploadManager().QueueUploadAsset(
        request.path.c_str(), request.offset, uint32_t(request.fileLayout.GetDataSize()), extra, callbacks);
}

void Mesh::CompleteAsyncUpload()
{
    MeshUploadRequest* request = m_AsyncUpload;
    if (request == nullptr)
        return;
    // Waiting takes the device because the upload steps need it to fill the buffers.
    if (!request->handle.IsFinished() && HasGfxDevice())
    {
        int32_t slice = 0;
        AsyncUploadSettings settings;
        GetAsyncUploadQualitySettings(slice, settings);
        WaitForAsyncUpload(GetGfxDevice(), request->handle, settings);
    }
    // The shared event may have been signalled for another request, so the status is tested again
    // after each wake-up.
    while (request->status.load(std::memory_order_acquire) == MeshUploadRequest::kPending)
        GetMeshUploadEvent().Wait();
    if (request->status.load(std::memory_order_acquire) == MeshUploadRequest::kBuffersCreated)
    {
        // Old device data goes first; then the mesh takes over the request's buffers.
        ReleaseDeviceData();
        m_MeshBuffers->vertexFormat = GetMeshVertexFormatManager().GetMeshVertexFormat(GetVertexData().GetChannels());
        for (int s = 0; s < kMaxVertexStreams; ++s)
        {
            MeshBuffers::Stream& stream = m_MeshBuffers->vertexStreams[s];
            stream.buffer = request->vertexBuffers[s];
            stream.stride = stream.buffer != nullptr ? stream.buffer->GetStride() : 0;
        }
        m_MeshBuffers->indexBuffer = request->indexBuffer;
        // The buffers now hold the current data, so the changed flags are cleared to prevent
        // another upload.
        m_ChangeFlags &= uint8_t(~(kVertexDataChanged | kIndexDataChanged));
    }
    else
    {
        ErrorStringObject("Failed loading async data for mesh", GetInstanceID());
        ReleaseDeviceData();
        // The layout without its bytes would only stand for vertices that exist nowhere.
        UnshareMeshData();
        VertexData empty;
        m_SharedData->m_VertexData.Swap(empty);
    }
    m_AsyncUpload = nullptr;
    request->Release();
}

AsyncUploadFence Mesh::GetAsyncUploadHandle() const
{
    return m_AsyncUpload != nullptr ? m_AsyncUpload->handle : AsyncUploadFence();
}
