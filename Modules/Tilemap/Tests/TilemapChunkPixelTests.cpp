// A tilemap drawn on Mesa through its chunk-mode node and the sprite shader: every cell shows its sprite's
// colour at its centre, and a changed tile changes its own cell in the next frame and no other. A change of the
// material's render state rebuilds every visible chunk. Nodes drawn together share draws by texture.

#include "Modules/Grid/Grid.h"
#include "Modules/Tilemap/Tilemap.h"
#include "Modules/Tilemap/TilemapRenderer.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/Camera/DeviceMatrixHelpers.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Tests/TestRenderers.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Graphics/Mesh/Tests/MeshDrawGLES.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/GlobalJobQueueScope.h"
#include "Tests/Support/InjectedClockTime.h"

#include <map>
#include <memory>
#include <vector>

namespace
{
// Fills tilemaps by hand, has their renderers build chunk geometry, and judges the result in three
// ways: by colours read back from a 64 x 64 target, by comparing geometry pointers between passes,
// and by counting draw calls. A test first writes tiles, then sets material, chunk size and
// visible rectangle, and only then schedules builds, because a build works from what is set by
// that time. The fixture supplies one-colour sprites, so a single pixel at a cell's centre tells
// which sprite was drawn there. It also keeps a global job queue alive for the length of each
// test.
const shaderdraw::Pixel kRed = {255, 0, 0, 255};
const shaderdraw::Pixel kGreen = {0, 255, 0, 255};
const shaderdraw::Pixel kBlue = {0, 0, 255, 255};

// Objects made by a test go to the front of m_Objects, so a sprite stands before its texture and a
// material made later stands before both: users come ahead of what they use.
class TilemapChunkPixelTest : public MeshDrawGLESTest
{
protected:
    void SetUp() override
    {
        // Building a queue makes the engine's default material once; it lives as long as the engine.
        Material::GetDefaultMaterial();
        // The base fixture comes up before the job queue and, in TearDown, goes down after it, so
        // the queue's whole life lies inside that of the base.
        MeshDrawGLESTest::SetUp();
        m_Jobs = std::make_unique<GlobalJobQueueScope>();
    }
    void TearDown() override
    {
        // Reset by hand because a member would otherwise be destroyed only with the fixture
        // object, after the base's TearDown has run.
        m_Jobs.reset();
        MeshDrawGLESTest::TearDown();
    }

    // A 4 x 4 texture of one colour as a sprite of half a unit, centred.
    Sprite* FlatSprite(const ColorRGBA32& colour)
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        m_Objects.insert(m_Objects.begin(), texture);
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning a pointer cannot do.
        EXPECT_TRUE(texture->InitTexture(4, 4, 4, 0));
        // 16 texels are the 4 x 4 of the texture. Every texel has the same colour, so it does not
        // matter which part of the sprite a checked pixel falls on.
        std::vector<ColorRGBA32> texels(16, colour);
        texture->SetPixels32(0, texels.data(), int64_t(texels.size()));
        texture->SetFilterMode(0);
        texture->UploadTexture();
        // The rectangle of 4 texels at 8 pixels per unit gives 4 / 8 = 0.5 unit, the cell size set
        // on the grids that are drawn. A pivot of (0.5, 0.5) puts the sprite's middle on its
        // anchor.
        Sprite* sprite = Sprite::CreateSprite(texture, Rectf(0, 0, 4, 4), Vector2f(0.5f, 0.5f), 8, 0,
                                              Sprite::kMeshFullRect, Vector4f(0, 0, 0, 0), false);
        m_Objects.insert(m_Objects.begin(), sprite);
        return sprite;
    }

