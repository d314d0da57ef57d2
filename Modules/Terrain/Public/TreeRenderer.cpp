/*
 * Draws a terrain's trees as billboards far away and as individual renderers near the camera.
 * Plain-mesh trees sit in a binary partition that Render walks per camera, splitting them into
 * baked leaf billboards, a near billboard mesh built per call, and mesh trees whose bend, fade and
 * shadows it then updates. LOD-group trees skip the partition and are culled through a LOD group
 * manager owned here. Render has to run before AppendCullingItems, which hands on the mesh trees
 * chosen there. Wind sheets are filled on demand, once per wind frame.
 */
#include "Modules/Terrain/Public/TreeRenderer.h"

#include "Modules/Terrain/Public/SpeedTreeWindManager.h"
#include "Modules/Terrain/Public/TerrainData.h"
#include "Modules/Terrain/Public/TreeDatabase.h"
#include "Modules/Terrain/Public/TreeInstanceRenderers.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/DeviceMatrixHelpers.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Graphics/Billboard/BillboardAsset.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IWind.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/PerlinNoise.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
constexpr uint32_t kTreeHideFlags = 61;
constexpr size_t kPageSize = 8192;
constexpr float kPi = 3.14159265358979f;
const char* const kBillboardShader = "Hidden/TerrainEngine/BillboardTree";

struct TreeProperties
{
    int32_t mainTex = GetPropertyID("_MainTex");
    int32_t lightDirections = GetPropertyID("_TerrainTreeLightDirections");
    int32_t lightColors = GetPropertyID("_TerrainTreeLightColors");
    int32_t cameraRight = GetPropertyID("_TreeBillboardCameraRight");
    int32_t cameraUp = GetPropertyID("_TreeBillboardCameraUp");
    int32_t cameraFront = GetPropertyID("_TreeBillboardCameraFront");
    int32_t cameraPos = GetPropertyID("_TreeBillboardCameraPos");
    int32_t distances = GetPropertyID("_TreeBillboardDistances");
    int32_t bend = GetPropertyID("_TerrainEngineBendTree");
    int32_t instanceColor = GetPropertyID("_TreeInstanceColor");
    int32_t instanceScale = GetPropertyID("_TreeInstanceScale");
    int32_t squashNormal = GetPropertyID("_SquashPlaneNormal");
    int32_t squashAmount = GetPropertyID("_SquashAmount");
    int32_t wind = GetPropertyID("_Wind");
};

const TreeProperties& Properties()
{
    static const TreeProperties properties;
    return properties;
}

// The sRGB curve up to 1 and a plain 2.2 power above it. The exact test for 1 keeps white at
// precisely 1. For example, 0.5 gives about 0.214.
float GammaToLinear(float v)
{
    if (v <= 0.04045f)
        return v / 12.92f;
    if (v < 1.0f)
        return std::pow((v + 0.055f) / 1.055f, 2.4f);
    if (v == 1.0f)
        return 1.0f;
    return std::pow(v, 2.2f);
}

// Zero when the point lies above, below or inside the box, since height is ignored. For a box
// spanning x 0 to 10 and a point at x 13 within its z range, dx is 3 and the result 9.
float SquaredHorizontalDistance(const MinMaxAABB& box, const Vector3f& p)
{
    const float dx = std::max(std::max(box.m_Min.x - p.x, 0.0f), p.x - box.m_Max.x);
    const float dz = std::max(std::max(box.m_Min.z - p.z, 0.0f), p.z - box.m_Max.z);
    return dx * dx + dz * dz;
}

Quaternionf AxisAngle(const Vector3f& axis, float radians)
{
    const float s = std::sin(radians * 0.5f);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(radians * 0.5f));
}

// Two triangles (4k, 4k+1, 4k+2), (4k+2, 4k+1, 4k+3) per quad k, in the order given. A group can hold more
// than 16384 trees (all at one place it is never split): the indices are then 32-bit.
void SetQuadIndices(Mesh& mesh, const int32_t* order, size_t count)
{
    const bool wide = count * 4 > 65536;
    mesh.SetIndexFormat(wide ? kMeshIndexFormat32 : kMeshIndexFormat16);
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    indices.reserve(count * 6);
    for (size_t i = 0; i < count; ++i)
        for (uint32_t corner : {0u, 1u, 2u, 2u, 1u, 3u})
            indices.push_back(4u * uint32_t(order[i]) + corner);
    // The four vertices of a quad share one position, so bounds computed from them would leave out
    // the tree's size; BuildBillboardMesh sets the bounds itself.
    mesh.SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles, 0,
                    Mesh::kIndicesDontRecalculateBounds);
}

// The group's size under the instance's and the prototype's scales.
float LODWorldSize(const LODGroup& group, const TreePrototypeRenderData& data, const TreeInstance& tree)
{
    // Takes the larger of the scaled width and height. A group of size 10 with prototype scale (1,
    // 2, 1), width scale 1 and height scale 1.5 gives 10 * max(1, 3) = 30.
    const Vector3f& s = data.scale;
    return group.GetSize() * std::max(tree.widthScale * std::max(s.x, s.z), tree.heightScale * s.y);
}

// Indexed by ComputeSector's result: a horizontal direction from the leaf towards the camera's
// side. Entry 4, for a camera within the box on both axes, has no direction.
const Vector3f kSectorDirections[9] = {{-1, 0, 1},  {0, 0, 1},  {1, 0, 1},  {-1, 0, 0}, {0, 0, 0},
                                       {1, 0, 0},   {-1, 0, -1}, {0, 0, -1}, {1, 0, -1}};
} // namespace

TreeRenderer::TreeRenderer(TreeDatabase& database, const Vector3f& position, bool createBillboardMaterial)
{
    // Without a usable prototype m_Database stays null, and RebuildTrees, SetPosition and Render
    // return at once because of it.
    if (!database.HasUsablePrototype())
        return;
    m_Database = &database;
    m_TerrainSize = database.GetOwner() != nullptr ? database.GetOwner()->GetHeightmap().GetSize()
                                                   : Vector3f(1.0f, 1.0f, 1.0f);
    m_Position = position;
    // Created before the billboard material, which takes the imposter's texture as its main
    // texture.
    m_Imposter = std::make_unique<ImposterRenderTexture>(database);
    if (createBillboardMaterial)
        CreateBillboardMaterial();
    m_BillboardProperties = ShaderPropertySheet::Create(kMemTerrain);
    RebuildPartition();
    CreateInstanceRenderers();
}

TreeRenderer::~TreeRenderer()
{
    DestroyInstanceRenderers();
    if (m_Root != nullptr)
        DropBillboardMeshes(*m_Root);
    DestroyObjectHighLevel(m_NearBillboardMesh);
    DestroyObjectHighLevel(m_BillboardMaterial);
    if (m_BillboardProperties != nullptr)
        m_BillboardProperties->Release();
    m_Imposter.reset();
    FreePages();
}

void TreeRenderer::CreateBillboardMaterial()
{
    // A missing shader or script mapper logs an error and falls back to the "Diffuse" shader where
    // one can be found. The texture is set only if the shader has the property and the imposter
    // exists; later, Render replaces it whenever the atlas update asks for that.
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(kBillboardShader) : nullptr;
    if (shader == nullptr)
    {
        ErrorString("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/BillboardTree "
                    "shader in Graphics settings.");
        shader = mapper != nullptr ? mapper->FindShader("Diffuse") : nullptr;
    }
    DestroyObjectHighLevel(m_BillboardMaterial);
    m_BillboardMaterial = Material::CreateMaterial(shader, kTreeHideFlags);
    if (m_BillboardMaterial != nullptr && m_BillboardMaterial->HasProperty(Properties().mainTex) && m_Imposter)
        m_BillboardMaterial->SetTexture(Properties().mainTex, m_Imposter->GetCurrentTexture());
}

