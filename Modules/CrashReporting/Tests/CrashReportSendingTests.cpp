// The crash reporter against a loopback report service: exceptions posted at once and counted until the next
// flush, their keys, the flood limit, what happens before configuration and while disabled, the ring that
// travels with each report, the native crash of an earlier run, and the document's form.

#include "Modules/CrashReporting/Public/CrashReportJson.h"
#include "Modules/CrashReporting/Public/CrashReporter.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/ZorvaConnect/ZorvaConnectSettings.h"
#include "PlatformDependent/iPhonePlayer/CrashReportGlue.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlatformShell.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/BuildRevision.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/LoopbackHttpServer.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tests/Support/WebRequestTestScope.h"
#include "iOS/CrashReportKit.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace crashreporttest
{
class CrashReportSendingTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_WebScope = std::make_unique<WebRequestTestScope>();
        // The shell hands over the saved report of an earlier run.
        m_SavedShell = GetPlatformShell();
        PlatformShell shell = m_SavedShell;
        shell.loadPendingCrashReport = &ZorvaLoadPendingCrashReport;
        SetPlatformShell(shell);
        HostFolders folders;
        m_Caches = m_Folder.Path("Caches");
        folders.caches = m_Caches.c_str();
        SetHostFolders(folders);
        m_Player = CreateObjectFromCode<PlayerSettings>();
        m_Player->cloudProjectId = "cloud-7";
        SetManagerInSlot(ManagerContext::kPlayerSettings, m_Player);
        // The module made one at start-up; each test starts from a fresh one.
        CrashReporter::Destroy();
    }
    void TearDown() override
    {
        CrashReporter::Destroy();
        // The reports the test sent are still finishing: their transports read the shell this restores.
        EXPECT_TRUE(m_WebScope->WaitForRequests()) << "a report's upload never ended";
        m_Server.reset();
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        SetManagerInSlot(ManagerContext::kPlayerSettings, nullptr);
        DestroyObjectHighLevel(m_Player);
        SetHostFolders(HostFolders());
        SetPlatformShell(m_SavedShell);
        m_WebScope.reset();
        EngineTest::TearDown();
    }

    void StartServer()
    {
        m_Server = std::make_unique<LoopbackHttpServer>(
            [this](const LoopbackHttpRequest&, LoopbackHttpConnection& connection)
            { connection.Send(LoopbackHttpServer::Response(m_Status.load(), "")); });
    }

    CrashReporter& StartReporter(bool enabled = true, uint32_t ringSize = 10)
    {
        CrashReporter::Create();
        CrashReporter& reporter = *CrashReporter::Get();
        CrashReportingSettings settings;
        settings.m_Enabled = enabled;
        settings.m_EventUrl = core::string(m_Server->Url("").c_str());
        settings.m_LogBufferSize = ringSize;
        reporter.SetProjectEndpoint(settings);
        return reporter;
    }

    // Waits up to five seconds for the server to have seen that many requests, then a moment for any
    // request beyond them.
    std::vector<LoopbackHttpRequest> Requests(size_t count) { return WaitForRequests(count, 2500); }
    // For what must not arrive: a short wait.
    std::vector<LoopbackHttpRequest> RequestsAfterAMoment() { return WaitForRequests(SIZE_MAX, 100); }

    std::vector<LoopbackHttpRequest> WaitForRequests(size_t count, int rounds)
    {
        for (int i = 0; i < rounds && m_Server->GetRequests().size() < count; ++i)
        {
            GetBackgroundJobQueue()->ExecuteMainThreadJobs();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        for (int i = 0; i < 50; ++i)
        {
            GetBackgroundJobQueue()->ExecuteMainThreadJobs();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return m_Server->GetRequests();
    }

    static rapidjson::Document Parse(const LoopbackHttpRequest& request)
    {
        rapidjson::Document document;
        document.Parse(request.body.c_str());
        EXPECT_FALSE(document.HasParseError()) << request.body;
        return document;
    }
    static unsigned Counter(const LoopbackHttpRequest& request)
    {
        rapidjson::Document document = Parse(request);
        return document.IsObject() && document.HasMember("counter") ? document["counter"].GetUint() : 0u;
    }
    static std::string Message(const LoopbackHttpRequest& request)
    {
        rapidjson::Document document = Parse(request);
        return document["managed_exception"]["message"].GetString();
    }

    static void Throw(CrashReporter& reporter, const char* type, const char* message, const char* stack)
    {
        reporter.OnLogMessage(type, message, stack, kLogTypeException);
    }

    TemporaryFolder m_Folder;
    std::string m_Caches;
    PlayerSettings* m_Player = nullptr;
    std::unique_ptr<LoopbackHttpServer> m_Server;
    std::atomic<int> m_Status{200};
    PlatformShell m_SavedShell;

private:
    std::unique_ptr<WebRequestTestScope> m_WebScope;
};

TEST_F(CrashReportSendingTest, TheFirstExceptionIsPostedAtOnceAndRepetitionsGoTogetherAtTheNextFlush)
{
    m_Status = 500; // an answer that is never retried
    StartServer();
    LogCapture log;
    CrashReporter& reporter = StartReporter();
    EXPECT_EQ(reporter.GetReportAddress(), core::string(m_Server->Url("/api/v2/projects/cloud-7/reports").c_str()));

    // Through the log, as a script exception reaches it.
    LogEntry entry;
    entry.message = "NullReferenceException: Object reference not set";
    entry.extraText = "System.NullReferenceException";
    entry.stackTrace = "at Board.Swap ()";
    entry.mode = kLogModeScriptingError | kLogModeScriptingException;
    PostLogEntry(entry);
    std::vector<LoopbackHttpRequest> requests = Requests(1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/api/v2/projects/cloud-7/reports");
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/json");
    EXPECT_EQ(Counter(requests[0]), 1u);
    EXPECT_NE(log.Console().find("Uploading Crash Report\n"), std::string::npos);

    for (int i = 0; i < 9; ++i)
        PostLogEntry(entry);
    EXPECT_EQ(RequestsAfterAMoment().size(), 1u);
    // The session pauses: one report stands for the nine.
    GetModuleCallbackRecord().analyticsSessionState.Invoke(2, 1, 0, 1, 0);
    requests = Requests(2);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(Counter(requests[1]), 9u);
    EXPECT_EQ(reporter.GetStoredExceptionCount(), 0u);

    // Forgotten at the flush: the next one is new again.
    PostLogEntry(entry);
    requests = Requests(3);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(Counter(requests[2]), 1u);
    // A quit flushes what is counted; nothing counted, nothing sent.
    GetModuleCallbackRecord().playerShutdown.Invoke();
    EXPECT_EQ(RequestsAfterAMoment().size(), 3u);
}

TEST_F(CrashReportSendingTest, TheKeyIsTheTypeNameOrTheMessageWithTheStackTrace)
{
    StartServer();
    CrashReporter& reporter = StartReporter();
    Throw(reporter, "System.ArgumentException", "first text", "at A ()");
    Throw(reporter, "System.ArgumentException", "second text", "at A ()");
    EXPECT_EQ(reporter.GetStoredExceptionCount(), 1u);
    Throw(reporter, "System.ArgumentException", "first text", "at B ()");
    // Without a type name the message tells them apart.
    Throw(reporter, "", "lone text", "at A ()");
    Throw(reporter, "", "other text", "at A ()");
    Throw(reporter, "", "lone text", "at A ()");
    EXPECT_EQ(reporter.GetStoredExceptionCount(), 4u);
    std::vector<LoopbackHttpRequest> requests = Requests(4);
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(reporter.FlushPendingExceptions(), 2);
    requests = Requests(6);
    ASSERT_EQ(requests.size(), 6u);
    std::vector<std::string> flushed = {Message(requests[4]), Message(requests[5])};
    std::sort(flushed.begin(), flushed.end());
    // The shared report keeps the first message.
    EXPECT_EQ(flushed, (std::vector<std::string>{"first text", "lone text"}));
}

TEST_F(CrashReportSendingTest, AFloodFlushesWhatIsCountedAndStopsTheReporter)
{
    StartServer();
    struct Case
    {
        int distinct;     // distinct exceptions after the first
        int repetitions;  // repetitions of the first
        size_t posted;    // reports posted in all
    };
    const Case cases[] = {
        // The 101st distinct one: the first (repeated once) is flushed with its count.
        {100, 1, 102},
        // The 10,001st repetition of one since it was sent.
        {0, 10001, 2},
    };
    size_t before = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.distinct);
        CrashReporter::Destroy();
        CrashReporter& reporter = StartReporter();
        Throw(reporter, "E", "m", "first");
        for (int i = 0; i < c.repetitions; ++i)
            Throw(reporter, "E", "m", "first");
        for (int i = 0; i < c.distinct; ++i)
            Throw(reporter, "E", "m", std::to_string(i).c_str());
        EXPECT_FALSE(reporter.IsStarted());
        std::vector<LoopbackHttpRequest> requests = Requests(before + c.posted);
        ASSERT_EQ(requests.size(), before + c.posted);
        // Each report goes on a connection of its own, so they may arrive in any order: the flushed one carries
        // the repetitions, every other one a first occurrence.
        unsigned largest = 0;
        for (size_t i = before; i < requests.size(); ++i)
            largest = std::max(largest, Counter(requests[i]));
        EXPECT_EQ(largest, static_cast<unsigned>(c.repetitions));

        // Given up: neither the log nor a session start brings it back.
        LogCapture quiet;
        LogEntry entry;
        entry.message = "later";
        entry.extraText = "Later";
        entry.mode = kLogModeScriptingError | kLogModeScriptingException;
        PostLogEntry(entry);
        GetModuleCallbackRecord().analyticsSessionState.Invoke(1, 2, 0, 2, 0);
        PostLogEntry(entry);
        EXPECT_EQ(RequestsAfterAMoment().size(), before + c.posted);
        before += c.posted;
    }
}

