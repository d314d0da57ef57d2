#pragma once
// The analytics core: the state machine and send path of the base coupled to the player's session, the
// device statistics and the advertising identifier, published to engine code as its analytics interface
// (custom events, API-usage counts, event registrations).

#include "Modules/ZorvaAnalytics/CoreStats/BaseZorvaAnalytics.h"
#include "Modules/ZorvaAnalytics/CoreStats/RemoteConfigSettings.h"
#include "Modules/ZorvaAnalytics/CoreStats/RemoteConfigStore.h"
#include "Runtime/BaseClasses/AdvertisingIdentifier.h"
#include "Runtime/Interfaces/IAnalytics.h"

class AnalyticsCoreStats : public BaseZorvaAnalytics, public AdvertisingIdentifierListener, public IAnalytics
{
public:
    AnalyticsCoreStats();
    ~AnalyticsCoreStats() override;

    // The session's notifications, the "prefs" section for the scripts' remote settings and the per-frame
    // update.
    virtual void StartListening();
    virtual void StopListening();

    int SendApiUsage(const core::string& apiName) override;
    int SendCustomEventVersioned(const core::string& name, JSONWrite& params, uint32_t version,
                                 const char* prefix) override;
    int SendCustomEvent(const core::string& name, JSONWrite& params) override;
    bool RegisterEvent(const core::string& name, uint32_t maxEventPerHour, uint32_t maxNumOfItems,
                       const core::string& registrant, uint32_t version, const char* prefix,
                       const core::string& extra, bool flag) override;

    bool CountsAppVersion() const override { return true; }
    bool SendBuiltinEvent(BaseAnalyticsEvent& event, bool sendNow) override;
    uint64_t GetPreviousSessionId() const override;
    void ApplyConfig(const char* sectionName, JSONRead& reader) override;
    void OnAdvertisingIdentifier(const core::string& identifier, bool trackingEnabled,
                                 const core::string& error) override;
    // "deviceStats" runs while the switch, the configuration and the cloud-service settings allow it.
    void UpdateDeviceStatsService();

    RemoteConfigSettings& GetPrefs() { return m_Prefs; }
    bool IsTrackingLimited() const { return m_TrackingLimited; }

protected:
    void OnInitialize() override;
    void OnStart() override;
    void RegisterDispatcherType() override { m_Dispatcher.SetType(1); }
    void SendWithSessionFields(BaseAnalyticsEventWithParam& event) override;

    bool m_Listening = false;
    bool m_TrackingLimited = false;
    bool m_DeviceStatsSwitch = true;
    RemoteConfigSettings m_Prefs;

private:
    static void OnSessionState(const void* self, int state, uint64_t sessionId, uint64_t elapsed, uint64_t count,
                               int reason);
    static void PlayerLoopUpdate();
    const char* DeviceIdentifier() const;
};
