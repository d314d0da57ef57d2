// The terrain renderer's quad tree without a device: the level choice by projected error with forced and
// clamped levels, the neighbour constraint inside one terrain and across a border, edge masks, and patch
// renderers that have no patch.

#include "Modules/Terrain/Public/QuadTreeBatchedNodeRenderer.h"
#include "Modules/Terrain/Public/TerrainData.h"
#include "Modules/Terrain/Public/TerrainIndexGenerator.h"
#include "Modules/Terrain/Public/TerrainRenderer.h"
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tests/Support/EngineTestHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace
{
class TerrainRendererTest : public EngineTest
{
protected:
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DestroyObjectHighLevel(object);
        EngineTest::TearDown();
    }
    // Flat ground of the resolution, 100 units high at normalised height 1, with a spike at each sample given.
    TerrainData& NewData(int resolution, const std::vector<std::pair<int, int>>& spikes = {})
    {
        TerrainData* data = TerrainData::CreateFromCode();
        m_Objects.push_back(data);
        Heightmap& heightmap = data->GetHeightmap();
        heightmap.SetResolution(resolution);
        heightmap.SetScale(Vector3f(1.0f, 100.0f, 1.0f));
        for (const std::pair<int, int>& spike : spikes)
            heightmap.SetRawHeight(spike.first, spike.second, 10000);
        heightmap.RecomputePatches(0, 0, heightmap.GetWidth(), heightmap.GetHeight(), false);
        return *data;
    }
    std::vector<Object*> m_Objects;
};

// The leaves of the tree as "level:x,y" in node order.
std::vector<std::string> Leaves(const TerrainRenderer& renderer)
{
    std::vector<std::string> leaves;
    for (int i = 0; i < renderer.GetNodeCount(); ++i)
    {
        const QuadTreeNode& node = renderer.GetNodeAt(i);
        if (node.state == QuadTreeNode::kLeaf)
            leaves.push_back(std::to_string(node.level) + ":" + std::to_string(node.x) + "," + std::to_string(node.y));
    }
    return leaves;
}

int LeafLevel(const TerrainRenderer& renderer, int sampleX, int sampleY)
{
    for (int level = 0; level <= renderer.GetLevels(); ++level)
    {
        const QuadTreeNode* node = renderer.GetNode(sampleX / (16 << level), sampleY / (16 << level), level);
        if (node != nullptr && node->state == QuadTreeNode::kLeaf)
            return level;
    }
    return -1;
}

