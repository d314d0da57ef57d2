// A 128 x 128 tilemap of cell-outline tiles with its tilemap collider on the scene's ground body. Each frame
// replaces the same 200 tiles (moving them alternately left and right within their cells, so that no change
// cancels out), runs the collider's late update and one fixed physics step: once with the default limit, which
// replaces only those cells' fixtures, and once with a limit of 0, which rebuilds every tile's shapes. Both print
// the tiles, the changed tiles, the records applied and the fixtures the collider holds after the frame.
//
// Then 1,000 overlapping boxes merged by a composite collider on a static body: the composite unites its entries
// again (an offset change marks the union stale), builds its outline loops and the frame's step takes them into the
// broad phase, against one Clipper union of the same integer paths. Both print the boxes, the paths united and the
// outlines that came out.

#include "Modules/Grid/Grid.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/CompositeCollider2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Modules/Tilemap/Tilemap.h"
#include "Modules/Tilemap/TilemapCollider2D.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "bench/BenchmarkMain.h"

#include <vector>

namespace
{
namespace tilemapcolliderbench
{
constexpr int32_t kSide = 128;
constexpr int32_t kChanged = 200;

struct ColliderBench
{
    Tilemap* tilemap = nullptr;
    TilemapCollider2D* collider = nullptr;
    std::vector<Vector3Int> changed;
    Matrix4x4f placements[2];
    int flip = 0;

    ColliderBench()
    {
        BringUpObjectModel();
        if (GetPhysicsManager2DPtr() == nullptr)
            return;
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        if (!texture->InitTexture(8, 8, 4, 0))
            return;
        Sprite* sprite = Sprite::CreateSprite(texture, Rectf(0, 0, 8, 8), Vector2f(0.5f, 0.5f), 8, 0,
                                              Sprite::kMeshFullRect, Vector4f(0, 0, 0, 0), false);
        if (sprite == nullptr)
            return;
        GameObject& gridObject = CreateGameObject("Grid", "Transform", "Grid", static_cast<const char*>(nullptr));
        GameObject& go = CreateGameObject("Tilemap", "Transform", static_cast<const char*>(nullptr));
        go.GetTransformPtr()->SetParent(gridObject.GetTransformPtr());
        tilemap = static_cast<Tilemap*>(AddComponent(go, TypeOf<Tilemap>(), nullptr, nullptr));
        const uint32_t spriteIndex = tilemap->AddSprite(sprite->GetInstanceID());
        const uint32_t matrixIndex = tilemap->AddMatrix(Matrix4x4f::identity);
        const uint32_t colorIndex = tilemap->AddColor(ColorRGBAf(1, 1, 1, 1));
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x)
            {
                Tile& tile = tilemap->GetTiles()[Vector3Int{x, y, 0}];
                tile.m_TileSpriteIndex = spriteIndex;
                tile.m_TileMatrixIndex = matrixIndex;
                tile.m_TileColorIndex = colorIndex;
                tile.m_ColliderType = 2;
                tilemap->GetTileSpriteArray()[spriteIndex].m_RefCount += 1;
                tilemap->GetTileMatrixArray()[matrixIndex].m_RefCount += 1;
                tilemap->GetTileColorArray()[colorIndex].m_RefCount += 1;
            }
        // Spread over the map: every 82nd cell.
        for (int32_t i = 0; i < kChanged; ++i)
        {
            const int32_t cell = i * 82;
            changed.push_back(Vector3Int{cell % kSide, cell / kSide, 0});
        }
        for (int side = 0; side < 2; ++side)
        {
            placements[side] = Matrix4x4f::identity;
            placements[side].m_Data[12] = side == 0 ? -0.1f : 0.1f;
        }
        collider = static_cast<TilemapCollider2D*>(AddComponent(go, TypeOf<TilemapCollider2D>(), nullptr, nullptr));
        if (collider != nullptr && collider->GetFixtures().size() != size_t(kSide * kSide))
            collider = nullptr;
    }

    // The same edits for both: each changed tile replaced, recording its state before and after.
    void EditTiles()
    {
        flip ^= 1;
        TilemapTileData data;
        data.sprite = tilemap->GetTileSpriteArray()[0].m_Data.GetInstanceID();
        data.transform = placements[flip];
        data.flags = kTileFlagLockTransform;
        data.colliderType = 2;
        for (const Vector3Int& cell : changed)
            tilemap->ApplyTileData(cell, data);
    }
};

ColliderBench& Bench()
{
    static ColliderBench s_Bench;
    return s_Bench;
}

void Frame(benchmark::State& state, uint32_t limit)
{
    ColliderBench& bench = Bench();
    if (bench.collider == nullptr)
        return state.SkipWithError("no tilemap collider");
    bench.collider->SetMaximumTileChangeCount(limit);
    size_t records = 0;
    for (auto _ : state)
    {
        bench.EditTiles();
        records = bench.collider->GetPendingChanges().size();
        bench.collider->LateUpdate();
        // The frame's physics step takes the new fixtures into the broad phase, as in the player.
        PhysicsManager2D& physics = *GetPhysicsManager2DPtr();
        physics.Simulate(*physics.GetPhysicsScene(physics.GetDefaultPhysicsScene()), 0.02f);
    }
    if (!bench.collider->GetPendingChanges().empty() || records != size_t(2 * kChanged))
        return state.SkipWithError("the edits were not all applied");
    state.counters["tiles"] = double(kSide * kSide);
    state.counters["changed"] = double(kChanged);
    state.counters["records"] = double(records);
    state.counters["fixtures"] = double(bench.collider->GetFixtures().size());
    state.SetItemsProcessed(state.iterations() * kChanged);
}

void RebuildAllShapes(benchmark::State& state)
{
    Frame(state, 0);
}

void IncrementalChanges(benchmark::State& state)
{
    Frame(state, TilemapCollider2D::kDefaultMaximumTileChangeCount);
}

constexpr int32_t kBoxes = 1000;

struct CompositeBench
{
    CompositeCollider2D* composite = nullptr;
    ClipperPaths2D paths;

