/*
 * Builds a small navigation scene in code and collects its objects for the caller. The build runs
 * in one pass: check the inputs, make the navigation data and its settings, then the camera and
 * light, the drawn boxes, the carving obstacle, the agents with their targets and last the link.
 * The local helpers append what they create to `objects`, so the order of calls shapes the order
 * of that list. Assets that hang on no game object, such as the capsule mesh and the navigation
 * data, also go into `made`.
 */
#include "Tools/build-player-data/NavigationSampleSceneSource.h"

#include "Tools/build-player-data/GameSettingsSource.h"
#include "Tools/build-player-data/PhysicsSampleSceneSource.h"
#include "Tools/build-player-data/ScriptComponentSource.h"

#include "Modules/AI/Components/NavMeshAgent.h"
#include "Modules/AI/Components/NavMeshObstacle.h"
#include "Modules/AI/Components/OffMeshLink.h"
#include "Modules/AI/NavMeshManager/NavMeshSettings.h"
#include "Modules/AI/Public/NavMeshData.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "Tools/DataWriters/NavMeshTileBuilder.h"

#include <cmath>

namespace
{
// The builder is no playing world: components added here register only, as in an edited scene.
class NotPlaying
{
public:
    // The initialiser reads the flag before the body clears it, so m_Was holds the caller's value.
    // The destructor puts it back on early returns too.
    NotPlaying() : m_Was(IsWorldPlaying()) { SetIsWorldPlaying(false); }
    ~NotPlaying() { SetIsWorldPlaying(m_Was); }
    NotPlaying(const NotPlaying&) = delete;
    NotPlaying& operator=(const NotPlaying&) = delete;

private:
    bool m_Was;
};

Vector3f V(const float v[3])
{
    return Vector3f(v[0], v[1], v[2]);
}

// Lists the game object first and its transform right after it. The object starts without a
// parent, so the local position given here is also its world position.
GameObject& AddGameObject(const char* name, const Vector3f& position, std::vector<Object*>& objects)
{
    GameObject& go = CreateGameObject(name, "Transform", nullptr);
    Transform& transform = *go.QueryComponent<Transform>();
    transform.SetLocalPosition(position);
    objects.push_back(&go);
    objects.push_back(&transform);
    return go;
}

// A capsule of radius 0.5 and height 2 about the origin, its ends along y, wound as the cube is (the cross
// product of the second and third corners less the first points out).
Mesh* MakeCapsuleMesh(std::vector<Object*>& objects, std::vector<Object*>& made)
{
    // Each half sphere gives kSteps + 1 = 5 rings, so there are 10 rings and 160 vertices. Vertex
    // s of ring r has index r * 16 + s, which the triangle loop relies on.
    constexpr int kSides = 16, kSteps = 4;
    std::vector<Vector3f> profile; // (ring radius, height, 0)
    // The lower half sphere, from pole to rim: k = 0 gives radius 0 at height -1, k = 2 about
    // 0.354 at -0.854, k = 4 gives 0.5 at -0.5.
    for (int k = 0; k <= kSteps; ++k)
    {
        const float a = -1.5707964f + 1.5707964f * float(k) / float(kSteps);
        profile.push_back(Vector3f(0.5f * std::cos(a), -0.5f + 0.5f * std::sin(a), 0.0f));
    }
    // The upper half sphere starts with its own rim at height 0.5. The band between the two rims
    // is the capsule's straight side, so both rims must be in the profile.
    for (int k = 0; k <= kSteps; ++k)
    {
        const float a = 1.5707964f * float(k) / float(kSteps);
        profile.push_back(Vector3f(0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a), 0.0f));
    }
    std::vector<Vector3f> vertices;
    for (const Vector3f& p : profile)
        for (int s = 0; s < kSides; ++s)
        {
            const float a = 6.2831853f * float(s) / float(kSides);
            vertices.push_back(Vector3f(p.x * std::cos(a), p.y, p.x * std::sin(a)));
        }
    std::vector<uint32_t> triangles;
    // Adds one triangle facing outwards whichever way its corners are ordered, so the loops below
    // need not care about winding. It reads `vertices` by reference, which must be complete by
    // then.
    const auto add = [&vertices, &triangles](uint32_t a, uint32_t b, uint32_t c) {
        const Vector3f ab = vertices[b] - vertices[a], ac = vertices[c] - vertices[a];
        const Vector3f normal = Cross(ab, ac);
        // At a pole, one triangle of each quad has two corners that coincide, so its cross product
        // is almost zero. Dropping these leaves 9 * 16 * 2 - 32 = 256 triangles.
        if (SqrMagnitude(normal) < 1e-10f)
            return;
        const Vector3f centre = (vertices[a] + vertices[b] + vertices[c]) * (1.0f / 3.0f);
        // Measures outwards from the nearest point of the axis between y = -0.5 and 0.5. A centre
        // at height 0.8 is compared with (0, 0.5, 0), one at 0.2 with (0, 0.2, 0), which suits
        // both the round ends and the straight side.
        const Vector3f outward = centre - Vector3f(0.0f, std::fmax(-0.5f, std::fmin(0.5f, centre.y)), 0.0f);
        if (Dot(normal, outward) >= 0.0f)
            triangles.insert(triangles.end(), {a, b, c});
        else
            triangles.insert(triangles.end(), {a, c, b});
    };
    for (uint32_t ring = 0; ring + 1 < profile.size(); ++ring)
        for (uint32_t s = 0; s < uint32_t(kSides); ++s)
        {
            // The last side joins back to the first: s = 15 gives next = 0.
            const uint32_t next = (s + 1) % kSides;
            const uint32_t a = ring * kSides + s, b = ring * kSides + next;
            const uint32_t c = (ring + 1) * kSides + s, d = (ring + 1) * kSides + next;
            add(a, b, d);
            add(a, d, c);
        }
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    mesh->SetName("Navigation_Capsule");
    objects.push_back(mesh);
    made.push_back(mesh);
    mesh->SetVertices(vertices.data(), uint32_t(vertices.size()));
    mesh->SetIndices(triangles.data(), uint32_t(triangles.size()), 0, kPrimitiveTriangles);
    mesh->RecalculateBounds();
    return mesh;
}

