/*
 * Records the path of each particle as a ring of timed points and removes the points that have
 * outlived the trail. Each update advances a clock owned by the module, drops expired points from
 * the tail, then adds the current position at the head if the particle has moved far enough. A
 * point's w holds the clock at its creation, so its age is the difference from the current clock.
 */
#include "Modules/ParticleSystem/Modules/TrailModule.h"

#include "Modules/ParticleSystem/Modules/ParticleSystemKernels.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Modules/ParticleSystem/ParticleSystemUpdateJobData.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
// Output 1 of particle i's generator for the salt.
float ParticleRandom(const ParticleBuffer& buffer, size_t i, uint32_t salt)
{
    const uint32_t seeds[4] = {buffer.randomSeed[i], 0u, 0u, 0u};
    float r[4];
    PropertyRandom(seeds, salt, 1, r);
    return r[0];
}
} // namespace

TrailModule::TrailModule(MemLabelId label)
    : lifetime(label), colorOverLifetime(label), widthOverTrail(label), colorOverTrail(label)
{
    Reset();
}

void TrailModule::Reset()
{
    enabled = false;
    mode = kEachParticle;
    ratio = 1.0f;
    lifetime.Reset(MinMaxCurveMode::Scalar, 1.0f);
    minVertexDistance = 0.2f;
    textureMode = 0;
    ribbonCount = 1;
    shadowBias = 0.5f;
    worldSpace = false;
    dieWithParticles = true;
    sizeAffectsWidth = true;
    sizeAffectsLifetime = false;
    inheritParticleColor = true;
    generateLightingData = false;
    splitSubEmitterRibbons = false;
    attachRibbonsToTransform = false;
    colorOverLifetime.Reset(MinMaxGradientMode::SingleColor);
    widthOverTrail.Reset(MinMaxCurveMode::Scalar, 1.0f);
    colorOverTrail.Reset(MinMaxGradientMode::SingleColor);
    needsTrailReset = false;
    trailClock = 0.0f;
}

float TrailModule::GetTrailLifetime(const ParticleBuffer& buffer, size_t i, const dynamic_array<float, 16>* sizes) const
{
    float seconds = lifetime.Evaluate(buffer.agePercent[i] * 0.01f, ParticleRandom(buffer, i, kLifetimeSalt));
    // The curve gives a share of the particle's lifetime, here scaled by its largest size axis. A
    // value of 0.5, size 2 and a 4 s life (inverse 0.25) give 0.5 * 2 / 0.25 = 4 seconds.
    if (sizeAffectsLifetime)
        seconds *= buffer.has3DSize ? std::max({sizes[0][i], sizes[1][i], sizes[2][i]}) : sizes[0][i];
    return seconds / buffer.invStartLifetime[i];
}

void TrailModule::Update(const ParticleSystemUpdateJobData& job, ParticleBuffer& buffer, size_t first, size_t end,
                         float dt)
{
    ParticleTrails& trails = buffer.trails;
    // Without trails the clock stands still and a pending reset stays pending.
    if (!buffer.hasTrails)
        return;
    if (needsTrailReset)
    {
        for (size_t slot = 0; slot < trails.particleCapacity; ++slot)
            trails.ResetSlot(slot);
        needsTrailReset = false;
    }
    // Advances once per call, so splitting one step into several ranges would age the points
    // several times.
    trailClock += dt;
    const dynamic_array<float, 16>* sizes = buffer.hasCurrentSize ? buffer.currentSize : buffer.startSize;
    const bool toWorld = worldSpace && job.settings->moveWithTransform != 1;
    const Matrix4x4f& simulationToWorld = job.state->simulationMatrix;
    const float minSquare = minVertexDistance * minVertexDistance;
    end = std::min(end, trails.particleCapacity);
    for (size_t i = first; i < end; ++i)
    {
        if (trails.count[i] > 0)
        {
            const float life = GetTrailLifetime(buffer, i, sizes);
            // The oldest point stays until the one after it has expired too.
            while (trails.count[i] > 0)
            {
                const uint64_t tail = trails.start[i];
                // With life 1, points at 0, 0.5 and 1.2 and the clock at 1.6, the first goes
                // because 0.5 has expired; 0.5 itself stays because 1.2 has not. A lone point is
                // judged by its own time.
                const uint64_t judged = trails.count[i] == 1 ? tail : (tail + 1) % trails.pointCapacity;
                if (!(trailClock > life + trails.Point(i, judged).w))
                    break;
                trails.start[i] = (tail + 1) % trails.pointCapacity;
                --trails.count[i];
            }
        }
        // Expiry has already run, so a particle that adds no points still loses its old ones. The
        // test for 0 is separate because a random value of exactly 0 would pass the comparison.
        if (ratio == 0.0f || ParticleRandom(buffer, i, kRatioSalt) > ratio || buffer.agePercent[i] >= 100.0f)
            continue;
        Vector3f p(buffer.position[0][i], buffer.position[1][i], buffer.position[2][i]);
        if (toWorld)
            p = simulationToWorld.MultiplyPoint3(p);
        if (trails.count[i] > 0)
        {
            const Vector4f& newest = trails.Point(i, trails.head[i]);
            const Vector3f d(p.x - newest.x, p.y - newest.y, p.z - newest.z);
            // Strictly greater, so a particle at rest adds no duplicate point even with a minimum
            // distance of 0.
            if (!(SqrMagnitude(d) > minSquare))
                continue;
        }
        // A full ring is doubled before the head moves; otherwise the new point would overwrite
        // the oldest. The capacity is shared, so one long trail enlarges the ring of each slot.
        if (trails.count[i] == trails.pointCapacity)
            trails.Resize(trails.particleCapacity, int(trails.pointCapacity * 2));
        trails.head[i] = (trails.head[i] + 1) % trails.pointCapacity;
        trails.Point(i, trails.head[i]) = Vector4f(p.x, p.y, p.z, trailClock);
        ++trails.count[i];
    }
}
