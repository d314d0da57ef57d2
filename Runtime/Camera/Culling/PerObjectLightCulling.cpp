/*
 * Works out which visible lights can reach each render node and stores them, strongest first, in
 * one flat array with a start offset per node. CullPerObjectLights decides which nodes need lights
 * and splits the nodes into ranges; each job runs CullNode over its range and fills a list of its
 * own. CombinePerObjectLights then joins the lists in range order and shifts their offsets to
 * match. GetNodeLights reads the result, which is complete only once the output's lightFence is.
 */
#include "Runtime/Camera/Culling/PerObjectLightCulling.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/DeviceMatrixHelpers.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightUtil.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr size_t kPairsPerJob = 500;
constexpr size_t kReservedLightsPerNode = 5;
constexpr uint16_t kNoLightmap = 0xFFFF;
// Indices below this value count as having a lightmap texture. Tests with less-than therefore turn
// down both reserved values, while a test against kNoLightmap alone lets 0xFFFE through.
constexpr uint16_t kLightmappedWithoutTexture = 0xFFFE;

// The seven consecutive groups of the visible lights: directional; spot, point, area on screen; the same off
// screen.
enum LightGroup
{
    kGroupDirectional,
    kGroupSpot,
    kGroupPoint,
    kGroupArea,
    kGroupOffScreenSpot,
    kGroupOffScreenPoint,
    kGroupOffScreenArea,
    kGroupCount
};

// Shared by all jobs of one call and deleted by CombinePerObjectLights. Each job writes only its
// own list and the scratch offsets of its own nodes, so no lock is needed. The nodes, lights and
// output are borrowed and must stay in place until the combine step ends.
struct PerObjectLightJobData
{
    const RenderNode* nodes;
    const VisibleLightSet* lights;
    PerObjectCullingData* out;
    dynamic_array<uint8_t> nodeWanted{kMemTempJobAlloc};
    // The extra entry closes the last group: group g covers the lights from entry g up to, but not
    // including, entry g + 1.
    int32_t groupBegin[kGroupCount + 1];
    JobRange ranges[kMaxJobRanges];
    int32_t rangeCount;
    dynamic_array<PerObjectLightEntry> lists[kMaxJobRanges];
    dynamic_array<uint32_t> scratchOffsets{kMemTempJobAlloc};
};

bool NodeWantsLights(int32_t renderingPath, const RenderNode& node, const VisibleLightSet& lights)
{
    if (renderingPath == 0 || renderingPath == 1)
        return true;
    const uint16_t lightmap = node.rendererData.lightmapIndex;
    if (GetGraphicsCaps().maxMRTs <= 4 && lightmap != kNoLightmap)
        return true;
    // Slot 0 is taken to be the main light whenever hasMainLight is set.
    if (lights.hasMainLight && !lights.lights.empty() && lights.lights[0].lightMode == 1 &&
        lightmap < kLightmappedWithoutTexture)
        return true;
    if ((node.rendererData.flags & kRendererLightProbeUsageMask) != 0)
        return true;
    // The deferred paths draw forward what is transparent or has no pass of theirs.
    const int32_t passEntry = renderingPath == 2 ? 3 : 4;
    for (int32_t m = 0; m < node.materialCount; ++m)
    {
        const RenderNodeMaterial& slot = node.materials[m];
        const Shader* shader = slot.sharedMaterialData != nullptr ? slot.sharedMaterialData->m_Shader : nullptr;
        const ShaderImpl* impl = shader != nullptr ? shader->GetShaderImpl() : nullptr;
        // A negative queue on the slot means it has none of its own: the shader's queue applies,
        // or the default one when there is no shader implementation.
        int32_t queue = slot.customRenderQueue;
        if (queue < 0)
            queue = impl != nullptr ? impl->GetQueue() : kDefaultRenderQueue;
        if (queue > 2500)
            return true;
        if (impl != nullptr && impl->GetRenderingPathSubShader(passEntry) == -1)
            return true;
    }
    return false;
}

struct NodeContext
{
    const RenderNode* node;
    uint32_t layerBit;
    bool lightmapped;
    Vector3f centre;
};

// A node with a lightmap texture takes only lights of mode 0; a node without one takes lights of
// any mode, as far as the layer mask allows.
bool PassesMaskAndBake(const VisibleLight& light, const NodeContext& n)
{
    if (n.lightmapped && light.lightMode != 0)
        return false;
    return (light.cullingMask & n.layerBit) != 0;
}