    // The target's pixel at the centre of cell (x, y): cells of half a unit from (-1, -0.75).
    static const shaderdraw::Pixel& CellCentre(const std::vector<Pixel>& frame, int x, int y)
    {
        // The last 0.25 is half a cell. The target shows world -1 to 1 on 64 pixels, so a unit is
        // 32 pixels and row 0 is the lowest. Cell (1, 1) has its centre at (-0.25, 0), which is
        // column 0.75 * 32 = 24 and row 32, so index 32 * 64 + 24 = 2072. The returned reference
        // points into the frame, which must outlive it.
        const float worldX = -1.0f + 0.5f * float(x) + 0.25f;
        const float worldY = -0.75f + 0.5f * float(y) + 0.25f;
        const int column = int((worldX + 1.0f) * 32.0f);
        const int row = int((worldY + 1.0f) * 32.0f);
        return frame[size_t(row * 64 + column)];
    }

    // Held by pointer so that SetUp and TearDown choose when the queue starts and ends.
    std::unique_ptr<GlobalJobQueueScope> m_Jobs;
};

TEST_F(TilemapChunkPixelTest, EachCellShowsItsSpriteAndAChangedTileOnlyItsOwn)
{
    Sprite* red = FlatSprite(ColorRGBA32(255, 0, 0, 255));
    Sprite* green = FlatSprite(ColorRGBA32(0, 255, 0, 255));
    Material* material = Material::CreateMaterial(LoadPlayerDataShader("Sprites-Default.shader"), 0);
    m_Objects.insert(m_Objects.begin(), material);

    GameObject& gridObject = NewGameObject("Grid");
    Grid& grid = AddComponent<Grid>(gridObject);
    grid.SetCellSize(Vector3f(0.5f, 0.5f, 1.0f));
    GameObject& go = NewGameObject("Tilemap");
    SetParent(go, &gridObject);
    // Four cells of 0.5 reach from x = -1 to 1 and three from y = -0.75 to 0.75. That fills the
    // target's width and leaves a strip of 8 pixel rows free below and above, where the clear
    // colour can be checked. CellCentre has this position built in, so the two must change
    // together.
    go.QueryComponent<Transform>()->SetLocalPosition(Vector3f(-1.0f, -0.75f, 0.0f));
    Tilemap& tilemap = AddComponent<Tilemap>(go);
    tilemap.SetOrigin(Vector3Int{0, 0, 0});
    tilemap.SetSize(Vector3Int{4, 3, 1});
    const uint32_t redIndex = tilemap.AddSprite(red->GetInstanceID());
    const uint32_t greenIndex = tilemap.AddSprite(green->GetInstanceID());
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x)
        {
            Tile& tile = tilemap.GetTiles()[Vector3Int{x, y, 0}];
            tile.m_TileIndex = 0;
            // A checkerboard: cells whose x + y is even get red, the others green. Direct
            // neighbours always differ, so a tile drawn one cell off shows up as the wrong colour.
            tile.m_TileSpriteIndex = (x + y) % 2 == 0 ? redIndex : greenIndex;
            // The tile is written straight into the map, so the sprite's reference count is raised
            // by hand.
            tilemap.GetTileSpriteArray()[tile.m_TileSpriteIndex].m_RefCount += 1;
        }
    TilemapRenderer& renderer = AddComponent<TilemapRenderer>(go);
    renderer.SetMaterial(material->GetInstanceID(), 0);
    renderer.SetDetectChunkCullingBounds(1);
    renderer.UpdateLocalAABB();
    // The visible rectangle and the chunk range are given directly here, in place of a camera
    // pass. The rectangle is in cells, the range below in chunks.
    renderer.SetVisibleRect(TilemapVisibleRect{0, 0, 31, 31});
    renderer.ScheduleChunkBuilds(0, 0, 0, 0);

    DrawThroughNode(renderer, *material);
    std::vector<Pixel> frame = CaptureAll();
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ((x + y) % 2 == 0 ? kRed : kGreen, CellCentre(frame, x, y)) << x << "," << y;
    // Pixel (2, 2) lies near world (-0.92, -0.92), under the tilemap's lower edge at -0.75.
    EXPECT_EQ(kBlue, frame[size_t(2 * 64 + 2)]) << "outside the cells the clear colour stays";

    // Cell (1, 1) turns red: its chunk is stale and the next pass rebuilds it.
    Tile& changed = tilemap.GetTiles()[Vector3Int{1, 1, 0}];
    changed.m_TileSpriteIndex = redIndex;
    renderer.OnTileChanged(TilemapTileChange{Vector3Int{1, 1, 0}, 0});
    renderer.ScheduleChunkBuilds(0, 0, 0, 0);
    DrawThroughNode(renderer, *material);
    const std::vector<Pixel> after = CaptureAll();
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ((x == 1 && y == 1) || (x + y) % 2 == 0 ? kRed : kGreen, CellCentre(after, x, y)) << x << "," << y;

    DestroyGameObject(gridObject);
}
TEST_F(TilemapChunkPixelTest, AMaterialRenderStateChangeRebuildsEveryVisibleChunk)
{
    // The test moves time itself, so each frame step happens exactly where it is written.
    InjectedClockTime clock;
    TimeManager* time = clock.Install();
    Sprite* red = FlatSprite(ColorRGBA32(255, 0, 0, 255));
    // A shader whose culling follows a material property.
    Material* material = Material::CreateMaterial(LoadPlayerDataShader("Internal-Colored.shader"), 0);
    m_Objects.insert(m_Objects.begin(), material);
    GameObject& gridObject = NewGameObject("Grid");
    AddComponent<Grid>(gridObject);
    GameObject& go = NewGameObject("Tilemap");
    SetParent(go, &gridObject);
    Tilemap& tilemap = AddComponent<Tilemap>(go);
    tilemap.SetOrigin(Vector3Int{0, 0, 0});
    tilemap.SetSize(Vector3Int{4, 4, 1});
    const uint32_t sprite = tilemap.AddSprite(red->GetInstanceID());
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
        {
            Tile& tile = tilemap.GetTiles()[Vector3Int{x, y, 0}];
            tile.m_TileSpriteIndex = sprite;
            tilemap.GetTileSpriteArray()[sprite].m_RefCount += 1;
        }
    TilemapRenderer& renderer = AddComponent<TilemapRenderer>(go);
    renderer.SetMaterial(material->GetInstanceID(), 0);
    renderer.SetChunkSize(Vector3Int(2, 2, 1));
    renderer.SetDetectChunkCullingBounds(1);
    renderer.UpdateLocalAABB();
    Matrix4x4f view;
    // Cells are 1 x 1 here, so the 4 x 4 cells span 0 to 4. The view stays 0.1 inside that edge
    // yet touches all four chunks of 2 x 2.
    view.SetOrtho(0.1f, 3.9f, 0.1f, 3.9f, -100.0f, 100.0f);
    Plane planes[6];
    ExtractProjectionPlanes(view, planes);

    // Each pass's geometry per chunk, waited for.
    const auto pass = [&]
    {
        // The camera pass works out the visible rectangle and schedules the builds. Each build is
        // completed before its pointer is kept, so tile counts can be read from the returned map.
        renderer.CameraPass(planes);
        std::map<std::pair<int32_t, int32_t>, TilemapChunkGeometry*> built;
        for (auto& entry : renderer.GetChunks())
        {
            entry.second.geometry->CompleteBuild();
            built[{entry.first.x, entry.first.y}] = entry.second.geometry;
        }
        return built;
    };
    const auto first = pass();
    ASSERT_EQ(4u, first.size());
    // The maps compare keys and pointers, so equality means that each chunk still has the same
    // geometry object.
    EXPECT_EQ(first, pass()) << "nothing changed, nothing is rebuilt";
    // Held as a node of the first frame would hold them, so that new geometry cannot reuse their addresses.
    for (const auto& entry : first)
        entry.second->Retain();

    // A frame later.
    InjectedClockTime::Advance(1);
    // Advance moves the injected clock; the time manager takes the new time up in Update, so the
    // two go together and in this order.
    time->Update();
    material->SetFloat(GetPropertyID("_Cull"), 0.0f);
    const auto after = pass();
    ASSERT_EQ(4u, after.size());
    for (const auto& entry : first)
    {
        EXPECT_NE(entry.second, after.at(entry.first)) << entry.first.first << "," << entry.first.second;
        EXPECT_EQ(4, after.at(entry.first)->tileCount);
        // Gives back the reference taken by Retain above, after the pointer has been compared.
        entry.second->Release();
    }
    // A property outside the render state rebuilds nothing.
    material->SetColor(GetPropertyID("_Color"), ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    InjectedClockTime::Advance(1);
    time->Update();
    EXPECT_EQ(after, pass());
    DestroyGameObject(gridObject);
    clock.Remove();
}
// Draw calls of chunk-mode nodes drawn in one call: each node a row of one-cell chunks whose textures are listed.
TEST_F(TilemapChunkPixelTest, NodesDrawnTogetherShareADrawOfTheLastTextureOfOneMaskInteraction)
{
    Sprite* sprites[2] = {FlatSprite(ColorRGBA32(255, 0, 0, 255)), FlatSprite(ColorRGBA32(0, 255, 0, 255))};
    Material* material = Material::CreateMaterial(LoadPlayerDataShader("Sprites-Default.shader"), 0);
    m_Objects.insert(m_Objects.begin(), material);
    struct Case
    {
        const char* name;
        std::vector<int> first, second;
        // first and second list, cell by cell, an index into sprites; an empty second means that
        // the case has one node. secondMask is the mask interaction of the second node, the first
        // having 0, and draws is the expected number of draw calls.
        int32_t secondMask;
        int32_t draws;
    };
    // Within a node, chunks of one texture are drawn together even when another lies between: A,
    // B, A takes 2 draws. Across nodes only the last texture carries over: {1, 0} then {0} draws
    // 1, then both 0s, so 2, while {0, 1} then {0} ends on 1 and needs a third draw.
    const Case cases[] = {
        {"one texture", {0}, {0}, 0, 1},
        {"the first node's last texture is the second's", {1, 0}, {0}, 0, 2},
        {"the first node's last texture is another", {0, 1}, {0}, 0, 3},
        {"textures A, B, A in one node", {0, 1, 0}, {}, 0, 2},
        {"another mask interaction", {0}, {0}, 1, 2},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        GameObject& gridObject = NewGameObject("Grid");
        AddComponent<Grid>(gridObject).SetCellSize(Vector3f(0.5f, 0.5f, 1.0f));
        std::vector<TilemapRenderer*> renderers;
        for (const std::vector<int>* row : {&test.first, &test.second})
        {
            if (row->empty())
                continue;
            GameObject& go = NewGameObject("Tilemap");
            SetParent(go, &gridObject);
            // renderers is still empty for the first row, which marks it. Its cells sit at y =
            // -0.5 to 0 and the second row's at 0 to 0.5, so the nodes never overlap.
            go.QueryComponent<Transform>()->SetLocalPosition(Vector3f(-1.0f, renderers.empty() ? -0.5f : 0.0f, 0));
            Tilemap& tilemap = AddComponent<Tilemap>(go);
            tilemap.SetOrigin(Vector3Int{0, 0, 0});
            tilemap.SetSize(Vector3Int{int32_t(row->size()), 1, 1});
            for (size_t x = 0; x < row->size(); ++x)
            {
                Tile& tile = tilemap.GetTiles()[Vector3Int{int32_t(x), 0, 0}];
                tile.m_TileSpriteIndex = tilemap.AddSprite(sprites[(*row)[x]]->GetInstanceID());
            }
            TilemapRenderer& renderer = AddComponent<TilemapRenderer>(go);
            renderer.SetMaterial(material->GetInstanceID(), 0);
            // With chunks of one cell, chunk numbers equal cell numbers, and every tile becomes a
            // chunk with a texture of its own to group by.
            renderer.SetChunkSize(Vector3Int(1, 1, 1));
            renderer.SetDetectChunkCullingBounds(1);
            renderer.SetMaskInteraction(renderers.empty() ? 0 : test.secondMask);
            renderer.UpdateLocalAABB();
            // Both ends of the rectangle and of the chunk range are inclusive, hence size - 1: a
            // row of three cells runs from 0 to 2.
            renderer.SetVisibleRect(TilemapVisibleRect{0, 0, float(row->size() - 1), 0});
            renderer.ScheduleChunkBuilds(0, 0, int32_t(row->size()) - 1, 0);
            renderers.push_back(&renderer);
        }
        GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());
        renderertest::TestCulling culling;
        for (TilemapRenderer* renderer : renderers)
            culling.Add(kSceneRangeDynamic, *renderer);
        RenderNodeQueue queue(kMemRenderer);
        queue.Build(culling.Sources(), 0);
        ASSERT_EQ(int32_t(renderers.size()), queue.GetNodeCount());
        const RenderNode& first = queue.GetNode(0);
        ASSERT_EQ(&TilemapRenderer::RenderChunkNodes, first.batchDraw);

        ClearTarget(ColorRGBAf(0, 0, 1, 1));
        m_Device->SetRenderTargets(BackBufferSetup());
        m_Device->SetViewport(RectInt(0, 0, 64, 64));
        Matrix4x4f identity;
        // With identity matrices world x and y from -1 to 1 fill the target, 32 pixels to the
        // unit.
        identity.SetIdentity();
        m_Device->SetProjectionMatrix(identity);
        m_Device->SetViewMatrix(identity);
        // The batch function is called directly, so target, viewport, matrices and pass are set up
        // here first. SetPass also yields the vertex channels that the draw is given; a negative
        // result is a failure.
        const int32_t channels =
            material->SetPass(0, GetGlobalPassContext(), material->GetShader()->GetActiveSubShaderIndex());
        ASSERT_GE(channels, 0);
        std::vector<BatchInstanceData> pairs;
        // One entry per node, in queue order. The batch only points at this vector, which
        // therefore has to stay alive through the call.
        for (uint32_t i = 0; i < uint32_t(renderers.size()); ++i)
            pairs.push_back(BatchInstanceData{i, 0, {}});
        // The counter runs on across the cases, so only the difference around the call is
        // compared.
        const int32_t before = m_Device->GetFrameStats().GetDrawStats().drawCalls;
        first.batchDraw(queue, RenderNodeBatch{pairs.data(), pairs.size(), nullptr}, uint32_t(channels));
        EXPECT_EQ(test.draws, m_Device->GetFrameStats().GetDrawStats().drawCalls - before);
        // Every cell is drawn with its own texture, wherever its draw went.
        const std::vector<Pixel> frame = CaptureAll();
        for (size_t r = 0; r < renderers.size(); ++r)
        {
            // The first row's centres are at y = -0.25, pixel row 0.75 * 32 = 24, the second's at
            // 0.25, row 40. Columns start at 8 and step by 16, the width of a cell. This catches a
            // merged draw that has the right count but the wrong texture.
            const std::vector<int>& row = r == 0 ? test.first : test.second;
            for (size_t x = 0; x < row.size(); ++x)
                EXPECT_EQ(row[x] == 0 ? kRed : kGreen,
                          frame[size_t((r == 0 ? 24 : 40) * 64 + int(8 + 16 * x))]) << "node " << r << " cell " << x;
        }
        // Destroying the grid takes its child tilemaps along, so the next case starts without this
        // one's renderers.
        DestroyGameObject(gridObject);
    }
}
} // namespace
