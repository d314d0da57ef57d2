#pragma once
// The collision meshes the physics module cooks for one engine mesh: a convex and a triangle mesh, each made
// on demand and kept until the mesh changes or goes. Cooking and releasing go through the physics module
// (IPhysics); this program has no physics module yet, so nothing is ever cooked and baked collision bytes
// are dropped, as they are for any absent module.

#include <cstddef>
#include <cstdint>

class Mesh;

class MeshPhysicsData
{
public:
    MeshPhysicsData() = default;
    ~MeshPhysicsData() { Release(); }
    MeshPhysicsData(const MeshPhysicsData&) = delete;
    MeshPhysicsData& operator=(const MeshPhysicsData&) = delete;

    // Cooks the meshes the mesh's usage flags ask for (0x10 triangle, 0x8 convex) that do not exist yet.
    void Create(Mesh& mesh);
    // Pre-cooked bytes of a stored mesh (convex or triangle) handed to the physics module.
    void CreateFromBakedBytes(bool convex, const uint8_t* bytes, size_t size);
    // Both cooked meshes released.
    void Release();
    // The mesh changed while a cooked mesh exists.
    void MarkDirty()
    {
        if (m_ConvexMesh != nullptr || m_TriangleMesh != nullptr)
            m_Dirty = true;
    }

    void* GetConvexMesh() const { return m_ConvexMesh; }
    void* GetTriangleMesh() const { return m_TriangleMesh; }
    bool IsDirty() const { return m_Dirty; }

private:
    // The physics module's own objects.
    void* m_ConvexMesh = nullptr;
    void* m_TriangleMesh = nullptr;
    bool m_Dirty = false;
};
