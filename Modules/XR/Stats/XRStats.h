#pragma once
// The engine's store of provider statistics: per subsystem handle, named statistics with engine-wide indices
// (two handles defining one name get two indices), one float per index, and the indices cleared at the start
// of every frame. Created by the first interface call; destroyed when its last handle unregisters, on the
// exit-play-mode notification and at shutdown, after which indices start at 0 again. Main thread only.

#include "Modules/XR/Stats/XRStatsInterface.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringHash.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct XRStatsValues
{
    int32_t count = 0;
    // count floats, 16-byte aligned, label "VR".
    float* data = nullptr;
};

class XRStats
{
public:
    static XRStats& Get();
    static XRStats* GetIfExists();
    static void Destroy();

    XRStats();
    ~XRStats();
    XRStats(const XRStats&) = delete;
    XRStats& operator=(const XRStats&) = delete;

    // The interface entries' work.
    int32_t RegisterStatsHandle(XRSubsystemHandle handle);
    uint32_t RegisterStatDefinition(XRSubsystemHandle handle, const char* name, uint32_t flags);
    int32_t SetStatValue(uint32_t index, float value);
    int32_t IncrementStatValue(uint32_t index, float amount);
    int32_t UnregisterStatsHandle(XRSubsystemHandle handle);

    // False when the handle or the name is unknown, or no value was ever set or cleared for it.
    bool TryGetStatValue(XRSubsystemHandle handle, const core::string& name, float& value) const;
    // Clears the per-frame statistics; from the hub's first early-update list.
    void ResetFrameStats();

    uint32_t GetDefinitionCount() const { return m_DefinitionCount; }
    size_t GetHandleCount() const { return m_Handles.size(); }

private:
    typedef core::hash_map<core::string, uint32_t> NameMap;

    void GrowValues(uint32_t count);

    core::hash_map<XRSubsystemHandle, NameMap> m_Handles{kMemVR};
    uint32_t m_DefinitionCount = 0;
    XRStatsValues m_Values;
    dynamic_array<uint32_t> m_PerFrameIndices{kMemVR};
};

// Always the same table, registered with the plug-in interface registry at start-up.
const XRStatsInterface& GetXRStatsInterface();
