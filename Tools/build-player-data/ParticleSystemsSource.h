#pragma once
// The sample scene's particle systems, by kind: "looping" emits at a constant rate over a repeating 5 s
// cycle and plays on awake; "bursts" runs one 3 s cycle, emits in repeated bursts and waits to be played.

#include <string>

class ParticleSystem;

// False for an unknown kind.
bool ConfigureSampleParticleSystem(ParticleSystem& system, const std::string& kind);
