#pragma once
// The developer scene in the player's data: the developer overlays, inactive until a developer turns one on,
// the debug watch (which builds its own canvas at start) and the log viewer's self-test (which floods the
// log from the main thread and a worker of its own). Each is a root object of its own.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Object;

namespace developer_scene
{
// The scene's name in the build's scene list ("Assets/Scenes/Developer.zorva").
constexpr const char* kSceneName = "Developer";
constexpr const char* kWatchObject = "DebugWatch";
constexpr const char* kSelfTestObject = "LogViewerSelfTest";
} // namespace developer_scene

// The scene's objects, each root followed by its components; false with `error` when a script is missing.
bool MakeDeveloperScene(const std::vector<std::pair<int64_t, Object*>>& scripts, std::vector<Object*>& objects,
                        std::string& error);
