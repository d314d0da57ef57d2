// The notifications package's native half against the notification-centre stand-in: authorization and its
// delivery, scheduling, conversion of platform requests and foreground arrivals.

#include "Classes/AppDelegateListener.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SystemLogCapture.h"
#include "iOS/Bundle.h"
#include "iOS/NotificationCenter.h"
#include "iOS/RunLoop.h"
#include "iOS/UserNotificationCenter.h"
#include "packages/notifications/Native/ZorvaNotificationManager.h"
#include "packages/notifications/Native/ZorvaNotificationWrapper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <future>
#include <string>
#include <thread>

namespace
{
// Drives the manager through its exported underscore functions and checks what comes back by
// callback, log and centre list. The centre, the manager, the wrapper, the main bundle and the run
// loop are process-wide, so the fixture resets them around each test. Results arrive
// asynchronously: a test sets the centre's answer or sends an arrival, waits until the centre is
// idle, and then reads the vectors that the callbacks filled under one mutex. Scheduling needs
// both an authorization and a received callback, which is why most tests start with those two
// steps.
struct AuthorizationSeen
{
    bool granted;
    bool finished;
    std::string error; // "<null>" for none
    std::string deviceToken;
};
// Guards the vectors below, because the callbacks can run on the centre's thread while the test
// body runs on its own.
std::mutex g_SeenLock;
std::vector<AuthorizationSeen> g_Authorizations;
std::vector<std::string> g_Received; // identifiers
std::vector<std::string> g_Remote;

// Copies the texts into strings, so nothing here depends on how long the record lives. A null
// pointer becomes "<null>", which lets a test tell an absent text from an empty one: a refusal
// carries the token "", a grant carries the error "<null>".
void OnAuthorization(iOSNotificationAuthorizationData* data)
{
    std::lock_guard<std::mutex> lock(g_SeenLock);
    g_Authorizations.push_back({data->granted != 0, data->finished != 0, data->error ? data->error : "<null>",
                                data->deviceToken ? data->deviceToken : "<null>"});
}
// Hears local and remote arrivals alike; the identifier is enough to check which ones came and in
// what order.
void OnReceived(iOSNotificationData* data)
{
    std::lock_guard<std::mutex> lock(g_SeenLock);
    g_Received.push_back(data->identifier);
}
void OnRemote(iOSNotificationData* data)
{
    std::lock_guard<std::mutex> lock(g_SeenLock);
    g_Remote.push_back(data->identifier);
}

// Builds an information dictionary of integers. An empty list still gives a value of dictionary
// kind, which is how tests express a bundle without the remote capability.
ios::PropertyValue Info(std::initializer_list<std::pair<const char*, long long>> entries)
{
    ios::PropertyValue info;
    info.kind = ios::PropertyValue::kDictionary;
    for (const auto& [key, value] : entries)
    {
        info.dictionary[key].kind = ios::PropertyValue::kInteger;
        info.dictionary[key].integer = value;
    }
    return info;
}

// Makes one record that suits either supported trigger: an interval trigger reads the 120 seconds,
// a calendar trigger reads 09:30. The -1 values mean "not set", both for the badge and for the
// date parts. The record borrows the identifier pointer, so the caller's text must outlive it.
iOSNotificationData Record(const char* identifier, int32_t triggerType)
{
    iOSNotificationData data = {};
    data.identifier = identifier;
    data.title = "Energy";
    data.body = "Your energy is full";
    data.badge = -1;
    data.data = "payload";
    data.triggerType = triggerType;
    data.timeInterval = 120;
    data.year = data.month = data.day = data.second = -1;
    data.hour = 9;
    data.minute = 30;
    return data;
}

class NotificationManagerTest : public ::testing::Test
{
protected:
    // Resets on both sides of a test, so neither leftovers from another suite nor this test's own
    // callbacks and settings reach the next one.
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }

