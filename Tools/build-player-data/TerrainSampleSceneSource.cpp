/*
 * Builds a scene of a hill with a camera, a light, a wind zone and a sphere that carries physics
 * and a probe script. MakeTerrainSampleScene drives it and fills one TerrainData, which the
 * terrain and its collider share; grass and trees are added to that data only when their shaders
 * were handed in beforehand through the two setter functions. Everything for the scene file goes
 * to `objects`, and the assets also go to `made` for the caller to destroy. A failure returns
 * false and leaves in both lists what was made so far.
 */
#include "Tools/build-player-data/TerrainSampleSceneSource.h"

#include "Tools/build-player-data/GameSettingsSource.h"
#include "Tools/build-player-data/ScriptComponentSource.h"

#include "Modules/Physics/Rigidbody.h"
#include "Modules/Physics/SphereCollider.h"
#include "Modules/Terrain/Public/DetailDatabase.h"
#include "Modules/Terrain/Public/SpeedTreeWindAsset.h"
#include "Modules/Terrain/Public/Terrain.h"
#include "Modules/Terrain/Public/TerrainData.h"
#include "Modules/Terrain/Public/TerrainLayer.h"
#include "Modules/Terrain/Public/Tree.h"
#include "Modules/TerrainPhysics/TerrainCollider.h"
#include "Modules/Wind/WindZone.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Graphics/Billboard/BillboardAsset.h"
#include "Runtime/Graphics/Billboard/BillboardRenderer.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "Tools/DataWriters/BuiltinMeshesSource.h"
#include "Tools/DataWriters/SampleTerrain.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
// The built-in sphere (file ID 10200), the scene's own copy; the other built-in meshes go at once.
Mesh* MakeSphereMesh()
{
    // The wanted mesh is taken out of the list by nulling its entry, which passes ownership to the
    // caller. Null comes back when no entry has that ID.
    std::vector<std::pair<int64_t, Object*>> meshes = MakeBuiltinMeshes();
    Mesh* sphere = nullptr;
    for (std::pair<int64_t, Object*>& entry : meshes)
        if (entry.first == 10200)
        {
            sphere = static_cast<Mesh*>(entry.second);
            entry.second = nullptr;
        }
    // The emptied entry is dropped before the rest are destroyed, so DestroyBuiltinMeshes sees
    // neither the sphere nor a null pointer.
    meshes.erase(std::remove_if(meshes.begin(), meshes.end(), [](const auto& entry) { return entry.second == nullptr; }),
                 meshes.end());
    DestroyBuiltinMeshes(meshes);
    if (sphere != nullptr)
        sphere->SetName("Terrain_SphereMesh");
    return sphere;
}

// Adds a component and lists it at once, so the order of the calls is the order in `objects`. A
// null result is not listed, and callers test for it before they use the component.
template <class T> T* Add(GameObject& go, std::vector<Object*>& objects)
{
    T* component = static_cast<T*>(AddComponent(go, TypeOf<T>(), nullptr, nullptr));
    if (component != nullptr)
        objects.push_back(component);
    return component;
}

// Shaders kept between the setter calls and the building of the scene. A null s_TreeShader leaves
// out the trees altogether, a null s_WindTreeShader leaves out the wind tree and the LOD trees,
// and a null s_BillboardShader leaves out the LOD trees alone.
Shader* s_TreeShader = nullptr;
Shader* s_WindTreeShader = nullptr;
Shader* s_BillboardShader = nullptr;
// Indexed by detail render mode, so an entry's place matters: the scene builder passes entry
// `mode` to SetDetailShader for that mode.
Shader* s_DetailShaders[3] = {nullptr, nullptr, nullptr};

// The inactive tree prefab: the sample tree's mesh in its trunk and crown colours, and its terrain prototype.
bool MakeTreePrefab(TerrainData& data, std::vector<Object*>& objects, std::vector<Object*>& made,
                    std::string& error);

