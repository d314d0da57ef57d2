/*
 * Builds a small 3D physics scene as a flat list of engine objects for a builder to write out and
 * then destroy. The entry function looks up its scripts and shader first, then adds the camera,
 * light, ground, trigger plate, falling cube, dish with its dropped box, prop, door and spring
 * pair. The helpers share two lists: `objects` holds what goes into the scene file, in identifier
 * order, while `made` holds the meshes and materials, which no game object owns and which must be
 * destroyed separately. A failing step returns null or false and leaves its earlier objects in the
 * lists, so that the caller can still clean them up.
 */
#include "Tools/build-player-data/PhysicsSampleSceneSource.h"

#include "Tools/build-player-data/GameSettingsSource.h"
#include "Tools/build-player-data/ScriptComponentSource.h"

#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/MeshCollider.h"
#include "Modules/Physics/HingeJoint.h"
#include "Modules/Physics/Rigidbody.h"
#include "Modules/Physics/SpringJoint.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace physics_sample_scene
{
// A unit cube, each face wound clockwise as seen from outside.
Mesh* MakeCubeMesh(std::vector<Object*>& objects, std::vector<Object*>& made)
{
    // Each face gets its own four corners, 24 in all instead of 8 shared ones, so face f uses
    // vertices 4f to 4f + 3 and indices 6f to 6f + 5.
    Vector3f corners[24];
    uint32_t triangles[36];
    const Vector3f normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int face = 0; face < 6; ++face)
    {
        const Vector3f n = normals[face];
        // The face's second axis must not be parallel to its normal, or the cross product below
        // would be zero and the face would collapse to a line. The top and bottom faces therefore
        // take z, the other four y.
        const Vector3f v = n.y != 0.0f ? Vector3f(0, 0, 1) : Vector3f(0, 1, 0);
        const Vector3f u = Cross(n, v);
        const Vector3f c = n * 0.5f;
        // For the +x face, n is (1, 0, 0), v is (0, 1, 0) and u is (0, 0, 1), so the corners run
        // (0.5, -0.5, -0.5), (0.5, -0.5, 0.5), (0.5, 0.5, 0.5), (0.5, 0.5, -0.5).
        corners[face * 4 + 0] = c - u * 0.5f - v * 0.5f;
        corners[face * 4 + 1] = c + u * 0.5f - v * 0.5f;
        corners[face * 4 + 2] = c + u * 0.5f + v * 0.5f;
        corners[face * 4 + 3] = c - u * 0.5f + v * 0.5f;
        const uint32_t base = uint32_t(face * 4);
        // With u taken as n x v, going round the corners as 0, 1, 2 would face inwards. Swapping
        // the last two of each triangle turns the faces outwards; changing the order of the cross
        // product means changing this order too.
        const uint32_t order[6] = {0, 2, 1, 0, 3, 2};
        for (int i = 0; i < 6; ++i)
            triangles[face * 6 + i] = base + order[i];
    }
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    mesh->SetName("Physics3D_Cube");
    // Listed in both: `objects` puts the mesh into the scene's file, `made` has it destroyed after
    // writing, since destroying the game objects does not cover it.
    objects.push_back(mesh);
    made.push_back(mesh);
    mesh->SetVertices(corners, 24);
    mesh->SetIndices(triangles, 36, 0, kPrimitiveTriangles);
    // The bounds come from the vertices, so this follows them; here they run from -0.5 to 0.5 on
    // each axis.
    mesh->RecalculateBounds();
    return mesh;
}
} // namespace physics_sample_scene

