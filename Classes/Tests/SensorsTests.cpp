// Motion sensors and game controllers for the legacy input: which updates start, samples rotated into the
// content orientation, and controller buttons, sticks and pauses as joystick keys and axes.

#include "Classes/UI/ZorvaView.h"
#include "Classes/iPhone_Sensors.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/MainViewHarness.h"
#include "iOS/GameController.h"
#include "iOS/MotionManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Runs the input step against real settings and input managers placed in the global slots, with
// motion hardware and controllers simulated. Hardware, joystick state and slots outlive a test, so
// both ends of the fixture reset them.
class SensorsTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        InitScreenManager();
        m_Settings = CreateObjectFromCode<PlayerSettings>(kDefaultAwakeFromLoad);
        SetManagerInSlot(ManagerContext::kPlayerSettings, m_Settings);
        m_Input = CreateObjectFromCode<InputManager>();
        SetManagerInSlot(ManagerContext::kInputManager, m_Input);
        m_Controller = std::make_unique<MainViewHarness>();
        ZorvaStopSensors(); // an engine start of another test may have left them running
        ios::MotionManager::ResetHardware();
        ios::GameController::DisconnectAll();
        ZorvaResetJoystickState();
        InitializeInput();
    }
    // Sensors and input are shut down while the managers are still in their slots. Each slot is
    // then emptied before its object is deleted, so that it never holds a pointer to a deleted
    // manager.
    void TearDown() override
    {
        ZorvaStopSensors();
        // Some tests switch this setting on, and it would otherwise carry over into the next test.
        ZorvaSetGyroUpdatesEnabled(false);
        ShutdownInput();
        ios::GameController::DisconnectAll();
        ios::MotionManager::ResetHardware();
        m_Controller.reset();
        SetManagerInSlot(ManagerContext::kInputManager, nullptr);
        DeleteObjectAndUnregister(m_Input);
        SetManagerInSlot(ManagerContext::kPlayerSettings, nullptr);
        DeleteObjectAndUnregister(m_Settings);
        ReleaseScreenManager();
        EngineTest::TearDown();
    }
    static void AllSensors() { ios::MotionManager::SetAvailableSensors({true, true, true}); }
    int32_t Key(const char* name) const { return StringToKey(name); }
    // One frame of the input step: the sensors, then the touches (which poll the controllers).
    void Frame()
    {
        // Clearing comes first so that the key-down and key-up edges set by the poll below are
        // still there when the test reads them. At the end of the step it would erase them.
        m_Input->ClearPerFrameState();
        ZorvaUpdateGyroDataImpl();
        ZorvaUpdateAccelerometerDataImpl();
        ProcessTouchFrameImpl();
    }
    std::shared_ptr<ios::GameController> Connect(const char* vendor, bool extended)
    {
        // Exactly one profile is filled in. The caller shares the object with the connected list,
        // so a value changed through the returned pointer is picked up by the next Frame().
        auto controller = std::make_shared<ios::GameController>();
        controller->vendorName = vendor;
        if (extended)
            controller->extendedGamepad.emplace();
        else
            controller->gamepad.emplace();
        ios::GameController::Connect(controller);
        return controller;
    }

    PlayerSettings* m_Settings = nullptr;
    InputManager* m_Input = nullptr;
    std::unique_ptr<MainViewHarness> m_Controller;
};

TEST_F(SensorsTest, TheAccelerometerStartsAtTheSettingsFrequencyAndTheGyroscopeOnlyWhenAsked)
{
    // Each row turns on one sensor and leaves the other off, while both samples are injected. {60,
    // false} must give 1 event and a rate of 0; {0, true} must give no event and a rate of 2.
    const struct
    {
        int frequency;
        bool gyroUpdates;
    } cases[] = {{60, false}, {0, true}};
    for (const auto& c : cases)
    {
        AllSensors();
        // The first row leaves an event behind, which would otherwise be counted in the second
        // row, where 0 are expected.
        ClearAccelerationEvents();
        m_Settings->accelerometerFrequency = c.frequency;
        ZorvaSetGyroUpdatesEnabled(c.gyroUpdates);
        ZorvaStartSensors();
        ios::MotionManager::InjectAccelerometer({{0.5, 0.25, -1.0}, 3.0});
        ios::MotionManager::InjectGyro({{0.0, 0.0, 2.0}, 3.0});
        Frame();
        AccelerationEvent events[4];
        EXPECT_EQ(c.frequency > 0 ? 1 : 0, GetAccelerationEvents(events, 4)) << c.frequency;
        EXPECT_EQ(c.gyroUpdates ? 2.0f : 0.0f, GetGyroState().rotationRate[2]) << c.frequency;
        ZorvaStopSensors();
        EXPECT_EQ(0, ios::MotionManager::LiveCount());
    }
    EXPECT_EQ(120, ZorvaAccelerometerEventCapacity());
}

