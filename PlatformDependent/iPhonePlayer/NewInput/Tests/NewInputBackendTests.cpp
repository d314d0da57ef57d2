// The new input system's back end, driven as the shell drives it: the player setting turns it on at input
// start-up; touches, keys, key commands, the on-screen keyboard, injected motion samples and stand-in game
// controllers go in; what the input module hands the scripts at the next update comes out. The screen
// renders 750 x 1334 pixels; the touched view is 375 x 667 points; the system uptime stands at 100 s.

#include "Classes/UI/Keyboard.h"
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputBackend.h"
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputSensors.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Interfaces/IInput.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TestScreenManager.h"
#include "Tests/Support/TouchDriver.h"
#include "iOS/Device.h"
#include "iOS/GameController.h"
#include "iOS/KeyCommand.h"
#include "iOS/MotionManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
// What one input update handed to the script side: device reports as id and JSON text, and events
// as raw bytes, so the tests can check exact sizes and offsets.
struct Delivered
{
    std::vector<std::pair<int32_t, std::string>> devices;
    std::vector<std::vector<uint8_t>> events;
};
// The script calls are plain functions without a context argument, so they reach the running
// fixture through this pointer. It is set in SetUp before the calls are installed.
Delivered* s_Delivered = nullptr;

bool RunEveryUpdate(uint32_t)
{
    return true;
}
void TakeDevice(int32_t id, const core::string& description)
{
    s_Delivered->devices.emplace_back(id, description.c_str());
}
// Events lie one after another in a single buffer. Each is copied out at its own size, because the
// buffer does not belong to the test.
void TakeEvents(uint32_t, NativeInputEventBuffer* buffer)
{
    const uint8_t* at = static_cast<const uint8_t*>(buffer->eventBuffer);
    for (int32_t i = 0; i < buffer->eventCount; ++i)
    {
        InputEventHeader head;
        std::memcpy(&head, at, sizeof(head));
        s_Delivered->events.emplace_back(at, at + head.sizeInBytes);
        // Each event starts on a 4-byte boundary: a size of 38 moves on by 40, a size of 36 by 36.
        at += (head.sizeInBytes + 3u) & ~3u;
    }
    // Zero counts tell the module that nothing is left over for it to handle.
    buffer->eventCount = 0;
    buffer->sizeInBytes = 0;
}
// With a constant uptime, a sample stamped 99.5 is exactly half a second old however slowly the
// test runs.
double FixedUptime()
{
    return 100.0;
}

