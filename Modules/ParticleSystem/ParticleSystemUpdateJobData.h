#pragma once
// What one update of one particle system works on: the system, its settings and runtime state, the delta
// time, the sub-emitters it spawns into, and scratch space of the modules that need it. The manager's
// schedule keeps one record per system and fills it again for every update; what an update adds to it
// (sub-emitter entries, force sources, planes) lives under "TempJobAlloc" and goes when the update is synced.
// It owns its sub-emitter entries, which the schedule fills with the sub-emitters' own job data.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class ParticleSystem;
class ParticleSystemReadOnlyState;
struct ParticleSystemForceFieldParameters;
struct ParticleSystemState;
struct ParticleSystemUpdateJobData;

// One wind zone or force field acting on the system during one update. A force field's record holds one count
// on the field's settings block, so the job reads the values it was given however the field changes.
struct ExternalForceSource
{
    static constexpr int16_t kWindZone = -1;

    Matrix4x4f transform;
    int16_t shape;
    uint16_t windMode;
    float windStrength;
    float windRadius;
    ParticleSystemForceFieldParameters* parameters;
};

// One sub-emitter of the job's system. A null system is an entry that must not be emitted into this frame
// (the system itself, or one on the schedule path that leads to this system).
struct SubEmitterJobEntry
{
    uint32_t properties;
    float emitProbability;
    ParticleSystem* system;
    ParticleSystemUpdateJobData* jobData;
};

struct ParticleSystemUpdateJobData
{
    // The sub-emitter kinds: birth, collision, death, trigger, manual.
    static constexpr int kSubEmitterKindCount = 5;

    ParticleSystemUpdateJobData() : externalForceSources(kMemTempJobAlloc), scratch(kMemTempJobAlloc) {}
    ParticleSystemUpdateJobData(ParticleSystemUpdateJobData&& other) noexcept;
    ParticleSystemUpdateJobData(const ParticleSystemUpdateJobData&) = delete;
    ParticleSystemUpdateJobData& operator=(const ParticleSystemUpdateJobData&) = delete;
    ~ParticleSystemUpdateJobData();

    // count entries under "TempJobAlloc", zeroed; the per-kind starts are the caller's to set.
    SubEmitterJobEntry* AllocateSubEmitters(uint64_t count);
    void ReleaseSubEmitters();
    // Drops what an update added (sub-emitter entries, force sources, planes, the wind time); the system,
    // settings, state and the update's own values stay for the schedule to set. A record that holds nothing
    // more is not written: its lines stay shared with the thread that ran the update.
    void ReleaseFrameData();

    ParticleSystem* system = nullptr;
    ParticleSystemReadOnlyState* settings = nullptr;
    ParticleSystemState* state = nullptr;
    float deltaTime = 0.0f;
    // The update's flags and collision query budget, as the manager's schedule found them.
    uint32_t updateFlags = 0;
    int32_t raycastBudget = 0;
    SubEmitterJobEntry* subEmitters = nullptr;
    uint64_t subEmitterCount = 0;
    SubEmitterJobEntry* kindStarts[kSubEmitterKindCount] = {};
    uint64_t kindCounts[kSubEmitterKindCount] = {};
    // Gathered by the external forces module on the main thread; released with the job data.
    dynamic_array<ExternalForceSource> externalForceSources;
    float windTime = 0.0f;
    dynamic_array<uint8_t, 16> scratch;
    uint64_t scratchWords[3] = {};
};
