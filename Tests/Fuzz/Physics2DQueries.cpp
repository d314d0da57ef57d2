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
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tools/DataWriters/EngineBringUp.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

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

// Queries in the reader's form.
class Writer
{
public:
    Writer& Byte(uint8_t value)
    {
        m_Bytes += char(value);
        return *this;
    }
    Writer& Float(float value)
    {
        char bytes[4];
        std::memcpy(bytes, &value, sizeof(bytes));
        m_Bytes.append(bytes, sizeof(bytes));
        return *this;
    }
    Writer& Int(int32_t value)
    {
        float bits;
        std::memcpy(&bits, &value, sizeof(bits));
        return Float(bits);
    }
    Writer& Vector2(float x, float y) { return Float(x).Float(y); }
    Writer& Vector3(float x, float y, float z) { return Float(x).Float(y).Float(z); }
    // The filter of the script calls that take a layer mask: that mask, any depth, any normal angle.
    Writer& LayerFilter(int32_t mask)
    {
        const float infinity = std::numeric_limits<float>::infinity();
        return Byte(2).Int(mask).Float(-infinity).Float(infinity).Float(0).Float(359.9999f);
    }
    const std::string& Bytes() const { return m_Bytes; }

private:
    std::string m_Bytes;
};

// The queries the game's scripts and the script API make of a scene like this one, with the script API's
// defaults (every layer but "Ignore Raycast", an endless distance): a ragdoll's ground probe and a foot's box cast
// downwards, a ray across the scene, the main camera's taps (a ray along z through the tapped point, picked by
// the manager too), a point under a tap, a circle dropped on the capsule; then the rules switched off and the
// probe again.
void WriteSeeds(const std::string& folder)
{
    constexpr int32_t kDefaultLayers = ~(1 << 2);
    const float endless = std::numeric_limits<float>::infinity();
    Writer queries;
    queries.Byte(0).Byte(4).Vector2(0, 5).Vector2(0, -1).Float(endless).LayerFilter(kDefaultLayers);
    queries.Byte(1).Byte(0).Vector2(-8, 0.5f).Vector2(1, 0).Float(20).LayerFilter(-1);
    queries.Byte(2).Byte(8).Vector3(2, 1, -10).Vector3(0, 0, 1).Float(endless).Int(kDefaultLayers);
    queries.Byte(3).Byte(0).Vector3(4.5f, -0.5f, -10).Vector3(0, 0, 1).Float(endless).Int(-1);
    queries.Byte(4).Byte(0).Vector2(2, 1).LayerFilter(kDefaultLayers);
    queries.Byte(5).Byte(2).Vector2(-3, 5).Vector2(0, -1).Float(0.5f).Float(10).LayerFilter(kDefaultLayers);
    queries.Byte(6).Byte(3).Vector2(0, 0).Vector2(0.5f, 0.1f).Vector2(0, -1).Float(0).Float(endless).LayerFilter(-1);
    queries.Byte(7).Byte(0).Vector3(-1, 3, -10).Vector3(0, 0, 1).Float(endless).Int(1 << 8);
    queries.Byte(8).Byte(0).Byte(0);
    queries.Byte(0).Byte(4).Vector2(0, 5).Vector2(0, -1).Float(endless).LayerFilter(kDefaultLayers);
    fuzzcorpus::WriteSeed(folder, "script-queries", queries.Bytes());
}
} // namespace physics2dqueriesfuzz
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    using namespace physics2dqueriesfuzz;
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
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