    static void ResetAll()
    {
        ios::UNUserNotificationCenter::Current().Reset();
        ZorvaNotificationManager::sharedInstance();
        // Waits before the manager and wrapper are reset, so that work already queued on the
        // centre cannot write into state that has just been cleared. The vectors are emptied last
        // for the same reason.
        Center().WaitUntilIdle();
        ZorvaNotificationManager::sharedInstance()->Reset();
        ZorvaResetNotificationWrapper();
        ios::Bundle::Main().setInfoDictionary(Info({}));
        ios::RunLoop::Main().Reset();
        std::lock_guard<std::mutex> lock(g_SeenLock);
        g_Authorizations.clear();
        g_Received.clear();
        g_Remote.clear();
    }
    static ios::UNUserNotificationCenter& Center() { return ios::UNUserNotificationCenter::Current(); }

    // Runs a whole authorization round and returns once the centre is idle. A default answer
    // carries an error text, so a grant has to clear it; a refusal keeps it and reports it. With
    // remote registration in play the callback may still be outstanding on return, since that
    // outcome is posted separately.
    static void Authorize(bool granted, bool registerRemote = false)
    {
        ios::UNUserNotificationCenter::AuthorizationAnswer answer;
        answer.granted = granted;
        if (granted)
            answer.error.clear();
        Center().SetAuthorizationAnswer(answer);
        _SetAuthorizationCompletedCallback(&OnAuthorization);
        _RequestNotificationAuthorization(7, registerRemote);
        Center().WaitUntilIdle();
    }

    // Turns the asynchronous query into a plain call. The lambda captures the promise by
    // reference, which holds because get() blocks until the answer is set, so the promise outlives
    // its use.
    static std::vector<ios::UNNotificationRequest> Pending()
    {
        std::promise<std::vector<ios::UNNotificationRequest>> answer;
        Center().GetPendingNotificationRequests([&](std::vector<ios::UNNotificationRequest> requests)
                                                { answer.set_value(std::move(requests)); });
        return answer.get_future().get();
    }

    // Plays the application delegate's part by posting a registration outcome. An empty token
    // leaves the key out of userInfo altogether instead of storing an empty text.
    static void PostRegistration(const char* name, const std::string& token)
    {
        ios::Notification notification;
        notification.name = name;
        if (!token.empty())
            notification.userInfo["deviceToken"] = token;
        ios::NotificationCenter::Default().Post(notification);
    }

    // Console lines that contain the text.
    int ConsoleCount(const std::string& text) const
    {
        const std::string console = m_Log.Console();
        int count = 0;
        // Continues behind each match, so matches never overlap and two on one line count as two.
        // The text must not be empty, or the search would not move forward.
        for (size_t at = console.find(text); at != std::string::npos; at = console.find(text, at + text.size()))
            ++count;
        return count;
    }

    LogCapture m_Log;
};

TEST_F(NotificationManagerTest, SchedulingBeforeAuthorizationIsLoggedAndAddsNothing)
{
    // Set although nothing arrives here, because scheduling without this callback stops the
    // program, as the death test at the end shows.
    _SetNotificationReceivedCallback(&OnReceived);
    const iOSNotificationData data = Record("early", kTriggerTimeInterval);
    // The warning goes to the system log, not to the player's console.
    SystemLogCapture systemLog;
    _ScheduleLocalNotification(&data);
    Center().WaitUntilIdle();
    EXPECT_EQ(1, systemLog.Count("Attempting to schedule a local notification without authorization, please call "
                                 "RequestAuthorization before attempting to schedule any notifications."));
    EXPECT_EQ(0, ConsoleCount("Attempting to schedule"));
    EXPECT_TRUE(Pending().empty());

    // A refusal leaves it unauthorized.
    Authorize(false);
    _ScheduleLocalNotification(&data);
    Center().WaitUntilIdle();
    // The capture has run since before the first attempt, so the count is cumulative: one warning
    // from each of the two calls.
    EXPECT_EQ(2, systemLog.Count("Attempting to schedule a local notification without authorization"));
    EXPECT_TRUE(Pending().empty());
}

