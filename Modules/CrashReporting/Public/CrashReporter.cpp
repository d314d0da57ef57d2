/*
 * Collects script exceptions and log messages from the engine's callbacks and posts them as JSON
 * reports. A log entry goes from OnLogEntry to OnLogMessage, which puts it in the ring or counts
 * it in the exception store; SendReport then fills, serialises and uploads a report. Nothing is
 * recorded until SetProjectEndpoint has run with reporting enabled, which graphics start-up or a
 * session start brings about. The store, the ring and the metadata share m_Lock, which is taken
 * again further down the same call path, so it must allow nested locking by one thread.
 */
#include "Modules/CrashReporting/Public/CrashReporter.h"

#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/ZorvaAnalytics/CoreStats/AnalyticsSessionService.h"
#include "Modules/ZorvaAnalytics/Dispatcher/DispatcherClock.h"
#include "Modules/ZorvaAnalytics/Public/AnalyticsDeviceFacts.h"
#include "Modules/ZorvaConnect/ZorvaConnectSettings.h"
#include "Modules/ZorvaWebRequest/Public/UploadHandler/UploadHandler.h"
#include "Modules/ZorvaWebRequest/Public/ZorvaWebRequest.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlatformShell.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PlayerUtilities.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Utilities/BuildRevision.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/SpookyHash.h"

#include <cstdio>
#include <cstring>

namespace
{
// The engine's callbacks are plain static functions without an object argument, so they reach the
// reporter through this pointer and do nothing while it is null.
CrashReporter* s_CrashReporter = nullptr;

// Lets null texts be appended, compared and assigned like empty ones.
const char* Text(const char* text)
{
    return text != nullptr ? text : "";
}
} // namespace

// A second call while a reporter exists changes nothing. The new reporter listens at once but
// ignores log entries, since m_Started stays false until it is configured.
void CrashReporter::Create()
{
    if (s_CrashReporter != nullptr)
        return;
    s_CrashReporter = ZORVA_NEW(CrashReporter, kMemCrashReporter)();
    s_CrashReporter->RegisterCallbacks();
    s_CrashReporter->AttachLogHook();
}

// The callbacks are removed before the object is deleted, so none of them can be called for it
// afterwards. Nothing is posted here: repeat counts still in the store are lost unless
// OnPlayerQuit or a session change flushed them earlier.
void CrashReporter::Destroy()
{
    if (s_CrashReporter == nullptr)
        return;
    s_CrashReporter->m_Started = false;
    s_CrashReporter->UnregisterCallbacks();
    ZORVA_DELETE(s_CrashReporter, kMemCrashReporter);
    s_CrashReporter = nullptr;
}

CrashReporter* CrashReporter::Get()
{
    return s_CrashReporter;
}

// The flag keeps a repeated call from registering the functions twice. The log hook is not part of
// this set; AttachLogHook handles it, because it is registered again during the run.
void CrashReporter::RegisterCallbacks()
{
    if (m_CallbacksRegistered)
        return;
    m_CallbacksRegistered = true;
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    callbacks.afterEngineGraphicsInitialized.Register(&OnGraphicsInitialized);
    callbacks.analyticsSessionState.Register(&OnSessionState);
    callbacks.playerShutdown.Register(&OnPlayerQuit);
    callbacks.beforeDomainUnload.Register(&OnScriptCachesDropped);
    callbacks.exitPlayMode.Register(&OnExitPlayMode);
}

// The log hook is removed before the flag is tested, since it can be attached while the other
// callbacks are not. Each registration in RegisterCallbacks needs its counterpart here.
void CrashReporter::UnregisterCallbacks()
{
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    callbacks.logMessage.Unregister(&OnLogEntry);
    if (!m_CallbacksRegistered)
        return;
    m_CallbacksRegistered = false;
    callbacks.afterEngineGraphicsInitialized.Unregister(&OnGraphicsInitialized);
    callbacks.analyticsSessionState.Unregister(&OnSessionState);
    callbacks.playerShutdown.Unregister(&OnPlayerQuit);
    callbacks.beforeDomainUnload.Unregister(&OnScriptCachesDropped);
    callbacks.exitPlayMode.Unregister(&OnExitPlayMode);
}