namespace
{
using physics_sample_scene::MakeCubeMesh;

// The dish: a bowl of 32 triangles facing up, lowest at its centre.
Mesh* MakeDishMesh(std::vector<Object*>& objects, std::vector<Object*>& made)
{
    namespace scene = physics_sample_scene;
    // A grid of 5 x 5 vertices, row by row along z, with vertex 12 in the middle at height 0.
    Vector3f corners[25];
    for (int z = 0; z < 5; ++z)
        for (int x = 0; x < 5; ++x)
        {
            // Maps 0 to 4 onto -1 to 1, then onto the half size: with 0.75 the columns lie at
            // -0.75, -0.375, 0, 0.375 and 0.75.
            const float px = (float(x) / 2.0f - 1.0f) * scene::kDishHalfSize;
            const float pz = (float(z) / 2.0f - 1.0f) * scene::kDishHalfSize;
            // The height grows with the squared distance from the centre. With a rise of 0.15 the
            // middle of an edge is at about 0.084 and a corner at about 0.169.
            corners[z * 5 + x] = Vector3f(px, scene::kDishRise * (px * px + pz * pz), pz);
        }
    // 4 x 4 cells of two triangles each make 96 indices; the array has to grow with the grid.
    uint32_t triangles[96];
    int at = 0;
    for (uint32_t z = 0; z < 4; ++z)
        for (uint32_t x = 0; x < 4; ++x)
        {
            // The first cell has a = 0, b = 1, c = 5 and d = 6, which gives the triangles 0, 5, 1
            // and 1, 5, 6.
            const uint32_t a = z * 5 + x, b = a + 1, c = a + 5, d = c + 1;
            // Clockwise seen from above, as the cube's faces are seen from outside.
            const uint32_t quad[6] = {a, c, b, b, c, d};
            for (uint32_t index : quad)
                triangles[at++] = index;
        }
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    mesh->SetName("Physics3D_Dish");
    objects.push_back(mesh);
    made.push_back(mesh);
    mesh->SetVertices(corners, 25);
    mesh->SetIndices(triangles, 96, 0, kPrimitiveTriangles);
    mesh->RecalculateBounds();
    return mesh;
}

} // namespace

namespace physics_sample_scene
{
// Reads three colour components from `rgb` and makes the material opaque. The material goes into
// both lists, as the meshes do, and the caller does not own the returned pointer.
Material* MakeFlatMaterial(Shader& shader, const char* name, const float rgb[3], std::vector<Object*>& objects,
                           std::vector<Object*>& made)
{
    Material* material = Material::CreateMaterial(&shader, 0);
    material->SetName(name);
    // The colour is put into the saved properties by name, which does not depend on the shader
    // having been parsed in this process.
    material->GetSavedProperties().m_Colors[GetPropertyID("_Color")] = ColorRGBAf(rgb[0], rgb[1], rgb[2], 1.0f);
    objects.push_back(material);
    made.push_back(material);
    return material;
}
} // namespace physics_sample_scene

namespace
{
using physics_sample_scene::MakeFlatMaterial;

// A game object drawn with the mesh and carrying a collider of the class; null when a component cannot be added.
template <class ColliderType>
ColliderType* AddDrawnCollider(const char* name, const Vector3f& position, const Vector3f& scale, Mesh& mesh,
                               Material& material, std::vector<Object*>& objects)
{
    GameObject& go = CreateGameObject(name, "Transform", nullptr);
    Transform& transform = *go.QueryComponent<Transform>();
    transform.SetLocalPosition(position);
    transform.SetLocalScale(scale);
    // The game object is listed before its components are added: if one of them fails, the caller
    // still finds the object here and destroys it together with whatever it already carries.
    objects.push_back(&go);
    objects.push_back(&transform);
    auto* filter = static_cast<MeshFilter*>(AddComponent(go, TypeOf<MeshFilter>(), nullptr, nullptr));
    auto* renderer = static_cast<MeshRenderer*>(AddComponent(go, TypeOf<MeshRenderer>(), nullptr, nullptr));
    auto* collider = static_cast<ColliderType*>(AddComponent(go, TypeOf<ColliderType>(), nullptr, nullptr));
    if (filter == nullptr || renderer == nullptr || collider == nullptr)
        return nullptr;
    objects.push_back(filter);
    objects.push_back(renderer);
    objects.push_back(collider);
    filter->SetSharedMesh(&mesh);
    // The renderer needs a slot before a material can be put into slot 0.
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(material.GetInstanceID(), 0);
    return collider;
}

} // namespace

namespace physics_sample_scene
{
// A box drawn with the mesh and a box collider of the same size; null when a component cannot be added.
GameObject* AddBox(const char* name, const Vector3f& position, const Vector3f& scale, Mesh& mesh, Material& material,
                   std::vector<Object*>& objects)
{
    BoxCollider* collider = AddDrawnCollider<BoxCollider>(name, position, scale, mesh, material, objects);
    if (collider == nullptr)
        return nullptr;
    // The size is in the object's own space, where the mesh is a unit cube, so the transform's
    // scale stretches both alike. A scale of (10, 1, 10) gives a visible and a solid box of 10 x 1
    // x 10.
    collider->SetSize(Vector3f(1.0f, 1.0f, 1.0f));
    return &collider->GetGameObject();
}
} // namespace physics_sample_scene

