#pragma once
// The show clip of a sample window: a legacy animation clip that grows the window's root from nine tenths to
// its full size over kShowLength seconds, as the default clip of an Animation component on the root, which the
// window's show switches on: the clip plays from its start at every show. And the sample bundle's two clips: "Slide" moves
// the animated object from x = -2 to 2 over a second and drives the sample spinner script's speed, with its
// data block built; "Bounce" is a legacy position loop with an event at half a second,
// whose value is that time.

#include <string>
#include <vector>

class AnimationClip;
class AnimatorController;
class Avatar;
class AvatarMask;
class GameObject;
class Object;

namespace window_clip
{
// The window under the game UI's canvas that gets the clip.
constexpr const char* kWindowName = "MessageBox";
constexpr const char* kRootName = "Root";
constexpr const char* kClipName = "MessageBoxShow";
constexpr float kShowLength = 0.25f;
constexpr float kStartScale = 0.9f;
} // namespace window_clip

namespace sample_clips
{
constexpr const char* kSlideName = "Slide";
constexpr const char* kBounceName = "Bounce";
// The float field of the sample spinner script that Slide drives.
constexpr const char* kSlideScriptField = "speed";
constexpr const char* kBounceEvent = "OnBounce";
// One layer: "Slide" (the default, playing Slide at the speed of the float parameter "Speed", default 1) and
// "Back" (Slide at speed -1), and a transition from Slide to Back on the trigger "Again".
constexpr const char* kControllerName = "SampleController";
// The controller's path in the player's resources, which bring Slide along.
constexpr const char* kControllerResource = "Animations/SampleController";
// A humanoid avatar of 25 bones and both hands built from the test rig's bind positions, and a mask that
// leaves out one body part and weighs two transforms.
constexpr const char* kAvatarName = "SampleHumanoid";
constexpr const char* kMaskName = "SampleMask";
} // namespace sample_clips

// Adds the component to the root (kRootName) of the canvas's child named `windowName` and appends it and the
// clip to the scene's `objects`; the clip is also appended to `made`, for the caller to destroy once the scene is
// written. False with `error` when the canvas has no such child or that child no root.
bool AddWindowShowClip(GameObject& canvas, const char* windowName, std::vector<Object*>& objects,
                       std::vector<Object*>& made, std::string& error);

// Bounce alone, made from code; the caller destroys it.
AnimationClip* MakeBounceClip();
// Slide and Bounce, made from code; the caller destroys them.
std::vector<AnimationClip*> MakeSampleClips();
// The sample controller over the clip; the caller destroys it.
AnimatorController* MakeSampleController(AnimationClip& slide);
// The sample humanoid avatar, or null when its build fails; the caller destroys it.
Avatar* MakeSampleAvatar();
AvatarMask* MakeSampleAvatarMask();
