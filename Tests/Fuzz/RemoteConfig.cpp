// Fuzzes the analytics documents that come from outside: the bytes as a downloaded remote configuration,
// delivered to the store the way the dispatcher hands it over (twice, then again after the hash is
// cleared), with the "connect" section read into the analytics configuration and the dispatcher settings
// made from it, the "analytics" section into the service's record and the "performance" section walked
// through the store's values; and the same bytes as the persistent-values text of an earlier run, read,
// written back and read again. Then the whole way a player takes the answer: an analytics service waiting
// for its configuration restores the bytes as the "config" file, applies them through the store and starts,
// runs one update, and pauses, which writes its queued events as containers into its folder on disk. Every
// address the document names is replaced by a loopback sink's, so nothing leaves the machine.

#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/ZorvaAnalytics/CoreStats/AnalyticsConfig.h"
#include "Modules/ZorvaAnalytics/CoreStats/PersistentValues.h"
#include "Modules/ZorvaAnalytics/CoreStats/RemoteConfigStore.h"
#include "Modules/ZorvaAnalytics/CoreStats/ZorvaAnalytics.h"
#include "Modules/ZorvaAnalytics/Dispatcher/DispatcherClock.h"
#include "Platform/iOS/URLSession.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tests/Fuzz/FuzzSandbox.h"
#include "Tests/Support/LoopbackHttpServer.cpp"
#include "Tools/DataWriters/EngineBringUp.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
bool Quiet(LogType, const char*, va_list)
{
    return false;
}

struct Parties
{
    RemoteConfigStore* store = nullptr;
    AnalyticsConfig config;
    AnalyticsServiceConfig service;
    DispatchConfig dispatch;
    size_t walked = 0;
};

size_t Walk(const ConfigValue& value)
{
    size_t count = 1 + value.text.size();
    for (const ConfigValue& element : value.elements)
        count += Walk(element);
    for (const auto& member : value.members)
        count += member.first.size() + Walk(member.second);
    return count;
}

void OnConnect(const void* user, const char* name, JSONRead& reader, bool, bool present)
{
    Parties& parties = *const_cast<Parties*>(static_cast<const Parties*>(user));
    if (!present)
        return;
    parties.config.Read(name, reader);
    UpdateDispatchConfig(parties.dispatch, parties.config, 1);
}

void OnAnalytics(const void* user, const char* name, JSONRead& reader, bool, bool present)
{
    Parties& parties = *const_cast<Parties*>(static_cast<const Parties*>(user));
    if (present)
        ReadAnalyticsSection(parties.service, name, reader);
}

void OnPerformance(const void* user, const char* name, JSONRead&, bool, bool)
{
    Parties& parties = *const_cast<Parties*>(static_cast<const Parties*>(user));
    if (const auto* members = parties.store->FindObject(name))
        for (const auto& member : *members)
            parties.walked += Walk(member.second);
}
} // namespace

namespace
{
uint64_t FixedWallMs()
{
    return 1700000000000ull;
}

struct Sink
{
    LoopbackHttpServer* server = nullptr;
    std::string documents;
    core::string url;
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
        made.server = new LoopbackHttpServer([](const LoopbackHttpRequest&, LoopbackHttpConnection& connection) {
            connection.Send(LoopbackHttpServer::Response(200, "ok"));
        });
        made.url = made.server->Url("/sink").c_str();
        made.documents = fuzzsandbox::Make("remote-config") + "/Documents";
        return made;
    }();
    return sink;
}

// The service at the point where its configuration answer has arrived.
class WaitingService : public ZorvaAnalytics
{
public:
    explicit WaitingService(const core::string& sink) : m_Sink(sink) {}

    void AwaitConfiguration()
    {
        m_AppId = "fuzz";
        Transition(kInitialized);
        SetState(kRequestingConfig);
        m_ConfigRequested = true;
        m_NewSessionPending = true;
    }
    void ApplyConfig(const char* sectionName, JSONRead& reader) override
    {
        ZorvaAnalytics::ApplyConfig(sectionName, reader);
        m_Config.config_end_point = m_Sink;
        m_Config.events_end_point = m_Sink;
        m_Config.events_new_end_point = m_Sink;
    }

private:
    core::string m_Sink;
};

void RunService(const core::string& text)
{
    Sink& sink = Setup();
    fuzzsandbox::RemoveTree(fuzzsandbox::Root());
    mkdir(fuzzsandbox::Root().c_str(), 0700);
    mkdir(sink.documents.c_str(), 0700);
    HostFolders folders;
    folders.documents = sink.documents.c_str();
    SetHostFolders(folders);
    {
        WaitingService service(sink.url);
        service.SetServiceEnabled("fuzz", true);
        service.StartListening();
        service.AwaitConfiguration();
        service.OnFileRestored("config", text, true);
        service.WaitForJobs();
        service.UpdateAnalytics(1.0);
        service.UpdateAnalytics(4000.0);
        service.Transition(BaseZorvaAnalytics::kPaused);
        service.GetDispatcher().Flush();
        // Only the service's own folder is written.
        const std::string folder = sink.documents + "/Zorva/fuzz/Analytics";
        fuzzsandbox::CheckTree(
            fuzzsandbox::Root(),
            [&](const std::string& path)
            {
                return fuzzsandbox::Within(path, folder) || folder.compare(0, path.size() + 1, path + "/") == 0;
            },
            "written outside the service's folder");
        service.StopListening();
        service.Shutdown();
    }
    SetHostFolders(HostFolders());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetConsoleLogCallback(&Quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const core::string text(reinterpret_cast<const char*>(data), size);

    Parties parties;
    parties.store = RemoteConfigStore::Create();
    parties.store->GetSectionCallbacks("connect").Register(&OnConnect, &parties);
    parties.store->GetSectionCallbacks("analytics").Register(&OnAnalytics, &parties);
    parties.store->GetSectionCallbacks("performance").Register(&OnPerformance, &parties);
    parties.store->OnConfigData(text, true, true, 200);
    parties.store->OnConfigData(text, true, true, 200);
    parties.store->ClearHash();
    parties.store->OnConfigData(text, false, true, 304);
    // The record keeps only what its rules allow.
    if (parties.config.session.dispatch_retry_in_sec.empty() || parties.config.app_running_timeout_in_sec.empty() ||
        parties.config.session.resume_timeout_in_sec == 0)
        abort();
    parties.store->Release();

    PersistentValues values;
    PersistentValuesFromText(values, text);
    const core::string written = PersistentValuesToText(values);
    PersistentValues again;
    PersistentValuesFromText(again, written);
    if (again.registered_events != values.registered_events || again.app_info_hash != values.app_info_hash ||
        again.app_installed != values.app_installed || again.config_etag != values.config_etag)
        abort();

    RunService(text);
    return 0;
}
