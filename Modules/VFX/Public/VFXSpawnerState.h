#pragma once
// The running state of one spawner: whether it plays, for how long, the length of the current frame, and its
// output attributes (an event attribute over the spawner's output buffer), whose first float is the number of
// particles to spawn this frame. It keeps one copy plan per distinct input layout: input slot 0 is an event
// payload laid out as the asset's event attributes, slots 1 to P the spawner's OnPlay inputs and P+1 to P+S its
// OnStop inputs, each a CPU buffer of the component.

#include "Modules/VFX/Public/VFXAttributeBuffer.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class VFXEventAttribute;
class VisualEffect;

class VFXSpawnerState
{
public:
    typedef dynamic_array<VFXAttributeBuffer::CopyStep> Plan;

    explicit VFXSpawnerState(MemLabelId label = kMemDynamicArray);
    ~VFXSpawnerState();
    VFXSpawnerState(const VFXSpawnerState&) = delete;
    VFXSpawnerState& operator=(const VFXSpawnerState&) = delete;

    // The state's attribute destroyed (VFXEventAttribute::Destroy), its plans released, the state freed.
    static void Destroy(VFXSpawnerState* state, MemLabelId label);

    // Plans from the asset's default event attribute and from each input buffer of the component into the
    // attribute's buffer; inputs of equal plans share one. Not playing, no time, afterwards. An input index
    // outside the component's CPU buffers plans nothing for its slot.
    void BuildPlans(const VisualEffect& component, VFXEventAttribute* attribute,
                    const dynamic_array<uint32_t>& playInputs, const dynamic_array<uint32_t>& stopInputs);

    // Start or stop, copying the source's first element through the slot's plan into the output's first element,
    // only the words both hold. Play restarts the time, Stop keeps it.
    void Play(const VFXAttributeBuffer& source, uint32_t slot);
    void Stop(const VFXAttributeBuffer& source, uint32_t slot);

    // The frame's length, and no particle to spawn yet.
    void BeginFrame(float deltaTime);
    void AdvanceTime() { m_TotalTime += m_DeltaTime; }
    // The first float of the output attributes; null when the output holds no word.
    float* SpawnCount() const;

    bool IsPlaying() const { return m_Playing; }
    float TotalTime() const { return m_TotalTime; }
    float DeltaTime() const { return m_DeltaTime; }
    VFXEventAttribute* Attribute() const { return m_EventAttribute; }
    void DetachAttribute() { m_EventAttribute = nullptr; }
    const dynamic_array<Plan>& GetCopyPlans() const { return m_CopyPlans; }
    const dynamic_array<uint32_t>& GetSlotPlans() const { return m_SlotPlans; }

private:
    void AddPlan(const VFXAttributeBuffer& source, const VFXAttributeBuffer& destination);
    void Copy(const VFXAttributeBuffer& source, uint32_t slot);

    bool m_Playing = false;
    float m_TotalTime = 0.0f;
    float m_DeltaTime = 0.0f;
    VFXEventAttribute* m_EventAttribute = nullptr;
    dynamic_array<Plan> m_CopyPlans;
    dynamic_array<uint32_t> m_SlotPlans;
};
