// Per-object light lists: which nodes get one by rendering path, which lights reach a node (directional by mask
// and bake state, local lights by sphere or spot frustum), the sort keys and the off-screen bit of the offsets,
// with and without the job system.

#include "Runtime/Camera/Culling/PerObjectLightCulling.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightUtil.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Jobs/Internal/JobQueue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Builds render nodes and visible lights by hand, culls the lights against the nodes and checks
// which lights each node lists and in what order. Node and Lights make the input, Cull runs the
// culling and waits for its fence, and NodeLights copies out one node's entries. The result is one
// flat entry array plus an offset array with one element more than there are nodes, so a node's
// entries run from its own offset to the next. An offset also carries a bit for ranges reached
// from off screen. Entries may be read once the fence has completed.
RenderNode Node(const Vector3f& centre, float extent = 0.5f)
{
    RenderNode node;
    // Fields a test doesn't set are zero: no materials, no flags, layer 0. The deferred test
    // relies on this for its nodes without materials.
    std::memset(static_cast<void*>(&node), 0, sizeof(node));
    node.transformInfo.worldMatrix.SetTranslate(centre);
    node.transformInfo.worldAABB = AABB(centre, Vector3f(extent, extent, extent));
    node.transformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(extent, extent, extent));
    node.transformInfo.transformType = 1;
    // 0xFFFF means no lightmap. The zero from the fill would be a valid lightmap index and would
    // make the node drop mixed lights.
    node.rendererData.lightmapIndex = 0xFFFF;
    node.lightProbeProxyVolumeIndex = -1;
    return node;
}

// Visible lights in their groups; records own their shared data.
class Lights
{
public:
    // The reference points into the light list, so it must be used before the next light is added,
    // which may move the records. Directional lights have to be added before local ones, because
    // the groups are just counts over one list.
    VisibleLight& Directional(float luminance, int32_t shadows = 0)
    {
        VisibleLight& r = Add(kLightDirectional, Vector3f(0, 0, 0), 10.0f, luminance);
        // Set through the record's pointer to the shared data, after the record was made, so the
        // sort key still sees it.
        r.light->shadows.m_Type = shadows;
        ++set.directionalCount;
        return r;
    }
    // Group 0 spot, 1 point, 2 area; off screen goes to the fading groups.
    VisibleLight& Local(int32_t type, const Vector3f& position, float range, bool onScreen = true,
                        float luminance = 1.0f)
    {
        VisibleLight& r = Add(type, position, range, luminance);
        r.onScreen = onScreen;
        r.sphereCentre = position;
        r.sphereRadius = range;
        r.bounds = AABB(position, Vector3f(range, range, range));
        const int32_t slot = type == kLightSpot ? 0 : type == kLightPoint ? 1 : 2;
        // Picks the on-screen or the fading counts, then raises the slot for the type. Lights must
        // be added in this group order, or the counts would describe the wrong records.
        ++(onScreen ? set.visibleCounts : set.fadingCounts)[slot];
        return r;
    }
    VisibleLightSet set;

private:
    VisibleLight& Add(int32_t type, const Vector3f& position, float range, float luminance)
    {
        SharedLightData* data = ZORVA_NEW(SharedLightData, kMemCamera)(kMemCamera);
        data->type = type;
        data->range = range;
        data->spotAngle = 90.0f;
        data->localToWorld.SetTranslate(position);
        // The inverse is taken once the position is set; light space is where a spot light's cone
        // can be tested.
        data->localToWorld.InvertAffine(data->worldToLocal);
        data->Precalc(false);
        VisibleLight record = MakeVisibleLight(*data, false);
        // The record keeps its own reference, so the one from creation can be given back here.
        data->Release();
        // Overrides what MakeVisibleLight worked out, so the expected keys follow from the test's
        // own numbers.
        record.luminance = luminance;
        record.onScreen = true;
        set.lights.push_back(record);
        return set.lights.back();
    }
};

