// The shell's entry functions that run with the engine's object model up: deferred pause messages, shell
// requests, the input of a frame, the display list and the orientation of the player settings.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Classes/iPhone_Sensors.h"
#include "PlatformDependent/iPhonePlayer/DisplayList.h"
#include "PlatformDependent/iPhonePlayer/EngineEntry.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Export/ShellEvents.h"
#include "Runtime/Graphics/SplashScreen.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tests/Support/TestScreenManager.h"
#include "iOS/UserDefaults.h"

extern MessageIdentifier kOnApplicationPause;

namespace
{
// Events in the order they happened. It is global because the callbacks below capture nothing. It
// has no lock, so only code on the main thread may note events; the worker threads here just
// queue.
std::vector<std::string> s_Journal;
void Note(const std::string& event)
{
    s_Journal.push_back(event);
}
// Hands over the events and leaves the journal empty, so each check sees only what happened since
// the previous call.
std::vector<std::string> Take()
{
    std::vector<std::string> taken;
    taken.swap(s_Journal);
    return taken;
}
typedef std::vector<std::string> Journal;
} // namespace

// A component that writes each pause message it receives into the journal, which makes the number
// and order of deliveries visible to the tests.
class PauseWitness : public Component
{
    ZORVA_DECLARE_OBJECT(PauseWitness, Component)
public:
    PauseWitness(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    // The message names its parameter for scripts only, so the receiver reads the value itself.
    static void InitializeClass()
    {
        // The callback is registered for the class, not for an object, so OnPause is static and
        // gets the object as its first argument.
        MessageHandler::Get().SetClassMessageCallback(TypeOf<PauseWitness>(), kOnApplicationPause, &OnPause, nullptr);
    }

private:
    static void OnPause(Object*, int, MessageData& data)
    {
        Note(data.GetData<bool>() ? "OnApplicationPause:1" : "OnApplicationPause:0");
    }
};
// Passing InitializeClass here is what gets the message callback registered; without it the
// witness would stay silent.
ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(PauseWitness, 915201, kTypeNoFlags, &PauseWitness::InitializeClass, nullptr,
                                      nullptr)
ZORVA_REGISTER_TEST_CLASS(PauseWitness)

namespace
{
const char* const kOffMainThread = "Warning: Calling ZorvaPause functions should be done on the main thread!";

// Gives each test a running player with one PauseWitness in the scene and an empty journal. Tests
// call the shell's entry functions and then compare the journal with the messages they expect.
class ShellEntryTest : public EngineTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first and its tear-down last, so the objects created here live
        // entirely within the engine's lifetime.
        EngineTest::SetUp();
        // Pausing saves the preferences.
        ios::UserDefaults::SetStandardPath(m_Folder.Path("player.prefs"));
        m_Build = CreateObjectFromCode<BuildSettings>(kDefaultAwakeFromLoad);
        SetManagerInSlot(ManagerContext::kBuildSettings, m_Build);
        SetPlayerPauseState(kPlayerRunning);
        m_Witness = &NewGameObject("Witness");
        AddComponent<PauseWitness>(*m_Witness);
        DeliverIosPlatformEvents(); // nothing left over from another test
        // Clearing has to follow the delivery above, which can itself write leftover messages to
        // the journal through the new witness.
        s_Journal.clear();
    }
    void TearDown() override
    {
        // The pause state outlives the fixture, so a test that ends paused must not pass that on.
        SetPlayerPauseState(kPlayerRunning);
        DestroyGameObject(*m_Witness);
        // The slot is emptied before the object is deleted, so it never points to a deleted
        // BuildSettings.
        SetManagerInSlot(ManagerContext::kBuildSettings, nullptr);
        DeleteObjectAndUnregister(m_Build);
        EngineTest::TearDown();
    }

    // Holds the preferences file. As a member it is destroyed only after TearDown has finished.
    TemporaryFolder m_Folder;
    BuildSettings* m_Build = nullptr;
    GameObject* m_Witness = nullptr;
};

