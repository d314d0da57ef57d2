// Fuzzes scene data of drawn meshes the way a player takes it: the input is opened as a serialized file from
// memory; its meshes, materials, mesh filters, mesh renderers, cameras, projectors and skyboxes are produced
// and read by the file (the tolerant pass when a stored tree differs from the running one, else the fast
// pass), as the persistent manager reads them. Each filter and renderer pair is put on an active game object of its
// own; the references the pair holds are resolved to the file's own objects by position (the first mesh, the materials
// in order), as the scene's loader would resolve them to the loaded objects. Everything is then published, repaired and
// awakened. The frame brings the renderers' matrices and bounds up to date, builds a render-node queue over them (job
// and main-thread fills), and draws every node through each material's first pass on Mesa's headless OpenGL ES device,
// then the projectors' nodes over their receivers; then the file's cameras (each on a game object of its own, with the
// file's skyboxes in order) and one fixed camera cull the renderer scene and render, building their own render-node
// queues, clearing the back buffer by their clear flags and drawing their skyboxes, with a flare layer and a GUI
// layer each for the file's halos, lens flares (the file's flare assets in order) and GUI textures, which stand
// on game objects of their own, the file's LOD groups select the levels of the file's renderers, the
// reflection probes (each on a game object of its own) run their schedule before the cameras, the file's
// billboard renderers (each on a game object of its own, with the file's billboard assets in order, which take
// the first material) are drawn by the cameras, and the file's first occlusion settings, made current with the
// file's occlusion data and its renderers and portals in order, have the renderer scene bind the baked tome
// before the cameras cull; then all is unloaded.
//
// Input: byte 0 holds the options (bit 0 the file's built-in resources flag); the rest is the file. With an
// empty corpus folder the target seeds it with a scene of a coloured quad on a filter and a renderer, with
// projectors and skybox cameras at their extremes, halos, flares and GUI textures at theirs, a LOD group of
// nine levels, reflection probes of every mode and odd sizes with the renderer anchored at a missing object,
// billboards whose arrays disagree (triangles over missing vertices or cut short, no images or more than the
// shader holds, no vertices), and occlusion settings with the door room's tome, a closed door portal and an
// occlusion area.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Halo.h"
#include "Runtime/Camera/OcclusionArea.h"
#include "Runtime/Camera/OcclusionCullingData.h"
#include "Runtime/Camera/OcclusionCullingSettings.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/ReflectionProbe.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Camera/Tests/TestRenderers.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Billboard/BillboardAsset.h"
#include "Runtime/Graphics/Billboard/BillboardRenderer.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Fuzz/FuzzBuiltinShaders.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tests/Fuzz/FuzzGLESDevice.h"
#include "Tests/Fuzz/FuzzSerializedInput.h"
#include "Tests/Fuzz/LegacyEffectsSeeds.h"
#include "Tests/Fuzz/ProjectorSkyboxSeeds.h"
#include "Tests/Support/TomeBuilder.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "Tools/DataWriters/ObjectFileWriter.h"
// The data builder's sources are compiled into the target.
#include "Tools/build-player-data/BuiltinShadersSource.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
namespace rendererscenefuzz
{
GfxDeviceGLES* s_Device = nullptr;
Shader* s_Shader = nullptr;

const size_t kMaxObjectsOfAKind = 8;

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

struct Loaded
{
    std::vector<Mesh*> meshes;
    std::vector<Material*> materials;
    std::vector<MeshFilter*> filters;
    std::vector<MeshRenderer*> renderers;
    std::vector<Camera*> cameras;
    std::vector<Projector*> projectors;
    std::vector<Skybox*> skyboxes;
    std::vector<Halo*> halos;
    std::vector<Flare*> flares;
    std::vector<LensFlare*> lensFlares;
    std::vector<GUITexture*> guiTextures;
    std::vector<LODGroup*> lodGroups;
    std::vector<ReflectionProbe*> probes;
    std::vector<BillboardAsset*> billboards;
    std::vector<BillboardRenderer*> billboardRenderers;
    std::vector<OcclusionCullingData*> tomes;
    // Occlusion settings: each links a scene to its baked data.
    std::vector<OcclusionCullingSettings*> links;
    std::vector<OcclusionPortal*> portals;
    std::vector<OcclusionArea*> areas;
    std::vector<GameObject*> gameObjects;
};

// A flare asset's or GUI texture's texture, made with the device.
Texture2D* s_Texture = nullptr;

void LoadObjects(SerializedFile& file, Loaded& loaded)
{
    dynamic_array<int64_t> objects(kMemTempAlloc);
    file.CollectCreatableObjects(objects);
    InstanceID nextID = 2;
    for (size_t i = 0; i < objects.size() && i < 64; ++i)
    {
        const RuntimeType* type = file.GetObjectType(objects[i]);
        const bool wanted =
            (type == TypeOf<Mesh>() && loaded.meshes.size() < kMaxObjectsOfAKind) ||
            (type == TypeOf<Material>() && loaded.materials.size() < kMaxObjectsOfAKind) ||
            (type == TypeOf<MeshFilter>() && loaded.filters.size() < kMaxObjectsOfAKind) ||
            (type == TypeOf<MeshRenderer>() && loaded.renderers.size() < kMaxObjectsOfAKind) ||
            (type == TypeOf<Camera>() && loaded.cameras.size() < kMaxObjectsOfAKind) ||
            (type == TypeOf<Projector>() && loaded.projectors.size() < kMaxObjectsOfAKind) ||
            (type == TypeOf<Skybox>() && loaded.skyboxes.size() < kMaxObjectsOfAKind) ||
            (type == TypeOf<Halo>() && loaded.halos.size() < kMaxObjectsOfAKind) ||
            (type == TypeOf<Flare>() && loaded.flares.size() < kMaxObjectsOfAKind) ||
            (type == TypeOf<LensFlare>() && loaded.lensFlares.size() < kMaxObjectsOfAKind) ||
            (type == TypeOf<GUITexture>() && loaded.guiTextures.size() < kMaxObjectsOfAKind) ||
            (type == TypeOf<LODGroup>() && loaded.lodGroups.size() < kMaxObjectsOfAKind) ||
            (type == TypeOf<ReflectionProbe>() && loaded.probes.size() < kMaxObjectsOfAKind) ||
            (type == TypeOf<BillboardAsset>() && loaded.billboards.size() < kMaxObjectsOfAKind) ||
            (type == TypeOf<BillboardRenderer>() && loaded.billboardRenderers.size() < kMaxObjectsOfAKind) ||
            (type == TypeOf<OcclusionCullingData>() && loaded.tomes.size() < kMaxObjectsOfAKind) ||
            (type == TypeOf<OcclusionCullingSettings>() && loaded.links.size() < kMaxObjectsOfAKind) ||
            (type == TypeOf<OcclusionPortal>() && loaded.portals.size() < kMaxObjectsOfAKind) ||
            (type == TypeOf<OcclusionArea>() && loaded.areas.size() < kMaxObjectsOfAKind);
        if (!wanted)
            continue;
        Object* object = fuzzserialized::ReadObject(file, objects[i], nextID);
        nextID += 2;
        if (object == nullptr)
            continue;
        if (type == TypeOf<Mesh>())
            loaded.meshes.push_back(static_cast<Mesh*>(object));
        else if (type == TypeOf<Material>())
            loaded.materials.push_back(static_cast<Material*>(object));
        else if (type == TypeOf<MeshFilter>())
            loaded.filters.push_back(static_cast<MeshFilter*>(object));
        else if (type == TypeOf<Camera>())
            loaded.cameras.push_back(static_cast<Camera*>(object));
        else if (type == TypeOf<Projector>())
            loaded.projectors.push_back(static_cast<Projector*>(object));
        else if (type == TypeOf<Skybox>())
            loaded.skyboxes.push_back(static_cast<Skybox*>(object));
        else if (type == TypeOf<Halo>())
            loaded.halos.push_back(static_cast<Halo*>(object));
        else if (type == TypeOf<Flare>())
            loaded.flares.push_back(static_cast<Flare*>(object));
        else if (type == TypeOf<LensFlare>())
            loaded.lensFlares.push_back(static_cast<LensFlare*>(object));
        else if (type == TypeOf<GUITexture>())
            loaded.guiTextures.push_back(static_cast<GUITexture*>(object));
        else if (type == TypeOf<LODGroup>())
            loaded.lodGroups.push_back(static_cast<LODGroup*>(object));
        else if (type == TypeOf<ReflectionProbe>())
            loaded.probes.push_back(static_cast<ReflectionProbe*>(object));
        else if (type == TypeOf<BillboardAsset>())
            loaded.billboards.push_back(static_cast<BillboardAsset*>(object));
        else if (type == TypeOf<BillboardRenderer>())
            loaded.billboardRenderers.push_back(static_cast<BillboardRenderer*>(object));
        else if (type == TypeOf<OcclusionCullingData>())
            loaded.tomes.push_back(static_cast<OcclusionCullingData*>(object));
        else if (type == TypeOf<OcclusionCullingSettings>())
            loaded.links.push_back(static_cast<OcclusionCullingSettings*>(object));
        else if (type == TypeOf<OcclusionPortal>())
            loaded.portals.push_back(static_cast<OcclusionPortal*>(object));
        else if (type == TypeOf<OcclusionArea>())
            loaded.areas.push_back(static_cast<OcclusionArea*>(object));
        else
            loaded.renderers.push_back(static_cast<MeshRenderer*>(object));
    }
}

// Each filter with the renderer of the same position (when there is one) on an active game object.
void Assemble(Loaded& loaded)
{
    const size_t pairs = std::max(loaded.filters.size(), loaded.renderers.size());
    const InstanceID mesh = loaded.meshes.empty() ? kInstanceIDNone : loaded.meshes[0]->GetInstanceID();
    for (size_t i = 0; i < pairs; ++i)
    {
        GameObject& gameObject = CreateGameObject("Drawn", "Transform", static_cast<const char*>(nullptr));
        gameObject.GetTransformPtr()->SetLocalScale(Vector3f(0.5f, 0.5f, 1));
        if (i < loaded.filters.size())
        {
            MeshFilter* filter = loaded.filters[i];
            filter->SetGameObjectInternal(nullptr);
            filter->SetSharedMesh(mesh);
            gameObject.AppendComponentNoSetup(filter);
            filter->SetGameObjectInternal(&gameObject);
        }
        if (i < loaded.renderers.size())
        {
            MeshRenderer* renderer = loaded.renderers[i];
            renderer->SetGameObjectInternal(nullptr);
            if (renderer->GetMaterialCount() > 64)
                renderer->SetMaterialCount(64);
            for (int32_t slot = 0; slot < renderer->GetMaterialCount(); ++slot)
                renderer->SetMaterial(loaded.materials.empty()
                                          ? kInstanceIDNone
                                          : loaded.materials[size_t(slot) % loaded.materials.size()]->GetInstanceID(),
                                      slot);
            renderer->SetAdditionalVertexStreams(kInstanceIDNone);
            renderer->SetProbeAnchor(kInstanceIDNone);
            renderer->SetStaticBatchRoot(kInstanceIDNone);
            renderer->SetLightProbeVolumeOverride(kInstanceIDNone);
            gameObject.AppendComponentNoSetup(renderer);
            renderer->SetGameObjectInternal(&gameObject);
        }
        gameObject.UpdateSupportedMessages();
        loaded.gameObjects.push_back(&gameObject);
    }
    // A camera's stored target texture is not among the file's objects. Skyboxes join the cameras in order
    // (the rest get a game object of their own); skyboxes and projectors take the first material.
    Material* first = loaded.materials.empty() ? nullptr : loaded.materials[0];
    for (size_t i = 0; i < std::max(loaded.cameras.size(), loaded.skyboxes.size()); ++i)
    {
        GameObject& gameObject = CreateGameObject("Viewer", "Transform", static_cast<const char*>(nullptr));
        gameObject.GetTransformPtr()->SetPosition(Vector3f(0, 0, -5));
        if (i < loaded.cameras.size())
        {
            Camera* camera = loaded.cameras[i];
            camera->SetGameObjectInternal(nullptr);
            camera->SetTargetTexture(nullptr);
            gameObject.AppendComponentNoSetup(camera);
            camera->SetGameObjectInternal(&gameObject);
        }
        if (i < loaded.skyboxes.size())
        {
            Skybox* skybox = loaded.skyboxes[i];
            skybox->SetGameObjectInternal(nullptr);
            skybox->SetMaterial(first);
            gameObject.AppendComponentNoSetup(skybox);
            skybox->SetGameObjectInternal(&gameObject);
        }
        gameObject.UpdateSupportedMessages();
        loaded.gameObjects.push_back(&gameObject);
    }
    for (Projector* projector : loaded.projectors)
    {
        GameObject& gameObject = CreateGameObject("Projector", "Transform", static_cast<const char*>(nullptr));
        gameObject.GetTransformPtr()->SetPosition(Vector3f(0, 0, -5));
        projector->SetGameObjectInternal(nullptr);
        projector->SetMaterial(first);
        gameObject.AppendComponentNoSetup(projector);
        projector->SetGameObjectInternal(&gameObject);
        gameObject.UpdateSupportedMessages();
        loaded.gameObjects.push_back(&gameObject);
    }
    // Halos, lens flares and GUI textures each on a game object of their own; a lens flare takes the flare
    // asset of its position, every second flare asset and GUI texture the device's texture.
    for (size_t i = 0; i < loaded.flares.size(); ++i)
        loaded.flares[i]->SetTexture(i % 2 == 0 ? s_Texture : nullptr);
    std::vector<Behaviour*> placed(loaded.halos.begin(), loaded.halos.end());
    placed.insert(placed.end(), loaded.lensFlares.begin(), loaded.lensFlares.end());
    placed.insert(placed.end(), loaded.guiTextures.begin(), loaded.guiTextures.end());
    placed.insert(placed.end(), loaded.probes.begin(), loaded.probes.end());
    for (size_t i = 0; i < placed.size(); ++i)
    {
        GameObject& gameObject = CreateGameObject("Effect", "Transform", static_cast<const char*>(nullptr));
        Behaviour* effect = placed[i];
        effect->SetGameObjectInternal(nullptr);
        gameObject.AppendComponentNoSetup(effect);
        effect->SetGameObjectInternal(&gameObject);
        gameObject.UpdateSupportedMessages();
        loaded.gameObjects.push_back(&gameObject);
    }
    for (size_t i = 0; i < loaded.lensFlares.size(); ++i)
        loaded.lensFlares[i]->SetFlare(i < loaded.flares.size() ? loaded.flares[i] : nullptr);
    for (GUITexture* element : loaded.guiTextures)
        element->SetTexture(s_Texture);
    // LOD groups on game objects of their own; their level renderers are the file's renderers in order of
    // reference.
    for (LODGroup* group : loaded.lodGroups)
    {
        std::vector<LOD> lods;
        size_t reference = 0;
        for (int level = 0; level < group->GetLODCount(); ++level)
        {
            LOD lod = group->GetLOD(level);
            if (lod.renderers.size() > 64)
                lod.renderers.resize(64);
            for (LODRenderer& entry : lod.renderers)
                entry.renderer = loaded.renderers.empty()
                                     ? PPtr<Renderer>()
                                     : PPtr<Renderer>(loaded.renderers[reference++ % loaded.renderers.size()]);
            lods.push_back(std::move(lod));
        }
        group->SetLODs(lods);
        GameObject& gameObject = CreateGameObject("Levels", "Transform", static_cast<const char*>(nullptr));
        group->SetGameObjectInternal(nullptr);
        gameObject.AppendComponentNoSetup(group);
        group->SetGameObjectInternal(&gameObject);
        gameObject.UpdateSupportedMessages();
        loaded.gameObjects.push_back(&gameObject);
    }
    // Billboard renderers each on a game object of their own, with the file's assets in order.
    for (BillboardAsset* asset : loaded.billboards)
        asset->SetMaterial(first);
    for (size_t i = 0; i < loaded.billboardRenderers.size(); ++i)
    {
        BillboardRenderer* renderer = loaded.billboardRenderers[i];
        GameObject& gameObject = CreateGameObject("Billboard", "Transform", static_cast<const char*>(nullptr));
        gameObject.GetTransformPtr()->SetPosition(Vector3f(float(i) * 0.25f, 0, 0));
        renderer->SetGameObjectInternal(nullptr);
        renderer->SetMaterialCount(0);
        renderer->SetProbeAnchor(kInstanceIDNone);
        renderer->SetStaticBatchRoot(kInstanceIDNone);
        renderer->SetLightProbeVolumeOverride(kInstanceIDNone);
        renderer->SetBillboard(loaded.billboards.empty() ? nullptr : loaded.billboards[i % loaded.billboards.size()]);
        gameObject.AppendComponentNoSetup(renderer);
        renderer->SetGameObjectInternal(&gameObject);
        gameObject.UpdateSupportedMessages();
        loaded.gameObjects.push_back(&gameObject);
    }
    // Portals and areas on game objects of their own; the settings reference the file's first occlusion data, its
    // renderers and its portals in order, as the scene's loader would resolve them.
    std::vector<Component*> occlusionParts(loaded.portals.begin(), loaded.portals.end());
    occlusionParts.insert(occlusionParts.end(), loaded.areas.begin(), loaded.areas.end());
    for (Component* part : occlusionParts)
    {
        GameObject& gameObject = CreateGameObject("Occlusion", "Transform", static_cast<const char*>(nullptr));
        part->SetGameObjectInternal(nullptr);
        gameObject.AppendComponentNoSetup(part);
        part->SetGameObjectInternal(&gameObject);
        gameObject.UpdateSupportedMessages();
        loaded.gameObjects.push_back(&gameObject);
    }
    for (OcclusionCullingSettings* settings : loaded.links)
    {
        settings->SetOcclusionCullingData(loaded.tomes.empty() ? nullptr : loaded.tomes[0]);
        dynamic_array<PPtr<Renderer>>& renderers = settings->GetStaticRenderers();
        if (renderers.size() > 64)
            renderers.resize_uninitialized(64);
        for (size_t i = 0; i < renderers.size(); ++i)
            renderers[i] = loaded.renderers.empty() ? PPtr<Renderer>()
                                                    : PPtr<Renderer>(loaded.renderers[i % loaded.renderers.size()]);
        dynamic_array<PPtr<OcclusionPortal>>& portals = settings->GetPortals();
        if (portals.size() > 64)
            portals.resize_uninitialized(64);
        for (size_t i = 0; i < portals.size(); ++i)
            portals[i] = loaded.portals.empty() ? PPtr<OcclusionPortal>()
                                                : PPtr<OcclusionPortal>(loaded.portals[i % loaded.portals.size()]);
    }
    if (!loaded.links.empty())
        SetManagerInSlot(ManagerContext::kOcclusionCullingSettings, loaded.links[0]);
    // Stored shaders are not part of the file's objects: a material without one draws with the coloured one.
    for (Material* material : loaded.materials)
        if (material->GetShaderPPtr().Dereference() == nullptr)
            material->SetShader(s_Shader);
}

void DrawFrame(Loaded& loaded)
{
    GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());
    renderertest::TestCulling culling;
    for (MeshRenderer* renderer : loaded.renderers)
        if (renderer->IsInScene())
            culling.Add(kSceneRangeDynamic, *renderer);
    RenderNodeQueue queue(kMemRenderer);
    queue.Build(culling.Sources(), kRenderNodeQueueLightProbes | kRenderNodeQueueAppendProjectors);

