/*
 * Drives the legacy animation components from the player loop and copies their state to and from
 * flat byte records. Initialization creates the manager and the network provider and registers one
 * Update for both the frame and the fixed step; Update picks the list that matches the step being
 * run. Components join one of the two lists through Add and leave through Remove, even in the
 * middle of an update.
 */
#include "Modules/Animation/AnimationManager.h"

#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationState.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopSystems.h"

#include <algorithm>
#include <cstring>

namespace
{
AnimationManager* s_Manager = nullptr;
AnimationStateNetworkProvider* s_Provider = nullptr;
} // namespace

AnimationManager* GetAnimationManagerPtr()
{
    return s_Manager;
}

// A second call does nothing while the manager exists.
void InitializeAnimationManager()
{
    if (s_Manager != nullptr)
        return;
    s_Manager = ZORVA_NEW_ALIGNED(AnimationManager, kMemAnimation, 16)();
    PlayerLoopCallbacks& callbacks = GetPlayerLoopCallbacks();
    callbacks.systems[kPlayerLoop_PreLateUpdate_LegacyAnimationUpdate] = &AnimationManager::Update;
    callbacks.systems[kPlayerLoop_FixedUpdate_LegacyFixedAnimationUpdate] = &AnimationManager::Update;
    s_Provider = ZORVA_NEW(AnimationStateNetworkProvider, kMemAnimation)();
    SetIAnimationStateNetworkProvider(s_Provider);
    SetClipChangedCallback(&AnimationState::OnClipChanged);
}

void CleanupAnimationManager()
{
    if (s_Manager == nullptr)
        return;
    // The callbacks are taken out before the manager is deleted, so the player loop and changed
    // clips no longer reach this module.
    SetClipChangedCallback(nullptr);
    PlayerLoopCallbacks& callbacks = GetPlayerLoopCallbacks();
    callbacks.systems[kPlayerLoop_PreLateUpdate_LegacyAnimationUpdate] = nullptr;
    callbacks.systems[kPlayerLoop_FixedUpdate_LegacyFixedAnimationUpdate] = nullptr;
    ZORVA_DELETE(s_Manager, kMemAnimation);
    s_Manager = nullptr;
    ZORVA_DELETE(s_Provider, kMemAnimation);
    s_Provider = nullptr;
    SetIAnimationStateNetworkProvider(nullptr);
}

// The component brings its own list node, so joining allocates nothing, and the node can be in one
// list at a time.
void AnimationManager::Add(Animation& animation, bool physics)
{
    (physics ? m_FixedList : m_FrameList).push_back(animation.GetManagerNode());
}

void AnimationManager::Remove(Animation& animation)
{
    // The node unlinks itself, so the caller need not know whether it is in the frame, fixed or
    // pending list.
    animation.GetManagerNode().RemoveFromList();
}

void AnimationManager::Update()
{
    AnimationManager* manager = s_Manager;
    const TimeManager* time = GetTimeManagerPtr();
    if (manager == nullptr || !IsWorldPlaying())
        return;
    // Without a time manager the frame list is updated at time 0.
    const double now = time != nullptr ? time->GetCurTime() : 0.0;
    const bool fixedStep = time != nullptr && time->IsInFixedStep();
    IntrusiveList<Animation>& list = fixedStep ? manager->m_FixedList : manager->m_FrameList;
    // Each component goes back to the list before it updates: one that leaves during the walk unlinks from
    // wherever it is, and one that joins lands behind the walk.
    IntrusiveList<Animation> pending;
    pending.splice_back(list);
    while (IntrusiveListNode<Animation>* node = pending.front())
    {
        // Pushing the node also takes it out of pending, which is what ends the loop. With A, B, C
        // pending, if A removes B and adds D, C is updated next and D waits for the next update.
        // The node is not touched after UpdateAnimation, so the component may go away there.
        list.push_back(*node);
        node->GetData()->UpdateAnimation(now);
    }
}

int32_t AnimationStateNetworkProvider::GetStateCount(Animation& animation)
{
    return animation.GetStateCount();
}

// Byte 0 of a record is the enabled flag, bytes 4 to 7 the weight and 8 to 11 the time, narrowed
// to float; bytes 1 to 3 are left as they were. Records past the component's state count are not
// written.
void AnimationStateNetworkProvider::GetStates(Animation& animation, uint8_t* buffer, int32_t count)
{
    count = std::min(count, animation.GetStateCount());
    for (int32_t i = 0; i < count; ++i)
    {
        const AnimationState& state = *animation.GetStateAtIndex(i);
        uint8_t* record = buffer + size_t(i) * kStateRecordSize;
        record[0] = state.IsEnabled() ? 1 : 0;
        const float weight = state.GetWeight();
        const float seconds = float(state.GetTime());
        std::memcpy(record + 4, &weight, sizeof(float));
        std::memcpy(record + 8, &seconds, sizeof(float));
    }
}

// Reads the layout that GetStates writes. Records are matched to states by index alone, so both
// sides need the same states in the same order; surplus records are ignored and surplus states
// keep their values.
void AnimationStateNetworkProvider::SetStates(Animation& animation, const uint8_t* buffer, int32_t count)
{
    count = std::min(count, animation.GetStateCount());
    const TimeManager* time = GetTimeManagerPtr();
    const double now = time != nullptr ? time->GetCurTime() : 0.0;
    for (int32_t i = 0; i < count; ++i)
    {
        AnimationState& state = *animation.GetStateAtIndex(i);
        const uint8_t* record = buffer + size_t(i) * kStateRecordSize;
        float weight = 0.0f;
        float seconds = 0.0f;
        // Copied bytewise because the buffer promises no alignment for a float.
        std::memcpy(&weight, record + 4, sizeof(float));
        std::memcpy(&seconds, record + 8, sizeof(float));
        state.SetEnabled(record[0] != 0, now);
        state.SetWeight(weight);
        state.SetTime(seconds);
    }
}
