/*
 * Keeps the terrain module's single service object and drives terrain drawing for a camera in
 * stages. CullTerrains builds a set of records, CollectTerrainRenderNodes lays their instanced
 * patches and trees out as culling items, AddTerrainRenderNodes turns the visible patch indices
 * back into render nodes, and ReleaseTerrainCullRecords frees it all. The stages share one
 * TerrainCullRecords and depend on that order, because later ones read offsets and patch lists
 * written by earlier ones. Visible trees take a side path through a callback that runs after
 * culling and marks its progress in a per-camera flag array. The remaining methods keep the active
 * terrain list or answer queries for other modules, mostly with a neutral value for a null
 * terrain.
 */
#include "Modules/Terrain/Public/TerrainManager.h"

#include "Modules/Terrain/Public/Terrain.h"
#include "Modules/Terrain/Public/TerrainData.h"
#include "Modules/Terrain/Public/TerrainMaterialSet.h"
#include "Modules/Terrain/Public/DetailRenderer.h"
#include "Modules/Terrain/Public/TreeRenderer.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullingOutput.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Graphics/ScriptableRenderLoop/ScriptableRenderContext.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/LogStringOnce.h"
#include "artifacts/iOS/codegenerator/TerrainScriptingClasses.h"

#include <algorithm>
#include <vector>

namespace
{
// Owned by CreateTerrainManager and DestroyTerrainManager; null outside that span, which is how
// both detect a repeated call.
TerrainManager* s_TerrainManager = nullptr;

// The active list holds TerrainDataUser pointers, and an entry need not be a Terrain. The cast
// gives null for the others, so callers must test the result before using it.
Terrain* AsTerrain(TerrainDataUser* user)
{
    return dynamic_cast<Terrain*>(user);
}

// The render pipeline's default material of this kind is its terrain material.
constexpr int32_t kDefaultTerrainMaterialKind = 3;

const AABB kZeroBox(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));

// The visible instanced patches of one terrain for one camera: a render node per list set.
class TerrainPatchNodeSource final : public ExtraRenderNodeSource
{
public:
    // Adds no reference of its own, while the destructor releases one per non-null set. The source
    // therefore takes over the caller's references, and the caller must not release them too.
    explicit TerrainPatchNodeSource(SharedQuadTreeNodeInstanceData* const (&sets)[TerrainBatchedPatches::kSetCount])
    {
        for (int set = 0; set < TerrainBatchedPatches::kSetCount; ++set)
            m_Sets[set] = sets[set];
    }
    ~TerrainPatchNodeSource() override
    {
        for (SharedQuadTreeNodeInstanceData* set : m_Sets)
            if (set != nullptr)
                set->Release();
    }
    // Counts the sets present, which is an upper bound for AddRenderNodes: a set that yields no
    // node is still counted here.
    uint32_t GetRenderNodeCount() const override
    {
        uint32_t count = 0;
        for (const SharedQuadTreeNodeInstanceData* set : m_Sets)
            count += set != nullptr ? 1u : 0u;
        return count;
    }
    uint32_t AddRenderNodes(RenderNodeQueue& queue, uint32_t firstIndex, PageAllocatorBlock& allocator,
                            const ProbeSamplingContext* lighting) override
    {
        uint32_t next = firstIndex;
        for (SharedQuadTreeNodeInstanceData* set : m_Sets)
        {
            if (set == nullptr)
                continue;
            const RenderNodePrepareInfo info{1.0f, next, &allocator, lighting};
            // The index moves on only when a node was really added, so the indices stay dense.
            // With firstIndex 10 and two sets of which one returns kRenderNodeNone, the other
            // takes index 10 and the method returns 11.
            if (set->AddRenderNodes(queue, info) != kRenderNodeNone)
                ++next;
        }
        return next;
    }

private:
    SharedQuadTreeNodeInstanceData* m_Sets[TerrainBatchedPatches::kSetCount] = {};
};

// What culling remembers of a terrain it keeps.
struct CulledTerrain
{
    Terrain* terrain;
    TerrainRenderer* renderer;
};

// The stored distances are floats: a distance of exactly 0.001 is the float nearest it, which must not pass.
constexpr double kMinDrawDistance = double(0.001f);

bool DrawsTrees(const Terrain& terrain)
{
    // All three conditions must hold: the render flag, the shared trees-and-foliage switch and a
    // distance strictly above the minimum. The float widens to double without loss, so a stored
    // 0.001 compares equal and draws nothing.
    return (terrain.renderFlags & Terrain::kRenderTrees) != 0 && terrain.m_DrawTreesAndFoliage &&
           double(terrain.m_TreeDistance) > kMinDrawDistance;
}

