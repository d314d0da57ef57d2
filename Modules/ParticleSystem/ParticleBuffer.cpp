#include "Modules/ParticleSystem/ParticleBuffer.h"

#include "Modules/ParticleSystem/ParticleSystem.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
float FloatFromBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Gives an array the buffer's capacity and count, every element holding the fresh value.
template <class Array, class T> void InitArray(Array& array, T fresh, size_t capacity, size_t count)
{
    array.clear();
    array.resize_initialized(capacity, fresh, true);
    array.resize_uninitialized(count);
}

// Copies x into an axis over the count, with the capacity of x.
void CopyAxis(const ParticleFloats& from, ParticleFloats& to, size_t capacity, size_t count)
{
    to.clear();
    to.reserve(capacity);
    to.resize_uninitialized(count);
    if (count > 0)
        std::memcpy(to.data(), from.data(), count * sizeof(float));
}
} // namespace

const float ParticleBuffer::kDeadAge = FloatFromBits(0x42C80001u);
const float ParticleBuffer::kRingAge = FloatFromBits(0x42C7FFFFu);

ParticleBuffer::ParticleBuffer(MemLabelId label)
    : position{ParticleFloats(label), ParticleFloats(label), ParticleFloats(label)}, velocity{ParticleFloats(label),
                                                                                              ParticleFloats(label),
                                                                                              ParticleFloats(label)},
      animatedVelocity{ParticleFloats(label), ParticleFloats(label), ParticleFloats(label)},
      initialVelocity{ParticleFloats(label), ParticleFloats(label), ParticleFloats(label)},
      axisOfRotation{ParticleFloats(label), ParticleFloats(label), ParticleFloats(label)},
      rotation{ParticleFloats(label), ParticleFloats(label), ParticleFloats(label)},
      angularVelocity{ParticleFloats(label), ParticleFloats(label), ParticleFloats(label)},
      startSize{ParticleFloats(label), ParticleFloats(label), ParticleFloats(label)},
      currentSize{ParticleFloats(label), ParticleFloats(label), ParticleFloats(label)}, color(label), randomSeed(label),
      ribbonGroup(label), agePercent(label),
      invStartLifetime(label), noiseAccumulated{ParticleFloats(label), ParticleFloats(label), ParticleFloats(label)},
      noiseSample{ParticleFloats(label), ParticleFloats(label), ParticleFloats(label)},
      speedModifier(label), emitAccumulator{ParticleFloats(label), ParticleFloats(label)}, lightAttached(label),
      collisionEvents(label), triggerLists{dynamic_array<uint32_t>(label), dynamic_array<uint32_t>(label),
                                           dynamic_array<uint32_t>(label), dynamic_array<uint32_t>(label)},
      triggerInside(label), trails(label), trailVertexCount(0),
      customData{{ParticleFloats(label), ParticleFloats(label), ParticleFloats(label), ParticleFloats(label)},
                 {ParticleFloats(label), ParticleFloats(label), ParticleFloats(label), ParticleFloats(label)}},
      meshIndex(label), hasAxisOfRotation(false), hasAngularVelocity(false), hasCurrentSize(false),
      has3DRotation(false), has3DSize(false), hasInitialVelocity(false), hasNoiseAccumulated(false),
      hasNoiseSample(false), hasSpeedModifier(false), hasLightBits(false),
      hasTrails(false), hasCustomData{false, false}, hasRibbonGroup(false), hasMeshIndex(false),
      collisionEventsEnabled(false), hasTriggerBits(false), animatedVelocityZero(false), emitAccumulatorCount(0), referenceCount(1), m_Label(label),
      m_Count(0), m_Capacity(0)
{
}

