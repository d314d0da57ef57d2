// Touch input into the engine: frames of platform touch callbacks and what each frame publishes, the
// conversion to engine pixels, touches as GUI mouse events without the legacy input, keys and the
// acceleration store. The screen renders 750 x 1334 pixels; the touched view is 375 x 667 points.

#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TestScreenManager.h"
#include "Tests/Support/TouchDriver.h"
#include "iOS/Touch.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Puts a screen, an input manager and a touch driver in place, so that tests can send platform
// callbacks and read what the engine publishes after a frame.
class TouchInputTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // 750 x 1334 pixels over a view of 375 x 667 points gives a factor of 2 on both axes,
        // which the expected positions rely on.
        m_Screen.SetResolutionImmediate(750, 1334, 0, 60);
        SetScreenManager(&m_Screen);
        m_Input = CreateObjectFromCode<InputManager>();
        SetManagerInSlot(ManagerContext::kInputManager, m_Input);
        GetEventQueue().ClearEvents();
        // Input starts only when the screen and the input manager are in their places and the
        // event queue is empty.
        InitializeInput();
    }
    void TearDown() override
    {
        // The driver goes before the input it feeds, and the manager slots are emptied before
        // their objects are deleted.
        m_Driver.reset();
        ShutdownInput();
        GetEventQueue().ClearEvents();
        SetManagerInSlot(ManagerContext::kInputManager, nullptr);
        DeleteObjectAndUnregister(m_Input);
        // Only a test that needs its own settings creates this object; otherwise the pointer stays
        // null.
        if (m_Settings != nullptr)
        {
            SetManagerInSlot(ManagerContext::kPlayerSettings, nullptr);
            DeleteObjectAndUnregister(m_Settings);
        }
        // m_Screen is a member of the fixture, so the engine has to let go of its address before
        // the fixture is destroyed.
        SetScreenManager(nullptr);
        EngineTest::TearDown();
    }
    TouchDriver& Fingers() { return *m_Driver; }

    // "<finger id><phase letter>" of each published touch.
    static std::string Published()
    {
        // Indexed by the phase number, so the letters must stay in the order began, moved,
        // stationary, ended, cancelled.
        static const char kPhases[] = "BMSEC";
        std::string out;
        for (uint32_t i = 0; i < GetTouchCount(); ++i)
        {
            TouchRecord touch;
            EXPECT_TRUE(GetTouch(i, touch));
            out += (out.empty() ? "" : " ") + std::to_string(touch.fingerId) + kPhases[touch.phase];
        }
        return out;
    }
    static TouchRecord First()
    {
        TouchRecord touch = {};
        EXPECT_TRUE(GetTouch(0, touch));
        return touch;
    }

    TestScreenManager m_Screen;
    InputManager* m_Input = nullptr;
    PlayerSettings* m_Settings = nullptr;
    // Declared before m_Driver, whose initialiser takes the address of this view; members are
    // destroyed in reverse order, so the view also outlives the driver.
    ios::View m_View{ios::Rect{0.0, 0.0, 375.0, 667.0}};
    std::unique_ptr<TouchDriver> m_Driver = std::make_unique<TouchDriver>(&m_View);
};

// One frame script: callbacks ('B'egin, 'M'ove, 'E'nd, 'V'anish of a finger, 'R'eset as focus loss does)
// and frames ('F') with what each publishes.
struct FrameScript
{
    const char* what;
    std::vector<std::pair<std::string, std::string>> steps; // (op and finger, expected after a frame)
};

