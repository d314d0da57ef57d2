#pragma once
// The realtime reflection-probe sample's scene ("Assets/Scenes/ReflectionProbes.zorva"), made to be loaded
// additively: its own camera, far to the side of the first scene and drawn after it over the whole screen, looks
// at a mirror quad under the reflective shader of the built-in resources. A realtime probe at the quad renders
// every frame; the quad reflects, straight back along the view, the coloured wall behind the camera, which the
// camera itself never sees. Mesh and materials are objects of the scene's own file.

#include <cstdint>
#include <string>
#include <vector>

class Object;
class Shader;

namespace reflection_probe_sample_scene
{
constexpr const char* kSceneName = "ReflectionProbes";
// "Reflective.shader" and "Unlit-Color.shader" in the built-in resources.
constexpr int64_t kReflectiveShaderFileID = 7413;
constexpr int64_t kWallShaderFileID = 7005;
constexpr float kX = 200.0f;
constexpr float kCameraSize = 1.0f;
constexpr float kCameraDepth = 60.0f;
// The wall behind the camera, which the mirror shows.
constexpr uint8_t kWallColor[3] = {230, 120, 20};
constexpr int32_t kProbeResolution = 32;
} // namespace reflection_probe_sample_scene

// The scene's objects (the camera's game object first); the mesh and the materials are also appended to `made`,
// for the caller to destroy. False with `error` without either shader.
bool MakeReflectionProbeSampleScene(Shader* reflective, Shader* wall, std::vector<Object*>& objects,
                                    std::vector<Object*>& made, std::string& error);
