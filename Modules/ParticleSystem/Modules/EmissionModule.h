#pragma once
// The emission module: how many particles a system emits over time, over the distance its emitter travels
// and in up to eight bursts at set times of its duration, each repeatable, with a drawn count and a chance of
// firing. The counts carry fractional particles from one step to the next in the system's emission state.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Modules/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstdint>

struct ParticleSystemEmissionState;

class ParticleSystemEmissionBurst : public IParticleSystemProperties
{
public:
    explicit ParticleSystemEmissionBurst(MemLabelId label = kMemParticles);
    void Reset() override;

    // The number of particles one firing adds at normalised time u (0 when the burst's chance fails).
    uint32_t EvaluateCount(ParticleSystemEmissionState& state, float u) const;

    static const char* GetTypeString() { return "ParticleSystemEmissionBurst"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    float time;
    MinMaxCurve countCurve;
    int32_t cycleCount;
    float repeatInterval;
    float probability;
};

class ParticleSystemEmissionData : public IParticleSystemProperties
{
public:
    static constexpr int kMaxBursts = 8;

    explicit ParticleSystemEmissionData(MemLabelId label);
    void Reset() override;

    MinMaxCurve rateOverTime;
    MinMaxCurve rateOverDistance;
    int32_t m_BurstCount;
    ParticleSystemEmissionBurst bursts[kMaxBursts];
};

class EmissionModule : public ParticleSystemModule
{
public:
    explicit EmissionModule(MemLabelId label);
    void Reset() override;

    // Burst times into [0, duration], repeat intervals at least 0.01.
    void CheckConsistency(float duration);

    // Particles due from the rate between system times t0 and t1 (a window that wrapped at the end of a loop
    // has t1 < t0) plus the bursts firing in it; the rate part alone goes to rateCount.
    static uint64_t CalculateTimeEmission(ParticleSystemEmissionState& state, uint64_t& rateCount,
                                          const ParticleSystemEmissionData& data, float t0, float t1, float duration);
    // Particles due from the rate over distance for a step of dt ending at system time `time`.
    static uint64_t CalculateDistanceEmission(ParticleSystemEmissionState& state,
                                              const ParticleSystemEmissionData& data, const Vector3f& velocity,
                                              float time, float dt, float duration);
    // Particles of the bursts firing in [w0, w1); repetitions count only when allowed.
    static uint32_t CountBursts(ParticleSystemEmissionState& state, const ParticleSystemEmissionData& data,
                                bool allowRepeats, float duration, float w0, float w1);

