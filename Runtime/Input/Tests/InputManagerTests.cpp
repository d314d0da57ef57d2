/*
 * Drives the input manager through its public calls and checks axes, buttons, stored settings and
 * mouse emulation, together with the key name table, the GUI event queue and the joystick names. A
 * typical test takes a fresh manager with its default axes, feeds it key, stick or touch state,
 * advances it with UpdateInputAxes or EndFrame, and compares what comes back. The event queue, key
 * name flag, screen manager, clock and joystick source are process-wide, so tests that change them
 * reset them.
 */
#include <cfloat>
#include <string>
#include <vector>

#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/JoystickNames.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/CopySerialized.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/StoredLayout.h"
#include "Tests/Support/TestScreenManager.h"

namespace
{
const int32_t kRight = 275, kLeft = 276, kSpace = 32, kMouse0 = 323, kMouse1 = 324, kMouse2 = 325;

class InputManagerTest : public EngineTest
{
protected:
    // The engine must be up before an object is created. The event queue outlives a single test,
    // so events left by an earlier one are dropped here.
    void SetUp() override
    {
        EngineTest::SetUp();
        input = CreateObjectFromCode<InputManager>();
        GetEventQueue().ClearEvents();
    }
    void TearDown() override
    {
        GetEventQueue().ClearEvents();
        DeleteObjectAndUnregister(input);
        EngineTest::TearDown();
    }
    // Several axes can share a name, as the key and joystick "Horizontal" do; the tests rely on
    // the key-driven one coming first in the list.
    InputAxis& FirstAxis(const char* name)
    {
        for (InputAxis& axis : input->GetAxes())
            if (axis.GetName() == name)
                return axis;
        ADD_FAILURE() << name;
        return input->GetAxes()[0];
    }