// The mesh drawn with the material on the game object; false when a component cannot be added.
bool Draw(GameObject& go, Mesh& mesh, Material& material, std::vector<Object*>& objects)
{
    // Components are listed only when both were added. After a failure one of them may still sit
    // on the game object, which AddGameObject has already listed.
    auto* filter = static_cast<MeshFilter*>(AddComponent(go, TypeOf<MeshFilter>(), nullptr, nullptr));
    auto* renderer = static_cast<MeshRenderer*>(AddComponent(go, TypeOf<MeshRenderer>(), nullptr, nullptr));
    if (filter == nullptr || renderer == nullptr)
        return false;
    objects.push_back(filter);
    objects.push_back(renderer);
    filter->SetSharedMesh(&mesh);
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(material.GetInstanceID(), 0);
    return true;
}

// The size doubles as the scale, which is right only for a cube mesh with edges of length 1. Null
// means a component could not be added; the game object and its transform stay in `objects`.
GameObject* DrawnBox(const char* name, const Vector3f& centre, const Vector3f& size, Mesh& cube, Material& material,
                     std::vector<Object*>& objects)
{
    GameObject& go = AddGameObject(name, centre, objects);
    go.QueryComponent<Transform>()->SetLocalScale(size);
    return Draw(go, cube, material, objects) ? &go : nullptr;
}
} // namespace

