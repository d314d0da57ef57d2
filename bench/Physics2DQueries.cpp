// 2D ray queries. 10,000 rays through 2,000 box colliders of a scene with Query2D::RaycastNonAlloc (room for
// every hit, start-inside off), against the library's own world holding the same boxes, cast with a callback
// that collects every hit and sorts them by fraction as the engine does; and 10,000 camera rays through the 81
// element views of a 9 x 9 board with the 3D-ray query, against the same rays tested against the same boxes in
// a plain loop; and the script's Physics2D.Raycast, which builds its layer-and-depth filter (reading the project's
// trigger setting) on every call, against the engine's nearest-hit query called with a filter prepared once, for
// the same 10,000 field rays. Each row prints its ray and hit counts, which match between the two sides of a pair.

#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/PhysicsQuery2D.h"
#include "Modules/Physics2D/Tests/ProjectSettings2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Physics2D/Physics2D.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/EngineTestHarness.h"
#include "bench/BenchmarkMain.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace
{
// Columns run along x and rows along y, so the box centres span 0 to 98 by 0 to 78. With a spacing
// of 2 and boxes of size 1, a gap of one unit separates neighbours both ways.
constexpr int kColumns = 50;
constexpr int kRows = 40; // 2,000 boxes
constexpr float kSpacing = 2.0f;
// Only the library's world uses this size. FieldScene leaves its colliders at their default size,
// so this value has to equal that default or the hit counts of the pair part.
constexpr float kBoxSize = 1.0f;
constexpr int kRays = 10000;
// A field ray starts at x = -2 and is shorter than 60, so it ends before x = 58 and reaches at
// most the 30 columns whose left faces lie before that. Its slant is too small to meet two boxes
// of one column, so 64 places are never filled. Longer or steeper rays need this checked again.
constexpr int kRoom = 64;

constexpr int kBoardSide = 9;
constexpr float kViewSize = 0.9f;

// A linear congruential generator that wraps modulo 2^32 and advances the caller's seed. The low
// bits of such a generator repeat soonest, so they are shifted out and 24 bits remain. From seed
// 12345 the state becomes 87628868 and the result is 342300.
uint32_t Next(uint32_t& seed)
{
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
}

// Maps the 24 bits to [0, 1). A float holds every 24-bit integer exactly, so nothing rounds up to
// 1; 342300 gives about 0.0204.
float Unit(uint32_t& seed)
{
    return float(Next(seed)) / float(1u << 24);
}

Vector2f BoxCentre(int column, int row)
{
    return Vector2f(kSpacing * float(column), kSpacing * float(row));
}

// The direction is not of unit length; the distance is measured in world units along it, so
// whoever needs an end point has to normalise first.
struct Ray2D
{
    Vector2f origin, direction;
    float distance;
};

// Rays from the field's left edge, between the rows, rightward and a little slanted, over part of the field.
std::vector<Ray2D> FieldRays()
{
    std::vector<Ray2D> rays;
    // The fixed seed gives every row that calls this the same rays, without which the hit counts
    // could not be compared.
    uint32_t seed = 12345;
    for (int i = 0; i < kRays; ++i)
    {
        // Heights cover [0, 78), from the first row's centre to the last's. The first draw,
        // 0.0204, gives y of about 1.59.
        const float y = Unit(seed) * kSpacing * float(kRows - 1);
        const float slant = (Unit(seed) - 0.5f) * 0.4f;
        // The slant lies in [-0.2, 0.2) and the length in [20, 60). The start at x = -2 is left of
        // the first column's faces at -0.5, so no ray begins inside a box.
        rays.push_back({Vector2f(-kSpacing, y), Vector2f(1.0f, slant), 20.0f + Unit(seed) * 40.0f});
    }
    return rays;
}

// The engine's copy of the field. The destructor body destroys the game objects before the members
// go, so the settings scope outlives the boxes.
struct FieldScene
{
    FieldScene()
    {
        enginetest::StartEngine();
        settings = std::make_unique<physics2d_test::ProjectSettingsScope>();
        settings->Get()->SetQueriesStartInColliders(false);
        // Boxes are made row by row, the same order in which LibraryWorldRayCast adds its
        // fixtures.
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column)
            {
                GameObject& go = CreateGameObject("Box", "Transform", nullptr);
                const Vector2f centre = BoxCentre(column, row);
                go.GetTransformPtr()->SetPosition(Vector3f(centre.x, centre.y, 0.0f));
                AddComponent(go, TypeOf<BoxCollider2D>(), nullptr, nullptr);
                objects.push_back(&go);
            }
    }
    ~FieldScene()
    {
        for (GameObject* go : objects)
            DestroyObjectHighLevel(go);
    }
    std::unique_ptr<physics2d_test::ProjectSettingsScope> settings;
    std::vector<GameObject*> objects;
};

