// Fuzzes the 3D scene queries as scripts cast them: a fixed default physics scene holds a box, a sphere, a
// capsule, a trigger box on layer 9, a concave and a convex mesh collider of one bumpy ground, and a kit box
// and a kit height field without colliders; the input is read as a list of queries of
// 34 bytes each (kind, origin, direction, distance, radius, layer mask, trigger interaction, array capacity),
// whose floats may be NaN, infinite, zero or huge; a box overlap takes the origin as its centre, the direction
// as its half extents and the radius as its turn about z. Every query must keep its counts within their
// capacities and name only the scene's colliders, each overlap reporting a collider at most once.

#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/CapsuleCollider.h"
#include "Modules/Physics/MeshCollider.h"
#include "Modules/Physics/PhysXRaycast.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsQuery.h"
#include "Modules/Physics/PhysicsStatics.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Modules/Physics/Public/Tests/BumpyGround.h"
#include "Modules/Physics/SphereCollider.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tools/DataWriters/EngineBringUp.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
namespace physicsqueriesfuzz
{
bool Quiet(LogType, const char*, va_list)
{
    return false;
}

std::set<const Collider*> s_Colliders;
GameObject* s_First = nullptr;

template <class T> T& Place(const char* name, const char* className, const Vector3f& position)
{
    GameObject& go = CreateGameObject(name, "Transform", nullptr);
    go.GetTransformPtr()->SetPosition(position);
    Component* added = AddComponent(go, className, nullptr);
    if (added == nullptr)
        abort();
    T& collider = *static_cast<T*>(added);
    s_Colliders.insert(&collider);
    if (s_First == nullptr)
        s_First = &go;
    return collider;
}

void BuildScene()
{
    PhysicsManager* manager = CreateObjectFromCode<PhysicsManager>();
    SetManagerInSlot(ManagerContext::kPhysicsManager, manager);
    RecreateEmptyPhysicsScenes();
    Place<BoxCollider>("box", "BoxCollider", Vector3f(2.0f, 0.0f, 0.0f));
    Place<SphereCollider>("sphere", "SphereCollider", Vector3f(4.0f, 0.0f, 0.0f));
    Place<CapsuleCollider>("capsule", "CapsuleCollider", Vector3f(6.0f, 0.0f, 0.0f));
    BoxCollider& trigger = Place<BoxCollider>("trigger", "BoxCollider", Vector3f(8.0f, 0.0f, 0.0f));
    trigger.SetIsTrigger(true);
    trigger.GetGameObject().SetLayer(9);
    trigger.RefreshLayer();
    PhysicsScene* scene = PhysicsManager::GetPhysicsScene(manager->GetDefaultPhysicsSceneHandle());
    physx::PxPhysics* kit = GetPhysicsKit();
    if (scene == nullptr || kit == nullptr || scene->GetKitScene() == nullptr)
        abort();
    physx::PxRigidStatic* bare = kit->createRigidStatic(physx::PxTransform(physx::PxVec3(0.0f, -2.0f, 0.0f)));
    bare->createShape(physx::PxBoxGeometry(20.0f, 0.5f, 20.0f), *scene->GetMaterial());
    scene->GetKitScene()->addActor(*bare);

    // A 4 x 4 ground of quads from -2 to 2 with a raised middle, concave at (0, 3, 0) and its hull at (10, 0, 0).
    Mesh* ground = CreateObjectFromCode<Mesh>();
    if (!physicstest::FillBumpyGround(*ground))
        abort();
    for (bool convex : {false, true})
    {
        MeshCollider& collider = Place<MeshCollider>(convex ? "hull" : "ground", "MeshCollider",
                                                     convex ? Vector3f(10.0f, 0.0f, 0.0f) : Vector3f(0.0f, 3.0f, 0.0f));
        collider.SetConvex(convex);
        collider.SetMesh(ground);
        if (collider.GetShape() == nullptr)
            abort();
    }

    // A field of 9 x 9 samples, one apart, rising and falling along both axes, from (-12, 0, -4).
    std::vector<physx::PxHeightFieldSample> samples(81);
    for (int row = 0; row < 9; ++row)
        for (int column = 0; column < 9; ++column)
            samples[row * 9 + column] = physx::PxHeightFieldSample{
                physx::PxI16(100 * (row % 4) + 50 * (column % 3)), physx::PxU8(column % 2 ? 0x80 : 0), 0};
    physx::PxHeightFieldDesc fieldDesc;
    fieldDesc.nbRows = 9;
    fieldDesc.nbColumns = 9;
    fieldDesc.samples.data = samples.data();
    fieldDesc.samples.stride = sizeof(physx::PxHeightFieldSample);
    physx::PxHeightField* field = kit->createHeightField(fieldDesc);
    if (field == nullptr)
        abort();
    physx::PxRigidStatic* land = kit->createRigidStatic(physx::PxTransform(physx::PxVec3(-12.0f, 0.0f, -4.0f)));
    land->createShape(physx::PxHeightFieldGeometry(field, 0, 0.01f, 1.0f, 1.0f), *scene->GetMaterial());
    field->release();
    scene->GetKitScene()->addActor(*land);
}

float FloatAt(const uint8_t* bytes)
{
    float value;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

void CheckHit(const RaycastHit& hit)
{
    if (hit.collider != nullptr && s_Colliders.count(hit.collider) == 0)
        abort();
}

// Each collider of an overlap at most once, and only the scene's; null once for each of the two bare kit shapes.
class OverlapCheck final : public OverlapColliderCallback
{
public:
    void Invoke(Collider* collider) override
    {
        if ((collider != nullptr && s_Colliders.count(collider) == 0) || ++m_Seen[collider] > (collider ? 1 : 2))
            abort();
    }

private:
    std::map<const Collider*, int> m_Seen;
};

// One 34-byte query record: the kind byte (kind, trigger interaction, no scene, hits triggers), origin, direction,
// distance, radius and the layer byte (bit 0 every layer, else 1 << its low five bits; the top three the capacity).
std::string Record(uint8_t kind, Vector3f origin, Vector3f direction, float distance, float radius, uint8_t layers)
{
    std::string record(1, char(kind));
    for (float value : {origin.x, origin.y, origin.z, direction.x, direction.y, direction.z, distance, radius})
    {
        char bytes[4];
        std::memcpy(bytes, &value, sizeof(bytes));
        record.append(bytes, sizeof(bytes));
    }
    return record + char(layers);
}

// The queries scripts make of such a scene with the script API's defaults (an endless distance, every layer,
// the global trigger rule): a ground probe, a tap's camera ray onto the ground mesh, a ray across every body, the
// same into a small buffer, a character's sphere cast down onto the sphere, an overlap box about the capsule, the
// engine's own ray against the trigger (hitting triggers) and a ray down onto the height field.
void WriteSeeds(const std::string& folder)
{
    const float endless = std::numeric_limits<float>::infinity();
    const Vector3f down(0, -1, 0), along(1, 0, 0), into(0, 0, 1);
    const std::string queries =
        Record(0, Vector3f(2, 5, 0), down, endless, 0, 1) + Record(1, Vector3f(0, 3.2f, -10), into, 100, 0, 1) +
        Record(2, Vector3f(-1, 0, 0), along, 20, 0, 1) + Record(3, Vector3f(-1, 0, 0), along, 20, 0, (4 << 5) | 1) +
        Record(4, Vector3f(4, 3, 0), down, 5, 0.3f, 1) + Record(5, Vector3f(6, 0, 0), Vector3f(1, 1, 1), 0, 0.5f, 1) +
        Record(6 | (2 << 3) | 0x80, Vector3f(8, 0, -5), into, endless, 0, 1) +
        Record(1, Vector3f(-8, 10, 0), down, endless, 0, 1);
    fuzzcorpus::WriteSeed(folder, "script-queries", queries);
}
} // namespace physicsqueriesfuzz
} // namespace

