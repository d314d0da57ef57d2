#pragma once
// The baked-lighting sample's scene ("Assets/Scenes/Lightmaps.zorva"), made to be loaded additively: its own
// camera, far to the right of the first scene and drawn after it over the whole screen, looks at two stacked
// quads under the lightmapped diffuse shader of the built-in resources. The scene's lightmap settings hold two
// lightmaps, each of a left and a right half; the upper quad reads the left half of lightmap 0, the lower one
// the right half of lightmap 1, through their lightmap scales and offsets. Textures, mesh, material and
// settings are objects of the scene's own file.

#include <cstdint>
#include <string>
#include <vector>

class Object;
class Shader;

namespace lightmap_sample_scene
{
constexpr const char* kSceneName = "Lightmaps";
// "Lightmapped-Diffuse.shader" in the built-in resources.
constexpr int64_t kShaderFileID = 7105;
constexpr float kX = 100.0f;
// One unit from the picture's centre to its top: each quad fills half of the picture's height.
constexpr float kCameraSize = 1.0f;
constexpr float kCameraDepth = 50.0f;
constexpr float kBackground[3] = {0.1f, 0.1f, 0.3f};
// Texels of each lightmap's left and right half.
constexpr uint8_t kLightmapHalves[2][2][3] = {{{255, 160, 64}, {20, 20, 20}}, {{20, 20, 20}, {64, 200, 255}}};
// The material's colour: what the upper quad shows is kLightmapHalves[0][0] times it, the lower one
// kLightmapHalves[1][1] times it.
constexpr float kAlbedo[3] = {1.0f, 0.5f, 1.0f};
} // namespace lightmap_sample_scene

// The scene's objects (the camera's game object first, the lightmap settings last); the textures, the mesh and
// the material are also appended to `made`, for the caller to destroy. False with `error` without the shader.
bool MakeLightmapSampleScene(Shader* shader, std::vector<Object*>& objects, std::vector<Object*>& made,
                             std::string& error);
