// Scene culling of one camera's ranges: the node tests as a table, the plane groups against the planes one by
// one, the slices of a range split over the job workers and closed up in order, and the bounds union.

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Culling/SceneNodeCulling.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/Tests/TestRenderers.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Jobs/Internal/JobQueue.h"

#include <gtest/gtest.h>

#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace
{
using renderertest::TestRenderer;

// An orthographic box view from -10 to 10 on every axis: six planes facing inward.
CullingParameters BoxParameters()
{
    CullingParameters p;
    // A point is inside where normal · point + distance is not negative. The first plane keeps x
    // >= -10 and the second x <= 10, so a node at x = 20 gives -20 + 10 = -10 and is outside, even
    // with its half-size of 0.5.
    const Plane planes[6] = {Plane(1, 0, 0, 10),  Plane(-1, 0, 0, 10), Plane(0, 1, 0, 10),
                             Plane(0, -1, 0, 10), Plane(0, 0, 1, 10),  Plane(0, 0, -1, 10)};
    for (int i = 0; i < 6; ++i)
        p.cullingPlanes[i] = planes[i];
    p.cullingPlaneCount = 6;
    p.cullingMask = 0xFFFFFFFFu;
    return p;
}

// Nodes with their bounds, culled through the scene-culling jobs into one visible list.
struct RangeFixture
{
    // Every node points at this one renderer. The tests tell nodes apart by index and need the
    // pointer only to be set.
    TestRenderer renderer;
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;

    // Adds a node and its unit box together, since both arrays are read by the same index. The
    // returned reference lasts only until the next Add, which may move the vector, so callers use
    // it at once.
    SceneNode& Add(const Vector3f& center, uint32_t layer = 0, uint32_t flags = 0)
    {
        SceneNode node;
        node.renderer = &renderer;
        node.layer = layer;
        node.flags = flags;
        nodes.push_back(node);
        bounds.push_back(AABB(center, Vector3f(0.5f, 0.5f, 0.5f)));
        return nodes.back();
    }
    std::vector<int32_t> Cull(const CullingParameters& base)
    {
        // Works on a copy, so the caller's parameters never keep a pointer to the local range.
        CullingParameters parameters = base;
        SceneRange range{bounds.data(), nodes.data(), nodes.size()};
        parameters.sceneRanges = &range;
        parameters.sceneRangeCount = 1;
        CullingOutput output;
        AllocateVisibleLists(&range, 1, output);
        JobFence fence;
        ScheduleSceneCullingJobs(fence, JobFence(), parameters, output);
        // The jobs use the range, the parameters and the output, all of them locals here, so they
        // must finish before the result is read or the function returns.
        CompleteFence(fence);
        // The indices are copied out because FreeVisibleLists releases the storage they are in.
        std::vector<int32_t> visible(output.visible[0].indices, output.visible[0].indices + output.visible[0].size);
        FreeVisibleLists(output);
        return visible;
    }
};

TEST(SceneCulling, NodeTestsAsATable)
{
    // Indexed by LOD group: group 1 has selected level bit 0x2. A node of that group with mask 0x1
    // shares no bit and is culled, while 0x3 & 0x2 leaves 0x2 and keeps it. Group 0 means no
    // group, so its entry decides nothing.
    const uint8_t lodMasks[2] = {0, 0x2};
    const LODDataArray lod{lodMasks, nullptr, 2};
    struct Case
    {
        const char* what;
        Vector3f center;
        uint32_t layer;
        uint32_t flags;
        uint8_t lodMask;
        uint32_t cullingMask;
        int32_t layerCull;
        float layerDistance;
        bool visible;
    };
    // The flags hold the LOD group in the low bits and the shadow casting mode from bit 30. All
    // centers but one lie inside the box view, so each other row is decided by the test it names.
    // In the distance rows a center at 9 is past the limit of 5 and one at 4 is within it.
    const Case cases[] = {
        {"inside", {0, 0, 0}, 0, 0, 0, ~0u, kLayerCullNone, 0, true},
        {"outside a plane", {20, 0, 0}, 0, 0, 0, ~0u, kLayerCullNone, 0, false},
        {"shadows only is never visible", {0, 0, 0}, 0, 3u << 30, 0, ~0u, kLayerCullNone, 0, false},
        {"shadows on stays", {0, 0, 0}, 0, 1u << 30, 0, ~0u, kLayerCullNone, 0, true},
        {"layer outside the mask", {0, 0, 0}, 3, 0, 0, ~(1u << 3), kLayerCullNone, 0, false},
        {"pending removal is never visible", {0, 0, 0}, 0, kSceneNodePendingRemoval, 0, ~0u, kLayerCullNone, 0, false},
        {"LOD group 0 skips the LOD test", {0, 0, 0}, 0, 0, 0, ~0u, kLayerCullNone, 0, true},
        {"LOD mask sharing no bit", {0, 0, 0}, 0, 1, 0x1, ~0u, kLayerCullNone, 0, false},
        {"LOD mask sharing a bit", {0, 0, 0}, 0, 1, 0x3, ~0u, kLayerCullNone, 0, true},
        {"spherical distance 0 keeps the layer", {0, 0, 9}, 0, 0, 0, ~0u, kLayerCullSpherical, 0, true},
        {"spherical beyond the distance", {0, 0, 9}, 0, 0, 0, ~0u, kLayerCullSpherical, 5, false},
        {"spherical within the distance", {0, 0, 4}, 0, 0, 0, ~0u, kLayerCullSpherical, 5, true},
        {"planar behind the layer plane", {0, 0, 9}, 0, 0, 0, ~0u, kLayerCullPlanar, 5, false},
        {"planar before the layer plane", {0, 0, 4}, 0, 0, 0, ~0u, kLayerCullPlanar, 5, true},
    };
    for (const Case& c : cases)
    {
        RangeFixture range;
        range.Add(c.center, c.layer, c.flags).lodMask = c.lodMask;
        CullingParameters parameters = BoxParameters();
        parameters.cullingMask = c.cullingMask;
        parameters.lodData = &lod;
        parameters.lodDataCount = 1;
        parameters.layerCull = c.layerCull;
        // Only the node's own layer gets a distance, so the row shows that the limit is looked up
        // by layer.
        parameters.layerCullDistances[c.layer] = c.layerDistance;
        // The range holds a single node, so a list of size 1 means it is visible.
        EXPECT_EQ(c.visible, range.Cull(parameters).size() == 1) << c.what;
    }
}

// Nodes in a row that name different LOD selections, one of them missing: each answers by its own selection,
// as a node culled on its own would.
TEST(SceneCulling, NodesOfDifferentLODSelectionsInARowAnswerEachByItsOwn)
{
    const uint8_t firstMasks[3] = {0, 0x1, 0x4};
    const uint8_t secondMasks[2] = {0, 0x2};
    const LODDataArray lod[2] = {{firstMasks, nullptr, 3}, {secondMasks, nullptr, 2}};
    struct Node
    {
        uint16_t lodDataIndex;
        uint32_t group;
        uint8_t lodMask;
    };
    // Indices 2 and 3 name no LOD data, as only two selections exist, and their nodes are hidden.
    // So is node 6, whose group 2 lies past the two entries of the second selection. Node 1 fails
    // and node 2 passes with the same group and selection: 0x1 & 0x2 is 0, 0x2 & 0x2 is not.
    const Node nodes[] = {{0, 1, 0x1}, {1, 1, 0x1}, {1, 1, 0x2}, {0, 2, 0x4}, {2, 1, 0x1}, {0, 1, 0x1},
                          {1, 2, 0x2}, {0, 2, 0x2}, {1, 1, 0x2}, {3, 1, 0x2}, {0, 0, 0x0}, {0, 1, 0x3}};
    const bool visible[] = {true, false, true, true, false, true, false, false, true, false, true, true};
    RangeFixture range;
    std::vector<int32_t> expected;
    for (size_t i = 0; i < sizeof(nodes) / sizeof(nodes[0]); ++i)
    {
        SceneNode& node = range.Add(Vector3f(0, 0, 0), 0, nodes[i].group);
        node.lodDataIndex = nodes[i].lodDataIndex;
        node.lodMask = nodes[i].lodMask;
        if (visible[i])
            expected.push_back(int32_t(i));
    }
    CullingParameters parameters = BoxParameters();
    parameters.lodData = lod;
    parameters.lodDataCount = 2;
    EXPECT_EQ(expected, range.Cull(parameters));
    // The test of a single node must agree with the culling of the whole row. Every box sits at
    // the origin, inside all planes, so bounds can't cause a difference.
    for (size_t i = 0; i < range.nodes.size(); ++i)
        EXPECT_EQ(visible[i], CullingNodePasses(range.nodes[i], parameters)) << "node " << i;
}

// Nodes that follow others of their group take the group's selection from them, and only nodes of that very
// group and LOD data do; each still answers by its own layer, mask and removal, as a node culled alone would.
TEST(SceneCulling, NodesAfterOthersOfTheirGroupAnswerByTheirOwnGroupAndTests)
{
    // Group 65537 shares its low 16 bits with group 1.
    constexpr uint32_t kFarGroup = 0x10001;
    // Sized to 65538 so that group 65537 has an entry of its own. Were the group cut to 16 bits,
    // its node would read the 0 of group 1 and vanish.
    std::vector<uint8_t> firstMasks(kFarGroup + 1, 0);
    // Groups 1 and 3 keep mask 0 in this selection, so no level of theirs is visible.
    firstMasks[2] = 0x2;
    firstMasks[kFarGroup] = 0x1;
    const uint8_t secondMasks[2] = {0, 0x1};
    const LODDataArray lod[2] = {{firstMasks.data(), nullptr, firstMasks.size()}, {secondMasks, nullptr, 2}};
    struct Node
    {
        const char* what;
        uint16_t lodDataIndex;
        uint32_t flags;
        uint8_t lodMask;
        uint32_t layer;
        bool visible;
    };
    // The order of the rows matters. A level that fails right after one that passed shows that
    // only the group's selection may carry over, not the answer. Rows that fail by layer or
    // removal stand between nodes of group 2, which must still pass afterward. Group 3 starts with
    // a node on a masked layer, so the next one must still get the right selection.
    const Node nodes[] = {
        {"group 1 has no level", 0, 1, 0x1, 0, false},
        {"group 1 again", 0, 1, 0x2, 0, false},
        {"group 1 of the other selection", 1, 1, 0x1, 0, true},
        {"group 1 after another selection", 0, 1, 0x4, 0, false},
        {"a level of group 2 not selected", 0, 2, 0x1, 0, false},
        {"the selected level of group 2", 0, 2, 0x2, 0, true},
        {"a level of group 2 not selected after the selected one", 0, 2, 0x1, 0, false},
        {"group 2 on a layer outside the mask", 0, 2, 0x2, 5, false},
        {"group 2 waiting for removal", 0, 2 | kSceneNodePendingRemoval, 0x2, 0, false},
        {"the selected level of group 2 again", 0, 2, 0x3, 0, true},
        {"no group", 0, 0, 0, 0, true},
        {"group 3 on a layer outside the mask", 0, 3, 0x1, 5, false},
        {"group 3 has no level", 0, 3, 0x1, 0, false},
        {"group 1 behind group 3", 0, 1, 0x1, 0, false},
        {"group 65537 after group 1", 0, kFarGroup, 0x1, 0, true},
        {"group 2 casting shadows", 0, 2 | (1u << 30), 0x2, 0, true},
        {"group 1 of the other selection waiting for removal", 1, 1 | kSceneNodePendingRemoval, 0x1, 0, false},
    };
    RangeFixture range;
    std::vector<int32_t> expected;
    for (size_t i = 0; i < sizeof(nodes) / sizeof(nodes[0]); ++i)
    {
        SceneNode& node = range.Add(Vector3f(0, 0, 0), nodes[i].layer, nodes[i].flags);
        node.lodDataIndex = nodes[i].lodDataIndex;
        node.lodMask = nodes[i].lodMask;
        if (nodes[i].visible)
            expected.push_back(int32_t(i));
    }
    CullingParameters parameters = BoxParameters();
    // Takes layer 5 out of the mask. Every other layer stays.
    parameters.cullingMask = ~(1u << 5);
    parameters.lodData = lod;
    parameters.lodDataCount = 2;
    EXPECT_EQ(expected, range.Cull(parameters));
    for (size_t i = 0; i < range.nodes.size(); ++i)
        EXPECT_EQ(nodes[i].visible, CullingNodePasses(range.nodes[i], parameters)) << nodes[i].what;
}

TEST(SceneCulling, SevenPlanesInTwoGroupsAnswerAsThePlanesOneByOne)
{
    // The fixed seed gives the same planes and boxes on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    CullingParameters parameters;
    parameters.cullingMask = ~0u;
    parameters.cullingPlaneCount = 7;
    // Each plane has a unit normal and lies 4 from the origin, which is inside all seven. The
    // centers reach 8 on each axis, so many boxes fall outside or straddle a plane.
    for (int i = 0; i < 7; ++i)
        parameters.cullingPlanes[i] = Plane(Normalize(Vector3f(unit(random), unit(random), unit(random))), 4.0f);
    RangeFixture range;
    for (int i = 0; i < 2000; ++i)
    {
        range.Add(Vector3f(unit(random) * 8, unit(random) * 8, unit(random) * 8));
        range.bounds.back().m_Extent = Vector3f(std::fabs(unit(random)), std::fabs(unit(random)), 0.2f);
    }
    std::vector<int32_t> expected;
    for (size_t i = 0; i < range.nodes.size(); ++i)
    {
        // The reference answer takes the planes one at a time and depends on no grouping.
        if (IntersectAABBPlanes(range.bounds[i], parameters.cullingPlanes, 7))
            expected.push_back(int32_t(i));
    }
    // Guards the comparison: if nearly all or nearly none of the 2000 boxes passed, a broken plane
    // test could still match.
    ASSERT_GT(expected.size(), 100u);
    ASSERT_LT(expected.size(), 1900u);
    EXPECT_EQ(expected, range.Cull(parameters));

    // The same through the list filter, and six planes cut fewer.
    std::vector<int32_t> all(range.nodes.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = int32_t(i);
    IndexList list{all.data(), int32_t(all.size()), int32_t(all.size())};
    // Filters in place: the kept indices move to the front in order and size shrinks, so only the
    // first size entries count afterward.
    FilterByPlanes(range.bounds.data(), parameters, list);
    EXPECT_EQ(expected, std::vector<int32_t>(all.data(), all.data() + list.size));
    parameters.cullingPlaneCount = 6;
    // Dropping a plane can only let more nodes in. Strictly more shows that the seventh plane, in
    // the second group, really cuts some on its own.
    EXPECT_GT(range.Cull(parameters).size(), expected.size());
}

std::mutex s_SliceMutex;
std::vector<int32_t> s_SliceSizes;
// A node filter that removes nothing and only notes how large a slice is. It reads reservedSize,
// the room given to the slice, because size counts only listed nodes. Slices can run at the same
// time, hence the mutex.
void RecordSlice(const AABB*, const SceneNode*, IndexList& visible, void*)
{
    std::lock_guard<std::mutex> lock(s_SliceMutex);
    s_SliceSizes.push_back(visible.reservedSize);
}

TEST(SceneCulling, ARangeOf257NodesOnThreeWorkersIsCulledInTwoSlicesClosedUpInOrder)
{
    JobQueue::CreateGlobal("Job", "Worker", 3);
    RangeFixture range;
    std::vector<int32_t> expected;
    for (int i = 0; i < 257; ++i)
    {
        // Every third node of the first slice and the first nodes of the second lie outside.
        const bool outside = (i < 129 && i % 3 == 0) || (i >= 129 && i < 140);
        // 43 nodes of the first slice and 11 of the second lie outside, leaving 86 and 117
        // visible. Closing up must therefore move the second slice's results down to start at 86,
        // giving 203 indices without a gap.
        range.Add(Vector3f(outside ? 50.0f : 0.0f, 0, 0));
        if (!outside)
            expected.push_back(i);
    }
    CullingParameters parameters = BoxParameters();
    parameters.nodeFilter = &RecordSlice;
    s_SliceSizes.clear();
    EXPECT_EQ(expected, range.Cull(parameters));
    // The queue is global, so it is destroyed before the test ends and later tests don't inherit
    // its workers.
    JobQueue::DestroyGlobal();
    // The slices may finish in either order, so the sizes are sorted before they are compared with
    // 128 and 129.
    std::sort(s_SliceSizes.begin(), s_SliceSizes.end());
    EXPECT_EQ((std::vector<int32_t>{128, 129}), s_SliceSizes);
}

std::vector<std::thread::id> s_SliceThreads;
void RecordSliceThread(const AABB*, const SceneNode*, IndexList&, void*)
{
    std::lock_guard<std::mutex> lock(s_SliceMutex);
    s_SliceThreads.push_back(std::this_thread::get_id());
}

// Once a range's cull has shown itself cheaper than a hand-over, the next one is done by the scheduling
// thread before the schedule returns, in the same slices and to the same list as the jobs make it.
TEST(SceneCulling, ACheapRangeIsCulledOnTheSchedulingThreadToTheSameList)
{
    // A range of one slice: split, it runs on a worker or on the waiting thread.
    constexpr int kNodes = 64;
    RangeFixture range;
    std::vector<int32_t> expected;
    for (int i = 0; i < kNodes; ++i)
    {
        // Two independent reasons to be culled: every fifth node lies at x = 50, and every third
        // is on layer 2, which the mask 0x3 leaves out. Node 4 is visible, node 5 fails by
        // position and node 8 by layer.
        range.Add(Vector3f(i % 5 == 0 ? 50.0f : float(i % 7), 0, 0), uint32_t(i % 3));
        if (i % 5 != 0 && i % 3 != 2)
            expected.push_back(i);
    }
    CullingParameters parameters = BoxParameters();
    parameters.cullingMask = 0x3;
    parameters.nodeFilter = &RecordSliceThread;
    // RangeFixture::Cull hides the fence, which this test must inspect between scheduling and
    // completion, so the steps are written out here.
    SceneRange sceneRange{range.bounds.data(), range.nodes.data(), range.nodes.size()};
    parameters.sceneRanges = &sceneRange;
    parameters.sceneRangeCount = 1;
    JobQueue::CreateGlobal("Job", "Worker", 3);
    const size_t slices = size_t(SceneCullingSliceCount(kNodes));
    bool onThisThread = false;
    // A slice preempted on a loaded machine makes one estimate dear; a few tries find a cheap one.
    for (int attempt = 0; attempt < 20 && !onThisThread; ++attempt)
    {
        SCOPED_TRACE(attempt);
        CullingOutput output;
        AllocateVisibleLists(&sceneRange, 1, output);
        s_SliceThreads.clear();
        JobFence fence;
        ScheduleSceneCullingJobs(fence, JobFence(), parameters, output);
        // An empty fence after scheduling means that nothing was handed to a job and the list is
        // already made. It must be read before CompleteFence.
        onThisThread = fence.IsEmpty();
        CompleteFence(fence);
        EXPECT_EQ(expected, std::vector<int32_t>(output.visible[0].indices,
                                                 output.visible[0].indices + output.visible[0].size));
        FreeVisibleLists(output);
        // Whichever way the range was culled, the filter ran once per slice. All work is complete
        // by now, so the vector is read without the mutex.
        EXPECT_EQ(slices, s_SliceThreads.size());
        if (onThisThread)
        {
            for (const std::thread::id& id : s_SliceThreads)
                EXPECT_EQ(std::this_thread::get_id(), id);
        }
    }
    JobQueue::DestroyGlobal();
    EXPECT_TRUE(onThisThread);
}

TEST(SceneCulling, EmptyRangesScheduleNothingAndCountAsEmpty)
{
    // The range with four nodes and null pointers counts as non-empty: the node count decides, not
    // the pointers. It is only counted here and never culled.
    const SceneRange ranges[3] = {SceneRange{}, SceneRange{nullptr, nullptr, 4}, SceneRange{}};
    EXPECT_EQ(1, CountNonEmptyRanges(ranges, 3));
    CullingParameters parameters = BoxParameters();
    SceneRange empty[2];
    parameters.sceneRanges = empty;
    parameters.sceneRangeCount = 2;
    CullingOutput output;
    AllocateVisibleLists(empty, 2, output);
    JobFence fence;
    ScheduleSceneCullingJobs(fence, JobFence(), parameters, output);
    EXPECT_TRUE(fence.IsEmpty());
    // A list is allocated for an empty range too, so it can be read and has size 0 even though no
    // job ran.
    EXPECT_EQ(0, output.visible[0].size);
    FreeVisibleLists(output);
}

TEST(SceneCulling, ListFiltersKeepOrderAndTheBoundsUnionOfOneBoxIsThatBox)
{
    RangeFixture range;
    // The four nodes are: shadows only, plain on layer 2, pending removal, and plain. The visible
    // filter keeps 1 and 3. The casting filter also keeps 0, which draws nothing itself but still
    // casts a shadow.
    range.Add(Vector3f(0, 0, 0), 0, 3u << 30);
    range.Add(Vector3f(1, 0, 0), 2);
    range.Add(Vector3f(2, 0, 0), 0, kSceneNodePendingRemoval);
    range.Add(Vector3f(3, 0, 0));
    range.nodes[1].dynamicOccludee = 0;
    CullingParameters parameters = BoxParameters();
    std::vector<int32_t> indices = {0, 1, 2, 3};
    IndexList visible{indices.data(), 4, 4};
    FilterVisibleNodes(range.bounds.data(), range.nodes.data(), parameters, visible);
    EXPECT_EQ((std::vector<int32_t>{1, 3}), std::vector<int32_t>(indices.data(), indices.data() + visible.size));
    // The filter above overwrote the indices in place, so the list is filled again for the next
    // one.
    indices = {0, 1, 2, 3};
    IndexList casting{indices.data(), 4, 4};
    FilterCastingNodes(range.bounds.data(), range.nodes.data(), parameters, casting);
    EXPECT_EQ((std::vector<int32_t>{0, 1, 3}), std::vector<int32_t>(indices.data(), indices.data() + casting.size));

    int32_t otherStorage[4];
    IndexList other{otherStorage, 0, 4};
    // Nodes that are not dynamic occludees move to the second list and the rest close up in the
    // first: {0, 1, 3} becomes {0, 3} and {1}. The second list starts empty, with room for every
    // node.
    SplitByDynamicOccludee(range.nodes.data(), casting, other);
    EXPECT_EQ((std::vector<int32_t>{0, 3}), std::vector<int32_t>(indices.data(), indices.data() + casting.size));
    ASSERT_EQ(1, other.size);
    EXPECT_EQ(1, otherStorage[0]);

    std::vector<int32_t> candidates(4);
    IndexList built{candidates.data(), 0, 4};
    BuildCandidateList(range.nodes.data(), 0, 4, parameters, built);
    // Building a list from the nodes 0 to 3 finds as many as the visible filter kept.
    EXPECT_EQ(2, built.size);

    int32_t one = 3;
    // The indices in the list pick the boxes: index 3 is the box centered at x = 3 with half-size
    // 0.5, so x runs from 2.5 to 3.5.
    const MinMaxAABB box = ComputeBoundsUnion(range.bounds.data(), IndexList{&one, 1, 1});
    EXPECT_EQ(Vector3f(2.5f, -0.5f, -0.5f), box.m_Min);
    EXPECT_EQ(Vector3f(3.5f, 0.5f, 0.5f), box.m_Max);
    const MinMaxAABB none = ComputeBoundsUnion(range.bounds.data(), IndexList{});
    // The union of no boxes is inverted, with min above max, which sets it apart from a real box
    // of size zero at the origin.
    EXPECT_GT(none.m_Min.x, none.m_Max.x);
}
} // namespace
