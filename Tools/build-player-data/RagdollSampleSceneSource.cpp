/*
 * Builds the 3D ragdoll scene in memory: camera and light, two meshes taken from the built-in set,
 * flat materials, the ground, then the torso and its three limbs. AddDrawn makes a visible object,
 * AddPart adds a capsule collider and a body to it, and the main function ties each limb to the
 * torso with a joint. The torso must come first, since every joint connects to its body. Objects
 * are listed in `objects` as they are made and stay there when a later step fails. The meshes go
 * into `made` as well.
 */
#include "Tools/build-player-data/RagdollSampleSceneSource.h"

#include "Tools/build-player-data/GameSettingsSource.h"
#include "Tools/build-player-data/PhysicsSampleSceneSource.h"
#include "Tools/build-player-data/ScriptComponentSource.h"

#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/CapsuleCollider.h"
#include "Modules/Physics/CharacterJoint.h"
#include "Modules/Physics/Rigidbody.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "Tools/DataWriters/BuiltinMeshesSource.h"

#include <algorithm>
#include <cmath>

namespace
{
namespace scene = ragdoll_sample_scene;
using physics_sample_scene::MakeFlatMaterial;

// The built-in meshes the scene keeps, as its own copies: the cube (10202) for the ground and the capsule (10205)
// for the ragdoll; the others go at once.
void TakeBuiltinMeshes(Mesh*& cube, Mesh*& capsule)
{
    // The call makes the whole set of meshes, and each must end up either with the caller or
    // destroyed below. An output stays as it was when its mesh is not in the set.
    std::vector<std::pair<int64_t, Object*>> meshes = MakeBuiltinMeshes();
    for (std::pair<int64_t, Object*>& entry : meshes)
        if (entry.first == 10202 || entry.first == 10205)
        {
            (entry.first == 10202 ? cube : capsule) = static_cast<Mesh*>(entry.second);
            // Clearing the entry marks the mesh as kept; without this it would be destroyed with
            // the rest while the scene still uses it.
            entry.second = nullptr;
        }
    meshes.erase(
        std::remove_if(meshes.begin(), meshes.end(), [](const auto& entry) { return entry.second == nullptr; }),
        meshes.end());
    // Only the meshes not taken are left in the list by now.
    DestroyBuiltinMeshes(meshes);
}

// Adds a component of type T and lists it; on failure nothing is listed and the caller gets null.
template <class T> T* Add(GameObject& go, std::vector<Object*>& objects)
{
    T* component = static_cast<T*>(AddComponent(go, TypeOf<T>(), nullptr, nullptr));
    if (component != nullptr)
        objects.push_back(component);
    return component;
}

// A drawn object at the pose and even scale; null when a component cannot be added.
GameObject* AddDrawn(const char* name, const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale,
                     Mesh& mesh, Material& material, std::vector<Object*>& objects)
{
    GameObject& go = CreateGameObject(name, "Transform", nullptr);
    Transform& transform = *go.QueryComponent<Transform>();
    transform.SetLocalPosition(position);
    transform.SetLocalRotation(rotation);
    transform.SetLocalScale(scale);
    // Listed before the components are added, so the object and its transform are in `objects`
    // even when this function returns null.
    objects.push_back(&go);
    objects.push_back(&transform);
    MeshFilter* filter = Add<MeshFilter>(go, objects);
    MeshRenderer* renderer = Add<MeshRenderer>(go, objects);
    if (filter == nullptr || renderer == nullptr)
        return nullptr;
    filter->SetSharedMesh(&mesh);
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(material.GetInstanceID(), 0);
    return &go;
}

// A capsule part of the ragdoll, with its collider on the mesh's size and a rigid body.
Rigidbody* AddPart(const char* name, const Vector3f& position, const Quaternionf& rotation, float scale, Mesh& capsule,
                   Material& material, std::vector<Object*>& objects)
{
    // Each step runs only if the one before it worked, so the single check of `body` covers the
    // object, the collider and the body.
    GameObject* go = AddDrawn(name, position, rotation, Vector3f(scale, scale, scale), capsule, material, objects);
    CapsuleCollider* collider = go != nullptr ? Add<CapsuleCollider>(*go, objects) : nullptr;
    Rigidbody* body = collider != nullptr ? Add<Rigidbody>(*go, objects) : nullptr;
    if (body == nullptr)
        return nullptr;
    // These are the capsule mesh's own measures, and the transform's scale applies to them as to
    // the mesh. At the torso's scale of 0.5 the collider has a radius of 0.25 and a length of 1.
    // Direction 1 is the y axis, along which the mesh is long.
    collider->SetRadius(0.5f);
    collider->SetHeight(2.0f);
    collider->SetDirection(1);
    // Round parts roll on for long on a flat ground; the drag brings them to rest.
    body->SetAngularDrag(scene::kAngularDrag);
    return body;
}
} // namespace

