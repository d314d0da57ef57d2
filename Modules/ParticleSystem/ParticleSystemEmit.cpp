// Particles that enter a system besides its own emission: script emits (a count with the system's settings,
// a count with explicit values, one whole particle record), the script read of particles, and the emission
// of one parent particle into a sub-emitter at its birth, collision, death or trigger event.

#include "Modules/ParticleSystem/Modules/ParticleSystemKernels.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleTempArray.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>

namespace
{
// Mixed with the particle's seed, so that the probability draw is separate from draws that use the
// same seed with another salt.
const uint32_t kSubEmitterProbabilitySalt = 0x5AA47F98u;
// The emit request's flag of a given mesh index, beside the 3D size and 3D rotation flags.
const uint32_t kEmitFlagMeshIndex = 4;
// The most steps new sub-emitter particles take to catch up with their parent's update; longer times take
// longer steps, so that one dying particle cannot stall the update.
const float kMaxCatchUpSteps = 1000.0f;

// PropertyRandom takes its seeds in fours, so the one seed fills all four lanes and lane 0 is
// returned. Seed and salt are the only inputs, so no random state is advanced by asking.
float ParticleRandom01(uint32_t seed, uint32_t salt)
{
    const uint32_t seeds[4] = {seed, seed, seed, seed};
    float r[4];
    PropertyRandom(seeds, salt, 1, r);
    return r[0];
}

// The matrices and scales a script emit refreshes from the current transforms and puts back afterwards.
struct EmitterTransformState
{
    // Copies are taken by value before RefreshTransform changes the state. A field added here also
    // has to be added to Restore, or a script emit would leave the refreshed value behind.
    explicit EmitterTransformState(const ParticleSystemState& state)
        : simulation(state.simulationMatrix), emitter(state.emitterMatrix), inverse(state.inverseSimulationMatrix),
          localRotation(state.localRotationMatrix), rotation(state.emitterRotation), emitterScale(state.emitterScale),
          shapeScale(state.shapeScale)
    {
    }
    void Restore(ParticleSystemState& state) const
    {
        state.simulationMatrix = simulation;
        state.emitterMatrix = emitter;
        state.inverseSimulationMatrix = inverse;
        state.localRotationMatrix = localRotation;
        state.emitterRotation = rotation;
        state.emitterScale = emitterScale;
        state.shapeScale = shapeScale;
    }

    Matrix4x4f simulation, emitter, inverse;
    Matrix3x3f localRotation;
    Quaternionf rotation;
    Vector3f emitterScale, shapeScale;
};

// A job for work done directly in the caller, outside a scheduled update. It points into the
// system's live state, so it must not outlive the system, and changes made through it are seen at
// once.
ParticleSystemUpdateJobData MainThreadJob(ParticleSystem& system, float deltaTime)
{
    ParticleSystemUpdateJobData job;
    job.system = &system;
    job.settings = &system.GetReadOnlyState();
    job.state = &system.GetState();
    job.deltaTime = deltaTime;
    return job;
}

// The look rotation along the velocity with up a x (0, 1, 0) + (1 - a) x (0, 0, 1), a = |z| of its direction;
// the identity for a velocity too short to tell or a degenerate frame.
Matrix3x3f LookAlong(const Vector3f& velocity)
{
    Matrix3x3f r;
    r.SetIdentity();
    const float length = Magnitude(velocity);
    if (length <= 0.00001f)
        return r;
    const Vector3f d = velocity / length;
    // The up vector turns with the direction to keep away from it: for d = (0, 0, 1) a is 1 and up
    // is the y axis, while for d = (0, 1, 0) a is 0 and up is the z axis, where a fixed y axis
    // would be parallel to d.
    const float a = std::fabs(d.z);
    // Identity is set again on failure, so the result does not depend on what the failed call left
    // in r.
    if (!LookRotationToMatrix(d, Vector3f(0.0f, a, 1.0f - a), r))
        r.SetIdentity();
    return r;
}

// The optional arrays a script's particle record asks for.
void EnsureArraysForRecord(ParticleBuffer& buffer, ParticleSystemState& state, const ParticleSystemParticle& record)
{
    // Both callers run this after UpdateBufferRequirements and before they write a record, so the
    // arrays exist by the time values go into them. Arrays are only added here, never removed.
    const Vector3f zero(0.0f, 0.0f, 0.0f);
    if (record.angularVelocity != zero)
        buffer.EnsureAngularVelocity();
    if ((record.flags & ParticleSystemParticle::kFlag3DRotation) != 0)
    {
        buffer.Ensure3DRotation();
        // The 3D flags are also noted in the state, so the demand of a script outlasts this one
        // emit; nothing here takes the note back.
        state.script3DRotation = true;
    }
    if ((record.flags & ParticleSystemParticle::kFlag3DSize) != 0)
    {
        buffer.Ensure3DSize();
        state.script3DSize = true;
    }
    if ((record.flags & kEmitFlagMeshIndex) != 0)
        buffer.EnsureMeshIndex();
    if (record.axisOfRotation != zero)
        buffer.EnsureAxisOfRotation();
}

void NoteScriptParticleSize(ParticleSystemState& state, const ParticleSystemParticle& record)
{
    // A running maximum over the three axes that only grows here: with 2 stored, a start size of
    // (1, 3, 2) raises it to 3.
    state.maxScriptParticleSize = std::max(
        state.maxScriptParticleSize, std::max(record.startSize.x, std::max(record.startSize.y, record.startSize.z)));
}
} // namespace

