#pragma once
// The project's cloud-service settings, loaded with the global managers: the device-statistics switch, the
// analytics test mode and addresses, and one block per service. Readers ask for the manager every time;
// a missing manager means every service is off.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class ZorvaConnectSettings;

class BaseConnectSettings
{
public:
    virtual ~BaseConnectSettings() = default;
    virtual void SetOwner(ZorvaConnectSettings* owner) { m_Owner = owner; }
    virtual void Reset() {}
    virtual void Apply() {}
    virtual void SetEnabled(bool enabled)
    {
        if (m_Enabled != enabled)
            m_Enabled = enabled;
    }
    virtual void SetEnabledFlag(bool enabled) { SetEnabled(enabled); }
    virtual void StoreEnabledFlag(bool enabled) { m_Enabled = enabled; }

    bool GetEnabled() const { return m_Enabled; }
    ZorvaConnectSettings* GetOwner() const { return m_Owner; }

protected:
    ZorvaConnectSettings* m_Owner = nullptr;

public:
    bool m_Enabled = false;
};

class CrashReportingSettings : public BaseConnectSettings
{
public:
    static const char* GetTypeString() { return "CrashReportingSettings"; }
    void Reset() override;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    core::string m_EventUrl{kMemString};
    uint32_t m_LogBufferSize = 10;
};

class ZorvaAnalyticsSettings : public BaseConnectSettings
{
public:
    static const char* GetTypeString() { return "ZorvaAnalyticsSettings"; }
    void Reset() override;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    bool m_TestMode = false;
    bool m_InitializeOnStartup = true;
};

class ZorvaAdsSettings : public BaseConnectSettings
{
public:
    static const char* GetTypeString() { return "ZorvaAdsSettings"; }
    void Reset() override;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    bool m_InitializeOnStartup = true;
    bool m_TestMode = false;
    core::string m_GameId{kMemString};
};

class PerformanceReportingSettings : public BaseConnectSettings
{
public:
    static const char* GetTypeString() { return "PerformanceReportingSettings"; }
    void Reset() override;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class ZorvaConnectSettings : public GlobalGameManager
{
    ZORVA_DECLARE_OBJECT(ZorvaConnectSettings, GlobalGameManager)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    ZorvaConnectSettings(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;

    CrashReportingSettings& GetCrashReportingSettings() { return m_CrashReportingSettings; }
    ZorvaAnalyticsSettings& GetZorvaAnalyticsSettings() { return m_ZorvaAnalyticsSettings; }
    ZorvaAdsSettings& GetZorvaAdsSettings() { return m_ZorvaAdsSettings; }
    PerformanceReportingSettings& GetPerformanceReportingSettings() { return m_PerformanceReportingSettings; }
    const dynamic_array<BaseConnectSettings*>& GetBlocks() const { return m_BlockList; }

private:
    CrashReportingSettings m_CrashReportingSettings;
    ZorvaAnalyticsSettings m_ZorvaAnalyticsSettings;
    ZorvaAdsSettings m_ZorvaAdsSettings;
    PerformanceReportingSettings m_PerformanceReportingSettings;
    dynamic_array<BaseConnectSettings*> m_BlockList{kMemDynamicArray};

public:
    bool m_Enabled = false;
    bool m_TestMode = false;
    core::string m_EventOldUrl{kMemString};
    core::string m_EventUrl{kMemString};
    core::string m_ConfigUrl{kMemString};
    int32_t m_TestInitMode = 0;
};

// The manager in its slot, or null before the global managers are loaded.
ZorvaConnectSettings* GetZorvaConnectSettings();
// The blocks of the manager; only after GetZorvaConnectSettings answered non-null.
CrashReportingSettings& GetCrashReportingSettings();
ZorvaAnalyticsSettings& GetZorvaAnalyticsSettings();
ZorvaAdsSettings& GetZorvaAdsSettings();
PerformanceReportingSettings& GetPerformanceReportingSettings();

// Where analytics talks to, as the settings give it.
struct AnalyticsAddresses
{
    core::string configUrl{kMemString};
    core::string eventsUrl{kMemString};
    core::string eventsNewUrl{kMemString};
};

// Fills the addresses and answers true when analytics has any. In test mode testInitMode takes the
// settings' mode when it is 0, 1 or 2; any other mode, and every run outside test mode, leaves it as it was.
bool ReadAnalyticsAddresses(AnalyticsAddresses& addresses, int32_t& testInitMode);

// The user id an earlier installation left as "userid" in an analytics "values" file under the persistent
// data folder; empty when there is none.
core::string ReadStoredAnalyticsUserId();

// The "ZorvaConnect" module's one class.
void RegisterZorvaConnectClasses();
