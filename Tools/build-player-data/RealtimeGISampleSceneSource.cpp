/*
 * Builds the real-time GI scene in memory and bakes its GI data. Two planes, a floor and a wall,
 * are made as renderers, DescribeGIScene describes them and four probes to the baker, and the
 * result goes to the caller in `giData` and into the scene's LightmapSettings. The order is fixed:
 * renderers before the bake, and the bake before the light probes and lightmap settings, which use
 * its hashes and mapping. Both planes are known by their index in kPlanes throughout, 0 for the
 * floor and 1 for the wall.
 */
#include "Tools/build-player-data/RealtimeGISampleSceneSource.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "Tools/build-player-data/GameSettingsSource.h"
#include "Tools/build-player-data/ScriptComponentSource.h"

namespace
{
namespace realtime_gi_sample
{
using namespace realtime_gi_sample_scene;

// The GI system: the floor (x from -2 to 2, z from 2 down to 0, facing up) and the back wall (facing +z), each
// 8 x 4 texels, side by side in one 16 x 16 system output that fills its atlas.
constexpr int32_t kAtlasSize = 16;
// The wall starts where the floor's columns end: the floor has columns 0 to 7, the wall 8 to 15. A
// change to kTexelsU has to move this too, or the two would overlap or leave a gap.
constexpr int32_t kWallOffsetX = 8;
constexpr int32_t kTexelsU = 8;
// Each plane is 4 x 2 units, so 8 x 4 texels makes every texel a square of half a unit.
constexpr int32_t kTexelsV = 4;

// A rectangle given by one corner and the two edges that leave it; U runs along the texel columns
// and V along the rows.
struct Plane
{
    const char* name;
    Vector3f origin;
    Vector3f edgeU;
    Vector3f edgeV;
    int32_t atlasOffsetX;
};
// The edges are ordered so that U cross V points to the lit side: up for the floor, +z for the
// wall. The planes meet along z = 0.
const Plane kPlanes[2] = {
    {"RealtimeGI_Floor", Vector3f(-2.0f, 0.0f, 2.0f), Vector3f(4.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, -2.0f), 0},
    {"RealtimeGI_Wall", Vector3f(-2.0f, 0.0f, 0.0f), Vector3f(4.0f, 0.0f, 0.0f), Vector3f(0.0f, 2.0f, 0.0f), kWallOffsetX},
};

// The plane as one quad whose third texture coordinates are its texels' place in the atlas.
Mesh* MakePlaneMesh(const Plane& plane, std::vector<Object*>& objects, std::vector<Object*>& made)
{
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    mesh->SetName(plane.name);
    objects.push_back(mesh);
    made.push_back(mesh);
    // The corners go round the quad: origin, along U, the far corner, along V. The coordinates
    // below must keep this order.
    const Vector3f corners[4] = {plane.origin, plane.origin + plane.edgeU, plane.origin + plane.edgeU + plane.edgeV,
                                 plane.origin + plane.edgeV};
    // The floor covers u from 0 to 8/16 = 0.5 and the wall from 0.5 to 1; both cover v from 0 to
    // 4/16 = 0.25.
    const float u0 = float(plane.atlasOffsetX) / kAtlasSize, u1 = float(plane.atlasOffsetX + kTexelsU) / kAtlasSize;
    const float v1 = float(kTexelsV) / kAtlasSize;
    const float dynamicUVs[8] = {u0, 0.0f, u1, 0.0f, u1, v1, u0, v1};
    // Both windings: the floor faces up, the wall towards the camera's side.
    const uint32_t triangles[12] = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
    mesh->SetVertices(corners, 4);
    mesh->SetUVs(2, dynamicUVs, 2, 4);
    mesh->SetIndices(triangles, 12, 0, kPrimitiveTriangles);
    // Comes after the vertices and indices are set, as the bounds are worked out from them.
    mesh->RecalculateBounds();
    return mesh;
}

// Expects the renderers in the order of kPlanes, and at least two of them. The geometry comes from
// kPlanes rather than from the meshes, so both must be made from the same table.
gi_data_source::Scene DescribeGIScene(const std::vector<MeshRenderer*>& renderers)
{
    gi_data_source::Scene scene;
    scene.scenePath = kScenePath;
    scene.atlases.push_back(kAtlasSize);
    // One system, so that light bounces between the floor and the wall.
    gi_data_source::System system;
    system.name = "RealtimeGI_Room";
    system.outputWidth = kAtlasSize;
    system.outputHeight = kAtlasSize;
    for (size_t i = 0; i < 2; ++i)
    {
        const Plane& plane = kPlanes[i];
        gi_data_source::Surface surface;
        surface.origin = plane.origin;
        surface.edgeU = plane.edgeU;
        surface.edgeV = plane.edgeV;
        surface.texelsU = kTexelsU;
        surface.texelsV = kTexelsV;
        surface.outputX = plane.atlasOffsetX;
        // An index into the system's materials; the hash added in this same pass lands at place
        // `i`.
        surface.material = uint32_t(i);
        system.surfaces.push_back(surface);
        // The index goes into both halves, so the two planes get different hashes. Each renderer's
        // instance hash repeats its material's.
        system.materials.push_back(Hash128::FromHalves(0x5200 + i, 0x7100 + i));
        EnlightenRendererInformation renderer;
        renderer.renderer = static_cast<Object*>(renderers[i]);
        renderer.instanceHash = system.materials[i];
        system.renderers.push_back(renderer);
    }
    scene.systems.push_back(system);
    gi_data_source::ProbeSet probes;
    probes.name = "RealtimeGI_Probes";
    // Gives four positions one unit above the floor, in the order (-1, 0.5), (-1, 1.5), (1, 0.5),
    // (1, 1.5) for x and z. The LightProbes object made later must list the same positions in the
    // same order.
    for (float x : {-1.0f, 1.0f})
        for (float z : {0.5f, 1.5f})
            probes.positions.push_back(Vector3f(x, 1.0f, z));
    scene.probeSets.push_back(probes);
    return scene;
}
} // namespace realtime_gi_sample
} // namespace