// Makes a root object and lists it directly followed by its transform. The position and rotation
// are local ones, so they stay relative to the parent if a caller sets one later, as the LOD
// prefab does.
GameObject& MakeObject(const char* name, const Vector3f& position, const Quaternionf& rotation,
                       std::vector<Object*>& objects)
{
    GameObject& go = CreateGameObject(name, "Transform", nullptr);
    Transform& transform = *go.QueryComponent<Transform>();
    transform.SetLocalPosition(position);
    transform.SetLocalRotation(rotation);
    objects.push_back(&go);
    objects.push_back(&transform);
    return go;
}

// Two materials of the shader in the sample tree's trunk and crown colours, or the given ones.
void AddTreeMaterials(MeshRenderer& renderer, Shader* shader, const char* prefix, std::vector<Object*>& objects,
                      std::vector<Object*>& made, const uint8_t (*trunk)[3] = nullptr,
                      const uint8_t (*crown)[3] = nullptr)
{
    // Two slots are opened first, since the loop fills slot 0 with the trunk and slot 1 with the
    // crown.
    renderer.SetMaterialCount(2);
    ColorRGBA32 colors[2] = {sample_terrain::kTreeTrunkColor, sample_terrain::kTreeCrownColor};
    // The override counts only when both colours are given; one alone is ignored and the sample
    // tree's colours stay.
    if (trunk != nullptr && crown != nullptr)
    {
        colors[0] = ColorRGBA32((*trunk)[0], (*trunk)[1], (*trunk)[2], 255);
        colors[1] = ColorRGBA32((*crown)[0], (*crown)[1], (*crown)[2], 255);
    }
    const char* const parts[2] = {"Trunk", "Crown"};
    for (int i = 0; i < 2; ++i)
    {
        Material* material = Material::CreateMaterial(shader, 0);
        // The prefix and the part form the name, so "Terrain_Tree" gives "Terrain_TreeTrunk" and
        // "Terrain_TreeCrown".
        material->SetName((std::string(prefix) + parts[i]).c_str());
        // Bytes become fractions of one, so 255 gives 1.0 and 51 gives 0.2; alpha is fixed at 1.
        material->GetSavedProperties().m_Colors[GetPropertyID("_Color")] =
            ColorRGBAf(colors[i].r / 255.0f, colors[i].g / 255.0f, colors[i].b / 255.0f, 1.0f);
        objects.push_back(material);
        made.push_back(material);
        renderer.SetMaterial(material->GetInstanceID(), i);
    }
}

// The standalone tree: the sample tree's mesh in the wind shader, a Tree with a wind asset whose global sway
// runs at one turn of its clock a second whatever the wind's strength.
bool MakeWindTree(Mesh& mesh, std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error)
{
    namespace scene = terrain_sample_scene;
    // Scene coordinates become fractions of the terrain's 128 unit side, so x 64 gives u 0.5. The
    // hill function's height at that point, times the vertical scale, sets the tree's foot on the
    // ground.
    const float u = scene::kWindTreePosition[0] / 128.0f, v = scene::kWindTreePosition[2] / 128.0f;
    const float ground = sample_terrain::HillHeight(u, v) * sample_terrain::kScale.y;
    GameObject& go = MakeObject(scene::kWindTreeName,
                                Vector3f(scene::kWindTreePosition[0], ground, scene::kWindTreePosition[2]),
                                Quaternionf::identity(), objects);
    go.QueryComponent<Transform>()->SetLocalScale(
        Vector3f(scene::kWindTreeScale[0], scene::kWindTreeScale[1], scene::kWindTreeScale[2]));
    MeshFilter* filter = Add<MeshFilter>(go, objects);
    MeshRenderer* renderer = Add<MeshRenderer>(go, objects);
    Tree* tree = Add<Tree>(go, objects);
    if (filter == nullptr || renderer == nullptr || tree == nullptr)
    {
        error = "cannot make the terrain sample's wind tree";
        return false;
    }
    filter->SetSharedMesh(&mesh);
    AddTreeMaterials(*renderer, s_WindTreeShader, "Terrain_WindTree", objects, made);
    SpeedTreeWindAsset* asset = CreateObjectFromCode<SpeedTreeWindAsset>();
    asset->SetName("Terrain_WindTreeWind");
    SpeedTreeWindParams& params = asset->GetWind().GetParams();
    // Each curve gets the same value at every sample, so reading it at a different wind strength
    // gives the same result.
    for (int sample = 0; sample < kSpeedTreeWindSamples; ++sample)
    {
        params.m_Oscillation[0][sample] = 1.0f;
        params.m_afGlobalDistance[sample] = 0.25f;
    }
    params.m_fGlobalHeight = 1.0f;
    params.m_fGlobalHeightExponent = 1.0f;
    objects.push_back(asset);
    made.push_back(asset);
    tree->SetWindAsset(asset);
    return true;
}

