// Fuzzes cooked collision meshes as a loaded mesh hands them to the physics module: byte 0 picks convex (bit 0)
// and whether the bytes also go straight to the module's reader (bit 1); the rest are the cooked bytes. They
// become the baked collision data of a mesh's physics data, as the mesh reader passes them on; a mesh collider
// is built on that mesh (sharing the baked kit mesh) with a box body dropped above it, the scene takes one fixed
// step, a ray is cast down onto it, and the objects and the kit mesh go again. Refused bytes must give no mesh.
// With an empty corpus folder the target seeds it with cooked triangle and convex meshes.

#include "Modules/Physics/Collider.h"
#include "Modules/Physics/MeshCollider.h"
#include "Modules/Physics/MeshCooking.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsQuery.h"
#include "Modules/Physics/PhysicsStatics.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "PhysX/PxPhysics.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tools/DataWriters/EngineBringUp.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{
namespace cookedmeshfuzz
{
PhysicsManager* s_Manager = nullptr;
Mesh* s_Mesh = nullptr;

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

// A ground of 3 x 3 quads with a pyramid in its middle: cooked as triangles and as a hull.
void WriteSeeds(const std::string& folder)
{
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    std::vector<Vector3f> points;
    for (int z = 0; z < 4; ++z)
        for (int x = 0; x < 4; ++x)
            points.push_back(Vector3f(float(x) - 1.5f, (x == 1 || x == 2) && (z == 1 || z == 2) ? 0.5f : 0.0f,
                                      float(z) - 1.5f));
    std::vector<uint32_t> indices;
    for (uint32_t z = 0; z < 3; ++z)
        for (uint32_t x = 0; x < 3; ++x)
        {
            const uint32_t a = z * 4 + x, b = a + 1, c = a + 4, d = c + 1;
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    mesh->SetVertices(points.data(), uint32_t(points.size()));
    mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
    IPhysics& physics = *GetIPhysics();
    int number = 0;
    for (bool convex : {false, true})
    {
        size_t length = 0;
        void* bytes = physics.CookMeshToBytes(*mesh, convex, kDefaultCookingOptions, Matrix4x4f::identity, 0, length);
        if (bytes == nullptr)
            std::abort();
        for (char options : {char(convex ? 1 : 0), char(convex ? 3 : 2)})
        {
            std::ofstream out(folder + "/seed-" + std::to_string(number++), std::ios::binary);
            out.put(options);
            out.write(static_cast<const char*>(bytes), std::streamsize(length));
        }
        physics.FreeCookedBytes(bytes);
    }
    DestroyObjectHighLevel(mesh);
}

void Play(bool convex)
{
    PhysicsScene& scene = *PhysicsManager::GetPhysicsScene(GetPhysicsStatics().defaultHandle);
    GameObject& floor = CreateGameObject("floor", "Transform", nullptr);
    MeshCollider* collider = static_cast<MeshCollider*>(AddComponent(floor, "MeshCollider", nullptr));
    if (collider == nullptr)
        std::abort();
    collider->SetConvex(convex);
    collider->SetMesh(s_Mesh);
    // The collider shares the mesh's baked kit mesh.
    if (collider->GetShape() != nullptr && !collider->UsesSharedMesh())
        std::abort();
    GameObject& box = CreateGameObject("box", "Transform", nullptr);
    box.GetTransformPtr()->SetPosition(Vector3f(0, 2, 0));
    AddComponent(box, "Rigidbody", nullptr);
    AddComponent(box, "BoxCollider", nullptr);
    s_Manager->Simulate(scene.GetHandle(), 0.02f);
    RaycastHit hit;
    if (PhysicsQuery::RaycastClosest(&scene, Vector3f(0.1f, 10, 0.2f), Vector3f(0, -1, 0), 100.0f, 0xFFFFFFFFu,
                                     QueryTriggerInteraction::UseGlobal, hit) &&
        hit.collider != collider && hit.collider != box.QueryComponent<Collider>())
        std::abort();
    DestroyObjectHighLevel(&box);
    DestroyObjectHighLevel(&floor);
}
} // namespace cookedmeshfuzz
} // namespace

using namespace cookedmeshfuzz;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    BringUpObjectModel();
    SetConsoleLogCallback(&Quiet);
    s_Manager = CreateObjectFromCode<PhysicsManager>();
    SetManagerInSlot(ManagerContext::kPhysicsManager, s_Manager);
    RecreateEmptyPhysicsScenes();
    if (GetIPhysics() == nullptr || GetPhysicsKit() == nullptr)
        std::abort();
    CreateSceneManager();
    GetSceneManager().CreateAndActivateEmptyScene();
    // The mesh the baked bytes come with: one triangle, so that its colliders have something to build on.
    s_Mesh = CreateObjectFromCode<Mesh>();
    const Vector3f corners[3] = {Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 0)};
    const uint32_t triangle[3] = {0, 1, 2};
    s_Mesh->SetVertices(corners, 3);
    s_Mesh->SetIndices(triangle, 3, 0, kPrimitiveTriangles);
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool convex = data[0] & 1;
    const uint8_t* bytes = data + 1;
    const size_t length = size - 1;
    MeshPhysicsData& stored = s_Mesh->GetPhysicsData();
    stored.CreateFromBakedBytes(convex, bytes, length);
    physx::PxBase* cooked = convex ? static_cast<physx::PxBase*>(stored.GetConvexMesh())
                                   : static_cast<physx::PxBase*>(stored.GetTriangleMesh());
    if (cooked != nullptr)
        Play(convex);
    stored.Release();
    if (data[0] & 2)
    {
        IPhysics& physics = *GetIPhysics();
        if (physx::PxBase* direct = physics.CreateMeshFromBytes(convex, bytes, length))
        {
            // The same bytes make the same kind of mesh both ways.
            if ((cooked == nullptr) ||
                direct->getConcreteType() != (convex ? physx::PxConcreteType::eCONVEX_MESH
                                                     : physx::PxConcreteType::eTRIANGLE_MESH))
                std::abort();
            physics.ReleaseKitObject(direct);
        }
        else if (cooked != nullptr)
            std::abort();
    }
    // Every mesh is gone again.
    if (GetPhysicsKit()->getNbTriangleMeshes() != 0 || GetPhysicsKit()->getNbConvexMeshes() != 0)
        std::abort();
    return 0;
}
