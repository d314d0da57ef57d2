#pragma once
// The sample visual effect of the player data, listed in the resources file by its path: a spawner with a
// constant rate and a burst at start, feeding a particle system drawn as quads, with a colour gradient and a size
// curve over the particles' life, and its rate exposed to scripts as one float.

#include "Tools/build-player-data/GameSettingsSource.h"

#include <cstdint>
#include <vector>

class VisualEffectAsset;

namespace sample_vfx
{
constexpr const char* kAsset = "VFX/Samples/Sparks";
// The exposed float and its value.
constexpr const char* kExposedRate = "Rate";
constexpr float kRate = 16.0f;
constexpr float kBurstCount = 8.0f;
constexpr uint32_t kParticleCapacity = 1024;
} // namespace sample_vfx

VisualEffectAsset* MakeSampleVisualEffectAsset();
// Appends the sample effect, listed by its path, to `assets`.
void AppendSampleVisualEffectAsset(std::vector<GameSettingsAsset>& assets);