// A 4 x 4 texture of one opaque colour.
Texture2D* MakeFlatTexture(const char* name, const uint8_t (&c)[3], bool readable)
{
    // The texture is not listed here: a caller has to add it to `objects` and `made` itself, as
    // both callers do.
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    texture->SetName(name);
    texture->SetIsReadable(readable);
    // 4: 32-bit RGBA.
    texture->InitTexture(4, 4, 4, 0);
    const std::vector<ColorRGBA32> texels(16, ColorRGBA32(c[0], c[1], c[2], 255));
    texture->SetPixels32(0, texels.data(), int64_t(texels.size()));
    texture->Apply(false, false);
    return texture;
}

// A one-image billboard of one colour, as wide as high, standing on its origin.
BillboardAsset* MakeLODTreeBillboard(std::vector<Object*>& objects, std::vector<Object*>& made)
{
    namespace scene = terrain_sample_scene;
    // The billboard's image, material and asset are made from the inside out: the material needs
    // the texture, and the asset needs the material.
    Texture2D* texture = MakeFlatTexture("Terrain_LODTreeBillboardImage", scene::kLODTreeBillboardColor, false);
    Material* material = Material::CreateMaterial(s_BillboardShader, 0);
    material->SetName("Terrain_LODTreeBillboard");
    material->GetSavedProperties().m_TexEnvs[GetPropertyID("_MainTex")].m_Texture = texture;
    BillboardAsset* asset = CreateObjectFromCode<BillboardAsset>();
    asset->SetName("Terrain_LODTreeBillboard");
    SharedBillboardData& data = asset->GetWritableData();
    data.width = 1.0f;
    data.height = 1.0f;
    // A bottom of 0 with a height of 1 puts the lower edge on the object's origin, so the tree's
    // position is its foot.
    data.bottom = 0.0f;
    // The corners of the unit square, counted from the lower left; the indices cut it into the
    // triangles 0-2-1 and 0-3-2, which share the diagonal from corner 0 to corner 2.
    data.vertices = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
    data.indices = {0, 2, 1, 0, 3, 2};
    // One entry means one image for all view directions. The texture has a single colour, so where
    // the rectangle lies in it does not change what is seen.
    data.imageTexCoords.push_back(Vector4f(0.25f, 0.25f, 0.5f, 0.5f));
    asset->SetMaterial(material);
    for (Object* object : {static_cast<Object*>(texture), static_cast<Object*>(material), static_cast<Object*>(asset)})
    {
        objects.push_back(object);
        made.push_back(object);
    }
    return asset;
}

