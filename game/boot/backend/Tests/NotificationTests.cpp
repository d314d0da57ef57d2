// The reminders on the notifications package and its centre (the centre's clock moved with the game's):
// records and pending requests of a kind scheduled twice and cancelled, the game opened through a
// notification, one delivered while the game has focus, reports waiting for the client state, unreadable
// records and identifiers; then the reminder set-up's fire times in daytime and the start reminders with
// authorisation refused and granted.

#include "game/boot/backend/Tests/BackendFixture.h"

#include "game/boot/CoroutineRunner.h"
#include "game/boot/backend/IosNotificationPlatform.h"
#include "game/boot/backend/LocalNotificationScheduler.h"
#include "game/boot/backend/ReportedEvents.h"
#include "game/ui/menu/ReminderSetup.h"

#include "Runtime/Misc/PlayerPause.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/PlayerPrefs.h"
#include "ScriptAPI/Core/ZorvaSynchronizationContext.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SystemLogCapture.h"
#include "iOS/RunLoop.h"
#include "iOS/UserNotificationCenter.h"
#include "packages/notifications/Native/ZorvaNotificationManager.h"
#include "packages/notifications/Native/ZorvaNotificationWrapper.h"
#include "packages/notifications/Runtime/iOSNotificationCenter.h"

#include "Tarvik/Invoke.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <string>
#include <vector>

