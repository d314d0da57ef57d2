// The board's sprites of the player data: the generated sheet survives its PNG round trip, the pieces are
// tight meshes inside their round picture, the wall a quad and the cell frame lays out in nine cells; the atlas
// tagged "Board" holds each sprite's picture in a padded slot of its own texture under the sprite's key, and a
// sprite bound to it reads the same texels there as from the sheet.

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlasManager.h"
#include "Runtime/2D/SpriteTiling/SpriteTiling.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tools/build-player-data/BoardSpritesSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
// Builds the real assets through MakeBoardSprites and checks them against pictures drawn afresh in
// memory, byte for byte where pixels are compared. The fixture keeps the returned list, so the
// tests look objects up by resource path and TearDown deletes them once the test body is done. The
// first test judges pixels and mesh geometry. The second compares the two packings and then binds
// the sprites, so it must note where each sprite points in the sheet before the binding changes
// that.
class BoardSpritesTest : public EngineTest
{
protected:
    void TearDown() override
    {
        // The list owns raw objects, so they are deleted here one by one, while the engine that
        // EngineTest::TearDown shuts down is still up.
        for (GameSettingsAsset& entry : m_Assets)
            DeleteObjectAndUnregister(entry.asset);
        EngineTest::TearDown();
    }
    // Scans in list order and casts the first entry with this path to T. An unknown path gives
    // null, so callers assert on the result before using it.
    template <class T = Sprite> T* Find(const std::string& path)
    {
        for (GameSettingsAsset& entry : m_Assets)
            if (entry.resourcePath == path)
                return object_cast<T>(entry.asset);
        return nullptr;
    }

    std::vector<GameSettingsAsset> m_Assets;
};

TEST_F(BoardSpritesTest, TheSheetAndItsSpritesAreListedWithTheirGeometry)
{
    std::string error;
    ASSERT_TRUE(MakeBoardSprites(m_Assets, error)) << error;
    // The sheet must come first, since the next check takes entry 0 by position; everything else
    // is found by path.
    ASSERT_EQ(size_t(1 + kBoardSpriteCount + 2), m_Assets.size())
        << "the sheet, the sprites, the atlas and its texture";
    Texture2D* sheet = object_cast<Texture2D>(m_Assets[0].asset);
    ASSERT_NE(nullptr, sheet);
    EXPECT_EQ("Board/BoardSheet", m_Assets[0].resourcePath);
    EXPECT_TRUE(sheet->IsReadable());

    // The decoded sheet is the drawn one.
    const std::vector<uint8_t> drawn = DrawBoardSheet();
    std::vector<ColorRGBA32> decoded(size_t(kBoardSheetWidth) * kBoardSheetHeight);
    ASSERT_TRUE(sheet->GetPixels32(0, decoded.data(), int64_t(decoded.size())));
    // Compares raw bytes, four per pixel, so a change of row order, channel order or a single
    // alpha value would fail, not just a wrong colour.
    EXPECT_EQ(0, std::memcmp(drawn.data(), decoded.data(), drawn.size()));

    for (int colour = 0; colour < kBoardPieceColours; ++colour)
    {
        Sprite* piece = Find("Board/Pieces/Piece" + std::to_string(colour));
        ASSERT_NE(nullptr, piece) << colour;
        EXPECT_EQ(sheet, piece->GetRenderData().GetTexture());
        const SharedMeshData& mesh = *piece->GetRenderData().GetSharedData();
        EXPECT_GT(mesh.GetVertexCount(), 4u) << "a tight mesh, colour " << colour;
        const VertexChannelPointer p = mesh.m_VertexData.GetChannelPointer(kVertexChannelPosition);
        // Vertices are interleaved bytes, so vertex i starts i strides after the channel's start.
        // Only the first two floats are copied, because the sprite is flat and z plays no part in
        // the checks.
        const auto at = [&](uint32_t i)
        {
            float xy[2];
            std::memcpy(xy, p.data + size_t(i) * p.stride, sizeof(xy));
            return Vector2f(xy[0], xy[1]);
        };
        for (uint32_t i = 0; i < mesh.GetVertexCount(); ++i)
        {
            // A 64-pixel cell at 64 pixels per unit is one unit wide, so with the origin at its
            // centre no vertex may lie beyond 0.5.
            EXPECT_LE(std::fabs(at(i).x), 0.5f) << colour;
            EXPECT_LE(std::fabs(at(i).y), 0.5f) << colour;
        }
        // The triangles cover the round picture (radius 26 of 64 pixels) and less than the whole cell.
        float area = 0;
        // The index buffer is counted in bytes and an index takes two, hence the halving; t + 2
        // keeps the last triangle inside the buffer.
        for (size_t t = 0; t + 2 < mesh.m_IndexBuffer.size() / 2; t += 3)
        {
            const Vector2f a = at(mesh.GetIndex(t)), b = at(mesh.GetIndex(t + 1)), c = at(mesh.GetIndex(t + 2));
            // Half the cross product of two edges is the triangle's area; the absolute value makes
            // it independent of winding.
            area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
        }
        // The circle's area is 3.14159 * 0.40625 * 0.40625, about 0.518 square units. A smaller
        // mesh would cut into the picture.
        EXPECT_GT(area, 3.14159f * (26.0f / 64) * (26.0f / 64)) << colour;
        // A plain quad over the cell would have area 1, so this bound tells a tight outline from a
        // full rectangle.
        EXPECT_LT(area, 0.95f) << colour;
        EXPECT_FALSE(piece->GetPhysicsShape().empty()) << "a physics shape from the picture's alpha";
    }
    Sprite* wall = Find("Board/Wall");
    ASSERT_NE(nullptr, wall);
    EXPECT_EQ(4u, wall->GetRenderData().GetSharedData()->GetVertexCount());
    EXPECT_EQ(0u, wall->GetRenderData().settingsRaw & SpriteRenderData::kSettingMeshTypeTight);

    Sprite* frame = Find("Board/CellFrame");
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(8.0f, frame->GetBorder().x);
    SpriteRenderData tiled;
    SharedMeshData* mesh = tiled.GetWritableSharedData();
    SpriteTilingData layout;
    // Slicing cuts each axis into border, middle, border, which gives three by three sections. The
    // first is a corner, whose width is the border's 8 / 64 = 0.125 units whatever the target
    // size.
    EXPECT_TRUE(
        SpriteTiling::PrepareTilingMesh(mesh, Vector2f(3, 2), SpriteTiling::kDrawModeSliced, false, *frame, layout, 0));
    EXPECT_EQ(9, layout.sectionCount);
    EXPECT_FLOAT_EQ(0.125f, layout.sections[0].drawnSize.x) << "8 of 64 pixels per unit";
    // The layout holds a reference to its mesh, which the caller has to give back.
    layout.mesh->Release();
}

