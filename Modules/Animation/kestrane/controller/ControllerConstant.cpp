/*
 * Moves a compiled animator controller between its in-memory block and a transfer object, and
 * afterwards checks or partly releases that block. The Transfer templates nest from
 * ControllerConstant through state machines and states down to conditions and blend tree nodes,
 * and upgrade steps for older data run only in the tolerant reader. ValidateControllerConstant
 * follows the same nesting with helpers that stop at the first bad count, index or absent record,
 * so it belongs after a load and before any code that follows the block's indices.
 * DestroyBlendTreeConstant and CreateMotionNeighborListArray work on single pieces, with the
 * allocator passed in by the caller.
 */
#include "Modules/Animation/kestrane/controller/ControllerConstant.h"

#include "Modules/Animation/kestrane/DataBlock.h"
#include "Modules/Animation/kestrane/OffsetPtrTransfer.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"

#include <type_traits>

namespace kestrane
{
namespace
{
// Used with if constexpr, so the upgrade branches are not instantiated for other transfer classes.
// Calls such as IsVersionAtMost and ReadingAllocator therefore only have to compile for
// SafeBinaryRead.
template <class TransferFunction> constexpr bool kIsTolerantRead = std::is_same_v<TransferFunction, SafeBinaryRead>;
} // namespace

// The order of the calls and the name strings describe the stored record, so reordering or
// renaming either one changes the format even when the struct itself stays the same.
template <class TransferFunction> void ConditionConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ConditionMode, "m_ConditionMode");
    transfer.Transfer(m_EventID, "m_EventID");
    transfer.Transfer(m_EventThreshold, "m_EventThreshold");
    transfer.Transfer(m_ExitTime, "m_ExitTime");
}

template <class TransferFunction> void TransitionConstant::Transfer(TransferFunction& transfer)
{
    // The count and the pointer go through TransferArray together under the array's name. The
    // count has no Transfer call of its own, and the two must keep describing the same array.
    TransferArray(transfer, "m_ConditionConstantArray", m_ConditionConstantCount, m_ConditionConstantArray);
    transfer.Transfer(m_DestinationState, "m_DestinationState");
    transfer.Transfer(m_FullPathID, "m_FullPathID");
    transfer.Transfer(m_ID, "m_ID");
    transfer.Transfer(m_UserID, "m_UserID");
    transfer.Transfer(m_TransitionDuration, "m_TransitionDuration");
    transfer.Transfer(m_TransitionOffset, "m_TransitionOffset");
    transfer.Transfer(m_ExitTime, "m_ExitTime");
    transfer.Transfer(m_HasExitTime, "m_HasExitTime");
    transfer.Transfer(m_HasFixedDuration, "m_HasFixedDuration");
    // The two bools above are followed by an Align before the int32, and the closing bools by
    // another. These calls are part of the stored layout: dropping one, or putting a new bool
    // after it, shifts what follows.
    transfer.Align();
    transfer.Transfer(m_InterruptionSource, "m_InterruptionSource");
    transfer.Transfer(m_OrderedInterruption, "m_OrderedInterruption");
    transfer.Transfer(m_CanTransitionToSelf, "m_CanTransitionToSelf");
    transfer.Align();
}

template <class TransferFunction> void SelectorTransitionConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Destination, "m_Destination");
    TransferArray(transfer, "m_ConditionConstantArray", m_ConditionConstantCount, m_ConditionConstantArray);
}

template <class TransferFunction> void SelectorStateConstant::Transfer(TransferFunction& transfer)
{
    TransferArray(transfer, "m_TransitionConstantArray", m_TransitionConstantCount, m_TransitionConstantArray);
    transfer.Transfer(m_FullPathID, "m_FullPathID");
    transfer.Transfer(m_IsEntry, "m_IsEntry");
    transfer.Align();
}

template <class TransferFunction> void Blend1dDataConstant::Transfer(TransferFunction& transfer)
{
    TransferArray(transfer, "m_ChildThresholdArray", m_ChildCount, m_ChildThresholdArray);
}

template <class TransferFunction> void MotionNeighborList::Transfer(TransferFunction& transfer)
{
    TransferArray(transfer, "m_NeighborArray", m_Count, m_NeighborArray);
}