std::vector<PerObjectLightEntry> NodeLights(const PerObjectCullingData& data, uint32_t node, bool* offScreen = nullptr)
{
    int32_t count = 0;
    const PerObjectLightEntry* entries = GetNodeLights(data, node, count, offScreen);
    // A copy, so the result stays valid when the data is culled again. A count of 0 gives an empty
    // vector.
    return std::vector<PerObjectLightEntry>(entries, entries + count);
}

void Cull(int32_t path, const std::vector<RenderNode>& nodes, const VisibleLightSet& lights, PerObjectCullingData& out)
{
    CullPerObjectLights(path, nodes.data(), int32_t(nodes.size()), lights, out);
    // Jobs may still be writing offsets and entries until this returns.
    CompleteFence(out.lightFence);
}

TEST(PerObjectLightCulling, NothingIsScheduledWithoutLightsOrNodes)
{
    Lights none;
    const std::vector<RenderNode> nodes = {Node(Vector3f(0, 0, 0))};
    PerObjectCullingData data;
    Cull(1, nodes, none.set, data);
    EXPECT_TRUE(data.lightFence.IsEmpty());
    EXPECT_TRUE(data.lightOffsets.empty());
    // Asking for a node is allowed even when no offsets were made, and gives an empty list.
    EXPECT_TRUE(NodeLights(data, 0).empty());

    Lights one;
    one.Directional(1.0f);
    Cull(1, {}, one.set, data);
    EXPECT_TRUE(data.lightOffsets.empty());
}

TEST(PerObjectLightCulling, LocalLightsReachNodesByTheirShapesAndTheOffScreenBitMarksTheRange)
{
    Lights l;
    l.Local(kLightPoint, Vector3f(0, 0, 0), 2.0f);
    l.Local(kLightPoint, Vector3f(20, 0, 0), 2.0f, false);
    // The lights cover x from -2 to 2 and from 18 to 22. The nodes at 1 and -1 touch the first,
    // the one at 21 the second, and the one at 10 neither.
    const std::vector<RenderNode> nodes = {Node(Vector3f(1, 0, 0)), Node(Vector3f(10, 0, 0)), Node(Vector3f(21, 0, 0)),
                                           Node(Vector3f(-1, 0, 0))};
    PerObjectCullingData data;
    Cull(1, nodes, l.set, data);
    // Four nodes plus the closing offset, which equals the total number of entries.
    ASSERT_EQ(5u, data.lightOffsets.size());
    // Starts as true, so the false below must have been written by the call.
    bool offScreen = true;
    ASSERT_EQ(1u, NodeLights(data, 0, &offScreen).size());
    EXPECT_FALSE(offScreen);
    EXPECT_TRUE(NodeLights(data, 1, &offScreen).empty()) << "no light reaches it";
    EXPECT_FALSE(offScreen);
    EXPECT_EQ(0u, data.lightOffsets[1] & kPerObjectLightOffScreenBit);
    const std::vector<PerObjectLightEntry> far = NodeLights(data, 2, &offScreen);
    ASSERT_EQ(1u, far.size());
    EXPECT_EQ(1, far[0].lightIndex);
    EXPECT_TRUE(offScreen) << "reached only by an off-screen light";
    EXPECT_EQ(0u, data.lightOffsets[3] & kPerObjectLightOffScreenBit) << "the next node is unaffected";
    EXPECT_EQ(data.lightEntries.size(), data.lightOffsets[4]);

    // A spot light points along +z: a node in front is lit, one behind is not, also when the range is below
    // 0.0001 (near 0.0001, far 0.0002).
    for (float range : {5.0f, 0.00005f})
    {
        SCOPED_TRACE(range);
        Lights spot;
        VisibleLight& s = spot.Local(kLightSpot, Vector3f(0, 0, 0), range);
        // Cotangent 1 is a half angle of 45 degrees, matching the spot angle of 90 set in Add.
        s.light->spotCotangent = 1.0f;
        // The box is larger than the range and reaches both nodes, so it can't be what rules out
        // the node behind.
        s.bounds = AABB(Vector3f(0, 0, 0), Vector3f(range + 1.0f, range + 1.0f, range + 1.0f));
        // For the tiny range the node spans 0.00014 to 0.00016, between the near and far
        // distances.
        const float depth = range < 0.001f ? 0.00015f : 2.0f;
        const float extent = range < 0.001f ? 0.00001f : 0.5f;
        const std::vector<RenderNode> spotNodes = {Node(Vector3f(0, 0, depth), extent),
                                                   Node(Vector3f(0, 0, -0.5f), 0.4f)};
        PerObjectCullingData spotData;
        Cull(1, spotNodes, spot.set, spotData);
        EXPECT_EQ(1u, NodeLights(spotData, 0).size()) << "in front";
        EXPECT_TRUE(NodeLights(spotData, 1).empty()) << "behind";
    }
}

