#pragma once
// Decides on the main thread how many particles to spawn in each frame, and with which attributes, through its
// blocks. The result lies in the component's CPU buffer mapped as "spawner_output": its first float is the
// spawn count, whose integer part consumers spawn this frame and whose fraction carries into the next. Events
// play and stop it through input slot 0; the outputs of other spawners, mapped as "spawner_input_OnPlay" and
// "spawner_input_OnStop", play it before its blocks run and stop it after, whenever they spawn at least one.

#include "Modules/VFX/Public/Systems/VFXSystem.h"
#include "Modules/VFX/Public/VFXSpawnerState.h"

#include <cstdint>

class VFXAttributeBuffer;
class VFXSpawnerTask;

class VFXSpawnerSystem final : public VFXSystem
{
public:
    // Whether the description can run as a spawner; logs why not.
    static bool Validate(VisualEffect& component, uint32_t systemIndex);
    // Validated, then made under the component's label with no blocks yet.
    static VFXSystem* Create(VisualEffect& component, uint32_t systemIndex);

    VFXSpawnerSystem(VisualEffect& owner, uint32_t systemIndex);
    ~VFXSpawnerSystem() override;

    // Blocks, inputs and the output attribute built again from the description; stopped until the next play.
    void Reset() override;
    void Update(const VFXEvaluationContext& context, VFXFrameBatch& batch) override;
    void SendPlay(const VFXEvaluationContext& context, const VFXEventAttribute* attribute);
    void SendStop(const VFXEvaluationContext& context, const VFXEventAttribute* attribute);
    void Hook1() override;
    void Hook2() override;

    const VFXSpawnerState& GetState() const { return m_State; }
    const dynamic_array<VFXSpawnerTask*>& GetBlocks() const { return m_Blocks; }
    const dynamic_array<uint32_t>& GetPlayInputs() const { return m_PlayInputs; }
    const dynamic_array<uint32_t>& GetStopInputs() const { return m_StopInputs; }
    const dynamic_array<uint32_t>& GetOutputs() const { return m_Outputs; }

private:
    void Clear();
    void PlayFrom(const VFXEvaluationContext& context, const VFXAttributeBuffer& source, uint32_t slot);
    void StopFrom(const VFXEvaluationContext& context, const VFXAttributeBuffer& source, uint32_t slot);
    // The inputs whose buffer spawned at least one, played or stopped through slots from firstSlot on.
    void RunInputs(const VFXEvaluationContext& context, const dynamic_array<uint32_t>& inputs, uint32_t firstSlot,
                   bool play);

    VFXSpawnerState m_State;
    VFXEventAttribute* m_OutputAttribute = nullptr;
    dynamic_array<VFXSpawnerTask*> m_Blocks;
    dynamic_array<uint32_t> m_PlayInputs;
    dynamic_array<uint32_t> m_StopInputs;
    dynamic_array<uint32_t> m_Outputs;
};

// The factory's entry for spawner systems.
VFXSystemTypeFunctions GetVFXSpawnerSystemFunctions();
