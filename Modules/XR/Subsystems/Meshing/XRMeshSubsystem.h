#pragma once
// The meshing kind: keeps a provider's three functions, a lock-free pool of mesh data allocators and the
// generation requests in flight. A request for a mesh id takes an allocator, runs the provider's GenerateMesh
// on the background job queue, and back on the main thread turns the allocator's arrays into the engine mesh
// the script named and reports the result ("InvokeMeshReadyDelegate"); the allocator returns to the pool.
// Stop ends the pending requests (status 3, their callbacks dropped) without waiting; Shutdown waits for their
// jobs first.

#include "Modules/XR/Subsystems/Meshing/XRMeshDataAllocator.h"
#include "Modules/XR/XRJsonObject.h"
#include "Modules/XR/XRSubsystem.h"
#include "Modules/XR/XRSubsystemDescriptor.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"

#include <cstdint>

class AtomicStack;
class Mesh;

namespace xr
{
class MeshSubsystem;

// What a finished request tells scripts (the script value type's layout).
struct MeshGenerationResult
{
    TrackableId meshId;
    ScriptingObjectPtr mesh;
    ScriptingObjectPtr meshCollider;
    int32_t status;
    uint32_t attributes;
};

// One generation in flight. Its status is written on the main thread only; the job writes `generated`.
struct MeshGenerationRequest
{
    MeshSubsystem* subsystem = nullptr;
    struct MeshAllocatorNode* node = nullptr;
    TrackableId meshId;
    InstanceID mesh = 0;
    // The request's 64-bit value: the completion callback's handle; cleared when the request is ended.
    ScriptingGCHandle onComplete;
    int32_t status = kMeshGenerationSuccess;
    int32_t generated = kXRFailure;
    JobFence fence;
    // The provider's function and data as they were when the request was made.
    MeshProvider provider = {};
};

class MeshSubsystem : public XRSubsystem
{
public:
    MeshSubsystem();
    ~MeshSubsystem() override;

    int32_t Initialize() override;
    int32_t Start() override;
    void Stop() override;
    void Shutdown() override;
    ScriptingClassPtr GetScriptSubsystemClass() const override;

    // Resets to the defaults, then takes the user data and every function given.
    void RegisterMeshProvider(const MeshProvider* given);
    const MeshProvider& GetProvider() const { return m_Provider; }

    // The provider's list of meshes; false when it fails.
    bool GetMeshInfos(dynamic_array<MeshInfo>& infos);
    // The script's request for one mesh into `mesh` with the attributes it allows; the callback gets the result.
    // A request that cannot start (a null id or mesh, one already pending for the id) is reported at once. A
    // provider may generate whether or not the subsystem runs. Main thread.
    void GenerateMeshAsync(const TrackableId& meshId, Mesh* mesh, uint32_t attributes, ScriptingObjectPtr onComplete);

    typedef core::hash_map<TrackableId, MeshGenerationRequest*> PendingTable;
    const PendingTable& GetPendingRequests() const { return m_Pending; }
    // The pool's allocators (taken and returned in any order, from any thread).
    ZorvaXRMeshDataAllocator* TakeAllocator();
    void ReturnAllocator(ZorvaXRMeshDataAllocator* allocator);

    // Main thread, once the request's job is done.
    void FinishRequest(MeshGenerationRequest* request);

private:
    void EndPendingRequests();
    void Report(const TrackableId& meshId, Mesh* mesh, int32_t status, uint32_t attributes,
                ScriptingObjectPtr onComplete);

    PendingTable m_Pending{kMemHashMap};
    AtomicStack* m_Pool;
    MemLabelId m_PoolLabel = kMemVR;
    MeshProvider m_Provider;
};

class MeshSubsystemDescriptor : public XRSubsystemDescriptor
{
public:
    XRSubsystem* CreateSubsystemObject() const override;
    XRJsonObject* ReadManifestList(const char* manifestText) const override;
    ScriptingClassPtr GetScriptDescriptorClass() const override;
    void RegisterProviderInterface() const override;
    const char* GetManifestKey() const override { return "meshings"; }

    void ReadManifestEntry(JSONRead& reader) { ReadCommonKeys(reader); }
};

// Fills the mesh from a description: positions, the optional arrays present, and the indices as one sub-mesh
// of triangles. False (the mesh cleared) when the counts do not fit a mesh or the indices are refused.
bool SetMeshFromDescription(Mesh& mesh, const MeshDescription& description);
} // namespace xr

class XRMeshJsonObject : public XRJsonObjectOf<xr::MeshSubsystemDescriptor>
{
public:
    using XRJsonObjectOf::XRJsonObjectOf;
};

const XRMeshSubsystemInterface& GetXRMeshSubsystemInterface();
XRSubsystemDescriptor* NewXRMeshPrototype();