bool DrawsDetails(const Terrain& terrain)
{
    return (terrain.renderFlags & Terrain::kRenderDetails) != 0 && terrain.m_DrawTreesAndFoliage &&
           double(terrain.m_DetailObjectDistance) > kMinDrawDistance;
}

bool DrawsHeightmap(const Terrain& terrain)
{
    return (terrain.renderFlags & Terrain::kRenderHeightmap) != 0 && terrain.m_DrawHeightmap;
}

// Patch filter handed to BuildInstanceData; it accepts each box, so visibility from culling alone
// decides which patches are drawn.
bool ReceivesAll(void*, const AABB&)
{
    return true;
}
} // namespace

void CreateTerrainManager()
{
    // A second call is a no-op, so the published pointer and the callback registration stay those
    // of the first manager.
    if (s_TerrainManager != nullptr)
        return;
    s_TerrainManager = ZORVA_NEW(TerrainManager, kMemTerrain)();
    SetITerrainManager(s_TerrainManager);
}

void DestroyTerrainManager()
{
    if (s_TerrainManager == nullptr)
        return;
    // The interface is withdrawn before the object is deleted, so that nothing can fetch a pointer
    // to a freed manager through it.
    SetITerrainManager(nullptr);
    ZORVA_DELETE(s_TerrainManager, kMemTerrain);
    s_TerrainManager = nullptr;
    // The list outlives the memory manager as a static: its block goes back while the manager still takes it.
    GetActiveTerrainList().clear_dealloc();
}

TerrainManager::TerrainManager()
{
    // Registers the instance as the callback's user data. The destructor must unregister with the
    // same function and pointer pair, or the callback would later run on a freed manager.
    GetModuleCallbackRecord().afterCulling.Register(&PrepareVisibleTreeInstances, this);
}

TerrainManager::~TerrainManager()
{
    GetModuleCallbackRecord().afterCulling.Unregister(&PrepareVisibleTreeInstances, this);
}

void TerrainManager::PrepareVisibleTreeInstances(const void* manager, const CullingOutput& output,
                                                 const SceneRange* ranges)
{
    // The tree list exists only if the output holds more lists than the tree range's index;
    // otherwise indexing it would read past the end.
    if (ranges == nullptr || output.visible == nullptr || output.totalVisibleListsCount <= kSceneRangeTerrainTrees)
        return;
    const SceneRange& trees = ranges[kSceneRangeTerrainTrees];
    const IndexList& visible = output.visible[kSceneRangeTerrainTrees];
    // The flag array is handed over by reference and outlives this call, so several culling passes
    // over the same tree items share one set of marks. Its indices match the tree range built in
    // CullTerrains, which is also where it is reset.
    TreeRenderer::UpdateVisibleRenderers(trees.nodes, trees.count, visible.indices, size_t(visible.size),
                                         static_cast<TerrainManager*>(const_cast<void*>(manager))->m_ProcessedTrees);
}

void TerrainManager::GetActiveTerrains(dynamic_array<Terrain*>& out) const
{
    // Whatever the caller had in the array is dropped, so one array can be refilled, as
    // CullTerrains does after the auto-connect script.
    out.clear();
    for (TerrainDataUser* user : GetActiveTerrainList())
        if (Terrain* terrain = AsTerrain(user))
            out.push_back(terrain);
}

ScriptingArrayPtr TerrainManager::GetActiveTerrainsArray() const
{
    dynamic_array<Terrain*> active(kMemTempAlloc);
    GetActiveTerrains(active);
    // An array of Terrain pointers cannot be passed as an array of Object pointers, so each
    // element is converted into a second list first.
    dynamic_array<Object*> objects(kMemTempAlloc);
    for (Terrain* terrain : active)
        objects.push_back(terrain);
    return ScriptingWrapperArrayResult(objects.data(), objects.size(), TerrainScriptingClasses::Get().terrain);
}

void TerrainManager::AddActiveTerrain(Terrain* terrain)
{
    dynamic_array<TerrainDataUser*>& list = GetActiveTerrainList();
    // Null and already listed terrains are ignored, which keeps the list free of duplicates and
    // avoids scheduling a needless auto-connect.
    if (terrain == nullptr || std::find(list.begin(), list.end(), terrain) != list.end())
        return;
    list.push_back(terrain);
    SetAutoConnectDirty();
}

