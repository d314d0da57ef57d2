#pragma once
// The 3D physics sample's scene ("Assets/Scenes/Physics3D.zorva"): a perspective camera and a directional light,
// and a game object with the probe script (Sample.PhysicsProbe), which counts its fixed updates and logs the
// count with the step's length, so that a run of the player shows the 3D physics step running in the fixed
// update. Bodies and colliders join the scene as they join the engine.
//
// Everything is written into the scene's own file. The numbers below place it; the player tests read them.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Object;
class SampleSkeleton;
class Shader;

namespace physics_sample_scene
{
constexpr const char* kSceneName = "Physics3D";
constexpr float kFieldOfView = 60.0f;
constexpr float kCameraPosition[3] = {0.0f, 2.0f, -10.0f};
constexpr float kBackground[3] = {0.15f, 0.15f, 0.2f};
// The probe's line, followed by the count of fixed updates so far and the fixed step, six decimals.
constexpr const char* kProbeLine = "PhysicsProbe: fixed update ";
constexpr const char* kProbeStep = " step ";
} // namespace physics_sample_scene

// The scene's objects (the camera's game object first); false with `error` when the probe script is missing.
// `spriteShader`, `skeletons` and `made` are unused, as the sample scenes' makers share one form.
bool MakePhysicsSampleScene(const std::string& content, Shader* spriteShader,
                            const std::vector<std::pair<int64_t, Object*>>& scripts, SampleSkeleton& skeletons,
                            std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error);