// The inactive LOD-tree prefab (prototype 1) and its trees.
bool MakeLODTreePrefab(TerrainData& data, Mesh& mesh, std::vector<Object*>& objects, std::vector<Object*>& made,
                       std::string& error)
{
    namespace scene = terrain_sample_scene;
    GameObject& prefab =
        MakeObject(scene::kLODTreePrefabName, Vector3f(0.0f, 0.0f, 0.0f), Quaternionf::identity(), objects);
    GameObject& body = MakeObject("Terrain_LODTreeMesh", Vector3f(0.0f, 0.0f, 0.0f), Quaternionf::identity(), objects);
    GameObject& flat =
        MakeObject("Terrain_LODTreeBillboard", Vector3f(0.0f, 0.0f, 0.0f), Quaternionf::identity(), objects);
    // The mesh and the billboard are separate children, which lets the group on the prefab's root
    // switch between their renderers.
    body.QueryComponent<Transform>()->SetParent(prefab.QueryComponent<Transform>());
    flat.QueryComponent<Transform>()->SetParent(prefab.QueryComponent<Transform>());
    MeshFilter* filter = Add<MeshFilter>(body, objects);
    MeshRenderer* renderer = Add<MeshRenderer>(body, objects);
    BillboardRenderer* billboard = Add<BillboardRenderer>(flat, objects);
    LODGroup* group = Add<LODGroup>(prefab, objects);
    if (filter == nullptr || renderer == nullptr || billboard == nullptr || group == nullptr)
    {
        error = "cannot make the terrain sample's LOD tree";
        return false;
    }
    filter->SetSharedMesh(&mesh);
    // These trees get their own trunk and crown colours, which tells them from the other trees
    // that use the same mesh.
    AddTreeMaterials(*renderer, s_WindTreeShader, "Terrain_LODTree", objects, made, &scene::kLODTreeTrunkColor,
                     &scene::kLODTreeCrownColor);
    billboard->SetBillboard(MakeLODTreeBillboard(objects, made));
    // The levels run from near to far with falling heights. The mesh is shown while the tree takes
    // up at least kLODTreeMeshHeight of the screen's height, then the billboard down to a
    // thousandth of it, and below that nothing.
    std::vector<LOD> lods(2);
    lods[0].screenRelativeHeight = scene::kLODTreeMeshHeight;
    lods[0].renderers.push_back(LODRenderer{PPtr<Renderer>(renderer)});
    lods[1].screenRelativeHeight = 0.001f;
    lods[1].renderers.push_back(LODRenderer{PPtr<Renderer>(billboard)});
    group->SetLODs(lods);
    group->SetSize(1.0f);
    // The prefab is an ordinary object of the scene, so it would show up at the origin if it
    // stayed active; its copies come from the tree instances.
    prefab.SetActive(false);
    TreePrototype prototype;
    prototype.prefab = &prefab;
    TreeDatabase& database = data.GetTreeDatabase();
    // Read before the push, so the count is the index the new prototype is about to get: 1 when
    // one prototype is there already.
    const int32_t index = int32_t(database.GetTreePrototypes().size());
    database.GetTreePrototypes().push_back(prototype);
    const Heightmap& heightmap = data.GetHeightmap();
    for (int i = 0; i < scene::kLODTreeCount; ++i)
    {
        const scene::LODTreePlace place = scene::GetLODTreePlace(i);
        TreeInstance tree;
        // Tree positions are fractions of the terrain's size on all three axes. The height read
        // from the heightmap is in units, so it is divided by the vertical size: 10 units on a
        // terrain 40 high would give 0.25.
        tree.position =
            Vector3f(place.u, heightmap.GetInterpolatedHeight(place.u, place.v) / heightmap.GetSize().y, place.v);
        tree.widthScale = place.width;
        tree.heightScale = place.height;
        tree.color = tree.lightmapColor = ColorRGBA32(255, 255, 255, 255);
        tree.index = index;
        database.GetTreeInstances().push_back(tree);
    }
    return true;
}