void TerrainManager::RemoveActiveTerrain(Terrain* terrain)
{
    dynamic_array<TerrainDataUser*>& list = GetActiveTerrainList();
    auto found = std::find(list.begin(), list.end(), static_cast<TerrainDataUser*>(terrain));
    if (terrain == nullptr || found == list.end())
        return;
    // Erasing rather than swapping with the last element keeps the remaining terrains in their
    // enabling order, on which GetFirstActiveTerrain relies.
    list.erase(found);
    SetAutoConnectDirty();
}

Terrain* TerrainManager::GetFirstActiveTerrain() const
{
    for (TerrainDataUser* user : GetActiveTerrainList())
        if (Terrain* terrain = AsTerrain(user))
            return terrain;
    return nullptr;
}

bool TerrainManager::GetPreserveTreePrototypeLayers(const GameObject* gameObject) const
{
    const Terrain* terrain = gameObject != nullptr ? gameObject->QueryComponent<Terrain>() : nullptr;
    return terrain != nullptr && terrain->m_PreserveTreePrototypeLayers;
}

physx::PxHeightField* TerrainManager::GetHeightmapPhysicsShape(Heightmap* heightmap)
{
    return heightmap != nullptr ? heightmap->GetPhysicsHeightField() : nullptr;
}

Vector3f TerrainManager::GetHeightmapSize(const Heightmap* heightmap) const
{
    return heightmap != nullptr ? heightmap->GetSize() : Vector3f(0.0f, 0.0f, 0.0f);
}

bool TerrainManager::CollectTerrainPatchMeshes(Object* terrainData, const Vector3f& position,
                                               dynamic_array<Mesh*>& meshes)
{
    TerrainData* data = object_cast<TerrainData>(terrainData);
    if (data == nullptr)
        return false;
    // A temporary renderer on the stack generates the meshes from the data asset alone, so no
    // Terrain component is needed. If the object is not terrain data, the method returns false and
    // leaves the mesh array as it was.
    TerrainRenderer renderer(data->GetInstanceID(), position);
    renderer.CreatePatchMeshes(meshes);
    return true;
}

bool TerrainManager::CollectTerrainPatchMeshesInBounds(Object* terrainData, const Vector3f& position,
                                                       dynamic_array<Mesh*>& meshes, const AABB& box)
{
    TerrainData* data = object_cast<TerrainData>(terrainData);
    if (data == nullptr)
        return false;
    TerrainRenderer renderer(data->GetInstanceID(), position);
    // Same route as CollectTerrainPatchMeshes, with the box passed along to restrict which patches
    // get a mesh.
    renderer.CreatePatchMeshes(meshes, &box);
    return true;
}

// Covers the active terrains only: the patch geometry belongs to the terrain and is released once,
// while graphics resources are held by each camera's renderer set and released per set.
void TerrainManager::ReleaseTerrainRenderResources()
{
    dynamic_array<Terrain*> active(kMemTempAlloc);
    GetActiveTerrains(active);
    for (Terrain* terrain : active)
    {
        terrain->GetPatchGeometry().Release();
        for (const Terrain::RendererSet& set : terrain->GetRendererSets())
            set.terrain->ReleaseGraphicsResources();
    }
}

const int32_t* TerrainManager::GetMainTexturePropertyID() const
{
    // Looked up on the first call and kept in a static, so the returned address stays valid for
    // the rest of the program.
    static const int32_t s_MainTex = GetPropertyID("_MainTex");
    return &s_MainTex;
}

Mesh* TerrainManager::GetTerrainQuadMesh(Terrain* terrain)
{
    return terrain != nullptr ? terrain->GetUnitQuadMesh() : nullptr;
}

bool TerrainManager::SampleTerrainHeight(Object* terrainData, const Vector3f& position, const Vector3f& point,
                                         float& height) const
{
    const TerrainData* data = object_cast<TerrainData>(terrainData);
    if (data == nullptr)
        return false;
    const Heightmap& heightmap = data->GetHeightmap();
    const Vector3f size = heightmap.GetSize();
    // Turns the world position into a fraction of the terrain's extent. With the terrain at x 100,
    // a width of 200 and a point at x 150, u is 0.25.
    const float u = (point.x - position.x) / size.x;
    const float v = (point.z - position.z) / size.z;
    // Written as a negated test so that NaN is rejected too: with a zero extent, a point exactly
    // at the origin gives 0/0, which fails each comparison. On failure the height output is not
    // written.
    if (!(u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f))
        return false;
    height = position.y + heightmap.GetInterpolatedHeight(u, v);
    return true;
}