namespace
{
using physics_sample_scene::AddBox;

// An object drawn with the mesh and a mesh collider on the same mesh; null when a component cannot be added.
GameObject* AddMeshObject(const char* name, const Vector3f& position, const Vector3f& scale, Mesh& mesh,
                          Material& material, bool convex, std::vector<Object*>& objects)
{
    MeshCollider* collider = AddDrawnCollider<MeshCollider>(name, position, scale, mesh, material, objects);
    if (collider == nullptr)
        return nullptr;
    // The dish passes false: a convex hull would close its hollow with a flat lid at the height of
    // its corners. The prop passes true, which loses nothing, as a cube is its own hull.
    collider->SetConvex(convex);
    collider->SetMesh(&mesh);
    return &collider->GetGameObject();
}

// Adds a body with its default settings and lists it only on success. A caller that wants it
// kinematic, such as the spring pair, sets that afterwards.
Rigidbody* AddBody(GameObject& go, std::vector<Object*>& objects)
{
    auto* body = static_cast<Rigidbody*>(AddComponent(go, TypeOf<Rigidbody>(), nullptr, nullptr));
    if (body != nullptr)
        objects.push_back(body);
    return body;
}

// The door on its hinge, motor on, limited, with the probe that logs the hinge angle.
bool AddDoor(Mesh& cube, Shader& flatShader, MonoScript& probeScript, std::vector<Object*>& objects,
             std::vector<Object*>& made, std::string& error)
{
    namespace scene = physics_sample_scene;
    Material* material = MakeFlatMaterial(flatShader, "Physics3D_DoorColour", scene::kDoorColor, objects, made);
    const Vector3f size(scene::kDoorSize[0], scene::kDoorSize[1], scene::kDoorSize[2]);
    // A box is placed by its centre, so the door is moved half its width to the right of the hinge
    // line: 1.6 + 0.6 = 2.2 in x, which leaves its left edge at 1.6.
    GameObject* door = AddBox(
        scene::kDoorName, Vector3f(scene::kDoorHinge[0] + 0.5f * size.x, scene::kDoorHinge[1], scene::kDoorHinge[2]),
        size, cube, *material, objects);
    Rigidbody* body = door != nullptr ? AddBody(*door, objects) : nullptr;
    // Each step runs only if the one before it succeeded, so the single null check below covers
    // the box, the body and the joint.
    auto* hinge = body != nullptr
                      ? static_cast<HingeJoint*>(AddComponent(*door, TypeOf<HingeJoint>(), nullptr, nullptr))
                      : nullptr;
    if (hinge == nullptr)
    {
        error = "cannot add the 3D physics sample's door";
        return false;
    }
    objects.push_back(hinge);
    // The left edge, in the door's own space, and the vertical.
    hinge->SetAnchor(Vector3f(-0.5f, 0.0f, 0.0f));
    // The anchor above is in unscaled units: -0.5 times the door's width of 1.2 is -0.6, which
    // leads from the centre at x 2.2 back to the hinge line at 1.6.
    hinge->SetAxis(Vector3f(0.0f, 1.0f, 0.0f));
    JointMotor motor;
    motor.targetVelocity = scene::kDoorMotorSpeed;
    motor.force = scene::kDoorMotorForce;
    hinge->SetMotor(motor);
    hinge->SetUseMotor(true);
    // The starting pose is angle 0 and also the lower limit, so the door can only open one way. At
    // the full motor speed of 90 degrees per second it needs about 0.8 seconds to reach the upper
    // limit of 70.
    JointLimits limits;
    limits.min = 0.0f;
    limits.max = scene::kDoorLimit;
    hinge->SetLimits(limits);
    hinge->SetUseLimits(true);
    return AddScript<ZorvaEngine::MonoBehaviour>(*door, probeScript, objects, error) != nullptr;
}

// Hangs one box from another by a spring. The joint sits on the lower box and names the upper
// one's body as its other end, so both bodies must exist before it is added.
bool AddSpringPair(Mesh& cube, Shader& flatShader, std::vector<Object*>& objects, std::vector<Object*>& made,
                   std::string& error)
{
    namespace scene = physics_sample_scene;
    Material* material = MakeFlatMaterial(flatShader, "Physics3D_SpringColour", scene::kSpringColor, objects, made);
    const Vector3f size(scene::kSpringBoxSize, scene::kSpringBoxSize, scene::kSpringBoxSize);
    GameObject* top =
        AddBox(scene::kSpringTopName, Vector3f(scene::kSpringTop[0], scene::kSpringTop[1], scene::kSpringTop[2]), size,
               cube, *material, objects);
    GameObject* bob =
        AddBox(scene::kSpringBobName, Vector3f(scene::kSpringBob[0], scene::kSpringBob[1], scene::kSpringBob[2]), size,
               cube, *material, objects);
    Rigidbody* topBody = top != nullptr ? AddBody(*top, objects) : nullptr;
    Rigidbody* bobBody = bob != nullptr ? AddBody(*bob, objects) : nullptr;
    auto* spring = bobBody != nullptr && topBody != nullptr
                       ? static_cast<SpringJoint*>(AddComponent(*bob, TypeOf<SpringJoint>(), nullptr, nullptr))
                       : nullptr;
    if (spring == nullptr)
    {
        error = "cannot add the 3D physics sample's spring pair";
        return false;
    }
    objects.push_back(spring);
    // A non-null spring implies that both bodies were made, so `topBody` needs no check of its
    // own. Kinematic, the top box ignores gravity and the spring's pull and serves as the fixed
    // end; otherwise both boxes would fall.
    topBody->SetIsKinematic(true);
    // The bob's top face, hung from the same point in the top box's space.
    spring->SetAnchor(Vector3f(0.0f, 0.5f, 0.0f));
    spring->SetMaxDistance(scene::kSpringMaxDistance);
    spring->SetSpring(scene::kSpringStiffness);
    spring->SetDamper(scene::kSpringDamper);
    spring->SetConnectedBody(topBody);
    return true;
}
} // namespace

