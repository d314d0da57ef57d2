/*
 * Keeps obstacle pointers in a slot array whose index is the handle; a removal empties its slot
 * and lists it as free, and the next add takes the latest freed slot before the array grows, so
 * records never change index.
 */
#include "Modules/AI/Obstacles/CarvingScheduler.h"

int32_t CarvingScheduler::AddObstacle(NavMeshObstacle& obstacle)
{
    ++m_Count;
    if (!m_FreeSlots.empty())
    {
        const int32_t slot = m_FreeSlots.back();
        m_FreeSlots.pop_back();
        m_Records[size_t(slot)] = &obstacle;
        return slot;
    }
    m_Records.push_back(&obstacle);
    return int32_t(m_Records.size() - 1);
}

void CarvingScheduler::RemoveObstacle(int32_t handle)
{
    if (GetObstacle(handle) == nullptr)
        return;
    m_Records[size_t(handle)] = nullptr;
    m_FreeSlots.push_back(handle);
    --m_Count;
}

const NavMeshObstacle* CarvingScheduler::GetObstacle(int32_t handle) const
{
    return handle >= 0 && size_t(handle) < m_Records.size() ? m_Records[size_t(handle)] : nullptr;
}
