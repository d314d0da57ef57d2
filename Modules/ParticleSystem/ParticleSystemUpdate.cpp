// One update of one particle system: the frame's delta time cut into steps, the system time with looping
// and start delay, emission with sub-frame birth times, the modules in their fixed order around the
// integration, ageing and death, the closed-form path of systems that qualify, and the render-time pass.

#include "Modules/ParticleSystem/Modules/ParticleSystemKernels.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemManager.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/ParticleTempArray.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The stepped births and the closed-form path both pass this salt to PropertyRandom with the
// particle's own seed, so one seed gives the same start-speed draw on either path.
const uint32_t kStartSpeedSalt = 0x96AA4DE3u;
// The largest maximum particle timestep a frame is cut by when there is no time manager.
const float kDefaultMaximumParticleTimestep = 0.03f;
// The most steps one update takes; longer times take longer steps.
const float kMaxStepsPerUpdate = 10000.0f;

// The groups of four that held a dead particle when the ageing pass made them, in ascending order; the pass
// records them as it goes, so that the kills need not read every age again.
struct DeadGroups
{
    // Covers up to 1024 particles in a fixed array, so the ageing pass needs no allocation.
    static constexpr size_t kCapacity = 256;
    uint32_t first[kCapacity];
    size_t count = 0;
    // More groups died than the list holds: the kills test every group.
    bool overflow = false;

    // Groups must arrive in ascending order, because KillDeadParticles walks the list with a
    // cursor that moves forward.
    void Add(size_t group)
    {
        if (count < kCapacity)
            first[count++] = uint32_t(group);
        else
            overflow = true;
    }
};

// Kills the marked particles group by group from `start`, the highest index of a group first, testing a
// group again after a kill because the particle moved in may be dead too. With the ageing pass's list only its
// groups are tested: a kill moves a particle from the end into the group under test only, so a group that held
// no dead particle when aged holds none when the kills reach it.
void KillDeadParticles(ParticleSystemUpdateJobData* job, ParticleBuffer& buffer, size_t start, size_t& count,
                       size_t* emitted, const float* age, const DeadGroups* dead = nullptr)
{
    // Particles that outlive their life while their trail has points are held.
    const bool held = job != nullptr && buffer.hasTrails && !job->system->GetModules().trail.dieWithParticles;
    // An overflowed list is incomplete. Dropping it makes the loop below visit the groups one
    // after another instead.
    if (dead != nullptr && dead->overflow)
        dead = nullptr;
    size_t listed = 0;
    size_t group = start & ~size_t(3);
    // Starts at the first listed group that is not below the start's own group. If there is none,
    // group becomes count and the loop does not run.
    if (dead != nullptr)
    {
        while (listed < dead->count && dead->first[listed] < group)
            ++listed;
        group = listed < dead->count ? size_t(dead->first[listed]) : count;
    }
    // A listed group at or past the shrunken count ends the loop too, which loses nothing because
    // the groups listed after it are higher still.
    const auto next = [&]
    {
        if (dead == nullptr)
            return group + 4;
        ++listed;
        return listed < dead->count ? size_t(dead->first[listed]) : count;
    };
    while (group < count)
    {
        // Most groups hold no dead particle: four ages at once pass them. Only the first and last groups have
        // lanes outside [start, count).
        int lanes = 0xF;
        // With group 4, start 5 and count 7, from is 1 and to is 3, so the mask is 0b0110 and the
        // lanes of slots 5 and 6 are tested.
        if (group < start || group + 4 > count)
        {
            const int from = int(std::max(group, start) - group), to = int(std::min(group + 4, count) - group);
            lanes = ((1 << to) - 1) & ~((1 << from) - 1);
        }
        // Dead means an age strictly above 100, so a particle at exactly 100 lives on. The aligned
        // load needs group to be a multiple of four.
        if ((_mm_movemask_ps(_mm_cmpgt_ps(_mm_load_ps(age + group), _mm_set1_ps(100.0f))) & lanes) == 0)
        {
            group = next();
            continue;
        }
        bool killed = false;
        const size_t end = std::min(group + 4, count);
        // Counts down from end - 1. Once a kill has lowered count, the check against count below
        // skips slots that no longer hold a particle.
        for (size_t i = end; i-- > std::max(group, start);)
        {
            if (i < count && age[i] > 100.0f && !(held && i < buffer.trails.particleCapacity && buffer.trails.count[i] != 0))
            {
                buffer.KillParticle(job, i, count);
                // The optional counter loses one per kill and stops at zero, since an unsigned
                // value would wrap.
                if (emitted != nullptr && *emitted != 0)
                    --*emitted;
                killed = true;
            }
        }
        // A held particle does not count as killed, so a group whose dead are all held is left
        // behind instead of being tested forever.
        if (!killed)
            group = next();
    }
}

// The modules between the initial module and the integration that read or write a velocity, the animated one
// included.
bool ModulesBetweenTouchVelocities(const ParticleSystemModuleSet& modules)
{
    // This list has to match the modules that UpdateModulesPreSimulation runs after the initial
    // one. One that used velocities there but was absent here would see them without the step's
    // gravity, because the fused integration adds it later.
    return modules.externalForces.enabled || modules.rotation.enabled || modules.velocity.enabled ||
           modules.noise.enabled || modules.inheritVelocity.enabled || modules.force.enabled ||
           modules.clampVelocity.enabled || modules.rotationBySpeed.enabled || modules.customData.enabled;
}

// c^e for c in (0, 1) as the render pass computes it: a polynomial log2 and exp2.
float FastPow(float c, float e)
{
    // Splits c into a power of two and a mantissa in [1, 2). For c = 0.25 and e = 2.2 the exponent
    // is -2 and m is 0, so log2 is -2, y is -4.4, whole is -5 and f is 0.6, and the result is
    // about 1.524 / 32 = 0.0476. memcpy is the defined way to read a float's bits.
    uint32_t bits;
    std::memcpy(&bits, &c, sizeof bits);
    const float exponent = float(int32_t((bits >> 23) & 0xFFu) - 127);
    const uint32_t mantissaBits = (bits & 0x007FFFFFu) | 0x3F800000u;
    float mantissa;
    std::memcpy(&mantissa, &mantissaBits, sizeof mantissa);
    const float m = mantissa - 1.0f;
    // The polynomial gives 0 at m = 0 and about 1 at m = 1, so the pieces of neighbouring
    // exponents meet without a visible jump. The exp2 polynomial below runs from 1 to about 2 for
    // the same reason.
    const float log2 = exponent + m * 1.4379071f + m * m * (m * 0.19438113f - 0.6322882f);
    const float y = std::max(e * log2, -127.0f);
    const float whole = std::floor(y);
    const float f = y - whole;
    return (1.0f + f * 0.6822701f + f * f * 0.31772992f) * std::ldexp(1.0f, int(whole));
}

// Turns one 8-bit sRGB channel into a linear one with the standard's linear toe and 2.4 power;
// 0.94786733 is 1 / 1.055. Byte 128 becomes 55, while 0 and 255 stay as they are.
uint32_t LinearChannel(uint32_t byte)
{
    const float c = float(byte) / 255.0f;
    float x;
    if (c <= 0.04045f)
        x = c / 12.92f;
    else if (c < 1.0f)
        x = FastPow((c + 0.055f) * 0.94786733f, 2.4f);
    else
        x = FastPow(c, 2.2f);
    // Keeps the rounded result within 0 to 255. The caller ors the channels into one packed
    // colour, where a larger value would spill into the next channel.
    x = std::clamp(x, 0.0f, 1.0f);
    return uint32_t(std::floor(x * 255.0f + 0.5f));
}
} // namespace

// If system and module are both local the result stays the identity. L is used for a local module
// in a world system and W for a world module in a local one. The scale s takes part exactly when
// the module is in world space.
Matrix3x3f GetModuleSpaceMatrix(bool worldSystem, bool worldModule, const Matrix4x4f& L, const Matrix4x4f& W,
                                const Vector3f& s)
{
    Matrix3x3f out;
    out.SetIdentity();
    if (worldSystem && !worldModule)
        out.FromMatrix4x4(L);
    else if (worldModule && !worldSystem)
    {
        // Scaling the columns applies s to the input axes before W turns them; scaling the rows
        // would stretch the output axes instead.
        out.FromMatrix4x4(W);
        for (int column = 0; column < 3; ++column)
            out.SetColumn(column, out.GetColumn(column) * s[column]);
    }
    else if (worldSystem && worldModule)
        out.Scale(s);
    return out;
}

