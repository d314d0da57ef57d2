/*
 * Builds and tears down the data a controller changes while it plays, and packs its memory into
 * one relocatable block. Both halves come from the ControllerConstant: the memory takes its
 * default states, weights and values, while the workspace takes only sizes and a borrowed pointer
 * to the value descriptions. A creator returns null only when its own record cannot be allocated;
 * an array that fails later leaves its count at 0, so loops skip it. Created objects are many
 * separate allocations and go to the matching destroy function with the same allocator, whereas a
 * snapshot or restored memory is a single allocation.
 */
#include "Modules/Animation/kestrane/controller/ControllerMemory.h"

#include "Modules/Animation/kestrane/DataBlock.h"
#include "Modules/Animation/kestrane/OffsetPtrTransfer.h"
#include "Modules/Animation/kestrane/ValueArray.h"
#include "Modules/Animation/kestrane/controller/BlendTree.h"
#include "Modules/Animation/kestrane/controller/ControllerConstant.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <algorithm>
#include <cstring>

namespace kestrane
{
// The calls follow the order in which the struct declares these fields. A snapshot's bytes are
// used in place as the struct, so moving a call without moving the field would leave values at the
// wrong offsets.
template <class TransferFunction> void StateMachineMemory::Transfer(TransferFunction& transfer)
{
    // The count travels with its array in this one call, which is why m_MotionSetCount has no
    // transfer of its own.
    TransferArray(transfer, "m_SynchronizedLayerAutoWeightArray", m_MotionSetCount, m_SynchronizedLayerAutoWeightArray);
    transfer.Transfer(m_CurrentStateIndex, "m_CurrentStateIndex");
    transfer.Transfer(m_NextStateIndex, "m_NextStateIndex");
    transfer.Transfer(m_ExitedStateIndex, "m_ExitedStateIndex");
    transfer.Transfer(m_LastNextStateIndex, "m_LastNextStateIndex");
    transfer.Transfer(m_TransitionIndex, "m_TransitionIndex");
    transfer.Transfer(m_TransitionSource, "m_TransitionSource");
    transfer.Transfer(m_SelectorFlags, "m_SelectorFlags");
    transfer.Transfer(m_CurrentStateTime, "m_CurrentStateTime");
    transfer.Transfer(m_NextStateTime, "m_NextStateTime");
    transfer.Transfer(m_LastNextStateTime, "m_LastNextStateTime");
    transfer.Transfer(m_ExitedStateTime, "m_ExitedStateTime");
    transfer.Transfer(m_CurrentStateDuration, "m_CurrentStateDuration");
    transfer.Transfer(m_NextStateDuration, "m_NextStateDuration");
    transfer.Transfer(m_NextStateMotionLength, "m_NextStateMotionLength");
    transfer.Transfer(m_ExitedStateDuration, "m_ExitedStateDuration");
    transfer.Transfer(m_LastNextStateDuration, "m_LastNextStateDuration");
    transfer.Transfer(m_CurrentStateSpeedMultiplier, "m_CurrentStateSpeedMultiplier");
    transfer.Transfer(m_NextStateSpeedMultiplier, "m_NextStateSpeedMultiplier");
    transfer.Transfer(m_ExitedStateSpeedMultiplier, "m_ExitedStateSpeedMultiplier");
    transfer.Transfer(m_LastNextStateSpeedMultiplier, "m_LastNextStateSpeedMultiplier");
    transfer.Transfer(m_TransitionStartTime, "m_TransitionStartTime");
    transfer.Transfer(m_TransitionTime, "m_TransitionTime");
    transfer.Transfer(m_ActiveTransitionDuration, "m_ActiveTransitionDuration");
    transfer.Transfer(m_ActiveTransitionOffset, "m_ActiveTransitionOffset");
    transfer.Transfer(m_InInterruptedTransition, "m_InInterruptedTransition");
    transfer.Transfer(m_InTransition, "m_InTransition");
    transfer.Transfer(m_RequestedTransition, "m_RequestedTransition");
    transfer.Transfer(m_TimeCarryPending, "m_TimeCarryPending");
    transfer.Transfer(m_FixedDuration, "m_FixedDuration");
    transfer.Transfer(m_PromotePending, "m_PromotePending");
    transfer.Transfer(m_RebindMotions, "m_RebindMotions");
    transfer.Transfer(m_PlayedBack, "m_PlayedBack");
    transfer.Align();
}

template <class TransferFunction> void ControllerMemory::Transfer(TransferFunction& transfer)
{
    // As with the motion sets, both counts are handed over with their arrays, the machines as
    // references to separate StateMachineMemory records.
    TransferArray(transfer, "m_StateMachineMemory", m_StateMachineCount, m_StateMachineMemory);
    TransferArray(transfer, "m_LayerWeights", m_LayerCount, m_LayerWeights);
    transfer.Transfer(m_Values, "m_Values");
    transfer.Transfer(m_UpdateStage, "m_UpdateStage");
    transfer.Transfer(m_Restored, "m_Restored");
    // The single flag before this leaves the data off its alignment, so padding follows it.
    transfer.Align();
}

// The Transfer bodies are defined in this source file and only declared in the header, so other
// source files can link against them only if they are instantiated here.
KESTRANE_INSTANTIATE_TRANSFER(StateMachineMemory)
KESTRANE_INSTANTIATE_TRANSFER(ControllerMemory)

namespace controllerrecords
{
// The index is not checked: callers stay below m_StateMachineCount. Null means that the array or
// the entry is absent.
const StateMachineConstant* StateMachineAt(const ControllerConstant& constant, uint32_t index)
{
    const OffsetPtr<StateMachineConstant>* machines = constant.m_StateMachineArray.Get();
    return machines != nullptr ? machines[index].Get() : nullptr;
}

// Unlike StateMachineAt this checks the index too, so an absent array, an index past the end and
// an empty entry all give null.
const BlendTreeConstant* TreeAt(const StateConstant& state, uint32_t index)
{
    const OffsetPtr<BlendTreeConstant>* trees = state.m_BlendTreeConstantArray.Get();
    return trees != nullptr && index < state.m_BlendTreeConstantCount ? trees[index].Get() : nullptr;
}

// Walks the states in order and each state's trees in order, skipping empty entries at both
// levels, so visit gets a real tree each time. With no states it is never called.
template <class Visit> void ForEachBlendTree(const StateMachineConstant& constant, Visit visit)
{
    const OffsetPtr<StateConstant>* states = constant.m_StateConstantArray.Get();
    for (uint32_t s = 0; states != nullptr && s < constant.m_StateConstantCount; ++s)
        if (const StateConstant* state = states[s].Get())
            for (uint32_t t = 0; t < state->m_BlendTreeConstantCount; ++t)
                if (const BlendTreeConstant* tree = TreeAt(*state, t))
                    visit(*tree);
}

// A flat pass over the node array, not a walk down from the root: a node counts once however many
// parents refer to it, and nodes without a clip do not count.
uint32_t LeafNodeCount(const BlendTreeConstant& tree)
{
    uint32_t count = 0;
    const OffsetPtr<BlendTreeNodeConstant>* nodes = tree.m_NodeArray.Get();
    for (uint32_t i = 0; nodes != nullptr && i < tree.m_NodeCount; ++i)
        if (nodes[i].Get() != nullptr && nodes[i]->m_ClipID != kNoClip)
            count++;
    return count;
}

// Copes with a half-built set: if one of the three arrays could not be allocated, count is still
// 0, the loop does nothing and the arrays that do exist are released below.
void DestroyBlendTreeWorkspaces(BlendTreeWorkspaces& trees, RuntimeBaseAllocator& allocator)
{
    for (uint32_t i = 0; i < trees.count; ++i)
    {
        if (trees.inputs != nullptr)
            DestroyBlendTreeInput(trees.inputs[i], allocator);
        if (trees.outputs != nullptr)
            DestroyBlendTreeOutput(trees.outputs[i], allocator);
        if (trees.workspaces != nullptr)
            DestroyBlendTreeWorkspace(trees.workspaces[i], allocator);
    }
    Release(allocator, trees.inputs);
    Release(allocator, trees.outputs);
    Release(allocator, trees.workspaces);
    // Back to count 0 and null arrays, so nothing is left pointing at released blocks.
    trees = BlendTreeWorkspaces();
}

// Makes one input, output and workspace per motion set, not per state. values is kept by pointer,
// so the constant has to outlive the workspace.
StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& constant,
                                                   const ValueArrayConstant* values, RuntimeBaseAllocator& allocator)
{
    StateMachineWorkspace* workspace = CreateRecord<StateMachineWorkspace>(allocator);
    if (workspace == nullptr)
        return nullptr;
    workspace->values = values;
    workspace->maxLeafCount = StateMachineMaxLeafCount(constant);
    // A motion set has one workspace for whichever state's tree is evaluated, so each gets the
    // largest size any tree needs: trees of size 64, 200 and 120 give 200 for every set.
    uint32_t size = 0;
    ForEachBlendTree(constant,
                     [&](const BlendTreeConstant& tree) { size = std::max(size, BlendTreeWorkspaceSize(tree)); });
    BlendTreeWorkspaces& trees = workspace->blendTrees;
    const uint32_t count = constant.m_SynchronizedLayerCount;
    trees.inputs = AllocateArray<BlendTreeInput*>(allocator, count);
    trees.outputs = AllocateArray<BlendTreeOutput*>(allocator, count);
    trees.workspaces = AllocateArray<BlendTreeWorkspace*>(allocator, count);
    // The partly filled record is still returned, with blendTrees.count at 0; the destroy function
    // frees whatever was allocated.
    if (trees.inputs == nullptr || trees.outputs == nullptr || trees.workspaces == nullptr)
        return workspace;
    // Set only once all three arrays exist, because it is the bound for indexing each of them.
    // Single entries may still be null.
    trees.count = count;
    for (uint32_t i = 0; i < count; ++i)
    {
        trees.inputs[i] = CreateBlendTreeInput(allocator);
        if (trees.inputs[i] != nullptr)
            trees.inputs[i]->values = values;
        trees.outputs[i] = CreateBlendTreeOutput(workspace->maxLeafCount, allocator);
        trees.workspaces[i] = CreateBlendTreeWorkspace(size, allocator);
    }
    return workspace;
}
} // namespace controllerrecords