// Works in separate passes over the kept terrains, since each needs the previous one finished for
// all of them: select detail levels, link neighbours, even out detail between them, build patch
// renderers, then details and trees. The caller owns the result and gives it back through
// ReleaseTerrainCullRecords.
TerrainCullRecords* TerrainManager::CullTerrains(const Camera& camera, const CullingParameters&)
{
    dynamic_array<Terrain*> active(kMemTempAlloc);
    GetActiveTerrains(active);
    // The request stays pending while no terrain is active, so the first terrain to appear still
    // gets connected. The flag is cleared only after the script returns, so list changes made by
    // the script itself do not schedule another run.
    if (m_AutoConnectPending && !active.empty())
    {
        Invoke_TerrainUtility_AutoConnect();
        m_AutoConnectPending = false;
        // The script may have changed the list.
        GetActiveTerrains(active);
    }
    TerrainCullRecords* result = ZORVA_NEW(TerrainCullRecords, kMemTempJobAlloc)();
    // The records and the kept list are filled in step, one entry each per terrain, and the loops
    // below rely on index i meaning the same terrain in both.
    result->records.reserve(active.size());
    dynamic_array<CulledTerrain> kept(kMemTempAlloc);
    kept.reserve(active.size());
    const InstanceID cameraID = camera.GetInstanceID();
    for (Terrain* terrain : active)
    {
        GameObject* gameObject = terrain->GetGameObjectPtr();
        // The camera's culling mask has one bit per layer, so layer 5 tests the mask against 32.
        // The masking with 31 keeps the shift inside the 32-bit word.
        if (gameObject == nullptr || (camera.GetCullingMask() & (1u << (gameObject->GetLayer() & 31u))) == 0)
            continue;
        const Vector3f position = terrain->GetPosition();
        // Positions are pushed to the renderers only on first use or after a move, which spares a
        // terrain that stands still the update.
        if (!terrain->HasCachedPosition() || !(position == terrain->GetCachedPosition()))
        {
            terrain->SetCachedPosition(position);
            terrain->SetRendererPositions(position);
        }
        terrain->ReleaseUnusedRenderers();
        // Pending data changes and material updates are applied before the renderer set is
        // fetched, so the detail selection and the patch building below see current data.
        terrain->FlushChanges();
        terrain->UpdateMaterials();
        Terrain::RendererSet* set = terrain->GetRenderers(cameraID);
        if (set == nullptr)
            continue;
        const Heightmap* heightmap = set->terrain->GetHeightmap();
        if (heightmap == nullptr)
            continue;
        const Vector3f size = heightmap->GetSize();
        // A terrain without ground extent is dropped before a record is made, so it contributes no
        // ground, trees or details.
        if (size.x == 0.0f || size.z == 0.0f)
            continue;
        TerrainCullRecord record;
        record.terrain = terrain->GetInstanceID();
        record.renderer = cameraID;
        record.drawHeightmap = DrawsHeightmap(*terrain);
        record.drawTrees = DrawsTrees(*terrain);
        record.drawDetails = DrawsDetails(*terrain);
        // Recorded even if none of the three draw flags is set; each later pass tests its own
        // flag.
        result->records.push_back(record);
        kept.push_back(CulledTerrain{terrain, set->terrain});
        if (record.drawHeightmap)
        {
            // The test is for equality, not for a bit: only a terrain whose flags hold the
            // heightmap and nothing else gets the unlimited distance. Adding trees or details to
            // the flags brings back the terrain's own splat map distance.
            const float basemapDistance =
                terrain->renderFlags == Terrain::kRenderHeightmap ? kUnlimitedBasemapDistance
                                                                  : terrain->m_SplatMapDistance;
            set->terrain->SelectLevelOfDetail(camera, terrain->m_HeightmapMaximumLOD, terrain->m_HeightmapPixelError,
                                              basemapDistance);
        }
    }

    // Neighbours count only when they are drawn for this camera too, and only at the same resolution.
    static const char* const kMismatch[4] = {
        "Left neighbor of the terrain has a different heightmap resolution. Stop neighboring.",
        "Top neighbor of the terrain has a different heightmap resolution. Stop neighboring.",
        "Right neighbor of the terrain has a different heightmap resolution. Stop neighboring.",
        "Bottom neighbor of the terrain has a different heightmap resolution. Stop neighboring.",
    };
    for (size_t i = 0; i < kept.size(); ++i)
    {
        if (!result->records[i].drawHeightmap)
            continue;
        Terrain* terrain = kept[i].terrain;
        Terrain* const sides[4] = {terrain->GetLeftNeighbor(), terrain->GetTopNeighbor(), terrain->GetRightNeighbor(),
                                   terrain->GetBottomNeighbor()};
        // Starts with all sides null, and SetNeighbors is called even if they stay so, which
        // replaces links left over from an earlier frame whose neighbour is no longer drawn.
        TerrainRenderer* neighbours[4] = {};
        for (int side = 0; side < 4; ++side)
        {
            if (sides[side] == nullptr)
                continue;
            // Looks the neighbour up among the kept terrains to get its renderer for this camera.
            // A neighbour that was culled, or whose heightmap is not drawn, finds no match and
            // leaves the side unlinked.
            for (size_t j = 0; j < kept.size(); ++j)
                if (kept[j].terrain == sides[side] && result->records[j].drawHeightmap)
                    neighbours[side] = kept[j].renderer;
            if (neighbours[side] == nullptr)
                continue;
            const Heightmap* own = kept[i].renderer->GetHeightmap();
            const Heightmap* other = neighbours[side]->GetHeightmap();
            if (own == nullptr || other == nullptr || own->GetWidth() != other->GetWidth() ||
                own->GetHeight() != other->GetHeight())
            {
                LogStringOnce(kMismatch[side], kLogModeScriptingWarning, terrain->GetInstanceID());
                neighbours[side] = nullptr;
            }
        }
        kept[i].renderer->SetNeighbors(neighbours[0], neighbours[1], neighbours[2], neighbours[3]);
    }
    // Needs a loop of its own: the constraint depends on links between terrains, so all of them
    // must be set first, and the resulting detail levels must be settled before patches are built
    // from them.
    for (size_t i = 0; i < kept.size(); ++i)
        if (result->records[i].drawHeightmap)
            kept[i].renderer->EnforceNeighborConstraint();

    for (size_t i = 0; i < kept.size(); ++i)
    {
        TerrainCullRecord& record = result->records[i];
        if (!record.drawHeightmap)
            continue;
        Terrain* terrain = kept[i].terrain;
        const TerrainMaterialSet* materials = terrain->GetMaterialSet();
        // Without passes there is nothing to draw the ground with. The record's patches stay null,
        // which makes the later patch stages skip it.
        if (materials == nullptr || materials->GetPassCount() == 0)
            continue;
        dynamic_array<InstanceID> passes(kMemTempAlloc);
        for (int pass = 0; pass < materials->GetPassCount(); ++pass)
        {
            const Material* material = materials->GetPassMaterial(pass);
            // A missing material still takes a slot, as kInstanceIDNone, so the position in the
            // array remains the pass number.
            passes.push_back(material != nullptr ? material->GetInstanceID() : kInstanceIDNone);
        }
        const Material* basemap = materials->GetBasemapMaterial();
        record.instanced = materials->IsInstanced();
        if (record.instanced)
        {
            // Only instanced terrains get a patch container; for the others a null is passed to
            // BuildRenderers. The geometry pointer refers to the terrain's own object and is not
            // owned by the records.
            record.patches = ZORVA_NEW(TerrainBatchedPatches, kMemTempJobAlloc)();
            record.patches->geometry = &terrain->GetPatchGeometry();
        }
        const Transform* transform = terrain->GetGameObjectPtr()->GetTransformPtr();
        // The terrain's transform serves as the probe anchor only when reflection probes are in
        // use; otherwise no anchor is given.
        const InstanceID anchor = terrain->m_ReflectionProbeUsage > 0 && transform != nullptr
                                      ? transform->GetInstanceID()
                                      : kInstanceIDNone;
        kept[i].renderer->BuildRenderers(int32_t(terrain->GetGameObjectPtr()->GetLayer()),
                                         uint32_t(terrain->m_ShadowCastingMode), terrain->m_ReflectionProbeUsage,
                                         anchor, passes.data(), int(passes.size()),
                                         basemap != nullptr ? basemap->GetInstanceID() : kInstanceIDNone,
                                         record.patches);
    }

    for (size_t i = 0; i < kept.size(); ++i)
    {
        const TerrainCullRecord& record = result->records[i];
        if (!record.drawDetails)
            continue;
        Terrain* terrain = kept[i].terrain;
        Terrain::RendererSet* set = terrain->FindRenderers(cameraID);
        if (set == nullptr)
            continue;
        set->details->RenderDetails(camera, int32_t(terrain->GetGameObjectPtr()->GetLayer()),
                                    terrain->collectDetailPatches, terrain->m_DetailObjectDistance,
                                    terrain->m_DetailObjectDensity);
    }

    for (size_t i = 0; i < kept.size(); ++i)
    {
        if (!result->records[i].drawTrees)
            continue;
        Terrain* terrain = kept[i].terrain;
        Terrain::RendererSet* set = terrain->FindRenderers(cameraID);
        if (set == nullptr || set->trees == nullptr || set->trees->IsEmpty())
            continue;
        const int32_t layer = int32_t(terrain->GetGameObjectPtr()->GetLayer());
        // Only directional lights that affect the terrain's layer are passed on; with no light
        // manager the list stays empty and the trees are still rendered.
        std::vector<Light*> lights;
        if (LightManager* manager = GetLightManagerPtr())
            lights = manager->GetLights(kLightDirectional, layer);
        set->trees->Render(camera, lights.data(), lights.size(), layer, terrain->m_PreserveTreePrototypeLayers,
                           terrain->m_TreeDistance, terrain->m_TreeBillboardDistance, terrain->m_TreeCrossFadeLength);
        // Each terrain appends to the same two arrays, so the tree range runs on across terrains
        // and an item's index identifies it for the whole camera.
        set->trees->AppendCullingItems(result->treeNodes, result->treeBounds);
    }
    // Clearing first makes each element a new one, so all flags start at 0. A plain resize would
    // keep marks from the previous camera for the indices both share.
    m_ProcessedTrees.clear();
    m_ProcessedTrees.resize_initialized(result->treeNodes.size(), 0);
    return result;
}