void AddLight(dynamic_array<PerObjectLightEntry>& list, const VisibleLight& light, int32_t index, const NodeContext& n)
{
    const SharedLightData& data = *light.light;
    // Distance is measured to the centre of the node's world box, not to its nearest point, so it
    // ranks lights; whether they reach the node is tested elsewhere.
    const Vector3f toLight = data.localToWorld.GetPosition() - n.centre;
    const float key = ComputePerObjectLightKey(light.luminance, data.type, data.shadows.m_Type, Dot(toLight, toLight),
                                               GetEffectiveLightRange(data), light.renderMode);
    list.push_back({index, key});
}

// The lights of one group that pass the mask, the bake state and the group's shape test.
template <bool (*Reaches)(const VisibleLight&, const RenderNode&)>
void LocalGroup(dynamic_array<PerObjectLightEntry>& list, const VisibleLightSet& lights, int32_t begin, int32_t end,
                const NodeContext& n)
{
    for (int32_t i = begin; i < end; ++i)
    {
        // The mask and bake tests run first, as they cost far less than the shape test.
        const VisibleLight& light = lights.lights[size_t(i)];
        if (PassesMaskAndBake(light, n) && Reaches(light, *n.node))
            AddLight(list, light, i, n);
    }
}

// Boxes that merely touch do not overlap: centres 5 apart with extents 2 and 3 fail, as 5 < 5 is
// false. The negated comparison also makes a NaN count as no overlap.
bool BoundsOverlap(const AABB& a, const AABB& b)
{
    for (int k = 0; k < 3; ++k)
        if (!(std::fabs(a.m_Center[k] - b.m_Center[k]) < a.m_Extent[k] + b.m_Extent[k]))
            return false;
    return true;
}

// Appends one node's lights to the job's list and returns where they start there, with the
// off-screen flag in the same word. No end is returned, as the next node's start serves for it; an
// unwanted node adds nothing and so gets an empty run.
uint32_t CullNode(PerObjectLightJobData& d, dynamic_array<PerObjectLightEntry>& list, uint32_t nodeIndex)
{
    const uint32_t start = uint32_t(list.size());
    if (d.nodeWanted[nodeIndex] == 0)
        return start;
    const RenderNode& node = d.nodes[nodeIndex];
    const VisibleLightSet& lights = *d.lights;
    const int32_t* g = d.groupBegin;
    NodeContext n;
    n.node = &node;
    n.layerBit = 1u << (uint32_t(node.layer) & 31u);
    n.lightmapped = node.rendererData.lightmapIndex < kLightmappedWithoutTexture;
    n.centre = node.transformInfo.worldAABB.m_Center;
    // Directional lights have no position to test, so the mask and bake state alone decide.
    for (int32_t i = g[kGroupDirectional]; i < g[kGroupDirectional + 1]; ++i)
    {
        const VisibleLight& light = lights.lights[size_t(i)];
        if (PassesMaskAndBake(light, n))
            AddLight(list, light, i, n);
    }
    LocalGroup<SpotLightReachesNode>(list, lights, g[kGroupSpot], g[kGroupSpot + 1], n);
    // Point and area groups lie next to each other and share the sphere test, so one call runs
    // from the start of one to the end of the other.
    LocalGroup<SphereLightReachesNode>(list, lights, g[kGroupPoint], g[kGroupArea + 1], n);
    // Taken before the off-screen groups are added, since the sort below mixes both kinds and the
    // difference could no longer be seen.
    const size_t onScreenEnd = list.size();
    LocalGroup<SpotLightReachesNode>(list, lights, g[kGroupOffScreenSpot], g[kGroupOffScreenSpot + 1], n);
    LocalGroup<SphereLightReachesNode>(list, lights, g[kGroupOffScreenPoint], g[kGroupOffScreenArea + 1], n);
    // Sorts from this node's start only, so earlier nodes in the list keep their entries. Lights
    // with equal keys come in no fixed order.
    std::sort(list.begin() + start, list.end(),
              [](const PerObjectLightEntry& a, const PerObjectLightEntry& b) { return a.sortKey > b.sortKey; });
    return list.size() != onScreenEnd ? start | kPerObjectLightOffScreenBit : start;
}

void PerObjectLightCullingJob(void* userData, unsigned jobIndex)
{
    PerObjectLightJobData& d = *static_cast<PerObjectLightJobData*>(userData);
    const JobRange& range = d.ranges[jobIndex];
    dynamic_array<PerObjectLightEntry>& list = d.lists[jobIndex];
    // Nodes must be taken in ascending order, because each run in the list ends where the next
    // node's begins.
    for (size_t k = 0; k < range.count; ++k)
    {
        const size_t node = range.startIndex + k;
        d.scratchOffsets[node] = CullNode(d, list, uint32_t(node));
    }
}

