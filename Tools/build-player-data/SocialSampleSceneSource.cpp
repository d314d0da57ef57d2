/*
 * Builds a scene of a single root object with one script component. The script is looked up before
 * the object is created, so a missing script leaves `objects` untouched.
 */
#include "Tools/build-player-data/SocialSampleSceneSource.h"

#include "Tools/build-player-data/GameSettingsSource.h"
#include "Tools/build-player-data/ScriptComponentSource.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

bool MakeSocialSampleScene(const std::vector<std::pair<int64_t, Object*>>& scripts, std::vector<Object*>& objects,
                           std::string& error)
{
    MonoScript* script = FindScript(scripts, "Sample.SocialSignIn");
    if (script == nullptr)
    {
        error = "no script Sample.SocialSignIn for the social sample scene";
        return false;
    }
    GameObject& root = CreateGameObject(social_sample_scene::kSignInObject, "Transform", nullptr);
    // The game object goes in before its transform, and both before the script component, which
    // keeps the root at the front of the list.
    objects.push_back(&root);
    objects.push_back(root.QueryComponent<Transform>());
    return AddScript<ZorvaEngine::MonoBehaviour>(root, *script, objects, error) != nullptr;
}