void TerrainManager::CollectTreeRendererTable(TerrainCullRecords* records, int32_t cameraID,
                                              const CameraLODParameters& parameters, float deltaTime,
                                              dynamic_array<LODDataArray>& table)
{
    if (records == nullptr)
        return;
    for (const TerrainCullRecord& record : records->records)
    {
        if (!record.drawTrees)
            continue;
        Terrain* terrain = object_cast<Terrain>(Object::IDToPointer(record.terrain));
        Terrain::RendererSet* set = terrain != nullptr ? terrain->FindRenderers(record.renderer) : nullptr;
        if (set == nullptr || set->trees == nullptr)
            continue;
        const CameraLODData* selection = set->trees->SelectLODs(cameraID, parameters, deltaTime);
        if (selection == nullptr)
            continue;
        const size_t index = size_t(set->trees->GetLODGroupManager()->GetManagerIndex());
        // The table is indexed by LOD group manager index, so it grows to reach it and fills the
        // gap with empty entries. For index 3 and a table of one entry, it grows to four, with
        // entries 1 and 2 empty.
        if (table.size() <= index)
            table.resize_initialized(index + 1, LODDataArray{});
        // The entry points into the tree renderer's selection and copies nothing, so it is usable
        // only as long as that selection stays in place.
        table[index] = LODDataArray{selection->masks.data(), selection->fades.data(), selection->masks.size()};
    }
}

