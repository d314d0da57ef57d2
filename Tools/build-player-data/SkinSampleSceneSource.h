#pragma once
// The skin samples' scene ("Assets/Scenes/Skins.zorva"): under an orthographic camera two characters over the
// sample skeleton "skins" (a red body left of the root, a green gun right of it, a blue visor above it, all
// on one page of flat squares). The left one wears mix-and-match clones a second after it starts: a cyan
// visor and a magenta gun, repacked with its default skin into one texture. The right one wears its skins
// "base" and "alt" combined, so its gun is "alt"'s blue one. Everything is written into the scene's own file.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Object;
class SampleSkeleton;
class Shader;

namespace skin_sample_scene
{
constexpr const char* kSceneName = "Skins";
// Six units from the picture's bottom to its top: both characters fit a portrait screen.
constexpr float kCameraSize = 3.0f;
constexpr float kBackground[3] = {0.1f, 0.1f, 0.3f};
// The characters' roots.
constexpr float kMixX = -0.9f;
constexpr float kCombinedX = 0.9f;
constexpr float kY = -0.5f;
// The clones' sprites: 8 x 8 flat squares at 16 pixels per unit, half a unit square.
constexpr uint8_t kVisorColour[3] = {0, 255, 255};
constexpr uint8_t kGunColour[3] = {255, 0, 255};
} // namespace skin_sample_scene

// The scene's objects (the camera's game object first); false with `error` when a file or script is missing.
// The skeleton data comes from "<content>/skeletons" through `skeletons`, which owns it until the scene is
// written; the sprites and their textures are also appended to `made`, for the caller to destroy.
bool MakeSkinSampleScene(const std::string& content, Shader* spriteShader,
                         const std::vector<std::pair<int64_t, Object*>>& scripts, SampleSkeleton& skeletons,
                         std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error);
