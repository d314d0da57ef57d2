// Fuzzes the 2D queries the way scripts reach them: a fixed scene holds one collider of every kind (a ground
// box, a circle on a falling body, a capsule on a kinematic body, a concave polygon, an edge chain with a
// radius, a trigger box and a box on another layer at another depth), stepped once. The input is read as a
// list of queries: 2D rays into arrays and lists, 3D rays, point overlaps, circle casts, box casts and the
// manager's camera-ray pick, each with its origin, direction, distance, size, radius, angle and capacity taken
// from the bytes as raw floats (NaN, infinities, zero vectors and huge values come as they are) and a contact
// filter of the bytes' flags and bounds; a byte between them switches the settings' start-inside and
// trigger rules. Every count must lie within its capacity and every hit written must name a collider.

#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/CapsuleCollider2D.h"
#include "Modules/Physics2D/Public/CircleCollider2D.h"
#include "Modules/Physics2D/Public/EdgeCollider2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PhysicsQuery2D.h"
#include "Modules/Physics2D/Public/PolygonCollider2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tools/DataWriters/EngineBringUp.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
namespace physics2dqueriesfuzz
{
bool Quiet(LogType, const char*, va_list)
{
    return false;
}

Physics2DSettings* s_Settings = nullptr;

template <class T> T& Add(const char* name, Vector3f position, int bodyType = -1)
{
    GameObject& go = CreateGameObject(name, "Transform", static_cast<const char*>(nullptr));
    go.QueryComponent<Transform>()->SetPosition(position);
    if (bodyType >= 0)
    {
        Rigidbody2D& body = *static_cast<Rigidbody2D*>(
            AddComponent(go, TypeOf<Rigidbody2D>(), nullptr, static_cast<core::string*>(nullptr)));
        body.SetBodyType(bodyType);
    }
    return *static_cast<T*>(AddComponent(go, TypeOf<T>(), nullptr, static_cast<core::string*>(nullptr)));
}

void BuildScene()
{
    Add<BoxCollider2D>("ground", Vector3f(0, -2, 0)).SetSize(Vector2f(20, 1));
    Add<CircleCollider2D>("ball", Vector3f(2, 1, 0), kRigidbodyDynamic).SetRadius(0.5f);
    Add<CapsuleCollider2D>("capsule", Vector3f(-3, 0, 2), kRigidbodyKinematic).SetSize(Vector2f(0.5f, 2));
    PolygonCollider2D& ell = Add<PolygonCollider2D>("ell", Vector3f(4, -1, 1));
    Polygon2DPath path(kMemTempAlloc);
    for (const Vector2f& p : {Vector2f(0, 0), Vector2f(2, 0), Vector2f(2, 1), Vector2f(1, 1), Vector2f(1, 2),
                              Vector2f(0, 2)})
        path.push_back(p);
    ell.SetPath(0, path);
    EdgeCollider2D& edge = Add<EdgeCollider2D>("edge", Vector3f(-6, 1, -1));
    const Vector2f points[] = {Vector2f(0, 0), Vector2f(1, 1), Vector2f(2, 0), Vector2f(3, 1)};
    edge.SetPoints(points, 4);
    edge.SetEdgeRadius(0.1f);
    Add<BoxCollider2D>("trigger", Vector3f(0, 2, 0)).SetIsTrigger(true);
    BoxCollider2D& layered = Add<BoxCollider2D>("layered", Vector3f(-1, 3, 5));
    layered.GetGameObject().SetLayer(8);
    PhysicsManager2D& manager = *GetPhysicsManager2DPtr();
    manager.Simulate(*manager.GetPhysicsScene(manager.GetDefaultPhysicsScene()), 0.02f);
}

class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    bool More() const { return m_At < m_Size; }
    uint8_t Byte()
    {
        return m_At < m_Size ? m_Data[m_At++] : 0;
    }
    float Float()
    {
        uint8_t bytes[4] = {Byte(), Byte(), Byte(), Byte()};
        float value;
        std::memcpy(&value, bytes, sizeof(value));
        return value;
    }
    int32_t Int()
    {
        const float bits = Float();
        int32_t value;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }
    Vector2f Vector2() { return Vector2f{Float(), Float()}; }
    Vector3f Vector3() { return Vector3f{Float(), Float(), Float()}; }
    ContactFilter Filter()
    {
        const uint8_t flags = Byte();
        ContactFilter filter{};
        filter.useTriggers = (flags & 1) != 0;
        filter.useLayerMask = (flags & 2) != 0;
        filter.useDepth = (flags & 4) != 0;
        filter.useOutsideDepth = (flags & 8) != 0;
        filter.useNormalAngle = (flags & 16) != 0;
        filter.useOutsideNormalAngle = (flags & 32) != 0;
        filter.layerMask = Int();
        filter.minDepth = Float();
        filter.maxDepth = Float();
        filter.minNormalAngle = Float();
        filter.maxNormalAngle = Float();
        return filter;
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At = 0;
};

constexpr int32_t kMaxCapacity = 8;

void CheckHits(const RaycastHit2D* hits, int32_t count, int32_t capacity)
{
    if (count < 0 || count > capacity)
        std::abort();
    for (int32_t i = 0; i < count; ++i)
        if (hits[i].collider == 0)
            std::abort();
}

void RunQuery(Reader& in)
{
    const PhysicsSceneHandle2D scene = GetPhysicsManager2DPtr()->GetDefaultPhysicsScene();
    const uint8_t op = in.Byte();
    // The capacity's byte may ask for more room than the array has; the query gets the array's room.
    const int32_t capacity = in.Byte() % (kMaxCapacity + 1);
    RaycastHit2D hits[kMaxCapacity];
    std::memset(hits, 0, sizeof(hits));
    dynamic_array<RaycastHit2D> all(kMemTempAlloc);
    switch (op % 9)
    {
        case 0:
        {
            const Vector2f origin = in.Vector2(), direction = in.Vector2();
            const float distance = in.Float();
            CheckHits(hits, Query2D::RaycastArray(scene, origin, direction, distance, in.Filter(), hits, capacity),
                      capacity);
            break;
        }
        case 1:
        {
            const Vector2f origin = in.Vector2(), direction = in.Vector2();
            const float distance = in.Float();
            const int32_t count = Query2D::RaycastAll(scene, origin, direction, distance, in.Filter(), all);
            CheckHits(all.data(), count, static_cast<int32_t>(all.size()));
            break;
        }
        case 2:
        {
            const Vector3f origin = in.Vector3(), direction = in.Vector3();
            const float distance = in.Float();
            const int32_t mask = in.Int();
            CheckHits(hits,
                      Query2D::GetRayIntersectionArray(scene, origin, direction, distance, mask, hits, capacity),
                      capacity);
            break;
        }
        case 3:
        {
            const Vector3f origin = in.Vector3(), direction = in.Vector3();
            const float distance = in.Float();
            const int32_t mask = in.Int();
            const int32_t count = Query2D::GetRayIntersectionAll(scene, origin, direction, distance, mask, all);
            CheckHits(all.data(), count, static_cast<int32_t>(all.size()));
            break;
        }
        case 4:
        {
            const Vector2f point = in.Vector2();
            dynamic_array<Collider2D*> found(kMemTempAlloc);
            const int32_t count = Query2D::OverlapPoint(scene, point, in.Filter(), found);
            if (count != static_cast<int32_t>(found.size()))
                std::abort();
            break;
        }
        case 5:
        {
            const Vector2f origin = in.Vector2(), direction = in.Vector2();
            const float radius = in.Float(), distance = in.Float();
            PhysicsScene2D* world = GetPhysicsManager2DPtr()->GetPhysicsScene(scene);
            CheckHits(hits,
                      Query2D::CircleCastNonAlloc(world, origin, direction, in.Filter(), hits, capacity, radius,
                                                  distance),
                      capacity);
            break;
        }
        case 6:
        {
            const Vector2f origin = in.Vector2(), size = in.Vector2(), direction = in.Vector2();
            const float angle = in.Float(), distance = in.Float();
            CheckHits(hits,
                      Query2D::BoxCastArray(scene, origin, size, angle, direction, distance, in.Filter(), hits,
                                            capacity),
                      capacity);
            break;
        }
        case 7:
        {
            const Ray ray{in.Vector3(), in.Vector3()};
            const float distance = in.Float();
            RaycastHit2D hit{};
            if (GetPhysicsManager2DPtr()->GetRayIntersection(scene, ray, static_cast<uint32_t>(in.Int()), hit,
                                                              distance) &&
                hit.collider == 0)
                std::abort();
            break;
        }
        default:
        {
            const uint8_t rules = in.Byte();
            s_Settings->SetQueriesStartInColliders((rules & 1) != 0);
            s_Settings->SetQueriesHitTriggers((rules & 2) != 0);
            break;
        }
    }
}
} // namespace physics2dqueriesfuzz
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace physics2dqueriesfuzz;
    BringUpObjectModel();
    SetConsoleLogCallback(&Quiet);
    SetIsWorldPlaying(true);
    s_Settings = CreateObjectFromCode<Physics2DSettings>(kDefaultAwakeFromLoad);
    s_Settings->Reset();
    SetManagerInSlot(ManagerContext::kPhysics2DSettings, s_Settings);
    BuildScene();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace physics2dqueriesfuzz;
    s_Settings->SetQueriesStartInColliders(true);
    s_Settings->SetQueriesHitTriggers(true);
    Reader in(data, size);
    for (int queries = 0; in.More() && queries < 64; ++queries)
        RunQuery(in);
    return 0;
}