namespace
{
using namespace backendtest;
using Game::ClientState;
using Game::LocalNotificationScheduler;
using Game::NotificationPlatform;
using Game::NotificationRecord;
using Tarvik::DateTime;
using Zorva::Notifications::iOS::iOSNotificationCenter;
namespace events = Game::events;

// Read by the centre's worker while the test moves it.
std::atomic<double> s_CentreNow{1.9e9};

// Two clocks and a worker thread are in play: the game's clock in m_Time, the centre's in
// s_CentreNow, and the centre working on its own thread. A test therefore schedules, calls Settle
// so that the centre has taken the request, moves both clocks with Advance, fires what is due and
// settles again before it looks at the result.
class NotificationTest : public BackendTest
{
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        ResetPackage();
        Center().SetClock([] { return s_CentreNow.load(); });
        // This must come before a test makes a scheduler, which reads the stored records as soon
        // as it is constructed; leftovers of an earlier test would appear in its list.
        ClearPreferences();
        m_WasFocused = IsPlayerFocused();
        SetPlayerFocus(true, true);
        m_Runner = Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New("Runner"));
        m_Runner->AddComponent<Game::CoroutineRunner>();
        RunPhases();
    }
    void TearDown() override
    {
        ZorvaEngine::Object::DestroyImmediate(m_Runner);
        Game::CoroutineRunner::instance = nullptr;
        ResetPackage();
        ClearPreferences();
        SetPlayerFocus(m_WasFocused, true);
        BackendTest::TearDown();
    }

    static ios::UNUserNotificationCenter& Center() { return ios::UNUserNotificationCenter::Current(); }
    static void ResetPackage()
    {
        Center().Reset();
        ZorvaNotificationManager::sharedInstance();
        Center().WaitUntilIdle();
        ZorvaNotificationManager::sharedInstance()->Reset();
        ZorvaResetNotificationWrapper();
        // The class initialiser is made to run first, so that it cannot run later on first use.
        // StaticConstructor then sets the static fields up again, and the two flags go back to
        // false so that the package does not take itself as already set up.
        Tarvik::EnsureClassInitialized<iOSNotificationCenter>();
        iOSNotificationCenter::StaticConstructor();
        iOSNotificationCenter::s_Initialized = false;
        iOSNotificationCenter::s_OnReceivedCallbackSet = false;
        ios::RunLoop::Main().Reset();
    }
    static void ClearPreferences()
    {
        LocalNotificationScheduler::ClearStoredRecords();
        ZorvaEngine::PlayerPrefs::DeleteKey(Tarvik::String::New(NotificationPlatform::kLastScheduledKey));
    }
    static void Authorize()
    {
        ios::UNUserNotificationCenter::AuthorizationAnswer answer;
        answer.granted = true;
        answer.error.clear();
        // The answer must be in place before the request asks for it. The wait matters too: a
        // notification scheduled without authorisation is refused and does not become pending.
        Center().SetAuthorizationAnswer(answer);
        Zorva::Notifications::iOS::iOSNotificationNativeBridge::RequestAuthorization(7, false);
        Center().WaitUntilIdle();
    }
    // The game's clocks and the centre's move together.
    void Advance(double seconds)
    {
        m_Time.Advance(seconds);
        // Load and store are two steps, which is enough because the test thread is the only
        // writer; the centre's worker just reads. If one clock moved alone, a notification could
        // be due for the centre and not for the game, or the other way round.
        s_CentreNow.store(s_CentreNow.load() + seconds);
    }
    // What the centre's worker had to do is done, and what it posted to the main thread has run.
    static void Settle()
    {
        Center().WaitUntilIdle();
        // The worker posts its callbacks to the main thread, which is the test itself, so they
        // have to be run by hand. They can give the centre new work in turn, such as removing a
        // notification, hence the second wait.
        ZorvaEngine::ZorvaSynchronizationContext::ExecuteTasks();
        Center().WaitUntilIdle();
    }
    static std::vector<ios::UNNotificationRequest> PendingRequests()
    {
        std::promise<std::vector<ios::UNNotificationRequest>> answer;
        // The handler may run on the centre's thread while this one waits in get(). Capturing the
        // promise by reference works because the function does not return before the handler has
        // set the value.
        Center().GetPendingNotificationRequests([&](std::vector<ios::UNNotificationRequest> requests)
                                                { answer.set_value(std::move(requests)); });
        return answer.get_future().get();
    }
    static std::vector<std::string> Pending()
    {
        std::vector<std::string> identifiers;
        for (const ios::UNNotificationRequest& request : PendingRequests())
            identifiers.push_back(request.identifier);
        return identifiers;
    }
    static std::vector<std::string> Delivered()
    {
        std::promise<std::vector<ios::UNNotification>> answer;
        Center().GetDeliveredNotifications([&](std::vector<ios::UNNotification> delivered)
                                           { answer.set_value(std::move(delivered)); });
        std::vector<std::string> identifiers;
        for (const ios::UNNotification& n : answer.get_future().get())
            identifiers.push_back(n.request.identifier);
        return identifiers;
    }
    static std::string Identifier(int32_t kind) { return NotificationPlatform::IdentifierOf(kind)->ToUtf8(); }
    // The ids of the records, in list order.
    static std::vector<int32_t> Ids(LocalNotificationScheduler* scheduler)
    {
        std::vector<int32_t> ids;
        for (NotificationRecord* record : *scheduler->platform->get_Records())
            ids.push_back(record->ID);
        return ids;
    }
    Game::NotificationData Request(int32_t kind, double secondsAhead, int32_t priority = 1) const
    {
        Game::NotificationData request{};
        request.Kind = kind;
        request.Title = Tarvik::String::New("Zorva");
        request.Text = Tarvik::String::New("Come back");
        request.FireTime = m_Time.local.AddTicks(static_cast<int64_t>(secondsAhead * DateTime::kTicksPerSecond));
        request.Priority = priority;
        return request;
    }
    // The queued notification reports, each with its text.
    static std::vector<std::string> NotificationReports()
    {
        std::vector<std::string> reports;
        // Before the client state is initialised there is no backend and so no queue to copy.
        // Further down, events without a notification text, such as a session start, are passed
        // over.
        if (ClientState::get_Instance()->get_Backend() == nullptr)
            return reports;
        for (Game::BackendEvent* event : *Client()->CopyQueue())
        {
            Tarvik::Object* text = Parameter(event, events::kNotificationKey);
            if (text != nullptr)
                reports.push_back(event->get_name()->ToUtf8() + " " + Tarvik::Cast<Tarvik::String>(text)->ToUtf8());
        }
        return reports;
    }

    ZorvaEngine::GameObject* m_Runner = nullptr;
    bool m_WasFocused = false;
};

