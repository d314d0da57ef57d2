#pragma once
// Triggers: after each step the particles are tested against the first collider of up to six game objects, and
// each of four conditions (inside, outside, entered, left) ignores them, kills them or lists them for the
// "OnParticleTrigger" message; killed and listed particles fire the trigger sub-emitters. The geometry is the
// physics modules': the module packs the particles four by four and asks the 3D and the 2D service.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

class Collider;
class Collider2D;
class Component;
class ParticleBuffer;
struct ParticleSystemUpdateJobData;

class TriggerModule : public ParticleSystemModule
{
public:
    enum Action
    {
        kIgnore = 0,
        kKill = 1,
        kCallback = 2,
    };
    // The buffer's trigger lists, by condition.
    enum List
    {
        kInside = 0,
        kOutside = 1,
        kEnter = 2,
        kExit = 3,
    };
    static constexpr int kShapeCount = 6;

    TriggerModule();
    void Reset() override;

    void Update(ParticleSystemUpdateJobData& job, ParticleBuffer& buffer, size_t first, size_t end,
                const float dt[4]) const;
    // The first 3D or 2D collider of each referenced game object, from loaded objects only.
    void CollectColliders(Collider** colliders3D, size_t& count3D, Collider2D** colliders2D, size_t& count2D) const;
    bool NeedsInsideBits() const { return enter == kCallback || exit == kKill || exit == kCallback; }

    static const char* GetTypeString() { return "TriggerModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    int32_t inside;
    int32_t outside;
    int32_t enter;
    int32_t exit;
    float radiusScale;
    PPtr<Component> collisionShapes[kShapeCount];

private:
    static void ReportParticle(dynamic_array<uint32_t>* list, size_t i, ParticleSystemUpdateJobData& job,
                               ParticleBuffer& buffer);
    void LimitValues()
    {
        inside = std::clamp(inside, 0, 2);
        outside = std::clamp(outside, 0, 2);
        enter = std::clamp(enter, 0, 2);
        exit = std::clamp(exit, 0, 2);
        radiusScale = std::max(radiusScale, 0.0001f);
    }
};

template <class TransferFunction> void TriggerModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(collisionShapes[0], "collisionShape0");
    transfer.Transfer(collisionShapes[1], "collisionShape1");
    transfer.Transfer(collisionShapes[2], "collisionShape2");
    transfer.Transfer(collisionShapes[3], "collisionShape3");
    transfer.Transfer(collisionShapes[4], "collisionShape4");
    transfer.Transfer(collisionShapes[5], "collisionShape5");
    transfer.Transfer(inside, "inside");
    transfer.Transfer(outside, "outside");
    transfer.Transfer(enter, "enter");
    transfer.Transfer(exit, "exit");
    transfer.Transfer(radiusScale, "radiusScale");
    LimitValues();
}