template <class TransferFunction> void Blend2dDataConstant::Transfer(TransferFunction& transfer)
{
    TransferArray(transfer, "m_ChildPositionArray", m_ChildPositionCount, m_ChildPositionArray);
    TransferArray(transfer, "m_ChildMagnitudeArray", m_ChildMagnitudeCount, m_ChildMagnitudeArray);
    TransferArray(transfer, "m_ChildPairVectorArray", m_ChildPairVectorCount, m_ChildPairVectorArray);
    TransferArray(transfer, "m_ChildPairAvgMagInvArray", m_ChildPairAvgMagInvCount, m_ChildPairAvgMagInvArray);
    TransferArray(transfer, "m_ChildNeighborListArray", m_ChildNeighborListCount, m_ChildNeighborListArray);
}

template <class TransferFunction> void BlendDirectDataConstant::Transfer(TransferFunction& transfer)
{
    TransferArray(transfer, "m_ChildBlendEventIDArray", m_ChildCount, m_ChildBlendEventIDArray);
    transfer.Transfer(m_NormalizedBlendValues, "m_NormalizedBlendValues");
    transfer.Align();
}

template <class TransferFunction> void BlendTreeNodeConstant::Transfer(TransferFunction& transfer)
{
    // Marks the current layout of the node. The IsVersionAtMost test further down tells older data
    // apart from it, so a further layout change needs a higher number here and an upgrade step of
    // its own.
    transfer.SetVersion(2);
    transfer.Transfer(m_BlendType, "m_BlendType");
    transfer.Transfer(m_BlendEventID, "m_BlendEventID");
    transfer.Transfer(m_BlendEventYID, "m_BlendEventYID");
    TransferArray(transfer, "m_ChildIndices", m_ChildCount, m_ChildIndices);
    transfer.Transfer(m_Blend1dData, "m_Blend1dData");
    transfer.Transfer(m_Blend2dData, "m_Blend2dData");
    transfer.Transfer(m_BlendDirectData, "m_BlendDirectData");
    transfer.Transfer(m_ClipID, "m_ClipID");
    transfer.Transfer(m_Duration, "m_Duration");
    transfer.Transfer(m_CycleOffset, "m_CycleOffset");
    transfer.Transfer(m_Mirror, "m_Mirror");
    transfer.Align();

    // Version 1 kept the 1D thresholds on the node itself.
    if constexpr (kIsTolerantRead<TransferFunction>)
    {
        // True for version 1 alone: version 2 fails the first test and version 0 fails the second.
        if (transfer.IsVersionAtMost(1) && !transfer.IsVersionAtMost(0))
        {
            // The old thresholds need a record to land in. One is created from the reading
            // allocator only if the transfer above left the pointer null, and the Get below skips
            // the read if there is still no record.
            if (m_Blend1dData.IsNull())
                m_Blend1dData = CreateRecord<Blend1dDataConstant>(*ReadingAllocator(transfer));
            if (Blend1dDataConstant* data = m_Blend1dData.Get())
                TransferArray(transfer, "m_ChildThresholdArray", data->m_ChildCount, data->m_ChildThresholdArray);
        }
    }
}

template <class TransferFunction> void BlendTreeConstant::Transfer(TransferFunction& transfer)
{
    TransferArray(transfer, "m_NodeArray", m_NodeCount, m_NodeArray);
}

template <class TransferFunction> void LeafInfoConstant::Transfer(TransferFunction& transfer)
{
    TransferArray(transfer, "m_IDArray", m_Count, m_IDArray);
    transfer.Transfer(m_IndexOffset, "m_IndexOffset");
}

