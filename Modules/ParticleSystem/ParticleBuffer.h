#pragma once
// The live particles of one system as a structure of arrays: one 16-byte aligned array per attribute and
// axis, all of the particle count, with storage for whole groups of four so that kernels never test for the
// end inside a group. Optional attributes exist only while a module, the renderer or a script needs them
// (the Ensure operations); storage never shrinks while the buffer lives. The reference count covers the
// buffer and its system's module set: whichever holder drops it to zero destroys both.

#include "Modules/ParticleSystem/ParticleTrails.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

typedef dynamic_array<float, 16> ParticleFloats;
typedef dynamic_array<uint32_t, 16> ParticleWords;
typedef dynamic_array<int32_t, 16> ParticleInts;

struct ParticleSystemUpdateJobData;

// One collision of a particle in world space, kept for the script message.
struct ParticleCollisionEvent
{
    Vector3f intersection;
    Vector3f normal;
    Vector3f velocity;
    int32_t colliderInstanceID;
    int32_t bodyInstanceID;
};
static_assert(sizeof(ParticleCollisionEvent) == 44, "the event record is eleven words");

// The whole particle that scripts read and emit, 32 four-byte fields.
struct ParticleSystemParticle
{
    enum Flags : uint32_t
    {
        kFlag3DSize = 1,
        kFlag3DRotation = 2,
    };

    Vector3f position;
    Vector3f velocity;
    Vector3f animatedVelocity;
    Vector3f initialVelocity;
    Vector3f axisOfRotation;
    Vector3f rotation;
    Vector3f angularVelocity;
    Vector3f startSize;
    uint32_t startColor;
    uint32_t randomSeed;
    float remainingLifetime;
    float startLifetime;
    int32_t meshIndex;
    float emitAccumulator[2];
    uint32_t flags;
};
static_assert(sizeof(ParticleSystemParticle) == 128, "the script particle record is 128 bytes");

// A script's emit request: a particle whose set fields override the main module's start values.
struct ParticleSystemEmitParams
{
    ParticleSystemParticle particle;
    bool positionSet;
    bool velocitySet;
    bool axisOfRotationSet;
    bool rotationSet;
    bool angularVelocitySet;
    bool startSizeSet;
    bool startColorSet;
    bool randomSeedSet;
    bool startLifetimeSet;
    bool meshIndexSet;
    bool applyShapeToPosition;
};

// A bit per particle in 32-bit words.
struct ParticleBits
{
    explicit ParticleBits(MemLabelId label) : words(label) {}
    bool Get(size_t i) const { return (words[i >> 5] >> (i & 31)) & 1u; }
    void Set(size_t i, bool on)
    {
        const uint32_t bit = 1u << (i & 31);
        words[i >> 5] = on ? (words[i >> 5] | bit) : (words[i >> 5] & ~bit);
    }
    void Resize(size_t count) { words.resize_initialized((count + 31) >> 5, 0u, true); }
    void Reserve(size_t count) { words.reserve((count + 31) >> 5); }
    void ClearAll()
    {
        for (uint32_t& word : words)
            word = 0;
    }

    dynamic_array<uint32_t> words;
};

class ParticleBuffer
{
public:
    // Storage grows in steps of this many particles.
    static constexpr size_t kGrowthStep = 32;
    // No system holds more particles, whatever its maximum and its emission counts say: counts come from
    // data and would otherwise size the storage without bound.
    static constexpr size_t kMaxParticleCount = 100000;
    // Ages of dying particles and of the ring buffer that never lets them die.
    static const float kDeadAge;
    static const float kRingAge;

    explicit ParticleBuffer(MemLabelId label);
    ParticleBuffer(const ParticleBuffer&) = delete;
    ParticleBuffer& operator=(const ParticleBuffer&) = delete;

    size_t GetCount() const { return m_Count; }
    size_t GetCapacity() const { return m_Capacity; }
    MemLabelId GetMemoryLabel() const { return m_Label; }

