// Events sent to GUI receivers: what a dispatch without receivers leaves, keyboard focus on clicks and Tab,
// the queued events of a frame, the locked cursor, the order of receivers and windows by depth, control IDs
// across passes, the event type controls see, the refused push on a full display stack, and the cursor
// flash time that clicks and keys reset per display.

#include "Modules/IMGUI/GUIUtility.h"
#include "Modules/IMGUI/Tests/IMGUITestSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "ScriptAPI/Core/InspectorAttributes.h"
#include "ScriptAPI/IMGUI/GUITargetAttribute.h"
#include "Tests/Support/TestScreenManager.h"

#include "Tarvik/Registration.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace imguitest
{
// Script classes whose OnGUI carries target attributes, or not.
#define IMGUI_TEST_TARGET_CLASS(Name)                                                                                  \
    class Name : public Tarvik::Object                                                                                 \
    {                                                                                                                  \
        TARVIK_CLASS(Name, Tarvik::Object)                                                                             \
    public:                                                                                                            \
        void OnGUI() {}                                                                                                \
    };
// The five classes have the same code, each with an empty OnGUI. What sets them apart is the
// attribute list each one is registered with below, so the mask test compares registrations, not
// behaviour.
IMGUI_TEST_TARGET_CLASS(TargetFive)
IMGUI_TEST_TARGET_CLASS(TargetZero)
IMGUI_TEST_TARGET_CLASS(OtherAttributeFirst)
IMGUI_TEST_TARGET_CLASS(WithoutAttribute)
IMGUI_TEST_TARGET_CLASS(ThrowingTarget)
class WithoutOnGUI : public Tarvik::Object
{
    // Has no OnGUI and registers an empty body, which gives the mask query a class where the
    // method itself cannot be found.
    TARVIK_CLASS(WithoutOnGUI, Tarvik::Object)
};
// The mask is a template argument so that each instance is a plain function without parameters,
// which can be registered by its address as an attribute factory: TargetMask<5> builds an
// attribute with mask 5.
template <int32_t Mask> Tarvik::Object* TargetMask()
{
    return Tarvik::New<ZorvaEngine::GUITargetAttribute>(Mask);
}
// A factory that fails: it throws instead of returning an attribute, and the mask query on its
// class has to come back with 1, as if there were no attribute.
Tarvik::Object* ThrowingTargetAttribute()
{
    Tarvik::Throw<Tarvik::InvalidOperationException>("no target");
}
} // namespace imguitest

