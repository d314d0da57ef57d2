// Fuzzes what the next start does with a saved crash report: the bytes are the "crash-pending" copy in the
// crash-reports folder. A fresh crash reporter's first configuration asks the shell for it, which reads,
// parses and converts it into the engine's crash-report record (threads, frames mapped to images, exception,
// log messages, metadata) and deletes the file; the reporter fills the record's facts, writes its JSON
// document and posts it to a loopback report service, which must receive it.

#include "Modules/CrashReporting/Public/CrashReporter.h"
#include "Modules/ZorvaConnect/ZorvaConnectSettings.h"
#include "PlatformDependent/iPhonePlayer/CrashReportGlue.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Misc/PlatformShell.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "Tests/Fuzz/FuzzSandbox.h"
#include "Tests/Support/LoopbackHttpServer.cpp"
#include "Tools/DataWriters/EngineBringUp.h"

#include <rapidjson/document.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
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
