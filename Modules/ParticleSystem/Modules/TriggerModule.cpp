/*
 * Sorts particles by whether they lie inside the collected colliders, then reports or kills them.
 * Update gathers the colliders, packs the particles four to a pack with their previous and current
 * positions, and lets the physics services set one inside flag per particle. Enter and exit come
 * from comparing that flag with the inside bit the buffer kept from the previous update. The order
 * is therefore fixed: callbacks and exit kills read the old bits, then the bits are overwritten,
 * then the remaining kills run.
 */
#include "Modules/ParticleSystem/Modules/TriggerModule.h"

#include "Modules/ParticleSystem/Modules/SubModule.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Modules/ParticleSystem/ParticleSystemUpdateJobData.h"
#include "Modules/ParticleSystem/ParticleTempArray.h"
#include "Modules/Physics/Collider.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Interfaces/ParticleCollision2D.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstring>

namespace
{
// Each row holds one value for four particles, so row 4, column 2 is word 18. The copy keeps the
// float's bit pattern; an assignment would convert it to an integer.
void PutFloat(ParticleTriggerPack2D& pack, int row, int column, float value)
{
    std::memcpy(&pack.words[row * 4 + column], &value, sizeof(value));
}

// Half the largest size, times the scale: sizes 2, 3 and 1 at scale 1 give a radius of 1.5.
float TestRadius(const ParticleBuffer& buffer, size_t i, float scale)
{
    const ParticleFloats* sizes = buffer.hasCurrentSize ? buffer.currentSize : buffer.startSize;
    const float size = buffer.has3DSize ? std::max({sizes[0][i], sizes[1][i], sizes[2][i]}) : sizes[0][i];
    return scale * 0.5f * size;
}

// Only ages the particle to the end of its life. Nothing is removed or moved, so the indices held
// in the lists and entries stay valid for the rest of the update.
void KillParticle(ParticleBuffer& buffer, size_t i)
{
    buffer.agePercent[i] = 100.0f;
}
} // namespace

TriggerModule::TriggerModule()
{
    Reset();
}

void TriggerModule::Reset()
{
    enabled = false;
    inside = kKill;
    outside = kIgnore;
    enter = kIgnore;
    exit = kIgnore;
    radiusScale = 1.0f;
}

// Each referenced object adds one collider at most, because the search stops at its first match in
// component order. Both output arrays therefore need room for kShapeCount pointers. Empty or
// unloaded references are skipped, and an object referenced twice is added twice.
void TriggerModule::CollectColliders(Collider** colliders3D, size_t& count3D, Collider2D** colliders2D,
                                     size_t& count2D) const
{
    count3D = count2D = 0;
    for (const PPtr<Component>& shape : collisionShapes)
    {
        // Only what is loaded: this runs on the job's thread.
        Component* component = dynamic_cast<Component*>(Object::IDToPointer(shape.GetInstanceID()));
        if (component == nullptr)
            continue;
        GameObject* gameObject = component->GetGameObjectPtr();
        if (gameObject == nullptr)
            continue;
        for (int k = 0; k < gameObject->GetComponentCount(); ++k)
        {
            Component& candidate = gameObject->GetComponentAtIndex(k);
            if (candidate.Is<Collider>())
            {
                colliders3D[count3D++] = static_cast<Collider*>(&candidate);
                break;
            }
            if (candidate.Is<Collider2D>())
            {
                colliders2D[count2D++] = static_cast<Collider2D*>(&candidate);
                break;
            }
        }
    }
}

// Kills pass a null list: they fire the sub-emitters but are not listed. The seed depends only on
// the system and the particle, so its draws are repeatable. The age goes over in seconds: 50
// percent with an inverse lifetime of 0.25 is 0.5 / 0.25 = 2.
void TriggerModule::ReportParticle(dynamic_array<uint32_t>* list, size_t i, ParticleSystemUpdateJobData& job,
                                   ParticleBuffer& buffer)
{
    if (list != nullptr)
        list->push_back(uint32_t(i));
    const uint64_t subs = job.kindCounts[kSubEmitterTrigger];
    for (uint64_t k = 0; k < subs; ++k)
    {
        const float t = std::clamp(buffer.agePercent[i] * 0.01f, 0.0f, 1.0f);
        ParticleSystemEmissionState emission;
        emission.random.InitState(int32_t(job.settings->randomSeed + buffer.randomSeed[i]));
        ParticleSystem::TriggerSubEmitter(emission, job, buffer, kSubEmitterTrigger, size_t(k), i, 0.0f,
                                          t / buffer.invStartLifetime[i], t, t, 0.0f);
    }
}

