#include "Modules/ZorvaAnalytics/CoreStats/AnalyticsCoreStats.h"

#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/ZorvaAnalytics/Public/Events/BaseAnalyticsEvent.h"

AnalyticsCoreStats::AnalyticsCoreStats()
    : m_Store(RemoteConfigStore::Create()), m_Prefs("prefs", &RemoteConfigSettings::UpdatePrefs, 0)
{
}

AnalyticsCoreStats::~AnalyticsCoreStats()
{
    AnalyticsCoreStats::StopListening();
    m_Store->Release();
}

void AnalyticsCoreStats::StartListening()
{
    if (m_Listening)
        return;
    m_Listening = true;
    m_Prefs.Attach(m_Store);
}

void AnalyticsCoreStats::StopListening()
{
    if (!m_Listening)
        return;
    m_Listening = false;
    m_Prefs.Detach();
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
