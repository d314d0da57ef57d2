#pragma once
// The engine-wide list of force fields enabled on active game objects, in order of registration; a removal
// moves the last field into the freed place. Made and freed with the particle system class, used on the main
// thread only.

#include "Runtime/Utilities/dynamic_array.h"

class ParticleSystemForceField;

class ParticleSystemForceFieldManager
{
public:
    ParticleSystemForceFieldManager();

    // A field already listed is reported and not listed again.
    void Add(ParticleSystemForceField* field);
    void Remove(ParticleSystemForceField* field);
    const dynamic_array<ParticleSystemForceField*>& GetFields() const { return m_Fields; }

private:
    dynamic_array<ParticleSystemForceField*> m_Fields;
};

// Null outside the particle system class's lifetime.
ParticleSystemForceFieldManager* GetParticleSystemForceFieldManagerPtr();
void CreateParticleSystemForceFieldManager();
void DestroyParticleSystemForceFieldManager();