namespace
{
// Older states named their leaves' clips by identifier; the list of leaf infos maps each identifier to its
// place in the controller's clip list. The last match wins.
void RemapLeafClipIDs(StateConstant& state, uint32_t leafInfoCount, const LeafInfoConstant* leafInfos)
{
    // Both the array and the tree pointer are tested in the loop conditions, so a state with no
    // trees, a null tree or a tree without nodes passes through unchanged.
    for (uint32_t t = 0; t < state.m_BlendTreeConstantCount && !state.m_BlendTreeConstantArray.IsNull(); ++t)
    {
        BlendTreeConstant* tree = state.m_BlendTreeConstantArray[t].Get();
        for (uint32_t n = 0; tree != nullptr && !tree->m_NodeArray.IsNull() && n < tree->m_NodeCount; ++n)
        {
            BlendTreeNodeConstant* node = tree->m_NodeArray[n].Get();
            if (node == nullptr)
                continue;
            // The identifier is copied because m_ClipID is overwritten inside the search. With an
            // offset of 4 and the list {7, 9}, a leaf storing 9 becomes 4 + 1 = 5; if a later list
            // held 5, comparing against the live field would remap the leaf a second time. An
            // identifier found in no list stays as it is, and ValidNode then rejects it if it is
            // neither kNoClip nor below the clip count.
            const uint32_t stored = node->m_ClipID;
            for (uint32_t k = 0; leafInfos != nullptr && k < leafInfoCount; ++k)
                for (uint32_t l = 0; l < leafInfos[k].m_Count && !leafInfos[k].m_IDArray.IsNull(); ++l)
                    if (leafInfos[k].m_IDArray[l] == stored)
                        node->m_ClipID = leafInfos[k].m_IndexOffset + l;
        }
    }
}
} // namespace

template <class TransferFunction> void StateConstant::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    TransferArray(transfer, "m_TransitionConstantArray", m_TransitionConstantCount, m_TransitionConstantArray);
    TransferArray(transfer, "m_BlendTreeConstantIndexArray", m_BlendTreeConstantIndexCount,
                  m_BlendTreeConstantIndexArray);
    // The trees have to be in place before the upgrade at the end of this method, which rewrites
    // clip identifiers inside their nodes.
    TransferArray(transfer, "m_BlendTreeConstantArray", m_BlendTreeConstantCount, m_BlendTreeConstantArray);
    transfer.Transfer(m_NameID, "m_NameID");
    transfer.Transfer(m_PathID, "m_PathID");
    transfer.Transfer(m_FullPathID, "m_FullPathID");
    transfer.Transfer(m_TagID, "m_TagID");
    transfer.Transfer(m_SpeedParamID, "m_SpeedParamID");
    transfer.Transfer(m_MirrorParamID, "m_MirrorParamID");
    transfer.Transfer(m_CycleOffsetParamID, "m_CycleOffsetParamID");
    transfer.Transfer(m_TimeParamID, "m_TimeParamID");
    transfer.Transfer(m_Speed, "m_Speed");
    // The stored value is read from every version, even where it is then discarded. The reset must
    // stay after this call, or the old value would come back.
    transfer.Transfer(m_CycleOffset, "m_CycleOffset");
    // Version 1 stored a cycle offset that meant something else.
    if constexpr (kIsTolerantRead<TransferFunction>)
        if (transfer.IsVersionAtMost(1))
            m_CycleOffset = 0.0f;
    transfer.Transfer(m_IKOnFeet, "m_IKOnFeet");
    transfer.Transfer(m_WriteDefaultValues, "m_WriteDefaultValues");
    transfer.Transfer(m_Loop, "m_Loop");
    transfer.Transfer(m_Mirror, "m_Mirror");
    transfer.Align();

    if constexpr (kIsTolerantRead<TransferFunction>)
    {
        // Version 1 data meets this test as well as the one for the cycle offset, so both upgrades
        // apply to it, one after the other. The leaf infos go into locals, since only the remapped
        // clip indices are kept.
        if (transfer.IsVersionAtMost(2))
        {
            // The leaf infos live in the allocator like the rest of the block, but nothing keeps them.
            uint32_t leafInfoCount = 0;
            OffsetPtr<LeafInfoConstant> leafInfos;
            TransferArray(transfer, "m_LeafInfoArray", leafInfoCount, leafInfos);
            RemapLeafClipIDs(*this, leafInfoCount, leafInfos.Get());
        }
    }
}

template <class TransferFunction> void StateMachineConstant::Transfer(TransferFunction& transfer)
{
    TransferArray(transfer, "m_StateConstantArray", m_StateConstantCount, m_StateConstantArray);
    TransferArray(transfer, "m_AnyStateTransitionConstantArray", m_AnyStateTransitionConstantCount,
                  m_AnyStateTransitionConstantArray);
    TransferArray(transfer, "m_SelectorStateConstantArray", m_SelectorStateConstantCount, m_SelectorStateConstantArray);
    transfer.Transfer(m_DefaultState, "m_DefaultState");
    transfer.Transfer(m_SynchronizedLayerCount, "m_SynchronizedLayerCount");
}

