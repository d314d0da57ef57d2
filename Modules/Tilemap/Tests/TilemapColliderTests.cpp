// The tilemap collider: each tile's outline by its collider type, the fixture range each cell keeps, and tile
// edits recorded between frames and applied in the late update, incrementally or past the limit by one rebuild.

#include "Modules/Tilemap/Tests/TilemapTestSupport.h"
#include "External/Box2D/Box2D/Jobs/b2Fixture.h"
#include "Modules/Physics2D/Public/CompositeCollider2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Modules/Tilemap/TilemapCollider2D.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace
{
constexpr int32_t kGridType = 2;
constexpr int32_t kSpriteType = 1;

class TilemapColliderTest : public tilemaptest::TilemapTest
{
protected:
    // A tile of the given collider type, placed as loading places it; every tile shows a sprite, so that the
    // tilemap announces a replacement before and after.
    Tile& PlaceCollidingTile(Tilemap& tilemap, const Vector3Int& cell, int32_t type, Sprite* sprite = nullptr)
    {
        Tile& tile = PlaceTile(tilemap, cell, ColorRGBAf(1, 1, 1, 1), ShownSprite(sprite)->GetInstanceID());
        tile.m_ColliderType = type;
        return tile;
    }
    Sprite* ShownSprite(Sprite* sprite)
    {
        if (sprite != nullptr)
            return sprite;
        if (m_Plain == nullptr)
            m_Plain = MakeSprite();
        return m_Plain;
    }
    // Replaces a placed tile through the tilemap, which announces the change before and after.
    void Replace(Tilemap& tilemap, const Vector3Int& cell, int32_t type, const Matrix4x4f& matrix,
                 Sprite* sprite = nullptr)
    {
        TilemapTileData data;
        data.sprite = ShownSprite(sprite)->GetInstanceID();
        data.transform = matrix;
        data.flags = kTileFlagLockTransform;
        data.colliderType = type;
        tilemap.ApplyTileData(cell, data);
    }
    static Matrix4x4f Moved(float x)
    {
        Matrix4x4f matrix = Matrix4x4f::identity;
        matrix.m_Data[12] = x;
        return matrix;
    }
    // A sprite whose physics shape is `squares` separate squares of 1 x 1 pixel: one fixture each.
    Sprite* SpriteOfSquares(int32_t squares)
    {
        Sprite* sprite = MakeSprite();
        Polygon2DPaths shape(kMemTempAlloc);
        for (int32_t i = 0; i < squares; ++i)
        {
            Polygon2DPath path(kMemTempAlloc);
            const float x = float(i) * 2.0f;
            for (const Vector2f& corner : {Vector2f(x, 0), Vector2f(x + 1, 0), Vector2f(x + 1, 1), Vector2f(x, 1)})
                path.push_back(corner);
            shape.push_back(path);
        }
        Texture2D* texture = NewOpaqueTexture(4, 4);
        sprite->Initialize(texture, Rectf(0, 0, 4, 4), Vector2f(0.5f, 0.5f), 4.0f, 0, Sprite::kMeshFullRect,
                           Vector4f(0, 0, 0, 0), false, 0.25f, nullptr, &shape, false, nullptr);
        return sprite;
    }
    Sprite* m_Plain = nullptr;

    static std::vector<std::pair<uint32_t, uint32_t>> Ranges(const TilemapCollider2D& collider,
                                                             const std::vector<Vector3Int>& cells)
    {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const Vector3Int& cell : cells)
        {
            auto found = collider.GetCellShapeRanges().find(cell);
            out.push_back(found != collider.GetCellShapeRanges().end() ? found->second : std::make_pair(~0u, ~0u));
        }
        return out;
    }
};

