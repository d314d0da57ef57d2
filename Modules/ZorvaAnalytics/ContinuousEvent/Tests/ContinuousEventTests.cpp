// Continuous events: the statistics and histograms of the event data for each sample type, and the manager
// that makes events from configurations, samples profiler markers and sends the finished statistics.

#include "Modules/ZorvaAnalytics/ContinuousEvent/EventData.h"
#include "Modules/ZorvaAnalytics/ContinuousEvent/Factory.h"
#include "Modules/ZorvaAnalytics/ContinuousEvent/Manager.h"
#include "Modules/ZorvaAnalytics/CoreStats/BaseZorvaAnalytics.h"
#include "Modules/ZorvaAnalytics/Public/Events/BaseAnalyticsEvent.h"
#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cfloat>
#include <thread>
#include <string>
#include <vector>

namespace continuouseventtest
{
using namespace ZorvaEngine::Analytics::ContinuousEvent;

// Keeps what the manager dispatches instead of sending it.
class Dispatched : public IEventDataDispatcher
{
public:
    // Rendering to text inside the call matters: Report resets the data right after dispatching,
    // so a reference kept for later would show emptied statistics.
    void Dispatch(EventData& data) override
    {
        JSONWrite writer;
        data.WriteFields(writer);
        core::string text;
        writer.OutputToString(text, false);
        documents.emplace_back(text.c_str());
    }
    // Parses the newest text afresh on each call and hands the document over by value. At least
    // one dispatch must have happened, because back() on an empty vector is undefined; the tests
    // assert the number of documents first where that is in doubt.
    rapidjson::Document Last() const
    {
        rapidjson::Document document;
        document.Parse(documents.back().c_str());
        return document;
    }
    std::vector<std::string> documents;
};

// The defaults describe an event without a histogram that samples on every update, since an
// interval of 0 never makes it wait, and reports after one second.
EventDataConfig Config(const char* collector, const char* thresholds = "", float interval = 0.0f, float period = 1.0f,
                       bool custom = false)
{
    EventDataConfig config;
    config.collector_name = collector;
    config.histogram_thresholds = thresholds;
    config.interval = interval;
    config.period = period;
    config.custom = custom;
    return config;
}

// With a null collector the samples come only from AddSample, and the period of 1000 seconds keeps
// Update from reporting by itself. The caller ends the data's life with Release.
template <class T> EventDataT<T>* NewData(const char* thresholds)
{
    EventDataT<T>* data = ZORVA_NEW(EventDataT<T>, kMemDefault)(nullptr);
    data->Configure("perf.test.v1", true, Config("x", thresholds, 0.0f, 1000.0f));
    return data;
}

// Copies the counts into a standard vector so that one comparison covers size and content, and a
// failure prints all the buckets.
std::vector<int32_t> Buckets(const dynamic_array<int32_t>& counts)
{
    return std::vector<int32_t>(counts.begin(), counts.end());
}

// Each block takes another sample type, because the lowest bound, the parsing of the thresholds
// and the written bucket names depend on it.
TEST(ContinuousEventDataTest, ThresholdsAndBucketsForEachSampleType)
{
    {
        // Unsorted numbers with stray spaces come out ascending as 2, 5, 10, behind a lowest bound
        // that is added for the type. Three numbers therefore give four bounds.
        EventDataT<float>* data = NewData<float>("10, 2 ,5");
        const dynamic_array<float>& bounds = data->GetThresholds();
        ASSERT_EQ(bounds.size(), 4u);
        EXPECT_EQ(bounds[0], -FLT_MAX);
        EXPECT_EQ(bounds[1], 2.0f);
        EXPECT_EQ(bounds[2], 5.0f);
        EXPECT_EQ(bounds[3], 10.0f);
        // A bucket takes samples above the previous bound up to and including its own: 1 and 2
        // fall under bound 2, and 3 under bound 5. The last bucket also takes what lies beyond its
        // bound, so 7, 11 and 100 all count there, which gives {0, 2, 1, 3}.
        for (float sample : {1.0f, 2.0f, 3.0f, 7.0f, 11.0f, 100.0f})
            data->AddSample(sample);
        EXPECT_EQ(Buckets(data->GetBucketCounts()), (std::vector<int32_t>{0, 2, 1, 3}));
        // An empty text keeps the bounds and counts.
        data->Configure("perf.test.v1", true, Config("x", "", 0.0f, 1000.0f));
        EXPECT_EQ(data->GetThresholds().size(), 4u);
        EXPECT_EQ(Buckets(data->GetBucketCounts()), (std::vector<int32_t>{0, 2, 1, 3}));
        data->Release();
    }
    {
        // Empty entries between commas are skipped and not read as 0, so only the 3 and the added
        // lowest bound remain.
        EventDataT<int>* data = NewData<int>(",,3,,");
        ASSERT_EQ(data->GetThresholds().size(), 2u);
        EXPECT_EQ(data->GetThresholds()[0], -2147483647);
        // Bucket 0 is reached only at or below the lowest bound. The first sample lies exactly on
        // it and the second is beyond the range of int, so both count there, while 2 falls under
        // the bound 3.
        data->AddSample(-2147483647.0);
        data->AddSample(-3000000000.0);
        data->AddSample(2.0);
        EXPECT_EQ(Buckets(data->GetBucketCounts()), (std::vector<int32_t>{2, 1}));
        data->Release();
    }
    {
        // For an unsigned type the lowest bound is 0, so a sample of 0 lands in bucket "0". The
        // bucket for 5 stays empty and is left out of the written histogram, hence the single
        // member.
        EventDataT<unsigned long long>* data = NewData<unsigned long long>("5");
        data->AddSample(0.0);
        Dispatched out;
        data->Report(out);
        ASSERT_EQ(out.documents.size(), 1u);
        rapidjson::Document document = out.Last();
        ASSERT_TRUE(document["histogram"].IsObject());
        EXPECT_EQ(document["histogram"].MemberCount(), 1u);
        EXPECT_EQ(document["histogram"]["0"].GetInt(), 1);
        data->Release();
    }
}

// Checks the figures through the written document instead of the getters, so the number types in
// the JSON are covered as well.
TEST(ContinuousEventDataTest, MeansVariancesAndTheirWrittenTypes)
{
    struct Case
    {
        std::vector<double> samples;
        double mean;
        double variance;
    };
    // The variance divides by the count less one: 1 and 3 lie 1 away from the mean 2, giving (1 +
    // 1) / 1 = 2, and 1, 2, 3 give (1 + 0 + 1) / 2 = 1. A single sample would divide by zero, so
    // it is defined as 0.
    const Case cases[] = {{{1, 3}, 2, 2}, {{1, 2, 3}, 2, 1}, {{5}, 5, 0}};
    for (const Case& c : cases)
    {
        EventDataT<double>* data = NewData<double>("");
        for (double sample : c.samples)
            data->AddSample(sample);
        Dispatched out;
        data->Report(out);
        rapidjson::Document document = out.Last();
        EXPECT_DOUBLE_EQ(document["mean"].GetDouble(), c.mean);
        EXPECT_DOUBLE_EQ(document["variance"].GetDouble(), c.variance);
        EXPECT_EQ(document["count"].GetInt(), static_cast<int>(c.samples.size()));
        // The collector's timing is written only for data that has a collector, and this data was
        // fed by hand.
        EXPECT_FALSE(document.HasMember("collector_perf_ns"));
        EXPECT_EQ(data->GetCount(), 0); // reset after the report
        data->Release();
    }
    // The mean is written in the sample type: 1 and 2 average 1.5, which goes out as the unsigned
    // integer 1.
    EventDataT<unsigned long long>* unsignedData = NewData<unsigned long long>("");
    unsignedData->AddSample(1.0);
    unsignedData->AddSample(2.0);
    Dispatched out;
    unsignedData->Report(out);
    EXPECT_TRUE(out.Last()["mean"].IsUint64());
    EXPECT_EQ(out.Last()["mean"].GetUint64(), 1u);
    unsignedData->Release();
}

// Returns 1, 2, 3 and so on, and exposes the number of calls, so a test can tell how often an
// update sampled.
struct Counter : public CollectorT<float>
{
    float Collect() override { return static_cast<float>(++calls); }
    int calls = 0;
};

// Follows one set of data driven by a collector and one fed by hand through the interval and
// period timers; both report into the same dispatcher.
TEST(ContinuousEventDataTest, IntervalsPeriodsAndLateBounds)
{
    // The test keeps its own reference to the counter and gives it up separately, after the
    // data's.
    Counter* counter = ZORVA_NEW(Counter, kMemDefault)();
    EventDataT<float>* data = ZORVA_NEW(EventDataT<float>, kMemDefault)(counter);
    data->Configure("perf.test.v1", true, Config("x", "", 0.5f, 1000.0f));
    Dispatched out;
    // An update takes at most one sample, however many intervals have passed, and subtracts one
    // interval from the timer. With 1.2 seconds per update and an interval of 0.5, the timer reads
    // 0.7, then 1.9 - 0.5 = 1.4, then 2.1. The surplus is carried over, not dropped.
    for (int i = 1; i <= 3; ++i)
    {
        data->Update(out, 1.2f);
        EXPECT_EQ(counter->calls, i);
        EXPECT_NEAR(data->GetIntervalTimer(), 0.7f * i, 1e-5f);
    }
    data->Release();
    counter->Release();

    EventDataT<float>* periodic = NewData<float>("");
    periodic->Configure("perf.test.v1", true, Config("x", "", 0.0f, 60.0f));
    // 120 steps of 0.5 seconds reach the period of 60 exactly, as 0.5 has an exact binary form.
    // The one document is this report: the first data saw only 3.6 of its 1000 seconds and sent
    // nothing.
    for (int i = 0; i < 120; ++i)
        periodic->AddSample(1.0f), periodic->Update(out, 0.5f);
    ASSERT_EQ(out.documents.size(), 1u);
    EXPECT_EQ(out.Last()["elapsed_time_ms"].GetUint64(), 60000u);

    // Bounds installed after the last sample of a period: counters zero, so an empty histogram goes out.
    periodic->AddSample(3.0f);
    periodic->Configure("perf.test.v1", true, Config("x", "1,2", 0.0f, 60.0f));
    periodic->Report(out);
    ASSERT_TRUE(out.Last()["histogram"].IsObject());
    EXPECT_EQ(out.Last()["histogram"].MemberCount(), 0u);
    // Disabled: no timer moves.
    periodic->Configure("perf.test.v1", false, Config("x", "", 0.0f, 60.0f));
    periodic->Update(out, 100.0f);
    EXPECT_EQ(periodic->GetPeriodTimer(), 0.0f);
    periodic->Release();
}

// Covers the path where values and statistics stay signed 64-bit integers from the bounds to the
// written document.
TEST(ContinuousEventDataTest, SignedSixtyFourBitSamples)
{
    EventDataT<long long>* data = NewData<long long>("10, 20,, 30");
    const dynamic_array<long long>& bounds = data->GetThresholds();
    ASSERT_EQ(bounds.size(), 4u);
    // The lowest bound is the negated maximum, one above the smallest value the type can hold.
    EXPECT_EQ(bounds[0], -9223372036854775807LL);
    EXPECT_EQ(bounds[1], 10);
    EXPECT_EQ(bounds[3], 30);
    // Histogram members are named after the upper bound of their bucket. 5 goes to "10", 15 and 20
    // to "20", and 25 to "30", where 35 joins it because the last bucket is open at the top.
    for (double sample : {5.0, 15.0, 25.0, 35.0, 20.0})
        data->AddSample(sample);
    Dispatched out;
    data->Report(out);
    rapidjson::Document document = out.Last();
    // This is a reference into the document, so the document has to be kept in a local variable
    // here; a temporary from Last() would be gone after the statement.
    const rapidjson::Value& histogram = document["histogram"];
    EXPECT_EQ(histogram["10"].GetInt(), 1);
    EXPECT_EQ(histogram["20"].GetInt(), 2); // 15, and 20 on its bound
    EXPECT_EQ(histogram["30"].GetInt(), 2);
    EXPECT_TRUE(document["min"].IsInt64());

    // A period without samples dispatches nothing and still resets.
    data->Report(out);
    EXPECT_EQ(out.documents.size(), 1u);
    data->AddSample(4.0);
    data->AddSample(6.0);
    data->Report(out);
    // Only 4 and 6 may count: mean 5 and variance (1 + 1) / 1 = 2. Had the five earlier samples
    // survived, the mean would be 110 / 7, written as 15.
    EXPECT_EQ(out.Last()["mean"].GetInt64(), 5);
    EXPECT_EQ(out.Last()["variance"].GetInt64(), 2);
    data->Release();
}

// An analytics service that keeps what it is asked to send.
class RecordingService : public BaseZorvaAnalytics
{
public:
    struct Sent
    {
        std::string name;
        std::string prefix;
        uint32_t version;
        std::string params;
        bool custom;
    };
    // Copies everything into strings at once, so that the record does not depend on the event
    // after the call returns.
    int SendEvent(BaseAnalyticsEvent& event, const char* prefix, uint32_t version, bool, bool) override
    {
        // A null prefix is stored as an empty string, since building a std::string from a null
        // pointer is undefined.
        Sent sent{event.GetName().c_str(), prefix != nullptr ? prefix : "", version, "", false};
        // A custom event carries the name of interest in GetCustomName, so that replaces the name
        // taken from GetName.
        if (auto* custom = dynamic_cast<UserCustomEvent*>(&event))
        {
            sent.name = custom->GetCustomName().c_str();
            sent.custom = true;
        }
        // Events without parameters leave params empty; the two casts are independent, so a custom
        // event can have its parameters recorded too.
        if (auto* withParams = dynamic_cast<BaseAnalyticsEventWithParam*>(&event))
        {
            core::string text;
            withParams->GetParams().OutputToString(text, false);
            sent.params = text.c_str();
        }
        sent_.push_back(sent);
        return 1;
    }
    std::vector<Sent> sent_;
};

// Global because the collector is a plain function pointer without a context argument. The value
// outlives each test, so a test that checks it must set it first.
unsigned long long g_Value = 0;
unsigned long long ReadValue()
{
    return g_Value;
}

// Walks one collector through the life of its events: creation, a second configuration under the
// same name, further events from the same collector, a remote configuration and finally the
// reports.
TEST(ContinuousEventManagerTest, EventsComeFromTheirCollectorsFactoryAndKeepItWhenConfiguredAgain)
{
    RecordingService service;
    Manager& manager = service.GetContinuousEvents();
    // Has to come before ConfigureEvent, which looks the collector up by name and returns null
    // when it finds none.
    AddFunctorCollector(manager, "col_value", &ReadValue);
    EventData* first = manager.ConfigureEvent("perf.valueA.v1", true, Config("col_value", "", 0.0f, 10.0f));
    ASSERT_NE(first, nullptr);
    // The cast holds because the factory builds data for the return type of the registered
    // function, here unsigned long long.
    auto* typed = static_cast<EventDataT<unsigned long long>*>(first);
    CollectorT<unsigned long long>* collector = typed->GetCollector();
    ASSERT_NE(collector, nullptr);

    // The full event name is the identity: the same object comes back with the new settings, so
    // pointers held to it stay valid. The two thresholds become three bounds with the lowest one
    // in front.
    EXPECT_EQ(manager.ConfigureEvent("perf.valueA.v1", false, Config("col_value", "1,2", 2.0f, 20.0f, true)), first);
    EXPECT_EQ(typed->GetCollector(), collector);
    EXPECT_EQ(first->GetInterval(), 2.0f);
    EXPECT_EQ(first->GetPeriod(), 20.0f);
    EXPECT_TRUE(first->IsCustom());
    EXPECT_FALSE(first->IsEnabled());
    EXPECT_EQ(typed->GetThresholds().size(), 3u);

    // A second event naming the collector gets its own data from the same factory.
    EventData* second = manager.ConfigureEvent("perf.valueB.v1", true, Config("col_value", "", 0.0f, 10.0f));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);

