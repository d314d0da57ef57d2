#pragma once
// The engine's crash reporter, one per process, made on the engine's start-up list and destroyed on its
// shutdown list. It watches the log: each distinct script exception becomes a report posted at once and
// then counted while it repeats, until the next flush (session pause or end, quit) posts the count; every
// other message goes into the ring of recent messages that travels with each report. At its first
// configuration it forwards the native crash that the shell saved in an earlier run. The shell reads the
// ring and the user metadata while the process dies.

#include "Modules/CrashReporting/Public/CrashLogBuffer.h"
#include "Modules/CrashReporting/Public/CrashReportJson.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

class CrashReportingSettings;
class JSONWrite;

class CrashReporter
{
public:
    // Reports in the store, and repetitions of one report, past which the reporter flushes and gives up.
    static constexpr size_t kMaxStoredExceptions = 100;
    static constexpr uint32_t kMaxRepetitions = 10000;

    static void Create();
    static void Destroy();
    // Null while none exists.
    static CrashReporter* Get();

    // Reads the cloud-service settings' crash-reporting block; nothing without the settings manager.
    void ConfigureFromSettings();
    // Takes the enabled flag; when enabled, also the report address, the ring size and the graphics bits,
    // and at the first such configuration sends the native crash of an earlier run.
    void SetProjectEndpoint(const CrashReportingSettings& settings);

    // Sizes of 50 or less resize the ring. A larger size changes nothing and, when a slot is given, puts
    // System.ArgumentException "logBufferSize must be less than or equal to 50" there without raising it: the
    // script call raises it, the configuration from settings drops it.
    void SetLogBufferSize(uint32_t size, ScriptingExceptionPtr* exception);

    // The log hook's work: exceptions (log type 4) go to the exception store, other messages to the ring.
    void OnLogMessage(const char* typeName, const char* message, const char* stackTrace, LogType type);
    // Posts every stored report with occurrences not yet sent and empties the store; the number posted.
    int FlushPendingExceptions();
    // Fills the report with this moment's facts (and, with logs, the ring and the metadata), then posts it.
    void SendReport(CrashReportJson& report, bool withLogs);
    // The shell's saved report of an earlier run, posted without this run's messages and deleted.
    void SendPendingNativeCrash();

    // The facts of this moment: application, device, graphics, session.
    void PopulateReport(CrashReportJson& report, bool withLogs);
    // The report's fields, in the document's order, into the writer's current object.
    static void WriteReportJson(const CrashReportJson& report, JSONWrite& writer);
    // SpookyHash of the type name (the message when it is empty) followed by the stack trace.
    static std::pair<uint64_t, uint64_t> ComputeExceptionKey(const char* typeName, const char* message,
                                                             const char* stackTrace);

    // Puts the log hook last on the engine's log-callback list, once.
    void AttachLogHook();
    void RegisterCallbacks();
    void UnregisterCallbacks();

    // Keeps a message in the ring unless its capacity is 0.
    void AddLogMessage(const CrashLogMessage& message);
    // Sets or replaces one entry.
    void SetUserMetadata(const core::string& key, const core::string& value);

    bool IsStarted() const { return m_Started; }
    bool IsEnabled() const { return m_Enabled; }
    const core::string& GetReportAddress() const { return m_ReportAddress; }
    size_t GetStoredExceptionCount();

    // For the crash-time writer, which reads without the lock, and for tests; changed only under the lock.
    using UserMetadata = std::map<core::string, core::string, std::less<core::string>,
                                  stl_allocator<std::pair<const core::string, core::string>, kMemCrashReporterId>>;
    const CrashLogBuffer& GetLogBuffer() const { return m_LogBuffer; }
    const UserMetadata& GetUserMetadata() const { return m_UserMetadata; }
    Mutex& GetLock() { return m_Lock; }

private:
    CrashReporter() = default;

    using ExceptionKey = std::pair<uint64_t, uint64_t>; // ordered by the first word, then the second
    using ExceptionStore =
        std::map<ExceptionKey, CrashReportJson, std::less<ExceptionKey>,
                 stl_allocator<std::pair<const ExceptionKey, CrashReportJson>, kMemCrashReporterId>>;

    static void OnLogEntry(const LogEntry& entry, LogType type, bool mainThread);
    static void OnGraphicsInitialized();
    static void OnSessionState(int state, uint64_t sessionId, uint64_t elapsed, uint64_t count, int reason);
    static void OnPlayerQuit();
    static void OnScriptCachesDropped();
    static void OnExitPlayMode();

    bool m_Started = false;
    bool m_Enabled = false;
    bool m_CallbacksRegistered = false;
    core::string m_ReportAddress{kMemCrashReporter};
    Mutex m_Lock;
    ExceptionStore m_ExceptionStore;
    CrashLogBuffer m_LogBuffer;
    UserMetadata m_UserMetadata; // key order
    uint32_t m_GraphicsApiBits = 0;
    uint32_t m_GraphicsCapsBits = 0;
};