void TerrainManager::ReleaseTerrainCullRecords(TerrainCullRecords* records)
{
    if (records == nullptr)
        return;
    // The record arrays hold raw pointers and do not free what they point to, so sources and
    // patches are deleted before the container. The source pointers given out by
    // AddTerrainRenderNodes are the same objects and must not be used after this.
    for (ExtraRenderNodeSource* source : records->sources)
        ZORVA_DELETE(source, kMemTempJobAlloc);
    for (TerrainCullRecord& record : records->records)
        if (record.patches != nullptr)
            ZORVA_DELETE(record.patches, kMemTempJobAlloc);
    ZORVA_DELETE(records, kMemTempJobAlloc);
}

void TerrainManager::CollectTerrainRenderNodes(TerrainCullRecords* records, SceneRange& trees, SceneRange& patches)
{
    // Both outputs are reset first, so a null record set yields two empty ranges and not the
    // caller's old values.
    trees = SceneRange();
    patches = SceneRange();
    if (records == nullptr)
        return;
    trees = SceneRange{records->treeBounds.data(), records->treeNodes.data(), records->treeNodes.size()};
    int32_t total = 0;
    for (TerrainCullRecord& record : records->records)
    {
        // A running sum gives each record its first slot in the shared patch range. Records with
        // 4, no and 6 patches get bases 0, 4 and 4, with a total of 10.
        record.renderNodeBase = total;
        if (record.drawHeightmap && record.patches != nullptr)
            total += TerrainRenderer::CountPatches(*record.patches);
    }
    // Sized once, before any pointer into the arrays is taken, because a later growth could move
    // them. The bounds start uninitialized, so FillCullingItems has to write one for each counted
    // patch.
    records->patchNodes.resize_initialized(size_t(total), SceneNode());
    records->patchBounds.resize_uninitialized(size_t(total));
    for (const TerrainCullRecord& record : records->records)
    {
        if (!record.drawHeightmap || record.patches == nullptr)
            continue;
        const Terrain* terrain = object_cast<Terrain>(Object::IDToPointer(record.terrain));
        const GameObject* gameObject = terrain != nullptr ? terrain->GetGameObjectPtr() : nullptr;
        // If the terrain is gone by now, its slots are still filled, with layer 0 and shadow mode
        // 0. Skipping them would leave unset bounds inside the range.
        TerrainRenderer::FillCullingItems(*record.patches, gameObject != nullptr ? int32_t(gameObject->GetLayer()) : 0,
                                          terrain != nullptr ? uint32_t(terrain->m_ShadowCastingMode) : 0u,
                                          records->patchNodes.data() + record.renderNodeBase,
                                          records->patchBounds.data() + record.renderNodeBase);
    }
    // Like the tree range, this is a view into the records' arrays, valid until they are released.
    patches = SceneRange{records->patchBounds.data(), records->patchNodes.data(), size_t(total)};
}