    // Every present array (and the bit sets and trail slots) holds at least capacity elements, exactly so.
    void Reserve(size_t capacity);
    // Every present array holds count elements; storage that must grow grows to exactly count. New elements
    // take the fresh values of their attribute.
    void SetCount(size_t count);
    // Every present per-particle attribute, the light bit, the trigger's inside bit and the trail slot; not
    // the collision events or trigger lists.
    void CopyParticle(size_t destination, size_t source);
    // Death sub-emitters fire for the particle, then the last particle of [0, count) takes its slot and
    // count drops by one; the arrays keep their size until the caller sets the count.
    void KillParticle(ParticleSystemUpdateJobData* job, size_t index, size_t& count);
    // Copies of the last particle into the elements up to the next multiple of 4, so that kernels reading
    // whole groups do not change minima and maxima.
    void FillSpareElements();

    void EnsureAxisOfRotation();
    void EnsureAngularVelocity();
    void Ensure3DRotation();
    void Ensure3DSize();
    void EnsureCurrentSize();
    void EnsureInitialVelocity();
    void EnsureNoiseAccumulated();
    void EnsureNoiseSample();
    void EnsureSpeedModifier();
    void EnsureRibbonGroup();
    void EnsureCustomData(int stream);
    void EnsureMeshIndex();
    void EnsureLightBits();
    void EnsureTrails(int pointCapacity);
    // Creates the accumulators from the current number up to n (0 to 2); n becomes the number read and
    // copied, also when smaller.
    void SetEmitAccumulatorCount(int n);
    void SetTriggerBitsEnabled(bool on);
    void SetCollisionEventsEnabled(bool on);

    // Records [first, first + count) from particles, and back.
    void ReadScriptParticles(ParticleSystemParticle* records, size_t count, size_t first) const;
    void WriteScriptParticles(const ParticleSystemParticle* records, size_t count, size_t first);

    void AddReference() { referenceCount.fetch_add(1, std::memory_order_relaxed); }
    // True for the holder that dropped the last reference; it destroys the buffer and the module set.
    bool DropReference() { return referenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1; }

    ParticleFloats position[3];
    ParticleFloats velocity[3];
    ParticleFloats animatedVelocity[3];
    ParticleFloats initialVelocity[3];
    ParticleFloats axisOfRotation[3];
    ParticleFloats rotation[3];
    ParticleFloats angularVelocity[3];
    ParticleFloats startSize[3];
    ParticleFloats currentSize[3];
    ParticleWords color;
    ParticleWords randomSeed;
    ParticleWords ribbonGroup;
    ParticleFloats agePercent;
    ParticleFloats invStartLifetime;
    ParticleFloats noiseAccumulated[3];
    ParticleFloats noiseSample[3];
    ParticleFloats speedModifier;
    ParticleFloats emitAccumulator[2];
    ParticleBits lightAttached;
    dynamic_array<ParticleCollisionEvent> collisionEvents;
    dynamic_array<uint32_t> triggerLists[4];
    ParticleBits triggerInside;
    ParticleTrails trails;
    uint64_t trailVertexCount;
    ParticleFloats customData[2][4];
    ParticleInts meshIndex;

    bool hasAxisOfRotation;
    bool hasAngularVelocity;
    bool hasCurrentSize;
    bool has3DRotation;
    bool has3DSize;
    bool hasInitialVelocity;
    bool hasNoiseAccumulated;
    bool hasNoiseSample;
    bool hasSpeedModifier;
    bool hasLightBits;
    bool hasTrails;
    bool hasCustomData[2];
    bool hasRibbonGroup;
    bool hasMeshIndex;
    bool collisionEventsEnabled;
    bool hasTriggerBits;
    // Every animated velocity of the buffer is zero: set by the integration that cleared them all, dropped by
    // the modules that add to them and by script writes. Code that writes the arrays directly drops it too.
    bool animatedVelocityZero;
    int32_t emitAccumulatorCount;
    std::atomic<int32_t> referenceCount;

private:
    // Calls f(array, fresh value) for every present per-particle array.
    template <class F> void ForEachArray(F&& f);

    MemLabelId m_Label;
    size_t m_Count;
    size_t m_Capacity;
};

// The smallest multiple of 4 not below n.
inline size_t RoundUpToGroup(size_t n)
{
    return (n + 3) & ~size_t(3);
}
