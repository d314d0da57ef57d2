// The camera pass and chunk building: which cells a camera sees, which chunks a pass rebuilds after a tile
// change, and what a built chunk holds (tiles in visiting order, tiles without sprite data left out); individual
// mode's sprite nodes, one per tile.

#include "Modules/Tilemap/Tests/TilemapTestSupport.h"
#include "Modules/Tilemap/TilemapRenderer.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/Camera/DeviceMatrixHelpers.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Tests/TestRenderers.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Support/GlobalJobQueueScope.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <vector>

namespace
{

class TilemapChunkBuildTest : public tilemaptest::TilemapClockTest
{
protected:
    void SetUp() override
    {
        // Building a queue makes the engine's default material on first use: a test that makes it removes it.
        const size_t before = Object::GetLoadedObjectCount();
        m_DefaultMaterial = Material::GetDefaultMaterial();
        if (Object::GetLoadedObjectCount() == before)
            m_DefaultMaterial = nullptr;
        tilemaptest::TilemapClockTest::SetUp();
    }
    void TearDown() override
    {
        tilemaptest::TilemapClockTest::TearDown();
        if (m_DefaultMaterial != nullptr)
            DestroyObjectHighLevel(m_DefaultMaterial);
    }
    // An orthographic view of world x in [left, right] and y in [bottom, top].
    static void View(float left, float right, float bottom, float top, Plane planes[6])
    {
        Matrix4x4f culling;
        culling.SetOrtho(left, right, bottom, top, -100.0f, 100.0f);
        ExtractProjectionPlanes(culling, planes);
    }
    static void WaitForBuilds(TilemapRenderer& renderer)
    {
        for (auto& entry : renderer.GetChunks())
            entry.second.geometry->CompleteBuild();
    }
    static TilemapChunkGeometry* GeometryOf(TilemapRenderer& renderer, int32_t x, int32_t y)
    {
        auto found = renderer.GetChunks().find(TilemapChunkKey{x, y});
        return found == renderer.GetChunks().end() ? nullptr : found->second.geometry;
    }
    // A tilemap of 4 x 4 cells, each with the one sprite, and its renderer in chunks of 2 x 2.
    TilemapRenderer& MakeFilledTilemap(Tilemap*& out)
    {
        Tilemap& tilemap = MakeTilemap();
        m_Sprite = MakeSprite();
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 4; ++x)
                PlaceTile(tilemap, Vector3Int(x, y, 0), ColorRGBAf(1, 1, 1, 1), m_Sprite->GetInstanceID());
        TilemapRenderer& renderer = AddComponent<TilemapRenderer>(tilemap.GetGameObject());
        renderer.SetChunkSize(Vector3Int(2, 2, 1));
        renderer.SetDetectChunkCullingBounds(1);
        out = &tilemap;
        return renderer;
    }

    // The renderer's nodes for a camera that sees it, once its builds are done.
    static void PrepareNodes(TilemapRenderer& renderer, RenderNodeQueue& queue)
    {
        WaitForBuilds(renderer);
        renderertest::TestCulling culling;
        culling.Add(kSceneRangeDynamic, renderer);
        queue.Build(culling.Sources(), 0);
    }

    Sprite* m_Sprite = nullptr;
    Material* m_DefaultMaterial = nullptr;
    GlobalJobQueueScope m_Jobs{2};
};

TEST_F(TilemapChunkBuildTest, TheCameraSeesTheCellsOfTheChunksInItsView)
{
    Tilemap* tilemap = nullptr;
    TilemapRenderer& renderer = MakeFilledTilemap(tilemap);
    // The chunk range of a tilemap covers its stored box; loading sets it, here the renderer's own view
    // decides. Cells are 1 x 1 with the origin at cell (0, 0)'s corner.
    Plane planes[6];
    View(0.2f, 1.8f, 0.2f, 1.8f, planes);
    TilemapVisibleRect rect = renderer.ComputeVisibleRect(planes);
    EXPECT_EQ(0.0f, rect.minX);
    EXPECT_EQ(0.0f, rect.minY);
    // The tilemap's stored size is empty, so its range is chunk (0, 0) alone.
    EXPECT_EQ(1.0f, rect.maxX);
    EXPECT_EQ(1.0f, rect.maxY);

    View(50.0f, 60.0f, 50.0f, 60.0f, planes);
    rect = renderer.ComputeVisibleRect(planes);
    EXPECT_EQ(0.0f, rect.minX);
    EXPECT_EQ(0.0f, rect.maxX);
    EXPECT_EQ(0.0f, rect.minY);
    EXPECT_EQ(0.0f, rect.maxY);
}