template <class F> void ParticleBuffer::ForEachArray(F&& f)
{
    for (int k = 0; k < 3; ++k)
    {
        f(position[k], 0.0f);
        f(velocity[k], 0.0f);
        f(animatedVelocity[k], 0.0f);
    }
    for (int k = 0; k < 3; ++k)
    {
        if (hasInitialVelocity)
            f(initialVelocity[k], 0.0f);
        if (hasAxisOfRotation)
            f(axisOfRotation[k], k == 1 ? 1.0f : 0.0f);
        if (hasNoiseAccumulated)
            f(noiseAccumulated[k], 0.0f);
        if (hasNoiseSample)
            f(noiseSample[k], 0.0f);
    }
    // z is the one rotation axis every buffer has; x and y come with 3D rotation, likewise for sizes.
    for (int k = has3DRotation ? 0 : 2; k < 3; ++k)
    {
        f(rotation[k], 0.0f);
        if (hasAngularVelocity)
            f(angularVelocity[k], 0.0f);
    }
    for (int k = 0; k < (has3DSize ? 3 : 1); ++k)
    {
        f(startSize[k], 0.0f);
        if (hasCurrentSize)
            f(currentSize[k], 0.0f);
    }
    f(color, 0u);
    f(randomSeed, 0u);
    if (hasRibbonGroup)
        f(ribbonGroup, 0u);
    f(agePercent, 0.0f);
    f(invStartLifetime, 0.0f);
    if (hasSpeedModifier)
        f(speedModifier, 1.0f);
    for (int k = 0; k < emitAccumulatorCount; ++k)
        f(emitAccumulator[k], 0.0f);
    for (int stream = 0; stream < 2; ++stream)
        if (hasCustomData[stream])
            for (ParticleFloats& component : customData[stream])
                f(component, 0.0f);
    if (hasMeshIndex)
        f(meshIndex, -1);
}

void ParticleBuffer::Reserve(size_t capacity)
{
    if (capacity <= m_Capacity)
        return;
    m_Capacity = capacity;
    ForEachArray([capacity](auto& array, auto) { array.reserve(capacity, true); });
    if (hasLightBits)
        lightAttached.Reserve(capacity);
    if (hasTriggerBits)
        triggerInside.Reserve(capacity);
    if (hasTrails)
        trails.Resize(capacity, -1);
}

void ParticleBuffer::SetCount(size_t count)
{
    // Storage always covers whole groups of four, which kernels and the spare fill touch.
    Reserve(RoundUpToGroup(count));
    const size_t before = m_Count;
    // The elements up to the group's end hold values too, so that whole-group reads never see garbage.
    const size_t group = RoundUpToGroup(count);
    ForEachArray(
        [count, group](auto& array, auto fresh)
        {
            array.resize_initialized(group, fresh);
            array.resize_uninitialized(count);
        });
    if (hasLightBits)
    {
        lightAttached.Resize(count);
        for (size_t i = before; i < count; ++i)
            lightAttached.Set(i, false);
    }
    if (hasTriggerBits)
    {
        triggerInside.Resize(count);
        for (size_t i = before; i < count; ++i)
            triggerInside.Set(i, false);
    }
    if (hasTrails)
    {
        if (trails.particleCapacity < m_Capacity)
            trails.Resize(m_Capacity, -1);
        for (size_t i = before; i < count; ++i)
            trails.ResetSlot(i);
    }
    m_Count = count;
}

void ParticleBuffer::CopyParticle(size_t destination, size_t source)
{
    if (destination == source)
        return;
    ForEachArray([destination, source](auto& array, auto) { array.data()[destination] = array.data()[source]; });
    if (hasLightBits)
        lightAttached.Set(destination, lightAttached.Get(source));
    // A particle inside a trigger stays inside wherever it moves, so it is never reported entering again.
    if (hasTriggerBits)
        triggerInside.Set(destination, triggerInside.Get(source));
    if (hasTrails)
        trails.CopySlot(destination, source);
}

void ParticleBuffer::KillParticle(ParticleSystemUpdateJobData* job, size_t index, size_t& count)
{
    if (count == 0)
        return;
    if (job != nullptr && job->kindCounts[kSubEmitterDeath] > 0)
        ParticleSystem::TriggerDeathSubEmitters(*job, *this, index);
    CopyParticle(index, count - 1);
    --count;
}

void ParticleBuffer::FillSpareElements()
{
    if (m_Count == 0)
        return;
    const size_t last = m_Count - 1;
    const size_t end = RoundUpToGroup(m_Count);
    auto fill = [&](ParticleFloats& array)
    {
        float* data = array.data();
        for (size_t i = m_Count; i < end; ++i)
            data[i] = data[last];
    };
    for (int k = 0; k < 3; ++k)
    {
        fill(position[k]);
        fill(velocity[k]);
        fill(animatedVelocity[k]);
    }
    for (int k = 0; k < (has3DSize ? 3 : 1); ++k)
    {
        fill(startSize[k]);
        if (hasCurrentSize)
            fill(currentSize[k]);
    }
    for (int k = has3DRotation ? 0 : 2; k < 3; ++k)
        fill(rotation[k]);
    fill(agePercent);
}