Vector3f TreeRenderer::GetWorldPosition(const TreeInstance& instance) const
{
    return Scale(instance.position, m_TerrainSize) + m_Position;
}

// World-space box of a tree from its prototype's bounds. Only the instance's own scales are
// applied, the width scale to both x and z, and its rotation is left out.
AABB TreeRenderer::GetInstanceBox(const TreeInstance& instance) const
{
    const TreePrototypeRenderData& record = m_Database->GetRenderData()[size_t(instance.index)];
    const Vector3f scale(instance.widthScale, instance.heightScale, instance.widthScale);
    return AABB(GetWorldPosition(instance) + Scale(record.boundsCenter, scale), Scale(record.boundsExtent, scale));
}

// Sorts the plain-mesh trees into a new partition. LOD-group trees are left out, since their group
// picks what is drawn at each distance. Must run after m_Position or the tree list changes,
// because node boxes and leaf meshes hold world positions.
void TreeRenderer::RebuildPartition()
{
    if (m_Root != nullptr)
        DropBillboardMeshes(*m_Root);
    dynamic_array<int32_t> instances(kMemTempAlloc);
    const dynamic_array<TreeInstance>& trees = m_Database->GetTreeInstances();
    const dynamic_array<TreePrototypeRenderData>& records = m_Database->GetRenderData();
    for (size_t i = 0; i < trees.size(); ++i)
        if (size_t(trees[i].index) < records.size() && records[size_t(trees[i].index)].kind == kTreePrototypeMesh)
            instances.push_back(int32_t(i));
    m_Root = BuildPartition(instances);
    // These pointers led into the old partition; WalkTrees would otherwise follow them into freed
    // nodes.
    m_BillboardLeaves.clear();
}

// Splits the trees in two by a vertical plane until a node holds at most kLeafLimit of them or
// can't be split. Boxes enclose whole trees, while the split uses their positions only. Just the
// leaves keep instance lists, and an inner node gets both children, which Walk relies on when it
// dereferences them.
std::unique_ptr<TreePartitionNode> TreeRenderer::BuildPartition(dynamic_array<int32_t>& instances) const
{
    std::unique_ptr<TreePartitionNode> node = std::make_unique<TreePartitionNode>();
    const dynamic_array<TreeInstance>& trees = m_Database->GetTreeInstances();
    node->box = MinMaxAABB(m_Position, m_Position);
    MinMaxAABB positions(m_Position, m_Position);
    for (size_t i = 0; i < instances.size(); ++i)
    {
        const TreeInstance& tree = trees[size_t(instances[i])];
        const AABB box = GetInstanceBox(tree);
        const Vector3f p = GetWorldPosition(tree);
        if (i == 0)
        {
            node->box = MinMaxAABB(box);
            positions = MinMaxAABB(p, p);
        }
        node->box.Encapsulate(box.GetMin());
        node->box.Encapsulate(box.GetMax());
        positions.Encapsulate(p);
    }
    node->instances = instances;
    if (instances.size() <= size_t(kLeafLimit))
        return node;
    const Vector3f half = positions.GetExtent();
    // Trees sharing one spot can't be told apart by a vertical plane, so they stay in one leaf
    // whatever their number.
    if (half.x <= 1e-6f && half.z <= 1e-6f)
        return node;
    const Vector3f centre = positions.GetCenter();
    // The plane crosses the longer horizontal side at its middle. With trees from x 0 to 10, the
    // normal is (1, 0, 0) and the distance -5: a tree at x 7 gives 2 and goes to the positive
    // side, one at x 5 gives 0 and goes to the negative.
    node->normal = half.x > half.z ? Vector3f(1.0f, 0.0f, 0.0f) : Vector3f(0.0f, 0.0f, 1.0f);
    node->distance = -Dot(node->normal, centre);
    dynamic_array<int32_t> positive(kMemTempAlloc), negative(kMemTempAlloc);
    for (int32_t index : instances)
        (Dot(node->normal, GetWorldPosition(trees[size_t(index)])) + node->distance > 0.0f ? positive : negative)
            .push_back(index);
    // Rounding can put every tree on one side; recursing then would repeat the same split without
    // end.
    if (positive.empty() || negative.empty())
        return node;
    node->instances.clear();
    node->positive = BuildPartition(positive);
    node->negative = BuildPartition(negative);
    return node;
}

// Bump allocator for the instance renderers. Callers construct in the returned block with
// placement new and have to run the destructor themselves before FreePages.
void* TreeRenderer::Allocate(size_t size)
{
    // Rounded up to 16 so that the next block keeps the page's alignment: 100 bytes take 112.
    size = (size + 15) & ~size_t(15);
    const size_t capacity = std::max(kPageSize, size);
    // A block never spans pages: what is left of the current page is given up. A request over
    // kPageSize gets a page of its own size, and the next request then starts another.
    if (m_Pages.empty() || m_PageUsed + size > kPageSize)
    {
        m_Pages.push_back(ZORVA_MALLOC_ALIGNED(kMemTerrain, capacity, 16));
        m_PageUsed = 0;
    }
    void* block = static_cast<char*>(m_Pages.back()) + m_PageUsed;
    m_PageUsed += size;
    if (size > kPageSize)
        m_PageUsed = kPageSize;
    return block;
}

void TreeRenderer::FreePages()
{
    for (void* page : m_Pages)
        ZORVA_FREE(kMemTerrain, page);
    m_Pages.clear();
    m_PageUsed = 0;
}

// Creates the renderers of all trees, filling the record arrays, the parallel box arrays and the
// per-tree start indices together. Expects the old ones to be gone, since records are appended
// here: Render calls DestroyInstanceRenderers first.
void TreeRenderer::CreateInstanceRenderers()
{
    const dynamic_array<TreeInstance>& trees = m_Database->GetTreeInstances();
    const dynamic_array<TreePrototypeRenderData>& records = m_Database->GetRenderData();
    const dynamic_array<TreePrototype>& prototypes = m_Database->GetTreePrototypes();
    m_FirstRecord.resize_initialized(trees.size(), -1);
    m_FirstLODRecord.resize_initialized(trees.size(), -1);
    BuildTreePrototypeCache(records, m_PrototypeCache);
    m_LODGroups = std::make_unique<LODGroupManager>();
    m_LODGroups->Reserve(trees.size() + 1);
    for (size_t i = 0; i < trees.size(); ++i)
    {
        m_FirstRecord[i] = -1;
        m_FirstLODRecord[i] = -1;
        const TreeInstance& tree = trees[i];
        if (size_t(tree.index) >= records.size())
            continue;
        const TreePrototypeRenderData& record = records[size_t(tree.index)];
        if (record.kind == kTreePrototypeLODGroup)
        {
            CreateLODRenderers(int32_t(i), tree, record, m_PrototypeCache[size_t(tree.index)]);
            continue;
        }
        if (record.kind != kTreePrototypeMesh)
            continue;
        GameObject* prefab = prototypes[size_t(tree.index)].prefab;
        Renderer* source = prefab != nullptr ? prefab->QueryComponent<Renderer>() : nullptr;
        PPtr<Mesh> mesh;
        mesh.SetInstanceID(record.mesh);
        // A prefab without a renderer leaves the tree at -1 in m_FirstRecord, so
        // GetInstanceRenderer returns null and WalkTrees drops it from the mesh trees.
        if (source == nullptr)
            continue;
        const Vector3f p = GetWorldPosition(tree);
        Matrix4x4f matrix;
        matrix.SetTranslate(p);
        const Vector3f scale(tree.widthScale, tree.heightScale, tree.widthScale);
        const AABB local(Scale(record.boundsCenter, scale), Scale(record.boundsExtent, scale));
        void* block = Allocate(sizeof(LegacyTreeInstanceRenderer));
        LegacyTreeInstanceRenderer* renderer =
            new (block) LegacyTreeInstanceRenderer(*this, int32_t(i), *source, mesh, record.materials, matrix, local);
        // Probe i of the terrain's range belongs to tree i. With the range starting at 100 and
        // holding 50, tree 7 takes index 107, while tree 50 falls back to interpolated probes
        // (mode 1, index -1).
        const bool fromRange = m_LightProbeFirst >= 0 && int32_t(i) < m_LightProbeCount;
        renderer->SetLightProbe(fromRange ? 3 : 1, fromRange ? m_LightProbeFirst + int32_t(i) : -1);
        TreeCullingRecord culling;
        culling.renderer = renderer;
        culling.layer = renderer->GetLayer();
        culling.flags = renderer->GetShadowCastingMode() << TreeCullingRecord::kShadowShift;
        if (tree.widthScale == 0.0f || tree.heightScale == 0.0f)
            culling.flags |= TreeCullingRecord::kHidden;
        m_FirstRecord[i] = int32_t(m_LegacyRecords.size());
        m_LegacyRecords.push_back(culling);
        m_LegacyBoxes.push_back(TransformAABB(local, matrix));
    }
}

