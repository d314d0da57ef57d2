// The tile store: shared entries found by value (matrices within a tolerance), freed and reused (the last free
// one first), a tilemap without a grid, the grid search past disabled grids, the whole-store reset, and the
// cell clearing that releases every reference once.

#include "Modules/Tilemap/Tests/TilemapTestSupport.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using tilemaptest::Messages;
using tilemaptest::TilemapTest;

// Two adds of red raise entry 0 to a count of 2, and two releases bring it to 0. The third release
// must leave it there: the count is unsigned, so taking one from 0 would wrap to a huge number and
// the entry could not be reused.
TEST_F(TilemapTest, EqualColoursShareOneEntryThatIsReusedOnceFree)
{
    Tilemap& tilemap = MakeTilemap();
    const ColorRGBAf red(1, 0, 0, 1);
    const uint32_t first = tilemap.AddColor(red);
    EXPECT_EQ(first, tilemap.AddColor(red));
    ASSERT_EQ(1u, tilemap.GetTileColorArray().size());
    EXPECT_EQ(2u, tilemap.GetTileColorArray()[first].m_RefCount);

    tilemap.ReleaseColor(first);
    tilemap.ReleaseColor(first);
    EXPECT_EQ(0u, tilemap.GetTileColorArray()[first].m_RefCount);
    tilemap.ReleaseColor(first);
    EXPECT_EQ(0u, tilemap.GetTileColorArray()[first].m_RefCount) << "a free entry stays free";
    // With one entry in the array, both -1 and 5 fail the size check in ReleaseFromArray, so these
    // calls return before reading an entry.
    for (uint32_t outside : {kNoTileEntry, 5u})
        tilemap.ReleaseColor(outside);

    // Green does not equal the red still stored in entry 0, so the search falls back to the free
    // slot and overwrites its value.
    EXPECT_EQ(first, tilemap.AddColor(ColorRGBAf(0, 1, 0, 1)));
    EXPECT_EQ(1u, tilemap.GetTileColorArray().size()) << "the free entry is reused instead of growing the array";
    EXPECT_EQ(ColorRGBAf(0, 1, 0, 1).g, tilemap.GetTileColorArray()[first].m_Data.g);
}

// The search for a match scans the whole array and remembers the latest free slot it passed, so
// later slots are refilled before earlier ones.
TEST_F(TilemapTest, TheLastFreeEntryIsReused)
{
    Tilemap& tilemap = MakeTilemap();
    for (float r : {0.1f, 0.2f, 0.3f, 0.4f})
        tilemap.AddColor(ColorRGBAf(r, 0, 0, 1));
    tilemap.ReleaseColor(0);
    tilemap.ReleaseColor(2);
    // Slots 0 and 2 are free here. The scan passes 0 first, then 2 replaces it as the candidate.
    EXPECT_EQ(2u, tilemap.AddColor(ColorRGBAf(0, 0, 1, 1)));
    EXPECT_EQ(0u, tilemap.AddColor(ColorRGBAf(0, 0, 0.5f, 1)));
    // With 0 and 2 taken again, no entry is free and the new colour is appended as the fifth, at
    // index 4.
    EXPECT_EQ(4u, tilemap.AddColor(ColorRGBAf(0, 0, 0.25f, 1)));
}

// Elements may differ by up to 0.00001. An offset of 0.000001 shares the entry, while a scale of
// 1.001 differs by 0.001 and gets its own.
TEST_F(TilemapTest, MatricesMatchWithinTheToleranceAndTakeTheNewValue)
{
    Tilemap& tilemap = MakeTilemap();
    const uint32_t stored = tilemap.AddMatrix(Matrix4x4f::identity);
    Matrix4x4f close = Matrix4x4f::identity;
    close.Get(0, 3) += 1e-6f;
    EXPECT_EQ(stored, tilemap.AddMatrix(close));
    // The stored matrix is now the close one, not identity, because AddToArray writes the new
    // value on a match too. Cells sharing the entry follow the newest value.
    EXPECT_EQ(close.Get(0, 3), tilemap.GetTileMatrixArray()[stored].m_Data.Get(0, 3));
    EXPECT_EQ(2u, tilemap.GetTileMatrixArray()[stored].m_RefCount);
    Matrix4x4f far = Matrix4x4f::identity;
    far.Get(1, 1) = 1.001f;
    EXPECT_NE(stored, tilemap.AddMatrix(far));
}

