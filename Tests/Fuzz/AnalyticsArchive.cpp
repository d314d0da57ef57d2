// Fuzzes what an earlier run (or any other program) left in the analytics archive: the input becomes
// container folders (their names and their "e", "s", "g" and "p" files), which the next run's dispatcher
// lists, loads, packs into bodies and posts to a loopback sink, until each delivered or unreadable folder is
// marked and deleted and the dispatcher stops.
//
// Input: entries split by 0x1e; in each, the folder name up to the first 0x1f, then the "e", "s", "g" and
// "p" texts split by 0x1f. The first byte picks the body limits and form. Addresses inside "g" are replaced
// by the sink's, so nothing leaves the machine.

#include "Modules/ZorvaAnalytics/CoreStats/AnalyticsConfig.h"
#include "Modules/ZorvaAnalytics/Dispatcher/CloudJobScheduler.h"
#include "Modules/ZorvaAnalytics/Dispatcher/DataDispatcher.h"
#include "Modules/ZorvaAnalytics/Dispatcher/DispatcherClock.h"
#include "Modules/ZorvaAnalytics/Dispatcher/EventContainer.h"
#include "Platform/iOS/URLSession.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tests/Fuzz/FuzzSandbox.h"
#include "Tests/Support/LoopbackHttpServer.cpp"
#include "Tools/DataWriters/EngineBringUp.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace
{
uint64_t FixedWallMs()
{
    return 1700000000000ull;
}

struct Sink
{
    LoopbackHttpServer* server = nullptr;
    std::string archive;
};

Sink& Setup()
{
    static Sink sink = [] {
        BringUpObjectModel();
        CreateBackgroundJobQueue();
        CreateVirtualFileSystem();
        ios::URLSessionConfiguration::SetDefaultIdleTimeout(1.0);
        dispatcherclock::SetWallMs(&FixedWallMs);
        Sink made;
        made.server = new LoopbackHttpServer([](const LoopbackHttpRequest& request, LoopbackHttpConnection& connection) {
            // Some bodies are refused so that 4xx answers take their path too.
            connection.Send(LoopbackHttpServer::Response(request.body.size() % 7 == 3 ? 404 : 200, "ok"));
        });
        made.archive = fuzzsandbox::Make("analytics-archive") + "/ArchivedEvents";
        return made;
    }();
    return sink;
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;)
    {
        size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return parts;
        start = at + 1;
    }
}

void WriteFile(const std::string& path, const std::string& content)
{
    if (FILE* file = std::fopen(path.c_str(), "wb"))
    {
        std::fwrite(content.data(), 1, content.size(), file);
        std::fclose(file);
    }
}

bool Settled(DataDispatcher& dispatcher, CloudJobScheduler& scheduler)
{
    std::atomic<bool> reached{false};
    scheduler.Schedule([](void* flag) { static_cast<std::atomic<bool>*>(flag)->store(true); }, &reached);
    for (int i = 0; i < 5000 && !reached.load(); ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    return reached.load() && dispatcher.GetStepState() != DataDispatcher::kSent;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Sink& sink = Setup();
    fuzzsandbox::RemoveTree(fuzzsandbox::Root());
    mkdir(fuzzsandbox::Root().c_str(), 0700);
    mkdir(sink.archive.c_str(), 0700);
    if (size == 0)
        return 0;

    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string sinkUrl = sink.server->Url("/grouped");
    std::vector<std::string> entries = Split(input, '\x1e');
    if (entries.size() > 8)
        entries.resize(8);
    for (const std::string& entry : entries)
    {
        std::vector<std::string> parts = Split(entry, '\x1f');
        std::string name = parts[0].substr(0, 64);
        for (char& c : name)
            if (c == '/' || c == '\0')
                c = '_';
        if (name.empty() || name == "." || name == "..")
            continue;
        const std::string folder = sink.archive + "/" + name;
        mkdir(folder.c_str(), 0700);
        const char* files[] = {"e", "s", "g", "p"};
        for (size_t i = 0; i < 4 && i + 1 < parts.size(); ++i)
        {
            std::string content = parts[i + 1];
            size_t bar = i == 2 ? content.find('|') : std::string::npos;
            if (bar != std::string::npos)
                content = content.substr(0, bar + 1) + sinkUrl;
            WriteFile(folder + "/" + files[i], content);
        }
    }

    DispatchConfig config;
    config.format = (data[0] & 1) ? 2 : 1;
    config.maxNumInGroup = (data[0] >> 1) & 7;
    config.maxKbytesInGroup = (data[0] >> 4) & 3;
    config.maxContinuousRequest = 0;
    config.archivedSessionExpirySec = (data[0] & 0x80) ? 3600 : 0;
    config.eventsUrl = sink.server->Url("/events").c_str();
    config.eventsNewUrl = sink.server->Url("/new").c_str();

    static char buffer[2048];
    {
        CloudJobScheduler scheduler;
        DataDispatcher dispatcher;
        if (!scheduler.Start() ||
            !dispatcher.Init(core::string(sink.archive.c_str()), buffer, sizeof(buffer), &scheduler) ||
            !dispatcher.Start(&config, WebRequestRestHeaderMap(kMemWebRequest)))
            __builtin_trap();
        // Posts answer within milliseconds; the walk is over once the worker idles between answers.
        for (int i = 0; i < 400 && !(dispatcher.GetStepState() == DataDispatcher::kIdle && Settled(dispatcher, scheduler));
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        dispatcher.Stop();
        if (dispatcher.GetStepState() != DataDispatcher::kFinished)
            __builtin_trap();
        scheduler.Stop();
    }
    GetBackgroundJobQueue()->ExecuteMainThreadJobs();

    // Every folder that was delivered, dropped or unreadable is gone; nothing left the archive.
    fuzzsandbox::CheckTree(
        fuzzsandbox::Root(), [&](const std::string& path) { return fuzzsandbox::Within(path, fuzzsandbox::Root()); },
        "outside the sandbox");
    return 0;
}
