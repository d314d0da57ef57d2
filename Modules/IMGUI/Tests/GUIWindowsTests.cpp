// GUI windows: windows not declared in a layout pass go (and take the focus with them), clicks go to the
// front window under the mouse, a modal window swallows clicks outside it, windows inside window functions
// and second modal windows are refused, and moving a window wins over its next declaration once.

#include "Modules/IMGUI/Tests/IMGUITestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using imguitest::MakeEvent;
using imguitest::Receiver;

// One window the Declarer receiver declares on each layout pass.
struct Declaration
{
    int32_t id;
    Rectf rect;
    bool modal;
};

// The Declarer redeclares everything in m_Declarations on each layout pass, so a test opens,
// changes or closes windows by editing that vector and dispatching another event.
class GUIWindowsTest : public IMGUITest
{
protected:
    void SetUp() override
    {
        IMGUITest::SetUp();
        m_Function = imguitest::NewWindowFunction();
        m_Declarer = std::make_unique<Receiver>("Declarer");
        m_Declarer->body = [this](GUIState& state, int32_t)
        {
            // Declaring on layout alone gives one entry in m_Answers for each declaration and
            // layout pass, which the tests count on.
            if (state.GetEvent().type != GUIEvent::kLayout)
                return;
            for (const Declaration& d : m_Declarations)
                m_Answers.push_back(GUIWindowList::DeclareWindow(state, d.id, 0, d.rect, m_Function, GUIContent(),
                                                                 nullptr, nullptr, false, d.modal));
        };
        m_Declarer->Join();
    }
    void TearDown() override
    {
        m_Declarer.reset();
        IMGUITest::TearDown();
    }
    // Null while the display has no window list, which is why WindowIDs checks it.
    GUIWindowList* Windows() { return GetGUIManager().GetFocusState(0).windowList; }
    // The ids in list order, front window first: a clicked window moves to the start.
    std::vector<int32_t> WindowIDs()
    {
        std::vector<int32_t> ids;
        if (Windows() != nullptr)
            for (const GUIWindow* window : Windows()->GetWindows())
                ids.push_back(window->id);
        return ids;
    }
    // Which windows got the click (the layout pass before it runs every window).
    std::vector<std::string> ClickWindows(float x, float y)
    {
        Calls().clear();
        Dispatch(MakeEvent(GUIEvent::kMouseDown, x, y));
        std::vector<std::string> ran;
        // Keeps the window function's records and drops those ending in " 8", the layout pass.
        // Cutting at the last space removes the event type, so the result holds just "Window" and
        // the id.
        for (const std::string& line : Calls())
            if (line.rfind("Window ", 0) == 0 && line.compare(line.size() - 2, 2, " 8") != 0)
                ran.push_back(line.substr(0, line.rfind(' ')));
        return ran;
    }

    ScriptingObjectPtr m_Function = nullptr;
    std::unique_ptr<Receiver> m_Declarer;
    std::vector<Declaration> m_Declarations;
    // Grows across dispatches, so a test clears it before counting.
    std::vector<Rectf> m_Answers;
};

TEST_F(GUIWindowsTest, AWindowNotDeclaredInALayoutPassGoesAndTakesTheFocus)
{
    m_Declarations = {{1, Rectf(0, 0, 50, 50), false}, {2, Rectf(100, 100, 50, 50), false}};
    // (110, 110) lies in window 2, which spans 100 to 150, so that window has the focus when it
    // disappears.
    Dispatch(MakeEvent(GUIEvent::kMouseDown, 110, 110));
    ASSERT_NE(nullptr, Windows());
    EXPECT_EQ(2, Windows()->GetFocusedWindowID());
    m_Declarations.pop_back();
    // The layout pass of this event declares window 1 alone. Window 2 goes, and the focus falls to
    // -1 and not to the remaining window.
    Dispatch(MakeEvent(GUIEvent::kMouseUp, 0, 0));
    EXPECT_EQ(std::vector<int32_t>{1}, WindowIDs());
    EXPECT_EQ(-1, Windows()->GetFocusedWindowID());
}