template <class TransferFunction> void LayerConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_StateMachineIndex, "m_StateMachineIndex");
    transfer.Transfer(m_StateMachineSynchronizedLayerIndex, "m_StateMachineSynchronizedLayerIndex");
    transfer.Transfer(m_BodyMask, "m_BodyMask");
    transfer.Transfer(m_SkeletonMask, "m_SkeletonMask");
    transfer.Transfer(m_Binding, "m_Binding");
    // The cast is part of the stored field name, not code. Tidying the string would stop it
    // matching the name in existing data.
    transfer.Transfer(m_LayerBlendingMode, "(int&)m_LayerBlendingMode");
    transfer.Transfer(m_DefaultWeight, "m_DefaultWeight");
    transfer.Transfer(m_IKPass, "m_IKPass");
    transfer.Transfer(m_SyncedLayerAffectsTiming, "m_SyncedLayerAffectsTiming");
    transfer.Align();
}

// The root of the block. Layers refer to state machines by index into the second array and do not
// own them, which is how several layers can play one machine.
template <class TransferFunction> void ControllerConstant::Transfer(TransferFunction& transfer)
{
    TransferArray(transfer, "m_LayerArray", m_LayerCount, m_LayerArray);
    TransferArray(transfer, "m_StateMachineArray", m_StateMachineCount, m_StateMachineArray);
    transfer.Transfer(m_Values, "m_Values");
    transfer.Transfer(m_DefaultValues, "m_DefaultValues");
}

// The Transfer bodies are defined in this source and only declared in the header, so users
// elsewhere rely on the instantiations made here. A new record type needs its own entry.
KESTRANE_INSTANTIATE_TRANSFER(ConditionConstant)
KESTRANE_INSTANTIATE_TRANSFER(TransitionConstant)
KESTRANE_INSTANTIATE_TRANSFER(SelectorTransitionConstant)
KESTRANE_INSTANTIATE_TRANSFER(SelectorStateConstant)
KESTRANE_INSTANTIATE_TRANSFER(Blend1dDataConstant)
KESTRANE_INSTANTIATE_TRANSFER(MotionNeighborList)
KESTRANE_INSTANTIATE_TRANSFER(Blend2dDataConstant)
KESTRANE_INSTANTIATE_TRANSFER(BlendDirectDataConstant)
KESTRANE_INSTANTIATE_TRANSFER(BlendTreeNodeConstant)
KESTRANE_INSTANTIATE_TRANSFER(BlendTreeConstant)
KESTRANE_INSTANTIATE_TRANSFER(LeafInfoConstant)
KESTRANE_INSTANTIATE_TRANSFER(StateConstant)
KESTRANE_INSTANTIATE_TRANSFER(StateMachineConstant)
KESTRANE_INSTANTIATE_TRANSFER(LayerConstant)
KESTRANE_INSTANTIATE_TRANSFER(ControllerConstant)

MotionNeighborList* CreateMotionNeighborListArray(RuntimeBaseAllocator& allocator, uint32_t count,
                                                  const MotionNeighborList& prototype)
{
    // A null result ends the loop at its first test and is returned to the caller.
    MotionNeighborList* lists = AllocateArray<MotionNeighborList>(allocator, count);
    for (uint32_t i = 0; lists != nullptr && i < count; ++i)
    {
        // The fields are assigned one by one because an OffsetPtr refers to its target relative to
        // its own address; copying the raw bytes to another place would leave it aimed elsewhere.
        // Each list ends up aimed at the prototype's target, and the neighbours themselves are not
        // duplicated.
        lists[i].m_Count = prototype.m_Count;
        lists[i].m_NeighborArray = prototype.m_NeighborArray;
    }
    return lists;
}