// Covers both ways a message is sent. When activation or resignation has queued it, ZorvaPause
// changes the state at once but leaves the message to the next delivery; when nothing is queued,
// ZorvaPause sends it directly.
TEST_F(ShellEntryTest, ResignationQueuesThePauseMessageAndThePauseThatFollowsDoesNotSendItAgain)
{
    ZorvaBeforeResignActive();
    ZorvaPause(1);
    EXPECT_TRUE(Take().empty());
    EXPECT_TRUE(ZorvaIsPausedState());
    DeliverIosPlatformEvents();
    // The second delivery shows that the queued message was used up: the journal holds one entry,
    // not two.
    DeliverIosPlatformEvents();
    EXPECT_EQ((Journal{"OnApplicationPause:1"}), Take());

    // Already paused: a second resignation queues nothing and the next pause sends its own message.
    ZorvaBeforeResignActive();
    EXPECT_FALSE(IsApplicationPauseEventQueued());

    ZorvaAfterBecomeActive();
    // The state is running again before the resume message is delivered, so scripts learn of the
    // change later than ZorvaIsPausedState does.
    ZorvaPause(0);
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(ZorvaIsPausedState());
    DeliverIosPlatformEvents();
    EXPECT_EQ((Journal{"OnApplicationPause:0"}), Take());

    // Not paused: activation queues nothing, and a resume sends its message and stays running.
    ZorvaAfterBecomeActive();
    EXPECT_FALSE(IsApplicationResumeEventQueued());
    // There is no delivery between this call and the check, so the message must have been sent
    // from inside ZorvaPause.
    ZorvaPause(0);
    EXPECT_EQ((Journal{"OnApplicationPause:0"}), Take());
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());
}

TEST_F(ShellEntryTest, ResignationWhileAResumeWaitsLeavesThePauseMessageToZorvaPause)
{
    // Sets the state directly, without a message, so that the activation below has something to
    // resume.
    SetPlayerPauseState(kPlayerPaused);
    ZorvaAfterBecomeActive();
    ZorvaPause(0);
    ZorvaBeforeResignActive(); // the resume message still waits
    EXPECT_FALSE(IsApplicationPauseEventQueued());
    // With no pause message queued, this call sends its own immediately. The older resume message
    // goes out only with the delivery after it, which is why the journal shows 1 before 0 although
    // the resume was asked for first.
    ZorvaPause(1);
    DeliverIosPlatformEvents();
    EXPECT_EQ((Journal{"OnApplicationPause:1", "OnApplicationPause:0"}), Take());
}

TEST_F(ShellEntryTest, PauseEntryPointsWarnOffTheMainThreadAndStillRun)
{
    LogCapture log;
    std::thread other([] { ZorvaBeforeResignActive(); });
    // Joining first ensures that the warning and the queued event are there before they are
    // checked.
    other.join();
    EXPECT_NE(std::string::npos, log.Console().find(kOffMainThread));
    EXPECT_TRUE(IsApplicationPauseEventQueued());
    ZorvaPause(1);
    // Drops the earlier warning, so the search below can only find one caused by the next call.
    log.Clear();
    ZorvaAfterBecomeActive(); // on the main thread: no warning
    EXPECT_EQ(std::string::npos, log.Console().find(kOffMainThread));
    ZorvaPause(0);
    DeliverIosPlatformEvents();
}

TEST_F(ShellEntryTest, ShellRequestsQueuedFromAnyThreadRunOnceInOrderOnTheMainThread)
{
    static bool s_OnMain = true;
    // The static keeps its value when the test is repeated in one process, so it is set again for
    // each run.
    s_OnMain = true;
    SetShellRequestHandler(kShellRequestShowKeyboard,
                           []
                           {
                               Note("keyboard");
                               s_OnMain = s_OnMain && Thread::CurrentThreadIsMainThread();
                               // A pass must not pick this up again, or a handler that queues
                               // itself would never let the pass end. The single keyboard entry
                               // below proves it.
                               QueueShellRequest(
                                   kShellRequestShowKeyboard); // queued while running: waits for the next repaint
                           });
    SetShellRequestHandler(kShellRequestHomeIndicator, [] { Note("home-indicator"); });
    SetShellRequestHandler(kShellRequestSystemGestures,
                           []
                           {
                               Note("gestures");
                               s_OnMain = s_OnMain && Thread::CurrentThreadIsMainThread();
                           });
    // Queues gestures twice and before the keyboard, plus a request that has no handler.
    std::thread other(
        []
        {
            QueueShellRequest(kShellRequestSystemGestures);
            QueueShellRequest(kShellRequestReserved);
            QueueShellRequest(kShellRequestShowKeyboard);
            QueueShellRequest(kShellRequestSystemGestures);
        });
    other.join();
    ZorvaProcessDeferredShellRequests();
    // The order is not that of queueing: gestures was queued first but runs second, and its two
    // requests merge into one run. The home indicator has a handler but no request, so it is
    // absent.
    EXPECT_EQ((Journal{"keyboard", "gestures"}), Take());
    EXPECT_TRUE(s_OnMain);
    // A request without a handler is still taken off the queue.
    EXPECT_FALSE(IsShellRequestQueued(kShellRequestReserved));
    SetShellRequestHandler(kShellRequestShowKeyboard, nullptr);
    ZorvaProcessDeferredShellRequests(); // the keyboard request of the first pass, now unhandled
    ZorvaProcessDeferredShellRequests();
    EXPECT_TRUE(Take().empty());
    // The handlers are shared by the whole process, so each one is removed before the next test.
    for (uint32_t request = 0; request < kShellRequestCount; ++request)
        SetShellRequestHandler(ShellRequest(request), nullptr);
}