// Schedules one record per trigger type and compares the requests the centre holds. Interval and
// calendar triggers get through; location and push triggers are dropped without a request or a
// message.
TEST_F(NotificationManagerTest, ScheduledRequestsCarryTriggerBadgeAndUserInformationAsTheRecordSays)
{
    Authorize(true);
    _SetNotificationReceivedCallback(&OnReceived);
    struct Case
    {
        const char* identifier;
        int32_t triggerType;
        int32_t badge;
        bool scheduled;
        bool hasBadge;
    } const cases[] = {
        {"interval", kTriggerTimeInterval, -1, true, false},
        {"calendar", kTriggerCalendar, 0, true, true},
        {"location", kTriggerLocation, 3, false, false},
        {"push", kTriggerPush, 3, false, false},
    };
    // Drops whatever authorization logged, so the check for an empty console covers the scheduling
    // calls alone.
    m_Log.Clear();
    for (const Case& c : cases)
    {
        iOSNotificationData data = Record(c.identifier, c.triggerType);
        data.badge = c.badge;
        data.showInForeground = 1;
        data.showInForegroundPresentationOptions = 5;
        _ScheduleLocalNotification(&data);
    }
    Center().WaitUntilIdle();
    EXPECT_EQ("", m_Log.Console()); // unsupported triggers are silent
    const std::vector<ios::UNNotificationRequest> pending = Pending();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.identifier);
        auto found = std::find_if(pending.begin(), pending.end(),
                                  [&](const ios::UNNotificationRequest& r) { return r.identifier == c.identifier; });
        // Asserted, not expected, because the checks below dereference the iterator.
        ASSERT_EQ(c.scheduled, found != pending.end());
        if (!c.scheduled)
            continue;
        EXPECT_EQ(c.hasBadge, found->content.hasBadge);
        // Zero in both scheduled cases for different reasons: the interval record's -1 sets no
        // badge at all, while the calendar record sets one of 0. hasBadge is what separates them.
        EXPECT_EQ(0, found->content.badge);
        EXPECT_EQ("Energy", found->content.title);
        EXPECT_TRUE(found->content.defaultSound);
        EXPECT_EQ("payload", found->content.userInfo.Find("data")->text);
        EXPECT_TRUE(found->content.userInfo.Find("showInForeground")->boolean);
        EXPECT_EQ(5, found->content.userInfo.Find("showInForegroundPresentationOptions")->integer);
        const ios::UNNotificationTrigger& trigger = *found->trigger;
        if (c.triggerType == kTriggerTimeInterval)
            EXPECT_EQ(120.0, trigger.timeInterval);
        else
        {
            EXPECT_EQ(9, trigger.dateComponents.hour);
            EXPECT_EQ(30, trigger.dateComponents.minute);
            // The record's year of -1 has to become the platform's undefined marker, otherwise the
            // trigger would ask for a literal year -1.
            EXPECT_EQ(ios::kDateComponentUndefined, trigger.dateComponents.year);
        }
    }
    // The manager's own list follows after its refresh.
    EXPECT_EQ(2, _GetPendingNotificationCount());
    // With two entries the valid indexes are 0 and 1; the index just past the end and a negative
    // one both give null.
    EXPECT_EQ(nullptr, _GetPendingNotificationAt(2));
    EXPECT_EQ(nullptr, _GetPendingNotificationAt(-1));
}

TEST_F(NotificationManagerTest, PlatformErrorsOfAddingARequestAreLogged)
{
    Authorize(true);
    _SetNotificationReceivedCallback(&OnReceived);
    iOSNotificationData data = Record("often", kTriggerTimeInterval);
    // A repeating interval of 30 seconds is under the platform's minimum of 60, so the centre
    // rejects the request. The rejection comes back asynchronously, hence the wait before the
    // console is read.
    data.timeInterval = 30;
    data.repeats = 1;
    _ScheduleLocalNotification(&data);
    Center().WaitUntilIdle();
    EXPECT_EQ(1, ConsoleCount("time interval must be at least 60 if repeating"));
    EXPECT_TRUE(Pending().empty());
}

