#include "Modules/ParticleSystem/ParticleSystemManager.h"

#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
ParticleSystemManager* s_Manager = nullptr;
}

ParticleSystemManager::ParticleSystemManager(MemLabelId label) : m_ActiveSystems(label)
{
    m_ActiveSystems.reserve(32);
    // Seeds differ from run to run: the generator starts from a hash of the time, the process and the device.
    GenerateRandomSeedFromSystemFacts(m_SeedGenerator);
}

void ParticleSystemManager::AddSystem(ParticleSystem& system)
{
    if (system.m_ManagerIndex != -1)
        return;
    system.m_ManagerIndex = static_cast<int32_t>(m_ActiveSystems.size());
    m_ActiveSystems.push_back(&system);
}

void ParticleSystemManager::RemoveSystem(ParticleSystem& system)
{
    const int32_t index = system.m_ManagerIndex;
    if (index == -1)
        return;
    ParticleSystem* last = m_ActiveSystems.back();
    m_ActiveSystems[size_t(index)] = last;
    last->m_ManagerIndex = index;
    m_ActiveSystems.pop_back();
    system.m_ManagerIndex = -1;
}

ParticleSystemManager* GetParticleSystemManagerPtr()
{
    return s_Manager;
}

void CreateParticleSystemManager()
{
    if (s_Manager == nullptr)
        s_Manager = ZORVA_NEW_ALIGNED(ParticleSystemManager, kMemManager, 64)(kMemManager);
}

void DestroyParticleSystemManager()
{
    if (s_Manager != nullptr)
        ZORVA_DELETE(s_Manager, kMemManager);
    s_Manager = nullptr;
}