bool MakeRealtimeGISampleScene(Shader* shader, const std::vector<std::pair<int64_t, Object*>>& scripts,
                               std::vector<Object*>& objects, std::vector<Object*>& made,
                               gi_data_source::SceneData& giData, std::string& error)
{
    using namespace realtime_gi_sample_scene;
    using namespace realtime_gi_sample;
    MonoScript* turner = FindScript(scripts, "Sample.SunTurner");
    MonoScript* painter = FindScript(scripts, "Sample.WallPainter");
    // Tested before anything is created, so a missing shader or script leaves the lists empty of
    // this scene's objects.
    if (shader == nullptr || turner == nullptr || painter == nullptr)
    {
        error = "no Standard shader, sun turner or wall painter script for the real-time GI sample";
        return false;
    }
    // Straight down at the floor's middle.
    GameObject& cameraObject = CreateGameObject("RealtimeGI_Camera", "Transform", nullptr);
    Transform& cameraTransform = *cameraObject.QueryComponent<Transform>();
    cameraTransform.SetLocalPosition(Vector3f(0.0f, 5.0f, 1.0f));
    cameraTransform.SetLocalEulerAngles(Vector3f(90.0f, 0.0f, 0.0f));
    objects.push_back(&cameraObject);
    objects.push_back(&cameraTransform);
    auto* camera = static_cast<Camera*>(AddComponent(cameraObject, TypeOf<Camera>(), nullptr, nullptr));
    // Travelling down and towards +x, kLightAngleDegrees from the floor's normal.
    GameObject& lightObject = CreateGameObject("RealtimeGI_Light", "Transform", nullptr);
    Transform& lightTransform = *lightObject.QueryComponent<Transform>();
    // A pitch of 90 degrees is straight down, so the angle from the normal is taken off it: an
    // angle of 30 would give a pitch of 60. The yaw of 90 turns the light's forward from +z to +x.
    lightTransform.SetLocalEulerAngles(Vector3f(90.0f - kLightAngleDegrees, 90.0f, 0.0f));
    objects.push_back(&lightObject);
    objects.push_back(&lightTransform);
    auto* light = static_cast<Light*>(AddComponent(lightObject, TypeOf<Light>(), nullptr, nullptr));
    if (camera == nullptr || light == nullptr)
    {
        error = "cannot add the real-time GI sample's camera or light";
        return false;
    }
    // The two components are listed only after both are known to exist; their game objects and
    // transforms are listed already.
    objects.push_back(camera);
    objects.push_back(light);
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(kCameraSize);
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(kBackground[0], kBackground[1], kBackground[2], 1.0f));
    light->GetSharedLightData()->type = kLightDirectional;
    light->SetColor(ColorRGBAf(kLightColour[0], kLightColour[1], kLightColour[2], 1.0f));
    light->SetIntensity(1.0f);
    // Run last, once the type, colour and intensity have been set.
    light->CheckConsistency();
    if (AddScript<ZorvaEngine::MonoBehaviour>(lightObject, *turner, objects, error) == nullptr)
        return false;

    std::vector<MeshRenderer*> renderers;
    for (int32_t i = 0; i < 2; ++i)
    {
        const float* colour = i == 0 ? kFloorColour : kWallColour;
        Material* material = Material::CreateMaterial(shader, 0);
        material->SetName(i == 0 ? "RealtimeGI_Floor" : "RealtimeGI_Wall");
        // The colour is written directly into the material's saved properties, under the id of the
        // shader's "_Color".
        material->GetSavedProperties().m_Colors[GetPropertyID("_Color")] =
            ColorRGBAf(colour[0], colour[1], colour[2], 1.0f);
        // Neither plane glows.
        material->SetLightmapFlags(4);
        objects.push_back(material);
        made.push_back(material);
        Mesh* mesh = MakePlaneMesh(kPlanes[i], objects, made);
        GameObject& go = CreateGameObject(kPlanes[i].name, "Transform", nullptr);
        objects.push_back(&go);
        objects.push_back(go.QueryComponent<Transform>());
        auto* filter = static_cast<MeshFilter*>(AddComponent(go, TypeOf<MeshFilter>(), nullptr, nullptr));
        auto* renderer = static_cast<MeshRenderer*>(AddComponent(go, TypeOf<MeshRenderer>(), nullptr, nullptr));
        if (filter == nullptr || renderer == nullptr)
        {
            error = "cannot add the real-time GI sample's planes";
            return false;
        }
        objects.push_back(filter);
        objects.push_back(renderer);
        filter->SetSharedMesh(mesh);
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(material->GetInstanceID(), 0);
        // The realtime lightmap index is the system's entry in the GI mapping; the mesh's coordinates are the
        // atlas's already.
        renderer->SetLightmapIndex(0, 1);
        renderer->SetLightmapST(Vector4f(1.0f, 1.0f, 0.0f, 0.0f), 1);
        // Added in the order of kPlanes, which DescribeGIScene relies on when it pairs renderers
        // with surfaces.
        renderers.push_back(renderer);
        // Only the wall gets the painter; for the floor the test stops at `i == 1` and no script
        // is added.
        if (i == 1 && AddScript<ZorvaEngine::MonoBehaviour>(go, *painter, objects, error) == nullptr)
            return false;
    }

    EnlightenSceneMapping mapping;
    // The description points at the renderers, so they must exist by now. The bake fills `giData`
    // and `mapping`, and both are read below.
    if (!gi_data_source::BakeScene(DescribeGIScene(renderers), giData, mapping, error))
        return false;

    LightProbes* probes = CreateObjectFromCode<LightProbes>();
    probes->SetName("RealtimeGI_LightProbes");
    LightProbeData& probeData = probes->GetData();
    ProbeSetIndex set;
    // One probe set was described, so its hash is the first. It ties these positions to the baked
    // set and can be read only after the bake has succeeded.
    set.m_Hash = giData.probeSetHashes[0];
    // Two x values times two z values; the count must match the positions below and the number of
    // coefficients.
    set.m_Size = 4;
    probeData.m_ProbeSets.push_back(set);
    for (float x : {-1.0f, 1.0f})
        for (float z : {0.5f, 1.5f})
            probeData.m_Positions.push_back(Vector3f(x, 1.0f, z));
    SphericalHarmonicsL2 dark;
    dark.SetZero();
    // One entry of zeros per probe, so the probes hold no baked light of their own.
    probes->GetBakedCoefficients().resize_initialized(4, dark);
    objects.push_back(probes);
    made.push_back(probes);

    // No ambient light: the environment the GI kit is given is black, and the floor's red and blue are the
    // light's alone.
    RenderSettings* lighting = CreateObjectFromCode<RenderSettings>();
    lighting->SetAmbientMode(RenderSettings::kAmbientFlat);
    const ColorRGBAf black(0.0f, 0.0f, 0.0f, 1.0f);
    lighting->SetAmbientColors(black, black, black);
    objects.push_back(lighting);
    made.push_back(lighting);

    LightmapSettings* settings = CreateObjectFromCode<LightmapSettings>();
    settings->SetLightmapsMode(kNonDirectionalLightmapsMode);
    // The mapping is a local variable, so the settings need its contents before the function
    // returns.
    settings->GetEnlightenSceneMapping().CopyFrom(mapping);
    settings->SetLightProbes(probes);
    GISettings& gi = settings->GetGISettingsForWriting();
    // Only the real-time lightmaps are on, which fits the planes: they were given a real-time
    // lightmap index and no baked one.
    gi.m_EnableRealtimeLightmaps = true;
    gi.m_EnableBakedLightmaps = false;
    objects.push_back(settings);
    made.push_back(settings);
    return true;
}
