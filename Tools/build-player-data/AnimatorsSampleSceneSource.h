#pragma once
// The animation components' sample scene ("Assets/Scenes/Animators.zorva"): an orthographic camera over the
// block "Bouncer", a flat-colour quad whose legacy Animation plays the clip "Bounce" (a one-second loop up by
// one unit and back) from the moment it wakes. The clip's event at half a second calls the block's script
// (Sample.Bouncer), which logs kEventLine on its first call. Below it the sprite "Slider", whose Animator plays
// "SampleController": its "Slide" state moves it from x = -2 to 2 in a second, and its script (Sample.Slider)
// logs kSliderLine in the first frame it stands at the end. Under it the sprite "Follower", whose
// PositionConstraint has the Slider as its only source, with an offset that keeps it kFollowerY - kSliderY
// below; its script (Sample.Follower) logs kFollowerLine in the first frame its local position is (2, 0, 0).
// Above the block the sprite "Swapper", whose legacy Animation plays "Swap": its sprite curve shows the first
// sprite (kSwapperSides[0] units wide) and, from kSwapTime on, the second (twice as wide), and its material
// curve swaps the first flat colour for the second at the same time.
//
// Everything is written into the scene's own file.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Object;
class SampleSkeleton;
class Shader;

namespace animators_sample_scene
{
constexpr const char* kSceneName = "Animators";
constexpr const char* kBouncerName = "Bouncer";
constexpr const char* kEventLine = "Bouncer event at 0.5";
constexpr float kBouncerColor[3] = {0.95f, 0.75f, 0.2f};
constexpr const char* kSliderName = "Slider";
constexpr const char* kSliderLine = "Slider reached (2, 0, 0)";
constexpr float kSliderY = -1.0f;
// The sprite's side in world units.
constexpr float kSliderSide = 0.5f;
constexpr uint8_t kSliderColor[3] = {60, 200, 230};
constexpr const char* kFollowerName = "Follower";
constexpr const char* kFollowerLine = "Follower reached (2, 0, 0)";
constexpr float kFollowerY = -2.0f;
constexpr uint8_t kFollowerColor[3] = {230, 110, 70};
constexpr float kBackground[3] = {0.12f, 0.12f, 0.16f};
constexpr const char* kSwapperName = "Swapper";
constexpr float kSwapperPosition[3] = {0.0f, 3.2f, 0.0f};
// The two sprites' sides in world units.
constexpr float kSwapperSides[2] = {1.0f, 2.0f};
constexpr uint8_t kSwapperColors[2][3] = {{200, 60, 200}, {90, 220, 90}};
constexpr float kSwapTime = 1.0f;
// "Unlit-Color.shader" in the built-in resources.
constexpr int64_t kFlatShaderFileID = 7005;
} // namespace animators_sample_scene

// The scene's objects (the camera's game object first); false with `error` when a sample script or the flat shader
// is missing. `skeletons` is unused, as the sample scenes' makers share one form.
bool MakeAnimatorsSampleScene(const std::string& content, Shader* flatShader,
                              const std::vector<std::pair<int64_t, Object*>>& scripts, SampleSkeleton& skeletons,
                              std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error);
