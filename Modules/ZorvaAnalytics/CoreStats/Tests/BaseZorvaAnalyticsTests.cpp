/*
 * Drives the service through its states with a fake clock and checks which events are dropped,
 * parked or queued. RecordingAnalytics stands in for the dispatcher: it overrides the hooks the
 * base service calls, keeps each queued record, and notes each state handler that runs. The tests
 * jump to a state with Force, which runs no handler, and then ask for a real Transition when the
 * handler's work matters, such as the start that hands on parked events. The clock is one global
 * value that SetUp resets and the tests move by hand.
 */
#include "Modules/ZorvaAnalytics/CoreStats/BaseZorvaAnalytics.h"
#include "Modules/ZorvaAnalytics/Dispatcher/DispatchEventData.h"
#include "Modules/ZorvaAnalytics/Dispatcher/DispatcherClock.h"
#include "Modules/ZorvaAnalytics/Public/Events/BaseAnalyticsEvent.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
uint64_t g_ServiceNowMs = 0;
uint64_t ServiceClock()
{
    return g_ServiceNowMs;
}

// Keeps what the service hands to the upload pipeline.
class RecordingAnalytics : public BaseZorvaAnalytics
{
public:
    // Gives back the reference QueueRecord took on each record; the vector holds raw pointers and
    // would not do it.
    ~RecordingAnalytics() override
    {
        for (DispatchEventData* record : queued)
            record->Release();
    }

    bool dispatcherReady = false;
    std::vector<DispatchEventData*> queued;
    std::vector<int32_t> entered;

    std::vector<core::string> Types() const
    {
        std::vector<core::string> types;
        for (DispatchEventData* record : queued)
            types.push_back(record->eventName);
        return types;
    }
    // Sets the three flags Transition consults, so a table row can pick a combination without a
    // config request.
    void SetFlags(bool enabled, bool configApplied, bool newSession)
    {
        m_Enabled = enabled;
        m_ConfigApplied = configApplied;
        m_NewSessionPending = newSession;
    }
    void Force(int32_t state) { SetState(state); }

protected:
    bool IsDispatcherReady() override { return dispatcherReady; }
    void QueueRecord(DispatchEventData* record) override
    {
        // The pointer outlives this call in the vector, so the record needs a reference of its own
        // until the destructor releases it.
        record->Retain();
        queued.push_back(record);
    }
    void OnInitialize() override { Enter(kInitialized, [this] { BaseZorvaAnalytics::OnInitialize(); }); }
    void OnRequestConfig() override { Enter(kRequestingConfig, [this] { BaseZorvaAnalytics::OnRequestConfig(); }); }
    void OnStart() override { Enter(kStarted, [this] { BaseZorvaAnalytics::OnStart(); }); }
    void OnPause() override { Enter(kPaused, [this] { BaseZorvaAnalytics::OnPause(); }); }
    void OnStop() override { Enter(kStopped, [this] { BaseZorvaAnalytics::OnStop(); }); }

private:
    // The state is noted and the nested request tried before the base handler runs, so both happen
    // on every entry, whatever the base handler does.
    template <class F> void Enter(int32_t state, F&& base)
    {
        entered.push_back(state);
        // A request made from inside a handler is dropped.
        EXPECT_FALSE(Transition(kStopped));
        base();
    }
};

class BaseZorvaAnalyticsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_ServiceNowMs = 10000000;
        dispatcherclock::SetMonotonicMs(&ServiceClock);
        // With this switch off a send returns 0 and nothing is kept, so the event tests need it on
        // before their first send.
        service.SetServiceEnabled("deviceStats", true);
    }
    void TearDown() override { dispatcherclock::SetMonotonicMs(nullptr); }

    RecordingAnalytics service;
};
} // namespace