TEST_F(NotificationTest, AKindScheduledTwiceKeepsTwoRecordsAndOneRequestAndCancellingRemovesBoth)
{
    Authorize();
    auto* scheduler = Tarvik::New<LocalNotificationScheduler>();
    scheduler->Schedule(Request(2, 86400));
    scheduler->Schedule(Request(2, 86400));
    Settle();
    // Schedule adds a record each time and does not look for an older one of the same kind, while
    // the centre holds one request per identifier. The two lists can thus differ in length: here
    // two records, one request.
    EXPECT_EQ((std::vector<int32_t>{2, 2}), Ids(scheduler));
    const std::vector<ios::UNNotificationRequest> pending = PendingRequests();
    ASSERT_EQ(1u, pending.size()) << "the second replaced the first under the same identifier";
    const ios::UNNotificationRequest& request = pending[0];
    EXPECT_EQ(Identifier(2), request.identifier);
    // The identifier is zorva.reminder, 14 characters, followed by the kind; a kind with one digit
    // makes 15, and the digit is taken off again here.
    EXPECT_EQ(14u, Identifier(2).size() - 1);
    EXPECT_EQ("Zorva", request.content.title);
    EXPECT_EQ("Come back", request.content.subtitle);
    EXPECT_EQ(Game::IosNotificationPlatform::kCategoryIdentifier, request.content.categoryIdentifier);
    EXPECT_EQ(Game::IosNotificationPlatform::kThreadIdentifier, request.content.threadIdentifier);
    ASSERT_NE(nullptr, request.trigger);
    EXPECT_EQ(ios::UNNotificationTrigger::kTimeInterval, request.trigger->kind);
    EXPECT_EQ(86400.0, request.trigger->timeInterval);
    EXPECT_FALSE(request.trigger->repeats);
    EXPECT_EQ(2, NotificationPlatform::get_LastScheduledKind());
    // The records as the preferences keep them.
    const std::string stored =
        ZorvaEngine::PlayerPrefs::GetString(Tarvik::String::New(NotificationPlatform::kRecordsKey))->ToUtf8();
    rapidjson::Document records;
    records.Parse(stored.c_str());
    ASSERT_TRUE(records.IsArray()) << stored;
    std::vector<std::string> names;
    for (auto it = records[0].MemberBegin(); it != records[0].MemberEnd(); ++it)
        names.push_back(it->name.GetString());
    EXPECT_EQ(
        (std::vector<std::string>{"ID", "InternalID", "Status", "FireTime", "Priority", "Clicked", "DeliveryTime"}),
        names);

    ClearLog();
    scheduler->CancelKind(2);
    Settle();
    EXPECT_TRUE(Ids(scheduler).empty());
    EXPECT_TRUE(Pending().empty());
    EXPECT_EQ((std::vector<std::string>{std::string(Game::IosNotificationPlatform::kCancelledMessage) + "2",
                                        std::string(Game::IosNotificationPlatform::kCancelledMessage) + "2"}),
              Logged());
    EXPECT_EQ("[]",
              ZorvaEngine::PlayerPrefs::GetString(Tarvik::String::New(NotificationPlatform::kRecordsKey))->ToUtf8());

    // Due but never seen delivered: the record stays.
    scheduler->Schedule(Request(4, 60, 4));
    // The reminder is now 60 seconds past its time, but nothing has fired, so the record has no
    // delivered status. Cancelling drops records that are still ahead or were seen delivered and
    // leaves this one, which is neither.
    Advance(120);
    scheduler->CancelKind(4);
    EXPECT_EQ(std::vector<int32_t>{4}, Ids(scheduler));
}