    RenderTargetSetup setup;
    std::memset(&setup, 0, sizeof(setup));
    setup.color[0] = s_Device->GetBackBufferColorSurface();
    setup.colorCount = 1;
    setup.depth = s_Device->GetBackBufferDepthSurface();
    setup.cubemapFace = -1;
    setup.flags = 0x10;
    s_Device->SetRenderTargets(setup);
    s_Device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    for (int32_t n = 0; n < queue.GetNodeCount(); ++n)
    {
        const RenderNode& node = queue.GetNode(uint32_t(n));
        if (node.draw == nullptr)
            continue;
        for (int32_t slot = 0; slot < std::max(node.materialCount, 1) && slot < 4; ++slot)
        {
            Material* material =
                slot < node.materialCount
                    ? node.renderer != nullptr
                          ? static_cast<Material*>(Object::IDToPointer(
                                static_cast<MeshRenderer*>(static_cast<Renderer*>(node.renderer))->GetMaterial(slot)))
                          : nullptr
                    : nullptr;
            if (material == nullptr)
                continue;
            Shader* shader = material->GetShader();
            const int32_t channels = material->SetPass(0, GetGlobalPassContext(), shader->GetActiveSubShaderIndex());
            if (channels < 0)
                continue;
            s_Device->SetWorldMatrix(node.transformInfo.worldMatrix);
            node.draw(queue, uint32_t(n), uint32_t(channels), uint32_t(slot));
        }
    }
    for (int32_t n = 0; n < queue.GetExtraNodeCount(); ++n)
        DrawProjectorNode(queue, uint32_t(queue.GetNodeCount() + n), GetGlobalPassContext());
    queue.Clear(false);