// Copies bytes because a field may be unaligned inside the vector. The offset is not checked, so
// tests compare the size or type first.
template <class T> T At(const std::vector<uint8_t>& event, size_t offset)
{
    T value;
    std::memcpy(&value, event.data() + offset, sizeof(T));
    return value;
}
// The header offsets used below are type 0, device id 6 and time 12; a state event's format
// follows at 20 and its data at 24.
uint32_t TypeOf(const std::vector<uint8_t>& e)
{
    return At<uint32_t>(e, 0);
}
uint16_t DeviceOf(const std::vector<uint8_t>& e)
{
    return At<uint16_t>(e, 6);
}
double TimeOf(const std::vector<uint8_t>& e)
{
    return At<double>(e, 12);
}
uint32_t FormatOf(const std::vector<uint8_t>& e)
{
    return At<uint32_t>(e, 20);
}
// The first character is the highest byte. Codes padded with a space keep it, which explains the
// double spaces in some expected strings.
std::string FourCCText(uint32_t code)
{
    return {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
}

// Sets up screen, settings and script calls around each test, but leaves starting the input to the
// test, which may first want to choose sensors or remove the module.
class NewInputBackendTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        s_Delivered = &m_Delivered;
        ios::SetSystemUptimeSource(&FixedUptime);
        // Twice the view's 375 x 667 points, so converted positions are the view's coordinates
        // doubled.
        m_Screen.SetResolutionImmediate(750, 1334, 0, 60);
        SetScreenManager(&m_Screen);
        m_Settings = CreateObjectFromCode<PlayerSettings>(kDefaultAwakeFromLoad);
        // Has to be on before InitializeInput runs, as that is when the back end is created.
        m_Settings->enableNativePlatformBackendsForNewInputSystem = true;
        SetManagerInSlot(ManagerContext::kPlayerSettings, m_Settings);
        InputScriptCalls calls;
        calls.ShouldRunUpdate = &RunEveryUpdate;
        calls.NotifyDeviceDiscovered = &TakeDevice;
        calls.NotifyUpdate = &TakeEvents;
        GetInputModuleState().SetScriptCalls(calls);
        GetInputModuleState().SetDeviceDiscoveredCallback(true);
        // Needs the script calls and s_Delivered from above, because this update already calls
        // them.
        Deliver(); // whatever earlier tests left
    }
    void TearDown() override
    {
        m_Driver.reset();
        // Input shuts down while the settings, the screen and the script calls are still in place.
        ShutdownInput();
        ios::GameController::DisconnectAll();
        ios::MotionManager::ResetHardware();
        // The calls are taken away before s_Delivered becomes null; an update in between would
        // otherwise write through it.
        GetInputModuleState().SetScriptCalls(InputScriptCalls{});
        GetInputModuleState().SetDeviceDiscoveredCallback(false);
        // The slot is emptied before the object is deleted, so no one finds a freed settings
        // object there.
        SetManagerInSlot(ManagerContext::kPlayerSettings, nullptr);
        DeleteObjectAndUnregister(m_Settings);
        SetScreenManager(nullptr);
        ios::SetSystemUptimeSource(nullptr);
        s_Delivered = nullptr;
        EngineTest::TearDown();
    }

    // Input start-up as the engine runs it, with the console captured.
    void StartInput()
    {
        LogCapture log;
        InitializeInput();
        m_StartConsole = log.Console();
        // A failed assertion leaves only this helper, not the test; the captured console text
        // explains the failure.
        ASSERT_NE(GetNewInputBackend(), nullptr) << m_StartConsole;
        // Discards the start-up device reports, so a test sees only what it causes itself.
        Deliver();
    }
    NewInputBackend& Backend() { return *GetNewInputBackend(); }

    // One input update: what reached the scripts since the last one.
    void Deliver()
    {
        // Cleared first, so each call shows one update alone and earlier events cannot satisfy a
        // later check.
        m_Delivered.devices.clear();
        m_Delivered.events.clear();
        GetInputModuleState().UpdateInput(kInputUpdateDynamic);
    }
    // One platform callback for one touch that is the only one on the screen (none once it ended).
    static void Send(ios::Touch& touch)
    {
        ios::Touch* const changed[1] = {&touch};
        // The second set lists the touches still on the screen; its length is 0 once this touch
        // has ended or been cancelled.
        const bool ended = touch.phase() == ios::kTouchPhaseEnded || touch.phase() == ios::kTouchPhaseCancelled;
        UpdateTouchesFromEvent(ios::TouchSet{changed, 1}, ios::Event{ios::TouchSet{changed, ended ? 0u : 1u}});
    }
    const std::vector<std::vector<uint8_t>>& Events() const { return m_Delivered.events; }
    // Joins the events' codes into one string, so a single comparison checks their number, kind
    // and order. State events show their format, as in "KEYS"; others show their type, as in
    // "TEXT" or "DREM".
    std::string Types() const
    {
        std::string out;
        for (const auto& e : Events())
            out += (out.empty() ? "" : " ") + FourCCText(TypeOf(e) == kInputEventState ? FormatOf(e) : TypeOf(e));
        return out;
    }

    TestScreenManager m_Screen;
    PlayerSettings* m_Settings = nullptr;
    Delivered m_Delivered;
    std::string m_StartConsole;
    ios::View m_View{ios::Rect{0.0, 0.0, 375.0, 667.0}};
    // Declared after m_View, whose address it takes, since members are initialised in declaration
    // order.
    std::unique_ptr<TouchDriver> m_Driver = std::make_unique<TouchDriver>(&m_View);
};
} // namespace