void ParticleSystem::EmitCount(int32_t count)
{
    if (count <= 0)
        return;
    StartSubEmitter();
    UpdateBufferRequirements();
    // Paired with ReleaseAfterEmission below; an early return added between the two would skip the
    // release and the restoring of the transforms.
    m_Modules->shape.PrepareForEmission(GetInstanceID());
    ParticleSystemState& state = *m_State;
    // Saved before RefreshTransform and restored at the very end, because both the emission and
    // the size update are to see the current transforms, while the next regular update is to find
    // its own values again.
    const EmitterTransformState saved(state);
    GameObject* gameObject = GetGameObjectPtr();
    if (Transform* own = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr)
    {
        Transform* extra = nullptr;
        const int kind = GetExtraTransform(&extra, true);
        RefreshTransform(kind, *own, extra);
    }
    ParticleSystemUpdateJobData job = MainThreadJob(*this, 0.0f);
    const size_t before = m_Buffer->GetCount();
    EmitParticles(job, *m_Buffer, 0, uint64_t(count), state.systemTime, 0.0f, 0.0f);
    // Sizes are written only for particles from the old count on. The smaller of the two counts is
    // taken as the start, so the range stays valid should the buffer hold fewer particles than
    // before.
    if (!NeedsSizesEachStep(*this))
        UpdateSizes(*this, *m_Buffer, std::min(before, m_Buffer->GetCount()), m_Buffer->GetCount());
    m_Modules->shape.ReleaseAfterEmission();
    saved.Restore(state);
}

