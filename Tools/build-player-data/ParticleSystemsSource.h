#pragma once
// The sample scene's particle systems, by kind: "looping" emits at a constant rate over a repeating 5 s
// cycle; "bursts" runs one 3 s cycle and emits in repeated bursts.

#include <string>

class ParticleSystem;

// False for an unknown kind.
bool ConfigureSampleParticleSystem(ParticleSystem& system, const std::string& kind);