void ParticleBuffer::EnsureAxisOfRotation()
{
    if (hasAxisOfRotation)
        return;
    hasAxisOfRotation = true;
    for (int k = 0; k < 3; ++k)
        InitArray(axisOfRotation[k], k == 1 ? 1.0f : 0.0f, m_Capacity, m_Count);
}

void ParticleBuffer::EnsureAngularVelocity()
{
    if (hasAngularVelocity)
        return;
    hasAngularVelocity = true;
    for (int k = has3DRotation ? 0 : 2; k < 3; ++k)
        InitArray(angularVelocity[k], 0.0f, m_Capacity, m_Count);
}

void ParticleBuffer::Ensure3DRotation()
{
    if (has3DRotation)
        return;
    has3DRotation = true;
    for (int k = 0; k < 2; ++k)
    {
        InitArray(rotation[k], 0.0f, m_Capacity, m_Count);
        if (hasAngularVelocity)
            InitArray(angularVelocity[k], 0.0f, m_Capacity, m_Count);
    }
}

void ParticleBuffer::Ensure3DSize()
{
    if (has3DSize)
        return;
    has3DSize = true;
    for (int k = 1; k < 3; ++k)
    {
        CopyAxis(startSize[0], startSize[k], m_Capacity, m_Count);
        if (hasCurrentSize)
            CopyAxis(currentSize[0], currentSize[k], m_Capacity, m_Count);
    }
}

void ParticleBuffer::EnsureCurrentSize()
{
    if (hasCurrentSize)
        return;
    hasCurrentSize = true;
    for (int k = 0; k < (has3DSize ? 3 : 1); ++k)
        InitArray(currentSize[k], 0.0f, m_Capacity, m_Count);
}

void ParticleBuffer::EnsureInitialVelocity()
{
    if (hasInitialVelocity)
        return;
    hasInitialVelocity = true;
    for (ParticleFloats& axis : initialVelocity)
        InitArray(axis, 0.0f, m_Capacity, m_Count);
}

void ParticleBuffer::EnsureNoiseAccumulated()
{
    if (hasNoiseAccumulated)
        return;
    hasNoiseAccumulated = true;
    for (ParticleFloats& axis : noiseAccumulated)
        InitArray(axis, 0.0f, m_Capacity, m_Count);
}

void ParticleBuffer::EnsureNoiseSample()
{
    if (hasNoiseSample)
        return;
    hasNoiseSample = true;
    for (ParticleFloats& axis : noiseSample)
        InitArray(axis, 0.0f, m_Capacity, m_Count);
}

void ParticleBuffer::EnsureSpeedModifier()
{
    if (hasSpeedModifier)
        return;
    hasSpeedModifier = true;
    InitArray(speedModifier, 1.0f, m_Capacity, m_Count);
}

void ParticleBuffer::EnsureRibbonGroup()
{
    if (hasRibbonGroup)
        return;
    hasRibbonGroup = true;
    InitArray(ribbonGroup, 0u, m_Capacity, m_Count);
}

void ParticleBuffer::EnsureCustomData(int stream)
{
    if (stream < 0 || stream > 1 || hasCustomData[stream])
        return;
    hasCustomData[stream] = true;
    for (ParticleFloats& component : customData[stream])
        InitArray(component, 0.0f, m_Capacity, m_Count);
}

void ParticleBuffer::EnsureMeshIndex()
{
    if (hasMeshIndex)
        return;
    hasMeshIndex = true;
    InitArray(meshIndex, -1, m_Capacity, m_Count);
}

void ParticleBuffer::EnsureLightBits()
{
    if (hasLightBits)
        return;
    hasLightBits = true;
    lightAttached.words.clear();
    lightAttached.Reserve(m_Capacity);
    lightAttached.Resize(m_Count);
}

void ParticleBuffer::EnsureTrails(int pointCapacity)
{
    if (!hasTrails)
    {
        // Slots of an earlier use start empty again.
        for (size_t i = 0; i < trails.particleCapacity; ++i)
            trails.ResetSlot(i);
    }
    hasTrails = true;
    trails.Resize(m_Capacity, pointCapacity);
}

void ParticleBuffer::SetEmitAccumulatorCount(int n)
{
    n = std::clamp(n, 0, 2);
    for (int k = emitAccumulatorCount; k < n; ++k)
        InitArray(emitAccumulator[k], 0.0f, m_Capacity, m_Count);
    emitAccumulatorCount = n;
}

