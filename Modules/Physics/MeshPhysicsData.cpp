/*
 * Keeps at most one triangle and one convex kit mesh for an engine mesh. Both cooking paths go
 * through one template helper, and each pointer is filled only while it is null, so an existing
 * mesh is handed out until Release clears it.
 */
#include "Modules/Physics/MeshPhysicsData.h"

#include "Modules/Physics/MeshCooking.h"
#include "PhysX/PxPhysics.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
constexpr uint32_t kTriangleUsage = 0x10;
constexpr uint32_t kConvexUsage = 0x8;

// The cast is unchecked, so KitMesh has to match `convex`: PxConvexMesh with true, PxTriangleMesh
// with false. Without a physics module the result is null.
template <class KitMesh> KitMesh* Cooked(Mesh& mesh, bool convex)
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return nullptr;
    physx::PxBase* cooked = physics->CookMesh(mesh, convex, kDefaultCookingOptions, Matrix4x4f::identity, 0);
    return static_cast<KitMesh*>(cooked);
}
} // namespace

void MeshPhysicsData::Create(Mesh& mesh)
{
    // Usage 0x18 has both bits set and cooks both meshes; 0x10 cooks only the triangle mesh.
    const uint32_t usage = mesh.GetMeshUsageFlags();
    if ((usage & kTriangleUsage) != 0 && m_TriangleMesh == nullptr)
        m_TriangleMesh = Cooked<physx::PxTriangleMesh>(mesh, false);
    if ((usage & kConvexUsage) != 0 && m_ConvexMesh == nullptr)
        m_ConvexMesh = Cooked<physx::PxConvexMesh>(mesh, true);
}

physx::PxConvexMesh* MeshPhysicsData::GetConvexMesh(Mesh& mesh)
{
    // A null result is not remembered, so the next request tries again. The dirty flag is not
    // looked at here.
    if (m_ConvexMesh == nullptr)
        m_ConvexMesh = Cooked<physx::PxConvexMesh>(mesh, true);
    return m_ConvexMesh;
}

physx::PxTriangleMesh* MeshPhysicsData::GetTriangleMesh(Mesh& mesh)
{
    if (m_TriangleMesh == nullptr)
        m_TriangleMesh = Cooked<physx::PxTriangleMesh>(mesh, false);
    return m_TriangleMesh;
}

void MeshPhysicsData::CreateFromBakedBytes(bool convex, const uint8_t* bytes, size_t size)
{
    IPhysics* physics = GetIPhysics();
    // A mesh of the same kind that already exists wins, and the bytes are ignored.
    if (physics == nullptr || (convex ? m_ConvexMesh != nullptr : m_TriangleMesh != nullptr))
        return;
    physx::PxBase* made = physics->CreateMeshFromBytes(convex, bytes, size);
    if (convex)
        m_ConvexMesh = static_cast<physx::PxConvexMesh*>(made);
    else
        m_TriangleMesh = static_cast<physx::PxTriangleMesh*>(made);
}

void MeshPhysicsData::Release()
{
    // The physics module releases its meshes; while it stops, its interface is gone and the kit, which outlives
    // every cooked mesh, releases them itself.
    IPhysics* physics = GetIPhysics();
    if (m_TriangleMesh != nullptr)
    {
        if (physics != nullptr)
            physics->ReleaseTriangleMesh(m_TriangleMesh);
        else
            m_TriangleMesh->release();
        // Cleared so that a second Release, such as the destructor's, finds nothing to free.
        m_TriangleMesh = nullptr;
    }
    if (m_ConvexMesh != nullptr)
    {
        if (physics != nullptr)
            physics->ReleaseConvexMesh(m_ConvexMesh);
        else
            m_ConvexMesh->release();
        m_ConvexMesh = nullptr;
    }
    m_Dirty = false;
}
