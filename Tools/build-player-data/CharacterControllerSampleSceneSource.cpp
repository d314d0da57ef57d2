/*
 * Assembles the scene from the constants of its header: camera and light, then the ground, step
 * and ramp as boxes, then the character with its controller, drawn body and walker script. Each
 * object and component is added to `objects` as it is made, while the mesh and materials are made
 * by the physics sample's helpers, which get both lists. A failure returns false at once and
 * leaves what was listed so far to the caller.
 */
#include "Tools/build-player-data/CharacterControllerSampleSceneSource.h"

#include "Tools/build-player-data/GameSettingsSource.h"
#include "Tools/build-player-data/PhysicsSampleSceneSource.h"
#include "Tools/build-player-data/ScriptComponentSource.h"

#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/CharacterController.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include <cmath>

bool MakeCharacterControllerSampleScene(const std::string&, Shader* flatShader,
                                        const std::vector<std::pair<int64_t, Object*>>& scripts, SampleSkeleton&,
                                        std::vector<Object*>& objects, std::vector<Object*>& made,
                                        std::string& error)
{
    namespace scene = character_controller_sample_scene;
    using physics_sample_scene::AddBox;
    using physics_sample_scene::MakeFlatMaterial;
    MonoScript* walkerScript = FindScript(scripts, "Sample.CharacterWalker");
    // Checked before anything is created, so this failure leaves both lists as they were. When
    // both are missing, the shader is the one reported.
    if (walkerScript == nullptr || flatShader == nullptr)
    {
        error = flatShader == nullptr ? "no flat shader for the character controller sample"
                                      : "no walker script for the character controller sample";
        return false;
    }
    GameObject& cameraObject = CreateGameObject("CharacterController_Camera", "Transform", nullptr);
    // The built-in tag "MainCamera".
    cameraObject.SetTag(5);
    Transform& cameraTransform = *cameraObject.QueryComponent<Transform>();
    cameraTransform.SetLocalPosition(
        Vector3f(scene::kCameraPosition[0], scene::kCameraPosition[1], scene::kCameraPosition[2]));
    // Nothing may be listed ahead of this: the header promises the camera's game object first.
    objects.push_back(&cameraObject);
    objects.push_back(&cameraTransform);
    auto* camera = static_cast<Camera*>(AddComponent(cameraObject, TypeOf<Camera>(), nullptr, nullptr));
    GameObject& lightObject = CreateGameObject("CharacterController_Light", "Transform", nullptr);
    Transform& lightTransform = *lightObject.QueryComponent<Transform>();
    // A turn of 45 degrees about x: the two numbers are the sine and cosine of half that angle,
    // 22.5 degrees.
    lightTransform.SetLocalRotation(Quaternionf(0.3826834f, 0.0f, 0.0f, 0.9238795f));
    objects.push_back(&lightObject);
    objects.push_back(&lightTransform);
    auto* light = static_cast<Light*>(AddComponent(lightObject, TypeOf<Light>(), nullptr, nullptr));
    if (camera == nullptr || light == nullptr)
    {
        error = "cannot add the character controller sample's camera or light";
        return false;
    }
    objects.push_back(camera);
    objects.push_back(light);
    camera->SetOrthographic(false);
    camera->SetFieldOfView(scene::kFieldOfView);
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(scene::kBackground[0], scene::kBackground[1], scene::kBackground[2], 1.0f));
    light->GetSharedLightData()->type = kLightDirectional;
    light->CheckConsistency();

    // One cube serves the ground, step, ramp and character body; they differ only in scale and
    // material.
    Mesh* cube = physics_sample_scene::MakeCubeMesh(objects, made);
    Material* groundMaterial =
        MakeFlatMaterial(*flatShader, "CharacterController_GroundColour", scene::kGroundColor, objects, made);
    Material* stepMaterial =
        MakeFlatMaterial(*flatShader, "CharacterController_StepColour", scene::kStepColor, objects, made);
    Material* rampMaterial =
        MakeFlatMaterial(*flatShader, "CharacterController_RampColour", scene::kRampColor, objects, made);
    Material* characterMaterial =
        MakeFlatMaterial(*flatShader, "CharacterController_CharacterColour", scene::kCharacterColor, objects, made);

    // From -1.5 to 8 the step is 9.5 long, so its box is centred at x 3.25. Its centre at half of
    // kStepHeight puts its underside on the ground and its top at 0.2.
    const float stepLength = scene::kStepBackX - scene::kStepFrontX;
    // The ramp's top face passes through its foot; its centre lies half its thickness below the face.
    const float angle = scene::kRampDegrees * 3.14159265f / 180.0f;
    // Unit vectors up the slope and out of its top face; at 60 degrees about (0.5, 0.866) and
    // (-0.866, 0.5).
    const Vector3f along(std::cos(angle), std::sin(angle), 0.0f), normal(-std::sin(angle), std::cos(angle), 0.0f);
    const float rampThickness = 0.5f;
    // From the foot (1.5, 0.2), half the length up the slope leads to about (2.5, 1.932), and 0.25
    // back along the normal to the centre, about (2.717, 1.807).
    const Vector3f rampCentre = Vector3f(scene::kRampFootX, scene::kStepHeight, 0.0f) +
                                along * (0.5f * scene::kRampLength) - normal * (0.5f * rampThickness);
    // A centre at -0.5 with a thickness of 1 puts the top at y 0, the height from which the step
    // and the character are placed.
    GameObject* ground = AddBox(scene::kGroundName, Vector3f(0.0f, -0.5f, 0.0f), Vector3f(24.0f, 1.0f, 8.0f), *cube,
                                *groundMaterial, objects);
    GameObject* step = AddBox(scene::kStepName,
                              Vector3f(0.5f * (scene::kStepFrontX + scene::kStepBackX), 0.5f * scene::kStepHeight, 0.0f),
                              Vector3f(stepLength, scene::kStepHeight, 4.0f), *cube, *stepMaterial, objects);
    GameObject* ramp = AddBox(scene::kRampName, rampCentre, Vector3f(scene::kRampLength, rampThickness, 3.0f), *cube,
                              *rampMaterial, objects);
    if (ground == nullptr || step == nullptr || ramp == nullptr)
    {
        error = "cannot add the character controller sample's ground, step or ramp";
        return false;
    }
    // AddBox is given no rotation, so the box is turned here about z. A turn about its own centre
    // leaves rampCentre valid.
    ramp->QueryComponent<Transform>()->SetLocalRotation(
        Quaternionf(0.0f, 0.0f, std::sin(0.5f * angle), std::cos(0.5f * angle)));

    // The character: a drawn box the capsule's size on a child, the controller and the walker on the root.
    GameObject& character = CreateGameObject(scene::kCharacterName, "Transform", nullptr);
    Transform& characterTransform = *character.QueryComponent<Transform>();
    // With the capsule's centre half its height above the transform, its bottom lies at the
    // transform. The start height 0.082 therefore leaves 0.002 between the ground and the skin of
    // 0.08.
    characterTransform.SetLocalPosition(
        Vector3f(scene::kCharacterStart[0], scene::kCharacterStart[1], scene::kCharacterStart[2]));
    objects.push_back(&character);
    objects.push_back(&characterTransform);
    auto* controller =
        static_cast<CharacterController*>(AddComponent(character, TypeOf<CharacterController>(), nullptr, nullptr));
    if (controller == nullptr)
    {
        error = "cannot add the character controller sample's controller";
        return false;
    }
    objects.push_back(controller);
    controller->SetRadius(scene::kCharacterRadius);
    controller->SetHeight(scene::kCharacterHeight);
    controller->SetCenter(Vector3f(0.0f, 0.5f * scene::kCharacterHeight, 0.0f));
    controller->SetSkinWidth(scene::kSkinWidth);
    // The scene depends on these two limits: the slope limit 45 must stay below the ramp's 60
    // degrees so that the ramp stops the character, and the step offset 0.3 above the step's 0.2
    // so that it climbs the step.
    controller->SetSlopeLimit(scene::kSlopeLimit);
    controller->SetStepOffset(scene::kStepOffset);

    GameObject& body = CreateGameObject("CharacterController_Body", "Transform", nullptr);
    Transform& bodyTransform = *body.QueryComponent<Transform>();
    bodyTransform.SetParent(&characterTransform, Transform::kLocalPositionStays);
    // Local to the character, so the drawn box stays centred on the capsule as the root moves.
    bodyTransform.SetLocalPosition(Vector3f(0.0f, 0.5f * scene::kCharacterHeight, 0.0f));
    const float width = 2.0f * scene::kCharacterRadius;
    // The box is 0.6 by 2 by 0.6, the capsule's bounds. It gets no collider, so the controller on
    // the root is the character's only shape in the physics.
    bodyTransform.SetLocalScale(Vector3f(width, scene::kCharacterHeight, width));
    objects.push_back(&body);
    objects.push_back(&bodyTransform);
    auto* filter = static_cast<MeshFilter*>(AddComponent(body, TypeOf<MeshFilter>(), nullptr, nullptr));
    auto* renderer = static_cast<MeshRenderer*>(AddComponent(body, TypeOf<MeshRenderer>(), nullptr, nullptr));
    if (filter == nullptr || renderer == nullptr)
    {
        error = "cannot draw the character controller sample's character";
        return false;
    }
    objects.push_back(filter);
    objects.push_back(renderer);
    filter->SetSharedMesh(cube);
    // The slot has to exist before a material is put into index 0.
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(characterMaterial->GetInstanceID(), 0);
    // The walker goes on the root, beside the controller it moves, and not on the drawn child.
    return AddScript<ZorvaEngine::MonoBehaviour>(character, *walkerScript, objects, error) != nullptr;
}
