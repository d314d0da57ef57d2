#pragma once
// The 2D ragdoll sample's scene ("Assets/Scenes/Ragdoll2D.zorva"): under an orthographic camera the sample hero
// (a red body, a green gun right of it, blue eyes above) stands on a grey ground box with a 2D collider on the
// ground layer, on its own box collider and a body that does not turn. A tap on it throws it straight up as a
// 2D ragdoll of its bones; once its root body has rested it blends back into its idle animation where it lies
// and stands again.
//
// Everything is written into the scene's own file. The numbers below place it; the player tests read them.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Object;
class SampleSkeleton;
class Shader;

namespace ragdoll2d_sample_scene
{
constexpr const char* kSceneName = "Ragdoll2D";
constexpr float kCameraSize = 3.0f;
constexpr float kBackground[3] = {0.1f, 0.2f, 0.1f};
constexpr uint8_t kGroundColour[3] = {128, 128, 128};
constexpr int32_t kGroundLayer = 8;
// The ground's top and width; the hero stands on it, its own box as big as its body.
constexpr float kGroundTop = -1.0f;
constexpr float kGroundWidth = 6.0f;
constexpr float kGroundThickness = 1.0f;
constexpr float kHeroSize = 0.6f;
constexpr float kHeroX = 0.0f;
// The launch: no sideways spread, up at this speed; the ragdoll's boxes are this thick.
constexpr float kLaunchSpeed = 2.0f;
constexpr float kBoneThickness = 0.3f;
} // namespace ragdoll2d_sample_scene

// The scene's objects (the camera's game object first); false with `error` when a file or script is missing.
// What else is made (textures, sprites, materials) is also appended to `made`, for the caller to destroy.
bool MakeRagdoll2DSampleScene(const std::string& content, Shader* spriteShader,
                              const std::vector<std::pair<int64_t, Object*>>& scripts, SampleSkeleton& skeletons,
                              std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error);