// The grass prototype (mode 2: waving grass quads, in the texture's colour alone) and its two areas.
void PlantGrass(TerrainData& data, std::vector<Object*>& objects, std::vector<Object*>& made)
{
    namespace scene = terrain_sample_scene;
    // Readable: the detail atlas is packed from it in the player.
    Texture2D* texture = MakeFlatTexture("Terrain_GrassImage", scene::kGrassColor, true);
    // MakeFlatTexture does not list what it makes, so it is done here.
    objects.push_back(texture);
    made.push_back(texture);

    DetailDatabase& details = data.GetDetailDatabase();
    DetailPrototype grass;
    grass.prototypeTexture = texture;
    grass.renderMode = kDetailMeshGrass;
    grass.minWidth = 1.0f;
    grass.maxWidth = 1.5f;
    grass.minHeight = 0.8f;
    grass.maxHeight = 1.2f;
    // Both tints are white, so variation between healthy and dry grass leaves the texture's colour
    // unchanged.
    grass.healthyColor = grass.dryColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    // The patches below refer to this prototype as layer 0, so it has to be the first one in the
    // database.
    details.GetDetailPrototypes().push_back(grass);

    const int samples = scene::kDetailPatchSamples, patches = scene::kDetailPatchCount;
    details.SetPatchLayout(patches, samples);
    // The patches form a square grid stored row by row. The list must have its full size before
    // the loops index into it.
    details.GetPatches().resize_initialized(size_t(patches * patches));
    // Area bounds are in detail cells over the whole terrain, with the upper ones left out: z0 0
    // and z1 4 covers rows 0 to 3.
    for (const scene::GrassArea& area : {scene::kNearGrass, scene::kFarGrass})
        for (int z = area.z0; z < area.z1; ++z)
            for (int x = area.x0; x < area.x1; ++x)
            {
                // Dividing picks the patch, and the remainders pick the cell in it. With 16
                // samples a side and 8 patches a row, say, cell x 20, z 35 falls in patch 1 + 2 *
                // 8 = 17 at entry 3 * 16 + 4 = 52.
                DetailPatch& patch = details.GetPatches()[size_t(x / samples + (z / samples) * patches)];
                // A patch gets its layer and zeroed counts on the first cell that lands in it.
                // Later cells, also those of the other area, find it set up and keep the earlier
                // counts.
                if (patch.layerIndices.empty())
                {
                    patch.layerIndices.push_back(0);
                    patch.numberOfObjects.resize_initialized(size_t(samples * samples), 0);
                }
                // The count is assigned, not added, so a cell covered twice does not get double
                // grass. It is stored in a byte, so kGrassPerCell must not exceed 255.
                patch.numberOfObjects[size_t((z % samples) * samples + x % samples)] = uint8_t(scene::kGrassPerCell);
            }
}

bool MakeTreePrefab(TerrainData& data, std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error)
{
    namespace scene = terrain_sample_scene;
    // One mesh serves the plain trees, the LOD trees and the wind tree. It is listed once, here,
    // so the caller destroys it once; the functions that receive it must not list it again.
    Mesh* mesh = sample_terrain::MakeSampleTreeMesh();
    objects.push_back(mesh);
    made.push_back(mesh);
    GameObject& prefab = MakeObject(scene::kTreePrefabName, Vector3f(0.0f, 0.0f, 0.0f), Quaternionf::identity(), objects);
    MeshFilter* filter = Add<MeshFilter>(prefab, objects);
    MeshRenderer* renderer = Add<MeshRenderer>(prefab, objects);
    if (filter == nullptr || renderer == nullptr)
    {
        error = "cannot make the terrain sample's tree";
        return false;
    }
    filter->SetSharedMesh(mesh);
    AddTreeMaterials(*renderer, s_TreeShader, "Terrain_Tree", objects, made);
    // Inactive for the same reason as the LOD prefab: only the planted instances are meant to
    // show.
    prefab.SetActive(false);
    TreePrototype prototype;
    prototype.prefab = &prefab;
    prototype.bendFactor = 0.5f;
    // The prototype goes in before the planting, which refers to it by index 0 and so needs it to
    // be the database's first.
    data.GetTreeDatabase().GetTreePrototypes().push_back(prototype);
    sample_terrain::PlantSampleTrees(data, 0, scene::kTreeCount);
    // The wind tree and the LOD trees both use the wind shader, so without it the work ends here,
    // and that counts as success.
    if (s_WindTreeShader == nullptr)
        return true;
    // This comes after the plain prototype was pushed, which makes the LOD tree the next index. A
    // missing billboard shader skips it without an error.
    if (s_BillboardShader != nullptr && !MakeLODTreePrefab(data, *mesh, objects, made, error))
        return false;
    return MakeWindTree(*mesh, objects, made, error);
}
} // namespace