    // From a remote configuration: a period of 0 or no collector makes no event.
    NamedLimitEventConfig events;
    events["perf.zeroPeriod.v1"].continuous_event_config = Config("col_value", "", 0.0f, 0.0f);
    events["perf.noCollector.v1"].continuous_event_config = Config("", "", 0.0f, 5.0f);
    events["perf.valueC.v1"].continuous_event_config = Config("col_value", "", 0.0f, 5.0f);
    manager.ConfigureEvents(events);
    // valueA, valueB and valueC; the two unusable entries are skipped without stopping the valid
    // one after them.
    EXPECT_EQ(manager.GetEventCount(), 3u);
    EXPECT_EQ(manager.FindEventData("perf.zeroPeriod.v1"), nullptr);
    EXPECT_NE(manager.FindEventData("perf.valueC.v1"), nullptr);

    // Samples reach the service: prefix, name and version from the full name.
    g_Value = 17;
    // With an interval of 0 each enabled event samples once, and 10 seconds complete both the
    // period of 10 and the period of 5. valueC still reports only once, although two of its
    // periods fit into the step.
    manager.Update(10.0f);
    ASSERT_EQ(service.sent_.size(), 2u); // valueA is disabled
    EXPECT_EQ(service.sent_[0].name, "valueB");
    EXPECT_EQ(service.sent_[1].name, "valueC");
    EXPECT_EQ(service.sent_[0].prefix, "perf");
    EXPECT_EQ(service.sent_[0].version, 1u);
    rapidjson::Document params;
    params.Parse(service.sent_[0].params.c_str());
    // One sample was taken, so the mean is that sample.
    EXPECT_EQ(params["mean"].GetUint64(), 17u);
    EXPECT_TRUE(params.HasMember("collector_perf_ns"));
}

