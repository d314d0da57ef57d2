/*
 * Turns play and stop events, and the counts of other spawners, into this spawner's own count for
 * the frame. Create makes a system only from a description that Validate accepts; a separate Reset
 * then builds the input lists, the output attribute, the state's plans and the blocks, in that
 * order, because blocks may consult the state when initialized. Update runs the play inputs, the
 * blocks and then the stop inputs. The output attribute borrows a CPU buffer of the component, so
 * Clear detaches that buffer before destroying the attribute.
 */
#include "Modules/VFX/Public/Systems/VFXSpawnerSystem.h"

#include "Modules/VFX/Public/Systems/VFXSpawnerTask.h"
#include "Modules/VFX/Public/VFXEventAttribute.h"
#include "Modules/VFX/Public/VisualEffect.h"
#include "Modules/VFX/Public/VisualEffectAsset.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cmath>
#include <cstdarg>
#include <cstring>

namespace
{
namespace spawnersystem
{
const char* const kSpawnerSource = "Modules/VFX/Public/Systems/VFXSpawnerSystem";

struct BufferNames
{
    FastPropertyName playInput{"spawner_input_OnPlay"};
    FastPropertyName stopInput{"spawner_input_OnStop"};
    FastPropertyName output{"spawner_output"};
    FastPropertyName spawnCount{"spawnCount"};
};
const BufferNames& SpawnerBufferNames()
{
    // Built at the first call instead of during static initialization, so it does not depend on
    // the order in which other globals are set up.
    static const BufferNames names;
    return names;
}

// Declared apart from the definition to carry the format attribute, which lets the compiler check
// the arguments against the format string.
void LogSpawnerError(int line, const char* format, ...) __attribute__((format(printf, 2, 3)));
void LogSpawnerError(int line, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const core::string message = VFormat(format, arguments);
    va_end(arguments);
    // The finished message goes through "%s", so a percent sign in a buffer's name is not taken
    // for a format specifier.
    DebugStringToFilePrintf(kSpawnerSource, line, kLogModeError, "%s", message.c_str());
}

// A buffer a spawner reads or writes holds the float "spawnCount" at word 0 of an element it has: a buffer of
// no element keeps its layout but holds no word to read.
bool HoldsSpawnCount(const VFXAttributeBuffer& buffer)
{
    int32_t type;
    uint32_t offset;
    // FindAttribute comes first because type and offset have no value until it succeeds. The
    // offset must be 0 since FirstFloat reads word 0 without looking at the layout.
    return buffer.FindAttribute(SpawnerBufferNames().spawnCount.index, type, offset) && type == kVFXValueFloat &&
           offset == 0 && buffer.GetCapacity() > 0 && buffer.GetStride() > 0 && !buffer.GetData().empty();
}

float FirstFloat(const VFXAttributeBuffer& buffer)
{
    // Zero lies below the threshold of 1 in RunInputs, so an input without elements counts as one
    // that spawned nothing.
    if (buffer.GetCapacity() == 0 || buffer.GetData().empty())
        return 0.0f;
    float value;
    std::memcpy(&value, buffer.GetData().data(), sizeof(value));
    return value;
}

// Stands in for the attributes of an event that brings none, so that PlayFrom and StopFrom can
// take a reference.
const VFXAttributeBuffer& EmptyBuffer()
{
    static const VFXAttributeBuffer empty;
    return empty;
}
} // namespace spawnersystem
} // namespace

using namespace spawnersystem;

VFXSystemTypeFunctions GetVFXSpawnerSystemFunctions()
{
    VFXSystemTypeFunctions functions;
    functions.validate = &VFXSpawnerSystem::Validate;
    functions.create = &VFXSpawnerSystem::Create;
    // The cast requires that the system passed in was made by this table's create function.
    functions.play = [](VFXSystem& system, const VFXEvaluationContext& context, const VFXEventAttribute* attribute)
    { static_cast<VFXSpawnerSystem&>(system).SendPlay(context, attribute); };
    functions.stop = [](VFXSystem& system, const VFXEvaluationContext& context, const VFXEventAttribute* attribute)
    { static_cast<VFXSpawnerSystem&>(system).SendStop(context, attribute); };
    return functions;
}

