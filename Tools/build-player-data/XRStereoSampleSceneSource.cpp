/*
 * Builds a scene with a perspective camera and one quad split into a left and a right half of
 * different colours. The halves are sub-meshes of a single mesh, each with its own material slot.
 * The shader is checked before anything is created; a later failure returns false with the objects
 * made so far still in the lists.
 */
#include "Tools/build-player-data/XRStereoSampleSceneSource.h"

#include "Tools/build-player-data/PhysicsSampleSceneSource.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"

namespace
{
namespace stereo = xr_stereo_sample_scene;

// Two sub-meshes side by side, the left one first, their front faces towards the camera.
Mesh* MakeHalvesQuad(std::vector<Object*>& objects, std::vector<Object*>& made)
{
    const float w = stereo::kHalfWidth, h = stereo::kHalfHeight;
    // Each half has four corners of its own, so the points on x = 0 occur twice: 1 and 4 below, 2
    // and 7 above. The left half uses corners 0 to 3, the right one 4 to 7.
    const Vector3f corners[8] = {{-w, -h, 0}, {0, -h, 0}, {0, h, 0}, {-w, h, 0},
                                 {0, -h, 0},  {w, -h, 0}, {w, h, 0}, {0, h, 0}};
    // Clockwise with x to the right and y up: 0, 2, 1 runs lower left, upper right, lower right.
    // Swapping two indices of a triangle would turn its front away from the camera.
    const uint32_t left[6] = {0, 2, 1, 0, 3, 2};
    const uint32_t right[6] = {4, 6, 5, 4, 7, 6};
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    mesh->SetName("XRStereo_HalvesQuad");
    objects.push_back(mesh);
    made.push_back(mesh);
    mesh->SetVertices(corners, 8);
    // Both sub-meshes have to exist before the indices of number 1 are set.
    mesh->SetSubMeshCount(2, false);
    mesh->SetIndices(left, 6, 0, kPrimitiveTriangles);
    mesh->SetIndices(right, 6, 1, kPrimitiveTriangles);
    // Computed from the vertices, so it comes after they are set.
    mesh->RecalculateBounds();
    return mesh;
}
} // namespace

bool MakeXRStereoSampleScene(const std::string&, Shader* flatShader, const std::vector<std::pair<int64_t, Object*>>&,
                             SampleSkeleton&, std::vector<Object*>& objects, std::vector<Object*>& made,
                             std::string& error)
{
    if (flatShader == nullptr)
    {
        error = "no flat shader for the stereo sample";
        return false;
    }
    GameObject& cameraObject = CreateGameObject("XRStereo_Camera", "Transform", nullptr);
    Transform& cameraTransform = *cameraObject.QueryComponent<Transform>();
    cameraTransform.SetLocalPosition(
        Vector3f(stereo::kCameraPosition[0], stereo::kCameraPosition[1], stereo::kCameraPosition[2]));
    objects.push_back(&cameraObject);
    objects.push_back(&cameraTransform);
    // The built-in tag "MainCamera".
    cameraObject.SetTag(5);
    auto* camera = static_cast<Camera*>(AddComponent(cameraObject, TypeOf<Camera>(), nullptr, nullptr));
    if (camera == nullptr)
    {
        error = "cannot add the stereo sample's camera";
        return false;
    }
    objects.push_back(camera);
    camera->SetOrthographic(false);
    // The field of view counts only for a perspective camera, hence the switch from orthographic
    // above.
    camera->SetFieldOfView(stereo::kFieldOfView);
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(
        ColorRGBAf(stereo::kBackground[0], stereo::kBackground[1], stereo::kBackground[2], 1.0f));

    Mesh* mesh = MakeHalvesQuad(objects, made);
    using physics_sample_scene::MakeFlatMaterial;
    // Both lists are handed on here, as to MakeHalvesQuad, so that the materials are entered in
    // them without a push_back in this function.
    Material* left = MakeFlatMaterial(*flatShader, "XRStereo_Left", stereo::kLeftColor, objects, made);
    Material* right = MakeFlatMaterial(*flatShader, "XRStereo_Right", stereo::kRightColor, objects, made);
    GameObject& quad = CreateGameObject(stereo::kQuadName, "Transform", nullptr);
    objects.push_back(&quad);
    objects.push_back(quad.QueryComponent<Transform>());
    auto* filter = static_cast<MeshFilter*>(AddComponent(quad, TypeOf<MeshFilter>(), nullptr, nullptr));
    auto* renderer = static_cast<MeshRenderer*>(AddComponent(quad, TypeOf<MeshRenderer>(), nullptr, nullptr));
    if (filter == nullptr || renderer == nullptr)
    {
        error = "cannot add the stereo sample's quad";
        return false;
    }
    objects.push_back(filter);
    objects.push_back(renderer);
    filter->SetSharedMesh(mesh);
    // One slot per sub-mesh, matched by index: slot 0 colours the left half and slot 1 the right.
    // Exchanging them would swap the colours on screen.
    renderer->SetMaterialCount(2);
    renderer->SetMaterial(left->GetInstanceID(), 0);
    renderer->SetMaterial(right->GetInstanceID(), 1);
    return true;
}
