/*
 * Turns a state event into calls of script methods on the behaviours that the controller lists for
 * that state and layer. Both public senders end in one loop, which finds the range, resolves each
 * behaviour from its instance ID, picks the method by message slot and invokes it. Scripts run
 * inside that loop, so validity and the controller's lists are read afresh for each behaviour. The
 * Animator is known by instance ID, with a cached pointer that counts only while the registry's
 * removal count is unchanged.
 */
#include "Modules/Animation/StateMachineBehaviourPlayer.h"

#include "Modules/Animation/AnimatorController.h"
#include "Runtime/BaseClasses/ObjectRegistryRemovals.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

int StateMachineBehaviourMethodSlot(int32_t messageID)
{
    // Send hands the result to the script cache's GetMethod, so the offsets 0 to 6 have to agree
    // with the cache's slot numbering.
    switch (messageID)
    {
    case kestrane::kStateEnterEvent:
        return kFirstModuleMessageSlot;
    case kestrane::kStateExitEvent:
        return kFirstModuleMessageSlot + 1;
    case kestrane::kStateUpdateEvent:
        return kFirstModuleMessageSlot + 2;
    case kestrane::kStateMoveEvent:
        return kFirstModuleMessageSlot + 3;
    case kestrane::kStateIKEvent:
        return kFirstModuleMessageSlot + 4;
    case kestrane::kStateMachineEnterEvent:
        return kFirstModuleMessageSlot + 5;
    case kestrane::kStateMachineExitEvent:
        return kFirstModuleMessageSlot + 6;
    default:
        return -1;
    }
}

void StateMachineBehaviourPlayer::SetAnimator(Object* animator)
{
    m_AnimatorID = animator != nullptr ? animator->GetInstanceID() : 0;
    // Invalidates the cached pointer, so that the refresh looks the new ID up even if no object
    // was removed meanwhile. If the lookup finds nothing, this value stays and GetAnimator goes
    // through the registry.
    m_AnimatorRemovals.store(~uint64_t(0), std::memory_order_release);
    RefreshAnimator();
}

void StateMachineBehaviourPlayer::RefreshAnimator()
{
    // Read before the lookup: a removal that happens in between then makes the stored count
    // outdated, and the pointer is not used.
    const uint64_t removals = GetObjectRegistryRemovalCount();
    if (m_AnimatorID == 0 || m_AnimatorRemovals.load(std::memory_order_relaxed) == removals)
        return;
    // Only a found object is kept: an ID that names nothing may name an object registered later.
    Object* animator = Object::IDToPointer(m_AnimatorID);
    if (animator == nullptr)
        return;
    m_Animator.store(animator, std::memory_order_relaxed);
    // The release store pairs with the acquire load in GetAnimator, so a reader that sees this
    // count also sees the pointer stored before it.
    m_AnimatorRemovals.store(removals, std::memory_order_release);
}

Object* StateMachineBehaviourPlayer::GetAnimator() const
{
    if (m_AnimatorID == 0)
        return nullptr;
    // The lookup's answer stands while no object left the registry since it was taken.
    if (m_AnimatorRemovals.load(std::memory_order_acquire) == GetObjectRegistryRemovalCount())
        return m_Animator.load(std::memory_order_relaxed);
    return Object::IDToPointer(m_AnimatorID);
}

bool StateMachineBehaviourPlayer::IsValid() const
{
    if (!m_Sender.IsValid())
        return false;
    // Having no Animator is valid and leaves the answer to the sender, while an ID whose object is
    // gone makes the player invalid below.
    if (m_AnimatorID == 0)
        return true;
    const Object* animator = GetAnimator();
    return animator != nullptr && animator->Is<Behaviour>() && static_cast<const Behaviour*>(animator)->GetEnabled();
}

bool StateMachineBehaviourPlayer::SendStateMessage(const AnimatorStateInfo& info, int32_t layerIndex, int32_t messageID)
{
    return Send((uint32_t)info.m_FullPath, layerIndex, messageID, &info, 0);
}

bool StateMachineBehaviourPlayer::SendStateMachineMessage(uint32_t pathHash, int32_t layerIndex, int32_t messageID)
{
    // The null info selects the state machine form of the call, in which the path hash takes the
    // place of the state struct and layer.
    return Send(pathHash, layerIndex, messageID, nullptr, pathHash);
}

bool StateMachineBehaviourPlayer::Send(uint32_t key, int32_t layerIndex, int32_t messageID,
                                       const AnimatorStateInfo* info, uint32_t pathHash)
{
    const StateMachineBehaviourVectorDescription* description = m_Sender.GetStateMachineBehaviourVectorDescription();
    if (description == nullptr)
        return false;
    uint64_t start = 0, end = 0;
    // The first matching range is used; start 3 with count 2 covers positions 3 and 4. Without a
    // match both bounds stay 0, the loop is skipped and the result is false.
    for (const std::pair<StateKey, StateRange>& entry : description->m_StateMachineBehaviourRanges)
        if (entry.first.m_StateID == key && entry.first.m_LayerIndex == layerIndex)
        {
            start = entry.second.m_StartIndex;
            end = start + entry.second.m_Count;
            break;
        }

    bool called = false;
    for (uint64_t position = start; position < end; ++position)
    {
        // An earlier behaviour may have disabled or destroyed the Animator, which ends the round
        // for the remaining ones.
        if (!IsValid())
            break;
        // Read again for every behaviour: a script may have reset the controller or its list meanwhile.
        description = m_Sender.GetStateMachineBehaviourVectorDescription();
        if (description == nullptr || position >= description->m_StateMachineBehaviourIndices.size())
            break;
        const uint32_t index = description->m_StateMachineBehaviourIndices[(size_t)position];
        const dynamic_array<int32_t>& behaviours = m_Sender.GetStateMachineBehaviours();
        if (index >= behaviours.size())
            continue;
        // The cast gives null both for an ID that no longer resolves and for an object of another
        // type; either is skipped without ending the loop.
        MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(Object::IDToPointer(behaviours[index]));
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr || !behaviour->GetEnabled())
            continue;
        const int slot = StateMachineBehaviourMethodSlot(messageID);
        if (slot < 0)
        {
            WarningStringObject(Format("Unknow Message ID: %x", (unsigned)messageID).c_str(), m_AnimatorID);
            continue;
        }
        MonoScriptCache* cache = behaviour->GetScriptCache();
        ScriptingMethodPtr method = cache != nullptr ? cache->GetMethod(slot) : nullptr;
        if (method == nullptr)
            continue;

        ScriptingInvocation invocation(behaviour->GetInstance(), method);
        invocation.AddObject(GetOrCreateScriptingWrapper(GetAnimator()));
        // The struct's bytes are read during the call only.
        AnimatorStateInfo state = info != nullptr ? *info : AnimatorStateInfo();
        HPlayable playable = m_ControllerPlayable;
        if (info != nullptr)
        {
            invocation.AddStruct(&state);
            invocation.AddInt(layerIndex);
        }
        else
            invocation.AddInt((int32_t)pathHash);
        // The playable is passed only to methods that declare it: Animator, state, layer and
        // playable make 4 parameters, while Animator, path hash and playable make 3.
        if (ScriptingMethodGetParamCount(method) == (info != nullptr ? 4 : 3))
            invocation.AddStruct(&playable);
        invocation.objectInstanceIDContextForException = behaviour->GetInstanceID();
        invocation.logException = true;
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
        // An exception does not stop the loop, and one method that returned normally is enough to
        // make the result true.
        called |= exception == nullptr;
    }
    return called;
}
