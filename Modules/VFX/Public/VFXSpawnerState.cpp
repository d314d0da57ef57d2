/*
 * Tracks whether a spawner plays and for how long, and copies event or input attributes into its
 * output buffer. BuildPlans must run first: it stores the event attribute and maps each input slot
 * to a copy plan, with equal plans stored once. Play and Stop then change the state and run the
 * plan of the given slot through Copy. BeginFrame sets the frame length and zeroes the spawn
 * count, which is the first word of that same output buffer.
 */
#include "Modules/VFX/Public/VFXSpawnerState.h"

#include "Modules/VFX/Public/VFXEventAttribute.h"
#include "Modules/VFX/Public/VisualEffect.h"
#include "Modules/VFX/Public/VisualEffectAsset.h"
#include "Runtime/Allocator/MemoryMacros.h"

#include <algorithm>
#include <cstring>

namespace
{
namespace spawnerstate
{
// Words of the first element a buffer holds: none without elements (a capacity of 0 keeps its layout).
uint64_t FirstElementWords(const VFXAttributeBuffer& buffer)
{
    // The smaller of stride and stored words counts, so a stride of 12 over 10 stored words gives
    // 10 and accesses stay inside the data.
    return buffer.GetCapacity() > 0 ? std::min<uint64_t>(buffer.GetStride(), buffer.GetData().size()) : 0;
}
} // namespace spawnerstate
} // namespace

VFXSpawnerState::VFXSpawnerState(MemLabelId label) : m_CopyPlans(label), m_SlotPlans(label) {}

VFXSpawnerState::~VFXSpawnerState() = default;

void VFXSpawnerState::Destroy(VFXSpawnerState* state, MemLabelId label)
{
    if (state == nullptr)
        return;
    // The defaulted destructor does not touch the attribute, so deleting a state directly would
    // leave it behind. The label is used for both the attribute and the state.
    VFXEventAttribute::Destroy(state->m_EventAttribute, label);
    state->m_EventAttribute = nullptr;
    state->m_SlotPlans.clear_dealloc();
    for (Plan& plan : state->m_CopyPlans)
        plan.clear_dealloc();
    state->m_CopyPlans.clear_dealloc();
    ZORVA_DELETE(state, label);
}

void VFXSpawnerState::AddPlan(const VFXAttributeBuffer& source, const VFXAttributeBuffer& destination)
{
    Plan plan(m_CopyPlans.get_memory_label());
    VFXAttributeBuffer::BuildCopyPlan(plan, source, destination);
    // Steps are compared one by one, and the first equal plan is reused. Four slots whose second
    // input matches slot 0 could give slot plans 0, 1, 0, 2 with three stored plans.
    for (size_t i = 0; i < m_CopyPlans.size(); ++i)
    {
        const Plan& existing = m_CopyPlans[i];
        if (existing.size() == plan.size() && std::equal(existing.begin(), existing.end(), plan.begin()))
        {
            m_SlotPlans.push_back(uint32_t(i));
            return;
        }
    }
    m_SlotPlans.push_back(uint32_t(m_CopyPlans.size()));
    m_CopyPlans.push_back(plan);
}

void VFXSpawnerState::BuildPlans(const VisualEffect& component, VFXEventAttribute* attribute,
                                 const dynamic_array<uint32_t>& playInputs, const dynamic_array<uint32_t>& stopInputs)
{
    m_EventAttribute = attribute;
    for (Plan& plan : m_CopyPlans)
        plan.clear_dealloc();
    m_CopyPlans.clear();
    m_SlotPlans.clear();
    // The extra slot is slot 0, the event payload. Two play inputs and one stop input make four
    // slots: 0 for the payload, 1 and 2 for play, 3 for stop.
    const size_t slots = playInputs.size() + stopInputs.size() + 1;
    m_CopyPlans.reserve(slots);
    m_SlotPlans.reserve(slots);
    const VFXAttributeBuffer empty;
    const VFXAttributeBuffer& destination =
        attribute != nullptr && attribute->GetBuffer() != nullptr ? *attribute->GetBuffer() : empty;
    const VisualEffectAsset* asset = component.GetAsset();
    // This call must stay first, and play inputs must precede stop inputs, because AddPlan appends
    // and the slot number is simply the position.
    AddPlan(asset != nullptr ? asset->GetDefaultAttributeBuffer() : empty, destination);
    const dynamic_array<VFXAttributeBuffer>& buffers = component.GetCPUBuffers();
    for (const dynamic_array<uint32_t>* inputs : {&playInputs, &stopInputs})
        for (const uint32_t input : *inputs)
            AddPlan(input < buffers.size() ? buffers[input] : empty, destination);
    m_Playing = false;
    m_TotalTime = 0.0f;
    m_DeltaTime = 0.0f;
}

void VFXSpawnerState::Copy(const VFXAttributeBuffer& source, uint32_t slot)
{
    using namespace spawnerstate;
    VFXAttributeBuffer* output = m_EventAttribute != nullptr ? m_EventAttribute->GetBuffer() : nullptr;
    if (output == nullptr || slot >= m_SlotPlans.size() || m_SlotPlans[slot] >= m_CopyPlans.size())
        return;
    const uint64_t sourceWords = FirstElementWords(source);
    const uint64_t destinationWords = FirstElementWords(*output);
    for (const VFXAttributeBuffer::CopyStep& step : m_CopyPlans[m_SlotPlans[slot]])
    {
        // Besides skipping steps that start outside either element, this keeps the unsigned
        // subtractions below from wrapping around.
        if (step.sourceOffset >= sourceWords || step.destinationOffset >= destinationWords)
            continue;
        // The buffer passed in may be shorter than the one the plan was built from. A step of 4
        // words at source offset 6 in an 8-word element copies at most 2.
        const uint64_t count = std::min<uint64_t>(
            {step.count, sourceWords - step.sourceOffset, destinationWords - step.destinationOffset});
        std::memcpy(output->GetData().data() + step.destinationOffset, source.GetData().data() + step.sourceOffset,
                    size_t(count) * sizeof(uint32_t));
    }
}

void VFXSpawnerState::Play(const VFXAttributeBuffer& source, uint32_t slot)
{
    m_TotalTime = 0.0f;
    m_Playing = true;
    // The plan can also cover the first output word, which SpawnCount exposes, so a copy may
    // replace the count that BeginFrame zeroed.
    Copy(source, slot);
}

void VFXSpawnerState::Stop(const VFXAttributeBuffer& source, uint32_t slot)
{
    m_Playing = false;
    Copy(source, slot);
}

void VFXSpawnerState::BeginFrame(float deltaTime)
{
    m_DeltaTime = deltaTime;
    if (float* count = SpawnCount())
        *count = 0.0f;
}

float* VFXSpawnerState::SpawnCount() const
{
    VFXAttributeBuffer* output = m_EventAttribute != nullptr ? m_EventAttribute->GetBuffer() : nullptr;
    if (output == nullptr || spawnerstate::FirstElementWords(*output) == 0)
        return nullptr;
    // The pointer goes straight into the buffer's storage, so it should not be kept across a
    // change of that buffer.
    return reinterpret_cast<float*>(output->GetData().data());
}