// Separates events with samples, which Clear still reports, from one without, which it drops
// silently.
TEST(ContinuousEventManagerTest, ClearReportsWhatWasSampledThenForgetsEverything)
{
    RecordingService service;
    Manager& manager = service.GetContinuousEvents();
    AddFunctorCollector(manager, "col_value", &ReadValue);
    EXPECT_EQ(manager.GetScriptTypeFactoryCount(), 4u);
    manager.ConfigureEvent("perf.sampled.v1", true, Config("col_value", "", 0.0f, 100.0f));
    manager.ConfigureEvent("custom.sampledCustom.v2", true, Config("col_value", "", 0.0f, 100.0f, true));
    manager.ConfigureEvent("perf.idle.v1", true, Config("col_value", "", 0.0f, 100.0f));
    // One second is far below the period of 100, so each event takes a sample and none reports
    // yet.
    manager.Update(1.0f);
    // Empties this event again, so that Clear finds nothing to send for it.
    manager.FindEventData("perf.idle.v1")->Reset(false);
    manager.SetReportOnClear();
    manager.Clear();
    ASSERT_EQ(service.sent_.size(), 2u);
    // The custom event goes out first although it was configured second: the order follows the
    // full names, and "custom." sorts before "perf.".
    EXPECT_TRUE(service.sent_[0].custom);
    EXPECT_EQ(service.sent_[0].name, "sampledCustom");
    EXPECT_EQ(service.sent_[1].name, "sampled");
    EXPECT_EQ(manager.GetEventCount(), 0u);
    EXPECT_EQ(manager.GetScriptTypeFactoryCount(), 0u);
    EXPECT_EQ(manager.FindFactory("col_value"), nullptr);
    // Clear dropped the collector's factory together with the events, so a name that worked before
    // is unknown now.
    EXPECT_EQ(manager.ConfigureEvent("perf.sampled.v1", true, Config("col_value", "", 0.0f, 100.0f)), nullptr);
}

