// The layout rebuilder and the size queries: which root a change queues, one entry per root, the order of the
// four passes over a subtree, and how the layout elements of one object combine into one size.

#include "packages/ui/Core/ListPool.h"
#include "packages/ui/Layout/ContentSizeFitter.h"
#include "packages/ui/Layout/LayoutElement.h"
#include "packages/ui/Layout/LayoutUtility.h"
#include "packages/ui/Layout/VerticalLayoutGroup.h"
#include "packages/ui/Tests/UIPackageTestSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Input/TimeManager.h"

#include "Tarvik/Registration.h"

#include <vector>

namespace rebuildtest
{
// Drives the layout rebuilder through marks, direct rebuilds and simulated frames, then reads back
// what was queued, called or resized. Two probe components append the passes that reach them to
// one shared list, so their order can be compared as text. Tests that inspect the queue first run
// WillRender to flush the entries left by building their objects, so that a later mark stands
// alone. One test also installs its own clock and managers and has to take them out again before
// it ends.
constexpr const char* kTestImage = "UIPackageTests.dll";

// Outlives a single test and is shared by both probes, so a test clears it before the passes it
// wants to compare.
std::vector<std::string> s_PassCalls;

// An element and controller of its object's layout that records the passes reaching it.
class PassProbe final : public ZorvaEngine::UI::UIBehaviour,
                        public ZorvaEngine::UI::ILayoutElement,
                        public ZorvaEngine::UI::ILayoutController
{
    TARVIK_CLASS(PassProbe, ZorvaEngine::UI::UIBehaviour)

public:
    void CalculateLayoutInputHorizontal() override { Record("size x"); }
    void CalculateLayoutInputVertical() override { Record("size y"); }
    // Negative sizes count as unset, so the probe takes part in the passes without contributing a
    // size.
    float get_minWidth() override { return -1; }
    float get_preferredWidth() override { return -1; }
    float get_flexibleWidth() override { return -1; }
    float get_minHeight() override { return -1; }
    float get_preferredHeight() override { return -1; }
    float get_flexibleHeight() override { return -1; }
    int32_t get_layoutPriority() override { return 0; }
    void SetLayoutHorizontal() override { Record("place x"); }
    void SetLayoutVertical() override { Record("place y"); }

    void Record(const char* what) { s_PassCalls.push_back(std::string(label) + " " + what); }
    // Set after AddComponent and kept as a bare pointer, so it needs text that outlives the probe,
    // such as a literal.
    const char* label = "";
};

// A controller of its own rect.
class SelfProbe final : public ZorvaEngine::UI::UIBehaviour, public ZorvaEngine::UI::ILayoutSelfController
{
    TARVIK_CLASS(SelfProbe, ZorvaEngine::UI::UIBehaviour)

public:
    void SetLayoutHorizontal() override { s_PassCalls.push_back(std::string(label) + " self x"); }
    void SetLayoutVertical() override { s_PassCalls.push_back(std::string(label) + " self y"); }
    const char* label = "";
};
} // namespace rebuildtest

// The interfaces are declared to the scripting type system as well as in C++; the probe has to be
// known there as both a layout element and a controller to receive the size and the placement
// passes.
TARVIK_REGISTER(rebuildtest::PassProbe, rebuildtest::kTestImage, "UIPackageTests", "PassProbe")
{
    r.Implements<ZorvaEngine::UI::ILayoutElement>();
    r.Implements<ZorvaEngine::UI::ILayoutController>();
}
// Registered as a plain controller as well as a self controller. It is no layout element, so the
// size passes pass it by.
TARVIK_REGISTER(rebuildtest::SelfProbe, rebuildtest::kTestImage, "UIPackageTests", "SelfProbe")
{
    r.Implements<ZorvaEngine::UI::ILayoutSelfController>();
    r.Implements<ZorvaEngine::UI::ILayoutController>();
}