bool VFXSpawnerSystem::Validate(VisualEffect& component, uint32_t systemIndex)
{
    const VisualEffectAsset* asset = component.GetAsset();
    // This case returns false without a message, unlike the ones below.
    if (asset == nullptr || systemIndex >= asset->GetSystemDescs().size())
        return false;
    const VFXSystemDesc& desc = asset->GetSystemDescs()[systemIndex];
    if (desc.type != kVFXSpawnerSystem)
    {
        LogSpawnerError(__LINE__, "Unexpected base type for VFXSpawnerSystem");
        return false;
    }
    // Only one bit is tested. A type such as 0x10000006 passes here, but CreateSpawnerTask has no
    // case for it, so Reset logs it and leaves that block out.
    for (size_t i = 0; i < desc.tasks.size(); ++i)
        if ((uint32_t(desc.tasks[i].type) & 0x10000000u) == 0)
        {
            LogSpawnerError(__LINE__, "Unexpected task in spawner at : %i", int32_t(i));
            return false;
        }
    const dynamic_array<VFXAttributeBuffer>& buffers = component.GetCPUBuffers();
    bool hasOutput = false;
    for (const VFXMapping& mapping : desc.buffers)
    {
        const FastPropertyName& name = mapping.nameId;
        if (name != SpawnerBufferNames().playInput && name != SpawnerBufferNames().stopInput &&
            name != SpawnerBufferNames().output)
        {
            LogSpawnerError(__LINE__, "Unexpected buffer output : %s", name.GetName());
            return false;
        }
        // Reset converts these indices to uint32_t without checking the sign, so a negative one
        // has to be refused here.
        if (mapping.index < 0 || size_t(mapping.index) >= buffers.size())
        {
            LogSpawnerError(__LINE__, "BufferMapping is out of range : %i (max %i)", mapping.index,
                            int32_t(buffers.size()));
            return false;
        }
        if (!HoldsSpawnCount(buffers[mapping.index]))
        {
            LogSpawnerError(__LINE__, "VFXCPUBuffer except a spawnCount in the layout");
            return false;
        }
        // More than one output is accepted; Reset attaches the first in mapping order.
        hasOutput = hasOutput || name == SpawnerBufferNames().output;
    }
    if (!hasOutput)
    {
        LogSpawnerError(__LINE__, "Unable to retrieve expected spawner_output");
        return false;
    }
    return true;
}

VFXSystem* VFXSpawnerSystem::Create(VisualEffect& component, uint32_t systemIndex)
{
    if (!Validate(component, systemIndex))
        return nullptr;
    return ZORVA_NEW(VFXSpawnerSystem, component.GetMemoryLabel())(component, systemIndex);
}

VFXSpawnerSystem::VFXSpawnerSystem(VisualEffect& owner, uint32_t systemIndex)
    : VFXSystem(owner, systemIndex), m_State(owner.GetMemoryLabel()), m_Blocks(owner.GetMemoryLabel()),
      m_PlayInputs(owner.GetMemoryLabel()), m_StopInputs(owner.GetMemoryLabel()), m_Outputs(owner.GetMemoryLabel())
{
}

VFXSpawnerSystem::~VFXSpawnerSystem()
{
    Clear();
}

