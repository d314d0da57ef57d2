// The notifications package's script module: notification objects and their triggers, the centre's
// operations over the native half, and events raised from the notification centre's thread.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/DebugLogHandler.h"
#include "ScriptAPI/Core/Logger.h"
#include "ScriptAPI/Core/Object.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScriptingTestSupport.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"
#include "iOS/RunLoop.h"
#include "iOS/UserNotificationCenter.h"
#include "packages/notifications/Native/ZorvaNotificationManager.h"
#include "packages/notifications/Native/ZorvaNotificationWrapper.h"
#include "packages/notifications/Runtime/iOSNotificationCenter.h"

#include "Tarvik/Invoke.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using namespace Zorva::Notifications::iOS;

// Exercises the script-side notification classes over the native manager and the centre. A trigger
// set on a notification fills its data record, scheduling passes that record to the native half,
// and arrivals come back as script events on another thread than the test's. Each test gets a
// fresh script manager and logger, while the centre, the native manager and the script centre's
// statics are shared and must be reset. After any step that reaches the centre, a test waits until
// it is idle before it reads results. Null script strings read as "<null>", so they differ from
// empty ones.
std::string Utf8(const Tarvik::String* text)
{
    return text == nullptr ? "<null>" : text->ToUtf8();
}

class NotificationScriptApiTest : public EngineTest
{
protected:
    // The static flag keeps the internal calls registered once per process, even if the suite is
    // set up again, for instance when the tests are repeated.
    static void SetUpTestSuite()
    {
        EngineTest::SetUpTestSuite();
        scriptingtest::StartScriptDomain("Notification Script Api Tests Domain");
        static bool registered = false;
        if (!registered)
            RegisterAllInternalCalls();
        registered = true;
    }

