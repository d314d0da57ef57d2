// The canvas update registry in the will-render event: queue order and deduplication, elements queued during
// the passes, destroyed and failing elements, unregistration; the clipper registry and the clip rectangle of
// rectangular masks.

#include "packages/ui/Tests/UIPackageTestSupport.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <functional>
#include <vector>

namespace registrytest
{
// Drives the update registry through WillRender and compares the exact order of the calls it
// makes. Elements and clippers append to one shared list, so layout, clipping and graphic work can
// be ordered against each other. Phases are recorded as numbers: 0 to 2 belong to the layout pass,
// 3 and 4 to the graphic pass, and clipping runs between the two. The registry's queues are static
// and outlive a test, so the tests run or unregister what they queued. The last two tests call the
// indexed set and the clip rectangle directly.
constexpr const char* kTestImage = "UIPackageTests.dll";

// Plain memory: every element of a test writes here, one line per call.
std::vector<std::string> s_RegistryCalls;

// A queued element that is not an engine object: it names itself, records every call, and may fail or queue
// other elements from inside a phase.
class RecordingElement final : public Tarvik::Object, public ZorvaEngine::UI::ICanvasElement
{
    TARVIK_CLASS(RecordingElement, Tarvik::Object)

public:
    // The call is recorded first, then the callback runs, then the failure is raised. So a failing
    // rebuild still shows in the list, and whatever the callback triggers comes after this
    // element's own line.
    void Rebuild(ZorvaEngine::UI::CanvasUpdate executing) override
    {
        const int32_t phase = static_cast<int32_t>(executing);
        s_RegistryCalls.push_back(std::string(name) + ":" + std::to_string(phase));
        if (onPhase != nullptr)
            onPhase->Invoke(phase);
        if (throwInPhase == phase)
            Tarvik::Throw<Tarvik::InvalidOperationException>("rebuild failed");
    }
    // May be null for elements made without an object. The registry uses it to sort the layout
    // queue by depth and as the context of a logged failure.
    ZorvaEngine::Transform* get_transform() override { return transform; }
    void LayoutComplete() override { s_RegistryCalls.push_back(std::string(name) + ":layout done"); }
    void GraphicUpdateComplete() override { s_RegistryCalls.push_back(std::string(name) + ":graphic done"); }
    // There is no engine object behind the element, so a test simulates destruction by setting the
    // flag.
    bool IsDestroyed() override { return destroyed; }

    // Holds the pointer without copying the text, so the text must outlive the element; the tests
    // pass literals.
    const char* name = "";
    ZorvaEngine::Transform* transform = nullptr;
    Tarvik::Action<int32_t>* onPhase = nullptr;
    // The default of -1 matches no phase, so an element does not fail unless a test asks for it.
    int32_t throwInPhase = -1;
    bool destroyed = false;
};

// A rectangular mask stand-in that counts its clipping.
class CountingClipper final : public Tarvik::Object, public ZorvaEngine::UI::IClipper
{
    TARVIK_CLASS(CountingClipper, Tarvik::Object)

public:
    // Carries no name: the number of "clip" lines tells how often clipping ran.
    void PerformClipping() override { s_RegistryCalls.push_back("clip"); }
};
} // namespace registrytest

TARVIK_REGISTER(registrytest::RecordingElement, registrytest::kTestImage, "UIPackageTests", "RecordingElement")
{
    // The interface is declared here as well as in the C++ base list, so a change to one needs the
    // same change to the other.
    r.Implements<ZorvaEngine::UI::ICanvasElement>();
}
TARVIK_REGISTER(registrytest::CountingClipper, registrytest::kTestImage, "UIPackageTests", "CountingClipper")
{
    r.Implements<ZorvaEngine::UI::IClipper>();
}