void VFXSpawnerSystem::Clear()
{
    const MemLabelId label = GetMemoryLabel();
    for (VFXSpawnerTask* block : m_Blocks)
    {
        // Release comes before the delete because a block may hold things its destructor does not
        // free, such as the host object of a scripted block.
        block->Release();
        ZORVA_DELETE(block, label);
    }
    m_Blocks.clear_dealloc();
    m_PlayInputs.clear_dealloc();
    m_StopInputs.clear_dealloc();
    m_Outputs.clear_dealloc();
    // The state lets go of the attribute before it is destroyed below.
    m_State.DetachAttribute();
    if (m_OutputAttribute != nullptr)
    {
        m_OutputAttribute->DetachBuffer();
        VFXEventAttribute::Destroy(m_OutputAttribute, label);
        m_OutputAttribute = nullptr;
    }
}

void VFXSpawnerSystem::Reset()
{
    // Makes Reset repeatable: without it the lists would gather duplicate indices and the old
    // blocks would stay in m_Blocks.
    Clear();
    const VFXSystemDesc& desc = GetDesc();
    for (const VFXMapping& mapping : desc.buffers)
    {
        const uint32_t index = uint32_t(mapping.index);
        // The lists keep mapping order, and an input's position in its list decides its slot in
        // RunInputs.
        if (mapping.nameId == SpawnerBufferNames().playInput)
            m_PlayInputs.push_back(index);
        else if (mapping.nameId == SpawnerBufferNames().stopInput)
            m_StopInputs.push_back(index);
        else if (mapping.nameId == SpawnerBufferNames().output)
            m_Outputs.push_back(index);
        else
            LogSpawnerError(__LINE__, "Invalid bufferMapping: %s", mapping.nameId.GetName());
    }

    VisualEffect& component = GetOwner();
    dynamic_array<VFXAttributeBuffer>& buffers = component.GetCPUBuffers();
    const MemLabelId label = GetMemoryLabel();
    m_OutputAttribute = VFXEventAttribute::Create(label);
    // It borrows the component's buffer: the one it was made with goes at once.
    VFXAttributeBuffer* own = m_OutputAttribute->GetBuffer();
    ZORVA_DELETE(own, label);
    // The attribute keeps the address of an array element, so the component's buffer array must
    // not be reallocated while it is attached. Without an output in range the attribute has no
    // buffer.
    m_OutputAttribute->SetBuffer(!m_Outputs.empty() && m_Outputs[0] < buffers.size() ? &buffers[m_Outputs[0]]
                                                                                     : nullptr);
    // Needs the finished input lists and the attached output, and must precede the blocks:
    // VFXSpawnerSetAttribute looks up its target through the state's attribute.
    m_State.BuildPlans(component, m_OutputAttribute, m_PlayInputs, m_StopInputs);

    m_Blocks.reserve(desc.tasks.size());
    for (const VFXTaskDesc& task : desc.tasks)
    {
        VFXSpawnerTask* block = CreateSpawnerTask(task.type, label);
        if (block == nullptr)
        {
            LogSpawnerError(__LINE__, "Failed to create spawner task");
            // The remaining blocks still run, so m_Blocks can be shorter than desc.tasks and its
            // indices need not match.
            continue;
        }
        block->Initialize(component, task, m_State);
        m_Blocks.push_back(block);
    }
}

void VFXSpawnerSystem::PlayFrom(const VFXEvaluationContext& context, const VFXAttributeBuffer& source, uint32_t slot)
{
    // The state changes before the blocks are told, so OnPlay already sees the state that this
    // play produced.
    m_State.Play(source, slot);
    RandomGenerator fallback;
    RandomGenerator& random = context.random != nullptr ? *context.random : fallback;
    VisualEffect& component = GetOwner();
    for (VFXSpawnerTask* block : m_Blocks)
        block->OnPlay(component.GetValueContainer(), m_State, random, component);
}

void VFXSpawnerSystem::StopFrom(const VFXEvaluationContext& context, const VFXAttributeBuffer& source, uint32_t slot)
{
    // As in PlayFrom, the state is stopped first and the blocks see it stopped.
    m_State.Stop(source, slot);
    RandomGenerator fallback;
    RandomGenerator& random = context.random != nullptr ? *context.random : fallback;
    VisualEffect& component = GetOwner();
    for (VFXSpawnerTask* block : m_Blocks)
        block->OnStop(component.GetValueContainer(), m_State, random, component);
}