// Sprite entries are emptied when their count reaches 0, whereas freed colours and matrices keep
// their last value until the slot is reused.
TEST_F(TilemapTest, ReleasedSpritesForgetTheirSprite)
{
    Tilemap& tilemap = MakeTilemap();
    Sprite* sprite = MakeSprite();
    const uint32_t index = tilemap.AddSprite(sprite->GetInstanceID());
    tilemap.ReleaseSprite(index);
    EXPECT_EQ(kInstanceIDNone, tilemap.GetTileSpriteArray()[index].m_Data.GetInstanceID());
}

TEST_F(TilemapTest, WithoutAGridCellsSitAtTheOriginAndSettersWarn)
{
    Tilemap& tilemap = MakeTilemap(false);
    EXPECT_EQ(nullptr, tilemap.GetGrid());
    EXPECT_EQ(Vector3f(1, 1, 1), tilemap.GetCellSize());
    EXPECT_EQ(Vector3f(0, 0, 0), tilemap.GetCellGap());
    // The fallback ignores its argument, so (5,-3,2) lands on the origin just as (0,0,0) does.
    for (const Vector3Int& cell : {Vector3Int{0, 0, 0}, Vector3Int{5, -3, 2}})
        EXPECT_EQ(Vector3f(0, 0, 0), tilemap.CellToLocal(cell));
    EXPECT_EQ(0u, tilemap.GetLayoutCellCornerCount());
    EXPECT_EQ(nullptr, tilemap.GetLayoutCellCorners());

    // The capture is created after the getters ran, so the entries checked below come from the
    // four setters.
    LogCapture log;
    tilemap.SetCellSize(Vector3f(2, 2, 2));
    tilemap.SetCellGap(Vector3f(1, 1, 1));
    tilemap.SetCellLayout(kCellLayoutHexagon);
    tilemap.SetCellSwizzle(kCellSwizzleZYX);
    for (const char* setter : {"SetCellSize", "SetCellGap", "SetCellLayout", "SetCellSwizzle"})
    {
        const std::string message = std::string(setter) + " failed on Tilemap as it is not attached to a Grid.";
        EXPECT_EQ(1, log.Count(message)) << setter;
    }
    // The warnings must name the tilemap as their context object, which is what ties a message to
    // one component among many.
    for (const LogCapture::Entry& entry : log.Entries())
        EXPECT_EQ(tilemap.GetInstanceID(), entry.instanceID);
}

TEST_F(TilemapTest, ConversionsGoThroughTheGridWithTheTilemapsOwnTransform)
{
    Tilemap& tilemap = MakeTilemap();
    // The left side is the grid the fixture made, the right side the one the tilemap found by
    // itself when it was added.
    ASSERT_EQ(GetGrid(), tilemap.GetGrid());
    tilemap.SetCellSize(Vector3f(2, 2, 1));
    EXPECT_EQ(Vector3f(2, 2, 1), GetGrid()->GetCellSize());
    tilemap.GetGameObject().GetTransformPtr()->SetLocalPosition(Vector3f(10, 0, 0));
    // Cell (2,1,0) with cells of 2 by 2 is (4,2,0) locally, and the tilemap's own offset of 10 on
    // x makes it (14,2,0).
    EXPECT_EQ(Vector3f(14, 2, 0), tilemap.CellToWorld(Vector3Int{2, 1, 0}));
    // The way back takes the offset off first: 12.5 - 10 = 2.5, divided by the cell size of 2
    // gives 1.25, which lies in cell 1.
    EXPECT_EQ(1, tilemap.WorldToCell(Vector3f(12.5f, 0, 0)).x);
}

