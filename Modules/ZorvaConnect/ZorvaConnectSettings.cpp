#include "Modules/ZorvaConnect/ZorvaConnectSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/File/PlayerFolders.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

#include <string_view>

ZORVA_IMPLEMENT_OBJECT(ZorvaConnectSettings, 310, kTypeNoFlags)

void RegisterZorvaConnectClasses()
{
    RegisterClass_ZorvaConnectSettings("ZorvaConnect");
}

void CrashReportingSettings::Reset()
{
    m_Enabled = false;
    m_LogBufferSize = 10;
}

template <class TransferFunction> void CrashReportingSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_EventUrl, "m_EventUrl");
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Align();
    transfer.Transfer(m_LogBufferSize, "m_LogBufferSize");
    transfer.Align();
}

void ZorvaAnalyticsSettings::Reset()
{
    m_Enabled = false;
    m_TestMode = false;
    m_InitializeOnStartup = true;
}

template <class TransferFunction> void ZorvaAnalyticsSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Transfer(m_TestMode, "m_TestMode");
    transfer.Transfer(m_InitializeOnStartup, "m_InitializeOnStartup");
    transfer.Align();
}

void ZorvaAdsSettings::Reset()
{
    m_Enabled = false;
    m_InitializeOnStartup = true;
    m_TestMode = false;
    m_GameId.clear();
}

template <class TransferFunction> void ZorvaAdsSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Transfer(m_InitializeOnStartup, "m_InitializeOnStartup");
    transfer.Transfer(m_TestMode, "m_TestMode");
    transfer.Align();
    transfer.Transfer(m_GameId, "m_GameId");
}

void PerformanceReportingSettings::Reset()
{
    m_Enabled = false;
}

template <class TransferFunction> void PerformanceReportingSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Align();
}

ZorvaConnectSettings::ZorvaConnectSettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
    BaseConnectSettings* blocks[] = {&m_CrashReportingSettings, &m_ZorvaAnalyticsSettings, &m_ZorvaAdsSettings,
                                     &m_PerformanceReportingSettings};
    for (BaseConnectSettings* block : blocks)
    {
        m_BlockList.push_back(block);
        block->SetOwner(this);
    }
}

void ZorvaConnectSettings::Reset()
{
    Super::Reset();
    m_Enabled = false;
    m_TestMode = false;
    m_TestInitMode = 0;
    for (BaseConnectSettings* block : m_BlockList)
        block->Reset();
}

template <class TransferFunction> void ZorvaConnectSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Transfer(m_TestMode, "m_TestMode");
    transfer.Align();
    transfer.Transfer(m_EventOldUrl, "m_EventOldUrl");
    transfer.Transfer(m_EventUrl, "m_EventUrl");
    transfer.Transfer(m_ConfigUrl, "m_ConfigUrl");
    transfer.Transfer(m_TestInitMode, "m_TestInitMode");
    transfer.Align();
    transfer.Transfer(m_CrashReportingSettings, "CrashReportingSettings");
    transfer.Transfer(m_ZorvaAnalyticsSettings, "ZorvaAnalyticsSettings");
    transfer.Transfer(m_ZorvaAdsSettings, "ZorvaAdsSettings");
    transfer.Transfer(m_PerformanceReportingSettings, "PerformanceReportingSettings");
}

ZORVA_IMPLEMENT_TRANSFER_ENTRIES(ZorvaConnectSettings)

ZorvaConnectSettings* GetZorvaConnectSettings()
{
    return static_cast<ZorvaConnectSettings*>(GetManagerBySlot(ManagerContext::kZorvaConnectSettings));
}

CrashReportingSettings& GetCrashReportingSettings()
{
    return GetZorvaConnectSettings()->GetCrashReportingSettings();
}

ZorvaAnalyticsSettings& GetZorvaAnalyticsSettings()
{
    return GetZorvaConnectSettings()->GetZorvaAnalyticsSettings();
}

ZorvaAdsSettings& GetZorvaAdsSettings()
{
    return GetZorvaConnectSettings()->GetZorvaAdsSettings();
}

PerformanceReportingSettings& GetPerformanceReportingSettings()
{
    return GetZorvaConnectSettings()->GetPerformanceReportingSettings();
}

bool ReadAnalyticsAddresses(AnalyticsAddresses& addresses, int32_t& testInitMode)
{
    const ZorvaConnectSettings* settings = GetZorvaConnectSettings();
    if (settings == nullptr)
        return false;
    int32_t mode = -1;
    if (settings->m_TestMode)
        mode = settings->m_TestInitMode;
    else if (!IsInteractiveSession())
        return false;
    if (settings->m_ConfigUrl.empty() || settings->m_EventUrl.empty())
        return false;
    if (mode >= 0 && mode <= 2)
        testInitMode = mode;
    addresses.configUrl = settings->m_ConfigUrl;
    addresses.eventsUrl = settings->m_EventOldUrl.empty() ? settings->m_EventUrl : settings->m_EventOldUrl;
    addresses.eventsNewUrl = settings->m_EventUrl;
    return true;
}

core::string ReadStoredAnalyticsUserId()
{
    const core::string dataFolder = GetPersistentDataFolder();
    // Without a data folder the paths would start at the file system's root.
    if (dataFolder.empty())
        return core::string(kMemString);
    const PlayerSettings* player = GetPlayerSettingsPtr();
    const core::string projectId = player != nullptr ? player->cloudProjectId : core::string();
    core::string text(kMemString);
    const core::string folderA = Format("%s/Zorva/%s/Analytics", dataFolder.c_str(), projectId.c_str());
    if (!ReadTextFile(AppendPathName(folderA, "values"), text))
    {
        const core::string folderB = Format("%s/Zorva/%s/Cloud/Analytics", dataFolder.c_str(), projectId.c_str());
        if (!ReadTextFile(AppendPathName(folderB, "values"), text))
            return core::string(kMemString);
    }
    // Plain text search, as the file was written: no JSON parse, no blanks skipped, no escapes.
    const std::string_view view(text.c_str(), text.size());
    const std::string_view key = "\"userid\":\"";
    const size_t start = view.find(key);
    if (start == std::string_view::npos)
        return core::string(kMemString);
    const size_t first = start + key.size();
    const size_t end = view.find('"', first);
    if (end == std::string_view::npos)
        return core::string(kMemString);
    return core::string(text.c_str() + first, end - first, kMemString);
}