// Held by pointer rather than as a function static so that BoardScene can take the field down
// before the process ends.
std::unique_ptr<FieldScene> s_Field;

// Builds the field on first use, and again on the next call after BoardScene has reset it. A
// reference kept across that reset would dangle.
FieldScene& Field()
{
    if (s_Field == nullptr)
        s_Field = std::make_unique<FieldScene>();
    return *s_Field;
}

void EngineRaycastNonAlloc(benchmark::State& state)
{
    FieldScene& field = Field();
    PhysicsManager2D& manager = *GetPhysicsManager2DPtr();
    PhysicsScene2D* scene = manager.GetPhysicsScene(manager.GetDefaultPhysicsScene());
    const std::vector<Ray2D> rays = FieldRays();
    ContactFilter filter{};
    filter.useTriggers = true;
    RaycastHit2D hits[kRoom];
    int64_t found = 0;
    for (auto _ : state)
    {
        // Restarted on each pass, so the counter holds the hits of one pass over the rays. A
        // running total would grow with the iteration count, which differs from row to row.
        found = 0;
        for (const Ray2D& ray : rays)
        {
            found += Query2D::RaycastNonAlloc(scene, ray.origin, ray.direction, filter, false, hits, kRoom,
                                              ray.distance);
            // Makes the compiler treat the result as used, so the query cannot be dropped as dead
            // work.
            benchmark::DoNotOptimize(hits[0]);
        }
    }
    state.counters["colliders"] = double(field.objects.size());
    state.counters["rays"] = double(rays.size());
    state.counters["hits"] = double(found);
    state.SetItemsProcessed(state.iterations() * int64_t(rays.size()));
}

