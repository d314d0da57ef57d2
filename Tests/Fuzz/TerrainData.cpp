// Fuzzes terrain data the way the player takes it: the stored bytes of one terrain data asset are read by
// the fast or the tolerant reader (the latter with the type tree of any stored version), checked, awoken,
// told of new heights (trees re-placed, users and "OnTerrainChanged" reached), asked for patch bounds and
// errors, interpolated heights and normals across the grid and past its edges into a neighbour, written,
// read again and destroyed with what its awake made. A terrain of the data stands in the scene for one culling
// pass of a camera (its tree prototypes then made mesh trees and LOD-group trees, so that the read trees are
// partitioned, walked and drawn as meshes and billboards, or given LOD renderers, levels and wind; its detail
// prototypes a grass texture or a prototype mesh, and its preload list those textures, so that the atlas is packed
// at load and adopted and the read patches are generated on job workers), and the same bytes are read as a terrain
// component. A physics module stands in place, so the load cooks the physics height field from
// the samples and destruction releases it.
//
// Input: byte 0 holds the options (bit 0 the tolerant reader; bits 1 and 2 the splat database's stored
// version 1 or 2, bit 3 the detail database's version 1, bit 4 the detail prototypes' version 1, bits 5 and
// 6 the heightmap's version 1 to 3, bit 7 the older splat records' field name), then the asset's bytes. With
// an empty corpus folder the target seeds it with the sample hill in every version, trees of bad
// prototypes, hostile level counts, heights arrays of the wrong length, a hostile detail patch size and a
// detail patch count past the stored patches.