// The target is a wish, and the current state and flags decide where the service ends up. From
// kInitialized a request for kStarted goes to kRequestingConfig first. From there it reaches
// kStarted, or kPaused when the service is disabled. From kPaused it returns to kStarted directly
// only if a config was applied and no new session is pending.
TEST_F(BaseZorvaAnalyticsTest, TransitionsResolveAgainstTheCurrentState)
{
    typedef BaseZorvaAnalytics S;
    struct Case
    {
        int32_t current;
        int32_t target;
        bool enabled, applied, newSession;
        int32_t result;
    } cases[] = {
        {S::kCreated, S::kStarted, true, false, false, S::kCreated},
        {S::kCreated, S::kInitialized, true, false, false, S::kInitialized},
        {S::kStopped, S::kInitialized, true, false, false, S::kInitialized},
        {S::kStopped, S::kPaused, true, false, false, S::kStopped},
        {S::kInitialized, S::kPaused, true, false, false, S::kInitialized},
        {S::kInitialized, S::kStarted, true, false, false, S::kRequestingConfig},
        {S::kRequestingConfig, S::kStarted, true, false, false, S::kStarted},
        {S::kRequestingConfig, S::kStarted, false, false, false, S::kPaused},
        {S::kPaused, S::kStarted, true, true, false, S::kStarted},
        {S::kPaused, S::kStarted, true, false, false, S::kRequestingConfig},
        {S::kPaused, S::kStarted, true, true, true, S::kRequestingConfig},
        {S::kStarted, S::kPaused, true, true, false, S::kPaused},
        {S::kStarted, S::kStopped, true, true, false, S::kStopped},
        {S::kStarted, S::kStarted, true, true, false, S::kStarted},
    };
    for (const Case& c : cases)
    {
        // A new machine for each row keeps the list of entered states empty at the start, so the
        // count below belongs to this row alone.
        RecordingAnalytics machine;
        machine.Force(c.current);
        machine.SetFlags(c.enabled, c.applied, c.newSession);
        // True even where the state stays the same, as for kStopped to kPaused: the result says
        // the request was taken, not that anything changed.
        EXPECT_TRUE(machine.Transition(c.target));
        EXPECT_EQ(machine.GetState(), c.result) << c.current << " -> " << c.target;
        // One request runs at most one handler. Going from kInitialized towards kStarted enters
        // kRequestingConfig and stops there; a row that keeps its state enters nothing.
        EXPECT_EQ(machine.entered.size(), c.result == c.current ? 0u : 1u) << c.current << " -> " << c.target;
    }
}

TEST_F(BaseZorvaAnalyticsTest, EventsBeforeTheStartAreParkedAndHandedOnInOrder)
{
    BaseAnalyticsEvent first("first", 0), second("second", 1), stopped("stopped", DispatchEventData::kAcceptWhenStopped);
    // A parked event also answers 1, so the result does not tell parked from queued; only a
    // dropped event answers 0.
    EXPECT_EQ(service.SendEventWithDefaults(first, false, false), 1);
    EXPECT_EQ(service.SendEventWithDefaults(second, true, false), 1);  // dispatcher not ready yet
    EXPECT_EQ(service.SendEventWithDefaults(stopped, true, false), 1); // flag 4 goes at once
    EXPECT_EQ(service.Types(), (std::vector<core::string>{"analytics.stopped.v1"}));
    EXPECT_EQ(service.GetPendingCount(), 2u);

    service.dispatcherReady = true;
    BaseAnalyticsEvent now("now", 0);
    // A ready dispatcher lets this event through at once but does not release the two parked
    // earlier, so it overtakes them: the queue holds "stopped" and "now".
    service.SendEventWithDefaults(now, true, false);
    EXPECT_EQ(service.queued.size(), 2u);

    // Force only sets the state, and Transition then runs OnStart, the step that empties the
    // parked list.
    service.Force(BaseZorvaAnalytics::kRequestingConfig);
    service.Transition(BaseZorvaAnalytics::kStarted);
    EXPECT_EQ(service.GetPendingCount(), 0u);
    // The start's own events go first, then the parked ones.
    EXPECT_EQ(service.Types(),
              (std::vector<core::string>{"analytics.stopped.v1", "analytics.now.v1", "analytics.appResume.v1",
                                         "analytics.deviceInfo.v1", "analytics.first.v1", "analytics.second.v1"}));
    // Index 5 is "second", created with flag value 1: the flags survive the parking.
    EXPECT_EQ(service.queued[5]->flags, 1u);
    EXPECT_EQ(service.queued[5]->text.find(R"({"type":"analytics.second.v1","msg":{"ts":)"), 0u);
    // The fake clock stands at 10000000 ms and the field holds 10000000000, so it counts
    // microseconds.
    EXPECT_NE(service.queued[5]->text.find(R"("t_since_start":10000000000})"), core::string::npos);

    BaseAnalyticsEvent later("later", 0);
    // Once started, an event that does not ask to go now is queued directly too, which makes seven
    // records.
    service.SendEventWithDefaults(later, false, false);
    EXPECT_EQ(service.queued.size(), 7u);
}