// Stands in for the profiler lookup and lets the manager behave as if no profiler were running.
ProfilerManager* NoProfiler()
{
    return nullptr;
}

// Without a profiler it cannot be known whether a name is a marker, so the configuration is kept
// as pending; with one, the same kind of name is rejected at once.
TEST(ContinuousEventManagerTest, WithoutAProfilerUnknownCollectorsWaitAndDuplicatesAreRefused)
{
    RecordingService service;
    Manager& manager = service.GetContinuousEvents();
    Manager::SetProfilerLookup(&NoProfiler);
    LogCapture log;
    EXPECT_EQ(manager.ConfigureEvent("perf.later.v1", true, Config("col_missing", "", 1.0f, 10.0f)), nullptr);
    // Equal to the pending configuration in every field, so it is refused with the logged message.
    EXPECT_EQ(manager.ConfigureEvent("perf.later.v1", true, Config("col_missing", "", 1.0f, 10.0f)), nullptr);
    // Larger and smaller intervals and periods are other configurations, not duplicates.
    EXPECT_EQ(manager.ConfigureEvent("perf.later.v1", true, Config("col_missing", "", 5.0f, 10.0f)), nullptr);
    EXPECT_EQ(manager.ConfigureEvent("perf.later.v1", true, Config("col_missing", "", 1.0f, 30.0f)), nullptr);
    EXPECT_EQ(manager.ConfigureEvent("perf.later.v1", true, Config("col_missing", "", 0.5f, 10.0f)), nullptr);
    // The lookup is static and shared by all managers, so it has to be restored for later tests.
    // Doing it before the first ASSERT ensures that a failing one cannot return early and leave it
    // replaced.
    Manager::SetProfilerLookup(nullptr);
    const std::string message =
        "ContinuousEvent::Manager : already have a pending event config for collector named col_missing\n";
    const std::string console = log.Console();
    ASSERT_NE(console.find(message), std::string::npos);
    // The first and the last occurrence coincide only if the message was logged exactly once.
    EXPECT_EQ(console.find(message), console.rfind(message));
    // Five calls less one duplicate: interval and period pairs (1, 10), (5, 10), (1, 30) and (0.5,
    // 10).
    EXPECT_EQ(manager.GetPendingConfigCount(), 4u);
    EXPECT_EQ(manager.GetEventCount(), 0u);
    // With the profiler, a name that is neither a collector nor a marker makes nothing.
    EXPECT_EQ(manager.ConfigureEvent("perf.nothing.v1", true, Config("col_nothing", "", 1.0f, 10.0f)), nullptr);
    EXPECT_EQ(manager.GetEventCount(), 0u);
}

