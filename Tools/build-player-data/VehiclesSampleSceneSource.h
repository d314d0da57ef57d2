#pragma once
// The vehicles sample scene ("Assets/Scenes/Vehicles.zorva"): a perspective camera looking along +z at a green
// static ground and a four-wheeled car over it: an unscaled root with the car's rigid body, an orange box drawn
// under a box collider as its child, and four children each with a wheel collider and a small dark box drawn where
// the wheel rests. The car starts 1 above its rest height with no torque on any wheel; the probe script
// (Sample.VehicleProbe) on its root logs the body's height and position every 10 frames, so that a run of the
// player shows the car falling, settling on its four suspensions above the ground and staying where it landed.
//
// Everything is written into the scene's own file. The numbers below place it; the player tests read them.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Object;
class SampleSkeleton;
class Shader;

namespace vehicles_sample_scene
{
constexpr const char* kSceneName = "Vehicles";
constexpr float kFieldOfView = 60.0f;
constexpr float kCameraPosition[3] = {0.0f, 1.6f, -9.0f};
constexpr float kBackground[3] = {0.15f, 0.15f, 0.2f};
constexpr const char* kGroundName = "Vehicles_Ground";
constexpr const char* kCarName = "Vehicles_Car";
// The ground's top is y 0.
constexpr float kGroundColor[3] = {0.3f, 0.55f, 0.35f};
// The car's box, centred on its root; its body's mass.
constexpr float kBodySize[3] = {2.0f, 0.5f, 4.0f};
constexpr float kBodyMass = 1500.0f;
constexpr float kBodyColor[3] = {0.9f, 0.45f, 0.1f};
// Each wheel sits 0.9 across and 1.4 along from the centre, 0.3 below it, with radius 0.4 and the wheel's
// default suspension (travel 0.3, rest at its middle), so the body rests at radius + 0.15 + 0.3 above the ground.
constexpr float kWheelAcross = 0.9f;
constexpr float kWheelAlong = 1.4f;
constexpr float kWheelBelow = 0.3f;
constexpr float kWheelRadius = 0.4f;
constexpr float kWheelColor[3] = {0.15f, 0.15f, 0.15f};
constexpr float kRestHeight = 0.85f;
constexpr float kStart[3] = {0.0f, kRestHeight + 1.0f, 0.0f};
// "VehicleProbe: frame <n> height <y> position <x> <y> <z>", four decimals, every kLogEvery frames.
constexpr const char* kProbeLine = "VehicleProbe: frame ";
constexpr int kLogEvery = 10;
// "Unlit-Color.shader" in the built-in resources.
constexpr int64_t kFlatShaderFileID = 7005;
} // namespace vehicles_sample_scene

// The scene's objects (the camera's game object first); false with `error` when the probe script or the flat
// shader is missing. `skeletons` is unused, as the sample scenes' makers share one form.
bool MakeVehiclesSampleScene(const std::string& content, Shader* flatShader,
                             const std::vector<std::pair<int64_t, Object*>>& scripts, SampleSkeleton& skeletons,
                             std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error);
