#pragma once
// The legacy clip player: one state per attached clip, made on first need; the default clip plays when the
// component wakes with its game object active. While a state plays, the animation manager's frame update
// advances it and writes the clip's position, scale and rotation curves into the transforms below the game
// object, blended by the states' weights. Queues, fades, layers, culling, events and float curves are not
// built.

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationState.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Animation : public Behaviour
{
    ZORVA_DECLARE_OBJECT(Animation, Behaviour)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    // Every layer: a play stops the states of all layers.
    static constexpr int32_t kPlayAllLayers = 4;

    Animation(MemLabelId label, ObjectCreationMode mode);
    ~Animation() override;

    // Binds the frame update into the player loop.
    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Every state stops.
    void Deactivate(int operation) override;

    // True while a state plays.
    bool IsPlaying() const;
    bool GetPlayAutomatically() const { return m_PlayAutomatically; }
    void SetPlayAutomatically(bool play) { m_PlayAutomatically = play; }
    int32_t GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int32_t mode) { m_WrapMode = mode; }
    // The default clip; null for none or a clip that is gone.
    AnimationClip* GetClip() const { return m_Animation; }
    void SetClip(AnimationClip* clip) { m_Animation = clip; }
    const dynamic_array<PPtr<AnimationClip>>& GetClips() const { return m_Animations; }
    // The clip gets its state when the states are made next.
    void AddClip(AnimationClip* clip);
    int32_t GetClipCount() const { return int32_t(m_Animations.size()); }

    // The first state of that exact name, or null.
    AnimationState* GetState(const core::string& name);
    int32_t GetStateCount();
    AnimationState* GetStateAtIndex(int32_t index);
    // Plays the state of the default clip at once; false without a default clip or its state.
    bool PlayDefaultAnimation(int32_t mode);
    // Starts the target from its time with weight 1 and stops the others.
    void PlayState(AnimationState& target, int32_t mode);
    // Every state stops and rewinds.
    void Stop();
    // Advances every playing state to the game time and writes the blended curves.
    void UpdateAnimation(double time);

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    void BuildStatesIfNeeded();
    void DestroyStates();
    void Sample();
    // Listed with the manager exactly while active, enabled and with states.
    void UpdateManagerMembership();
    static void UpdateAll();

    PPtr<AnimationClip> m_Animation;
    dynamic_array<PPtr<AnimationClip>> m_Animations;
    int32_t m_WrapMode = 0;
    bool m_PlayAutomatically = true;
    bool m_AnimatePhysics = false;
    int32_t m_CullingType = 0;

    dynamic_array<AnimationState*> m_States;
    bool m_Listed = false;
};