// Creates one renderer per cached LOD record for a single tree, together with one LOD group entry
// and, if the prototype has wind, one wind record shared by all of them. The tree's culling
// records are contiguous, which SetPosition relies on to find them from the first index.
void TreeRenderer::CreateLODRenderers(int32_t instance, const TreeInstance& tree, const TreePrototypeRenderData& data,
                                      const TreePrototypeCacheRecord& cache)
{
    LODGroup* group = PPtr<LODGroup>::FromInstanceID(data.lodGroup);
    if (group == nullptr)
        return;
    // Set before any record exists: if every source renderer is gone, the index points at the next
    // tree's records or past the end. SetPosition therefore checks the instance index too.
    m_FirstLODRecord[size_t(instance)] = int32_t(m_LODRecords.size());
    const Vector3f p = GetWorldPosition(tree);
    const Matrix4x4f matrix = TreeDatabase::GetInstanceMatrix(data, p, tree);
    // Billboards take the tree's rotation through SetSize and turn in the shader, so it mustn't be
    // in their matrix as well.
    const Matrix4x4f billboardMatrix = TreeDatabase::GetInstanceMatrixWithoutRotation(data, p, tree);
    const Vector3f& s = data.scale;
    const uint32_t groupIndex = m_LODGroups->AddLODGroup(*group, p, false, LODWorldSize(*group, data, tree));
    const bool hidden = tree.widthScale == 0.0f || tree.heightScale == 0.0f;
    int32_t windRecord = -1;
    if (cache.windAssetObject != nullptr)
    {
        windRecord = int32_t(m_WindRecords.size());
        TreeWindRecord wind;
        wind.prototype = uint16_t(tree.index);
        wind.box = GetInstanceBox(tree);
        wind.asset = cache.windAssetObject;
        // Wind stays off until the first update.
        if (cache.hasMeshLevels)
        {
            wind.meshSheet = ShaderPropertySheet::Create(kMemTerrain);
            SpeedTreeWindManager::PrepareWindSheet(*wind.meshSheet, false);
        }
        if (cache.hasBillboardLevels)
        {
            wind.billboardSheet = ShaderPropertySheet::Create(kMemTerrain);
            SpeedTreeWindManager::PrepareWindSheet(*wind.billboardSheet, true);
        }
        m_WindRecords.push_back(wind);
    }
    bool lightmapFromHere = false;
    for (size_t r = 0; r < cache.lodRenderers.size(); ++r)
    {
        const TreeLODRendererRecord& lod = cache.lodRenderers[r];
        Renderer* source = PPtr<Renderer>::FromInstanceID(lod.renderer);
        // A renderer gone since the cache was built is left out.
        if (source == nullptr)
            continue;
        TreeIntermediateRenderer* renderer = nullptr;
        if (lod.IsBillboard())
        {
            BillboardAsset* asset = static_cast<BillboardAsset*>(lod.resolved);
            const AABB local = asset != nullptr ? asset->GetBounds() : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
            void* block = Allocate(sizeof(BillboardTreeInstanceRenderer));
            BillboardTreeInstanceRenderer* billboard = new (block) BillboardTreeInstanceRenderer(
                *this, instance, uint32_t(r), *source, billboardMatrix, local, windRecord);
            billboard->SetSize(s.x * tree.widthScale, s.y * tree.heightScale, tree.rotation);
            billboard->SetBillboard(asset);
            renderer = billboard;
        }
        else
        {
            lightmapFromHere = lightmapFromHere || source->GetRendererData().lightmapIndex == 0xFFFE;
            Matrix4x4f placed = matrix;
            MultiplyMatrices4x4InPlace(placed, lod.relative);
            void* block = Allocate(sizeof(LODTreeInstanceRenderer));
            LODTreeInstanceRenderer* mesh =
                new (block) LODTreeInstanceRenderer(*this, instance, uint32_t(r), *source, placed, windRecord,
                                                    (lod.flags & TreeLODRendererRecord::kLastLODBillboardMesh) != 0);
            mesh->SetMesh(static_cast<Mesh*>(lod.resolved));
            // Past the first renderer marked so, every renderer shown beyond level 0 takes the mark.
            if (lightmapFromHere && (lod.GetLODMask() & ~1u) != 0)
                mesh->SetBakedLightmapIndex(0xFFFE);
            renderer = mesh;
        }
        if (renderer->TakesProbeFromTerrain())
        {
            const bool fromRange = m_LightProbeFirst >= 0 && instance < m_LightProbeCount;
            renderer->SetLightProbe(fromRange ? 3 : 1, fromRange ? m_LightProbeFirst + instance : -1);
        }
        TreeCullingRecord culling;
        culling.renderer = renderer;
        culling.layer = renderer->GetLayer();
        culling.flags = (groupIndex & kSceneNodeLODGroupMask) |
                        (renderer->GetShadowCastingMode() << TreeCullingRecord::kShadowShift);
        if (hidden)
            culling.flags |= TreeCullingRecord::kHidden;
        culling.lodMask = groupIndex != 0 ? lod.GetLODMask() : 0;
        culling.extra = (lod.flags & TreeLODRendererRecord::kDynamicOccludee) != 0 ? 1 : 0;
        m_LODRecords.push_back(culling);
        // Read after SetMesh or SetBillboard, since a mesh renderer's box comes from its mesh.
        m_LODBoxes.push_back(renderer->GetTransformInfo().worldAABB);
    }
}