namespace
{
using registrytest::RecordingElement;
using registrytest::s_RegistryCalls;
using ZorvaEngine::UI::CanvasUpdateRegistry;
using ZorvaEngine::UI::ICanvasElement;
using Calls = std::vector<std::string>;

class CanvasUpdateRegistryTest : public UIPackageTest
{
protected:
    void SetUp() override
    {
        UIPackageTest::SetUp();
        // The list is static, so lines from the previous test would otherwise still be there.
        s_RegistryCalls.clear();
    }
    // Without an object the element has a null transform. The strong handle keeps the element
    // alive while the test and its lambdas hold nothing but raw pointers to it.
    RecordingElement* Element(const char* name, ZorvaEngine::GameObject* go = nullptr)
    {
        auto* element = Tarvik::New<RecordingElement>();
        element->name = name;
        element->transform = go != nullptr ? go->get_transform() : nullptr;
        m_Kept.push_back(Tarvik::NewStrongHandle(element));
        return element;
    }
    // Clears the list first, so the result holds the calls of this one update and none made while
    // registering or unregistering before it. Returns a copy, which a later update does not
    // change.
    static Calls Update()
    {
        s_RegistryCalls.clear();
        WillRender();
        return s_RegistryCalls;
    }
};

TEST_F(CanvasUpdateRegistryTest, LayoutElementsRunEachPhaseOnceParentsFirstThenLeaveTheQueue)
{
    ZorvaEngine::GameObject* root = UIObject("root");
    ZorvaEngine::GameObject* child = UIObject("child", root);
    ZorvaEngine::GameObject* grandchild = UIObject("grandchild", child);
    struct Case
    {
        const char* name;
        std::vector<int> order; // 0 root, 1 child, 2 grandchild, as registered
    };
    // The numbers index the elements array below. The last row queues the child and the grandchild
    // twice and still expects the same calls, so a repeat adds nothing.
    const Case cases[] = {{"children first", {2, 1, 0}}, {"parents first", {0, 1, 2}}, {"twice each", {1, 2, 0, 2, 1}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingElement* elements[] = {Element("root", root), Element("child", child), Element("grand", grandchild)};
        for (int index : c.order)
            CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(elements[index]);
        EXPECT_FALSE(CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(elements[0]))
            << "an element already queued is refused";
        // Whatever the registration order, the queue is sorted by depth in the hierarchy: 0, 1, 2
        // parents. Each phase goes through the whole queue before the next one starts, and the
        // completions follow after the last phase.
        EXPECT_EQ((Calls{"root:0", "child:0", "grand:0", "root:1", "child:1", "grand:1", "root:2", "child:2", "grand:2",
                         "root:layout done", "child:layout done", "grand:layout done"}),
                  Update());
        EXPECT_TRUE(Update().empty()) << "the queue is empty after the update";
    }
    // Repeated registrations are dropped without a log entry, unlike the refusals during a pass.
    EXPECT_TRUE(m_Log->Entries().empty());
}

TEST_F(CanvasUpdateRegistryTest, GraphicElementsRunTheRenderPhasesAfterTheClippersInRegistrationOrder)
{
    auto* clipper = Tarvik::New<registrytest::CountingClipper>();
    m_Kept.push_back(Tarvik::NewStrongHandle(clipper));
    ZorvaEngine::UI::ClipperRegistry::Register(clipper);
    ZorvaEngine::UI::ClipperRegistry::Register(clipper);
    ZorvaEngine::UI::ClipperRegistry::Register(nullptr);
    RecordingElement* layout = Element("layout");
    RecordingElement* first = Element("first");
    RecordingElement* second = Element("second");
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(first);
    EXPECT_TRUE(CanvasUpdateRegistry::TryRegisterCanvasElementForGraphicRebuild(second));
    EXPECT_FALSE(CanvasUpdateRegistry::TryRegisterCanvasElementForGraphicRebuild(first));
    // Registered last but expected first, because the layout pass comes before the clippers and
    // the graphic pass.
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(layout);
    EXPECT_EQ((Calls{"layout:0", "layout:1", "layout:2", "layout:layout done", "clip", "first:3", "second:3", "first:4",
                     "second:4", "first:graphic done", "second:graphic done"}),
              Update())
        << "the clipper runs once however often it registered, and null is ignored";
    // The clipper registry is shared between tests; a clipper left in it would add a "clip" line
    // to later updates.
    ZorvaEngine::UI::ClipperRegistry::Unregister(clipper);
    EXPECT_TRUE(Update().empty());
}

TEST_F(CanvasUpdateRegistryTest, AnElementQueuedDuringTheLayoutPassRunsInTheCurrentAndLaterLayoutPhases)
{
    RecordingElement* late = Element("late");
    RecordingElement* host = Element("host");
    // The lambda captures a raw pointer, which stays valid because Element() keeps a handle to the
    // element.
    host->onPhase = Tarvik::Action<int32_t>::FromLambda(
        [late](int32_t phase)
        {
            if (phase == 1)
                CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(late);
        });
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(host);
    // The late element misses phase 0 but joins phase 1 at once, behind the host. For that the
    // pass has to see the queue grow while it walks it, rather than fix the length beforehand. It
    // also gets its completion.
    EXPECT_EQ((Calls{"host:0", "host:1", "late:1", "host:2", "late:2", "host:layout done", "late:layout done"}),
              Update());
    EXPECT_TRUE(Update().empty()) << "it left the queue with the update";
}

TEST_F(CanvasUpdateRegistryTest, AGraphicRegistrationDuringTheGraphicPassIsRefusedAndALayoutOneWaits)
{
    RecordingElement* late = Element("late");
    RecordingElement* host = Element("host");
    // Starts as true, so a false afterwards proves that the callback ran and was refused. The
    // lambda writes through a pointer to this local, which is valid because Update() runs while
    // the test is still on the stack.
    bool graphicAccepted = true;
    bool* accepted = &graphicAccepted;
    host->onPhase = Tarvik::Action<int32_t>::FromLambda(
        [late, accepted](int32_t phase)
        {
            if (phase != 3)
                return;
            *accepted = CanvasUpdateRegistry::TryRegisterCanvasElementForGraphicRebuild(late);
            // No layout pass is running in phase 3, so this is accepted; but the layout pass of
            // this update is already over, so the element waits for the next one.
            CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(late);
        });
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(host);
    EXPECT_EQ((Calls{"host:3", "host:4", "host:graphic done"}), Update());
    EXPECT_FALSE(graphicAccepted);
    EXPECT_EQ(1, m_Log->Count("RecordingElement")) << "the refusal is logged naming the element";
    EXPECT_EQ((Calls{"late:0", "late:1", "late:2", "late:layout done"}), Update()) << "the layout queue kept it";
}

TEST_F(CanvasUpdateRegistryTest, DestroyedElementsAreDroppedWithTheirCompletionAndNeverRebuilt)
{
    RecordingElement* gone = Element("gone");
    RecordingElement* kept = Element("kept");
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(gone);
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(kept);
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(gone);
    // Set after registering, so the element sits in both queues when the update begins.
    gone->destroyed = true;
    // Both queues are cleaned before the first phase, which is why even the graphic completion of
    // the dropped element comes ahead of "kept:0".
    EXPECT_EQ((Calls{"gone:layout done", "gone:graphic done", "kept:0", "kept:1", "kept:2", "kept:layout done"}),
              Update());
    EXPECT_TRUE(Update().empty());
}

TEST_F(CanvasUpdateRegistryTest, AFailingRebuildIsLoggedOncePerPhaseWithItsTransformWhileTheOthersRebuild)
{
    ZorvaEngine::GameObject* go = UIObject("failing object");
    RecordingElement* failing = Element("failing", go);
    RecordingElement* other = Element("other", UIObject("other object"));
    // The element is queued for both passes, but it fails in this one phase out of the five it
    // goes through.
    failing->throwInPhase = 1;
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(failing);
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(other);
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(failing);
    const Calls calls = Update();
    EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), "other:1")) << "the phase went on";
    EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), "failing:2")) << "the next phase too";
    int logged = 0;
    // Entries are matched by the exception's text, so other messages in the log do not count.
    for (const LogCapture::Entry& entry : m_Log->Entries())
        if (entry.message.find("rebuild failed") != std::string::npos)
        {
            ++logged;
            EXPECT_EQ(InstanceIDOf(go->get_transform()), entry.instanceID) << "the context is the transform";
        }
    EXPECT_EQ(1, logged) << "phase 1 only";
}

