#pragma once
// The stereo sample's scene ("Assets/Scenes/XRStereo.zorva"), the picture the XR display work is checked
// against: one perspective camera, unturned, looking along +z at one quad whose left half is red and right half
// blue, larger than the view, so that a plain picture shows red left of the middle column and blue right of it.
// An eye left of the camera sees more red, one right of it more blue.
//
// Everything is written into the scene's own file. The numbers below place it; the player tests read them.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Object;
class SampleSkeleton;
class Shader;

namespace xr_stereo_sample_scene
{
constexpr const char* kSceneName = "XRStereo";
constexpr float kFieldOfView = 60.0f;
constexpr float kCameraPosition[3] = {0.0f, 0.0f, -2.0f};
constexpr float kBackground[3] = {0.1f, 0.1f, 0.1f};
// The quad in the plane z = 0, centred on the view's axis; each half is kHalfWidth wide.
constexpr float kHalfWidth = 4.0f;
constexpr float kHalfHeight = 3.0f;
constexpr float kLeftColor[3] = {1.0f, 0.0f, 0.0f};
constexpr float kRightColor[3] = {0.0f, 0.0f, 1.0f};
constexpr const char* kQuadName = "XRStereo_Quad";
// "Unlit-Color.shader" in the built-in resources.
constexpr int64_t kFlatShaderFileID = 7005;
} // namespace xr_stereo_sample_scene

// The scene's objects (the camera's game object first); false with `error` when the flat shader is missing.
// `content`, `scripts` and `skeletons` are unused, as the sample scenes' makers share one form.
bool MakeXRStereoSampleScene(const std::string& content, Shader* flatShader,
                             const std::vector<std::pair<int64_t, Object*>>& scripts, SampleSkeleton& skeletons,
                             std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error);