    // The probes' schedule runs once, rendering the realtime ones when the quality level allows.
    if (ReflectionProbes* probes = GetReflectionProbesPtr())
        probes->Update();
    // The cameras cull the renderer scene in jobs and render: their own queues, their clears.
    GameObject& fixed = CreateGameObject("Fixed", "Transform", static_cast<const char*>(nullptr));
    fixed.GetTransformPtr()->SetPosition(Vector3f(0, 0, -5));
    Camera* own = static_cast<Camera*>(AddComponent(fixed, TypeOf<Camera>(), nullptr, nullptr));
    std::vector<Camera*> cameras = loaded.cameras;
    if (own != nullptr)
        cameras.push_back(own);
    for (Camera* camera : cameras)
    {
        // Every camera sees the flares and the GUI elements.
        GameObject& viewer = camera->GetGameObject();
        for (const RuntimeType* type : {TypeOf<FlareLayer>(), TypeOf<GUILayer>()})
            if (viewer.QueryComponentByType(type) == nullptr)
                AddComponent(viewer, type, nullptr, nullptr);
        GetRendererScene().ApplyPendingChanges();
        CullResults results;
        camera->Cull(results);
        camera->Render(results, GetCameraRenderPassContext(), nullptr, Camera::kRenderFlagSetRenderTarget,
                       Camera::DefaultPerformRenderFunction::Instance());
    }
    DestroyObjectHighLevel(&fixed);
    GetRendererScene().EndFrame();
}

