/*
 * Works out how many particles a step emits from a rate over time, a rate over distance and timed
 * bursts. The time and distance paths turn their rate into a fractional amount and pass it to
 * Accumulate, which releases whole particles and keeps the remainder in the emission state. Both
 * share that one accumulator and interval, so the later call overwrites the interval of the
 * earlier. Bursts bypass the accumulator: CountBursts decides which ones fire in a window and
 * EvaluateCount draws their size. Random draws come from the same state, so adding or reordering
 * one changes the results after it.
 */
#include "Modules/ParticleSystem/Modules/EmissionModule.h"

#include "Modules/ParticleSystem/ParticleSystemState.h"

#include <cmath>
#include <limits>

namespace
{
// Counts from data or from a runaway accumulator stay inside the integer type (NaN gives 0).
template <typename T> T ToCount(float value)
{
    // Written as a negated test so that NaN, which fails every comparison, also ends here.
    if (!(value > 0.0f))
        return 0;
    // Half the maximum is used because the full one rounds up when turned into a float and would
    // no longer fit the type, making the cast undefined.
    const float limit = static_cast<float>(std::numeric_limits<T>::max() / 2);
    return value >= limit ? static_cast<T>(limit) : static_cast<T>(value);
}

int32_t ToInt(float value)
{
    if (!(value > -1e9f))
        return value != value ? 0 : -1000000000;
    // The cap of one billion also leaves room for the one that EvaluateCount adds to its upper
    // bound.
    return value < 1e9f ? static_cast<int32_t>(value) : 1000000000;
}

float Draw(ParticleSystemEmissionState& state)
{
    return state.random.GetFloat();
}

// Fractional particles carry over; the interval spreads the new ones over the step.
uint64_t Accumulate(ParticleSystemEmissionState& state, float amount)
{
    // With 0.7 carried over and an amount of 1.6, the sum is 2.3: two particles are released, 0.3
    // stays, and the interval becomes 0.625.
    state.accumulator += amount;
    const float whole = state.accumulator > 0.0f ? std::trunc(state.accumulator) : 0.0f;
    state.accumulator -= whole;
    // An infinite amount leaves infinity minus infinity, which is NaN; without the reset it would
    // stay in the accumulator for later steps.
    if (!std::isfinite(state.accumulator))
        state.accumulator = 0.0f;
    // Tiny amounts use an interval of 1, which avoids a division by zero.
    state.interval = amount >= 0.0001f ? 1.0f / amount : 1.0f;
    return ToCount<uint64_t>(whole);
}
} // namespace

ParticleSystemEmissionBurst::ParticleSystemEmissionBurst(MemLabelId label) : countCurve(label)
{
    Reset();
}

void ParticleSystemEmissionBurst::Reset()
{
    time = 0.0f;
    countCurve.Reset(MinMaxCurveMode::Scalar, 30.0f);
    cycleCount = 1;
    repeatInterval = 0.01f;
    probability = 1.0f;
}

uint32_t ParticleSystemEmissionBurst::EvaluateCount(ParticleSystemEmissionState& state, float u) const
{
    if (probability == 0.0f)
        return 0;
    // A draw is spent only when the chance lies strictly between 0 and 1. A chance of 0.25 fires
    // on draws below 0.25.
    if (probability < 1.0f && probability <= Draw(state))
        return 0;
    if (countCurve.minMaxState == MinMaxCurveMode::Scalar)
        return ToCount<uint32_t>(countCurve.scalar);
    if (countCurve.minMaxState == MinMaxCurveMode::ScalarPair)
    {
        // The constants may come in either order. 5.9 and 3.2 are cut to 3 and 5, and the added
        // one makes the bounds 3 and 6.
        const int32_t lo = ToInt(std::min(countCurve.minScalar, countCurve.scalar));
        const int32_t hi = ToInt(std::max(countCurve.minScalar, countCurve.scalar)) + 1;
        return static_cast<uint32_t>(RandomRangeInt(state.random, lo, hi));
    }
    const float value = countCurve.Evaluate(u, Draw(state));
    return ToCount<uint32_t>(value);
}

ParticleSystemEmissionData::ParticleSystemEmissionData(MemLabelId label)
    : rateOverTime(label), rateOverDistance(label),
      m_BurstCount(0), bursts{ParticleSystemEmissionBurst(label), ParticleSystemEmissionBurst(label),
                              ParticleSystemEmissionBurst(label), ParticleSystemEmissionBurst(label),
                              ParticleSystemEmissionBurst(label), ParticleSystemEmissionBurst(label),
                              ParticleSystemEmissionBurst(label), ParticleSystemEmissionBurst(label)}
{
    Reset();
}