    CompositeBench()
    {
        BringUpObjectModel();
        if (GetPhysicsManager2DPtr() == nullptr)
            return;
        GameObject& go = CreateGameObject("Composite", "Transform", static_cast<const char*>(nullptr));
        auto* body = static_cast<Rigidbody2D*>(AddComponent(go, TypeOf<Rigidbody2D>(), nullptr, nullptr));
        body->SetBodyType(kRigidbodyStatic);
        auto* merged = static_cast<CompositeCollider2D*>(AddComponent(go, TypeOf<CompositeCollider2D>(), nullptr, nullptr));
        // Manual while the boxes come, so that setting up does not unite 1,000 times.
        merged->SetGenerationType(CompositeCollider2D::kManual);
        uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / float(1u << 24);
        };
        for (int32_t i = 0; i < kBoxes; ++i)
        {
            auto* box = static_cast<BoxCollider2D*>(AddComponent(go, TypeOf<BoxCollider2D>(), nullptr, nullptr));
            box->SetSize(Vector2f(0.5f + next(), 0.5f + next()));
            box->SetOffset(Vector2f(next() * 30.0f, next() * 30.0f));
            box->SetUsedByComposite(true);
        }
        merged->SetGenerationType(CompositeCollider2D::kSynchronous);
        if (merged->GetSubColliders().size() != size_t(kBoxes) || merged->GetFixtures().empty())
            return;
        for (const CompositeSubCollider& entry : merged->GetSubColliders())
            paths.insert(paths.end(), entry.paths.begin(), entry.paths.end());
        composite = merged;
    }
};

CompositeBench& Composites()
{
    static CompositeBench s_Bench;
    return s_Bench;
}

void CountUnion(benchmark::State& state, size_t outlines)
{
    state.counters["boxes"] = double(kBoxes);
    state.counters["paths"] = double(Composites().paths.size());
    state.counters["outlines"] = double(outlines);
    state.SetItemsProcessed(state.iterations() * kBoxes);
}

void ClipperUnion(benchmark::State& state)
{
    CompositeBench& bench = Composites();
    if (bench.composite == nullptr)
        return state.SkipWithError("no composite collider");
    static const ClipperPaths2D kNone;
    ClipperPaths2D united;
    for (auto _ : state)
    {
        ClipClipperPaths(ClipperLib::ctUnion, kNone, bench.paths, ClipperLib::pftNonZero, united);
        benchmark::DoNotOptimize(united.data());
    }
    CountUnion(state, united.size());
}

void CompositeRegeneration(benchmark::State& state)
{
    CompositeBench& bench = Composites();
    if (bench.composite == nullptr)
        return state.SkipWithError("no composite collider");
    int flip = 0;
    for (auto _ : state)
    {
        flip ^= 1;
        bench.composite->SetOffset(Vector2f(flip != 0 ? 0.001f : 0.0f, 0.0f));
        // As in the player, a step takes the new loops into the broad phase (and empties its move buffer, which
        // would otherwise grow with every rebuild and make destroying the old loops the cost measured).
        PhysicsManager2D& physics = *GetPhysicsManager2DPtr();
        physics.Simulate(*physics.GetPhysicsScene(physics.GetDefaultPhysicsScene()), 0.02f);
    }
    if (bench.composite->IsRegenerationNeeded() ||
        bench.composite->GetFixtures().size() != bench.composite->GetCompositePathsStored().size())
        return state.SkipWithError("the composite did not rebuild its outlines");
    CountUnion(state, bench.composite->GetCompositePathsStored().size());
}
} // namespace tilemapcolliderbench
} // namespace

BENCHMARK(tilemapcolliderbench::RebuildAllShapes)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(1.0));
BENCHMARK(tilemapcolliderbench::IncrementalChanges)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(1.0));
BENCHMARK(tilemapcolliderbench::ClipperUnion)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(1.0));
BENCHMARK(tilemapcolliderbench::CompositeRegeneration)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(1.0));

ZORVA_BENCHMARK_MAIN(.pairs = {{"tilemapcolliderbench::RebuildAllShapes", "tilemapcolliderbench::IncrementalChanges"},
                               {"tilemapcolliderbench::ClipperUnion", "tilemapcolliderbench::CompositeRegeneration"}},
                     .same = {"tiles", "changed", "fixtures", "boxes", "paths", "outlines", "items"},
                     .work = {"records"})
