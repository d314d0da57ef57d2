#pragma once
// Shared by the particle simulation tests: a fixture whose systems start stopped, a gravity source standing in
// for the physics module, and the synchronous calls the tests drive the update through.

#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tests/Support/EngineTestHarness.h"

#include <vector>

namespace particletest
{
// Installed as the physics module for its lifetime; counts the gravity queries.
class ScopedPhysics : public IPhysics
{
public:
    explicit ScopedPhysics(const Vector3f& gravity = Vector3f(0.0f, -10.0f, 0.0f)) : m_Gravity(gravity)
    {
        SetIPhysics(this);
    }
    ~ScopedPhysics() override { SetIPhysics(nullptr); }
    Vector3f GetGravity() override
    {
        ++queries;
        return m_Gravity;
    }
    int queries = 0;

private:
    Vector3f m_Gravity;
};

// The job data of an update of dt seconds, as the manager and UpdateNow make it.
inline ParticleSystemUpdateJobData JobFor(ParticleSystem& system, float dt = 0.0f)
{
    ParticleSystemUpdateJobData job;
    job.system = &system;
    job.settings = &system.GetReadOnlyState();
    job.state = &system.GetState();
    job.deltaTime = dt;
    return job;
}

// n particles emitted at once with the system's settings, as a script emit does (no step length).
inline void EmitNow(ParticleSystem& system, uint64_t n)
{
    ParticleSystemUpdateJobData job = JobFor(system);
    ParticleSystem::EmitParticles(job, system.GetParticles(), 0, n, system.GetState().systemTime, 0.0f, 0.0f);
}

// Every live particle's record.
inline std::vector<ParticleSystemParticle> Snapshot(const ParticleSystem& system)
{
    std::vector<ParticleSystemParticle> records(system.GetParticleCount());
    system.GetParticles().ReadScriptParticles(records.data(), records.size(), 0);
    return records;
}

class ParticleSimulationTest : public EngineTest
{
protected:
    // A stopped system with no emission of its own unless a test turns it on. On an active game object it is
    // stopped and cleared after the addition played it; on an inactive one it never started.
    ParticleSystem& NewSystem(const char* name = "Particles", bool active = true)
    {
        GameObject& gameObject = NewGameObject(name, active);
        m_GameObjects.push_back(&gameObject);
        ParticleSystem& system = AddComponent<ParticleSystem>(gameObject);
        if (active)
            system.Stop(ParticleSystem::kStopEmittingAndClear);
        system.GetModules().emission.data.rateOverTime.Reset(MinMaxCurveMode::Scalar, 0.0f);
        return system;
    }
    void TearDown() override
    {
        for (GameObject* gameObject : m_GameObjects)
            DestroyObjectHighLevel(gameObject);
        m_GameObjects.clear();
        EngineTest::TearDown();
    }

    std::vector<GameObject*> m_GameObjects;
};
} // namespace particletest