namespace
{
using rebuildtest::s_PassCalls;
using ZorvaEngine::RectTransform;
using ZorvaEngine::UI::LayoutElement;
using ZorvaEngine::UI::LayoutRebuilder;
using ZorvaEngine::UI::LayoutUtility;
using ZorvaEngine::UI::VerticalLayoutGroup;
using Calls = std::vector<std::string>;

class LayoutRebuildTest : public UIPackageTest
{
protected:
    // The roots now queued for layout, in queue order.
    std::vector<ZorvaEngine::Transform*> QueuedRoots()
    {
        // Reads the queue without draining it, so a test can look at it repeatedly between marks.
        std::vector<ZorvaEngine::Transform*> roots;
        auto* queue = Registry()->m_LayoutRebuildQueue;
        for (int32_t i = 0; i < queue->get_Count(); ++i)
            roots.push_back(queue->get_Item(i)->get_transform());
        return roots;
    }
};

// A mark climbs from the rect through parents that carry an enabled group and queues the topmost
// one. Without such a parent, the rect itself is queued if it has a controller, and otherwise
// nothing is.
TEST_F(LayoutRebuildTest, AChangeQueuesTheTopOfTheEnabledGroupsAboveItOnce)
{
    struct Case
    {
        const char* name;
        bool innerEnabled;
        bool textFitter;
        // An index into the objects array below, with a negative value for an empty queue.
        int expectedRoot; // 0 outer, 2 text, -1 nothing
    };
    // With both groups enabled the climb reaches outer. A disabled inner group ends it at once,
    // although outer is still enabled, so the result depends on whether the text has a fitter of
    // its own.
    const Case cases[] = {{"nested groups", true, false, 0},
                          {"disabled group without a controller", false, false, -1},
                          {"disabled group, the text fits itself", false, true, 2}};
    ZorvaEngine::GameObject* canvas = CanvasObject();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZorvaEngine::GameObject* outer = UIObject("outer", canvas);
        ZorvaEngine::GameObject* inner = UIObject("inner", outer);
        ZorvaEngine::GameObject* text = UIObject("text", inner);
        outer->AddComponent<VerticalLayoutGroup>();
        inner->AddComponent<VerticalLayoutGroup>()->set_enabled(c.innerEnabled);
        if (c.textFitter)
            text->AddComponent<ZorvaEngine::UI::ContentSizeFitter>();
        // Adding the groups and the fitter queues layouts too; they are run here so that the queue
        // holds only what the two marks add.
        WillRender();
        ASSERT_TRUE(QueuedRoots().empty());
        LayoutRebuilder::MarkLayoutForRebuild(RectOf(text));
        LayoutRebuilder::MarkLayoutForRebuild(RectOf(text));
        ZorvaEngine::GameObject* objects[] = {outer, inner, text};
        if (c.expectedRoot < 0)
            EXPECT_TRUE(QueuedRoots().empty());
        else
            EXPECT_EQ(std::vector<ZorvaEngine::Transform*>{objects[c.expectedRoot]->get_transform()}, QueuedRoots())
                << "one entry however often it is marked";
        // Counted while the queued entry is out of the pool, so running the layout must raise the
        // number by one, or by nothing if no root was queued.
        const int32_t pooled = LayoutRebuilder::s_Rebuilders->get_countInactive();
        WillRender();
        EXPECT_EQ(pooled + (c.expectedRoot < 0 ? 0 : 1), LayoutRebuilder::s_Rebuilders->get_countInactive())
            << "the entry went back to the pool after the layout pass";
        // The canvas is shared by the cases, so this hierarchy is switched off; anything that
        // queues is flushed by the next case's WillRender.
        outer->SetActive(false);
    }
    EXPECT_TRUE(m_Log->Entries().empty());
}

