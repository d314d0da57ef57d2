#pragma once
// Shared by the particle simulation tests: a fixture whose systems start stopped, a gravity source standing in
// for the physics module, the synchronous calls the tests drive the update through, and a fixture whose frames
// run through the manager on the job system with an injected clock.

#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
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
    // A stopped system with no emission of its own and no shape (particles start at the emitter) unless a test
    // turns them on. On an active game object it is
    // stopped and cleared after the addition played it; on an inactive one it never started.
    ParticleSystem& NewSystem(const char* name = "Particles", bool active = true)
    {
        GameObject& gameObject = NewGameObject(name, active);
        m_GameObjects.push_back(&gameObject);
        ParticleSystem& system = AddComponent<ParticleSystem>(gameObject);
        if (active)
            system.Stop(ParticleSystem::kStopEmittingAndClear);
        system.GetModules().emission.data.rateOverTime.Reset(MinMaxCurveMode::Scalar, 0.0f);
        system.GetModules().shape.enabled = false;
        // No camera ever sees these systems: they would pause as soon as they play.
        system.GetReadOnlyState().cullingMode = ParticleSystem::kCullingAlwaysSimulate;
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

namespace particletest
{
// Starts the job system with three workers unless it runs, and stops it again before the process ends, where
// its workers would still read settings that the exit tears down.
inline void EnsureParticleJobSystem()
{
    if (GetJobQueue() != nullptr)
        return;
    SetJobQueueProcessorCountOverride(4);
    CreateJobSystem();
    SetJobQueueProcessorCountOverride(0);
}
inline void DestroyParticleJobSystem()
{
    if (GetJobQueue() == nullptr)
        return;
    StopJobSystemWorkers();
    DestroyJobSystem();
}

// The frame clock of ParticleFrameTest.
inline double& FrameClock()
{
    static double now = 100.0;
    return now;
}
inline double ReadFrameClock()
{
    return FrameClock();
}

// Frames through ParticleSystem::BeginUpdateAll and EndUpdateAll on the job system (three workers), with a time
// manager on an injected clock and the delayed calls that stop actions use.
class ParticleFrameTest : public ParticleSimulationTest
{
protected:
    static void SetUpTestSuite()
    {
        ParticleSimulationTest::SetUpTestSuite();
        EnsureParticleJobSystem();
    }
    static void TearDownTestSuite() { DestroyParticleJobSystem(); }
    void SetUp() override
    {
        ParticleSimulationTest::SetUp();
        SetIsWorldPlaying(true);
        FrameClock() = 100.0;
        TimeManager::SetRealTimeSource(&ReadFrameClock);
        m_Time = CreateObjectFromCode<TimeManager>();
        SetManagerInSlot(ManagerContext::kTimeManager, m_Time);
        m_Calls = CreateObjectFromCode<DelayedCallManager>();
        SetManagerInSlot(ManagerContext::kDelayedCallManager, m_Calls);
        m_Time->ResetTime(true);
        // Past the reset's held frame and default step: frame times follow the clock from here.
        Advance(0.01);
        Advance(0.01);
    }
    void TearDown() override
    {
        if (ParticleSystemManager* manager = GetParticleSystemManagerPtr())
            manager->SyncAllJobs();
        DestroyGameObjects();
        DeleteObjectAndUnregister(m_Calls);
        DeleteObjectAndUnregister(m_Time);
        TimeManager::SetRealTimeSource(nullptr);
        ParticleSimulationTest::TearDown();
    }
    // Roots only: each takes its children along.
    void DestroyGameObjects()
    {
        std::vector<GameObject*> roots;
        for (GameObject* gameObject : m_GameObjects)
            if (gameObject->GetTransformPtr() == nullptr || gameObject->GetTransformPtr()->GetParent() == nullptr)
                roots.push_back(gameObject);
        for (GameObject* root : roots)
            DestroyObjectHighLevel(root);
        m_GameObjects.clear();
    }
    void Advance(double seconds)
    {
        FrameClock() += seconds;
        m_Time->Update();
    }
    // One frame of the player loop's two particle systems.
    void Frame(double seconds = 0.1)
    {
        Advance(seconds);
        ParticleSystem::BeginUpdateAll();
        ParticleSystem::EndUpdateAll();
    }
    // A looping system at rest that emits n particles at once and lives on them: lifetime in seconds, no speed.
    ParticleSystem& SystemWithParticles(const char* name, size_t n, float lifetime = 10.0f)
    {
        ParticleSystem& system = NewSystem(name);
        system.GetModules().initial.startLifetime.Reset(MinMaxCurveMode::Scalar, lifetime);
        system.GetModules().initial.startSpeed.Reset(MinMaxCurveMode::Scalar, 0.0f);
        system.Play();
        system.EmitCount(int32_t(n));
        return system;
    }
    // Lists sub under parent's sub-emitters with one more entry.
    static void AddSubEmitter(ParticleSystem& parent, ParticleSystem& sub, int32_t type = kSubEmitterDeath,
                              int32_t properties = 0, float probability = 1.0f)
    {
        SubModule& module = parent.GetModules().sub;
        module.enabled = true;
        SubEmitterData entry;
        entry.emitter = &sub;
        entry.type = type;
        entry.properties = properties;
        entry.emitProbability = probability;
        module.subEmitters.push_back(entry);
    }
    static bool IsListed(const ParticleSystem& system) { return system.GetManagerIndex() != -1; }

    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
};
} // namespace particletest