void VFXSpawnerSystem::SendPlay(const VFXEvaluationContext& context, const VFXEventAttribute* attribute)
{
    const VFXAttributeBuffer* source = attribute != nullptr ? attribute->GetBuffer() : nullptr;
    // Events use slot 0; the inputs of Update start at slot 1.
    PlayFrom(context, source != nullptr ? *source : EmptyBuffer(), 0);
}

void VFXSpawnerSystem::SendStop(const VFXEvaluationContext& context, const VFXEventAttribute* attribute)
{
    const VFXAttributeBuffer* source = attribute != nullptr ? attribute->GetBuffer() : nullptr;
    StopFrom(context, source != nullptr ? *source : EmptyBuffer(), 0);
}

void VFXSpawnerSystem::RunInputs(const VFXEvaluationContext& context, const dynamic_array<uint32_t>& inputs,
                                 uint32_t firstSlot, bool play)
{
    const dynamic_array<VFXAttributeBuffer>& buffers = GetOwner().GetCPUBuffers();
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        if (inputs[i] >= buffers.size())
            continue;
        const VFXAttributeBuffer& source = buffers[inputs[i]];
        // Written as a negated comparison so that a NaN count is skipped as well. A count of 0.9
        // does not trigger the input, 1.0 does.
        if (!(FirstFloat(source) >= 1.0f))
            continue;
        // The count accumulated so far is this spawner's own, whatever the input's attributes hold.
        float* spawnCount = m_State.SpawnCount();
        // If 0.4 has been carried over and the play leaves 3 in the count, 0.4 is put back
        // afterwards.
        const float saved = spawnCount != nullptr ? *spawnCount : 0.0f;
        if (play)
            PlayFrom(context, source, firstSlot + uint32_t(i));
        else
            StopFrom(context, source, firstSlot + uint32_t(i));
        if (spawnCount != nullptr)
            *spawnCount = saved;
    }
}

void VFXSpawnerSystem::Update(const VFXEvaluationContext& context, VFXFrameBatch&)
{
    RunInputs(context, m_PlayInputs, 1, true);
    float* spawnCount = m_State.SpawnCount();
    // Taken before BeginFrame and the blocks touch the count. A count of 2.75 from the last frame
    // gives 0.75; if the blocks then leave 0.5, the sum written below is 1.25, of which consumers
    // spawn one and 0.25 carries on.
    const float fraction = spawnCount != nullptr ? *spawnCount - std::trunc(*spawnCount) : 0.0f;
    m_State.BeginFrame(context.deltaTime);
    RandomGenerator fallback;
    RandomGenerator& random = context.random != nullptr ? *context.random : fallback;
    VisualEffect& component = GetOwner();
    for (VFXSpawnerTask* block : m_Blocks)
        block->OnUpdate(component.GetValueContainer(), m_State, random, component);
    // Follows the blocks, so the TotalTime() they compared against does not include this step.
    m_State.AdvanceTime();
    if (spawnCount != nullptr)
        *spawnCount = fraction + *spawnCount;
    // Stop slots follow the play slots: with two play inputs in slots 1 and 2, the first stop
    // input gets slot 3. Running last, and with the count restored by RunInputs, a stop leaves
    // this frame's count as it is.
    RunInputs(context, m_StopInputs, uint32_t(m_PlayInputs.size()) + 1, false);
}

void VFXSpawnerSystem::Hook1()
{
    for (VFXSpawnerTask* block : m_Blocks)
        block->Hook1();
}

void VFXSpawnerSystem::Hook2()
{
    for (VFXSpawnerTask* block : m_Blocks)
        block->Hook2();
}
