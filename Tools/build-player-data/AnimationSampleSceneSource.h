#pragma once
// The animation samples' scene ("Assets/Scenes/Animation.zorva"): under an orthographic camera eight heroes of
// the sample skeleton "hero" (a red body, a green gun right of it on the hand, blue eyes above, a white muzzle
// flash), each beside a sample controller, in two columns of four rows, and a loader that builds a ninth hero
// from the raw exported files at run time, bottom centre:
//
//   character (input, model, view: arrows turn and walk it, left control shoots)   fixed-step "death" (1/15 s steps)
//   body slot tinted blue                                                        drawn with a yellow material
//   mirrored by the vertex effect (gun left, eyes below)                          scrubbed "pole" pose (gun up)
//   tint flash with particles (magenta tint from 1.5 s to 3.5 s)                 keyboard walker (A and D keys)
//                                          run-time loaded (yellow "base" gun)
//
// Everything is written into the scene's own file. The numbers below place it; the player tests read them.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Object;
class SampleSkeleton;
class Shader;

namespace animation_sample_scene
{
constexpr const char* kSceneName = "Animation";
constexpr float kCameraSize = 3.0f;
constexpr float kBackground[3] = {0.1f, 0.1f, 0.3f};
// The heroes' roots: two columns, four rows from the top.
constexpr float kLeftX = -0.9f;
constexpr float kRightX = 0.75f;
constexpr float kRowY[4] = {2.2f, 1.1f, 0.0f, -1.1f};
// The run-time loaded hero stands where its loader moves it: (0, -2) from the origin.
constexpr float kLoadedX = 0.0f;
constexpr float kLoadedY = -2.0f;
// The tint flash's colour and the override material's texture colour.
constexpr float kFlashColour[3] = {1.0f, 0.0f, 1.0f};
constexpr uint8_t kOverrideColour[3] = {255, 255, 0};
// The fixed-step driver's step and the scrubbed pose's time.
constexpr float kStep = 1.0f / 15.0f;
constexpr float kScrubTime = 0.5f;
} // namespace animation_sample_scene

// The scene's objects (the camera's game object first); false with `error` when a file or script is missing.
// The skeleton data comes from "<content>/skeletons" through `skeletons`, which owns it until the scene is
// written; what else is made (reference assets, textures, materials) is also appended to `made`, for the caller
// to destroy.
bool MakeAnimationSampleScene(const std::string& content, Shader* spriteShader,
                              const std::vector<std::pair<int64_t, Object*>>& scripts, SampleSkeleton& skeletons,
                              std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error);