// Parents need their children's sizes before they can report their own, and children need their
// parent's final rect before they can be placed. The horizontal passes finish before the vertical
// ones start, so that heights can depend on widths already set.
TEST_F(LayoutRebuildTest, SizesRunBottomUpPlacementTopDownSelfControllersFirstAndOnlyInTheLayoutPhase)
{
    ZorvaEngine::GameObject* root = UIObject("root");
    ZorvaEngine::GameObject* child = UIObject("child", root);
    auto* rootProbe = root->AddComponent<rebuildtest::PassProbe>();
    rootProbe->label = "root";
    // Added after the root's other probe, yet expected ahead of it in placement, so the order
    // cannot come from the component order.
    root->AddComponent<rebuildtest::SelfProbe>()->label = "root";
    child->AddComponent<rebuildtest::PassProbe>()->label = "child";
    s_PassCalls.clear();

    auto* entry = Tarvik::New<LayoutRebuilder>();
    // The entry is created outside the pool and the registry, so a strong handle keeps it alive
    // for the garbage collector.
    m_Kept.push_back(Tarvik::NewStrongHandle(entry));
    entry->Initialize(RectOf(root));
    // The other phases go first, so a call recorded in the wrong phase is still alone in the list
    // when it is checked.
    for (auto phase : {ZorvaEngine::UI::CanvasUpdate::BeforeLayout, ZorvaEngine::UI::CanvasUpdate::AfterLayout,
                       ZorvaEngine::UI::CanvasUpdate::BeforeRender, ZorvaEngine::UI::CanvasUpdate::LateBeforeRender})
        entry->Rebuild(phase);
    EXPECT_TRUE(s_PassCalls.empty());
    entry->Rebuild(ZorvaEngine::UI::CanvasUpdate::Layout);
    EXPECT_EQ((Calls{"child size x", "root size x", "root self x", "root place x", "child place x", "child size y",
                     "root size y", "root self y", "root place y", "child place y"}),
              s_PassCalls);

    // Without an enabled element or any group on the root the size passes do not go below it; the placement
    // still descends through the root's remaining controller.
    s_PassCalls.clear();
    // Disabling the probe takes away the root's only layout element, while its self probe stays
    // enabled as a controller.
    rootProbe->set_enabled(false);
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(root));
    // The child's probe is still enabled, but its size calls are missing because the size passes
    // stopped at the root.
    EXPECT_EQ((Calls{"root self x", "child place x", "root self y", "child place y"}), s_PassCalls);
}

// Elements are compared by priority first; a larger value matters only between equal priorities.
// Negative values and disabled components drop out before that comparison.
TEST_F(LayoutRebuildTest, TheHighestPrioritySetValueWinsAndTheLargestAmongEquals)
{
    struct Element
    {
        int32_t priority;
        float preferred;
        bool enabled;
    };
    struct Case
    {
        const char* name;
        std::vector<Element> elements;
        float preferredWidth;
    };
    // In the unset case, priority 2 offers -1 and is skipped, so the 30 from priority 1 wins. With
    // no element at all the width reads 0.
    const Case cases[] = {
        {"none", {}, 0},
        {"higher priority though smaller", {{1, 50, true}, {2, 20, true}}, 20},
        {"equal priorities take the larger", {{1, 50, true}, {1, 80, true}}, 80},
        {"an unset value is passed over", {{2, -1, true}, {1, 30, true}}, 30},
        {"a disabled element is passed over", {{2, 10, false}, {1, 40, true}}, 40},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZorvaEngine::GameObject* go = UIObject("element");
        for (const Element& e : c.elements)
        {
            auto* element = go->AddComponent<LayoutElement>();
            element->set_layoutPriority(e.priority);
            element->set_preferredWidth(e.preferred);
            element->set_enabled(e.enabled);
        }
        EXPECT_FLOAT_EQ(c.preferredWidth, LayoutUtility::GetPreferredWidth(RectOf(go)));
    }

    ZorvaEngine::GameObject* go = UIObject("under its minimum");
    auto* element = go->AddComponent<LayoutElement>();
    element->set_minWidth(10);
    element->set_preferredWidth(5);
    // The preferred size is the larger of minimum and preferred, so 10 wins over 5.
    EXPECT_FLOAT_EQ(10, LayoutUtility::GetPreferredWidth(RectOf(go)));
    // Axis 0 is the width, so this has to agree with the call above.
    EXPECT_FLOAT_EQ(10, LayoutUtility::GetPreferredSize(RectOf(go), 0));
    EXPECT_FLOAT_EQ(0, LayoutUtility::GetFlexibleHeight(RectOf(go))) << "unset reads the default";
    EXPECT_FLOAT_EQ(0, LayoutUtility::GetLayoutProperty(
                           nullptr, [](ZorvaEngine::UI::ILayoutElement* e) { return e->get_minWidth(); }, 7.0f))
        << "a null rect reads 0 whatever the default";
}
} // namespace

