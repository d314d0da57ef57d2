// Tilemaps drawn by a camera's render loop on Mesa, from the camera pass to the node draws: in chunk and in
// individual mode every cell shows its sprite's colour at its centre and a changed tile changes only its own
// cell in the next frame; an individual-mode tile sorts between sprite renderers of lower and higher order.

#include "Modules/Grid/Grid.h"
#include "Modules/Tilemap/Tilemap.h"
#include "Modules/Tilemap/TilemapRenderer.h"
#include "Runtime/2D/Tests/SpriteRenderLoopTestSupport.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <vector>

namespace tilemaploop
{
const shaderdraw::Pixel kRed = {255, 0, 0, 255};
const shaderdraw::Pixel kGreen = {0, 255, 0, 255};
const shaderdraw::Pixel kBlue = {0, 0, 255, 255};
const shaderdraw::Pixel kYellow = {255, 255, 0, 255};

class TilemapRenderLoopTest : public SpriteRenderLoopTest
{
protected:
    // Half a unit square, centred: one cell.
    Sprite* FlatSprite(const ColorRGBA32& colour)
    {
        Sprite* sprite = Sprite::CreateSprite(PatternTexture([&](int, int) { return colour; }), Rectf(0, 0, 8, 8),
                                              Vector2f(0.5f, 0.5f), 16, 0, Sprite::kMeshFullRect,
                                              Vector4f(0, 0, 0, 0), false);
        m_Objects.insert(m_Objects.begin(), sprite);
        return sprite;
    }
    Material* SpritesDefault()
    {
        if (m_SpritesDefault == nullptr)
        {
            m_SpritesDefault = Material::CreateMaterial(LoadPlayerDataShader("Sprites-Default.shader"), 0);
            m_Objects.insert(m_Objects.begin(), m_SpritesDefault);
        }
        return m_SpritesDefault;
    }
    // A grid of half-unit cells with a 4 x 3 tilemap from (-1, -0.75), cell (x, y) showing sprite pick(x, y).
    TilemapRenderer& MakeTilemap(int32_t mode, const std::vector<Sprite*>& sprites, int (*pick)(int32_t, int32_t))
    {
        GameObject& gridObject = NewGameObject("Grid");
        m_GameObjects.push_back(&gridObject);
        AddComponent<Grid>(gridObject).SetCellSize(Vector3f(0.5f, 0.5f, 1.0f));
        GameObject& go = NewGameObject("Tilemap");
        go.GetTransformPtr()->SetParent(gridObject.GetTransformPtr());
        go.GetTransformPtr()->SetLocalPosition(Vector3f(-1.0f, -0.75f, 0.0f));
        Tilemap& tilemap = AddComponent<Tilemap>(go);
        tilemap.SetOrigin(Vector3Int{0, 0, 0});
        tilemap.SetSize(Vector3Int{4, 3, 1});
        std::vector<uint32_t> indices;
        for (Sprite* sprite : sprites)
            indices.push_back(tilemap.AddSprite(sprite->GetInstanceID()));
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 4; ++x)
            {
                Tile& tile = tilemap.GetTiles()[Vector3Int{x, y, 0}];
                tile.m_TileSpriteIndex = indices[size_t(pick(x, y))];
                tilemap.GetTileSpriteArray()[tile.m_TileSpriteIndex].m_RefCount += 1;
            }
        TilemapRenderer& renderer = AddComponent<TilemapRenderer>(go);
        renderer.SetMaterial(SpritesDefault()->GetInstanceID(), 0);
        renderer.SetMode(mode);
        renderer.SetChunkSize(Vector3Int(2, 2, 1));
        renderer.UpdateLocalAABB();
        return renderer;
    }
    // The pixel at the centre of cell (x, y) of that tilemap.
    static const Pixel& CellCentre(const std::vector<Pixel>& pixels, int32_t x, int32_t y)
    {
        return At(pixels, 16 * x + 8, 8 + 16 * y + 8);
    }

    Material* m_SpritesDefault = nullptr;
};

TEST_F(TilemapRenderLoopTest, BothModesShowEachCellsColourAndATileChangeOnlyItsOwnCell)
{
    for (int32_t mode : {0, 1})
    {
        SCOPED_TRACE(mode == 0 ? "chunk mode" : "individual mode");
        Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
        Sprite* red = FlatSprite(ColorRGBA32(255, 0, 0, 255));
        Sprite* green = FlatSprite(ColorRGBA32(0, 255, 0, 255));
        TilemapRenderer& renderer =
            MakeTilemap(mode, {red, green}, [](int32_t x, int32_t y) { return (x + y) % 2; });
        const std::vector<Pixel> pixels = Render(camera);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 4; ++x)
                EXPECT_EQ((x + y) % 2 == 0 ? kRed : kGreen, CellCentre(pixels, x, y)) << x << "," << y;
        EXPECT_EQ(kBlue, At(pixels, 2, 2)) << "outside the cells";

        // Cell (3, 2) turns red: only its pixels change in the next frame.
        Tilemap& tilemap = *renderer.GetTilemap();
        tilemap.GetTiles()[Vector3Int{3, 2, 0}].m_TileSpriteIndex = 0;
        TilemapTileChange change{Vector3Int{3, 2, 0}, 0x10000};
        renderer.OnTileChanged(change);
        const std::vector<Pixel> after = Render(camera);
        EXPECT_EQ(kRed, CellCentre(after, 3, 2));
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 4; ++x)
                EXPECT_TRUE((x == 3 && y == 2) || CellCentre(pixels, x, y) == CellCentre(after, x, y)) << x << "," << y;
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        m_GameObjects.clear();
        GetRendererScene().ApplyPendingChanges();
    }
}

TEST_F(TilemapRenderLoopTest, AnIndividualTileSortsBetweenSpritesOfLowerAndHigherOrder)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    const auto sprite = [&](const char* name, Sprite* image, const Vector3f& at, float scale, int16_t order)
    {
        GameObject& go = NewGameObject(name);
        m_GameObjects.push_back(&go);
        go.GetTransformPtr()->SetPosition(at);
        go.GetTransformPtr()->SetLocalScale(Vector3f(scale, scale, 1));
        SpriteRenderer& renderer = AddComponent<SpriteRenderer>(go);
        renderer.SetMaterial(SpritesDefault()->GetInstanceID(), 0);
        renderer.SetSprite(image->GetInstanceID());
        renderer.SetSortingOrder(order);
    };
    // Made in the order that would draw them the other way round.
    sprite("Above", FlatSprite(ColorRGBA32(255, 255, 0, 255)), Vector3f(-0.25f, -0.25f, 0), 1.0f, 1);
    TilemapRenderer& renderer =
        MakeTilemap(1, {FlatSprite(ColorRGBA32(0, 255, 0, 255))}, [](int32_t, int32_t) { return 0; });
    renderer.SetSortingOrder(0);
    // Red, 1.5 units wide, under everything.
    sprite("Below", FlatSprite(ColorRGBA32(255, 0, 0, 255)), Vector3f(0.5f, 0.5f, 0), 3.0f, -1);
    const std::vector<Pixel> pixels = Render(camera);
    EXPECT_EQ(kYellow, At(pixels, 24, 24)) << "the higher sprite over a tile";
    EXPECT_EQ(kGreen, At(pixels, 56, 48)) << "a tile over the lower sprite";
    EXPECT_EQ(kRed, At(pixels, 60, 60)) << "the lower sprite beside the tilemap";
}
} // namespace tilemaploop