// A version above 0 gives prefix, name and version joined by dots, with "analytics" in place of an
// empty prefix, and kind 2. Version 0 leaves the bare name and kind 0.
TEST_F(BaseZorvaAnalyticsTest, RecordKindAndTypeFollowTheVersion)
{
    service.dispatcherReady = true;
    struct Case
    {
        uint32_t version;
        const char* prefix;
        const char* type;
        uint32_t kind;
    } cases[] = {{1, "", "analytics.e.v1", 2}, {3, "game", "game.e.v3", 2}, {0, "", "e", 0}};
    for (const Case& c : cases)
    {
        BaseAnalyticsEvent event("e", 0);
        service.SendEvent(event, c.prefix, c.version, true, true);
        // Stops the test here if nothing was queued, since back() on an empty vector is undefined.
        ASSERT_FALSE(service.queued.empty());
        EXPECT_EQ(service.queued.back()->eventName, c.type);
        EXPECT_EQ(service.queued.back()->kind, c.kind);
    }
}

TEST_F(BaseZorvaAnalyticsTest, ADisabledServiceDropsEvents)
{
    service.dispatcherReady = true;
    BaseAnalyticsEvent event("e", 0);
    // Each switch is tried alone: first the service's own flag is off while "deviceStats" is on,
    // then the other way round. Either one is enough to drop the event, which is then neither
    // queued nor parked.
    service.SetFlags(false, false, false);
    EXPECT_EQ(service.SendEventWithDefaults(event, true, false), 0);
    service.SetFlags(true, false, false);
    service.SetServiceEnabled("deviceStats", false);
    EXPECT_EQ(service.SendEventWithDefaults(event, true, false), 0);
    EXPECT_TRUE(service.queued.empty());
    EXPECT_EQ(service.GetPendingCount(), 0u);
}

TEST_F(BaseZorvaAnalyticsTest, HourlyLimitSendsItsNoticesThroughTheSamePath)
{
    service.dispatcherReady = true;
    service.GetConfig().events.limits["analytics.tap.v1"].max_event_per_hour = 2;
    BaseAnalyticsEvent tap("tap", 0);
    for (int i = 0; i < 4; ++i)
    {
        // All four sends answer 1, although only the first two taps pass the limit of 2; an event
        // held back by the limit is not reported as 0.
        EXPECT_EQ(service.SendEventWithDefaults(tap, true, false), 1);
        g_ServiceNowMs += 1000;
    }
    // Notices are sent not-now: they wait for the start.
    EXPECT_EQ(service.Types(), (std::vector<core::string>{"analytics.tap.v1", "analytics.tap.v1"}));
    // The third tap raises the notice and the fourth adds no second one.
    ASSERT_EQ(service.GetPendingCount(), 1u);
    // Forced without a handler, so the parked notice stays parked while new events now go straight
    // to the queue.
    service.Force(BaseZorvaAnalytics::kStarted);
    g_ServiceNowMs += AnalyticsEventLimits::kWindowMs;
    service.SendEventWithDefaults(tap, true, false);
    // Two taps from the first window, the resumed notice, then the new tap. The notice comes
    // before the tap that triggered it and counts the third and fourth taps as its 2 dropped
    // events.
    ASSERT_EQ(service.queued.size(), 4u);
    EXPECT_EQ(service.queued[2]->eventName, "analytics.eventLimitResumed.v1");
    EXPECT_NE(service.queued[2]->text.find(R"("dropped_events":2,"name":"analytics.tap.v1")"), core::string::npos);
    EXPECT_EQ(service.queued[3]->eventName, "analytics.tap.v1");

    service.Force(BaseZorvaAnalytics::kRequestingConfig);
    service.Transition(BaseZorvaAnalytics::kStarted);
    // The real start adds its own two events and then the parked notice, so four records become
    // seven and the notice is the last.
    ASSERT_EQ(service.queued.size(), 7u);
    EXPECT_EQ(service.queued[6]->eventName, "analytics.eventLimitReached.v1");
    EXPECT_NE(service.queued[6]->text.find(R"("limit":2,"time_remaining_in_msec":2000,"limit_reached_in_msec":3598000)"),
              core::string::npos);
}
