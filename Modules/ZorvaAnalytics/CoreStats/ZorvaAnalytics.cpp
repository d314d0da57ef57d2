#include "Modules/ZorvaAnalytics/CoreStats/ZorvaAnalytics.h"

#include "Modules/ZorvaAnalytics/CoreStats/AnalyticsSessionService.h"
#include "Modules/ZorvaConnect/ZorvaConnectSettings.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

namespace
{
const ZorvaAnalyticsSettings* AnalyticsSettingsBlock()
{
    return GetZorvaConnectSettings() != nullptr ? &GetZorvaAnalyticsSettings() : nullptr;
}
} // namespace

ZorvaAnalytics::ZorvaAnalytics() : m_Random(std::random_device{}())
{
    m_ServiceConfig.Reset();
    m_Prefix = "analytics";
    m_Active = true;
    UpdateServiceName();
    SetIAnalytics(this);
}

ZorvaAnalytics::~ZorvaAnalytics()
{
    StopListening();
    if (GetIAnalytics() == this)
        SetIAnalytics(nullptr);
}

void ZorvaAnalytics::UpdateServiceName()
{
    SetServiceEnabled("analytics", IsEnabled());
}

bool ZorvaAnalytics::IsEnabled() const
{
    const ZorvaAnalyticsSettings* settings = AnalyticsSettingsBlock();
    return m_Active && m_ServiceConfig.enabled && settings != nullptr && settings->GetEnabled();
}

int32_t ZorvaAnalytics::GetStatus() const
{
    const ZorvaAnalyticsSettings* settings = AnalyticsSettingsBlock();
    if (settings == nullptr || !settings->GetEnabled())
        return kAnalyticsResultNotInitialized;
    return IsEnabled() ? kAnalyticsResultOk : kAnalyticsResultAnalyticsDisabled;
}

void ZorvaAnalytics::OnInitialize()
{
    const ZorvaAnalyticsSettings* settings = AnalyticsSettingsBlock();
    m_InitializeOnStartup = settings != nullptr && settings->m_InitializeOnStartup;
    UpdateServiceName();
    AnalyticsCoreStats::OnInitialize();
}

void ZorvaAnalytics::StartListening()
{
    AnalyticsCoreStats::StartListening();
    if (m_Started)
        return;
    m_Started = true;
    m_PerFrameUpdate = true;
    m_Manager = m_Store;
    m_Manager->AddRef();
    m_Manager->GetSectionCallbacks("analytics").Register(&OnAnalyticsSection, this);
}

void ZorvaAnalytics::StopListening()
{
    AnalyticsCoreStats::StopListening();
    if (!m_Started)
        return;
    m_Started = false;
    m_Manager->GetSectionCallbacks("analytics").Unregister(&OnAnalyticsSection, this);
    m_Manager->Release();
    m_Manager = nullptr;
}

void ZorvaAnalytics::OnAnalyticsSection(const void* self, const char* name, JSONRead& reader, bool, bool present)
{
    ZorvaAnalytics* service = const_cast<ZorvaAnalytics*>(static_cast<const ZorvaAnalytics*>(self));
    if (!service->m_Started || !present)
        return;
    ReadAnalyticsSection(service->m_ServiceConfig, name, reader);
    service->UpdateServiceName();
}

int32_t ZorvaAnalytics::Transaction(const core::string& productId, const core::string& currency,
                                    const core::string& receiptData, const core::string& signature, bool usesIAP,
                                    double amount)
{
    if (int32_t status = GetStatus())
        return status;
    if (productId.empty() || currency.empty())
        return kAnalyticsResultInvalidData;
    TransactionEvent event;
    event.productid = productId;
    event.currency = currency;
    event.receiptData = receiptData;
    event.receiptSignature = signature;
    event.iap_service = usesIAP;
    event.amount = amount;
    event.transactionid = m_Random() & ~(uint64_t(1) << 63);
    SendEventWithDefaults(event, false, false);
    return kAnalyticsResultOk;
}

int32_t ZorvaAnalytics::SendCustomEventName(const core::string& name)
{
    if (int32_t status = GetStatus())
        return status;
    UserCustomEvent event(name);
    return SendCustomEvent(&event);
}

int32_t ZorvaAnalytics::SendCustomEvent(UserCustomEvent* event)
{
    if (event == nullptr)
        return kAnalyticsResultInvalidData;
    if (int32_t status = GetStatus())
        return status;
    if (int32_t limit = m_Limits.CheckCustomEventLimits(*event, m_ServiceConfig))
        return limit;
    SendEventWithDefaults(*event, false, true);
    return kAnalyticsResultOk;
}

namespace
{
bool s_AnalyticsModuleInitialized = false;
}

void CreateAnalyticsService()
{
    if (BaseZorvaAnalytics::Get() != nullptr)
        return;
    ZorvaAnalytics* service = ZORVA_NEW(ZorvaAnalytics, kMemCloudService)();
    BaseZorvaAnalytics::Set(service);
    service->StartListening();
}

void DestroyAnalyticsService()
{
    ZorvaAnalytics* service = static_cast<ZorvaAnalytics*>(BaseZorvaAnalytics::Get());
    if (service == nullptr)
        return;
    service->StopListening();
    // The pipeline's worker calls the service; it stops before any destructor changes the object.
    service->Shutdown();
    ZORVA_DELETE(service, kMemCloudService);
    BaseZorvaAnalytics::Set(nullptr);
}

void InitializeZorvaAnalyticsModule()
{
    if (s_AnalyticsModuleInitialized)
        return;
    s_AnalyticsModuleInitialized = true;
    CreateAnalyticsSessionService();
    CreateAnalyticsService();
}

void CleanupZorvaAnalyticsModule()
{
    if (!s_AnalyticsModuleInitialized)
        return;
    s_AnalyticsModuleInitialized = false;
    DestroyAnalyticsService();
    DestroyAnalyticsSessionService();
}
