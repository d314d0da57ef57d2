/*
 * Turns a script's request for a mesh id into a filled engine mesh, with the provider's part run
 * on a worker when there is a job queue. GenerateMeshAsync lists the request in m_Pending and
 * schedules RunGeneration, which stores the provider's answer and queues
 * FinishGenerationOnMainThread; FinishRequest then fills the mesh, lets the provider release its
 * arrays, recycles the allocator and reports. The worker touches only the request it was given,
 * while m_Pending stays with the main thread and needs no lock. Plug-ins enter through the
 * functions in s_MeshInterface.
 */
#include "Modules/XR/Subsystems/Meshing/XRMeshSubsystem.h"

#include "Modules/XR/XRManifestListReader.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/PluginInterface/PluginInterface.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/Thread.h"
#include "artifacts/iOS/codegenerator/XRScriptingClasses.h"

#include <cstring>
#include <new>

namespace xr
{
// A pool entry: an allocator with the stack's node, whose first payload word names the entry.
struct MeshAllocatorNode : ZorvaXRMeshDataAllocator
{
    // The initializer of node runs before this body, so the self pointer stored here is kept. It
    // is the way back from a popped node to its whole entry.
    MeshAllocatorNode() { node.SetData(0, this); }
    AtomicNode node = {};
};
} // namespace xr

namespace
{
using xr::MeshAllocatorNode;
using xr::MeshGenerationRequest;
using xr::MeshSubsystem;

int32_t GetMeshInfosFails(XRSubsystemHandle, void*, XRMeshInfosHandle)
{
    return kXRFailure;
}

int32_t GenerateMeshFails(XRSubsystemHandle, void*, const TrackableId*, ZorvaXRMeshDataAllocator*)
{
    return kXRFailure;
}

int32_t ReleaseMeshFails(XRSubsystemHandle, void*, const TrackableId*, uint64_t)
{
    return kXRFailure;
}

// No function here is null, and registration replaces one only with a non-null pointer, so callers
// need no test. Without a provider a request still runs its course and ends with
// kMeshGenerationUnknownError, unless it is canceled first.
const MeshProvider kDefaultMeshProvider = {nullptr, &GetMeshInfosFails, &GenerateMeshFails, &ReleaseMeshFails};

MeshInfo* MeshAllocateMeshInfos(XRMeshInfosHandle handle, uint64_t count)
{
    // A refused call leaves the array as it was.
    if (handle == nullptr || count > UINT32_MAX)
        return nullptr;
    dynamic_array<MeshInfo>& infos = *static_cast<dynamic_array<MeshInfo>*>(handle);
    if (infos.capacity() < count)
        infos.reserve(size_t(count));
    // The resize can leave records from an earlier list in place, so the whole array is zeroed,
    // not just its new part: 3 records are 72 bytes.
    infos.resize_uninitialized(size_t(count));
    if (count != 0)
        std::memset(static_cast<void*>(infos.data()), 0, sizeof(MeshInfo) * size_t(count));
    return infos.data();
}

MeshDescription* MeshAllocateMesh(ZorvaXRMeshDataAllocator* allocator, uint64_t vertexCount, uint64_t indexCount,
                                  int32_t indexFormat, uint32_t attributes, int32_t meshTag)
{
    return allocator != nullptr ? allocator->AllocateMesh(vertexCount, indexCount, indexFormat, attributes, meshTag)
                                : nullptr;
}

void MeshSetMesh(ZorvaXRMeshDataAllocator* allocator, const MeshDescription* description)
{
    if (allocator != nullptr && description != nullptr)
        allocator->SetMesh(*description);
}

void MeshSetMeshUserValue(ZorvaXRMeshDataAllocator* allocator, uint64_t value)
{
    if (allocator != nullptr)
        allocator->SetUserValue(value);
}

void MeshRegisterMeshProvider(XRSubsystemHandle handle, const MeshProvider* provider)
{
    // The handle comes from a plug-in, so it is looked up among the live subsystems instead of
    // being cast; one that is not found is ignored.
    if (MeshSubsystem* subsystem = FindLiveXRSubsystem<MeshSubsystem>(handle))
        subsystem->RegisterMeshProvider(provider);
}

const XRMeshSubsystemInterface s_MeshInterface = {
    &MeshAllocateMeshInfos, &MeshAllocateMesh,         &MeshSetMesh,
    &MeshSetMeshUserValue,  &MeshRegisterMeshProvider, &XRRegisterLifecycleProvider};

void FinishGenerationOnMainThread(void* data)
{
    MeshGenerationRequest* request = static_cast<MeshGenerationRequest*>(data);
    // FinishRequest deletes the request, so nothing may use it after this call.
    request->subsystem->FinishRequest(request);
}

// On a background worker: the provider fills the request's allocator, then the main thread takes over.
void RunGeneration(void* data)
{
    MeshGenerationRequest* request = static_cast<MeshGenerationRequest*>(data);
    // The request's own copy of the provider is used, so a registration made meanwhile cannot swap
    // the function or user data under a running job.
    request->generated =
        request->provider.GenerateMesh(request->subsystem, request->provider.userData, &request->meshId, request->node);
    // This comes last: once it is queued, the main thread may finish and delete the request.
    GetBackgroundJobQueue()->ScheduleMainThreadJob(&FinishGenerationOnMainThread, request);
}
} // namespace

