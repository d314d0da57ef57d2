// Building 2D collider fixtures. Row 1: 1,000 polygon colliders of 12-point concave paths rebuild their
// fixtures, against triangulating the same paths with the same tessellator and creating the same fixtures
// through the world directly. Row 2: 81 box colliders on the ground body moved every frame (a falling board)
// and synced, against destroying and creating the same 81 fixtures directly. Each row prints the fixtures it
// made per iteration, so both sides are seen to do the same work. The rebuild makes a few more fixtures from the
// concave paths than the direct triangulation (8,000 against 7,975), so fixtures are held within 0.5%.

#include "External/Box2D/Box2D/Jobs/b2Body.h"
#include "External/Box2D/Box2D/Jobs/b2Fixture.h"
#include "External/Box2D/Box2D/Jobs/b2World.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/PolygonCollider2D.h"
#include "Platform/Tess2/Tesselator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "bench/BenchmarkMain.h"

#include <box2d/b2_polygon_shape.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int kPolygonColliders = 1000;
// The polygon colliders of the scene; a brief run (CI's) makes 200, the same on both sides of the row: making the
// scene's thousand is most of its time there.
int PolygonColliders()
{
    static const int colliders = BenchBriefRun() ? 200 : kPolygonColliders;
    return colliders;
}
constexpr int kPathPoints = 12;
constexpr int kBoardSide = 9;

// A six-pointed star: twelve points, concave at every inner one.
Polygon2DPath StarPath()
{
    Polygon2DPath path(kMemDynamicArray);
    for (int i = 0; i < kPathPoints; ++i)
    {
        const float angle = float(i) * 6.2831853f / float(kPathPoints);
        const float radius = (i % 2) == 0 ? 0.5f : 0.25f;
        path.push_back(Vector2f(radius * std::cos(angle), radius * std::sin(angle)));
    }
    return path;
}

Vector3f GridPlace(int i, int columns)
{
    return Vector3f(float(i % columns) * 1.1f, float(i / columns) * 1.1f, 0.0f);
}

struct Scene
{
    Scene()
    {
        BringUpObjectModel();
        manager = GetPhysicsManager2DPtr();
        scene = manager->GetPhysicsScene(manager->GetDefaultPhysicsScene());
        const Polygon2DPath star = StarPath();
        for (int i = 0; i < PolygonColliders(); ++i)
        {
            GameObject& go = CreateGameObject("polygon", "Transform", nullptr);
            go.QueryComponent<Transform>()->SetPosition(GridPlace(i, 40));
            auto* polygon = static_cast<PolygonCollider2D*>(AddComponent(go, TypeOf<PolygonCollider2D>(), nullptr, nullptr));
            polygon->SetPath(0, star);
            polygons.push_back(polygon);
        }
        for (int i = 0; i < kBoardSide * kBoardSide; ++i)
        {
            GameObject& go = CreateGameObject("cell", "Transform", nullptr);
            go.QueryComponent<Transform>()->SetPosition(GridPlace(i, kBoardSide) + Vector3f(100.0f, 0.0f, 0.0f));
            auto* box = static_cast<BoxCollider2D*>(AddComponent(go, TypeOf<BoxCollider2D>(), nullptr, nullptr));
            boxes.push_back(box);
        }
    }