    InputManager* input = nullptr;
};

// One run of a key-driven axis: start is written straight into the axis, the held keys stay down
// throughout, and raw is read once after the last frame of dt seconds.
struct KeyAxisCase
{
    const char* what;
    float start;
    std::vector<int32_t> held;
    float dt;
    std::vector<float> values; // after each frame
    float raw;
};

TEST_F(InputManagerTest, KeyAxesMoveBySensitivitySnapAndGravity)
{
    // With sensitivity and gravity both 3 per second, a frame moves the value by 3 × dt: 0.3 for
    // 0.1 s, 0.5 for 1/6 s, and 0.75 for 0.25 s, where a second step would reach 1.5 and is held
    // at 1. The snap uses up a frame of its own, so left held from 0.8 gives 0, then -0.3.
    // Opposite keys cancel in the raw value, yet gravity does not pull the smoothed one down.
    const KeyAxisCase cases[] = {
        {"both directions hold the value", 0.4f, {kRight, kLeft}, 0.1f, {0.4f, 0.4f}, 0.0f},
        {"snap jumps to 0, then moves at 3 per second", 0.8f, {kLeft}, 0.1f, {0.0f, -0.3f, -0.6f}, -1.0f},
        {"gravity returns to 0 in 1/3 s and stays", 1.0f, {}, 1.0f / 6.0f, {0.5f, 0.0f, 0.0f}, 0.0f},
        {"the value stops at 1", 0.0f, {kRight}, 0.25f, {0.75f, 1.0f, 1.0f}, 1.0f},
    };
    for (const KeyAxisCase& c : cases)
    {
        // The reset comes first, so that keys held by the previous case do not leak in and the
        // start value is not overwritten.
        input->ResetInputAxes();
        FirstAxis("Horizontal").value = c.start;
        for (int32_t key : c.held)
            input->SetKeyState(key, true);
        for (size_t frame = 0; frame < c.values.size(); ++frame)
        {
            input->UpdateInputAxes(c.dt);
            EXPECT_NEAR(c.values[frame], input->GetAxis("Horizontal"), 1e-5f) << c.what << ", frame " << frame;
        }
        EXPECT_EQ(c.raw, input->GetAxisRaw("Horizontal")) << c.what;
    }
}

TEST_F(InputManagerTest, JoystickAxesUseTheDeadZoneAndInversion)
{
    const struct
    {
        float stick;
        float vertical;
    } cases[] = {{0.595f, -0.5f}, {0.19f, 0.0f}, {0.1f, 0.0f}, {-0.595f, 0.5f}, {2.0f, -1.0f}};
    for (const auto& c : cases)
    {
        input->SetJoystickAxis(3, 1, c.stick);
        // One update reaches the full value, whatever the last case left: a stick axis does not
        // move step by step as a key axis does.
        input->UpdateInputAxes(0.1f);
        EXPECT_NEAR(c.vertical, input->GetAxis("Vertical"), 1e-5f) << c.stick;
        // Row 0 answers for any joystick.
        EXPECT_EQ(c.stick, input->GetJoystickAxis(0, 1));
    }
    // Out of the table: ignored and read as 0.
    input->SetJoystickAxis(17, 0, 1.0f);
    input->SetJoystickAxis(0, 28, 1.0f);
    EXPECT_EQ(0.0f, input->GetJoystickAxis(17, 0));
}

// The key axis holds 0.3. The stick first gives (0.5 - 0.19) / 0.81 = 0.383 and wins; at -0.2 it
// gives only (-0.2 + 0.19) / 0.81 = -0.012, so the key axis answers. The two are not added.
TEST_F(InputManagerTest, AxesOfOneNameAnswerTheLargerMagnitude)
{
    input->SetKeyState(kRight, true);
    input->SetKeyState(kLeft, true);
    FirstAxis("Horizontal").value = 0.3f; // held by both keys
    input->SetJoystickAxis(1, 0, 0.5f);
    input->UpdateInputAxes(0.1f);
    EXPECT_NEAR((0.5f - 0.19f) / 0.81f, input->GetAxis("Horizontal"), 1e-5f);
    input->SetJoystickAxis(1, 0, -0.2f);
    input->UpdateInputAxes(0.1f);
    EXPECT_NEAR(0.3f, input->GetAxis("Horizontal"), 1e-5f);
    EXPECT_EQ(0.0f, input->GetAxis("No such axis"));
}

// A press and a release are recorded separately for the frame, and the key still counts as held
// until EndFrame. A tap shorter than a frame would otherwise go unnoticed by code that asks once
// per frame.
TEST_F(InputManagerTest, AKeyPressedAndReleasedInOneFrameCountsAsDownHeldAndUp)
{
    input->SetKeyState(kSpace, true);
    input->SetKeyState(kSpace, false);
    EXPECT_TRUE(input->GetButton("Jump"));
    EXPECT_TRUE(input->GetButtonDown("Jump"));
    EXPECT_TRUE(input->GetButtonUp("Jump"));
    EXPECT_FALSE(input->GetButtonDown("Fire1"));
    input->EndFrame();
    EXPECT_FALSE(input->GetButton("Jump"));
    EXPECT_FALSE(input->GetButtonUp("Jump"));
    // A held key goes down once.
    input->SetKeyState(kSpace, true);
    input->EndFrame();
    // A second press without a release in between, as key repeat sends, must not count as a new
    // one.
    input->SetKeyState(kSpace, true);
    EXPECT_TRUE(input->GetButton("Jump"));
    EXPECT_FALSE(input->GetButtonDown("Jump"));
}

TEST(KeyNames, TableAndMap)
{
    enginetest::StartEngine();
    EXPECT_STREQ("", KeyToString(700));
    EXPECT_STREQ("", KeyToString(-1));
    EXPECT_STREQ("a", KeyToString(97));
    EXPECT_STREQ("", KeyToString(65)); // upper-case letters have no code of their own
    EXPECT_STREQ("world 95", KeyToString(255));
    EXPECT_STREQ("undo", KeyToString(322));
    EXPECT_EQ(669, StringToKey("joystick 16 button 19"));
    EXPECT_EQ(350, StringToKey("joystick 1 button 0"));
    EXPECT_EQ(0, StringToKey("joystick 17 button 0"));
    EXPECT_EQ(0, StringToKey(""));
    EXPECT_EQ(669, GetJoystickButtonKeyCode(16, 19));
    EXPECT_EQ(0, GetJoystickButtonKeyCode(17, 0));
    EXPECT_EQ(0, GetJoystickButtonKeyCode(0, 20));
    int named = 0;
    for (int32_t code = 0; code < kKeyCodeCount; ++code)
        if (KeyToString(code)[0] != 0)
        {
            ++named;
            // The round trip also proves the names unique: of two codes with one name, at least
            // one would come back as the other.
            EXPECT_EQ(code, StringToKey(KeyToString(code))) << code;
        }
    // The sum goes through the table group by group, such as 36 for codes 91 to 126 and 320 for 16
    // joysticks with 20 buttons, and comes to 583.
    EXPECT_EQ(7 + 32 + 36 + 1 + 96 + 10 + 7 + 9 + 15 + 23 + 7 + 20 + 320, named);
    // Outside the input manager's class lifetime the map answers nothing, and again afterwards.
    FreeKeyNameMap();
    EXPECT_EQ(0, StringToKey("a"));
    BuildKeyNameMap();
    EXPECT_EQ(97, StringToKey("a"));
}

// The stored form of the manager: version and axes, the negative buttons stored or left out.
bool s_StoreNegativeButtons = true;

// Writes one axis in the layout the manager reads, with the buttons as key names and not as codes.
// Transfer hands over local copies, so it serves for writing only; values read through it would be
// lost.
struct StoredAxis
{
    std::string name;
    std::string positive;
    std::string negative;