TEST_F(NewInputBackendTest, StartUpDescribesTheDevicesAndShutDownRemovesOnlyTheSensors)
{
    // Must come before InitializeInput, because devices are made only for sensors available at
    // that moment.
    ios::MotionManager::SetAvailableSensors({true, true, true});
    LogCapture log;
    // StartInput is not used here, as it would discard the device reports this test is about.
    InitializeInput();
    ASSERT_NE(GetNewInputBackend(), nullptr);
    EXPECT_NE(log.Console().find("New input system (experimental) initialized\n"), std::string::npos);
    GetInputModuleState().UpdateInput(kInputUpdateDynamic);

    std::vector<std::string> descriptions;
    for (const auto& device : m_Delivered.devices)
        descriptions.push_back(device.second);
    const auto description = [](const char* type, const char* product = "")
    {
        return std::string(R"({"interface":"iOS","type":")") + type + R"(","product":")" + product +
               R"(","manufacturer":"","serial":"","version":""})";
    };
    // The order matters: the sensors first, with device motion giving three entries, then the
    // keyboard, the touchscreen and the on-screen keyboard.
    const std::vector<std::string> expected = {
        description("Accelerometer"),
        description("Gyroscope"),
        description("Gravity"),
        description("Attitude"),
        description("LinearAcceleration"),
        description("Keyboard"),
        description("Touchscreen"),
        description("Keyboard", "On-Screen Keyboard"),
    };
    EXPECT_EQ(descriptions, expected);
    // Ids follow registration; without stylus support no pen is registered.
    ASSERT_EQ(m_Delivered.devices.size(), expected.size());
    // Positions 5, 6 and 7 follow the five sensor entries in the list above.
    EXPECT_EQ(Backend().GetKeyboardDeviceId(), m_Delivered.devices[5].first);
    EXPECT_EQ(Backend().GetTouchscreenDeviceId(), m_Delivered.devices[6].first);
    EXPECT_EQ(Backend().GetOnScreenKeyboardDeviceId(), m_Delivered.devices[7].first);
    // An id of 0 means that no pen was registered.
    EXPECT_EQ(Backend().GetPenDeviceId(), 0);

    // The five sensor devices leave with the back end; the others stay registered.
    const int32_t firstSensor = m_Delivered.devices[0].first;
    ShutdownInput();
    EXPECT_EQ(GetNewInputBackend(), nullptr);
    Deliver();
    ASSERT_EQ(Types(), "DREM DREM DREM DREM DREM");
    EXPECT_EQ(DeviceOf(Events()[0]), firstSensor);
    // The five sensors got consecutive ids, so the last one removed, linear acceleration, is the
    // first id plus 4.
    EXPECT_EQ(DeviceOf(Events()[4]), firstSensor + 4);
    EXPECT_EQ(GetInputModuleState().GetBackendState(), 1u);
}

TEST_F(NewInputBackendTest, WithoutTheInputModuleTheBackEndIsNotKept)
{
    IInput* module = GetIInput();
    // Taking the module away makes the back end's initialisation fail.
    SetIInput(nullptr);
    LogCapture log;
    InitializeInput();
    // Put back before any check, so that a failing one cannot leave later tests without the
    // module.
    SetIInput(module);
    EXPECT_EQ(GetNewInputBackend(), nullptr);
    EXPECT_NE(log.Console().find("Could not initialize new input system\n"), std::string::npos);
}