// Returns false when both sides share a space, so a caller can skip the conversion; the matrices
// are set to the identity even then and may still be used. Otherwise forward and back are the same
// pair swapped, so back undoes forward as far as L and W are inverses.
bool GetModuleSpaceRotations(bool worldSystem, bool worldModule, const Matrix4x4f& L, const Matrix4x4f& W,
                             Matrix3x3f& forward, Matrix3x3f& back)
{
    if (worldSystem == worldModule)
    {
        forward.SetIdentity();
        back.SetIdentity();
        return false;
    }
    forward.FromMatrix4x4(worldSystem ? L : W);
    back.FromMatrix4x4(worldSystem ? W : L);
    return true;
}

// Makes the same choice as GetModuleSpaceRotations but hands out the whole 4x4 matrices, so that
// positions keep the translation that the 3x3 form drops.
bool GetModuleSpaceTransforms(bool worldSystem, bool worldModule, const Matrix4x4f& L, const Matrix4x4f& W,
                              Matrix4x4f& forward, Matrix4x4f& back)
{
    if (worldSystem == worldModule)
    {
        forward.SetIdentity();
        back.SetIdentity();
        return false;
    }
    forward = worldSystem ? L : W;
    back = worldSystem ? W : L;
    return true;
}

// Gives the scale and offset with which v * scale + offset maps x to 0 and y to 1. For x = 2 and y
// = 6 they are 0.25 and -0.5, so 4 maps to 0.5. A range without width takes the other branch to
// avoid dividing by zero, and still maps x to 0.
std::pair<float, float> GetCurveRangeScaleOffset(float x, float y)
{
    const float d = y - x;
    const float scale = std::fabs(d) > 1e-9f ? 1.0f / d : x;
    return {scale, -x * scale};
}

// Does the RunUpdate part alone. The job data must be filled beforehand, and the release of the
// shape data and ApplyUpdateResult, which UpdateNow performs after its run, do not happen here.
void ParticleSystem::UpdateJob(void* data)
{
    ParticleSystemUpdateJobData* job = static_cast<ParticleSystemUpdateJobData*>(data);
    RunUpdate(*job, job->updateFlags, job->raycastBudget);
}

// Runs a complete update on the calling thread: refresh the transform, prepare the job, run it,
// release the shape data and apply the result.
void ParticleSystem::UpdateNow(uint32_t flags, int32_t budget, float dt)
{
    ParticleSystemUpdateJobData job;
    job.system = this;
    job.settings = m_ReadOnlyState;
    job.state = m_State;
    // A system that is not playing gets no time but still goes through the update, so its
    // transform and its buffer arrays are brought up to date.
    job.deltaTime = m_State->playState == 1 ? dt : 0.0f;
    GameObject* gameObject = GetGameObjectPtr();
    // Without a game object or a transform the preparation is skipped, and the update runs on the
    // matrices that the state already holds.
    if (Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr)
    {
        Transform* extra = nullptr;
        const int kind = GetExtraTransform(&extra, true);
        RefreshTransform(kind, *transform, extra);
        PrepareJobData(job, *transform);
    }
    RunUpdate(job, flags, budget);
    // Has to follow RunUpdate, since emission inside it uses what PrepareForEmission set up.
    m_Modules->shape.ReleaseAfterEmission();
    ApplyUpdateResult();
}

// Collects, before RunUpdate, what the simulation needs from other objects: shape data,
// sub-emitter entries, the template light, force sources and collision planes. Anything a module
// reads from elsewhere during a step has to be fetched here first.
void ParticleSystem::PrepareJobData(ParticleSystemUpdateJobData& job, Transform& transform)
{
    job.system->m_Modules->shape.PrepareForEmission(job.system->GetInstanceID());
    job.system->UpdateRigidbodyVelocity(job, transform);
    BuildSubEmitterEntries(job);
    // Released whether or not the module is enabled, so a job that is used again does not keep
    // sources from an earlier update after the module was switched off. The planes below are
    // handled the same way.
    ExternalForcesModule::ReleaseForceSources(job);
    LightsModule& lights = job.system->m_Modules->lights;
    if (lights.enabled)
        lights.ResolveTemplateLight();
    const ExternalForcesModule& externalForces = job.system->m_Modules->externalForces;
    if (externalForces.enabled)
        externalForces.GatherForceSources(job);
    CollisionModule& collision = job.system->m_Modules->collision;
    CollisionModule::ReleasePlanes(job);
    if (collision.enabled)
    {
        collision.PreparePlanes(job);
        CollisionModule::PlanesToSimulationSpace(job, collision);
    }
}

// Fills one flat array of entries grouped by kind, with a start and a count for each kind. If the
// first two kinds have 2 and 1 sub-emitters, they start at entries 0 and 2; if one of the first
// two is the system itself, the second kind starts at entry 1.
void ParticleSystem::BuildSubEmitterEntries(ParticleSystemUpdateJobData& job)
{
    // Comes before the early returns, so a disabled or empty module leaves the job without entries
    // from a previous update.
    job.ReleaseSubEmitters();
    ParticleSystem& system = *job.system;
    const SubModule& module = system.m_Modules->sub;
    if (!module.enabled)
        return;
    const size_t capacity = module.CountSubEmitters();
    if (capacity == 0)
        return;
    ParticleTempArray<ParticleSystem*> systems(capacity);
    ParticleTempArray<int32_t> properties(capacity);
    ParticleTempArray<float> probabilities(capacity);
    int counts[kSubEmitterTypeCount];
    const int n = module.CollectSubEmitters(systems.data(), properties.data(), probabilities.data(), counts);
    // A system never emits into itself: its own update is the one under way.
    int kept = 0;
    for (int k = 0; k < n; ++k)
        kept += systems[k] != &system ? 1 : 0;
    // The size is counted before allocating because kindStarts points into this array, so it could
    // not grow afterwards without leaving those pointers behind.
    SubEmitterJobEntry* entries = job.AllocateSubEmitters(uint64_t(kept));
    ParticleSystemManager* manager = GetParticleSystemManagerPtr();
    int at = 0, out = 0;
    for (int kind = 0; kind < kSubEmitterTypeCount; ++kind)
    {
        job.kindStarts[kind] = entries != nullptr ? entries + out : nullptr;
        for (int k = at; k < at + counts[kind]; ++k)
        {
            ParticleSystem& sub = *systems[k];
            // Skipped here as well as in the count above; the two tests must agree or the entries
            // would not fit the array.
            if (&sub == &system)
                continue;
            entries[out++] = SubEmitterJobEntry{uint32_t(properties[k]), probabilities[k], &sub, nullptr};
            ++job.kindCounts[kind];
            // Its update of this frame, when already scheduled elsewhere, finishes before anything of it changes.
            if (manager != nullptr)
                manager->WaitForScheduledJob(sub);
            sub.UpdateBufferRequirements();
            ParticleSystemState& state = *sub.m_State;
            // From now on the sub-emitter's particles come from its parent, not from its own
            // emission. It must also stay off the closed-form path, because UpdateProcedural
            // rebuilds the buffer from the queued emissions and would overwrite particles added by
            // the parent.
            state.stoppedEmitting = true;
            state.noProcedural = true;
            state.isSubEmitter = true;
        }
        at += counts[kind];
    }
    // The buffer is asked for at most two accumulators: three birth sub-emitters still ask for 2.
    if (job.kindCounts[kSubEmitterBirth] > 0)
        system.m_Buffer->SetEmitAccumulatorCount(int(std::min<uint64_t>(job.kindCounts[kSubEmitterBirth], 2)));
}

void ParticleSystem::UpdateRigidbodyVelocity(ParticleSystemUpdateJobData& job, Transform&)
{
    // Rigid bodies reach the particles through the physics modules only; without them the emitter's own
    // motion gives the velocity.
    if (job.state->rigidbodyVelocityValid)
        job.state->rigidbodyVelocityValid = false;
}