void CombinePerObjectLights(void* userData)
{
    PerObjectLightJobData* d = static_cast<PerObjectLightJobData*>(userData);
    PerObjectCullingData& out = *d->out;
    size_t total = 0;
    for (int32_t j = 0; j < d->rangeCount; ++j)
        total += d->lists[j].size();
    out.lightEntries.reserve(out.lightEntries.size() + total);
    const size_t nodeCount = d->scratchOffsets.size();
    out.lightOffsets.resize_uninitialized(nodeCount + 1);
    for (int32_t j = 0; j < d->rangeCount; ++j)
    {
        const JobRange& range = d->ranges[j];
        // Read before the list is appended, so it is the place where this list will begin. With 7
        // entries already there, a node that started at 2 in its own list now starts at 9. The
        // flag is masked off for the addition and put back afterwards.
        const uint32_t base = uint32_t(out.lightEntries.size());
        for (size_t k = 0; k < range.count; ++k)
        {
            const uint32_t word = d->scratchOffsets[range.startIndex + k];
            out.lightOffsets[range.startIndex + k] =
                ((word & kPerObjectLightOffsetMask) + base) | (word & kPerObjectLightOffScreenBit);
        }
        const size_t at = out.lightEntries.size();
        out.lightEntries.resize_uninitialized(at + d->lists[j].size());
        std::copy(d->lists[j].data(), d->lists[j].data() + d->lists[j].size(), out.lightEntries.data() + at);
    }
    // One offset more than there are nodes, so that the last node's run has an end too.
    out.lightOffsets[nodeCount] = uint32_t(out.lightEntries.size());
    ZORVA_DELETE(d, kMemTempJobAlloc);
}
} // namespace

bool SphereLightReachesNode(const VisibleLight& light, const RenderNode& node)
{
    const Sphere sphere(light.sphereCentre, light.sphereRadius);
    // The world box is a quick first test; the second uses the local box with the node's matrix,
    // which fits a rotated node more closely.
    return IntersectSphereAABB(sphere, node.transformInfo.worldAABB) &&
           IntersectSphereTransformedAABB(node.transformInfo.localAABB, node.transformInfo.worldMatrix,
                                          node.transformInfo.transformType, sphere);
}

bool SpotLightReachesNode(const VisibleLight& light, const RenderNode& node)
{
    if (!BoundsOverlap(light.bounds, node.transformInfo.worldAABB))
        return false;
    // The spot's frustum in the node's local space; a tiny range still gives a valid one.
    const SharedLightData& data = *light.light;
    // Far is kept at least about 0.0001 beyond near, so the divisions by their difference below do
    // not hit zero. A range of 0 gives near 0.0001 and far 0.0002.
    const float nearPlane = std::max(data.range * 0.00001f, 0.0001f);
    const float farPlane = data.range > nearPlane + 0.0001f ? data.range : nearPlane + 0.0001f;
    Matrix4x4f m;
    for (float& value : m.m_Data)
        value = 0.0f;
    m.Get(0, 0) = m.Get(1, 1) = data.spotCotangent;
    m.Get(2, 2) = (nearPlane + farPlane) / (nearPlane - farPlane);
    m.Get(2, 3) = 2.0f * nearPlane * farPlane / (nearPlane - farPlane);
    m.Get(3, 2) = -1.0f;
    Matrix4x4f flip;
    // The projection looks down negative z, as its -1 entry shows, so z is mirrored to make the
    // light's positive z axis the viewing direction.
    flip.SetScale(Vector3f(1, 1, -1));
    m *= flip;
    m *= data.worldToLocal;
    // With the node's matrix last, the product takes node-local points to world, to light and then
    // to clip space. The planes drawn from it are thus in local space and can be tested against
    // the local box directly.
    m *= node.transformInfo.worldMatrix;
    Plane planes[6];
    ExtractProjectionPlanes(m, planes);
    return IntersectAABBPlanes(node.transformInfo.localAABB, planes, 6);
}

PerObjectCullingData::~PerObjectCullingData()
{
    // Jobs may still be writing into this object, so its arrays cannot be freed before both fences
    // are complete.
    CompleteFence(lightFence);
    CompleteFence(probeFence);
}

float ComputePerObjectLightKey(float importance, int32_t lightType, int32_t shadowType, float distanceSquared,
                               float range, int32_t renderMode)
{
    // Directional lights do not fade with distance; a shadow raises their key 16 times, so 0.5
    // becomes 8. Other lights are scaled by their attenuation at the given distance. The render
    // mode's bias is added last, so neither factor scales it.
    float key = importance;
    if (lightType == kLightDirectional)
    {
        if (shadowType != 0)
            key *= 16.0f;
    }
    else
    {
        const float d2[4] = {distanceSquared, 0, 0, 0};
        // Only the first lane is used; the others get distance 0 and range 1 as filler.
        const float r2[4] = {range * range, 1, 1, 1};
        float attenuation[4];
        EvaluateLightAttenuation4(d2, r2, attenuation);
        key *= attenuation[0];
    }
    return key + GetRenderModeImportanceBias(renderMode);
}

