#pragma once
// The cloth sample's scene ("Assets/Scenes/Cloth.zorva"): a perspective camera before a flag, a 10 × 10 grid of
// one flat colour on a skinned renderer with a cloth. The flag starts level, reaching from its pinned edge
// towards the camera; it swings down under gravity and hangs from that edge, draped over a sphere collider just
// in front of the plane it hangs in. Nothing else moves it.
//
// Everything is written into the scene's own file. The numbers below place it; the player tests read them.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Object;
class SampleSkeleton;
class Shader;

namespace cloth_sample_scene
{
constexpr const char* kSceneName = "Cloth";
constexpr float kFieldOfView = 60.0f;
// The camera looks along +z from here, unturned.
constexpr float kCameraPosition[3] = {0.0f, -0.5f, -7.0f};
constexpr float kBackground[3] = {0.2f, 0.2f, 0.25f};
constexpr float kFlagColor[3] = {0.85f, 0.2f, 0.2f};
// The flag's grid: kSide × kSide vertices kSpacing apart. Row 0, the pinned edge, runs along x at the origin from
// -kHalfWidth; the rows follow it towards the camera (along -z).
constexpr int kSide = 10;
constexpr float kSpacing = 2.0f / 9.0f;
constexpr float kHalfWidth = 1.0f;
// How far a free particle may leave its skinned place: the flag's diagonal and more, so it swings freely.
constexpr float kFreeReach = 4.0f;
constexpr float kSphereCentre[3] = {0.0f, -1.2f, -0.3f};
constexpr float kSphereRadius = 0.35f;
constexpr const char* kFlagName = "Cloth_Flag";
// "Unlit-Color.shader" in the built-in resources.
constexpr int64_t kFlatShaderFileID = 7005;
} // namespace cloth_sample_scene

// The scene's objects (the camera's game object first); false with `error` when the flat shader is missing.
// `scripts` and `skeletons` are unused, as the sample scenes' makers share one form.
bool MakeClothSampleScene(const std::string& content, Shader* flatShader,
                          const std::vector<std::pair<int64_t, Object*>>& scripts, SampleSkeleton& skeletons,
                          std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error);
