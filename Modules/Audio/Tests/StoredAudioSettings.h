/*
 * One templated Transfer passes the settings to whatever transfer object it is given, so one list
 * of fields serves each direction that object supports. The names and their order make up the
 * stored layout, so renaming a field or swapping two lines changes what a file must contain. The
 * caller picks the layout by setting version before Transfer runs.
 */
#pragma once
// The audio manager's settings as a stored file holds them, for tests and fuzz seeds that read them back.

#include "FMOD/FMODKit.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"

#include <cstdint>

// The settings as version 2 stores them, or version 1 (no "m_RequestedDSPBufferSize").
struct StoredAudioSettings
{
    int version = 2;
    float volume = 1.0f;
    float rolloffScale = 1.0f;
    float dopplerFactor = 1.0f;
    int32_t speakerMode = FMOD_SPEAKERMODE_STEREO;
    int32_t sampleRate = 0;
    int32_t dspBufferSize = 0;
    int32_t virtualVoices = 512;
    int32_t realVoices = 32;
    core::string spatializer;
    core::string ambisonicDecoder;
    bool disableAudio = false;
    bool virtualizeEffects = true;
    int32_t requestedDSPBufferSize = 0;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(volume, "m_Volume");
        transfer.Transfer(rolloffScale, "Rolloff Scale");
        transfer.Transfer(dopplerFactor, "Doppler Factor");
        transfer.Transfer(speakerMode, "Default Speaker Mode");
        transfer.Transfer(sampleRate, "m_SampleRate");
        transfer.Transfer(dspBufferSize, "m_DSPBufferSize");
        transfer.Transfer(virtualVoices, "m_VirtualVoiceCount");
        transfer.Transfer(realVoices, "m_RealVoiceCount");
        transfer.Transfer(spatializer, "m_SpatializerPlugin");
        transfer.Transfer(ambisonicDecoder, "m_AmbisonicDecoderPlugin");
        transfer.Transfer(disableAudio, "m_DisableAudio");
        transfer.Transfer(virtualizeEffects, "m_VirtualizeEffects");
        // The two bools above take less than a full word, so the stream is aligned before the next
        // int32_t.
        transfer.Align();
        // Version 1 data ends at the alignment, while 2 and above carry one more int32_t.
        if (version >= 2)
            transfer.Transfer(requestedDSPBufferSize, "m_RequestedDSPBufferSize");
    }
};
