#pragma once
// A sound asset as the player stores it. Without a mixer to decode into, a clip keeps only its stored
// settings (name, length, format facts); it holds no samples, so sources that play it make no sound.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/File/StreamedResource.h"

#include <cstdint>

class AudioClip : public NamedObject
{
    ZORVA_DECLARE_OBJECT(AudioClip, NamedObject)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    AudioClip(MemLabelId label, ObjectCreationMode mode);

    // Seconds.
    float GetLength() const { return m_Length; }
    void SetLength(float seconds) { m_Length = seconds > 0.0f ? seconds : 0.0f; }
    int32_t GetChannels() const { return m_Channels; }
    int32_t GetFrequency() const { return m_Frequency; }
    int32_t GetLoadType() const { return m_LoadType; }
    bool GetLegacy3D() const { return m_Legacy3D; }

    void CheckConsistency() override;

private:
    int32_t m_LoadType = 0;
    int32_t m_Channels = 0;
    int32_t m_Frequency = 0;
    int32_t m_BitsPerSample = 0;
    float m_Length = 0.0f;
    bool m_IsTrackerFormat = false;
    bool m_Ambisonic = false;
    int32_t m_SubsoundIndex = 0;
    bool m_PreloadAudioData = true;
    bool m_LoadInBackground = false;
    bool m_Legacy3D = false;
    StreamedResource m_Resource;
    int32_t m_CompressionFormat = 0;
};
