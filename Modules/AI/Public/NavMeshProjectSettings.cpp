/*
 * Holds the project's area costs and agent build settings in a global manager object, with
 * defaults set by Reset and repairs made at the end of Transfer. Whatever the data held, a
 * transfer ends with at least one settings name, a non-empty first name and at least one settings
 * record. The lookups hand out pointers into the settings array, so a later transfer or reset can
 * leave an earlier result dangling.
 */
#include "Modules/AI/Public/NavMeshProjectSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Utilities/LogAssert.h"

ZORVA_IMPLEMENT_OBJECT(NavMeshProjectSettings, 126, kTypeNoFlags)

namespace
{
// The record Transfer puts in front when the data lacks one for type 0; its climb is the one Reset
// sets.
NavMeshBuildSettings DefaultAgentType()
{
    NavMeshBuildSettings settings;
    settings.agentClimb = 0.75f;
    return settings;
}
} // namespace

NavMeshProjectSettings* GetNavMeshProjectSettings()
{
    return static_cast<NavMeshProjectSettings*>(GetManagerPtrFromContext(ManagerContext::kNavMeshProjectSettings));
}

NavMeshProjectSettings::NavMeshProjectSettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
}

void NavMeshProjectSettings::Reset()
{
    Super::Reset();
    m_Areas[0].name = "Walkable";
    m_Areas[1].name = "Not Walkable";
    m_Areas[2].name = "Jump";
    for (int i = 0; i < kAreaCount; ++i)
        m_Areas[i].cost = i == 2 ? 2.0f : 1.0f;
    m_Settings.resize_initialized(1);
    m_Settings[0].agentClimb = 0.75f;
    m_SettingNames.resize_initialized(1);
    m_SettingNames[0] = "Humanoid";
    m_LastAgentTypeID = int32_t(0xcb1ab31fu);
}

template <class TransferFunction> void NavMeshProjectSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // The fixed array goes through a temporary because the data may hold another number of areas:
    // of 40 entries read the loop takes 32, and 3 entries leave areas 3 to 31 as they were.
    dynamic_array<NavMeshAreaData> areas(kMemTempAlloc);
    areas.assign(m_Areas, m_Areas + kAreaCount);
    transfer.Transfer(areas, "areas");
    transfer.Align();
    if (transfer.IsReading())
    {
        // Entries past 32 are ignored; areas the data lacks keep their values.
        for (size_t i = 0; i < areas.size() && i < size_t(kAreaCount); ++i)
            m_Areas[i] = areas[i];
    }
    if (m_Areas[0].name == "Default")
        m_Areas[0].name = "Walkable";
    transfer.Transfer(m_LastAgentTypeID, "m_LastAgentTypeID");
    transfer.Transfer(m_Settings, "m_Settings");
    transfer.Align();
    transfer.Transfer(m_SettingNames, "m_SettingNames");
    transfer.Align();
    // The list must have an element before the next check reads its first name.
    if (m_SettingNames.empty())
        m_SettingNames.resize_initialized(1);
    if (m_SettingNames[0].empty())
        m_SettingNames[0] = "Humanoid";
    // The first agent type is always type 0.
    if (m_Settings.empty() || m_Settings[0].agentTypeID != 0)
        m_Settings.insert(m_Settings.begin(), DefaultAgentType());
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(NavMeshProjectSettings)

void NavMeshProjectSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
}

void NavMeshProjectSettings::CheckConsistency()
{
    Super::CheckConsistency();
}

float NavMeshProjectSettings::GetAreaCost(unsigned int area) const
{
    // A negative area converted to unsigned is a huge number, so this one test rejects it too.
    // GetAreaName wraps instead: 33 gives the name of area 1.
    if (area >= unsigned(kAreaCount))
    {
        ErrorString("Index out of bounds");
        return 0.0f;
    }
    return m_Areas[area].cost;
}

const NavMeshBuildSettings* NavMeshProjectSettings::GetSettingsByAgentTypeID(int agentTypeID) const
{
    for (const NavMeshBuildSettings& settings : m_Settings)
        if (settings.agentTypeID == agentTypeID)
            return &settings;
    return nullptr;
}

const NavMeshBuildSettings* NavMeshProjectSettings::GetSettingsByIndex(int index) const
{
    if (index < 0 || index >= int(m_Settings.size()))
        return nullptr;
    return &m_Settings[size_t(index)];
}
