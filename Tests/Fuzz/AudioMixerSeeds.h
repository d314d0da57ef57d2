#pragma once
// Mixers for the seeds: the audio sample's mixer intact, one copy per kind of broken constant data (each is
// refused when read), a mixer that outputs into a broken one, and one that outputs into the intact one, with the
// groups the seed's sources may output into.

#include "Modules/Audio/Public/AudioMixer.h"
#include "Modules/Audio/Public/AudioMixerConstant.h"
#include "Modules/Audio/Public/AudioMixerGroup.h"
#include "Tools/build-player-data/AudioSampleSceneSource.h"

#include <vector>

namespace fuzzmixer
{
// Breaks the constant the `kind`th way; false past the last kind.
inline bool Break(audio::mixer::AudioMixerConstant& c, int kind)
{
    switch (kind)
    {
    case 0:
        c.groups[1].parentConstantIndex = 2;
        return true;
    case 1:
        c.groups[2].volumeIndex = 1000;
        return true;
    case 2:
        c.effects[0].parameterIndices[6] = 0x7FFFFFFF;
        return true;
    case 3:
        c.effects[1].sendTargetEffectIndex = 5;
        return true;
    case 4:
        c.exposedParameterIndices[0] = 99;
        return true;
    case 5:
        c.groupNameBuffer[c.groupNameBufferLength - 1] = 'x';
        return true;
    case 6:
        c.snapshots[1].valueCount = 2;
        return true;
    case 7:
        c.effects[0].type = 1004;
        return true;
    default:
        return false;
    }
}

// Appends the mixers and their objects; `outputs` gets a group of each mixer for sources to output into.
inline void AddSeedMixers(std::vector<Object*>& objects, std::vector<AudioMixerGroup*>& outputs)
{
    std::vector<AudioMixerGroup*> intact;
    AddSampleMixer(objects, intact);
    outputs.push_back(intact[1]);
    AudioMixerGroup* brokenOutput = nullptr;
    for (int kind = 0;; ++kind)
    {
        std::vector<AudioMixerGroup*> groups;
        AudioMixer* mixer = AddSampleMixer(objects, groups);
        if (!Break(*const_cast<audio::mixer::AudioMixerConstant*>(mixer->GetMixerConstant()), kind))
        {
            // The spare one (no fault left) outputs into a broken mixer's group.
            mixer->SetOutputGroup(brokenOutput);
            outputs.push_back(groups[2]);
            break;
        }
        mixer->SetName(("Broken" + std::to_string(kind)).c_str());
        brokenOutput = groups[1];
        outputs.push_back(groups[kind % 3]);
    }
    std::vector<AudioMixerGroup*> feeder;
    AddSampleMixer(objects, feeder)->SetOutputGroup(intact[2]);
    outputs.push_back(feeder[1]);
}
} // namespace fuzzmixer