bool MakeRagdollSampleScene(const std::string&, Shader* flatShader,
                            const std::vector<std::pair<int64_t, Object*>>& scripts, SampleSkeleton&,
                            std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error)
{
    MonoScript* probeScript = FindScript(scripts, "Sample.RagdollProbe");
    // Checked before anything is created, so this failure leaves both lists untouched. When both
    // are missing the message names the shader.
    if (probeScript == nullptr || flatShader == nullptr)
    {
        error =
            flatShader == nullptr ? "no flat shader for the ragdoll sample" : "no probe script for the ragdoll sample";
        return false;
    }
    GameObject& cameraObject = CreateGameObject("Ragdoll_Camera", "Transform", nullptr);
    // The built-in tag "MainCamera".
    cameraObject.SetTag(5);
    Transform& cameraTransform = *cameraObject.QueryComponent<Transform>();
    cameraTransform.SetLocalPosition(
        Vector3f(scene::kCameraPosition[0], scene::kCameraPosition[1], scene::kCameraPosition[2]));
    objects.push_back(&cameraObject);
    objects.push_back(&cameraTransform);
    Camera* camera = Add<Camera>(cameraObject, objects);
    GameObject& lightObject = CreateGameObject("Ragdoll_Light", "Transform", nullptr);
    Transform& lightTransform = *lightObject.QueryComponent<Transform>();
    // A turn of 45 degrees about x, as sine and cosine of 22.5 degrees, so the light slants down
    // along +z.
    lightTransform.SetLocalRotation(Quaternionf(0.3826834f, 0.0f, 0.0f, 0.9238795f));
    objects.push_back(&lightObject);
    objects.push_back(&lightTransform);
    Light* light = Add<Light>(lightObject, objects);
    if (camera == nullptr || light == nullptr)
    {
        error = "cannot add the ragdoll sample's camera or light";
        return false;
    }
    camera->SetOrthographic(false);
    camera->SetFieldOfView(scene::kFieldOfView);
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(scene::kBackground[0], scene::kBackground[1], scene::kBackground[2], 1.0f));
    light->GetSharedLightData()->type = kLightDirectional;
    // The type was written straight into the shared data, so the consistency check has to come
    // after it.
    light->CheckConsistency();

    Mesh* cube = nullptr;
    Mesh* capsule = nullptr;
    TakeBuiltinMeshes(cube, capsule);
    // Whichever mesh was found is listed before the null check below, so if only one exists the
    // caller can still destroy it.
    for (Mesh* mesh : {cube, capsule})
        if (mesh != nullptr)
        {
            objects.push_back(mesh);
            made.push_back(mesh);
        }
    if (cube == nullptr || capsule == nullptr)
    {
        error = "no built-in cube or capsule for the ragdoll sample";
        return false;
    }
    cube->SetName("Ragdoll_Cube");
    capsule->SetName("Ragdoll_Capsule");
    Material* groundColour = MakeFlatMaterial(*flatShader, "Ragdoll_Ground", scene::kGroundColor, objects, made);
    Material* torsoColour = MakeFlatMaterial(*flatShader, "Ragdoll_TorsoColour", scene::kTorsoColor, objects, made);
    Material* limbColour = MakeFlatMaterial(*flatShader, "Ragdoll_LimbColour", scene::kLimbColor, objects, made);
    const Vector3f groundSize(scene::kGroundSize[0], scene::kGroundSize[1], scene::kGroundSize[2]);
    // The centre lies half the height below zero, at y = -0.5, so the ground's surface is at y =
    // 0.
    GameObject* ground = AddDrawn("Ragdoll_Ground", Vector3f(0.0f, -0.5f * groundSize.y, 0.0f), Quaternionf::identity(),
                                  groundSize, *cube, *groundColour, objects);
    BoxCollider* groundBox = ground != nullptr ? Add<BoxCollider>(*ground, objects) : nullptr;
    if (groundBox == nullptr)
    {
        error = "cannot add the ragdoll sample's ground";
        return false;
    }
    // A unit box under the object's scale gives 12 x 1 x 12. The ground gets no rigid body, which
    // keeps it static.
    groundBox->SetSize(Vector3f(1.0f, 1.0f, 1.0f));

    // The ragdoll is laid out upright about the torso's centre, then tipped over as a whole.
    const float toRadians = 3.1415927f / 180.0f;
    // Quaternions take half angles, so 50 degrees about z uses the sine and cosine of 25. In the
    // product the right-hand factor acts first: the tilt about z, then the one about x. Swapping
    // the factors would give another pose.
    const Quaternionf tilt =
        Quaternionf(std::sin(0.5f * scene::kTiltX * toRadians), 0.0f, 0.0f,
                    std::cos(0.5f * scene::kTiltX * toRadians)) *
        Quaternionf(0.0f, 0.0f, std::sin(0.5f * scene::kTiltZ * toRadians), std::cos(0.5f * scene::kTiltZ * toRadians));
    const Vector3f centre(scene::kTorsoStart[0], scene::kTorsoStart[1], scene::kTorsoStart[2]);
    // Turns an upright offset from the torso's centre by the shared tilt, so that the parts still
    // meet end to end after tipping.
    auto place = [&](const Vector3f& upright) { return centre + RotateVectorByQuat(tilt, upright); };
    Rigidbody* torso = AddPart(scene::kTorsoName, centre, tilt, scene::kTorsoScale, *capsule, *torsoColour, objects);
    if (torso == nullptr)
    {
        error = "cannot add the ragdoll sample's torso";
        return false;
    }
    // The capsule is 2 long, so half a part's length equals its scale. A leg's centre is at -0.5 -
    // 0.4 = -0.9 and its top at -0.5, the torso's lower end; the head's centre is at 0.5 + 0.3 =
    // 0.8 and its bottom at 0.5, the torso's upper end.
    const float torsoHalf = scene::kTorsoScale, legHalf = scene::kLegScale, headHalf = scene::kHeadScale;
    // Each limb's centre, and its joint's end in the capsule's own space: the legs hang from their tops, the head
    // stands on its bottom; each limb's joint axis is its up.
    const Vector3f limbCentres[3] = {Vector3f(-scene::kLegSpacing, -torsoHalf - legHalf, 0.0f),
                                     Vector3f(scene::kLegSpacing, -torsoHalf - legHalf, 0.0f),
                                     Vector3f(0.0f, torsoHalf + headHalf, 0.0f)};
    const float limbScales[3] = {scene::kLegScale, scene::kLegScale, scene::kHeadScale};
    // Anchors are in the unscaled space of the limb, where the capsule's ends are at 1 and -1. For
    // a leg, 1 times the scale of 0.4 is the 0.4 from centre to top.
    const float anchorY[3] = {1.0f, 1.0f, -1.0f};
    // The names, centres, scales, anchors and limits share one order: left leg, right leg, head. A
    // new limb needs an entry in all five and a higher loop count.
    for (int i = 0; i < 3; ++i)
    {
        Rigidbody* limb =
            AddPart(scene::kLimbNames[i], place(limbCentres[i]), tilt, limbScales[i], *capsule, *limbColour, objects);
        // The joint sits on the limb and needs a rigid body there, which AddPart has already
        // added.
        auto* joint = limb != nullptr ? Add<Zorva::CharacterJoint>(limb->GetGameObject(), objects) : nullptr;
        if (joint == nullptr)
        {
            error = "cannot add the ragdoll sample's limbs";
            return false;
        }
        joint->SetAnchor(Vector3f(0.0f, anchorY[i], 0.0f));
        // Twist is measured about this axis, the limb's length; the swing axis is at right angles
        // to it.
        joint->SetAxis(Vector3f(0.0f, 1.0f, 0.0f));
        joint->SetSwingAxis(Vector3f(1.0f, 0.0f, 0.0f));
        // Twist low, twist high, swing 1, swing 2. A leg may twist from -20 to 70 degrees and
        // swing up to 40 and 30.
        const float* limits = scene::kLimbLimits[i];
        joint->SetLowTwistLimit(SoftJointLimit{limits[0], 0.0f, 0.0f});
        joint->SetHighTwistLimit(SoftJointLimit{limits[1], 0.0f, 0.0f});
        joint->SetSwing1Limit(SoftJointLimit{limits[2], 0.0f, 0.0f});
        joint->SetSwing2Limit(SoftJointLimit{limits[3], 0.0f, 0.0f});
        // The limb and the torso have the same rotation at this point, so the joint starts with no
        // twist or swing, inside all its limits.
        joint->SetConnectedBody(torso);
        // Each limb carries its own probe; the torso has none, as it has no joint of its own.
        if (AddScript<ZorvaEngine::MonoBehaviour>(limb->GetGameObject(), *probeScript, objects, error) == nullptr)
            return false;
    }
    return true;
}
