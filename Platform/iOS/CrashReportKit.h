#pragma once
// Stand-in for the platform's crash-report kit. Enabled, it catches fatal signals on an alternate stack,
// writes a live report (Protocol Buffers, fields 1 to 9 below), lets the crash callback append to it and
// then takes the signal's default action. The next start finds that report pending.
//
// Report fields: 1 format version, 2 time (seconds since 1970), 3 process {1 name, 2 id}, 4 system
// {1 name, 2 version, 3 machine}, 5 signal {1 name, 2 code, 3 address, 4 instruction pointer},
// 6 thread {1 number, 2 crashed, 3 frame {1 instruction pointer}} repeated, 7 image {1 name, 2 UUID,
// 3 base address, 4 size} repeated, 8 application {1 identifier, 2 version}, 9 thread count.
// Callbacks append 10 managed exception {1 type, 2 message, 3 stack trace}, 11 log message {1 message,
// 2 time stamp, 3 frame count, 4 type} repeated and 12 user metadata {1 key, 2 value} repeated.
//
// The frames of every thread that takes the kit's walk signal (the first real-time signal plus 4) are walked:
// the crashed thread's by the handler, each other thread's by itself, in a handler of that signal that the
// writer sends it; a thread that does not answer within 100 ms, or once two seconds of waiting are spent, is
// listed by number alone. These threads (the engine's) come first; the threads that block the signal (the
// graphics driver's block every signal) follow, never asked, by number alone. Images are those loaded when the
// kit was enabled.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ios
{
struct CrashKitImage
{
    std::string name;
    std::string uuid; // the GNU build identifier in hex; empty when the image has none
    uint64_t baseAddress = 0;
    uint64_t size = 0;
};

struct CrashKitThread
{
    uint32_t number = 0;
    bool crashed = false;
    std::vector<uint64_t> frames; // instruction pointers, innermost first
};

struct CrashKitLogMessage
{
    std::string message;
    uint64_t timestamp = 0;
    uint32_t frameCount = 0;
    uint32_t type = 0; // the signed log type as written: -1 reads as 0xFFFFFFFF
};

// A report read back from its data.
class CrashKitReport
{
public:
    // Null, with the reason in *error, when the data is not a whole report of this kit.
    static std::unique_ptr<CrashKitReport> FromData(const uint8_t* data, size_t size, std::string* error);

    uint32_t version = 0;
    uint64_t timestamp = 0;
    std::string processName;
    uint64_t processId = 0;
    std::string systemName, systemVersion, machine;
    std::string signalName, signalCode;
    uint64_t signalAddress = 0;
    uint64_t instructionPointer = 0;
    std::vector<CrashKitThread> threads;
    std::vector<CrashKitImage> images;
    std::string applicationIdentifier, applicationVersion;

    bool hasManagedException = false;
    std::string exceptionType, exceptionMessage, exceptionStackTrace;
    std::vector<CrashKitLogMessage> logMessages;
    std::vector<std::pair<std::string, std::string>> userMetadata;
    // The appendix ended inside a field: the whole fields before the cut are kept, the rest is dropped. Only a
    // report whose own part is whole (its thread count matches its threads) is read so.
    bool appendixCut = false;
};

// Called inside the signal handler after the live report is written and closed.
using CrashKitCallback = void (*)(void* signalInfo, void* userContext, void* context);
struct CrashKitCallbacks
{
    uint32_t version = 0;
    void* context = nullptr;
    CrashKitCallback handleSignal = nullptr;
};

class CrashReportKit
{
public:
    static constexpr const char* kDataFolder = "com.zorva.crashkit.data";
    static constexpr const char* kLiveReportName = "live_report.zcrash";
    static constexpr const char* kReportExtension = "zcrash";

    static CrashReportKit& Shared();
    // <caches>/<data folder>/<bundle identifier, "/" as "_">/<live report name>.
    static std::string LiveReportPath(const std::string& cachesFolder, const std::string& bundleIdentifier);

    // Lists the images, makes the data folder and installs the handlers; again after a success: true.
    bool Enable(std::string* error);
    // Restores the handlers that were in place before (tests).
    void Disable();
    bool IsEnabled() const { return m_Enabled; }
    const std::string& GetLiveReportPath() const { return m_LivePath; }

    bool HasPendingReport() const;
    bool LoadPendingReportData(std::vector<uint8_t>& data, std::string* error) const;
    bool PurgePendingReport(std::string* error) const;
    void SetCrashCallbacks(const CrashKitCallbacks& callbacks);

private:
    bool m_Enabled = false;
    std::string m_LivePath;
};
} // namespace ios