void DestroyBlendTreeConstant(BlendTreeConstant* tree, RuntimeBaseAllocator& allocator)
{
    if (tree == nullptr)
        return;
    // Everything is released from the inside out: first what a node's records hold, then the
    // records, the node, the node array and finally the tree. The pointers to the inner pieces lie
    // in the outer ones, so freeing an outer piece first would mean reading them from released
    // memory. Null nodes are skipped, which lets a tree that was only partly filled be given back
    // too.
    for (uint32_t n = 0; !tree->m_NodeArray.IsNull() && n < tree->m_NodeCount; ++n)
    {
        BlendTreeNodeConstant* node = tree->m_NodeArray[n].Get();
        if (node == nullptr)
            continue;
        Release(allocator, node->m_ChildIndices);
        if (Blend1dDataConstant* data = node->m_Blend1dData.Get())
            Release(allocator, data->m_ChildThresholdArray);
        Release(allocator, node->m_Blend1dData);
        if (Blend2dDataConstant* data = node->m_Blend2dData.Get())
        {
            // Each neighbour list has an array of its own, reachable only through the list array,
            // so this loop must run before that array is released below.
            for (uint32_t i = 0; !data->m_ChildNeighborListArray.IsNull() && i < data->m_ChildNeighborListCount; ++i)
                Release(allocator, data->m_ChildNeighborListArray[i].m_NeighborArray);
            Release(allocator, data->m_ChildPositionArray);
            Release(allocator, data->m_ChildMagnitudeArray);
            Release(allocator, data->m_ChildPairVectorArray);
            Release(allocator, data->m_ChildPairAvgMagInvArray);
            Release(allocator, data->m_ChildNeighborListArray);
        }
        Release(allocator, node->m_Blend2dData);
        if (BlendDirectDataConstant* data = node->m_BlendDirectData.Get())
            Release(allocator, data->m_ChildBlendEventIDArray);
        Release(allocator, node->m_BlendDirectData);
        Release(allocator, tree->m_NodeArray[n]);
    }
    Release(allocator, tree->m_NodeArray);
    allocator.Deallocate(tree);
}

namespace
{
// Gives null both for an absent array and for an empty slot, so callers need one test for the two.
// The index is not checked here; callers keep it below the array's count.
template <class T> const T* Element(const OffsetPtr<OffsetPtr<T>>& array, uint32_t index)
{
    return array.IsNull() ? nullptr : array[index].Get();
}

// An empty array may have a null pointer, but a count above 0 needs a real one: count 0 with null
// passes, count 3 with null fails. The element loops of the checks below run only after this has
// passed.
template <class T> bool HasElements(uint32_t count, const OffsetPtr<T>& array)
{
    return count == 0 || !array.IsNull();
}

// The number of slots of a value kind in the defaults; bools and triggers share theirs.
uint32_t SlotCount(const ValueArray& defaults, uint32_t type)
{
    // A null array counts as 0 slots whatever its count says, and so does an unknown kind. As the
    // caller demands an index below the result, every value of such a kind is refused, index 0
    // included.
    switch (type)
    {
    case kPositionType:
        return defaults.m_PositionValues.IsNull() ? 0 : defaults.m_PositionCount;
    case kQuaternionType:
        return defaults.m_QuaternionValues.IsNull() ? 0 : defaults.m_QuaternionCount;
    case kScaleType:
        return defaults.m_ScaleValues.IsNull() ? 0 : defaults.m_ScaleCount;
    case kFloatType:
        return defaults.m_FloatValues.IsNull() ? 0 : defaults.m_FloatCount;
    case kInt32Type:
        return defaults.m_IntValues.IsNull() ? 0 : defaults.m_IntCount;
    case kBoolType:
    case kTriggerType:
        return defaults.m_BoolValues.IsNull() ? 0 : defaults.m_BoolCount;
    default:
        return 0;
    }
}

bool ValidValues(const ValueArrayConstant* values, const ValueArray* defaults)
{
    if (values == nullptr || defaults == nullptr || !HasElements(values->m_Count, values->m_ValueArray))
        return false;
    for (uint32_t i = 0; i < values->m_Count; ++i)
    {
        const ValueConstant& value = values->m_ValueArray[i];
        // m_Index counts within the value's own kind, not across the whole list. With 3 int
        // defaults, an int value may have index 0 to 2, however many floats there are.
        if (value.m_Index >= SlotCount(*defaults, value.m_Type))
            return false;
    }
    return true;
}

bool ValidConditions(uint32_t count, const OffsetPtr<OffsetPtr<ConditionConstant>>& conditions)
{
    if (!HasElements(count, conditions))
        return false;
    for (uint32_t i = 0; i < count; ++i)
        if (Element(conditions, i) == nullptr)
            return false;
    return true;
}

bool ValidDestination(uint32_t destination, const StateMachineConstant& machine)
{
    // This test has to come first: kNoDestination also lies above the encode key and would
    // otherwise be decoded as a huge selector index and refused. Of the rest, 12 names state 12
    // and needs at least 13 states, while 30002 names selector 2 and needs at least 3 selectors.
    // The subtraction cannot wrap, because smaller values have already returned as states.
    if (destination == kNoDestination)
        return true;
    if (IsStateDestination(destination))
        return destination < machine.m_StateConstantCount;
    return SelectorIndexOfDestination(destination) < machine.m_SelectorStateConstantCount;
}

// Serves both a state's own transitions and the machine's any-state transitions; destinations are
// judged against the counts of the machine passed in.
bool ValidTransitions(uint32_t count, const OffsetPtr<OffsetPtr<TransitionConstant>>& transitions,
                      const StateMachineConstant& machine)
{
    if (!HasElements(count, transitions))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        const TransitionConstant* transition = Element(transitions, i);
        if (transition == nullptr ||
            !ValidConditions(transition->m_ConditionConstantCount, transition->m_ConditionConstantArray) ||
            !ValidDestination(transition->m_DestinationState, machine))
            return false;
    }
    return true;
}