TEST_F(TerrainRendererTest, ACameraInsideAPatchSplitsItToTheForcedLevel)
{
    TerrainData& data = NewData(129); // 3 levels, every error 0
    TerrainRenderer renderer(data.GetInstanceID(), Vector3f(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(3, renderer.GetLevels());
    EXPECT_EQ(85, renderer.GetNodeCount());
    EXPECT_EQ(Vector3f(10.0f + 8.0f, 0.0f, 8.0f), renderer.GetNode(0, 0, 0)->bounds.m_Center);

    struct Case
    {
        int maxLevel;
        int cameraLeafLevel;
        size_t leaves;
    };
    // Inside the box of patch (0, 0) of level 0, at the world position of sample (5, 5).
    const Vector3f camera(15.0f, 0.0f, 5.0f);
    for (const Case& c : {Case{0, 0, 4 + 3 + 3}, Case{-3, 0, 10}, Case{2, 2, 4}, Case{3, 3, 1}, Case{10, 3, 1}})
    {
        renderer.SelectLevelOfDetail(camera, 1000.0f, c.maxLevel, 1000.0f);
        EXPECT_EQ(c.cameraLeafLevel, LeafLevel(renderer, 5, 5)) << "maximum level " << c.maxLevel;
        EXPECT_EQ(c.leaves, Leaves(renderer).size()) << "maximum level " << c.maxLevel;
    }
    // Far away, flat ground is one patch; closer than its error a patch splits.
    renderer.SelectLevelOfDetail(Vector3f(-500.0f, 0.0f, 0.0f), 1000.0f, 0, 100.0f);
    EXPECT_EQ(std::vector<std::string>{"3:0,0"}, Leaves(renderer));
    EXPECT_EQ(0, renderer.GetNodeAt(84).flags & QuadTreeNode::kNear) << "beyond the basemap distance";
    renderer.SelectLevelOfDetail(Vector3f(-500.0f, 0.0f, 0.0f), 1000.0f, 0, 3.4028235e38f);
    EXPECT_NE(0, renderer.GetNodeAt(84).flags & QuadTreeNode::kNear) << "the greatest basemap distance";
}

TEST_F(TerrainRendererTest, ProjectedErrorsChooseFinerPatchesWhereTheGroundIsRough)
{
    // A spike at an odd sample: every level above the finest has an error in the patches holding it.
    TerrainData& data = NewData(129, {{57, 9}});
    TerrainRenderer renderer(data.GetInstanceID(), Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(10000.0f / 32766.0f * 100.0f, renderer.GetNode(1, 0, 1)->maxError);
    // Distance from (64, 200, 64) to the boxes is below 1000 x error only where the error is not 0.
    renderer.SelectLevelOfDetail(Vector3f(64.0f, 200.0f, 64.0f), 1000.0f, 0, 1000.0f);
    EXPECT_EQ(0, LeafLevel(renderer, 57, 9));
    EXPECT_EQ(1, LeafLevel(renderer, 16, 16));
    EXPECT_EQ(2, LeafLevel(renderer, 100, 10)) << "two levels coarser than its neighbour (3, 0) of level 0";
    // A smaller factor (a lower pixel height or a larger pixel error) keeps the tree coarser.
    EXPECT_GT(TerrainRenderer::ComputeLevelOfDetailFactor(60.0f, 0.3f, 1080.0f, 5.0f),
              TerrainRenderer::ComputeLevelOfDetailFactor(60.0f, 0.3f, 540.0f, 5.0f));
    EXPECT_NEAR(540.0f / (2.0f * 5.0f * std::tan(30.0f * float(M_PI) / 180.0f)),
                TerrainRenderer::ComputeLevelOfDetailFactor(60.0f, 0.3f, 540.0f, 5.0f), 1e-3f);

    renderer.EnforceNeighborConstraint();
    // The level-2 patch beside (3, 0) of level 0 was split; its quarter at the seam is one level coarser.
    EXPECT_EQ(QuadTreeNode::kSplit, renderer.GetNode(1, 0, 2)->state);
    EXPECT_EQ(1, LeafLevel(renderer, 64, 0));
    EXPECT_EQ(1, LeafLevel(renderer, 100, 10));
    // Every leaf now touches leaves within one level.
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y)
            for (const std::pair<int, int>& step : {std::pair<int, int>{1, 0}, {0, 1}})
            {
                if (x + step.first >= 8 || y + step.second >= 8)
                    continue;
                EXPECT_LE(std::abs(LeafLevel(renderer, 16 * x, 16 * y) -
                                   LeafLevel(renderer, 16 * (x + step.first), 16 * (y + step.second))),
                          1)
                    << x << ", " << y;
            }
    // The fine leaf stitches its right edge to the coarser one; the coarse leaf keeps its left edge whole.
    const QuadTreeNode& fine = *renderer.GetNode(3, 0, 0);
    EXPECT_EQ(15 & ~int(kTerrainEdgeColumn16), renderer.ComputeEdgeMask(fine));
    EXPECT_EQ(15, renderer.ComputeEdgeMask(*renderer.GetNode(2, 0, 1)));
}

TEST_F(TerrainRendererTest, NeighbouringTerrainsStitchAcrossTheirBorderOnlyAtEqualResolution)
{
    TerrainData& leftData = NewData(65);
    TerrainData& rightData = NewData(65);
    TerrainData& largeData = NewData(129);
    TerrainRenderer left(leftData.GetInstanceID(), Vector3f(0.0f, 0.0f, 0.0f));
    TerrainRenderer right(rightData.GetInstanceID(), Vector3f(64.0f, 0.0f, 0.0f));
    TerrainRenderer large(largeData.GetInstanceID(), Vector3f(64.0f, 0.0f, 0.0f));
    left.SetNeighbors(nullptr, nullptr, &right, nullptr);
    right.SetNeighbors(&left, nullptr, nullptr, nullptr);

    // The left terrain is split to its finest level at its right border, the right one is a single patch.
    const Vector3f camera(63.0f, 0.0f, 5.0f);
    left.SelectLevelOfDetail(camera, 1000.0f, 0, 1000.0f);
    right.SelectLevelOfDetail(camera, 0.0f, 0, 1000.0f);
    EXPECT_EQ(std::vector<std::string>{"2:0,0"}, Leaves(right)) << "one unit beyond the camera";
    left.EnforceNeighborConstraint();
    right.EnforceNeighborConstraint();
    EXPECT_EQ(1, LeafLevel(right, 0, 0));
    EXPECT_EQ(1, LeafLevel(right, 0, 63));
    EXPECT_EQ(0, LeafLevel(left, 63, 0));
    // The finer side stitches its border edge, the coarser side keeps its own edge whole: the seam matches.
    EXPECT_EQ(15 & ~int(kTerrainEdgeColumn16), left.ComputeEdgeMask(*left.GetNode(3, 0, 0)));
    EXPECT_EQ(15, right.ComputeEdgeMask(*right.GetNode(0, 0, 1)));

    // A neighbour of another resolution is not crossed into: edges there stay whole and it is not split.
    left.SetNeighbors(nullptr, nullptr, &large, nullptr);
    large.SetNeighbors(&left, nullptr, nullptr, nullptr);
    left.SelectLevelOfDetail(camera, 1000.0f, 0, 1000.0f);
    large.SelectLevelOfDetail(camera, 0.0f, 0, 1000.0f);
    left.EnforceNeighborConstraint();
    EXPECT_EQ(std::vector<std::string>{"3:0,0"}, Leaves(large));
    EXPECT_EQ(15, left.ComputeEdgeMask(*left.GetNode(3, 0, 0)));
    EXPECT_EQ(15, large.ComputeEdgeMask(*large.GetNode(0, 0, 3)));
}

TEST_F(TerrainRendererTest, PatchMeshesHoldTheFinestPatchesAtFullResolution)
{
    TerrainData& data = NewData(33, {{17, 3}});
    data.SetName("Hill");
    TerrainRenderer renderer(data.GetInstanceID(), Vector3f(100.0f, 5.0f, 0.0f));
    dynamic_array<Mesh*> meshes(kMemTempAlloc);
    renderer.CreatePatchMeshes(meshes);
    ASSERT_EQ(4u, meshes.size());
    const char* names[4] = {"Hill[0][0]", "Hill[1][0]", "Hill[0][1]", "Hill[1][1]"};
    for (size_t i = 0; i < 4; ++i)
    {
        m_Objects.push_back(meshes[i]);
        EXPECT_STREQ(names[i], meshes[i]->GetName());
        EXPECT_EQ(289u, meshes[i]->GetVertexCount());
        EXPECT_EQ(TerrainIndexGenerator::GetPatchIndexCount(15), meshes[i]->GetSubMesh(0).indexCount);
    }
    // Patch (1, 0) starts at sample 16: its vertex 1 of row 3 is the spike at (17, 3), in terrain space.
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    meshes[1]->GetVertices(positions);
    EXPECT_EQ(Vector3f(17.0f, 10000.0f / 32766.0f * 100.0f, 3.0f), positions[3 * 17 + 1]);
    EXPECT_EQ(Vector3f(24.0f, meshes[1]->GetLocalAABB().m_Center.y, 8.0f), meshes[1]->GetLocalAABB().m_Center);
}

TEST_F(TerrainRendererTest, APatchRendererWithoutAPatchOrOwnerAddsNoNode)
{
    TerrainData& data = NewData(33);
    TerrainRenderer renderer(data.GetInstanceID(), Vector3f(0.0f, 0.0f, 0.0f));
    RenderNodeQueue queue(kMemTempAlloc);
    const uint32_t first = queue.AppendNodes(2);
    PageAllocatorBlock block(queue.GetPageAllocator());
    QuadTreeNode node;
    for (QuadTreeNodeRenderer* patch : {QuadTreeNodeRenderer::Create(&renderer, nullptr, 0, kInstanceIDNone),
                                        QuadTreeNodeRenderer::Create(nullptr, &node, 0, kInstanceIDNone)})
    {
        ASSERT_NE(nullptr, patch);
        RenderNodePrepareInfo info{0.0f, first, &block, nullptr};
        EXPECT_EQ(kRenderNodeNone, patch->AddAsRenderNode(queue, info));
        delete patch;
    }
    EXPECT_EQ(nullptr, node.vertexBuffer);
}
} // namespace

namespace
{
bool LeftOfSixty(void*, const AABB& bounds)
{
    return bounds.m_Center.x < 60.0f;
}
} // namespace

TEST_F(TerrainRendererTest, InstancedPatchesAreListedByEdgeMaskAndBecomeInstanceRecordsOfTheVisibleOnes)
{
    TerrainData& data = NewData(129, {{57, 9}});
    TerrainRenderer renderer(data.GetInstanceID(), Vector3f(10.0f, 0.0f, 0.0f));
    renderer.SelectLevelOfDetail(Vector3f(20.0f, 50.0f, 10.0f), 1000.0f, 0, 60.0f);
    renderer.EnforceNeighborConstraint();
    const InstanceID splat[2] = {InstanceID(11), InstanceID(12)};
    TerrainBatchedPatches batched;
    renderer.BuildRenderers(0, 1, 0, kInstanceIDNone, splat, 2, InstanceID(13), &batched);

    // Every leaf once, in the list of its edge mask; beyond the basemap distance in the basemap set.
    const std::vector<std::string> leaves = Leaves(renderer);
    ASSERT_EQ(int(leaves.size()), TerrainRenderer::CountPatches(batched));
    int perSet[2] = {0, 0};
    for (int set = 0; set < 2; ++set)
        for (int mask = 0; mask < 16; ++mask)
            for (const QuadTreeNode* node : batched.lists[set][mask])
            {
                ++perSet[set];
                EXPECT_EQ(node->state, QuadTreeNode::kLeaf);
                EXPECT_EQ(mask, renderer.ComputeEdgeMask(*node));
                EXPECT_EQ(set == 0, (node->flags & QuadTreeNode::kNear) != 0);
            }
    ASSERT_GT(perSet[0], 0);
    ASSERT_GT(perSet[1], 0);
    // One batched renderer per set: the splat passes, the basemap material.
    ASSERT_NE(nullptr, batched.renderers[0]);
    ASSERT_NE(nullptr, batched.renderers[1]);
    EXPECT_EQ(2, batched.renderers[0]->GetMaterialCount());
    EXPECT_EQ(InstanceID(12), batched.renderers[0]->GetMaterial(1));
    EXPECT_EQ(1, batched.renderers[1]->GetMaterialCount());
    EXPECT_EQ(InstanceID(13), batched.renderers[1]->GetMaterial(0));
    EXPECT_EQ(Vector4f(1.0f / 129, 1.0f / 129, 1.0f / 128, 1.0f / 128), batched.renderers[0]->GetReciprocalSize());
    EXPECT_EQ(Vector4f(1.0f, 100.0f * 65535.0f / 32766.0f, 1.0f, 16.0f), batched.renderers[1]->GetHeightScale());

    // All visible: one record per patch, (16 x, 16 y, 2^level, level), grouped by mask.
    std::vector<uint32_t> all(leaves.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = uint32_t(i);
    std::vector<AABB> bounds(all.size());
    TerrainRenderer::FillPatchBounds(batched, bounds.data());
    SharedQuadTreeNodeInstanceData* records[2] = {};
    renderer.BuildInstanceData(batched, all.data(), int(all.size()), &LeftOfSixty, nullptr, records);
    for (int set = 0; set < 2; ++set)
    {
        ASSERT_NE(nullptr, records[set]);
        const SharedQuadTreeNodeInstanceData& record = *records[set];
        EXPECT_EQ(batched.renderers[set], record.renderer);
        ASSERT_EQ(size_t(perSet[set]), record.instances.size());
        size_t at = 0;
        MinMaxAABB world(batched.lists[set][0].empty() ? AABB() : batched.lists[set][0][0]->bounds);
        bool first = true;
        for (int mask = 0; mask < 16; ++mask)
        {
            EXPECT_EQ(batched.lists[set][mask].size(), record.instanceCounts[mask]);
            for (const QuadTreeNode* node : batched.lists[set][mask])
            {
                const Vector4f& instance = record.instances[at++];
                EXPECT_EQ(Vector4f(16.0f * node->x, 16.0f * node->y, float(1 << node->level), float(node->level)),
                          instance);
                if (first)
                    world = MinMaxAABB(node->bounds);
                first = false;
                world.Encapsulate(node->bounds.GetMin());
                world.Encapsulate(node->bounds.GetMax());
            }
        }
        EXPECT_EQ(world.GetCenter(), record.worldBounds.m_Center);
        EXPECT_EQ(world.GetExtent(), record.worldBounds.m_Extent);
        EXPECT_EQ(world.GetCenter() - Vector3f(10.0f, 0.0f, 0.0f), record.localBounds.m_Center);
    }
    // The receivers: only the splat patches whose centre lies left of x = 60.
    MinMaxAABB receivers(Vector3f(1e9f, 1e9f, 1e9f), Vector3f(-1e9f, -1e9f, -1e9f));
    int receiving = 0;
    for (int mask = 0; mask < 16; ++mask)
        for (const QuadTreeNode* node : batched.lists[0][mask])
            if (node->bounds.m_Center.x < 60.0f)
            {
                receivers.Encapsulate(node->bounds.GetMin());
                receivers.Encapsulate(node->bounds.GetMax());
                ++receiving;
            }
    ASSERT_GT(receiving, 0);
    ASSERT_LT(receiving, perSet[0]);
    EXPECT_EQ(receivers.GetCenter(), records[0]->receiverBounds.m_Center);
    EXPECT_EQ(receivers.GetExtent(), records[0]->receiverBounds.m_Extent);
    records[0]->Release();
    records[1]->Release();

    // Only the first splat patch visible: one record of it; the basemap set has none. Receiving nothing
    // leaves the receiver box all zero.
    const uint32_t one = 0;
    const QuadTreeNode* firstPatch = nullptr;
    for (int mask = 0; mask < 16 && firstPatch == nullptr; ++mask)
        if (!batched.lists[0][mask].empty())
            firstPatch = batched.lists[0][mask][0];
    renderer.BuildInstanceData(batched, &one, 1, nullptr, nullptr, records);
    ASSERT_NE(nullptr, records[0]);
    EXPECT_EQ(nullptr, records[1]);
    EXPECT_EQ(1u, records[0]->instances.size());
    EXPECT_EQ(firstPatch->bounds.m_Center, records[0]->worldBounds.m_Center);
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), records[0]->receiverBounds.m_Extent);
    EXPECT_EQ(bounds[0].m_Center, firstPatch->bounds.m_Center);
    records[0]->Release();
    renderer.BuildInstanceData(batched, nullptr, 0, nullptr, nullptr, records);
    EXPECT_EQ(nullptr, records[0]);
    EXPECT_EQ(nullptr, records[1]);

    // Without a basemap material every patch is a splat patch; no patch renderer was made meanwhile.
    renderer.BuildRenderers(0, 1, 0, kInstanceIDNone, splat, 2, kInstanceIDNone, &batched);
    EXPECT_EQ(int(leaves.size()), TerrainRenderer::CountPatches(batched));
    for (int mask = 0; mask < 16; ++mask)
        EXPECT_TRUE(batched.lists[1][mask].empty());
    EXPECT_NE(nullptr, batched.renderers[0]);
    EXPECT_EQ(nullptr, batched.renderers[1]) << "no basemap material";
}

