#pragma once
// The legacy clip player: its default clip and its clips with their settings. It samples no curves, so it
// never plays.

#include "Modules/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Animation : public Behaviour
{
    ZORVA_DECLARE_OBJECT(Animation, Behaviour)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    Animation(MemLabelId label, ObjectCreationMode mode);

    bool IsPlaying() const { return false; }
    bool GetPlayAutomatically() const { return m_PlayAutomatically; }
    int32_t GetWrapMode() const { return m_WrapMode; }
    // The default clip; null for none or a clip that is gone.
    AnimationClip* GetClip() const { return m_Animation; }
    void SetClip(AnimationClip* clip) { m_Animation = clip; }
    const dynamic_array<PPtr<AnimationClip>>& GetClips() const { return m_Animations; }
    void AddClip(AnimationClip* clip) { m_Animations.push_back(PPtr<AnimationClip>(clip)); }

protected:
    void AddToManager() override {}
    void RemoveFromManager() override {}

private:
    PPtr<AnimationClip> m_Animation;
    dynamic_array<PPtr<AnimationClip>> m_Animations;
    int32_t m_WrapMode = 0;
    bool m_PlayAutomatically = true;
    bool m_AnimatePhysics = false;
    int32_t m_CullingType = 0;
};
