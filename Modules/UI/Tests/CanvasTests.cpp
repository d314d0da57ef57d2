/*
 * Runs canvases, nested canvases and canvas groups through whole frames and checks what comes out:
 * instruction lists, depths, batches and inherited alpha. Other tests call the manager, the rect
 * transform update or the group alpha walk directly, without a frame. Stored layouts stand in for
 * setters where a value depends on the stored version or on a flag read from data. Render data is
 * filled during a frame, so a change to a group or an element needs another RunCanvasFrame before
 * it shows there.
 */
#include "Modules/UI/Tests/StoredCanvasLayout.h"
#include "Modules/UI/Tests/UITestSupport.h"
#include "Runtime/Camera/Camera.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredLayout.h"

namespace
{
using namespace UI;

class CanvasComponentTest : public CanvasTest
{
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        m_Material = NewMaterial();
    }
    // As a member it is constructed before SetUp runs, so the screen size is in place before any
    // canvas is made. The sizes and positions expected below derive from 800 x 600.
    TestScreen m_Screen{800, 600};
    Material* m_Material = nullptr;
};

// Depth numbering runs on through the nested canvas: A is 0, n1 and n2 are 1 and 2, B is 3. The
// nested canvas itself takes no number.
TEST_F(CanvasComponentTest, NestedCanvasesGetOnePlaceholderAndDepthsInHierarchyOrder)
{
    Canvas& root = NewCanvas("root", kRenderModeScreenSpaceOverlay);
    CanvasRenderer& a = NewElement("A", root.GetGameObject(), Rectf(0, 0, 10, 10), m_Material);
    Canvas& nested = NewCanvas("N", kRenderModeScreenSpaceOverlay, &root.GetGameObject());
    CanvasRenderer& n1 = NewElement("n1", nested.GetGameObject(), Rectf(0, 0, 10, 10), m_Material);
    CanvasRenderer& n2 = NewElement("n2", nested.GetGameObject(), Rectf(0, 0, 10, 10), m_Material);
    CanvasRenderer& b = NewElement("B", root.GetGameObject(), Rectf(0, 0, 10, 10), m_Material);
    RunCanvasFrame();
    EXPECT_EQ(&root, nested.GetParentCanvas());
    EXPECT_EQ(1u, Manager().GetCanvases().size()) << "the nested canvas draws inside its parent";
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3}),
              (std::vector<int32_t>{a.GetAbsoluteDepth(), n1.GetAbsoluteDepth(), n2.GetAbsoluteDepth(),
                                    b.GetAbsoluteDepth()}));
    int placeholders = 0;
    for (const RenderInstruction& ri : root.GetRenderData().instructions)
        placeholders += ri.nestedCanvas ? 1 : 0;
    EXPECT_EQ(1, placeholders);
    // A, the placeholder and B. The elements n1 and n2 are not in the root's list, although their
    // depths count from the root.
    EXPECT_EQ(3u, root.GetRenderData().instructions.size());
    EXPECT_EQ(&nested, n1.GetCanvas());
    // Batches: A, the nested canvas's marker, B.
    const CanvasBatchData& batches = root.GetBatchData();
    ASSERT_EQ(3u, batches.batches.size());
    EXPECT_EQ(1, batches.batches[1].nestedCanvas);
    // Override sorting takes the nested canvas into the manager's list; on a root it does nothing.
    root.SetOverrideSorting(true);
    EXPECT_FALSE(root.GetOverrideSorting());
    // No frame runs between this call and the checks, so the move from the parent's nested list to
    // the manager's list shows at once.
    nested.SetOverrideSorting(true);
    EXPECT_EQ(2u, Manager().GetCanvases().size());
    EXPECT_TRUE(root.GetNestedCanvases().empty());
}

// The size is the screen divided by the scale factor, 800 / 2 by 600 / 2, and the local scale of 2
// brings it back to the full screen. The position is the screen's centre in pixels and is not
// divided.
TEST_F(CanvasComponentTest, OverlayRectTransformsFollowTheScreenAndTheScaleFactor)
{
    Canvas& canvas = NewCanvas("root", kRenderModeScreenSpaceOverlay);
    canvas.SetScaleFactor(2.0f);
    RectTransform& rect = static_cast<RectTransform&>(*canvas.GetGameObject().GetTransformPtr());
    EXPECT_EQ(Vector2f(400, 300), rect.GetSizeDelta());
    EXPECT_EQ(Vector3f(400, 300, 0), rect.GetPosition());
    EXPECT_EQ(Vector3f(2, 2, 2), rect.GetLocalScale());
    // NaN changes nothing; tiny values are raised.
    canvas.SetScaleFactor(NAN);
    EXPECT_FLOAT_EQ(2.0f, canvas.GetScaleFactor());
    canvas.SetScaleFactor(0.0f);
    EXPECT_FLOAT_EQ(0.0001f, canvas.GetScaleFactor());

    // A camera canvas without a camera counts as an overlay but keeps its z.
    Canvas& orphan = NewCanvas("orphan", kRenderModeScreenSpaceCamera);
    // Set before the update so there is a z to preserve; an ordinary overlay ends at z 0, as
    // above.
    orphan.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(0, 0, 50));
    Canvas::UpdateCanvasRectTransform(orphan, true);
    EXPECT_EQ(kRenderModeScreenSpaceOverlay, orphan.GetRenderMode());
    EXPECT_FLOAT_EQ(50.0f, orphan.GetGameObject().GetTransformPtr()->GetPosition().z);
    // No scale factor was set on this canvas, so its size is the whole screen.
    EXPECT_EQ(Vector2f(800, 600), static_cast<RectTransform&>(*orphan.GetGameObject().GetTransformPtr()).GetSizeDelta());
}