    static const char* GetTypeString() { return "InputAxis"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        core::string n(name.c_str()), p(positive.c_str()), neg(negative.c_str()), empty;
        float gravity = 3, dead = 0.001f, sensitivity = 3;
        bool snap = false, invert = false;
        int32_t type = 0, axis = 0, joy = 0;
        transfer.Transfer(n, "m_Name");
        transfer.Transfer(empty, "descriptiveName");
        transfer.Transfer(empty, "descriptiveNegativeName");
        // Skipping the call leaves the field out of the layout altogether. A missing field keeps
        // the reader's value, while a stored but unknown name becomes 0.
        if (s_StoreNegativeButtons)
            transfer.Transfer(neg, "negativeButton");
        transfer.Transfer(p, "positiveButton");
        transfer.Transfer(empty, "altNegativeButton");
        transfer.Transfer(empty, "altPositiveButton");
        transfer.Transfer(gravity, "gravity");
        transfer.Transfer(dead, "dead");
        transfer.Transfer(sensitivity, "sensitivity");
        transfer.Transfer(snap, "snap");
        transfer.Transfer(invert, "invert");
        transfer.Align();
        transfer.Transfer(type, "type");
        transfer.Transfer(axis, "axis");
        transfer.Transfer(joy, "joyNum");
    }
};

struct StoredInput
{
    int version = 2;
    std::vector<StoredAxis> axes;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        dynamic_array<StoredAxis> list(kMemTempAlloc);
        for (const StoredAxis& a : axes)
            list.push_back(a);
        transfer.Transfer(list, "m_Axes");
    }
};

TEST_F(InputManagerTest, StoredSettingsByVersionAndButtonName)
{
    const struct
    {
        int version;
        bool storeNegative;
        size_t axisCount;
        int32_t negative; // of the first axis
    } cases[] = {
        {1, true, 5, 0},      // the UI axes are added; an unknown name is code 0
        {2, true, 2, 0},      // kept as stored
        {2, false, 2, kLeft}, // a missing name keeps the code ("Horizontal"'s)
    };
    for (const auto& c : cases)
    {
        // StoredAxis::Transfer reads this flag, so it must be set before ReadFromStoredLayout.
        s_StoreNegativeButtons = c.storeNegative;
        StoredInput stored;
        stored.version = c.version;
        stored.axes.push_back({"Go", "right", "no such key"});
        stored.axes.push_back({"Back", "left", "down"});
        // A new manager starts with the default axes, so the first stored axis is read over
        // "Horizontal"; that is where kLeft comes from when the negative button is missing.
        InputManager* manager = CreateObjectFromCode<InputManager>();
        ReadFromStoredLayout(stored, *manager, "InputManager");
        ASSERT_EQ(c.axisCount, manager->GetAxes().size()) << c.version;
        const InputAxis& go = manager->GetAxes()[0];
        EXPECT_EQ(kRight, go.positiveButton);
        EXPECT_EQ(c.negative, go.negativeButton);
        if (c.version == 1)
        {
            EXPECT_EQ("Cancel", std::string(manager->GetAxes()[4].GetName().c_str()));
        }
        manager->SetKeyState(kRight, true);
        EXPECT_TRUE(manager->GetButtonDown("Go")); // the name hash was read along
        // The default "Horizontal" answers to the right key too, so this shows that the stored
        // list replaced the defaults.
        EXPECT_FALSE(manager->GetButtonDown("Horizontal"));
        DeleteObjectAndUnregister(manager);
    }
    s_StoreNegativeButtons = true;
}