TEST_F(NewInputBackendTest, KeysSetAndClearTheirBitsAndTextComesFromKeyCommandsAndTheOnScreenKeyboard)
{
    StartInput();
    const int32_t keyboard = Backend().GetKeyboardDeviceId();
    // Key 97 is the letter a. A press and a release each send the complete key state, not just the
    // change.
    SetKeyState(97, true); // the legacy path hands the key over first
    SetKeyState(97, false);
    SetKeyState(311, true); // joystick buttons have no key
    Deliver();
    // Two events from three calls: the joystick code 311 queued nothing.
    ASSERT_EQ(Types(), "KEYS KEYS");
    for (size_t i = 0; i < 2; ++i)
    {
        const std::vector<uint8_t>& keys = Events()[i];
        // 20 bytes of header, 4 of format and 16 of key bits.
        EXPECT_EQ(keys.size(), 40u);
        EXPECT_EQ(DeviceOf(keys), keyboard);
        // Key index 15 is 1 * 8 + 7, so it lies in the second state byte under mask 0x80; the
        // release brings that byte back to 0.
        EXPECT_EQ(keys[24 + 1], i == 0 ? 0x80 : 0x00) << "key index 15 is byte 1, bit 7";
    }

    // Each character of the command's text becomes a text event of its own.
    Backend().SendKeyCommandText(ios::KeyCommand(u"ab", 0));
    Deliver();
    ASSERT_EQ(Types(), "TEXT TEXT");
    // Text events have no format, so the character code follows the header directly at offset 20.
    EXPECT_EQ(At<int32_t>(Events()[0], 20), 97);
    EXPECT_EQ(At<int32_t>(Events()[1], 20), 98);
    EXPECT_EQ(DeviceOf(Events()[1]), keyboard);

    // A composition carries at most 64 units.
    const int32_t screenKeyboard = Backend().GetOnScreenKeyboardDeviceId();
    // Six characters more than an event can hold, to show that the text is cut and not refused.
    ZorvaSendOnScreenKeyboardComposition(std::string(70, 'x').c_str());
    Deliver();
    ASSERT_EQ(Types(), "IMES");
    // 20 bytes of header, 4 for the length and 64 units of 2 bytes make 152.
    EXPECT_EQ(Events()[0].size(), 152u);
    EXPECT_EQ(DeviceOf(Events()[0]), screenKeyboard);
    EXPECT_EQ(At<int32_t>(Events()[0], 20), 64);
    // The last of the 64 units, in the event's final two bytes: the room is used in full.
    EXPECT_EQ(At<char16_t>(Events()[0], 24 + 2 * 63), u'x');

    // The on-screen keyboard reports each edit; done types the text, cancel forgets it.
    KeyboardDelegate::Initialize();
    ZorvaKeyboardCreate(0, true, false, false, false, "", "", 0);
    // Each insertion sends a composition event, and only finishing the input sends the text
    // itself, one event per character.
    KeyboardDelegate::Instance().inputView()->insertText(u"h");
    KeyboardDelegate::Instance().inputView()->insertText(u"i");
    KeyboardDelegate::Instance().textInputDone();
    Deliver();
    ASSERT_EQ(Types(), "IMES IMES TEXT TEXT");
    // The second composition has length 2: it carries the whole text so far, not just the added
    // letter.
    EXPECT_EQ(At<int32_t>(Events()[1], 20), 2);
    EXPECT_EQ(At<int32_t>(Events()[2], 20), 104);
    EXPECT_EQ(At<int32_t>(Events()[3], 20), 105);
    EXPECT_EQ(DeviceOf(Events()[3]), screenKeyboard);
    ZorvaKeyboardCreate(0, true, false, false, false, "", "", 0);
    // Both letters go in as one edit, so one composition event is expected.
    KeyboardDelegate::Instance().inputView()->insertText(u"no");
    KeyboardDelegate::Instance().textInputCancel();
    // Neither the cancel nor this status call adds an event; the single "IMES" below comes from
    // the edit.
    ZorvaSendOnScreenKeyboardStatus(1);
    KeyboardDelegate::Destroy();
    Deliver();
    EXPECT_EQ(Types(), "IMES");
}

