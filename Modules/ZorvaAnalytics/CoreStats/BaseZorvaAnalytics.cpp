#include "Modules/ZorvaAnalytics/CoreStats/BaseZorvaAnalytics.h"

#include "Modules/ZorvaAnalytics/Dispatcher/DispatchEventData.h"
#include "Modules/ZorvaAnalytics/Dispatcher/DispatcherClock.h"
#include "Modules/ZorvaAnalytics/Public/Events/AnalyticsEventRecord.h"
#include "Modules/ZorvaAnalytics/CoreStats/AnalyticsSessionService.h"
#include "Modules/ZorvaAnalytics/CoreStats/RemoteConfigStore.h"
#include "Modules/ZorvaAnalytics/Public/Events/BaseAnalyticsEvent.h"
#include "Modules/ZorvaConnect/ZorvaConnectSettings.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/PlayerFolders.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Word.h"

#include <chrono>
#include <ctime>
#include <thread>

uint64_t AnalyticsWallClockMs()
{
    static const uint64_t wallAtFirst = dispatcherclock::WallMs();
    static const uint64_t monotonicAtFirst = dispatcherclock::MonotonicMs();
    return wallAtFirst + (dispatcherclock::MonotonicMs() - monotonicAtFirst);
}

namespace
{
std::atomic<BaseZorvaAnalytics*> s_AnalyticsService{nullptr};
}

BaseZorvaAnalytics* BaseZorvaAnalytics::Get()
{
    return s_AnalyticsService.load();
}

void BaseZorvaAnalytics::Set(BaseZorvaAnalytics* service)
{
    s_AnalyticsService.store(service);
}

BaseZorvaAnalytics::BaseZorvaAnalytics() : m_Store(RemoteConfigStore::Create())
{
    m_Config.SetDefaults();
    m_Limits.SetRemoteLimits(&m_Config.events.limits);
    m_Limits.SetNoticeSink([this](BaseAnalyticsEvent& notice) { SendEventWithDefaults(notice, false, false); });
}

BaseZorvaAnalytics::~BaseZorvaAnalytics()
{
    // Reports go out at the stop (Shutdown); a service being destroyed sends nothing more.
    m_ContinuousEvents.SetReportOnClear(false);
    m_ContinuousEvents.Clear();
    WaitForJobs();
    m_Dispatcher.Shutdown();
    WaitForJobs();
    if (m_ConnectRegistered)
        m_Store->GetSectionCallbacks("connect").Unregister(&OnConnectSection, this);
    DiscardPending();
    m_Store->Release();
}

int BaseZorvaAnalytics::SendEvent(BaseAnalyticsEvent& event, const char* prefix, uint32_t version, bool sendNow,
                                  bool skipLimitCheck)
{
    const char* usedPrefix = prefix != nullptr && prefix[0] != '\0' ? prefix : m_Prefix;
    if (!skipLimitCheck && m_Limits.CheckEventLimit(FormatEventName(event.GetName(), version, usedPrefix), true) != 0)
        return 1;

    event.SetTimes(AnalyticsWallClockMs(), dispatcherclock::MonotonicMs() * 1000);
    core::string text(kMemCloudService);
    const core::string type = AnalyticsEventRecord::Write(event, text, version, usedPrefix);
    const uint32_t kind = version != m_BaseVersion && version != 0 ? 2 : 0;
    DispatchEventData* record = NewDispatchEventData(type.c_str(), text, event.GetFlags(), kind);

    if (!m_Enabled || !IsServiceEnabled())
    {
        record->Release();
        return 0;
    }
    if ((IsDispatcherReady() || (record->flags & DispatchEventData::kAcceptWhenStopped) != 0) &&
        (sendNow || GetState() == kStarted))
    {
        QueueRecord(record);
        record->Release();
        return 1;
    }
    Mutex::AutoLock lock(m_PendingMutex);
    m_Pending.push_back(record);
    return 1;
}

void BaseZorvaAnalytics::QueueRecord(DispatchEventData* record)
{
    m_Dispatcher.QueueEvent(record);
}