void ParticleSystem::EmitWithParams(const ParticleSystemEmitParams& params, int32_t count)
{
    if (count <= 0)
        return;
    ParticleSystemState& state = *m_State;
    const ParticleSystemReadOnlyState& settings = *m_ReadOnlyState;
    ParticleBuffer& buffer = *m_Buffer;
    // Set before anything is emitted and not cleared here: particles with explicit values cannot
    // be recomputed from the system's settings alone.
    state.noProcedural = true;
    StartSubEmitter();
    UpdateBufferRequirements();
    EnsureArraysForRecord(buffer, state, params.particle);

    const bool world = settings.moveWithTransform == 1;
    const Vector3f emitterVelocity = world ? state.emitterVelocity : Vector3f(0.0f, 0.0f, 0.0f);
    // Compared as 64-bit signed values and only then converted; count is positive by now, so the
    // conversion cannot wrap.
    size_t n = size_t(std::min<int64_t>(count, int64_t(ParticleBuffer::kMaxParticleCount)));
    // The room is rounded up to whole groups, though only the first n records are filled.
    ParticleTempArray<ParticleSystemParticle> records(RoundUpToGroup(n));
    for (size_t i = 0; i < n; ++i)
    {
        records[i] = params.particle;
        records[i].initialVelocity = emitterVelocity;
    }
    Matrix4x4f placement;
    // Code 0 leaves the particles in the emitter's own space, so no placement is needed; the other
    // codes place them by the emitter matrix.
    if (settings.moveWithTransform != 0)
        placement = state.emitterMatrix;
    else
        placement.SetIdentity();
    m_Modules->initial.FillEmitParticles(settings, state, buffer, placement, params, records.data(), n);
    for (size_t i = 0; i < n; ++i)
    {
        // Done after FillEmitParticles, which may set the lifetimes. A particle cannot have more
        // life left than it started with: 5 remaining of 3 becomes 3. This runs for all requested
        // records, so even one that finds no room counts towards the largest size.
        records[i].remainingLifetime = std::min(records[i].remainingLifetime, records[i].startLifetime);
        NoteScriptParticleSize(state, records[i]);
    }

    size_t oldCount = 0;
    // n is passed by reference and comes back as the number that found room, possibly 0. From here
    // on only the first n records are used.
    const size_t first = AddParticles(*this, buffer, n, oldCount);
    if (n > 0)
    {
        buffer.WriteScriptParticles(records.data(), n, first);
        // Repeats the last record up to the end of its group, so that code working on whole groups
        // reads sensible values in the lanes behind the last particle.
        for (size_t i = first + n; i < RoundUpToGroup(first + n); ++i)
            buffer.WriteScriptParticles(&records[n - 1], 1, i);
        // The shape module places the new particles here once it joins.
        for (size_t i = first; i < first + n; ++i)
        {
            // The slots may have belonged to earlier particles, so the trail and the custom data
            // are cleared before the new particles use them.
            if (buffer.hasTrails)
                buffer.trails.ResetSlot(i);
            for (int stream = 0; stream < 2; ++stream)
                if (buffer.hasCustomData[stream])
                    for (ParticleFloats& component : buffer.customData[stream])
                        component.data()[i] = 0.0f;
        }
        if (m_Modules->lights.enabled)
            m_Modules->lights.MarkNewParticles(buffer, first, n);
        ParticleTempArray<float> birthTimes(RoundUpToGroup(n));
        // All particles of this call are born at the same moment, given as a fraction of the
        // system's length: a time of 2.5 in a length of 5 gives 0.5.
        for (float& t : birthTimes)
            t = state.systemTime / settings.lengthInSec;
        ApplyStartSpeed(*this, buffer, first, first + n, emitterVelocity, birthTimes.data(), !params.velocitySet,
                        world);
        // Runs after the records are written and the start speed is applied, so that sizes are
        // derived from the finished particles.
        UpdateSizes(*this, buffer, first, first + n);
    }
    ParticleSystemUpdateJobData job = MainThreadJob(*this, 0.0f);
    // A negative particle limit is raised to 0 before the conversion, which would otherwise turn
    // it into a huge unsigned limit.
    CompactNewParticles(job, buffer, first, oldCount, n, size_t(std::max(m_Modules->initial.maxNumParticles, 0)));
    if (!IsPlaying())
        UpdateBounds();
}

