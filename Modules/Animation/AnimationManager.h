#pragma once
// Drives the legacy Animation components: a frame list updated in "PreLateUpdate/LegacyAnimationUpdate" and
// a fixed list, for components that animate physics, updated in "FixedUpdate/LegacyFixedAnimationUpdate".
// Made at the animation module's start-up together with the state network provider.

#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Interfaces/IAnimationStateNetworkProvider.h"

class Animation;

class AnimationManager
{
public:
    // Links the component into the fixed list or the frame list, leaving the other.
    void Add(Animation& animation, bool physics);
    static void Remove(Animation& animation);
    // Both player-loop systems: the fixed list inside a fixed step, else the frame list, at the game time.
    static void Update();

    IntrusiveList<Animation>& GetFrameList() { return m_FrameList; }
    IntrusiveList<Animation>& GetFixedList() { return m_FixedList; }

private:
    IntrusiveList<Animation> m_FrameList;
    IntrusiveList<Animation> m_FixedList;
};

// Null before the module starts and after it stops.
AnimationManager* GetAnimationManagerPtr();
void InitializeAnimationManager();
void CleanupAnimationManager();

class AnimationStateNetworkProvider final : public IAnimationStateNetworkProvider
{
public:
    int32_t GetStateCount(Animation& animation) override;
    void GetStates(Animation& animation, uint8_t* buffer, int32_t count) override;
    void SetStates(Animation& animation, const uint8_t* buffer, int32_t count) override;
};