int32_t BaseZorvaAnalytics::ResolveTransition(int32_t target) const
{
    const int32_t current = GetState();
    if (target == current)
        return current;
    if (current == kCreated || current == kStopped)
        return target == kInitialized ? kInitialized : current;
    if (current == kInitialized && target == kPaused)
        return current;
    if (current == kInitialized && target == kStarted)
        return kRequestingConfig;
    if (current == kRequestingConfig && target == kStarted)
        return m_Enabled ? kStarted : kPaused;
    if (current == kPaused && target == kStarted)
        return m_ConfigApplied && !m_NewSessionPending ? kStarted : kRequestingConfig;
    return target;
}

bool BaseZorvaAnalytics::Transition(int32_t target)
{
    // A request from another thread while one runs is dropped as one from inside a handler is.
    if (m_TransitionBusy.exchange(true))
        return false;
    const int32_t resolved = ResolveTransition(target);
    if (resolved != GetState())
    {
        switch (resolved)
        {
            case kInitialized: OnInitialize(); break;
            case kRequestingConfig: OnRequestConfig(); break;
            case kStarted: OnStart(); break;
            case kPaused: OnPause(); break;
            case kStopped: OnStop(); break;
            default: break;
        }
    }
    m_TransitionBusy = false;
    return true;
}

void BaseZorvaAnalytics::SetState(int32_t state)
{
    int32_t current = m_State.load();
    while (!m_State.compare_exchange_weak(current, state))
    {
    }
}

void BaseZorvaAnalytics::OnConnectSection(const void* self, const char* name, JSONRead& reader, bool, bool present)
{
    if (present)
        const_cast<BaseZorvaAnalytics*>(static_cast<const BaseZorvaAnalytics*>(self))->ApplyConfig(name, reader);
}

void BaseZorvaAnalytics::ApplyConfig(const char* sectionName, JSONRead& reader)
{
    m_Config.Read(sectionName, reader);
    if (Thread::CurrentThreadIsMainThread())
    {
        m_ContinuousEvents.ConfigureEvents(m_Config.events.limits);
        return;
    }
    Mutex::AutoLock lock(m_EventsConfigMutex);
    m_EventsConfig = m_Config.events.limits;
    m_EventsConfigPending = true;
}

void BaseZorvaAnalytics::OnSessionStateChanged(int32_t state, uint64_t sessionId, uint64_t, uint64_t sessionCount,
                                               int32_t reason)
{
    if (state == AnalyticsSessionService::kSessionPaused ||
        (state == AnalyticsSessionService::kSessionStopped && reason == AnalyticsSessionService::kReasonExitPlayMode))
    {
        Transition(kPaused);
        return;
    }
    if (state == AnalyticsSessionService::kSessionStopped)
    {
        Shutdown();
        return;
    }
    // A session begun while started stays pending until a start transition has announced it; the resume
    // that usually follows carries the same id and must not clear it.
    m_NewSessionPending = m_NewSessionPending || static_cast<int64_t>(sessionId) != m_Header.sessionid;
    m_Header.sessionid = static_cast<int64_t>(sessionId);
    m_Header.session_count = static_cast<int64_t>(sessionCount);
    const PlayerSettings* player = GetPlayerSettingsPtr();
    const core::string projectId = player != nullptr ? player->cloudProjectId : core::string();
    const int32_t current = GetState();
    if (current != kCreated && current != kStopped && projectId == m_ProjectId)
    {
        Transition(kStarted);
        return;
    }
    if (current != kCreated && current != kStopped)
        Shutdown();
    if (Configure())
        Transition(kStarted);
}