// A touch shows one phase per frame. In the first script both fingers go down and up before any
// frame, yet the first frame publishes Began and the second Ended, so a quick tap is not lost.
TEST_F(TouchInputTest, FramesSettlePhasesAndPublishEachTouchInItsSlot)
{
    // The published number belongs to the slot, not to the driver's finger: once finger 0 has
    // ended, finger 2 takes its slot and appears as 0. In the last script the reset empties the
    // table while finger 1 is still down, so its next move is taken up in the first free slot and
    // published as 0M.
    const FrameScript scripts[] = {
        {"two fingers down and up between frames",
         {{"B0", ""}, {"B1", ""}, {"E0", ""}, {"E1", ""}, {"F", "0B 1B"}, {"F", "0E 1E"}, {"F", ""}}},
        {"a finger held still", {{"B0", ""}, {"F", "0B"}, {"F", "0S"}, {"F", "0S"}, {"M0", ""}, {"F", "0M"}}},
        {"began and moved in one frame is still Began", {{"B0", ""}, {"M0", ""}, {"F", "0B"}, {"F", "0S"}}},
        {"moved then ended in one frame", {{"B0", ""}, {"F", "0B"}, {"M0", ""}, {"E0", ""}, {"F", "0E"}, {"F", ""}}},
        {"a touch missing from the event is cancelled once",
         {{"B0", ""}, {"B1", ""}, {"F", "0B 1B"}, {"V0", ""}, {"F", "0C 1S"}, {"F", "1S"}}},
        {"a freed slot is taken by the next touch",
         {{"B0", ""}, {"B1", ""}, {"F", "0B 1B"}, {"E0", ""}, {"F", "0E 1S"}, {"B2", ""}, {"F", "0B 1S"}}},
        {"focus lost with a finger down",
         {{"B0", ""}, {"B1", ""}, {"F", "0B 1B"}, {"R", ""}, {"F", ""}, {"M1", ""}, {"F", "0M"}}},
    };
    for (const FrameScript& script : scripts)
    {
        SCOPED_TRACE(script.what);
        // Touches left down by the script before would occupy slots, so the table and the driver
        // both start afresh and ids begin at 0 again.
        ResetTouchInputState();
        m_Driver = std::make_unique<TouchDriver>(&m_View);
        double time = 1.0;
        for (const auto& step : script.steps)
        {
            // Time moves on by 10 ms a step, so no two callbacks of a script share a time.
            time += 0.01;
            // Steps without a digit, 'F' and 'R', get finger 0, which their branches do not use.
            const int finger = step.first.size() > 1 ? step.first[1] - '0' : 0;
            switch (step.first[0])
            {
            case 'B':
                Fingers().Begin(finger, 10.0 * finger, 10.0, time);
                break;
            case 'M':
                Fingers().Move(finger, 10.0 * finger + 5.0, 20.0, time);
                break;
            case 'E':
                Fingers().End(finger, time);
                break;
            case 'V':
                Fingers().Vanish(finger);
                break;
            case 'R':
                ResetTouchInputState();
                break;
            case 'F':
                ProcessTouchFrameImpl();
                // The counter has already moved on when the frame returns, so 1 is taken off to
                // name the frame just processed.
                EXPECT_EQ(step.second, Published()) << "frame " << GetTouchFrameCounter() - 1;
                break;
            }
        }
    }
}

TEST_F(TouchInputTest, MovesBetweenFramesSumTheirDeltaAndTimeAndAStillTouchHasNone)
{
    Fingers().Begin(0, 0.0, 0.0, 1.0);
    ProcessTouchFrameImpl();
    Fingers().Move(0, 10.0, 0.0, 1.1);
    // Both moves fall into one frame, so the published change runs from the start to the last
    // point: 0 to 30 points across and 1.0 to 1.25 in time, not just the last step of 20 points
    // and 0.15.
    Fingers().Move(0, 30.0, -10.0, 1.25);
    ProcessTouchFrameImpl();
    TouchRecord touch = First();
    EXPECT_EQ(ios::kTouchPhaseMoved, touch.phase);
    EXPECT_FLOAT_EQ(60.0f, touch.deltaPosition[0]); // 30 points of 375 on 750 pixels
    EXPECT_FLOAT_EQ(20.0f, touch.deltaPosition[1]); // y grows upwards
    EXPECT_NEAR(0.25f, touch.deltaTime, 1e-6f);
    // The raw position stays in view points, 30, while the delta above is in engine pixels.
    EXPECT_FLOAT_EQ(30.0f, touch.rawPosition[0]);
    // No callback came since the last frame, so the touch becomes stationary and its delta has to
    // be cleared, not repeated.
    ProcessTouchFrameImpl();
    touch = First();
    EXPECT_EQ(ios::kTouchPhaseStationary, touch.phase);
    EXPECT_EQ(0.0f, touch.deltaPosition[0]);
    EXPECT_EQ(0.0f, touch.deltaPosition[1]);
    EXPECT_EQ(1u, GetActiveTouchCount());
    // Only one touch is published, so index 1 is past the end and the read answers false.
    EXPECT_FALSE(GetTouch(1, touch));
}