// Replaces each step of the input frame with a note, so the journal shows the order of the steps
// and which frames ran them.
TEST_F(ShellEntryTest, InputForFrameResetsOnceThenReadsSensorsBeforeTouchesAndWaitsWhilePaused)
{
    TouchInputSteps input;
    input.resetInputState = [] { Note("reset"); };
    input.processTouchFrame = [] { Note("touches"); };
    SetTouchInputSteps(input);
    SensorReadSteps sensors;
    sensors.updateGyroData = [] { Note("gyro"); };
    sensors.updateAccelerometerData = [] { Note("accelerometer"); };
    SetSensorReadSteps(sensors);
    // Static because the callback below captures nothing and must still see the later change.
    static bool s_SplashFinished = false;
    SplashScreenState splash;
    splash.isFinished = [] { return s_SplashFinished; };
    SetSplashScreenState(splash);

    // A host's scripted input comes after the reset and before the touches, in frames that take input only.
    static int64_t s_FirstInputFrame = 0;
    // The frame counter keeps running across tests, so the hook reports numbers relative to the
    // first frame expected to take input.
    s_FirstInputFrame = ZorvaGetInputFrameCount() + 1;
    ZorvaSetFrameInputHook([](int64_t frame) { Note("input " + std::to_string(frame - s_FirstInputFrame + 1)); });

    ZorvaUpdateInputForFrame(); // the splash screen still plays
    SetPlayerPauseState(kPlayerPaused);
    s_SplashFinished = true;
    // The splash screen has finished but the player is paused. Neither this call nor the one
    // before it may run a step or advance the frame counter.
    ZorvaUpdateInputForFrame();
    EXPECT_TRUE(Take().empty());
    SetPlayerPauseState(kPlayerRunning);
    ZorvaUpdateInputForFrame();
    ZorvaUpdateInputForFrame();
    ZorvaSetFrameInputHook(nullptr);
    // Two input frames follow the two blocked calls. The reset appears only in the first of them;
    // the sensors come before the touches in both.
    EXPECT_EQ((Journal{"reset", "input 1", "gyro", "accelerometer", "touches", "input 2", "gyro", "accelerometer",
                       "touches"}),
              Take());
    // Two frames counted from the first gives first + 1; the blocked calls would have raised the
    // number further.
    EXPECT_EQ(s_FirstInputFrame + 1, ZorvaGetInputFrameCount());

    // Default values take the test callbacks out again, as these settings outlive the test.
    SetSplashScreenState(SplashScreenState());
    SetSensorReadSteps(SensorReadSteps());
    SetTouchInputSteps(TouchInputSteps());
}

class ShellSettingsTest : public EngineTest
{
};

TEST_F(ShellSettingsTest, AutoRotationSettingsBecomeTheAllowedOrientationBits)
{
    PlayerSettings* settings = CreateObjectFromCode<PlayerSettings>(kDefaultAwakeFromLoad);
    // Remembered so that the slot can be given back before the test's own settings are deleted.
    PlayerSettings* previous = GetPlayerSettingsPtr();
    SetManagerInSlot(ManagerContext::kPlayerSettings, settings);
    struct Case
    {
        bool portrait, upsideDown, landscapeRight, landscapeLeft;
        uint32_t bits;
    };
    // Each flag adds its own bit: portrait 1, upside down 2, landscape left 4 and landscape right
    // 8, together 15. The columns list right before left, so 8 comes before 4 in the rows.
    const Case cases[] = {{true, false, false, false, 1}, {false, true, false, false, 2},
                          {false, false, true, false, 8}, {false, false, false, true, 4},
                          {true, true, true, true, 15},   {false, false, false, false, 0}};
    for (const Case& c : cases)
    {
        settings->allowedAutorotateToPortrait = c.portrait;
        settings->allowedAutorotateToPortraitUpsideDown = c.upsideDown;
        settings->allowedAutorotateToLandscapeRight = c.landscapeRight;
        settings->allowedAutorotateToLandscapeLeft = c.landscapeLeft;
        // A new manager for each row keeps bits from an earlier row out of the result.
        TestScreenManager screen;
        screen.EnableOrientationsFromPlayerSettings();
        EXPECT_EQ(c.bits, screen.GetAllowedOrientations()) << c.bits;
    }
    SetManagerInSlot(ManagerContext::kPlayerSettings, previous);
    DeleteObjectAndUnregister(settings);
}