bool BaseZorvaAnalytics::Configure()
{
    AnalyticsAddresses addresses;
    int32_t testInitMode = 0;
    if (!ReadAnalyticsAddresses(addresses, testInitMode))
        return false;
    m_ConfigUrl = addresses.configUrl;
    m_EventUrl = addresses.eventsUrl;
    m_EventNewUrl = addresses.eventsNewUrl;
    m_TestInitMode = testInitMode;
    const PlayerSettings* player = GetPlayerSettingsPtr();
    m_ProjectId = player != nullptr ? player->cloudProjectId : core::string();
    m_LocalProjectId = player != nullptr ? GUIDToString(player->productGUID) : GUIDToString(GUID());
    m_AppId = m_ProjectId.empty() ? core::string("local.", kMemCloudService) + m_LocalProjectId : m_ProjectId;
    Transition(kInitialized);
    return true;
}

void BaseZorvaAnalytics::OnInitialize()
{
    SetState(kInitialized);
    m_ConfigApplied = false;
    m_Header.appid = m_AppId;
    m_Header.sdk_ver = Format("z%s", AnalyticsEngineVersion());
    m_Header.platform = "iPhonePlayer";
    m_Header.platformid = 8;
    m_Header.localprojectid = m_LocalProjectId;
    const BuildSettings* build = GetBuildSettingsPtr();
    m_Header.debug_device = build != nullptr && build->isDebugBuild;
    AnalyticsSessionService session;
    m_Header.userid = session.GetUserId();
    m_Header.service_disabled = !IsServiceEnabled();
    m_UsesValuesFile = !GetPersistentDataFolder().empty();
    if (!IsDispatcherReady())
    {
        RegisterDispatcherType();
        if (!m_ConnectRegistered)
            m_ConnectRegistered = m_Store->GetSectionCallbacks("connect").Register(&OnConnectSection, this);
    }
    m_Dispatcher.Init(m_AppId, static_cast<uint32_t>(m_TestInitMode));
    m_Dispatcher.SetListener(this);
    m_ContinuousEvents.SetReportOnClear();
}

void BaseZorvaAnalytics::OnRequestConfig()
{
    const int32_t previous = GetState();
    SetState(kRequestingConfig);
    // A pause before any configuration arrived: the request already on its way still answers.
    if (previous == kPaused && !m_ConfigApplied)
        return;
    m_ConfigApplied = false;
    m_ConfigRequested = false;
    m_ConfigStatusReceived = false;
    m_ConfigStatus = -1;
    m_Store->ClearHash();
    m_Dispatcher.ReadFileAsync("config");
}

void BaseZorvaAnalytics::OnFileRestored(const core::string&, const core::string& text, bool readSucceeded)
{
    if (GetState() == kStopped)
        return;
    m_Store->OnConfigData(text, m_ConfigStatusReceived, readSucceeded, m_ConfigStatus);
    if (!m_ValuesLoaded)
    {
        m_ValuesLoaded = true;
        LoadPersistentValues(m_Values, m_UsesValuesFile ? m_Dispatcher.GetBaseFolder() : core::string());
    }
    if (!m_ConfigRequested)
    {
        m_ConfigRequested = true;
        ScheduleBackground([](BaseZorvaAnalytics& service) { service.BuildConfigRequest(); });
    }
    else if (!m_ConfigApplied)
        ScheduleBackground([](BaseZorvaAnalytics& service) { service.ApplyConfigAndStart(); });
}

namespace
{
struct BackgroundJob
{
    BaseZorvaAnalytics* service;
    void (*run)(BaseZorvaAnalytics&);
    std::atomic<int32_t>* inFlight;
};

void RunBackgroundJob(void* data)
{
    BackgroundJob* job = static_cast<BackgroundJob*>(data);
    job->run(*job->service);
    std::atomic<int32_t>* inFlight = job->inFlight;
    ZORVA_DELETE(job, kMemCloudService);
    inFlight->fetch_sub(1);
}
} // namespace

void BaseZorvaAnalytics::ScheduleBackground(void (*job)(BaseZorvaAnalytics&))
{
    m_JobsInFlight.fetch_add(1);
    BackgroundJob* record = ZORVA_NEW(BackgroundJob, kMemCloudService)(BackgroundJob{this, job, &m_JobsInFlight});
    if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
        queue->ScheduleJob(&RunBackgroundJob, record);
    else
        RunBackgroundJob(record);
}