// The texels (in pixels of the texture) that the sprite's vertices address.
std::vector<Vector2f> AddressedTexels(Sprite& sprite, float width, float height)
{
    // The render data has to be prepared before its texture coordinates are read, since they
    // depend on the texture the sprite currently uses.
    EXPECT_TRUE(sprite.PrepareRenderData(false));
    const SharedMeshData& mesh = *sprite.GetRenderData().GetSharedData();
    const VertexChannelPointer uv = mesh.m_VertexData.GetChannelPointer(kVertexChannelTexCoord0);
    std::vector<Vector2f> texels;
    // Without a texture coordinate channel the list stays empty, which the caller's minimum of
    // four entries then catches.
    for (uint32_t i = 0; uv.data != nullptr && i < mesh.GetVertexCount(); ++i)
    {
        float at[2];
        std::memcpy(at, uv.data + size_t(i) * uv.stride, sizeof(at));
        // Coordinates are fractions of the texture, so u = 0.25 in a texture 256 wide is texel 64.
        // Working in texels lets textures of different sizes be compared.
        texels.emplace_back(at[0] * width, at[1] * height);
    }
    return texels;
}

TEST_F(BoardSpritesTest, TheBoardAtlasHoldsEveryPictureInAPaddedSlotAndBindsItsSpritesToTheSameTexels)
{
    std::string error;
    ASSERT_TRUE(MakeBoardSprites(m_Assets, error)) << error;
    SpriteAtlas* atlas = Find<SpriteAtlas>("Board/BoardAtlas");
    Texture2D* texture = Find<Texture2D>("Board/BoardAtlasTexture");
    ASSERT_NE(nullptr, atlas);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(core::string("Board"), atlas->GetTag());
    EXPECT_EQ(size_t(kBoardSpriteCount), atlas->GetPackedSpriteCount());
    EXPECT_EQ(kBoardAtlasSize, texture->GetDataWidth());
    EXPECT_EQ(kBoardAtlasSize, texture->GetDataHeight());

    // The decoded atlas texture is the packed one; each slot holds its sheet cell, the padding its edge.
    const std::vector<uint8_t> sheet = DrawBoardSheet(), packed = DrawBoardAtlas();
    std::vector<ColorRGBA32> decoded(size_t(kBoardAtlasSize) * kBoardAtlasSize);
    ASSERT_TRUE(texture->GetPixels32(0, decoded.data(), int64_t(decoded.size())));
    EXPECT_EQ(0, std::memcmp(packed.data(), decoded.data(), packed.size()));
    // Rows are stored one after another at four bytes a pixel, so pixel (2, 1) starts at byte
    // (width + 2) * 4.
    const auto sheetAt = [&](int x, int y) { return &sheet[(size_t(y) * kBoardSheetWidth + size_t(x)) * 4]; };
    const auto atlasAt = [&](int x, int y) { return &packed[(size_t(y) * kBoardAtlasSize + size_t(x)) * 4]; };
    // The order matters: a path's position is also the index given to BoardSheetCell and
    // BoardAtlasCell.
    const char* const paths[kBoardSpriteCount] = {"Board/Pieces/Piece0", "Board/Pieces/Piece1", "Board/Pieces/Piece2",
                                                  "Board/Pieces/Piece3", "Board/Pieces/Piece4", "Board/Pieces/Piece5",
                                                  "Board/Wall",          "Board/CellFrame"};
    std::vector<std::vector<Vector2f>> fromSheet;
    for (int index = 0; index < kBoardSpriteCount; ++index)
    {
        SCOPED_TRACE(paths[index]);
        int sx = 0, sy = 0, ax = 0, ay = 0;
        BoardSheetCell(index, sx, sy);
        BoardAtlasCell(index, ax, ay);
        for (int y = 0; y < 64; ++y)
            ASSERT_EQ(0, std::memcmp(sheetAt(sx, sy + y), atlasAt(ax, ay + y), 64 * 4)) << "row " << y;
        // The slot's origin is the picture's first pixel, with the padding outside it. Four pixels
        // out diagonally is the padding's far corner, which must repeat the picture's corner
        // pixel.
        EXPECT_EQ(0, std::memcmp(sheetAt(sx, sy), atlasAt(ax - 4, ay - 4), 4)) << "the corner repeated";
        // The picture's last column is 63, so 67 is the outermost of the four padding columns on
        // that side.
        EXPECT_EQ(0, std::memcmp(sheetAt(sx + 63, sy + 30), atlasAt(ax + 67, ay + 30), 4)) << "the right edge";
        Sprite* sprite = Find(paths[index]);
        ASSERT_NE(nullptr, sprite);
        ASSERT_EQ(1u, sprite->GetAtlasTags().size());
        EXPECT_EQ(core::string("Board"), sprite->GetAtlasTags()[0]);
        EXPECT_TRUE(atlas->CanBindTo(sprite));
        const SpriteAtlasData* placement = atlas->GetRenderDataForSprite(*sprite);
        ASSERT_NE(nullptr, placement);
        EXPECT_EQ(texture, placement->texture.Dereference());
        EXPECT_NE(0u, placement->settingsRaw & SpriteRenderData::kSettingPacked);
        // Recorded while the sprite still draws from the sheet; after SetSpriteAtlas the same call
        // would give atlas positions.
        fromSheet.push_back(AddressedTexels(*sprite, float(kBoardSheetWidth), float(kBoardSheetHeight)));
        ASSERT_GE(fromSheet.back().size(), 4u);
    }
    // Bound to the atlas, every vertex addresses the texel of its picture's slot that it addressed in the sheet.
    for (int index = 0; index < kBoardSpriteCount; ++index)
    {
        SCOPED_TRACE(paths[index]);
        Sprite* sprite = Find(paths[index]);
        SpriteAtlasReference reference;
        // The reference names the atlas by instance ID rather than by pointer.
        reference.instanceID = atlas->GetInstanceID();
        sprite->SetSpriteAtlas(reference);
        EXPECT_EQ(texture, sprite->GetRenderData().GetTexture());
        int sx = 0, sy = 0, ax = 0, ay = 0;
        BoardSheetCell(index, sx, sy);
        BoardAtlasCell(index, ax, ay);
        const std::vector<Vector2f> bound = AddressedTexels(*sprite, float(kBoardAtlasSize), float(kBoardAtlasSize));
        // Vertices are paired by index below, so the counts must agree first.
        ASSERT_EQ(fromSheet[size_t(index)].size(), bound.size());
        for (size_t i = 0; i < bound.size(); ++i)
        {
            // Moving to the atlas may only shift a vertex by the distance between the two cells.
            // With sx = 64 and ax = 76, texel 70 of the sheet must become 82. The tolerance
            // absorbs rounding from dividing by two different texture sizes.
            EXPECT_NEAR(fromSheet[size_t(index)][i].x + float(ax - sx), bound[i].x, 1e-3f) << i;
            EXPECT_NEAR(fromSheet[size_t(index)][i].y + float(ay - sy), bound[i].y, 1e-3f) << i;
        }
    }
    // Released while the atlas still exists, as TearDown deletes it afterwards.
    ReleaseSpriteAtlasManager();
}
} // namespace
