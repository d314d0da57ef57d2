#pragma once
// The effects sample's scene ("Assets/Scenes/Effects.zorva"): the game's effects showcase. A perspective camera
// looks down at a flat ground with a box collider; the showcase controller's object holds, inactive, copies of
// the board's effect prefabs (taken from the battle's prefabs in the resources) and two sample particle effects:
// a one-shot burst that removes itself once its particles are gone, and a looping fountain with a colour setter,
// which the showcase stops and removes a while after spawning it and which circles the showcase's centre. A
// screen-space canvas shows the selected prefab's name and its place in the list, Previous and Next buttons at its
// top, the showcase's three switches (the ground's picture, orbiting, slow motion) under them, and a canvas
// effect: a particle system over a 4 x 4 sheet of tile colours whose particles the canvas draws. A click on the ground
// spawns the selected prefab there; the numbers below place it all, and the player tests read them.

#include "Tools/build-player-data/GameSettingsSource.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Object;
class Shader;

namespace effects_sample_scene
{
constexpr const char* kSceneName = "Effects";
constexpr float kFieldOfView = 60.0f;
// The camera looks along +z, pitched down by kCameraPitchDegrees.
constexpr float kCameraPosition[3] = {0.0f, 5.0f, -8.0f};
constexpr float kCameraPitchDegrees = 30.0f;
constexpr float kBackground[3] = {0.1f, 0.1f, 0.2f};
// The ground's top face is at y 0; beyond its far edge the top of the view shows the background, under the texts and
// the buttons, so that clicks there meet no ground.
constexpr float kGroundCentre[3] = {0.0f, -0.5f, -3.0f};
constexpr float kGroundSize[3] = {30.0f, 1.0f, 30.0f};
constexpr float kGroundColor[3] = {0.35f, 0.45f, 0.35f};
constexpr const char* kShowcaseName = "Effects_Showcase";
constexpr const char* kBurstName = "SampleBurst";
constexpr const char* kFountainName = "SampleFountain";
// The canvas, in canvas units from its centre, y up.
constexpr float kReferenceWidth = 1080.0f;
constexpr float kReferenceHeight = 1920.0f;
constexpr float kButtonY = 820.0f;
constexpr float kButtonX = 380.0f;
constexpr float kButtonSize[2] = {240.0f, 140.0f};
constexpr float kButtonColour[3] = {0.35f, 0.35f, 0.40f};
// The showcase's three switches (ground picture, orbiting, slow motion) under the counter, left to right.
constexpr float kSwitchY = 570.0f;
constexpr float kSwitchX = 330.0f;
constexpr float kSwitchSize[2] = {300.0f, 140.0f};
constexpr float kNameY = 820.0f;
constexpr float kCounterY = 720.0f;
// The canvas effect: its sheet's tiles, its place and its particles' size in canvas units.
constexpr int32_t kSheetTiles = 4;
constexpr int32_t kSheetTileSide = 8;
constexpr float kCanvasEffectPosition[2] = {0.0f, -450.0f};
constexpr float kCanvasParticleSize = 60.0f;
constexpr const char* kCanvasEffectName = "Effects_CanvasSparkles";
// The tile colour of sheet frame `frame` (0 to 15, rows counted from the top).
void SheetTileColour(int32_t frame, uint8_t rgb[3]);
} // namespace effects_sample_scene

struct EffectsSampleSceneInputs
{
    const std::vector<std::pair<int64_t, Object*>>& scripts;
    // The resources made so far, the battle's prefabs among them.
    const std::vector<GameSettingsAsset>& resources;
    Shader* flatShader = nullptr;
    Shader* particleShader = nullptr;
    Shader* uiShader = nullptr;
    Object* font = nullptr;
};

// The scene's objects (the camera's game object first); the assets the scene makes (materials, meshes, the sheet)
// are also appended to `made`, and the resources its copies of the prefabs draw with to `preloaded`. False with
// `error` when a shader, the font, a script or a board prefab is missing.
bool MakeEffectsSampleScene(const EffectsSampleSceneInputs& inputs, std::vector<Object*>& objects,
                            std::vector<Object*>& made, std::vector<Object*>& preloaded, std::string& error);
