#include "Tools/build-player-data/BoardSpritesSource.h"

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/Texture2D.h"

#include <algorithm>
#include <cmath>

namespace
{
namespace board_sprites
{
constexpr int32_t kCell = 64;
// Piece colours in the order of the board's colour values.
const uint8_t kColours[kBoardPieceColours][3] = {{220, 50, 50},  {50, 170, 70},  {50, 100, 220},
                                                 {240, 200, 40}, {160, 70, 200}, {240, 130, 30}};

void Put(std::vector<uint8_t>& pixels, int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    uint8_t* p = &pixels[(size_t(y) * kBoardSheetWidth + size_t(x)) * 4];
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
}

Rectf CellRect(int32_t column, int32_t row)
{
    return Rectf(float(column * kCell), float(row * kCell), float(kCell), float(kCell));
}
} // namespace board_sprites
} // namespace

using namespace board_sprites;

std::vector<uint8_t> DrawBoardSheet()
{
    std::vector<uint8_t> pixels(size_t(kBoardSheetWidth) * kBoardSheetHeight * 4, 0);
    // Row 1 (top): pieces 0 to 3; row 0: pieces 4 and 5, the wall block, the cell frame.
    for (int32_t colour = 0; colour < kBoardPieceColours; ++colour)
    {
        const int32_t ox = (colour % 4) * kCell, oy = colour < 4 ? kCell : 0;
        for (int32_t y = 0; y < kCell; ++y)
            for (int32_t x = 0; x < kCell; ++x)
            {
                const float d = std::hypot(float(x) + 0.5f - 32.0f, float(y) + 0.5f - 32.0f);
                if (d > 26.0f)
                    continue;
                // A lighter spot towards the upper left.
                const float light = std::max(0.0f, 1.0f - std::hypot(float(x) - 24.0f, float(y) - 40.0f) / 20.0f);
                const uint8_t* c = kColours[colour];
                const auto shade = [&](uint8_t v) { return uint8_t(std::min(255.0f, float(v) + light * 80.0f)); };
                const uint8_t alpha = uint8_t(std::clamp((26.0f - d) * 255.0f, 0.0f, 255.0f));
                Put(pixels, ox + x, oy + y, shade(c[0]), shade(c[1]), shade(c[2]), alpha);
            }
    }
    for (int32_t y = 0; y < kCell; ++y)
        for (int32_t x = 0; x < kCell; ++x)
        {
            const bool edge = x < 4 || y < 4 || x >= kCell - 4 || y >= kCell - 4;
            Put(pixels, 2 * kCell + x, y, edge ? 60 : 90, edge ? 50 : 80, edge ? 40 : 70, 255);
            // The cell frame: a light 8-pixel border around a dim centre, stretched by its 9-slice border.
            const bool frame = x < 8 || y < 8 || x >= kCell - 8 || y >= kCell - 8;
            Put(pixels, 3 * kCell + x, y, 230, 230, 240, frame ? 255 : 64);
        }
    return pixels;
}

bool MakeBoardSprites(std::vector<GameSettingsAsset>& assets, std::string& error)
{
    std::vector<uint8_t> pixels = DrawBoardSheet();
    ImageReference image(kBoardSheetWidth, kBoardSheetHeight, kBoardSheetWidth * 4, 4, pixels.data());
    std::vector<uint8_t> png;
    if (!EncodeImageToPNG(image, png))
    {
        error = "cannot encode the board sprite sheet";
        return false;
    }
    Texture2D* sheet = CreateObjectFromCode<Texture2D>();
    sheet->SetName("BoardSheet.png");
    sheet->SetIsReadable(true);
    if (!LoadImageIntoTexture(*sheet, png.data(), png.size(), false) || sheet->GetDataWidth() != kBoardSheetWidth)
    {
        DeleteObjectAndUnregister(sheet);
        error = "cannot decode the board sprite sheet";
        return false;
    }
    assets.push_back(GameSettingsAsset{"Board/BoardSheet", sheet});
    const Vector2f centre(0.5f, 0.5f);
    for (int32_t colour = 0; colour < kBoardPieceColours; ++colour)
    {
        Sprite* piece = Sprite::CreateSprite(sheet, CellRect(colour % 4, colour < 4 ? 1 : 0), centre, float(kCell), 1,
                                             Sprite::kMeshTight, Vector4f(0, 0, 0, 0), true);
        piece->SetName(("Piece" + std::to_string(colour)).c_str());
        assets.push_back(GameSettingsAsset{"Board/Pieces/Piece" + std::to_string(colour), piece});
    }
    Sprite* wall = Sprite::CreateSprite(sheet, CellRect(2, 0), centre, float(kCell), 0, Sprite::kMeshFullRect,
                                        Vector4f(0, 0, 0, 0), false);
    wall->SetName("Wall");
    assets.push_back(GameSettingsAsset{"Board/Wall", wall});
    Sprite* frame = Sprite::CreateSprite(sheet, CellRect(3, 0), centre, float(kCell), 0, Sprite::kMeshFullRect,
                                         Vector4f(8, 8, 8, 8), false);
    frame->SetName("CellFrame");
    assets.push_back(GameSettingsAsset{"Board/CellFrame", frame});
    return true;
}
