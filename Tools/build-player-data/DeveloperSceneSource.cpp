/*
 * Adds two inactive root objects, one for each developer overlay, with a transform and a single
 * script apiece. One template serves both: it finds the script by class name, creates the object,
 * attaches the script and then switches the object off. The second overlay is not attempted when
 * the first fails.
 */
#include "Tools/build-player-data/DeveloperSceneSource.h"

#include "Tools/build-player-data/GameSettingsSource.h"
#include "Tools/build-player-data/ScriptComponentSource.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "game/views/dev/DebugWatch.h"
#include "game/views/dev/LogViewerSelfTest.h"

namespace
{
// An inactive root object carrying the one script.
template <class T>
bool AddOverlay(const char* name, const char* className, const std::vector<std::pair<int64_t, Object*>>& scripts,
                std::vector<Object*>& objects, std::string& error)
{
    MonoScript* script = FindScript(scripts, className);
    // Tested before the object is created, so a missing script adds nothing to `objects` for this
    // overlay. If attaching the script fails later, the object and its transform are already
    // listed.
    if (script == nullptr)
    {
        error = std::string("no script ") + className + " for the developer scene";
        return false;
    }
    GameObject& overlay = CreateGameObject(name, "Transform", nullptr);
    objects.push_back(&overlay);
    objects.push_back(overlay.QueryComponent<Transform>());
    if (AddScript<T>(overlay, *script, objects, error) == nullptr)
        return false;
    overlay.SetActive(false);
    return true;
}
} // namespace

bool MakeDeveloperScene(const std::vector<std::pair<int64_t, Object*>>& scripts, std::vector<Object*>& objects,
                        std::string& error)
{
    return AddOverlay<Game::DebugWatch>(developer_scene::kWatchObject, "Game.DebugWatch", scripts, objects, error) &&
           AddOverlay<Game::LogViewerSelfTest>(developer_scene::kSelfTestObject, "Game.LogViewerSelfTest", scripts,
                                               objects, error);
}
