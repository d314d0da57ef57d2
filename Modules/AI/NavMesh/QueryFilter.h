#pragma once
// What a query may cross: the cost per unit of distance of each of the 32 areas, the mask of included areas
// (matched against a polygon's flags word) and the agent type whose surfaces are searched (-1: every type).

#include "Modules/AI/NavMesh/NavMeshTypes.h"

class QueryFilter
{
public:
    QueryFilter()
    {
        for (float& cost : m_AreaCost)
            cost = 1.0f;
    }

    float GetAreaCost(int area) const { return m_AreaCost[area]; }
    void SetAreaCost(int area, float cost) { m_AreaCost[area] = cost; }
    uint32_t GetIncludeFlags() const { return m_IncludeFlags; }
    void SetIncludeFlags(uint32_t flags) { m_IncludeFlags = flags; }
    int32_t GetTypeID() const { return m_TypeID; }
    void SetTypeID(int32_t agentTypeID) { m_TypeID = agentTypeID; }
    bool PassFilter(uint32_t polyFlags) const { return (polyFlags & m_IncludeFlags) != 0; }

private:
    float m_AreaCost[kNavMeshAreaCount];
    uint32_t m_IncludeFlags = 0xffffffffu;
    int32_t m_TypeID = -1;
};
