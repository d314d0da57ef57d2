#pragma once
// The sample scene's particle systems, by kind: "looping" emits at a constant rate over a repeating 5 s
// cycle and plays on awake; "bursts" plays one 0.6 s cycle on awake, emits in repeated bursts and, once its
// last particle is gone, tells its game object with the "OnParticleSystemStopped" message (stop action 3);
// "sparks" never emits of its own accord: it is a sub-emitter that a parent's particles fire with a burst;
// "cone" loops, emitting from the base of a narrow cone (radius kConeRadius) through the sample shape texture,
// whose transparent left half clips the particles born there, so that they fill the base's right half only;
// a quarter of them leave trails, and a tenth carry a copy of the point light that the scene line's
// "light=<name>" names (see level0.txt).

#include <string>

class ParticleSystem;
class Texture2D;

namespace sample_particles
{
constexpr float kConeRadius = 0.3f;
}

// The kinds that need the shape texture passed to ConfigureSampleParticleSystem.
bool SampleParticleSystemNeedsShapeTexture(const std::string& kind);
// The sample shape texture: 2 x 1 readable texels, the left one transparent white, the right one opaque white.
Texture2D* MakeSampleShapeTexture();
// False for an unknown kind, or for one that needs the shape texture without it.
bool ConfigureSampleParticleSystem(ParticleSystem& system, const std::string& kind, Texture2D* shapeTexture = nullptr);
