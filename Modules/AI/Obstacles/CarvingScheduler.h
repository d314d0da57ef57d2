#pragma once
// The carve records of the obstacles that are to be cut into the navigation mesh, one per stationary
// carving obstacle, addressed by a handle that stays valid while other records come and go. Cutting tiles
// is not built yet: the records are kept and no carving job is started.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class NavMeshObstacle;

class CarvingScheduler
{
public:
    // The record's handle.
    int32_t AddObstacle(NavMeshObstacle& obstacle);
    // An unknown handle does nothing.
    void RemoveObstacle(int32_t handle);
    int32_t GetRecordCount() const { return m_Count; }
    // Null for a free or unknown handle.
    const NavMeshObstacle* GetObstacle(int32_t handle) const;

private:
    // Null in a free slot.
    dynamic_array<NavMeshObstacle*> m_Records{kMemAI};
    dynamic_array<int32_t> m_FreeSlots{kMemAI};
    int32_t m_Count = 0;
};
