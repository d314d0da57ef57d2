#pragma once
// The legacy clip player. The engine has no animation clips yet: the component keeps its stored settings,
// has no default clip and never plays.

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

protected:
    void AddToManager() override {}
    void RemoveFromManager() override {}

private:
    PPtr<Object> m_Animation;
    dynamic_array<PPtr<Object>> m_Animations;
    int32_t m_WrapMode = 0;
    bool m_PlayAutomatically = true;
    bool m_AnimatePhysics = false;
    int32_t m_CullingType = 0;
};