TEST_F(NewInputBackendTest, EachTouchKeepsOneIdFromBeganToEndedWhereverItIs)
{
    StartInput();
    const int32_t screen = Backend().GetTouchscreenDeviceId();
    // The same size as the main view, so its positions convert in the same way.
    ios::View toolbar{ios::Rect{0.0, 0.0, 375.0, 667.0}};
    RegisterViewTouchHandling(&toolbar, 0); // the legacy path ignores it
    // The arguments are the finger, the position in points and the time in seconds of uptime.
    m_Driver->Begin(0, 0.0, 0.0, 99.5);
    m_Driver->Move(0, 187.5, 333.5, 99.6);
    m_Driver->Move(0, 375.0, 667.0, 99.7);
    m_Driver->End(0, 99.8);
    m_Driver->Begin(1, 10.0, 10.0, 99.9, &toolbar);
    ios::Touch& still = m_Driver->Begin(2, 10.0, 10.0, 99.9);
    // A stationary touch is reported with the moved phase, as the last expected entry shows.
    still.holdStill(99.95);
    Send(still);
    // The registration holds the address of a local view, so it is undone within the test.
    UnregisterViewTouchHandling(&toolbar);
    Deliver();

    // One row per event in queue order; the phases are 1 for began, 2 for moved and 3 for ended.
    struct Expected
    {
        int32_t id;
        uint8_t phase;
        float x, y;
    };
    // Touch 1 starts at the view's top left, (0, 0), which is (0, 1334) on the screen because y
    // runs upwards there. The end repeats the last position. Touch 2 is the one on the ignored
    // toolbar.
    const Expected expected[] = {{1, 1, 0.0f, 1334.0f}, {1, 2, 375.0f, 667.0f}, {1, 2, 750.0f, 0.0f},
                                 {1, 3, 750.0f, 0.0f},  {2, 1, 20.0f, 1314.0f}, {3, 1, 20.0f, 1314.0f},
                                 {3, 2, 20.0f, 1314.0f}};
    ASSERT_EQ(Events().size(), std::size(expected)) << Types();
    // Fields are read by offset: id 24, position 28 and 32, pressure 44, radius 48, phase 56.
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        SCOPED_TRACE(i);
        const std::vector<uint8_t>& touch = Events()[i];
        EXPECT_EQ(FormatOf(touch), kTouchStateFormat);
        EXPECT_EQ(touch.size(), 60u);
        EXPECT_EQ(DeviceOf(touch), screen);
        EXPECT_EQ(At<int32_t>(touch, 24), expected[i].id);
        EXPECT_EQ(touch[56], expected[i].phase);
        EXPECT_FLOAT_EQ(At<float>(touch, 28), expected[i].x);
        EXPECT_FLOAT_EQ(At<float>(touch, 32), expected[i].y);
        EXPECT_EQ(At<float>(touch, 44), 1.0f); // no force touch
        EXPECT_EQ(At<float>(touch, 48), 20.0f);
    }
    // Stamped 0.5 s before the uptime of 100 s: half a second before now on the input clock.
    EXPECT_NEAR(TimeOf(Events()[0]), GetCurrentInputTime() - 0.5, 0.05);

    // An end for a touch never seen is refused with a log entry.
    LogCapture log;
    // Built by hand and never sent as began, so the back end has no id for it.
    ios::Touch* stranger = new ios::Touch(&m_View, ios::Point{1.0, 1.0}, 99.0);
    stranger->finish(ios::kTouchPhaseEnded, 99.1);
    ios::Touch* const strangers[1] = {stranger};
    Backend().SendTouchesToNewInput(ios::TouchSet{strangers, 1});
    // The touch is counted by reference and was made with new, so the test gives up its own hold.
    stranger->release();
    EXPECT_EQ(log.Count("Touch was already deallocated"), 1);
    Deliver();
    EXPECT_TRUE(Events().empty());
}

TEST_F(NewInputBackendTest, APencilIsAPenWithStylusSupportAndNothingWithout)
{
    StartInput();
    // Sends one pencil contact, down and then up 0.1 s later. The touch is released before the
    // local view it points to goes out of scope.
    const auto pencil = [](double time)
    {
        ios::View view{ios::Rect{0.0, 0.0, 375.0, 667.0}};
        ios::Touch* touch = new ios::Touch(&view, ios::Point{187.5, 333.5}, time);
        touch->type = ios::kTouchTypeStylus;
        // 2 of at most 4 gives the pressure of 0.5 expected below.
        touch->force = 2.0;
        touch->maximumPossibleForce = 4.0;
        Send(*touch);
        touch->finish(ios::kTouchPhaseEnded, time + 0.1);
        Send(*touch);
        touch->release();
    };
    pencil(99.0);
    Deliver();
    EXPECT_TRUE(Events().empty()) << Types();

    {
        LogCapture quiet;
        // The argument asks for stylus support; the new back end takes the place of the one made
        // at start-up.
        CreateNewInputBackend(true);
    }
    ASSERT_NE(GetNewInputBackend(), nullptr);
    const int32_t pen = Backend().GetPenDeviceId();
    EXPECT_GT(pen, 0);
    // Clears away the events and reports caused by swapping back ends, so only the pencil's events
    // remain.
    Deliver();
    pencil(99.0);
    Deliver();
    // Each code ends in a space, and one more separates the two.
    ASSERT_EQ(Types(), "PEN  PEN ");
    for (const auto& e : Events())
    {
        EXPECT_EQ(DeviceOf(e), pen);
        // 187.5 points doubled; pen positions go through the same conversion as touches.
        EXPECT_FLOAT_EQ(At<float>(e, 24), 375.0f);
        EXPECT_FLOAT_EQ(At<float>(e, 40), 1.0f); // tilt: flat, pointing along x
        EXPECT_FLOAT_EQ(At<float>(e, 48), 0.5f);
    }
    EXPECT_EQ(At<uint16_t>(Events()[0], 56), 1u); // tip down, then up
    EXPECT_EQ(At<uint16_t>(Events()[1], 56), 0u);
}