// The order matters throughout. The emitter's velocity comes first because distance emission and
// births read it, then the buffer's arrays, then the distance emission, the steps and, if asked
// for, the closed form. Padding, bounds and trail vertices come last, when the particles no longer
// change.
void ParticleSystem::RunUpdate(ParticleSystemUpdateJobData& job, uint32_t flags, int32_t budget)
{
    ParticleSystem& system = *job.system;
    ParticleSystemState& state = *job.state;
    const ParticleSystemReadOnlyState& settings = *job.settings;
    ParticleBuffer& buffer = *system.m_Buffer;
    const float dt = job.deltaTime;

    // Rounds the budget up to a multiple of four, so 5 becomes 8. The value is widened to 64 bits
    // before the addition, so the largest int32 budget cannot overflow.
    state.collisionQueryBudget = (int64_t(budget) + 3) & ~int64_t(3);
    if (state.needsTransformRefresh)
    {
        // Taking the current position as the previous one makes the motion below zero, so a jump
        // of the emitter is not mistaken for speed.
        state.previousEmitterPosition = state.simulationMatrix.GetPosition();
        // The delay is drawn at the very start of the system's time, so a refresh in the middle of
        // a cycle does not make it wait again.
        if (state.systemTime == 0.0f && state.cullTime == 0.0)
            state.startDelayRemaining = system.DrawStartDelay();
        state.needsTransformRefresh = false;
    }
    // For a tiny or zero dt the last velocity is kept, since dividing by it would give a huge or
    // undefined one.
    if (dt > 0.0001f)
    {
        const Vector3f moved = state.simulationMatrix.GetPosition() - state.previousEmitterPosition;
        state.emitterVelocity = moved / dt;
        // Adds the emitter's motion relative to the body to the body's own velocity. If along one
        // axis the body moves 2 and the emitter 3 in 0.5 s, and the body's velocity is 4, the
        // result is 4 + (3 - 2) / 0.5 = 6.
        if (state.rigidbodyVelocityValid)
            state.emitterVelocity =
                state.rigidbodyVelocity + (moved - (state.rigidbodyPosition - state.rigidbodyPreviousPosition)) / dt;
    }
    buffer.collisionEvents.clear();
    // The modules write into optional arrays of the buffer, so these must exist before the first
    // emission or step.
    system.UpdateBufferRequirements();

    const float scaled = dt * std::max(settings.simulationSpeed, 0.0f);
    const float step = GetStepLength((flags & kUpdateFixedStep) != 0, settings.useUnscaledTime, scaled);
    // With a variable step, a zero dt or a zero simulation speed ends the update here, so the
    // particles, bounds and trail vertex count stay as the last update left them.
    if (step < 0.00001f)
        return;
    state.accumulatedTime += scaled;
    const EmissionModule& emission = system.m_Modules->emission;
    if (!state.stoppedEmitting && emission.enabled && emission.data.rateOverDistance.scalar > 0.0f)
    {
        const float D = settings.lengthInSec;
        // The steps have not run yet, so this works out where the clock will stand after them.
        // With a cycle of 5, a clock of 4.8 and 0.4 accumulated, a looping system gets 0.2 and any
        // other 5.
        float t = state.accumulatedTime + state.systemTime;
        t = settings.looping ? std::fmod(t, D) : std::min(t, D);
        const uint64_t n = EmissionModule::CalculateDistanceEmission(state.emission, emission.data,
                                                                     state.emitterVelocity, t, scaled, D);
        // The whole amount is passed as the rate count too, so the births are spread along the
        // emitter's path through this update instead of sharing its end point.
        EmitParticles(job, buffer, n, n, t, scaled, 0.0f);
    }
    UpdateSteps(job, buffer, flags, step);
    // On this path the steps have queued emissions rather than made particles, so the particles
    // are built here, once for the whole update.
    if ((flags & kUpdateProcedural) != 0)
        UpdateProcedural(job, buffer);
    system.RunScriptJob();
    // Kernels and the bounds read whole groups of four.
    buffer.FillSpareElements();
    ComputeBounds(system, buffer, state, settings);
    // The trail geometry's vertices: two per point and four more per trail that has points.
    uint64_t vertices = 0;
    if (system.m_Modules->trail.RecordsPoints() && buffer.hasTrails)
    {
        // Particles beyond the trail capacity have no slot and add nothing. A trail of 5 points
        // adds 2 * 5 + 4 = 14 vertices.
        const ParticleTrails& trails = buffer.trails;
        for (size_t i = 0; i < std::min(buffer.GetCount(), trails.particleCapacity); ++i)
            if (trails.count[i] > 0)
                vertices += 2 * trails.count[i] + 4;
    }
    buffer.trailVertexCount = vertices;
}

float ParticleSystem::GetStepLength(bool fixed, bool unscaled, float dt)
{
    const TimeManager* time = GetTimeManagerPtr();
    if (fixed)
    {
        // The time manager's fixed step applies while the world is playing. Elsewhere, or without
        // a manager, the default step stands in, so the result does not depend on either.
        if (IsWorldPlaying() && time != nullptr)
            return unscaled ? time->GetFixedHolder().unscaledDeltaTime : time->GetFixedDeltaTime();
        return TimeManager::kDefaultStep;
    }
    const float m = time != nullptr ? time->GetMaximumParticleDeltaTime() : kDefaultMaximumParticleTimestep;
    // Cuts dt into equal parts no longer than m: 0.1 with a limit of 0.03 needs 4 parts of 0.025.
    // Since dt already includes the simulation speed, a faster system takes more steps. A limit of
    // zero or less means no cutting.
    if (m > 0.0f && dt > m)
        return dt / std::ceil(dt / m);
    return dt;
}