#include "Modules/Terrain/Public/TerrainData.h"
#include "Modules/Terrain/Public/SpeedTreeWindAsset.h"
#include "Modules/Terrain/Public/Terrain.h"
#include "Modules/Terrain/Public/TerrainDataUser.h"
#include "Modules/Terrain/Public/TerrainLayer.h"
#include "Modules/Terrain/Public/TerrainManager.h"
#include "Modules/Terrain/Public/Tree.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullingOutput.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/Billboard/BillboardAsset.h"
#include "Runtime/Graphics/Billboard/BillboardRenderer.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "Tools/DataWriters/SampleTerrain.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{
namespace terrainfuzz
{
TypeTree* s_Trees[256] = {};

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

// Reads every sample it is given, as a kit cooking the field would, and counts the fields alive.
class FuzzPhysics : public IPhysics
{
public:
    Vector3f GetGravity() override { return Vector3f(0.0f, -9.81f, 0.0f); }
    physx::PxHeightField* CreateHeightField(const PhysicsHeightFieldDesc& desc) override
    {
        const char* bytes = reinterpret_cast<const char*>(desc.samples);
        int sum = 0;
        for (size_t i = 0; i < size_t(desc.rows) * desc.columns; ++i)
            sum += reinterpret_cast<const PhysicsHeightFieldSample*>(bytes + i * desc.sampleStride)->height;
        volatile int keep = sum;
        (void)keep;
        ++live;
        return reinterpret_cast<physx::PxHeightField*>(&live);
    }
    void ReleaseHeightField(physx::PxHeightField*) override { --live; }
    int live = 0;
};
FuzzPhysics s_Physics;

TerrainData* ProduceData()
{
    return static_cast<TerrainData*>(Object::Produce(TypeOf<TerrainData>(), TypeOf<TerrainData>(), kInstanceIDNone,
                                                     kMemBaseObject, kCreateObjectDefault));
}

// The running build's tree with the versions (and the older splat field name) the options ask for.
TypeTree* TreeForOptions(uint8_t options)
{
    TypeTree*& tree = s_Trees[options];
    if (tree)
        return tree;
    TerrainData* layout = ProduceData();
    tree = new TypeTree(kMemTempAlloc);
    GenerateTypeTree(*layout, *tree, 0);
    DeleteObjectAndUnregister(layout);
    const int splatVersion = (options >> 1) & 3;
    const int heightmapVersion = (options >> 5) & 3;
    const TypeTreeIterator root = tree->Root();
    for (size_t i = 0; i < tree->GetNodeCount(); ++i)
    {
        const TypeTreeIterator node = root.AtIndex(i);
        TypeTreeEntry& entry = tree->Nodes()[i];
        if (std::strcmp(node.Type(), "SplatDatabase") == 0 && splatVersion != 0)
            entry.m_Version = uint16_t(splatVersion);
        else if (std::strcmp(node.Type(), "DetailDatabase") == 0 && (options & 8))
            entry.m_Version = 1;
        else if (std::strcmp(node.Type(), "DetailPrototype") == 0 && (options & 16))
            entry.m_Version = 1;
        else if (std::strcmp(node.Type(), "Heightmap") == 0 && heightmapVersion != 0)
            entry.m_Version = uint16_t(heightmapVersion);
        else if (std::strcmp(node.Name(), "m_TerrainLayers") == 0 && (options & 128))
            tree->InternString(entry.m_Name, "m_Splats");
    }
    return tree;
}

// A terrain drawing the data, on a game object whose components hear the changes.
struct FuzzTerrain : TerrainDataUser
{
    uint32_t heard = 0;
    InstanceID dataID = kInstanceIDNone;
    void HandleTerrainChanged(uint32_t flags) override { heard |= flags; }
    GameObject* GetTerrainGameObject() override { return nullptr; }
    InstanceID GetTerrainDataInstanceID() const override { return dataID; }
};

void WriteSeed(const std::string& folder, const std::string& name, uint8_t options, TerrainData& data)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToArray(data, bytes);
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.put(char(options));
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TreeInstance Tree(float x, float z, int32_t index)
{
    TreeInstance tree;
    tree.position = Vector3f(x, 0.5f, z);
    tree.widthScale = tree.heightScale = 1.0f;
    tree.index = index;
    return tree;
}

void WriteSeeds(const std::string& folder)
{
    TerrainData* hill = TerrainData::CreateFromCode();
    Heightmap& heightmap = hill->GetHeightmap();
    heightmap.SetResolution(sample_terrain::kResolution);
    heightmap.SetScale(sample_terrain::kScale);
    for (int z = 0; z < sample_terrain::kResolution; ++z)
        for (int x = 0; x < sample_terrain::kResolution; ++x)
            heightmap.SetRawHeight(x, z, sample_terrain::HillSample(x, z));
    heightmap.RecomputePatches(0, 0, sample_terrain::kResolution, sample_terrain::kResolution, false);
    hill->GetTreeDatabase().GetTreePrototypes().push_back(TreePrototype());
    for (const TreeInstance& tree : {Tree(0.5f, 0.5f, 0), Tree(-1.0f, 3.0f, 0), Tree(0.2f, 0.2f, 7),
                                     Tree(0.3f, 0.9f, -2)})
        hill->GetTreeDatabase().GetTreeInstances().push_back(tree);
    // Details: 4 x 4 patches of 4 x 4 cells; grass quads, billboards and vertex-lit meshes over one another, a
    // layer of a prototype that does not exist, and a preload list of both textures the target makes.
    DetailDatabase& details = hill->GetDetailDatabase();
    DetailPrototype grass;
    details.GetDetailPrototypes().push_back(grass);
    grass.renderMode = kDetailBillboard;
    details.GetDetailPrototypes().push_back(grass);
    DetailPrototype rock;
    rock.usePrototypeMesh = 1;
    rock.renderMode = kDetailMeshLit;
    details.GetDetailPrototypes().push_back(rock);
    details.SetPatchLayout(4, 4);
    for (int i = 0; i < 16; ++i)
    {
        DetailPatch patch;
        for (uint8_t layer : {uint8_t(i % 3), uint8_t((i + 1) % 3), uint8_t(i == 5 ? 9 : 2)})
        {
            patch.layerIndices.push_back(layer);
            for (int cell = 0; cell < 16; ++cell)
                patch.numberOfObjects.push_back(uint8_t((cell * 7 + i) % 5 == 0 ? 0 : (cell + layer) % 4 + 1));
        }
        details.GetPatches().push_back(patch);
    }
    details.GetPreloadTextureAtlasData().resize_initialized(2);
    hill->GetSplatDatabase().SetAlphamapResolution(sample_terrain::kAlphamapResolution);
    // Every reader and stored version.
    const uint8_t versions[] = {0, 1, 1 | 2, 1 | 4, 1 | 2 | 128, 1 | 8, 1 | 16, 1 | 32, 1 | 64, 1 | 96, 1 | 2 | 8 | 16 | 32};
    for (uint8_t options : versions)
        WriteSeed(folder, "hill-" + std::to_string(options) + ".bytes", options, *hill);
    // A patch size whose layers times cells pass the size_t range.
    details.SetPatchLayout(4, 1 << 30);
    WriteSeed(folder, "huge-patch-samples.bytes", 0, *hill);
    // A patch count whose square passes the int range, over the same 16 patches.
    details.SetPatchLayout(46341, 4);
    WriteSeed(folder, "huge-patch-count.bytes", 0, *hill);
    DestroyObjectHighLevel(hill);

    // Hostile level counts and heights that do not fill the grid.
    struct Hostile
    {
        const char* name;
        int levels;
        int heights;
    };
    for (const Hostile& h : {Hostile{"negative-levels", -5, 100}, Hostile{"huge-levels", 40, 100},
                             Hostile{"nine-levels", 9, 0}, Hostile{"short-heights", 2, 77}})
    {
        TerrainData* data = TerrainData::CreateFromCode();
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToArray(*data, bytes);
        DestroyObjectHighLevel(data);
        // The heightmap ends the stream: ... m_Width, m_Height, m_Thickness, m_Levels, m_Scale.
        const size_t levelsAt = bytes.size() - 12 - 4;
        std::memcpy(bytes.data() + levelsAt, &h.levels, 4);
        std::ofstream out(folder + "/" + h.name + ".bytes", std::ios::binary);
        out.put(char(h.heights % 2));
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
}

float Finite(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

// What the terrain renderer and the tree and detail placement ask of a loaded heightmap.
float Query(const Heightmap& heightmap, const TerrainTile& tile)
{
    float sink = 0.0f;
    const int levels = heightmap.GetLevels();
    // Patch bounds and errors of the coarse levels, where at most 4096 patches stand.
    for (int level = levels; level >= 0 && level >= levels - 6; --level)
    {
        const int grid = 1 << (levels - level);
        for (int z = 0; z < grid; ++z)
            for (int x = 0; x < grid; ++x)
            {
                const AABB bounds = heightmap.GetPatchBounds(x, z, level);
                sink += Finite(bounds.m_Extent.y) + Finite(heightmap.GetPatchError(x, z, level));
            }
    }
    for (int i = -2; i <= 18; ++i)
        for (int j = -2; j <= 18; ++j)
        {
            const float u = i / 16.0f, v = j / 16.0f;
            sink += Finite(heightmap.GetInterpolatedHeight(u, v));
            sink += Finite(heightmap.GetInterpolatedNormal(u, v).y);
            const int x = int(u * (heightmap.GetWidth() - 1)), z = int(v * (heightmap.GetHeight() - 1));
            sink += Finite(heightmap.GetHeightRespectingNeighbors(x, z, &tile));
            sink += Finite(heightmap.GetNormalRespectingNeighbors(x, z, &tile).x);
        }
    return sink;
}
} // namespace terrainfuzz
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    using namespace terrainfuzz;
    BringUpObjectModel();
    // Detail patches are generated on a worker, as in the player.
    JobQueue::CreateGlobal("Job", "Worker", 1);
    SetIPhysics(&s_Physics);
    SetConsoleLogCallback(&Quiet);
    const std::string corpus = fuzzcorpus::Folder(*argc, *argv);
    if (!corpus.empty() && fuzzcorpus::IsEmptyFolder(corpus))
        WriteSeeds(corpus);
    return 0;
}

namespace
{
namespace terrainfuzz
{
// The same bytes read as a terrain component, as a scene's terrain is read: fast, or tolerant with the running
// tree at stored version 2 to 4 (so the older shadow and material fields are read), then updated and destroyed.
TypeTree* s_TerrainTrees[3] = {};

void ReadTerrainComponent(dynamic_array<uint8_t>& bytes, uint8_t options)
{
    Terrain* component = CreateObjectFromCode<Terrain>();
    MemoryCacheReader cache(bytes);
    if ((options & 1) != 0)
    {
        const int version = 2 + ((options >> 5) & 3) % 3;
        TypeTree*& tree = s_TerrainTrees[version - 2];
        if (tree == nullptr)
        {
            tree = new TypeTree(kMemTempAlloc);
            GenerateTypeTree(*component, *tree, 0);
            tree->Nodes()[0].m_Version = uint16_t(version);
        }
        ReadObjectWithTypeTree(*component, cache, 0, bytes.size(), tree->Root(), kNoTransferInstructionFlags);
    }
    else
        ReadObjectFast(*component, cache, 0, bytes.size());
    component->UpdateMaterials();
    // Any stored material type is kept; a stored index of none stays none.
    component->SetLightmapIndex(component->GetLightmapIndex(0), 0);
    DestroyObjectHighLevel(component);
}

// A terrain of the data in the scene, culled for a camera above it as a frame does: renderer sets, level of
// detail, patch renderers, the patch range's culling items and, all of them seen, the render-node sources.
void CullTerrainInScene(TerrainData& data)
{
    // Even read prototypes become one mesh tree, odd ones a LOD-group tree (the same mesh, then a billboard)
    // swaying in a wind asset, so that the read trees are drawn both ways.
    GameObject& prefab = CreateGameObject("Tree", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    prefab.SetActive(false);
    Mesh* treeMesh = CreateObjectFromCode<Mesh>();
    const Vector3f corners[2] = {Vector3f(-0.5f, 0.0f, -0.5f), Vector3f(0.5f, 1.0f, 0.5f)};
    treeMesh->SetVertices(corners, 2);
    treeMesh->SetBounds(AABB(Vector3f(0.0f, 0.5f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f)));
    prefab.QueryComponent<MeshFilter>()->SetSharedMesh(treeMesh);
    Material* treeMaterial = Material::CreateMaterial(nullptr, 0);
    prefab.QueryComponent<MeshRenderer>()->SetMaterialCount(1);
    prefab.QueryComponent<MeshRenderer>()->SetMaterial(treeMaterial->GetInstanceID(), 0);

    GameObject& lodPrefab = CreateGameObject("LODTree", "Transform", "LODGroup", nullptr);
    lodPrefab.SetActive(false);
    GameObject& body = CreateGameObject("Body", "Transform", "MeshFilter", "MeshRenderer", "Tree", nullptr);
    GameObject& flat = CreateGameObject("Flat", "Transform", "BillboardRenderer", nullptr);
    body.GetTransformPtr()->SetParent(lodPrefab.GetTransformPtr());
    flat.GetTransformPtr()->SetParent(lodPrefab.GetTransformPtr());
    body.QueryComponent<MeshFilter>()->SetSharedMesh(treeMesh);
    MeshRenderer& bodyRenderer = *body.QueryComponent<MeshRenderer>();
    bodyRenderer.SetMaterialCount(1);
    bodyRenderer.SetMaterial(treeMaterial->GetInstanceID(), 0);
    SpeedTreeWindAsset* wind = CreateObjectFromCode<SpeedTreeWindAsset>();
    body.QueryComponent<::Tree>()->SetWindAsset(wind);
    BillboardAsset* billboard = CreateObjectFromCode<BillboardAsset>();
    billboard->SetMaterial(treeMaterial);
    BillboardRenderer& flatRenderer = *flat.QueryComponent<BillboardRenderer>();
    flatRenderer.SetBillboard(billboard);
    std::vector<LOD> lods(2);
    lods[0].screenRelativeHeight = 0.5f;
    lods[0].renderers.push_back(LODRenderer{PPtr<Renderer>(&bodyRenderer)});
    lods[1].screenRelativeHeight = 0.01f;
    lods[1].renderers.push_back(LODRenderer{PPtr<Renderer>(&flatRenderer)});
    LODGroup& group = *lodPrefab.QueryComponent<LODGroup>();
    group.SetLODs(lods);
    group.SetSize(1.0f);
    dynamic_array<TreePrototype>& prototypes = data.GetTreeDatabase().GetTreePrototypes();
    for (size_t i = 0; i < prototypes.size(); ++i)
        prototypes[i].prefab = (i & 1) == 0 ? &prefab : &lodPrefab;
    data.GetTreeDatabase().RefreshPrototypes();

    // Details: a flat grass texture, and a rock of one triangle (no normals, no colours) of another texture.
    Texture2D* grassTexture = CreateObjectFromCode<Texture2D>();
    grassTexture->InitTexture(4, 4, 4, 0);
    Texture2D* rockTexture = CreateObjectFromCode<Texture2D>();
    rockTexture->InitTexture(2, 2, 4, 0);
    Mesh* rockMesh = CreateObjectFromCode<Mesh>();
    const Vector3f rockCorners[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    rockMesh->SetVertices(rockCorners, 3);
    const float rockUVs[6] = {0, 0, 1, 0, 0, 1};
    rockMesh->SetUVs(0, rockUVs, 2, 3);
    const uint32_t rockIndices[3] = {0, 1, 2};
    rockMesh->SetIndices(rockIndices, 3, 0, kPrimitiveTriangles);
    Material* rockMaterial = Material::CreateMaterial(nullptr, 0);
    rockMaterial->GetSavedProperties().m_TexEnvs[GetPropertyID("_MainTex")].m_Texture = rockTexture;
    GameObject& rock = CreateGameObject("Rock", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    rock.SetActive(false);
    rock.QueryComponent<MeshFilter>()->SetSharedMesh(rockMesh);
    rock.QueryComponent<MeshRenderer>()->SetMaterialCount(1);
    rock.QueryComponent<MeshRenderer>()->SetMaterial(rockMaterial->GetInstanceID(), 0);
    DetailDatabase& details = data.GetDetailDatabase();
    for (DetailPrototype& prototype : details.GetDetailPrototypes())
    {
        prototype.prototypeTexture = grassTexture;
        prototype.prototype = &rock;
    }
    dynamic_array<PPtr<Texture2D>>& preload = details.GetPreloadTextureAtlasData();
    for (size_t i = 0; i < preload.size(); ++i)
        preload[i] = (i & 1) == 0 ? grassTexture : rockTexture;
    // As a load does once the fields are read: the atlas packed from the preload list, adopted at the first draw.
    details.SetDetailPrototypesDirty();

    GameObject& terrainObject = CreateGameObject("Terrain", "Transform", "Terrain", nullptr);
    Terrain* terrain = terrainObject.QueryComponent<Terrain>();
    terrain->SetTerrainData(PPtr<TerrainData>(&data));
    GameObject& cameraObject = CreateGameObject("Camera", "Transform", "Camera", nullptr);
    const Vector3f size = data.GetHeightmap().GetSize();
    if (std::isfinite(size.x) && std::isfinite(size.y) && std::isfinite(size.z))
        cameraObject.GetTransformPtr()->SetPosition(Vector3f(size.x * 0.5f, size.y + 10.0f, size.z * 0.5f));
    ITerrainManager* manager = GetITerrainManager();
    CullingParameters parameters;
    TerrainCullRecords* records = manager->CullTerrains(*cameraObject.QueryComponent<Camera>(), parameters);
    if (records->records.size() > 1)
        __builtin_trap();
    dynamic_array<LODDataArray> selection(kMemTempAlloc);
    manager->CollectTreeRendererTable(records, cameraObject.GetInstanceID(), CameraLODParameters(), 0.1f, selection);
    SceneRange ranges[kSceneRangeTerrainPatches + 1];
    SceneRange& trees = ranges[kSceneRangeTerrainTrees];
    SceneRange& patches = ranges[kSceneRangeTerrainPatches];
    manager->CollectTerrainRenderNodes(records, trees, patches);
    // Every tree seen, in a running player: the post-cull step gives the LOD trees their wind, twice (as the
    // shadows' culling does) without a second refresh.
    dynamic_array<int32_t> seenTrees(kMemTempAlloc);
    for (size_t i = 0; i < trees.count; ++i)
        seenTrees.push_back(int32_t(i));
    IndexList lists[kSceneRangeTerrainPatches + 1];
    lists[kSceneRangeTerrainTrees] = IndexList{seenTrees.data(), int32_t(seenTrees.size()), int32_t(seenTrees.size())};
    CullingOutput output;
    output.visible = lists;
    output.totalVisibleListsCount = kSceneRangeTerrainPatches + 1;
    const bool playing = IsWorldPlaying();
    SetIsWorldPlaying(true);
    for (int pass = 0; pass < 2; ++pass)
        GetModuleCallbackRecord().afterCulling.Invoke(output, ranges);
    SetIsWorldPlaying(playing);
    dynamic_array<int32_t> seen(kMemTempAlloc);
    for (size_t i = 0; i < patches.count; ++i)
        seen.push_back(int32_t(i));
    IndexList visible{seen.data(), int32_t(seen.size()), int32_t(seen.size())};
    dynamic_array<ExtraRenderNodeSource*> sources(kMemTempAlloc);
    manager->AddTerrainRenderNodes(records, visible, sources);
    manager->ReleaseTerrainCullRecords(records);
    GetRendererScene().ClearIntermediateRenderers();
    DestroyObjectHighLevel(&cameraObject);
    DestroyObjectHighLevel(&terrainObject);
    data.GetTreeDatabase().ReleaseAllPrototypeMaterials();
    DestroyObjectHighLevel(&prefab);
    DestroyObjectHighLevel(&lodPrefab);
    DestroyObjectHighLevel(billboard);
    DestroyObjectHighLevel(wind);
    DestroyObjectHighLevel(treeMaterial);
    DestroyObjectHighLevel(treeMesh);
    DestroyObjectHighLevel(&rock);
    DestroyObjectHighLevel(rockMaterial);
    DestroyObjectHighLevel(rockMesh);
    DestroyObjectHighLevel(grassTexture);
    DestroyObjectHighLevel(rockTexture);
}
} // namespace terrainfuzz
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace terrainfuzz;
    if (size < 1)
        return 0;
    const uint8_t options = data[0];
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    TerrainData* terrain = ProduceData();
    {
        MemoryCacheReader cache(bytes);
        if ((options & 1) != 0)
            ReadObjectWithTypeTree(*terrain, cache, 0, bytes.size(), TreeForOptions(options)->Root(),
                                   kNoTransferInstructionFlags);
        else
            ReadObjectFast(*terrain, cache, 0, bytes.size());
    }
    // A terrain enabled before its data loaded.
    FuzzTerrain user;
    user.dataID = terrain->GetInstanceID();
    GetActiveTerrainList().push_back(&user);
    terrain->PostRead();
    terrain->CheckConsistency();
    // Alphamaps of legal sizes are made at awake: up to 64 of 4096 x 4096 is legal but beyond the fuzzer's
    // memory, so large resolutions are brought down (resolutions the engine refuses stay as read).
    SplatDatabase& splats = terrain->GetSplatDatabase();
    if (splats.GetAlphamapResolution() > 64 && splats.GetAlphamapResolution() <= 4096)
        splats.SetAlphamapResolution(64);
    terrain->AwakeFromLoad(kDidLoadFromDisk);
    if (terrain->GetUsers().size() != 1 || !(user.heard & kTerrainChangedFlushEverythingImmediately))
        __builtin_trap();

    const Heightmap& heightmap = terrain->GetHeightmap();
    if (heightmap.GetLevels() < 0 || heightmap.GetLevels() > Heightmap::kMaxLevels ||
        heightmap.GetHeights().size() != size_t(heightmap.GetWidth()) * size_t(heightmap.GetHeight()) ||
        heightmap.GetPrecomputedErrors().size() != size_t(heightmap.GetPatchCount()))
        __builtin_trap();
    // The terrain beside itself on every side, one unit higher.
    TerrainTile tile;
    tile.heightmap = &heightmap;
    tile.positionY = 1.0f;
    for (const TerrainTile*& neighbor : tile.neighbors)
        neighbor = &tile;
    float sink = Query(heightmap, tile);
    // New heights: the trees go back on the ground and stay within the prototypes.
    terrain->NotifyUsers(kTerrainChangedHeightmap);
    for (const TreeInstance& tree : terrain->GetTreeDatabase().GetTreeInstances())
        if (tree.index < 0 || size_t(tree.index) >= terrain->GetTreeDatabase().GetTreePrototypes().size())
            __builtin_trap();
    volatile float keep = sink;
    (void)keep;
    CullTerrainInScene(*terrain);
    ReadTerrainComponent(bytes, options);

    // Written and read again: the checked data read back as they were written.
    dynamic_array<uint8_t> written(kMemTempAlloc);
    WriteObjectToArray(*terrain, written);
    TerrainData* again = ProduceData();
    MemoryCacheReader againCache(written);
    if (ReadObjectFast(*again, againCache, 0, written.size()) != written.size())
        __builtin_trap();
    again->CheckConsistency();
    if (again->GetHeightmap().GetHeights().size() != heightmap.GetHeights().size() ||
        again->GetTreeDatabase().GetTreeInstances().size() != terrain->GetTreeDatabase().GetTreeInstances().size())
        __builtin_trap();
    DeleteObjectAndUnregister(again);
    GetActiveTerrainList().clear();
    terrain->RemoveUser(&user);
    // What the awake made: alphamaps and the layer assets of older layer records.
    std::vector<Object*> made;
    for (const PPtr<Texture2D>& alphamap : splats.GetAlphaTextures())
        if (Texture2D* texture = alphamap)
            made.push_back(texture);
    for (const PPtr<TerrainLayer>& layer : splats.GetTerrainLayers())
        if (TerrainLayer* object = layer)
            made.push_back(object);
    DestroyObjectHighLevel(terrain);
    std::sort(made.begin(), made.end());
    made.erase(std::unique(made.begin(), made.end()), made.end());
    for (Object* object : made)
        DestroyObjectHighLevel(object);
    if (s_Physics.live != 0)
        __builtin_trap();
    return 0;
}
