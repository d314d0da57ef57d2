/*
 * Holds a system's short table of solution spaces it does not own, commits new output through
 * space 0, and lets the system free itself.
 */
#include "Platform/Enlighten/EnlightenSystem.h"

#include "Platform/Enlighten/GeoMemory.h"

namespace Enlighten
{
void BaseSystem::Release()
{
    this->~BaseSystem();
    GEO_ALIGNED_FREE(this, "BaseSystem this");
}

bool BaseSystem::OnOutputWritten()
{
    BaseSystemSolutionSpace* space = GetSolutionSpace(0);
    return space != nullptr && space->HasNewOutput() && space->CommitOutputs();
}

bool BaseSystem::SetSolutionSpaces(BaseSystemSolutionSpace* const* spaces, int32_t count)
{
    if (count < 0 || count > kMaxSolutionSpaces || (count > 0 && spaces == nullptr))
        return false;
    // Slots past count become null, so a shorter list leaves no old pointers behind; count 0
    // clears the table.
    for (int32_t i = 0; i < kMaxSolutionSpaces; ++i)
        m_SolutionSpaces[i] = i < count ? spaces[i] : nullptr;
    m_SolutionSpaceCount = count;
    m_CurrentSolutionSpace = 0;
    return true;
}

BaseSystemSolutionSpace* BaseSystem::GetSolutionSpace(int32_t index) const
{
    return index >= 0 && index < m_SolutionSpaceCount ? m_SolutionSpaces[index] : nullptr;
}
} // namespace Enlighten