TEST_F(TilemapColliderTest, AGridTileIsTheSquareAroundItsAnchoredCellAndOtherTypesGiveNothing)
{
    Tilemap& tilemap = MakeTilemap();
    TilemapCollider2D& collider = AddComponent<TilemapCollider2D>(tilemap.GetGameObject());
    Polygon2DPaths paths(kMemTempAlloc);
    ASSERT_TRUE(
        collider.AppendTileOutline(kGridType, kInstanceIDNone, Matrix4x4f::identity, Vector3Int(3, -2, 0), paths));
    ASSERT_EQ(1u, paths.size());
    ASSERT_EQ(4u, paths[0].size());
    const Vector3f centre = tilemap.CellToLocal(Vector3Int(3, -2, 0)) + tilemap.GetTileAnchorOffset();
    std::vector<std::pair<float, float>> corners;
    for (const Vector2f& p : paths[0])
        corners.emplace_back(p.x - centre.x, p.y - centre.y);
    std::sort(corners.begin(), corners.end());
    const std::vector<std::pair<float, float>> square = {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}};
    EXPECT_EQ(square, corners);

    // The tile matrix moves the outline within its cell.
    paths.clear();
    collider.AppendTileOutline(kGridType, kInstanceIDNone, Moved(0.25f), Vector3Int(3, -2, 0), paths);
    float least = 1e9f;
    for (const Vector2f& p : paths[0])
        least = std::min(least, p.x);
    EXPECT_FLOAT_EQ(centre.x - 0.25f, least);

    // No sprite for a sprite tile: nothing; an unknown type: nothing, and still true.
    paths.clear();
    EXPECT_FALSE(
        collider.AppendTileOutline(kSpriteType, kInstanceIDNone, Matrix4x4f::identity, Vector3Int(0, 0, 0), paths));
    EXPECT_TRUE(collider.AppendTileOutline(7, kInstanceIDNone, Matrix4x4f::identity, Vector3Int(0, 0, 0), paths));
    EXPECT_TRUE(paths.empty());
}

// Cells keep the range of fixtures built for them; taking one cell's fixtures out moves every later range down by
// its length, and a tile set and set back within one frame leaves nothing to do.
TEST_F(TilemapColliderTest, EditsReplaceOnlyTheirCellsFixturesAndShiftTheLaterRanges)
{
    Tilemap& tilemap = MakeTilemap();
    Sprite* four = SpriteOfSquares(4);
    const std::vector<Vector3Int> cells = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}};
    const int32_t types[7] = {kSpriteType, kSpriteType, kGridType, kGridType, kSpriteType, kGridType, kSpriteType};
    for (size_t i = 0; i < cells.size(); ++i)
        PlaceCollidingTile(tilemap, cells[i], types[i], types[i] == kSpriteType ? four : nullptr);
    // An animated tile gives nothing when the whole map is built.
    PlaceCollidingTile(tilemap, Vector3Int(9, 0, 0), kGridType).m_TileFlags |= kTileFlagAnimationSprite;
    TilemapCollider2D& collider = AddComponent<TilemapCollider2D>(tilemap.GetGameObject());
    ASSERT_EQ(19u, collider.GetFixtures().size());
    using Range = std::pair<uint32_t, uint32_t>;
    EXPECT_EQ((std::vector<Range>{{0, 3}, {4, 7}, {8, 8}, {9, 9}, {10, 13}, {14, 14}, {15, 18}}),
              Ranges(collider, cells));

    // Set and set back: the records cancel out.
    const zorva2d::b2Fixture* before = collider.GetFixtures()[14];
    Replace(tilemap, cells[5], kGridType, Moved(0.5f));
    EXPECT_EQ(2u, collider.GetPendingChanges().size());
    Replace(tilemap, cells[5], kGridType, Matrix4x4f::identity);
    EXPECT_TRUE(collider.GetPendingChanges().empty());
    GetLateBehaviourManager().Update();
    EXPECT_EQ(before, collider.GetFixtures()[14]);

    // Fixtures 10 to 13 go: the later cells' ranges move down by 4.
    tilemap.ClearTileData(cells[4]);
    ASSERT_EQ(1u, collider.GetPendingChanges().size()) << "the cleared tile has no state after the change";
    GetLateBehaviourManager().Update();
    EXPECT_TRUE(collider.GetPendingChanges().empty());
    EXPECT_EQ(15u, collider.GetFixtures().size());
    EXPECT_EQ((std::vector<Range>{{0, 3}, {4, 7}, {8, 8}, {9, 9}, {~0u, ~0u}, {10, 10}, {11, 14}}),
              Ranges(collider, cells));
    EXPECT_EQ(before, collider.GetFixtures()[10]) << "a cell that did not change keeps its fixture";

    // A replaced tile's new fixtures go at the end.
    Replace(tilemap, cells[0], kGridType, Matrix4x4f::identity);
    GetLateBehaviourManager().Update();
    EXPECT_EQ(12u, collider.GetFixtures().size());
    EXPECT_EQ((std::vector<Range>{{11, 11}, {0, 3}, {4, 4}, {5, 5}, {~0u, ~0u}, {6, 6}, {7, 10}}),
              Ranges(collider, cells));

    // Without a composite collider, one marked as merged (which rebuilds it, in cell order) keeps fixtures of its
    // own and updates them alike.
    collider.SetUsedByComposite(true);
    EXPECT_EQ((std::vector<Range>{{0, 0}, {1, 4}, {5, 5}, {6, 6}, {~0u, ~0u}, {7, 7}, {8, 11}}),
              Ranges(collider, cells));
    Replace(tilemap, cells[2], kGridType, Moved(0.25f));
    GetLateBehaviourManager().Update();
    EXPECT_TRUE(collider.GetPendingChanges().empty());
    EXPECT_EQ((std::vector<Range>{{0, 0}, {1, 4}, {11, 11}, {5, 5}, {~0u, ~0u}, {6, 6}, {7, 10}}),
              Ranges(collider, cells));
}

