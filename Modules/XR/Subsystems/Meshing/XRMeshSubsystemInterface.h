#pragma once
// The meshing kind's provider interface: a plug-in that rebuilds its surroundings as meshes lists them
// (AllocateMeshInfos) and hands a requested mesh's arrays to the engine through an allocator, either in arrays
// the engine reserves (AllocateMesh) or in arrays of its own (SetMesh). Plug-ins are built against these
// layouts.

#include "Modules/XR/Subsystems/XRTrackableTypes.h"
#include "Modules/XR/XRProviderTypes.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

constexpr uint64_t kXRMeshInterfaceIDHigh = 0xAEF802F8A7A948E8ull;
constexpr uint64_t kXRMeshInterfaceIDLow = 0x8942B37C1A580F5Eull;

// Optional vertex arrays; positions are always there.
enum XRMeshVertexAttributes : uint32_t
{
    kXRMeshAttributeNormals = 1 << 0,
    kXRMeshAttributeTangents = 1 << 1,
    kXRMeshAttributeUVs = 1 << 2,
    kXRMeshAttributeColors = 1 << 3,
};

enum XRMeshIndexFormat : int32_t
{
    kXRMeshIndexFormat16 = 0,
    kXRMeshIndexFormat32 = 1,
};

// A mesh's arrays as they cross the boundary; owns none of them.
struct MeshDescription
{
    Vector3f* positions;
    // 12 bytes per vertex.
    Vector3f* normals;
    // Four floats per vertex.
    float* tangents;
    // Two floats per vertex.
    float* uvs;
    // One 32-bit colour per vertex.
    uint32_t* colors;
    void* indices;
    uint64_t vertexCount;
    uint64_t indexCount;
    // XRMeshIndexFormat; any other value means no index array.
    int32_t indexFormat;
    int32_t meshTag;
};
static_assert(sizeof(MeshDescription) == 72, "MeshDescription is 72 bytes");

// How a listed mesh changed since the last list.
enum XRMeshChangeState : int32_t
{
    kXRMeshAdded = 0,
    kXRMeshUpdated = 1,
    kXRMeshRemoved = 2,
    kXRMeshUnchanged = 3,
};

// One entry of the provider's list of meshes.
struct MeshInfo
{
    TrackableId meshId;
    int32_t changeState;
    int32_t priorityHint;
};
static_assert(sizeof(MeshInfo) == 24, "MeshInfo is 24 bytes");

// The end of a generation request, as scripts see it.
enum MeshGenerationStatus : int32_t
{
    kMeshGenerationSuccess = 0,
    kMeshGenerationInvalidMeshId = 1,
    kMeshGenerationAlreadyInProgress = 2,
    kMeshGenerationCanceled = 3,
    kMeshGenerationUnknownError = 4,
};

class ZorvaXRMeshDataAllocator;
// A dynamic_array<MeshInfo> of the engine's, which the provider sizes through AllocateMeshInfos.
typedef void* XRMeshInfosHandle;

// Every function is optional: one left null does nothing and answers 1.
struct MeshProvider
{
    void* userData;
    // Lists the provider's meshes into the engine's array (AllocateMeshInfos); 0 on success.
    int32_t (*GetMeshInfos)(XRSubsystemHandle handle, void* userData, XRMeshInfosHandle infos);
    // Fills the allocator with the mesh of that id; runs on a background job. 0 on success.
    int32_t (*GenerateMesh)(XRSubsystemHandle handle, void* userData, const TrackableId* meshId,
                            ZorvaXRMeshDataAllocator* allocator);
    // The engine has read the mesh the allocator handed over (the allocator's user value passed back): arrays
    // of the provider's own may go.
    int32_t (*ReleaseMesh)(XRSubsystemHandle handle, void* userData, const TrackableId* meshId, uint64_t userValue);
};

struct XRMeshSubsystemInterface
{
    // Resizes the array to count (capacity exactly count when it grows), zeroes every record, answers the first.
    MeshInfo* (*AllocateMeshInfos)(XRMeshInfosHandle infos, uint64_t count);
    // Reserves the arrays in the allocator's buffer and answers the description for the provider to fill;
    // null when the sizes overflow.
    MeshDescription* (*AllocateMesh)(ZorvaXRMeshDataAllocator* allocator, uint64_t vertexCount, uint64_t indexCount,
                                     int32_t indexFormat, uint32_t attributes, int32_t meshTag);
    // Adopts arrays the provider owns (until its ReleaseMesh).
    void (*SetMesh)(ZorvaXRMeshDataAllocator* allocator, const MeshDescription* description);
    void (*SetMeshUserValue)(ZorvaXRMeshDataAllocator* allocator, uint64_t value);
    void (*RegisterMeshProvider)(XRSubsystemHandle handle, const MeshProvider* provider);
    XRRegisterLifecycleProviderFunction RegisterLifecycleProvider;
};
static_assert(sizeof(XRMeshSubsystemInterface) == 48, "XRMeshSubsystemInterface has six entries");