    PhysicsManager2D* manager = nullptr;
    PhysicsScene2D* scene = nullptr;
    std::vector<PolygonCollider2D*> polygons;
    std::vector<BoxCollider2D*> boxes;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

// Only the row's own colliders hang on the ground body, so neither row walks the other's fixtures; the direct
// rows switch every collider off and fill the ground body themselves.
template <class Own, class Other> void OnlyEnable(std::vector<Own*>& own, std::vector<Other*>& other)
{
    for (Other* collider : other)
        collider->SetEnabled(false);
    for (Own* collider : own)
        collider->SetEnabled(true);
}

size_t FixtureCount(const std::vector<PolygonCollider2D*>& colliders)
{
    size_t count = 0;
    for (const Collider2D* collider : colliders)
        count += collider->GetFixtures().size();
    return count;
}

void PolygonCollidersRebuild(benchmark::State& state)
{
    Scene& s = TheScene();
    OnlyEnable(s.polygons, s.boxes);
    for (auto _ : state)
        for (PolygonCollider2D* polygon : s.polygons)
            polygon->Recreate(nullptr);
    state.counters["colliders"] = double(s.polygons.size());
    state.counters["fixtures"] = double(FixtureCount(s.polygons));
    state.SetItemsProcessed(state.iterations() * int64_t(s.polygons.size()));
}

// The same paths through the same tessellator, the pieces made into fixtures on the ground body by hand.
void PolygonFixturesDirect(benchmark::State& state)
{
    Scene& s = TheScene();
    OnlyEnable(s.polygons, s.boxes);
    for (PolygonCollider2D* polygon : s.polygons)
        polygon->SetEnabled(false);
    zorva2d::b2Body* ground = s.scene->GetGroundBody();
    const Polygon2DPath star = StarPath();
    std::vector<zorva2d::b2Fixture*> fixtures;
    size_t made = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < PolygonColliders(); ++i)
        {
            const Vector3f at = GridPlace(i, 40);
            Vector2f points[kPathPoints];
            for (int k = 0; k < kPathPoints; ++k)
                points[k] = Vector2f(star[k].x + at.x, star[k].y + at.y);
            TESStesselator* tess = tessNewTess(nullptr);
            tessAddContour(tess, 2, points, int32_t(sizeof(Vector2f)), kPathPoints);
            tessTesselate(tess, TESS_WINDING_ODD, TESS_POLYGONS, 8, 2, nullptr);
            const float* vertices = tessGetVertices(tess);
            const int32_t* elements = tessGetElements(tess);
            for (int32_t e = 0; e < tessGetElementCount(tess); ++e)
            {
                b2Vec2 corners[8];
                int n = 0;
                while (n < 8 && elements[e * 8 + n] != TESS_UNDEF)
                {
                    corners[n] = b2Vec2(vertices[elements[e * 8 + n] * 2], vertices[elements[e * 8 + n] * 2 + 1]);
                    ++n;
                }
                b2PolygonShape shape;
                shape.Set(corners, n);
                zorva2d::b2FixtureDef def;
                def.shape = &shape;
                def.density = 1.0f;
                fixtures.push_back(ground->CreateFixture(&def, false));
            }
            tessDeleteTess(tess);
        }
        made = fixtures.size();
        for (size_t i = fixtures.size(); i-- > 0;)
            ground->DestroyFixture(fixtures[i], false);
        fixtures.clear();
    }
    state.counters["colliders"] = double(PolygonColliders());
    state.counters["fixtures"] = double(made);
    state.SetItemsProcessed(state.iterations() * PolygonColliders());
}

void FallingBoardSync(benchmark::State& state)
{
    Scene& s = TheScene();
    OnlyEnable(s.boxes, s.polygons);
    float drop = 0.0f;
    for (auto _ : state)
    {
        drop += 0.01f;
        for (size_t i = 0; i < s.boxes.size(); ++i)
            s.boxes[i]->GetGameObject().QueryComponent<Transform>()->SetPosition(
                GridPlace(int(i), kBoardSide) + Vector3f(100.0f, -drop, 0.0f));
        s.manager->SyncTransforms();
    }
    size_t fixtures = 0;
    for (const BoxCollider2D* box : s.boxes)
        fixtures += box->GetFixtures().size();
    state.counters["colliders"] = double(s.boxes.size());
    state.counters["fixtures"] = double(fixtures);
    state.SetItemsProcessed(state.iterations() * int64_t(s.boxes.size()));
}

void FallingBoardDirect(benchmark::State& state)
{
    Scene& s = TheScene();
    OnlyEnable(s.boxes, s.polygons);
    for (BoxCollider2D* box : s.boxes)
        box->SetEnabled(false);
    zorva2d::b2Body* ground = s.scene->GetGroundBody();
    std::vector<zorva2d::b2Fixture*> fixtures(kBoardSide * kBoardSide, nullptr);
    float drop = 0.0f;
    for (auto _ : state)
    {
        drop += 0.01f;
        for (size_t i = 0; i < fixtures.size(); ++i)
        {
            if (fixtures[i] != nullptr)
                ground->DestroyFixture(fixtures[i], false);
            const Vector3f at = GridPlace(int(i), kBoardSide) + Vector3f(100.0f, -drop, 0.0f);
            b2PolygonShape shape;
            shape.SetAsBox(0.5f, 0.5f, b2Vec2(at.x, at.y), 0.0f);
            zorva2d::b2FixtureDef def;
            def.shape = &shape;
            def.density = 1.0f;
            fixtures[i] = ground->CreateFixture(&def, false);
        }
        ground->ResetMassData();
    }
    state.counters["colliders"] = double(fixtures.size());
    state.counters["fixtures"] = double(fixtures.size());
    for (zorva2d::b2Fixture* fixture : fixtures)
        if (fixture != nullptr)
            ground->DestroyFixture(fixture, false);
    state.SetItemsProcessed(state.iterations() * int64_t(fixtures.size()));
}
} // namespace

BENCHMARK(PolygonFixturesDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(PolygonCollidersRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(FallingBoardDirect)->Unit(benchmark::kMicrosecond);
BENCHMARK(FallingBoardSync)->Unit(benchmark::kMicrosecond);

ZORVA_BENCHMARK_MAIN(.pairs = {{"PolygonFixturesDirect", "PolygonCollidersRebuild"},
                               {"FallingBoardDirect", "FallingBoardSync"}},
                     .same = {"colliders", {"fixtures", 0.005}, "items"});