TEST_F(CanvasUpdateRegistryTest, UnregisteringCallsBothCompletionsOutsideAPassAndIsRefusedInsideOne)
{
    RecordingElement* never = Element("never");
    // An element that was never queued gets both completions all the same.
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(never);
    EXPECT_EQ((Calls{"never:layout done", "never:graphic done"}), s_RegistryCalls);

    RecordingElement* queued = Element("queued");
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(queued);
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(queued);
    // Removes the two completions of the first element.
    s_RegistryCalls.clear();
    // The completions recorded here are cleared again at the start of Update(), so the empty
    // result is about rebuilds alone.
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(queued);
    EXPECT_TRUE(Update().empty()) << "both queues let it go";

    // Inside the layout pass the layout half is refused and logged; the graphic half goes through.
    RecordingElement* host = Element("host");
    host->onPhase = Tarvik::Action<int32_t>::FromLambda(
        [host](int32_t phase)
        {
            if (phase == 0)
                CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(host);
        });
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(host);
    // The graphic completion arrives in the middle of phase 0, straight from the callback. The
    // layout half stayed queued, so phases 1 and 2 and the layout completion still follow.
    EXPECT_EQ((Calls{"host:0", "host:graphic done", "host:1", "host:2", "host:layout done"}), Update());
    // One entry, for the refused layout half.
    EXPECT_EQ(1, m_Log->Count("RecordingElement"));
    // Both flags must have dropped again after the update; a flag left set would make later
    // registrations be refused.
    EXPECT_FALSE(CanvasUpdateRegistry::IsRebuildingLayout());
    EXPECT_FALSE(CanvasUpdateRegistry::IsRebuildingGraphics());
}

