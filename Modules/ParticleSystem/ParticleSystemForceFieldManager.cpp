/*
 * Holds one global list of force field pointers and creates, hands out and destroys the manager
 * that owns it. The fields themselves are not owned, so each has to be removed before it is
 * deleted. Creating twice or destroying twice has no further effect.
 */
#include "Modules/ParticleSystem/ParticleSystemForceFieldManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
ParticleSystemForceFieldManager* s_ForceFieldManager = nullptr;
const char* const kForceFieldManagerSourceFile = "./Modules/ParticleSystem/ParticleSystemForceFieldManager.cpp";
const int kAlreadyAddedLine = 30;
} // namespace

ParticleSystemForceFieldManager::ParticleSystemForceFieldManager() : m_Fields(kMemParticles) {}

void ParticleSystemForceFieldManager::Add(ParticleSystemForceField* field)
{
    // A second entry would outlast the single Remove of a dying field and leave a dangling pointer
    // in the list.
    if (std::find(m_Fields.begin(), m_Fields.end(), field) != m_Fields.end())
    {
        DebugStringToFile("ForceField already added to ParticleSystemForceFieldManager", kForceFieldManagerSourceFile,
                          kAlreadyAddedLine, kLogModeError);
        return;
    }
    m_Fields.push_back(field);
}

void ParticleSystemForceFieldManager::Remove(ParticleSystemForceField* field)
{
    auto at = std::find(m_Fields.begin(), m_Fields.end(), field);
    if (at == m_Fields.end())
        return;
    *at = m_Fields.back();
    // Filling the gap from the end avoids shifting the rest: removing A from A, B, C leaves C, B.
    // If the field is itself the last, it is assigned to itself and then dropped.
    m_Fields.pop_back();
}

ParticleSystemForceFieldManager* GetParticleSystemForceFieldManagerPtr()
{
    return s_ForceFieldManager;
}

void CreateParticleSystemForceFieldManager()
{
    if (s_ForceFieldManager == nullptr)
        s_ForceFieldManager = ZORVA_NEW(ParticleSystemForceFieldManager, kMemParticles)();
}

void DestroyParticleSystemForceFieldManager()
{
    if (s_ForceFieldManager == nullptr)
        return;
    ZORVA_DELETE(s_ForceFieldManager, kMemParticles);
    s_ForceFieldManager = nullptr;
}