    static const char* GetTypeString() { return "EmissionModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    ParticleSystemEmissionData data;

private:
    template <class TransferFunction> void TransferOldBursts(TransferFunction& transfer);
};

namespace emissiondetail
{
inline void ClampRate(MinMaxCurve& rate)
{
    ClampMinMaxCurve(rate, 0.0f, 10000000.0f);
}
inline void SetCountRange(MinMaxCurve& count, float lo, float hi)
{
    if (lo == hi)
        count.Reset(MinMaxCurveMode::Scalar, lo);
    else
    {
        count.Reset(MinMaxCurveMode::ScalarPair, hi);
        count.minScalar = lo;
        count.UpdatePolyCurves();
    }
}
} // namespace emissiondetail

template <class TransferFunction> void ParticleSystemEmissionBurst::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(time, "time");
    time = std::max(time, 0.0f);
    transfer.Transfer(countCurve, "countCurve");
    countCurve.scalar = std::max(countCurve.scalar, 0.0f);
    countCurve.minScalar = std::max(countCurve.minScalar, 0.0f);
    countCurve.UpdatePolyCurves();
    transfer.Transfer(cycleCount, "cycleCount");
    cycleCount = std::max(cycleCount, 0);
    transfer.Transfer(repeatInterval, "repeatInterval");
    repeatInterval = std::max(repeatInterval, 0.0001f);
    transfer.Transfer(probability, "probability");
    probability = std::clamp(probability, 0.0f, 1.0f);
    if (transfer.IsReading() && transfer.IsVersionAtMost(1))
    {
        uint32_t minCount = 0, maxCount = 0;
        transfer.Transfer(minCount, "minCount");
        transfer.Transfer(maxCount, "maxCount");
        emissiondetail::SetCountRange(countCurve, float(minCount), float(maxCount));
    }
}

template <class TransferFunction> void EmissionModule::TransferOldBursts(TransferFunction& transfer)
{
    static const char* const kCounts[4] = {"cnt0", "cnt1", "cnt2", "cnt3"};
    static const char* const kMaxCounts[4] = {"cntmax0", "cntmax1", "cntmax2", "cntmax3"};
    static const char* const kTimes[4] = {"time0", "time1", "time2", "time3"};
    for (int k = 0; k < 4; ++k)
    {
        int32_t count = 0, maxCount = 0;
        float burstTime = 0.0f;
        transfer.Transfer(count, kCounts[k]);
        transfer.Transfer(maxCount, kMaxCounts[k]);
        transfer.Transfer(burstTime, kTimes[k]);
        emissiondetail::SetCountRange(data.bursts[k].countCurve, float(count), float(maxCount));
        data.bursts[k].time = std::max(burstTime, 0.0f);
    }
    if (transfer.IsVersionAtMost(1))
    {
        for (int k = 0; k < 4; ++k)
        {
            int32_t count = 0;
            transfer.Transfer(count, kCounts[k]);
            data.bursts[k].countCurve.Reset(MinMaxCurveMode::Scalar, float(count));
        }
    }
}

template <class TransferFunction> void EmissionModule::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(4);
    TransferEnabled(transfer);
    // Older data had one rate and a type saying whether it counts over time or over distance; a distance
    // rate had no bursts.
    bool distanceOnly = false;
    if (transfer.IsReading() && transfer.IsVersionAtMost(2))
    {
        int32_t type = 0;
        MinMaxCurve rate(data.rateOverTime);
        transfer.Transfer(type, "m_Type");
        transfer.Transfer(rate, "rate");
        emissiondetail::ClampRate(rate);
        distanceOnly = type != 0;
        if (distanceOnly)
        {
            data.rateOverDistance = rate;
            data.rateOverTime.Reset(MinMaxCurveMode::Scalar, 0.0f);
        }
        else
        {
            data.rateOverTime = rate;
            data.rateOverDistance.Reset(MinMaxCurveMode::Scalar, 0.0f);
        }
    }
    transfer.Transfer(data.rateOverTime, "rateOverTime");
    emissiondetail::ClampRate(data.rateOverTime);
    transfer.Transfer(data.rateOverDistance, "rateOverDistance");
    emissiondetail::ClampRate(data.rateOverDistance);
    transfer.Transfer(data.m_BurstCount, "m_BurstCount");
    data.m_BurstCount = std::clamp(data.m_BurstCount, 0, int32_t(ParticleSystemEmissionData::kMaxBursts));
    if (distanceOnly)
        data.m_BurstCount = 0;
    transfer.Align();
    if (transfer.IsReading() && transfer.IsVersionAtMost(3))
        TransferOldBursts(transfer);
    // Only the bursts in use are stored. A stored list longer than the fixed storage keeps its first eight.
    // A read starts from all eight, so that fields a stored burst lacks keep their values.
    const int listed = transfer.IsReading() ? ParticleSystemEmissionData::kMaxBursts : data.m_BurstCount;
    dynamic_array<ParticleSystemEmissionBurst> stored(kMemTempAlloc);
    stored.reserve(size_t(listed));
    for (int k = 0; k < listed; ++k)
        stored.push_back(data.bursts[k]);
    transfer.Transfer(stored, "m_Bursts");
    if (transfer.IsReading())
    {
        const size_t kept = std::min(stored.size(), size_t(ParticleSystemEmissionData::kMaxBursts));
        for (size_t k = 0; k < kept; ++k)
            data.bursts[k] = stored[k];
    }
}