TEST_F(NotificationTest, OpeningTheGameThroughKindZeroIsReportedOnceAndClearedAtTheDelayedRefresh)
{
    Authorize();
    Initialized();
    // In the background a delivery is not reported by itself; the player's response is what
    // counts. With the game in the foreground the delivery would be reported as received, as the
    // next test shows.
    Center().SetForeground(false);
    auto* scheduler = Tarvik::New<LocalNotificationScheduler>();
    scheduler->Schedule(Request(0, 60, 5));
    scheduler->Schedule(Request(3, 7200, 0));
    Settle(); // the centre takes the requests on its own thread, at its time
    Advance(61);
    EXPECT_EQ(1, Center().FireDueNotifications());
    Settle();
    ASSERT_TRUE(Center().SendResponse(Identifier(0)));
    Settle();

    scheduler->StartDelayedRefresh();
    // Four frames of 0.1 pass 0.4 seconds and the two after them make 0.6, so the delay has to end
    // between the two checks. Checking just the end would not show that the refresh waits.
    Frames(4, 0.1);
    EXPECT_EQ((std::vector<int32_t>{0, 3}), Ids(scheduler)) << "0.4 seconds: still waiting";
    Frames(2, 0.1);
    EXPECT_EQ(std::vector<int32_t>{3}, Ids(scheduler));
    EXPECT_EQ((std::vector<std::string>{std::string(events::kNotificationOpened) + " reminder_0"}),
              NotificationReports());
    Settle();
    EXPECT_TRUE(Delivered().empty());
    EXPECT_EQ(std::vector<std::string>{Identifier(3)}, Pending()) << "the other kind stays pending";

    // The last response stays the same until another comes: a kind-0 reminder scheduled again is not taken
    // for the one the game was opened through, nor reported again.
    scheduler->Schedule(Request(0, 4 * 3600, 5));
    scheduler->StartDelayedRefresh();
    Frames(6, 0.1);
    EXPECT_EQ(1u, NotificationReports().size());
    EXPECT_EQ((std::vector<int32_t>{3, 0}), Ids(scheduler));
    Settle();
    EXPECT_EQ((std::vector<std::string>{Identifier(3), Identifier(0)}), Pending());
}

TEST_F(NotificationTest, ANotificationDeliveredWhileFocusedIsReportedOnceAndCancelsItsKind)
{
    Authorize();
    Initialized();
    Center().SetForeground(true);
    auto* scheduler = Tarvik::New<LocalNotificationScheduler>();
    scheduler->Schedule(Request(5, 60, 2));
    Settle();
    Advance(61);
    EXPECT_EQ(1, Center().FireDueNotifications());
    Settle();
    // No refresh is asked for here: settling runs the package's callback on the main thread, and
    // that alone reports the delivery and cancels the kind.
    EXPECT_EQ((std::vector<std::string>{std::string(events::kNotificationReceived) + " reminder_5"}),
              NotificationReports());
    EXPECT_TRUE(Ids(scheduler).empty()) << "seen delivered, then cancelled";
    Settle();
    EXPECT_TRUE(Delivered().empty());
    const std::vector<std::string> lines = Logged();
    EXPECT_EQ(1, std::count(lines.begin(), lines.end(),
                            std::string(Game::IosNotificationPlatform::kReceivedMessage) + Identifier(5)));

    // A notification that is no reminder is logged and left alone.
    ClearLog();
    // The identifier starts with the reminder prefix, but X is no number, so the prefix alone does
    // not make a reminder. It is scheduled through the package, past the scheduler, and therefore
    // has no record.
    auto* other = Tarvik::New<Zorva::Notifications::iOS::iOSNotification>(Tarvik::String::New("zorva.reminderX"));
    Zorva::Notifications::iOS::iOSNotificationTimeIntervalTrigger trigger{};
    trigger.timeInterval = 30;
    other->set_Trigger(Tarvik::Box(trigger));
    iOSNotificationCenter::ScheduleNotification(other);
    Settle();
    Advance(31);
    EXPECT_EQ(1, Center().FireDueNotifications());
    Settle();
    EXPECT_EQ(std::vector<std::string>{std::string(Game::IosNotificationPlatform::kForeignMessage) + "zorva.reminderX"},
              Logged());
    EXPECT_EQ(1u, NotificationReports().size());
}

TEST_F(NotificationTest, AnOpenedNotificationBeforeTheClientStateRunsIsReportedByItsInitialisation)
{
    Authorize();
    Center().SetForeground(false);
    auto* scheduler = Tarvik::New<LocalNotificationScheduler>();
    scheduler->Schedule(Request(1, 60, 3));
    Settle();
    Advance(61);
    EXPECT_EQ(1, Center().FireDueNotifications());
    Settle();
    ASSERT_TRUE(Center().SendResponse(Identifier(1)));
    Settle();
    // The refresh finds the response while the client state has no backend, so the report is
    // parked as a deferred action, one here, and Initialize runs it later. Without the parking, an
    // opening noticed before the client is up would go unreported.
    scheduler->platform->RefreshAll();
    ClientState* state = ClientState::get_Instance();
    EXPECT_FALSE(state->get_IsInitialized());
    EXPECT_EQ(1, state->get_DeferredActions()->Count());
    Initialized();
    EXPECT_EQ((std::vector<std::string>{std::string(events::kNotificationOpened) + " reminder_1"}),
              NotificationReports());
}