// Removing first keeps the hook from being listed twice, which would count each exception double,
// and moves it behind hooks registered since the last call.
void CrashReporter::AttachLogHook()
{
    ThreadSafeCallbackArray<const LogEntry&, LogType, bool>& list = GetModuleCallbackRecord().logMessage;
    list.Unregister(&OnLogEntry);
    list.Register(&OnLogEntry);
}

// The entry's extraText serves as the exception's type name. The full stack trace is preferred,
// the stripped one is used when there is no full one, and both may be null.
void CrashReporter::OnLogEntry(const LogEntry& entry, LogType type, bool)
{
    if (s_CrashReporter == nullptr)
        return;
    const char* stackTrace = entry.stackTrace != nullptr ? entry.stackTrace : entry.strippedStackTrace;
    s_CrashReporter->OnLogMessage(entry.extraText, entry.message, stackTrace, type);
}

void CrashReporter::OnGraphicsInitialized()
{
    if (s_CrashReporter != nullptr)
        s_CrashReporter->ConfigureFromSettings();
}

// Pause and stop post the repeat counts gathered so far. A start reads the settings again, so a
// changed address, ring size or enabled flag takes effect with the next session; other states are
// ignored.
void CrashReporter::OnSessionState(int state, uint64_t, uint64_t, uint64_t, int)
{
    if (s_CrashReporter == nullptr)
        return;
    if (state == AnalyticsSessionService::kSessionStopped || state == AnalyticsSessionService::kSessionPaused)
        s_CrashReporter->FlushPendingExceptions();
    else if (state == AnalyticsSessionService::kSessionStarted)
        s_CrashReporter->ConfigureFromSettings();
}

void CrashReporter::OnPlayerQuit()
{
    if (s_CrashReporter != nullptr)
        s_CrashReporter->FlushPendingExceptions();
}

void CrashReporter::OnScriptCachesDropped()
{
    if (s_CrashReporter != nullptr)
        s_CrashReporter->AttachLogHook();
}

// Acts only once the world has stopped playing.
void CrashReporter::OnExitPlayMode()
{
    if (s_CrashReporter != nullptr && !IsWorldPlaying())
        s_CrashReporter->AttachLogHook();
}

void CrashReporter::ConfigureFromSettings()
{
    if (GetZorvaConnectSettings() != nullptr)
        SetProjectEndpoint(GetCrashReportingSettings());
}

// Can run many times, at graphics start-up and at each session start. When disabled it returns
// before touching anything but the flag, so the address and ring keep their earlier values, and
// OnLogMessage drops entries because it tests the flag too.
void CrashReporter::SetProjectEndpoint(const CrashReportingSettings& settings)
{
    m_Enabled = settings.m_Enabled;
    if (!m_Enabled)
        return;
    const PlayerSettings* player = GetPlayerSettingsPtr();
    const core::string projectId = player != nullptr ? player->cloudProjectId : core::string();
    char address[2048];
    // An event URL of "U" and project id "p" give "U/api/v2/projects/p/reports". A missing player
    // settings object leaves the id empty.
    std::snprintf(address, sizeof(address), "%s/api/v2/projects/%s/reports", settings.m_EventUrl.c_str(),
                  projectId.c_str());
    m_ReportAddress = address;
    // No exception slot is passed, so a configured size above the maximum is ignored and the ring
    // keeps its present size.
    SetLogBufferSize(settings.m_LogBufferSize, nullptr);
    m_GraphicsApiBits = AnalyticsGraphicsDeviceType();
    AnalyticsDeviceFacts facts;
    ReadAnalyticsDeviceDetails(facts);
    m_GraphicsCapsBits = facts.gfx_flags;
    // The address and graphics bits must be set by now, since the native crash report is sent with
    // them. m_Started is set after sending, so log entries arriving during the send are not
    // recorded, and later configurations do not look for a saved crash again.
    if (!m_Started)
    {
        SendPendingNativeCrash();
        m_Started = true;
    }
}