TEST_F(SensorsTest, ReadingsAreTurnedToTheContentOrientation)
{
    AllSensors();
    ZorvaSetGyroUpdatesEnabled(true);
    ZorvaStartSensors();
    m_Controller->view().willRotateToOrientation(3, 0); // landscape left
    ios::MotionManager::InjectAccelerometer({{0.5, 0.25, -1.0}, 3.0});
    ios::DeviceMotion motion;
    motion.gravity = {0.0, -1.0, 0.0};
    ios::MotionManager::InjectDeviceMotion(motion);
    Frame();
    AccelerationEvent event;
    ASSERT_EQ(1, GetAccelerationEvents(&event, 1));
    // In this orientation (x, y) becomes (-y, x) and z is kept: (0.5, 0.25, -1) gives (-0.25, 0.5,
    // -1), and the gravity (0, -1, 0) gives (1, 0, 0).
    EXPECT_EQ(-0.25f, event.acceleration[0]);
    EXPECT_EQ(0.5f, event.acceleration[1]);
    EXPECT_EQ(-1.0f, event.acceleration[2]);
    const GyroState gyro = GetGyroState();
    EXPECT_EQ(1.0f, gyro.gravity[0]);
    EXPECT_EQ(0.0f, gyro.gravity[1]);
    // The identity attitude turned a quarter round z: (0, 0, s, -s).
    EXPECT_NEAR(0.70710677f, gyro.attitude[2], 1e-6f);
    // The sign matters to this check. Negating all four components describes the same rotation but
    // would fail here.
    EXPECT_NEAR(-0.70710677f, gyro.attitude[3], 1e-6f);
}

TEST_F(SensorsTest, AHeldButtonStaysDownWithItsValueOnItsAxis)
{
    auto pad = Connect("Pad Co", true);
    pad->extendedGamepad->buttonA.value = 0.75f;
    pad->extendedGamepad->leftThumbstick.y = 1.0f; // pushed up
    Frame();
    // One press sets two keys: the one of this joystick and the one shared by all joysticks.
    EXPECT_TRUE(m_Input->GetKeyDown(Key("joystick 1 button 14")));
    EXPECT_TRUE(m_Input->GetKeyDown(Key("joystick button 14")));
    for (int frame = 0; frame < 2; ++frame)
    {
        Frame();
        EXPECT_TRUE(m_Input->GetKey(Key("joystick 1 button 14")));
        EXPECT_FALSE(m_Input->GetKeyDown(Key("joystick 1 button 14"))) << "pressed again while held";
        EXPECT_FALSE(m_Input->GetKeyUp(Key("joystick button 14"))) << "released while held";
    }
    EXPECT_EQ(0.75f, m_Input->GetJoystickAxis(1, 14));
    // The stick's y is negated on its way to the axis, so pushed up, 1, reads as -1.
    EXPECT_EQ(-1.0f, m_Input->GetJoystickAxis(1, 1));
    pad->extendedGamepad->buttonA.value = 0.0f;
    Frame();
    EXPECT_TRUE(m_Input->GetKeyUp(Key("joystick 1 button 14")));
    EXPECT_FALSE(m_Input->GetKey(Key("joystick button 14")));
}

