#pragma once
// Builds an AudioMixerConstant from a plain description, through the mixer's allocator. This program has no
// mixer editor: the player-data builder writes its sample mixers with it, and tests make their mixers so.

#include "Modules/Audio/Public/AudioMixerConstant.h"

#include <string>
#include <utility>
#include <vector>

namespace audio
{
namespace mixer
{
struct MixerDescription
{
    struct Group
    {
        std::string name;
        int32_t parent = -1;
        GUID id;
        uint32_t volumeIndex = 0;
        uint32_t pitchIndex = 0;
        uint32_t sendIndex = 0;
        bool mute = false;
        bool solo = false;
        bool bypassEffects = false;
    };
    struct Effect
    {
        int32_t type = 0;
        uint32_t group = 0;
        uint32_t sendTarget = kNoIndex;
        uint32_t wetMixLevelIndex = kNoIndex;
        uint32_t previous = kNoIndex;
        bool bypass = false;
        std::vector<uint32_t> parameterIndices;
    };
    struct Snapshot
    {
        std::string name;
        std::vector<float> values;
        // (parameter index, transition kind)
        std::vector<std::pair<uint32_t, uint32_t>> transitions;
    };
    std::vector<Group> groups;
    std::vector<Effect> effects;
    uint32_t numSideChainBuffers = 0;
    std::vector<Snapshot> snapshots;
    std::vector<std::string> pluginEffectNames;
    // (exposed name, parameter index)
    std::vector<std::pair<std::string, uint32_t>> exposed;
};

// Null when the allocator has no room.
AudioMixerConstant* BuildAudioMixerConstant(const MixerDescription& description, RuntimeBaseAllocator& allocator);
} // namespace mixer
} // namespace audio
