#include "Modules/ZorvaAnalytics/CoreStats/AnalyticsCoreStats.h"

#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/ZorvaAnalytics/CoreStats/AnalyticsSessionService.h"
#include "Modules/ZorvaAnalytics/Public/Events/BaseAnalyticsEvent.h"
#include "Modules/ZorvaConnect/ZorvaConnectSettings.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlatformShell.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Utilities/CommandLine.h"

AnalyticsCoreStats::AnalyticsCoreStats() : m_Prefs("prefs", &RemoteConfigSettings::UpdatePrefs, 0)
{
    m_Prefix = "analytics";
    m_BaseVersion = 0;
    m_EventVersion = 1;
    UpdateDeviceStatsService();
}

AnalyticsCoreStats::~AnalyticsCoreStats()
{
    AnalyticsCoreStats::StopListening();
    Shutdown();
}

void AnalyticsCoreStats::StartListening()
{
    if (m_Listening)
        return;
    m_Listening = true;
    GetModuleCallbackRecord().analyticsSessionState.Register(&OnSessionState, this);
    m_Prefs.Attach(m_Store);
    GetPlayerLoopCallbacks().systems[kPlayerLoop_EarlyUpdate_AnalyticsCoreStatsUpdate] = &PlayerLoopUpdate;
}

void AnalyticsCoreStats::StopListening()
{
    if (!m_Listening)
        return;
    m_Listening = false;
    GetModuleCallbackRecord().analyticsSessionState.Unregister(&OnSessionState, this);
    m_Prefs.Detach();
    PlayerLoopFunction& slot = GetPlayerLoopCallbacks().systems[kPlayerLoop_EarlyUpdate_AnalyticsCoreStatsUpdate];
    if (slot == &PlayerLoopUpdate)
        slot = nullptr;
}

void AnalyticsCoreStats::OnSessionState(const void* self, int state, uint64_t sessionId, uint64_t elapsed,
                                        uint64_t count, int reason)
{
    const_cast<AnalyticsCoreStats*>(static_cast<const AnalyticsCoreStats*>(self))
        ->OnSessionStateChanged(state, sessionId, elapsed, count, reason);
}

void AnalyticsCoreStats::PlayerLoopUpdate()
{
    BaseZorvaAnalytics* service = BaseZorvaAnalytics::Get();
    const TimeManager* time = GetTimeManagerPtr();
    if (service != nullptr)
        service->UpdateAnalytics(time != nullptr ? time->GetRealtimeSinceStartup() : 0.0);
}

void AnalyticsCoreStats::UpdateDeviceStatsService()
{
    const ZorvaConnectSettings* settings = GetZorvaConnectSettings();
    SetServiceEnabled("deviceStats",
                      m_DeviceStatsSwitch && m_Config.enabled && settings != nullptr && settings->m_Enabled);
}

const char* AnalyticsCoreStats::DeviceIdentifier() const
{
    if (m_TrackingLimited)
        return "unknown";
    return ShellVendorIdentifier();
}

void AnalyticsCoreStats::OnInitialize()
{
    UpdateDeviceStatsService();
    m_Header.deviceid = DeviceIdentifier();
    m_Header.SetBuild(GetBuildSettingsPtr());
    BaseZorvaAnalytics::OnInitialize();
}

void AnalyticsCoreStats::OnStart()
{
    if (!m_TrackingLimited && m_NewSessionPending && GetZorvaConnectSettings() != nullptr &&
        GetZorvaAdsSettings().GetEnabled() && IsInteractiveSession())
        AdvertisingIdentifier::RequestNative(this);
    BaseZorvaAnalytics::OnStart();
}

void AnalyticsCoreStats::ApplyConfig(const char* sectionName, JSONRead& reader)
{
    BaseZorvaAnalytics::ApplyConfig(sectionName, reader);
    const bool limited = m_Config.limit_user_tracking;
    if (limited == m_TrackingLimited)
        return;
    m_TrackingLimited = limited;
    if (!IsDispatcherReady())
        return;
    m_Header.deviceid = DeviceIdentifier();
    m_Dispatcher.SetHeader(m_Header.ToText());
}

void AnalyticsCoreStats::OnAdvertisingIdentifier(const core::string& identifier, bool trackingEnabled,
                                                 const core::string& error)
{
    if (!error.empty() || identifier.empty())
        return;
    DeviceInfoEvent event(identifier, trackingEnabled);
    SendBuiltinEvent(event, false);
}

bool AnalyticsCoreStats::SendBuiltinEvent(BaseAnalyticsEvent& event, bool sendNow)
{
    if (!IsServiceEnabled() || !m_Config.enabled)
        return false;
    return BaseZorvaAnalytics::SendBuiltinEvent(event, sendNow);
}

uint64_t AnalyticsCoreStats::GetPreviousSessionId() const
{
    const AnalyticsSessionService* session = GetAnalyticsSessionService();
    return session != nullptr ? session->GetPreviousSessionId() : 0;
}

void AnalyticsCoreStats::SendWithSessionFields(BaseAnalyticsEventWithParam& event)
{
    const AnalyticsSessionService* session = GetAnalyticsSessionService();
    int64_t duration = session != nullptr ? static_cast<int64_t>(session->GetSessionElapsedTime() / 1000) : 0;
    event.GetParams().Transfer(duration, "duration");
    BaseZorvaAnalytics::SendWithSessionFields(event);
}

int AnalyticsCoreStats::SendApiUsage(const core::string& apiName)
{
    JSONWrite params;
    core::string name(apiName);
    params.Transfer(name, "api_name");
    return SendCustomEvent("apiUsage", params);
}

int AnalyticsCoreStats::SendCustomEvent(const core::string& name, JSONWrite& params)
{
    return SendCustomEventVersioned(name, params, 1, "");
}

int AnalyticsCoreStats::SendCustomEventVersioned(const core::string& name, JSONWrite& params, uint32_t version,
                                                 const char* prefix)
{
    if (!IsServiceEnabled() || !m_Enabled)
        return 0;
    BaseAnalyticsEventWithParam event("", 0, "", &params);
    event.SetName(name);
    return SendEvent(event, prefix, version, false, false);
}

bool AnalyticsCoreStats::RegisterEvent(const core::string& name, uint32_t maxEventPerHour, uint32_t maxNumOfItems,
                                       const core::string& registrant, uint32_t version, const char* prefix,
                                       const core::string& extra, bool)
{
    if (!IsServiceEnabled() || !m_Enabled)
        return false;
    return m_Limits.RegisterEvent(name, maxEventPerHour, maxNumOfItems, registrant, version, prefix, extra) ==
           kEventLimitOk;
}
