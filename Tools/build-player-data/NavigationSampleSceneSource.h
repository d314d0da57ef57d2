#pragma once
// The navigation sample scene ("Assets/Scenes/Navigation.zorva"): its NavMeshSettings names the navigation
// data "Navigation_Floor", the shared test floor (20 x 20 units of 2 x 2 tiles, a wall across its middle and
// one generated link across the wall), which the scene places into the run-time mesh as it loads.
//
// Everything is written into the scene's own file.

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
} // namespace navigation_sample_scene

// The scene's objects (the settings first, then the data); the shader, scripts and skeletons are unused, as
// the sample scenes' makers share one form.
bool MakeNavigationSampleScene(const std::string& content, Shader* shader,
                               const std::vector<std::pair<int64_t, Object*>>& scripts, SampleSkeleton& skeletons,
                               std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error);