// Takes the smaller of two counts for each tree, then the largest over the trees. With 5 leaf
// paths over 3 leaf nodes, and 4 paths over 4 nodes, the trees give 3 and 4, so the result is 4.
// Without trees it is 0.
uint32_t StateMachineMaxLeafCount(const StateMachineConstant& constant)
{
    uint32_t most = 0;
    controllerrecords::ForEachBlendTree(
        constant,
        [&](const BlendTreeConstant& tree)
        {
            // A node shared by several parents is counted once per path, which grows without bound in a tree
            // from a file; evaluation fills every leaf node at most once, so no more records are ever used.
            most = std::max(most, std::min(CountBlendTreeLeaves(tree), controllerrecords::LeafNodeCount(tree)));
        });
    return most;
}

StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& constant, RuntimeBaseAllocator& allocator)
{
    StateMachineMemory* memory = CreateRecord<StateMachineMemory>(allocator);
    if (memory == nullptr)
        return nullptr;
    memory->m_CurrentStateIndex = constant.m_DefaultState;
    // Array and count are set together, so a failed allocation leaves no count that promises
    // missing weights.
    if (float* weights = AllocateArray<float>(allocator, constant.m_SynchronizedLayerCount))
    {
        memory->m_SynchronizedLayerAutoWeightArray = weights;
        memory->m_MotionSetCount = constant.m_SynchronizedLayerCount;
    }
    return memory;
}