TEST(PerObjectLightCulling, KeysRankShadowsRenderModesAndDistance)
{
    // Importance times 16 for a shadowed directional light; attenuation 1 / (1 + 25 d² / r²) for local lights.
    EXPECT_EQ(32.0f, ComputePerObjectLightKey(2.0f, kLightDirectional, 1, 0.0f, 0.0f, 0));
    EXPECT_EQ(2.0f, ComputePerObjectLightKey(2.0f, kLightDirectional, 0, 0.0f, 0.0f, 0));
    // Squared distance 4 and range 4 give 1 / (1 + 6.25), about 0.138. The shadow argument is 1
    // here too, but a point light gets no factor of 16.
    EXPECT_FLOAT_EQ(1.0f / (1.0f + 25.0f * 4.0f / 16.0f),
                    ComputePerObjectLightKey(1.0f, kLightPoint, 1, 4.0f, 4.0f, 0));
    // Render mode 1 adds 1000 and mode 2 takes 1000 away, which outweighs ordinary importance: 1
    // becomes 1001 or -999.
    EXPECT_EQ(1001.0f, ComputePerObjectLightKey(1.0f, kLightDirectional, 0, 0, 0, 1));
    EXPECT_EQ(-999.0f, ComputePerObjectLightKey(1.0f, kLightDirectional, 0, 0, 0, 2));

    Lights l;
    l.Directional(1.0f);
    l.Directional(1.0f, 2);
    VisibleLight& notImportant = l.Directional(5.0f);
    notImportant.renderMode = 2;
    VisibleLight& masked = l.Directional(1.0f);
    masked.cullingMask = 1u << 3;
    VisibleLight& mixed = l.Directional(3.0f);
    mixed.lightMode = 1;
    std::vector<RenderNode> nodes = {Node(Vector3f(0, 0, 0)), Node(Vector3f(0, 0, 0))};
    nodes[1].rendererData.lightmapIndex = 2;
    PerObjectCullingData data;
    // The keys are 1 for light 0, 16 for shadowed light 1, 5 - 1000 = -995 for light 2 and 3 for
    // light 4. Sorted downwards that is 1, 4, 0, 2. Light 3 is masked out. On the second node
    // light 4 drops out as well, leaving three.
    Cull(0, nodes, l.set, data);
    const std::vector<PerObjectLightEntry> entries = NodeLights(data, 0);
    ASSERT_EQ(4u, entries.size()) << "the masked light misses layer 0";
    EXPECT_EQ(1, entries[0].lightIndex);
    EXPECT_EQ(16.0f, entries[0].sortKey);
    EXPECT_EQ(4, entries[1].lightIndex);
    EXPECT_EQ(0, entries[2].lightIndex);
    EXPECT_EQ(2, entries[3].lightIndex) << "render mode 2 sorts last";
    EXPECT_EQ(3u, NodeLights(data, 1).size()) << "a lightmapped node drops the mixed light";
}

