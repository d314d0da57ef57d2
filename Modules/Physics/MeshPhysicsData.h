#pragma once
// The collision meshes the physics module cooks for one engine mesh: a convex and a triangle kit mesh, each
// made when the mesh's usage flags ask for it (0x10 triangle, 0x8 convex), on first request, or from baked
// bytes, and kept until the mesh changes or goes. Cooking and releasing go through the physics module
// (IPhysics); without one nothing is cooked and baked bytes are dropped.

#include <cstddef>
#include <cstdint>

class Mesh;

namespace physx
{
class PxConvexMesh;
class PxTriangleMesh;
} // namespace physx

class MeshPhysicsData
{
public:
    MeshPhysicsData() = default;
    ~MeshPhysicsData() { Release(); }
    MeshPhysicsData(const MeshPhysicsData&) = delete;
    MeshPhysicsData& operator=(const MeshPhysicsData&) = delete;

    // Cooks the meshes the mesh's usage flags ask for that do not exist yet: the triangle mesh, then the convex.
    void Create(Mesh& mesh);
    // Pre-cooked bytes of a stored mesh (convex or triangle) handed to the physics module.
    void CreateFromBakedBytes(bool convex, const uint8_t* bytes, size_t size);
    // The triangle mesh, then the convex mesh, released.
    void Release();
    // The mesh changed while a cooked mesh exists.
    void MarkDirty()
    {
        if (m_ConvexMesh != nullptr || m_TriangleMesh != nullptr)
            m_Dirty = true;
    }
    void ClearDirty() { m_Dirty = false; }

    physx::PxConvexMesh* GetConvexMesh() const { return m_ConvexMesh; }
    physx::PxTriangleMesh* GetTriangleMesh() const { return m_TriangleMesh; }
    // The cooked mesh, cooked first (default options, no transform) when there is none.
    physx::PxConvexMesh* GetConvexMesh(Mesh& mesh);
    physx::PxTriangleMesh* GetTriangleMesh(Mesh& mesh);
    bool IsDirty() const { return m_Dirty; }

private:
    physx::PxConvexMesh* m_ConvexMesh = nullptr;
    physx::PxTriangleMesh* m_TriangleMesh = nullptr;
    bool m_Dirty = false;
};