// Stores the pointers without taking ownership. They must be set before MakeTerrainSampleScene
// runs and stay in force for later calls until they are set again; null switches the matching
// trees off.
void SetTerrainSampleTreeShaders(Shader* trees, Shader* windTree, Shader* billboard)
{
    s_TreeShader = trees;
    s_WindTreeShader = windTree;
    s_BillboardShader = billboard;
}

// The arguments are stored by render mode: 0 for billboard, 1 for lit mesh, 2 for mesh grass. The
// same timing holds as for the tree shaders, and a null `meshGrass` means that no grass is
// planted.
void SetTerrainSampleDetailShaders(Shader* billboard, Shader* meshLit, Shader* meshGrass)
{
    s_DetailShaders[0] = billboard;
    s_DetailShaders[1] = meshLit;
    s_DetailShaders[2] = meshGrass;
}

// The content folder and the skeletons are left unnamed because nothing here reads them. The order
// of the steps is the order in `objects`, beginning with the camera's game object.
bool MakeTerrainSampleScene(const std::string&, Shader* flatShader,
                            const std::vector<std::pair<int64_t, Object*>>& scripts, SampleSkeleton&,
                            std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error)
{
    namespace scene = terrain_sample_scene;
    MonoScript* probeScript = FindScript(scripts, "Sample.TerrainProbe");
    // Tested before anything is made, so both lists are still unchanged on this failure. If both
    // are missing, the shader is the one reported.
    if (probeScript == nullptr || flatShader == nullptr)
    {
        error = flatShader == nullptr ? "no flat shader for the terrain sample" : "no probe script for the terrain sample";
        return false;
    }
    // A quaternion takes half the angle: a pitch of p degrees about x is (sin(p/2), 0, 0,
    // cos(p/2)), so 90 degrees would give about (0.707, 0, 0, 0.707).
    const float pitch = scene::kCameraPitchDegrees * 3.14159265f / 180.0f;
    GameObject& cameraObject =
        MakeObject("Terrain_Camera", Vector3f(scene::kCameraPosition[0], scene::kCameraPosition[1], scene::kCameraPosition[2]),
                   Quaternionf(std::sin(0.5f * pitch), 0.0f, 0.0f, std::cos(0.5f * pitch)), objects);
    // The built-in tag "MainCamera".
    cameraObject.SetTag(5);
    Camera* camera = Add<Camera>(cameraObject, objects);
    // The numbers are the sine and cosine of 22.5 degrees, so the light is turned 45 degrees about
    // x. It is directional, so its position does not affect the lighting.
    GameObject& lightObject = MakeObject("Terrain_Light", Vector3f(0.0f, 50.0f, 0.0f),
                                         Quaternionf(0.3826834f, 0.0f, 0.0f, 0.9238795f), objects);
    Light* light = Add<Light>(lightObject, objects);
    if (camera == nullptr || light == nullptr)
    {
        error = "cannot add the terrain sample's camera or light";
        return false;
    }
    camera->SetOrthographic(false);
    camera->SetFieldOfView(scene::kFieldOfView);
    camera->SetFar(400.0f);
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(scene::kBackground[0], scene::kBackground[1], scene::kBackground[2], 1.0f));
    light->GetSharedLightData()->type = kLightDirectional;
    light->CheckConsistency();

    // The generator hands over six assets, the data, two layers, their two textures and the
    // alphamap. They are listed in both vectors right away, so a later failure does not lose them.
    sample_terrain::SampleTerrain hill = sample_terrain::MakeSampleTerrain();
    for (Object* asset : {static_cast<Object*>(hill.data), static_cast<Object*>(hill.layers[0]),
                          static_cast<Object*>(hill.layers[1]), static_cast<Object*>(hill.layerTextures[0]),
                          static_cast<Object*>(hill.layerTextures[1]), static_cast<Object*>(hill.alphamap)})
    {
        objects.push_back(asset);
        made.push_back(asset);
    }
    GameObject& terrainObject = MakeObject(scene::kTerrainName, Vector3f(0.0f, 0.0f, 0.0f), Quaternionf::identity(), objects);
    Terrain* terrain = Add<Terrain>(terrainObject, objects);
    TerrainCollider* collider = Add<TerrainCollider>(terrainObject, objects);
    if (terrain == nullptr || collider == nullptr)
    {
        error = "cannot add the terrain sample's terrain";
        return false;
    }
    terrain->SetTerrainData(PPtr<TerrainData>(hill.data));
    // All three modes are set, null ones included, before any grass is planted.
    for (int32_t mode = 0; mode < 3; ++mode)
        hill.data->GetDetailDatabase().SetDetailShader(mode, PPtr<Shader>(s_DetailShaders[mode]));
    terrain->m_DetailObjectDistance = scene::kDetailDistance;
    if (s_DetailShaders[kDetailMeshGrass] != nullptr)
        PlantGrass(*hill.data, objects, made);
    // The tree step writes into the same terrain data, and its own error text is passed on as it
    // stands.
    if (s_TreeShader != nullptr && !MakeTreePrefab(*hill.data, objects, made, error))
        return false;
    // Half of 45 degrees again, this time about y: the wind object is turned 45 degrees within the
    // horizontal plane.
    GameObject& windObject = MakeObject("Terrain_Wind", Vector3f(0.0f, 20.0f, 0.0f),
                                        Quaternionf(0.0f, 0.3826834f, 0.0f, 0.9238795f), objects);
    WindZone* wind = Add<WindZone>(windObject, objects);
    if (wind == nullptr)
    {
        error = "cannot add the terrain sample's wind";
        return false;
    }
    wind->SetMode(0);

    // The collider gets the very data the terrain draws, so the sphere rolls on the hill that is
    // seen.
    collider->SetTerrainData(PPtr<TerrainData>(hill.data));

    // From here on the sphere's parts are made. The mesh belongs to this scene, so it is listed in
    // `made` like the other assets.
    Mesh* sphereMesh = MakeSphereMesh();
    if (sphereMesh == nullptr)
    {
        error = "no sphere mesh for the terrain sample";
        return false;
    }
    objects.push_back(sphereMesh);
    made.push_back(sphereMesh);
    Material* red = Material::CreateMaterial(flatShader, 0);
    red->SetName("Terrain_SphereColour");
    red->GetSavedProperties().m_Colors[GetPropertyID("_Color")] =
        ColorRGBAf(scene::kSphereColor[0], scene::kSphereColor[1], scene::kSphereColor[2], 1.0f);
    objects.push_back(red);
    made.push_back(red);
    GameObject& sphereObject = MakeObject(
        scene::kSphereName, Vector3f(scene::kSphereStart[0], scene::kSphereStart[1], scene::kSphereStart[2]),
        Quaternionf::identity(), objects);
    // The built-in sphere has radius 0.5, so a scale of twice the wanted radius gives the right
    // size: radius 1.5 needs scale 3, and the collider's 0.5 times 3 is 1.5 again.
    const float diameter = 2.0f * scene::kSphereRadius;
    sphereObject.QueryComponent<Transform>()->SetLocalScale(Vector3f(diameter, diameter, diameter));
    MeshFilter* filter = Add<MeshFilter>(sphereObject, objects);
    MeshRenderer* renderer = Add<MeshRenderer>(sphereObject, objects);
    SphereCollider* sphere = Add<SphereCollider>(sphereObject, objects);
    // The rigid body is what makes the sphere move under physics; with the collider alone it would
    // stay at its start position.
    Rigidbody* body = Add<Rigidbody>(sphereObject, objects);
    if (filter == nullptr || renderer == nullptr || sphere == nullptr || body == nullptr)
    {
        error = "cannot add the terrain sample's sphere";
        return false;
    }
    filter->SetSharedMesh(sphereMesh);
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(red->GetInstanceID(), 0);
    // The unit mesh's radius; the transform's scale makes it the sphere's.
    sphere->SetRadius(0.5f);
    // The probe sits on the sphere's own object, next to its rigid body. It is the last step, so
    // its outcome is the result of the whole function.
    return AddScript<ZorvaEngine::MonoBehaviour>(sphereObject, *probeScript, objects, error) != nullptr;
}