TEST_F(InputManagerTest, DefaultAxesSurviveAWriteAndRead)
{
    InputManager* copy = CreateObjectFromCode<InputManager>();
    // Emptied so that the axes found afterwards can only come from the bytes.
    copy->GetAxes().clear();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*input, bytes, kNoTransferInstructionFlags);
    ReadObjectFromVector(*copy, bytes, kNoTransferInstructionFlags);
    ASSERT_EQ(18u, copy->GetAxes().size());
    const InputAxis& fire1 = copy->GetAxes()[2];
    EXPECT_EQ(306, fire1.positiveButton);
    EXPECT_EQ(kMouse0, fire1.altPositiveButton);
    EXPECT_EQ(1000.0f, fire1.gravity);
    EXPECT_TRUE(copy->GetAxes()[10].invert);
    EXPECT_EQ(2, copy->GetAxes()[10].type);
    EXPECT_EQ(0.19f, copy->GetAxes()[10].dead);
    DeleteObjectAndUnregister(copy);
}

class MouseEmulationTest : public InputManagerTest
{
protected:
    void SetUp() override
    {
        InputManagerTest::SetUp();
        screen.SetResolutionImmediate(640, 960, 0, 60);
        SetScreenManager(&screen);
    }
    void TearDown() override
    {
        // The screen is a member of the fixture, so the global pointer to it must be cleared
        // before it is destroyed.
        SetScreenManager(nullptr);
        InputManagerTest::TearDown();
    }
    std::vector<EventRecord> Drain()
    {
        std::vector<EventRecord> events;
        EventRecord event;
        while (GetEventQueue().PopEvent(event))
            events.push_back(event);
        return events;
    }
    TestScreenManager screen;
};

TEST_F(MouseEmulationTest, TouchesPressMouseButtonsAndQueueEvents)
{
    const TouchForMouse two[] = {{Vector2f(100, 200), 0, 1, 0}, {Vector2f(300, 400), 0, 2, 0}};
    // Two touches press the first two buttons, and the mouse goes to their average: (100 + 300) /
    // 2 = 200 and (200 + 400) / 2 = 300.
    input->UpdateMouseFromTouches(two, 2, 0);
    EXPECT_TRUE(input->GetKeyDown(kMouse0));
    EXPECT_TRUE(input->GetKeyDown(kMouse1));
    EXPECT_FALSE(input->GetKey(kMouse2));
    EXPECT_EQ(200.0f, input->GetMousePosition().x);
    EXPECT_EQ(300.0f, input->GetMousePosition().y);
    std::vector<EventRecord> events = Drain();
    ASSERT_EQ(3u, events.size());
    EXPECT_EQ(EventRecord::kMouseDrag, events[0].type);
    EXPECT_EQ(1, events[0].button);
    // Events count y from the top, the mouse position from the bottom.
    EXPECT_EQ(960.0f - 300.0f, events[0].mousePosition.y);
    EXPECT_EQ(2, events[0].clickCount);
    EXPECT_EQ(1.0f, events[0].pressure);
    EXPECT_EQ(EventRecord::kMouseDown, events[1].type);
    EXPECT_EQ(0, events[1].button);
    EXPECT_EQ(EventRecord::kMouseDown, events[2].type);
    EXPECT_EQ(1, events[2].button);

    // Both lifted: released buttons, each up followed by one at the largest float.
    input->EndFrame();
    input->UpdateMouseFromTouches(nullptr, 0, 0);
    EXPECT_TRUE(input->GetKeyUp(kMouse0));
    EXPECT_FALSE(input->GetKey(kMouse1));
    events = Drain();
    // Two releases for each of two buttons; the pair of button 1 comes last.
    ASSERT_EQ(4u, events.size());
    EXPECT_EQ(EventRecord::kMouseUp, events[0].type);
    EXPECT_EQ(960.0f - 300.0f, events[0].mousePosition.y);
    EXPECT_EQ(EventRecord::kMouseUp, events[1].type);
    EXPECT_EQ(FLT_MAX, events[1].mousePosition.x);
    EXPECT_EQ(FLT_MAX, events[1].mousePosition.y);
    EXPECT_EQ(1, events[3].button);
}