// Requires CollectTerrainRenderNodes to have set the bases, and visible indices in ascending
// order, because one cursor moves forward through them across all records.
void TerrainManager::AddTerrainRenderNodes(TerrainCullRecords* records, const IndexList& visiblePatches,
                                           dynamic_array<ExtraRenderNodeSource*>& sources)
{
    if (records == nullptr)
        return;
    const int32_t* visible = visiblePatches.indices;
    const int32_t* end = visible + visiblePatches.size;
    dynamic_array<uint32_t> local(kMemTempAlloc);
    for (const TerrainCullRecord& record : records->records)
    {
        if (!record.drawHeightmap || record.patches == nullptr)
            continue;
        const int32_t first = record.renderNodeBase;
        const int32_t last = first + TerrainRenderer::CountPatches(*record.patches);
        // Moves to the first visible index of this record; the loop below takes those under its
        // end and makes them local. With bases 0 and 4, counts 4 and 6 and visible indices 1, 3
        // and 5, the first record gets 1 and 3 and the second gets 1.
        visible = std::lower_bound(visible, end, first);
        local.clear();
        for (; visible != end && *visible < last; ++visible)
            local.push_back(uint32_t(*visible - first));
        Terrain* terrain = object_cast<Terrain>(Object::IDToPointer(record.terrain));
        Terrain::RendererSet* set = terrain != nullptr ? terrain->FindRenderers(record.renderer) : nullptr;
        if (set == nullptr || local.empty())
            continue;
        // Starts as nulls, so sets that BuildInstanceData leaves unfilled are skipped by the node
        // source.
        SharedQuadTreeNodeInstanceData* data[TerrainBatchedPatches::kSetCount] = {};
        set->terrain->BuildInstanceData(*record.patches, local.data(), int(local.size()), &ReceivesAll, nullptr, data);
        ExtraRenderNodeSource* source = ZORVA_NEW(TerrainPatchNodeSource, kMemTempJobAlloc)(data);
        // The records own the source and delete it on release; the caller's list only borrows it.
        records->sources.push_back(source);
        sources.push_back(source);
    }
}

void TerrainManager::ClearAllTerrainLightmaps()
{
    dynamic_array<Object*> loaded(kMemTempAlloc);
    FindObjectsOfType(TypeOf<Terrain>(), loaded, false);
    for (Object* object : loaded)
    {
        // Stored terrains (prefabs, assets) keep theirs; only the scenes' terrains are cleared.
        if (object->IsPersistent())
            continue;
        Terrain* terrain = static_cast<Terrain*>(object);
        // Sets both 16-bit halves to 0xFFFF, the static index and the dynamic one. The scale of 1
        // and offset of 0 below are the identity mapping, applied to both lightmap kinds.
        terrain->SetPackedLightmapIndex(0xFFFFFFFFu);
        terrain->SetLightmapScaleOffset(Vector4f(1.0f, 1.0f, 0.0f, 0.0f), 0);
        terrain->SetLightmapScaleOffset(Vector4f(1.0f, 1.0f, 0.0f, 0.0f), 1);
    }
}

