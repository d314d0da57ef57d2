#pragma once
// An audio source as older builds stored it, for tests and fuzz seeds that read it back: versions 3 and 2 hold the
// later fields with curves over fractions of "MaxDistance" (3) or over distances (2); version 1 holds its own few
// fields, the rolloff as a factor between two volumes. Version 4 writes the same fields as 3.

#include "Modules/Audio/Public/AudioClip.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"

#include <cstdint>

struct OlderStoredAudioSource
{
    int version = 3;
    PPtr<Object> gameObject;
    PPtr<AudioClip> clip;
    uint8_t playOnAwake = 1;
    float volume = 1.0f;
    float pitch = 1.0f;
    float minVolume = 0.0f;
    float maxVolume = 1.0f;
    float rolloffFactor = 1.0f;
    uint8_t loop = 0;
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    int32_t rolloffMode = 0;
    AnimationCurve rolloff;
    AnimationCurve panLevel;
    AnimationCurve spread;
    AnimationCurve reverbZoneMix;
    template <class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(version);
        uint8_t enabled = 1;
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Align();
        transfer.Transfer(clip, "m_audioClip");
        transfer.Transfer(playOnAwake, "m_PlayOnAwake");
        transfer.Align();
        transfer.Transfer(volume, "m_Volume");
        transfer.Transfer(pitch, "m_Pitch");
        if (version == 1)
        {
            transfer.Transfer(minVolume, "m_MinVolume");
            transfer.Transfer(maxVolume, "m_MaxVolume");
            transfer.Transfer(rolloffFactor, "m_RolloffFactor");
            transfer.Transfer(loop, "Loop");
            transfer.Align();
            return;
        }
        transfer.Transfer(loop, "Loop");
        transfer.Align();
        transfer.Transfer(minDistance, "MinDistance");
        transfer.Transfer(maxDistance, "MaxDistance");
        transfer.Transfer(rolloffMode, "rolloffMode");
        transfer.Transfer(rolloff, "rolloffCustomCurve");
        transfer.Transfer(panLevel, "panLevelCustomCurve");
        transfer.Transfer(spread, "spreadCustomCurve");
        transfer.Transfer(reverbZoneMix, "reverbZoneMixCustomCurve");
    }
};
