// The on-screen keyboard (limits, status, the hide-input wish, the delayed hide, keyboard frames) and the
// main view's hardware-keyboard commands, on a main view of 375 x 667 points with the system keyboard
// stand-in and a run loop on a test clock.

#include "Classes/UI/Keyboard.h"
#include "Classes/UI/ZorvaView.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/PlatformShell.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/MainViewHarness.h"
#include "Tests/Support/TouchDriver.h"
#include "iOS/KeyCommand.h"
#include "iOS/RunLoop.h"
#include "iOS/SystemKeyboard.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Drives the on-screen keyboard from three sides, the Zorva keyboard calls, the delegate and the
// engine's Shell calls, and reads the outcome back as status, text, focus and placement. The
// fixture gives the main run loop the clock kept below, so a delayed hide runs when a test moves
// the time with RunFor and nothing really waits. The clock is not set back between tests and only
// grows. The delegate and the input manager are reached through globals, so set-up and tear-down
// install and remove them around each test.
double s_KeyboardClock = 100.0;

class KeyboardTest : public EngineTest
{
protected:
    // The run loop is emptied and put on the test clock before the views and the keyboard exist,
    // so that whatever they schedule is timed by the test.
    void SetUp() override
    {
        EngineTest::SetUp();
        InitScreenManager();
        m_Input = CreateObjectFromCode<InputManager>();
        SetManagerInSlot(ManagerContext::kInputManager, m_Input);
        ios::RunLoop::Main().Reset();
        ios::RunLoop::Main().SetClock([] { return s_KeyboardClock; }, [](double s) { s_KeyboardClock += s; });
        m_Controller = std::make_unique<MainViewHarness>();
        InitializeInput();
        KeyboardDelegate::Initialize();
    }
    // Undoes the set-up roughly backwards. A key held by a key command is let go while the input
    // manager is still in its slot, the keyboard goes before the input and the main view, and the
    // slot is cleared before the manager is deleted, so that it never points at a dead object.
    void TearDown() override
    {
        ZorvaView::releaseButton();
        KeyboardDelegate::Destroy();
        ShutdownInput();
        m_Controller.reset();
        ios::RunLoop::Main().Reset();
        ios::RunLoop::Main().SetClock(nullptr, nullptr);
        GetEventQueue().ClearEvents();
        SetManagerInSlot(ManagerContext::kInputManager, nullptr);
        DeleteObjectAndUnregister(m_Input);
        ReleaseScreenManager();
        EngineTest::TearDown();
    }
    static KeyboardDelegate& Keyboard() { return KeyboardDelegate::Instance(); }
    // The second, fourth and fifth arguments stay fixed, so two calls with the same type and
    // multiline value ask for the same traits; the reopening test builds on that.
    static void Open(uint32_t type, const char* text, int32_t limit, bool multiline = false)
    {
        ZorvaKeyboardCreate(type, true, multiline, false, false, text, "", limit);
        ZorvaKeyboardShow();
    }
    // The clock moves first and the loop then makes one pass at the new time, so work that falls
    // due within the step runs inside this call.
    static void RunFor(double seconds)
    {
        s_KeyboardClock += seconds;
        ios::RunLoop::Main().RunOnce(s_KeyboardClock);
    }
    // Asked from the delegate at each use, so a test that opens several keyboards works on the
    // current input view.
    ios::TextInput& Editor() { return *Keyboard().inputView(); }

    InputManager* m_Input = nullptr;
    std::unique_ptr<MainViewHarness> m_Controller;
};

TEST_F(KeyboardTest, TheCharacterLimitCutsWhatIsTypedAndRefusesTheEdit)
{
    struct Case
    {
        int32_t limit;
        const char* opening;
        std::u16string typed;
        std::u16string shown;
    };
    // The room left is the limit less the opening text, in UTF-16 units: limit 5 with "abcd"
    // leaves 1, so "xyz" gives only "x". Zero and negative limits cut nothing. The emoji takes two
    // units, so with room for 1 it is dropped whole, and with limit 6 it fits exactly.
    const Case cases[] = {
        {5, "abcd", u"xyz", u"abcdx"},
        {-1, "abcd", u"xyz", u"abcdxyz"},
        {0, "abcd", u"xyz", u"abcdxyz"},
        {4, "abcd", u"x", u"abcd"},
        {7, "abcd", u"xyz", u"abcdxyz"},
        {5, "abcd", u"\U0001F600", u"abcd"}, // never half of a surrogate pair
        {6, "abcd", u"\U0001F600", u"abcd\U0001F600"},
    };
    for (bool multiline : {false, true})
        for (const Case& c : cases)
        {
            Open(0, c.opening, c.limit, multiline);
            Editor().insertText(c.typed);
            EXPECT_EQ(c.shown, Editor().text()) << c.limit << " " << ios::Utf8FromUtf16(c.typed) << multiline;
        }
    // An edit whose range ends beyond the text is refused.
    Open(0, "ab", 0);
    // Limit 0 means no limit, so the refusal comes from the range alone.
    EXPECT_FALSE(Keyboard().currentTextShouldChange(Editor(), ios::TextRange{1, 5}, u"x"));
    EXPECT_EQ(u"ab", Editor().text());
}