// Merged, the edits go to the composite's paths: a cleared tile's outline is cut out, a new one united in, and
// the tilemap collider has no fixtures or ranges of its own.
TEST_F(TilemapColliderTest, UnderACompositeEditsCutTilesOutOfTheMergedPathsAndUniteThemIn)
{
    Tilemap& tilemap = MakeTilemap();
    GameObject& go = tilemap.GetGameObject();
    const std::vector<Vector3Int> cells = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    for (const Vector3Int& cell : cells)
        PlaceCollidingTile(tilemap, cell, kGridType);
    AddComponent<Rigidbody2D>(go).SetBodyType(kRigidbodyStatic);
    CompositeCollider2D& composite = AddComponent<CompositeCollider2D>(go);
    composite.SetGeometryType(CompositeCollider2D::kPolygons);
    TilemapCollider2D& collider = AddComponent<TilemapCollider2D>(go);
    collider.SetUsedByComposite(true);
    EXPECT_TRUE(collider.GetFixtures().empty());
    EXPECT_TRUE(collider.GetCellShapeRanges().empty());
    ASSERT_NE(nullptr, composite.FindSubCollider(collider));
    // Three touching cells: one outline.
    EXPECT_EQ(1u, composite.GetCompositePathsStored().size());
    auto centre = [&](const Vector3Int& cell) {
        const Vector3f local = tilemap.CellToLocal(cell) + tilemap.GetTileAnchorOffset();
        return go.QueryComponent<Transform>()->TransformPoint(local);
    };
    auto held = [&](const Vector3Int& cell) {
        const Vector3f p = centre(cell);
        for (zorva2d::b2Fixture* fixture : composite.GetFixtures())
            if (fixture->TestPoint(b2Vec2(p.x, p.y)))
                return true;
        return false;
    };
    for (const Vector3Int& cell : cells)
        EXPECT_TRUE(held(cell));

    tilemap.ClearTileData(cells[1]);
    GetLateBehaviourManager().Update();
    EXPECT_TRUE(collider.GetPendingChanges().empty());
    EXPECT_EQ(2u, composite.GetCompositePathsStored().size());
    EXPECT_EQ(2u, composite.FindSubCollider(collider)->paths.size());
    EXPECT_FALSE(held(cells[1]));
    EXPECT_TRUE(held(cells[0]));
    EXPECT_TRUE(held(cells[2]));

    Replace(tilemap, cells[1], kGridType, Matrix4x4f::identity);
    ASSERT_FALSE(collider.GetPendingChanges().empty());
    GetLateBehaviourManager().Update();
    EXPECT_EQ(1u, composite.GetCompositePathsStored().size());
    EXPECT_TRUE(held(cells[1]));
    EXPECT_TRUE(collider.GetFixtures().empty());

    // An edit with no entry to apply it to hands the whole map over again.
    composite.RemoveCollider(collider);
    EXPECT_FALSE(held(cells[2]));
    tilemap.ClearTileData(cells[0]);
    GetLateBehaviourManager().Update();
    ASSERT_NE(nullptr, composite.FindSubCollider(collider));
    EXPECT_FALSE(held(cells[0]));
    EXPECT_TRUE(held(cells[1]));
    EXPECT_TRUE(held(cells[2]));
}

