// Upload bodies of the analytics dispatcher: 3,000 archived events of 200 bytes packed into a form-1 body
// ({"header":H,"events":E1,E2,...}) and a form-2 body ({"common":H} line, then one event per line) by the
// dispatcher's own functions, against a plain loop joining the same texts with the same separators into one
// reserved string. Both sides print the events and bytes they produced.

#include "Modules/ZorvaAnalytics/CoreStats/AnalyticsConfig.h"
#include "Modules/ZorvaAnalytics/Dispatcher/DataDispatcher.h"
#include "Modules/ZorvaAnalytics/Dispatcher/EventContainer.h"
#include "Runtime/Core/Containers/StringBuilder.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tests/Support/TemporaryFolder.h"
#include "bench/BenchmarkMain.h"

#include <string>

namespace
{
constexpr int kEvents = 3000;
constexpr size_t kEventBytes = 200;

struct Archived
{
    EventContainer container;
    DispatchConfig config;
};

// The events go through the archive once, so the benchmark packs what a later run reads back.
Archived& Events()
{
    static Archived* archived = [] {
        if (GetVirtualFileSystem() == nullptr)
            CreateVirtualFileSystem();
        static TemporaryFolder folder;
        Archived* made = new Archived();
        EventContainer written;
        written.archiveFolder = core::string(folder.Path().c_str());
        written.sessionHeader = "{\"appid\":\"bench\",\"sessionid\":42}";
        written.headerDirty = 1;
        for (int i = 0; i < kEvents; ++i)
        {
            std::string text = "{\"n\":" + std::to_string(i) + ",\"p\":\"";
            text.append(kEventBytes - text.size() - 2, 'a' + i % 26);
            text += "\"}";
            written.AddEvent(core::string(text.c_str()), 0);
        }
        written.Archive();
        static char buffer[2048];
        made->container.archiveFolder = written.archiveFolder;
        made->container.Load(written.name, buffer, sizeof(buffer));
        return made;
    }();
    return *archived;
}

void Report(benchmark::State& state, size_t events, size_t bytes)
{
    state.counters["events"] = (double)events;
    state.counters["bytes"] = (double)bytes;
    state.SetItemsProcessed(state.iterations() * (int64_t)events);
}

void AnalyticsBody(benchmark::State& state)
{
    Archived& archived = Events();
    const uint32_t form = (uint32_t)state.range(0);
    size_t events = 0, bytes = 0;
    for (auto _ : state)
    {
        ChunkedStringBuilder collected(512, kMemCloudService);
        uint64_t appendedBytes = 0;
        uint32_t malformed = 0;
        events = DataDispatcher::AppendEvents(collected, archived.container, 0, kEvents, form, 0, false, appendedBytes,
                                              malformed);
        const core::string body =
            DataDispatcher::BuildBody(form, archived.container.sessionHeader, collected, archived.config);
        bytes = body.size();
        Keep(body);
    }
    Report(state, events, bytes);
}
BENCHMARK(AnalyticsBody)->Arg(1)->Arg(2);

void PlainJoin(benchmark::State& state)
{
    Archived& archived = Events();
    const bool formOne = state.range(0) == 1;
    const std::string header = archived.container.sessionHeader.c_str();
    size_t events = 0, bytes = 0;
    for (auto _ : state)
    {
        std::string body;
        body.reserve(header.size() + kEvents * (kEventBytes + 1) + 32);
        body += formOne ? "{\"header\":" + header + ",\"events\":" : "{\"common\":" + header + "}\n";
        events = 0;
        for (const core::string& event : archived.container.events)
        {
            if (formOne && events != 0)
                body += ',';
            body.append(event.data(), event.size());
            if (!formOne)
                body += '\n';
            ++events;
        }
        if (formOne)
            body += '}';
        bytes = body.size();
        Keep(body);
    }
    Report(state, events, bytes);
}
BENCHMARK(PlainJoin)->Arg(1)->Arg(2);
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"PlainJoin", "AnalyticsBody"}}, .same = {"bytes", "events", "items"})