// Collects every fixture the ray meets, never clipping the ray.
class CollectAll final : public ::b2RayCastCallback
{
public:
    struct Hit
    {
        ::b2Fixture* fixture;
        b2Vec2 point, normal;
        float fraction;
    };
    // Box2D reads the return value as the new length of the ray: returning the fraction would clip
    // to this hit and 0 would stop, while 1 keeps the full ray. Fixtures are reported in no order
    // of distance, so the caller sorts, and it must also clear the list before each ray.
    float ReportFixture(::b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override
    {
        hits.push_back({fixture, point, normal, fraction});
        return 1.0f;
    }
    std::vector<Hit> hits;
};

// The baseline needs no engine: one static body at the origin carries all 2,000 boxes as fixtures,
// and the world is never stepped.
void LibraryWorldRayCast(benchmark::State& state)
{
    ::b2World world(b2Vec2(0.0f, 0.0f));
    ::b2BodyDef groundDef;
    ::b2Body* ground = world.CreateBody(&groundDef);
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column)
        {
            const Vector2f centre = BoxCentre(column, row);
            b2PolygonShape box;
            // SetAsBox takes half extents and a centre local to the body, which equals the world
            // position because the body sits at the origin. The box at column 3, row 2 is centred
            // on (6, 4) and spans 5.5 to 6.5 by 3.5 to 4.5.
            box.SetAsBox(kBoxSize * 0.5f, kBoxSize * 0.5f, b2Vec2(centre.x, centre.y), 0.0f);
            ground->CreateFixture(&box, 0.0f);
        }
    const std::vector<Ray2D> rays = FieldRays();
    CollectAll collect;
    // Reserved before timing, and clear() keeps the capacity, so collecting hits does not allocate
    // inside the timed loop.
    collect.hits.reserve(kRoom);
    int64_t found = 0;
    for (auto _ : state)
    {
        found = 0;
        for (const Ray2D& ray : rays)
        {
            collect.hits.clear();
            // RayCast takes two end points, so the direction is normalised to make the distance a
            // true length. With a slant of 0.2 the raw vector is about 1.02 long, and a ray of 50
            // would otherwise reach 51. The x part is 1, so the length is never zero.
            const float length = std::sqrt(ray.direction.x * ray.direction.x + ray.direction.y * ray.direction.y);
            const b2Vec2 unit(ray.direction.x / length, ray.direction.y / length);
            const b2Vec2 start(ray.origin.x, ray.origin.y);
            world.RayCast(&collect, start, start + ray.distance * unit);
            std::sort(collect.hits.begin(), collect.hits.end(),
                      [](const CollectAll::Hit& a, const CollectAll::Hit& b) { return a.fraction < b.fraction; });
            // Capped at the room the engine row gives its array, so both sides would count alike
            // if a ray ever met more boxes.
            found += int64_t(std::min<size_t>(collect.hits.size(), kRoom));
            benchmark::DoNotOptimize(collect.hits.data());
        }
    }
    // A polygon fixture has one broad-phase proxy, so this counts the boxes and can be held
    // against the engine's object count.
    state.counters["colliders"] = double(world.GetProxyCount());
    state.counters["rays"] = double(rays.size());
    state.counters["hits"] = double(found);
    state.SetItemsProcessed(state.iterations() * int64_t(rays.size()));
}

// ---- The script's nearest-hit ray against the engine query ----

std::unique_ptr<scriptingtest::CoreModuleScriptScope> s_Scripts;

void ScriptRaycastFilterPerCall(benchmark::State& state)
{
    // The field comes first because building it starts the engine, before the script scope is
    // made.
    FieldScene& field = Field();
    // Made once and kept, so repeated runs of this row reuse the scope and its set-up stays
    // outside the timed loop.
    if (s_Scripts == nullptr)
        s_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Physics2D Queries Bench Domain", std::initializer_list<const char*>{ZorvaEngine::kPhysics2DModuleImage});
    const std::vector<Ray2D> rays = FieldRays();
    int64_t found = 0;
    for (auto _ : state)
    {
        found = 0;
        for (const Ray2D& ray : rays)
        {
            const ZorvaEngine::RaycastHit2D hit = ZorvaEngine::Physics2D::Raycast(
                ZorvaEngine::Vector2(ray.origin.x, ray.origin.y), ZorvaEngine::Vector2(ray.direction.x, ray.direction.y),
                ray.distance, ZorvaEngine::Physics2D::DefaultRaycastLayers);
            // Adds one for a ray that hit and none for a miss, so the total counts rays that met
            // something, at most 10,000, not colliders crossed.
            found += hit.m_Collider != 0;
            benchmark::DoNotOptimize(hit);
        }
    }
    state.counters["colliders"] = double(field.objects.size());
    state.counters["rays"] = double(rays.size());
    state.counters["hits"] = double(found);
    state.SetItemsProcessed(state.iterations() * int64_t(rays.size()));
}