TEST_F(SensorsTest, APauseIsButtonZeroForOnePollAndTwoCancelOut)
{
    auto pad = Connect("Pad Co", false);
    Frame(); // installs the pause handler
    const int32_t pause = Key("joystick 1 button 0");
    // The rows run in order and share state. One press shows as down for one poll, the next poll
    // without a press sees it released, and two presses before a single poll cancel out.
    const struct
    {
        int presses;
        bool down;
    } polls[] = {{1, true}, {0, false}, {2, false}};
    for (const auto& poll : polls)
    {
        for (int i = 0; i < poll.presses; ++i)
            pad->pressPause();
        Frame();
        EXPECT_EQ(poll.down, m_Input->GetKey(pause)) << poll.presses;
    }
}

TEST_F(SensorsTest, ControllerNamesTellProfileAndConnection)
{
    // The first and third pads are set up alike apart from the vendor string, yet one is expected
    // to read "unknown" and the other "wireless". Changing these strings or their order can
    // therefore change the expected names.
    Connect("Forwarded Pad", true);
    Connect("Desk Pad", false)->attachedToDevice = true;
    Connect("Air Pad", true);
    dynamic_array<core::string> names(kMemTempAlloc);
    GetJoystickNames(names);
    ASSERT_EQ(3u, names.size());
    EXPECT_STREQ("[extended,unknown] joystick 1 by Forwarded Pad", names[0].c_str());
    EXPECT_STREQ("[basic,wired] joystick 2 by Desk Pad", names[1].c_str());
    EXPECT_STREQ("[extended,wireless] joystick 3 by Air Pad", names[2].c_str());
    char name[128];
    // The index counts from 0 while the printed number counts from 1, so with three pads 3 is the
    // first index past the end.
    ZorvaGetJoystickName(3, name, sizeof(name));
    EXPECT_STREQ("unknown", name);
}

TEST_F(SensorsTest, ControllerMotionWithoutAttitudeGivesNoRateForTwoPollsAtOneInstant)
{
    // This flag and the sensor clock are process-wide, so both are put back at the end of the
    // test.
    GetShellFlags().osVersionAtLeast11_0 = true;
    auto pad = Connect("Pad Co", true);
    pad->motion.emplace();
    pad->motion->gravity = {0.0, 0.0, -1.0};
    Frame();
    pad->motion->gravity = {1.0, 0.0, 0.0};
    // Static storage lets the clock lambda read the value without capturing anything. The time
    // stays at 5.0 for both polls that follow.
    static double s_Now = 5.0;
    SetSensorClock([] { return s_Now; });
    Frame();
    Frame(); // same instant: the attitude is unchanged and the span is 0
    // Dividing the unchanged attitude by the span of 0 would give 0/0, a NaN, which compares
    // unequal to 0 and would fail here.
    for (int axis = 21; axis <= 23; ++axis)
        EXPECT_EQ(0.0f, m_Input->GetJoystickAxis(1, axis)) << axis;
    EXPECT_EQ(1.0f, m_Input->GetJoystickAxis(1, 15));
    SetSensorClock(nullptr);
    GetShellFlags().osVersionAtLeast11_0 = false;
}

TEST(SensorRotations, QuaternionFromToRotation)
{
    // The result is ordered x, y, z, w, so the identity has 1 at index 3.
    const float x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, minusX[3] = {-1, 0, 0}, zero[3] = {0, 0, 0};
    float q[4];
    QuaternionFromToRotation(x, x, q);
    EXPECT_EQ(1.0f, q[3]);
    // A zero vector has no direction to turn from; the answer is the identity rather than a
    // division by its length.
    QuaternionFromToRotation(zero, x, q);
    EXPECT_EQ(1.0f, q[3]);
    // Opposite vectors have a zero cross product and so define no axis. For this pair the half
    // turn is expected about z, giving q[2] = 1.
    QuaternionFromToRotation(x, minusX, q);
    EXPECT_EQ(1.0f, q[2]);
    // A quarter turn about z has sin 45° in z and cos 45° in w, both about 0.7071.
    QuaternionFromToRotation(x, y, q);
    EXPECT_NEAR(0.70710677f, q[2], 1e-6f);
    EXPECT_NEAR(0.70710677f, q[3], 1e-6f);
}
} // namespace
