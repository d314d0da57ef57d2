/*
 * Builds the vehicles sample from the camera to the probe: a ground box, then a car root with a
 * rigid body, to which a body box and four wheels are attached as children. One cube mesh is
 * shared by the ground, the body and the drawn wheels, which differ in scale and material. Sizes
 * sit on the children and never on the root, because a scaled root would scale the wheel colliders
 * too. Each object and component is appended to `objects` as it is made, and the first failure
 * ends the build.
 */
#include "Tools/build-player-data/VehiclesSampleSceneSource.h"

#include "Tools/build-player-data/GameSettingsSource.h"
#include "Tools/build-player-data/PhysicsSampleSceneSource.h"
#include "Tools/build-player-data/ScriptComponentSource.h"

#include "Modules/Physics/Rigidbody.h"
#include "Modules/Vehicles/WheelCollider.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace
{
// A drawn box under `parent` at the local position, of the size; no collider.
bool AddDrawnBox(const char* name, Transform& parent, const Vector3f& position, const Vector3f& size, Mesh& cube,
                 Material& material, std::vector<Object*>& objects)
{
    GameObject& go = CreateGameObject(name, "Transform", nullptr);
    Transform& transform = *go.QueryComponent<Transform>();
    // The parent comes first, so the position and scale set next are relative to it. The wheels
    // passed in are unscaled, which makes `size` the drawn size in units.
    transform.SetParent(&parent, Transform::kLocalPositionStays);
    transform.SetLocalPosition(position);
    transform.SetLocalScale(size);
    objects.push_back(&go);
    objects.push_back(&transform);
    auto* filter = static_cast<MeshFilter*>(AddComponent(go, TypeOf<MeshFilter>(), nullptr, nullptr));
    auto* renderer = static_cast<MeshRenderer*>(AddComponent(go, TypeOf<MeshRenderer>(), nullptr, nullptr));
    // The object and its transform are already in `objects` here; the two components join them
    // just when both were added. The caller sets the error message.
    if (filter == nullptr || renderer == nullptr)
        return false;
    objects.push_back(filter);
    objects.push_back(renderer);
    filter->SetSharedMesh(&cube);
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(material.GetInstanceID(), 0);
    return true;
}
} // namespace

