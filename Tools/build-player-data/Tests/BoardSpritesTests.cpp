// The board's sprites of the player data: the generated sheet survives its PNG round trip, the pieces are
// tight meshes inside their round picture, the wall a quad and the cell frame lays out in nine cells.

#include "Runtime/2D/Common/Sprite.h"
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
class BoardSpritesTest : public EngineTest
{
protected:
    void TearDown() override
    {
        for (GameSettingsAsset& entry : m_Assets)
            DeleteObjectAndUnregister(entry.asset);
        EngineTest::TearDown();
    }
    Sprite* Find(const std::string& path)
    {
        for (GameSettingsAsset& entry : m_Assets)
            if (entry.resourcePath == path)
                return object_cast<Sprite>(entry.asset);
        return nullptr;
    }

    std::vector<GameSettingsAsset> m_Assets;
};

TEST_F(BoardSpritesTest, TheSheetAndItsSpritesAreListedWithTheirGeometry)
{
    std::string error;
    ASSERT_TRUE(MakeBoardSprites(m_Assets, error)) << error;
    ASSERT_EQ(size_t(1 + kBoardPieceColours + 2), m_Assets.size());
    Texture2D* sheet = object_cast<Texture2D>(m_Assets[0].asset);
    ASSERT_NE(nullptr, sheet);
    EXPECT_EQ("Board/BoardSheet", m_Assets[0].resourcePath);
    EXPECT_TRUE(sheet->IsReadable());

    // The decoded sheet is the drawn one.
    const std::vector<uint8_t> drawn = DrawBoardSheet();
    std::vector<ColorRGBA32> decoded(size_t(kBoardSheetWidth) * kBoardSheetHeight);
    ASSERT_TRUE(sheet->GetPixels32(0, decoded.data(), int64_t(decoded.size())));
    EXPECT_EQ(0, std::memcmp(drawn.data(), decoded.data(), drawn.size()));

    for (int colour = 0; colour < kBoardPieceColours; ++colour)
    {
        Sprite* piece = Find("Board/Pieces/Piece" + std::to_string(colour));
        ASSERT_NE(nullptr, piece) << colour;
        EXPECT_EQ(sheet, piece->GetRenderData().GetTexture());
        const SharedMeshData& mesh = *piece->GetRenderData().GetSharedData();
        EXPECT_GT(mesh.GetVertexCount(), 4u) << "a tight mesh, colour " << colour;
        const VertexChannelPointer p = mesh.m_VertexData.GetChannelPointer(kVertexChannelPosition);
        const auto at = [&](uint32_t i)
        {
            float xy[2];
            std::memcpy(xy, p.data + size_t(i) * p.stride, sizeof(xy));
            return Vector2f(xy[0], xy[1]);
        };
        for (uint32_t i = 0; i < mesh.GetVertexCount(); ++i)
        {
            EXPECT_LE(std::fabs(at(i).x), 0.5f) << colour;
            EXPECT_LE(std::fabs(at(i).y), 0.5f) << colour;
        }
        // The triangles cover the round picture (radius 26 of 64 pixels) and less than the whole cell.
        float area = 0;
        for (size_t t = 0; t + 2 < mesh.m_IndexBuffer.size() / 2; t += 3)
        {
            const Vector2f a = at(mesh.GetIndex(t)), b = at(mesh.GetIndex(t + 1)), c = at(mesh.GetIndex(t + 2));
            area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
        }
        EXPECT_GT(area, 3.14159f * (26.0f / 64) * (26.0f / 64)) << colour;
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
    EXPECT_TRUE(
        SpriteTiling::PrepareTilingMesh(mesh, Vector2f(3, 2), SpriteTiling::kDrawModeSliced, false, *frame, layout, 0));
    EXPECT_EQ(9, layout.sectionCount);
    EXPECT_FLOAT_EQ(0.125f, layout.sections[0].drawnSize.x) << "8 of 64 pixels per unit";
    layout.mesh->Release();
}
} // namespace