TEST_F(NotificationTest, UnreadableRecordsStartAnEmptyListAndAStatusUpdateOfAnUnknownIdStoresNothing)
{
    Authorize();
    // The first text is cut short, the second is an object where a list belongs, the third a list
    // whose ID is a text and not a number. The message is expected before anything is scheduled,
    // so the reading happens when the scheduler is made.
    for (const char* text : {"[{\"ID\":", "{\"ID\":2}", "[{\"ID\":\"two\"}]"})
    {
        ClearLog();
        ZorvaEngine::PlayerPrefs::SetString(Tarvik::String::New(NotificationPlatform::kRecordsKey),
                                            Tarvik::String::New(text));
        auto* scheduler = Tarvik::New<LocalNotificationScheduler>();
        EXPECT_EQ(std::vector<std::string>{NotificationPlatform::kUnreadableRecordsMessage}, Logged()) << text;
        scheduler->Schedule(Request(2, 3600));
        EXPECT_EQ(std::vector<int32_t>{2}, Ids(scheduler)) << text << ": the next save overwrites it";
    }

    auto* ios = Tarvik::New<Game::IosNotificationPlatform>();
    // An id without a record is answered with a record whose Status is false. It is for the caller
    // alone: a scheduler made afterwards reads just the kind 2 stored by the last round of the
    // loop.
    NotificationRecord* unknown = ios->UpdateStatus(9);
    EXPECT_EQ(9, unknown->ID);
    EXPECT_FALSE(unknown->Status);
    EXPECT_EQ(std::vector<int32_t>{2}, Ids(Tarvik::New<LocalNotificationScheduler>()));

    // The whole rest after the prefix must be a number: 12 passes, a missing number and 1a do not.
    // zorva.rem is shorter than the prefix, and 99999999999 does not fit an int32_t, whose largest
    // value is 2147483647. On failure the kind is expected to be 0.
    struct Case
    {
        const char* identifier;
        bool parsed;
        int32_t kind;
    } const cases[] = {{"zorva.reminder12", true, 12}, {"zorva.reminder", false, 0},
                       {"zorva.reminder1a", false, 0}, {"other.reminder2", false, 0},
                       {"zorva.rem", false, 0},        {"zorva.reminder99999999999", false, 0}};
    for (const Case& c : cases)
    {
        int32_t kind = 0;
        EXPECT_EQ(c.parsed, NotificationPlatform::TryParseKind(Tarvik::String::New(c.identifier), kind))
            << c.identifier;
        EXPECT_EQ(c.kind, kind) << c.identifier;
    }
}

// ---- the reminder set-up ----

class ReminderSetupTest : public NotificationTest
{
protected:
    void SetAt(int hour, int minute)
    {
        m_Time.local = DateTime::FromParts(2030, 5, 6, hour, minute, 0, DateTime::kLocal);
    }
    static DateTime Local(int day, int hour, int minute)
    {
        return DateTime::FromParts(2030, 5, day, hour, minute, 0, DateTime::kLocal);
    }
    // The fire times of the records of an id.
    static std::vector<int64_t> FireTimes(Game::ReminderSetup* setup, int32_t id)
    {
        // The list gets an entry for each record of the id, so comparing it with a single time
        // also checks that no older record was left behind.
        std::vector<int64_t> times;
        for (NotificationRecord* record : *setup->scheduler->platform->get_Records())
            if (record->InternalID == id)
                times.push_back(record->FireTime.Ticks());
        return times;
    }
};

