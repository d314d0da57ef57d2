#pragma once
// The ragdoll sample's scene ("Assets/Scenes/Ragdoll.zorva"): a perspective camera and a directional light over
// a static box ground, and above it a ragdoll of capsules on rigid bodies: a torso, and two legs and a head tied to
// it by character joints at their ends. The whole ragdoll starts tipped over, so it tumbles onto the ground and
// settles with every limb inside its joint's limits. Each limb's probe script (Sample.RagdollProbe) logs its
// joint's twist and swing angles every 30 frames, read from the limb's and the torso's rotations.
//
// Everything is written into the scene's own file. The numbers below place it; the player tests read them.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Object;
class SampleSkeleton;
class Shader;

namespace ragdoll_sample_scene
{
constexpr const char* kSceneName = "Ragdoll";
constexpr float kFieldOfView = 60.0f;
constexpr float kCameraPosition[3] = {0.0f, 1.5f, -6.0f};
constexpr float kBackground[3] = {0.2f, 0.2f, 0.25f};
constexpr float kGroundSize[3] = {12.0f, 1.0f, 12.0f};
constexpr float kGroundColor[3] = {0.35f, 0.5f, 0.35f};
// The torso's centre at the start, and the tilt of the whole ragdoll about z and then x, in degrees.
constexpr float kTorsoStart[3] = {0.0f, 2.5f, 0.0f};
constexpr float kTiltZ = 50.0f;
constexpr float kTiltX = 20.0f;
// The built-in capsule is 2 long and 1 wide along its y; each part scales it evenly.
constexpr float kTorsoScale = 0.5f;
constexpr float kLegScale = 0.4f;
constexpr float kHeadScale = 0.3f;
constexpr float kLegSpacing = 0.25f;
constexpr float kAngularDrag = 3.0f;
constexpr float kTorsoColor[3] = {0.8f, 0.45f, 0.2f};
constexpr float kLimbColor[3] = {0.85f, 0.75f, 0.6f};
// The limbs' names, and their joints' limits in degrees: twist low and high, swing 1 and swing 2.
constexpr const char* kTorsoName = "Ragdoll_Torso";
constexpr const char* kLimbNames[3] = {"Ragdoll_LeftLeg", "Ragdoll_RightLeg", "Ragdoll_Head"};
constexpr float kLimbLimits[3][4] = {
    {-20.0f, 70.0f, 40.0f, 30.0f}, {-20.0f, 70.0f, 40.0f, 30.0f}, {-30.0f, 30.0f, 35.0f, 35.0f}};
// The probe's line: the limb's name, then " frame " and the frame count, " twist ", " swing1 " and " swing2 " with
// the angles in degrees, two decimals.
constexpr const char* kProbeLine = "RagdollProbe: ";
// "Unlit-Color.shader" in the built-in resources.
constexpr int64_t kFlatShaderFileID = 7005;
} // namespace ragdoll_sample_scene

// The scene's objects (the camera's game object first); false with `error` when the probe script or the flat
// shader is missing. `skeletons` is unused, as the sample scenes' makers share one form.
bool MakeRagdollSampleScene(const std::string& content, Shader* flatShader,
                            const std::vector<std::pair<int64_t, Object*>>& scripts, SampleSkeleton& skeletons,
                            std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error);
