#pragma once
// Shared by the collision and trigger tests: systems in world space whose particles are placed by hand, the
// update job data one module step runs on, collision planes on game objects, sub-emitters that emit one particle
// per firing, and receivers of the collision and trigger messages.

#include "Modules/ParticleSystem/Tests/ParticleModuleSupport.h"
#include "Modules/ParticleSystem/Tests/ParticleSimulationSupport.h"
#include "Modules/ParticleSystem/ParticleSystemUpdateJobData.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Interfaces/ModuleMessages.h"
#include "Runtime/Math/Quaternion.h"

#include <memory>
#include <vector>

namespace particlecollisiontest
{
// Counts the collision and trigger messages its game object gets, with the game objects they name.
class ParticleMessageListener : public Component
{
    ZORVA_DECLARE_OBJECT(ParticleMessageListener, Component)
public:
    ParticleMessageListener(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    static void InitializeClass()
    {
        RegisterMessageCallback<&ParticleMessageListener::OnCollision>(kParticleCollisionEvent);
        RegisterMessageCallback<&ParticleMessageListener::OnTrigger>(kParticleTriggerEvent);
    }
    void OnCollision(GameObject* other) { collisions.push_back(other); }
    void OnTrigger() { ++triggers; }

    std::vector<GameObject*> collisions;
    int triggers = 0;
};

class ParticleCollisionTest : public particletest::ParticleFrameTest
{
protected:
    // n particles at the origin at rest, of size 1 and age 0, simulated in world space.
    ParticleSystem& Particles(size_t n, const char* name = "Particles")
    {
        ParticleSystem& system = NewSystem(name);
        system.GetReadOnlyState().moveWithTransform = 1;
        system.GetModules().initial.startSpeed.Reset(MinMaxCurveMode::Scalar, 0.0f);
        system.GetModules().initial.startSize.Reset(MinMaxCurveMode::Scalar, 1.0f);
        system.GetModules().initial.startLifetime.Reset(MinMaxCurveMode::Scalar, 1.0f);
        system.Play();
        particletest::EmitNow(system, n);
        ParticleBuffer& buffer = system.GetParticles();
        for (size_t i = 0; i < RoundUpToGroup(n); ++i)
        {
            buffer.agePercent[i] = 0.0f;
            buffer.invStartLifetime[i] = 1.0f;
            buffer.startSize[0][i] = 1.0f;
        }
        for (size_t i = 0; i < n; ++i)
            Place(system, i, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        return system;
    }
    static void Place(ParticleSystem& system, size_t i, const Vector3f& position, const Vector3f& velocity)
    {
        ParticleBuffer& buffer = system.GetParticles();
        for (int a = 0; a < 3; ++a)
        {
            buffer.position[a][i] = position[a];
            buffer.velocity[a][i] = velocity[a];
            buffer.animatedVelocity[a][i] = 0.0f;
        }
    }
    static Vector3f Position(const ParticleSystem& system, size_t i)
    {
        const ParticleBuffer& b = system.GetParticles();
        return Vector3f(b.position[0][i], b.position[1][i], b.position[2][i]);
    }
    static Vector3f Velocity(const ParticleSystem& system, size_t i)
    {
        const ParticleBuffer& b = system.GetParticles();
        return Vector3f(b.velocity[0][i], b.velocity[1][i], b.velocity[2][i]);
    }
    // A plane transform whose up axis is the normal, through the point.
    Transform& PlaneAt(const Vector3f& point, const Quaternionf& rotation = Quaternionf::identity())
    {
        GameObject& gameObject = NewGameObject("Plane");
        m_GameObjects.push_back(&gameObject);
        Transform& transform = *gameObject.GetTransformPtr();
        transform.SetPosition(point);
        transform.SetRotation(rotation);
        return transform;
    }
    // The job data of one update of dt, prepared as the manager prepares it.
    std::unique_ptr<ParticleSystemUpdateJobData> Job(ParticleSystem& system, float dt)
    {
        auto job = std::make_unique<ParticleSystemUpdateJobData>(particletest::JobFor(system, dt));
        CollisionModule& collision = system.GetModules().collision;
        if (collision.enabled)
        {
            collision.PreparePlanes(*job);
            CollisionModule::PlanesToSimulationSpace(*job, collision);
        }
        return job;
    }
    // A system that emits one particle each time it is fired into.
    ParticleSystem& OneParticleSub(const char* name = "Sub")
    {
        ParticleSystem& sub = NewSystem(name);
        sub.GetReadOnlyState().moveWithTransform = 1;
        EmissionModule& emission = sub.GetModules().emission;
        emission.data.m_BurstCount = 1;
        emission.data.bursts[0].time = 0.0f;
        emission.data.bursts[0].countCurve.Reset(MinMaxCurveMode::Scalar, 1.0f);
        emission.data.bursts[0].probability = 1.0f;
        return sub;
    }
    // The job's one sub-emitter entry of the kind.
    static void FireInto(ParticleSystemUpdateJobData& job, int kind, ParticleSystem& sub)
    {
        SubEmitterJobEntry* entries = job.AllocateSubEmitters(1);
        entries[0] = SubEmitterJobEntry{0, 1.0f, &sub, nullptr};
        job.kindStarts[kind] = entries;
        job.kindCounts[kind] = 1;
    }
    static void Step(ParticleSystem& system, ParticleSystemUpdateJobData& job, float dt)
    {
        system.GetModules().collision.Update(job, system.GetParticles(), 0, system.GetParticleCount(),
                                             particletest::Steps(dt));
    }
};
} // namespace particlecollisiontest