void ParticleSystem::EmitParticleRecord(const ParticleSystemParticle& particle)
{
    ParticleSystemState& state = *m_State;
    ParticleBuffer& buffer = *m_Buffer;
    state.noProcedural = true;
    ParticleSystemParticle record = particle;
    // The parameter is constant, so the lifetime is limited in a copy: 5 remaining of 3 becomes 3.
    record.remainingLifetime = std::min(record.remainingLifetime, record.startLifetime);
    NoteScriptParticleSize(state, record);
    // Written as a negated comparison so that a NaN lifetime is rejected along with zero and
    // negative ones. The size has already been noted at this point, even for a record that is
    // dropped.
    if (!(record.remainingLifetime > 0.0f))
        return;
    StartSubEmitter();
    UpdateBufferRequirements();
    EnsureArraysForRecord(buffer, state, record);
    record.initialVelocity =
        m_ReadOnlyState->moveWithTransform == 1 ? state.emitterVelocity : Vector3f(0.0f, 0.0f, 0.0f);
    size_t n = 1, oldCount = 0;
    AddParticles(*this, buffer, n, oldCount);
    if (n == 0)
    {
        // Full: nothing is added.
        buffer.SetCount(oldCount);
        return;
    }
    // The record goes to the slot right after the old particles and is repeated to the end of the
    // group, which fills the lanes behind it.
    for (size_t i = oldCount; i < RoundUpToGroup(oldCount + 1); ++i)
        buffer.WriteScriptParticles(&record, 1, i);
    buffer.SetCount(oldCount + 1);
    // The start is rounded down to a multiple of four: with 6 old particles the update begins at
    // index 4 and covers 4 to 6, so older members of the group are computed again.
    UpdateSizes(*this, buffer, oldCount & ~size_t(3), oldCount + 1);
    if (!IsPlaying())
        UpdateBounds();
}

size_t ParticleSystem::GetParticles(ParticleSystemParticle* records, size_t count, size_t first)
{
    ParticleBuffer& buffer = *m_Buffer;
    // Reading changes the buffer: these two calls run even when no record is returned, so the
    // method is not free of side effects.
    buffer.EnsureAxisOfRotation();
    buffer.SetEmitAccumulatorCount(2);
    // Keeps the unsigned subtraction below from wrapping. With 10 particles, first = 8 and count =
    // 5, two records are returned; the rest of the caller's array is left as it was.
    if (first >= buffer.GetCount())
        return 0;
    const size_t n = std::min(count, buffer.GetCount() - first);
    buffer.ReadScriptParticles(records, n, first);
    return n;
}

void ParticleSystem::TriggerDeathSubEmitters(ParticleSystemUpdateJobData& job, ParticleBuffer& buffer, size_t index)
{
    const uint64_t deaths = job.kindCounts[kSubEmitterDeath];
    for (uint64_t j = 0; j < deaths; ++j)
    {
        ParticleSystemEmissionState emission;
        // The random state is local and seeded from the system's state plus the particle's seed,
        // so a death does not advance the system's own sequence. It is seeded anew for each
        // sub-emitter, so each starts from the same state.
        emission.random.InitState(int32_t(job.state->emission.random.x + buffer.randomSeed[index]));
        // Death is a moment, not a span: the step runs from 0 to 0 and the normalised times are
        // both 1, the end of the parent's life.
        TriggerSubEmitter(emission, job, buffer, kSubEmitterDeath, size_t(j), index, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f);
    }
}

void ParticleSystem::GetParentParticleWorldState(const ParticleSystemUpdateJobData& job, const ParticleBuffer& buffer,
                                                 size_t index, Vector3f& position, Vector3f& velocity)
{
    for (int a = 0; a < 3; ++a)
    {
        position[a] = buffer.position[a][index];
        // The animated velocity is kept apart from the simulated one; their sum is how the
        // particle really moves.
        velocity[a] = buffer.velocity[a][index] + buffer.animatedVelocity[a][index];
    }
    // With code 1 the particles are already simulated in world space.
    if (job.settings->moveWithTransform == 1)
        return;
    // The position is transformed as a point, with translation, and the velocity as a vector,
    // without it.
    position = job.state->simulationMatrix.MultiplyPoint3(position);
    velocity = job.state->simulationMatrix.MultiplyVector3(velocity);
}

