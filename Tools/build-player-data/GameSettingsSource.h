#pragma once
// The game's settings assets of the built-in resources, from the editable sources of a folder: its
// "resources.txt" lists "resource path, Namespace.Class, JSON source" per line. Each asset is a script
// component host without a game object whose script is the class's listed script asset; its fields are read
// from the JSON source with the engine's JSON reader (so fields given under a former name are read too).
// The sample's script assemblies must be open (SampleScriptWorld).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class MonoScript;
class Object;

struct GameSettingsAsset
{
    std::string resourcePath;
    Object* asset = nullptr;
    // False for an object of the resources file that its owner (a prefab's root) brings along: it has no
    // path of its own, and goes when its owner is destroyed.
    bool listed = true;
};

// The listed script asset of the class ("Namespace.Class"), or null.
MonoScript* FindScript(const std::vector<std::pair<int64_t, Object*>>& scripts, const std::string& className);

// A settings asset of the script with its fields read from the JSON text; null with a message.
Object* MakeScriptAsset(MonoScript& script, const std::string& source, std::string& error);

// One asset of the class ("Namespace.Class", one of the listed script assets) with its fields read from the
// JSON file; null with a message when the class or the source cannot be used.
Object* MakeGameSettingsAsset(const std::vector<std::pair<int64_t, Object*>>& scripts, const std::string& className,
                              const std::string& sourcePath, std::string& error);

// False with a message for a line, a class or a source it cannot use; the assets made so far are returned
// for the caller to destroy either way. `scripts` are the listed script assets.
bool MakeGameSettingsAssets(const std::string& folder, const std::vector<std::pair<int64_t, Object*>>& scripts,
                            std::vector<GameSettingsAsset>& assets, std::string& error);
