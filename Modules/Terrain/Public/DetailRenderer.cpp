/*
 * Keeps one record per render mode and patch, and draws the visible ones for a camera.
 * RenderDetails finds the patches around the camera, creates missing records and schedules their
 * mesh jobs, prepares the shader properties, waits for the jobs in CollectFinishedJobs, and then
 * creates a renderer for each visible mesh. Finished jobs come back through one shared queue, and
 * m_PendingJobs counts those still due; it is back at zero before RenderDetails returns. A record
 * keeps its mesh until it is dropped, so changes to density or details only show after
 * ReloadAllDetails, RemoveDirtyDetails or the clean-up of unused patches has removed it.
 */
#include "Modules/Terrain/Public/DetailRenderer.h"

#include "Modules/Terrain/Public/Heightmap.h"
#include "Modules/Terrain/Public/TerrainData.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/DeviceMatrixHelpers.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/ScriptableRenderLoop/ScriptableRenderContext.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t kDetailMaterialHideFlags = 61;

// Clamped while still a float: a camera far away must not overflow the conversion.
int32_t ClampToGrid(float value, int32_t patchCount)
{
    // On a grid of 16, a value of -3 gives 0, 7.9 gives 7 and 20 gives 15.
    return value < 0.0f ? 0 : value >= float(patchCount) ? patchCount - 1 : int32_t(value);
}

// Below zero moved down by just under one before the truncation.
float FloorToWhole(float value)
{
    // Plain truncation would move -0.25 up to 0; here it becomes trunc(-1.25) = -1, so positions
    // just before the terrain's edge do not count as the first patch.
    return value >= 0.0f ? std::trunc(value) : std::trunc(value - 0.99999994f);
}

struct DetailPropertyIDs
{
    int32_t mainTex = GetPropertyID("_MainTex");
    int32_t cutoff = GetPropertyID("_Cutoff");
    int32_t maxDistanceSqr = GetPropertyID("_maxDistanceSqr");
    int32_t cameraPosition = GetPropertyID("_CameraPosition");
    int32_t waveAndDistance = GetPropertyID("_WaveAndDistance");
    int32_t wavingTint = GetPropertyID("_WavingTint");
    int32_t cameraRight = GetPropertyID("_CameraRight");
    int32_t cameraUp = GetPropertyID("_CameraUp");
};

// A local static is built on the first call and not at program start, so the names are looked up
// once, when a renderer first needs them.
const DetailPropertyIDs& Properties()
{
    static const DetailPropertyIDs ids;
    return ids;
}
} // namespace

// Picks a shader for each mode in steps: the database's own, then the pipeline's default, then the
// one named Diffuse. Without terrain data the reference is empty, so the fallbacks are used. The
// loop only sets a flag, so several missing shaders still give a single warning.
DetailRenderer::DetailRenderer(PPtr<TerrainData> terrainData, const Vector3f& terrainPosition)
    : position(terrainPosition), m_TerrainData(terrainData)
{
    TerrainData* data = m_TerrainData;
    bool fellBack = false;
    for (int32_t mode = 0; mode < kModeCount; ++mode)
    {
        const PPtr<Shader> reference = data ? data->GetDetailDatabase().GetDetailShader(mode) : PPtr<Shader>();
        // Loaded from its file when the reference points at an object not read yet.
        Shader* shader = reference.Dereference();
        if (shader == nullptr)
            shader = object_cast<Shader>(LoadObjectByInstanceID(reference.GetInstanceID()));
        if (shader == nullptr)
        {
            fellBack = true;
            shader = GetRenderPipelineDefaultShader(0);
            if (shader == nullptr)
                if (ScriptMapper* mapper = GetScriptMapperPtr())
                    shader = mapper->FindShader("Diffuse");
        }
        // Without any shader the mode has no material and draws nothing.
        if (shader == nullptr)
            continue;
        m_Materials[mode] = Material::CreateMaterial(shader, kDetailMaterialHideFlags);
        m_Materials[mode]->SetFloat(Properties().cutoff, 0.375f);
    }
    if (fellBack)
        WarningString("Detail rendering shaders not found for the active render pipeline, falling back to default "
                      "shader.");
    m_Queue = AtomicQueue::Create(kMemTerrain);
}