TEST_F(CanvasComponentTest, TheManagerOrdersOverlaysBySortingOrderAndCamerasByDistance)
{
    Canvas& high = NewCanvas("high", kRenderModeScreenSpaceOverlay);
    high.SetSortingOrder(5);
    Canvas& low = NewCanvas("low", kRenderModeScreenSpaceOverlay);
    Canvas& tie = NewCanvas("tie", kRenderModeScreenSpaceOverlay);
    Manager().SortCanvases();
    const std::vector<Canvas*> overlays(Manager().GetCanvases().begin(), Manager().GetCanvases().end());
    ASSERT_EQ(3u, overlays.size());
    EXPECT_EQ(&high, overlays[2]);
    // Equal orders by instance ID.
    EXPECT_LT(overlays[0]->GetInstanceID(), overlays[1]->GetInstanceID());
    // Both have the default sorting order, so only their instance IDs decide. The test accepts
    // either one first rather than assume which got the lower ID.
    EXPECT_TRUE(overlays[0] == &low || overlays[0] == &tie);

    GameObject& cameraObject = NewGameObject("camera");
    Camera& camera = AddComponent<Camera>(cameraObject);
    Canvas& near = NewCanvas("near", kRenderModeScreenSpaceCamera);
    // The camera has to be set: a camera canvas without one counts as an overlay and would not be
    // sorted by distance.
    near.SetCamera(&camera);
    near.SetPlaneDistance(10);
    Canvas& far = NewCanvas("far", kRenderModeScreenSpaceCamera);
    far.SetCamera(&camera);
    far.SetPlaneDistance(100);
    Manager().SortCanvases();
    // The larger plane distance comes first: 100 before 10.
    EXPECT_LT(Manager().GetCanvasIndex(far), Manager().GetCanvasIndex(near));
    EXPECT_LT(Manager().GetCanvasIndex(high), Manager().GetCanvasIndex(far)) << "overlays come first";
    // Adding twice keeps one entry; an absent canvas's index is the list size.
    const size_t count = Manager().GetCanvases().size();
    Manager().AddCanvas(near);
    EXPECT_EQ(count, Manager().GetCanvases().size());
    Manager().RemoveCanvas(near);
    // Three overlays and two camera canvases make five, so after the removal the list holds four
    // and the index reads 4, one past the last entry. Compare an index with the list size before
    // using it.
    EXPECT_EQ(count - 1, Manager().GetCanvasIndex(near));
    Manager().AddCanvas(near);
    DestroyGameObject(cameraObject);
}

TEST_F(CanvasComponentTest, TheEmitCallbackListHoldsAtMost128)
{
    // Static so that the lambda can count without a capture. It keeps its value between runs of
    // the test in one process, hence the reset on the next line.
    static int calls = 0;
    calls = 0;
    CanvasManager::EmitCallbacks& callbacks = Manager().GetEmitGeometryCallbacks();
    auto counting = [](const void*, Camera*, Camera*) { ++calls; };
    int registered = 0;
    // The pointers 1 to 128 are never dereferenced; they only make each registration distinct.
    for (intptr_t i = 0; i < 128; ++i)
        registered += callbacks.Register(counting, reinterpret_cast<const void*>(i + 1)) ? 1 : 0;
    EXPECT_EQ(128, registered);
    LogCapture log;
    EXPECT_FALSE(callbacks.Register(counting, reinterpret_cast<const void*>(500)));
    EXPECT_EQ(1, log.Count("Callback registration failed. Increase kMaxCallback."));
    Manager().InvokeEmitGeometryCallbacks(nullptr);
    // The refused 129th registration must not be called, so the count stays at 128.
    EXPECT_EQ(128, calls);
    // Unregistering takes the same function and pointer pair as registering, so the loop repeats
    // the values 1 to 128.
    for (intptr_t i = 0; i < 128; ++i)
        callbacks.Unregister(counting, reinterpret_cast<const void*>(i + 1));
}

TEST_F(CanvasComponentTest, AVersionTwoCanvasReadsItsShaderChannelsAs25)
{
    // Made without a game object, so the test deletes it itself at the end.
    Canvas* canvas = CreateObjectFromCode<Canvas>();
    storedcanvas::StoredCanvas stored;
    stored.version = 2;
    stored.planeDistance = 42;
    stored.bucket = 0.5f;
    stored.order = 7;
    ReadFromStoredLayout(stored, *canvas, "Canvas");
    EXPECT_EQ(25, canvas->GetAdditionalShaderChannels());
    EXPECT_FLOAT_EQ(42.0f, canvas->GetPlaneDistance());
    EXPECT_EQ(7, canvas->GetOwnSortingOrder());
    EXPECT_FLOAT_EQ(0.5f, canvas->GetSortingBucketNormalizedSize());
    DeleteObjectAndUnregister(canvas);
}

