#include "Tools/build-player-data/NavigationSampleSceneSource.h"

#include "Tools/build-player-data/GameSettingsSource.h"
#include "Tools/build-player-data/ScriptComponentSource.h"

#include "Modules/AI/Components/NavMeshAgent.h"
#include "Modules/AI/Components/NavMeshObstacle.h"
#include "Modules/AI/Components/OffMeshLink.h"
#include "Modules/AI/NavMeshManager/NavMeshSettings.h"
#include "Modules/AI/Public/NavMeshData.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "Tools/DataWriters/NavMeshTileBuilder.h"

namespace
{
// The builder is no playing world: components added here register only, as in an edited scene.
class NotPlaying
{
public:
    NotPlaying() : m_Was(IsWorldPlaying()) { SetIsWorldPlaying(false); }
    ~NotPlaying() { SetIsWorldPlaying(m_Was); }
    NotPlaying(const NotPlaying&) = delete;
    NotPlaying& operator=(const NotPlaying&) = delete;

private:
    bool m_Was;
};

GameObject& AddGameObject(const char* name, const float position[3], std::vector<Object*>& objects)
{
    GameObject& go = CreateGameObject(name, "Transform", nullptr);
    Transform& transform = *go.QueryComponent<Transform>();
    transform.SetLocalPosition(Vector3f(position[0], position[1], position[2]));
    objects.push_back(&go);
    objects.push_back(&transform);
    return go;
}
} // namespace

bool MakeNavigationSampleScene(const std::string&, Shader*, const std::vector<std::pair<int64_t, Object*>>& scripts,
                               SampleSkeleton&, std::vector<Object*>& objects, std::vector<Object*>& made,
                               std::string& error)
{
    namespace scene = navigation_sample_scene;
    const NotPlaying notPlaying;
    MonoScript* probe = FindScript(scripts, "Sample.NavAgentProbe");
    if (probe == nullptr)
    {
        error = "no probe script for the navigation sample";
        return false;
    }
    NavMeshData* data = CreateObjectFromCode<NavMeshData>();
    data->SetName(scene::kDataName);
    navmeshtest::FillTestFloorData(*data, true);
    NavMeshSettings* settings = CreateObjectFromCode<NavMeshSettings>();
    settings->SetNavMeshData(data);
    objects.push_back(settings);
    objects.push_back(data);
    made.push_back(settings);
    made.push_back(data);

    GameObject& cameraObject = AddGameObject("Navigation_Camera", scene::kCameraPosition, objects);
    // The built-in tag "MainCamera"; looking down at the floor's middle.
    cameraObject.SetTag(5);
    cameraObject.QueryComponent<Transform>()->SetLocalRotation(Quaternionf(0.4097f, 0.0f, 0.0f, 0.9122f));
    auto* camera = static_cast<Camera*>(AddComponent(cameraObject, TypeOf<Camera>(), nullptr, nullptr));
    if (camera == nullptr)
    {
        error = "cannot add the navigation sample's camera";
        return false;
    }
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(scene::kBackground[0], scene::kBackground[1], scene::kBackground[2], 1.0f));
    objects.push_back(camera);

    for (int i = 0; i < 2; ++i)
    {
        GameObject& go = AddGameObject(scene::kAgentNames[i], scene::kAgentPositions[i], objects);
        Component* agent = AddComponent(go, TypeOf<NavMeshAgent>(), nullptr, nullptr);
        if (agent == nullptr || AddScript<ZorvaEngine::MonoBehaviour>(go, *probe, objects, error) == nullptr)
        {
            if (error.empty())
                error = "cannot add the navigation sample's agent";
            return false;
        }
        objects.push_back(agent);
    }
    GameObject& obstacleObject = AddGameObject(scene::kObstacleName, scene::kObstaclePosition, objects);
    auto* obstacle =
        static_cast<NavMeshObstacle*>(AddComponent(obstacleObject, TypeOf<NavMeshObstacle>(), nullptr, nullptr));
    if (obstacle == nullptr)
    {
        error = "cannot add the navigation sample's obstacle";
        return false;
    }
    // Standing still, it is cut out of the floor's tiles rather than avoided.
    obstacle->SetCarving(true);
    objects.push_back(obstacle);

    GameObject& linkStart = AddGameObject("Navigation_LinkStart", scene::kLinkStart, objects);
    GameObject& linkEnd = AddGameObject("Navigation_LinkEnd", scene::kLinkEnd, objects);
    const float middle[3] = {0.5f * (scene::kLinkStart[0] + scene::kLinkEnd[0]), scene::kLinkStart[1],
                             scene::kLinkStart[2]};
    GameObject& linkObject = AddGameObject(scene::kLinkName, middle, objects);
    auto* link = static_cast<OffMeshLink*>(AddComponent(linkObject, TypeOf<OffMeshLink>(), nullptr, nullptr));
    if (link == nullptr)
    {
        error = "cannot add the navigation sample's link";
        return false;
    }
    link->SetStart(linkStart.QueryComponent<Transform>());
    link->SetEnd(linkEnd.QueryComponent<Transform>());
    objects.push_back(link);
    return true;
}