void TerrainManager::OffsetTerrainLightmapIndices(Terrain* const* terrains, size_t count, uint32_t staticThreshold,
                                                  uint32_t staticOffset, uint32_t dynamicThreshold,
                                                  uint32_t dynamicOffset)
{
    if (staticOffset == 0 && dynamicOffset == 0)
        return;
    // 0xFFFE and 0xFFFF stand for "none" and "not yet baked".
    auto offset = [](uint32_t index, uint32_t threshold, uint32_t by) {
        // Indices below the threshold and the two reserved values pass through unchanged. With
        // threshold 2 and offset 5, index 1 stays 1, index 3 becomes 8 and 0xFFFE stays 0xFFFE.
        // The mask keeps the sum within its 16-bit half.
        return index >= 0xFFFEu || index < threshold ? index : (index + by) & 0xFFFFu;
    };
    for (size_t i = 0; i < count; ++i)
    {
        Terrain* terrain = terrains[i];
        if (terrain == nullptr)
            continue;
        const uint32_t lightmap = offset(terrain->GetLightmapIndex(0), staticThreshold, staticOffset);
        const uint32_t dynamic = offset(terrain->GetLightmapIndex(1), dynamicThreshold, dynamicOffset);
        // The shift binds tighter than the OR, so the static index lands in the low half and the
        // dynamic one in the high half: 3 and 1 give 0x00010003.
        terrain->SetPackedLightmapIndex(lightmap | dynamic << 16);
    }
}

GameObject* TerrainManager::CreateTerrainObject(Object* terrainData)
{
    // The first string is the object's name, the following ones are component types, and the null
    // pointer ends the variable argument list.
    GameObject& gameObject = CreateGameObject("Terrain", "Transform", "Terrain", nullptr);
    Terrain* terrain = gameObject.QueryComponent<Terrain>();
    if (terrain == nullptr)
        return &gameObject;
    // An object of another type casts to null, so the terrain is then created without data.
    terrain->SetTerrainData(PPtr<TerrainData>(object_cast<TerrainData>(terrainData)));
    terrain->SetAllowAutoConnect(true);
    // With no default terrain material from the pipeline, the terrain keeps its initial material
    // settings. Instanced drawing is switched on only if that material has instancing enabled.
    if (Material* material = GetRenderPipelineDefaultMaterial(kDefaultTerrainMaterialKind))
    {
        terrain->SetMaterialTemplate(PPtr<Material>(material));
        terrain->SetMaterialType(Terrain::kMaterialCustom);
        if (material->GetEnableInstancing())
            terrain->SetDrawInstanced(true);
    }
    // The terrain collider joins here once the terrain physics module exists.
    return &gameObject;
}

Material* TerrainManager::GetTerrainBasemapMaterial(const Terrain* terrain) const
{
    return terrain != nullptr ? terrain->GetBasemapMaterial() : nullptr;
}

AABB TerrainManager::GetTerrainLocalBounds(const Terrain* terrain) const
{
    return terrain != nullptr ? terrain->GetLocalBounds() : kZeroBox;
}

AABB TerrainManager::GetTerrainLocalBoundsForLighting(const Terrain* terrain) const
{
    // Lighting uses the same box as rendering; the separate entry point exists in the interface
    // and simply forwards here, as its world-space counterpart does.
    return GetTerrainLocalBounds(terrain);
}

Terrain* TerrainManager::ToTerrain(Object* object) const
{
    return object_cast<Terrain>(object);
}

AABB TerrainManager::GetTerrainWorldBounds(const Terrain* terrain) const
{
    return terrain != nullptr ? terrain->GetWorldBounds() : kZeroBox;
}

AABB TerrainManager::GetTerrainWorldBoundsForLighting(const Terrain* terrain) const
{
    return GetTerrainWorldBounds(terrain);
}

Object* TerrainManager::GetTerrainData(const Terrain* terrain) const
{
    return terrain != nullptr ? terrain->GetTerrainData() : nullptr;
}

Vector3f TerrainManager::GetTerrainPosition(const Terrain* terrain) const
{
    return terrain != nullptr ? terrain->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}
