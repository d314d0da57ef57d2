// The renderer scene: nodes, removal by swap, the lock with its pending changes, visibility notifications
// once per frame, the static range of occlusion data, intermediate renderers and the player-loop systems.

#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Tests/TestRenderers.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using namespace renderertest;

// Holds one scene and the renderers in it, both as the base of the gtest fixture and as a plain
// local where a test needs a fresh scene per case. A renderer's index in m_Renderers is its
// creation index. While the scene is unlocked and nothing has been removed or bound, that is also
// its node index, which is why the tests can write Cull({0, 1}) for the first two renderers made.
class SceneFixture
{
public:
    TestRenderer& Make(bool inScene = true)
    {
        // Each renderer has its own heap allocation, so the references the tests keep stay valid
        // when the vector grows.
        m_Renderers.push_back(std::make_unique<TestRenderer>(kRendererBillboard, &m_Scene));
        TestRenderer& renderer = *m_Renderers.back();
        if (inScene)
            renderer.SetWantsScene(true);
        return renderer;
    }
    // One camera's culling that saw the given dynamic nodes.
    void Cull(const std::vector<int32_t>& dynamicVisible, const std::vector<int32_t>& staticVisible = {})
    {
        // IndexList takes pointers to mutable indices, so the const arguments are copied. The
        // copies must live until NotifyVisible returns.
        std::vector<int32_t> s = staticVisible, d = dynamicVisible;
        // The order is fixed: list 0 holds the static indices and list 1 the dynamic ones, each
        // full to its reserved size.
        IndexList lists[2] = {IndexList{s.data(), int32_t(s.size()), int32_t(s.size())},
                              IndexList{d.data(), int32_t(d.size()), int32_t(d.size())}};
        CullingOutput output;
        output.visible = lists;
        output.totalVisibleListsCount = 2;
        m_Scene.NotifyVisible(output);
    }
    // Checks the rule that removal by swap and binding must keep: a renderer's handle is the index
    // of its node. A node that moves without its renderer being told shows up here. Placeholders
    // have no renderer and are skipped.
    void ExpectHandlesMatchNodes()
    {
        for (size_t i = 0; i < m_Scene.GetNodeCount(); ++i)
        {
            if (auto* renderer = static_cast<TestRenderer*>(m_Scene.GetNodes()[i].renderer))
            {
                EXPECT_EQ(SceneHandle(i), renderer->GetSceneHandle()) << i;
            }
        }
    }

    // The renderers outlive the scene.
    std::vector<std::unique_ptr<TestRenderer>> m_Renderers;
    RendererScene m_Scene{kMemRenderer};
};

class RendererSceneTest : public ::testing::Test, public SceneFixture
{
};

