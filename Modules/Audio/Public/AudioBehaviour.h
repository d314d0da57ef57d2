#pragma once
// The base of the audio components that join the audio manager's registries (sources and listeners). It adds
// nothing to `Behaviour` and is never made on its own.

#include "Runtime/GameCode/Behaviour.h"

#include <cstdint>

class AudioBehaviour : public Behaviour
{
    ZORVA_DECLARE_OBJECT(AudioBehaviour, Behaviour)
public:
    AudioBehaviour(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}
};

// Where an audio component reads its velocity: decided once, on its first update.
enum AudioVelocityUpdateMode : int32_t
{
    kAudioVelocityUndecided = 0,
    kAudioVelocityFixed = 1,   // a rigidbody moves it: the fixed step
    kAudioVelocityDynamic = 2, // the frame
};

// Fixed when the component's game object or one of its transform's ancestors has a 3D rigidbody.
AudioVelocityUpdateMode DecideAudioVelocityUpdateMode(const Component& component);
// Decides `mode` on first use; true when `step` (the frame or the fixed step) is the one that moves the component.
inline bool IsAudioVelocityStep(const Component& component, AudioVelocityUpdateMode& mode, AudioVelocityUpdateMode step)
{
    if (mode == kAudioVelocityUndecided)
        mode = DecideAudioVelocityUpdateMode(component);
    return mode == step;
}
