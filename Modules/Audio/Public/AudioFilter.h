#pragma once
// The base of the built-in filter components (persistent type 181): each owns one kit DSP of a fixed kind and
// pushes its clamped settings into it; the source or listener on its game object wires the DSP into its chain.
// A disabled filter keeps its DSP where the owner put it, bypassed.

#include "Runtime/GameCode/Behaviour.h"

namespace FMOD
{
class DSP;
}

class AudioFilter : public Behaviour
{
    ZORVA_DECLARE_OBJECT(AudioFilter, Behaviour)
public:
    // The kind that asks for no DSP at all.
    static constexpr int kNoDSP = 0x10000;

    AudioFilter(MemLabelId label, ObjectCreationMode mode, int dspType = kNoDSP)
        : Behaviour(label, mode), m_DSPType(dspType)
    {
    }

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void PrepareDestroy() override;

    // The filter's DSP, made on first use; null while no sound system runs or when it cannot be made.
    FMOD::DSP* GetDSP();
    // Makes the DSP (bypassed while the component is disabled); nothing when it exists or audio is off.
    void CreateDSP();
    // The next GetDSP makes a new one.
    void ReleaseDSP();

protected:
    void AddToManager() override;
    void RemoveFromManager() override;
    // Sets one parameter of the DSP when there is one; the kit's answer is not needed.
    void SetDSPParameter(int index, float value);

    int m_DSPType;
    FMOD::DSP* m_DSP = nullptr;
};