void TriggerModule::Update(ParticleSystemUpdateJobData& job, ParticleBuffer& buffer, size_t first, size_t end,
                           const float dt[4]) const
{
    // Inside and outside are rebuilt by each call. The enter and exit lists are not emptied here,
    // so entries from earlier calls stay in them.
    buffer.triggerLists[kInside].resize_uninitialized(0);
    buffer.triggerLists[kOutside].resize_uninitialized(0);
    if (first >= end || (inside == kIgnore && outside == kIgnore && enter == kIgnore && exit == kIgnore))
        return;
    const bool bits = NeedsInsideBits();
    buffer.SetTriggerBitsEnabled(bits);

    Collider* colliders3D[kShapeCount];
    Collider2D* colliders2D[kShapeCount];
    size_t count3D = 0, count2D = 0;
    CollectColliders(colliders3D, count3D, colliders2D, count2D);
    if (count3D == 0 && count2D == 0)
    {
        // With no colliders left, each particle whose bit is still set counts as having left.
        // Clearing the bits afterwards keeps the same exit from being found again next time.
        if (buffer.hasTriggerBits)
        {
            for (size_t i = 0; i < end; ++i)
            {
                if (!buffer.triggerInside.Get(i))
                    continue;
                if (exit == kKill)
                    KillParticle(buffer, i);
                else if (exit == kCallback)
                    buffer.triggerLists[kExit].push_back(uint32_t(i));
            }
            buffer.triggerInside.ClearAll();
        }
        return;
    }

    const size_t n = end - first;
    const size_t packCount = (n + 3) / 4;
    ParticleTempArray<ParticleTriggerPack2D> packs(packCount);
    const bool world = job.settings->moveWithTransform == 1;
    const Matrix4x4f& toWorld = job.state->simulationMatrix;
    for (size_t p = 0; p < packCount; ++p)
    {
        ParticleTriggerPack2D& pack = packs[p];
        for (int c = 0; c < 4; ++c)
        {
            const size_t at = first + p * 4 + size_t(c);
            // Unused places in the last pack repeat its first particle, so no data past the end is
            // read. With 5 particles from 0, places 1 to 3 of the second pack copy particle 4;
            // their flags are never looked at.
            const size_t i = at < end ? at : first + p * 4;
            Vector3f position(buffer.position[0][i], buffer.position[1][i], buffer.position[2][i]);
            Vector3f previous;
            // The previous position is found by stepping back along the velocity. Place c of each
            // pack uses dt[c].
            for (int a = 0; a < 3; ++a)
                previous[a] = position[a] - (buffer.velocity[a][i] + buffer.animatedVelocity[a][i]) * dt[c];
            if (!world)
            {
                position = toWorld.MultiplyPoint3(position);
                previous = toWorld.MultiplyPoint3(previous);
            }
            pack.words[c] = uint32_t(at);
            for (int a = 0; a < 3; ++a)
            {
                PutFloat(pack, 1 + a, c, previous[a]);
                PutFloat(pack, 4 + a, c, position[a]);
            }
            PutFloat(pack, 7, c, TestRadius(buffer, i, radiusScale));
            pack.Flag(c) = 0;
        }
    }
    // A service that is missing finds nothing inside its colliders.
    if (count3D > 0)
        if (IRaycast* raycast = GetIRaycast())
            raycast->TestParticleTriggers(packs.data(), packCount, colliders3D, count3D);
    if (count2D > 0)
        if (IPhysics2D* physics2D = GetIPhysics2D())
            physics2D->TestParticleTriggers(packs.data(), packCount, colliders2D, count2D);

    ParticleTempArray<uint32_t> entries(n);
    // Index and flag share one word: particle 5 inside becomes 11, and 11 >> 1 gives 5 back. The
    // index must fit in 31 bits.
    for (size_t k = 0; k < n; ++k)
        entries[k] = uint32_t((first + k) << 1) | (packs[k / 4].Flag(int(k & 3)) & 1u);
    auto each = [&](bool wantInside, auto&& action) {
        for (size_t k = 0; k < n; ++k)
            if (((entries[k] & 1u) != 0) == wantInside)
                action(size_t(entries[k] >> 1));
    };
    dynamic_array<uint32_t>* lists = buffer.triggerLists;
    if (inside == kCallback)
        each(true, [&](size_t i) { ReportParticle(&lists[kInside], i, job, buffer); });
    if (outside == kCallback)
        each(false, [&](size_t i) { ReportParticle(&lists[kOutside], i, job, buffer); });
    if (enter == kCallback)
        each(true, [&](size_t i) {
            if (!buffer.triggerInside.Get(i))
                ReportParticle(&lists[kEnter], i, job, buffer);
        });
    if (exit == kCallback)
        each(false, [&](size_t i) {
            if (buffer.triggerInside.Get(i))
                ReportParticle(&lists[kExit], i, job, buffer);
        });
    if (exit == kKill)
        each(false, [&](size_t i) {
            if (buffer.triggerInside.Get(i))
            {
                // Killing first makes the report see an age of 100 percent, so the sub-emitters
                // are given the end of the particle's life.
                KillParticle(buffer, i);
                ReportParticle(nullptr, i, job, buffer);
            }
        });
    if (bits)
        for (size_t k = 0; k < n; ++k)
            buffer.triggerInside.Set(entries[k] >> 1, (entries[k] & 1u) != 0);
    // Killing on enter needs no old bits: whatever is found inside dies at once. One shared pass
    // also keeps a particle from being reported twice when both conditions kill.
    if (inside == kKill || enter == kKill)
        each(true, [&](size_t i) {
            KillParticle(buffer, i);
            ReportParticle(nullptr, i, job, buffer);
        });
    if (outside == kKill)
        each(false, [&](size_t i) {
            KillParticle(buffer, i);
            ReportParticle(nullptr, i, job, buffer);
        });
}