// A coloured quad on a filter and a renderer with one material, and a second renderer with two slots.
void WriteSeeds(const std::string& folder)
{
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    const Vector3f positions[4] = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}};
    mesh->SetVertices(positions, 4);
    const ColorRGBA32 colors[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    mesh->SetColors32(colors, 4);
    mesh->SetSubMeshCount(2, false);
    const uint32_t first[3] = {0, 3, 1};
    const uint32_t second[3] = {3, 0, 2};
    mesh->SetIndices(first, 3, 0, kPrimitiveTriangles);
    mesh->SetIndices(second, 3, 1, kPrimitiveTriangles);
    Material* material = Material::CreateMaterial(s_Shader, 0);
    material->SetFloat(GetPropertyID("_Cull"), 0.0f);
    GameObject& gameObject =
        CreateGameObject("Seed", "Transform", "MeshFilter", "MeshRenderer", static_cast<const char*>(nullptr));
    MeshFilter* filter = gameObject.QueryComponent<MeshFilter>();
    MeshRenderer* renderer = gameObject.QueryComponent<MeshRenderer>();
    filter->SetSharedMesh(mesh);
    renderer->SetMaterialCount(2);
    renderer->SetMaterial(material->GetInstanceID(), 0);
    renderer->SetMaterial(material->GetInstanceID(), 1);
    renderer->SetSortingOrder(3);
    // Anchored at an object the file does not hold.
    renderer->SetProbeAnchor(InstanceID(999999));
    GameObject& viewer = CreateGameObject("SeedCamera", "Transform", "Camera", static_cast<const char*>(nullptr));
    Camera* camera = viewer.QueryComponent<Camera>();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(2);
    camera->SetClearFlags(Camera::kSolidColor);
    std::vector<std::pair<int64_t, Object*>> objects = {{1, mesh},        {2, material}, {3, filter}, {4, renderer},
                                                        {5, &gameObject}, {6, camera},   {7, &viewer}};
    std::vector<GameObject*> extremes;
    for (Object* object : fuzzprojectors::MakeExtremeProjectorsAndSkyboxes(extremes, material))
        objects.emplace_back(int64_t(objects.size() + 1), object);
    size_t flareCount = 0;
    const size_t firstEffect = objects.size();
    for (Object* object : fuzzlegacyeffects::MakeHalosFlaresAndGUITextures(extremes, nullptr, flareCount))
        objects.emplace_back(int64_t(objects.size() + 1), object);
    // Nine levels (one more than a group keeps), the renderer in the first and the third, cross-fading.
    GameObject& levels = CreateGameObject("SeedLevels", "Transform", "LODGroup", static_cast<const char*>(nullptr));
    LODGroup* group = levels.QueryComponent<LODGroup>();
    std::vector<LOD> lods(9);
    for (size_t i = 0; i < lods.size(); ++i)
    {
        lods[i].screenRelativeHeight = 0.9f - 0.1f * float(i);
        lods[i].fadeTransitionWidth = 0.2f;
    }
    lods[0].renderers.push_back(LODRenderer{PPtr<Renderer>(renderer)});
    lods[2].renderers.push_back(LODRenderer{PPtr<Renderer>(renderer)});
    group->SetLODs(lods);
    group->SetFadeMode(kLODFadeCrossFade);
    objects.emplace_back(int64_t(objects.size() + 1), group);
    // Probes of every mode (3 is none), at resolution 0 and 100000, with negative and zero boxes.
    struct ProbeSeed
    {
        int32_t type, mode, refresh, slicing, resolution;
        Vector3f box;
    };
    const ProbeSeed probeSeeds[] = {
        {0, 0, 0, 0, 128, {10, 10, 10}}, {0, 1, 0, 2, 0, {-4, 2, -6}},   {0, 1, 1, 1, 100000, {0, 0, 0}},
        {1, 1, 2, 0, 16, {1, 1, 1}},     {0, 2, 0, 0, 64, {-1, -1, -1}}, {0, 3, 5, -1, -7, {1e30f, 1, 1}},
    };
    std::vector<GameObject*> probeObjects;
    for (const ProbeSeed& seed : probeSeeds)
    {
        GameObject& holder =
            CreateGameObject("SeedProbe", "Transform", "ReflectionProbe", static_cast<const char*>(nullptr));
        probeObjects.push_back(&holder);
        ReflectionProbe* probe = holder.QueryComponent<ReflectionProbe>();
        probe->SetProbeType(seed.type);
        probe->SetMode(seed.mode);
        probe->SetRefreshMode(seed.refresh);
        probe->SetTimeSlicingMode(seed.slicing);
        probe->SetResolution(seed.resolution);
        probe->SetBoxSize(seed.box);
        objects.emplace_back(int64_t(objects.size() + 1), probe);
    }
    // Billboards whose arrays disagree, and three renderers of the first asset for a batch.
    struct BillboardSeed
    {
        uint32_t vertices;
        std::vector<uint16_t> indices;
        uint32_t images;
    };
    const BillboardSeed billboardSeeds[] = {
        {4, {0, 2, 1, 0, 3, 2}, 4}, {4, {0, 1, 2, 0, 2, 7}, 0}, {3, {0, 1, 2, 1, 2}, 20}, {0, {0, 1, 2}, 1}};
    std::vector<Object*> billboardObjects;
    for (const BillboardSeed& seed : billboardSeeds)
    {
        BillboardAsset* asset = CreateObjectFromCode<BillboardAsset>();
        SharedBillboardData& data = asset->GetWritableData();
        data.width = 1;
        data.height = 2;
        data.bottom = -1;
        for (uint32_t v = 0; v < seed.vertices; ++v)
            data.vertices.push_back(Vector2f(float(v & 1), float(v >> 1)));
        data.indices.assign(seed.indices.data(), seed.indices.data() + seed.indices.size());
        for (uint32_t image = 0; image < seed.images; ++image)
            data.imageTexCoords.push_back(Vector4f(0, 0, image % 2 == 0 ? 1.0f : -1.0f, 1));
        billboardObjects.push_back(asset);
        objects.emplace_back(int64_t(objects.size() + 1), asset);
    }
    std::vector<GameObject*> billboardHolders;
    for (size_t i = 0; i < 3 + std::size(billboardSeeds); ++i)
    {
        GameObject& holder =
            CreateGameObject("SeedBillboard", "Transform", "BillboardRenderer", static_cast<const char*>(nullptr));
        billboardHolders.push_back(&holder);
        BillboardRenderer* renderer = holder.QueryComponent<BillboardRenderer>();
        renderer->SetBillboard(static_cast<BillboardAsset*>(billboardObjects[i < 3 ? 0 : i - 3]));
        objects.emplace_back(int64_t(objects.size() + 1), renderer);
    }
    // The door room's tome with the renderer as all three static renderers, a closed door and an area.
    const std::vector<uint8_t> tome = doorroom::Builder().Build();
    OcclusionCullingData* occlusionData = CreateObjectFromCode<OcclusionCullingData>();
    occlusionData->LoadTome(tome.data(), tome.size());
    OcclusionScene occlusionScene;
    occlusionScene.sizeRenderers = doorroom::kStaticRendererCount;
    occlusionScene.sizePortals = 1;
    occlusionScene.scene.data[0] = 5;
    occlusionData->GetScenes().push_back(occlusionScene);
    GameObject& door = CreateGameObject("SeedDoor", "Transform", "OcclusionPortal", "OcclusionArea",
                                        static_cast<const char*>(nullptr));
    OcclusionPortal* portal = door.QueryComponent<OcclusionPortal>();
    portal->SetOpen(false);
    OcclusionCullingSettings* occlusionSettings = CreateObjectFromCode<OcclusionCullingSettings>();
    occlusionSettings->SetSceneGUID(occlusionScene.scene);
    occlusionSettings->SetOcclusionCullingData(occlusionData);
    for (int i = 0; i < doorroom::kStaticRendererCount; ++i)
        occlusionSettings->GetStaticRenderers().push_back(PPtr<Renderer>(renderer));
    occlusionSettings->GetPortals().push_back(PPtr<OcclusionPortal>(portal));
    for (Object* object :
         {static_cast<Object*>(occlusionData), static_cast<Object*>(portal),
          static_cast<Object*>(door.QueryComponent<OcclusionArea>()), static_cast<Object*>(occlusionSettings)})
        objects.emplace_back(int64_t(objects.size() + 1), object);
    const std::vector<uint8_t> file = ObjectFileWriter(objects).Write();
    for (GameObject* holder : billboardHolders)
        DestroyObjectHighLevel(holder);
    for (Object* asset : billboardObjects)
        DestroyObjectHighLevel(asset);
    DestroyObjectHighLevel(occlusionSettings);
    DestroyObjectHighLevel(&door);
    DestroyObjectHighLevel(occlusionData);
    for (GameObject* holder : probeObjects)
        DestroyObjectHighLevel(holder);
    DestroyObjectHighLevel(&levels);
    for (GameObject* extreme : extremes)
        DestroyObjectHighLevel(extreme);
    for (size_t i = 0; i < flareCount; ++i)
        DestroyObjectHighLevel(objects[firstEffect + i].second);
    DestroyObjectHighLevel(&viewer);
    std::ofstream out(folder + "/seed-scene", std::ios::binary);
    out.put('\0');
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    DestroyObjectHighLevel(&gameObject);
    DeleteObjectAndUnregister(material);
    DeleteObjectAndUnregister(mesh);
}
} // namespace rendererscenefuzz
} // namespace

