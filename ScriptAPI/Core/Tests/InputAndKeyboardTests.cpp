// Keys, mouse buttons, axes and touches as scripts read them through Input, and the on-screen keyboard as
// scripts drive it, over the input manager and a recording shell.
#include "ScriptAPI/Core/Tests/ScriptLoggingFixture.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/Input/TouchScreenKeyboardBindings.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Input/TouchRecord.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlatformShell.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/SendMouseEvents.h"
#include "ScriptAPI/Core/TouchScreenKeyboard.h"

#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"

#include <cstring>
#include <string>
#include <vector>

namespace InputAndKeyboardTests
{
using namespace ZorvaEngine;

namespace
{
// The class and message of the exception a call raises ("" for none), with the parameter of an argument
// exception after a slash.
template <class F> std::string RaisedMessageOf(F call)
{
    // Running the call inside the helper lets a test compare one string for both outcomes: the
    // exception's text, or "" when the call returns normally.
    try
    {
        call();
    }
    catch (const Tarvik::ThrownException& e)
    {
        Tarvik::Exception* exception = e.Get();
        std::string text = std::string(exception->GetClass()->Name()) + ": " + exception->GetMessage()->ToUtf8();
        // Only argument exceptions carry a parameter name, and it is appended only when set. A
        // refused key code therefore ends at its message, while a destroyed keyboard gives a text
        // ending in " / _zorva_self".
        if (auto* argument = Tarvik::As<Tarvik::ArgumentException>(exception))
            if (argument->GetParamName() != nullptr)
                text += " / " + argument->GetParamName()->ToUtf8();
        return text;
    }
    return "";
}

// The shell the tests stand in for: its touches, whether it delivers them, and its single keyboard.
struct TestShell
{
    std::vector<TouchRecord> touches;
    // While this is false, touchCount still reports the full size. An index can then pass the
    // range check and fail only at the fetch.
    bool delivers = true;
    // Counts attempts, including those the shell turns down, so zero proves the shell was not
    // asked at all.
    int fetches = 0;
    // One record per openKeyboard call. The strings are copies, so they stay readable after the
    // pointers passed to the call are gone.
    struct Opened
    {
        uint32_t type;
        bool autocorrection, multiline, secure, alert;
        std::string text, placeholder;
        int32_t characterLimit;
    };
    std::vector<Opened> opened;
    // Written both by opening the keyboard and by setKeyboardText, and read back by keyboardText.
    std::string text;
    bool active = false;
    int32_t status = 0;
    int32_t limit = 0;
    // Holds just the ranges that reached the shell, so its size shows how many set_selection calls
    // passed the range check.
    std::vector<std::pair<int32_t, int32_t>> selections;
};
// The callbacks below capture nothing and find their state through this pointer. It must be set
// before one of them runs and may be cleared only once another shell is installed.
TestShell* s_Shell = nullptr;

PlatformShell MakeTestShell()
{
    PlatformShell shell;
    shell.touchCount = [] { return static_cast<uint32_t>(s_Shell->touches.size()); };
    shell.fetchTouch = [](uint32_t index, TouchRecord& record)
    {
        ++s_Shell->fetches;
        // A failed fetch leaves the record untouched, so zeros the caller finds afterwards were
        // written on the engine's side and not by this shell.
        if (!s_Shell->delivers || index >= s_Shell->touches.size())
            return false;
        record = s_Shell->touches[index];
        return true;
    };
    shell.openKeyboard = [](uint32_t type, bool autocorrection, bool multiline, bool secure, bool alert,
                            const char* text, const char* placeholder, int32_t characterLimit)
    {
        // Both strings are built straight from the pointers, so neither may be null. A script's
        // null text has to arrive here as an empty string.
        s_Shell->opened.push_back({type, autocorrection, multiline, secure, alert, text, placeholder, characterLimit});
        s_Shell->text = text;
        s_Shell->limit = characterLimit;
    };
    shell.keyboardText = [] { return core::string(s_Shell->text.c_str()); };
    shell.setKeyboardText = [](const char* text) { s_Shell->text = text; };
    shell.keyboardActive = [] { return s_Shell->active; };
    shell.showKeyboard = [] { s_Shell->active = true; };
    shell.keyboardLoseFocus = []
    {
        // Losing focus changes two things at once: the keyboard stops being active and its status
        // becomes 3, which the test reads back after set_active(false).
        s_Shell->active = false;
        s_Shell->status = 3;
    };
    shell.keyboardStatus = [] { return s_Shell->status; };
    shell.setKeyboardCharacterLimit = [](int32_t limit) { s_Shell->limit = limit; };
    // The answer is fixed at start 1, length 2 and does not follow setKeyboardSelection, so reads
    // and writes of the selection are tested independently.
    shell.keyboardSelection = [](int32_t* start, int32_t* length)
    {
        *start = 1;
        *length = 2;
    };
    shell.setKeyboardSelection = [](int32_t start, int32_t length) { s_Shell->selections.push_back({start, length}); };
    return shell;
}

TouchRecord MakeTouch(int32_t id, float x, float y, int32_t phase)
{
    TouchRecord touch;
    // Clears padding and the fields not set below, because a test compares the whole record byte
    // by byte.
    std::memset(&touch, 0, sizeof(touch));
    touch.fingerId = id;
    touch.position[0] = x;
    touch.position[1] = y;
    touch.phase = phase;
    touch.pressure = touch.maximumPossiblePressure = 1.0f;
    return touch;
}
} // namespace

// Gives each test its own input manager and a fake shell, and puts the former shell back
// afterwards. Script calls to Input reach m_Input through the manager slot, so tests set state on
// m_Input and read it through Input.
class InputScriptApiTest : public scriptlogging::ScriptLoggingTest
{
protected:
    void SetUp() override
    {
        ScriptLoggingTest::SetUp();
        m_Input = CreateObjectFromCode<InputManager>();
        SetManagerInSlot(ManagerContext::kInputManager, m_Input);
        // The former shell must be copied before SetPlatformShell replaces it, or TearDown would
        // have nothing to restore.
        m_PreviousShell = GetPlatformShell();
        // Set before the shell is installed, since its callbacks dereference this pointer.
        s_Shell = &m_Shell;
        SetPlatformShell(MakeTestShell());
    }
    void TearDown() override
    {
        // Undoes SetUp with the shell first: once the former one is back, no test callback can run
        // on the cleared s_Shell.
        SetPlatformShell(m_PreviousShell);
        s_Shell = nullptr;
        // The slot is emptied before the manager is deleted so that it does not point at a
        // destroyed object.
        SetManagerInSlot(ManagerContext::kInputManager, nullptr);
        DeleteObjectAndUnregister(m_Input);
        ScriptLoggingTest::TearDown();
    }

