#pragma once
// The board's sprites in the player's resources: one generated sprite sheet (drawn here, stored as a PNG and
// loaded from it as the texture importer would) holding a round piece for each of the six piece colours, a
// wall block and a cell frame; the pieces as tight sprites traced from their alpha, the wall block full-rect,
// the cell frame full-rect with a 9-slice border. Listed under "Board/..." resource paths. Every sprite carries
// the atlas tag "Board"; the atlas of that tag ("Board/BoardAtlas") packs the eight pictures into a texture of
// its own ("Board/BoardAtlasTexture"), each in a slot whose padding repeats the picture's edge, and is bound to
// the sprites late: the player's scripts hand it over when the engine asks for the tag.

#include "Tools/build-player-data/GameSettingsSource.h"

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

class GameObject;
class Material;
class Object;
class Texture2D;

// Sheet layout: 64-pixel cells in a 256 x 128 image.
constexpr int32_t kBoardSheetWidth = 256;
constexpr int32_t kBoardSheetHeight = 128;
constexpr int32_t kBoardPieceColours = 6;
// Atlas layout: 72-pixel slots (a 64-pixel picture and 4 pixels of padding on each side), three to a row, in a
// 256 x 256 texture; slot i holds the i-th listed sprite (the pieces, the wall, the cell frame).
constexpr int32_t kBoardAtlasSize = 256;
constexpr int32_t kBoardAtlasSlot = 72;
constexpr int32_t kBoardAtlasPadding = 4;
constexpr int32_t kBoardSpriteCount = kBoardPieceColours + 2;
// The atlas tag of the board's sprites.
constexpr const char* kBoardAtlasTag = "Board";

// The pixels (RGBA, rows from the bottom) as a readable texture, through a PNG as the texture importer reads
// it; null when the round trip fails.
Texture2D* TextureThroughPNG(std::vector<uint8_t>& pixels, int32_t width, int32_t height, const char* name);
// Appends the sheet texture and its sprites; false with `error` when the sheet cannot be encoded or decoded.
bool MakeBoardSprites(std::vector<GameSettingsAsset>& assets, std::string& error);
// The sheet's pixels (RGBA, rows from the bottom), as drawn before encoding.
std::vector<uint8_t> DrawBoardSheet();
// The atlas texture's pixels (RGBA, rows from the bottom), packed from the sheet's.
std::vector<uint8_t> DrawBoardAtlas();
// The lower-left pixel of sprite i's picture in the sheet and in the atlas.
void BoardSheetCell(int32_t sprite, int32_t& x, int32_t& y);
void BoardAtlasCell(int32_t sprite, int32_t& x, int32_t& y);
// The colour of piece `colour` where its picture is not lightened (RGB).
const uint8_t* BoardPieceColour(int32_t colour);

// The sprite part of a scene line: "sprite <resource path>", then "order <n>" for its sorting order and
// "sliced <width> <height>" for the sliced draw mode at that size, each at most once.
struct SceneSpriteLine
{
    std::string resourcePath;
    int32_t order = 0;
    bool sliced = false;
    float width = 0;
    float height = 0;
};

// Reads the words after "sprite" up to the first that is none of its own, which goes to `next` (empty at the
// line's end); false for a missing path or a bad option.
bool ReadSceneSpriteLine(std::istream& words, SceneSpriteLine& line, std::string& next);
// Adds a sprite renderer that draws the listed sprite of the line's path with the material; its objects go to
// `objects`, the sprite to `preloaded` (once). False with `error` for a path that lists no sprite.
bool AddSceneSprite(GameObject& gameObject, const SceneSpriteLine& line, const std::vector<GameSettingsAsset>& listed,
                    Material* material, std::vector<Object*>& objects, std::vector<Object*>& preloaded,
                    std::string& error);
// Adds a sorting group of that order ("group <order>" on a scene line).
bool AddSceneSortingGroup(GameObject& gameObject, int32_t order, std::vector<Object*>& objects);