TEST_F(CrashReportSendingTest, NothingIsKeptOrSentBeforeTheFirstConfigurationOrWhileDisabled)
{
    StartServer();
    CrashReporter::Create();
    CrashReporter& reporter = *CrashReporter::Get();
    reporter.OnLogMessage("", "before", nullptr, kLogTypeLog);
    Throw(reporter, "E", "before", "s");
    EXPECT_EQ(reporter.GetStoredExceptionCount(), 0u);

    CrashReportingSettings settings;
    settings.m_Enabled = false;
    settings.m_EventUrl = "http://127.0.0.1:1";
    reporter.SetProjectEndpoint(settings);
    EXPECT_FALSE(reporter.IsStarted());
    reporter.OnLogMessage("", "disabled", nullptr, kLogTypeLog);
    Throw(reporter, "E", "disabled", "s");
    EXPECT_EQ(reporter.GetStoredExceptionCount(), 0u);

    // Enabled, then disabled again: the hook ignores everything until enabled once more.
    StartReporter();
    reporter.SetProjectEndpoint(settings);
    reporter.OnLogMessage("", "off again", nullptr, kLogTypeLog);
    Throw(reporter, "E", "off again", "s");
    EXPECT_EQ(reporter.GetStoredExceptionCount(), 0u);
    dynamic_array<CrashLogMessage> kept(kMemTempAlloc);
    reporter.GetLogBuffer().GetMessages(kept);
    EXPECT_TRUE(kept.empty());
    EXPECT_TRUE(RequestsAfterAMoment().empty());
}