void EngineRaycastPreparedFilter(benchmark::State& state)
{
    FieldScene& field = Field();
    const PhysicsSceneHandle2D scene = GetPhysicsManager2DPtr()->GetDefaultPhysicsScene();
    const std::vector<Ray2D> rays = FieldRays();
    // What the script's filter holds: the trigger setting, the default layers and any depth.
    ContactFilter filter{};
    // Read once before the loop, which is the work this row saves; a change of the setting during
    // the run would not be seen.
    filter.useTriggers = GetPhysics2DSettings()->GetQueriesHitTriggers();
    filter.useLayerMask = true;
    filter.layerMask = Query2D::kDefaultRaycastLayers;
    filter.useDepth = true;
    // The lowest finite float is -max(); min() is the smallest positive normal value and would
    // shut out depths at or below zero.
    filter.minDepth = -std::numeric_limits<float>::max();
    filter.maxDepth = std::numeric_limits<float>::max();
    int64_t found = 0;
    for (auto _ : state)
    {
        found = 0;
        for (const Ray2D& ray : rays)
        {
            const RaycastHit2D hit = Query2D::Raycast(scene, ray.origin, ray.direction, ray.distance, filter);
            found += hit.collider != 0;
            benchmark::DoNotOptimize(hit);
        }
    }
    state.counters["colliders"] = double(field.objects.size());
    state.counters["rays"] = double(rays.size());
    state.counters["hits"] = double(found);
    state.SetItemsProcessed(state.iterations() * int64_t(rays.size()));
}

// ---- Camera rays through a board ----

const Vector3f kEye(4.0f, 4.0f, -10.0f);
// The views lie 15 units in front of the eye, which looks at the middle of the board from (4, 4).
constexpr float kBoardDepth = 5.0f;

// Aims at points in [-0.5, 8.5) on the board's plane, which is one unit cell around each view.
// Views are 0.9 wide, so roughly 81% of the rays hit and the rest pass through the gaps. The
// directions keep their full length, from 15 to about 16.3.
std::vector<Vector3f> CameraRayDirections()
{
    std::vector<Vector3f> directions;
    uint32_t seed = 777;
    for (int i = 0; i < kRays; ++i)
    {
        const Vector3f target(-0.5f + Unit(seed) * float(kBoardSide), -0.5f + Unit(seed) * float(kBoardSide),
                              kBoardDepth);
        directions.push_back(target - kEye);
    }
    return directions;
}

struct BoardScene
{
    BoardScene()
    {
        enginetest::StartEngine();
        // The board alone in the world, as in the game: the field's boxes go first.
        s_Field.reset();
        // Made after the field is reset, so the field's own settings scope has ended before this
        // one begins.
        settings = std::make_unique<physics2d_test::ProjectSettingsScope>();
        for (int row = 0; row < kBoardSide; ++row)
            for (int column = 0; column < kBoardSide; ++column)
            {
                GameObject& go = CreateGameObject("View", "Transform", nullptr);
                go.GetTransformPtr()->SetPosition(Vector3f(float(column), float(row), kDepth));
                auto* box = static_cast<BoxCollider2D*>(AddComponent(go, TypeOf<BoxCollider2D>(), nullptr, nullptr));
                // PlainLoopBoardRays builds its bounds from the same constant, so the two sides
                // test equal boxes.
                box->SetSize(Vector2f(kViewSize, kViewSize));
                views.push_back(&go);
            }
    }
    static constexpr float kDepth = kBoardDepth;
    std::unique_ptr<physics2d_test::ProjectSettingsScope> settings;
    std::vector<GameObject*> views;
};

// A function static: the board is built once and stays until the process ends, even when Field()
// builds the field again later.
BoardScene& Board()
{
    static BoardScene board;
    return board;
}