using namespace rendererscenefuzz;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    BringUpObjectModel();
    SetConsoleLogCallback(&Quiet);
    s_Device = fuzzdevice::StartGLESDevice();
    if (s_Device == nullptr)
        std::abort();
    CreateGlobalPassContext();
    s_Device->BeginFrame();
    s_Shader = fuzzshaders::LoadStoredBuiltinShader("Hidden/Internal-Colored");
    // Halos and flares draw with the settings' built-in shaders, GUI textures with theirs by name.
    GraphicsSettings* settings = CreateObjectFromCode<GraphicsSettings>();
    settings->GetBuiltinShaderSettings(kBuiltinShaderLightHalo).m_Shader =
        PPtr<Shader>(fuzzshaders::LoadStoredBuiltinShader("Hidden/Internal-Halo"));
    settings->GetBuiltinShaderSettings(kBuiltinShaderLensFlare).m_Shader =
        PPtr<Shader>(fuzzshaders::LoadStoredBuiltinShader("Hidden/Internal-Flare"));
    SetManagerInSlot(ManagerContext::kGraphicsSettings, settings);
    ScriptMapper* mapper = CreateObjectFromCode<ScriptMapper>();
    if (Shader* gui = fuzzshaders::LoadStoredBuiltinShader("Hidden/Internal-GUITexture"))
        mapper->AddShader(*gui);
    SetManagerInSlot(ManagerContext::kScriptMapper, mapper);
    s_Texture = CreateObjectFromCode<Texture2D>();
    if (s_Texture->InitTexture(8, 8, 4, 0))
        s_Texture->UploadTexture();
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    Loaded loaded;
    fuzzserialized::OpenAndLoad(data, size, [&](SerializedFile& file) { LoadObjects(file, loaded); });

    Assemble(loaded);
    AwakeFromLoadQueue queue(kMemTempAlloc);
    for (Mesh* mesh : loaded.meshes)
        queue.Add(*mesh);
    for (Material* material : loaded.materials)
        queue.Add(*material);
    for (MeshFilter* filter : loaded.filters)
        queue.Add(*filter);
    for (MeshRenderer* renderer : loaded.renderers)
        queue.Add(*renderer);
    for (Camera* camera : loaded.cameras)
        queue.Add(*camera);
    for (Projector* projector : loaded.projectors)
        queue.Add(*projector);
    for (Skybox* skybox : loaded.skyboxes)
        queue.Add(*skybox);
    for (Flare* flare : loaded.flares)
        queue.Add(*flare);
    for (Halo* halo : loaded.halos)
        queue.Add(*halo);
    for (LensFlare* lens : loaded.lensFlares)
        queue.Add(*lens);
    for (GUITexture* element : loaded.guiTextures)
        queue.Add(*element);
    for (LODGroup* group : loaded.lodGroups)
        queue.Add(*group);
    for (ReflectionProbe* probe : loaded.probes)
        queue.Add(*probe);
    for (BillboardAsset* asset : loaded.billboards)
        queue.Add(*asset);
    for (BillboardRenderer* renderer : loaded.billboardRenderers)
        queue.Add(*renderer);
    for (OcclusionCullingData* occlusion : loaded.tomes)
        queue.Add(*occlusion);
    for (OcclusionPortal* portal : loaded.portals)
        queue.Add(*portal);
    for (OcclusionArea* area : loaded.areas)
        queue.Add(*area);
    for (OcclusionCullingSettings* settings : loaded.links)
        queue.Add(*settings);
    queue.PublishInstanceIDs();
    queue.CheckConsistencyAll();
    queue.AwakeFromLoadAll(kDidLoadFromDisk);

    DrawFrame(loaded);

    if (!loaded.links.empty())
        SetManagerInSlot(ManagerContext::kOcclusionCullingSettings, nullptr);
    for (OcclusionCullingSettings* settings : loaded.links)
        DestroyObjectHighLevel(settings);
    for (GameObject* gameObject : loaded.gameObjects)
        DestroyObjectHighLevel(gameObject);
    for (OcclusionCullingData* occlusion : loaded.tomes)
        DestroyObjectHighLevel(occlusion);
    GetRendererScene().ApplyPendingChanges();
    for (Material* material : loaded.materials)
        DeleteObjectAndUnregister(material);
    for (Mesh* mesh : loaded.meshes)
        DeleteObjectAndUnregister(mesh);
    for (Flare* flare : loaded.flares)
        DeleteObjectAndUnregister(flare);
    for (BillboardAsset* asset : loaded.billboards)
        DestroyObjectHighLevel(asset);
    return 0;
}