TEST_F(CrashReportSendingTest, ReportsCarryTheRingWhichKeepsWholeCharactersAndNeverExceptions)
{
    StartServer();
    CrashReporter& reporter = StartReporter(true, 0);
    reporter.OnLogMessage("", "not kept", nullptr, kLogTypeWarning);
    Throw(reporter, "E", "m", "one");
    std::vector<LoopbackHttpRequest> requests = Requests(1);
    ASSERT_EQ(requests.size(), 1u);
    {
        rapidjson::Document document = Parse(requests[0]);
        ASSERT_TRUE(document["log_messages"].IsArray());
        EXPECT_EQ(document["log_messages"].Size(), 0u);
    }

    // The settings' size replaces the scripts' at each configuration.
    CrashReportingSettings settings;
    settings.m_Enabled = true;
    settings.m_EventUrl = core::string(m_Server->Url("x").c_str());
    settings.m_LogBufferSize = 5;
    reporter.SetProjectEndpoint(settings);
    EXPECT_EQ(reporter.GetLogBuffer().Capacity(), 5u);
    reporter.SetLogBufferSize(3, nullptr);
    EXPECT_EQ(reporter.GetLogBuffer().Capacity(), 3u);
    StartReporter(true, 10);
    EXPECT_EQ(reporter.GetLogBuffer().Capacity(), 10u);

    std::string accented = "a";
    for (int i = 0; i < 1000; ++i)
        accented += "\xC3\xA9";
    reporter.OnLogMessage("", accented.c_str(), nullptr, kLogTypeError);
    Throw(reporter, "E", "m", "two");
    dynamic_array<CrashLogMessage> kept(kMemTempAlloc);
    reporter.GetLogBuffer().GetMessages(kept);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(std::string(kept[0].message.c_str()), accented.substr(0, 1023));
    EXPECT_EQ(kept[0].logType, 0);
    requests = Requests(2);
    ASSERT_EQ(requests.size(), 2u);
    rapidjson::Document document = Parse(requests[1]);
    const rapidjson::Value& messages = document["log_messages"];
    ASSERT_EQ(messages.Size(), 1u);
    EXPECT_EQ(std::string(messages[0]["message"].GetString()), accented.substr(0, 1023));
    EXPECT_EQ(messages[0]["type"].GetInt(), 0);
    EXPECT_GT(messages[0]["ts"].GetUint64(), 1700000000000ull);

    // A stack trace is cut the same way, below its own limit.
    std::string stack(65534, 's');
    stack += "\xE2\x82\xAC"; // three bytes across the limit
    CrashReportException exception;
    exception.SetStackTrace(stack.c_str());
    EXPECT_EQ(exception.stackTrace.size(), 65534u);
    exception.SetMessage(accented.c_str());
    EXPECT_EQ(exception.message.size(), 1023u);
}