// Each case runs on its own local fixture with four renderers, so the inherited m_Scene plays no
// part and one case can't disturb the next.
TEST_F(RendererSceneTest, RemovalAsATable)
{
    struct Case
    {
        const char* name;
        int staticCount;
        SceneHandle removed;
        size_t countAfter;
        // Renderer (by creation index) expected at each node afterwards; -1 for a placeholder.
        std::vector<int> nodes;
    };
    const Case cases[] = {
        {"the last dynamic node: nothing moves", 0, 3, 3, {0, 1, 2}},
        {"another dynamic node: the last one takes its place", 0, 1, 3, {0, 3, 2}},
        {"a static node stays as a placeholder", 2, 1, 4, {0, -1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SceneFixture fixture;
        for (int i = 0; i < 4; ++i)
            fixture.Make();
        if (c.staticCount > 0)
        {
            std::vector<Renderer*> bound;
            for (int i = 0; i < c.staticCount; ++i)
                bound.push_back(fixture.m_Renderers[size_t(i)].get());
            // The address passed as occlusion data serves only as an identity here. Binding the
            // first renderers in creation order leaves every node where it was, so handles still
            // equal creation indices when the removal below looks up its renderer.
            fixture.m_Scene.BindStaticRenderers(this, bound.data(), bound.size());
            EXPECT_EQ(size_t(c.staticCount), fixture.m_Scene.GetStaticNodeCount());
        }
        TestRenderer& gone = *fixture.m_Renderers[size_t(c.removed)];
        EXPECT_EQ(&gone, fixture.m_Scene.RemoveRenderer(gone.GetSceneHandle()));
        // RemoveRenderer is called directly rather than through SetWantsScene, so the test clears
        // the handle itself. In the second case the old handle 1 now belongs to renderer 3.
        gone.SetSceneHandle(kInvalidSceneHandle);
        // Fatal on a mismatch, because the loop below indexes the nodes by the expected table.
        ASSERT_EQ(c.countAfter, fixture.m_Scene.GetNodeCount());
        for (size_t i = 0; i < c.nodes.size(); ++i)
        {
            BaseRenderer* expected = c.nodes[i] < 0 ? nullptr : fixture.m_Renderers[size_t(c.nodes[i])].get();
            EXPECT_EQ(expected, fixture.m_Scene.GetNodes()[i].renderer) << i;
        }
        fixture.ExpectHandlesMatchNodes();
    }
}

TEST_F(RendererSceneTest, InvalidHandlesAreRefusedWithAnError)
{
    Make();
    Make();
    // With two nodes the valid handles are 0 and 1, so these are the values just below and just
    // past the range.
    for (SceneHandle handle : {SceneHandle(-1), SceneHandle(2)})
    {
        LogCapture log;
        EXPECT_EQ(nullptr, m_Scene.RemoveRenderer(handle));
        EXPECT_EQ(1, log.Count("Invalid SceneHandle")) << handle;
    }
    EXPECT_EQ(2u, m_Scene.GetNodeCount());
}

TEST_F(RendererSceneTest, ALockedSceneDefersItsChanges)
{
    TestRenderer& a = Make();
    TestRenderer& b = Make();
    TestRenderer& c = Make();
    m_Scene.SetLocked(true);
    // Locking the scene also locks its list of intermediate renderers, which has its own check in
    // Add.
    EXPECT_TRUE(m_Scene.GetIntermediateRenderers().IsLocked());

    // Removed while locked: culling skips it at once, its node stays until the changes are applied.
    const SceneHandle bHandle = b.GetSceneHandle();
    b.SetWantsScene(false);
    EXPECT_TRUE(m_Scene.GetNode(bHandle).IsPendingRemoval());
    EXPECT_EQ(3u, m_Scene.GetNodeCount());

    // Removed and added again while locked: the addition waits for the removal.
    const SceneHandle aHandle = a.GetSceneHandle();
    a.SetWantsScene(false);
    a.SetWantsScene(true);
    // The old node of a still exists, but a no longer refers to it, and its new node has not been
    // made yet.
    EXPECT_EQ(kInvalidSceneHandle, a.GetSceneHandle());
    EXPECT_EQ(1u, m_Scene.GetPendingAdditionCount());
    b.SetWantsScene(false); // the same removal twice is one
    // The two removals are those of b and a. Only a is waiting to be added.
    EXPECT_EQ(2u, m_Scene.GetPendingRemovalCount());

    // A new renderer that gives up before its addition was applied never arrives.
    TestRenderer& late = Make();
    // The scene is still locked, so Make only queued an addition, and this call withdraws it
    // instead of queuing a removal.
    late.SetWantsScene(false);

    m_Scene.SetLocked(false);
    // Unlocking comes first, then the changes are applied: b and the old node of a go, which
    // leaves c at node 0, and a is then added at node 1. Its old handle was 0, so the handle check
    // below can tell the new node from the old.
    m_Scene.ApplyPendingAddRemove();
    EXPECT_EQ(0u, m_Scene.GetPendingAdditionCount());
    EXPECT_EQ(0u, m_Scene.GetPendingRemovalCount());
    ASSERT_EQ(2u, m_Scene.GetNodeCount());
    int nodesOfA = 0;
    for (size_t i = 0; i < m_Scene.GetNodeCount(); ++i)
    {
        // Adds up the comparisons to show that a has exactly one node, neither lost nor present
        // twice.
        nodesOfA += m_Scene.GetNodes()[i].renderer == &a;
        EXPECT_NE(&b, m_Scene.GetNodes()[i].renderer);
        EXPECT_NE(&late, m_Scene.GetNodes()[i].renderer);
        EXPECT_FALSE(m_Scene.GetNodes()[i].IsPendingRemoval());
    }
    EXPECT_EQ(1, nodesOfA);
    EXPECT_NE(aHandle, a.GetSceneHandle()); // a fresh node, made after the old one went
    EXPECT_TRUE(c.IsInScene());
    EXPECT_FALSE(late.IsInScene());
    ExpectHandlesMatchNodes();
}

TEST_F(RendererSceneTest, VisibilityNotificationsOncePerFrame)
{
    TestRenderer& seen = Make();
    TestRenderer& twice = Make();
    TestRenderer& never = Make();

    // Frame 1: two cameras see the first two, one of them twice over.
    Cull({0, 1});
    Cull({1});
    // Becoming visible is reported during the culling itself, and the second camera that sees the
    // same renderer adds no second call.
    EXPECT_EQ(1, seen.becameVisible);
    EXPECT_EQ(1, twice.becameVisible);
    EXPECT_TRUE(seen.IsVisible());
    m_Scene.EndFrame();
    // Frame 2: both still seen.
    Cull({0, 1});
    m_Scene.EndFrame();
    EXPECT_EQ(1, seen.becameVisible);
    EXPECT_EQ(0, seen.becameInvisible);
    // Frame 3: only the second; the first becomes invisible at the end of this frame.
    Cull({1});
    // Missing from one culling proves nothing yet, since another camera could still see the
    // renderer in this frame. Only EndFrame can decide.
    EXPECT_EQ(0, seen.becameInvisible);
    m_Scene.EndFrame();
    EXPECT_EQ(1, seen.becameInvisible);
    EXPECT_FALSE(seen.IsVisible());
    EXPECT_EQ(0, twice.becameInvisible);
    EXPECT_EQ(0, never.becameVisible + never.becameInvisible);
    // Frame 4: seen again.
    Cull({0});
    EXPECT_EQ(2, seen.becameVisible);
    m_Scene.EndFrame();
    // Last seen in frame 3 and missing from frame 4, so its single notification comes here.
    EXPECT_EQ(1, twice.becameInvisible);
}

TEST_F(RendererSceneTest, CullingReachesTheSceneThroughTheAfterCullingCallbacks)
{
    TestRenderer& renderer = Make();
    std::vector<int32_t> visible = {0};
    IndexList lists[2] = {IndexList{}, IndexList{visible.data(), 1, 1}};
    CullingOutput output;
    output.visible = lists;
    output.totalVisibleListsCount = 2;
    SceneRange ranges[3];
    m_Scene.GetSceneRanges(ranges);
    // No method of m_Scene is called to report visibility. The notification can only arrive
    // through the scene's own registration in the global callback record.
    GetModuleCallbackRecord().afterCulling.Invoke(output, ranges);
    EXPECT_EQ(1, renderer.becameVisible);
}

TEST_F(RendererSceneTest, ARendererRemovedDuringANotificationLeavesAfterward)
{
    struct Leaving : TestRenderer
    {
        using TestRenderer::TestRenderer;
        void BecameInvisible() override
        {
            // The base class does the counting, so it must run for becameInvisible to be checked
            // below.
            TestRenderer::BecameInvisible();
            SetWantsScene(false);
        }
    };
    // Make builds only plain TestRenderers, so this one is added by hand, with the same ownership.
    // It takes node 0 and the next renderer node 1.
    m_Renderers.push_back(std::make_unique<Leaving>(kRendererBillboard, &m_Scene));
    TestRenderer& leaving = *m_Renderers.back();
    leaving.SetWantsScene(true);
    Make();
    Cull({0, 1});
    m_Scene.EndFrame();
    Cull({1});
    m_Scene.EndFrame(); // invisible, asks to leave while the scene is locked, leaves when it applies
    EXPECT_EQ(1, leaving.becameInvisible);
    EXPECT_FALSE(leaving.IsInScene());
    // The remaining renderer moves from node 1 to node 0, and its handle must follow.
    ASSERT_EQ(1u, m_Scene.GetNodeCount());
    ExpectHandlesMatchNodes();
}

TEST_F(RendererSceneTest, TheStaticRangeFollowsTheOcclusionDataOrder)
{
    TestRenderer& a = Make();
    TestRenderer& b = Make();
    TestRenderer& c = Make();
    // Data objects: 0 = c, 1 = not loaded (a placeholder stands for it), 2 = a, 3 = c again (a duplicate gets a
    // placeholder).
    Renderer* byObject[4] = {&c, nullptr, &a, &c};
    int marker = 0;
    // Four data objects give four static nodes: c, placeholder, a, placeholder. Only b is not
    // named, so it becomes the one dynamic node, at index 4, for a total of five.
    m_Scene.BindStaticRenderers(&marker, byObject, 4);
    EXPECT_EQ(&marker, m_Scene.GetOcclusionData());
    ASSERT_EQ(4u, m_Scene.GetStaticNodeCount());
    ASSERT_EQ(5u, m_Scene.GetNodeCount());
    EXPECT_EQ(&c, m_Scene.GetNodes()[0].renderer);
    EXPECT_EQ(nullptr, m_Scene.GetNodes()[1].renderer);
    EXPECT_EQ(&a, m_Scene.GetNodes()[2].renderer);
    EXPECT_EQ(nullptr, m_Scene.GetNodes()[3].renderer);
    ASSERT_EQ(1u, m_Scene.GetDynamicNodeCount());
    EXPECT_EQ(&b, m_Scene.GetDynamicNodes()[0].renderer);
    ExpectHandlesMatchNodes();

    // Static visibility comes by node index; dynamic indices count from the dynamic range.
    Cull({}, {2});
    // Static index 2 means node 2, which now holds a, although a was created first and had node 0
    // before binding.
    EXPECT_EQ(1, a.becameVisible);
    EXPECT_EQ(0, c.becameVisible);

    m_Scene.UnbindOcclusionData();
    EXPECT_EQ(nullptr, m_Scene.GetOcclusionData());
    EXPECT_EQ(0u, m_Scene.GetStaticNodeCount());
    // The two placeholders are dropped and the three real renderers stay, all dynamic: 5 - 2 = 3.
    // Their order is not promised, so only non-null entries and matching handles are checked.
    ASSERT_EQ(3u, m_Scene.GetNodeCount());
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NE(nullptr, m_Scene.GetNodes()[i].renderer);
    ExpectHandlesMatchNodes();

    // A requested rebind binds again at the next fixed point; without the occlusion module nothing binds.
    m_Scene.BindStaticRenderers(&marker, byObject, 4);
    m_Scene.RequestOcclusionRebind();
    // The request unbinds at once. Only the new binding waits for ApplyPendingChanges.
    EXPECT_EQ(0u, m_Scene.GetStaticNodeCount());
    m_Scene.ApplyPendingChanges();
    EXPECT_EQ(0u, m_Scene.GetStaticNodeCount());
    EXPECT_EQ(3u, m_Scene.GetNodeCount());
}

TEST_F(RendererSceneTest, IntermediateRenderersWaitForTheNextFrameAndAreDestroyedWithIt)
{
    // The counter is static and shared by all tests, so it is reset before it is used.
    TestRenderer::s_Destroyed = 0;
    IntermediateRenderers& list = m_Scene.GetIntermediateRenderers();
    // Once Add succeeds the list owns the renderer and destroys it, hence the bare new without a
    // delete.
    TestRenderer* first = new TestRenderer(kRendererIntermediate, nullptr, 3);
    first->GetRendererData().flags |= 3u << kRendererShadowCastingShift;
    first->GetTransformInfo().worldAABB = AABB(Vector3f(1, 1, 1), Vector3f(2, 2, 2));
    EXPECT_TRUE(list.Add(first));
    ASSERT_EQ(1u, list.GetCount());
    EXPECT_EQ(3u, list.GetNodes()[0].layer);
    EXPECT_EQ(3u, list.GetNodes()[0].GetShadowCastingMode());
    EXPECT_EQ(Vector3f(2, 2, 2), list.GetBounds()[0].m_Extent);

    // While the scene is locked (after culling) additions are refused.
    TestRenderer refused(kRendererIntermediate);
    m_Scene.SetLocked(true);
    LogCapture log;
    // A refused renderer stays with the caller. This one lives on the stack and would be destroyed
    // twice if the list kept it.
    EXPECT_FALSE(list.Add(&refused));
    EXPECT_EQ(1, log.Count("Unable to add Renderer to the Scene after Culling.\nPossible cause: A Camera callback, "
                           "such as OnPreRender, called Graphics.DrawMesh.\nSolution: If this is the cause, move the "
                           "callback to earlier in the frame, to in OnPreCull, for example."));
    m_Scene.SetLocked(false);
    EXPECT_EQ(1u, list.GetCount());

    EXPECT_TRUE(list.Add(new TestRenderer(kRendererIntermediate)));
    // Clears from index 1 onward: the second renderer is destroyed and the first stays, so the
    // count of destroyed ones is 1 here and 2 after the full clear.
    list.ClearFrom(1);
    EXPECT_EQ(1, TestRenderer::s_Destroyed);
    m_Scene.ClearIntermediateRenderers();
    EXPECT_EQ(0u, list.GetCount());
    EXPECT_EQ(2, TestRenderer::s_Destroyed);
}

TEST(RendererScenePlayerLoop, TheFrameEndsOutsideAPauseAndIntermediateRenderersGo)
{
    PlayerLoopCallbacks& callbacks = GetPlayerLoopCallbacks();
    // The callback table and the scene are global here. The test sets up the callbacks only if
    // nobody has, and undoes at the end only what it set up.
    const bool bound = callbacks.systems[kPlayerLoop_EarlyUpdate_RendererNotifyInvisible] != nullptr;
    if (!bound)
        InitPlayerLoopCallbacks();
    RendererScene& scene = GetRendererScene();
    TestRenderer renderer(kRendererBillboard, &scene);
    renderer.SetWantsScene(true);
    // The global scene may hold static nodes, and dynamic indices start after them: handle 5 with
    // 4 static nodes would be dynamic index 1.
    std::vector<int32_t> visible = {int32_t(size_t(renderer.GetSceneHandle()) - scene.GetStaticNodeCount())};
    IndexList lists[2] = {IndexList{}, IndexList{visible.data(), 1, 1}};
    CullingOutput output;
    output.visible = lists;
    output.totalVisibleListsCount = 2;
    scene.NotifyVisible(output);
    // Closes the frame in which the renderer was seen, so the next frame to end is the first
    // without it.
    scene.EndFrame();

    // Paused: the frame does not end, so the renderer is not yet invisible.
    SetPlayerPauseState(kPlayerPaused);
    callbacks.systems[kPlayerLoop_EarlyUpdate_RendererNotifyInvisible]();
    EXPECT_EQ(0, renderer.becameInvisible);
    // Besides letting the frame end, this puts the global pause state back for the tests that
    // follow.
    SetPlayerPauseState(kPlayerRunning);
    callbacks.systems[kPlayerLoop_EarlyUpdate_RendererNotifyInvisible]();
    EXPECT_EQ(1, renderer.becameInvisible);

    TestRenderer::s_Destroyed = 0;
    scene.GetIntermediateRenderers().Add(new TestRenderer(kRendererIntermediate));
    callbacks.systems[kPlayerLoop_PostLateUpdate_ClearImmediateRenderers]();
    EXPECT_EQ(0u, scene.GetIntermediateRenderers().GetCount());
    EXPECT_EQ(1, TestRenderer::s_Destroyed);

    // The global scene outlives this stack renderer, so the renderer must leave before the
    // function returns.
    renderer.SetWantsScene(false);
    if (!bound)
        CleanupPlayerLoopCallbacks();
}
} // namespace
