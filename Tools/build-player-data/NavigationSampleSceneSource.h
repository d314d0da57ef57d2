#pragma once
// The navigation sample scene ("Assets/Scenes/Navigation.zorva"): its NavMeshSettings names the navigation
// data "Navigation_Floor", the shared test floor (20 x 20 units of 2 x 2 tiles, a wall across its middle and
// one generated link across the wall), which the scene places into the run-time mesh as it loads. A camera
// looks down on the floor; two agents stand 0.3 above it, each with the probe script (Sample.NavAgentProbe),
// which logs the height of its transform when the scene awakes and in the first frames; a box obstacle stands
// beside the wall and, standing still, is carved out of the floor's tiles, and an off-mesh link joins two transforms across it. Agents and obstacle carry no
// renderers: the scene draws the camera's background only.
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
constexpr float kCameraPosition[3] = {10.0f, 18.0f, -6.0f};
constexpr float kBackground[3] = {0.12f, 0.16f, 0.2f};
constexpr const char* kAgentNames[2] = {"Navigation_AgentA", "Navigation_AgentB"};
// The agents' pivots, 0.3 above the floor at height 0; with base offset 0 they come to stand on it.
constexpr float kAgentPositions[2][3] = {{4.0f, 0.3f, 4.0f}, {16.0f, 0.3f, 16.0f}};
constexpr float kFloorY = 0.0f;
constexpr const char* kObstacleName = "Navigation_Obstacle";
constexpr float kObstaclePosition[3] = {4.0f, 0.0f, 12.0f};
// The link component's ends, either side of the wall (x 9..11).
constexpr const char* kLinkName = "Navigation_Link";
constexpr float kLinkStart[3] = {8.0f, 0.0f, 14.0f};
constexpr float kLinkEnd[3] = {12.0f, 0.0f, 14.0f};
// The probe's line: the prefix, the agent's name, "awake" or "frame N", then " y " and the height with four
// decimals.
constexpr const char* kProbeLine = "NavAgentProbe: ";
constexpr const char* kProbeHeight = " y ";
constexpr int kProbeFrames = 3;
} // namespace navigation_sample_scene

// The scene's objects (the settings first, then the data, the camera, the agents, the obstacle and the link
// with its ends); false with
// `error` when the probe script is missing. The shader and skeletons are unused, as the sample scenes' makers
// share one form.
bool MakeNavigationSampleScene(const std::string& content, Shader* shader,
                               const std::vector<std::pair<int64_t, Object*>>& scripts, SampleSkeleton& skeletons,
                               std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error);
