#include "Tools/build-player-data/PhysicsSampleSceneSource.h"

#include "Tools/build-player-data/GameSettingsSource.h"
#include "Tools/build-player-data/ScriptComponentSource.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

bool MakePhysicsSampleScene(const std::string&, Shader*, const std::vector<std::pair<int64_t, Object*>>& scripts,
                            SampleSkeleton&, std::vector<Object*>& objects, std::vector<Object*>&, std::string& error)
{
    namespace scene = physics_sample_scene;
    MonoScript* probeScript = FindScript(scripts, "Sample.PhysicsProbe");
    if (probeScript == nullptr)
    {
        error = "no probe script for the 3D physics sample";
        return false;
    }
    GameObject& cameraObject = CreateGameObject("Physics3D_Camera", "Transform", nullptr);
    // The built-in tag "MainCamera".
    cameraObject.SetTag(5);
    Transform& cameraTransform = *cameraObject.QueryComponent<Transform>();
    cameraTransform.SetLocalPosition(
        Vector3f(scene::kCameraPosition[0], scene::kCameraPosition[1], scene::kCameraPosition[2]));
    objects.push_back(&cameraObject);
    objects.push_back(&cameraTransform);
    auto* camera = static_cast<Camera*>(AddComponent(cameraObject, TypeOf<Camera>(), nullptr, nullptr));
    if (camera == nullptr)
    {
        error = "cannot add the 3D physics sample's camera";
        return false;
    }
    camera->SetOrthographic(false);
    camera->SetFieldOfView(scene::kFieldOfView);
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(scene::kBackground[0], scene::kBackground[1], scene::kBackground[2], 1.0f));
    objects.push_back(camera);

    GameObject& lightObject = CreateGameObject("Physics3D_Light", "Transform", nullptr);
    Transform& lightTransform = *lightObject.QueryComponent<Transform>();
    // Down and forward, so that lit surfaces facing up and towards the camera are bright.
    lightTransform.SetLocalRotation(Quaternionf(0.3826834f, 0.0f, 0.0f, 0.9238795f));
    objects.push_back(&lightObject);
    objects.push_back(&lightTransform);
    auto* light = static_cast<Light*>(AddComponent(lightObject, TypeOf<Light>(), nullptr, nullptr));
    if (light == nullptr)
    {
        error = "cannot add the 3D physics sample's light";
        return false;
    }
    light->GetSharedLightData()->type = kLightDirectional;
    light->CheckConsistency();
    objects.push_back(light);

    GameObject& probeObject = CreateGameObject("Physics3D_Probe", "Transform", nullptr);
    objects.push_back(&probeObject);
    objects.push_back(probeObject.QueryComponent<Transform>());
    return AddScript<ZorvaEngine::MonoBehaviour>(probeObject, *probeScript, objects, error) != nullptr;
}