TEST_F(GUIWindowsTest, AClickGoesToTheFrontWindowUnderTheMouseWhichTakesFocus)
{
    // The windows overlap from 20 to 50. (10, 10) hits window 1 alone and (60, 60) window 2 alone,
    // so those clicks set the order that decides who gets (30, 30).
    m_Declarations = {{1, Rectf(0, 0, 50, 50), false}, {2, Rectf(20, 20, 50, 50), false}};
    EXPECT_EQ(std::vector<std::string>{"Window 1"}, ClickWindows(10, 10));
    EXPECT_EQ(1, Windows()->GetFocusedWindowID());
    EXPECT_EQ((std::vector<int32_t>{1, 2}), WindowIDs());
    EXPECT_EQ(std::vector<std::string>{"Window 1"}, ClickWindows(30, 30)) << "both contain it: the front one";
    EXPECT_EQ(std::vector<std::string>{"Window 2"}, ClickWindows(60, 60));
    EXPECT_EQ((std::vector<int32_t>{2, 1}), WindowIDs());
    EXPECT_EQ(std::vector<std::string>{"Window 2"}, ClickWindows(30, 30));
    EXPECT_TRUE(ClickWindows(90, 90).empty());
    EXPECT_EQ(-1, Windows()->GetFocusedWindowID()) << "a click outside every window leaves none focused";
}

TEST_F(GUIWindowsTest, WithAModalWindowAClickOutsideItReachesNoReceiver)
{
    Receiver below("Below");
    below.Join();
    m_Declarations = {{5, Rectf(0, 0, 20, 20), true}, {6, Rectf(40, 40, 20, 20), false}};
    // Runs the declarations once, so the modal window is already in place when the click comes.
    Dispatch(MakeEvent(GUIEvent::kRepaint), false);
    ASSERT_NE(nullptr, Windows()->GetModalWindow());
    EXPECT_EQ(5, Windows()->GetModalWindow()->id);

    // (50, 50) lies inside window 6 and outside the modal window 5, yet window 5 is the one that
    // runs.
    std::vector<std::string> ran = ClickWindows(50, 50);
    EXPECT_EQ(std::vector<std::string>{"Window 5"}, ran) << "the modal window gets the click";
    EXPECT_EQ(Calls().end(), std::find(Calls().begin(), Calls().end(), "Below 0"));
    // The receiver below still runs, but with 11 recorded as its event type and not the mouse
    // press.
    EXPECT_NE(Calls().end(), std::find(Calls().begin(), Calls().end(), "Below 11"));
}

TEST_F(GUIWindowsTest, WindowsInsideWindowFunctionsAndSecondModalsAreRefused)
{
    m_Declarations = {{1, Rectf(0, 0, 50, 50), false}};
    // Starts as a non-zero rect, so the zero rect checked below must come from the refused call.
    Rectf inner(1, 1, 1, 1);
    imguitest::Steer().windowBody = [&](int32_t)
    {
        inner = GUIWindowList::DeclareWindow(GetGUIState(), 9, 0, Rectf(5, 5, 5, 5), m_Function, GUIContent(), nullptr,
                                             nullptr, false, false);
    };
    Dispatch(MakeEvent(GUIEvent::kRepaint), false);
    EXPECT_EQ(Rectf(0, 0, 0, 0), inner);
    // A lower bound, because the window function can run more than once in a dispatch and each run
    // logs the error.
    EXPECT_LE(1, m_Log->Count("GUI Error: You called GUI.Window inside a another window's function. Ensure to call "
                              "it in a OnGUI code path."));
    // The body captures a local by reference and would declare window 9 again, so it is removed
    // before the modal part.
    imguitest::Steer().windowBody = nullptr;

    m_Declarations = {{3, Rectf(0, 0, 10, 10), true}, {4, Rectf(7, 8, 9, 10), true}};
    m_Answers.clear();
    Dispatch(MakeEvent(GUIEvent::kRepaint), false);
    EXPECT_EQ(1, m_Log->Count("You cannot show two modal windows at once"));
    ASSERT_EQ(2u, m_Answers.size());
    // The refused second modal gets its own rect back unchanged, and the first stays the modal
    // window.
    EXPECT_EQ(Rectf(7, 8, 9, 10), m_Answers[1]);
    EXPECT_EQ(3, Windows()->GetModalWindow()->id);
}

