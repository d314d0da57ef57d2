/*
 * Builds the scene's objects in code: small helpers make a mesh, flat-coloured materials and
 * placed game objects, and MakeReflectionProbeSampleScene joins them into camera, mirror, block
 * and probe, in that order. `objects` collects what the scene holds; `made` repeats the mesh and
 * materials, which are components of no game object. One quad serves the mirror and both block
 * faces, told apart by rotation, scale and material. The helpers append as they go, so a failure
 * part way leaves the earlier objects in the lists.
 */
#include "Tools/build-player-data/ReflectionProbeSampleSceneSource.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ReflectionProbe.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Transform/Transform.h"

using namespace reflection_probe_sample_scene;

namespace
{
// The mesh enters both lists before it is filled. Null normals leave it without any; otherwise
// there must be one per vertex, as vertexCount covers both arrays. indexCount counts indices, not
// triangles: 6 for a quad.
Mesh* MakeProbeSampleMesh(const char* name, const Vector3f* corners, const Vector3f* normals, int32_t vertexCount,
                          const uint32_t* triangles, int32_t indexCount, std::vector<Object*>& objects,
                          std::vector<Object*>& made)
{
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    mesh->SetName(name);
    objects.push_back(mesh);
    made.push_back(mesh);
    mesh->SetVertices(corners, vertexCount);
    if (normals != nullptr)
        mesh->SetNormals(normals, vertexCount);
    mesh->SetIndices(triangles, indexCount, 0, kPrimitiveTriangles);
    // Needs the vertices in place, since the bounds are worked out from them and decide whether
    // the mesh is culled.
    mesh->RecalculateBounds();
    return mesh;
}

// The mirror: a unit square in its x-y plane, its face and normal towards -z.
Mesh* MakeProbeSampleQuad(std::vector<Object*>& objects, std::vector<Object*>& made)
{
    const Vector3f corners[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    const Vector3f normals[4] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    // Seen from -z with x to the right, 0, 2, 1 runs lower left, upper right, lower right:
    // clockwise, which makes -z the front. Swapping two indices of a triangle would turn it away
    // from the camera.
    const uint32_t triangles[6] = {0, 2, 1, 0, 3, 2};
    return MakeProbeSampleMesh("ProbeSampleQuad", corners, normals, 4, triangles, 6, objects, made);
}

Material* MakeProbeSampleMaterial(Shader& shader, const char* name, const ColorRGBAf& color,
                                  std::vector<Object*>& objects, std::vector<Object*>& made)
{
    Material* material = Material::CreateMaterial(&shader, 0);
    material->SetName(name);
    // The shader is not parsed here: the colour goes into the saved properties directly.
    material->GetSavedProperties().m_Colors[GetPropertyID("_Color")] = color;
    objects.push_back(material);
    made.push_back(material);
    return material;
}

// No parent is set, so the local position is also the world position. The game object goes into
// the list just ahead of its transform.
GameObject* AddProbeSampleObject(const char* name, const Vector3f& position, std::vector<Object*>& objects)
{
    GameObject& go = CreateGameObject(name, "Transform", nullptr);
    Transform& transform = *go.QueryComponent<Transform>();
    transform.SetLocalPosition(position);
    objects.push_back(&go);
    objects.push_back(&transform);
    return &go;
}

// The quad's side is one unit, so `scale` is the drawn side in units. On false the game object and
// transform are already in `objects`, but neither the filter nor the renderer is.
bool AddProbeSampleRenderer(const char* name, const Vector3f& position, const Quaternionf& rotation, float scale,
                            Mesh& mesh, Material& material, std::vector<Object*>& objects)
{
    GameObject& go = *AddProbeSampleObject(name, position, objects);
    go.QueryComponent<Transform>()->SetLocalRotation(rotation);
    go.QueryComponent<Transform>()->SetLocalScale(Vector3f(scale, scale, scale));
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
} // namespace

// The shaders are checked before anything is created, so that failure leaves both lists untouched;
// the later ones do not, and `made` must be destroyed after them too.
bool MakeReflectionProbeSampleScene(Shader* reflective, Shader* block, std::vector<Object*>& objects,
                                    std::vector<Object*>& made, std::string& error)
{
    if (reflective == nullptr || block == nullptr)
    {
        error = "no reflective or unlit colour shader in the built-in shaders";
        return false;
    }
    // Untagged: the first scene's camera stays the main one.
    GameObject& cameraObject = *AddProbeSampleObject("ReflectionProbes_Camera", Vector3f(kX, 0.0f, -3.0f), objects);
    auto* camera = static_cast<Camera*>(AddComponent(cameraObject, TypeOf<Camera>(), nullptr, nullptr));
    if (camera == nullptr)
    {
        error = "cannot add the reflection-probe sample's camera";
        return false;
    }
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(kCameraSize);
    camera->SetDepth(kCameraDepth);
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    objects.push_back(camera);

    Mesh* quad = MakeProbeSampleQuad(objects, made);
    Material* mirror = MakeProbeSampleMaterial(*reflective, "ProbeSampleMirror", ColorRGBAf(1, 1, 1, 1), objects, made);
    // Bytes become fractions of one: the front's {230, 120, 20} gives about (0.90, 0.47, 0.08),
    // with alpha 1.
    const auto paint = [&](const char* name, const uint8_t (&rgb)[3])
    {
        return MakeProbeSampleMaterial(*block, name, ColorRGBAf(rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 1),
                                       objects, made);
    };
    Material* front = paint("ProbeSampleBlockFront", kBlockFrontColor);
    Material* side = paint("ProbeSampleBlockSide", kBlockSideColor);
    // Turned 45 degrees about y, the mirror's face looks back at the camera and sideways at the block: the
    // camera's view rays leave it towards the block's side, which faces -x and so stands edge-on to the camera.
    const Quaternionf turned = FromToRotationQuaternion(Vector3f(0, 0, -1), Normalize(Vector3f(1, 0, -1)));
    const Quaternionf sideways = FromToRotationQuaternion(Vector3f(0, 0, -1), Vector3f(-1, 0, 0));
    // With a side of 0.8, half is 0.4: the front stands at x 200.6, z -0.4, and the side at x
    // 200.2, z 0, reaching from z -0.4 to 0.4, so the two meet along one edge. A view ray (0, 0,
    // 1) leaves the turned mirror as (1, 0, 0) and meets that side. These two faces are the whole
    // block.
    const float half = 0.5f * kBlockSide;
    if (!AddProbeSampleRenderer("ProbeSampleMirror", Vector3f(kMirrorX, 0, 0), turned, kMirrorSide, *quad, *mirror,
                                objects) ||
        !AddProbeSampleRenderer("ProbeSampleBlockFront", Vector3f(kBlockX, 0, -half), Quaternionf::identity(),
                                kBlockSide, *quad, *front, objects) ||
        !AddProbeSampleRenderer("ProbeSampleBlockSide", Vector3f(kBlockX - half, 0, 0), sideways, kBlockSide, *quad,
                                *side, objects))
    {
        error = "cannot add the reflection-probe sample's mirror and block";
        return false;
    }

    // The probe shares the mirror's centre, so its cube map is taken from where the reflected rays
    // start.
    GameObject& probeObject = *AddProbeSampleObject("ProbeSampleProbe", Vector3f(kMirrorX, 0, 0), objects);
    auto* probe = static_cast<ReflectionProbe*>(AddComponent(probeObject, TypeOf<ReflectionProbe>(), nullptr, nullptr));
    if (probe == nullptr)
    {
        error = "cannot add the reflection-probe sample's probe";
        return false;
    }
    probe->SetMode(ReflectionProbe::kModeRealtime);
    probe->SetRefreshMode(ReflectionProbe::kRefreshEveryFrame);
    // All six faces in one frame.
    probe->SetTimeSlicingMode(ReflectionProbe::kNoTimeSlicing);
    probe->SetResolution(kProbeResolution);
    probe->SetHDR(false);
    probe->SetClearFlags(Camera::kSolidColor);
    probe->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    objects.push_back(probe);
    return true;
}