// The element sits below both groups, so its alpha is 0.5 * 0.5 = 0.25.
TEST_F(CanvasComponentTest, GroupAlphasMultiplyUpTheHierarchy)
{
    Canvas& canvas = NewCanvas("root", kRenderModeScreenSpaceOverlay);
    GameObject& parent = NewUIObject("parent", &canvas.GetGameObject());
    GameObject& child = NewUIObject("child", &parent);
    CanvasGroup& outer = AddComponent<CanvasGroup>(parent);
    CanvasGroup& inner = AddComponent<CanvasGroup>(child);
    CanvasRenderer& r = NewElement("e", child, Rectf(0, 0, 10, 10), m_Material);
    outer.SetAlpha(0.5f);
    inner.SetAlpha(0.5f);
    RunCanvasFrame();
    // Looks the instruction up afresh on each call, because a frame may rebuild the list and a
    // reference kept from an earlier frame could go stale.
    const auto alpha = [&] { return canvas.GetRenderData().instructions[size_t(r.GetMainHandle().instructionIndex)].inheritedAlpha; };
    EXPECT_FLOAT_EQ(0.25f, alpha());
    // A disabled group counts as absent.
    inner.SetEnabled(false);
    RunCanvasFrame();
    EXPECT_FLOAT_EQ(0.5f, alpha());
    inner.SetEnabled(true);
    // Alpha outside 0..1 is clamped.
    inner.SetAlpha(1.5f);
    // The clamp happens in the setter, so no frame is needed to see it.
    EXPECT_FLOAT_EQ(1.0f, inner.GetAlpha());
    inner.SetAlpha(0.5f);
    RunCanvasFrame();
    EXPECT_FLOAT_EQ(0.25f, alpha());
    // The second argument is the last transform the walk visits. Ending at child counts the inner
    // group but not the outer one: 0.5, not 0.25.
    EXPECT_FLOAT_EQ(0.5f, GetCanvasGroupAlpha(child.GetTransformPtr(), child.GetTransformPtr(), 1.0f));

    // A group of alpha 0 on the root: no instructions are scheduled, nothing is batched.
    ASSERT_FALSE(canvas.GetBatchData().batches.empty());
    CanvasGroup& top = AddComponent<CanvasGroup>(canvas.GetGameObject());
    top.SetAlpha(0.0f);
    // Requests a rebuild by hand, so the next frame has to deal with the batches left by the
    // previous one.
    canvas.GetRenderData().flags |= CanvasRenderData::kRebuildBatches;
    RunCanvasFrame();
    EXPECT_TRUE(canvas.GetBatchData().batches.empty());
}

TEST_F(CanvasComponentTest, AGroupIgnoringParentsStopsTheWalk)
{
    Canvas& canvas = NewCanvas("root", kRenderModeScreenSpaceOverlay);
    GameObject& parent = NewUIObject("parent", &canvas.GetGameObject());
    GameObject& child = NewUIObject("child", &parent);
    AddComponent<CanvasGroup>(parent).SetAlpha(0.5f);
    CanvasGroup* stored = CreateObjectFromCode<CanvasGroup>();
    storedcanvas::StoredGroup layout;
    layout.alpha = 0.5f;
    layout.ignore = true;
    ReadFromStoredLayout(layout, *stored, "CanvasGroup");
    EXPECT_TRUE(stored->GetIgnoreParentGroups());
    DeleteObjectAndUnregister(stored);
    // A group that ignores its parents ends the walk; disabled, it counts as absent with its flag.
    CanvasGroup& inner = AddComponent<CanvasGroup>(child);
    // Reading the layout also writes the group's game object, so the layout must name child to
    // keep inner attached to it; the assert after the read checks this.
    layout.gameObject = PPtr<Object>(&child);
    layout.alpha = 0.8f;
    ReadFromStoredLayout(layout, inner, "CanvasGroup");
    ASSERT_EQ(&child, inner.GetGameObjectPtr());
    // With the parent's 0.5 included this would be 0.4, so 0.8 shows that the walk ended at child.
    EXPECT_FLOAT_EQ(0.8f, GetCanvasGroupAlpha(child.GetTransformPtr(), nullptr, 1.0f));
    // The starting factor is dropped as well: 0.8 comes back, not 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(0.8f, GetCanvasGroupAlpha(child.GetTransformPtr(), nullptr, 0.5f)) << "the factor is not applied";
    inner.SetEnabled(false);
    // With inner disabled neither its 0.8 nor its flag counts, so the walk goes on to the parent's
    // 0.5.
    EXPECT_FLOAT_EQ(0.5f, GetCanvasGroupAlpha(child.GetTransformPtr(), nullptr, 1.0f));
}
} // namespace
