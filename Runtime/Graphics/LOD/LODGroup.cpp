#include "Runtime/Graphics/LOD/LODGroup.h"

#include <algorithm>

void LODGroup::SetLevelRenderers(int level, const InstanceID* renderers, size_t count)
{
    if (level < 0 || level >= kMaxLevels)
        return;
    m_Levels[level].assign(renderers, renderers + count);
}

uint8_t LODGroup::GetRendererLODMask(InstanceID renderer) const
{
    uint8_t mask = 0;
    for (int level = 0; level < kMaxLevels; ++level)
        if (std::find(m_Levels[level].begin(), m_Levels[level].end(), renderer) != m_Levels[level].end())
            mask |= uint8_t(1u << level);
    return mask;
}

void LODGroup::RemoveRenderer(InstanceID renderer)
{
    for (dynamic_array<InstanceID>& level : m_Levels)
        level.erase(std::remove(level.begin(), level.end(), renderer), level.end());
}