bool ValidNode(const BlendTreeNodeConstant& node, uint32_t nodeIndex, uint32_t nodeCount, uint32_t clipCount)
{
    if (!HasElements(node.m_ChildCount, node.m_ChildIndices))
        return false;
    const uint32_t children = node.m_ChildCount;
    // A child must lie strictly after its parent, which rules out self references and cycles, so a
    // descent from any node ends. In a tree of 5 nodes, node 2 may have children 3 and 4 but not
    // 2, 1 or 5, and the last node can only be a leaf.
    for (uint32_t c = 0; c < children; ++c)
        if (node.m_ChildIndices[c] <= nodeIndex || node.m_ChildIndices[c] >= nodeCount)
            return false;
    if (node.m_ClipID != kNoClip && node.m_ClipID >= clipCount)
        return false;
    // A leaf blends nothing, so its blend type and blend records are not looked at. An unknown
    // blend type is refused only on a node with children.
    if (children == 0)
        return true;
    switch (node.m_BlendType)
    {
    case kBlendSimple1D:
    {
        // The record's own count may exceed the number of children, but there must be at least one
        // threshold for each child.
        const Blend1dDataConstant* data = node.m_Blend1dData.Get();
        return data != nullptr && HasElements(data->m_ChildCount, data->m_ChildThresholdArray) &&
               data->m_ChildCount >= children;
    }
    case kBlendSimpleDirectional2D:
    case kBlendFreeformDirectional2D:
    case kBlendFreeformCartesian2D:
    {
        const Blend2dDataConstant* data = node.m_Blend2dData.Get();
        if (data == nullptr || !HasElements(data->m_ChildPositionCount, data->m_ChildPositionArray) ||
            data->m_ChildPositionCount < children)
            return false;
        // The simple directional kind gets by with the positions, so the pair data may be absent
        // for it.
        if (node.m_BlendType == kBlendSimpleDirectional2D)
            return true;
        // Widened before multiplying, since 65536 * 65536 would wrap to 0 in 32 bits and let empty
        // pair arrays pass. For 3 children the product is 9, and the pair (2, 1) lies at 2 + 1 * 3
        // = 5.
        const uint64_t pairs = (uint64_t)children * children;
        if (!HasElements(data->m_ChildMagnitudeCount, data->m_ChildMagnitudeArray) ||
            !HasElements(data->m_ChildPairVectorCount, data->m_ChildPairVectorArray) ||
            !HasElements(data->m_ChildPairAvgMagInvCount, data->m_ChildPairAvgMagInvArray) ||
            !HasElements(data->m_ChildNeighborListCount, data->m_ChildNeighborListArray))
            return false;
        // Both freeform kinds read the pair arrays at i + j * children; the directional one also the
        // magnitudes and every child's neighbour list.
        if (data->m_ChildPairVectorCount < pairs || data->m_ChildPairAvgMagInvCount < pairs)
            return false;
        if (node.m_BlendType == kBlendFreeformDirectional2D &&
            (data->m_ChildMagnitudeCount < children || data->m_ChildNeighborListCount < children))
            return false;
        // Runs over every stored list for both freeform kinds, including lists beyond the number
        // of children. A neighbour is a position among this node's children, not a node index of
        // the tree, hence the bound.
        for (uint32_t c = 0; c < data->m_ChildNeighborListCount; ++c)
        {
            const MotionNeighborList& list = data->m_ChildNeighborListArray[c];
            if (!HasElements(list.m_Count, list.m_NeighborArray))
                return false;
            for (uint32_t k = 0; k < list.m_Count; ++k)
                if (list.m_NeighborArray[k] >= children)
                    return false;
        }
        return true;
    }
    case kBlendDirect:
    {
        const BlendDirectDataConstant* data = node.m_BlendDirectData.Get();
        return data != nullptr && HasElements(data->m_ChildCount, data->m_ChildBlendEventIDArray) &&
               data->m_ChildCount >= children;
    }
    default:
        return false;
    }
}

