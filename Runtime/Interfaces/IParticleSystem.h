#pragma once
// The particle module's service to the rest of the engine. The slot (GetIParticleSystem) holds it between
// engine initialisation and clean-up; rendering outside the player loop calls it first so that no particle
// update job still writes what it draws.

class IParticleSystem
{
public:
    virtual ~IParticleSystem() = default;
    // Waits for the update job of every listed particle system.
    virtual void SyncAllJobs() = 0;
};
