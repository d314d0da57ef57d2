#pragma once
// The battle in the player's data. The level's set-up asks the resources for one element view prefab per
// element id ("Board/Elements/<id>"): for each piece colour a game object on the board layer with the piece's
// sprite, a box collider that presses hit and the game's element view. The battle scene holds the board's own
// main camera: orthographic, framed and moved by the board's camera steps, drawing only the board layer over a
// solid background, with the 2D raycaster through which presses reach the element views.

#include "Tools/build-player-data/GameSettingsSource.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Material;
class Object;

namespace battle_scene
{
// The scene's name in the build's scene list ("Assets/Scenes/Battle.zorva"), which the game flow loads.
constexpr const char* kSceneName = "Battle";
// The layer of the board's views: the only one the battle camera draws and its raycaster hits.
constexpr int32_t kBoardLayer = 8;
constexpr float kBackground[3] = {0.08f, 0.08f, 0.12f};
// The side of an element's box collider, in cells.
constexpr float kColliderSide = 0.9f;
} // namespace battle_scene

// The resources path of the element view prefab of a piece colour (1 to kBoardPieceColours).
std::string ElementPrefabPath(int32_t colourId);

// Appends the element prefabs: each root listed under its path, its components unlisted after it. Needs the
// board's sprites among `assets` and the game's scripts listed; false with `error` otherwise.
bool MakeElementPrefabs(const std::vector<std::pair<int64_t, Object*>>& scripts, Material* spritesDefault,
                        std::vector<GameSettingsAsset>& assets, std::string& error);

// The battle scene's objects (the camera's game object first); false with `error` when a script is missing.
bool MakeBattleScene(const std::vector<std::pair<int64_t, Object*>>& scripts, std::vector<Object*>& objects,
                     std::string& error);