// Carries assets swapped under existing prototypes over to their renderers without recreating
// them. Change bits are gathered per prototype first and then applied to each LOD and wind record
// by its prototype index.
void TreeRenderer::RefreshChangedAssets()
{
    // Meshes replaced under the prototypes reach their renderers.
    const dynamic_array<TreePrototypeRenderData>& records = m_Database->GetRenderData();
    const dynamic_array<TreeInstance>& trees = m_Database->GetTreeInstances();
    for (TreeCullingRecord& record : m_LegacyRecords)
    {
        LegacyTreeInstanceRenderer& renderer = *static_cast<LegacyTreeInstanceRenderer*>(record.renderer);
        const TreeInstance& tree = trees[size_t(renderer.GetInstanceIndex())];
        PPtr<Mesh> mesh;
        mesh.SetInstanceID(records[size_t(tree.index)].mesh);
        if (renderer.GetMesh() != static_cast<Mesh*>(mesh))
            renderer.SetMesh(mesh);
    }
    if (m_LODRecords.empty())
        return;
    dynamic_array<uint8_t> changes(kMemTempAlloc);
    changes.resize_initialized(m_PrototypeCache.size(), 0);
    bool any = false;
    for (size_t p = 0; p < m_PrototypeCache.size(); ++p)
    {
        TreePrototypeCacheRecord& cache = m_PrototypeCache[p];
        const bool hadWind = cache.windAssetObject != nullptr;
        changes[p] = RefreshTreePrototypeCacheRecord(cache);
        any = any || changes[p] != 0;
        // A prototype that had no wind has no wind records or sheets to update, so gaining wind
        // needs new renderers. Losing or swapping wind is handled below by changing the record's
        // asset.
        if ((changes[p] & kTreeCacheWindChanged) != 0 && !hadWind)
            m_Rebuild = true;
    }
    if (!any || m_Rebuild)
        return;
    for (size_t i = 0; i < m_LODRecords.size(); ++i)
    {
        TreeIntermediateRenderer& renderer = *m_LODRecords[i].renderer;
        const size_t prototype = size_t(trees[size_t(renderer.GetInstanceIndex())].index);
        if ((changes[prototype] & kTreeCacheLODAssetsChanged) == 0)
            continue;
        const TreeLODRendererRecord& lod = m_PrototypeCache[prototype].lodRenderers[renderer.GetRecordIndex()];
        if (renderer.GetKind() == TreeIntermediateRenderer::kKindBillboard)
            static_cast<BillboardTreeInstanceRenderer&>(renderer).SetBillboard(
                static_cast<BillboardAsset*>(lod.resolved));
        else
            static_cast<LODTreeInstanceRenderer&>(renderer).SetMesh(static_cast<Mesh*>(lod.resolved));
        m_LODBoxes[i] = renderer.GetTransformInfo().worldAABB;
    }
    for (TreeWindRecord& wind : m_WindRecords)
        if ((changes[wind.prototype] & kTreeCacheWindChanged) != 0)
        {
            wind.asset = m_PrototypeCache[wind.prototype].windAssetObject;
            wind.state.restart = true;
        }
}

// Opens a new wind frame: the current flags become the previous frame's, and each record is due
// for an update again. AppendCullingItems runs it at its end; run twice with no GetWindSheet call
// between, it makes the trees' wind restart.
void TreeRenderer::BeginWindFrame()
{
    for (TreeWindRecord& record : m_WindRecords)
    {
        record.previousFlags = record.flags;
        record.flags = 0;
    }
}

// Returns the shared wind sheet of a tree's mesh or billboard levels, computing the wind at the
// first request of a frame. That request fills both sheets, so later calls in the frame, of either
// kind, only read. An index of -1, or a record whose asset is gone, gives null with windValid
// false and time 0.
ShaderPropertySheet* TreeRenderer::GetWindSheet(int32_t index, bool billboard, bool& windValid, float& windTime)
{
    windValid = false;
    windTime = 0.0f;
    if (index < 0 || size_t(index) >= m_WindRecords.size())
        return nullptr;
    TreeWindRecord& record = m_WindRecords[size_t(index)];
    if (record.asset == nullptr)
        return nullptr;
    if ((record.flags & TreeWindRecord::kUpdated) == 0)
    {
        // A tree not drawn last frame starts its wind afresh.
        if ((record.previousFlags & TreeWindRecord::kUpdated) == 0)
            record.state.restart = true;
        SpeedTreeWindManager* manager = GetSpeedTreeWindManager();
        const SpeedTreeWind* values =
            manager != nullptr ? manager->GetWindValues(record.state, &record.local, record.box, record.asset) : nullptr;
        if (values != nullptr)
            record.flags |= TreeWindRecord::kWindValid;
        // Set even when no values came back, so that a failed lookup isn't repeated for each
        // renderer of the tree.
        record.flags |= TreeWindRecord::kUpdated;
        if (manager != nullptr)
        {
            if (record.meshSheet != nullptr)
                manager->FillWindSheet(*record.meshSheet, false, values, record.state);
            if (record.billboardSheet != nullptr)
                manager->FillWindSheet(*record.billboardSheet, true, values, record.state);
        }
    }
    windValid = (record.flags & TreeWindRecord::kWindValid) != 0;
    windTime = record.state.times[0];
    return billboard ? record.billboardSheet : record.meshSheet;
}

int32_t TreeRenderer::GetFirstLODRecord(int32_t instance) const
{
    return size_t(instance) < m_FirstLODRecord.size() ? m_FirstLODRecord[size_t(instance)] : -1;
}

// Tears down what CreateInstanceRenderers builds, in dependency order. Destructors are run by hand
// because the renderers were placed into pages; then the wind sheets those renderers may have used
// are released, and the pages are freed last.
void TreeRenderer::DestroyInstanceRenderers()
{
    for (TreeCullingRecord& record : m_LegacyRecords)
        static_cast<LegacyTreeInstanceRenderer*>(record.renderer)->~LegacyTreeInstanceRenderer();
    m_LegacyRecords.clear();
    for (TreeCullingRecord& record : m_LODRecords)
        record.renderer->~TreeIntermediateRenderer();
    m_LODRecords.clear();
    m_LODBoxes.clear();
    SpeedTreeWindManager* windManager = GetSpeedTreeWindManager();
    for (TreeWindRecord& record : m_WindRecords)
    {
        if (windManager != nullptr)
            windManager->ReleaseLocalWind(record.local);
        for (ShaderPropertySheet* sheet : {record.meshSheet, record.billboardSheet})
            if (sheet != nullptr)
                sheet->Release();
    }
    m_WindRecords.clear();
    m_FirstLODRecord.clear();
    m_LODGroups.reset();
    m_LegacyRecords.clear();
    m_LegacyBoxes.clear();
    m_FirstRecord.clear();
    m_MeshTrees.clear();
    FreePages();
}

LegacyTreeInstanceRenderer* TreeRenderer::GetInstanceRenderer(int32_t instance) const
{
    if (size_t(instance) >= m_FirstRecord.size() || m_FirstRecord[size_t(instance)] < 0)
        return nullptr;
    return static_cast<LegacyTreeInstanceRenderer*>(m_LegacyRecords[size_t(m_FirstRecord[size_t(instance)])].renderer);
}

// For a changed tree list. The partition is rebuilt at once, while the instance renderers wait for
// the next Render; m_MeshTrees is emptied because its indices refer to the old list.
void TreeRenderer::RebuildTrees()
{
    if (m_Database == nullptr)
        return;
    RebuildPartition();
    m_MeshTrees.clear();
    m_Rebuild = true;
}

// Moves the trees without recreating their renderers. The new position has to be stored before
// anything else, since GetWorldPosition reads it for the partition, the matrices and the boxes.
void TreeRenderer::SetPosition(const Vector3f& position)
{
    if (m_Database == nullptr || position == m_Position)
        return;
    m_Position = position;
    RebuildPartition();
    const dynamic_array<TreeInstance>& trees = m_Database->GetTreeInstances();
    const dynamic_array<TreePrototypeRenderData>& records = m_Database->GetRenderData();
    for (size_t i = 0; i < m_FirstRecord.size(); ++i)
        if (LegacyTreeInstanceRenderer* renderer = GetInstanceRenderer(int32_t(i)))
        {
            const TreeInstance& tree = trees[i];
            const TreePrototypeRenderData& record = records[size_t(tree.index)];
            Matrix4x4f matrix;
            matrix.SetTranslate(GetWorldPosition(tree));
            const Vector3f scale(tree.widthScale, tree.heightScale, tree.widthScale);
            const AABB local(Scale(record.boundsCenter, scale), Scale(record.boundsExtent, scale));
            renderer->SetPlacement(matrix, local);
            m_LegacyBoxes[size_t(m_FirstRecord[i])] = TransformAABB(local, matrix);
        }
    for (size_t i = 0; i < m_FirstLODRecord.size(); ++i)
    {
        if (m_FirstLODRecord[i] < 0)
            continue;
        const TreeInstance& tree = trees[i];
        const TreePrototypeRenderData& data = records[size_t(tree.index)];
        const TreePrototypeCacheRecord& cache = m_PrototypeCache[size_t(tree.index)];
        const Vector3f p = GetWorldPosition(tree);
        const Matrix4x4f matrix = TreeDatabase::GetInstanceMatrix(data, p, tree);
        const Matrix4x4f billboardMatrix = TreeDatabase::GetInstanceMatrixWithoutRotation(data, p, tree);
        for (size_t k = size_t(m_FirstLODRecord[i]);
             k < m_LODRecords.size() && m_LODRecords[k].renderer->GetInstanceIndex() == int32_t(i); ++k)
        {
            TreeIntermediateRenderer& renderer = *m_LODRecords[k].renderer;
            int32_t wind = -1;
            if (renderer.GetKind() == TreeIntermediateRenderer::kKindBillboard)
            {
                auto& billboard = static_cast<BillboardTreeInstanceRenderer&>(renderer);
                billboard.SetMatrix(billboardMatrix);
                wind = billboard.GetWindRecord();
            }
            else
            {
                auto& mesh = static_cast<LODTreeInstanceRenderer&>(renderer);
                Matrix4x4f placed = matrix;
                MultiplyMatrices4x4InPlace(placed, cache.lodRenderers[mesh.GetRecordIndex()].relative);
                mesh.SetMatrix(placed);
                wind = mesh.GetWindRecord();
            }
            m_LODBoxes[k] = renderer.GetTransformInfo().worldAABB;
            if (wind >= 0)
                m_WindRecords[size_t(wind)].box = GetInstanceBox(tree);
            const uint32_t group = m_LODRecords[k].flags & kSceneNodeLODGroupMask;
            LODGroup* lodGroup = PPtr<LODGroup>::FromInstanceID(data.lodGroup);
            // All of a tree's records share one group entry, so it is updated once, at the first.
            if (group != 0 && lodGroup != nullptr && k == size_t(m_FirstLODRecord[i]))
                m_LODGroups->UpdateLODGroup(group, *lodGroup, p, LODWorldSize(*lodGroup, data, tree));
        }
    }
}