// Feeds hand-made requests to the static conversion, with no centre involved. Each call returns a
// new record that the caller releases with _FreeNotificationData.
TEST_F(NotificationManagerTest, ConvertedRequestsFillEmptyTextsWithOneSpaceAndReadTheTrigger)
{
    ios::UNNotificationRequest request;
    request.identifier = "converted";
    request.content.body = "body";
    request.content.hasBadge = true;
    request.content.badge = 4;
    auto trigger = std::make_shared<ios::UNNotificationTrigger>();
    trigger->kind = ios::UNNotificationTrigger::kCalendar;
    trigger->dateComponents.hour = 7;
    trigger->repeats = true;
    // The request shares this trigger, so the later changes through the local pointer alter the
    // request as well.
    request.trigger = trigger;
    iOSNotificationData* data = ZorvaNotificationManager::UNNotificationRequestToiOSNotificationData(request);
    EXPECT_STREQ("converted", data->identifier);
    EXPECT_STREQ(" ", data->title);
    EXPECT_STREQ("body", data->body);
    EXPECT_STREQ(" ", data->subtitle);
    // Unlike the title and subtitle, a missing "data" entry stays null and is not replaced by a
    // space.
    EXPECT_EQ(nullptr, data->data);
    EXPECT_EQ(4, data->badge);
    EXPECT_EQ(kTriggerCalendar, data->triggerType);
    EXPECT_EQ(7, data->hour);
    EXPECT_EQ(-1, data->year); // the platform's "not set"
    // The trigger does repeat, yet a calendar record reports 0; the same flag reads as 1 below
    // once the kind is an interval.
    EXPECT_EQ(0, data->repeats);
    _FreeNotificationData(data);

    trigger->kind = ios::UNNotificationTrigger::kTimeInterval;
    trigger->timeInterval = 90.9;
    request.content.userInfo.dictionary["data"].text = "kept";
    data = ZorvaNotificationManager::UNNotificationRequestToiOSNotificationData(request);
    EXPECT_EQ(kTriggerTimeInterval, data->triggerType);
    // The fraction is cut off, not rounded: 90.9 becomes 90.
    EXPECT_EQ(90, data->timeInterval);
    EXPECT_EQ(1, data->repeats);
    EXPECT_STREQ("kept", data->data);
    _FreeNotificationData(data);

    trigger->kind = ios::UNNotificationTrigger::kLocation;
    data = ZorvaNotificationManager::UNNotificationRequestToiOSNotificationData(request);
    // A location trigger is reported as push, so the record's type does not tell those two apart.
    EXPECT_EQ(kTriggerPush, data->triggerType);
    _FreeNotificationData(data);
}

TEST_F(NotificationManagerTest, ForegroundArrivalsArePresentedAsTheirKindAndSettingsSay)
{
    Authorize(true);
    ZorvaNotificationManager* manager = ZorvaNotificationManager::sharedInstance();
    _SetNotificationReceivedCallback(&OnReceived);

    // Remote, no remote callback: the configured options, every option when none are.
    ios::UNNotificationContent content;
    Center().ReceiveRemoteNotification("remote-1", content);
    // Lets remote-1 be presented before the options change below; without the wait it could
    // already see the value 2.
    Center().WaitUntilIdle();
    manager->remoteNotificationForegroundPresentationOptions = 2;
    Center().ReceiveRemoteNotification("remote-2", content);
    Center().WaitUntilIdle();
    // With a remote callback it hears it and nothing is shown.
    _SetRemoteNotificationReceivedCallback(&OnRemote);
    Center().ReceiveRemoteNotification("remote-3", content);
    Center().WaitUntilIdle();

    // Local: the request's own options when it asks to be shown in the foreground.
    static double s_Now = 1000.0;
    // The lambda captures nothing and reads a static, so the test moves time by changing that
    // variable and never sleeps.
    Center().SetClock([] { return s_Now; });
    iOSNotificationData data = Record("local-shown", kTriggerTimeInterval);
    data.showInForeground = 1;
    data.showInForegroundPresentationOptions = 6;
    _ScheduleLocalNotification(&data);
    // Differs from the record before it in identifier and in showInForeground, which stays 0. Its
    // options of 6 must therefore have no effect.
    data = Record("local-hidden", kTriggerTimeInterval);
    data.showInForegroundPresentationOptions = 6;
    _ScheduleLocalNotification(&data);
    Center().WaitUntilIdle();
    // Scheduled at 1000 with an interval of 120, both are due at 1120. At 1119 nothing fires; one
    // second later both do.
    s_Now += 119.0;
    EXPECT_EQ(0, Center().FireDueNotifications());
    s_Now += 1.0;
    EXPECT_EQ(2, Center().FireDueNotifications());
    Center().WaitUntilIdle();

    // One entry per arrival, in order: 7 for remote-1 with nothing configured, 2 for remote-2, 0
    // for remote-3 because the remote callback took it, 6 for local-shown and 0 for local-hidden.
    EXPECT_EQ((std::vector<uint64_t>{7, 2, 0, 6, 0}), Center().PresentedOptions());
    // The general callback hears remote-3 too; the remote callback adds to it and does not replace
    // it.
    EXPECT_EQ((std::vector<std::string>{"remote-1", "remote-2", "remote-3", "local-shown", "local-hidden"}),
              g_Received);
    EXPECT_EQ((std::vector<std::string>{"remote-3"}), g_Remote);
    // Arrivals presented with 0 still count as delivered, so all five are listed.
    EXPECT_EQ(5, _GetDeliveredNotificationCount());
}