// A loaded box whose end lies past the 32-bit range (origin + size) is seen in wide arithmetic.
TEST_F(TilemapChunkBuildTest, AStoredBoxReachingPastTheIntegerRangeIsSeenWithoutOverflow)
{
    Tilemap* tilemap = nullptr;
    TilemapRenderer& renderer = MakeFilledTilemap(tilemap);
    renderer.SetChunkSize(Vector3Int(1 << 24, 1 << 24, 1));
    Plane planes[6];
    View(0.2f, 1.8f, 0.2f, 1.8f, planes);
    tilemap->SetSize(Vector3Int{INT32_MAX, INT32_MAX, 1});
    tilemap->SetOrigin(Vector3Int{-(1 << 30), -(1 << 30), 0});
    TilemapVisibleRect rect = renderer.ComputeVisibleRect(planes);
    // The chunks at cell 0 and (by their widened boxes) just before it.
    EXPECT_GE(rect.minX, -float(1 << 24));
    EXPECT_LE(rect.minX, 0.0f);
    EXPECT_EQ(float((1 << 24) - 1), rect.maxX);
    EXPECT_EQ(float((1 << 24) - 1), rect.maxY);
    // A chunk of 2^48 cells builds for what it holds.
    renderer.ScheduleChunkBuilds(0, 0, 0, 0);
    WaitForBuilds(renderer);
    ASSERT_EQ(1u, renderer.GetChunks().size());
    EXPECT_EQ(16, renderer.GetChunks().begin()->second.geometry->tileCount);
    // Its chunks all lie far beyond the view.
    tilemap->SetOrigin(Vector3Int{1 << 30, 1 << 30, 0});
    rect = renderer.ComputeVisibleRect(planes);
    EXPECT_EQ(0.0f, rect.minX);
    EXPECT_EQ(0.0f, rect.maxX);

    // A box of billions of one-cell chunks around the tiles, all in view: the search and the camera pass cost
    // what the tiles hold, and only the chunks of the tiles get cache entries.
    renderer.SetChunkSize(Vector3Int(1, 1, 1));
    renderer.SetChunkCullingBounds(Vector3f(1e9f, 1e9f, 0.0f));
    tilemap->SetOrigin(Vector3Int{-(1 << 30), -(1 << 30), 0});
    tilemap->SetSize(Vector3Int{INT32_MAX, INT32_MAX, 1});
    renderer.CameraPass(planes);
    EXPECT_EQ(0.0f, renderer.GetVisibleRect().minX);
    EXPECT_EQ(3.0f, renderer.GetVisibleRect().maxX);
    EXPECT_EQ(3.0f, renderer.GetVisibleRect().maxY);
    WaitForBuilds(renderer);
    EXPECT_EQ(16u, renderer.GetChunks().size());
}

