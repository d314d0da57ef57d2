#pragma once
// The video sample's scene ("Assets/Scenes/Video.zorva"): an orthographic camera whose VideoPlayer plays the sample
// clip (frame n in its own colour, a 440 Hz track) on the camera's far plane, stretched over the viewport, looping
// from awake, its track heard through an AudioSource beside it. A quad in front covers the left half of the view;
// a second VideoPlayer on the quad sets the clip's frames as its renderer's "_MainTex". The background shows only
// before the first frame.
//
// The numbers below place it; the player tests read them.

#include "Tools/build-player-data/GameSettingsSource.h"

#include <cstdint>
#include <string>
#include <vector>

class Object;
class Shader;

namespace video_sample_scene
{
constexpr const char* kSceneName = "Video";
constexpr float kCameraSize = 3.0f;
constexpr float kBackground[3] = {0.05f, 0.05f, 0.05f};
// "Unlit-Texture.shader" in the built-in resources: the quad's material.
constexpr int64_t kQuadShaderFileID = 7900;
// The quad spans x from -kQuadSide to 0, wider and taller than any view of the camera: the view's left half.
constexpr float kQuadSide = 100.0f;
constexpr double kToneFrequency = 440.0;
} // namespace video_sample_scene

// The scene's objects (the camera's game object first); its players play the sample clip listed in `resources`.
// `made` gets the quad's mesh and material for the caller to destroy. False with `error` without the clip or the
// shader.
bool MakeVideoSampleScene(const std::vector<GameSettingsAsset>& resources, Shader* quadShader,
                          std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error);