// The size is checked before the lock is taken: 50 resizes the ring, 51 leaves it as it is.
void CrashReporter::SetLogBufferSize(uint32_t size, ScriptingExceptionPtr* exception)
{
    if (size > CrashLogBuffer::kMaxCapacity)
    {
        if (exception != nullptr)
            *exception = CreateArgumentException("logBufferSize must be less than or equal to %d",
                                                 static_cast<int>(CrashLogBuffer::kMaxCapacity));
        return;
    }
    Mutex::AutoLock lock(m_Lock);
    m_LogBuffer.Resize(size);
}

// The message counts only when the type name is empty. Two exceptions of one type with the same
// stack trace therefore share a key even if their messages differ, for instance by an index, and
// the report keeps the message of the first.
std::pair<uint64_t, uint64_t> CrashReporter::ComputeExceptionKey(const char* typeName, const char* message,
                                                                 const char* stackTrace)
{
    core::string text(kMemTempAlloc);
    text += *Text(typeName) != '\0' ? Text(typeName) : Text(message);
    text += Text(stackTrace);
    uint64_t first = 0;
    uint64_t second = 0;
    SpookyHash128(text.data(), text.size(), &first, &second);
    return {first, second};
}

// Handles both kinds of entry. Only exceptions cause uploads; other messages wait in the ring
// until some report takes them along.
void CrashReporter::OnLogMessage(const char* typeName, const char* message, const char* stackTrace, LogType type)
{
    if (!m_Started || !m_Enabled)
        return;
    if (type != kLogTypeException)
    {
        Mutex::AutoLock lock(m_Lock);
        // With a capacity of 0 the method leaves before copying the text or reading the clock.
        if (m_LogBuffer.Capacity() == 0)
            return;
        CrashLogMessage entry;
        entry.message = Text(message);
        entry.timeStamp = dispatcherclock::WallMs();
        const TimeManager* time = GetTimeManagerPtr();
        // Frame 0 stands for a message logged outside play or before the time manager exists.
        entry.frame = time != nullptr && IsWorldPlaying() ? static_cast<uint32_t>(time->GetFrameCount()) : 0u;
        entry.logType = static_cast<int32_t>(type);
        m_LogBuffer.Add(entry);
        return;
    }

    // The key depends on the arguments alone, so it is computed before the lock is taken. The lock
    // is then held to the end, so that two threads logging the same new exception cannot both find
    // it absent.
    const ExceptionKey key = ComputeExceptionKey(typeName, message, stackTrace);
    Mutex::AutoLock lock(m_Lock);
    ExceptionStore::iterator found = m_ExceptionStore.find(key);
    if (found == m_ExceptionStore.end())
    {
        CrashReportJson report;
        report.counter = 1;
        report.hasManagedException = true;
        report.managedException.type = Text(typeName);
        report.managedException.SetMessage(message);
        report.managedException.SetStackTrace(stackTrace);
        SendReport(report, true);
        // The first occurrence has just been posted with counter 1, so the stored copy starts at 0
        // and counts only what is still unsent. Five occurrences give one post with counter 1 at
        // once and one with counter 4 at the next flush.
        report.counter = 0;
        m_ExceptionStore.emplace(key, report);
        // The 101st distinct exception is still posted and stored, then falls through to the flood
        // handling below.
        if (m_ExceptionStore.size() <= kMaxStoredExceptions)
            return;
    }
    else
    {
        ++found->second.counter;
        // Repeats up to 10000 only count. The 10001st since the last flush falls through.
        if (found->second.counter <= kMaxRepetitions && m_ExceptionStore.size() <= kMaxStoredExceptions)
            return;
    }
    // Flooded: what is counted goes out, and the reporter stays silent for the rest of the run.
    FlushPendingExceptions();
    // Clearing the flag alone would not keep the reporter silent: with the callbacks still
    // registered, the next session start would configure it and set the flag again.
    m_Started = false;
    UnregisterCallbacks();
}