// Spends accumulatedTime step by step. In a step the clock moves, the existing particles are
// simulated, the shape phases advance and then new particles are emitted. With a fixed step, a
// remainder shorter than one step stays in accumulatedTime for the next update.
void ParticleSystem::UpdateSteps(ParticleSystemUpdateJobData& job, ParticleBuffer& buffer, uint32_t flags, float step)
{
    ParticleSystem& system = *job.system;
    ParticleSystemState& state = *job.state;
    const ParticleSystemReadOnlyState& settings = *job.settings;
    const EmissionModule& emission = system.m_Modules->emission;
    const bool fixed = (flags & kUpdateFixedStep) != 0;
    const bool procedural = (flags & kUpdateProcedural) != 0;
    const float D = settings.lengthInSec;
    // Remembers whether this update began at time zero, because the clock moves inside the loop
    // while the start delay has to be honoured in all of the update's steps.
    const float T0 = state.systemTime;
    float A = state.accumulatedTime;
    float previous = step;
    // A long time over a short cycle (a pre-warm of a long lifetime) would take millions of steps. Beyond what
    // the most steps of an update cover, the oldest part is one step: the particles age through it and the cycle
    // keeps its phase, but nothing is emitted in it.
    const float reach = kMaxStepsPerUpdate * std::min(D, 1.0f);
    // With a cycle of 0.05 s the reach is 500 s, so of 700 accumulated seconds the first 200 pass
    // as one step.
    if (A > reach)
    {
        const float skipped = A - reach;
        if (procedural)
        {
            for (PendingEmission& pending : state.pendingEmissions)
                pending.elapsed += skipped;
        }
        else
            SimulateStep(job, buffer, 0, buffer.GetCount(), nullptr, skipped);
        if (system.m_Modules->shape.enabled)
            system.m_Modules->shape.UpdatePhases(settings, state, skipped);
        const float left = ConsumeStartDelay(state, skipped);
        // AdvanceSystemTime wraps at most once per call, so whole cycles are removed first: 12 s
        // left over in a 5 s cycle advance the clock by 2.
        AdvanceSystemTime(state, settings, settings.looping ? std::fmod(left, D) : left);
        if (!settings.looping && state.systemTime >= D && !state.stoppedEmitting)
            system.Stop(kStopEmitting);
        A = reach;
        state.accumulatedTime = A;
    }
    // A fixed step needs its full length to be available. A variable one runs until about a
    // microsecond is left, which would otherwise cost a step for rounding dust.
    while (A >= (fixed ? step : 0.000001f))
    {
        float s;
        // Long times take coarse steps, and once a step is coarse it stays so until 5 s are left.
        // With 12 s, a cycle of 5 s and a normal step of 0.03, seven steps of 1 s lead down to 5
        // s, and normal steps follow. Starting from 7 s the coarse length is 0.2.
        if (A > 10.0f)
            s = previous > 1.0f ? previous : std::min(D, 1.0f);
        else if (A > 5.0f)
            s = previous > 0.2f ? previous : std::min(D, 0.2f);
        else
            s = std::min(A, step);
        previous = s;
        // A step that the remaining time can no longer absorb would never end the loop.
        if (!(A - s < A))
            break;
        // A step as long as the cycle brings a looping clock back to where it was, so from and to
        // would be equal. The small offset keeps from just past to, so that the emission does not
        // get an empty interval.
        const float from = state.systemTime + (s >= D ? 0.000001f : 0.0f);
        // Only the part of the step after the delay moves the clock: with 0.01 of delay left, a
        // step of 0.03 moves it by 0.02. This reads the delay before ConsumeStartDelay below
        // reduces it.
        if (state.startDelayRemaining < s)
            AdvanceSystemTime(state, settings, s - state.startDelayRemaining);
        const float to = state.systemTime;
        // AdvanceSystemTime holds a non-looping clock at D, so this test succeeds in the step that
        // reaches the end.
        if (!settings.looping && to >= D && !state.stoppedEmitting)
            system.Stop(kStopEmitting);
        if (procedural)
        {
            // Ages the emissions of earlier steps. The one queued further down in this step starts
            // at zero, just as EmitParticles comes after SimulateStep so that newborns do not get
            // a full step on top of their partial one.
            for (PendingEmission& pending : state.pendingEmissions)
                pending.elapsed += s;
        }
        else
            SimulateStep(job, buffer, 0, buffer.GetCount(), nullptr, s);
        // Emission reads the phases the previous step's update advanced.
        if (system.m_Modules->shape.enabled)
            system.m_Modules->shape.UpdatePhases(settings, state, s);
        if (!state.stoppedEmitting)
        {
            // e is the part of the step in which emission may happen: what the start delay leaves
            // over if the update began at time zero, otherwise the full step. A step that lies
            // wholly inside the delay emits nothing.
            const float e = T0 == 0.0f ? ConsumeStartDelay(state, s) : s;
            if (e > 0.0f && emission.enabled)
            {
                uint64_t rate = 0;
                const uint64_t n =
                    EmissionModule::CalculateTimeEmission(state.emission, rate, emission.data, from, to, D);
                // A / s - 1 is the number of steps still to come after this one: 3 when 0.1 is
                // left and s is 0.025. StartNewParticles uses it to move births back along the
                // emitter's path, since the emitter's matrix already stands at the end of the
                // update.
                if (procedural)
                    QueueProceduralEmission(job, rate, n, to, e);
                else
                    EmitParticles(job, buffer, rate, n, to, e, std::max(A / s - 1.0f, 0.0f));
            }
        }
        A -= s;
        state.accumulatedTime = A;
    }
    // If no module reads sizes between steps, one pass after the last step is enough. Otherwise
    // the steps and births have kept them current.
    if (!NeedsSizesEachStep(system))
        UpdateSizes(system, buffer, 0, buffer.GetCount());
}

// Whether gravity is fused has to be settled before the modules run, because the initial module
// must leave out exactly what the integration will add. Kills during the integration may shrink
// the buffer, so the modules after it clamp end again.
void ParticleSystem::SimulateStep(ParticleSystemUpdateJobData& job, ParticleBuffer& buffer, size_t first, size_t end,
                                  size_t* emitted, float dt)
{
    const float step[4] = {dt, dt, dt, dt};
    const VelocityInIntegration fused = VelocityPassesToFuse(job, buffer, first, end, dt);
    UpdateModulesPreSimulation(job, buffer, first, end, step, true, fused.active);
    IntegrateAndKill(job, buffer, first, step, emitted, fused);
    UpdateModulesPostSimulation(job, buffer, first, end, step);
}

// Fusing needs first to start a group, for the aligned loads, and end to be the buffer's end,
// because IntegrateAndKill runs through to it. Trails that outlive their particles rule it out:
// there the velocity of a dead particle is zeroed before the move, and gravity added afterwards
// would set it moving again.
ParticleSystem::VelocityInIntegration ParticleSystem::VelocityPassesToFuse(ParticleSystemUpdateJobData& job,
                                                                           ParticleBuffer& buffer, size_t first,
                                                                           size_t end, float dt)
{
    VelocityInIntegration fused;
    const ParticleSystemModuleSet& modules = *job.system->m_Modules;
    // The integration's four-wide loop over the same groups as the initial module's, and nothing in between
    // that reads or writes a velocity: then adding the gravity there gives the same sums in the same order.
    if (!modules.initial.enabled || (first & 3) != 0 || end != buffer.GetCount() || buffer.hasSpeedModifier ||
        ModulesBetweenTouchVelocities(modules) || (modules.trail.RecordsPoints() && !modules.trail.dieWithParticles))
        return fused;
    fused.active = modules.initial.UniformGravityStep(*job.settings, *job.state, dt, fused.gravity, fused.step);
    return fused;
}

// Runs the enabled modules that shape velocity and spin before the move. The order is part of the
// result, since a later module works on what the earlier ones wrote. dt holds one length per lane
// because newborns in a group have different ages; wholeStep tells those calls from a normal step.
void ParticleSystem::UpdateModulesPreSimulation(ParticleSystemUpdateJobData& job, ParticleBuffer& buffer, size_t first,
                                                size_t end, const float dt[4], bool wholeStep,
                                                bool velocityInIntegration)
{
    // The shape module's whole-step update comes first.
    if (first >= end)
        return;
    ParticleSystemModuleSet& modules = *job.system->m_Modules;
    const ParticleSystemReadOnlyState& settings = *job.settings;
    const ParticleSystemState& state = *job.state;
    const float reverse = modules.initial.randomizeRotationDirection;
    // Cleared before a module can write an animated velocity. If the flag stayed set, a later
    // fused step would skip clearing the array and move particles by stale values.
    if (ModulesBetweenTouchVelocities(modules))
        buffer.animatedVelocityZero = false;
    // The last argument tells the initial module that the integration adds the gravity; if both
    // did, it would count twice.
    if (modules.initial.enabled)
        modules.initial.Update(settings, state, buffer, first, end, dt,
                               modules.rotation.enabled || modules.rotationBySpeed.enabled, velocityInIntegration);
    if (modules.externalForces.enabled)
        modules.externalForces.Update(job, buffer, first, end, dt);
    if (modules.rotation.enabled)
        modules.rotation.Update(buffer, reverse, first, end);
    if (modules.velocity.enabled)
        modules.velocity.Update(settings, state, buffer, first, end, dt);
    if (modules.noise.enabled)
        modules.noise.Update(settings, buffer, first, end, dt, wholeStep, state.systemTime);
    if (modules.inheritVelocity.enabled)
        modules.inheritVelocity.Update(settings, state, buffer, first, end);
    if (modules.force.enabled)
        modules.force.Update(settings, state, buffer, first, end, dt);
    if (modules.clampVelocity.enabled)
        modules.clampVelocity.Update(settings, state, buffer, first, end, dt);
    if (modules.rotationBySpeed.enabled)
        modules.rotationBySpeed.Update(buffer, reverse, first, end);
    if (modules.customData.enabled)
        modules.customData.Update(buffer, first, end);
}