TEST_F(CanvasUpdateRegistryTest, TheIndexedSetKeepsEveryItemMappedToItsPlace)
{
    using Set = ZorvaEngine::UI::IndexedSet<ICanvasElement*>;
    auto* set = Tarvik::New<Set>();
    m_Kept.push_back(Tarvik::NewStrongHandle(set));
    RecordingElement* items[] = {Element("a"), Element("b"), Element("c"), Element("d")};
    for (RecordingElement* item : items)
        EXPECT_TRUE(set->AddUnique(item));
    EXPECT_FALSE(set->AddUnique(items[1]));
    // Besides joining the names, this checks the lookup of each item against its place, so every
    // use below also tests that the index map followed the last change.
    const auto order = [&]
    {
        std::string names;
        for (int32_t i = 0; i < set->get_Count(); ++i)
        {
            // The cast down is valid because this set holds nothing but RecordingElement objects.
            names += static_cast<RecordingElement*>(set->get_Item(i))->name;
            EXPECT_EQ(i, set->IndexOf(set->get_Item(i))) << "every item maps to its place";
        }
        return names;
    };
    EXPECT_EQ("abcd", order());
    // Removal swaps the last item into the freed place.
    EXPECT_TRUE(set->Remove(items[0]));
    EXPECT_FALSE(set->Remove(items[0]));
    // Removing "a" from "abcd" moves "d" to place 0, hence "dbc" and not "bcd".
    EXPECT_EQ("dbc", order());
    EXPECT_EQ(-1, set->IndexOf(items[0]));
    // Place 2 is the last one, so nothing has to move.
    set->RemoveAt(2);
    EXPECT_EQ("db", order());
    // Sorting moves items to new places, so the index map has to be renewed with it; order()
    // checks this. The comparison returns a negative, zero or positive number.
    set->Sort(
        [](ICanvasElement* x, ICanvasElement* y) {
            return std::string(static_cast<RecordingElement*>(x)->name)
                .compare(static_cast<RecordingElement*>(y)->name);
        });
    EXPECT_EQ("bd", order());
    for (RecordingElement* item : {items[2], items[0]})
        set->AddUnique(item);
    // Stops the test on a mismatch, because the removal below depends on this exact order.
    ASSERT_EQ("bdca", order());
    // From "bdca", removing "b" brings "a" to place 0, giving "adc". The same place is looked at
    // again, "a" goes too and "c" takes its place: "cd". Stepping on after the first removal would
    // have skipped "a".
    EXPECT_EQ(2, set->RemoveAll([](ICanvasElement* e)
                                { return std::string(static_cast<RecordingElement*>(e)->name) < "c"; }));
    EXPECT_EQ("cd", order()) << "the walk stays on a removed place, which holds the moved last item";
    set->Clear();
    EXPECT_EQ(0, set->get_Count());
    // Clearing has to empty the index map as well as the list.
    EXPECT_FALSE(set->Contains(items[3]));
}