TEST_F(TouchInputTest, The129thTouchIsRefusedAndTheOthersKeepTheirIds)
{
    LogCapture log;
    // Begins one touch more than there are slots; the extra one is logged once and takes no slot.
    for (int finger = 0; finger < kMaxTouchSlots + 1; ++finger)
        Fingers().Begin(finger, 1.0, 1.0, 1.0);
    EXPECT_EQ(1, log.Count("Out of free touches!"));
    ProcessTouchFrameImpl();
    ASSERT_EQ(uint32_t(kMaxTouchSlots), GetTouchCount());
    for (uint32_t i = 0; i < GetTouchCount(); ++i)
    {
        TouchRecord touch;
        ASSERT_TRUE(GetTouch(i, touch));
        // Ids equal to the slot index show that the refused touch did not displace an accepted
        // one.
        EXPECT_EQ(int32_t(i), touch.fingerId);
    }
}

TEST_F(TouchInputTest, CornersMapToEnginePixelsAndIgnoredViewsNeverReachTheTable)
{
    // The view counts y from the top and the engine from the bottom: (0, 0) maps to (0, 1334) and
    // (375, 667) to (750, 0).
    Fingers().Begin(0, 0.0, 0.0, 1.0);
    Fingers().Begin(1, 375.0, 667.0, 1.0);
    ios::View ignored(ios::Rect{0.0, 0.0, 320.0, 40.0});
    // With handling 0 the view's touches are dropped, so the touch that follows must leave the
    // count at 2.
    ZorvaSetViewTouchHandling(&ignored, 0);
    Fingers().Begin(2, 5.0, 5.0, 1.0, &ignored);
    ProcessTouchFrameImpl();
    // The view is a local variable, so its registration is removed before it goes out of scope.
    UnregisterViewTouchHandling(&ignored);
    ASSERT_EQ(2u, GetTouchCount());
    TouchRecord touch;
    GetTouch(0, touch);
    EXPECT_EQ(0.0f, touch.position[0]);
    EXPECT_EQ(1334.0f, touch.position[1]);
    GetTouch(1, touch);
    EXPECT_EQ(750.0f, touch.position[0]);
    EXPECT_EQ(0.0f, touch.position[1]);
    // The legacy mouse follows the touches.
    EXPECT_TRUE(m_Input->GetKeyDown(kFirstMouseButtonKey));
}