// Ages the particles, moves them, kills the dead and then turns the survivors. Killing after the
// move means a particle dies at the position it reached in this step. The loops run from first to
// the end of the last whole group, spare lanes included.
void ParticleSystem::IntegrateAndKill(ParticleSystemUpdateJobData& job, ParticleBuffer& buffer, size_t first,
                                      const float dt[4], size_t* emitted, const VelocityInIntegration& fused)
{
    const ParticleSystemReadOnlyState& settings = *job.settings;
    size_t n = buffer.GetCount();
    const size_t M = size_t(std::max(job.system->m_Modules->initial.maxNumParticles, 0));
    const int32_t R = settings.ringBufferMode;
    // Ages are percentages of a lifetime. A loop range of 0.25 to 0.75 gives a top of 75 and a
    // length of 50, so an age of 76 goes back to 26.
    const float loopTop = 100.0f * settings.ringBufferLoopRange.y;
    const float loopLength = 100.0f * (settings.ringBufferLoopRange.y - settings.ringBufferLoopRange.x);
    // Mode 1 runs no kill pass below, so a particle that has reached this cap stays until
    // CompactNewParticles puts a newer one in its slot.
    const float ageLimit = R == 1 ? ParticleBuffer::kRingAge : ParticleBuffer::kDeadAge;
    const size_t end = RoundUpToGroup(n);
    float* age = buffer.agePercent.data();
    const float* inv = buffer.invStartLifetime.data();
    // A whole step ages every particle by one length: its loops run without a per-particle step lookup, the
    // same arithmetic in the same order.
    const bool uniform = dt[0] == dt[1] && dt[1] == dt[2] && dt[2] == dt[3];
    // Groups start at multiples of four and every array holds whole groups: aligned four-wide loads.
    const bool wide = (first & 3) == 0;
    DeadGroups dead;
    const DeadGroups* deadGroups = nullptr;
    if (uniform && R != 2 && wide)
    {
        // With a lifetime of 4 s the inverse is 0.25, so a step of 0.1 s adds 0.1 * 100 * 0.25 =
        // 2.5 percent. Mode 2 is left to the last loop because its ages wrap.
        const __m128 step = _mm_set1_ps(dt[0] * 100.0f), limit = _mm_set1_ps(ageLimit), alive = _mm_set1_ps(100.0f);
        for (size_t i = first; i < end; i += 4)
        {
            const __m128 a =
                _mm_min_ps(_mm_add_ps(_mm_load_ps(age + i), _mm_mul_ps(step, _mm_load_ps(inv + i))), limit);
            _mm_store_ps(age + i, a);
            // A spare lane past the last particle can put its group on the list too. That does no
            // harm, as KillDeadParticles masks out lanes at or past count.
            if (_mm_movemask_ps(_mm_cmpgt_ps(a, alive)) != 0)
                dead.Add(i);
        }
        deadGroups = &dead;
    }
    else if (uniform && R != 2)
    {
        const float d = dt[0];
        for (size_t i = first; i < end; ++i)
            age[i] = std::min(age[i] + d * 100.0f * inv[i], ageLimit);
    }
    else
        for (size_t i = first; i < end; ++i)
        {
            float a = age[i] + dt[(i - first) & 3] * 100.0f * inv[i];
            // Slots below the maximum belong to the ring and loop. Surplus particles beyond it
            // skip the wrap, so they grow old and the kill pass removes them.
            if (R == 2 && i < M && a >= loopTop)
                a -= loopLength;
            age[i] = std::min(a, ageLimit);
        }
    const TrailModule& trail = job.system->m_Modules->trail;
    if (trail.RecordsPoints() && !trail.dieWithParticles)
        // A particle past its life stands still while its trail fades.
        for (size_t i = first; i < n; ++i)
            if (age[i] > 100.0f)
                for (int axis = 0; axis < 3; ++axis)
                {
                    buffer.velocity[axis][i] = 0.0f;
                    buffer.animatedVelocity[axis][i] = 0.0f;
                }
    for (int axis = 0; axis < 3; ++axis)
    {
        float* position = buffer.position[axis].data();
        const float* velocity = buffer.velocity[axis].data();
        const float* animated = buffer.animatedVelocity[axis].data();
        const float* modifier = buffer.hasSpeedModifier ? buffer.speedModifier.data() : nullptr;
        if (fused.active)
        {
            // The gravity and the cleared animated velocity of the initial module, then the step as below: the
            // added zero keeps the sum's rounding and sign of zero. Animated velocities that are all zero already
            // are not written again.
            float* v = buffer.velocity[axis].data();
            float* cleared = buffer.animatedVelocity[axis].data();
            const __m128 d = _mm_set1_ps(dt[0]), g = _mm_set1_ps(fused.step[axis]), zero = _mm_setzero_ps();
            if (!buffer.animatedVelocityZero)
                for (size_t i = first; i < end; i += 4)
                    _mm_store_ps(cleared + i, zero);
            for (size_t i = first; i < end; i += 4)
            {
                __m128 speed = _mm_load_ps(v + i);
                if (fused.gravity)
                {
                    speed = _mm_add_ps(speed, g);
                    _mm_store_ps(v + i, speed);
                }
                _mm_store_ps(position + i,
                             _mm_add_ps(_mm_load_ps(position + i), _mm_mul_ps(_mm_add_ps(speed, zero), d)));
            }
        }
        else if (uniform && modifier == nullptr && wide)
        {
            const __m128 d = _mm_set1_ps(dt[0]);
            for (size_t i = first; i < end; i += 4)
                _mm_store_ps(position + i,
                             _mm_add_ps(_mm_load_ps(position + i),
                                        _mm_mul_ps(_mm_add_ps(_mm_load_ps(velocity + i), _mm_load_ps(animated + i)), d)));
        }
        else if (uniform && modifier == nullptr)
        {
            const float d = dt[0];
            for (size_t i = first; i < end; ++i)
                position[i] += (velocity[i] + animated[i]) * d;
        }
        else
            for (size_t i = first; i < end; ++i)
                position[i] +=
                    (velocity[i] + animated[i]) * (modifier != nullptr ? modifier[i] : 1.0f) * dt[(i - first) & 3];
    }
    // Holds only if the clearing began at slot 0; after a later start, the groups before it may
    // still have animated velocities.
    if (fused.active && first == 0)
        buffer.animatedVelocityZero = true;
    // Mode 0 kills anywhere from first on, helped by the list of dead groups. Mode 2 kills only
    // beyond the maximum, without a list, as none was made for it.
    if (R == 0)
        KillDeadParticles(&job, buffer, first, n, emitted, age, deadGroups);
    else if (R == 2 && M < n)
        KillDeadParticles(&job, buffer, std::max(first, M), n, emitted, age);
    // KillDeadParticles lowers n through its reference but does not touch the buffer's own count,
    // so it is stored here before later modules read it.
    buffer.SetCount(n);
    // Without 3D rotation, axis 2 is the one that turns. Running after the kills spares the work
    // for dead particles.
    if (buffer.hasAngularVelocity)
        for (int axis = buffer.has3DRotation ? 0 : 2; axis < 3; ++axis)
        {
            float* rotation = buffer.rotation[axis].data();
            const float* spin = buffer.angularVelocity[axis].data();
            for (size_t i = first; i < n; ++i)
                rotation[i] += spin[i] * dt[(i - first) & 3];
        }
}

// These modules work on the positions just written and on the particles that survived the step.
// Sub-emitters come last, so they see the effects of collisions and, where needed, fresh sizes.
void ParticleSystem::UpdateModulesPostSimulation(ParticleSystemUpdateJobData& job, ParticleBuffer& buffer, size_t first,
                                                 size_t end, const float dt[4])
{
    // Without the trail module in particle mode every trail slot is empty.
    end = std::min(end, buffer.GetCount());
    ParticleSystemModuleSet& modules = *job.system->m_Modules;
    if (modules.collision.enabled)
        modules.collision.Update(job, buffer, first, end, dt);
    if (modules.trigger.enabled)
        modules.trigger.Update(job, buffer, first, end, dt);
    if (modules.lights.enabled)
        modules.lights.Update(job, buffer, first, end);
    if (modules.trail.RecordsPoints())
        modules.trail.Update(job, buffer, first, end, dt[0]);
    else if (buffer.hasTrails)
        for (size_t i = first; i < std::min(end, buffer.trails.particleCapacity); ++i)
            buffer.trails.ResetSlot(i);
    if (NeedsSizesEachStep(*job.system))
        UpdateSizes(*job.system, buffer, first, end);
    const SubModule& sub = job.system->m_Modules->sub;
    if (sub.enabled)
        sub.Update(job, buffer, first, end, dt);
}

