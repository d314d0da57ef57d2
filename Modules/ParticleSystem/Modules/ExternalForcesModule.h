#pragma once
// External forces: the scene's wind zones and force fields push a system's particles. Once per update, on the
// main thread, the sources that reach the system (by layer mask, by an explicit list of fields, or both) are
// gathered into the update's job data, each field's settings block held by a count; the step then applies them
// to the particles' velocity, scaled by a multiplier over each particle's age.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Modules/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/BitField.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

class ParticleBuffer;
class ParticleSystemForceField;
class ParticleSystemReadOnlyState;
struct ParticleSystemState;
struct ParticleSystemUpdateJobData;

class ExternalForcesModule : public ParticleSystemModule
{
public:
    enum InfluenceFilter
    {
        kFilterLayerMask = 0,
        kFilterList = 1,
        kFilterLayerMaskAndList = 2,
    };

    explicit ExternalForcesModule(MemLabelId label);
    void Reset() override;

    // Fills the job's wind time and sources; main thread, before the job runs.
    void GatherForceSources(ParticleSystemUpdateJobData& job) const;
    // One field's record; the field's vector-field cache is rebuilt first when its texture changed.
    static void AddForceFieldSource(ParticleSystemForceField& field, ParticleSystemUpdateJobData& job);
    // Drops the records' counts and empties the list.
    static void ReleaseForceSources(ParticleSystemUpdateJobData& job);

    // The gathered sources applied to the velocity of [first, end).
    void Update(const ParticleSystemUpdateJobData& job, ParticleBuffer& buffer, size_t first, size_t end,
                const float dt[4]) const;

    static const char* GetTypeString() { return "ExternalForcesModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    MinMaxCurve multiplierCurve;
    int32_t influenceFilter;
    BitField influenceMask;
    dynamic_array<PPtr<ParticleSystemForceField>> influenceList;
};

template <class TransferFunction> void ExternalForcesModule::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TransferEnabled(transfer);
    transfer.Transfer(multiplierCurve, "multiplierCurve");
    multiplierCurve.scalar = std::max(multiplierCurve.scalar, 0.0f);
    multiplierCurve.UpdatePolyCurves();
    multiplierCurve.minScalar = std::max(multiplierCurve.minScalar, 0.0f);
    transfer.Transfer(influenceFilter, "influenceFilter");
    influenceFilter = std::clamp(influenceFilter, int32_t(kFilterLayerMask), int32_t(kFilterLayerMaskAndList));
    transfer.Transfer(influenceMask, "influenceMask");
    transfer.Transfer(influenceList, "influenceList");
    transfer.Align();
    if (transfer.IsReading() && transfer.IsVersionAtMost(1))
    {
        // Older data kept a single constant.
        float multiplier = 1.0f;
        transfer.Transfer(multiplier, "multiplier");
        multiplierCurve.Reset(MinMaxCurveMode::Scalar, multiplier);
    }
}