namespace
{
// The panel starts 300 high and its rows need 30 + 50 = 80. Had the group placed them before the
// fitter shrank the panel, centring would have put 110 above the first row and its middle at -125
// instead of -15.
TEST_F(LayoutRebuildTest, AFitterSizesItsRectBeforeTheGroupOnItsObjectPlacesTheChildren)
{
    ZorvaEngine::GameObject* panel = UIObject("panel", CanvasObject(), ZorvaEngine::Vector2(100, 300));
    // The group comes first on the object: only the rule that self controllers run first puts the fitter ahead.
    auto* group = panel->AddComponent<VerticalLayoutGroup>();
    // With height control off, the rows keep the 30 and 50 they were created with, and those
    // heights make up the preferred size.
    group->set_childControlHeight(false);
    group->set_childForceExpandHeight(false);
    group->set_childAlignment(ZorvaEngine::TextAnchor::MiddleCenter);
    auto* fitter = panel->AddComponent<ZorvaEngine::UI::ContentSizeFitter>();
    fitter->set_verticalFit(ZorvaEngine::UI::ContentSizeFitter::FitMode::PreferredSize);
    ZorvaEngine::GameObject* first = UIObject("first", panel, ZorvaEngine::Vector2(10, 30));
    UIObject("second", panel, ZorvaEngine::Vector2(10, 50));
    WillRender();
    EXPECT_NEAR(80, RectOf(panel)->get_rect().get_height(), 0.01f);
    // Placed in the fitted 80: no surplus to centre in, so the first row starts at the top.
    EXPECT_NEAR(-15, RectOf(first)->get_anchoredPosition().y, 0.01f);
    for (const LogCapture::Entry& entry : m_Log->Entries())
        ADD_FAILURE() << entry.message;
}

// Changing a rect in the middle of a layout pass dirties its group while the queue is being worked
// through. The group then starts a routine that marks it on the next frame, so the test needs a
// time manager and a delayed call manager to move that frame along.
TEST_F(LayoutRebuildTest, AGroupDirtiedDuringTheLayoutPassQueuesItsLayoutOneFrameLater)
{
    // Frames on a clock moved by hand: a routine waiting for the next frame runs after one time step.
    static double s_Now = 10.0;
    // The time source is a plain function pointer, so the lambda cannot capture; that is why the
    // clock is a static.
    TimeManager::SetRealTimeSource(+[] { return s_Now; });
    TimeManager* time = CreateObjectFromCode<TimeManager>();
    SetManagerInSlot(ManagerContext::kTimeManager, time);
    time->ResetTime(true);
    DelayedCallManager* calls = CreateObjectFromCode<DelayedCallManager>();
    SetManagerInSlot(ManagerContext::kDelayedCallManager, calls);
    ZorvaEngine::GameObject* panel = UIObject("panel", CanvasObject(), ZorvaEngine::Vector2(100, 300));
    panel->AddComponent<VerticalLayoutGroup>()->set_childControlHeight(false);
    // The fitter resizes the panel inside the layout pass, which dirties the panel's group then.
    panel->AddComponent<ZorvaEngine::UI::ContentSizeFitter>()->set_verticalFit(
        ZorvaEngine::UI::ContentSizeFitter::FitMode::PreferredSize);
    UIObject("row", panel, ZorvaEngine::Vector2(10, 30));
    WillRender();
    // The fitter shrank the panel from 300 to its row's 30, which is the resize that dirties the
    // group.
    EXPECT_NEAR(30, RectOf(panel)->get_rect().get_height(), 0.01f);
    EXPECT_TRUE(QueuedRoots().empty()) << "a mark inside the pass would be lost with the pass's own entry";
    EXPECT_LT(0u, calls->GetCallCount()) << "a routine waits";
    s_Now += 0.1;
    // Time has to advance before the delayed calls run, or the waiting routine would not be due
    // yet.
    time->Update();
    calls->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ(std::vector<ZorvaEngine::Transform*>{panel->get_transform()}, QueuedRoots()) << "the next frame";
    for (const LogCapture::Entry& entry : m_Log->Entries())
        ADD_FAILURE() << entry.message;
    // Each manager leaves its slot before it is destroyed, so the slot does not point at a dead
    // object. The checks above are EXPECTs, which do not return from the test, so this teardown is
    // reached even when one fails.
    SetManagerInSlot(ManagerContext::kDelayedCallManager, nullptr);
    DeleteObjectAndUnregister(calls);
    SetManagerInSlot(ManagerContext::kTimeManager, nullptr);
    DeleteObjectAndUnregister(time);
    TimeManager::SetRealTimeSource(nullptr);
}

TEST_F(LayoutRebuildTest, TheEngineAskingToReapplyDrivenValuesQueuesTheLayoutAbove)
{
    ZorvaEngine::GameObject* column = UIObject("column", CanvasObject());
    column->AddComponent<VerticalLayoutGroup>();
    ZorvaEngine::GameObject* child = UIObject("child", column);
    WillRender();
    ASSERT_TRUE(QueuedRoots().empty());
    // Sent for the child, which has no controller itself; the queue must name the column that
    // drives it.
    RectTransform::SendReapplyDrivenProperties(RectOf(child));
    EXPECT_EQ(std::vector<ZorvaEngine::Transform*>{column->get_transform()}, QueuedRoots());
}

TEST_F(LayoutRebuildTest, PoolsHandOutReleasedObjectsAndReportADoubleRelease)
{
    using ZorvaEngine::UI::ObjectPool;
    // A pool of the test's own, because the double release below leaves it holding the same object
    // twice, which the shared rebuilder pool must not do. The null arguments mean no callbacks on
    // get or release.
    auto* pool = Tarvik::New<ObjectPool<LayoutRebuilder>>(nullptr, nullptr);
    m_Kept.push_back(Tarvik::NewStrongHandle(pool));
    LayoutRebuilder* a = pool->Get();
    LayoutRebuilder* b = pool->Get();
    EXPECT_EQ(2, pool->get_countAll());
    pool->Release(a);
    EXPECT_TRUE(m_Log->Entries().empty());
    pool->Release(a);
    EXPECT_EQ(1, m_Log->Count("already released")) << "releasing the top object again is reported";
    pool->Release(b);
    // The stack now holds a, a and b: three inactive entries although only two objects were made.
    EXPECT_EQ(3, pool->get_countInactive()) << "and still pushed";
    EXPECT_EQ(b, pool->Get()) << "the last released comes out first";
    EXPECT_EQ(2, pool->get_countAll()) << "nothing new was made";

    // List pools are shared by element type, so the list is dirtied, released and fetched again to
    // show that the same object returns without its 4. The last release gives it back for later
    // users.
    auto* list = ZorvaEngine::UI::ListPool<int32_t>::Get();
    list->Add(4);
    ZorvaEngine::UI::ListPool<int32_t>::Release(list);
    auto* again = ZorvaEngine::UI::ListPool<int32_t>::Get();
    EXPECT_EQ(list, again);
    EXPECT_EQ(0, again->Count()) << "released lists come back empty";
    ZorvaEngine::UI::ListPool<int32_t>::Release(again);
}
} // namespace