// Accepts null, which lets the controller's loop pass empty entries. The weights go first because
// the reference to them lives in the record.
void DestroyStateMachineMemory(StateMachineMemory* memory, RuntimeBaseAllocator& allocator)
{
    if (memory == nullptr)
        return;
    Release(allocator, memory->m_SynchronizedLayerAutoWeightArray);
    Release(allocator, memory);
}

// Only a failed first allocation gives null. After that the caller may get a memory with some
// parts absent, so the counts have to be respected.
ControllerMemory* CreateControllerMemory(const ControllerConstant& constant, RuntimeBaseAllocator& allocator)
{
    ControllerMemory* memory = CreateRecord<ControllerMemory>(allocator);
    if (memory == nullptr)
        return nullptr;
    // A machine absent from the constant keeps its index with an empty reference, so indexes still
    // match those of the constant.
    if (OffsetPtr<StateMachineMemory>* machines =
            AllocateOffsetPtrArray(allocator, constant.m_StateMachineCount, OffsetPtr<StateMachineMemory>()))
    {
        memory->m_StateMachineMemory = machines;
        memory->m_StateMachineCount = constant.m_StateMachineCount;
        for (uint32_t i = 0; i < constant.m_StateMachineCount; ++i)
            if (const StateMachineConstant* machine = controllerrecords::StateMachineAt(constant, i))
                machines[i] = CreateStateMachineMemory(*machine, allocator);
    }
    if (float* weights = AllocateArray<float>(allocator, constant.m_LayerCount))
    {
        // A layer without a constant gets weight 0: defaults of 1, absent and 0.5 become 1, 0 and
        // 0.5.
        const OffsetPtr<LayerConstant>* layers = constant.m_LayerArray.Get();
        for (uint32_t i = 0; i < constant.m_LayerCount; ++i)
            weights[i] = layers != nullptr && layers[i].Get() != nullptr ? layers[i]->m_DefaultWeight : 0.0f;
        memory->m_LayerWeights = weights;
        memory->m_LayerCount = constant.m_LayerCount;
    }
    // The array has to be made before the defaults are copied, as the copy writes into it. Without
    // defaults the values stay as CreateValueArray made them.
    memory->m_Values = CreateValueArray(constant.m_Values.Get(), allocator);
    if (const ValueArray* defaults = constant.m_DefaultValues.Get())
        ValueArrayCopy(defaults, memory->m_Values.Get());
    return memory;
}

