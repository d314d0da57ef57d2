#pragma once
// The character controller's sample scene ("Assets/Scenes/CharacterController.zorva"): a perspective camera looking
// along +z at a green static ground, a grey step (a platform the height of the step) ahead of a capsule character
// and, on the platform, a blue ramp much steeper than the character's slope limit. The character carries a
// CharacterController (slope limit 45, step offset 0.3) and the walker script (Sample.CharacterWalker), which
// walks it along +x with Move by a fixed distance each frame under gravity and logs its position and collision
// flags every 20 frames, and the first touch of each collider it meets. A run of the player shows it climbing the
// step and stopping at the foot of the ramp, grounded throughout.
//
// Everything is written into the scene's own file. The numbers below place it; the player tests read them.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Object;
class SampleSkeleton;
class Shader;

namespace character_controller_sample_scene
{
constexpr const char* kSceneName = "CharacterController";
constexpr float kFieldOfView = 60.0f;
constexpr float kCameraPosition[3] = {0.5f, 1.5f, -12.0f};
constexpr float kBackground[3] = {0.15f, 0.15f, 0.2f};
constexpr const char* kGroundName = "CharacterController_Ground";
constexpr const char* kStepName = "CharacterController_Step";
constexpr const char* kRampName = "CharacterController_Ramp";
constexpr const char* kCharacterName = "CharacterController_Character";
// The ground's top is y 0. The step is a platform from its front face at kStepFrontX on.
constexpr float kGroundColor[3] = {0.3f, 0.55f, 0.35f};
constexpr float kStepHeight = 0.2f;
constexpr float kStepFrontX = -1.5f;
constexpr float kStepBackX = 8.0f;
constexpr float kStepColor[3] = {0.6f, 0.6f, 0.65f};
// The ramp rises along +x from its foot on the platform at kRampFootX.
constexpr float kRampFootX = 1.5f;
constexpr float kRampDegrees = 60.0f;
constexpr float kRampLength = 4.0f;
constexpr float kRampColor[3] = {0.25f, 0.45f, 0.85f};
// The character: a capsule of radius 0.3 and height 2 whose centre is 1 above its transform, starting with its
// skin just above the ground.
constexpr float kCharacterStart[3] = {-3.0f, 0.082f, 0.0f};
constexpr float kCharacterRadius = 0.3f;
constexpr float kCharacterHeight = 2.0f;
constexpr float kSkinWidth = 0.08f;
constexpr float kSlopeLimit = 45.0f;
constexpr float kStepOffset = 0.3f;
constexpr float kCharacterColor[3] = {0.9f, 0.35f, 0.1f};
// The walker moves this far along +x each frame.
constexpr float kWalkPerFrame = 0.025f;
// "CharacterWalker: frame <n> x <x> y <y> flags <flags> grounded <0 or 1>", four decimals; and
// "CharacterWalker: touched <game object name>" once for each collider.
constexpr const char* kWalkerLine = "CharacterWalker: frame ";
constexpr const char* kTouchedLine = "CharacterWalker: touched ";
constexpr int kLogEvery = 20;
// "Unlit-Color.shader" in the built-in resources.
constexpr int64_t kFlatShaderFileID = 7005;
} // namespace character_controller_sample_scene

// The scene's objects (the camera's game object first); false with `error` when the walker script or the flat
// shader is missing. `skeletons` is unused, as the sample scenes' makers share one form.
bool MakeCharacterControllerSampleScene(const std::string& content, Shader* flatShader,
                                        const std::vector<std::pair<int64_t, Object*>>& scripts,
                                        SampleSkeleton& skeletons, std::vector<Object*>& objects,
                                        std::vector<Object*>& made, std::string& error);
