/*
 * Draws the board's pictures in memory, passes them through PNG into textures, and cuts sprites
 * and an atlas from them; further down it adds sprite renderers and sorting groups to scene
 * objects. Sheet and atlas share one sprite numbering: pieces 0 to 5, wall 6, cell frame 7.
 * MakeBoardSprites appends the sprites in that same order, because its atlas step finds them by
 * position and looks up both cells by number. For a scene line, ReadSceneSpriteLine parses the
 * words and AddSceneSprite then looks the path up in the list of assets. Pixel rows count from the
 * bottom throughout.
 */
#include "Tools/build-player-data/BoardSpritesSource.h"

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/Sorting/SortingGroup.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"

#include <algorithm>
#include <cmath>

namespace
{
namespace board_sprites
{
// Tied to the header's sizes: four cells make the sheet's 256 pixels, and a cell plus twice the
// padding makes the 72-pixel atlas slot. The disc and light positions in DrawBoardSheet are
// written out for 64 as well.
constexpr int32_t kCell = 64;
// Piece colours in the order of the board's colour values.
const uint8_t kColours[kBoardPieceColours][3] = {{220, 50, 50},  {50, 170, 70},  {50, 100, 220},
                                                 {240, 200, 40}, {160, 70, 200}, {240, 130, 30}};

// Pixel (x, y) starts at byte (y * 256 + x) * 4, so (65, 1) is at 1284. Nothing is checked here:
// callers keep x in 0 to 255 and y in 0 to 127.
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

Texture2D* TextureThroughPNG(std::vector<uint8_t>& pixels, int32_t width, int32_t height, const char* name)
{
    ImageReference image(width, height, width * 4, 4, pixels.data());
    std::vector<uint8_t> png;
    if (!EncodeImageToPNG(image, png))
        return nullptr;
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    texture->SetName(name);
    texture->SetIsReadable(true);
    // A decoded picture of another width counts as a failure too. The texture is deleted before
    // null is returned, so the caller has nothing to clean up.
    if (!LoadImageIntoTexture(*texture, png.data(), png.size(), false) || texture->GetDataWidth() != width)
    {
        DeleteObjectAndUnregister(texture);
        return nullptr;
    }
    return texture;
}

// Sprite 5 gives column 1, the wall (6) gives 6 - 6 + 2 = 2 and the frame (7) gives 3, all with y
// = 0; sprite 3 gives x = 192, y = 64.
void BoardSheetCell(int32_t sprite, int32_t& x, int32_t& y)
{
    // The pieces fill the top row and the start of the bottom one; the wall and the frame end the bottom row.
    const int32_t column = sprite < kBoardPieceColours ? sprite % 4 : sprite - kBoardPieceColours + 2;
    x = column * kCell;
    y = sprite < 4 ? kCell : 0;
}

// Sprite 7 sits in column 1, row 2: x = 72 + 4 = 76 and y = 144 + 4 = 148. Three slots take 216 of
// the 256 pixels each way, so the texture has room for nine sprites; a tenth would start a row
// that no longer fits.
void BoardAtlasCell(int32_t sprite, int32_t& x, int32_t& y)
{
    x = (sprite % 3) * kBoardAtlasSlot + kBoardAtlasPadding;
    y = (sprite / 3) * kBoardAtlasSlot + kBoardAtlasPadding;
}

// Points at three bytes of a static table, so there is nothing to free. The colour is used as the
// index directly and must be 0 to 5.
const uint8_t* BoardPieceColour(int32_t colour)
{
    return kColours[colour];
}

std::vector<uint8_t> DrawBoardSheet()
{
    // Zeros mean transparent black, which is what stays around the round pieces.
    std::vector<uint8_t> pixels(size_t(kBoardSheetWidth) * kBoardSheetHeight * 4, 0);
    // Row 1 (top): pieces 0 to 3; row 0: pieces 4 and 5, the wall block, the cell frame.
    for (int32_t colour = 0; colour < kBoardPieceColours; ++colour)
    {
        const int32_t ox = (colour % 4) * kCell, oy = colour < 4 ? kCell : 0;
        for (int32_t y = 0; y < kCell; ++y)
            for (int32_t x = 0; x < kCell; ++x)
            {
                // Measured from the cell's centre to the pixel's centre. The added half keeps the
                // disc symmetric: columns 0 and 63 both lie 31.5 from the middle.
                const float d = std::hypot(float(x) + 0.5f - 32.0f, float(y) + 0.5f - 32.0f);
                if (d > 26.0f)
                    continue;
                // A lighter spot towards the upper left.
                const float light = std::max(0.0f, 1.0f - std::hypot(float(x) - 24.0f, float(y) - 40.0f) / 20.0f);
                const uint8_t* c = kColours[colour];
                // The spot adds up to 80 to each channel and fades to nothing 20 pixels from (24,
                // 40). At its middle a channel of 50 becomes 130, while 220 would become 300,
                // which does not fit a byte, hence the cap at 255.
                const auto shade = [&](uint8_t v) { return uint8_t(std::min(255.0f, float(v) + light * 80.0f)); };
                // The rim fades out over its last pixel: up to d = 25 the piece is opaque, d =
                // 25.5 gives 127 and d = 26 gives 0.
                const uint8_t alpha = uint8_t(std::clamp((26.0f - d) * 255.0f, 0.0f, 255.0f));
                Put(pixels, ox + x, oy + y, shade(c[0]), shade(c[1]), shade(c[2]), alpha);
            }
    }
    // One loop draws both the wall and the frame, as each fills its whole cell; columns 2 and 3 of
    // the bottom row must agree with BoardSheetCell.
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

std::vector<uint8_t> DrawBoardAtlas()
{
    const std::vector<uint8_t> sheet = DrawBoardSheet();
    std::vector<uint8_t> pixels(size_t(kBoardAtlasSize) * kBoardAtlasSize * 4, 0);
    for (int32_t sprite = 0; sprite < kBoardSpriteCount; ++sprite)
    {
        int32_t sx = 0, sy = 0, ax = 0, ay = 0;
        BoardSheetCell(sprite, sx, sy);
        BoardAtlasCell(sprite, ax, ay);
        // The padding repeats the picture's nearest edge pixel, so that filtering at the edge stays inside it.
        for (int32_t y = -kBoardAtlasPadding; y < kCell + kBoardAtlasPadding; ++y)
            for (int32_t x = -kBoardAtlasPadding; x < kCell + kBoardAtlasPadding; ++x)
            {
                // x runs from -4 to 67: -4 to -1 read column 0 and 64 to 67 read column 63.
                // Clamping before the cell's origin is added keeps a neighbouring picture from
                // leaking into the padding.
                const int32_t fx = sx + std::clamp(x, 0, kCell - 1), fy = sy + std::clamp(y, 0, kCell - 1);
                const uint8_t* from = &sheet[(size_t(fy) * kBoardSheetWidth + size_t(fx)) * 4];
                std::copy(from, from + 4, &pixels[(size_t(ay + y) * kBoardAtlasSize + size_t(ax + x)) * 4]);
            }
    }
    return pixels;
}

bool MakeBoardSprites(std::vector<GameSettingsAsset>& assets, std::string& error)
{
    std::vector<uint8_t> pixels = DrawBoardSheet();
    Texture2D* sheet = TextureThroughPNG(pixels, kBoardSheetWidth, kBoardSheetHeight, "BoardSheet.png");
    if (sheet == nullptr)
    {
        error = "cannot encode or decode the board sprite sheet";
        return false;
    }
    assets.push_back(GameSettingsAsset{"Board/BoardSheet", sheet});
    const Vector2f centre(0.5f, 0.5f);
    // The columns and rows passed to CellRect repeat the layout of BoardSheetCell, so a change to
    // one needs the same change in the other and in DrawBoardSheet.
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
    // The border of 8 on each side equals the width of the opaque rim drawn in DrawBoardSheet, so
    // the slices are cut exactly where the rim ends.
    Sprite* frame = Sprite::CreateSprite(sheet, CellRect(3, 0), centre, float(kCell), 0, Sprite::kMeshFullRect,
                                         Vector4f(8, 8, 8, 8), false);
    frame->SetName("CellFrame");
    assets.push_back(GameSettingsAsset{"Board/CellFrame", frame});

    // The atlas: its texture, then for each sprite its tag, its key and its placement in the atlas texture
    // (the sheet's placement moved by the offset between the two cells, flagged packed).
    std::vector<uint8_t> packed = DrawBoardAtlas();
    Texture2D* atlasTexture = TextureThroughPNG(packed, kBoardAtlasSize, kBoardAtlasSize, "BoardAtlas.png");
    if (atlasTexture == nullptr)
    {
        // The sheet and the eight sprites are already in the list at this point and stay there
        // when this returns false.
        error = "cannot encode or decode the board atlas texture";
        return false;
    }
    assets.push_back(GameSettingsAsset{"Board/BoardAtlasTexture", atlasTexture});
    SpriteAtlas* atlas = CreateObjectFromCode<SpriteAtlas>();
    atlas->SetName("BoardAtlas");
    atlas->SetTag(core::string(kBoardAtlasTag));
    dynamic_array<core::string> tags(kMemTempAlloc);
    tags.push_back(core::string(kBoardAtlasTag));
    // The last entry is the atlas texture and the eight before it are the sprites. With a list
    // that began empty, the size is 10 here and the first sprite is at 10 - 1 - 8 = 1. Anything
    // appended between the sprites and this line would shift the result.
    const size_t first = assets.size() - 1 - size_t(kBoardSpriteCount);
    for (int32_t index = 0; index < kBoardSpriteCount; ++index)
    {
        Sprite& sprite = *static_cast<Sprite*>(assets[first + size_t(index)].asset);
        SpriteRenderDataKey key;
        // One made-up source asset for the sheet, the sprites numbered within it.
        key.first.data[0] = 0x72616f42u;
        key.first.data[1] = 0x68735f64u;
        key.first.data[2] = 0x74656568u;
        key.first.data[3] = 1;
        // The first part is the same for all eight, so this number alone keeps the keys apart:
        // 21300000 for sprite 0 up to 21300014 for sprite 7.
        key.second = 21300000 + 2 * int64_t(index);
        sprite.SetRenderDataKey(key);
        sprite.SetAtlasTags(tags);
        int32_t sx = 0, sy = 0, ax = 0, ay = 0;
        BoardSheetCell(index, sx, sy);
        BoardAtlasCell(index, ax, ay);
        // For sprite 0 the sheet cell is (0, 64) and the atlas cell (4, 4), which gives a move of
        // (4, -60).
        const Vector2f moved(float(ax - sx), float(ay - sy));
        const SpriteRenderData& own = sprite.GetRenderData();
        SpriteAtlasData placement;
        placement.texture = PPtr<Texture2D>(atlasTexture);
        placement.textureRect = Rectf(own.textureRect.x + moved.x, own.textureRect.y + moved.y, own.textureRect.width,
                                      own.textureRect.height);
        placement.textureRectOffset = own.textureRectOffset;
        placement.atlasRectOffset = Vector2f(float(ax), float(ay));
        // Only the offsets, y and w, take the move. The scales, x and z, stay, because the atlas
        // holds the pictures at their sheet size; the downscale multiplier of 1 goes with that.
        placement.uvTransform =
            Vector4f(own.uvTransform.x, own.uvTransform.y + moved.x, own.uvTransform.z, own.uvTransform.w + moved.y);
        placement.downscaleMultiplier = 1.0f;
        placement.settingsRaw = own.settingsRaw | SpriteRenderData::kSettingPacked;
        atlas->AddPackedSprite(sprite, placement);
    }
    assets.push_back(GameSettingsAsset{"Board/BoardAtlas", atlas});
    return true;
}

// From "Board/Wall order 3 sliced 2 1 group 5" this takes the path, order 3 and size 2 x 1, puts
// "group" into `next` and leaves "5" in the stream. Pass a fresh line: a `sliced` that is already
// true makes the word "sliced" count as foreign.
bool ReadSceneSpriteLine(std::istream& words, SceneSpriteLine& line, std::string& next)
{
    next.clear();
    if (!(words >> line.resourcePath))
        return false;
    bool ordered = false;
    for (std::string word; words >> word;)
    {
        // The options may come in either order. A second "order" fails this test and goes to
        // `next` like any foreign word, leaving it to the caller to accept or refuse.
        if (word == "order" && !ordered)
        {
            if (!(words >> line.order))
                return false;
            ordered = true;
        }
        else if (word == "sliced" && !line.sliced)
        {
            if (!(words >> line.width >> line.height) || line.width <= 0 || line.height <= 0)
                return false;
            line.sliced = true;
        }
        else
        {
            next = word;
            return true;
        }
    }
    return true;
}

bool AddSceneSprite(GameObject& gameObject, const SceneSpriteLine& line, const std::vector<GameSettingsAsset>& listed,
                    Material* material, std::vector<Object*>& objects, std::vector<Object*>& preloaded,
                    std::string& error)
{
    Sprite* sprite = nullptr;
    // The loop does not stop at a match, so when a path is listed twice the later entry decides.
    for (const GameSettingsAsset& entry : listed)
        if (entry.resourcePath == line.resourcePath)
            sprite = object_cast<Sprite>(entry.asset);
    if (sprite == nullptr)
    {
        error = "no listed sprite \"" + line.resourcePath + "\"";
        return false;
    }
    SpriteRenderer* renderer =
        static_cast<SpriteRenderer*>(AddComponent(gameObject, TypeOf<SpriteRenderer>(), nullptr, nullptr));
    if (renderer == nullptr)
    {
        error = "cannot add a sprite renderer";
        return false;
    }
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(material != nullptr ? material->GetInstanceID() : kInstanceIDNone, 0);
    renderer->SetSprite(sprite->GetInstanceID());
    // The order is narrowed to 16 bits, so only values from -32768 to 32767 arrive unchanged.
    renderer->SetSortingOrder(int16_t(line.order));
    if (line.sliced)
    {
        renderer->SetDrawMode(1);
        renderer->SetSize(Vector2f(line.width, line.height));
    }
    objects.push_back(renderer);
    // Several renderers may draw the same sprite; the search keeps it from being listed twice.
    if (std::find(preloaded.begin(), preloaded.end(), sprite) == preloaded.end())
        preloaded.push_back(sprite);
    return true;
}

// Reports failure by the return value alone, with no error text. The order is narrowed to 16 bits
// as in AddSceneSprite, and `objects` grows only on success.
bool AddSceneSortingGroup(GameObject& gameObject, int32_t order, std::vector<Object*>& objects)
{
    SortingGroup* group =
        static_cast<SortingGroup*>(AddComponent(gameObject, TypeOf<SortingGroup>(), nullptr, nullptr));
    if (group == nullptr)
        return false;
    group->SetSortingOrder(int16_t(order));
    objects.push_back(group);
    return true;
}
