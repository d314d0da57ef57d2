// Fuzzes what the next start does with a saved crash report: the bytes are the "crash-pending" copy in the
// crash-reports folder. A fresh crash reporter's first configuration asks the shell for it, which reads,
// parses and converts it into the engine's crash-report record (threads, frames mapped to images, exception,
// log messages, metadata) and deletes the file; the reporter fills the record's facts, writes its JSON
// document and posts it to a loopback report service, which must receive it. An empty corpus is seeded with the
// reports the crash-report kit writes when a child of the target faults: one plain, one with the engine's
// appendix (a script exception, log messages and user metadata).

#include "Modules/CrashReporting/Public/CrashReporter.h"
#include "Modules/ZorvaConnect/ZorvaConnectSettings.h"
#include "PlatformDependent/iPhonePlayer/CrashReportGlue.h"
#include "PlatformDependent/iPhonePlayer/UnhandledExceptionRecord.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Misc/PlatformShell.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tests/Fuzz/FuzzSandbox.h"
#include "Tests/Support/LoopbackHttpServer.cpp"
#include "Tools/DataWriters/EngineBringUp.h"
#include "iOS/CrashReportKit.h"
#include "iOS/Device.h"

#include <rapidjson/document.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
bool Quiet(LogType, const char*, va_list)
{
    return true;
}

struct Sandbox
{
    std::string pending;
    LoopbackHttpServer* sink = nullptr;
};

Sandbox& Setup()
{
    static Sandbox sandbox = [] {
        Sandbox made;
        BringUpObjectModel();
        CreateBackgroundJobQueue();
        HostFolders folders;
        folders.caches = fuzzsandbox::Make("zorva-fuzz-crash").c_str();
        SetHostFolders(folders);
        ::mkdir(ZorvaGetCrashReportsFolder().c_str(), 0755);
        SetConsoleLogCallback(&Quiet);
        // The shell hands the saved report to the reporter, as in the player.
        PlatformShell shell = GetPlatformShell();
        shell.loadPendingCrashReport = &ZorvaLoadPendingCrashReport;
        SetPlatformShell(shell);
        made.pending = ZorvaGetCrashReportsFolder() + "/crash-pending.zcrash";
        made.sink = new LoopbackHttpServer([](const LoopbackHttpRequest&, LoopbackHttpConnection& connection) {
            connection.Send(LoopbackHttpServer::Response(200, ""));
        });
        return made;
    }();
    return sandbox;
}

// A child that starts the crash reporter as the player does and faults, with or without the engine's data for
// the appendix; its live report is the seed.
void WriteSeeds(const std::string& folder)
{
    const std::string live =
        ios::CrashReportKit::LiveReportPath(std::string(GetCachesDirectory()), ios::GetDeviceFacts().bundleIdentifier);
    for (const bool appendix : {false, true})
    {
        const pid_t child = ::fork();
        if (child == 0)
        {
            ZorvaStartCrashReporter();
            if (appendix)
            {
                CrashReporter::Create();
                for (const char* text : {"Loading level 12", "Missing sprite 'gem_red'"})
                {
                    CrashLogMessage message;
                    message.message = core::string(text);
                    message.timeStamp = 1767225600000ull;
                    message.frame = 412;
                    message.logType = 2;
                    CrashReporter::Get()->AddLogMessage(message);
                }
                CrashReporter::Get()->SetUserMetadata("build", "nightly");
                ZorvaSetManagedExceptionForCrashLog("System.NullReferenceException",
                                                    "Object reference not set to an instance of an object",
                                                    "at Board.Swap ()\nat Board.Update ()");
            }
            volatile int* volatile faultAddress = reinterpret_cast<int*>(static_cast<uintptr_t>(16));
            *faultAddress = 1;
            ::_exit(3);
        }
        int status = 0;
        if (child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status))
            fuzzcorpus::WriteSeed(folder, appendix ? "crash-with-appendix.zcrash" : "crash.zcrash",
                                  fuzzcorpus::ReadFile(live));
        std::remove(live.c_str());
    }
}

// Every frame of the posted document lies in its image or is a managed frame without one.
void CheckFrames(const std::string& body)
{
    rapidjson::Document document;
    document.Parse(body.c_str(), body.size());
    if (document.HasParseError() || !document.IsObject() || !document.HasMember("native_crash"))
        __builtin_trap();
    for (const rapidjson::Value& thread : document["native_crash"]["threads"].GetArray())
        for (const rapidjson::Value& frame : thread["frames"].GetArray())
            if (!frame["managed"].GetBool() &&
                frame["absolute_pc"].GetUint64() - frame["image_base_address"].GetUint64() !=
                    frame["relative_pc"].GetUint64())
                __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The sandbox's caches folder holds the children's live reports.
    Setup();
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Sandbox& sandbox = Setup();
    FILE* file = std::fopen(sandbox.pending.c_str(), "wb");
    if (file == nullptr)
        std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    const size_t before = sandbox.sink->GetRequests().size();
    CrashReporter::Create();
    CrashReportingSettings settings;
    settings.m_Enabled = true;
    settings.m_EventUrl = core::string(sandbox.sink->Url("").c_str());
    CrashReporter::Get()->SetProjectEndpoint(settings);
    // A converted report is deleted and posted; a refused one stays in place and nothing goes out.
    const bool converted = ::access(sandbox.pending.c_str(), F_OK) != 0;
    for (int i = 0; converted && i < 5000 && sandbox.sink->GetRequests().size() == before; ++i)
    {
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::vector<LoopbackHttpRequest> requests = sandbox.sink->GetRequests();
    if (requests.size() != before + (converted ? 1 : 0))
        __builtin_trap();
    if (converted)
        CheckFrames(requests.back().body);
    CrashReporter::Destroy();
    GetBackgroundJobQueue()->ExecuteMainThreadJobs();
    std::remove(sandbox.pending.c_str());
    return 0;
}