void ParticleSystemEmissionData::Reset()
{
    rateOverTime.Reset(MinMaxCurveMode::Scalar, 10.0f);
    rateOverDistance.Reset(MinMaxCurveMode::Scalar, 0.0f);
    // The bursts are reset even though none is in use, so raising the count later finds default
    // values.
    m_BurstCount = 0;
    for (ParticleSystemEmissionBurst& burst : bursts)
        burst.Reset();
}

EmissionModule::EmissionModule(MemLabelId label) : data(label)
{
    Reset();
}

void EmissionModule::Reset()
{
    enabled = true;
    data.Reset();
}

void EmissionModule::CheckConsistency(float duration)
{
    for (ParticleSystemEmissionBurst& burst : data.bursts)
    {
        // The duration must not be negative, since std::clamp needs ordered bounds.
        burst.time = std::clamp(burst.time, 0.0f, duration);
        burst.repeatInterval = std::max(burst.repeatInterval, 0.01f);
    }
}

uint64_t EmissionModule::CalculateTimeEmission(ParticleSystemEmissionState& state, uint64_t& rateCount,
                                               const ParticleSystemEmissionData& data, float t0, float t1,
                                               float duration)
{
    // Drawn even when the rate is zero, and shared by both parts of a wrapped window.
    const float r = Draw(state);
    // Time before zero emits nothing: a window from -0.5 to 0.2 counts as 0 to 0.2.
    const float a = std::max(t0, 0.0f), b = std::max(t1, 0.0f);
    float amount = 0.0f;
    if (data.rateOverTime.scalar > 0.0f)
    {
        float end = b;
        // The window wrapped. From 4.8 to 0.3 with a duration of 5, the new loop gives 0.3 times
        // the rate at 0.06, and the old loop's tail 0.2 times the rate at 1.
        if (b < a)
        {
            amount = b * std::max(data.rateOverTime.Evaluate(b / duration, r), 0.0f);
            end = duration;
        }
        amount += (end - a) * std::max(data.rateOverTime.Evaluate(end / duration, r), 0.0f);
    }
    uint64_t bursts = 0;
    // The tail reaches slightly past the duration because windows exclude their end, and a burst
    // may sit exactly on the duration.
    if (b < a)
        bursts = uint64_t(CountBursts(state, data, true, duration, 0.0f, b)) +
                 CountBursts(state, data, false, duration, a, duration + 0.0001f);
    else
        bursts = CountBursts(state, data, true, duration, a, b);
    rateCount = Accumulate(state, amount);
    return rateCount + bursts;
}

uint64_t EmissionModule::CalculateDistanceEmission(ParticleSystemEmissionState& state,
                                                   const ParticleSystemEmissionData& data, const Vector3f& velocity,
                                                   float time, float dt, float duration)
{
    // Leaves before the draw and before Accumulate, so the random sequence, the remainder and the
    // interval stay untouched.
    if (data.rateOverDistance.scalar == 0.0f)
        return 0;
    const float rate = data.rateOverDistance.Evaluate(time / duration, Draw(state));
    const float speed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
    // A rate of 2 at speed 3 over a step of 0.5 gives an amount of 3.
    return Accumulate(state, std::max(rate, 0.0f) * dt * speed);
}

uint32_t EmissionModule::CountBursts(ParticleSystemEmissionState& state, const ParticleSystemEmissionData& data,
                                     bool allowRepeats, float duration, float w0, float w1)
{
    const float u = w1 / duration;
    uint32_t total = 0;
    const int count = std::clamp(data.m_BurstCount, 0, int32_t(ParticleSystemEmissionData::kMaxBursts));
    for (int k = 0; k < count; ++k)
    {
        const ParticleSystemEmissionBurst& burst = data.bursts[k];
        const float T = burst.time;
        const int32_t C = burst.cycleCount;
        bool fires = false;
        // The start is included and the end is not, so a first firing on the border of two
        // adjoining windows counts once.
        if (w0 <= T && T < w1)
            fires = true;
        else if (allowRepeats && T < w0 && C != 1)
        {
            // Repeats passed by the window's start. For T = 1, an interval of 0.5 and a window
            // from 1.9 to 2.1, p is 1.8 and the end gives 2.2; the whole part rises from 1 to 2,
            // so the burst fires.
            const float p = (w0 - T) / burst.repeatInterval;
            // Zero cycles means no limit. With 3 cycles, p has to be below 2, as the first firing
            // is one of the three.
            if (C == 0 || p < float(C - 1))
                fires = std::trunc((w1 - T) / burst.repeatInterval) > std::trunc(p);
        }
        if (fires)
            total += burst.EvaluateCount(state, u);
    }
    return total;
}