// Uses real profiler markers as collectors. Both events are created, but only the one whose own
// name equals the marker's name receives samples.
TEST(ContinuousEventManagerTest, MarkerSectionsReachOnlyTheEventNamedLikeTheMarker)
{
    // Without a profiler the marker names would not resolve and both configurations would only be
    // kept as pending.
    ASSERT_NE(GetProfilerManager(), nullptr);
    static ProfilerMarker sampled(0, "perf.markerTime.v1");
    static ProfilerMarker other(0, "Test.OtherMarker");
    RecordingService service;
    Manager& manager = service.GetContinuousEvents();
    EventData* named = manager.ConfigureEvent("perf.markerTime.v1", true, Config("perf.markerTime.v1", "", 0.0f, 100.0f));
    EventData* renamed = manager.ConfigureEvent("perf.renamed.v1", true, Config("Test.OtherMarker", "", 0.0f, 100.0f));
    ASSERT_NE(named, nullptr);
    ASSERT_NE(renamed, nullptr);
    for (int update = 0; update < 3; ++update)
    {
        // Two sections between updates make one sample.
        for (int i = 0; i < 2; ++i)
        {
            // Destruction runs in reverse, so the section of the second marker closes first and
            // lies inside that of the first.
            ProfilerMarkerScope a(sampled);
            ProfilerMarkerScope b(other);
        }
        manager.Update(1.0f);
    }
    // Read before Clear, which forgets the events these pointers refer to. Six sections in three
    // updates make three samples.
    EXPECT_EQ(static_cast<EventDataT<unsigned long long>*>(named)->GetCount(), 3);
    EXPECT_GT(static_cast<EventDataT<unsigned long long>*>(named)->GetMean(), 0.0);
    EXPECT_EQ(static_cast<EventDataT<unsigned long long>*>(renamed)->GetCount(), 0);
    manager.Clear();
    // The callbacks are gone with the samplers.
    { ProfilerMarkerScope after(sampled); }
    manager.Update(1.0f);
}
} // namespace continuouseventtest

