#pragma once
// The engine's analytics service: the core plus the remote "analytics" section (which enables it and
// carries the custom-event limits) and the calls scripts make.

#include "Modules/ZorvaAnalytics/CoreStats/AnalyticsCoreStats.h"
#include "Modules/ZorvaAnalytics/Public/Events/BaseAnalyticsEvent.h"

#include <cstdint>
#include <random>

class ZorvaAnalytics : public AnalyticsCoreStats
{
public:
    ZorvaAnalytics();
    ~ZorvaAnalytics() override;

    void StartListening() override;
    void StopListening() override;

    // 1 without project analytics, 2 when this service is off, else 0.
    virtual int32_t GetStatus() const;
    bool IsEnabled() const;

    int32_t Transaction(const core::string& productId, const core::string& currency, const core::string& receiptData,
                        const core::string& signature, bool usesIAP, double amount);
    int32_t SendCustomEventName(const core::string& name);
    int32_t SendCustomEvent(UserCustomEvent* event);
    using AnalyticsCoreStats::SendCustomEvent;

    static bool IsInitialized() { return BaseZorvaAnalytics::Get() != nullptr; }
    const AnalyticsServiceConfig& GetServiceConfig() const { return m_ServiceConfig; }

protected:
    void OnInitialize() override;

private:
    static void OnAnalyticsSection(const void* self, const char* name, JSONRead& reader, bool statusReceived,
                                   bool present);
    void UpdateServiceName();

    bool m_Started = false;
    bool m_Active = false;
    RemoteConfigStore* m_Manager = nullptr;
    AnalyticsServiceConfig m_ServiceConfig;
    std::mt19937_64 m_Random;
};

// The analytics module's start-up and clean-up: the session service, then the analytics service listening;
// undone in the reverse order. Each runs once.
void CreateAnalyticsService();
void DestroyAnalyticsService();
void InitializeZorvaAnalyticsModule();
void CleanupZorvaAnalyticsModule();