// Meant for memory from CreateControllerMemory, where each part is its own allocation. The
// references in a snapshot or restored memory point inside its single block, so releasing them one
// by one would pass the allocator addresses it never gave out.
void DestroyControllerMemory(ControllerMemory* memory, RuntimeBaseAllocator& allocator)
{
    if (memory == nullptr)
        return;
    // The machines are destroyed before the array that holds the references to them.
    OffsetPtr<StateMachineMemory>* machines = memory->m_StateMachineMemory.Get();
    for (uint32_t i = 0; machines != nullptr && i < memory->m_StateMachineCount; ++i)
        DestroyStateMachineMemory(machines[i].Get(), allocator);
    DestroyValueArray(memory->m_Values.Get(), allocator);
    Release(allocator, memory->m_LayerWeights);
    Release(allocator, memory->m_StateMachineMemory);
    Release(allocator, memory);
}

ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& constant, RuntimeBaseAllocator& allocator)
{
    ControllerWorkspace* workspace = CreateRecord<ControllerWorkspace>(allocator);
    if (workspace == nullptr)
        return nullptr;
    const ValueArrayConstant* values = constant.m_Values.Get();
    // Bools and triggers are counted together because the reset flags are indexed by bool slot.
    // Values of type float, bool, trigger, int and trigger need 3 flags.
    uint32_t flags = 0;
    const ValueConstant* entries = values != nullptr ? values->m_ValueArray.Get() : nullptr;
    for (uint32_t i = 0; entries != nullptr && i < values->m_Count; ++i)
        if (entries[i].m_Type == kBoolType || entries[i].m_Type == kTriggerType)
            flags++;
    workspace->triggerReset = AllocateArray<bool>(allocator, flags);
    // Falls to 0 if the flags could not be allocated, so no machine is given a count with a null
    // array.
    const uint32_t flagCount = workspace->triggerReset != nullptr ? flags : 0;

    const uint32_t count = constant.m_StateMachineCount;
    workspace->stateMachineWorkspaces = AllocateArray<StateMachineWorkspace*>(allocator, count);
    workspace->stateMachineOutputs = AllocateArray<StateMachineOutput*>(allocator, count);
    // The largest number of motion sets in any machine, not the sum, since the machines share one
    // weight buffer: machines with 1, 3 and 2 sets need 3 floats.
    uint32_t motionSets = 0;
    if (workspace->stateMachineWorkspaces != nullptr && workspace->stateMachineOutputs != nullptr)
    {
        // Stays 0 unless both arrays exist, as DestroyControllerWorkspace indexes the two with
        // this count and does not test them for null.
        workspace->count = count;
        for (uint32_t i = 0; i < count; ++i)
        {
            const StateMachineConstant* machine = controllerrecords::StateMachineAt(constant, i);
            // Both slots of an absent machine stay as AllocateArray left them. The destroy
            // function reads them later, so this depends on the arrays starting out null.
            if (machine == nullptr)
                continue;
            motionSets = std::max(motionSets, machine->m_SynchronizedLayerCount);
            StateMachineWorkspace* machineWorkspace =
                controllerrecords::CreateStateMachineWorkspace(*machine, values, allocator);
            if (machineWorkspace != nullptr)
            {
                // Every machine points at the same flags, which belong to the controller's
                // workspace. They are released once there, and never through a machine.
                machineWorkspace->triggerReset = workspace->triggerReset;
                machineWorkspace->triggerResetCount = flagCount;
            }
            workspace->stateMachineWorkspaces[i] = machineWorkspace;
            workspace->stateMachineOutputs[i] = CreateRecord<StateMachineOutput>(allocator);
        }
    }
    workspace->motionSetWeights = AllocateArray<float>(allocator, motionSets);
    workspace->motionSetWeightCount = workspace->motionSetWeights != nullptr ? motionSets : 0;
    return workspace;
}