void BaseZorvaAnalytics::WaitForJobs()
{
    while (m_JobsInFlight.load() != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void BaseZorvaAnalytics::WriteCommonHeader(JSONWrite& writer, core::string& output)
{
    m_Header.WriteWrapped(writer, "common", output, static_cast<int64_t>(dispatcherclock::MonotonicMs() * 1000));
}

void BaseZorvaAnalytics::BuildConfigRequest()
{
    if (!m_InitializeOnStartup && m_ConfigRequestBody.empty())
        return;
    m_Store->GetBeforeRequestCallbacks().Invoke();
    JSONWrite writer;
    core::string body(kMemCloudService);
    WriteCommonHeader(writer, body);
    body += "\n";
    m_ConfigRequestBody = body;
    m_Dispatcher.GetScheduler().Schedule([](void* self) { static_cast<BaseZorvaAnalytics*>(self)->SendConfigRequest(); },
                                         this);
}

void BaseZorvaAnalytics::SendConfigRequest()
{
    const core::string& url = !m_Config.config_end_point.empty() ? m_Config.config_end_point : m_ConfigUrl;
    WebRequestRestHeaderMap headers(kMemWebRequest);
    headers.push_back(WebRequestRestHeader{core::string("Accept"), core::string("*/*")});
    headers.push_back(WebRequestRestHeader{core::string("Content-Type"), core::string("application/json")});
    m_ConfigStatusReceived = false;
    m_ConfigStatus = -1;
    m_Dispatcher.FetchConfig("config", url, headers, m_ConfigRequestBody);
}

void BaseZorvaAnalytics::OnConfigFetched(const core::string&, const core::string& etag, bool, uint32_t code)
{
    OnConfigResponse(etag, code);
}

void BaseZorvaAnalytics::OnConfigResponse(const core::string& etag, uint32_t status)
{
    if (GetState() == kStopped)
        return;
    if (!etag.empty())
        m_Values.config_etag = etag;
    m_ConfigStatusReceived = status != 0;
    m_ConfigStatus = static_cast<int32_t>(status);
    m_Dispatcher.ReadFileAsync("config");
}

void BaseZorvaAnalytics::OnFileRead(const core::string& fileName, const core::string& content, bool success)
{
    OnFileRestored(fileName, content, success);
}

void BaseZorvaAnalytics::ApplyConfigAndStart()
{
    m_Enabled = m_Config.enabled;
    if (!m_Enabled)
        DiscardPending();
    if (m_Config.protocol_version >= 0)
        m_EventVersion = static_cast<uint32_t>(m_Config.protocol_version);
    m_RunningIndex = 0;
    m_RunningInterval = m_Config.app_running_timeout_in_sec.empty() ? 3600 : m_Config.app_running_timeout_in_sec[0];
    m_ConfigApplied = true;
    if (GetState() == kRequestingConfig)
        Transition(kStarted);
}

bool BaseZorvaAnalytics::SendBuiltinEvent(BaseAnalyticsEvent& event, bool sendNow)
{
    return SendEvent(event, m_Prefix, m_EventVersion, sendNow, false) != 0;
}

void BaseZorvaAnalytics::StorePersistentValues()
{
    SavePersistentValues(m_Values, m_UsesValuesFile ? m_Dispatcher.GetBaseFolder() : core::string());
}

void BaseZorvaAnalytics::OnStart()
{
    SetState(kStarted);
    const core::string header = m_Header.ToText();
    const GroupingConfig& grouping = m_Config.session.grouping;
    if (!m_Dispatcher.StartProducer(header, static_cast<int32_t>(grouping.max_num_in_queue),
                                    grouping.max_timeout_in_sec))
        m_Dispatcher.SetHeader(header);
    DispatchConfig dispatch;
    UpdateDispatchConfig(dispatch, m_Config, m_BaseVersion);
    m_Dispatcher.StartDispatcher(dispatch, WebRequestRestHeaderMap(kMemWebRequest));

    const bool installedBefore = m_Values.app_installed;
    if (m_NewSessionPending)
    {
        BaseAnalyticsEventWithParam start("appStart", 1);
        int64_t previous = static_cast<int64_t>(GetPreviousSessionId());
        start.GetParams().Transfer(previous, "previous_sessionid");
        SendBuiltinEventNow(start);
        if (!installedBefore)
        {
            BaseAnalyticsEventWithParam install("appInstall", 1);
            core::string engine(AnalyticsEngineVersion(), kMemCloudService);
            core::string app = AnalyticsApplicationVersion();
            if (!engine.empty())
                install.GetParams().Transfer(engine, "zorva_ver");
            if (!app.empty())
                install.GetParams().Transfer(app, "app_ver");
            SendBuiltinEventNow(install);
            m_Values.app_installed = true;
        }
    }
    else
    {
        BaseAnalyticsEvent resume("appResume", 1);
        SendBuiltinEventNow(resume);
    }
    SendDeviceInfoAndUpdates(installedBefore);
    StorePersistentValues();
    m_LastUpdateTime = m_Now;
    m_ContinuousEvents.ResetAll();
    FlushPending();
    m_NewSessionPending = false;
}

void BaseZorvaAnalytics::SendDeviceInfoAndUpdates(bool installedBefore)
{
    DeviceInfoEvent device;
    const uint32_t fingerprint = m_DeviceState.Update(device, m_Values.app_info_hash, CountsAppVersion());
    if (fingerprint == m_Values.app_info_hash)
        return;
    m_Values.app_info_hash = fingerprint;
    const core::string engine(AnalyticsEngineVersion(), kMemCloudService);
    const core::string app = device.GetFacts().app_ver;
    bool updated = false;
    if (installedBefore)
    {
        const bool engineChanged = engine != m_Values.engine_ver;
        const bool appChanged = CountsAppVersion() && app != m_Values.app_ver;
        if (engineChanged || appChanged)
        {
            BaseAnalyticsEventWithParam update("appUpdate", 1);
            core::string engineText(engine), appText(app);
            if (engineChanged)
                update.GetParams().Transfer(engineText, "zorva_ver");
            if (appChanged)
                update.GetParams().Transfer(appText, "app_ver");
            SendBuiltinEventNow(update);
            updated = true;
        }
    }
    SendBuiltinEventNow(device);
    if (updated || !installedBefore)
    {
        m_Values.engine_ver = engine;
        m_Values.app_ver = app;
    }
    if (!device.GetFacts().vr_devices.empty())
    {
        XRDeviceInfoEvent xr;
        SendBuiltinEventNow(xr);
    }
}

void BaseZorvaAnalytics::SendWithSessionFields(BaseAnalyticsEventWithParam& event)
{
    // mktime of the UTC calendar time minus mktime of the local one: negative ahead of UTC.
    const std::time_t now = std::time(nullptr);
    std::tm utc{}, local{};
    gmtime_r(&now, &utc);
    localtime_r(&now, &local);
    int32_t offset = static_cast<int32_t>(1000 * std::difftime(std::mktime(&utc), std::mktime(&local)));
    event.GetParams().Transfer(offset, "local_time_offset");
    SendBuiltinEvent(event, false);
}

void BaseZorvaAnalytics::SaveValues()
{
    if (m_ConfigApplied)
    {
        BaseAnalyticsEventWithParam running("appRunning", 0);
        SendWithSessionFields(running);
    }
    StorePersistentValues();
}

void BaseZorvaAnalytics::UpdateAnalytics(double now)
{
    m_Now = now;
    m_Dispatcher.Update();
    {
        Mutex::AutoLock lock(m_EventsConfigMutex);
        if (m_EventsConfigPending)
        {
            m_EventsConfigPending = false;
            m_ContinuousEvents.ConfigureEvents(m_EventsConfig);
        }
    }
    if (!m_PerFrameUpdate || GetState() != kStarted)
        return;
    if (m_RunningWindowStart == 0)
    {
        m_RunningWindowStart = static_cast<uint32_t>(now);
        m_LastUpdateTime = now;
        return;
    }
    if (static_cast<int64_t>(now) - static_cast<int64_t>(m_RunningWindowStart) >= m_RunningInterval)
    {
        const dynamic_array<int32_t>& intervals = m_Config.app_running_timeout_in_sec;
        if (static_cast<size_t>(m_RunningIndex + 1) < intervals.size())
            m_RunningInterval = intervals[++m_RunningIndex];
        else
            m_RunningInterval = intervals.empty() ? 3600 : intervals[m_RunningIndex];
        m_RunningWindowStart = static_cast<uint32_t>(now);
        BaseAnalyticsEventWithParam running("appRunning", 0);
        SendWithSessionFields(running);
    }
    m_ContinuousEvents.Update(static_cast<float>(now - m_LastUpdateTime));
    m_LastUpdateTime = now;
}

void BaseZorvaAnalytics::OnPause()
{
    if (m_ConfigApplied)
    {
        BaseAnalyticsEvent pause("appPause", 1);
        SendBuiltinEventNow(pause);
    }
    m_ContinuousEvents.ReportAll();
    SaveValues();
    SetState(kPaused);
    m_Dispatcher.Flush();
    m_Dispatcher.PauseProducer();
}

void BaseZorvaAnalytics::OnStop()
{
    if (GetState() == kStarted)
        SaveValues();
    BaseAnalyticsEvent stop("appStop", 1);
    SendBuiltinEventNow(stop);
    m_Dispatcher.Flush();
    SetState(kStopped);
    m_Dispatcher.StopProducer();
    m_Dispatcher.SuspendDispatcher();
}

bool BaseZorvaAnalytics::Shutdown()
{
    if (GetState() == kCreated || !IsDispatcherReady() || m_TransitionBusy)
        return false;
    Transition(kStopped);
    if (m_ConnectRegistered)
    {
        m_Store->GetSectionCallbacks("connect").Unregister(&OnConnectSection, this);
        m_ConnectRegistered = false;
    }
    m_ContinuousEvents.Clear();
    m_Dispatcher.Shutdown();
    WaitForJobs();
    return true;
}

int BaseZorvaAnalytics::OnStatsDue()
{
    OnDispatcherStats();
    return 1;
}

void BaseZorvaAnalytics::OnDispatcherStats()
{
    BaseAnalyticsEventWithParam stats("dispatcherStats", 5);
    m_Dispatcher.WriteStats(stats.GetParams());
    SendBuiltinEventNow(stats);
}
void BaseZorvaAnalytics::FlushPending()
{
    Mutex::AutoLock lock(m_PendingMutex);
    for (DispatchEventData* record : m_Pending)
    {
        QueueRecord(record);
        record->Release();
    }
    m_Pending.clear();
}

void BaseZorvaAnalytics::DiscardPending()
{
    Mutex::AutoLock lock(m_PendingMutex);
    for (DispatchEventData* record : m_Pending)
        record->Release();
    m_Pending.clear();
}

size_t BaseZorvaAnalytics::GetPendingCount()
{
    Mutex::AutoLock lock(m_PendingMutex);
    return m_Pending.size();
}

void BaseZorvaAnalytics::SetServiceEnabled(const char* name, bool on)
{
    if (on)
        m_ServiceNames.insert(name);
    else
        m_ServiceNames.erase(name);
}

void BaseZorvaAnalytics::SetSectionRequested(const core::string& section, bool requested)
{
    Mutex::AutoLock lock(m_SectionsMutex);
    if (requested)
        m_RequestedSections.insert(section);
    else
        m_RequestedSections.erase(section);
}

bool BaseZorvaAnalytics::IsSectionRequested(const core::string& section) const
{
    Mutex::AutoLock lock(m_SectionsMutex);
    return m_RequestedSections.count(section) != 0;
}
