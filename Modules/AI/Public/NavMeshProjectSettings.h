#pragma once
// The project's navigation settings: the 32 named areas with their traversal costs and the agent types,
// each with its build settings and a display name. Agents take their area costs and agent type from it.

#include "Modules/AI/Public/NavMeshBuildSettings.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

struct NavMeshAreaData
{
    core::string name;
    float cost = 1.0f;

    static const char* GetTypeString() { return "NavMeshAreaData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Align();
        transfer.Transfer(cost, "cost");
    }
};

class NavMeshProjectSettings : public GlobalGameManager
{
    ZORVA_DECLARE_OBJECT(NavMeshProjectSettings, GlobalGameManager)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    static constexpr int kAreaCount = 32;

    NavMeshProjectSettings(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;

    // 0 with an error for an area of 32 or more.
    float GetAreaCost(unsigned int area) const;
    const core::string& GetAreaName(unsigned int area) const { return m_Areas[area % kAreaCount].name; }
    // The first record of the agent type, or null.
    const NavMeshBuildSettings* GetSettingsByAgentTypeID(int agentTypeID) const;
    int GetSettingsCount() const { return int(m_Settings.size()); }
    const NavMeshBuildSettings* GetSettingsByIndex(int index) const;
    const dynamic_array<core::string>& GetSettingNames() const { return m_SettingNames; }
    int GetLastAgentTypeID() const { return m_LastAgentTypeID; }

private:
    NavMeshAreaData m_Areas[kAreaCount];
    int32_t m_LastAgentTypeID = 0;
    dynamic_array<NavMeshBuildSettings> m_Settings{kMemAI};
    dynamic_array<core::string> m_SettingNames{kMemAI};
};

// The settings in their manager slot; null before the global managers exist.
NavMeshProjectSettings* GetNavMeshProjectSettings();