void TreeRenderer::SetLightProbeRange(int32_t first, int32_t count)
{
    if (first == m_LightProbeFirst && count == m_LightProbeCount)
        return;
    m_LightProbeFirst = first;
    m_LightProbeCount = count;
    for (TreeCullingRecord& record : m_LegacyRecords)
    {
        LegacyTreeInstanceRenderer& renderer = *static_cast<LegacyTreeInstanceRenderer*>(record.renderer);
        if (!renderer.TakesProbeFromTerrain())
            continue;
        const int32_t i = renderer.GetInstanceIndex();
        const bool fromRange = first >= 0 && i < count;
        renderer.SetLightProbe(fromRange ? 3 : 1, fromRange ? first + i : -1);
    }
}

// Clamps the settings so that billboardStart <= meshEnd <= tree distance. With tree distance 60,
// billboards from 50 and a cross-fade of 20, the fade is cut to 10 and meshEnd is 60. A billboard
// start beyond the tree distance leaves no fade, and trees stay meshes up to the tree distance.
TreeRenderer::Distances TreeRenderer::ComputeDistances(float treeDistance, float billboardStart, float crossFadeLength)
{
    Distances d;
    d.tree = treeDistance;
    d.billboardStart = std::min(treeDistance, billboardStart);
    d.crossFade = crossFadeLength < 0.0f ? 0.0f : std::min(crossFadeLength, treeDistance - d.billboardStart);
    d.meshEnd = d.billboardStart + d.crossFade;
    return d;
}

// Numbers the camera's place around the box as a 3 by 3 grid, column by x and row by z, matching
// kSectorDirections. A camera beyond the maximum x and the maximum z gives 2 + 0 = 2, whose
// direction is (1, 0, 1).
int TreeRenderer::ComputeSector(const MinMaxAABB& box, const Vector3f& camera)
{
    const int column = camera.x > box.m_Max.x ? 2 : camera.x > box.m_Min.x ? 1 : 0;
    const int row = camera.z > box.m_Max.z ? 0 : camera.z > box.m_Min.z ? 3 : 6;
    return column + row;
}

// Smoothstep from 1 at billboardStart down to 0 at meshEnd. With a start of 50 and a fade of 10, a
// tree at 52.5 has t = 0.75 and a result of 1.6875 - 0.84375 = 0.84375. Without a cross-fade the
// result is 1 at any distance, which also avoids dividing by zero.
float TreeRenderer::ComputeFade(float d, const Distances& distances)
{
    if (distances.crossFade <= 1e-6f)
        return 1.0f;
    const float t = std::clamp((distances.billboardStart + distances.crossFade - d) / distances.crossFade, 0.0f, 1.0f);
    return 3.0f * t * t - 2.0f * t * t * t;
}

// Multiplies the tree's colour by its lightmap colour. In linear colour space the product is
// converted, alpha left alone; billboard meshes bake this result, so Render drops them when the
// colour space changes.
ColorRGBAf TreeRenderer::InstanceColor(const TreeInstance& instance, bool linear)
{
    const ColorRGBA32& a = instance.color;
    const ColorRGBA32& b = instance.lightmapColor;
    ColorRGBAf c(a.r / 255.0f * (b.r / 255.0f), a.g / 255.0f * (b.g / 255.0f), a.b / 255.0f * (b.b / 255.0f),
                 a.a / 255.0f * (b.a / 255.0f));
    if (linear)
        c = ColorRGBAf(GammaToLinear(c.r), GammaToLinear(c.g), GammaToLinear(c.b), c.a);
    return c;
}

// Turns the tree in two parts: a sway around x and z from noise, scaled by wind.w, then a steady
// lean along the horizontal wind. The noise depends on position as well as time, so that trees in
// different places don't move in step.
Matrix4x4f TreeRenderer::ComputeBendMatrix(const Vector3f& p, float bend, const Vector4f& wind, float time)
{
    const float e1 = PerlinNoise::Noise(p.x * 0.22f - 4.7f * time, p.x * 9.005f);
    const float e2 = PerlinNoise::Noise(p.z * 0.22f - 4.3f * time, p.z * 9.005f);
    const float a1 = (e1 + 0.69f) / 1.483f * 0.7f;
    const float a2 = (e2 + 0.69f) / 1.483f * 0.5f;
    // Read as degrees and turned to radians: with bend 1 and wind.w 10, noise at a1 = 0.7 gives 7
    // degrees about x.
    const float k = bend * wind.w * kPi / 180.0f;
    const Quaternionf q1 = EulerToQuaternion(Vector3f(a1 * k, 0.0f, a2 * k), kOrderZXY);
    const float m = std::sqrt(wind.x * wind.x + wind.z * wind.z);
    // The axis is horizontal and at right angles to the wind. Wind (0, 0, 1) with bend 1 gives
    // axis (1, 0, 0) and 7 degrees, tipping the top towards +z. At almost no wind the direction is
    // undefined and m too small to divide by, so no lean is made.
    const Quaternionf q2 = m <= 1e-5f ? Quaternionf::identity()
                                      : AxisAngle(Vector3f(wind.z / m, 0.0f, -wind.x / m), 7.0f * bend * m * kPi / 180.0f);
    Matrix4x4f matrix;
    QuaternionToMatrix(q2 * q1, matrix);
    return matrix;
}

// A far tree outside the frustum also lands in `meshes`. WalkTrees removes it afterwards by
// distance, so m_MeshTrees isn't ready for use until that filter has run.
void TreeRenderer::ClassifyInstance(int32_t instance, const AABB& box, const Plane* frustum,
                                    dynamic_array<int32_t>& billboards, dynamic_array<int32_t>& meshes,
                                    float squaredDistance, float squaredMeshEnd)
{
    if (squaredDistance >= squaredMeshEnd && IntersectAABBFrustum(box, frustum))
        billboards.push_back(instance);
    else
        meshes.push_back(instance);
}