TEST_F(TerrainRendererTest, PatchVertexDataCoversTheFinestPatchesInsideTheVolume)
{
    TerrainData& data = NewData(33, {{5, 20}});
    TerrainRenderer renderer(data.GetInstanceID(), Vector3f(100.0f, 0.0f, 0.0f));
    // Only the left column of patches (world x 100 to 116) lies on the kept side of x = 110.
    const Plane keepLeft(Vector3f(-1.0f, 0.0f, 0.0f), 110.0f);
    dynamic_array<SharedMeshData*> blocks(kMemTempAlloc);
    renderer.CollectPatchVertexData(blocks, &keepLeft, 1);
    ASSERT_EQ(2u, blocks.size());
    const uint32_t fullIndices = TerrainIndexGenerator::GetPatchIndexCount(15);
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        const SharedMeshData& block = *blocks[i];
        ASSERT_EQ(289u, block.GetVertexCount());
        ASSERT_EQ(1u, block.m_SubMeshes.size());
        EXPECT_EQ(fullIndices, block.m_SubMeshes[0].indexCount);
        EXPECT_EQ(fullIndices * 2, block.m_IndexBuffer.size());
        EXPECT_EQ(289u, block.m_SubMeshes[0].vertexCount);
        EXPECT_EQ(Vector3f(8.0f, renderer.GetNode(0, int(i), 0)->bounds.m_Center.y, 8.0f + 16.0f * i),
                  block.m_SubMeshes[0].localAABB.m_Center);
    }
    // The second block is patch (0, 1): the spike at sample (5, 20) is its vertex (5, 4), relative to the terrain.
    const Vector3f* positions = reinterpret_cast<const Vector3f*>(blocks[1]->m_VertexData.GetData());
    EXPECT_EQ(5.0f, positions[4 * 17 + 5].x);
    EXPECT_EQ(20.0f, positions[4 * 17 + 5].z);
    EXPECT_NEAR(10000.0f / 32766.0f * 100.0f, positions[4 * 17 + 5].y, 1e-3f);
    EXPECT_EQ(0.0f, positions[0].y);
    for (SharedMeshData* block : blocks)
        block->Release();
}