void EngineGetRayIntersection(benchmark::State& state)
{
    BoardScene& board = Board();
    PhysicsManager2D& manager = *GetPhysicsManager2DPtr();
    PhysicsScene2D* scene = manager.GetPhysicsScene(manager.GetDefaultPhysicsScene());
    const std::vector<Vector3f> directions = CameraRayDirections();
    const Vector3f eye = kEye;
    // One array serves every ray, so its storage can be reused from one query to the next.
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    int64_t found = 0;
    for (auto _ : state)
    {
        found = 0;
        for (const Vector3f& direction : directions)
        {
            // The infinite distance puts no limit on the ray; the views are at least 15 units away
            // along it.
            found += Query2D::GetRayIntersection(scene, eye, direction, -1, hits,
                                                 std::numeric_limits<float>::infinity());
            benchmark::DoNotOptimize(hits.data());
        }
    }
    state.counters["views"] = double(board.views.size());
    state.counters["rays"] = double(directions.size());
    state.counters["hits"] = double(found);
    state.SetItemsProcessed(state.iterations() * int64_t(directions.size()));
}

void PlainLoopBoardRays(benchmark::State& state)
{
    BoardScene& board = Board();
    struct Box
    {
        float minX, minY, maxX, maxY, z;
    };
    std::vector<Box> boxes;
    // Bounds are taken from the transforms once, before timing. They are axis-aligned and use the
    // position alone, which holds while the views are neither rotated nor scaled.
    for (GameObject* go : board.views)
    {
        const Vector3f p = go->GetTransformPtr()->GetPosition();
        boxes.push_back({p.x - kViewSize * 0.5f, p.y - kViewSize * 0.5f, p.x + kViewSize * 0.5f,
                         p.y + kViewSize * 0.5f, p.z});
    }
    const std::vector<Vector3f> directions = CameraRayDirections();
    const Vector3f eye = kEye;
    int64_t found = 0;
    for (auto _ : state)
    {
        found = 0;
        for (const Vector3f& direction : directions)
        {
            const Vector3f unit = direction / Magnitude(direction);
            // The loop does not stop at a hit, because the query it is compared with gathers all
            // hits. The views share one plane without overlapping, so a ray still adds at most
            // one.
            for (const Box& box : boxes)
            {
                // Distance along the ray to the view's plane. Each direction has a z of 15 before
                // normalising, so the divisor is positive. A ray aimed at (0.2, 4) arrives there
                // and hits column 0, which spans -0.45 to 0.45; one aimed at x = 0.47 falls in the
                // gap before column 1.
                const float t = (box.z - eye.z) / unit.z;
                const float x = eye.x + unit.x * t, y = eye.y + unit.y * t;
                if (t > 0.0f && x >= box.minX && x <= box.maxX && y >= box.minY && y <= box.maxY)
                    ++found;
            }
            benchmark::DoNotOptimize(found);
        }
    }
    state.counters["views"] = double(boxes.size());
    state.counters["rays"] = double(directions.size());
    state.counters["hits"] = double(found);
    state.SetItemsProcessed(state.iterations() * int64_t(directions.size()));
}
} // namespace

// The order of registration matters. EngineRaycastNonAlloc has to run before a board row, since
// the board then stays in the default scene and could add hits the library's world lacks. The last
// two rows get their field rebuilt by Field().
BENCHMARK(LibraryWorldRayCast)->Unit(benchmark::kMillisecond);
BENCHMARK(EngineRaycastNonAlloc)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainLoopBoardRays)->Unit(benchmark::kMillisecond);
BENCHMARK(EngineGetRayIntersection)->Unit(benchmark::kMillisecond);
BENCHMARK(EngineRaycastPreparedFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(ScriptRaycastFilterPerCall)->Unit(benchmark::kMillisecond);

// The names are those BENCHMARK takes from the functions, so renaming a function means changing it
// here too. The field rows set "colliders" and the board rows "views".
ZORVA_BENCHMARK_MAIN(.pairs = {{"LibraryWorldRayCast", "EngineRaycastNonAlloc"},
                               {"PlainLoopBoardRays", "EngineGetRayIntersection"},
                               {"EngineRaycastPreparedFilter", "ScriptRaycastFilterPerCall"}},
                     .same = {"colliders", "hits", "rays", "views", "items"});