bool MakePhysicsSampleScene(const std::string&, Shader* flatShader,
                            const std::vector<std::pair<int64_t, Object*>>& scripts, SampleSkeleton&,
                            std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error)
{
    namespace scene = physics_sample_scene;
    // Everything that comes from outside is checked before the first object is made, so this
    // failure leaves both lists empty. A missing shader is reported ahead of a missing script.
    MonoScript* probeScript = FindScript(scripts, "Sample.PhysicsProbe");
    MonoScript* triggerScript = FindScript(scripts, "Sample.PhysicsTriggerProbe");
    if (probeScript == nullptr || triggerScript == nullptr || flatShader == nullptr)
    {
        error = flatShader == nullptr ? "no flat shader for the 3D physics sample"
                                      : "no probe script for the 3D physics sample";
        return false;
    }
    GameObject& cameraObject = CreateGameObject("Physics3D_Camera", "Transform", nullptr);
    // The built-in tag "MainCamera".
    cameraObject.SetTag(5);
    Transform& cameraTransform = *cameraObject.QueryComponent<Transform>();
    cameraTransform.SetLocalPosition(
        Vector3f(scene::kCameraPosition[0], scene::kCameraPosition[1], scene::kCameraPosition[2]));
    // The camera's game object must stay the first entry: the scene writer numbers objects by
    // their place in this list, starting at 1.
    objects.push_back(&cameraObject);
    objects.push_back(&cameraTransform);
    auto* camera = static_cast<Camera*>(AddComponent(cameraObject, TypeOf<Camera>(), nullptr, nullptr));
    if (camera == nullptr)
    {
        error = "cannot add the 3D physics sample's camera";
        return false;
    }
    camera->SetOrthographic(false);
    // The camera keeps its default rotation and looks along +z from z -10. At 60 degrees it sees
    // about 5.8 units above and below its own height at z 0, enough for the highest box.
    camera->SetFieldOfView(scene::kFieldOfView);
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(scene::kBackground[0], scene::kBackground[1], scene::kBackground[2], 1.0f));
    objects.push_back(camera);

    GameObject& lightObject = CreateGameObject("Physics3D_Light", "Transform", nullptr);
    // The rotation below is 45 degrees about x, its parts being the sine and cosine of 22.5
    // degrees; it turns forward into about (0, -0.71, 0.71).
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

    // One cube mesh serves every box of the scene and the convex prop; their sizes come from their
    // transforms' scales. Changing this mesh changes all of them.
    Mesh* cube = MakeCubeMesh(objects, made);
    Material* groundMaterial = MakeFlatMaterial(*flatShader, "Physics3D_Ground", scene::kGroundColor, objects, made);
    Material* cubeMaterial = MakeFlatMaterial(*flatShader, "Physics3D_CubeColour", scene::kCubeColor, objects, made);
    Material* triggerMaterial =
        MakeFlatMaterial(*flatShader, "Physics3D_TriggerColour", scene::kTriggerColor, objects, made);
    const Vector3f groundSize(scene::kGroundSize[0], scene::kGroundSize[1], scene::kGroundSize[2]);
    // Lowering the centre by half the height puts the top face at y 0, which the other objects'
    // heights count on. No body is added, so the ground stays put.
    if (AddBox(scene::kGroundName, Vector3f(0.0f, -0.5f * groundSize.y, 0.0f), groundSize, *cube, *groundMaterial,
               objects) == nullptr)
    {
        error = "cannot add the 3D physics sample's ground";
        return false;
    }
    // The plate spans y 1.6 to 1.9. The cube starts with its underside at 2.5, above it, and rests
    // with its top at 1.0, below it, so one fall gives both an enter and an exit.
    GameObject* plate = AddBox("Physics3D_Trigger",
                               Vector3f(scene::kTriggerCentre[0], scene::kTriggerCentre[1], scene::kTriggerCentre[2]),
                               Vector3f(scene::kTriggerSize[0], scene::kTriggerSize[1], scene::kTriggerSize[2]), *cube,
                               *triggerMaterial, objects);
    if (plate == nullptr || AddScript<ZorvaEngine::MonoBehaviour>(*plate, *triggerScript, objects, error) == nullptr)
    {
        // A failed script may have left its own message, which is kept; the general one is for a
        // plate that could not be made.
        if (error.empty())
            error = "cannot add the 3D physics sample's trigger";
        return false;
    }
    // The helper makes a solid collider, so it is switched here. Left solid, the plate would catch
    // the cube at a height of 2.4 and it would never reach the ground.
    plate->QueryComponent<BoxCollider>()->SetIsTrigger(true);
    GameObject* box =
        AddBox(scene::kCubeName, Vector3f(scene::kCubeStart[0], scene::kCubeStart[1], scene::kCubeStart[2]),
               Vector3f(scene::kCubeSize, scene::kCubeSize, scene::kCubeSize), *cube, *cubeMaterial, objects);
    auto* body =
        box != nullptr ? static_cast<Rigidbody*>(AddComponent(*box, TypeOf<Rigidbody>(), nullptr, nullptr)) : nullptr;
    if (body == nullptr)
    {
        error = "cannot add the 3D physics sample's cube";
        return false;
    }
    objects.push_back(body);
    if (AddScript<ZorvaEngine::MonoBehaviour>(*box, *probeScript, objects, error) == nullptr)
        return false;

    // The cube mesh carries its cooked convex and triangle meshes from its upload on.
    cube->SetMeshUsageFlags(0x18);
    Mesh* dish = MakeDishMesh(objects, made);
    Material* dishMaterial = MakeFlatMaterial(*flatShader, "Physics3D_DishColour", scene::kDishColor, objects, made);
    Material* dropMaterial = MakeFlatMaterial(*flatShader, "Physics3D_DropColour", scene::kDropColor, objects, made);
    const Vector3f dishCentre(scene::kDishCentre[0], scene::kDishCentre[1], scene::kDishCentre[2]);
    // Shares the dish's x and z, so that the box falls onto the lowest point; its underside starts
    // at 2.8, well above the dish's centre at 1.0.
    GameObject* drop = AddBox("Physics3D_Drop", Vector3f(dishCentre.x, scene::kDropStartY, dishCentre.z),
                              Vector3f(scene::kDropSize, scene::kDropSize, scene::kDropSize), *cube, *dropMaterial,
                              objects);
    auto* dropBody =
        drop != nullptr ? static_cast<Rigidbody*>(AddComponent(*drop, TypeOf<Rigidbody>(), nullptr, nullptr)) : nullptr;
    // The dish and the prop get colliders but no bodies, so they stay where they are. The prop's
    // centre at 0.3 is half its size of 0.6, which stands it on the ground.
    if (AddMeshObject("Physics3D_Dish", dishCentre, Vector3f(1.0f, 1.0f, 1.0f), *dish, *dishMaterial, false,
                      objects) == nullptr ||
        dropBody == nullptr ||
        AddMeshObject("Physics3D_Prop", Vector3f(scene::kPropCentre[0], scene::kPropCentre[1], scene::kPropCentre[2]),
                      Vector3f(scene::kPropSize, scene::kPropSize, scene::kPropSize), *cube, *triggerMaterial, true,
                      objects) == nullptr)
    {
        error = "cannot add the 3D physics sample's mesh colliders";
        return false;
    }
    // Listed only after the shared check. On failure the body is still destroyed with its game
    // object, which is in the list already.
    objects.push_back(dropBody);
    // The door reuses the cube's probe script. If the door fails, the spring pair is not
    // attempted, and `error` keeps the door's message.
    return AddDoor(*cube, *flatShader, *probeScript, objects, made, error) &&
           AddSpringPair(*cube, *flatShader, objects, made, error);
}
