#pragma once
// The base of the built-in filter components (persistent type 181): each owns one kit DSP, which the source or
// listener on its game object wires into its chain.

#include "Runtime/GameCode/Behaviour.h"

namespace FMOD
{
class DSP;
}

class AudioFilter : public Behaviour
{
    ZORVA_DECLARE_OBJECT(AudioFilter, Behaviour)
public:
    AudioFilter(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    // The filter's DSP, made on first use; null while no sound system runs.
    virtual FMOD::DSP* GetDSP() = 0;
};