TEST_F(CanvasUpdateRegistryTest, TheClipRectangleIsTheMasksOverlapAndInvalidWithoutArea)
{
    using ZorvaEngine::Rect;
    using ZorvaEngine::Vector2;
    ZorvaEngine::GameObject* canvas = CanvasObject();
    struct Mask
    {
        Vector2 position;
        Vector2 size;
    };
    struct Case
    {
        const char* name;
        std::vector<Mask> masks;
        bool valid;
        Rect rect;
    };
    // Masks are centred on their position. In the overlapping row x spans -50 to 50 and -10 to 90,
    // which leaves -10 to 50, width 60; y spans -50 to 50 and -20 to 80, which leaves -20 to 50,
    // height 70. Edge to edge, the spans -5 to 5 and 5 to 15 share a line of width 0, which counts
    // as invalid.
    const Case cases[] = {
        {"none", {}, false, Rect(0, 0, 0, 0)},
        {"one", {{Vector2(0, 0), Vector2(100, 50)}}, true, Rect(-50, -25, 100, 50)},
        {"overlapping",
         {{Vector2(0, 0), Vector2(100, 100)}, {Vector2(40, 30), Vector2(100, 100)}},
         true,
         Rect(-10, -20, 60, 70)},
        {"disjoint", {{Vector2(0, 0), Vector2(10, 10)}, {Vector2(100, 0), Vector2(10, 10)}}, false, Rect(0, 0, 0, 0)},
        {"edge to edge",
         {{Vector2(0, 0), Vector2(10, 10)}, {Vector2(10, 0), Vector2(10, 10)}},
         false,
         Rect(0, 0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* masks = NewList<ZorvaEngine::UI::RectMask2D*>();
        for (const Mask& m : c.masks)
        {
            ZorvaEngine::GameObject* go = UIObject("mask", canvas, m.size);
            RectOf(go)->set_anchoredPosition(m.position);
            masks->Add(go->AddComponent<ZorvaEngine::UI::RectMask2D>());
        }
        // Starts as the opposite of the expected value, so the check passes only if the call
        // really writes it.
        bool valid = !c.valid;
        const Rect rect = ZorvaEngine::UI::Clipping::FindCullAndClipWorldRect(masks, valid);
        EXPECT_EQ(c.valid, valid);
        EXPECT_NEAR(c.rect.get_x(), rect.get_x(), 0.01f);
        EXPECT_NEAR(c.rect.get_y(), rect.get_y(), 0.01f);
        EXPECT_NEAR(c.rect.get_width(), rect.get_width(), 0.01f);
        EXPECT_NEAR(c.rect.get_height(), rect.get_height(), 0.01f);
    }
}
} // namespace
