#pragma once
// The show clip of a sample window: a legacy animation clip that grows the window's root from nine tenths to
// its full size over kShowLength seconds, as the default clip of an Animation component on the window object,
// so that the window's animation length is the clip's length.

#include <string>
#include <vector>

class GameObject;
class Object;

namespace window_clip
{
// The window under the game UI's canvas that gets the clip.
constexpr const char* kWindowName = "MessageBox";
constexpr const char* kClipName = "MessageBoxShow";
constexpr float kShowLength = 0.25f;
constexpr float kStartScale = 0.9f;
} // namespace window_clip

// Adds the component to the canvas's child named `windowName` and appends it and the clip to the scene's
// `objects`; the clip is also appended to `made`, for the caller to destroy once the scene is written. False
// with `error` when the canvas has no such child.
bool AddWindowShowClip(GameObject& canvas, const char* windowName, std::vector<Object*>& objects,
                       std::vector<Object*>& made, std::string& error);
