#pragma once
// What renderers need of a LOD group until LOD groups are components of their own: the renderers each level
// lists, the group's index in the LOD group manager, and a renderer leaving the group when it goes.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class LODGroup
{
public:
    static constexpr int kMaxLevels = 8;

    // Levels beyond kMaxLevels are ignored.
    void SetLevelRenderers(int level, const InstanceID* renderers, size_t count);
    // Bit i set for every level i that lists the renderer.
    uint8_t GetRendererLODMask(InstanceID renderer) const;
    void RemoveRenderer(InstanceID renderer);
    // 0: the group is not known to the LOD group manager.
    uint32_t GetLODGroupIndex() const { return m_Index; }
    void SetLODGroupIndex(uint32_t index) { m_Index = index; }

private:
    dynamic_array<InstanceID> m_Levels[kMaxLevels];
    uint32_t m_Index = 0;
};