// The order matters: ReloadAllDetails waits for each record's fence, and only after that can no
// job push to the queue any more. Then the nodes left in the queue are deleted, and the queue
// itself goes last.
DetailRenderer::~DetailRenderer()
{
    for (Material*& material : m_Materials)
        if (material != nullptr)
            DestroyObjectHighLevel(material);
    ReloadAllDetails();
    while (AtomicNode* node = m_Queue->Dequeue())
        ZORVA_DELETE(node, kMemDefault);
    AtomicQueue::Destroy(m_Queue, kMemTerrain);
}

// Waits for the job first, as it may still be writing to the mesh and the record. rendererMesh and
// mesh point to the same object, so it is destroyed once and both are cleared. Callers must then
// remove the record from its map: a record that stays is never built again, because RenderDetails
// only builds newly inserted ones.
void DetailRenderer::DropRecord(DetailPatchRenderData& record)
{
    CompleteFence(record.fence);
    if (record.rendererMesh != nullptr)
        DestroyObjectHighLevel(record.rendererMesh);
    record.rendererMesh = record.mesh = nullptr;
    if (record.queueNode != nullptr)
        ZORVA_DELETE(record.queueNode, kMemDefault);
    record.queueNode = nullptr;
}

void DetailRenderer::ReloadAllDetails()
{
    for (PatchMap& map : m_Patches)
    {
        for (auto& entry : map)
            DropRecord(entry.second);
        map.clear();
    }
}

// Drops the records whose patch was marked dirty, so that the next RenderDetails that reaches them
// builds them anew. The flag itself is left set. A record's patch pointer is null until
// CreatePatchMesh has something to draw, hence the null test.
void DetailRenderer::RemoveDirtyDetails()
{
    for (PatchMap& map : m_Patches)
        for (auto it = map.begin(); it != map.end();)
        {
            if (it->second.patch != nullptr && it->second.patch->dirty)
            {
                DropRecord(it->second);
                it = map.erase(it);
            }
            else
                ++it;
        }
}

// Range of patches that the draw distance can reach, with both ends included. For 16 patches over
// 1000 units, a camera at 500 and a distance of 80, the centre is 8 and the reach ceil(1.28) + 1 =
// 3, giving patches 5 to 11. For a camera far outside, the window shrinks to the patches at the
// edge and is not empty; CullPatch then rejects those too far away. Both sizes must be above zero.
DetailPatchWindow DetailRenderer::ComputeWindow(const Vector3f& rel, const Vector3f& size, int32_t patchCount,
                                                float distance)
{
    const float n = float(patchCount);
    const float centreX = FloorToWhole(n * rel.x / size.x + 0.5f);
    const float centreZ = FloorToWhole(n * rel.z / size.z + 0.5f);
    const float reachX = std::trunc(std::ceil(n * distance / size.x) + 1.0f);
    const float reachZ = std::trunc(std::ceil(n * distance / size.z) + 1.0f);
    return DetailPatchWindow{ClampToGrid(centreX - reachX, patchCount), ClampToGrid(centreX + reachX, patchCount),
                             ClampToGrid(centreZ - reachZ, patchCount), ClampToGrid(centreZ + reachZ, patchCount)};
}

// True means that the patch is to be drawn. The distance is measured relative to the terrain, like
// the mesh bounds, while the frustum planes are in world space, so the box is moved by the
// terrain's position for that test. The result is only meaningful once the bounds have been set
// from the finished job.
bool DetailRenderer::CullPatch(const DetailPatchRenderData& record, const Vector3f& rel, const Plane* frustum,
                               float distanceSquared) const
{
    if (record.noMesh || record.rendererMesh == nullptr)
        return false;
    const AABB& local = record.rendererMesh->GetLocalAABB();
    // A patch exactly at the distance stays.
    if (distanceSquared < SqrDistancePointAABB(rel, local))
        return false;
    const AABB world(local.m_Center + position, local.m_Extent);
    return IntersectAABBFrustum(world, frustum);
}

// Polls the queue without sleeping until every scheduled job has been delivered. m_PendingJobs
// must match the number of scheduled jobs exactly: if it were too high, the loop would never end.
// Records arrive in the order in which jobs finish, so each is identified by the address in its
// node.
void DetailRenderer::CollectFinishedJobs(const Vector3f& rel, const Plane* frustum, float distanceSquared)
{
    while (m_PendingJobs > 0)
    {
        AtomicNode* node = m_Queue->Dequeue();
        if (node == nullptr)
            continue;
        // The record's own node stays in the queue as its new dummy; it takes the one handed back.
        DetailPatchRenderData* record = static_cast<DetailPatchRenderData*>(node->Data(0));
        record->queueNode = node;
        Mesh* mesh = record->rendererMesh;
        // The job wrote straight into the vertex memory, so the mesh has to be told here that its
        // channels changed.
        mesh->SetChannelsDirty(mesh->GetAvailableChannels(), true);
        mesh->SetBounds(record->bounds);
        if (record->cullWhenDelivered)
            record->visible = CullPatch(*record, rel, frustum, distanceSquared);
        --m_PendingJobs;
    }
}