bool ValidBlendTree(const BlendTreeConstant* tree, uint32_t clipCount)
{
    if (tree == nullptr || !HasElements(tree->m_NodeCount, tree->m_NodeArray))
        return false;
    for (uint32_t n = 0; n < tree->m_NodeCount; ++n)
    {
        const BlendTreeNodeConstant* node = Element(tree->m_NodeArray, n);
        if (node == nullptr || !ValidNode(*node, n, tree->m_NodeCount, clipCount))
            return false;
    }
    return true;
}

bool ValidState(const StateConstant* state, const StateMachineConstant& machine, uint32_t clipCount)
{
    if (state == nullptr ||
        !ValidTransitions(state->m_TransitionConstantCount, state->m_TransitionConstantArray, machine) ||
        !HasElements(state->m_BlendTreeConstantIndexCount, state->m_BlendTreeConstantIndexArray) ||
        !HasElements(state->m_BlendTreeConstantCount, state->m_BlendTreeConstantArray))
        return false;
    // Every motion set of the machine has its entry.
    if (state->m_BlendTreeConstantIndexCount < machine.m_SynchronizedLayerCount)
        return false;
    // -1 stands for no motion and passes; anything lower fails. The sign is tested before the
    // cast, so a negative value is never compared as a large unsigned one. With 2 trees the
    // accepted entries are -1, 0 and 1.
    for (uint32_t i = 0; i < state->m_BlendTreeConstantIndexCount; ++i)
    {
        const int32_t tree = state->m_BlendTreeConstantIndexArray[i];
        if (tree < -1 || (tree >= 0 && (uint32_t)tree >= state->m_BlendTreeConstantCount))
            return false;
    }
    // Every tree is checked, including one that no entry of the index array names.
    for (uint32_t t = 0; t < state->m_BlendTreeConstantCount; ++t)
        if (!ValidBlendTree(Element(state->m_BlendTreeConstantArray, t), clipCount))
            return false;
    return true;
}