// Of the count particles, the first rate ones are spread over the step and the others are born at
// its end. AddParticles cuts n to the room there is, StartNewParticles cuts it to those still
// alive, and CompactNewParticles then joins them to the old ones.
void ParticleSystem::EmitParticles(ParticleSystemUpdateJobData& job, ParticleBuffer& buffer, uint64_t rate,
                                   uint64_t count, float t, float e, float remainingSteps)
{
    if (count == 0)
        return;
    ParticleSystem& system = *job.system;
    const ParticleSystemReadOnlyState& settings = *job.settings;
    ParticleSystemState& state = *job.state;
    size_t n = size_t(count);
    size_t oldCount = 0;
    const size_t first = AddParticles(system, buffer, n, oldCount);
    if (n > 0)
    {
        // The cycle position at the end and at the start of the step, as shares of the duration: t
        // = 2 and e = 0.1 in a cycle of 5 give 0.4 and 0.38. Just after a wrap t0 can be negative,
        // which is why the birth times are clamped.
        const float t1 = t / settings.lengthInSec;
        const float t0 = (t - e) / settings.lengthInSec;
        // The emitter's velocity matters in mode 1 alone; in the other modes zero is passed, so
        // births are neither shifted back nor given any of it.
        const bool world = settings.moveWithTransform == 1;
        const Vector3f velocity = world ? state.emitterVelocity : Vector3f(0.0f, 0.0f, 0.0f);
        Matrix4x4f placement;
        if (settings.moveWithTransform != 0)
            placement = state.emitterMatrix;
        else
            placement.SetIdentity();
        StartNewParticles(job, state.emission, world, velocity, placement, buffer, first, t0, e, remainingSteps, t1,
                          rate, n, true);
    }
    // Needed even when n is 0, because AddParticles has left the buffer's count rounded up to
    // whole groups and this restores the real one.
    CompactNewParticles(job, buffer, first, oldCount, n,
                        size_t(std::max(system.m_Modules->initial.maxNumParticles, 0)));
}

// Takes new particles from birth to the end of the step in which they were born. They get their
// starting values, place and speed, then each one is simulated for its own age instead of the
// whole step. Those whose life is already over are removed, and count returns the survivors.
void ParticleSystem::StartNewParticles(ParticleSystemUpdateJobData& job, ParticleSystemEmissionState& emission,
                                       bool worldSpace, const Vector3f& emitterVelocity, const Matrix4x4f& placement,
                                       ParticleBuffer& buffer, size_t first, float t0, float e, float remainingSteps,
                                       float t1, uint64_t rate, size_t& count, bool axisFlag)
{
    ParticleSystem& system = *job.system;
    const ParticleSystemReadOnlyState& settings = *job.settings;
    const float startTimes[4] = {t1, t1, t1, t1};
    system.m_Modules->initial.InitializeNewParticles(buffer, placement, first, startTimes);
    const float interval = emission.interval;
    const float accumulator = emission.accumulator;
    if (system.m_Modules->shape.enabled)
        system.m_Modules->shape.Emit(*job.state, buffer, EmissionTiming{rate > 0 ? interval : 0.0f, accumulator},
                                     placement, first, axisFlag, count);
    if (system.m_Modules->lights.enabled)
        system.m_Modules->lights.MarkNewParticles(buffer, first, count);
    // The emitter's motion over the particle's part of the step, in simulation time; a system that does not
    // advance (speed 0, as a script emit into it) has not moved.
    const float motion = settings.simulationSpeed > 0.0f ? e / settings.simulationSpeed : 0.0f;
    size_t end = first + count;
    const bool sizesEachStep = NeedsSizesEachStep(system);
    for (size_t group = first; group < end; group += 4)
    {
        float f[4], age[4], birth[4];
        for (int k = 0; k < 4; ++k)
        {
            // f is how far before the end of the step a particle was born, as a share of the step.
            // With an interval of 0.25, an accumulator of 0.5 and e = 0.04, the first two get
            // 0.125 and 0.375, hence ages of 0.005 and 0.015 s. Particles past the rate count get
            // the lower clamp and are practically new.
            const uint64_t j = uint64_t(group + k - first);
            const float part = j < rate ? interval * (accumulator + float(j)) : 0.0f;
            f[k] = std::clamp(part, 0.000001f, 1.0f);
            age[k] = e * f[k];
            birth[k] = std::clamp(t1 + f[k] * (t0 - t1), 0.0f, 1.0f);
        }
        // Start speed comes first because the modules below work on the resulting velocity. Whole
        // groups may be written: first is a multiple of four and the buffer was sized in groups.
        ApplyStartSpeed(system, buffer, group, group + 4, emitterVelocity, birth, true, worldSpace);
        UpdateModulesPreSimulation(job, buffer, group, std::min(end, group + 4), age, false);
        for (int k = 0; k < 4; ++k)
        {
            const size_t i = group + k;
            buffer.agePercent.data()[i] =
                std::min(buffer.agePercent.data()[i] + age[k] * 100.0f * buffer.invStartLifetime.data()[i],
                         ParticleBuffer::kDeadAge);
            const float modifier = buffer.hasSpeedModifier ? buffer.speedModifier.data()[i] : 1.0f;
            // Placement used the emitter's final position, so the first term moves a birth back to
            // where the emitter was. At a speed of 10 and steps of 0.02 s, with 3 steps to come
            // and f = 0.5, that is 10 * 0.02 * 3.5 = 0.7 back. The second term is the particle's
            // own travel since birth.
            for (int axis = 0; axis < 3; ++axis)
                buffer.position[axis].data()[i] +=
                    -emitterVelocity[axis] * motion * (remainingSteps + f[k]) +
                    (buffer.velocity[axis].data()[i] + buffer.animatedVelocity[axis].data()[i]) * modifier * age[k];
            if (buffer.hasAngularVelocity)
                for (int axis = buffer.has3DRotation ? 0 : 2; axis < 3; ++axis)
                    buffer.rotation[axis].data()[i] += buffer.angularVelocity[axis].data()[i] * age[k];
        }
        // Collision, sizes and sub-emitters follow in the same order as in
        // UpdateModulesPostSimulation, with the ages as step lengths.
        if (system.m_Modules->collision.enabled)
            system.m_Modules->collision.Update(job, buffer, group, std::min(end, group + 4), age);
        if (sizesEachStep)
            UpdateSizes(system, buffer, group, std::min(end, group + 4));
        if (system.m_Modules->sub.enabled)
            system.m_Modules->sub.Update(job, buffer, group, std::min(end, group + 4), age);
    }
    const float* ages = buffer.agePercent.data();
    // A lifetime of 0.01 s and an age of 0.015 s give 150 percent, so such a particle dies at
    // once. Starting at first keeps the older particles out of the pass.
    KillDeadParticles(&job, buffer, first, end, nullptr, ages);
    count = end - first;
}

// Multiplies the velocity, which holds the emission direction at this point, by the drawn speed,
// so it must run once per particle. birthTimes is indexed from first, not from the start of the
// buffer.
void ParticleSystem::ApplyStartSpeed(const ParticleSystem& system, ParticleBuffer& buffer, size_t first, size_t end,
                                     const Vector3f& emitterVelocity, const float* birthTimes, bool applySpeed,
                                     bool allowInherit)
{
    if (applySpeed)
    {
        const MinMaxCurve& startSpeed = system.m_Modules->initial.startSpeed;
        for (size_t group = first; group < end; group += 4)
        {
            float r[4], speed[4];
            PropertyRandom(buffer.randomSeed.data() + group, kStartSpeedSalt, 1, r);
            EvaluateMinMaxCurve4(startSpeed, birthTimes + (group - first), r, speed);
            for (int axis = 0; axis < 3; ++axis)
                for (int k = 0; k < 4; ++k)
                    buffer.velocity[axis].data()[group + k] *= speed[k];
        }
    }
    // Comes after the multiplication so that the start speed does not scale the velocity taken
    // over from the emitter.
    if (allowInherit)
        system.m_Modules->inheritVelocity.ApplyAtBirth(buffer, first, end, emitterVelocity);
}

