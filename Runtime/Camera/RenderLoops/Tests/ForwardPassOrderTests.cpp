// The forward loop's two pass orders: opaque items by the coarse distance bucket ahead of the material when
// front-to-back is on (by material when off), first passes first; transparent items farther first, and the
// slots of one node in slot order at equal distance; and the render-object list of nodes in sorting groups.

#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class ForwardPassOrderTest : public RenderLoopGLESTest
{
protected:
    void SetUp() override
    {
        RenderLoopGLESTest::SetUp();
        m_Nodes.Build(m_Queue);
        m_Context.queue = &m_Queue;
        m_Loop = SharedObjectFactory<GfxDeviceAsyncCommand::Arg>::Create<ForwardShaderRenderLoop>(kMemTempAlloc);
        m_Loop->context = &m_Context;
    }
    void TearDown() override
    {
        m_Loop->Release();
        m_Queue.Clear(false);
        RenderLoopGLESTest::TearDown();
    }
    // An entry of node `node`; the item is its pass 0.
    ForwardPassItem Add(uint32_t node, uint32_t sortKey, float distance, uint32_t slot = 0, bool first = true)
    {
        RenderObjectEntry entry = {};
        entry.nodeIndex = node;
        entry.sortKey = sortKey;
        entry.sortDistance = distance;
        entry.renderQueue = 2000;
        entry.materialIndexBits = uint16_t(slot << 1);
        entry.sortingGroupWord = 0xFFFFFu << 12;
        m_Loop->entries.push_back(entry);
        return ForwardPassItem{nullptr, int32_t(m_Loop->entries.size() - 1), first ? kForwardItemFirstPass : 0u};
    }

    renderlooptest::RecordingNodes m_Nodes{{1, 1, 1}};
    RenderNodeQueue m_Queue{kMemTempJobAlloc};
    RenderLoopContext m_Context{kMemTempAlloc};
    ForwardShaderRenderLoop* m_Loop = nullptr;
};

TEST_F(ForwardPassOrderTest, OpaqueItemsGoNearestBucketFirstAheadOfTheirMaterial)
{
    const ForwardPassItem nearWithLateMaterial = Add(0, 900u << 20, -1.0f);
    const ForwardPassItem farWithEarlyMaterial = Add(1, 100u << 20, -1000.0f);
    m_Loop->frontToBack = true;
    EXPECT_TRUE(ForwardOpaqueItemLess(*m_Loop, nearWithLateMaterial, farWithEarlyMaterial));
    EXPECT_FALSE(ForwardOpaqueItemLess(*m_Loop, farWithEarlyMaterial, nearWithLateMaterial));
    // Without front-to-back the material decides.
    m_Loop->frontToBack = false;
    EXPECT_TRUE(ForwardOpaqueItemLess(*m_Loop, farWithEarlyMaterial, nearWithLateMaterial));
    // A second pass goes after every first pass of its queue.
    const ForwardPassItem secondPass = Add(2, 0, -0.5f, 0, false);
    EXPECT_TRUE(ForwardOpaqueItemLess(*m_Loop, nearWithLateMaterial, secondPass));
}

TEST_F(ForwardPassOrderTest, TransparentItemsGoFartherFirstAndOneNodesSlotsInOrder)
{
    const ForwardPassItem nearItem = Add(0, 5u << 20, -1.0f);
    const ForwardPassItem farItem = Add(1, 5u << 20, -100.0f);
    EXPECT_TRUE(ForwardTransparentItemLess(*m_Loop, farItem, nearItem));
    EXPECT_FALSE(ForwardTransparentItemLess(*m_Loop, nearItem, farItem));
    const ForwardPassItem slot1 = Add(2, 7u << 20, -5.0f, 1);
    const ForwardPassItem slot0 = Add(2, 9u << 20, -5.0f, 0);
    EXPECT_TRUE(ForwardTransparentItemLess(*m_Loop, slot0, slot1));
    EXPECT_FALSE(ForwardTransparentItemLess(*m_Loop, slot1, slot0));
}
} // namespace

namespace
{
class RenderObjectListTest : public RenderLoopGLESTest
{
};

TEST_F(RenderObjectListTest, NodesInASortingGroupTakeItsBoundsAndKeyWhileTheGroupHasARecord)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    SharedMaterialData* material = Opaque(ColorRGBAf(1, 0, 0, 1))->AcquireSharedMaterialData();
    renderlooptest::RecordingNodes nodes({1, 1, 1});
    nodes.SetMaterial(material);
    nodes.SetPlacement(0, (0u << 12) | 5u, Vector3f(0, 0, 5)); // group 0, which has a record
    nodes.SetPlacement(1, (7u << 12) | 5u, Vector3f(0, 0, 3)); // group 7, past the records
    nodes.SetPlacement(2, 0xFFFFFu << 12, Vector3f(0, 0, 1));  // no group
    PreparedRenderData* data = ZORVA_NEW(PreparedRenderData, kMemTempJobAlloc)(kMemTempJobAlloc);
    data->sortingGroups.push_back(SortingGroupRecord{AABB(Vector3f(0, 0, 20), Vector3f(1, 1, 1)), 0x12345u});
    nodes.Build(data->renderNodeQueue);

    CullResults results;
    RenderLoopHolder holder;
    CreateRenderLoopContext(camera, *data, holder);
    SetupRenderLoopSorting(holder, false);
    BuildRenderObjectLists(*holder.context, results);
    const dynamic_array<RenderObjectEntry>& entries = holder.context->opaqueObjects;
    ASSERT_EQ(3u, entries.size());
    // Orthographic: the view-space z of the centre, the camera at z = -10.
    EXPECT_EQ(0x12345u, entries[0].sortingKey);
    EXPECT_FLOAT_EQ(-30.0f, entries[0].sortDistance);
    EXPECT_EQ(0u, entries[1].sortingKey);
    EXPECT_FLOAT_EQ(-13.0f, entries[1].sortDistance);
    EXPECT_FLOAT_EQ(-11.0f, entries[2].sortDistance);
    EXPECT_EQ((7u << 12) | 5u, entries[1].sortingGroupWord);
    ReleaseRenderLoopContext(holder);
    data->Release();
    material->Release();
}
} // namespace
