// What the crash reporter adds to every ordinary log entry: one warning posted through the log core with the
// reporter started (its hook writes the entry into the ring under the reporter's lock), against the same
// entry with the hook not registered. The console prints nothing on both sides, so printing is not measured: its
// callback counts the entries that reach it, which both sides share.
#include "bench/BenchmarkMain.h"

#include "Modules/CrashReporting/Public/CrashReporter.h"
#include "Modules/ZorvaConnect/ZorvaConnectSettings.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "Tools/DataWriters/EngineBringUp.h"

#include <cstdarg>
#include <cstdlib>
#include <string>

namespace
{
int64_t s_ConsoleEntries = 0;

bool CountEntry(LogType, const char*, va_list)
{
    ++s_ConsoleEntries;
    return false;
}

LogEntry& Entry()
{
    static LogEntry* entry = [] {
        BringUpObjectModel([] {});
        SetConsoleLogCallback(&CountEntry);
        // No saved crash report is found in an empty caches folder.
        static std::string caches = std::string(std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp") +
                                    "/zorva-bench-crash-caches-none";
        HostFolders folders;
        folders.caches = caches.c_str();
        SetHostFolders(folders);
        LogEntry* made = new LogEntry;
        made->message = "a warning with no script exception";
        made->mode = kLogModeScriptingWarning;
        return made;
    }();
    return *entry;
}

void StartReporter()
{
    CrashReporter::Create();
    CrashReportingSettings settings;
    settings.m_Enabled = true;
    settings.m_EventUrl = "http://127.0.0.1:9";
    settings.m_LogBufferSize = 30;
    CrashReporter::Get()->SetProjectEndpoint(settings);
}

void LogEntryWithoutReporterHook(benchmark::State& state)
{
    const LogEntry& entry = Entry();
    CrashReporter::Destroy();
    const int64_t before = s_ConsoleEntries;
    for (auto _ : state)
        PostLogEntry(*Opaque(&entry));
    state.counters["entries"] = static_cast<double>(state.iterations());
    state.counters["console entries"] = static_cast<double>(s_ConsoleEntries - before);
    state.SetItemsProcessed(s_ConsoleEntries - before);
    state.counters["ring_writes"] = 0;
}
BENCHMARK(LogEntryWithoutReporterHook);

void LogEntryWithReporterStarted(benchmark::State& state)
{
    const LogEntry& entry = Entry();
    StartReporter();
    CrashReporter& reporter = *CrashReporter::Get();
    const int32_t startPosition = reporter.GetLogBuffer().GetWritePosition();
    const int64_t before = s_ConsoleEntries;
    for (auto _ : state)
        PostLogEntry(*Opaque(&entry));
    state.counters["entries"] = static_cast<double>(state.iterations());
    state.counters["console entries"] = static_cast<double>(s_ConsoleEntries - before);
    state.SetItemsProcessed(s_ConsoleEntries - before);
    // Each entry moved the ring's write position on by one, modulo its size.
    const int32_t moved = (reporter.GetLogBuffer().GetWritePosition() - startPosition + 30) % 30;
    state.counters["ring_writes_mod_30"] = moved;
    state.counters["expected_mod_30"] = static_cast<double>(state.iterations() % 30);
    CrashReporter::Destroy();
}
BENCHMARK(LogEntryWithReporterStarted);
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"LogEntryWithoutReporterHook", "LogEntryWithReporterStarted"}},
                     .same = {"console entries/iteration"}, .work = {"entries"},
                     .equal = {{"ring_writes_mod_30", "expected_mod_30"}, {"console entries", "entries"}})