void ParticleBuffer::SetTriggerBitsEnabled(bool on)
{
    if (on == hasTriggerBits)
        return;
    hasTriggerBits = on;
    if (on)
    {
        triggerInside.Reserve(m_Capacity);
        triggerInside.Resize(m_Count);
        triggerInside.ClearAll();
    }
    else
        triggerInside.words.clear_dealloc();
}

void ParticleBuffer::SetCollisionEventsEnabled(bool on)
{
    collisionEventsEnabled = on;
    if (!on)
        collisionEvents.clear();
}

void ParticleBuffer::ReadScriptParticles(ParticleSystemParticle* records, size_t count, size_t first) const
{
    for (size_t n = 0; n < count; ++n)
    {
        const size_t i = first + n;
        ParticleSystemParticle& r = records[n];
        for (int k = 0; k < 3; ++k)
        {
            r.position[k] = position[k][i];
            r.velocity[k] = velocity[k][i];
            r.animatedVelocity[k] = animatedVelocity[k][i];
            r.initialVelocity[k] = hasInitialVelocity ? initialVelocity[k][i] : 0.0f;
            r.axisOfRotation[k] = hasAxisOfRotation ? axisOfRotation[k][i] : (k == 2 ? 1.0f : 0.0f);
            const bool rotationAxis = k == 2 || has3DRotation;
            r.rotation[k] = rotationAxis ? rotation[k][i] : 0.0f;
            // Without the array the record says the particle does not spin, like every other absent attribute.
            r.angularVelocity[k] = hasAngularVelocity && rotationAxis ? angularVelocity[k][i] : 0.0f;
            r.startSize[k] = startSize[has3DSize ? k : 0][i];
        }
        r.startColor = color[i];
        r.randomSeed = randomSeed[i];
        r.startLifetime = 1.0f / invStartLifetime[i];
        r.remainingLifetime = r.startLifetime * (1.0f - agePercent[i] * 0.01f);
        r.meshIndex = hasMeshIndex ? meshIndex[i] : -1;
        for (int k = 0; k < 2; ++k)
            r.emitAccumulator[k] = k < emitAccumulatorCount ? emitAccumulator[k][i] : 0.0f;
        r.flags = (has3DSize ? ParticleSystemParticle::kFlag3DSize : 0u) |
                  (has3DRotation ? ParticleSystemParticle::kFlag3DRotation : 0u);
    }
}

void ParticleBuffer::WriteScriptParticles(const ParticleSystemParticle* records, size_t count, size_t first)
{
    animatedVelocityZero = false;
    for (size_t n = 0; n < count; ++n)
    {
        const size_t i = first + n;
        const ParticleSystemParticle& r = records[n];
        for (int k = 0; k < 3; ++k)
        {
            position[k].data()[i] = r.position[k];
            velocity[k].data()[i] = r.velocity[k];
            animatedVelocity[k].data()[i] = r.animatedVelocity[k];
            if (hasInitialVelocity)
                initialVelocity[k].data()[i] = r.initialVelocity[k];
            if (hasAxisOfRotation)
                axisOfRotation[k].data()[i] = r.axisOfRotation[k];
            const bool rotationAxis = k == 2 || has3DRotation;
            if (rotationAxis)
                rotation[k].data()[i] = r.rotation[k];
            if (rotationAxis && hasAngularVelocity)
                angularVelocity[k].data()[i] = r.angularVelocity[k];
            if (k == 0 || has3DSize)
                startSize[k].data()[i] = r.startSize[k];
        }
        color.data()[i] = r.startColor;
        randomSeed.data()[i] = r.randomSeed;
        invStartLifetime.data()[i] = 1.0f / r.startLifetime;
        float age;
        if (r.startLifetime == 0.0f || r.startLifetime == std::numeric_limits<float>::infinity())
            age = 0.0f;
        else if (r.remainingLifetime <= 0.0f)
            age = kDeadAge;
        else
            age = (r.startLifetime - r.remainingLifetime) / r.startLifetime * 100.0f;
        agePercent.data()[i] = age;
        if (hasMeshIndex)
            meshIndex.data()[i] = r.meshIndex;
        for (int k = 0; k < emitAccumulatorCount; ++k)
            emitAccumulator[k].data()[i] = r.emitAccumulator[k];
        if (hasTriggerBits && i < m_Count)
            triggerInside.Set(i, false);
    }
}