// Sorts the trees below a node into leaf billboards, near billboards and mesh trees by squared
// horizontal distance to the camera, skipping nodes wholly beyond the tree distance. The child on
// the far side goes first, so m_BillboardLeaves ends up ordered back to front.
void TreeRenderer::Walk(TreePartitionNode& node, const Vector3f& camera, const Plane* frustum, float squaredMeshEnd,
                        float squaredTree)
{
    const float d = SquaredHorizontalDistance(node.box, camera);
    if (d > squaredTree)
        return;
    if (!node.IsLeaf())
    {
        const bool onPositive = Dot(node.normal, camera) + node.distance > 0.0f;
        Walk(onPositive ? *node.negative : *node.positive, camera, frustum, squaredMeshEnd, squaredTree);
        Walk(onPositive ? *node.positive : *node.negative, camera, frustum, squaredMeshEnd, squaredTree);
        return;
    }
    // The whole leaf is past the mesh end, so all its trees can be drawn with a single baked mesh.
    // The mesh is kept while the leaf is listed walk after walk; a leaf that leaves the frustum
    // isn't listed, and WalkTrees then destroys its mesh.
    if (d > squaredMeshEnd)
    {
        if (!IntersectAABBFrustum(AABB(node.box.GetCenter(), node.box.GetExtent()), frustum))
            return;
        node.sector = ComputeSector(node.box, camera);
        m_BillboardLeaves.push_back(&node);
        if (node.billboardMesh == nullptr)
        {
            node.billboardMesh = CreateObjectFromCode<Mesh>();
            node.billboardMesh->SetHideFlags(kTreeHideFlags);
            node.billboardMesh->SetName("tree billboard");
            BuildBillboardMesh(*node.billboardMesh, node.instances.data(), node.instances.size(), false);
            // -1 matches no sector, so SortLeafQuads runs below and gives the new mesh its
            // indices, which BuildBillboardMesh was told to leave out.
            node.sortedSector = -1;
        }
        node.useState = 1;
        if (node.sector != node.sortedSector)
            SortLeafQuads(node);
        return;
    }
    dynamic_array<TreeInstance>& trees = m_Database->GetTreeInstances();
    for (int32_t index : node.instances)
    {
        TreeInstance& tree = trees[size_t(index)];
        const Vector3f p = GetWorldPosition(tree);
        // Kept in the database's instance for the sort and the filter in WalkTrees and the fade in
        // UpdateMeshTrees. It belongs to the last camera walked, and trees the walk didn't reach
        // keep an older value.
        tree.sortDistance = (p.x - camera.x) * (p.x - camera.x) + (p.z - camera.z) * (p.z - camera.z);
        if (tree.sortDistance < squaredTree)
            ClassifyInstance(index, GetInstanceBox(tree), frustum, m_NearBillboards, m_MeshTrees, tree.sortDistance,
                             squaredMeshEnd);
    }
}

// Orders the leaf's quads back to front for the camera's sector by rewriting the indices only.
// Positions are projected on the direction towards the camera, so the smallest value is the
// farthest tree. The order is approximate, since one direction serves the entire sector.
void TreeRenderer::SortLeafQuads(TreePartitionNode& leaf) const
{
    const size_t count = leaf.instances.size();
    dynamic_array<int32_t> order(kMemTempAlloc);
    for (size_t k = 0; k < count; ++k)
        order.push_back(int32_t(k));
    if (leaf.sector != 4)
    {
        const dynamic_array<TreeInstance>& trees = m_Database->GetTreeInstances();
        const Vector3f direction = kSectorDirections[leaf.sector];
        std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
            return Dot(trees[size_t(leaf.instances[size_t(a)])].position, direction) <
                   Dot(trees[size_t(leaf.instances[size_t(b)])].position, direction);
        });
    }
    SetQuadIndices(*leaf.billboardMesh, order.data(), order.size());
    leaf.sortedSector = leaf.sector;
}

// Writes one quad per tree, in the order of `instances`. All four corners carry the tree's own
// position; uv0 holds the atlas u and an offset of -Z or Z, uv1 the sideways and vertical offsets,
// and the shader has to spread the quad from these.
void TreeRenderer::BuildBillboardMesh(Mesh& mesh, const int32_t* instances, size_t count, bool indices) const
{
    const dynamic_array<TreeInstance>& trees = m_Database->GetTreeInstances();
    const dynamic_array<TreePrototypeRenderData>& records = m_Database->GetRenderData();
    const bool linear = GetActiveColorSpace() == 1;
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<ColorRGBA32> colors(kMemTempAlloc);
    dynamic_array<float> uv0(kMemTempAlloc), uv1(kMemTempAlloc);
    MinMaxAABB bounds;
    for (size_t k = 0; k < count; ++k)
    {
        const TreeInstance& tree = trees[size_t(instances[k])];
        const TreePrototypeRenderData& record = records[size_t(tree.index)];
        const float W = tree.widthScale * record.scale.x, H = tree.heightScale * record.scale.y;
        const float h = record.billboardHeight, c = record.billboardTop, w = record.billboardWidth;
        // The quad is S * H high, padded evenly above and below when the tree is wider than tall.
        // With h = 8, c = 8, w = 10 and scales of 1, S is 10, bottom -1, top 9 and L 5.
        const float S = std::max(h, w);
        const float L = W * w * 0.5f;
        const float bottom = -H * (h - c + (S - h) * 0.5f);
        const float top = H * (c + (S - h) * 0.5f);
        const float Z = S * W * 0.5f;
        const Vector4f cell = m_Imposter->GetCell(size_t(tree.index));
        const float u0 = cell.x, du = cell.z;
        const Vector3f p = GetWorldPosition(tree);
        const ColorRGBA32 color = InstanceColor(tree, linear).ToRGBA32();
        const float first[8] = {u0, -Z, u0 + du, -Z, u0, Z, u0 + du, Z};
        const float second[8] = {-L, bottom, L, bottom, -L, top, L, top};
        for (int v = 0; v < 4; ++v)
        {
            positions.push_back(p);
            colors.push_back(color);
            uv0.push_back(first[2 * v]);
            uv0.push_back(first[2 * v + 1]);
            uv1.push_back(second[2 * v]);
            uv1.push_back(second[2 * v + 1]);
        }
        const Vector3f centre = p + Vector3f(0.0f, (c - h * 0.5f) * H, 0.0f);
        const Vector3f extent(L, h * H * 0.5f, L);
        if (k == 0)
            bounds = MinMaxAABB(centre - extent, centre + extent);
        bounds.Encapsulate(centre - extent);
        bounds.Encapsulate(centre + extent);
    }
    mesh.Clear(false);
    mesh.SetVertices(positions.data(), uint32_t(positions.size()));
    mesh.SetColors32(colors.data(), uint32_t(colors.size()));
    mesh.SetUVs(0, uv0.data(), 2, uint32_t(positions.size()));
    mesh.SetUVs(1, uv1.data(), 2, uint32_t(positions.size()));
    // Off for leaf meshes, whose indices come from SortLeafQuads. The near mesh passes trees
    // already sorted, so the plain order is right for it.
    if (indices)
    {
        dynamic_array<int32_t> order(kMemTempAlloc);
        for (size_t k = 0; k < count; ++k)
            order.push_back(int32_t(k));
        SetQuadIndices(mesh, order.data(), order.size());
    }
    mesh.SetBounds(count > 0 ? AABB(bounds.GetCenter(), bounds.GetExtent()) : AABB::zero);
}

// Destroys the leaf meshes below a node. Leaves in m_BillboardLeaves are then without a mesh, so a
// caller that goes on drawing has to clear that list, as RebuildPartition and Render do.
void TreeRenderer::DropBillboardMeshes(TreePartitionNode& node)
{
    if (node.billboardMesh != nullptr)
        DestroyObjectHighLevel(node.billboardMesh);
    node.billboardMesh = nullptr;
    node.useState = 0;
    node.sortedSector = -1;
    if (!node.IsLeaf())
    {
        DropBillboardMeshes(*node.positive);
        DropBillboardMeshes(*node.negative);
    }
}

