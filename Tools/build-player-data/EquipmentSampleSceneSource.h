#pragma once
// The equipment sample's scene ("Assets/Scenes/Equipment.zorva"): under an orthographic camera a character over
// the sample skeleton "skins" (a red body left of the root, a green gun right of it on the hand, a blue visor
// above it) dressed by an equipment system, and along the bottom of a screen-space canvas (scaled from 1080 x
// 1920, width and height matched halfway; an event system takes the taps) three buttons: the weapon item (its
// button shows the item's yellow sprite), the visor item (cyan) and "Done", which repacks what the character
// wears into one texture and one material. Everything is written into the scene's own file; the numbers below
// place it and the player tests read them.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Object;
class SampleSkeleton;
class Shader;

namespace equipment_sample_scene
{
constexpr const char* kSceneName = "Equipment";
constexpr float kCameraSize = 3.0f;
constexpr float kBackground[3] = {0.1f, 0.1f, 0.3f};
// The character's root.
constexpr float kX = 0.0f;
constexpr float kY = 0.5f;
// The items' sprites: 8 x 8 flat squares at 16 pixels per unit, half a unit square.
constexpr uint8_t kWeaponColour[3] = {255, 255, 0};
constexpr uint8_t kVisorColour[3] = {0, 255, 255};
// The canvas and its buttons, in canvas units from the canvas's centre, y up.
constexpr float kReferenceWidth = 1080.0f;
constexpr float kReferenceHeight = 1920.0f;
constexpr float kButtonY = -700.0f;
constexpr float kButtonSide = 240.0f;
constexpr float kWeaponButtonX = -300.0f;
constexpr float kVisorButtonX = 0.0f;
constexpr float kDoneButtonX = 300.0f;
constexpr float kButtonColour[3] = {0.35f, 0.35f, 0.40f};
} // namespace equipment_sample_scene

// The scene's objects (the camera's game object first); false with `error` when a file or script is missing.
// The skeleton data comes from "<content>/skeletons" through `skeletons`, which owns it until the scene is
// written; the items, their sprites and textures are also appended to `made`, for the caller to destroy.
bool MakeEquipmentSampleScene(const std::string& content, Shader* spriteShader,
                              const std::vector<std::pair<int64_t, Object*>>& scripts, SampleSkeleton& skeletons,
                              std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error);