TEST_F(CrashReportSendingTest, TheNativeCrashOfAnEarlierRunIsPostedAtTheFirstConfigurationAndDeleted)
{
    // The child faults before any server thread exists, while a second thread of its own waits. ThreadSanitizer
    // lets a child forked from a threaded program start no thread, so there it faults alone.
#if ZORVA_TSAN
    const unsigned childThreads = 1;
#else
    const unsigned childThreads = 2;
#endif
    const pid_t child = ::fork();
    if (child == 0)
    {
        ZorvaStartCrashReporter();
        std::atomic<bool> waiting{childThreads == 1};
        if (childThreads == 2)
            std::thread([&waiting] {
                waiting = true;
                for (;;)
                    ::pause();
            }).detach();
        while (!waiting)
        {
        }
        volatile int* volatile faultAddress = reinterpret_cast<int*>(static_cast<uintptr_t>(16));
        *faultAddress = 1;
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    {
        LogCapture quiet;
        ZorvaStartCrashReporter(); // the next start saves the pending report
    }
    ios::CrashReportKit::Shared().Disable();
    const std::string pending = ZorvaGetCrashReportsFolder() + "/crash-pending.zcrash";
    ASSERT_EQ(::access(pending.c_str(), F_OK), 0);

    StartServer();
    LogCapture log;
    CrashReporter& reporter = StartReporter();
    std::vector<LoopbackHttpRequest> requests = Requests(1);
    ASSERT_EQ(requests.size(), 1u);
    rapidjson::Document document = Parse(requests[0]);
    ASSERT_TRUE(document.HasMember("native_crash"));
    EXPECT_FALSE(document.HasMember("managed_exception"));
    EXPECT_STREQ(document["native_crash"]["signal_name"].GetString(), "SIGSEGV");
    // Every thread, each with its frames: the crashed one and the one that waited.
    int crashedThreads = 0;
    ASSERT_EQ(document["native_crash"]["threads"].Size(), childThreads);
    for (const rapidjson::Value& thread : document["native_crash"]["threads"].GetArray())
    {
        crashedThreads += thread["crashed"].GetBool() ? 1 : 0;
        EXPECT_GT(thread["frames"].Size(), 1u) << (thread["crashed"].GetBool() ? "crashed" : "waiting");
    }
    EXPECT_EQ(crashedThreads, 1);
    // The full version is the release version followed by the build's revision.
    const std::string version = document["sdk_ver"].GetString();
    EXPECT_EQ(std::string(document["sdk_ver_full"].GetString()),
              BuildRevision()[0] != '\0' ? version + " " + BuildRevision() : version);
    EXPECT_NE(::access(pending.c_str(), F_OK), 0);

    // Only the first configuration sends it.
    StartReporter();
    EXPECT_EQ(RequestsAfterAMoment().size(), 1u);
    (void)reporter;
}

TEST_F(CrashReportSendingTest, TheDocumentWritesItsKeysInOrderAndSkipsWhatTheReportLacks)
{
    StartServer();
    CrashReporter& reporter = StartReporter();
    CrashReportJson report;
    reporter.PopulateReport(report, true);
    core::string text;
    {
        JSONWrite writer;
        CrashReporter::WriteReportJson(report, writer);
        writer.OutputToString(text, false);
    }
    rapidjson::Document document;
    document.Parse(text.c_str());
    ASSERT_TRUE(document.IsObject()) << text.c_str();
    std::vector<std::string> keys;
    for (const auto& member : document.GetObject())
        keys.emplace_back(member.name.GetString());
    const std::vector<std::string> expected = {
        "app_build", "install_mode", "install_store", "name", "version", "build_guid", "build_tags",
        "client_report_id", "client_ts", "userid", "debug_device", "cpu", "cpu_count", "cpu_freq",
        "device_info_flags", "rooted_or_jailbroken", "device_model", "device_ram", "screen_size", "screen_dpi",
        "refresh_rate", "sensor_flags", "system_language", "device_type", "device_vram", "enabled_vr_devices",
        "gpu_api", "gpu_caps", "gpu_copy_texture_support", "gpu_device_id", "gpu_vendor_id", "gpu_driver",
        "gpu_max_cubemap_size", "gpu_max_texture_size", "gfx", "gpu_render_texture_support", "gpu_shader_caps",
        "gpu_supported_render_target_count", "gpu_texture_format_support", "gpu_vendor", "gpu_version",
        "is_editor", "is_fullscreen", "is_wsar_remote", "is_ar_app", "localprojectid", "os_family", "os",
        "platform", "platformid", "appid", "screen_orientation", "scripting_backend", "sessionid", "sdk_ver",
        "sdk_ver_full", "vr_device_name", "vr_device_model", "counter", "log_messages", "user_metadata"};
    EXPECT_EQ(keys, expected);
    EXPECT_STREQ(document["platform"].GetString(), "iPhonePlayer");
    EXPECT_EQ(document["platformid"].GetUint(), 8u);
    EXPECT_STREQ(document["scripting_backend"].GetString(), "TARVIK");
    EXPECT_EQ(document["device_type"].GetInt(), 1);
    EXPECT_FALSE(document["is_editor"].GetBool());
    EXPECT_STREQ(document["appid"].GetString(), "cloud-7");
    // No screen manager in this program.
    EXPECT_EQ(document["screen_dpi"].GetInt(), 0);
    EXPECT_EQ(document["refresh_rate"].GetInt(), 0);
    EXPECT_EQ(document["screen_orientation"].GetInt(), 0);
    EXPECT_FALSE(document["is_fullscreen"].GetBool());
    EXPECT_TRUE(document["log_messages"].IsArray());
    EXPECT_TRUE(document["user_metadata"].IsArray());

    // Copies keep the report's identity; a new report gets its own.
    const CrashReportJson copy = report;
    EXPECT_EQ(copy.clientReportId, report.clientReportId);
    EXPECT_NE(CrashReportJson().clientReportId, report.clientReportId);

    // Metadata and a native crash appear in their places.
    reporter.SetUserMetadata("b", "2");
    reporter.SetUserMetadata("a", "1");
    report.hasNativeCrash = true;
    CrashReportThread thread;
    thread.name = "main";
    thread.crashed = true;
    thread.AddFrame(CrashReportFrame());
    report.AddThread(thread);
    reporter.PopulateReport(report, true);
    text.clear();
    {
        JSONWrite writer;
        CrashReporter::WriteReportJson(report, writer);
        writer.OutputToString(text, false);
    }
    document.Parse(text.c_str());
    ASSERT_TRUE(document.IsObject());
    EXPECT_STREQ(document["user_metadata"][0]["key"].GetString(), "a");
    EXPECT_STREQ(document["user_metadata"][1]["value"].GetString(), "2");
    EXPECT_EQ(document["native_crash"]["threads"][0]["frames"].Size(), 1u);
    EXPECT_TRUE(document["native_crash"]["threads"][0]["crashed"].GetBool());
}
} // namespace crashreporttest