void DestroyControllerWorkspace(ControllerWorkspace* workspace, RuntimeBaseAllocator& allocator)
{
    if (workspace == nullptr)
        return;
    // The records go before the arrays that point to them, and each machine's blend tree arrays
    // before the machine that holds them. An output's mixers pointer is left alone.
    for (uint32_t i = 0; i < workspace->count; ++i)
    {
        Release(allocator, workspace->stateMachineOutputs[i]);
        if (StateMachineWorkspace* machine = workspace->stateMachineWorkspaces[i])
        {
            controllerrecords::DestroyBlendTreeWorkspaces(machine->blendTrees, allocator);
            Release(allocator, machine);
        }
    }
    Release(allocator, workspace->motionSetWeights);
    Release(allocator, workspace->triggerReset);
    Release(allocator, workspace->stateMachineWorkspaces);
    Release(allocator, workspace->stateMachineOutputs);
    Release(allocator, workspace);
}

// The request array may be null even when the input is not. The input does not store layerCount,
// so the caller has to remember how many requests there are.
ControllerInput* CreateControllerInput(uint32_t layerCount, RuntimeBaseAllocator& allocator)
{
    ControllerInput* input = CreateRecord<ControllerInput>(allocator);
    if (input != nullptr)
        input->gotoRequests = AllocateArray<GotoStateRequest>(allocator, layerCount);
    return input;
}

void DestroyControllerInput(ControllerInput* input, RuntimeBaseAllocator& allocator)
{
    if (input == nullptr)
        return;
    Release(allocator, input->gotoRequests);
    Release(allocator, input);
}

// Flattens the memory into a temporary buffer, then copies that into a block of the allocator,
// since the buffer ends with this call. The caller keeps size with the block, because
// RestoreControllerMemory needs it as imageSize.
ControllerMemory* SnapshotControllerMemory(const ControllerMemory& memory, RuntimeBaseAllocator& allocator,
                                           uint32_t& size)
{
    dynamic_array<uint8_t> image(kMemDynamicArray);
    // The cast is there because writing goes through a non-const reference.
    WriteBlobImage(const_cast<ControllerMemory&>(memory), image);
    ControllerMemory* block = CopyBlobImage<ControllerMemory>(image, allocator);
    // On failure size is 0 and the result null.
    size = block != nullptr ? (uint32_t)image.size() : 0;
    return block;
}

// The caller must replace its block pointer with the result. A reused block keeps its old
// capacity, so blockSize stays the size to pass next time, not the size of the image.
ControllerMemory* RestoreControllerMemory(const ControllerMemory& image, uint32_t imageSize, ControllerMemory* block,
                                          uint32_t blockSize, RuntimeBaseAllocator& allocator)
{
    // An image of 480 bytes is written over a block of 512, while one of 640 needs a new block of
    // exactly 640.
    if (block == nullptr || blockSize < imageSize)
    {
        // The old block is given back before the new one is requested, so it is gone even when
        // this returns null. For the same reason image must not lie inside a block that is too
        // small; overlap is fine only when the block is reused.
        Release(allocator, block);
        block = static_cast<ControllerMemory*>(allocator.Allocate(imageSize, 16));
        if (block == nullptr)
            return nullptr;
    }
    // An image holds only relative references: its bytes are valid wherever they are put.
    std::memmove(static_cast<void*>(block), static_cast<const void*>(&image), imageSize);
    // Set after the copy, which would otherwise overwrite it with the image's own flag.
    block->m_Restored = true;
    return block;
}
} // namespace kestrane
