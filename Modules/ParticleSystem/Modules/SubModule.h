#pragma once
// The sub-emitters module: other particle systems that emit where a particle of this one is born and lives,
// collides, dies or meets the trigger condition. Each entry names the system, the event, which of the
// parent's values the new particles take on and the chance that a parent uses the entry at all. The module
// answers which distinct live systems of which event it lists, and runs the continuous emission of the
// birth entries over each parent's life.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

class ParticleBuffer;
class ParticleSystem;
struct ParticleSystemUpdateJobData;

// The events of an entry, in the order of the per-kind lists of a job.
enum SubEmitterType : int32_t
{
    kSubEmitterBirth = 0,
    kSubEmitterCollision = 1,
    kSubEmitterDeath = 2,
    kSubEmitterTrigger = 3,
    kSubEmitterUnassigned = 4,
    kSubEmitterTypeCount = 5,
};

// Which values of the parent particle the new particles take on.
enum SubEmitterInherit : int32_t
{
    kSubEmitterInheritColor = 1,
    kSubEmitterInheritSize = 2,
    kSubEmitterInheritRotation = 4,
    kSubEmitterInheritLifetime = 8,
    kSubEmitterInheritDuration = 16,
};

struct SubEmitterData
{
    PPtr<ParticleSystem> emitter;
    int32_t type = kSubEmitterBirth;
    int32_t properties = 0;
    float emitProbability = 1.0f;

    static const char* GetTypeString() { return "SubEmitterData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class SubModule : public ParticleSystemModule
{
public:
    explicit SubModule(MemLabelId label) : subEmitters(label) { Reset(); }
    void Reset() override;

    // The length of the list, except that a list whose only entry does not resolve counts 0. Never smaller
    // than what CollectSubEmitters returns.
    size_t CountSubEmitters() const;
    // The distinct live systems of each event, grouped by event in code order, with the properties and
    // probability of the entry that produced each (when those arrays are given); counts[t] receives the
    // number of event t. The arrays hold at least CountSubEmitters entries. 0 while the module is disabled.
    // Main thread only: references may load objects.
    int CollectSubEmitters(ParticleSystem** systems, int32_t* properties, float* probabilities,
                           int counts[kSubEmitterTypeCount]) const;
    // The birth entries' emission for the particles [first, end), whose ages already include dt.
    void Update(ParticleSystemUpdateJobData& job, ParticleBuffer& buffer, size_t first, size_t end,
                const float dt[4]) const;

    static const char* GetTypeString() { return "SubModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    dynamic_array<SubEmitterData> subEmitters;

private:
    template <class TransferFunction> void TransferLegacyReferences(TransferFunction& transfer);
};

namespace subemitterdetail
{
inline void Clamp(SubEmitterData& data)
{
    data.type = std::clamp(data.type, int32_t(kSubEmitterBirth), int32_t(kSubEmitterUnassigned));
    // Not a number never emits.
    data.emitProbability = data.emitProbability >= 0.0f ? std::min(data.emitProbability, 1.0f) : 0.0f;
}
} // namespace subemitterdetail

template <class TransferFunction> void SubEmitterData::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    transfer.Transfer(emitter, "emitter");
    transfer.Transfer(type, "type");
    transfer.Transfer(properties, "properties");
    transfer.Transfer(emitProbability, "emitProbability");
    // The lifetime bit came with version 2, the duration bit with version 3.
    if (transfer.IsReading() && transfer.IsVersionAtMost(1))
        properties &= ~int32_t(kSubEmitterInheritLifetime);
    if (transfer.IsReading() && transfer.IsVersionAtMost(2))
        properties &= ~int32_t(kSubEmitterInheritDuration);
    subemitterdetail::Clamp(*this);
}

template <class TransferFunction> void SubModule::TransferLegacyReferences(TransferFunction& transfer)
{
    // Older data held two references per event. Each is read into a fresh reference, so a field the data
    // lacks adds nothing.
    static const char* const kNames[6] = {"subEmitterBirth",      "subEmitterBirth1", "subEmitterCollision",
                                          "subEmitterCollision1", "subEmitterDeath",  "subEmitterDeath1"};
    static const int32_t kTypes[6] = {kSubEmitterBirth,     kSubEmitterBirth, kSubEmitterCollision,
                                      kSubEmitterCollision, kSubEmitterDeath, kSubEmitterDeath};
    subEmitters.clear();
    for (int k = 0; k < 6; ++k)
    {
        PPtr<ParticleSystem> reference;
        transfer.Transfer(reference, kNames[k]);
        if (reference.IsNull())
            continue;
        SubEmitterData entry;
        entry.emitter = reference;
        entry.type = kTypes[k];
        subEmitters.push_back(entry);
    }
    if (subEmitters.empty())
        subEmitters.push_back(SubEmitterData());
}

template <class TransferFunction> void SubModule::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TransferEnabled(transfer);
    transfer.Transfer(subEmitters, "subEmitters");
    transfer.Align();
    for (SubEmitterData& entry : subEmitters)
        subemitterdetail::Clamp(entry);
    if (transfer.IsReading() && transfer.IsVersionAtMost(1))
        TransferLegacyReferences(transfer);
}