TEST_F(MouseEmulationTest, IndirectTouchesAreNotSummedAndACancelledOneMovesTheMouseAway)
{
    const TouchForMouse mixed[] = {{Vector2f(100, 100), 1, 1, 0}, {Vector2f(500, 500), 1, 1, TouchForMouse::kIndirect}};
    input->UpdateMouseFromTouches(mixed, 2, 0);
    // (100 + 0) / 2 = 50: the indirect touch adds nothing to the sum but is counted in the
    // divisor.
    EXPECT_EQ(50.0f, input->GetMousePosition().x); // the sum of direct touches over every touch
    const TouchForMouse cancelled[] = {{Vector2f(100, 100), TouchForMouse::kCanceled, 1, 0}};
    input->UpdateMouseFromTouches(cancelled, 1, 0);
    EXPECT_EQ(FLT_MAX, input->GetMousePosition().x);
    // Without emulation the buttons stay as they are.
    input->ResetInputAxes();
    input->SetSimulateMouseWithTouches(false);
    input->UpdateMouseFromTouches(cancelled, 1, 0);
    EXPECT_FALSE(input->GetKey(kMouse0));
}

TEST(GUIEventQueue, DropsTheTypesTheGUIDoesNotTake)
{
    enginetest::StartEngine();
    GUIEventManager& queue = GetEventQueue();
    queue.ClearEvents();
    for (int32_t type = 0; type <= 23; ++type)
    {
        EventRecord event(2);
        event.type = type;
        queue.QueueEvent(event);
    }
    std::vector<int32_t> kept;
    for (int i = 0; i < queue.GetEventCount(); ++i)
        kept.push_back(queue.GetEventAtIndex(i).type);
    // Seven of the 24 types are dropped on queueing: 9, 10, 11, 15, 16, 20 and 21.
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 13, 14, 17, 18, 19, 22, 23}), kept);
    EventRecord named;
    named.type = EventRecord::kKeyDown;
    named.SetCommandName("Copy");
    queue.QueueEvent(named);
    named.SetCommandName("Paste");
    // The queued event keeps its own name, so reusing named for "Paste" does not change it.
    EXPECT_STREQ("Copy", queue.GetEventAtIndex(queue.GetEventCount() - 1).commandName);
    queue.ClearEvents();
    EventRecord out;
    EXPECT_FALSE(queue.PopEvent(out));
}

std::vector<std::string> s_PlatformJoysticks;
void PlatformJoysticks(dynamic_array<core::string>& names)
{
    for (const std::string& name : s_PlatformJoysticks)
        names.push_back(core::string(name.c_str()));
}
// Moved by hand, so the test decides when a second has passed and need not wait.
double s_JoystickClockNow = 100.0;
double JoystickClock()
{
    return s_JoystickClockNow;
}

TEST(JoystickNameRegistry, RegisteredNamesFollowThePlatformNames)
{
    enginetest::StartEngine();
    // Both sources are set before the registry is made and cleared at the end, because they are
    // static and would otherwise outlast this test.
    TimeManager::SetRealTimeSource(&JoystickClock);
    JoystickNames::SetPlatformSource(&PlatformJoysticks);
    s_PlatformJoysticks = {"Pad A"};
    JoystickNames names(kMemTempAlloc);
    EXPECT_EQ(-1, names.GetJoystickIndex(nullptr, true));
    EXPECT_EQ(-1, names.GetJoystickIndex("Wand", false));
    // Joystick indices count the platform names first: "Pad A" is 0, "Wand" 1, "Glove" 2. With
    // false as the second argument an unknown name is not added.
    EXPECT_EQ(1, names.GetJoystickIndex("Wand", true));
    EXPECT_EQ(2, names.GetJoystickIndex("Glove", true));
    EXPECT_EQ(1, names.GetJoystickIndex("Wand", false));
    names.SetConnected("Wand", false);
    // IsConnected counts among the registered names alone: 0 is "Wand" and 1 is "Glove", not the
    // joystick indices 1 and 2.
    EXPECT_FALSE(names.IsConnected(0));
    EXPECT_TRUE(names.IsConnected(1));
    // The platform list is asked again only after a second.
    s_PlatformJoysticks = {"Pad A", "Pad B"};
    s_JoystickClockNow += 0.5;
    EXPECT_EQ(1, names.GetJoystickIndex("Wand", false));
    s_JoystickClockNow += 0.6;
    // At 1.1 s the platform list is read again; "Pad B" takes index 1 and pushes "Wand" to 2, so a
    // joystick index can change while its name stays registered.
    EXPECT_EQ(2, names.GetJoystickIndex("Wand", false));
    JoystickNames::SetPlatformSource(nullptr);
    TimeManager::SetRealTimeSource(nullptr);
}
} // namespace
