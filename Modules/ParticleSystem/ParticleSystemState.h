#pragma once
// A particle system's main settings, which its modules only read while it simulates, and its runtime state.
// The settings are serialized inline in the component's node; the runtime state is never serialized.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Modules/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Random/Random.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstdint>

class ParticleSystemReadOnlyState : public IParticleSystemProperties
{
public:
    explicit ParticleSystemReadOnlyState(MemLabelId label);
    void Reset() override;
    // A non-looping system cannot pre-warm; a pre-warming looping one starts without delay.
    void CheckConsistency();

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    MinMaxCurve startDelay;
    float lengthInSec;
    float simulationSpeed;
    int32_t randomSeed;
    bool autoRandomSeed;
    bool looping;
    bool prewarm;
    bool playOnAwake;
    bool useUnscaledTime;
    bool useRigidbodyForVelocity;
    int32_t stopAction;
    int32_t cullingMode;
    int32_t moveWithTransform;
    int32_t scalingMode;
    PPtr<Transform> moveWithCustomTransform;
    int32_t ringBufferMode;
    Vector2f ringBufferLoopRange;
};

// Particles due from the emission module, carried between steps.
struct ParticleSystemEmissionState
{
    float interval = 0.0f;
    float accumulator = 0.0f;
    RandomGenerator random;
};

// An emission collected while a system runs in closed form; its particles are made after the steps.
struct PendingEmission
{
    float systemTime;
    float elapsed;
    float accumulator;
    float intervalStep;
    int32_t count;
    uint64_t rateCount;
};
static_assert(sizeof(PendingEmission) == 32, "a pending emission is 32 bytes");

// A force that particles exert on a rigid body, applied by the physics modules after the update.
struct ColliderForceRecord
{
    Vector3f force;
    Vector3f point;
    int32_t bodyInstanceID;
};

// What a system keeps while it runs; it is never serialized, and between updates only it and the particle
// buffer carry over. The main thread reads the flags, the matrices and the collider forces of every listed
// system in each half of the frame while another thread may update the system: what the update writes every
// step lies on lines of its own, so that those reads find the flags' lines still in their cache.
struct alignas(64) ParticleSystemState
{
    explicit ParticleSystemState(MemLabelId label);

    // Nothing of the runtime state is stored.
    template <class TransferFunction> void Transfer(TransferFunction&) {}

    // 0 stopped, 1 playing, 2 paused.
    int32_t playState = 0;
    // While set, a play restarts the system's time, seeds and start delay.
    bool restartPending = true;
    bool stoppedEmitting = false;
    bool isSubEmitter = false;
    bool procedural = true;
    // Keeps the system out of closed-form simulation until its next start.
    bool noProcedural = false;
    bool needsRendererBounds = false;
    bool script3DRotation = false;
    bool script3DSize = false;
    bool culled = false;
    bool needsTransformRefresh = true;
    bool rigidbodyVelocityValid = false;
    double cullTime = 0.0;
    double stopTime = 0.0;
    Vector3f previousEmitterPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f shapeScale = Vector3f(1.0f, 1.0f, 1.0f);
    Vector3f emitterScale = Vector3f(1.0f, 1.0f, 1.0f);
    Vector3f rigidbodyPreviousPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f rigidbodyPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f rigidbodyVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    // Simulation space to world, the emitter within the simulation space, and world to simulation space.
    Matrix4x4f simulationMatrix;
    Quaternionf emitterRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    Matrix4x4f emitterMatrix;
    Matrix4x4f inverseSimulationMatrix;
    Matrix3x3f localRotationMatrix;
    dynamic_array<ColliderForceRecord> colliderForces;