TEST_F(TilemapChunkBuildTest, ATileChangeRebuildsOnlyItsChunkInTheNextPass)
{
    Tilemap* tilemap = nullptr;
    TilemapRenderer& renderer = MakeFilledTilemap(tilemap);
    renderer.SetVisibleRect(TilemapVisibleRect{0, 0, 3, 3});
    renderer.ScheduleChunkBuilds(0, 0, 1, 1);
    WaitForBuilds(renderer);
    ASSERT_EQ(4u, renderer.GetChunks().size());
    std::map<std::pair<int, int>, TilemapChunkGeometry*> held;
    for (auto& entry : renderer.GetChunks())
    {
        EXPECT_EQ(4, entry.second.geometry->tileCount);
        ASSERT_EQ(1u, entry.second.geometry->meshes.size());
        EXPECT_EQ(16u, entry.second.geometry->meshes[0].vertexData->GetVertexCount());
        // As a render node of this frame would.
        entry.second.geometry->Retain();
        held[{entry.first.x, entry.first.y}] = entry.second.geometry;
    }

    NextFrames(1);
    TilemapTileChange change{Vector3Int(3, 0, 0), 0};
    MessageData data;
    data.SetData(&change, nullptr);
    tilemap->GetGameObject().SendMessage(kOnTilemapTileChanged, data);
    renderer.ScheduleChunkBuilds(0, 0, 1, 1);
    WaitForBuilds(renderer);
    for (auto& entry : held)
    {
        TilemapChunkGeometry* now = GeometryOf(renderer, entry.first.first, entry.first.second);
        if (entry.first == std::make_pair(1, 0))
        {
            EXPECT_NE(entry.second, now) << "the changed chunk has new geometry";
            EXPECT_EQ(4, now->tileCount);
            EXPECT_EQ(4, entry.second->tileCount) << "the old one still draws for its node";
        }
        else
            EXPECT_EQ(entry.second, now);
        entry.second->Release();
    }
}

TEST_F(TilemapChunkBuildTest, ChunksOfOneCellHoldOneTileEach)
{
    Tilemap* tilemap = nullptr;
    TilemapRenderer& renderer = MakeFilledTilemap(tilemap);
    renderer.SetChunkSize(Vector3Int(1, 1, 1));
    // A stored colour that is not a number packs as 0.
    tilemap->GetTileColorArray()[tilemap->GetTiles()[Vector3Int(0, 0, 0)].m_TileColorIndex].m_Data =
        ColorRGBAf(std::numeric_limits<float>::quiet_NaN(), 1, 1, 1);
    // Column 4 holds no tiles: its chunks get no entry, however wide the range.
    for (const int32_t last : {4, 1 << 20})
    {
        renderer.ScheduleChunkBuilds(-last, -last, last, last);
        WaitForBuilds(renderer);
        EXPECT_EQ(16u, renderer.GetChunks().size());
        for (auto& entry : renderer.GetChunks())
            EXPECT_EQ(1, entry.second.geometry->tileCount) << entry.first.x << "," << entry.first.y;
    }
    const SharedMeshData& first = *GeometryOf(renderer, 0, 0)->meshes[0].vertexData;
    const uint8_t* colour = first.m_VertexData.GetChannelPointer(kVertexChannelColor).data;
    EXPECT_EQ(0, colour[0]);
    EXPECT_EQ(255, colour[1]);
    // A cached chunk whose tile goes is rebuilt empty.
    tilemap->ClearTileData(Vector3Int(2, 1, 0));
    tilemap->GetTiles().erase(Vector3Int(2, 1, 0));
    renderer.GetChunks()[TilemapChunkKey{2, 1}].buildStamp = -1;
    renderer.ScheduleChunkBuilds(0, 0, 4, 3);
    WaitForBuilds(renderer);
    EXPECT_EQ(0, GeometryOf(renderer, 2, 1)->tileCount);
    EXPECT_TRUE(GeometryOf(renderer, 2, 1)->meshes.empty());
}

