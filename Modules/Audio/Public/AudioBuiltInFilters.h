#pragma once
// The built-in filter components, each over one of the kit's effect units: chorus (166), reverb (164),
// high-pass (165), low-pass (169), distortion (170) and echo (168). Their stored fields are clamped when read
// and pushed into the DSP on every enable and load; the low-pass cutoff comes from its curve, set by the owner.

#include "Modules/Audio/Public/AudioFilter.h"
#include "Runtime/Math/AnimationCurve.h"

#include <cstdint>

class AudioChorusFilter : public AudioFilter
{
    ZORVA_DECLARE_OBJECT(AudioChorusFilter, AudioFilter)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    AudioChorusFilter(MemLabelId label, ObjectCreationMode mode);
    void Reset() override;
    void CheckConsistency() override;
    void Update() override;

    // In the DSP's parameter order: dry mix, the three wet mixes, delay (ms), rate (Hz), depth.
    float m_DryMix, m_WetMix1, m_WetMix2, m_WetMix3, m_Delay, m_Rate, m_Depth;
};

class AudioReverbFilter : public AudioFilter
{
    ZORVA_DECLARE_OBJECT(AudioReverbFilter, AudioFilter)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    AudioReverbFilter(MemLabelId label, ObjectCreationMode mode);
    void Reset() override;
    void CheckConsistency() override;
    // A chosen environment first overwrites the room fields (the dry level and reflections delay stay).
    void Update() override;

    // In the DSP's parameter order; levels in millibels.
    float m_DryLevel, m_Room, m_RoomHF, m_DecayTime, m_DecayHFRatio, m_ReflectionsLevel, m_ReflectionsDelay,
        m_ReverbLevel, m_ReverbDelay, m_Diffusion, m_Density, m_HFReference, m_RoomLF, m_LFReference;
    int32_t m_ReverbPreset;
};

class AudioHighPassFilter : public AudioFilter
{
    ZORVA_DECLARE_OBJECT(AudioHighPassFilter, AudioFilter)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    AudioHighPassFilter(MemLabelId label, ObjectCreationMode mode);
    void Reset() override;
    void CheckConsistency() override;
    void Update() override;

    float m_CutoffFrequency, m_HighpassResonanceQ;
};

class AudioLowPassFilter : public AudioFilter
{
    ZORVA_DECLARE_OBJECT(AudioLowPassFilter, AudioFilter)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    AudioLowPassFilter(MemLabelId label, ObjectCreationMode mode);
    void Reset() override;
    void CheckConsistency() override;
    // After the base's load: the curve of older data, kept in distances, becomes fractions of the source's
    // maximum distance.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Update() override;

    // A curve level as a cutoff: 10 Hz below 0, up to 22000 Hz at 1 and above.
    static float CutoffFromLevel(float level);
    void SetCutoffFrequency(float hertz);
    float GetCutoffFrequencyFromCurve() const;

    AnimationCurve lowpassLevelCustomCurve;
    float m_LowpassResonanceQ;
    bool m_RescaleCurveOnLoad = false;

private:
    void SetDefaultCurve();
};

class AudioDistortionFilter : public AudioFilter
{
    ZORVA_DECLARE_OBJECT(AudioDistortionFilter, AudioFilter)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    AudioDistortionFilter(MemLabelId label, ObjectCreationMode mode);
    void Reset() override;
    void CheckConsistency() override;
    void Update() override;

    float m_DistortionLevel;
};

class AudioEchoFilter : public AudioFilter
{
    ZORVA_DECLARE_OBJECT(AudioEchoFilter, AudioFilter)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    AudioEchoFilter(MemLabelId label, ObjectCreationMode mode);
    void Reset() override;
    void CheckConsistency() override;
    void Update() override;

    // Milliseconds.
    uint32_t m_Delay;
    float m_DecayRatio, m_WetMix, m_DryMix;
};
