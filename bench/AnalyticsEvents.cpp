// A script custom event with ten parameters sent through the analytics service (custom limits, the
// hourly window, stamping, the dispatch record and its text), against writing the same record text with
// the JSON writer directly (reading the same clocks). Both sides print the events and record bytes they produced.

#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/ZorvaAnalytics/CoreStats/ZorvaAnalytics.h"
#include "Modules/ZorvaAnalytics/Dispatcher/DispatchEventData.h"
#include "Modules/ZorvaAnalytics/Dispatcher/DispatcherClock.h"
#include "Runtime/Utilities/Word.h"
#include "bench/BenchmarkMain.h"

#include <limits>

namespace
{
constexpr int kParams = 10;

// Started with a ready pipeline: every accepted record is handed on; the last one is kept for its size.
class BenchAnalytics : public ZorvaAnalytics
{
public:
    BenchAnalytics()
    {
        SetServiceEnabled("analytics", true);
        SetState(kStarted);
    }
    ~BenchAnalytics() override
    {
        if (last != nullptr)
            last->Release();
    }
    // The project settings manager is not loaded in a benchmark; its check is one lookup.
    int32_t GetStatus() const override { return kAnalyticsResultOk; }
    void Unlimited()
    {
        const_cast<AnalyticsServiceConfig&>(GetServiceConfig()).custom_event.max_event_per_hour =
            std::numeric_limits<uint32_t>::max();
    }

    DispatchEventData* last = nullptr;
    size_t handed = 0;

protected:
    bool IsDispatcherReady() override { return true; }
    void QueueRecord(DispatchEventData* record) override
    {
        record->Retain();
        if (last != nullptr)
            last->Release();
        last = record;
        ++handed;
    }
};

void Report(benchmark::State& state, size_t events, size_t bytes)
{
    state.counters["events"] = (double)events;
    state.counters["bytes"] = (double)bytes;
    state.SetItemsProcessed(state.iterations());
}

void FillParams(UserCustomEvent& event)
{
    for (int i = 0; i < kParams; ++i)
        event.AddParam(Format("param%d", i).c_str(), int32_t(i * 7));
}

void AnalyticsSendCustomEvent(benchmark::State& state)
{
    BenchAnalytics service;
    service.Unlimited();
    UserCustomEvent event("LevelComplete");
    FillParams(event);
    for (auto _ : state)
        Keep(service.SendCustomEvent(&event));
    Report(state, service.handed, service.last != nullptr ? service.last->text.size() : 0);
}
BENCHMARK(AnalyticsSendCustomEvent);

void DirectRecordText(benchmark::State& state)
{
    core::string keys[kParams];
    for (int i = 0; i < kParams; ++i)
        keys[i] = Format("param%d", i);
    size_t events = 0, bytes = 0;
    for (auto _ : state)
    {
        JSONWrite writer;
        core::string type = "analytics.custom.v1";
        core::string name = "LevelComplete";
        writer.Transfer(type, "type");
        writer.TransferField("msg", kNoTransferFlags,
                             [&]
                             {
                                 writer.TransferField("custom_params", kNoTransferFlags,
                                                      [&]
                                                      {
                                                          for (int i = 0; i < kParams; ++i)
                                                          {
                                                              int32_t value = i * 7;
                                                              writer.Transfer(value, keys[i].c_str());
                                                          }
                                                      });
                                 uint64_t ts = AnalyticsWallClockMs();
                                 uint64_t sinceStart = dispatcherclock::MonotonicMs() * 1000;
                                 writer.Transfer(ts, "ts");
                                 writer.Transfer(sinceStart, "t_since_start");
                                 writer.Transfer(name, "name");
                             });
        core::string text;
        writer.OutputToString(text, false);
        bytes = text.size();
        ++events;
        Keep(text);
    }
    Report(state, events, bytes);
}
BENCHMARK(DirectRecordText);
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"DirectRecordText", "AnalyticsSendCustomEvent"}},
                     .same = {"events/iteration", "bytes", "items"})