// Builds Top, Middle and Leaf with a grid on each of the first two. Just the root goes into
// m_Made, as MakeTilemap does with its grid object.
TEST_F(TilemapTest, TheGridSearchSkipsDisabledGrids)
{
    GameObject& top = NewGameObject("Top");
    m_Made.push_back(&top);
    Grid& topGrid = AddComponent<Grid>(top);
    GameObject& middle = NewGameObject("Middle");
    SetParent(middle, &top);
    Grid& middleGrid = AddComponent<Grid>(middle);
    GameObject& leaf = NewGameObject("Leaf");
    SetParent(leaf, &middle);
    Tilemap& tilemap = AddComponent<Tilemap>(leaf);

    EXPECT_EQ(&middleGrid, tilemap.FindGrid());
    // FindGrid walks the parents at the time of the call, while GetGrid gives the grid the tilemap
    // holds. Both are checked at each stage because the held one depends on being told of changes.
    EXPECT_EQ(&middleGrid, tilemap.GetGrid());
    middleGrid.SetEnabled(false);
    EXPECT_EQ(&topGrid, tilemap.FindGrid());
    EXPECT_EQ(&topGrid, tilemap.GetGrid()) << "the disabled grid's notice made the tilemap look again";
    topGrid.SetEnabled(false);
    // With both grids disabled the walk passes Middle and Top and ends at a null parent.
    EXPECT_EQ(nullptr, tilemap.FindGrid());
}

TEST_F(TilemapTest, MovingUnderAnotherGridFindsIt)
{
    Tilemap& tilemap = MakeTilemap();
    GameObject& other = NewGameObject("Other grid");
    m_Made.push_back(&other);
    Grid& otherGrid = AddComponent<Grid>(other);
    SetParent(tilemap.GetGameObject(), &other);
    EXPECT_EQ(&otherGrid, tilemap.GetGrid());
    // The value 4 is the grid bit that RefreshGrid sends. It is compared with the last message, so
    // other messages sent while reparenting do not matter.
    EXPECT_EQ("changed 4", Messages().back());
}

TEST_F(TilemapTest, ContextualResetClearsEverythingWithOneMessage)
{
    Tilemap& tilemap = MakeTilemap();
    PlaceTile(tilemap, Vector3Int{0, 0, 0});
    PlaceTile(tilemap, Vector3Int{1, 0, 0});
    // Indexing the animated map creates a record directly, without messages, so that the reset has
    // something to clear there.
    tilemap.GetAnimatedTiles()[Vector3Int{1, 0, 0}].m_AnimatedSprites.push_back(PPtr<Sprite>());
    tilemap.SetAnimationFrameRate(12);
    tilemap.ContextualReset();
    // The two cells get no messages of their own. ClearAllTiles empties everything and then sends
    // the single combined value 7.
    EXPECT_EQ(std::vector<std::string>{"changed 7"}, Messages());
    EXPECT_TRUE(tilemap.GetTiles().empty());
    EXPECT_TRUE(tilemap.GetAnimatedTiles().empty());
    EXPECT_TRUE(tilemap.GetTileColorArray().empty());
    EXPECT_TRUE(tilemap.GetTileMatrixArray().empty());
    EXPECT_EQ(1.0f, tilemap.GetAnimationFrameRate());
    // An empty tilemap keeps a depth of 1, since ClearAllTiles sets the size to (0,0,1).
    EXPECT_EQ(1, tilemap.GetSize().z);
}

// Keys sort by y, then x, then z, so (0,1,0) comes after (5,0,0). UpdateTileAnimation depends on
// this order to find a row's cells with one lower_bound.
TEST_F(TilemapTest, MapOrderIsRowsFirst)
{
    Tilemap& tilemap = MakeTilemap();
    for (const Vector3Int& cell :
         {Vector3Int{5, 0, 0}, Vector3Int{0, 1, 0}, Vector3Int{-2, 0, 1}, Vector3Int{-2, 0, 0}})
        PlaceTile(tilemap, cell);
    std::vector<std::string> order;
    for (const auto& cell : tilemap.GetTiles())
        order.push_back(std::to_string(cell.first.x) + "," + std::to_string(cell.first.y) + "," +
                        std::to_string(cell.first.z));
    EXPECT_EQ((std::vector<std::string>{"-2,0,0", "-2,0,1", "5,0,0", "0,1,0"}), order);
}