bool MakeVehiclesSampleScene(const std::string&, Shader* flatShader,
                             const std::vector<std::pair<int64_t, Object*>>& scripts, SampleSkeleton&,
                             std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error)
{
    namespace scene = vehicles_sample_scene;
    using physics_sample_scene::AddBox;
    using physics_sample_scene::MakeFlatMaterial;
    MonoScript* probeScript = FindScript(scripts, "Sample.VehicleProbe");
    // Both are checked before anything is created, so `objects` and `made` are untouched on this
    // failure. When both are missing, the message names the shader.
    if (probeScript == nullptr || flatShader == nullptr)
    {
        error = flatShader == nullptr ? "no flat shader for the vehicles sample" : "no probe script for the vehicles sample";
        return false;
    }
    GameObject& cameraObject = CreateGameObject("Vehicles_Camera", "Transform", nullptr);
    // The built-in tag "MainCamera".
    cameraObject.SetTag(5);
    Transform& cameraTransform = *cameraObject.QueryComponent<Transform>();
    // At z -9 and without a rotation, the camera looks along +z at the car, which stands around z
    // 0.
    cameraTransform.SetLocalPosition(
        Vector3f(scene::kCameraPosition[0], scene::kCameraPosition[1], scene::kCameraPosition[2]));
    objects.push_back(&cameraObject);
    objects.push_back(&cameraTransform);
    auto* camera = static_cast<Camera*>(AddComponent(cameraObject, TypeOf<Camera>(), nullptr, nullptr));
    if (camera == nullptr)
    {
        error = "cannot add the vehicles sample's camera";
        return false;
    }
    objects.push_back(camera);
    camera->SetOrthographic(false);
    camera->SetFieldOfView(scene::kFieldOfView);
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(scene::kBackground[0], scene::kBackground[1], scene::kBackground[2], 1.0f));

    Mesh* cube = physics_sample_scene::MakeCubeMesh(objects, made);
    Material* groundMaterial = MakeFlatMaterial(*flatShader, "Vehicles_GroundColour", scene::kGroundColor, objects, made);
    Material* bodyMaterial = MakeFlatMaterial(*flatShader, "Vehicles_BodyColour", scene::kBodyColor, objects, made);
    Material* wheelMaterial = MakeFlatMaterial(*flatShader, "Vehicles_WheelColour", scene::kWheelColor, objects, made);
    // A box 1 high centred at y -0.5 has its top at y 0, the level from which the car's rest
    // height is counted.
    if (AddBox(scene::kGroundName, Vector3f(0.0f, -0.5f, 0.0f), Vector3f(20.0f, 1.0f, 20.0f), *cube, *groundMaterial,
               objects) == nullptr)
    {
        error = "cannot add the vehicles sample's ground";
        return false;
    }

    // The root stays unscaled, so that the wheels' sizes are their own.
    GameObject& car = CreateGameObject(scene::kCarName, "Transform", nullptr);
    Transform& carTransform = *car.QueryComponent<Transform>();
    // The start height is 0.85 + 1 = 1.85. The wheels' lowest points at rest travel are then at
    // 1.85 - 0.3 - 0.15 - 0.4 = 1, which is the height the car falls.
    carTransform.SetLocalPosition(Vector3f(scene::kStart[0], scene::kStart[1], scene::kStart[2]));
    objects.push_back(&car);
    objects.push_back(&carTransform);
    auto* body = static_cast<Rigidbody*>(AddComponent(car, TypeOf<Rigidbody>(), nullptr, nullptr));
    if (body == nullptr)
    {
        error = "cannot add the vehicles sample's rigid body";
        return false;
    }
    objects.push_back(body);
    body->SetMass(scene::kBodyMass);
    // AddBox is not given a parent, so the box is made apart from the car and attached afterwards.
    // Its scale stays on the box itself.
    GameObject* box = AddBox("Vehicles_CarBody", Vector3f(0.0f, 0.0f, 0.0f),
                             Vector3f(scene::kBodySize[0], scene::kBodySize[1], scene::kBodySize[2]), *cube,
                             *bodyMaterial, objects);
    if (box == nullptr)
    {
        error = "cannot add the vehicles sample's car body";
        return false;
    }
    box->QueryComponent<Transform>()->SetParent(&carTransform, Transform::kLocalPositionStays);
    // Centres the box on the root, so that it moves with the rigid body and the wheels' offsets
    // count from its middle.
    box->QueryComponent<Transform>()->SetLocalPosition(Vector3f(0.0f, 0.0f, 0.0f));

    const char* names[4] = {"Vehicles_WheelFrontLeft", "Vehicles_WheelFrontRight", "Vehicles_WheelRearLeft",
                            "Vehicles_WheelRearRight"};
    for (int i = 0; i < 4; ++i)
    {
        // Even indices are on the left and odd ones on the right, and the first two are in front,
        // matching the order of the names. Index 0 is at (-0.9, -0.3, 1.4) and index 3 at (0.9,
        // -0.3, -1.4).
        const Vector3f at((i % 2 == 0 ? -1.0f : 1.0f) * scene::kWheelAcross, -scene::kWheelBelow,
                          (i < 2 ? 1.0f : -1.0f) * scene::kWheelAlong);
        GameObject& wheelObject = CreateGameObject(names[i], "Transform", nullptr);
        Transform& wheelTransform = *wheelObject.QueryComponent<Transform>();
        wheelTransform.SetParent(&carTransform, Transform::kLocalPositionStays);
        wheelTransform.SetLocalPosition(at);
        objects.push_back(&wheelObject);
        objects.push_back(&wheelTransform);
        auto* wheel = static_cast<WheelCollider*>(AddComponent(wheelObject, TypeOf<WheelCollider>(), nullptr, nullptr));
        if (wheel == nullptr)
        {
            error = "cannot add the vehicles sample's wheel colliders";
            return false;
        }
        objects.push_back(wheel);
        wheel->SetRadius(scene::kWheelRadius);
        // Drawn where the wheel rests: half the travel below its top.
        const float diameter = 2.0f * scene::kWheelRadius;
        // With the default travel of 0.3 the box is centred 0.15 below the wheel's object and
        // measures 0.3 x 0.8 x 0.8. It is a child without a collider, so it affects just the
        // picture and not how the car stands.
        if (!AddDrawnBox("Vehicles_WheelDrawn", wheelTransform,
                         Vector3f(0.0f, -0.5f * wheel->GetSuspensionDistance(), 0.0f),
                         Vector3f(0.3f, diameter, diameter), *cube, *wheelMaterial, objects))
        {
            error = "cannot draw the vehicles sample's wheels";
            return false;
        }
    }
    // The probe goes on the root, beside the rigid body whose height and position it logs. If it
    // cannot be added, AddScript has been handed `error` for the reason.
    return AddScript<ZorvaEngine::MonoBehaviour>(car, *probeScript, objects, error) != nullptr;
}