void ParticleSystem::ApplyInheritedProperties(uint32_t properties, const SubEmitterEmitParams& parent, float d,
                                              SubEmitterEmitParams& out)
{
    if ((properties & kSubEmitterInheritColor) != 0)
        out.color = parent.color;
    if ((properties & kSubEmitterInheritSize) != 0)
        out.size = parent.size;
    if ((properties & kSubEmitterInheritRotation) != 0)
    {
        // The axis goes with the angles, since they describe a turn only together.
        out.rotation = parent.rotation;
        out.axisOfRotation = parent.axisOfRotation;
    }
    if ((properties & kSubEmitterInheritLifetime) != 0)
        out.lifetimeFactor = parent.lifetimeFactor;
    // Taken from d and not from the parent record, whose duration factor the caller does not fill
    // in.
    if ((properties & kSubEmitterInheritDuration) != 0)
        out.durationFactor = d;
}

namespace
{
uint32_t RecordCurrentColor(const ParticleSystemModuleSet& modules, const ParticleSystemParticle& particle)
{
    // The order matters: the colour by speed is applied to the result of the colour over lifetime.
    uint32_t color = particle.startColor;
    if (modules.color.enabled)
        modules.color.ApplyToParticle(particle, color);
    if (modules.colorBySpeed.enabled)
        modules.colorBySpeed.ApplyToParticle(particle, color);
    return color;
}

// The parent particle's colour as drawn: tinted by its system's colour over lifetime and colour by speed.
uint32_t ParticleCurrentColor(const ParticleSystemModuleSet& modules, const ParticleBuffer& buffer, size_t index)
{
    // Without either module the stored colour is final, which saves reading out a whole record.
    if (!modules.color.enabled && !modules.colorBySpeed.enabled)
        return buffer.color[index];
    ParticleSystemParticle particle;
    buffer.ReadScriptParticles(&particle, 1, index);
    return RecordCurrentColor(modules, particle);
}
} // namespace

Vector3f ParticleSystem::GetParticleCurrentSize3D(const ParticleSystemParticle& particle) const
{
    Vector3f size = particle.startSize;
    if (m_Modules->size.enabled)
        m_Modules->size.UpdateParticle(particle, size);
    if (m_Modules->sizeBySpeed.enabled)
        m_Modules->sizeBySpeed.UpdateParticle(particle, size);
    // Comes after both modules, which may have written all three axes; a uniform size takes its x
    // for y and z.
    if (!m_Modules->initial.size3D)
        size.y = size.z = size.x;
    return size;
}

uint32_t ParticleSystem::GetParticleCurrentColor(const ParticleSystemParticle& particle) const
{
    return RecordCurrentColor(*m_Modules, particle);
}