TEST_F(TilemapChunkBuildTest, TilesOfOneCellFollowTheSortOrderInZ)
{
    Tilemap& tilemap = MakeTilemap();
    Sprite* sprite = MakeSprite();
    const float reds[3] = {0.0f, 0.4f, 0.8f};
    for (int32_t z = 0; z < 3; ++z)
        PlaceTile(tilemap, Vector3Int(0, 0, z), ColorRGBAf(reds[z], 0, 0, 1), sprite->GetInstanceID());
    // A tile whose sprite index lies past the arrays, and one whose sprite is not loaded, emit nothing.
    PlaceTile(tilemap, Vector3Int(0, 0, 3)).m_TileSpriteIndex = 99;
    Tile& unloaded = PlaceTile(tilemap, Vector3Int(0, 0, 4));
    unloaded.m_TileSpriteIndex = tilemap.AddSprite(InstanceID(987654));
    TilemapRenderer& renderer = AddComponent<TilemapRenderer>(tilemap.GetGameObject());
    renderer.SetChunkSize(Vector3Int(1, 1, 1));
    for (int32_t order = 0; order < 4; ++order)
    {
        renderer.SetSortOrder(order);
        renderer.GetChunks().clear();
        renderer.ScheduleChunkBuilds(0, 0, 0, 0);
        WaitForBuilds(renderer);
        TilemapChunkGeometry* geometry = GeometryOf(renderer, 0, 0);
        ASSERT_NE(nullptr, geometry);
        EXPECT_EQ(3, geometry->tileCount);
        ASSERT_EQ(1u, geometry->meshes.size());
        const SharedMeshData& mesh = *geometry->meshes[0].vertexData;
        ASSERT_EQ(12u, mesh.GetVertexCount());
        const VertexChannelPointer colors = mesh.m_VertexData.GetChannelPointer(kVertexChannelColor);
        std::vector<int> firstReds;
        for (uint32_t tile = 0; tile < 3; ++tile)
            firstReds.push_back(colors.data[size_t(tile * 4) * colors.stride]);
        const bool ascending = order == 0 || order == 2;
        EXPECT_EQ(ascending ? std::vector<int>({0, 102, 204}) : std::vector<int>({204, 102, 0}), firstReds)
            << "order " << order;
        // Indices point into each tile's own vertices.
        EXPECT_EQ(mesh.m_IndexBuffer.size() / 2, size_t(mesh.m_SubMeshes[0].indexCount));
        EXPECT_EQ(11u, mesh.GetLargestIndex(0, mesh.m_SubMeshes[0].indexCount));
        for (auto& entry : renderer.GetChunks())
            entry.second.geometry->Release();
    }
    renderer.GetChunks().clear();
}
TEST_F(TilemapChunkBuildTest, IndividualModeGivesEachTileASpriteNodeWithItsOwnBoundsAndNoGaps)
{
    Tilemap& tilemap = MakeTilemap();
    Sprite* sprite = MakeSprite();
    // Two rows of five cells in chunks of 2 x 2, and one tile whose sprite index is past the arrays.
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 5; ++x)
            PlaceTile(tilemap, Vector3Int(x, y, 0), ColorRGBAf(1, 1, 1, 1), sprite->GetInstanceID());
    PlaceTile(tilemap, Vector3Int(0, 1, 1)).m_TileSpriteIndex = 99;
    TilemapRenderer& renderer = AddComponent<TilemapRenderer>(tilemap.GetGameObject());
    renderer.SetMode(1);
    renderer.SetChunkSize(Vector3Int(2, 2, 1));
    renderer.SetDetectChunkCullingBounds(1);
    GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());
    const auto nodes = [&]
    {
        RenderNodeQueue queue(kMemRenderer);
        PrepareNodes(renderer, queue);
        std::vector<Vector3f> centres;
        for (int32_t i = 0; i < queue.GetNodeCount(); ++i)
        {
            const RenderNode& node = queue.GetNode(uint32_t(i));
            EXPECT_NE(nullptr, node.perTypeData);
            EXPECT_NE(nullptr, node.draw);
            centres.push_back(node.transformInfo.worldAABB.m_Center);
        }
        return centres;
    };

    // Visible chunks without tiles give no node.
    renderer.SetVisibleRect(TilemapVisibleRect{20, 20, 21, 21});
    renderer.ScheduleChunkBuilds(10, 10, 10, 10);
    EXPECT_TRUE(nodes().empty());

    renderer.SetVisibleRect(TilemapVisibleRect{0, 0, 5, 1});
    renderer.ScheduleChunkBuilds(0, 0, 2, 0);
    const std::vector<Vector3f> centres = nodes();
    // Chunk by chunk, row by row; the broken tile of cell (0, 1) leaves no gap.
    const int32_t cells[10][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 0}, {3, 0}, {2, 1}, {3, 1}, {4, 0}, {4, 1}};
    ASSERT_EQ(10u, centres.size());
    Vector3f spriteCentre, spriteExtent;
    sprite->CalculateBounds(false, false, false, spriteCentre, spriteExtent);
    for (size_t i = 0; i < 10; ++i)
    {
        const Vector3f cell = tilemap.CellToWorld(Vector3Int(cells[i][0], cells[i][1], 0));
        EXPECT_NEAR(cell.x + 0.5f + spriteCentre.x, centres[i].x, 1e-4f) << "node " << i;
        EXPECT_NEAR(cell.y + 0.5f + spriteCentre.y, centres[i].y, 1e-4f) << "node " << i;
    }

    // Within a chunk, rows go up for orders 0 and 1 and down for 2 and 3; cells go right for 0 and 2.
    renderer.SetVisibleRect(TilemapVisibleRect{0, 0, 1, 1});
    const int32_t orders[4][4][2] = {{{0, 0}, {1, 0}, {0, 1}, {1, 1}},
                                     {{1, 0}, {0, 0}, {1, 1}, {0, 1}},
                                     {{0, 1}, {1, 1}, {0, 0}, {1, 0}},
                                     {{1, 1}, {0, 1}, {1, 0}, {0, 0}}};
    for (int32_t order = 0; order < 4; ++order)
    {
        renderer.SetSortOrder(order);
        const std::vector<Vector3f> seen = nodes();
        ASSERT_EQ(4u, seen.size()) << "order " << order;
        for (size_t i = 0; i < 4; ++i)
        {
            const Vector3f cell = tilemap.CellToWorld(Vector3Int(orders[order][i][0], orders[order][i][1], 0));
            EXPECT_NEAR(cell.x + 0.5f + spriteCentre.x, seen[i].x, 1e-4f) << "order " << order << " node " << i;
            EXPECT_NEAR(cell.y + 0.5f + spriteCentre.y, seen[i].y, 1e-4f) << "order " << order << " node " << i;
        }
    }
}
// A chunk-mode node is prepared in a job unless the cache has chunks to evict: those renderers are the main
// thread's, which evicts after making the node.
TEST_F(TilemapChunkBuildTest, AChunkNodeWithAnOversizedCacheIsPreparedWhereItEvicts)
{
    Tilemap* tilemap = nullptr;
    TilemapRenderer& renderer = MakeFilledTilemap(tilemap);
    renderer.SetMaxChunkCount(4);
    renderer.SetMaxFrameAge(2);
    GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());
    const auto build = [&]
    {
        RenderNodeQueue queue(kMemRenderer);
        PrepareNodes(renderer, queue);
        ASSERT_EQ(1, queue.GetNodeCount());
        EXPECT_EQ(4, static_cast<const TilemapChunkList*>(queue.GetNode(0).perTypeData)->count);
    };
    // Four visible chunks and four more, old, outside the view.
    for (int32_t y = 4; y < 8; ++y)
        for (int32_t x = 4; x < 8; ++x)
            PlaceTile(*tilemap, Vector3Int(x, y, 0), ColorRGBAf(1, 1, 1, 1), m_Sprite->GetInstanceID());
    renderer.ScheduleChunkBuilds(2, 2, 3, 3);
    NextFrames(5);
    renderer.SetVisibleRect(TilemapVisibleRect{0, 0, 3, 3});
    renderer.ScheduleChunkBuilds(0, 0, 1, 1);
    ASSERT_EQ(8u, renderer.GetChunks().size());
    build();
    EXPECT_EQ(4u, renderer.GetChunks().size()) << "the old chunks are evicted";
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 2; ++x)
            EXPECT_EQ(1u, renderer.GetChunks().count(TilemapChunkKey{x, y}));
    // Within the kept count, a node again.
    build();
    EXPECT_EQ(4u, renderer.GetChunks().size());
}
} // namespace