TEST(PerObjectLightCulling, DeferredPathsListOnlyNodesDrawnForward)
{
    Lights l;
    l.Directional(1.0f);
    RenderNodeMaterial opaque = {nullptr, 2000};
    RenderNodeMaterial transparent = {nullptr, 2501};
    std::vector<RenderNode> nodes = {Node(Vector3f(0, 0, 0)), Node(Vector3f(0, 0, 0)), Node(Vector3f(0, 0, 0)),
                                     Node(Vector3f(0, 0, 0))};
    nodes[0].materialCount = 1;
    nodes[0].materials = &opaque;
    // One transparent material is enough to list the whole node, even next to an opaque one.
    RenderNodeMaterial both[2] = {opaque, transparent};
    nodes[1].materialCount = 2;
    nodes[1].materials = both;
    // This node and the next have no materials, so it can only be the flag or the lightmap index
    // that gets them listed.
    nodes[2].rendererData.flags = 1u << 15;
    nodes[3].rendererData.lightmapIndex = 0xFFFE;
    for (int32_t path : {2, 3})
    {
        SCOPED_TRACE(path);
        PerObjectCullingData data;
        Cull(path, nodes, l.set, data);
        EXPECT_TRUE(NodeLights(data, 0).empty()) << "opaque, drawn deferred";
        EXPECT_EQ(1u, NodeLights(data, 1).size()) << "one material at queue 2501";
        EXPECT_EQ(1u, NodeLights(data, 2).size()) << "uses light probes";
        EXPECT_EQ(1u, NodeLights(data, 3).size()) << "lightmapped without texture, with few render targets";
    }
}

TEST(PerObjectLightCulling, JobsGiveTheSameListsAsOneLoop)
{
    Lights l;
    // Reaches all 400 nodes, which accounts for 400 entries on its own.
    l.Directional(0.5f, 1);
    // Group by group: spot and point lights on screen, then off screen.
    for (bool onScreen : {true, false})
        for (int32_t type : {kLightSpot, kLightPoint})
            for (int i = 0; i < 6; ++i)
                l.Local(type, Vector3f(float(i) * 3.0f, 0, onScreen ? 4.0f : 12.0f), 4.0f, onScreen, 1.0f + float(i));
    std::vector<RenderNode> nodes;
    // A grid of 20 by 20 nodes, one unit apart in x and z.
    for (int i = 0; i < 400; ++i)
        nodes.push_back(Node(Vector3f(float(i % 20), 0, float(i / 20)), 0.4f));

    PerObjectCullingData inline_;
    Cull(1, nodes, l.set, inline_);
    // The first run came before this queue was created, so without an existing queue it went
    // through the plain loop. A queue that was already there is left running afterwards.
    const bool ownQueue = !JobQueueExists();
    if (ownQueue)
        JobQueue::CreateGlobal("PerObjectLightTest", "Worker", 2);
    PerObjectCullingData jobs;
    // Called directly and not through Cull, so the fence can be checked before it is completed.
    CullPerObjectLights(1, nodes.data(), int32_t(nodes.size()), l.set, jobs);
    EXPECT_FALSE(jobs.lightFence.IsEmpty());
    // Must come before the queue is destroyed, since the jobs run on it.
    CompleteFence(jobs.lightFence);
    if (ownQueue)
        JobQueue::DestroyGlobal();
    ASSERT_EQ(inline_.lightOffsets.size(), jobs.lightOffsets.size());
    // Equal offsets mean the same number of lights for each node and the same off-screen bits.
    for (size_t i = 0; i < jobs.lightOffsets.size(); ++i)
        EXPECT_EQ(inline_.lightOffsets[i], jobs.lightOffsets[i]) << i;
    ASSERT_EQ(inline_.lightEntries.size(), jobs.lightEntries.size());
    // More entries than nodes shows that local lights were listed too, not just the directional
    // one.
    EXPECT_GT(jobs.lightEntries.size(), nodes.size());
}
} // namespace