// Records an emission instead of making particles; UpdateProcedural later builds them from the
// record. Emissions already queued count towards the maximum until UpdateProcedural finds them
// empty and drops them.
void ParticleSystem::QueueProceduralEmission(ParticleSystemUpdateJobData& job, uint64_t rate, uint64_t count, float t,
                                             float e)
{
    if (count == 0)
        return;
    ParticleSystemState& state = *job.state;
    uint64_t pending = 0;
    for (const PendingEmission& emission : state.pendingEmissions)
        pending += uint64_t(std::max(emission.count, 0));
    // With 90 queued, a maximum of 100 and 20 asked for, total becomes 100 and 10 are queued.
    // Limiting count before the addition keeps the sum from overflowing.
    uint64_t total = pending + std::min<uint64_t>(count, ParticleBuffer::kMaxParticleCount);
    if (job.settings->ringBufferMode == 0)
        total = std::min<uint64_t>(total, uint64_t(std::max(job.system->m_Modules->initial.maxNumParticles, 0)));
    total = std::min<uint64_t>(total, ParticleBuffer::kMaxParticleCount);
    if (total <= pending)
        return;
    PendingEmission emission;
    emission.systemTime = t;
    // UpdateSteps adds the length of each later step, so at the end of an update this is the time
    // since the emission.
    emission.elapsed = 0.0f;
    emission.accumulator = state.emission.accumulator;
    // Turns the interval from a share of the step into seconds: 0.25 of a 0.04 s step is 0.01 s
    // between births.
    emission.intervalStep = state.emission.interval * e;
    emission.count = int32_t(std::min<uint64_t>(total - pending, 0x7FFFFFFF));
    emission.rateCount = rate;
    state.pendingEmissions.push_back(emission);
}

// Rebuilds the whole buffer from the queued emissions, computing each particle's state directly
// from its age. Nothing is carried over from the particles of the last update, so the queue is
// what has to be right.
void ParticleSystem::UpdateProcedural(ParticleSystemUpdateJobData& job, ParticleBuffer& buffer)
{
    ParticleSystemState& state = *job.state;
    if (state.pendingEmissions.empty())
        return;
    ParticleSystem& system = *job.system;
    const ParticleSystemReadOnlyState& settings = *job.settings;
    InitialModule& initial = system.m_Modules->initial;
    const bool world = settings.moveWithTransform == 1;
    Vector3f gravity = initial.GetGravity() * initial.gravityModifier.scalar;
    // Gravity is given in world space, so outside mode 1 it is turned into the simulation space in
    // which the positions are kept.
    if (!world)
        gravity = state.inverseSimulationMatrix.MultiplyVector3(gravity);

    uint64_t total = 0;
    for (const PendingEmission& emission : state.pendingEmissions)
        total += uint64_t(std::max(emission.count, 0));
    // Rounds up to a multiple of 32 while leaving room for the spare lanes of the last group: 29
    // particles reserve 32, and 30 already reserve 64.
    buffer.Reserve(size_t((total + 3 + 31) & ~uint64_t(31)));
    buffer.SetCount(size_t(total));
    Matrix4x4f placement;
    if (world)
        placement = state.emitterMatrix;
    else
        placement.SetIdentity();
    const Vector3f velocity = world ? state.emitterVelocity : Vector3f(0.0f, 0.0f, 0.0f);
    // The normalised emission time of every particle, for its start speed.
    dynamic_array<float, 16> emissionTimes(kMemTempAlloc);
    emissionTimes.resize_uninitialized(RoundUpToGroup(size_t(total)) + 4);
    size_t made = 0;
    dynamic_array<size_t> empty(kMemTempAlloc);
    for (size_t p = 0; p < state.pendingEmissions.size(); ++p)
    {
        const PendingEmission& emission = state.pendingEmissions[p];
        const size_t before = made;
        // made is advanced by the particles written, which are packed without gaps across
        // emissions. An emission that adds none is noted for removal from the queue.
        initial.InitializeClosedFormParticles(settings, buffer, placement, velocity, emission, made);
        for (size_t i = before; i < made; ++i)
            emissionTimes[i] = emission.systemTime / settings.lengthInSec;
        if (made == before)
            empty.push_back(p);
    }
    // Goes from the highest index down, so the element moved in from the back is not itself
    // waiting for removal. With emissions 1 and 3 of four empty, 3 goes first and then 2 moves
    // into slot 1. The order of the queue is not kept.
    for (size_t k = empty.size(); k-- > 0;)
    {
        state.pendingEmissions[empty[k]] = state.pendingEmissions.back();
        state.pendingEmissions.pop_back();
    }
    buffer.SetCount(made);
    if (system.m_Modules->lights.enabled)
        system.m_Modules->lights.MarkNewParticles(buffer, 0, made);
    // Fills the last group with copies of the last particle, so the four-wide evaluation and the
    // division by the inverse lifetime below read real values.
    for (size_t i = made; i < RoundUpToGroup(made) && made > 0; ++i)
    {
        buffer.CopyParticle(i, made - 1);
        emissionTimes[i] = emissionTimes[made - 1];
    }
    const MinMaxCurve& startSpeed = initial.startSpeed;
    for (size_t group = 0; group < made; group += 4)
    {
        float r[4], speed[4];
        PropertyRandom(buffer.randomSeed.data() + group, kStartSpeedSalt, 1, r);
        EvaluateMinMaxCurve4(startSpeed, emissionTimes.data() + group, r, speed);
        for (int k = 0; k < 4; ++k)
        {
            // An age of 25 percent with an inverse lifetime of 0.25 gives 25 * 0.01 / 0.25 = 1
            // second.
            const size_t i = group + k;
            // The particle's age in seconds from its share of its life.
            const float a = buffer.agePercent[i] * 0.01f / buffer.invStartLifetime[i];
            for (int axis = 0; axis < 3; ++axis)
            {
                // Constant acceleration solved directly. With gravity -10, an age of 2 s, a speed
                // of 5 and a direction of 1, the shift is -20 + 10 = -10 and the velocity -20 + 5
                // = -15. The direction is read first, since its slot is then overwritten by the
                // velocity.
                const float v = buffer.velocity[axis].data()[i];
                buffer.position[axis].data()[i] += 0.5f * gravity[axis] * a * a + a * speed[k] * v;
                buffer.velocity[axis].data()[i] = gravity[axis] * a + speed[k] * v;
            }
        }
    }
    size_t count = made;
    float* ages = buffer.agePercent.data();
    KillDeadParticles(&job, buffer, 0, count, nullptr, ages);
    buffer.SetCount(count);
    // These run on the survivors and get no step length, so their result cannot depend on how the
    // update was cut into steps.
    if (system.m_Modules->rotation.enabled)
        system.m_Modules->rotation.UpdateProcedural(buffer, initial.randomizeRotationDirection);
    if (system.m_Modules->velocity.enabled)
        system.m_Modules->velocity.UpdateClosedForm(settings, state, buffer);
    if (system.m_Modules->force.enabled)
        system.m_Modules->force.UpdateProcedural(settings, state, buffer);
    UpdateSizes(system, buffer, 0, count);
}

// Size over lifetime comes first, then size by speed, whose last argument says whether the first
// has just written the sizes, and then the noise on top.
void ParticleSystem::UpdateSizes(const ParticleSystem& system, ParticleBuffer& buffer, size_t first, size_t end)
{
    const ParticleSystemModuleSet& modules = *system.m_Modules;
    if (modules.size.enabled)
        modules.size.Update(buffer, first, end);
    if (modules.sizeBySpeed.enabled)
        modules.sizeBySpeed.Update(buffer, first, end, modules.size.enabled);
    const NoiseModule& noise = modules.noise;
    if (noise.enabled)
        noise.ApplySizeAmount(buffer, false, first, end);
}

// Lists the cases in which sizes are read during a step. UpdateSteps, UpdateModulesPostSimulation
// and StartNewParticles all ask here, so that they agree on who updates the sizes. A new reader
// missing from the list would see sizes from an earlier update.
bool ParticleSystem::NeedsSizesEachStep(const ParticleSystem& system)
{
    const ParticleSystemModuleSet& modules = *system.m_Modules;
    return modules.clampVelocity.NeedsSizesEachStep() || modules.collision.enabled || modules.trigger.enabled ||
           modules.lights.enabled ||
           (modules.trail.enabled && modules.trail.sizeAffectsLifetime);
}