TEST_F(NotificationManagerTest, TheLastResponseIsWhatTheApplicationWasOpenedFrom)
{
    EXPECT_FALSE(_WasAppOpenedFromNotification());
    EXPECT_EQ(nullptr, _GetLastReceivedNotificationData());
    Authorize(true);
    Center().ReceiveRemoteNotification("opened", ios::UNNotificationContent());
    Center().WaitUntilIdle();
    EXPECT_TRUE(Center().SendResponse("opened"));
    // A response needs a delivered notification. The failed one leaves the last response as it
    // was, so "opened" is still reported below.
    EXPECT_FALSE(Center().SendResponse("never-delivered"));
    EXPECT_TRUE(_WasAppOpenedFromNotification());
    iOSNotificationData* data = _GetLastReceivedNotificationData();
    ASSERT_NE(nullptr, data);
    EXPECT_STREQ("opened", data->identifier);
    _FreeNotificationData(data);
    // Freeing null has to be harmless, since the getter returns null when there was no response.
    _FreeNotificationData(nullptr);
}

TEST_F(NotificationManagerTest, AnswersAreDeliveredOnceAfterEverythingTheyWaitFor)
{
    // A refusal reports at once with the error, even when remote registration was asked for.
    ios::Bundle::Main().setInfoDictionary(Info({{"ZorvaAddRemoteNotificationCapability", 1}}));
    Authorize(false, true);
    ASSERT_EQ(1u, g_Authorizations.size());
    EXPECT_FALSE(g_Authorizations[0].granted);
    EXPECT_TRUE(g_Authorizations[0].finished);
    EXPECT_EQ(ios::kNotificationsUnavailableError, g_Authorizations[0].error);
    EXPECT_EQ("", g_Authorizations[0].deviceToken);
    EXPECT_EQ(1, ConsoleCount(std::string("Requesting notification authorization failed with: ") +
                              ios::kNotificationsUnavailableError));

    // A grant that registers for remote notifications waits for the outcome and carries the token.
    g_Authorizations.clear();
    Authorize(true, true);
    // The centre has granted and gone idle, but the result is held back until the registration
    // outcome arrives.
    EXPECT_TRUE(g_Authorizations.empty());
    PostRegistration(kZorvaDidRegisterForRemoteNotificationsWithDeviceToken, "0a1b2c");
    // No wait stands between the post and this check: the result is delivered during the post, on
    // the calling thread.
    ASSERT_EQ(1u, g_Authorizations.size());
    EXPECT_TRUE(g_Authorizations[0].granted);
    EXPECT_EQ("<null>", g_Authorizations[0].error);
    EXPECT_EQ("0a1b2c", g_Authorizations[0].deviceToken);
    EXPECT_EQ(1, ConsoleCount("didRegisterForRemoteNotificationsWithDeviceToken"));
    PostRegistration(kZorvaDidFailToRegisterForRemoteNotificationsWithError, "");
    EXPECT_EQ(1u, g_Authorizations.size()); // delivered and freed: nothing more to report

    // Without the capability the remote flag is ignored: a grant reports at once.
    ZorvaNotificationManager::sharedInstance()->Reset();
    // The reset above discards the finished round; with an empty dictionary the capability is
    // gone, although the next request passes the remote flag again.
    ios::Bundle::Main().setInfoDictionary(Info({}));
    g_Authorizations.clear();
    Authorize(true, true);
    ASSERT_EQ(1u, g_Authorizations.size());
    EXPECT_EQ("", g_Authorizations[0].deviceToken);
}