// Two cells share one colour and one sprite, so both counts start at 2 and clearing one cell must
// leave exactly 1.
TEST_F(TilemapTest, ClearingACellReleasesItsReferencesOnce)
{
    Tilemap& tilemap = MakeTilemap();
    Sprite* sprite = MakeSprite();
    const ColorRGBAf red(1, 0, 0, 1);
    PlaceTile(tilemap, Vector3Int{0, 0, 0}, red, sprite->GetInstanceID());
    Tile& tile = PlaceTile(tilemap, Vector3Int{1, 0, 0}, red, sprite->GetInstanceID());
    tile.m_TileFlags = kTileFlagLockColor;
    tile.m_ColliderType = 2;
    // Saved beforehand, because clearing sets the tile's own index to -1.
    const uint32_t colour = tile.m_TileColorIndex;

    // A cell whose refresh fails (no asset resolves) clears its data and, as it has no animation, sends the
    // animation pre-change only.
    for (int refresh = 0; refresh < 3; ++refresh)
        tilemap.RefreshTile(Vector3Int{1, 0, 0});
    EXPECT_EQ(1u, tilemap.GetTileColorArray()[colour].m_RefCount) << "released once, not by every refresh";
    EXPECT_EQ(1u, tilemap.GetTileSpriteArray()[0].m_RefCount);
    EXPECT_EQ(0, tile.m_TileFlags);
    EXPECT_EQ(0, tile.m_ColliderType);
    EXPECT_EQ(0u, tile.m_TileIndex) << "the tile keeps its asset";
    EXPECT_EQ(kNoTileEntry, tile.m_TileColorIndex);
    // Each of the three refreshes sends three messages: the data pre-change and changed pair from
    // ClearTileData, then the animation pre-change from SetTileAnimationData. The second and third
    // still send the pair because the cell itself stays in the map.
    ASSERT_EQ(9u, Messages().size());
    EXPECT_EQ("pre 1,0,0 0x10000", Messages()[0]);
    EXPECT_EQ("tile 1,0,0 0x10000", Messages()[1]);
    EXPECT_EQ("pre 1,0,0 0x40000", Messages()[2]);
}

// ClearTileData returns before sending anything when the cell is absent, and neither it nor the
// animation step adds an entry to the maps.
TEST_F(TilemapTest, RefreshingAnEmptyCellSendsOnlyTheAnimationPreChange)
{
    Tilemap& tilemap = MakeTilemap();
    tilemap.RefreshTile(Vector3Int{3, 4, 0});
    EXPECT_EQ(std::vector<std::string>{"pre 3,4,0 0x40000"}, Messages());
    EXPECT_TRUE(tilemap.GetTiles().empty());
}

TEST_F(TilemapTest, OrientationAndAnchorHelpers)
{
    Tilemap& tilemap = MakeTilemap();
    EXPECT_EQ(Vector3f(0.5f, 0.5f, 0), tilemap.GetEffectiveTileAnchor());
    GetGrid()->SetCellGap(Vector3f(1, 0, 0));
    // A gap of 1 makes the x pitch 2, so the anchor becomes 0.5 * 1 / 2 = 0.25. The y axis has no
    // gap and keeps 0.5.
    EXPECT_EQ(Vector3f(0.25f, 0.5f, 0), tilemap.GetEffectiveTileAnchor());
    // Gaps count towards the block: 2 cells at a pitch of 2 are 4 wide, while 3 cells at a pitch
    // of 1 are 3 high.
    EXPECT_EQ(Vector3f(4, 3, 1), tilemap.GetLocalBlockSize(Vector3f(2, 3, 1)));
    EXPECT_EQ(1.0f, tilemap.GetTileOrientationMatrix().Get(0, 0));
}
} // namespace