    InputManager* m_Input = nullptr;
    PlatformShell m_PreviousShell;
    TestShell m_Shell;
};

TEST_F(InputScriptApiTest, KeyCodesOutsideTheTableAreRefusedAndAKeyTappedInOneFrameReadsAllThreeWays)
{
    const std::string kInvalidKey = "ArgumentException: Invalid KeyCode enum.";
    // 669 is the highest code accepted. Holding it down shows that the last entry of the table is
    // stored and read, not merely let through.
    m_Input->SetKeyState(669, true);
    const struct
    {
        int32_t code;
        bool held;
        std::string raised;
    } cases[] = {
        {0, false, ""}, {670, false, kInvalidKey}, {-1, false, kInvalidKey}, {669, true, ""}, {668, false, ""},
    };
    for (const auto& c : cases)
    {
        // Starts as the opposite of the expected answer, so a call that returned without assigning
        // would fail the check below.
        bool held = !c.held;
        EXPECT_EQ(c.raised, RaisedMessageOf([&] { held = Input::GetKeyInt(static_cast<KeyCode>(c.code)); })) << c.code;
        if (c.raised.empty())
        {
            EXPECT_EQ(c.held, held) << c.code;
        }
        // For down and up only the refusal matters here, so their results are dropped.
        EXPECT_EQ(c.raised, RaisedMessageOf([&] { Input::GetKeyDownInt(static_cast<KeyCode>(c.code)); })) << c.code;
        EXPECT_EQ(c.raised, RaisedMessageOf([&] { Input::GetKeyUp(static_cast<KeyCode>(c.code)); })) << c.code;
    }

    // Down and up again within one frame: pressed, released and still held for the rest of the frame.
    m_Input->SetKeyState(static_cast<int32_t>(KeyCode::Space), true);
    // The release comes before EndFrame, so it is recorded without ending the hold yet. A script
    // polling once per frame would otherwise miss the tap.
    m_Input->SetKeyState(static_cast<int32_t>(KeyCode::Space), false);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    // EndFrame drops the pressed and released marks and lets the release of Space take effect. Key
    // 669 had no release, so it remains held.
    m_Input->EndFrame();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
    EXPECT_TRUE(Input::GetKey(static_cast<KeyCode>(669))) << "a held key stays held across frames";
}

TEST_F(InputScriptApiTest, MouseButtonsAreKeyCodesFrom323AndOnlySevenExist)
{
    const std::string kInvalidButton = "ArgumentException: Invalid mouse button index.";
    // Button n is key code 323 + n, so 329 is button 6, the last one. Button 5 would be 328, which
    // stays up.
    m_Input->SetKeyState(329, true);
    EXPECT_TRUE(Input::GetMouseButton(6));
    EXPECT_TRUE(Input::GetMouseButtonDown(6));
    EXPECT_FALSE(Input::GetMouseButtonUp(6));
    EXPECT_FALSE(Input::GetMouseButton(5));
    // These would map to key codes 330 and 322, both inside the key table, so buttons need a range
    // check of their own.
    for (int32_t button : {7, -1})
    {
        EXPECT_EQ(kInvalidButton, RaisedMessageOf([&] { Input::GetMouseButton(button); })) << button;
        EXPECT_EQ(kInvalidButton, RaisedMessageOf([&] { Input::GetMouseButtonDown(button); })) << button;
        EXPECT_EQ(kInvalidButton, RaisedMessageOf([&] { Input::GetMouseButtonUp(button); })) << button;
    }
    m_Input->SetKeyState(323, true);
    // Ending the frame between press and release makes the key held from an earlier frame. Its
    // release then ends the hold at once, unlike a tap within one frame, which still reads as
    // held.
    m_Input->EndFrame();
    m_Input->SetKeyState(323, false);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(InputScriptApiTest, TouchesAreCopiedWholeAndARefusedOrUndeliveredTouchLeavesAZeroRecord)
{
    EXPECT_EQ(0, Input::get_touchCount());
    EXPECT_EQ(0, Input::get_touches()->Length());
    EXPECT_EQ("ArgumentException: Index out of bounds.", RaisedMessageOf([] { Input::GetTouch(0); }));
    EXPECT_EQ(0, m_Shell.fetches) << "a refused index never reads the shell's table";

    m_Shell.touches = {MakeTouch(3, 10.5f, 20.0f, 0), MakeTouch(7, 30.0f, 40.0f, 1)};
    // These two fields are not read through accessors below. Giving them values other than zero
    // lets the byte comparison show that they are copied too.
    m_Shell.touches[1].tapCount = 2;
    m_Shell.touches[1].azimuthAngle = 0.25f;
    EXPECT_EQ(2, Input::get_touchCount());
    Tarvik::Array<Touch>* touches = Input::get_touches();
    ASSERT_EQ(2, touches->Length());
    EXPECT_EQ(3, (*touches)[0].get_touchId());
    EXPECT_EQ(Vector2(10.5f, 20.0f), (*touches)[0].get_position());
    EXPECT_EQ(TouchPhase::Moved, (*touches)[1].get_phase());
    // Comparing all bytes requires the script's Touch to have the same layout as the native
    // TouchRecord. A field added to or moved in just one of them breaks this.
    EXPECT_EQ(0, std::memcmp(&(*touches)[1], &m_Shell.touches[1], sizeof(TouchRecord)));

    // With two touches the valid indices are 0 and 1, so 2 is the first one past the end.
    for (int32_t index : {2, -1})
        EXPECT_EQ("ArgumentException: Index out of bounds.", RaisedMessageOf([&] { Input::GetTouch(index); })) << index;

    // The shell fails to deliver: the caller's record is zeroed, not left with what it held.
    m_Shell.delivers = false;
    Touch record;
    // Filled with a pattern other than zero, so the zeros checked below can only come from the
    // call.
    std::memset(&record, 0x5a, sizeof(record));
    // Index 0 is still in range because the count remains 2, so the failure is reported as an
    // internal error and not as a bad index.
    EXPECT_EQ("ArgumentException: Internal error.", RaisedMessageOf([&] { Input::GetTouch_Injected(0, record); }));
    const Touch zero{};
    EXPECT_EQ(0, std::memcmp(&zero, &record, sizeof(record)));
    // The pattern is written again because the previous call zeroed the record. A refused index
    // must clear it as well.
    std::memset(&record, 0x5a, sizeof(record));
    EXPECT_EQ("ArgumentException: Index out of bounds.", RaisedMessageOf([&] { Input::GetTouch_Injected(5, record); }));
    EXPECT_EQ(0, std::memcmp(&zero, &record, sizeof(record)));
}

TEST_F(InputScriptApiTest, FactsOfThisPlatformAndTheStoredInputState)
{
    EXPECT_TRUE(Input::get_touchSupported());
    EXPECT_FALSE(Input::get_mousePresent());
    m_Input->SetMousePosition(Vector2f(12.0f, 34.0f));
    // All three components start at 9, so the expected z of 0 shows that the call writes z too,
    // although the stored position has only x and y.
    Vector3 position(9.0f, 9.0f, 9.0f);
    Input::get_mousePosition_Injected(position);
    EXPECT_EQ(Vector3(12.0f, 34.0f, 0.0f), position);
    EXPECT_EQ(Vector3(12.0f, 34.0f, 0.0f), Input::get_mousePosition());
    m_Input->SetMouseScrollDelta(Vector2f(1.0f, -2.0f));
    EXPECT_EQ(Vector2(1.0f, -2.0f), Input::get_mouseScrollDelta());

    // A null name and an unknown name are both answered with zero or false; neither raises nor
    // logs.
    EXPECT_EQ(0.0f, Input::GetAxis(nullptr));
    EXPECT_EQ(0.0f, Input::GetAxisRaw(Text("No Such Axis")));
    EXPECT_FALSE(Input::GetButton(nullptr));
    EXPECT_FALSE(Input::GetButtonDown(Text("No Such Axis")));
    EXPECT_TRUE(m_Log->Entries().empty()) << "an unknown axis is not an error";

    // Written through the script call and read from the manager, which shows that both sides use
    // the same stored flag.
    Input::set_simulateMouseWithTouches(false);
    EXPECT_FALSE(m_Input->GetSimulateMouseWithTouches());
    Input::set_simulateMouseWithTouches(true);
    EXPECT_TRUE(m_Input->GetSimulateMouseWithTouches());
    Input::set_imeCompositionMode(static_cast<IMECompositionMode>(17));
    EXPECT_EQ(17, static_cast<int32_t>(Input::get_imeCompositionMode())) << "stored unchecked";
    // Characters outside ASCII check that the UTF-8 text survives conversion to a script string
    // and back.
    m_Input->SetCompositionString("かな");
    EXPECT_EQ("かな", Utf8(Input::get_compositionString()));
    Input::set_compositionCursorPos(Vector2(5.0f, 6.0f));
    EXPECT_EQ(Vector2(5.0f, 6.0f), Input::get_compositionCursorPos());
}

TEST_F(InputScriptApiTest, TheKeyboardOpensTheShellsKeyboardAndRefusesUseAfterDestroy)
{
    // The three flags are autocorrection, multiline and secure, in that order. This overload takes
    // no alert, placeholder or limit, so the shell must receive false, "" and 0 for them.
    TouchScreenKeyboard* keyboard =
        TouchScreenKeyboard::OpenKeyboard(Text("hello"), TouchScreenKeyboardType::EmailAddress, true, false, true);
    ASSERT_EQ(1u, m_Shell.opened.size());
    const TestShell::Opened& opened = m_Shell.opened[0];
    EXPECT_EQ(7u, opened.type);
    EXPECT_TRUE(opened.autocorrection);
    EXPECT_FALSE(opened.multiline);
    EXPECT_TRUE(opened.secure);
    EXPECT_FALSE(opened.alert);
    EXPECT_EQ("hello", opened.text);
    EXPECT_EQ("", opened.placeholder);
    EXPECT_EQ(0, opened.characterLimit);
    ASSERT_NE(nullptr, keyboard->m_Ptr);

    EXPECT_EQ("hello", Utf8(keyboard->get_text()));
    // The accented letters make this 11 characters but 13 bytes in UTF-8, so the selection checks
    // further down can tell a count of characters from a count of bytes.
    keyboard->set_text(Text("héllo wörld"));
    EXPECT_EQ("héllo wörld", m_Shell.text);
    keyboard->set_active(true);
    EXPECT_TRUE(keyboard->get_active());
    keyboard->set_active(false);
    EXPECT_EQ(3, keyboard->get_status());
    keyboard->set_characterLimit(4);
    EXPECT_EQ(4, m_Shell.limit);
    // The limit is kept on the native object as well as sent to the shell, and both must agree.
    EXPECT_EQ(4, static_cast<TouchScreenKeyboardObject*>(keyboard->m_Ptr)->characterLimit);
    EXPECT_EQ(1, keyboard->get_selection().start);
    EXPECT_EQ(2, keyboard->get_selection().length);
    // Both capabilities read false on this platform even though get_selection answers and
    // set_selection reaches the shell.
    EXPECT_FALSE(keyboard->get_canGetSelection());
    EXPECT_FALSE(keyboard->get_canSetSelection());
    EXPECT_EQ(8, Application::get_platform());
    EXPECT_TRUE(TouchScreenKeyboard::get_keyboardSupported());

    // A selection inside the text (11 characters) goes to the shell; one past its end or negative does not.
    EXPECT_EQ("", RaisedMessageOf([&] { keyboard->set_selection(SelectionRange(0, 11)); }));
    // The last range guards against overflow: INT32_MAX + INT32_MAX wraps to -2 in 32 bits, which
    // a plain "start + length <= 11" would accept. Only the first 27 characters are compared, the
    // length of the exception's class name, so the message is left open.
    for (const SelectionRange range :
         {SelectionRange(0, 12), SelectionRange(-1, 1), SelectionRange(1, -1), SelectionRange(INT32_MAX, INT32_MAX)})
        EXPECT_EQ("ArgumentOutOfRangeException", RaisedMessageOf([&] { keyboard->set_selection(range); }).substr(0, 27))
            << range.start << " " << range.length;
    ASSERT_EQ(1u, m_Shell.selections.size());
    EXPECT_EQ(std::make_pair(0, 11), m_Shell.selections[0]);

    keyboard->Destroy();
    EXPECT_EQ(nullptr, keyboard->m_Ptr);
    // Destroying twice is allowed: m_Ptr is already null and the second call must do nothing.
    keyboard->Destroy();
    const std::string kNoKeyboard =
        "ArgumentNullException: Value cannot be null.\nParameter name: _zorva_self / _zorva_self";
    EXPECT_EQ(kNoKeyboard, RaisedMessageOf([&] { keyboard->get_text(); }));
    // The null text does not change the outcome; the missing keyboard is what gets reported.
    EXPECT_EQ(kNoKeyboard, RaisedMessageOf([&] { keyboard->set_text(nullptr); }));
    EXPECT_EQ(kNoKeyboard, RaisedMessageOf([&] { keyboard->get_status(); }));
    EXPECT_EQ(kNoKeyboard, RaisedMessageOf([&] { keyboard->set_characterLimit(1); }));
    EXPECT_EQ("héllo wörld", m_Shell.text) << "a refused call changes nothing";
    TouchScreenKeyboard_CUSTOM_Internal_Destroy(nullptr);
}

TEST_F(InputScriptApiTest, TheEightArgumentKeyboardPassesItsPlaceholderAndLimitAndAShellWithoutOneAnswersCancelled)
{
    // The flags are autocorrection, multiline, secure and alert. They alternate, so swapping two
    // neighbours would show in the checks of multiline and alert.
    TouchScreenKeyboard* keyboard = TouchScreenKeyboard::OpenKeyboard(nullptr, TouchScreenKeyboardType::Default, false,
                                                                      true, false, true, Text("name"), 12);
    ASSERT_EQ(1u, m_Shell.opened.size());
    EXPECT_EQ("", m_Shell.opened[0].text) << "a null text opens an empty keyboard";
    EXPECT_EQ("name", m_Shell.opened[0].placeholder);
    EXPECT_TRUE(m_Shell.opened[0].multiline);
    EXPECT_TRUE(m_Shell.opened[0].alert);
    EXPECT_EQ(12, m_Shell.opened[0].characterLimit);
    EXPECT_EQ("name", static_cast<TouchScreenKeyboardObject*>(keyboard->m_Ptr)->placeholder);

    // An empty shell replaces the fake one while the keyboard object is still alive. The fake's
    // status is 0 and its selection length 2, so the 2 and 0 expected below are the engine's own
    // answers.
    SetPlatformShell(PlatformShell());
    EXPECT_EQ(2, keyboard->get_status());
    EXPECT_FALSE(keyboard->get_active());
    EXPECT_EQ("", Utf8(keyboard->get_text()));
    EXPECT_EQ(0, keyboard->get_selection().length);
    keyboard->Destroy();
}

// The player loop's step hands the frame to the mouse-event dispatcher only when the world plays in that frame and
// the build says it uses mouse messages: a dispatch clears the mark the GUI leaves when it takes the mouse.
TEST_F(InputScriptApiTest, ThePlayerLoopDispatchesMouseEventsOnlyWhileTheWorldPlaysInABuildThatUsesThem)
{
    PlayerLoopCallbacks saved;
    // The callback table is global, so its bytes are saved here and copied back at the end for the
    // tests that follow.
    std::memcpy(&saved, &GetPlayerLoopCallbacks(), sizeof(saved));
    InitPlayerLoopCallbacks();
    // InitPlayerLoopCallbacks fills the table, this one step is picked out, and the rest is then
    // zeroed so that PlayerLoop runs nothing else.
    const PlayerLoopFunction step = GetPlayerLoopCallbacks().systems[kPlayerLoop_PreUpdate_SendMouseEvents];
    std::memset(&GetPlayerLoopCallbacks(), 0, sizeof(PlayerLoopCallbacks));
    ASSERT_NE(nullptr, step);
    GetPlayerLoopCallbacks().systems[kPlayerLoop_PreUpdate_SendMouseEvents] = step;
    auto* time = CreateObjectFromCode<TimeManager>(kDefaultAwakeFromLoad);
    time->SetTimeScale(0.0f);
    SetManagerInSlot(ManagerContext::kTimeManager, time);
    auto* build = CreateObjectFromCode<BuildSettings>(kDefaultAwakeFromLoad);
    SetManagerInSlot(ManagerContext::kBuildSettings, build);
    const bool wasPlaying = IsWorldPlaying();

    const struct
    {
        // One case has both conditions met and the other two drop one condition each, so each is
        // shown to be required.
        bool playing, usesOnMouseEvents, dispatched;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const auto& c : cases)
    {
        build->usesOnMouseEvents = c.usesOnMouseEvents;
        SetIsWorldPlaying(c.playing);
        // Sets guiTookMouse anew for every case, because the dispatch in the first one clears it.
        // If the mark is still set after PlayerLoop, nothing was dispatched.
        SendMouseEvents::SetMouseMoved();
        PlayerLoop();
        EXPECT_EQ(c.dispatched, !SendMouseEvents::guiTookMouse) << c.playing << c.usesOnMouseEvents;
    }

    // The last case leaves the world stopped and the mark set. Both are global state, so they are
    // put back before the managers go.
    SetIsWorldPlaying(wasPlaying);
    SendMouseEvents::guiTookMouse = false;
    CleanupPlayerLoop();
    SetManagerInSlot(ManagerContext::kBuildSettings, nullptr);
    DeleteObjectAndUnregister(build);
    SetManagerInSlot(ManagerContext::kTimeManager, nullptr);
    DeleteObjectAndUnregister(time);
    std::memcpy(&GetPlayerLoopCallbacks(), &saved, sizeof(saved));
}
} // namespace InputAndKeyboardTests
