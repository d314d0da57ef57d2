/*
 * Builds the cloth scene in memory: a camera, a sphere collider, and a flag object whose skinned
 * renderer and cloth share one grid mesh. Objects are listed as they are created, so a failure
 * part-way returns false with the earlier ones still in `objects` and `made`. Components are
 * tested for null before they are configured. The cloth is added last, once the renderer has its
 * mesh, and its coefficients follow the mesh's vertex order, which is what ties the pinned edge to
 * row 0.
 */
#include "Tools/build-player-data/ClothSampleSceneSource.h"

#include "Tools/build-player-data/PhysicsSampleSceneSource.h"

#include "Modules/Cloth/Cloth.h"
#include "Modules/Physics/SphereCollider.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"

#include <vector>

namespace
{
namespace scene = cloth_sample_scene;
using physics_sample_scene::MakeFlatMaterial;

// A refused component comes back null and is not listed, so the caller has to test the result
// before using it.
template <class T> T* Add(GameObject& go, std::vector<Object*>& objects)
{
    T* component = static_cast<T*>(AddComponent(go, TypeOf<T>(), nullptr, nullptr));
    if (component != nullptr)
        objects.push_back(component);
    return component;
}

// The game object is listed ahead of its transform. The camera is the first object made this way,
// which puts its game object before the others of this scene.
GameObject& AddObject(const char* name, const Vector3f& position, std::vector<Object*>& objects)
{
    GameObject& go = CreateGameObject(name, "Transform", nullptr);
    Transform& transform = *go.QueryComponent<Transform>();
    transform.SetLocalPosition(position);
    objects.push_back(&go);
    objects.push_back(&transform);
    return go;
}

// The level grid, its front faces up: clockwise seen from above.
Mesh* MakeFlagMesh(std::vector<Object*>& objects, std::vector<Object*>& made)
{
    std::vector<Vector3f> positions;
    std::vector<uint32_t> indices;
    // Row by row, so the vertex at (r, c) has index r * kSide + c. With ten vertices 2/9 apart, x
    // runs from -1 to 1 and z from 0 to -2. The pinning of the cloth relies on row 0 coming first.
    for (int r = 0; r < scene::kSide; ++r)
        for (int c = 0; c < scene::kSide; ++c)
            positions.push_back(Vector3f(c * scene::kSpacing - scene::kHalfWidth, 0.0f, -r * scene::kSpacing));
    for (int r = 0; r + 1 < scene::kSide; ++r)
        for (int c = 0; c + 1 < scene::kSide; ++c)
        {
            // The corners of one grid square: a and b lie on row r, d and e below them on row r +
            // 1. The first square has a = 0, b = 1, d = 10, e = 11 and gives the triangles 0 1 10
            // and 1 11 10.
            const uint32_t a = uint32_t(r * scene::kSide + c), b = a + 1, d = a + uint32_t(scene::kSide), e = d + 1;
            indices.insert(indices.end(), {a, b, d, b, e, d});
        }
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    mesh->SetName("Cloth_FlagMesh");
    objects.push_back(mesh);
    made.push_back(mesh);
    mesh->SetVertices(positions.data(), uint32_t(positions.size()));
    mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
    mesh->RecalculateBounds();
    return mesh;
}
} // namespace

bool MakeClothSampleScene(const std::string&, Shader* flatShader, const std::vector<std::pair<int64_t, Object*>>&,
                          SampleSkeleton&, std::vector<Object*>& objects, std::vector<Object*>& made,
                          std::string& error)
{
    if (flatShader == nullptr)
    {
        error = "no flat shader for the cloth sample";
        return false;
    }
    GameObject& cameraObject = AddObject(
        "Cloth_Camera", Vector3f(scene::kCameraPosition[0], scene::kCameraPosition[1], scene::kCameraPosition[2]),
        objects);
    // The built-in tag "MainCamera".
    cameraObject.SetTag(5);
    Camera* camera = Add<Camera>(cameraObject, objects);
    if (camera == nullptr)
    {
        error = "cannot add the cloth sample's camera";
        return false;
    }
    camera->SetOrthographic(false);
    camera->SetFieldOfView(scene::kFieldOfView);
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(scene::kBackground[0], scene::kBackground[1], scene::kBackground[2], 1.0f));

    GameObject& ball = AddObject(
        "Cloth_Sphere", Vector3f(scene::kSphereCentre[0], scene::kSphereCentre[1], scene::kSphereCentre[2]), objects);
    SphereCollider* sphere = Add<SphereCollider>(ball, objects);
    Mesh* mesh = MakeFlagMesh(objects, made);
    Material* colour = MakeFlatMaterial(*flatShader, "Cloth_FlagColour", scene::kFlagColor, objects, made);
    GameObject& flag = AddObject(scene::kFlagName, Vector3f(0, 0, 0), objects);
    SkinnedMeshRenderer* renderer = Add<SkinnedMeshRenderer>(flag, objects);
    if (sphere == nullptr || renderer == nullptr)
    {
        error = "cannot add the cloth sample's sphere or flag";
        return false;
    }
    sphere->SetRadius(scene::kSphereRadius);
    renderer->SetMesh(mesh);
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(colour->GetInstanceID(), 0);
    // The mesh's bounds were computed from the level grid, which is flat in y, while the simulated
    // flag hangs well below it.
    renderer->SetUpdateWhenOffscreen(true);
    auto* cloth = Add<Zorva::Cloth>(flag, objects);
    if (cloth == nullptr)
    {
        error = "cannot add the cloth sample's cloth";
        return false;
    }
    dynamic_array<ClothConstrainCoefficients>& coefficients = cloth->GetCoefficients();
    // One coefficient for each of the 100 grid vertices, in the order MakeFlagMesh wrote them.
    coefficients.resize_initialized(size_t(scene::kSide * scene::kSide));
    for (int i = 0; i < scene::kSide * scene::kSide; ++i)
    {
        // Indices 0 to 9 are row 0 and may not move at all; from index 10 on a vertex is free. The
        // flag is 2 x 2 units, so its diagonal is about 2.83, within the reach of 4.
        coefficients[size_t(i)].maxDistance = i < scene::kSide ? 0.0f : scene::kFreeReach;
        coefficients[size_t(i)].collisionSphereDistance = 3.4028235e38f;
    }
    // Only the first half of the pair is filled; the second keeps its default, as the scene has a
    // single sphere.
    ClothSphereColliderPair pair;
    pair.first = PPtr<SphereCollider>(sphere);
    cloth->GetSphereColliders().push_back(pair);
    return true;
}