void CullPerObjectLights(int32_t renderingPath, const RenderNodeQueue& queue, const VisibleLightSet& lights,
                         PerObjectCullingData& out)
{
    CullPerObjectLights(renderingPath, queue.GetNodes(), queue.GetNodeCount(), lights, out);
}

void CullPerObjectLights(int32_t renderingPath, const RenderNode* nodes, int32_t nodeCount,
                         const VisibleLightSet& lights, PerObjectCullingData& out)
{
    const size_t lightCount = lights.lights.size();
    // The output is left as it was; if its offsets are empty, GetNodeLights reports no lights for
    // any node.
    if (nodeCount <= 0 || lightCount == 0)
        return;
    PerObjectLightJobData* d = ZORVA_NEW(PerObjectLightJobData, kMemTempJobAlloc)();
    d->nodes = nodes;
    d->lights = &lights;
    d->out = &out;
    d->nodeWanted.resize_uninitialized(size_t(nodeCount));
    // Decided here, before any job starts, so the jobs need not look into materials and shaders.
    for (int32_t i = 0; i < nodeCount; ++i)
        d->nodeWanted[size_t(i)] = NodeWantsLights(renderingPath, nodes[i], lights) ? 1 : 0;
    // Must follow the order of LightGroup, as the running sums below become that enum's group
    // bounds.
    const int32_t groupSizes[kGroupCount] = {lights.directionalCount, lights.visibleCounts[0], lights.visibleCounts[1],
                                             lights.visibleCounts[2], lights.fadingCounts[0],  lights.fadingCounts[1],
                                             lights.fadingCounts[2]};
    d->groupBegin[0] = 0;
    // Negative sizes count as 0 and no bound passes the light count, so the jobs cannot index
    // beyond the lights.
    for (int32_t g = 0; g < kGroupCount; ++g)
        d->groupBegin[g + 1] = std::min(d->groupBegin[g] + std::max(groupSizes[g], 0), int32_t(lightCount));

    // 1000 nodes with 20 lights make 20000 pairs, hence 40 jobs and at least 25 nodes in each.
    // With very many lights the division can give 0, which is raised to 1 node.
    const size_t pairs = size_t(nodeCount) * lightCount;
    const size_t jobsWanted = (pairs + kPairsPerJob - 1) / kPairsPerJob;
    const size_t minimumPerJob = std::max<size_t>(size_t(nodeCount) / jobsWanted, 1);
    d->rangeCount = ConfigureJobRanges(d->ranges, size_t(nodeCount), minimumPerJob);
    for (int32_t j = 0; j < d->rangeCount; ++j)
    {
        // Set before the reserve, so that the reserved memory already comes from this label.
        d->lists[j].set_memory_label(kMemTempJobAlloc);
        d->lists[j].reserve(d->ranges[j].count * kReservedLightsPerNode);
    }
    d->scratchOffsets.resize_uninitialized(size_t(nodeCount));
    if (!JobQueueExists())
    {
        // Runs the ranges and the combine step at once; the result is ready on return and the
        // fence is not touched.
        for (int32_t j = 0; j < d->rangeCount; ++j)
            PerObjectLightCullingJob(d, unsigned(j));
        CombinePerObjectLights(d);
        return;
    }
    JobKickBatch kick;
    kick.ScheduleJobForEachDepends(out.lightFence, &PerObjectLightCullingJob, d, unsigned(d->rangeCount),
                                   &CombinePerObjectLights, JobFence());
}

const PerObjectLightEntry* GetNodeLights(const PerObjectCullingData& data, uint32_t nodeIndex, int32_t& count,
                                         bool* offScreen)
{
    count = 0;
    if (offScreen != nullptr)
        *offScreen = false;
    // The table has one entry more than there are nodes, so this turns down every index past the
    // last node, and any index at all while the table is empty.
    if (size_t(nodeIndex) + 1 >= data.lightOffsets.size())
        return nullptr;
    const uint32_t word = data.lightOffsets[nodeIndex];
    const uint32_t begin = word & kPerObjectLightOffsetMask;
    // The next word's flag belongs to the next node and must be masked off. With offsets 0, 3, 3,
    // 8, node 1 has no lights and node 2 has 5; for node 1 the count, not the pointer, tells that
    // there are none.
    const uint32_t end = data.lightOffsets[nodeIndex + 1] & kPerObjectLightOffsetMask;
    count = int32_t(end - begin);
    if (offScreen != nullptr)
        *offScreen = (word & kPerObjectLightOffScreenBit) != 0;
    return data.lightEntries.data() + begin;
}