// Repeats the request many times because the order of the two events differs from run to run. Even
// runs post a success, odd runs a failure; the check is that exactly one result arrives, whichever
// event comes first.
TEST_F(NotificationManagerTest, RegistrationOutcomeRacingTheAnswerStillDeliversOneResult)
{
    ios::Bundle::Main().setInfoDictionary(Info({{"ZorvaAddRemoteNotificationCapability", 1}}));
    for (int run = 0; run < 200; ++run)
    {
        ZorvaNotificationManager::sharedInstance()->Reset();
        {
            std::lock_guard<std::mutex> lock(g_SeenLock);
            g_Authorizations.clear();
        }
        ios::UNUserNotificationCenter::AuthorizationAnswer answer;
        answer.granted = true;
        answer.error.clear();
        Center().SetAuthorizationAnswer(answer);
        _SetAuthorizationCompletedCallback(&OnAuthorization);
        // Called directly instead of through Authorize, which would wait for the answer and so
        // remove the race.
        _RequestNotificationAuthorization(7, true);
        // The main queue's registration outcome against the centre's answer.
        PostRegistration(run % 2 == 0 ? kZorvaDidRegisterForRemoteNotificationsWithDeviceToken
                                      : kZorvaDidFailToRegisterForRemoteNotificationsWithError,
                         "ff");
        Center().WaitUntilIdle();
        std::lock_guard<std::mutex> lock(g_SeenLock);
        // Asserted so that the first bad run ends the loop, with its number in the message.
        ASSERT_EQ(1u, g_Authorizations.size()) << "run " << run;
    }
    ios::RunLoop::Main().Reset();
}

TEST_F(NotificationManagerTest, SettingsAreZeroUntilTheCentreAnswersThenItsValues)
{
    // Null settings, the state before the centre has answered, convert to a zeroed record and not
    // to a null pointer. The caller frees it in the same way as a notification record.
    NotificationSettingsData* settings =
        ZorvaNotificationManager::UNNotificationSettingsToNotificationSettingsData(nullptr);
    EXPECT_EQ(0, settings->authorizationStatus);
    EXPECT_EQ(0, settings->showPreviewsSetting);
    _FreeNotificationData(settings);
    Authorize(true);
    settings = _GetNotificationSettingsData();
    EXPECT_EQ(ios::kUNAuthorizationStatusAuthorized, settings->authorizationStatus);
    EXPECT_EQ(ios::kUNNotificationSettingEnabled, settings->alertSetting);
    EXPECT_EQ(ios::kUNNotificationSettingDisabled, settings->carPlaySetting);
    _FreeNotificationData(settings);

    _SetAppIconBadgeNumber(3);
    EXPECT_EQ(3, _GetAppIconBadgeNumber());
    // Puts the badge back by hand, as ResetAll makes no badge call of its own.
    _SetAppIconBadgeNumber(0);
}

using NotificationManagerDeathTest = NotificationManagerTest;
TEST_F(NotificationManagerDeathTest, SchedulingWithoutTheReceivedCallbackStopsTheProgram)
{
    // Authorized first, so that the absent received callback is the one thing left that can stop
    // the call.
    Authorize(true);
    const iOSNotificationData data = Record("unheard", kTriggerTimeInterval);
    // The statement runs in a child process, so this process survives. The text is a pattern
    // matched against what the child writes to its error output.
    EXPECT_DEATH(_ScheduleLocalNotification(&data), "manager.onNotificationReceivedCallback != NULL");
}
} // namespace