namespace continuouseventtest
{
// Applies the same configuration once on the main thread and once from a worker, because only the
// first may create events straight away.
TEST(ContinuousEventManagerTest, TheServicesConfigurationMakesTheEventsOnTheMainThread)
{
    // Both events sit in "limits" as an object keyed by full event name. Each has a collector and
    // a period above 0, the two things needed for an event to be made.
    const char* text = "{\"connect\":{\"events\":{\"limits\":{"
                       "\"perf.value.v1\":{\"continuous_event_config\":{\"collector_name\":\"col_value\",\"period\":5}},"
                       "\"perf.other.v1\":{\"continuous_event_config\":{\"collector_name\":\"col_value\",\"period\":5}}}}}}";
    RecordingService service;
    Manager& manager = service.GetContinuousEvents();
    // The factory must be known before the configuration is applied, or the names in it would find
    // no collector.
    AddFunctorCollector(manager, "col_value", &ReadValue);
    {
        JSONRead reader(text, kNoTransferInstructionFlags, kMemTempAlloc);
        service.ApplyConfig("connect", reader);
    }
    EXPECT_NE(manager.FindEventData("perf.value.v1"), nullptr);
    EXPECT_EQ(manager.GetEventCount(), 2u);

    // From the pipeline's worker the events wait for the next update on the main thread.
    RecordingService second;
    AddFunctorCollector(second.GetContinuousEvents(), "col_value", &ReadValue);
    std::thread worker([&] {
        JSONRead reader(text, kNoTransferInstructionFlags, kMemTempAlloc);
        second.ApplyConfig("connect", reader);
    });
    // Joining first means the worker has finished with the service before this thread looks at it,
    // so a count of 0 shows deferral and not a race.
    worker.join();
    EXPECT_EQ(second.GetContinuousEvents().GetEventCount(), 0u);
    // This update on the main thread creates the waiting events.
    second.UpdateAnalytics(1.0);
    EXPECT_EQ(second.GetContinuousEvents().GetEventCount(), 2u);
}
} // namespace continuouseventtest