TEST_F(KeyboardTest, DoneCancelAndLostFocusSetTheStatusAndCancelGivesBackTheOpeningText)
{
    // Each row starts from "name" and types "xy". The return key ends a single-line edit like the
    // done button, and only cancel drops what was typed.
    const struct
    {
        const char* action;
        int32_t status;
        const char* text;
    } cases[] = {{"done", kKeyboardDone, "namexy"},
                 {"cancel", kKeyboardCanceled, "name"},
                 {"lost focus", kKeyboardLostFocus, "namexy"},
                 {"return", kKeyboardDone, "namexy"}};
    for (const auto& c : cases)
    {
        Open(0, "name", 0);
        EXPECT_EQ(kKeyboardVisible, ZorvaKeyboardGetStatus());
        Editor().insertText(u"xy");
        const std::string action = c.action;
        if (action == "done")
            Keyboard().fieldToolbar().tap(ios::BarButtonItem::kDone);
        else if (action == "cancel")
            Keyboard().fieldToolbar().tap(ios::BarButtonItem::kCancel);
        else if (action == "lost focus")
            ZorvaKeyboardHide();
        else
            Editor().returnKey();
        // Read before the run loop turns: status and text are already settled when the action
        // returns.
        EXPECT_EQ(c.status, ZorvaKeyboardGetStatus()) << action;
        EXPECT_EQ(c.text, ZorvaKeyboardGetText()) << action;
        // The hide may be a delayed one, so focus and activity are checked only after it had time
        // to run.
        RunFor(0.1);
        EXPECT_FALSE(Editor().isFirstResponder()) << action;
        EXPECT_FALSE(ZorvaKeyboardIsActive()) << action;
    }
}

TEST_F(KeyboardTest, TheHideInputWishHoldsForTextKeyboardsOnly)
{
    // Set once for all the openings. Types 4 and 5 show the input in spite of the wish but do not
    // clear it, since type 8, opened after them, hides the input again.
    ZorvaKeyboardSetInputHidden(true);
    const struct
    {
        uint32_t type;
        bool hidden;
    } cases[] = {{0, true}, {3, true}, {4, false}, {5, false}, {8, true}, {10, true}, {11, true}};
    for (const auto& c : cases)
    {
        Open(c.type, "", 0);
        EXPECT_EQ(c.hidden, Keyboard().inputHidden()) << c.type;
    }
}

TEST_F(KeyboardTest, ReopeningWithTheSameTraitsOnlyRequestsTheDelayedHide)
{
    Open(0, "a", 0);
    ASSERT_TRUE(Editor().isFirstResponder());
    ASSERT_FALSE(Keyboard().editView()->isHidden()); // placed over the system keyboard
    // Same traits, other text: the editor stays, and a show before the delayed hide cancels it.
    ZorvaKeyboardCreate(0, true, false, false, false, "b", "other", 0);
    // The hide is only scheduled at this point, so the editor still has the focus.
    EXPECT_TRUE(Editor().isFirstResponder());
    ZorvaKeyboardShow();
    // The same 0.1 seconds carry out the hide further down, so keeping the focus here proves that
    // the show took the scheduled hide back.
    RunFor(0.1);
    EXPECT_TRUE(Editor().isFirstResponder());
    EXPECT_EQ(u"b", Editor().text());
    // Without a show the delayed hide runs.
    ZorvaKeyboardCreate(0, true, false, false, false, "c", "", 0);
    RunFor(0.1);
    EXPECT_FALSE(Editor().isFirstResponder());
    // Other traits hide at once.
    Open(0, "d", 0);
    // Only the fourth argument differs from what Open passes. The focus must be gone without
    // RunFor, which tells this immediate hide from the delayed one.
    ZorvaKeyboardCreate(0, true, false, true, false, "d", "", 0);
    EXPECT_FALSE(Editor().isFirstResponder());
}

TEST_F(KeyboardTest, KeyboardFramesPlaceTheEditorAndOneAtTheBottomCountsAsHidden)
{
    Open(0, "", 0);
    // The frame ends at the bottom edge of the 667-point view. With a height of 216 its top is at
    // 451, and the 40-point toolbar on top makes the area start at 411 and measure 216 + 40 = 256.
    const ios::Rect shown{0.0, 667.0 - ios::kSystemKeyboardHeight, 375.0, ios::kSystemKeyboardHeight};
    ios::SystemKeyboard::Post(ios::kKeyboardDidChangeFrameNotification, shown);
    EXPECT_TRUE(ZorvaKeyboardIsActive());
    const ios::Rect area = Keyboard().queryArea();
    EXPECT_EQ(451.0 - 40.0, area.y); // the toolbar above the keyboard
    EXPECT_EQ(256.0, area.height);
    EXPECT_EQ(375.0 - 174.0, Keyboard().textField().bounds().width);
    // The frame keeps its full height of 216 but begins at 667, just below the view. Its position
    // and not its size makes it count as hidden.
    ios::SystemKeyboard::Post(ios::kKeyboardDidChangeFrameNotification, ios::Rect{0.0, 667.0, 375.0, 216.0});
    EXPECT_FALSE(ZorvaKeyboardIsActive());
    EXPECT_TRUE(Keyboard().editView()->isHidden());
    EXPECT_EQ(0.0, Keyboard().queryArea().height);
}