// Also called by OnLogMessage with the lock already held. The return value counts posted reports,
// not occurrences.
int CrashReporter::FlushPendingExceptions()
{
    Mutex::AutoLock lock(m_Lock);
    int sent = 0;
    for (ExceptionStore::value_type& entry : m_ExceptionStore)
    {
        // A zero counter means that nothing has happened since the first post, so sending again
        // would report an occurrence that did not take place.
        if (entry.second.counter == 0)
            continue;
        SendReport(entry.second, true);
        entry.second.counter = 0;
        ++sent;
    }
    // Entries without repeats go as well. After a flush the same exception counts as new: it is
    // posted at once with counter 1 and gets a new report id.
    m_ExceptionStore.clear();
    return sent;
}

size_t CrashReporter::GetStoredExceptionCount()
{
    Mutex::AutoLock lock(m_Lock);
    return m_ExceptionStore.size();
}

// Overwrites the report's facts, so a stored report posted at a flush describes the moment of the
// flush, not that of the first occurrence. The counter is left alone; callers set it before and
// reset it after. The outcome of the upload is not passed back.
void CrashReporter::SendReport(CrashReportJson& report, bool withLogs)
{
    PopulateReport(report, withLogs);
    core::string text(kMemCrashReporter);
    {
        JSONWrite writer;
        WriteReportJson(report, writer);
        writer.OutputToString(text, false);
    }
    PrintConsole("Uploading Crash Report\n");

    UploadHandlerRaw* upload = NewUploadHandlerRaw(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    upload->SetContentType(core::string("application/json"));
    ZorvaWebRequest* request = NewZorvaWebRequest();
    if (request->IsModifiable())
    {
        request->SetUrl(m_ReportAddress);
        request->SetCustomMethod(core::string());
        request->SetMethod(kWebRequestMethodPost);
        request->SetRequestHeader("Content-Type", "application/json", true);
        request->SetUploadHandler(upload);
    }
    upload->Release();
    // Begin has to come before the release, because afterwards this function no longer holds a
    // reference to the request.
    request->Begin();
    request->Release();
}

// The returned report belongs to this function and is deleted under the same memory label. Sending
// without logs keeps the messages and metadata the report was loaded with, where this run's would
// replace them; its facts are still filled in from the present run.
void CrashReporter::SendPendingNativeCrash()
{
    CrashReportJson* report = ShellLoadPendingCrashReport();
    if (report == nullptr)
        return;
    SendReport(*report, false);
    ZORVA_DELETE(report, kMemCrashReporter);
}

// Does not test whether the reporter is started or enabled, unlike OnLogMessage.
void CrashReporter::AddLogMessage(const CrashLogMessage& message)
{
    Mutex::AutoLock lock(m_Lock);
    m_LogBuffer.Add(message);
}

// Metadata belongs to the reporter, not to a report: an entry set once goes into every later
// report sent with logs.
void CrashReporter::SetUserMetadata(const core::string& key, const core::string& value)
{
    Mutex::AutoLock lock(m_Lock);
    m_UserMetadata[key] = value;
}

// Each manager may be missing, in which case its fields get empty or zero values, so a report can
// be built early in start-up or late in shutdown. Both Read calls are needed, as they fill the
// same facts structure together.
void CrashReporter::PopulateReport(CrashReportJson& report, bool withLogs)
{
    AnalyticsDeviceFacts facts;
    ReadAnalyticsDeviceIdentity(facts);
    ReadAnalyticsDeviceDetails(facts);
    const BuildSettings* build = GetBuildSettingsPtr();
    const PlayerSettings* player = GetPlayerSettingsPtr();
    const ScreenManager* screen = GetScreenManagerPtr();
    AnalyticsSessionService* session = GetAnalyticsSessionService();
    CrashReportFacts& out = report.facts;

    out.appBuild = AnalyticsBundleBuildNumber();
    out.installMode = facts.app_install_mode;
    out.installStore = facts.app_install_store;
    out.name = facts.app_name;
    out.version = facts.app_ver;
    out.buildGuid = build != nullptr ? GUIDToString(build->buildGUID) : core::string();
    out.buildTags = facts.build_tags;
    out.clientTimeStamp = dispatcherclock::WallMs();
    out.userId = session != nullptr ? session->GetUserId() : core::string();
    out.debugDevice = facts.debug_build;
    out.cpu = facts.cpu;
    out.cpuCount = static_cast<int32_t>(facts.cpu_count);
    out.cpuFrequency = 0;
    out.deviceInfoFlags = facts.flags;
    out.rootedOrJailbroken = facts.rooted_jailbroken;
    out.deviceModel = facts.model;
    out.deviceRam = static_cast<int32_t>(facts.ram);
    out.screenSize = facts.screen;
    out.screenDpi = screen != nullptr ? static_cast<int32_t>(screen->GetDPI()) : 0;
    out.refreshRate = screen != nullptr ? screen->GetCurrentResolution().refreshRate : 0;
    out.sensorFlags = facts.sensors;
    out.systemLanguage = facts.lang;
    out.deviceVram = static_cast<int32_t>(facts.vram);
    out.enabledVrDevices = facts.vr_devices;
    // These two come from the last enabled configuration, not from the facts just read, and are 0
    // before it.
    out.gpuApi = m_GraphicsApiBits;
    out.gpuCaps = m_GraphicsCapsBits;
    out.gpuCopyTextureSupport = facts.copy_texture_support;
    out.gpuDeviceId = facts.gfx_device_id;
    out.gpuVendorId = facts.gfx_device_vendor_id;
    out.gpuDriver = facts.gfx_driver;
    out.gpuMaxCubemapSize = facts.max_cubemap_size;
    out.gpuMaxTextureSize = facts.max_texture_size;
    out.gfx = facts.gfx_name;
    out.gpuRenderTextureSupport = facts.gfx_rt;
    out.gpuShaderCaps = facts.gfx_shader;
    out.gpuSupportedRenderTargetCount = facts.render_target_count;
    out.gpuTextureFormatSupport = facts.gfx_tex;
    out.gpuVendor = facts.gfx_vendor;
    out.gpuVersion = facts.gfx_ver;
    // Without a screen manager the mode is taken as 3, which lies outside the range tested next,
    // so the report says not fullscreen. Modes -1 to 2 count as fullscreen.
    const int32_t fullscreen = screen != nullptr ? screen->GetFullscreenMode() : 3;
    out.isFullscreen = fullscreen >= -1 && fullscreen <= 2;
    out.isWsarRemote = player != nullptr && player->isWsaHolographicRemotingEnabled;
    out.isArApp = facts.ar_plugin_loaded;
    out.localProjectId = player != nullptr ? GUIDToString(player->productGUID) : core::string();
    out.os = facts.os_ver;
    out.appId = player != nullptr ? player->cloudProjectId : core::string();
    out.screenOrientation = screen != nullptr ? screen->GetScreenOrientation() : 0;
    out.sessionId = session != nullptr ? session->GetSessionId() : 0;
    out.sdkVersion = AnalyticsEngineVersion();
    // The version followed by the revision the build was made from; the version alone when that is unknown.
    out.sdkVersionFull = AnalyticsEngineVersion();
    // The first character is read without a null test, so BuildRevision must return a string,
    // empty when there is no revision.
    if (const char* revision = BuildRevision(); revision[0] != '\0')
        out.sdkVersionFull = out.sdkVersionFull + " " + revision;
    out.vrDeviceName = facts.vr_device_name;
    out.vrDeviceModel = facts.vr_device_model;

    // Leaves the report's own messages and metadata untouched, which the native crash of an
    // earlier run relies on.
    if (!withLogs)
        return;
    Mutex::AutoLock lock(m_Lock);
    m_LogBuffer.GetMessages(report.logMessages);
    // A stored report already holds the entries from its first post. Without clearing, the post at
    // the flush would list each of them twice.
    report.userMetadata.clear();
    report.userMetadata.reserve(m_UserMetadata.size());
    for (const UserMetadata::value_type& entry : m_UserMetadata)
        report.userMetadata.push_back(CrashReportMetadataEntry{entry.first, entry.second});
}
