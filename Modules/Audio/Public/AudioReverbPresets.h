#pragma once
// The kit's 80-byte room record and the 27 environments filters and zones choose by index: 0 is the room
// switched off, 1 to 26 the standard environments (their environment index is one less).

#include <cstdint>

struct ReverbProperties
{
    int32_t instance;
    int32_t environment;
    float environmentDiffusion;
    int32_t room;
    int32_t roomHF;
    int32_t roomLF;
    float decayTime;
    float decayHFRatio;
    float decayLFRatio;
    int32_t reflections;
    float reflectionsDelay;
    int32_t reverb;
    float reverbDelay;
    float modulationTime;
    float modulationDepth;
    float hfReference;
    float lfReference;
    float diffusion;
    float density;
    uint32_t flags;
};
static_assert(sizeof(ReverbProperties) == 80, "the kit's room record is 80 bytes");

constexpr int kReverbPresetCount = 27;
// Any other index is the user's own settings.
constexpr int kReverbPresetUser = 27;

// The record of `index` (0 to 26); null for any other.
const ReverbProperties* GetReverbPreset(int index);
