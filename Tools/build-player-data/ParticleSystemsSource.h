#pragma once
// The sample scene's particle systems, by kind: "looping" emits at a constant rate over a repeating 5 s
// cycle and plays on awake; "bursts" plays one 0.6 s cycle on awake, emits in repeated bursts and, once its
// last particle is gone, tells its game object with the "OnParticleSystemStopped" message (stop action 3);
// "sparks" never emits of its own accord: it is a sub-emitter that a parent's particles fire with a burst.

#include <string>

class ParticleSystem;

// False for an unknown kind.
bool ConfigureSampleParticleSystem(ParticleSystem& system, const std::string& kind);
