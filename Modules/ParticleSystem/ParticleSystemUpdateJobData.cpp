#include "Modules/ParticleSystem/ParticleSystemUpdateJobData.h"

#include "Modules/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/Allocator/MemoryMacros.h"

#include <cstring>
#include <utility>

ParticleSystemUpdateJobData::ParticleSystemUpdateJobData(ParticleSystemUpdateJobData&& other) noexcept
    : system(other.system), settings(other.settings), state(other.state), deltaTime(other.deltaTime),
      updateFlags(other.updateFlags), raycastBudget(other.raycastBudget),
      subEmitters(other.subEmitters), subEmitterCount(other.subEmitterCount),
      externalForceSources(std::move(other.externalForceSources)), windTime(other.windTime), scratch(std::move(other.scratch))
{
    for (int k = 0; k < kSubEmitterKindCount; ++k)
    {
        kindStarts[k] = other.kindStarts[k];
        kindCounts[k] = other.kindCounts[k];
        other.kindStarts[k] = nullptr;
        other.kindCounts[k] = 0;
    }
    for (int k = 0; k < 3; ++k)
        scratchWords[k] = other.scratchWords[k];
    other.subEmitters = nullptr;
    other.subEmitterCount = 0;
}

ParticleSystemUpdateJobData::~ParticleSystemUpdateJobData()
{
    ReleaseSubEmitters();
    ExternalForcesModule::ReleaseForceSources(*this);
}

SubEmitterJobEntry* ParticleSystemUpdateJobData::AllocateSubEmitters(uint64_t count)
{
    ReleaseSubEmitters();
    if (count == 0)
        return nullptr;
    subEmitters = static_cast<SubEmitterJobEntry*>(
        ZORVA_MALLOC_ALIGNED(kMemTempJobAlloc, size_t(count) * sizeof(SubEmitterJobEntry), 16));
    std::memset(static_cast<void*>(subEmitters), 0, size_t(count) * sizeof(SubEmitterJobEntry));
    subEmitterCount = count;
    return subEmitters;
}

void ParticleSystemUpdateJobData::ReleaseSubEmitters()
{
    if (subEmitters != nullptr)
        ZORVA_FREE(kMemTempJobAlloc, subEmitters);
    subEmitters = nullptr;
    subEmitterCount = 0;
    for (int k = 0; k < kSubEmitterKindCount; ++k)
    {
        kindStarts[k] = nullptr;
        kindCounts[k] = 0;
    }
}