// Makes the buffer hold the optional arrays that the enabled modules, the renderer and scripts
// need. It runs in every update before particles are touched, and for a sub-emitter also when its
// parent prepares, because the parent may add particles to it.
void ParticleSystem::UpdateBufferRequirements()
{
    ParticleBuffer& buffer = *m_Buffer;
    const ParticleSystemState& state = *m_State;
    GameObject* gameObject = GetGameObjectPtr();
    const ParticleSystemRenderer* renderer =
        gameObject != nullptr ? gameObject->QueryComponent<ParticleSystemRenderer>() : nullptr;
    if (renderer != nullptr && renderer->GetRenderMode() == ParticleSystemRenderer::kMesh)
        buffer.EnsureAxisOfRotation();
    // The wishes of several modules are gathered first and applied once below, since the 3D
    // layouts can be dropped only when none of them asks.
    bool wants3DRotation = false;
    bool wants3DSize = false;
    const InitialModule& initial = m_Modules->initial;
    if (initial.enabled)
    {
        wants3DRotation = initial.rotation3D;
        wants3DSize = initial.size3D;
    }
    const ParticleSystemModuleSet& modules = *m_Modules;
    if (modules.inheritVelocity.NeedsInitialVelocity())
        buffer.EnsureInitialVelocity();
    if (modules.noise.NeedsNoiseSample())
    {
        buffer.EnsureNoiseSample();
        buffer.EnsureCurrentSize();
    }
    if (modules.velocity.NeedsSpeedModifier())
        buffer.EnsureSpeedModifier();
    if (modules.rotation.enabled || modules.rotationBySpeed.enabled)
    {
        buffer.EnsureAngularVelocity();
        if ((modules.rotation.enabled && modules.rotation.separateAxes) ||
            (modules.rotationBySpeed.enabled && modules.rotationBySpeed.separateAxes))
            wants3DRotation = true;
    }
    if (modules.size.enabled || modules.sizeBySpeed.enabled)
    {
        buffer.EnsureCurrentSize();
        if ((modules.size.enabled && modules.size.separateAxes) ||
            (modules.sizeBySpeed.enabled && modules.sizeBySpeed.separateAxes))
            wants3DSize = true;
    }
    for (int stream = 0; stream < 2; ++stream)
        if (modules.customData.NeedsStream(stream))
            buffer.EnsureCustomData(stream);
    if (wants3DRotation)
        buffer.Ensure3DRotation();
    if (wants3DSize)
        buffer.Ensure3DSize();
    // Only the trail module in particle mode keeps trails.
    if (modules.trail.RecordsPoints())
        buffer.EnsureTrails(-1);
    else
        buffer.hasTrails = false;
    if (modules.trail.enabled && modules.trail.splitSubEmitterRibbons)
        buffer.EnsureRibbonGroup();
    if (modules.lights.enabled)
        buffer.EnsureLightBits();
    // A script that set 3D sizes or rotations keeps the layout alive even when no module wants it.
    if (!wants3DSize && !state.script3DSize)
        buffer.has3DSize = false;
    if (!wants3DRotation && !state.script3DRotation)
        buffer.has3DRotation = false;
}

void ParticleSystem::RunScriptJob()
{
    // A script particle job would run here on the particle arrays; nothing in this program installs one, so
    // the hook is always empty.
}

// Computes colours and frames for drawing into the caller's arrays and leaves the buffer
// unchanged, so it can be repeated without affecting the simulation. colors needs room for the
// count rounded up to a whole group.
void ParticleSystem::UpdateModulesRenderTime(const ParticleSystemModuleSet& modules, const ParticleBuffer& buffer,
                                             uint32_t* colors, float* frames, bool linear, int meshCount)
{
    const size_t count = buffer.GetCount();
    const size_t groups = RoundUpToGroup(count);
    if (groups > 0)
        std::memcpy(colors, buffer.color.data(), groups * sizeof(uint32_t));
    if (modules.color.enabled)
        modules.color.ApplyOverLifetime(buffer, colors);
    if (modules.colorBySpeed.enabled)
        modules.colorBySpeed.Update(buffer, colors);
    // Converted after both colour modules, which therefore work on the unconverted values. The top
    // byte is passed through unchanged: 0x80FF0080 becomes 0x80FF0037.
    if (linear)
        for (size_t i = 0; i < count; ++i)
        {
            const uint32_t c = colors[i];
            colors[i] = LinearChannel(c & 0xFFu) | LinearChannel((c >> 8) & 0xFFu) << 8 |
                        LinearChannel((c >> 16) & 0xFFu) << 16 | (c & 0xFF000000u);
        }
    if (modules.uv.enabled && frames != nullptr)
        modules.uv.UpdateFrames(buffer, frames, meshCount);
}

// Makes room for n particles in groups of their own, so births can be handled four at a time
// without touching old ones. With 6 particles and 5 new ones the buffer grows to 8 + 8 slots and 8
// is returned, leaving slots 6 and 7 as a gap for CompactNewParticles.
size_t ParticleSystem::AddParticles(ParticleSystem& system, ParticleBuffer& buffer, size_t& n, size_t& oldCount)
{
    const size_t count = buffer.GetCount();
    size_t total = count + std::min(n, ParticleBuffer::kMaxParticleCount);
    // The maximum binds here in mode 0 alone. The ring modes may exceed it for now, and
    // CompactNewParticles replaces older particles.
    if (system.m_ReadOnlyState->ringBufferMode == 0)
        total = std::min<size_t>(total, uint32_t(system.m_Modules->initial.maxNumParticles));
    total = std::min(total, std::max(count, ParticleBuffer::kMaxParticleCount));
    n = total > count ? std::min(n, total - count) : 0;
    // Falls below count when the maximum was lowered, which drops the surplus particles at the
    // end.
    oldCount = std::min(count, total);
    const size_t size = RoundUpToGroup(count) + RoundUpToGroup(n);
    // The mask rounds up to a multiple of kGrowthStep, which requires that constant to be a power
    // of two.
    buffer.Reserve((size + ParticleBuffer::kGrowthStep - 1) & ~(ParticleBuffer::kGrowthStep - 1));
    buffer.SetCount(size);
    return RoundUpToGroup(oldCount);
}

void ParticleSystem::CompactNewParticles(ParticleSystemUpdateJobData& job, ParticleBuffer& buffer, size_t first,
                                         size_t oldCount, size_t n, size_t maxParticles)
{
    if (first != oldCount)
    {
        // Fills the gap from the end of the new block, so few particles are copied. With oldCount
        // 6, first 8 and n 5, slots 11 and 12 move to 6 and 7, and slots 0 to 10 are then in use.
        const size_t moved = std::min(n, first - oldCount);
        for (size_t q = 0; q < moved; ++q)
            buffer.CopyParticle(oldCount + q, first + n - moved + q);
    }
    size_t count = oldCount + n;
    buffer.SetCount(count);
    const int32_t R = job.settings->ringBufferMode;
    if (R == 0 || count <= maxParticles)
        return;
    int32_t& cursor = job.state->ringBufferIndex;
    if (maxParticles == 0)
    {
        // Every particle is replaced at once: with nothing kept the ring is empty.
        cursor = 0;
        if (R == 1)
            buffer.SetCount(0);
        return;
    }
    // The modulo brings the cursor back into range if the maximum has shrunk since the last
    // emission.
    size_t at = size_t(std::max(cursor, 0)) % maxParticles;
    if (R == 1)
    {
        // Surplus particles overwrite the ring from the cursor on. With a maximum of 4, a count of
        // 6 and the cursor at 3, particle 4 goes to slot 3, particle 5 to slot 0, and the cursor
        // ends at 1. Death sub-emitters are triggered before the copy, while the old particle is
        // still there.
        for (size_t i = maxParticles; i < count; ++i)
        {
            // The replaced particle dies.
            if (job.kindCounts[kSubEmitterDeath] > 0)
                TriggerDeathSubEmitters(job, buffer, at);
            buffer.CopyParticle(at, i);
            at = (at + 1) % maxParticles;
        }
        buffer.SetCount(maxParticles);
    }
    else
    {
        // Swaps instead of overwriting, through one extra slot past the last particle. New
        // particles enter the ring, and those pushed beyond the maximum stop looping and age out
        // in IntegrateAndKill. The count is raised first so that the extra slot exists, and
        // restored afterwards.
        const size_t scratch = count;
        buffer.SetCount(count + 1);
        for (size_t i = oldCount; i < count; ++i)
        {
            buffer.CopyParticle(scratch, i);
            buffer.CopyParticle(i, at);
            buffer.CopyParticle(at, scratch);
            at = (at + 1) % maxParticles;
        }
        buffer.SetCount(count);
    }
    // Kept in the state so that the next emission goes on replacing where this one stopped.
    cursor = int32_t(at);
}