// A component that cannot be added also gives false. Both lists then keep what was added before
// the failure.
bool MakeNavigationSampleScene(const std::string&, Shader* flatShader,
                               const std::vector<std::pair<int64_t, Object*>>& scripts, SampleSkeleton&,
                               std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error)
{
    namespace scene = navigation_sample_scene;
    using physics_sample_scene::MakeFlatMaterial;
    // Must be a named local ahead of the first AddComponent: an unnamed temporary would restore
    // the flag at the end of its own statement.
    const NotPlaying notPlaying;
    MonoScript* probe = FindScript(scripts, "Sample.NavigationProbe");
    // Tested before anything is created, so this failure leaves both lists unchanged. If both are
    // missing, the message names the shader.
    if (probe == nullptr || flatShader == nullptr)
    {
        error = flatShader == nullptr ? "no flat shader for the navigation sample"
                                      : "no probe script for the navigation sample";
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

    GameObject& cameraObject = AddGameObject("Navigation_Camera", V(scene::kCameraPosition), objects);
    // The built-in tag "MainCamera"; looking down at the floor's middle.
    cameraObject.SetTag(5);
    const float* turn = scene::kCameraRotation;
    // A pitch of about 71.6 degrees about x. From (10, 30, 0) the view drops 30 units over 10
    // forward and meets the floor at (10, 0, 10).
    cameraObject.QueryComponent<Transform>()->SetLocalRotation(Quaternionf(turn[0], turn[1], turn[2], turn[3]));
    auto* camera = static_cast<Camera*>(AddComponent(cameraObject, TypeOf<Camera>(), nullptr, nullptr));
    GameObject& lightObject = AddGameObject("Navigation_Light", Vector3f(10.0f, 20.0f, 10.0f), objects);
    // Turns the local z axis to (0, -1, 0), so the light shines straight down.
    lightObject.QueryComponent<Transform>()->SetLocalRotation(Quaternionf(0.6532815f, 0.2705981f, -0.2705981f, 0.6532815f));
    auto* light = static_cast<Light*>(AddComponent(lightObject, TypeOf<Light>(), nullptr, nullptr));
    if (camera == nullptr || light == nullptr)
    {
        error = "cannot add the navigation sample's camera or light";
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

    Mesh* cube = physics_sample_scene::MakeCubeMesh(objects, made);
    Mesh* capsule = MakeCapsuleMesh(objects, made);
    Material* floorMaterial = MakeFlatMaterial(*flatShader, "Navigation_FloorColour", scene::kFloorColor, objects, made);
    Material* wallMaterial = MakeFlatMaterial(*flatShader, "Navigation_WallColour", scene::kWallColor, objects, made);
    Material* obstacleMaterial =
        MakeFlatMaterial(*flatShader, "Navigation_ObstacleColour", scene::kObstacleColor, objects, made);
    // The floor's corner is at the origin, so its centre is at 10 in x and z. The box is 0.1 thick
    // and sunk by 0.05, which puts its top face at kFloorY.
    const float half = 0.5f * scene::kFloorSize;
    GameObject* floor = DrawnBox("Navigation_FloorView", Vector3f(half, scene::kFloorY - 0.05f, half),
                                 Vector3f(scene::kFloorSize, 0.1f, scene::kFloorSize), *cube, *floorMaterial, objects);
    // Covers x 9 to 11 and z 4 to 16; these literals must match the gap in the navigation tiles.
    GameObject* wall = DrawnBox("Navigation_Wall", Vector3f(10.0f, 0.5f, 10.0f), Vector3f(2.0f, 1.0f, 12.0f), *cube,
                                *wallMaterial, objects);
    GameObject* obstacleObject = DrawnBox(scene::kObstacleName, V(scene::kObstacleCenter), V(scene::kObstacleSize),
                                          *cube, *obstacleMaterial, objects);
    if (floor == nullptr || wall == nullptr || obstacleObject == nullptr)
    {
        error = "cannot draw the navigation sample's floor, wall or obstacle";
        return false;
    }
    // A unit box scaled to the drawn one; standing still, it is cut out of the floor's tiles rather than avoided.
    auto* obstacle =
        static_cast<NavMeshObstacle*>(AddComponent(*obstacleObject, TypeOf<NavMeshObstacle>(), nullptr, nullptr));
    if (obstacle == nullptr)
    {
        error = "cannot add the navigation sample's obstacle";
        return false;
    }
    obstacle->SetShape(NavMeshObstacle::kBox);
    obstacle->SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
    // Extents are half sizes before scaling. With the scale (3, 1, 1.5) the box covers x 3 to 6
    // and z 9.25 to 10.75, across the straight lines from the agents' starts to their targets.
    obstacle->SetExtents(Vector3f(0.5f, 0.5f, 0.5f));
    obstacle->SetCarving(true);
    objects.push_back(obstacle);

    for (int i = 0; i < scene::kAgentCount; ++i)
    {
        GameObject& go = AddGameObject(scene::kAgentNames[i], V(scene::kAgentStarts[i]), objects);
        auto* agent = static_cast<NavMeshAgent*>(AddComponent(go, TypeOf<NavMeshAgent>(), nullptr, nullptr));
        // A null agent skips AddScript, so the general message below is used if `error` is empty;
        // a message already there is kept.
        if (agent == nullptr || AddScript<ZorvaEngine::MonoBehaviour>(go, *probe, objects, error) == nullptr)
        {
            if (error.empty())
                error = "cannot add the navigation sample's agent";
            return false;
        }
        objects.push_back(agent);
        agent->SetRadius(scene::kAgentRadii[i]);
        agent->SetHeight(scene::kAgentHeight);
        agent->SetSpeed(scene::kAgentSpeed);
        agent->SetStoppingDistance(scene::kStoppingDistance);
        // The capsule stands on the agent's pivot, which the crowd keeps on the floor.
        const std::string colourName = std::string(scene::kAgentNames[i]) + "Colour";
        Material* material = MakeFlatMaterial(*flatShader, colourName.c_str(), scene::kAgentColors[i], objects, made);
        GameObject& body = AddGameObject((std::string(scene::kAgentNames[i]) + "_Body").c_str(),
                                         Vector3f(0.0f, 0.5f * scene::kAgentHeight, 0.0f), objects);
        Transform& bodyTransform = *body.QueryComponent<Transform>();
        // The body is a child so that it follows the agent, and so that its scale leaves the
        // agent's own object alone.
        bodyTransform.SetParent(go.QueryComponent<Transform>(), Transform::kLocalPositionStays);
        bodyTransform.SetLocalPosition(Vector3f(0.0f, 0.5f * scene::kAgentHeight, 0.0f));
        // The mesh has radius 0.5 and height 2. An agent radius of 0.3 gives the scale (0.6, 1,
        // 0.6), and with its centre 1 above the pivot the capsule spans heights 0 to 2.
        const float width = 2.0f * scene::kAgentRadii[i];
        bodyTransform.SetLocalScale(Vector3f(width, 0.5f * scene::kAgentHeight, width));
        if (!Draw(body, *capsule, *material, objects))
        {
            error = "cannot draw the navigation sample's agent";
            return false;
        }
        // Has no parent, so the target stays put while the agent walks. The first one is named
        // Navigation_AgentA_Target.
        AddGameObject((std::string(scene::kAgentNames[i]) + scene::kTargetSuffix).c_str(), V(scene::kAgentTargets[i]),
                      objects);
    }

    GameObject& linkStart = AddGameObject("Navigation_LinkStart", V(scene::kLinkStart), objects);
    GameObject& linkEnd = AddGameObject("Navigation_LinkEnd", V(scene::kLinkEnd), objects);
    // The midpoint (10, 0, 14) lies inside the wall; it places only the link's own object, as the
    // ends are separate transforms.
    const Vector3f middle = (V(scene::kLinkStart) + V(scene::kLinkEnd)) * 0.5f;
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