bool ValidStateMachine(const StateMachineConstant* machine, uint32_t clipCount)
{
    // The state and selector arrays are checked before any transition, because ValidDestination
    // compares with their counts only and relies on the arrays being there.
    if (machine == nullptr || !HasElements(machine->m_StateConstantCount, machine->m_StateConstantArray) ||
        !HasElements(machine->m_SelectorStateConstantCount, machine->m_SelectorStateConstantArray))
        return false;
    // A machine without states has no default to start in; one with states starts in one of them.
    if (machine->m_StateConstantCount > 0 && machine->m_DefaultState >= machine->m_StateConstantCount)
        return false;
    for (uint32_t s = 0; s < machine->m_StateConstantCount; ++s)
        if (!ValidState(Element(machine->m_StateConstantArray, s), *machine, clipCount))
            return false;
    if (!ValidTransitions(machine->m_AnyStateTransitionConstantCount, machine->m_AnyStateTransitionConstantArray,
                          *machine))
        return false;
    // Selector transitions are a record type of their own, so ValidTransitions cannot take them;
    // the same tests on conditions and destination are repeated here.
    for (uint32_t s = 0; s < machine->m_SelectorStateConstantCount; ++s)
    {
        const SelectorStateConstant* selector = Element(machine->m_SelectorStateConstantArray, s);
        if (selector == nullptr ||
            !HasElements(selector->m_TransitionConstantCount, selector->m_TransitionConstantArray))
            return false;
        for (uint32_t t = 0; t < selector->m_TransitionConstantCount; ++t)
        {
            const SelectorTransitionConstant* transition = Element(selector->m_TransitionConstantArray, t);
            if (transition == nullptr ||
                !ValidConditions(transition->m_ConditionConstantCount, transition->m_ConditionConstantArray) ||
                !ValidDestination(transition->m_Destination, *machine))
                return false;
        }
    }
    return true;
}
} // namespace

bool ValidateControllerConstant(const ControllerConstant* constant, uint32_t clipCount)
{
    // The null test on the block has to stay first, as the later operands read through the
    // pointer.
    if (constant == nullptr || !HasElements(constant->m_LayerCount, constant->m_LayerArray) ||
        !HasElements(constant->m_StateMachineCount, constant->m_StateMachineArray) ||
        !ValidValues(constant->m_Values.Get(), constant->m_DefaultValues.Get()))
        return false;
    // The machines are checked before the layers, since the layer loop reads a machine without
    // testing it for null.
    for (uint32_t m = 0; m < constant->m_StateMachineCount; ++m)
    {
        const StateMachineConstant* machine = Element(constant->m_StateMachineArray, m);
        if (!ValidStateMachine(machine, clipCount))
            return false;
        // Each motion set belongs to a layer; the runtime sizes a machine's records by the count, which a
        // machine without states could otherwise carry at any size.
        if (machine->m_SynchronizedLayerCount > constant->m_LayerCount)
            return false;
    }
    for (uint32_t l = 0; l < constant->m_LayerCount; ++l)
    {
        const LayerConstant* layer = Element(constant->m_LayerArray, l);
        if (layer == nullptr || layer->m_StateMachineIndex >= constant->m_StateMachineCount)
            return false;
        // Cannot be null: the index was just checked, and the loop above refused every null
        // machine.
        const StateMachineConstant* machine = Element(constant->m_StateMachineArray, layer->m_StateMachineIndex);
        // Completes a chain of bounds: the layer's motion set is below the machine's count, and
        // ValidState made each state's index array at least that long, so the layer can look up
        // its entry in any state of the machine. A machine with a count of 0 cannot be used by a
        // layer.
        if (layer->m_StateMachineSynchronizedLayerIndex >= machine->m_SynchronizedLayerCount)
            return false;
        // A layer without a mask is accepted; a mask that is present must have data for its count.
        if (const SkeletonMask* mask = layer->m_SkeletonMask.Get();
            mask != nullptr && !HasElements(mask->m_Count, mask->m_Data))
            return false;
    }
    return true;
}

// Each entry gives the type, the older name and the current one, and holds for that type alone:
// m_ID becomes m_PathID in StateConstant, while TransitionConstant still has an m_ID of its own.
// The entries must be registered before older data is read, or those fields would not be matched.
// Renaming a stored field calls for another entry here.
void RegisterControllerConstantNameConversions()
{
    RegisterAllowNameConversion("ControllerConstant", "m_HumanLayerArray", "m_LayerArray");
    RegisterAllowNameConversion("ControllerConstant", "m_HumanLayerCount", "m_LayerCount");
    RegisterAllowNameConversion("LayerConstant", "m_StateMachineMotionSetIndex",
                                "m_StateMachineSynchronizedLayerIndex");
    RegisterAllowNameConversion("StateMachineConstant", "m_MotionSetCount", "m_SynchronizedLayerCount");
    RegisterAllowNameConversion("StateConstant", "m_MotionSetCount", "m_SynchronizedLayerCount");
    RegisterAllowNameConversion("StateConstant", "m_ID", "m_PathID");
}
} // namespace kestrane
