#pragma once
// The navigation sample scene ("Assets/Scenes/Navigation.zorva"): its NavMeshSettings names the navigation
// data "Navigation_Floor", the shared test floor (20 x 20 units of 2 x 2 tiles, a wall across its middle and
// one generated link across the wall), which the scene places into the run-time mesh as it loads. A camera and
// a light look down on the drawn floor and wall; a box obstacle stands in the floor's western half and, standing
// still, is carved out of its tiles; three agents of different radii, drawn as capsules, start south of the box,
// each with the probe script (Sample.NavigationProbe), which sends its agent to the game object named after it
// with "_Target" on the box's far side, logs the agent's position every 30 frames and logs once that it arrived.
// An off-mesh link joins two transforms across the wall.
//
// Everything is written into the scene's own file. The numbers below place it; the player tests read them.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Object;
class SampleSkeleton;
class Shader;

namespace navigation_sample_scene
{
constexpr const char* kSceneName = "Navigation";
constexpr const char* kDataName = "Navigation_Floor";
// The physics samples' flat shader.
constexpr int64_t kFlatShaderFileID = 7005;
// High above the floor's near edge, looking down at its middle so that a portrait view holds its width.
constexpr float kCameraPosition[3] = {10.0f, 30.0f, 0.0f};
constexpr float kCameraRotation[4] = {0.5847103f, 0.0f, 0.0f, 0.8112422f};
constexpr float kFieldOfView = 60.0f;
constexpr float kBackground[3] = {0.12f, 0.16f, 0.2f};
constexpr float kFloorY = 0.0f;
constexpr float kFloorSize = 20.0f;
constexpr float kFloorColor[3] = {0.45f, 0.5f, 0.45f};
// The wall the floor's tiles leave out: x 9..11, z 4..16.
constexpr float kWallColor[3] = {0.3f, 0.3f, 0.35f};
constexpr const char* kObstacleName = "Navigation_Obstacle";
// The box's centre and size; it stands on the floor.
constexpr float kObstacleCenter[3] = {4.5f, 0.5f, 10.0f};
constexpr float kObstacleSize[3] = {3.0f, 1.0f, 1.5f};
constexpr float kObstacleColor[3] = {0.85f, 0.45f, 0.1f};
constexpr int kAgentCount = 3;
constexpr const char* kAgentNames[kAgentCount] = {"Navigation_AgentA", "Navigation_AgentB", "Navigation_AgentC"};
constexpr float kAgentRadii[kAgentCount] = {0.3f, 0.45f, 0.6f};
constexpr float kAgentHeight = 2.0f;
constexpr float kAgentStarts[kAgentCount][3] = {{3.5f, 0.0f, 6.0f}, {4.5f, 0.0f, 5.0f}, {5.5f, 0.0f, 6.0f}};
constexpr float kAgentTargets[kAgentCount][3] = {{3.5f, 0.0f, 14.0f}, {4.5f, 0.0f, 15.0f}, {5.5f, 0.0f, 14.0f}};
constexpr float kAgentSpeed = 2.0f;
constexpr float kStoppingDistance = 0.3f;
constexpr float kAgentColors[kAgentCount][3] = {{0.9f, 0.2f, 0.2f}, {0.2f, 0.4f, 0.95f}, {0.95f, 0.9f, 0.2f}};
constexpr const char* kTargetSuffix = "_Target";
// The link component's ends, either side of the wall (x 9..11).
constexpr const char* kLinkName = "Navigation_Link";
constexpr float kLinkStart[3] = {8.0f, 0.0f, 14.0f};
constexpr float kLinkEnd[3] = {12.0f, 0.0f, 14.0f};
// The probe's lines: the prefix and the agent's name, then " frame N position x y z" (four decimals) every
// kProbeEvery frames, and " arrived" once.
constexpr const char* kProbeLine = "NavigationProbe: ";
constexpr const char* kProbePosition = " position ";
constexpr const char* kProbeArrived = " arrived";
constexpr int kProbeEvery = 30;
} // namespace navigation_sample_scene

// The scene's objects (the settings first, then the data, the camera, the light, the drawn floor and wall, the
// obstacle, the agents with their targets and the link with its ends); false with `error` when the probe script
// or the flat shader is missing. The skeletons are unused, as the sample scenes' makers share one form.
bool MakeNavigationSampleScene(const std::string& content, Shader* flatShader,
                               const std::vector<std::pair<int64_t, Object*>>& scripts, SampleSkeleton& skeletons,
                               std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error);