    // Builds the script environment in dependency order: the manager with its assemblies, its slot
    // in the context, the scripting classes, the logger and then the native reset. The log capture
    // is created last, so messages from these steps do not count in a test's entries.
    void SetUp() override
    {
        EngineTest::SetUp();
        m_Manager = static_cast<MonoManager*>(Object::Produce(TypeOf<MonoManager>(), TypeOf<MonoManager>(),
                                                              kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        dynamic_array<core::string> names(kMemTempAlloc);
        names.push_back(ZorvaEngine::kCoreModuleImage);
        names.push_back(kNotificationsModuleImage);
        // Parallel to the names: entry 0 belongs to the core module and entry 1 to the
        // notifications module, so both lists must grow together.
        dynamic_array<int32_t> types(kMemTempAlloc);
        types.push_back(2);
        types.push_back(0);
        m_Manager->SetAssemblyList(names, types);
        m_Manager->OpenAssemblies();
        SetManagerInSlot(ManagerContext::kMonoManager, m_Manager);
        CoreScriptingClasses::Get();
        // The getter runs before the assignment, so anything it sets up by itself is replaced and
        // the fresh logger is the one that stays.
        ZorvaEngine::Debug::get_logger();
        ZorvaEngine::Debug::s_Logger = Tarvik::New<ZorvaEngine::Logger>(Tarvik::New<ZorvaEngine::DebugLogHandler>());
        ResetNative();
        m_Log = new LogCapture();
    }

    // Undoes SetUp roughly in reverse. The manager leaves its context slot before it is deleted,
    // so the slot never points at a destroyed object.
    void TearDown() override
    {
        delete m_Log;
        ResetNative();
        if (CoreScriptingClasses::IsBuilt())
            CoreScriptingClasses::Cleanup();
        RemoveFromManagerContext(m_Manager);
        DeleteObjectAndUnregister(m_Manager);
        EngineTest::TearDown();
    }

    static void ResetNative()
    {
        ios::UNUserNotificationCenter::Current().Reset();
        ZorvaNotificationManager::sharedInstance();
        // Work still queued on the centre has to finish before the manager and the wrapper are
        // reset, or it could change them afterwards.
        ios::UNUserNotificationCenter::Current().WaitUntilIdle();
        ZorvaNotificationManager::sharedInstance()->Reset();
        ZorvaResetNotificationWrapper();
        // Makes sure the class has been initialized before its constructor is called again by
        // hand. Otherwise a later first use could run the constructor in the middle of a test.
        Tarvik::EnsureClassInitialized<iOSNotificationCenter>();
        iOSNotificationCenter::StaticConstructor();
        // Cleared explicitly, so each test meets the script centre as not yet initialized and
        // without its received callback.
        iOSNotificationCenter::s_Initialized = false;
        iOSNotificationCenter::s_OnReceivedCallbackSet = false;
        ios::RunLoop::Main().Reset();
    }

    // Grants authorization through the script bridge and waits for the answer. Scheduling needs
    // this first, since the native half ignores requests made without it.
    static void Authorize()
    {
        ios::UNUserNotificationCenter::AuthorizationAnswer answer;
        answer.granted = true;
        answer.error.clear();
        ios::UNUserNotificationCenter::Current().SetAuthorizationAnswer(answer);
        iOSNotificationNativeBridge::RequestAuthorization(7, false);
        ios::UNUserNotificationCenter::Current().WaitUntilIdle();
    }

    MonoManager* m_Manager = nullptr;
    LogCapture* m_Log = nullptr;
};

// Checks the defaults of a new notification. Here -1 stands for "not set" in badge, trigger type
// and interval, and the title is an empty string, not null.
TEST_F(NotificationScriptApiTest, NewNotificationsStartWithNoBadgeNoTriggerAndTheDefaultLocation)
{
    auto* named = Tarvik::New<iOSNotification>(Tarvik::String::New("daily-energy"));
    EXPECT_EQ("daily-energy", Utf8(named->get_Identifier()));
    EXPECT_EQ(-1, named->data.badge);
    EXPECT_EQ(-1, named->data.triggerType);
    EXPECT_EQ(-1, named->data.timeInterval);
    EXPECT_EQ(6, named->data.showInForegroundPresentationOptions);
    EXPECT_EQ("", Utf8(named->data.title));
    EXPECT_EQ(2.0f, named->data.locationTriggerRadius);
    EXPECT_TRUE(named->data.locationTriggerNotifyOnEntry);

    auto* generated = Tarvik::New<iOSNotification>();
    const std::string identifier = Utf8(generated->get_Identifier());
    // Checked before the digits, because an empty identifier would also contain no character
    // outside 0 to 9 and would pass the next check.
    ASSERT_FALSE(identifier.empty());
    EXPECT_EQ(std::string::npos, identifier.find_first_not_of("0123456789"));
}

// Sets one trigger type after another on the same notification and checks which fields each one
// writes. The setter takes an object and picks its branch by the boxed type.
TEST_F(NotificationScriptApiTest, TriggersFillTheRecordAsTheirTypeSays)
{
    auto* notification = Tarvik::New<iOSNotification>(Tarvik::String::New("n"));
    struct Case
    {
        int32_t seconds;
        bool repeats;
        bool warned;
    } const intervals[] = {{60, true, true}, {61, true, false}, {30, false, false}};
    // The script side wants a repeating interval above 60 seconds: 60 is warned about and does not
    // repeat, 61 repeats silently. A single interval of 30 has no such limit.
    for (const Case& c : intervals)
    {
        SCOPED_TRACE(c.seconds);
        m_Log->Clear();
        // Cleared for each case, so a true left by the 61 second case cannot be mistaken for the
        // result of the next one.
        notification->data.repeats = false;
        iOSNotificationTimeIntervalTrigger trigger{};
        // Adds one tick less than a full second, the largest fraction possible. For 60 the span is
        // 60.9999999 seconds and must still give 60.
        trigger.set_TimeInterval(Tarvik::TimeSpan{c.seconds * Tarvik::DateTime::kTicksPerSecond + 9999999});
        trigger.Repeats = c.repeats;
        notification->set_Trigger(Tarvik::Box(trigger));
        EXPECT_EQ(0, notification->data.triggerType);
        EXPECT_EQ(c.seconds, notification->data.timeInterval); // truncated toward zero
        EXPECT_EQ(c.repeats && !c.warned, notification->data.repeats);
        EXPECT_EQ(c.warned ? 1u : 0u, m_Log->Entries().size());
    }

    iOSNotificationCalendarTrigger calendar{};
    calendar.Hour = 8;
    calendar.Minute = 45;
    calendar.Repeats = true;
    notification->set_Trigger(Tarvik::Box(calendar));
    EXPECT_EQ(10, notification->data.triggerType);
    // Parts the trigger leaves unset become -1, in the order year, month, day, hour, minute,
    // second; 8 and 45 are the two that were set.
    EXPECT_EQ((std::vector<int32_t>{-1, -1, -1, 8, 45, -1}),
              (std::vector<int32_t>{notification->data.year, notification->data.month, notification->data.day,
                                    notification->data.hour, notification->data.minute, notification->data.second}));
    EXPECT_TRUE(notification->data.repeats);

    // Radius, entry and exit all go in explicitly; the radius of 10 and the false entry flag
    // differ from the defaults of 2 and true, so the checks show that the trigger really wrote
    // them.
    iOSNotificationLocationTrigger location{1.5f, 2.5f, 10.0f, false, true};
    notification->set_Trigger(Tarvik::Box(location));
    EXPECT_EQ(20, notification->data.triggerType);
    EXPECT_EQ(1.5f, notification->data.locationTriggerCenterX);
    EXPECT_EQ(2.5f, notification->data.locationTriggerCenterY);
    EXPECT_EQ(10.0f, notification->data.locationTriggerRadius);
    EXPECT_FALSE(notification->data.locationTriggerNotifyOnEntry);
    EXPECT_TRUE(notification->data.locationTriggerNotifyOnExit);

    notification->set_Trigger(Tarvik::Box(iOSNotificationPushTrigger{}));
    EXPECT_EQ(3, notification->data.triggerType);
    notification->set_Trigger(nullptr);
    notification->set_Trigger(Tarvik::String::New("not a trigger"));
    // Still the push value: null and an object that is no trigger are both ignored, without an
    // exception and without clearing the earlier trigger.
    EXPECT_EQ(3, notification->data.triggerType);
}

TEST_F(NotificationScriptApiTest, ScheduledNotificationsReachTheCentreAndArrivalsRaiseTheEventOnItsThread)
{
    EXPECT_EQ(nullptr, iOSNotificationCenter::GetLastRespondedNotification());
    Authorize();

    // Static because the handler is a plain function pointer and can capture nothing; atomic
    // because it runs on another thread than the checks.
    static std::atomic<int> s_Arrivals{0};
    static std::atomic<bool> s_OnOtherThread{false};
    static std::thread::id s_MainThread;
    s_MainThread = std::this_thread::get_id();
    s_Arrivals = 0;
    auto* handler = iOSNotificationCenter::NotificationReceivedCallbackBase::Create<
        iOSNotificationCenter::NotificationReceivedCallback>(
        +[](iOSNotification* arrived)
        {
            // The notification was scheduled with its default badge of -1, so the request has
            // none, and the arriving record reads 0.
            if (Utf8(arrived->get_Identifier()) == "soon" && Utf8(arrived->data.body) == "Energy is full" &&
                arrived->data.badge == 0)
                ++s_Arrivals;
            s_OnOtherThread = std::this_thread::get_id() != s_MainThread;
        });
    iOSNotificationCenter::add_OnNotificationReceived(handler);

    static double s_Now = 1e6;
    ios::UNUserNotificationCenter::Current().SetClock([] { return s_Now; });
    auto* notification = Tarvik::New<iOSNotification>(Tarvik::String::New("soon"));
    notification->data.body = Tarvik::String::New("Energy is full");
    iOSNotificationTimeIntervalTrigger trigger{};
    trigger.timeInterval = 90;
    notification->set_Trigger(Tarvik::Box(trigger));
    iOSNotificationCenter::ScheduleNotification(notification);
    ios::UNUserNotificationCenter::Current().WaitUntilIdle();
    // The full name is needed: the native header declares a global type called iOSNotificationData
    // as well, and the short name would be ambiguous.
    Tarvik::Array<Zorva::Notifications::iOS::iOSNotificationData>* scheduled =
        iOSNotificationNativeBridge::GetScheduledNotificationData();
    ASSERT_EQ(1, scheduled->Length());
    EXPECT_EQ("soon", Utf8((*scheduled)[0].identifier));
    EXPECT_EQ(" ", Utf8((*scheduled)[0].title)); // an empty title comes back as one space

    // Moves the clock by exactly the interval of 90 seconds, which is enough for the notification
    // to be due.
    s_Now += 90;
    EXPECT_EQ(1, ios::UNUserNotificationCenter::Current().FireDueNotifications());
    ios::UNUserNotificationCenter::Current().WaitUntilIdle();
    EXPECT_EQ(1, s_Arrivals.load());
    EXPECT_TRUE(s_OnOtherThread.load());

    Tarvik::Array<iOSNotification*>* delivered = iOSNotificationCenter::GetDeliveredNotifications();
    ASSERT_EQ(1, delivered->Length());
    EXPECT_EQ("soon", Utf8((*delivered)[0]->get_Identifier()));
    // The cached pending list is refreshed asynchronously, on each look: the one after it is current.
    iOSNotificationNativeBridge::GetScheduledNotificationData();
    ios::UNUserNotificationCenter::Current().WaitUntilIdle();
    // A notification that does not repeat leaves the pending list when it fires, so nothing is
    // scheduled any more.
    EXPECT_EQ(0, iOSNotificationNativeBridge::GetScheduledNotificationData()->Length());

    ios::UNUserNotificationCenter::Current().SendResponse("soon");
    iOSNotification* responded = iOSNotificationCenter::GetLastRespondedNotification();
    ASSERT_NE(nullptr, responded);
    EXPECT_EQ("soon", Utf8(responded->get_Identifier()));

    iOSNotificationCenter::RemoveDeliveredNotification(Tarvik::String::New("soon"));
    // Removal is asynchronous too; without the wait the delivered list could still contain the
    // entry.
    ios::UNUserNotificationCenter::Current().WaitUntilIdle();
    EXPECT_EQ(0, iOSNotificationCenter::GetDeliveredNotifications()->Length());
    iOSNotificationCenter::remove_OnNotificationReceived(handler);
}

TEST_F(NotificationScriptApiTest, TheAuthorizationEventCarriesTheRefusalAndSettingsFollow)
{
    static std::atomic<int> s_Refusals{0};
    s_Refusals = 0;
    iOSNotificationCenter::add_OnAuthorizationRequestCompleted(
        iOSNotificationCenter::AuthorizationRequestCompletedCallbackBase::Create<
            iOSNotificationCenter::AuthorizationRequestCompletedCallback>(
            +[](iOSNotificationAuthorizationResult result)
            {
                // Counts a refusal only if all four parts fit. The token has to be an empty
                // string, since a null one would read "<null>" and fail.
                if (!result.Granted && result.Finished && Utf8(result.Error) == ios::kNotificationsUnavailableError &&
                    Utf8(result.DeviceToken) == "")
                    ++s_Refusals;
            }));
    // Registered before the request, because the answer may come at once on the centre's thread.
    // No answer is set here, so the centre gives its default, a refusal with an error.
    iOSNotificationNativeBridge::RegisterAuthorizationCallback();
    iOSNotificationNativeBridge::RequestAuthorization(7, false);
    ios::UNUserNotificationCenter::Current().WaitUntilIdle();
    EXPECT_EQ(1, s_Refusals.load());
    EXPECT_EQ(ios::kUNAuthorizationStatusDenied,
              iOSNotificationNativeBridge::GetNotificationSettings().AuthorizationStatus);

    // Scheduling unauthorized leaves no trace on the script side; a null notification raises.
    iOSNotificationCenter::ScheduleNotification(Tarvik::New<iOSNotification>(Tarvik::String::New("x")));
    // A script exception reaches native code as a thrown Tarvik::ThrownException, which is what
    // the test catches.
    EXPECT_THROW(iOSNotificationCenter::ScheduleNotification(nullptr), Tarvik::ThrownException);
    iOSNotificationNativeBridge::SetApplicationBadge(4);
    EXPECT_EQ(4, iOSNotificationNativeBridge::GetApplicationBadge());
    // Returns the badge to 0, since ResetNative does not set it itself.
    iOSNotificationNativeBridge::SetApplicationBadge(0);
}
} // namespace
