// The user-notification centre stand-in: answers on its own worker thread, the default refusal, calendar
// matching and repeating triggers on an injected clock.

#include "iOS/UserNotificationCenter.h"

#include <gtest/gtest.h>

#include <ctime>
#include <future>
#include <thread>

namespace
{
// Converts a calendar date in UTC to seconds since the epoch. tm counts years from 1900 and months
// from 0, so December 2026 is stored as 126 and 11. timegm ignores the machine's time zone, which
// keeps the expected values the same everywhere.
double UtcSeconds(int year, int month, int day, int hour, int minute, int second)
{
    tm parts = {};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    return static_cast<double>(timegm(&parts));
}

TEST(UserNotificationCenterTest, CalendarTriggersFireAtTheNextTimeMatchingEverySetComponent)
{
    // An undefined component matches anything, but units below the smallest one set come out at
    // their lowest value: 9:30 means second 0, and 29 February means midnight.
    constexpr int64_t U = ios::kDateComponentUndefined;
    // Every expected time below is counted from 10:15:00 on 17 December 2026.
    const double start = UtcSeconds(2026, 12, 17, 10, 15, 0);
    struct Case
    {
        ios::DateComponents components;
        double expected;
    } const cases[] = {
        {{U, U, U, 9, 30, U}, UtcSeconds(2026, 12, 18, 9, 30, 0)},     // tomorrow: today's is past
        {{U, U, U, 10, 15, 30}, UtcSeconds(2026, 12, 17, 10, 15, 30)}, // later this minute
        {{U, U, U, 10, 15, 0}, UtcSeconds(2026, 12, 18, 10, 15, 0)},   // now is not "after now"
        {{U, 2, 29, U, U, U}, UtcSeconds(2028, 2, 29, 0, 0, 0)},       // the next leap day
        {{2030, 1, 1, 0, 0, 0}, UtcSeconds(2030, 1, 1, 0, 0, 0)},
        {{2020, U, U, U, U, U}, -1.0}, // in the past: never
        {{U, 4, 31, U, U, U}, -1.0},   // no such day
    };
    // -1.0 is the answer when no date can match, so the search has to give up on a past year or on
    // 31 April instead of looking forever.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ios::NextCalendarMatch(c.components, start))
            << c.components.month << "/" << c.components.day << " " << c.components.hour;
}

class UserNotificationCenterFixture : public ::testing::Test
{
protected:
    // Current() hands every test the same centre, so requests, clock and delegate are cleared on
    // both sides of a test.
    void SetUp() override { Center().Reset(); }
    void TearDown() override { Center().Reset(); }
    static ios::UNUserNotificationCenter& Center() { return ios::UNUserNotificationCenter::Current(); }
    // Static so that the clock lambda, which captures nothing, can read it.
    static double s_Now;
};
double UserNotificationCenterFixture::s_Now = 0.0;

TEST_F(UserNotificationCenterFixture, AuthorizationIsRefusedByDefaultOnTheWorkerThread)
{
    // Carries the answer and the id of the answering thread back to the test. A promise takes one
    // value, so a second callback would throw.
    std::promise<std::tuple<bool, std::string, std::thread::id>> answer;
    Center().RequestAuthorization(7,
                                  [&](bool granted, const std::string* error) {
                                      // The error may be null, and its text is copied so that
                                      // nothing points at the worker's string once the callback
                                      // has returned.
                                      answer.set_value({granted, error ? *error : "", std::this_thread::get_id()});
                                  });
    // Blocks until the worker answers.
    const auto [granted, error, thread] = answer.get_future().get();
    EXPECT_FALSE(granted);
    EXPECT_EQ(ios::kNotificationsUnavailableError, error);
    EXPECT_NE(std::this_thread::get_id(), thread);
    std::promise<ios::UNNotificationSettings> settings;
    Center().GetNotificationSettings([&](ios::UNNotificationSettings s) { settings.set_value(s); });
    EXPECT_EQ(ios::kUNAuthorizationStatusDenied, settings.get_future().get().authorizationStatus);
    // get() can return while the worker is still inside the callback, so the centre must go idle
    // before the promises are destroyed.
    Center().WaitUntilIdle();
}

class PresentationRecordingDelegate : public ios::UNUserNotificationCenterDelegate
{
public:
    void willPresentNotification(const ios::UNNotification& notification,
                                 const std::function<void(uint64_t)>& completion) override
    {
        presented.push_back(notification.request.identifier);
        // Answers at once; the chosen option then shows up in PresentedOptions.
        completion(ios::kUNNotificationPresentationOptionAlert);
    }
    // Has no lock, so the test reads it only after WaitUntilIdle.
    std::vector<std::string> presented;
};

TEST_F(UserNotificationCenterFixture, RepeatingIntervalsStayPendingAndBackgroundArrivalsAreOnlyDelivered)
{
    PresentationRecordingDelegate delegate;
    Center().SetDelegate(&delegate);
    s_Now = 5000.0;
    // The clock is in place before the request is added, so the hour counts from 5000 and the
    // first firing is due at 8600.
    Center().SetClock([] { return s_Now; });
    ios::UNNotificationRequest request;
    request.identifier = "hourly";
    auto trigger = std::make_shared<ios::UNNotificationTrigger>();
    trigger->kind = ios::UNNotificationTrigger::kTimeInterval;
    trigger->timeInterval = 3600;
    trigger->repeats = true;
    request.trigger = trigger;
    Center().AddNotificationRequest(request, nullptr);
    // The request has to be registered before the time moves on.
    Center().WaitUntilIdle();

    s_Now += 3600;
    EXPECT_EQ(1, Center().FireDueNotifications());
    // The second firing, at 12200, happens in the background: it is counted as fired but does not
    // reach the delegate.
    Center().SetForeground(false);
    s_Now += 3600;
    EXPECT_EQ(1, Center().FireDueNotifications());
    // The time has not moved and the next firing is due at 15800, so nothing is left to fire.
    EXPECT_EQ(0, Center().FireDueNotifications());
    Center().WaitUntilIdle();
    EXPECT_EQ((std::vector<std::string>{"hourly"}), delegate.presented);
    EXPECT_EQ((std::vector<uint64_t>{ios::kUNNotificationPresentationOptionAlert}), Center().PresentedOptions());

    std::promise<size_t> pending, delivered;
    Center().GetPendingNotificationRequests([&](std::vector<ios::UNNotificationRequest> r)
                                            { pending.set_value(r.size()); });
    Center().GetDeliveredNotifications([&](std::vector<ios::UNNotification> n) { delivered.set_value(n.size()); });
    // A repeating request is still pending after two firings.
    EXPECT_EQ(1u, pending.get_future().get());
    EXPECT_EQ(1u, delivered.get_future().get()); // one entry per identifier
    // The delegate and the promises are locals that the centre's work refers to, so that work must
    // end before they do.
    Center().WaitUntilIdle();
}
} // namespace