void ParticleSystem::TriggerSubEmitter(ParticleSystemEmissionState& emission, ParticleSystemUpdateJobData& job,
                                       ParticleBuffer& buffer, int kind, size_t entryIndex, size_t index, float t0,
                                       float t1, float c, float d, float duration)
{
    if (kind < 0 || kind >= kSubEmitterTypeCount || entryIndex >= job.kindCounts[kind])
        return;
    const SubEmitterJobEntry& entry = job.kindStarts[kind][entryIndex];
    // Probability 0 needs its own test, since a draw of exactly 0 is not greater than 0 and would
    // pass. The draw depends on the particle's seed, so a particle queried again gets the same
    // decision: with a draw of 0.4 it passes at 0.5 and fails at 0.3.
    if (entry.system == nullptr || entry.emitProbability == 0.0f ||
        ParticleRandom01(buffer.randomSeed[index], kSubEmitterProbabilitySalt) > entry.emitProbability)
        return;
    ParticleSystem& sub = *entry.system;
    Vector3f position, velocity;
    GetParentParticleWorldState(job, buffer, index, position, velocity);

    // The emission settings are those of the sub-emitter, while the times, the velocity and the
    // random state come from the parent's side.
    const ParticleSystemEmissionData& data = sub.m_Modules->emission.data;
    uint64_t distanceCount = 0, count = 0, rateCount = 0;
    ParticleSystemEmissionState distanceEmission;
    if (kind != kSubEmitterBirth)
    {
        // Events other than birth emit once, by the first burst alone; without a burst nothing
        // comes out. The distance count stays 0, so the first of the two emits below returns at
        // once.
        distanceEmission = emission;
        if (data.m_BurstCount >= 1)
            count = data.bursts[0].EvaluateCount(emission, d);
    }
    else
    {
        distanceCount = EmissionModule::CalculateDistanceEmission(emission, data, velocity, t1, t1 - t0, duration);
        // Copied between the two calculations, so that the distance particles start from the state
        // as it was before the time emission touched it.
        distanceEmission = emission;
        count = EmissionModule::CalculateTimeEmission(emission, rateCount, data, t0, t1, duration);
    }
    if (distanceCount == 0 && count == 0)
        return;

    SubEmitterEmitParams params;
    params.position = position;
    params.velocity = velocity;
    params.randomSeed = buffer.randomSeed[index];
    params.stepLength = t1 - t0;
    params.normalizedStart = c;
    params.normalizedEnd = d;
    params.remainingTime = job.state->accumulatedTime;
    if (entry.properties != 0)
    {
        SubEmitterEmitParams parent;
        parent.color = ParticleCurrentColor(*job.system->m_Modules, buffer, index);
        // The current size is preferred where the buffer keeps one; otherwise the start size
        // stands in.
        const ParticleFloats* size = buffer.hasCurrentSize ? buffer.currentSize : buffer.startSize;
        const float x = size[0][index];
        parent.size = buffer.has3DSize ? Vector3f(x, size[1][index], size[2][index]) : Vector3f(x, x, x);
        // The remaining life in seconds: at 25 percent of a 4 second life this is (1 - 0.25) /
        // 0.25 = 3.
        parent.lifetimeFactor = (1.0f - buffer.agePercent[index] * 0.01f) / buffer.invStartLifetime[index];
        parent.rotation = Vector3f(buffer.has3DRotation ? buffer.rotation[0][index] : 0.0f,
                                   buffer.has3DRotation ? buffer.rotation[1][index] : 0.0f, buffer.rotation[2][index]);
        // Without stored axes the z axis is used, which matches a plain rotation about z.
        parent.axisOfRotation = buffer.hasAxisOfRotation
                                    ? Vector3f(buffer.axisOfRotation[0][index], buffer.axisOfRotation[1][index],
                                               buffer.axisOfRotation[2][index])
                                    : Vector3f(0.0f, 0.0f, 1.0f);
        ApplyInheritedProperties(entry.properties, parent, d, params);
    }
    params.emission = &distanceEmission;
    params.count = distanceCount;
    params.rateCount = distanceCount;
    EmitIntoSubEmitter(sub, entry.jobData, params);
    params.emission = &emission;
    params.count = count;
    // For a birth, the part of the count that came from the emission rate; the other events emit
    // from a burst, so theirs is 0.
    params.rateCount = kind == kSubEmitterBirth ? rateCount : 0;
    EmitIntoSubEmitter(sub, entry.jobData, params);
}