// The display table and what reaches scripts of it.
class DisplayListTest : public ::testing::Test
{
protected:
    // Starts with an empty table and an activation callback that counts its calls and reports a
    // size of 640 by 480.
    void SetUp() override
    {
        ResetDisplayList();
        s_Activations = 0;
        SetDisplayActivation(
            [](const void*, int32_t& w, int32_t& h)
            {
                ++s_Activations;
                w = 640;
                h = 480;
            });
        s_Journal.clear();
    }
    void TearDown() override
    {
        SetDisplayActivation(nullptr);
        // Delivers events still waiting from the test, so that they do not reach the next one.
        DeliverIosPlatformEvents();
        ResetDisplayList();
        s_Journal.clear();
    }
    // Lists the screen of each record by position, null for an empty one. GetDisplayRecord also
    // activates records, so calling this changes the activation count.
    static std::vector<const void*> Screens()
    {
        std::vector<const void*> screens;
        for (int32_t i = 0; i < GetDisplayRecordCount(); ++i)
            screens.push_back(GetDisplayRecord(i) != nullptr ? GetDisplayRecord(i)->screen : nullptr);
        return screens;
    }
    static int s_Activations;
    // Only the addresses are used, as distinct screen identities; the values are never read.
    int m_Screens[9] = {};
};
int DisplayListTest::s_Activations = 0;

TEST_F(DisplayListTest, NinthScreenIsLeftOutAndADisconnectedRecordIsReusedWithoutMovingOthers)
{
    const void* nine[9];
    for (int i = 0; i < 9; ++i)
        nine[i] = &m_Screens[i];
    ZorvaUpdateDisplayList(nine, 9);
    // The table stops at eight records, so the ninth screen finds no place yet.
    EXPECT_EQ(std::vector<const void*>(nine, nine + 8), Screens());

    // The third disconnects; the ninth takes its record.
    const void* after[] = {nine[0], nine[1], nine[3], nine[4], nine[5], nine[6], nine[7], nine[8]};
    ZorvaUpdateDisplayList(after, 8);
    ASSERT_NE(nullptr, GetDisplayRecord(2));
    // Record 2 was freed by nine[2] and goes to nine[8], although that screen is last in the list.
    // Record 3 still holds nine[3], so an index held by a caller keeps its screen.
    EXPECT_EQ(nine[8], GetDisplayRecord(2)->screen);
    EXPECT_EQ(nine[3], GetDisplayRecord(3)->screen);

    // Disconnected without a newcomer: the record stays empty, in its place.
    const void* two[] = {nine[0], nine[4]};
    ZorvaUpdateDisplayList(two, 2);
    const std::vector<const void*> seen = Screens();
    // The count stays at eight with only two screens connected. The assertion also guards the
    // indexing below.
    ASSERT_EQ(8u, seen.size());
    EXPECT_EQ(nine[0], seen[0]);
    EXPECT_EQ(nullptr, seen[1]);
    EXPECT_EQ(nine[4], seen[4]);
}

TEST_F(DisplayListTest, RecordsActivateOnceUntilMarkedInactiveAndIndicesOutsideAnswerNull)
{
    const void* screens[] = {&m_Screens[0], &m_Screens[1]};
    ZorvaUpdateDisplayList(screens, 2);
    EXPECT_EQ(nullptr, GetDisplayRecord(-1));
    EXPECT_EQ(nullptr, GetDisplayRecord(2));
    // The first valid request activates the record and fills in its size. The two requests outside
    // the table and the repeated one below add nothing, so the count is 1.
    DisplayRecord* record = GetDisplayRecord(1);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(640, record->targetW);
    EXPECT_EQ(480, record->targetH);
    GetDisplayRecord(1);
    EXPECT_EQ(1, s_Activations);
    // Marks the record by its screen, not its index; the next request activates it again.
    ZorvaMarkDisplayInactive(screens[1]);
    GetDisplayRecord(1);
    EXPECT_EQ(2, s_Activations);
    ZorvaUpdateDisplayList(screens, 2); // an update clears every activation
    GetDisplayRecord(1);
    EXPECT_EQ(3, s_Activations);
    EXPECT_TRUE(ZorvaIsMainDisplayIndex(0));
    EXPECT_FALSE(ZorvaIsMainDisplayIndex(1));
}

} // namespace