namespace
{
// Gives the controller exactly one of the two profiles, which decides the reported controllerType:
// 1 for extended, 0 for the basic one.
std::shared_ptr<ios::GameController> MakeController(const char* vendor, bool extended)
{
    auto controller = std::make_shared<ios::GameController>();
    controller->vendorName = vendor;
    if (extended)
        controller->extendedGamepad.emplace();
    else
        controller->gamepad.emplace();
    return controller;
}
} // namespace

TEST_F(NewInputBackendTest, ControllersComeAndGoWithTheirNotificationsAndQueueTheirWholeState)
{
    StartInput();
    auto pad = MakeController("Pad Co", true);
    // Connecting posts the notification that makes the back end rescan, so no direct call is
    // needed.
    ios::GameController::Connect(pad);
    auto basic = MakeController("", false);
    ios::GameController::Connect(basic);
    Deliver();
    ASSERT_EQ(m_Delivered.devices.size(), 2u);
    // The capabilities arrive as JSON text inside a JSON string, hence the escaped quotes.
    EXPECT_EQ(m_Delivered.devices[0].second,
              R"({"interface":"iOS","type":"iOSGameController","product":"Pad Co","manufacturer":"","serial":"",)"
              R"("version":"","capabilities":"{\"controllerType\":1}"})");
    // The second controller has an empty vendor name, which is reported as "Unknown".
    EXPECT_NE(m_Delivered.devices[1].second.find(R"("product":"Unknown")"), std::string::npos);
    EXPECT_NE(m_Delivered.devices[1].second.find(R"({\"controllerType\":0})"), std::string::npos);
    const int32_t padId = Backend().GetControllerDeviceId(pad.get());
    EXPECT_EQ(padId, m_Delivered.devices[0].first);

    pad->changeButton(pad->extendedGamepad->buttonA, 0.75f);
    pad->changeDirection(pad->extendedGamepad->leftThumbstick, 0.5f, -0.25f);
    pad->changeDirection(pad->extendedGamepad->dpad, 0.0f, 1.0f);
    pad->pressPause();
    basic->changeButton(basic->gamepad->buttonB, 1.0f);
    Deliver();
    // Three changes, two events for the one pause press, and one change on the second controller.
    ASSERT_EQ(Types(), "IGC  IGC  IGC  IGC  IGC  IGC ");
    const auto buttons = [this](size_t i) { return At<uint32_t>(Events()[i], 24); };
    // The analogue values start at offset 28, 4 bytes each: value 12 lies at 28 + 48 = 76.
    const auto value = [this](size_t i, int b) { return At<float>(Events()[i], 28 + 4 * b); };
    // 24 bytes before the state, 4 of button bits, 16 values of 4 bytes and 4 stick axes of 4
    // bytes make 108.
    EXPECT_EQ(Events()[0].size(), 108u);
    EXPECT_EQ(DeviceOf(Events()[0]), padId);
    EXPECT_EQ(buttons(0), 1u << 12);
    EXPECT_EQ(value(0, 12), 0.75f);
    // The left stick's x and y take the first two axis places, at 92 and 96.
    EXPECT_EQ(At<float>(Events()[1], 92), 0.5f);
    EXPECT_EQ(At<float>(Events()[1], 96), -0.25f);
    // Button A was never released, so bit 12 stays set in each later event of this controller.
    EXPECT_EQ(buttons(2), (1u << 12) | (1u << 0)); // d-pad up
    // The pause press is bit 14 on top of the held buttons; the next event has the same state
    // without it.
    EXPECT_EQ(buttons(3), (1u << 12) | (1u << 0) | (1u << 14));
    EXPECT_EQ(value(3, 14), 1.0f);
    EXPECT_EQ(buttons(4), (1u << 12) | (1u << 0));
    EXPECT_EQ(value(4, 14), 0.0f);
    // Bit 13 alone: the second controller has a state of its own and nothing of the first leaks
    // into it.
    EXPECT_EQ(buttons(5), 1u << 13);
    EXPECT_NE(DeviceOf(Events()[5]), padId);

    // A disconnect removes the device; the same controller back is a new device.
    ios::GameController::Disconnect(pad);
    Deliver();
    ASSERT_EQ(Types(), "DREM");
    EXPECT_EQ(DeviceOf(Events()[0]), padId);
    ios::GameController::Connect(pad);
    Deliver();
    ASSERT_EQ(m_Delivered.devices.size(), 1u);
    // Reconnecting registers anew, because the old record was freed with the disconnect; the id is
    // higher than before.
    EXPECT_GT(Backend().GetControllerDeviceId(pad.get()), padId);

    // After the back end is gone its controllers no longer call into it.
    ShutdownInput();
    // The test still holds the controller, so a handler left in place would call into the
    // destroyed back end.
    pad->changeButton(pad->extendedGamepad->buttonA, 1.0f);
    pad->pressPause();
    EXPECT_FALSE(pad->controllerPausedHandler);

    // Only controller state is known to the back end's records.
    StartInput();
    LogCapture log;
    // A keyboard format is refused before a record is allocated, so there is nothing to free here.
    EXPECT_EQ(Backend().CreateControllerRecord(1, kKeyboardStateFormat), nullptr);
    EXPECT_EQ(log.Count("Unknown device state: "), 1);
}