TEST_F(GUIWindowsTest, AMovedWindowIgnoresItsNextDeclaredRectOnce)
{
    m_Declarations = {{1, Rectf(0, 0, 50, 50), false}};
    Dispatch(MakeEvent(GUIEvent::kRepaint), false);
    GUIState& state = State();
    // Between events the list lives in the display's focus state: move it in for the calls.
    state.GetWindowList() = Windows();
    GUIWindowList::MoveWindow(state, 1, Rectf(0, 0, 50, 50));
    EXPECT_EQ(0, Windows()->FindWindow(1)->moved) << "the same rect changes nothing";
    GUIWindowList::MoveWindow(state, 1, Rectf(30, 30, 50, 50));
    EXPECT_EQ(Rectf(30, 30, 50, 50), GUIWindowList::GetWindowRect(state, 1));
    EXPECT_EQ(Rectf(0, 0, 0, 0), GUIWindowList::GetWindowRect(state, 77));
    // The pointer was lent for the direct calls above and is taken out again before the next
    // dispatch.
    state.GetWindowList() = nullptr;

    m_Answers.clear();
    // Of the two layout passes, the first answers the moved rect and ignores the declared one; the
    // second follows the declaration again, back to (0, 0, 50, 50).
    Dispatch(MakeEvent(GUIEvent::kRepaint), false);
    Dispatch(MakeEvent(GUIEvent::kRepaint), false);
    ASSERT_EQ(2u, m_Answers.size());
    EXPECT_EQ(Rectf(30, 30, 50, 50), m_Answers[0]);
    EXPECT_EQ(Rectf(0, 0, 50, 50), m_Answers[1]);
}
} // namespace

namespace
{
TEST_F(GUIWindowsTest, TabInAFocusedWindowCyclesOnlyThatWindowsControls)
{
    std::vector<int32_t> windowIDs;
    int32_t outside = 0;
    imguitest::Steer().windowBody = [&](int32_t)
    {
        GUIState& state = GetGUIState();
        // Braced initialisers are evaluated left to right, so the control with hint 1 comes before
        // the one with hint 2 in tab order.
        windowIDs = {state.GetControlID(1, kGUIFocusKeyboard), state.GetControlID(2, kGUIFocusKeyboard)};
    };
    Receiver other("Other");
    // Uses the same hint, 1, as the window's first control, so differing ids show that the lists
    // are separate.
    other.body = [&](GUIState& state, int32_t) { outside = state.GetControlID(1, kGUIFocusKeyboard); };
    other.Join();
    m_Declarations = {{1, Rectf(0, 0, 50, 50), false}};
    Dispatch(MakeEvent(GUIEvent::kMouseDown, 10, 10));
    ASSERT_EQ(1, Windows()->GetFocusedWindowID());
    ASSERT_EQ(2u, windowIDs.size());
    EXPECT_NE(outside, windowIDs[0]) << "the window's controls come from its own list";

    struct Case
    {
        int32_t from;
        int32_t modifiers;
        int32_t to;
    };
    // Tab moves from the first control to the second and wraps from the second to the first.
    // Shift+Tab from the first wraps backwards to the second, and the outside control is not
    // visited.
    const Case cases[] = {{windowIDs[0], 0, windowIDs[1]},
                          {windowIDs[1], 0, windowIDs[0]},
                          {windowIDs[0], GUIEvent::kShift, windowIDs[1]}};
    for (const Case& c : cases)
    {
        GetGUIManager().GetFocusState(0).keyboardControl = c.from;
        GUIEvent tab = MakeEvent(GUIEvent::kKeyDown, 10, 10);
        tab.character = 9;
        tab.modifiers = c.modifiers;
        Dispatch(tab);
        EXPECT_EQ(c.to, GetGUIManager().GetFocusState(0).keyboardControl) << c.from << " " << c.modifiers;
    }
}
} // namespace