void DetailRenderer::RenderDetails(const Camera& camera, int32_t layer, bool collect, float distance, float density)
{
    TerrainData* data = m_TerrainData;
    if (data == nullptr)
        return;
    // The mesh job relies on a density of at most 1: with more, a cell could place more objects
    // than its budget allows.
    density = std::clamp(density, 0.0f, 1.0f);
    DetailDatabase& database = data->GetDetailDatabase();
    if (IsWorldPlaying())
        if (TimeManager* time = GetTimeManagerPtr())
            m_WavingTime += time->GetDeltaTime() * database.GetWavingGrassStrength() * 0.05f;
    // Counts the calls that get this far, not the frames of the engine; the clean-up at the end
    // compares lastUsedFrame with it.
    ++m_Frame;
    m_TerrainSize = data->GetHeightmap().GetSize();
    const int32_t patchCount = database.GetPatchCount();
    // ComputeWindow divides by both sizes. Written as a negated comparison, the test also refuses
    // NaN.
    if (patchCount <= 0 || !(m_TerrainSize.x > 0.0f) || !(m_TerrainSize.z > 0.0f))
        return;
    // Has to come before the atlas texture is read and before any mesh is created, since both use
    // the refreshed prototypes.
    database.UpdateDetailPrototypesIfDirty();
    for (Material* material : m_Materials)
        if (material != nullptr && material->HasProperty(Properties().mainTex))
            material->SetTexture(Properties().mainTex, database.GetAtlasTexture());

    Transform& transform = *camera.GetGameObject().GetTransformPtr();
    const Vector3f eye = transform.GetPosition();
    const Quaternionf rotation = transform.GetRotation();
    const Vector3f rel = eye - position;
    const DetailPatchWindow window = ComputeWindow(rel, m_TerrainSize, patchCount, distance);
    const float distanceSquared = distance * distance;
    Plane frustum[6];
    ExtractProjectionPlanes(camera.GetWorldToClipMatrix(), frustum);

    const bool billboards = m_Materials[kDetailBillboard] != nullptr &&
                            m_Materials[kDetailBillboard]->GetShader() != nullptr &&
                            m_Materials[kDetailBillboard]->GetShader()->IsSupported();
    dynamic_array<DetailPatch>& patches = database.GetPatches();
    // Starts at mode 1 when the billboard shader cannot be used, so no meshes are built for mode
    // 0.
    for (int32_t mode = billboards ? 0 : 1; mode < kModeCount; ++mode)
    {
        // Without collect the whole terrain is visited, so records are created for patches outside
        // the window as well; they are kept but not made visible.
        const int32_t z0 = collect ? window.minZ : 0, z1 = collect ? window.maxZ : patchCount - 1;
        const int32_t x0 = collect ? window.minX : 0, x1 = collect ? window.maxX : patchCount - 1;
        for (int32_t z = z0; z <= z1; ++z)
            for (int32_t x = x0; x <= x1; ++x)
            {
                const int32_t key = x + z * patchCount;
                if (size_t(key) >= patches.size() || patches[size_t(key)].numberOfObjects.empty())
                    continue;
                const int32_t pendingBefore = m_PendingJobs;
                // The record's address is handed to the job and comes back through the queue, so
                // the map must not move its entries when later patches are inserted in this loop.
                auto [it, inserted] = m_Patches[mode].try_emplace(key);
                DetailPatchRenderData& record = it->second;
                if (inserted)
                {
                    record.completionQueue = m_Queue;
                    record.queueNode = ZORVA_NEW(AtomicNode, kMemDefault)();
                    record.rendererMesh = CreatePatchMesh(database, record, x, z, m_TerrainSize, mode, density);
                    // An empty patch keeps its record too, which saves counting its objects again
                    // on each call.
                    record.noMesh = record.rendererMesh == nullptr;
                    record.rendererPatchX = x;
                    record.rendererPatchZ = z;
                    record.created = true;
                    if (record.rendererMesh != nullptr)
                        ++m_PendingJobs;
                }
                record.lastUsedFrame = m_Frame;
                record.visible = false;
                record.cullWhenDelivered = false;
                const bool inWindow = x >= window.minX && x <= window.maxX && z >= window.minZ && z <= window.maxZ;
                if (inWindow)
                {
                    // An unchanged counter means that no job was scheduled for this patch just
                    // now, so its bounds are final and it can be culled at once. A new mesh has no
                    // bounds yet, and its test is left to CollectFinishedJobs.
                    if (m_PendingJobs == pendingBefore)
                        record.visible = CullPatch(record, rel, frustum, distanceSquared);
                    else
                        record.cullWhenDelivered = true;
                }
            }
    }

    const Vector3f right = RotateVectorByQuat(rotation, Vector3f(1.0f, 0.0f, 0.0f));
    const Vector3f up = RotateVectorByQuat(rotation, Vector3f(0.0f, 1.0f, 0.0f));
    const ColorRGBAf& tint = database.GetWavingGrassTint();
    // One sheet per mode, shared by all patches of that mode. The modes differ only in the wave
    // amount, which is zero for lit meshes, so these do not sway.
    ShaderPropertySheet* sheets[kModeCount];
    for (int32_t mode = 0; mode < kModeCount; ++mode)
    {
        ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTerrain);
        sheet->ReserveProperties(6);
        sheet->SetFloat(Properties().maxDistanceSqr, distanceSquared);
        const float cameraPosition[4] = {rel.x, rel.y, rel.z, 1.0f / distanceSquared};
        sheet->SetVector(Properties().cameraPosition, cameraPosition);
        const float wave[4] = {m_WavingTime, database.GetWavingGrassSpeed() * 0.4f,
                               mode == kDetailMeshLit ? 0.0f : database.GetWavingGrassAmount() * 6.0f,
                               distanceSquared};
        sheet->SetVector(Properties().waveAndDistance, wave);
        const float tintValue[4] = {tint.r, tint.g, tint.b, tint.a};
        sheet->SetVector(Properties().wavingTint, tintValue, kShaderPropFlagGamma);
        const float rightValue[4] = {right.x, right.y, right.z, 0.0f};
        sheet->SetVector(Properties().cameraRight, rightValue);
        const float upValue[4] = {up.x, up.y, up.z, 0.0f};
        sheet->SetVector(Properties().cameraUp, upValue);
        // Comes after the last value has been set, so that the hash covers them all.
        sheet->ComputeHash();
        sheets[mode] = sheet;
    }

    // Must run before the loop below, which needs the bounds and the visible flags. Building the
    // sheets between scheduling and waiting gives the jobs time to run meanwhile.
    CollectFinishedJobs(rel, frustum, distanceSquared);

    Matrix4x4f matrix;
    // A translation is enough, as the vertices already hold rotation, scale and their position on
    // the terrain.
    matrix.SetTranslate(position);
    for (int32_t mode = 0; mode < kModeCount; ++mode)
    {
        // A mode left without a material draws nothing.
        const InstanceID material = m_Materials[mode] ? m_Materials[mode]->GetInstanceID() : kInstanceIDNone;
        for (auto& entry : m_Patches[mode])
        {
            if (material == kInstanceIDNone)
                break;
            DetailPatchRenderData& record = entry.second;
            if (!record.visible || record.rendererMesh == nullptr)
                continue;
            MeshIntermediateRenderer* renderer = MeshIntermediateRenderer::Create(
                matrix, record.rendererMesh, material, layer, 0, true, 0, camera.GetInstanceID());
            if (renderer == nullptr)
                continue;
            renderer->SetCustomProperties(sheets[mode]);
            for (int32_t slot = 0; slot < 2; ++slot)
            {
                // A stored index of 0xFFFF is passed on as -1; other values go through unchanged.
                renderer->SetLightmapIndex(lightmapIndices[slot] == 0xFFFF ? -1 : lightmapIndices[slot], slot);
                renderer->SetLightmapST(lightmapScaleOffsets[slot], slot);
            }
        }
        sheets[mode]->Release();
    }

    if (collect)
        for (PatchMap& map : m_Patches)
            for (auto it = map.begin(); it != map.end();)
            {
                // Records visited in this call carry the current number and stay. One last visited
                // in call 100 is dropped in call 101, together with its mesh, and is built again
                // if the camera returns.
                if (it->second.lastUsedFrame < m_Frame)
                {
                    DropRecord(it->second);
                    it = map.erase(it);
                }
                else
                    ++it;
            }
}
