#pragma once
// The analytics core: the state machine and send path of the base, published to engine code as its
// analytics interface (custom events, API-usage counts, event registrations).

#include "Modules/ZorvaAnalytics/CoreStats/BaseZorvaAnalytics.h"
#include "Modules/ZorvaAnalytics/CoreStats/RemoteConfigSettings.h"
#include "Modules/ZorvaAnalytics/CoreStats/RemoteConfigStore.h"
#include "Runtime/Interfaces/IAnalytics.h"

class AnalyticsCoreStats : public BaseZorvaAnalytics, public IAnalytics
{
public:
    AnalyticsCoreStats();
    ~AnalyticsCoreStats() override;

    // Attaches the "prefs" section for the scripts' remote settings.
    virtual void StartListening();
    virtual void StopListening();

    int SendApiUsage(const core::string& apiName) override;
    int SendCustomEventVersioned(const core::string& name, JSONWrite& params, uint32_t version,
                                 const char* prefix) override;
    int SendCustomEvent(const core::string& name, JSONWrite& params) override;
    bool RegisterEvent(const core::string& name, uint32_t maxEventPerHour, uint32_t maxNumOfItems,
                       const core::string& registrant, uint32_t version, const char* prefix,
                       const core::string& extra, bool flag) override;

    RemoteConfigStore& GetStore() { return *m_Store; }
    RemoteConfigSettings& GetPrefs() { return m_Prefs; }

protected:
    RemoteConfigStore* m_Store;
    bool m_Listening = false;
    RemoteConfigSettings m_Prefs;
};