TEST_F(TilemapColliderTest, MoreRecordsThanTheLimitRebuildEverythingOnceAndFewerApplyInPlace)
{
    Tilemap& tilemap = MakeTilemap();
    std::vector<Vector3Int> cells;
    for (int32_t i = 0; i < 600; ++i)
    {
        cells.emplace_back(i % 30, i / 30, 0);
        PlaceCollidingTile(tilemap, cells.back(), kGridType);
    }
    TilemapCollider2D& collider = AddComponent<TilemapCollider2D>(tilemap.GetGameObject());
    ASSERT_EQ(1000u, collider.GetMaximumTileChangeCount());
    ASSERT_EQ(600u, collider.GetFixtures().size());
    struct Case
    {
        int32_t replaced;
        bool rebuilt;
    };
    // Each replacement records two: 500 give 1000, 501 give 1002.
    float shift = 0.0f;
    for (const Case& c : {Case{500, false}, Case{501, true}})
    {
        shift += 0.1f;
        for (int32_t i = 0; i < c.replaced; ++i)
            Replace(tilemap, cells[size_t(i)], kGridType, Moved(shift));
        ASSERT_EQ(size_t(c.replaced) * 2, collider.GetPendingChanges().size());
        collider.LateUpdate();
        EXPECT_TRUE(collider.GetPendingChanges().empty());
        EXPECT_EQ(600u, collider.GetFixtures().size());
        // In place, the replaced cells' fixtures follow the untouched ones; a rebuild lays them out in cell order.
        const auto first = collider.GetCellShapeRanges().find(cells[0]);
        ASSERT_NE(collider.GetCellShapeRanges().end(), first);
        EXPECT_EQ(c.rebuilt ? 0u : 100u, first->second.first) << c.replaced;
    }

    // A change of the grid asks for one rebuild and drops the records.
    Replace(tilemap, cells[0], kGridType, Matrix4x4f::identity);
    collider.OnTilemapChanged(4);
    EXPECT_TRUE(collider.GetPendingChanges().empty());
    EXPECT_TRUE(collider.IsFullRebuildRequested());
    collider.LateUpdate();
    EXPECT_FALSE(collider.IsFullRebuildRequested());
    EXPECT_EQ(0u, collider.GetCellShapeRanges().find(cells[0])->second.first);
}

// A sprite without a physics shape is traced once: a later tile of it takes the traced outline even after the
// sprite's pixels went transparent.
TEST_F(TilemapColliderTest, ASpriteWithoutAPhysicsShapeIsTracedOnceForAllItsTiles)
{
    Tilemap& tilemap = MakeTilemap();
    Sprite* sprite = MakeSprite();
    ASSERT_TRUE(sprite->GetPhysicsShape().empty());
    PlaceCollidingTile(tilemap, Vector3Int(0, 0, 0), kSpriteType, sprite);
    TilemapCollider2D& collider = AddComponent<TilemapCollider2D>(tilemap.GetGameObject());
    ASSERT_FALSE(collider.GetFixtures().empty());
    const size_t perTile = collider.GetFixtures().size();
    EXPECT_EQ(1u, collider.GetTracedOutlineCount());

    Texture2D* texture = sprite->GetRenderData().GetTexture();
    ASSERT_NE(nullptr, texture);
    ImageReference level;
    ASSERT_TRUE(texture->GetWritableImageData(level, 0, 0));
    for (int32_t y = 0; y < level.GetHeight(); ++y)
        for (int32_t x = 0; x < level.GetWidth(); ++x)
            level.GetRowPtr(y)[size_t(x) * 4 + 3] = 0;
    Polygon2DPaths traced(kMemTempAlloc);
    sprite->GeneratePhysicsShape(200, true, traced, -1, 0.25f);
    ASSERT_TRUE(traced.empty()) << "a new trace would find nothing";

    PlaceCollidingTile(tilemap, Vector3Int(1, 0, 0), kGridType);
    Replace(tilemap, Vector3Int(1, 0, 0), kSpriteType, Matrix4x4f::identity, sprite);
    collider.LateUpdate();
    EXPECT_EQ(2 * perTile, collider.GetFixtures().size());
    EXPECT_EQ(1u, collider.GetTracedOutlineCount());
}
} // namespace