TEST_F(ReminderSetupTest, FireTimesKeepTheirMinimumsAndMoveOutOfTheNight)
{
    Authorize();
    auto* setup = Tarvik::New<Game::ReminderSetup>();
    SetAt(14, 0);
    setup->ScheduleRefill(0);
    // The argument 0 still gives 18:00, four hours after 14:00, which is the refill's minimum.
    EXPECT_EQ(std::vector<int64_t>{Local(6, 18, 0).Ticks()}, FireTimes(setup, Game::ReminderSetup::kRefillId));
    SetAt(12, 0);
    setup->ScheduleDailyReward(Local(6, 23, 45));
    // 23:45 lies in the night, so the time moves to the next morning: the hour becomes 8 and the
    // minute stays, giving 8:45 on 7 May.
    EXPECT_EQ(std::vector<int64_t>{Local(7, 8, 45).Ticks()}, FireTimes(setup, Game::ReminderSetup::kDailyRewardId));
    SetAt(15, 30);
    setup->ScheduleReminder();
    EXPECT_EQ(std::vector<int64_t>{Local(7, 8, 30).Ticks()}, FireTimes(setup, Game::ReminderSetup::kReminderId));
    SetAt(12, 0);
    setup->ScheduleTimedReward(Local(6, 13, 0));
    EXPECT_EQ(std::vector<int64_t>{Local(6, 14, 0).Ticks()}, FireTimes(setup, Game::ReminderSetup::kTimedRewardId))
        << "at least two hours ahead";
    // Each request carries the id's priority.
    std::vector<std::pair<int32_t, int32_t>> priorities;
    for (NotificationRecord* record : *setup->scheduler->platform->get_Records())
        priorities.emplace_back(record->InternalID, record->Priority);
    // The list is in the order of scheduling, not sorted by id: refill 0 with priority 5, daily
    // reward 1 with 3, reminder 5 with 2, timed reward 4 with 4.
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{0, 5}, {1, 3}, {5, 2}, {4, 4}}), priorities);

    // Rescheduling an id replaces its notification.
    SetAt(16, 0);
    // A plain Schedule on the scheduler would leave two records for the id, as the first test
    // shows. The set-up has to cancel the old one before it schedules, and the single fire time,
    // 8:00 in place of 8:30, shows that it did.
    setup->ScheduleReminder();
    EXPECT_EQ(std::vector<int64_t>{Local(7, 8, 0).Ticks()}, FireTimes(setup, Game::ReminderSetup::kReminderId));
    Settle();
    std::vector<std::string> pending = Pending();
    EXPECT_EQ(1, std::count(pending.begin(), pending.end(), Identifier(Game::ReminderSetup::kReminderId)));
    setup->CancelReminder();
    setup->CancelRefill();
    EXPECT_TRUE(FireTimes(setup, Game::ReminderSetup::kReminderId).empty());
    EXPECT_TRUE(FireTimes(setup, Game::ReminderSetup::kRefillId).empty());
}

TEST_F(ReminderSetupTest, TheStartRemindersStayRecordedWhenRefusedAndArePendingWhenAuthorised)
{
    {
        LogCapture console;
        SystemLogCapture systemLog;
        auto* refused = Tarvik::New<Game::ReminderSetup>();
        refused->ScheduleReturnReminders();
        Settle();
        EXPECT_EQ(2, systemLog.Count("Attempting to schedule a local notification without authorization, please "
                                     "call RequestAuthorization before attempting to schedule any notifications."))
            << "once per request, in the system log";
        EXPECT_EQ(std::string::npos, console.Console().find("Attempting to schedule")) << "not on the console";
        // A refusal by the centre does not take back the record, so a record in the list is no
        // proof that a reminder will appear.
        EXPECT_EQ((std::vector<int32_t>{2, 3}), Ids(refused->scheduler)) << "both records stay";
        EXPECT_TRUE(Pending().empty());
    }

    // The records of the refused half would otherwise be read by the next set-up and stand beside
    // its own with the same ids.
    ClearPreferences();
    Authorize();
    auto* granted = Tarvik::New<Game::ReminderSetup>();
    SetAt(23, 30);
    granted->ScheduleReturnReminders();
    Settle();
    EXPECT_EQ((std::vector<std::string>{Identifier(2), Identifier(3)}), Pending());
    // Both are scheduled at 23:30 and land at 8:30 in the morning, on 8 and 13 May: as with the
    // daily reward, the hour moves to 8 and the minute stays.
    EXPECT_EQ(std::vector<int64_t>{Local(8, 8, 30).Ticks()}, FireTimes(granted, Game::ReminderSetup::kReturnDayId));
    EXPECT_EQ(std::vector<int64_t>{Local(13, 8, 30).Ticks()}, FireTimes(granted, Game::ReminderSetup::kReturnWeekId));
}
} // namespace