// The mesh already holds world positions, hence the identity matrix. The camera's ID is passed
// along because the choice of billboards belongs to this view. Without a billboard material the
// draw is made with kInstanceIDNone.
void TreeRenderer::DrawBillboards(const Camera& camera, Mesh& mesh, int32_t layer)
{
    MeshIntermediateRenderer* renderer =
        MeshIntermediateRenderer::Create(Matrix4x4f::identity, &mesh,
                                         m_BillboardMaterial ? m_BillboardMaterial->GetInstanceID() : kInstanceIDNone,
                                         layer, 1, true, 0, camera.GetInstanceID());
    if (renderer != nullptr)
        renderer->SetCustomProperties(m_BillboardProperties);
}

// Refreshes the leaf, near billboard and mesh tree lists for one camera. Leaves drawn last time
// are marked -1, Walk sets those still in use back to 1, and what remains at -1 loses its mesh.
void TreeRenderer::WalkTrees(const Vector3f& eye, const Plane* frustum, const Distances& distances)
{
    for (TreePartitionNode* leaf : m_BillboardLeaves)
        if (leaf->useState == 1)
            leaf->useState = -1;
    dynamic_array<TreePartitionNode*> previous(kMemTempAlloc);
    previous.swap(m_BillboardLeaves);
    m_MeshTrees.clear();
    m_NearBillboards.clear();
    if (m_Root != nullptr)
        Walk(*m_Root, eye, frustum, distances.meshEnd * distances.meshEnd, distances.tree * distances.tree);
    for (TreePartitionNode* leaf : previous)
        if (leaf->useState == -1)
        {
            DestroyObjectHighLevel(leaf->billboardMesh);
            leaf->billboardMesh = nullptr;
            leaf->sortedSector = -1;
            leaf->useState = 0;
        }
    const dynamic_array<TreeInstance>& trees = m_Database->GetTreeInstances();
    std::stable_sort(m_NearBillboards.begin(), m_NearBillboards.end(), [&](int32_t a, int32_t b) {
        return trees[size_t(a)].sortDistance > trees[size_t(b)].sortDistance;
    });
    // Mesh trees are those with a renderer within the mesh end; the camera's culling tests them on the frustum.
    const float squaredMeshEnd = distances.meshEnd * distances.meshEnd;
    // Trees without an instance renderer have to go too: UpdateMeshTrees and AppendCullingItems
    // use the renderer and its record without checking.
    m_MeshTrees.erase(std::remove_if(m_MeshTrees.begin(), m_MeshTrees.end(),
                                     [&](int32_t i) {
                                         return GetInstanceRenderer(i) == nullptr ||
                                                !(trees[size_t(i)].sortDistance < squaredMeshEnd);
                                     }),
                      m_MeshTrees.end());
}

// Prepares all tree drawing for one camera: pending rebuild, settings, walk, lights, atlas,
// billboard draws, then the mesh trees. The order matters, since later steps read what earlier
// ones left, such as the lists from the walk and the tilt from the atlas update.
void TreeRenderer::Render(const Camera& camera, const Light* const* lights, size_t lightCount, int32_t layer,
                          bool usePrototypeLayers, float treeDistance, float billboardStart, float crossFadeLength)
{
    if (m_Database == nullptr)
        return;
    // The refresh may ask for a rebuild itself.
    if (!m_Rebuild)
        RefreshChangedAssets();
    if (m_Rebuild)
    {
        DestroyInstanceRenderers();
        CreateInstanceRenderers();
        m_Rebuild = false;
    }
    // The trees use their own LOD manager, recreated by every rebuild, so the global bias and
    // maximum level are copied each time.
    if (const LODGroupManager* global = GetLODGroupManagerPtr())
        if (m_LODGroups != nullptr)
        {
            m_LODGroups->SetLODBias(global->GetLODBias());
            m_LODGroups->SetMaximumLODLevel(global->GetMaximumLODLevel());
        }
    // Culling reads the layer copied into the records. Both members must be set first, because the
    // renderers' GetLayer depends on them.
    if (layer != m_Layer || usePrototypeLayers != m_UsePrototypeLayers)
    {
        m_Layer = layer;
        m_UsePrototypeLayers = usePrototypeLayers;
        for (TreeCullingRecord& record : m_LegacyRecords)
            record.layer = record.renderer->GetLayer();
        for (TreeCullingRecord& record : m_LODRecords)
            record.layer = record.renderer->GetLayer();
    }
    const Distances distances = ComputeDistances(treeDistance, billboardStart, crossFadeLength);

    const int32_t colorSpace = GetActiveColorSpace();
    if (colorSpace != m_ColorSpace)
    {
        if (m_Root != nullptr)
            DropBillboardMeshes(*m_Root);
        m_BillboardLeaves.clear();
        DestroyObjectHighLevel(m_NearBillboardMesh);
        m_NearBillboardMesh = nullptr;
        m_ColorSpace = colorSpace;
    }
    Plane frustum[6];
    ExtractProjectionPlanes(camera.GetWorldToClipMatrix(), frustum);
    const Vector3f eye = camera.GetGameObject().GetTransformPtr()->GetPosition();
    WalkTrees(eye, frustum, distances);

    // Tree lights: the first four.
    Vector4f directions[kMaxTreeLights], colors[kMaxTreeLights];
    for (int i = 0; i < kMaxTreeLights; ++i)
        directions[i] = colors[i] = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    for (size_t i = 0; i < lightCount && i < size_t(kMaxTreeLights); ++i)
    {
        Light& light = *const_cast<Light*>(lights[i]);
        const Vector3f forward = light.GetGameObject().GetTransformPtr()->TransformDirection(Vector3f(0, 0, 1));
        directions[i] = Vector4f(-forward.x, -forward.y, -forward.z, 0.0f);
        const ColorRGBAf& c = light.GetLightData().finalColor;
        colors[i] = Vector4f(c.r, c.g, c.b, c.a);
    }
    // Without graphics there is no global pass context, and nothing to light.
    if (ShaderPassContext* context = GetGlobalPassContextPtr())
    {
        context->m_Properties.SetArrayProperty(Properties().lightDirections, kShaderPropVector, directions,
                                               kMaxTreeLights);
        context->m_Properties.SetArrayProperty(Properties().lightColors, kShaderPropVector, colors, kMaxTreeLights);
    }

    // The atlas from this view.
    Transform& cameraTransform = *camera.GetGameObject().GetTransformPtr();
    const Vector3f euler = QuaternionToEuler(cameraTransform.GetRotation());
    // The imposter may have moved to another texture, so the material is given the current one
    // again.
    if (m_Imposter->Update(Vector2f(euler.x, euler.y)) && m_BillboardMaterial != nullptr)
        m_BillboardMaterial->SetTexture(Properties().mainTex, m_Imposter->GetCurrentTexture());
    const Vector2f tilt = m_Imposter->GetTiltFactors();
    const Matrix4x4f& basis = m_Imposter->GetCameraToWorld();
    // Columns 0, 1 and 2 of the imposter's camera matrix, so that the quads follow the view the
    // atlas uses. The tilt factors travel in the w of the up and position vectors.
    const float right[4] = {basis.Get(0, 0), basis.Get(1, 0), basis.Get(2, 0), 0.0f};
    const float up[4] = {basis.Get(0, 1), basis.Get(1, 1), basis.Get(2, 1), tilt.y};
    const float front[4] = {basis.Get(0, 2), basis.Get(1, 2), basis.Get(2, 2), 0.0f};
    const float position[4] = {eye.x, eye.y, eye.z, tilt.x};
    const float squared[4] = {distances.tree * distances.tree, 0.0f, 0.0f, 0.0f};
    ShaderPropertySheet& sheet = *m_BillboardProperties;
    sheet.SetVector(Properties().cameraRight, right);
    sheet.SetVector(Properties().cameraUp, up);
    sheet.SetVector(Properties().cameraFront, front);
    sheet.SetVector(Properties().cameraPos, position);
    sheet.SetVector(Properties().distances, squared);
    sheet.ComputeHash();

    for (TreePartitionNode* leaf : m_BillboardLeaves)
        DrawBillboards(camera, *leaf->billboardMesh, layer);
    if (!m_NearBillboards.empty())
    {
        if (m_NearBillboardMesh == nullptr)
        {
            m_NearBillboardMesh = CreateObjectFromCode<Mesh>();
            m_NearBillboardMesh->SetHideFlags(kTreeHideFlags);
            m_NearBillboardMesh->SetName("tree billboard");
        }
        BuildBillboardMesh(*m_NearBillboardMesh, m_NearBillboards.data(), m_NearBillboards.size(), true);
        DrawBillboards(camera, *m_NearBillboardMesh, layer);
    }
    UpdateMeshTrees(camera, distances);
}