void ParticleSystem::EmitIntoSubEmitter(ParticleSystem& sub, ParticleSystemUpdateJobData* subJob,
                                        const SubEmitterEmitParams& params)
{
    if (params.count == 0)
        return;
    const ParticleSystemReadOnlyState& settings = *sub.m_ReadOnlyState;
    const ParticleSystemState& state = *sub.m_State;
    // Particles that would die before the parent's update ends are not made.
    if (IsWorldPlaying() && params.remainingTime >= sub.m_Modules->initial.startLifetime.scalar)
        return;
    // Used when the sub-emitter has no job of its own. The reference below picks one of the two,
    // so the rest of the method need not tell them apart.
    ParticleSystemUpdateJobData temporary = MainThreadJob(sub, params.stepLength);
    ParticleSystemUpdateJobData& job = subJob != nullptr ? *subJob : temporary;

    // At the parent's place, looking along its motion, turned by the sub-emitter's own local rotation.
    const Matrix3x3f rotation = LookAlong(params.velocity) * state.localRotationMatrix;
    Matrix4x4f placement;
    placement.SetIdentity();
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            placement.Get(row, column) = rotation.Get(row, column);
    placement.Get(0, 3) = params.position.x;
    placement.Get(1, 3) = params.position.y;
    placement.Get(2, 3) = params.position.z;
    Vector3f velocity = params.velocity;
    if (settings.moveWithTransform != 1)
    {
        // A copy is needed because placement is both an input and the output of the
        // multiplication. Position and velocity arrive in world space and are brought into the
        // sub-emitter's simulation space here.
        Matrix4x4f world = placement;
        MultiplyAffineMatrices(state.inverseSimulationMatrix, world, placement);
        velocity = state.inverseSimulationMatrix.MultiplyVector3(velocity);
    }
    // Scales the axes after the change of space, leaving the position itself unscaled.
    placement.ScaleAxes(state.emitterScale);

    const float remaining = params.remainingTime;
    float h = GetStepLength(true, settings.useUnscaledTime, remaining);
    // Long catch-ups take coarser steps: with 12 seconds left a step of 0.02 becomes 1, or the
    // system's length if that is shorter; between 5 and 10 seconds it becomes at most 0.2. A step
    // that is already longer is kept.
    if (remaining > 10.0f && !(h > 1.0f))
        h = std::min(settings.lengthInSec, 1.0f);
    else if (remaining > 5.0f && !(h > 0.2f))
        h = std::min(settings.lengthInSec, 0.2f);
    // Needed despite the coarser steps, as a short system length can keep them small: 60 seconds
    // at 0.05 would be 1200 steps, so h becomes 0.06. The test for h > 0 avoids a division by
    // zero.
    if (h > 0.0f && remaining / h > kMaxCatchUpSteps)
        h = remaining / kMaxCatchUpSteps;

    InitialModule& main = sub.m_Modules->initial;
    EmissionOverrides overrides;
    overrides.colorMultiplier = params.color;
    overrides.sizeMultiplier = params.size;
    overrides.rotationOffset = params.rotation;
    overrides.axisOfRotation = params.axisOfRotation;
    overrides.lifetimeMultiplier = params.lifetimeFactor;
    overrides.timeOverride = params.durationFactor;
    overrides.particleValue = params.randomSeed;
    // The overrides live in the sub-emitter's shared main module, so they have to be set before
    // StartNewParticles and reset right after it; left in place they would also colour and scale
    // the system's own particles.
    main.SetEmissionOverrides(overrides);
    ParticleBuffer& buffer = *sub.m_Buffer;
    // Limited while still 64 bits wide, so that the narrowing to size_t cannot lose digits.
    size_t count = size_t(std::min<uint64_t>(params.count, ParticleBuffer::kMaxParticleCount));
    size_t oldCount = 0;
    const size_t first = AddParticles(sub, buffer, count, oldCount);
    if (count > 0)
        StartNewParticles(job, *params.emission, true, velocity, placement, buffer, first, params.normalizedStart,
                          params.stepLength, 0.0f, params.normalizedEnd, params.rateCount, count,
                          SqrMagnitude(params.axisOfRotation) < 0.00001f);
    main.SetEmissionOverrides(EmissionOverrides());
    if (count > 0 && h > 0.0001f)
    {
        // The new particles catch up with the rest of the parent's update.
        buffer.SetCount(first + count);
        // Only whole steps are taken: 0.5 seconds at a step of 0.2 make two, and the last 0.1 is
        // not simulated. The count is passed by address because particles can die on the way, and
        // the loop ends early when none are left.
        for (float left = remaining; left >= h && buffer.GetCount() > 0 && count > 0; left -= h)
            SimulateStep(job, buffer, first, first + count, &count, h);
        if (!NeedsSizesEachStep(sub))
            UpdateSizes(sub, buffer, first, first + count);
    }
    // Runs even when no particle was added or none survived, so that the buffer's count is settled
    // in each case. The limit is the sub-emitter's own, with a negative one taken as 0.
    CompactNewParticles(job, buffer, first, oldCount, count, size_t(std::max(main.maxNumParticles, 0)));
}
