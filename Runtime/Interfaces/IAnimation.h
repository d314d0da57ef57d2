#pragma once
// The animation module's services to the player, reached through GetIAnimation (null while no animation
// module is in).

#include <cstdint>

class IAnimationBinding;
struct RuntimeType;

class IAnimation
{
public:
    virtual ~IAnimation() = default;
    // Pauses or resumes every playable graph of the director.
    virtual void SetPlayableGraphsPaused(bool paused) = 0;
    // The binding animates properties of the class (and classes derived from it) under the kind; a null
    // binding removes the kind's registration.
    virtual void RegisterAnimationBinding(const RuntimeType* type, int32_t kind, IAnimationBinding* binding) = 0;
};
