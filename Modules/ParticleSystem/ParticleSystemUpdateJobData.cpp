#include "Modules/ParticleSystem/ParticleSystemUpdateJobData.h"

#include "Modules/ParticleSystem/Modules/CollisionModule.h"
#include "Modules/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/Allocator/MemoryMacros.h"

#include <cstring>
#include <utility>

ParticleSystemUpdateJobData::ParticleSystemUpdateJobData(ParticleSystemUpdateJobData&& other) noexcept
    : system(other.system), settings(other.settings), state(other.state), deltaTime(other.deltaTime),
      updateFlags(other.updateFlags), raycastBudget(other.raycastBudget), subEmitters(other.subEmitters),
      subEmitterCount(other.subEmitterCount), externalForceSources(std::move(other.externalForceSources)),
      windTime(other.windTime), scratch(std::move(other.scratch))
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
    {
        ZORVA_FREE(kMemTempJobAlloc, subEmitters);
        subEmitters = nullptr;
    }
    if (subEmitterCount != 0)
        subEmitterCount = 0;
    // Stored only where set: an unchanged record stays shared with the thread that read it.
    for (int k = 0; k < kSubEmitterKindCount; ++k)
    {
        if (kindStarts[k] != nullptr)
            kindStarts[k] = nullptr;
        if (kindCounts[k] != 0)
            kindCounts[k] = 0;
    }
}

void ParticleSystemUpdateJobData::ReleaseFrameData()
{
    ReleaseSubEmitters();
    ExternalForcesModule::ReleaseForceSources(*this);
    if (externalForceSources.data() != nullptr)
        externalForceSources.clear_dealloc();
    CollisionModule::ReleasePlanes(*this);
    if (windTime != 0.0f)
        windTime = 0.0f;
    for (uint64_t& word : scratchWords)
        if (word != 0)
            word = 0;
}