TEST_F(TouchInputTest, WithoutTheLegacyInputTouchesAreMouseEventsFromTheTopLeft)
{
    // The fixture has already started input with the legacy manager, so it is shut down here and
    // started again once the new settings are in their slot.
    ShutdownInput();
    m_Settings = CreateObjectFromCode<PlayerSettings>(kDefaultAwakeFromLoad);
    m_Settings->disableOldInputManagerSupport = true;
    SetManagerInSlot(ManagerContext::kPlayerSettings, m_Settings);
    InitializeInput();
    // The two callbacks become the two queued events, a mouse down and a drag; the touch table
    // stays empty.
    Fingers().Begin(0, 375.0, 667.0, 1.0);
    Fingers().Move(0, 0.0, 0.0, 1.1);
    ProcessTouchFrameImpl();
    EXPECT_EQ(0u, GetTouchCount());
    EXPECT_EQ(1u, GetTouchFrameCounter()); // the frame did nothing
    ASSERT_EQ(2, GetEventQueue().GetEventCount());
    const EventRecord& down = GetEventQueue().GetEventAtIndex(0);
    EXPECT_EQ(EventRecord::kMouseDown, down.type);
    EXPECT_EQ(1, down.clickCount);
    // GUI positions count y from the top: the bottom right corner gives (750, 1334) here, where
    // the touch table gives y 0 for the same corner.
    EXPECT_EQ(750.0f, down.mousePosition.x);
    EXPECT_EQ(1334.0f, down.mousePosition.y);
    const EventRecord& drag = GetEventQueue().GetEventAtIndex(1);
    EXPECT_EQ(EventRecord::kMouseDrag, drag.type);
    EXPECT_EQ(0.0f, drag.mousePosition.x);
    EXPECT_EQ(0.0f, drag.mousePosition.y);
}

TEST_F(TouchInputTest, KeysReachTheInputManagerAndTheGUIWithTheirCharacter)
{
    // No frame is processed between the changes, so the press and the release of 'a' both belong
    // to the current frame.
    SetKeyState('a', true);
    SetKeyState(StringToKey("left shift"), true);
    SetKeyState('a', false);
    EXPECT_TRUE(m_Input->GetKeyUp('a'));
    EXPECT_TRUE(m_Input->GetKey(StringToKey("left shift")));
    // Only the press of 'a' adds text; its release and the shift key add nothing.
    EXPECT_EQ("a", std::string(m_Input->GetInputString().c_str()));
    // The three key changes give three events in the order of the calls. The shift event carries
    // character 0.
    ASSERT_EQ(3, GetEventQueue().GetEventCount());
    EXPECT_EQ(EventRecord::kKeyDown, GetEventQueue().GetEventAtIndex(0).type);
    EXPECT_EQ(u'a', GetEventQueue().GetEventAtIndex(0).character);
    EXPECT_EQ(0, GetEventQueue().GetEventAtIndex(1).character);
    EXPECT_EQ(EventRecord::kKeyUp, GetEventQueue().GetEventAtIndex(2).type);
}

TEST_F(TouchInputTest, AccelerationEventsOfAFrameStartAtZeroAndKeepTheFirst120)
{
    // The array has room for one event more than the store keeps, so the count of 120 comes from
    // the store and not from the size of the array.
    AccelerationEvent events[kMaxAccelerationEvents + 1];
    // Sends 121 samples numbered 0 to 120 in x, 10 ms apart, so x tells which samples were kept.
    for (int i = 0; i <= kMaxAccelerationEvents; ++i)
        AddAccelerationEvent(float(i), 0.0f, -1.0f, 10.0 + i * 0.01);
    ASSERT_EQ(kMaxAccelerationEvents, GetAccelerationEvents(events, kMaxAccelerationEvents + 1));
    // The first sample of a frame has no predecessor to measure from, so its time is 0; the second
    // is 10.01 - 10.0 = 0.01 after it.
    EXPECT_EQ(0.0f, events[0].deltaTime);
    EXPECT_NEAR(0.01f, events[1].deltaTime, 1e-5f);
    EXPECT_EQ(119.0f, events[119].acceleration[0]);
    float current[3];
    GetCurrentAcceleration(current);
    EXPECT_EQ(120.0f, current[0]); // dropped from the list, still current
    // The next frame's first sample starts a new list.
    ProcessTouchFrameImpl();
    AddAccelerationEvent(1.0f, 2.0f, 3.0f, 12.0);
    ASSERT_EQ(1, GetAccelerationEvents(events, kMaxAccelerationEvents));
    // The earlier samples had 0 in y, so 2 shows that the list holds the new sample.
    EXPECT_EQ(2.0f, events[0].acceleration[1]);
}
} // namespace