    // Written by every update.
    // Seconds still to simulate, and start delay not yet waited.
    alignas(64) float accumulatedTime = 0.0f;
    float startDelayRemaining = 0.0f;
    // Seconds into the current cycle.
    float systemTime = 0.0f;
    int32_t cycleCount = 0;
    int64_t collisionQueryBudget = 0;
    int64_t collisionQueryCursor = 0;
    Vector3f emitterVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    // Particle bounds in simulation space, empty until measured.
    Vector3f boundsMin;
    Vector3f boundsMax;
    float maxScriptParticleSize = 0.0f;
    int32_t ringBufferIndex = 0;
    ParticleSystemEmissionState emission;
    dynamic_array<PendingEmission> pendingEmissions;
};

// The system time grows by dt; a looping system wraps once past the duration and counts the cycle, any other
// stops at the duration.
void AdvanceSystemTime(ParticleSystemState& state, const ParticleSystemReadOnlyState& settings, float dt);

template <class TransferFunction> void ParticleSystemReadOnlyState::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(lengthInSec, "lengthInSec");
    lengthInSec = std::clamp(lengthInSec, 0.05f, 100000.0f);
    transfer.Transfer(simulationSpeed, "simulationSpeed");
    simulationSpeed = std::clamp(simulationSpeed, 0.0f, 100.0f);
    transfer.Transfer(stopAction, "stopAction");
    stopAction = std::clamp(stopAction, 0, 3);
    transfer.Transfer(cullingMode, "cullingMode");
    cullingMode = std::clamp(cullingMode, 0, 3);
    transfer.Transfer(ringBufferMode, "ringBufferMode");
    ringBufferMode = std::clamp(ringBufferMode, 0, 2);
    transfer.Transfer(ringBufferLoopRange, "ringBufferLoopRange");
    ringBufferLoopRange.x = std::clamp(ringBufferLoopRange.x, 0.0f, 1.0f);
    ringBufferLoopRange.y = std::clamp(ringBufferLoopRange.y, 0.0f, 1.0f);
    transfer.Transfer(looping, "looping");
    transfer.Transfer(prewarm, "prewarm");
    transfer.Transfer(playOnAwake, "playOnAwake");
    transfer.Transfer(useUnscaledTime, "useUnscaledTime");
    const bool oldSeedLayout = transfer.IsReading() && transfer.IsVersionAtMost(3);
    if (!oldSeedLayout)
        transfer.Transfer(autoRandomSeed, "autoRandomSeed");
    transfer.Transfer(useRigidbodyForVelocity, "useRigidbodyForVelocity");
    transfer.Align();
    if (transfer.IsReading() && transfer.IsVersionAtMost(1))
    {
        float delay = startDelay.scalar;
        transfer.Transfer(delay, "startDelay");
        startDelay.Reset(MinMaxCurveMode::Scalar, delay);
    }
    else
        transfer.Transfer(startDelay, "startDelay");
    startDelay.scalar = std::max(startDelay.scalar, 0.0f);
    startDelay.minScalar = std::max(startDelay.minScalar, 0.0f);
    startDelay.UpdatePolyCurves();
    transfer.Align();
    if (transfer.IsReading() && transfer.IsVersionAtMost(4))
    {
        bool local = moveWithTransform == 0;
        transfer.Transfer(local, "moveWithTransform");
        moveWithTransform = local ? 0 : 1;
    }
    else
        transfer.Transfer(moveWithTransform, "moveWithTransform");
    moveWithTransform = std::clamp(moveWithTransform, 0, 2);
    transfer.Align();
    transfer.Transfer(moveWithCustomTransform, "moveWithCustomTransform");
    if (transfer.IsReading() && transfer.IsVersionAtMost(1))
        scalingMode = 2;
    else
        transfer.Transfer(scalingMode, "scalingMode");
    scalingMode = std::clamp(scalingMode, 0, 2);
    if (oldSeedLayout)
    {
        transfer.Transfer(randomSeed, "randomSeed");
        autoRandomSeed = randomSeed == 0;
        return;
    }
    // A seed drawn at every start is not stored.
    int32_t seed = autoRandomSeed ? 0 : randomSeed;
    transfer.Transfer(seed, "randomSeed");
    if (!autoRandomSeed)
        randomSeed = seed;
}
