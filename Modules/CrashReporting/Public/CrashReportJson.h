#pragma once
// A crash or exception report as the engine sends it: the facts of the application, device, graphics and
// session when it was sent, how many occurrences it stands for, the script exception or the native crash of
// an earlier run (signal, threads and their frames), the log messages and the user metadata. Texts cut to a
// limit keep whole UTF-8 characters.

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

    // Copies, then keeps at most the first 1024 (65535) bytes, ending on a whole character.
    void SetMessage(const char* text);
    void SetStackTrace(const char* text);
};

struct CrashReportMetadataEntry
{
    core::string key;
    core::string value;
};

// The report's fields that the reporter fills when it sends the report, in the document's order.
struct CrashReportFacts
{
    core::string appBuild;
    core::string installMode;
    core::string installStore;
    core::string name;
    core::string version;
    core::string buildGuid;
    dynamic_array<core::string> buildTags{kMemCrashReporter};
    uint64_t clientTimeStamp = 0; // milliseconds since 1970-01-01
    core::string userId;
    bool debugDevice = false;
    core::string cpu;
    int32_t cpuCount = 0;
    int32_t cpuFrequency = 0;
    uint32_t deviceInfoFlags = 0;
    bool rootedOrJailbroken = false;
    core::string deviceModel;
    int32_t deviceRam = 0;
    core::string screenSize;
    int32_t screenDpi = 0;
    int32_t refreshRate = 0;
    uint32_t sensorFlags = 0;
    core::string systemLanguage;
    int32_t deviceVram = 0;
    dynamic_array<core::string> enabledVrDevices{kMemCrashReporter};
    uint32_t gpuApi = 0;
    uint32_t gpuCaps = 0;
    uint32_t gpuCopyTextureSupport = 0;
    int32_t gpuDeviceId = 0;
    int32_t gpuVendorId = 0;
    core::string gpuDriver;
    int32_t gpuMaxCubemapSize = 0;
    int32_t gpuMaxTextureSize = 0;
    core::string gfx;
    uint32_t gpuRenderTextureSupport = 0;
    uint32_t gpuShaderCaps = 0;
    int32_t gpuSupportedRenderTargetCount = 0;
    uint32_t gpuTextureFormatSupport = 0;
    core::string gpuVendor;
    core::string gpuVersion;
    bool isFullscreen = false;
    bool isWsarRemote = false;
    bool isArApp = false;
    core::string localProjectId;
    core::string os;
    core::string appId;
    int32_t screenOrientation = 0;
    uint64_t sessionId = 0;
    core::string sdkVersion;
    core::string sdkVersionFull;
    core::string vrDeviceName;
    core::string vrDeviceModel;
};

class CrashReportJson
{
public:
    static constexpr size_t kMaxThreads = 1024;

    CrashReportJson();

    // False, and nothing added, once the native crash holds 1024 threads.
    bool AddThread(const CrashReportThread& thread);

    CrashReportFacts facts;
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