TEST_F(KeyboardTest, TouchesOnTheKeyboardToolbarNeverReachTheEngine)
{
    Open(0, "", 0);
    TouchDriver fingers(&m_Controller->view());
    // Both fingers have the same coordinates and differ in the view they land on, so the count of
    // 1 shows that the touched view decides.
    fingers.Begin(0, 10.0, 10.0, 1.0, &Keyboard().fieldToolbar());
    fingers.Begin(1, 10.0, 10.0, 1.0);
    ProcessTouchFrameImpl();
    ASSERT_EQ(1u, GetTouchCount());
}

TEST_F(KeyboardTest, TheEngineReachesTheKeyboardThroughTheShellSlots)
{
    ShellOpenKeyboard(0, true, false, false, false, "hello", "name", 3);
    ASSERT_TRUE(KeyboardDelegate::HasInstance());
    EXPECT_EQ(3, Keyboard().characterLimit());
    ShellShowKeyboard();
    EXPECT_TRUE(ShellKeyboardActive());
    EXPECT_EQ(kKeyboardVisible, ShellKeyboardStatus());
    ShellSetKeyboardSelection(1, 2);
    int32_t start = 0, length = 0;
    ShellKeyboardSelection(start, length);
    EXPECT_EQ(1, start);
    EXPECT_EQ(2, length);
    // Raised from 3 first, so that the five letters set next stay within the limit.
    ShellSetKeyboardCharacterLimit(6);
    EXPECT_EQ(6, Keyboard().characterLimit());
    ShellSetKeyboardText("héllo");
    EXPECT_STREQ("héllo", ShellKeyboardText().c_str());
    // Losing the focus while editing ends the edit with its own status.
    ShellKeyboardLoseFocus();
    EXPECT_EQ(kKeyboardLostFocus, ShellKeyboardStatus());
    KeyboardDelegate::Destroy();
    EXPECT_EQ(kKeyboardCanceled, ShellKeyboardStatus());
    EXPECT_FALSE(ShellKeyboardActive());
    // The variables still hold 1 and 2, so the zeros show that the call writes both even without a
    // keyboard.
    ShellKeyboardSelection(start, length);
    EXPECT_EQ(0, start);
    EXPECT_EQ(0, length);
}

TEST_F(KeyboardTest, KeyCommandsPressOneKeyAtATimeAndNoneWhileEditing)
{
    ZorvaView& view = m_Controller->view();
    Open(0, "", 0);
    EXPECT_EQ(nullptr, view.keyCommands());
    ZorvaKeyboardHide();
    const std::vector<ios::KeyCommand>* commands = view.keyCommands();
    ASSERT_NE(nullptr, commands);
    EXPECT_EQ(73u + 17u + 26u + 5u + 5u, commands->size());
    // Compares input and flags together, because "5" is in the list both plain and with the
    // numeric pad flag. A missing command is recorded as a failure, and the first command is
    // returned only to keep the reference valid.
    const auto find = [&](const char16_t* input, int64_t flags) -> const ios::KeyCommand&
    {
        for (const ios::KeyCommand& c : *commands)
            if (std::u16string(c.input()) == input && c.modifierFlags() == flags)
                return c;
        ADD_FAILURE() << flags;
        return commands->front();
    };
    // The rows hold references into the command list. The two "5" rows expect different keys for
    // one character, and the empty input with control expects the modifier key itself.
    const struct
    {
        const ios::KeyCommand& command;
        int32_t key;
    } presses[] = {
        {find(u"A", ios::kKeyModifierShift), StringToKey("left shift")},
        {find(u"5", ios::kKeyModifierNumericPad), StringToKey("[5]")},
        {find(u"5", 0), '5'},
        {find(u"\r", ios::kKeyModifierNumericPad), StringToKey("enter")},
        {find(ios::kKeyInputUpArrow, 0), StringToKey("up")},
        {find(u"", ios::kKeyModifierControl), StringToKey("left ctrl")},
    };
    int32_t previous = 0;
    for (const auto& press : presses)
    {
        // No key-up event comes with a command, so handling one must also let go of the key
        // pressed by the one before.
        view.handleKeyCommand(press.command);
        EXPECT_TRUE(m_Input->GetKey(press.key)) << press.key;
        if (previous != 0 && previous != press.key)
        {
            EXPECT_FALSE(m_Input->GetKey(previous)) << "still down: " << previous;
        }
        previous = press.key;
    }
    // Asking for the list again releases the last key, which no further command would do here.
    view.keyCommands();
    EXPECT_FALSE(m_Input->GetKey(previous));
}
} // namespace
