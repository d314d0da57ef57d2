/*
 * Sets up settings, state and buffer as plain public members, which a test passes to one module's
 * step and then inspects. The vector helpers gather or spread one particle's values over the
 * buffer's separate x, y and z arrays, and Steps supplies the time step as an array of four.
 */
#pragma once
// Shared by the module kernel tests: settings, a runtime state and a buffer of particles at rest, without a
// component, so that one module's step can be run and read back alone.

#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstddef>

namespace particletest
{
struct ModuleFixture
{
    explicit ModuleFixture(size_t count = 4) : settings(kMemParticles), state(kMemParticles), buffer(kMemParticles)
    {
        settings.moveWithTransform = 0;
        state.simulationMatrix.SetIdentity();
        state.inverseSimulationMatrix.SetIdentity();
        state.emitterScale = Vector3f(1.0f, 1.0f, 1.0f);
        // Leaves room for at least three elements past the last and rounds up to a multiple of 32:
        // 4 particles reserve 32, and 30 reserve 64.
        buffer.Reserve((count + 3 + 31) & ~size_t(31));
        buffer.SetCount(count);
        // Fills the last group to its end, beyond the count, so a step that works on whole groups
        // reads defined values.
        for (size_t i = 0; i < RoundUpToGroup(count); ++i)
        {
            // Counting from 1 keeps the first seed from being 0. The product wraps at 32 bits, and
            // the odd factor keeps the seeds distinct.
            buffer.randomSeed[i] = 0x9E3779B9u * uint32_t(i + 1);
            buffer.agePercent[i] = 0.0f;
            buffer.invStartLifetime[i] = 1.0f;
            for (int a = 0; a < 3; ++a)
            {
                buffer.position[a][i] = 0.0f;
                buffer.velocity[a][i] = 0.0f;
                buffer.animatedVelocity[a][i] = 0.0f;
            }
            buffer.startSize[0][i] = 1.0f;
        }
    }
    size_t End() const { return buffer.GetCount(); }
    Vector3f Animated(size_t i) const
    {
        return Vector3f(buffer.animatedVelocity[0][i], buffer.animatedVelocity[1][i], buffer.animatedVelocity[2][i]);
    }
    Vector3f Velocity(size_t i) const
    {
        return Vector3f(buffer.velocity[0][i], buffer.velocity[1][i], buffer.velocity[2][i]);
    }
    Vector3f Position(size_t i) const
    {
        return Vector3f(buffer.position[0][i], buffer.position[1][i], buffer.position[2][i]);
    }
    void SetPosition(size_t i, const Vector3f& p)
    {
        for (int a = 0; a < 3; ++a)
            buffer.position[a][i] = p[a];
    }
    void SetVelocity(size_t i, const Vector3f& v)
    {
        for (int a = 0; a < 3; ++a)
            buffer.velocity[a][i] = v[a];
    }
    // World-space simulation with the emitter scaled uniformly.
    void SimulateInWorld(float scale)
    {
        // The matrices stay identity, so only the flag and the scale differ from the state the
        // constructor left.
        settings.moveWithTransform = 1;
        state.emitterScale = Vector3f(scale, scale, scale);
    }

    ParticleSystemReadOnlyState settings;
    ParticleSystemState state;
    ParticleBuffer buffer;
};

inline const float* Steps(float dt)
{
    // One array per thread, overwritten by each call: after Steps(0.1f) and then Steps(0.2f), both
    // pointers read 0.2.
    static thread_local float steps[4];
    for (float& s : steps)
        s = dt;
    return steps;
}
} // namespace particletest
