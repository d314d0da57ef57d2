#pragma once
// The tilemap sample's scene ("Assets/Scenes/Tilemaps.zorva"): a rectangular grid at the origin and, under it, a
// tilemap moved by kTilemapOffset whose kColumns x kRows cells hold flat-colour tile sprites. Its cells are held
// by three assets of the sample tile class (Sample.TilemapSampleTile): a grey one, a yellow one at kMarkerCell
// whose cell starts a copy of an inactive marker object, and one at kAnimatedCell that animates through three
// frames (red, green, blue) at kFrameRate frames a second. The tilemap's probe (Sample.TilemapProbe) logs the
// number of cells the tilemaps started and refreshes the animated cell; the tiles log the marker copy's world
// position and the frames handed over. The tilemap's renderer draws the cells with the sprite material; the tile
// anchor centres each sprite on its cell, and the camera sees the whole tilemap on a portrait screen. The
// tilemap's collider gives each cell its sprite's outline, and a box with a dynamic body, dropped from
// kBoxStart, lands on the top row. A second tilemap above it, one row of kMergedColumns grey cells at
// kMergedTilemapOffset, stands on a static body whose composite collider merges its tilemap collider's cells into
// one outline; a second box, dropped from kMergedBoxStart, lands on that row.
//
// Everything is written into the scene's own file. The numbers below place it; the player tests read them.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Object;
class SampleSkeleton;
class Shader;

namespace tilemap_sample_scene
{
constexpr const char* kSceneName = "Tilemaps";
constexpr float kCameraSize = 5.0f;
constexpr float kBackground[3] = {0.1f, 0.15f, 0.1f};
constexpr int32_t kSpriteSide = 8;
constexpr float kPixelsPerUnit = 8.0f;
constexpr int32_t kColumns = 4;
constexpr int32_t kRows = 3;
constexpr float kTilemapOffset[3] = {-2.0f, -3.5f, 0.0f};
constexpr float kTileAnchor[3] = {0.5f, 0.5f, 0.0f};
constexpr int32_t kMarkerCell[2] = {2, 1};
constexpr int32_t kAnimatedCell[2] = {0, 0};
constexpr float kFrameRate = 1.0f;
constexpr uint8_t kFlatColour[3] = {128, 128, 128};
constexpr uint8_t kMarkerColour[3] = {230, 210, 40};
constexpr uint8_t kFrameColours[3][3] = {{220, 40, 40}, {40, 220, 40}, {40, 40, 220}};
constexpr const char* kFrameNames[3] = {"tilemap-frame-0", "tilemap-frame-1", "tilemap-frame-2"};
// The falling box: one unit square (a sprite's side), above the last column, past the merged row.
constexpr uint8_t kBoxColour[3] = {240, 130, 30};
constexpr float kBoxStart[2] = {1.5f, 4.0f};
// The merged row and the box that falls onto it.
constexpr int32_t kMergedColumns = 2;
constexpr float kMergedTilemapOffset[3] = {-2.0f, 1.5f, 0.0f};
constexpr uint8_t kMergedBoxColour[3] = {40, 200, 220};
constexpr float kMergedBoxStart[2] = {-1.5f, 4.0f};
// The probe's lines: the started cells' count, the marker copy's world position (three numbers) and the frames.
constexpr const char* kTilesLine = "TilemapProbe: tiles ";
constexpr const char* kMarkerLine = "TilemapProbe: cell (2, 1) at ";
constexpr const char* kAnimationLine = "TilemapProbe: cell (0, 0) animates ";
} // namespace tilemap_sample_scene

// The scene's objects (the camera's game object first); false with `error` when a sample script is missing.
// The sprites, their textures and the tile assets' hosts are also appended to `made`, for the caller to destroy;
// `skeletons` is unused, as the sample scenes' makers share one form.
bool MakeTilemapSampleScene(const std::string& content, Shader* spriteShader,
                            const std::vector<std::pair<int64_t, Object*>>& scripts, SampleSkeleton& skeletons,
                            std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error);