TEST_F(NewInputBackendTest, SensorsAnswerTheirCommandsAndQueueTheirSamplesWhileEnabled)
{
    // The flags stand for the accelerometer, the gyroscope and device motion, in that order.
    ios::MotionManager::SetAvailableSensors({true, false, true});
    StartInput();
    using namespace iphone::NewInput;
    AccelerometerDevice* accelerometer = Backend().GetAccelerometer();
    MotionDevice* motion = Backend().GetMotion();
    ASSERT_NE(accelerometer, nullptr);
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(Backend().GetGyroscope(), nullptr);

    ios::MotionManager::InjectAccelerometer({{0.1, 0.2, 0.3}, 99.0});
    Deliver();
    EXPECT_TRUE(Events().empty()) << "updates run only once enabled";

    // Starts as the opposite of the expected answer, so the check fails if the command writes
    // nothing.
    bool enabled = true;
    EXPECT_EQ(accelerometer->IOCTL(kSensorCommandQueryEnabled, &enabled, 1), 1);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(accelerometer->IOCTL(kSensorCommandEnable, nullptr, 0), 1);
    EXPECT_EQ(motion->IOCTL(kSensorCommandEnable, nullptr, 0), 1);
    EXPECT_EQ(accelerometer->IOCTL(kSensorCommandQueryEnabled, &enabled, 1), 1);
    EXPECT_TRUE(enabled);

    // Frequencies: 1 / the update interval, both ways; a wrong size or an unknown command is refused.
    float frequency = 0.0f;
    // The right command with 4 bytes where it wants 1.
    EXPECT_EQ(accelerometer->IOCTL(kSensorCommandQueryEnabled, &frequency, 4), -1);
    EXPECT_EQ(accelerometer->IOCTL(InputFourCC('N', 'O', 'P', 'E'), &frequency, 4), -1);
    frequency = 100.0f;
    EXPECT_EQ(motion->IOCTL(kSensorCommandSetSamplingFrequency, &frequency, 4), 1);
    // Reset so that the 100 read back can only come from the device.
    frequency = 0.0f;
    EXPECT_EQ(motion->IOCTL(kSensorCommandGetSamplingFrequency, &frequency, 4), 1);
    EXPECT_FLOAT_EQ(frequency, 100.0f);

    ios::MotionManager::InjectAccelerometer({{0.1, 0.2, 0.3}, 99.0});
    ios::DeviceMotion sample;
    sample.attitude = {0.5, 0.5, 0.5, 0.5};
    sample.gravity = {0.0, 0.0, -1.0};
    sample.userAcceleration = {0.25, 0.0, 0.0};
    // Half a second later than the accelerometer sample, so the two times can be told apart.
    sample.timestamp = 99.5;
    ios::MotionManager::InjectDeviceMotion(sample);
    Deliver();
    // The accelerometer sample was injected first; the motion sample then gives three events in
    // its own queue order.
    ASSERT_EQ(Types(), "ACCL LACC ATTD GRV ");
    // A vector event has three floats after the first 24 bytes, 36 in all; the attitude has a
    // fourth and takes 40.
    EXPECT_EQ(Events()[0].size(), 36u);
    // Offset 32 is the third value, z.
    EXPECT_FLOAT_EQ(At<float>(Events()[0], 32), 0.3f);
    EXPECT_EQ(Events()[2].size(), 40u);
    // Offset 36 is the fourth value, w.
    EXPECT_FLOAT_EQ(At<float>(Events()[2], 36), 0.5f);
    EXPECT_FLOAT_EQ(At<float>(Events()[1], 24), 0.25f);
    EXPECT_FLOAT_EQ(At<float>(Events()[3], 32), -1.0f);
    // Linear acceleration and gravity share the time of the sample they came from.
    EXPECT_EQ(TimeOf(Events()[1]), TimeOf(Events()[3]));
    // Sampled at 99 s with the uptime at 100 s, so one second before now.
    EXPECT_NEAR(TimeOf(Events()[0]), GetCurrentInputTime() - 1.0, 0.05);

    EXPECT_EQ(accelerometer->IOCTL(kSensorCommandDisable, nullptr, 0), 1);
    // Disabling stops the updates, so a new sample no longer reaches the device.
    ios::MotionManager::InjectAccelerometer({{0.1, 0.2, 0.3}, 99.6});
    Deliver();
    EXPECT_TRUE(Events().empty());
}

