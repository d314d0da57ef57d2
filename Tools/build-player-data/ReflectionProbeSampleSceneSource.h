#pragma once
// The realtime reflection-probe sample's scene ("Assets/Scenes/ReflectionProbes.zorva"), made to be loaded
// additively or opened alone: its own camera, far to the side of the first scene and drawn after it over the
// whole screen, looks at a mirror quad under the reflective shader of the built-in resources, smaller than the
// view and turned half way towards a block beside it, whose front and side have flat colours of their own. A
// realtime probe at the mirror renders every frame; the mirror shows the block's side, which faces it and which
// the camera cannot see, beside the block's front, which the camera sees directly, over the camera's black
// background. Mesh and materials are objects of the scene's own file.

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
constexpr int64_t kBlockShaderFileID = 7005;
constexpr float kX = 200.0f;
// The camera's half-height: the view is four units high.
constexpr float kCameraSize = 2.0f;
constexpr float kCameraDepth = 60.0f;
// The mirror: a unit square left of the camera's axis, its face turned 45 degrees from the camera towards +x.
constexpr float kMirrorX = kX - 0.5f;
constexpr float kMirrorSide = 1.0f;
// The block: a cube right of the axis, at the mirror's height and depth, with an orange front and a blue side
// towards the mirror.
constexpr float kBlockX = kX + 0.6f;
constexpr float kBlockSide = 0.8f;
constexpr uint8_t kBlockFrontColor[3] = {230, 120, 20};
constexpr uint8_t kBlockSideColor[3] = {40, 110, 230};
constexpr int32_t kProbeResolution = 32;
} // namespace reflection_probe_sample_scene

// The scene's objects (the camera's game object first); the mesh and the materials are also appended to `made`,
// for the caller to destroy. False with `error` without either shader.
bool MakeReflectionProbeSampleScene(Shader* reflective, Shader* block, std::vector<Object*>& objects,
                                    std::vector<Object*>& made, std::string& error);