using namespace physicsqueriesfuzz;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    BringUpObjectModel();
    SetConsoleLogCallback(&Quiet);
    CreateSceneManager();
    GetSceneManager().CreateAndActivateEmptyScene();
    BuildScene();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t kRecord = 34;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    PhysicsScene* scene = PhysicsManager::GetPhysicsScene(manager->GetDefaultPhysicsSceneHandle());
    for (size_t at = 0; at + kRecord <= size && at < 64 * kRecord; at += kRecord)
    {
        const uint8_t* q = data + at;
        const Vector3f origin(FloatAt(q + 1), FloatAt(q + 5), FloatAt(q + 9));
        const Vector3f direction(FloatAt(q + 13), FloatAt(q + 17), FloatAt(q + 21));
        const float distance = FloatAt(q + 25);
        const float radius = FloatAt(q + 29);
        const uint32_t mask = q[33] & 1 ? 0xFFFFFFFFu : (1u << (q[33] & 31));
        const QueryTriggerInteraction triggers = QueryTriggerInteraction((q[0] >> 3) % 4);
        manager->SetQueriesHitTriggers(q[0] & 0x80);
        PhysicsScene* target = q[0] & 0x40 ? nullptr : scene;
        switch (q[0] & 7)
        {
        case 0:
            PhysicsQuery::RaycastTest(target, origin, direction, distance, mask, triggers);
            break;
        case 1: {
            RaycastHit hit;
            if (PhysicsQuery::RaycastClosest(target, origin, direction, distance, mask, triggers, hit))
                CheckHit(hit);
            break;
        }
        case 2: {
            dynamic_array<RaycastHit> hits;
            PhysicsQuery::RaycastAll(target, origin, direction, distance, mask, triggers, hits);
            // Eight shapes, each met at most once.
            if (hits.size() > 8)
                abort();
            for (const RaycastHit& hit : hits)
                CheckHit(hit);
            break;
        }
        case 3: {
            const int capacity = int(q[33] >> 5);
            std::vector<RaycastHit> hits(capacity + 1);
            const int count =
                PhysicsQuery::RaycastNonAlloc(target, origin, direction, distance, mask, triggers, hits.data(), capacity);
            if (count < 0 || count > capacity)
                abort();
            for (int i = 0; i < count; ++i)
                CheckHit(hits[i]);
            break;
        }
        case 4: {
            RaycastHit hit;
            if (PhysicsQuery::SphereCastClosest(target, origin, radius, direction, distance, mask, triggers, hit))
                CheckHit(hit);
            break;
        }
        case 5: {
            OverlapCheck check;
            const Quaternionf turn(0.0f, 0.0f, std::sin(radius * 0.5f), std::cos(radius * 0.5f));
            PhysicsQuery::OverlapBoxWithCallback(target, origin, direction, turn, mask, triggers, check);
            break;
        }
        default: {
            RaycastHitObjects hit;
            IRaycast* raycast = GetIRaycast();
            if (raycast != nullptr && raycast->Raycast(*s_First, Ray(origin, direction), distance, mask,
                                                       int32_t(triggers), hit) &&
                s_Colliders.count(static_cast<const Collider*>(hit.collider)) == 0)
                abort();
            break;
        }
        }
    }
    return 0;
}
