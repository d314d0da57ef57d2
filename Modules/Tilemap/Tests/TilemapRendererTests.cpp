// The tilemap renderer as a component: the tilemap it finds and loses, its bounds, the checks a loaded renderer
// passes, the mask-interaction property, the chunk a changed tile marks stale (hexagon rows shifted), and the
// chunk cache's age eviction and node lists, which keep their geometry alive past eviction.

#include "Modules/Grid/CellLayout.h"
#include "Modules/Tilemap/Tests/TilemapTestSupport.h"
#include "Modules/Tilemap/TilemapRenderer.h"
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Serialize/CopySerialized.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{

// The two helpers notify a renderer only through messages sent to its GameObject, so the tests
// also cover the routing from message to handler. The base class supplies the clock: tests step it
// with NextFrames, because staleness and age are judged by frame numbers and two events in one
// frame could not be told apart.
class TilemapRendererTest : public tilemaptest::TilemapClockTest
{
protected:
    // The bits travel by value as an int, tagged with its type. In these tests bit 4 makes the
    // bounds follow the tilemap, while a message of 2 alone only moves the invalidation frame.
    static void SendChanged(GameObject& go, int bits)
    {
        MessageData data;
        data.SetData(bits, TypeOf<int>());
        go.SendMessage(kOnTilemapChanged, data);
    }
    // The message carries a pointer to a record on this stack frame, so a handler must copy what
    // it needs before SendMessage returns.
    static void SendTileChanged(GameObject& go, const Vector3Int& cell, uint32_t flags)
    {
        TilemapTileChange change{cell, flags};
        MessageData data;
        data.SetData(&change, nullptr);
        go.SendMessage(kOnTilemapTileChanged, data);
    }
};

// The grid and GameObject are built by hand because the renderer has to exist before its tilemap
// does. The test then adds the tilemap and destroys it again, checking what GetTilemap finds at
// each stage.
TEST_F(TilemapRendererTest, TheRendererFollowsItsTilemapAsItComesAndGoes)
{
    GameObject& grid = NewGameObject("Grid");
    m_Made.push_back(&grid);
    AddComponent<Grid>(grid);
    GameObject& go = NewGameObject("Tilemap");
    SetParent(go, &grid);
    TilemapRenderer& renderer = AddComponent<TilemapRenderer>(go);
    EXPECT_EQ(nullptr, renderer.GetTilemap());

    // Without a tilemap nothing moves the bounds.
    renderer.SetChunkCullingBounds(Vector3f(1, 2, 0));
    SendChanged(go, 5);
    EXPECT_EQ(Vector3f(0, 0, 0), renderer.GetTransformInfo().localAABB.m_Extent);

    Tilemap& tilemap = AddComponent<Tilemap>(go);
    EXPECT_EQ(&tilemap, renderer.GetTilemap());
    // The renderer's box is the tilemap's box with the culling bounds added to its half-size, so
    // the extent grows by (1, 2, 0) while the centre stays where it was.
    const AABB box = tilemap.GetBoundsLocal(Vector3f(0, 0, 0), Vector3f(0, 0, 1));
    const Vector3f expected = box.m_Extent + Vector3f(1, 2, 0);
    SendChanged(go, 4);
    EXPECT_EQ(expected, renderer.GetTransformInfo().localAABB.m_Extent);
    EXPECT_EQ(box.m_Center, renderer.GetTransformInfo().localAABB.m_Center);

    // Content changes only make the chunks stale.
    NextFrames(3);
    renderer.SetChunkCullingBounds(Vector3f(0, 0, 0));
    const AABB before = renderer.GetTransformInfo().localAABB;
    // Setting the culling bounds can itself move the invalidation frame. Stepping the clock first
    // means that a match with the current frame can come only from the message below.
    NextFrames(2);
    SendChanged(go, 2);
    EXPECT_EQ(m_Time->GetFrameCount(), renderer.GetInvalidationFrame());
    EXPECT_EQ(before.m_Extent, renderer.GetTransformInfo().localAABB.m_Extent);

    // The reference is read again after the tilemap is destroyed, so losing the tilemap must leave
    // the cache entry in place and only make it stale.
    TilemapChunk& chunk = renderer.FindOrAddChunk(TilemapChunkKey{0, 0});
    // A stamp equal to the invalidation frame stands for a chunk that is up to date; a stamp below
    // it means stale.
    chunk.buildStamp = renderer.GetInvalidationFrame();
    // Without this step the destruction would fall in the frame already stamped, and the strict
    // comparison at the end could not hold.
    NextFrames(2);
    DestroyComponent(tilemap);
    EXPECT_EQ(nullptr, renderer.GetTilemap());
    EXPECT_LT(chunk.buildStamp, renderer.GetInvalidationFrame());
}

// Out-of-range values are stored on one renderer, copied by serialization to a second, and read
// after CheckConsistency and then AwakeFromLoad have run on that copy.
TEST_F(TilemapRendererTest, ALoadedRendererIsRepairedAndCarriesItsMaskInteraction)
{
    GameObject& go = NewGameObject("Stored");
    m_Made.push_back(&go);
    TilemapRenderer& stored = AddComponent<TilemapRenderer>(go);
    // Each axis is repaired by itself: 0 and -3 both become 1, and 5 is kept. The culling bounds
    // below work the same way with a floor of 0, so (-1, 2, -0.5) becomes (0, 2, 0).
    stored.SetChunkSize(Vector3Int(0, -3, 5));
    stored.SetChunkCullingBounds(Vector3f(-1, 2, -0.5f));
    stored.SetMaskInteraction(2);
    // Three materials are cut to one by the load.
    stored.SetMaterialCount(3);
    GameObject& other = NewGameObject("Loaded");
    m_Made.push_back(&other);
    TilemapRenderer& loaded = AddComponent<TilemapRenderer>(other);
    CopySerialized(stored, loaded);
    loaded.CheckConsistency();
    loaded.AwakeFromLoad(kDefaultAwakeFromLoad);
    const Vector3Int size = loaded.GetChunkSize();
    EXPECT_EQ(1, size.x);
    EXPECT_EQ(1, size.y);
    EXPECT_EQ(5, size.z);
    EXPECT_EQ(Vector3f(0, 2, 0), loaded.GetChunkCullingBounds());
    EXPECT_EQ(1, loaded.GetMaterialCount());

    // The mask interaction is set as the integer 2 but reaches shaders as a float property, so it
    // is read back from the property sheet.
    const ShaderPropertySheet* sheet = loaded.GetCustomProperties();
    ASSERT_NE(nullptr, sheet);
    const int32_t index = sheet->FindPropertyIndex(GetPropertyID("_MaskInteraction"), kShaderPropFloat);
    // A negative index means the property is absent, so the test has to stop here before using it
    // for the read.
    ASSERT_GE(index, 0);
    EXPECT_EQ(2.0f, sheet->GetFloat(index));
}

TEST_F(TilemapRendererTest, CullingBoundsThatAreNotFiniteAreIgnored)
{
    Tilemap& tilemap = MakeTilemap();
    TilemapRenderer& renderer = AddComponent<TilemapRenderer>(tilemap.GetGameObject());
    renderer.SetChunkCullingBounds(Vector3f(0.5f, 0.5f, 0));
    // Moves the clock past the frame of the accepted change, so that a rejected value which still
    // invalidated the chunks would show as a newer frame.
    NextFrames(2);
    const int32_t frame = renderer.GetInvalidationFrame();
    const AABB bounds = renderer.GetTransformInfo().localAABB;
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each vector has one bad component on a different axis and two finite ones. A single bad
    // component rejects the whole vector, so the finite parts are not taken over either.
    for (const Vector3f& value : {Vector3f(inf, 1, 1), Vector3f(1, -inf, 1), Vector3f(1, 1, nan)})
    {
        renderer.SetChunkCullingBounds(value);
        EXPECT_EQ(Vector3f(0.5f, 0.5f, 0), renderer.GetChunkCullingBounds());
        EXPECT_EQ(frame, renderer.GetInvalidationFrame());
        EXPECT_EQ(bounds.m_Extent, renderer.GetTransformInfo().localAABB.m_Extent);
    }
    // Only x differs from the held value, 1 against 0.5, so the box grows by exactly 0.5 on that
    // axis.
    renderer.SetChunkCullingBounds(Vector3f(1, 0.5f, 0));
    EXPECT_EQ(m_Time->GetFrameCount(), renderer.GetInvalidationFrame());
    EXPECT_EQ(bounds.m_Extent.x + 0.5f, renderer.GetTransformInfo().localAABB.m_Extent.x);
}

TEST_F(TilemapRendererTest, ATileChangeMakesOnlyItsChunkStale)
{
    Tilemap& tilemap = MakeTilemap();
    GameObject& go = tilemap.GetGameObject();
    TilemapRenderer& renderer = AddComponent<TilemapRenderer>(go);
    renderer.SetChunkSize(Vector3Int(4, 4, 1));
    // Nine chunks around the origin, and a tenth below them for the cell at y = -5.
    for (int32_t y = -1; y <= 1; ++y)
        for (int32_t x = -1; x <= 1; ++x)
            renderer.FindOrAddChunk(TilemapChunkKey{x, y}).buildStamp = 5;
    renderer.FindOrAddChunk(TilemapChunkKey{-1, -2});

    struct Case
    {
        Vector3Int cell;
        TilemapChunkKey chunk;
    };
    // Cells map to chunks by division rounded down, not toward zero: with size 4, x = -1 and x =
    // -4 both give -1, and y = -5 gives -2. Rounding toward zero would put cell -1 in chunk 0. The
    // z of 7 plays no part.
    for (const Case& c : {Case{{0, 0, 0}, {0, 0}}, Case{{3, 3, 7}, {0, 0}}, Case{{4, 0, 0}, {1, 0}},
                          Case{{-1, 0, 0}, {-1, 0}}, Case{{-4, -4, 0}, {-1, -1}}, Case{{-4, -5, 0}, {-1, -2}}})
    {
        // The previous case left one stamp at -1, so every stamp is reset before the next message.
        for (auto& entry : renderer.GetChunks())
            entry.second.buildStamp = 5;
        SendTileChanged(go, c.cell, 0);
        // A stamp of -1 is the mark of a stale chunk; the other nine must still read 5.
        for (const auto& entry : renderer.GetChunks())
            EXPECT_EQ(entry.first == c.chunk ? -1 : 5, entry.second.buildStamp)
                << c.cell.x << "," << c.cell.y << " chunk " << entry.first.x << "," << entry.first.y;
    }

    // A cell outside every cached chunk adds none; a zero chunk size ignores changes.
    SendTileChanged(go, Vector3Int(100, 100, 0), 0);
    // Cell (100, 100) would lie in chunk (25, 25). It is not cached, and a change must look chunks
    // up without inserting them, so the count stays at 9 + 1.
    EXPECT_EQ(10u, renderer.GetChunks().size());
    // A width of 0 would be a division by zero when the cell's chunk is worked out, so the handler
    // has to leave before that.
    renderer.SetChunkSize(Vector3Int(0, 4, 1));
    for (auto& entry : renderer.GetChunks())
        entry.second.buildStamp = 5;
    SendTileChanged(go, Vector3Int(0, 0, 0), 0);
    EXPECT_EQ(5, (renderer.GetChunks()[TilemapChunkKey{0, 0}].buildStamp));
}

// RowStart gives the first cell x of a chunk's k-th visited row, and ChunkOfCell is its inverse.
// The two must agree, or a change would mark a different chunk from the one that draws the cell.
TEST_F(TilemapRendererTest, HexagonRowsShiftByTheirVisitingOrder)
{
    const Vector3Int size(4, 6, 1);
    // Sort order 1: the k-th row starts trunc(k / 2) cells right of the chunk origin.
    for (int32_t k = 0; k < 6; ++k)
        EXPECT_EQ(k / 2, TilemapRenderer::RowStart(0, k, size, 1, true)) << k;
    // Order 0 shifts left: m = -1 - k.
    EXPECT_EQ(0, TilemapRenderer::RowStart(0, 0, size, 0, true));
    // Here m = -2 and half of it is -1. For k = 0 above, m = -1 and the half truncates to 0;
    // rounding down would wrongly shift the first row.
    EXPECT_EQ(-1, TilemapRenderer::RowStart(0, 1, size, 0, true));
    // Chunk 1 starts at x = 4; k = 5 gives m = -6, a shift of -3, so the row starts at 1. Without
    // the hexagon shift, the next check, it starts at 4.
    EXPECT_EQ(4 + -3, TilemapRenderer::RowStart(1, 5, size, 0, true));
    EXPECT_EQ(4, TilemapRenderer::RowStart(1, 5, size, 0, false));

    // The chunk of a cell follows the shifted rows: row 4 of chunk (0, 0) in order 1 holds x 2 to 5.
    struct Case
    {
        Vector3Int cell;
        int32_t order;
        TilemapChunkKey chunk;
    };
    // In order 2 rows are visited from the top, so k = 5 - y within the chunk. Row 5 has k = 0 and
    // holds x 0 to 3, while row 0 has k = 5, shifts by -3 and holds x -3 to 0. Cell (0, 6) opens
    // the next chunk row, where k starts again at 0.
    for (const Case& c : {Case{{2, 4, 0}, 1, {0, 0}}, Case{{5, 4, 0}, 1, {0, 0}}, Case{{1, 4, 0}, 1, {-1, 0}},
                          Case{{6, 4, 0}, 1, {1, 0}}, Case{{-1, 1, 0}, 0, {0, 0}}, Case{{3, 1, 0}, 0, {1, 0}},
                          Case{{0, 5, 0}, 2, {0, 0}}, Case{{-3, 0, 0}, 2, {0, 0}}, Case{{0, 6, 0}, 1, {0, 1}}})
    {
        const TilemapChunkKey key = TilemapRenderer::ChunkOfCell(c.cell, size, c.order, true);
        EXPECT_EQ(c.chunk.x, key.x) << c.cell.x << "," << c.cell.y << " order " << c.order;
        EXPECT_EQ(c.chunk.y, key.y) << c.cell.x << "," << c.cell.y << " order " << c.order;
    }
}

// The chunks a range gathers are those its tiles lie in (as each tile's own chunk says) and those cached, in sort
// order, whether the range is small or millions of chunks wide, in both layouts and every sort order.
TEST_F(TilemapRendererTest, AGatheredRangeHoldsTheChunksOfItsTilesAndTheCachedOnesInSortOrder)
{
    Tilemap& tilemap = MakeTilemap();
    TilemapRenderer& renderer = AddComponent<TilemapRenderer>(tilemap.GetGameObject());
    const Vector3Int size(4, 6, 1);
    renderer.SetChunkSize(size);
    // Several cells share a chunk in one layout and part in the other. The last two sit at the
    // ends of the integer range, so the chunk arithmetic must not overflow there.
    const std::vector<Vector3Int> cells = {{0, 0, 0},
                                           {3, 0, 2},
                                           {4, 0, 0},
                                           {-1, 1, 0},
                                           {2, 4, 0},
                                           {5, 4, 0},
                                           {6, 4, 0},
                                           {1, 4, 0},
                                           {0, 5, 0},
                                           {-3, 0, 0},
                                           {0, 6, 0},
                                           {9, -7, 0},
                                           {-40, 3, 0},
                                           {40, 30, 0},
                                           {INT32_MAX, INT32_MAX, 0},
                                           {INT32_MIN, INT32_MIN, 0}};
    for (const Vector3Int& cell : cells)
        PlaceTile(tilemap, cell);
    // No tile lies in this chunk, so it can be gathered only through the cache. It is inside the
    // two wide ranges and outside the two small ones.
    const TilemapChunkKey cached{100, -100};
    for (const int32_t layout : {kCellLayoutRectangle, kCellLayoutHexagon})
    {
        GetGrid()->SetCellLayout(layout);
        for (int32_t order = 0; order < 4; ++order)
        {
            renderer.SetSortOrder(order);
            // Requested after the layout and order are set, so the chunk is cached for this pass
            // whatever those changes did to the cache.
            renderer.FindOrAddChunk(cached);
            struct Range
            {
                int32_t firstX, firstY, lastX, lastY;
            };
            // Both ends are inclusive. The third range spans 4000001 chunks a side, about 1.6e13
            // keys, so gathering has to go by tiles and cached chunks rather than step through
            // every key.
            for (const Range& r : {Range{-1, -1, 2, 6}, Range{0, 0, 0, 0}, Range{-2000000, -2000000, 2000000, 2000000},
                                   Range{INT32_MIN, INT32_MIN, INT32_MAX - 1, INT32_MAX - 1}})
            {
                const auto inRange = [&](const TilemapChunkKey& key)
                { return key.x >= r.firstX && key.x <= r.lastX && key.y >= r.firstY && key.y <= r.lastY; };
                // Orders 0 and 1 take rows upward, 2 and 3 downward; even orders take cells to the
                // right, odd ones to the left. Negating a descending axis lets one plain ascending
                // sort of (row, column) pairs stand for every order, and 64 bits keep the negation
                // from overflowing.
                const bool rowsUp = order < 2, cellsRight = order == 0 || order == 2;
                std::vector<std::pair<int64_t, int64_t>> expected;
                std::vector<TilemapChunkKey> keys;
                for (const Vector3Int& cell : cells)
                    keys.push_back(TilemapRenderer::ChunkOfCell(cell, size, order, layout == kCellLayoutHexagon));
                keys.push_back(cached);
                for (const TilemapChunkKey& key : keys)
                    if (inRange(key))
                        expected.emplace_back(rowsUp ? int64_t(key.y) : -int64_t(key.y),
                                              cellsRight ? int64_t(key.x) : -int64_t(key.x));
                std::sort(expected.begin(), expected.end());
                // Tiles that share a chunk gave the same key more than once, but a gathered chunk
                // must appear once. The sort above is needed for unique to find the repeats.
                expected.erase(std::unique(expected.begin(), expected.end()), expected.end());

                std::vector<TilemapChunkKey> gathered;
                renderer.GatherChunks(r.firstX, r.firstY, r.lastX, r.lastY, true, gathered);
                std::vector<std::pair<int64_t, int64_t>> got;
                for (const TilemapChunkKey& key : gathered)
                    got.emplace_back(rowsUp ? int64_t(key.y) : -int64_t(key.y),
                                     cellsRight ? int64_t(key.x) : -int64_t(key.x));
                EXPECT_EQ(expected, got) << "layout " << layout << " order " << order << " range " << r.firstX << ","
                                         << r.firstY << " to " << r.lastX << "," << r.lastY;
                // Without the tiles, only the cached chunk.
                renderer.GatherChunks(r.firstX, r.firstY, r.lastX, r.lastY, false, gathered);
                // The vector still holds the previous result when passed in, so GatherChunks must
                // replace its contents rather than append. A count of 0 or 1 also shows that
                // gathering with tiles added nothing to the cache.
                EXPECT_EQ(inRange(cached) ? 1u : 0u, gathered.size());
            }
        }
    }
}

TEST_F(TilemapRendererTest, EvictionDropsOnlyTheOldestUnusedChunksPastTheKeptCount)
{
    Tilemap& tilemap = MakeTilemap();
    TilemapRenderer& renderer = AddComponent<TilemapRenderer>(tilemap.GetGameObject());
    renderer.SetMaxChunkCount(16);
    renderer.SetMaxFrameAge(10);
    NextFrames(30);
    const int32_t now = m_Time->GetFrameCount();
    // 20 chunks last used at now - 25 + i: chunks 0 to 14 are older than the frame age.
    for (int32_t i = 0; i < 20; ++i)
        renderer.FindOrAddChunk(TilemapChunkKey{i, 0}).lastUse = now - 25 + i;

    // A node holds chunk 0's geometry past its eviction.
    TilemapChunkGeometry* held = renderer.GetChunks()[TilemapChunkKey{0, 0}].geometry;
    held->Retain();
    held->tileCount = 3;

    // The cache may keep the larger of the chunk limit and the visible count, here 16 rather than
    // 4. Fifteen chunks are old enough to go, but dropping the four oldest, 0 to 3, already brings
    // 20 down to 16.
    renderer.EvictChunks(4);
    EXPECT_EQ(16u, renderer.GetChunks().size());
    for (int32_t i = 0; i < 20; ++i)
        EXPECT_EQ(i >= 4, renderer.GetChunks().count(TilemapChunkKey{i, 0}) == 1) << i;
    // The count was 2, one for the cache and one for the holder; eviction gives up only the
    // cache's share, so the geometry and its tile count survive.
    EXPECT_EQ(1, held->refCount.load());
    EXPECT_EQ(3, held->tileCount);
    // Drops the last reference, so held must not be used after this.
    held->Release();

    // Nothing goes while the rest are younger than the frame age, nor below the visible count.
    for (auto& entry : renderer.GetChunks())
        entry.second.lastUse = now;
    renderer.FindOrAddChunk(TilemapChunkKey{0, 5}).lastUse = now - 100;
    // With 20 visible chunks the kept count is 20, so all 17 stay although one is 100 frames old.
    // The next call passes 4, the limit falls back to 16, and that old chunk goes.
    renderer.EvictChunks(20);
    EXPECT_EQ(17u, renderer.GetChunks().size());
    renderer.EvictChunks(4);
    EXPECT_EQ(16u, renderer.GetChunks().size());
    renderer.FindOrAddChunk(TilemapChunkKey{0, 6}).lastUse = now;
    // The cache is one over its limit again, but every chunk was used this frame. The limit
    // therefore yields to age, and the cache can stay above 16.
    renderer.EvictChunks(4);
    EXPECT_EQ(17u, renderer.GetChunks().size());
}

TEST_F(TilemapRendererTest, NodeListsHoldTheCachedVisibleChunksInSortOrder)
{
    Tilemap& tilemap = MakeTilemap();
    TilemapRenderer& renderer = AddComponent<TilemapRenderer>(tilemap.GetGameObject());
    renderer.SetChunkSize(Vector3Int(2, 2, 1));
    // Cells 0..3 by 0..3: chunks 0..1 by 0..1; (1, 1) is not cached.
    renderer.SetVisibleRect(TilemapVisibleRect{0, 0, 3, 3});
    int32_t fx, fy, lx, ly;
    ASSERT_EQ(4, renderer.GetVisibleChunkRange(fx, fy, lx, ly));
    // Positions in this vector are the numbers used in the expected lists: 0 is (0, 0), 1 is (1,
    // 0) and 2 is (0, 1).
    std::vector<TilemapChunkGeometry*> byKey;
    for (const TilemapChunkKey key : {TilemapChunkKey{0, 0}, TilemapChunkKey{1, 0}, TilemapChunkKey{0, 1}})
        byKey.push_back(renderer.FindOrAddChunk(key).geometry);
    // The chunks were added in the previous frame, so a lastUse equal to the current frame at the
    // end must come from making a list.
    NextFrames(1);

    RenderNodeQueue queue(kMemRenderer);
    PageAllocatorBlock block(queue.GetPageAllocator());
    struct Case
    {
        int32_t order;
        std::vector<int> expected;
    };
    // Order 3 goes from the top row down and from right to left: (1, 1) is skipped, then come (0,
    // 1), (1, 0) and (0, 0), which gives 2, 1, 0.
    for (const Case& c : {Case{0, {0, 1, 2}}, Case{1, {1, 0, 2}}, Case{2, {2, 0, 1}}, Case{3, {2, 1, 0}}})
    {
        renderer.SetSortOrder(c.order);
        // Four chunks are visible but the list counts three: an uncached chunk is left out, not
        // built and not stored as a null entry.
        TilemapChunkList* list = renderer.MakeChunkList(block, 4);
        ASSERT_NE(nullptr, list);
        ASSERT_EQ(3, list->count) << c.order;
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(byKey[size_t(c.expected[size_t(i)])], list->chunks[i]) << c.order << " at " << i;
            // One reference belongs to the cache and one to the list, which is what lets a list
            // outlive an eviction.
            EXPECT_EQ(2, list->chunks[i]->refCount.load());
        }
        // Each list must be released once. If it were not, the next order would find a count of 3
        // instead of 2.
        TilemapRenderer::ReleaseChunkList(*list);
    }
    EXPECT_EQ(m_Time->GetFrameCount(), (renderer.GetChunks()[TilemapChunkKey{0, 1}].lastUse));
    EXPECT_EQ(1, byKey[0]->refCount.load());

    // With nothing in view the rectangle is all zero: one chunk at the origin.
    renderer.SetVisibleRect(TilemapVisibleRect{});
    EXPECT_EQ(1, renderer.GetVisibleChunkRange(fx, fy, lx, ly));
    // The last cell is inclusive, so a last x of -1 below a first x of 0 is how an empty rectangle
    // is written; it gives no chunks, unlike the all-zero one.
    renderer.SetVisibleRect(TilemapVisibleRect{0, 0, -1, 3});
    EXPECT_EQ(0, renderer.GetVisibleChunkRange(fx, fy, lx, ly));
}

TEST_F(TilemapRendererTest, TwoMaterialsDrawNothingAndNameTheGameObject)
{
    Tilemap& tilemap = MakeTilemap();
    TilemapRenderer& renderer = AddComponent<TilemapRenderer>(tilemap.GetGameObject());
    renderer.SetMaterialCount(2);
    RenderNodeQueue queue(kMemRenderer);
    RenderNodePrepareInfo info = {0.0f, 0, nullptr, nullptr};
    // The capture has to exist before the call, or the message would be missed.
    LogCapture log;
    // More than one material makes the renderer refuse to queue a node: it returns the none value
    // and logs the message once for the call.
    EXPECT_EQ(kRenderNodeNone, renderer.AddAsRenderNode(queue, info));
    EXPECT_EQ(1, log.Count("Tilemap has more than 1 material attached to its TilemapRenderer. Use Debug Inspector to "
                           "reset the TilemapRenderer's material list."));
}
} // namespace
