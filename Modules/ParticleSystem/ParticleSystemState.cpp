#include "Modules/ParticleSystem/ParticleSystemState.h"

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

ParticleSystemState::ParticleSystemState(MemLabelId memoryLabel) : label(memoryLabel) {}

void AdvanceSystemTime(ParticleSystemState& state, const ParticleSystemReadOnlyState& settings, float dt)
{
    state.t += dt;
    if (settings.looping)
    {
        if (state.t > settings.lengthInSec)
        {
            state.t -= settings.lengthInSec;
            ++state.numLoops;
        }
    }
    else
        state.t = std::min(state.t, settings.lengthInSec);
}
