#pragma once
// The engine-wide list of particle systems that are playing or still have live particles, and the generator
// that gives systems with an automatic seed a new seed at every start. One instance exists between the
// particle system's class initialisation and clean-up.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Math/Random/Random.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class ParticleSystem;

class ParticleSystemManager
{
public:
    explicit ParticleSystemManager(MemLabelId label);

    // Appends the system unless it is listed.
    void AddSystem(ParticleSystem& system);
    // The last entry takes the system's place.
    void RemoveSystem(ParticleSystem& system);
    const dynamic_array<ParticleSystem*>& GetActiveSystems() const { return m_ActiveSystems; }

    // The next output of the seed generator.
    int32_t NextRandomSeed() { return static_cast<int32_t>(m_SeedGenerator.Next()); }

private:
    dynamic_array<ParticleSystem*> m_ActiveSystems;
    RandomGenerator m_SeedGenerator;
};

// Null outside the particle system's class initialisation and clean-up.
ParticleSystemManager* GetParticleSystemManagerPtr();
void CreateParticleSystemManager();
void DestroyParticleSystemManager();