// Writes bend, colour, scale and squash to each mesh tree's own property sheet and sets its shadow
// mode. Runs after the imposter update, whose tilt it reads, and after WalkTrees, which leaves
// only trees with a renderer.
void TreeRenderer::UpdateMeshTrees(const Camera& camera, const Distances& distances)
{
    dynamic_array<TreeInstance>& trees = m_Database->GetTreeInstances();
    const dynamic_array<TreePrototypeRenderData>& records = m_Database->GetRenderData();
    const bool linear = GetActiveColorSpace() == 1;
    const Vector2f tilt = m_Imposter->GetTiltFactors();
    const Vector3f forward = camera.GetGameObject().GetTransformPtr()->TransformDirection(Vector3f(0, 0, 1));
    TimeManager* time = GetTimeManagerPtr();
    const float now = time != nullptr ? float(time->GetCurTime()) : 0.0f;
    IWind* wind = GetIWind();
    const TreeProperties& names = Properties();
    for (int32_t i : m_MeshTrees)
    {
        const TreeInstance& tree = trees[size_t(i)];
        const TreePrototypeRenderData& record = records[size_t(tree.index)];
        const float fade = ComputeFade(std::sqrt(tree.sortDistance), distances);
        const Vector3f p = GetWorldPosition(tree);
        const AABB box(p, Scale(record.boundsExtent, Vector3f(tree.widthScale, tree.heightScale, tree.widthScale)));
        const Vector4f force = wind != nullptr ? wind->ComputeWindForce(box) : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        // The bend shrinks with the fade, so a tree stands still by the time its billboard takes
        // over.
        const Matrix4x4f bend = ComputeBendMatrix(p, fade * record.bendFactor, force, now);
        ColorRGBAf color = InstanceColor(tree, linear);
        color.a = 1.0f;
        LegacyTreeInstanceRenderer& renderer = *GetInstanceRenderer(i);
        ShaderPropertySheet& properties = *renderer.GetCustomProperties();
        const float colorValue[4] = {color.r, color.g, color.b, color.a};
        const float scale[4] = {tree.widthScale * record.scale.x, tree.heightScale * record.scale.y,
                                tree.widthScale * record.scale.z, 1.0f};
        const float squash[4] = {forward.x, forward.y, forward.z,
                                 record.billboardWidth * tree.widthScale * 0.5f * tilt.y};
        properties.SetMatrix(names.bend, bend);
        properties.SetVector(names.instanceColor, colorValue);
        properties.SetVector(names.instanceScale, scale);
        properties.SetVector(names.squashNormal, squash);
        // Never quite flat: fade 1 gives 1, fade 0.5 gives 0.52 and fade 0 gives 0.04.
        properties.SetFloat(names.squashAmount, fade + (1.0f - fade) * 0.04f);
        properties.SetVector(names.wind, force.GetPtr());
        properties.ComputeHash();
        // Only a tree that isn't fading casts. The record's two shadow bits are replaced as well,
        // because AppendCullingItems copies them from there instead of asking the renderer.
        const bool casts = fade >= 1.0f;
        renderer.SetCastsShadows(casts);
        TreeCullingRecord& culling = m_LegacyRecords[size_t(m_FirstRecord[size_t(i)])];
        culling.flags = (culling.flags & ~(3u << TreeCullingRecord::kShadowShift)) |
                        (renderer.GetShadowCastingMode() << TreeCullingRecord::kShadowShift);
    }
}

// Adds the mesh trees of the last Render and all LOD renderers, each box at the same position as
// its item. LOD items aren't filtered by distance here: the level mask and group index let culling
// choose.
void TreeRenderer::AppendCullingItems(dynamic_array<SceneNode>& items, dynamic_array<AABB>& boxes)
{
    for (int32_t i : m_MeshTrees)
    {
        const int32_t first = m_FirstRecord[size_t(i)];
        const TreeCullingRecord& record = m_LegacyRecords[size_t(first)];
        SceneNode node;
        node.renderer = record.renderer;
        node.layer = uint32_t(record.layer);
        // A hidden tree (scale 0) is skipped as culling skips nodes pending removal.
        node.flags = (record.flags & kSceneNodeShadowCastingMask) |
                     ((record.flags & TreeCullingRecord::kHidden) != 0 ? kSceneNodePendingRemoval : 0u);
        items.push_back(node);
        boxes.push_back(m_LegacyBoxes[size_t(first)]);
    }
    for (size_t i = 0; i < m_LODRecords.size(); ++i)
    {
        const TreeCullingRecord& record = m_LODRecords[i];
        SceneNode node;
        node.renderer = record.renderer;
        node.layer = uint32_t(record.layer);
        node.lodDataIndex = uint16_t(m_LODGroups->GetManagerIndex());
        node.lodMask = record.lodMask;
        node.dynamicOccludee = record.extra;
        node.flags = (record.flags & (kSceneNodeShadowCastingMask | kSceneNodeLODGroupMask)) |
                     ((record.flags & TreeCullingRecord::kHidden) != 0 ? kSceneNodePendingRemoval : 0u);
        items.push_back(node);
        boxes.push_back(m_LODBoxes[i]);
    }
    BeginWindFrame();
}

// Refreshes wind for the LOD renderers that culling found visible. `done` marks items across
// calls, so a renderer in several visible lists is refreshed once. It is reset only when its size
// doesn't match, so a new item list of the same length needs it cleared by the caller. Plain-mesh
// trees got their wind in UpdateMeshTrees.
void TreeRenderer::UpdateVisibleRenderers(const SceneNode* items, size_t itemCount, const int32_t* visible,
                                          size_t count, dynamic_array<uint8_t>& done)
{
    if (!IsWorldPlaying())
        return;
    if (done.size() != itemCount)
    {
        done.clear();
        done.resize_initialized(itemCount, 0);
    }
    for (size_t i = 0; i < count; ++i)
    {
        const size_t index = size_t(visible[i]);
        if (index >= itemCount || done[index] != 0)
            continue;
        done[index] = 1;
        // Every tree culling item is a tree instance renderer.
        TreeIntermediateRenderer& renderer = *static_cast<TreeIntermediateRenderer*>(items[index].renderer);
        if (renderer.GetKind() == TreeIntermediateRenderer::kKindBillboard)
            static_cast<BillboardTreeInstanceRenderer&>(renderer).RefreshWind();
        else if (renderer.GetKind() == TreeIntermediateRenderer::kKindLODMesh)
            static_cast<LODTreeInstanceRenderer&>(renderer).RefreshWind();
    }
}

// Null when there are no LOD trees. The selection comes from m_LODGroups, which a rebuild
// replaces, so it mustn't be kept past the next Render.
const CameraLODData* TreeRenderer::SelectLODs(int32_t cameraID, const CameraLODParameters& parameters, float deltaTime)
{
    if (m_LODGroups == nullptr || m_LODRecords.empty())
        return nullptr;
    // Purged first, so that the selection returned is never the one purged.
    m_LODGroups->PurgeUnusedCameraData();
    const CameraLODData& selection = m_LODGroups->UpdateCameraLODs(cameraID, parameters, deltaTime);
    return &selection;
}
