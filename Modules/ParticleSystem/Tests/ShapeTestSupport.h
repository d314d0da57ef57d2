#pragma once
// A shape module with a buffer and a system state to emit batches into, shared by the shape tests.

#include "Modules/ParticleSystem/Modules/ShapeModule.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

#include <cstddef>

namespace particletest
{
struct ShapeBench
{
    ShapeBench() : shape(kMemParticles), buffer(kMemParticles), state(kMemParticles) {}

    // Emits n particles from the origin with the identity emission matrix.
    void EmitBatch(size_t n)
    {
        buffer.SetCount(0);
        buffer.SetCount(n);
        for (size_t i = 0; i < n; ++i)
        {
            for (int a = 0; a < 3; ++a)
                buffer.position[a].data()[i] = buffer.velocity[a].data()[i] = 0.0f;
            buffer.color.data()[i] = 0xFFFFFFFFu;
            buffer.agePercent.data()[i] = 0.0f;
        }
        Matrix4x4f identity;
        identity.SetIdentity();
        shape.Emit(state, buffer, EmissionTiming{0.0f, 0.0f}, identity, 0, false, n);
    }
    Vector3f Position(size_t i) const
    {
        return Vector3f(buffer.position[0][i], buffer.position[1][i], buffer.position[2][i]);
    }
    Vector3f Velocity(size_t i) const
    {
        return Vector3f(buffer.velocity[0][i], buffer.velocity[1][i], buffer.velocity[2][i]);
    }

    ShapeModule shape;
    ParticleBuffer buffer;
    ParticleSystemState state;
};
} // namespace particletest
