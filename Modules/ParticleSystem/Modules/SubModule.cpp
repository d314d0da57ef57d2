/*
 * Lists the live systems that a particle system's entries refer to and drives the emission of the
 * birth entries. Collecting resolves the references, sorts them by event and instance and drops
 * duplicates. The update works instead from the entries already placed in the job: for each one it
 * turns a parent's age into time since the sub-emitter's start delay, then passes the step's start
 * and end to the trigger call. The fraction of a particle still owed is carried in the parent's
 * buffer for the first entries and recomputed for later ones.
 */
#include "Modules/ParticleSystem/Modules/SubModule.h"

#include "Modules/ParticleSystem/Modules/ParticleSystemKernels.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleTempArray.h"
#include "Runtime/BaseClasses/GameObject.h"

#include <cmath>
#include <limits>

namespace
{
const uint32_t kSubEmitterStartDelaySalt = 884974490u;

// The live system of an entry: its game object exists with its own active flag set.
ParticleSystem* ResolveLiveSubEmitter(const SubEmitterData& entry)
{
    ParticleSystem* system = entry.emitter;
    if (system == nullptr)
        return nullptr;
    const GameObject* gameObject = system->GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsSelfActive() ? system : nullptr;
}
} // namespace

void SubModule::Reset()
{
    enabled = false;
    // The storage stays; only the elements go.
    subEmitters.resize(0);
}

size_t SubModule::CountSubEmitters() const
{
    // Only a list of exactly one entry is checked; two unresolved entries still count 2, which is
    // enough for an upper bound on array sizes.
    if (subEmitters.size() == 1 && subEmitters[0].emitter.Dereference() == nullptr)
        return 0;
    return subEmitters.size();
}

int SubModule::CollectSubEmitters(ParticleSystem** systems, int32_t* properties, float* probabilities,
                                  int counts[kSubEmitterTypeCount]) const
{
    // Cleared before the enabled test, so a disabled module also leaves valid zero counts.
    for (int t = 0; t < kSubEmitterTypeCount; ++t)
        counts[t] = 0;
    if (!enabled)
        return 0;
    struct Kept
    {
        const SubEmitterData* entry;
        ParticleSystem* system;
    };
    ParticleTempArray<Kept> kept(subEmitters.size());
    size_t n = 0;
    for (const SubEmitterData& entry : subEmitters)
        if (ParticleSystem* system = ResolveLiveSubEmitter(entry))
            kept[n++] = Kept{&entry, system};
    // By type, then by instance; equal pairs keep their list order.
    std::stable_sort(kept.begin(), kept.begin() + n,
                     [](const Kept& a, const Kept& b)
                     {
                         if (a.entry->type != b.entry->type)
                             return a.entry->type < b.entry->type;
                         return a.system->GetInstanceID() < b.system->GetInstanceID();
                     });
    int out = 0;
    for (size_t k = 0; k < n; ++k)
    {
        // Sorting made duplicates adjacent, and the first in list order wins. Birth A with
        // probability 1, death B and birth A with 0.5 give A with 1, then B: one birth, one death,
        // result 2.
        if (k > 0 && kept[k].entry->type == kept[k - 1].entry->type && kept[k].system == kept[k - 1].system)
            continue;
        systems[out] = kept[k].system;
        if (properties != nullptr)
            properties[out] = kept[k].entry->properties;
        if (probabilities != nullptr)
            probabilities[out] = kept[k].entry->emitProbability;
        // Relies on the type lying within 0 to 4, the range that Transfer clamps it to.
        ++counts[kept[k].entry->type];
        ++out;
    }
    return out;
}

void SubModule::Update(ParticleSystemUpdateJobData& job, ParticleBuffer& buffer, size_t first, size_t end,
                       const float dt[4]) const
{
    const uint64_t births = job.kindCounts[kSubEmitterBirth];
    if (first >= end || births == 0)
        return;
    const float* age = buffer.agePercent.data();
    const float* inv = buffer.invStartLifetime.data();
    const uint32_t* seeds = buffer.randomSeed.data();
    const uint32_t systemSeed = uint32_t(job.settings->randomSeed);
    for (uint64_t k = 0; k < births; ++k)
    {
        const SubEmitterJobEntry& entry = job.kindStarts[kSubEmitterBirth][k];
        if (entry.system == nullptr)
            continue;
        const ParticleSystem& sub = *entry.system;
        const ParticleSystemReadOnlyState& settings = sub.GetReadOnlyState();
        // A looping system has no end time; any other stops emitting once its length has passed
        // since the delay.
        const float limit = settings.looping ? std::numeric_limits<float>::max() : settings.lengthInSec;
        const ParticleSystemEmissionData& emission = sub.GetModules().emission.data;
        const float R = emission.rateOverTime.scalar;
        const float D = emission.rateOverDistance.scalar;
        // Only the first two birth entries keep their fractions per particle.
        const bool stored = k < 2 && int(k) < buffer.emitAccumulatorCount;
        float* remainders = stored ? buffer.emitAccumulator[k].data() : nullptr;
        for (size_t group = first; group < end; group += 4)
        {
            float r[4], delay[4], w[4], t[4], wPrev[4], tPrev[4];
            PropertyRandom(seeds + group, kSubEmitterStartDelaySalt, 1, r);
            const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            EvaluateMinMaxCurve4(settings.startDelay, zero, r, delay);
            bool any = false;
            bool active[4];
            for (int q = 0; q < 4; ++q)
            {
                const size_t i = group + q;
                // w is the share of the parent's life since the delay, t the same in seconds. At
                // age 50 of a 4 s life with a 1 s delay, w is 0.5 - 0.25 = 0.25 and t is 1. With
                // dt 0.1 the step began at wPrev 0.225 and tPrev 0.9. Both previous values are
                // negative when the delay ended within this step.
                w[q] = age[i] * 0.01f - inv[i] * delay[q];
                t[q] = w[q] / inv[i];
                active[q] = w[q] >= 0.0f && w[q] < 1.0f && t[q] < limit;
                wPrev[q] = (age[i] - dt[q] * 100.0f * inv[i]) * 0.01f - inv[i] * delay[q];
                tPrev[q] = wPrev[q] / inv[i];
                any = any || active[q];
            }
            if (!any)
                continue;
            for (int q = 0; q < 4; ++q)
            {
                const size_t i = group + q;
                // The lanes past the end were computed with their group but must not emit.
                if (!active[q] || i >= end)
                    continue;
                ParticleSystemEmissionState record;
                if (stored)
                    record.accumulator = remainders[i];
                else
                {
                    Vector3f v;
                    for (int a = 0; a < 3; ++a)
                        v[a] = buffer.velocity[a].data()[i] + buffer.animatedVelocity[a].data()[i];
                    // Without a stored fraction, it is derived from the time so far at the present
                    // speed: 0.75 s at rate 10 plus speed 1.5 times 2 gives 9.75, so 0.75 is kept.
                    const float x = t[q] * (R + Magnitude(v) * D);
                    record.accumulator = x - std::floor(x);
                }
                // Seeded from both system and parent, so parents with different seeds get
                // different sequences; the unsigned sum may wrap.
                record.random.InitState(int32_t(systemSeed + seeds[i]));
                ParticleSystem::TriggerSubEmitter(record, job, buffer, kSubEmitterBirth, size_t(k), i, tPrev[q], t[q],
                                                  wPrev[q], w[q], limit);
                // Keeps the remaining fraction for this parent's next update.
                if (stored)
                    remainders[i] = record.accumulator;
            }
        }
    }
}
