#pragma once
// A crash or exception report as the engine sends it. For now it holds what the shell's conversion of a
// native crash of an earlier run fills: the signal, the threads and their frames, the script exception,
// the log messages and the user metadata; the device facts and the JSON form join it here.

#include "Modules/CrashReporting/Public/CrashLogBuffer.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct CrashReportFrame
{
    core::string imageUuid;
    core::string imageName;
    uint64_t imageBaseAddress = 0;
    core::string pdbName;
    bool isUserImage = false;
    uint64_t absolutePc = 0;
    uint64_t relativePc = 0;
    bool managed = false;
    core::string managedFrameDesc;
};

struct CrashReportThread
{
    static constexpr size_t kMaxFrames = 2048;

    CrashReportThread() : frames(kMemCrashReporter) {}

    uint32_t number = 0;
    core::string name;
    bool crashed = false;
    dynamic_array<CrashReportFrame> frames;

    // False, and nothing added, once the thread holds 2048 frames.
    bool AddFrame(const CrashReportFrame& frame);
};

struct CrashReportNativeCrash
{
    CrashReportNativeCrash() : threads(kMemCrashReporter) {}

    core::string signalName;
    core::string signalCode;
    uint64_t signalAddress = 0;
    uint64_t signalPc = 0;
    dynamic_array<CrashReportThread> threads;
};

struct CrashReportException
{
    static constexpr size_t kMaxMessageLength = 1024;
    static constexpr size_t kMaxStackTraceLength = 65535;

    core::string type;
    core::string message;
    core::string stackTrace;

    // Copies, then keeps the first 1024 (65535) bytes.
    void SetMessage(const char* text);
    void SetStackTrace(const char* text);
};

struct CrashReportMetadataEntry
{
    core::string key;
    core::string value;
};

class CrashReportJson
{
public:
    static constexpr size_t kMaxThreads = 1024;

    CrashReportJson();

    // False, and nothing added, once the native crash holds 1024 threads.
    bool AddThread(const CrashReportThread& thread);

    core::string clientReportId; // a new GUID for every constructed report; copies keep it
    uint32_t counter = 1;
    bool hasManagedException = false;
    CrashReportException managedException;
    bool hasNativeCrash = false;
    CrashReportNativeCrash nativeCrash;
    dynamic_array<CrashLogMessage> logMessages;
    dynamic_array<CrashReportMetadataEntry> userMetadata;
    // The crash-time appendix (script exception, log messages, metadata) was cut while the process died:
    // the native crash is whole, the appendix holds what was written before the cut.
    bool appendixCut = false;
};