// The variable arguments are pasted directly behind r.Method(...), so the .Attribute calls chain
// onto that call. With an empty argument, as for WithoutAttribute, OnGUI is registered bare.
#define IMGUI_TEST_REGISTER_TARGET(Name, ...)                                                                          \
    TARVIK_REGISTER(imguitest::Name, "ZorvaEngine.IMGUIModule.dll", "Tests", #Name)                                    \
    {                                                                                                                  \
        r.Method("OnGUI", &imguitest::Name::OnGUI) __VA_ARGS__;                                                        \
    }
IMGUI_TEST_REGISTER_TARGET(TargetFive, .Attribute<ZorvaEngine::GUITargetAttribute>(&imguitest::TargetMask<5>))
IMGUI_TEST_REGISTER_TARGET(TargetZero, .Attribute<ZorvaEngine::GUITargetAttribute>(&imguitest::TargetMask<0>))
IMGUI_TEST_REGISTER_TARGET(OtherAttributeFirst,
                           .Attribute<ZorvaEngine::HideInInspector>()
                               .Attribute<ZorvaEngine::GUITargetAttribute>(&imguitest::TargetMask<6>))
IMGUI_TEST_REGISTER_TARGET(WithoutAttribute, )
IMGUI_TEST_REGISTER_TARGET(ThrowingTarget,
                           .Attribute<ZorvaEngine::GUITargetAttribute>(&imguitest::ThrowingTargetAttribute))
TARVIK_REGISTER(imguitest::WithoutOnGUI, "ZorvaEngine.IMGUIModule.dll", "Tests", "WithoutOnGUI") {}

namespace
{
using imguitest::MakeEvent;
using imguitest::Receiver;
using Lines = std::vector<std::string>;

class GUIDispatchTest : public IMGUITest
{
protected:
    // Calls of receivers and windows without the layout passes.
    static Lines WithoutLayout()
    {
        // A call line ends in the event type, and 8 is the layout event, so "R 8" is dropped and
        // "R 4" kept. The space in the compared suffix matters: a line ending in " 18" stays. The
        // size check comes first because size() - 2 would wrap around on a shorter string and
        // compare would throw.
        Lines lines;
        for (const std::string& line : Calls())
            if (line.size() < 2 || line.compare(line.size() - 2, 2, " 8") != 0)
                lines.push_back(line);
        return lines;
    }
};

TEST_F(GUIDispatchTest, WithoutReceiversOnlyTheMouseUsedByteIsCleared)
{
    Receiver user("User");
    // Leaves the mouse-used byte set, and the assertion after the dispatch proves that it stuck.
    // Without that, the later check for a cleared byte would pass even if nothing had cleared it.
    user.body = [](GUIState& state, int32_t) { state.m_IsMouseUsed = 1; };
    user.Join();
    Dispatch(MakeEvent(GUIEvent::kMouseDown, 3, 4));
    ASSERT_TRUE(GetGUIManager().GetMouseUsed());
    // Unlinking empties the receiver list while the object stays in scope. The next dispatch has
    // nobody to call, yet has to clear the byte, return the key event's type unchanged and leave
    // the display stack empty, with its top at -1.
    user.node.Unlink();
    Calls().clear();

    GUIEvent event = MakeEvent(GUIEvent::kKeyDown);
    event.character = 'a';
    EXPECT_EQ(GUIEvent::kKeyDown, Dispatch(event));
    EXPECT_FALSE(GetGUIManager().GetMouseUsed());
    EXPECT_EQ(Lines{}, Calls());
    EXPECT_EQ(-1, GetCurrentDisplayStackTop());
}

TEST_F(GUIDispatchTest, AClickNobodyUsesClearsTheKeyboardControl)
{
    struct Case
    {
        int32_t type;
        bool used;
        int32_t keyboardAfter;
    };
    // Each row starts with keyboard control 42. Only the unused mouse down ends at 0; a used one
    // keeps 42, and so do a mouse up and a key down that nobody uses.
    const Case cases[] = {
        {GUIEvent::kMouseDown, false, 0},
        {GUIEvent::kMouseDown, true, 42},
        {GUIEvent::kMouseUp, false, 42},
        {GUIEvent::kKeyDown, false, 42},
    };
    for (const Case& c : cases)
    {
        Receiver receiver("R");
        const bool use = c.used;
        receiver.body = [use](GUIState& state, int32_t layoutType)
        {
            // Only the real event is turned into kUsed; the layout pass before it is left alone.
            // Dispatch then returns kUsed in place of the type that was sent.
            if (use && layoutType == 1 && state.GetEvent().type != GUIEvent::kLayout)
                state.GetEvent().type = GUIEvent::kUsed;
        };
        receiver.Join();
        GetGUIManager().GetFocusState(0).keyboardControl = 42;
        const int32_t back = Dispatch(MakeEvent(c.type, 1, 1));
        EXPECT_EQ(c.used ? GUIEvent::kUsed : c.type, back) << c.type;
        EXPECT_EQ(c.keyboardAfter, GetGUIManager().GetFocusState(0).keyboardControl) << c.type << " used " << c.used;
    }
}

TEST_F(GUIDispatchTest, TabMovesKeyboardControlAcrossReceiversAndShiftGoesBack)
{
    // A has two focusable controls and a passive one, B one focusable control.
    std::vector<int32_t> idsA, idsB;
    Receiver a("A"), b("B");
    a.body = [&](GUIState& state, int32_t)
    {
        // Elements of a braced list are evaluated left to right, so the IDs are requested in the
        // order 1, 2, 3, and idsA[1] is the passive control that Tab has to jump over.
        idsA = {state.GetControlID(1, kGUIFocusKeyboard), state.GetControlID(2, kGUIFocusPassive),
                state.GetControlID(3, kGUIFocusKeyboard)};
    };
    b.body = [&](GUIState& state, int32_t) { idsB = {state.GetControlID(1, kGUIFocusKeyboard)}; };
    a.Join();
    b.Join();
    // This dispatch only fills the two ID lists. The focus order the cases rely on is then a1, a2,
    // b1.
    Dispatch(MakeEvent(GUIEvent::kRepaint), false);
    const int32_t a1 = idsA[0], a2 = idsA[2], b1 = idsB[0];

    struct Case
    {
        int32_t from;
        uint16_t character;
        int32_t modifiers;
        int32_t to;
    };
    // Character 9 without shift goes forward, a1 to a2 to b1, and wraps to a1; 25 without shift
    // goes forward as well. Shift reverses the walk, so a1 wraps back to b1. From 0, meaning no
    // focus, forward lands on the first control and backward on the last.
    const Case cases[] = {
        {a1, 9, 0, a2},
        {a2, 9, 0, b1},
        {b1, 9, 0, a1},
        {b1, 25, 0, a1},
        {0, 9, 0, a1},
        {a2, 9, GUIEvent::kShift, a1},
        {a1, 9, GUIEvent::kShift, b1},
        {0, 9, GUIEvent::kShift, b1},
    };
    for (const Case& c : cases)
    {
        // The start is set by hand for each case, so a failing row does not shift the ones after
        // it.
        GetGUIManager().GetFocusState(0).keyboardControl = c.from;
        GUIEvent key = MakeEvent(GUIEvent::kKeyDown);
        key.character = c.character;
        key.modifiers = c.modifiers;
        Dispatch(key);
        EXPECT_EQ(c.to, GetGUIManager().GetFocusState(0).keyboardControl)
            << "from " << c.from << " char " << c.character << " mods " << c.modifiers;
        // The controls kept their IDs.
        EXPECT_EQ(a1, idsA[0]);
        // The cases name controls by the IDs of the first repaint. If a dispatch renumbered them,
        // from and to would point at other controls.
        EXPECT_EQ(b1, idsB[0]);
    }

    // No focusable control anywhere: focus goes to 0.
    a.body = [](GUIState& state, int32_t) { state.GetControlID(7, kGUIFocusPassive); };
    // B now requests no control and A only a passive one, so a1, set as the focus next, no longer
    // belongs to a focusable control and Tab finds no target.
    b.body = nullptr;
    GetGUIManager().GetFocusState(0).keyboardControl = a1;
    GUIEvent key = MakeEvent(GUIEvent::kKeyDown);
    key.character = 9;
    Dispatch(key);
    EXPECT_EQ(0, GetGUIManager().GetFocusState(0).keyboardControl);
}

TEST_F(GUIDispatchTest, QueuedEventsSkipMouseMovesAndUsedOnesLeaveTheQueue)
{
    Receiver receiver("R");
    receiver.body = [](GUIState& state, int32_t)
    {
        if (state.GetEvent().type == GUIEvent::kMouseDown)
            state.GetEvent().type = GUIEvent::kUsed;
    };
    receiver.Join();
    GUIEventManager& queue = GetEventQueue();
    queue.ClearEvents();
    queue.QueueEvent(MakeEvent(GUIEvent::kMouseMove, 1, 1));
    queue.QueueEvent(MakeEvent(GUIEvent::kMouseDown, 2, 2));
    queue.QueueEvent(MakeEvent(GUIEvent::kKeyDown, 3, 3));
    // The mouse move is not sent but stays queued, the mouse down is sent, used and removed, and
    // the key down is sent, not used and stays. That makes two calls, types 0 and 4, and leaves
    // the move followed by the key.
    GUIManager::SendQueuedEvents();

    EXPECT_EQ((Lines{"R 0", "R 4"}), WithoutLayout());
    ASSERT_EQ(2, queue.GetEventCount());
    EXPECT_EQ(GUIEvent::kMouseMove, queue.GetEventAtIndex(0).type);
    EXPECT_EQ(GUIEvent::kKeyDown, queue.GetEventAtIndex(1).type);
    // The repaint starts from the display's latest event.
    Vector2f seen(0, 0);
    receiver.body = [&](GUIState& state, int32_t) { seen = state.GetEvent().mousePosition; };
    // The position (3, 3) is that of the key down, the last event left in the queue, and not that
    // of the mouse move at index 0.
    GUIManager::RepaintDisplay(0);
    EXPECT_EQ(Vector2f(3, 3), seen);
    queue.ClearEvents();
}

TEST_F(GUIDispatchTest, ALockedCursorShowsTheMouseFarAway)
{
    TestScreenManager screen;
    // The screen manager is a global pointer and the test's own one lives on the stack, so the old
    // pointer is kept and put back at the end. The checks in between are EXPECTs, which do not
    // return early, so the restore also runs after a failed check.
    ScreenManager* previous = GetScreenManagerPtr();
    SetScreenManager(&screen);
    Vector2f seen(0, 0);
    Receiver receiver("R");
    receiver.body = [&](GUIState& state, int32_t) { seen = state.GetEvent().mousePosition; };
    receiver.Join();
    for (int32_t mode : {0, 1})
    {
        screen.SetCursorLockMode(mode);
        Dispatch(MakeEvent(GUIEvent::kMouseDown, 12, 34));
        EXPECT_EQ(mode == 1 ? Vector2f(-10000, -10000) : Vector2f(12, 34), seen) << mode;
    }
    SetScreenManager(previous);
}

TEST_F(GUIDispatchTest, DepthOrdersReceiversAroundTheWindows)
{
    Receiver low("Low"), high("High"), declarer("Declarer");
    // The other two keep the depth they start with, 1, and Low goes to 0, nearer the front. It
    // joins last, so being called first for the click can only come from its depth.
    low.body = [](GUIState& state, int32_t) { state.m_Depth = 0; };
    ScriptingObjectPtr function = imguitest::NewWindowFunction();
    declarer.body = [&](GUIState& state, int32_t)
    {
        // The window is declared in the layout pass alone; the event passes call it from the list
        // built there.
        if (state.GetEvent().type == GUIEvent::kLayout)
            GUIWindowList::DeclareWindow(state, 7, 0, Rectf(0, 0, 50, 50), function, ::GUIContent(), nullptr, nullptr,
                                         false, false);
    };
    declarer.Join();
    high.Join();
    low.Join();

    Dispatch(MakeEvent(GUIEvent::kMouseDown, 10, 10));
    // The last number of a line is the event type, so "Window 7 0" is window 7 getting a mouse
    // down. The click goes front to back, with the window between depth 0 and depth 1. The repaint
    // below runs in the exact reverse, so that what is in front is drawn last.
    EXPECT_EQ((Lines{"Low 0", "Window 7 0", "Declarer 0", "High 0"}), WithoutLayout());
    Calls().clear();
    // Stable by depth: the declarer (joined first) stays before High at depth 1.
    Dispatch(MakeEvent(GUIEvent::kRepaint, 10, 10), false);
    EXPECT_EQ((Lines{"High 7", "Declarer 7", "Window 7 7", "Low 7"}), WithoutLayout());
}

TEST_F(GUIDispatchTest, ControlIDsMatchAcrossPassesAndUsedEventsGetNone)
{
    // One entry per call of the body: a dispatch adds the IDs of the layout pass first and those
    // of the event pass second.
    std::vector<std::vector<int32_t>> passes;
    bool extra = false;
    Receiver receiver("R");
    receiver.body = [&](GUIState& state, int32_t)
    {
        std::vector<int32_t> ids = {state.GetControlID(11, kGUIFocusPassive)};
        // Hint 99 is requested only in the event pass, between two hints the layout pass already
        // knew, so the passes read {11, 22} and {11, 99, 22}. Hint 11 has to keep its ID, and 99
        // has to get one above both layout IDs instead of taking over the one of 22.
        if (extra && state.GetEvent().type != GUIEvent::kLayout)
            ids.push_back(state.GetControlID(99, kGUIFocusPassive));
        ids.push_back(state.GetControlID(22, kGUIFocusKeyboard));
        passes.push_back(ids);
    };
    receiver.Join();
    Dispatch(MakeEvent(GUIEvent::kMouseDown));
    ASSERT_EQ(2u, passes.size());
    EXPECT_EQ(passes[0], passes[1]);
    EXPECT_NE(passes[0][0], passes[0][1]);

    extra = true;
    passes.clear();
    Dispatch(MakeEvent(GUIEvent::kMouseUp));
    ASSERT_EQ(2u, passes.size());
    ASSERT_EQ(3u, passes[1].size());
    EXPECT_EQ(passes[0][0], passes[1][0]);
    EXPECT_GT(passes[1][1], std::max(passes[0][0], passes[0][1])) << "a new hint gets a fresh ID";

    // A used event gives -1; outside OnGUI the global counter answers.
    GUIState& state = State();
    GUIControlIDList list;
    state.BeginOnGUI(list);
    state.GetEvent().type = GUIEvent::kUsed;
    EXPECT_EQ(-1, state.GetControlID(5, kGUIFocusKeyboard));
    state.EndOnGUI();
    // Read before the call, because the request hands out this number and moves the counter on by
    // one.
    const int32_t next = state.GetGlobalState().nextControlID;
    EXPECT_EQ(next, state.GetControlID(5, kGUIFocusKeyboard));
    EXPECT_EQ(next + 1, state.GetGlobalState().nextControlID);
}

TEST_F(GUIDispatchTest, TheEventTypeControlsSeeFollowsEnabledMouseAndHotControl)
{
    struct Case
    {
        int32_t type;
        bool enabled;
        // Puts the mouse at x 5 or x 50, against a clip rectangle 10 wide.
        bool inside;
        int32_t hot;      // 0: none
        int32_t keyboard; // the keyboard control
        int32_t control;  // asked for
        int32_t expected;
    };
    const int32_t I = GUIEvent::kIgnore;
    // With no hot control, a press or release outside the clip is ignored while drags and keys
    // pass; a disabled GUI still lets repaint, layout and used through. With 9 hot, a drag outside
    // reaches 9 but not 5, yet a release inside still reaches 5. Keys follow the keyboard control
    // instead: 5 gets its key down although 9 is hot.
    const Case cases[] = {
        // No hot control: the general rule.
        {GUIEvent::kMouseDown, true, true, 0, 0, 5, GUIEvent::kMouseDown},
        {GUIEvent::kMouseDown, true, false, 0, 0, 5, I},
        {GUIEvent::kMouseUp, true, false, 0, 0, 5, I},
        {GUIEvent::kDragUpdated, true, false, 0, 0, 5, I},
        {16, true, false, 0, 0, 5, I},
        {GUIEvent::kMouseDrag, true, false, 0, 0, 5, GUIEvent::kMouseDrag},
        {GUIEvent::kKeyDown, true, false, 0, 0, 5, GUIEvent::kKeyDown},
        {GUIEvent::kMouseDown, false, true, 0, 0, 5, I},
        {GUIEvent::kRepaint, false, true, 0, 0, 5, GUIEvent::kRepaint},
        {GUIEvent::kLayout, false, true, 0, 0, 5, GUIEvent::kLayout},
        {GUIEvent::kUsed, false, true, 0, 0, 5, GUIEvent::kUsed},
        {GUIEvent::kKeyUp, false, true, 0, 0, 5, I},
        // A hot control exists.
        {GUIEvent::kMouseDrag, true, false, 9, 0, 9, GUIEvent::kMouseDrag},
        {GUIEvent::kMouseDrag, true, false, 9, 0, 5, I},
        {GUIEvent::kMouseUp, true, true, 9, 0, 5, GUIEvent::kMouseUp},
        {20, true, false, 9, 0, 5, I},
        {21, true, false, 9, 0, 9, 21},
        {GUIEvent::kMouseDown, false, true, 9, 0, 9, I},
        {GUIEvent::kKeyDown, true, false, 9, 5, 5, GUIEvent::kKeyDown},
        {GUIEvent::kKeyDown, true, false, 9, 0, 5, I},
        {GUIEvent::kScrollWheel, true, true, 9, 0, 5, GUIEvent::kScrollWheel},
        {GUIEvent::kKeyUp, false, true, 9, 9, 9, I},
        {GUIEvent::kRepaint, false, false, 9, 0, 5, GUIEvent::kRepaint},
        {16, false, false, 9, 0, 5, 16},
        {22, false, false, 9, 0, 5, 22},
    };
    GUIState& state = State();
    for (const Case& c : cases)
    {
        // A reference to the state's own event, so the assignment below changes what
        // GetTypeForControl reads.
        GUIEvent& event = state.GetEvent();
        event = MakeEvent(c.type, c.inside ? 5.0f : 50.0f, 5.0f);
        state.m_GUIClipState.BeginFrame(event);
        state.m_GUIClipState.Push(event, Rectf(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
        // The event was handed to the clip calls above, so the type is written once more to make
        // sure the question is about the case's own type.
        event.type = c.type;
        state.m_Enabled = c.enabled ? 1 : 0;
        state.GetGlobalState().hotControl = c.hot;
        state.m_KeyboardControl = c.keyboard;
        EXPECT_EQ(c.expected, state.GetTypeForControl(c.control))
            << "type " << c.type << " enabled " << c.enabled << " inside " << c.inside << " hot " << c.hot;
        state.m_GUIClipState.Clear();
    }
    // The hot control sits in the global state, so it is put back to none together with the
    // enabled flag.
    state.GetGlobalState().hotControl = 0;
    state.m_Enabled = 1;
}

TEST_F(GUIDispatchTest, DispatchingFromInsideOnGUIStopsAtAFullDisplayStack)
{
    int calls = 0;
    Receiver receiver("R");
    // Without a layout pass each dispatch calls the body once, so calls counts how deep the
    // nesting got.
    receiver.layout = false;
    receiver.body = [&](GUIState&, int32_t)
    {
        ++calls;
        // Ends the recursion if the stack did not refuse a push; the expected path never reaches
        // this bound.
        if (calls < 1000)
            Dispatch(MakeEvent(GUIEvent::kKeyDown));
    };
    receiver.Join();
    Dispatch(MakeEvent(GUIEvent::kKeyDown));
    // The outer dispatch is call 1, and call 128 tries a 129th push. That one is refused with a
    // single log line and calls no receiver, after which the 128 levels unwind and the stack top
    // is back at -1.
    EXPECT_EQ(128, calls);
    EXPECT_EQ(1, m_Log->Count("nested GUI event dispatches"));
    EXPECT_EQ(-1, GetCurrentDisplayStackTop());
}

TEST_F(GUIDispatchTest, ReceiversOutsideTheirDisplayMaskAreSkipped)
{
    Receiver first("First"), second("Second");
    // Bit 2 stands for display 2, the last argument of the event below. The first receiver keeps
    // its default mask, which lacks that bit.
    second.mask = 1u << 2;
    first.Join();
    second.Join();
    Dispatch(MakeEvent(GUIEvent::kMouseDown, 0, 0, 2));
    EXPECT_EQ((Lines{"Second 0"}), WithoutLayout());
}
} // namespace

namespace
{
TEST_F(GUIDispatchTest, TheDisplayMaskComesFromTheTargetAttribute)
{
    struct Case
    {
        const char* className;
        uint32_t mask;
    };
    // A mask of 0 comes back as 0, so zero is not taken for a missing attribute, and
    // OtherAttributeFirst needs the search to go past HideInInspector. No attribute, no OnGUI and
    // a throwing factory all fall back to 1, the bit of display 0.
    const Case cases[] = {
        {"TargetFive", 5},           {"TargetZero", 0}, {"OtherAttributeFirst", 6}, {"WithoutAttribute", 1},
        {"WithoutOnGUI", 1},         {"ThrowingTarget", 1},
    };
    for (const Case& c : cases)
    {
        ScriptingClassPtr klass = ScriptingClassLookup("ZorvaEngine.IMGUIModule.dll", "Tests", c.className);
        // A null class answers 1 as well, so going on after a failed lookup would let the rows
        // that expect 1 pass for a class that was not found.
        ASSERT_NE(nullptr, klass) << c.className;
        EXPECT_EQ(c.mask, GetIIMGUI()->GetGUITargetDisplayMask(klass)) << c.className;
    }
    EXPECT_EQ(1u, GetIIMGUI()->GetGUITargetDisplayMask(nullptr));
    // The script side answers -1 for a missing method name as for a missing method.
    EXPECT_EQ(-1, ZorvaEngine::GUITargetAttribute::GetGUITargetAttrValue(
                      reinterpret_cast<Tarvik::Object*>(ScriptingClassGetSystemType(
                          ScriptingClassLookup("ZorvaEngine.IMGUIModule.dll", "Tests", "TargetFive"))),
                      nullptr));
}
} // namespace

namespace
{
TEST_F(GUIDispatchTest, AReceiverDestroyedInsideANestedDispatchIsSkippedByEveryWalk)
{
    Receiver first("A");
    auto second = std::make_unique<Receiver>("B");
    first.layout = second->layout = false;
    int depth = 0;
    first.body = [&](GUIState&, int32_t)
    {
        // The outer dispatch calls A, which dispatches again; the inner dispatch calls A a second
        // time, and that call destroys B. Both walks still had B ahead of them and neither may
        // touch it, so the log holds A twice and no B.
        if (depth++ == 0)
            Dispatch(MakeEvent(GUIEvent::kKeyDown));
        else
            second.reset();
    };
    first.Join();
    second->Join();
    Dispatch(MakeEvent(GUIEvent::kKeyDown));
    EXPECT_EQ((Lines{"A 4", "A 4"}), WithoutLayout());
}
} // namespace

namespace
{
TEST_F(GUIDispatchTest, ANamedControlKeepsItsNameAcrossDispatchesOnItsDisplay)
{
    int32_t named = 0;
    Receiver receiver("R");
    receiver.body = [&](GUIState& state, int32_t)
    {
        state.GetControlID(1, kGUIFocusKeyboard);
        // The name goes to the next ID requested: "field" to the control with hint 2, "again" to
        // the one with hint 3. The control requested before stays unnamed.
        state.SetNextControlName("field");
        named = state.GetControlID(2, kGUIFocusKeyboard);
        // A second name for the same control replaces the first.
        state.SetNextControlName("again");
        state.GetControlID(3, kGUIFocusKeyboard);
    };
    receiver.Join();
    Dispatch(MakeEvent(GUIEvent::kMouseDown));
    const GUINamedControls& controls = GetGUIManager().GetFocusState(0).namedControls;
    ASSERT_EQ(1u, controls.count(core::string("field")));
    EXPECT_EQ(named, controls.at(core::string("field")).controlID);
    EXPECT_EQ(-1, controls.at(core::string("field")).windowID);
    EXPECT_EQ(1u, controls.count(core::string("again")));
    EXPECT_TRUE(State().m_NamedControls.empty()) << "between events the names stay with the display";
}

TEST_F(GUIDispatchTest, TheCursorFlashTimeIsTheLastClickOrKeyOfTheDisplayBeingDispatched)
{
    // A lambda turned into a plain function pointer can capture nothing, so the clock it reads has
    // to be static.
    static double s_Now = 100.0;
    TimeManager::SetRealTimeSource(+[] { return s_Now; });
    TimeManager* time = CreateObjectFromCode<TimeManager>();
    SetManagerInSlot(ManagerContext::kTimeManager, time);
    // Reset while the clock reads 100, so time counts from there: a clock of 107 is time 7.
    time->ResetTime(true);
    // What a caret drawn during each dispatch would count its blink from.
    std::vector<std::pair<int32_t, float>> seen;
    Receiver receiver("R");
    receiver.mask = 0xff;
    receiver.body = [&](GUIState& state, int32_t)
    {
        if (state.GetEvent().type != GUIEvent::kLayout)
            seen.emplace_back(state.GetEvent().type, ::GUIUtility::Internal_GetCursorFlashOffset());
    };
    receiver.Join();
    GUIEventManager& queue = GetEventQueue();
    struct Case
    {
        int32_t type;
        int32_t display;
        float displayZeroAfter; // outside any dispatch: display 0's time
        float seenInside;
    };
    // The clock reads 100 + 1 per case; the time manager starts at 100.
    const Case cases[] = {
        {GUIEvent::kMouseDown, 0, 1, 1}, {GUIEvent::kScrollWheel, 0, 1, 1}, {GUIEvent::kKeyDown, 0, 3, 3},
        {GUIEvent::kMouseUp, 1, 3, 4},   {GUIEvent::kMouseDrag, 1, 3, 4},   {GUIEvent::kKeyUp, 0, 3, 3},
        {GUIEvent::kMouseUp, 0, 7, 7},
    };
    // The cases run at times 1 to 7. The click at 1 and the key at 3 set display 0, the wheel at 2
    // does not. The release at 4 belongs to display 1, so 4 is seen inside it while display 0
    // keeps 3. The drag at 5 and the key up at 6 reset nothing; the release at 7 does.
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << "case " << i << " type " << c.type << " display " << c.display);
        s_Now = 101.0 + double(i);
        seen.clear();
        // Events nobody uses stay queued, so without this the event of the previous case would
        // still be there and the count of one could fail.
        queue.ClearEvents();
        queue.QueueEvent(MakeEvent(c.type, 5, 5, c.display));
        GUIManager::SendQueuedEvents();
        ASSERT_EQ(1u, seen.size());
        EXPECT_EQ(c.type, seen[0].first);
        EXPECT_FLOAT_EQ(c.seenInside, seen[0].second);
        EXPECT_FLOAT_EQ(c.displayZeroAfter, ::GUIUtility::Internal_GetCursorFlashOffset());
    }
    queue.ClearEvents();
    receiver.node.Unlink();
    // The slot is emptied before the object is deleted, so that it does not point at a dead
    // manager in between.
    SetManagerInSlot(ManagerContext::kTimeManager, nullptr);
    DeleteObjectAndUnregister(time);
    TimeManager::SetRealTimeSource(nullptr);
}
} // namespace