const XRMeshSubsystemInterface& GetXRMeshSubsystemInterface()
{
    return s_MeshInterface;
}

XRSubsystemDescriptor* NewXRMeshPrototype()
{
    return ZORVA_NEW(xr::MeshSubsystemDescriptor, kMemVR)();
}

namespace xr
{
MeshSubsystem::MeshSubsystem() : m_Pool(AtomicStack::Create()), m_Provider(kDefaultMeshProvider) {}

MeshSubsystem::~MeshSubsystem()
{
    // The stack links nodes, but the allocation is the whole entry, so payload word 0 gives the
    // pointer to delete.
    while (AtomicNode* node = m_Pool->Pop())
        ZORVA_DELETE(static_cast<MeshAllocatorNode*>(node->Data(0)), m_PoolLabel);
    AtomicStack::Destroy(m_Pool);
    // Requests still listed here were ended and their jobs finished by Shutdown.
    for (auto& entry : m_Pending)
    {
        // These allocators were taken from the pool and never returned, so draining it did not
        // reach them.
        entry.second->onComplete.Release();
        ZORVA_DELETE(entry.second->node, m_PoolLabel);
        ZORVA_DELETE(entry.second, kMemVR);
    }
    m_Pending.clear();
}

int32_t MeshSubsystem::Initialize()
{
    return InitializeProvider();
}

int32_t MeshSubsystem::Start()
{
    return StartProvider();
}

void MeshSubsystem::Stop()
{
    // Requests can be made while the subsystem is not running; Stop then leaves them alone, and
    // Shutdown ends them.
    if (!running)
        return;
    EndPendingRequests();
    StopProvider();
}

void MeshSubsystem::Shutdown()
{
    // The order matters. Waiting first gets every worker out of the provider. Marking the requests
    // canceled before the main thread jobs run makes FinishRequest leave the meshes alone but
    // still call ReleaseMesh. Only then is the provider shut down.
    BackgroundJobQueue* queue = GetBackgroundJobQueue();
    if (queue != nullptr)
        for (auto& entry : m_Pending)
            while (!entry.second->fence.IsEmpty() && !queue->IsFenceDone(entry.second->fence))
                Thread::YieldProcessor();
    EndPendingRequests();
    if (queue != nullptr)
        queue->ExecuteMainThreadJobs();
    ShutdownProvider();
}

ScriptingClassPtr MeshSubsystem::GetScriptSubsystemClass() const
{
    return XRScriptingClasses::Get().ClassAt(XRScriptingClasses::kPlace_xrMeshSubsystem);
}

// Affects GetMeshInfos and later requests; those in flight keep the copy they were made with. Null
// puts all the defaults back.
void MeshSubsystem::RegisterMeshProvider(const MeshProvider* given)
{
    m_Provider = kDefaultMeshProvider;
    if (given == nullptr)
        return;
    m_Provider.userData = given->userData;
    if (given->GetMeshInfos != nullptr)
        m_Provider.GetMeshInfos = given->GetMeshInfos;
    if (given->GenerateMesh != nullptr)
        m_Provider.GenerateMesh = given->GenerateMesh;
    if (given->ReleaseMesh != nullptr)
        m_Provider.ReleaseMesh = given->ReleaseMesh;
}

bool MeshSubsystem::GetMeshInfos(dynamic_array<MeshInfo>& infos)
{
    // Emptied first, so a provider that fails before allocating leaves no entries of an earlier
    // list.
    infos.clear();
    return m_Provider.GetMeshInfos(this, m_Provider.userData, &infos) == kXRSuccess;
}

ZorvaXRMeshDataAllocator* MeshSubsystem::TakeAllocator()
{
    // An empty pool is no error: a new entry is made and joins the pool when it is returned.
    // Entries are freed only with the subsystem.
    AtomicNode* pooled = m_Pool->Pop();
    if (pooled != nullptr)
        return static_cast<MeshAllocatorNode*>(pooled->Data(0));
    return ZORVA_NEW(MeshAllocatorNode, m_PoolLabel)();
}

void MeshSubsystem::ReturnAllocator(ZorvaXRMeshDataAllocator* allocator)
{
    // Every allocator the subsystem hands out is a pool entry.
    MeshAllocatorNode* node = static_cast<MeshAllocatorNode*>(allocator);
    // Reset comes before the push, because another thread may pop the entry as soon as it is on
    // the stack.
    node->Reset();
    m_Pool->Push(&node->node);
}

void MeshSubsystem::GenerateMeshAsync(const TrackableId& meshId, Mesh* mesh, uint32_t attributes,
                                      ScriptingObjectPtr onComplete)
{
    // Statuses start at 0, so -1 means not refused. A null mesh gets the same status as an invalid
    // id, 1. An id still in the table gets 2, even if its request was canceled but has not
    // finished.
    int32_t refused = -1;
    if (!meshId.IsValid() || mesh == nullptr)
        refused = kMeshGenerationInvalidMeshId;
    else if (m_Pending.find(meshId) != m_Pending.end())
        refused = kMeshGenerationAlreadyInProgress;
    if (refused >= 0)
    {
        Report(meshId, mesh, refused, 0, onComplete);
        return;
    }
    // Everything the worker reads is filled in before the job is scheduled; only the fence is
    // stored afterwards.
    MeshGenerationRequest* request = ZORVA_NEW(MeshGenerationRequest, kMemVR)();
    request->subsystem = this;
    ZorvaXRMeshDataAllocator* allocator = TakeAllocator();
    request->node = static_cast<MeshAllocatorNode*>(allocator);
    allocator->SetAllowedAttributes(attributes);
    request->meshId = meshId;
    // Kept as an instance ID because the mesh may be destroyed while the job runs; FinishRequest
    // looks it up again.
    request->mesh = mesh->GetInstanceID();
    request->onComplete.AcquireStrong(onComplete);
    request->provider = m_Provider;
    m_Pending.insert(meshId, request);
    // The worker may be done before the fence is stored, but the request is still there: it is
    // deleted on the main thread, which is busy here.
    if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
        request->fence = queue->ScheduleJob(&RunGeneration, request);
    else
    {
        // Without the background queue (tools) the provider generates here.
        request->generated =
            request->provider.GenerateMesh(this, request->provider.userData, &request->meshId, allocator);
        FinishRequest(request);
    }
}

void MeshSubsystem::FinishRequest(MeshGenerationRequest* request)
{
    ZorvaXRMeshDataAllocator& allocator = *request->node;
    int32_t status = request->status;
    Mesh* mesh = dynamic_cast<Mesh*>(Object::IDToPointer(request->mesh));
    // Cancellation wins over the provider's answer, and the mesh stays untouched. Otherwise the
    // status is 0 only if the provider succeeded, the mesh still exists and it accepts the arrays;
    // in every other case it is 4.
    if (status != kMeshGenerationCanceled)
    {
        status = request->generated == kXRSuccess ? kMeshGenerationSuccess : kMeshGenerationUnknownError;
        if (status == kMeshGenerationSuccess &&
            (mesh == nullptr || !SetMeshFromDescription(*mesh, allocator.GetWorkingDescription())))
            status = kMeshGenerationUnknownError;
    }
    // The mesh has been read: arrays the provider lent may go.
    request->provider.ReleaseMesh(this, request->provider.userData, &request->meshId, allocator.GetUserValue());
    // Read before the allocator goes back to the pool, as the user value was, since it is reset
    // there and may be taken for another request.
    const uint32_t attributes = status == kMeshGenerationSuccess ? allocator.GetAttributes() : 0;
    ReturnAllocator(&allocator);
    // Erased before the callback runs, so a script that asks for the same id from inside it is not
    // refused as already in progress.
    m_Pending.erase(request->meshId);
    Report(request->meshId, mesh, status, attributes, request->onComplete.Resolve());
    request->onComplete.Release();
    // Deleted last, because Report reads the mesh id by reference from the request.
    ZORVA_DELETE(request, kMemVR);
}

// The entries stay in the table, since a worker may still be using the request and its allocator.
// FinishRequest removes them later.
void MeshSubsystem::EndPendingRequests()
{
    for (auto& entry : m_Pending)
    {
        entry.second->status = kMeshGenerationCanceled;
        entry.second->onComplete.Release();
    }
}

void MeshSubsystem::Report(const TrackableId& meshId, Mesh* mesh, int32_t status, uint32_t attributes,
                           ScriptingObjectPtr onComplete)
{
    // An ended request has no callback left to tell.
    if (onComplete == nullptr || !IsXRScriptingAvailable())
        return;
    MeshGenerationResult result;
    result.meshId = meshId;
    result.mesh = mesh != nullptr ? GetOrCreateScriptingWrapper(mesh) : nullptr;
    result.meshCollider = nullptr;
    result.status = status;
    result.attributes = attributes;
    Invoke_XRMeshSubsystem_InvokeMeshReadyDelegate(&result, onComplete);
}

bool SetMeshFromDescription(Mesh& mesh, const MeshDescription& description)
{
    const uint64_t vertexCount = description.vertexCount;
    const bool indexed =
        description.indexFormat == kXRMeshIndexFormat16 || description.indexFormat == kXRMeshIndexFormat32;
    // Cleared before the checks, so a refused description leaves an empty mesh and not the old
    // geometry.
    mesh.Clear(false);
    // The counts are compared as 64-bit values before they are narrowed; 4294967297 vertices would
    // otherwise become 1. The index count and array matter only when the format is 16 or 32 bit.
    if (vertexCount > UINT32_MAX || (indexed && description.indexCount > UINT32_MAX) ||
        (vertexCount != 0 && description.positions == nullptr) ||
        (indexed && description.indexCount != 0 && description.indices == nullptr))
        return false;
    const uint32_t count = uint32_t(vertexCount);
    mesh.SetIndexFormat(description.indexFormat == kXRMeshIndexFormat32 ? kMeshIndexFormat32 : kMeshIndexFormat16);
    mesh.SetVertices(description.positions, count);
    if (description.normals != nullptr)
        mesh.SetNormals(description.normals, count);
    if (description.tangents != nullptr)
        mesh.SetTangents(reinterpret_cast<const Vector4f*>(description.tangents), count);
    if (description.uvs != nullptr)
        mesh.SetUVs(0, description.uvs, 2, count);
    if (description.colors != nullptr)
        mesh.SetColors32(reinterpret_cast<const ColorRGBA32*>(description.colors), count);
    if (indexed && description.indexCount != 0)
    {
        // The index array is an untyped pointer, so the flag has to carry its element width.
        const uint32_t flags = Mesh::kIndicesMarkCollisionDirty |
                               (description.indexFormat == kXRMeshIndexFormat16 ? Mesh::kIndicesSource16Bit : 0u);
        if (!mesh.SetIndices(description.indices, uint32_t(description.indexCount), 0, kPrimitiveTriangles, 0, flags))
        {
            // The vertex arrays are already set by now, so a refusal has to clear the mesh a
            // second time.
            mesh.Clear(false);
            return false;
        }
    }
    return true;
}

XRSubsystem* MeshSubsystemDescriptor::CreateSubsystemObject() const
{
    return ZORVA_NEW(MeshSubsystem, kMemVR)();
}

XRJsonObject* MeshSubsystemDescriptor::ReadManifestList(const char* manifestText) const
{
    return ReadManifestListOf<XRMeshJsonObject>(manifestText, GetManifestKey(), "XRMeshSubsystemDescriptor");
}

ScriptingClassPtr MeshSubsystemDescriptor::GetScriptDescriptorClass() const
{
    return XRScriptingClasses::Get().ClassAt(XRScriptingClasses::kPlace_xrMeshSubsystemDescriptor);
}

void MeshSubsystemDescriptor::RegisterProviderInterface() const
{
    // The cast only drops const for the registry's sake; the table is a constant object and must
    // not be written through this pointer.
    if (const PluginInterfaceTable* registry = GetPluginInterfaceTable())
        registry->AddInterfaceByWords(kXRMeshInterfaceIDHigh, kXRMeshInterfaceIDLow,
                                      const_cast<XRMeshSubsystemInterface*>(&s_MeshInterface));
}
} // namespace xr
