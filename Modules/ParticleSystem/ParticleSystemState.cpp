/*
 * Sets the starting values of a system's settings and runtime state, settles conflicts between
 * looping, pre-warm and start delay, and moves the system clock. The settings constructor goes
 * through Reset, so both share one set of defaults.
 */
#include "Modules/ParticleSystem/ParticleSystemState.h"

#include <limits>

ParticleSystemReadOnlyState::ParticleSystemReadOnlyState(MemLabelId label) : startDelay(label)
{
    Reset();
}

void ParticleSystemReadOnlyState::Reset()
{
    startDelay.Reset(MinMaxCurveMode::Scalar, 0.0f);
    lengthInSec = 5.0f;
    simulationSpeed = 1.0f;
    randomSeed = 0;
    autoRandomSeed = true;
    looping = true;
    prewarm = false;
    playOnAwake = true;
    useUnscaledTime = false;
    useRigidbodyForVelocity = true;
    stopAction = 0;
    cullingMode = 0;
    moveWithTransform = 0;
    scalingMode = 1;
    ringBufferMode = 0;
    ringBufferLoopRange = Vector2f(0.0f, 1.0f);
}

void ParticleSystemReadOnlyState::CheckConsistency()
{
    if (!looping)
        prewarm = false;
    else if (prewarm)
        startDelay.Reset(MinMaxCurveMode::Scalar, 0.0f);
}

ParticleSystemState::ParticleSystemState(MemLabelId label) : colliderForces(label), pendingEmissions(label)
{
    simulationMatrix.SetIdentity();
    emitterMatrix.SetIdentity();
    inverseSimulationMatrix.SetIdentity();
    localRotationMatrix.SetIdentity();
    // The box starts inverted, so the first point merged by minimum and maximum replaces both
    // corners.
    const float big = std::numeric_limits<float>::max();
    boundsMin = Vector3f(big, big, big);
    boundsMax = Vector3f(-big, -big, -big);
}

void AdvanceSystemTime(ParticleSystemState& state, const ParticleSystemReadOnlyState& settings, float dt)
{
    state.systemTime += dt;
    if (settings.looping)
    {
        if (state.systemTime > settings.lengthInSec)
        {
            // One wrap is taken per call, so callers keep dt within a cycle: with a length of 5, a
            // time of 4.9 and a dt of 0.3 give 0.2 and one more cycle.
            state.systemTime -= settings.lengthInSec;
            ++state.cycleCount;
        }
    }
    else
        state.systemTime = std::min(state.systemTime, settings.lengthInSec);
}