TEST(NewInputSamplingFrequency, IsTheInverseOfTheUpdateInterval)
{
    ios::MotionManager::SetAvailableSensors({true, false, false});
    // Declared before the device so that it is destroyed after it: the device's destructor stops
    // updates through it.
    ios::MotionManager motion;
    motion.accelerometerUpdateInterval = 0.01;
    iphone::NewInput::AccelerometerDevice device(&motion);
    float frequency = 0.0f;
    double eight = 0.0;
    // A buffer of 8 bytes is refused, even though the 4-byte answer would fit.
    EXPECT_EQ(device.IOCTL(iphone::NewInput::kSensorCommandGetSamplingFrequency, &eight, 8), -1);
    EXPECT_EQ(device.IOCTL(iphone::NewInput::kSensorCommandGetSamplingFrequency, &frequency, 4), 1);
    // 1 / 0.01 s gives 100.
    EXPECT_FLOAT_EQ(frequency, 100.0f);
    // There is no fixture here to reset the hardware for the tests that follow.
    ios::MotionManager::ResetHardware();
}

// A frequency that makes no interval is refused and the interval stays; the sampling answer that follows
// each setting tells.
TEST(NewInputSamplingFrequency, OnlyAFrequencyAboveZeroSetsTheInterval)
{
    ios::MotionManager::SetAvailableSensors({true, false, false});
    ios::MotionManager motion;
    // 0.02 s is the 50 that each refused setting must leave in place.
    motion.accelerometerUpdateInterval = 0.02;
    iphone::NewInput::AccelerometerDevice device(&motion);
    struct Case
    {
        float frequency;
        long answer;
        float sampling; // the answer to the sampling command that follows
    };
    // NaN is listed because it fails every comparison, so only a check written as not above 0
    // catches it. The accepted value comes last, since one device serves all cases and its
    // interval would carry over.
    const Case cases[] = {
        {0.0f, -1, 50.0f},
        {-5.0f, -1, 50.0f},
        {std::numeric_limits<float>::quiet_NaN(), -1, 50.0f},
        {100.0f, 1, 100.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.frequency);
        // A copy, because IOCTL takes a pointer to writable memory and the table is const.
        float frequency = c.frequency;
        EXPECT_EQ(device.IOCTL(iphone::NewInput::kSensorCommandSetSamplingFrequency, &frequency, 4), c.answer);
        float sampling = 0.0f;
        EXPECT_EQ(device.IOCTL(iphone::NewInput::kSensorCommandGetSamplingFrequency, &sampling, 4), 1);
        EXPECT_FLOAT_EQ(sampling, c.sampling);
    }
    ios::MotionManager::ResetHardware();
}
