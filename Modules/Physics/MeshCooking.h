#pragma once
// Mesh cooking for the 3D physics: the collision data of an engine mesh (positions and triangle indices, with
// bit-identical positions welded when asked), cooked into the kit's convex or triangle meshes, or into their
// bytes and back. The cooking parameters are shared by every caller: each cook sets, uses and restores them
// under one lock, so the main thread and mesh-upload jobs never interleave.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class Matrix4x4f;
class Mesh;

namespace physx
{
class PxBase;
class PxFoundation;
struct PxTolerancesScale;
} // namespace physx

// The cooking options of mesh colliders: simulation-speed hint (2), mesh cleaning (4), welding (8).
constexpr int32_t kDefaultCookingOptions = 14;

// The mesh's positions and the triangles of all its sub-meshes; without keepDuplicates, positions that are
// bit for bit the same become one vertex. False, with an error for a mesh whose data is not kept, when there
// is nothing to read. The remap, when asked for, gets each mesh vertex's index among the kept positions.
bool ExtractCollisionMeshData(const Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint32_t>& indices,
                              bool keepDuplicates, dynamic_array<uint32_t>* vertexRemap = nullptr);

// The kit's cooking objects, made with the kit and released before it.
void CreateMeshCooking(physx::PxFoundation& foundation, const physx::PxTolerancesScale& scale);
void ReleaseMeshCooking();

// A kit convex or triangle mesh; a transform type other than 0 moves the vertices by the matrix first, and bit
// 4 of it (an odd number of negative scales) also turns the winding. Null when nothing can be cooked.
physx::PxBase* CookKitMesh(const Mesh& mesh, bool convex, int32_t cookingOptions, const Matrix4x4f& transform,
                           int32_t transformType);
// The cooked bytes of the mesh, without welding or transform, allocated under the physics label (free with
// FreeCookedMeshBytes); null and length 0 when cooking fails, after the convex failure's error.
void* CookKitMeshToBytes(const Mesh& mesh, bool convex, size_t& length);
void FreeCookedMeshBytes(void* bytes);
// A kit mesh read from cooked bytes; null for bytes the kit refuses.
physx::PxBase* CreateKitMeshFromBytes(bool convex, const void* bytes, size_t length);
