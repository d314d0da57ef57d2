/*
 * Implements six audio effect components on top of AudioFilter. A constructor hands the FMOD unit
 * type to the base, Reset sets the defaults, Transfer reads or writes the stored fields,
 * CheckConsistency brings them into range, and Update copies them into the DSP by parameter index.
 * The index order in Update and the field order in Transfer are separate and differ in places. The
 * reverb can replace its own fields from a preset during Update. The low-pass stands apart: its
 * Update leaves the cutoff alone, and its curve may need rescaling after a load.
 */
#include "Modules/Audio/Public/AudioBuiltInFilters.h"

#include "FMOD/FMODKit.h"
#include "Modules/Audio/Public/AudioReverbPresets.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Public/AudioValues.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"

#include <algorithm>

ZORVA_IMPLEMENT_OBJECT(AudioChorusFilter, 166, kTypeNoFlags)
ZORVA_IMPLEMENT_OBJECT(AudioReverbFilter, 164, kTypeNoFlags)
ZORVA_IMPLEMENT_OBJECT(AudioHighPassFilter, 165, kTypeNoFlags)
ZORVA_IMPLEMENT_OBJECT(AudioLowPassFilter, 169, kTypeNoFlags)
ZORVA_IMPLEMENT_OBJECT(AudioDistortionFilter, 170, kTypeNoFlags)
ZORVA_IMPLEMENT_OBJECT(AudioEchoFilter, 168, kTypeNoFlags)

// --- Chorus ------------------------------------------------------------------------------------------------------

AudioChorusFilter::AudioChorusFilter(MemLabelId label, ObjectCreationMode mode)
    : AudioFilter(label, mode, FMOD_DSP_TYPE_CHORUS)
{
    // The fields have no initialisers, so Reset gives them their first values. A virtual call made
    // during construction runs this class's version, not an override in a subclass.
    Reset();
}

void AudioChorusFilter::Reset()
{
    Super::Reset();
    m_DryMix = m_WetMix1 = m_WetMix2 = m_WetMix3 = 0.5f;
    m_Delay = 40.0f;
    m_Rate = 0.8f;
    m_Depth = 0.03f;
}

void AudioChorusFilter::CheckConsistency()
{
    Super::CheckConsistency();
    // Depth shares the 0 to 1 range of the four mix levels, so it is clamped in the same loop.
    for (float* mix : {&m_DryMix, &m_WetMix1, &m_WetMix2, &m_WetMix3, &m_Depth})
        *mix = ClampAudioValue(*mix, 0.0f, 1.0f);
    m_Delay = ClampAudioValue(m_Delay, 0.1f, 100.0f);
    m_Rate = ClampAudioValue(m_Rate, 0.0f, 20.0f);
}

void AudioChorusFilter::Update()
{
    // The position in this array is the DSP parameter index: m_Delay goes to 4 and m_Depth to 6.
    // Reordering the entries would send values to the wrong parameters, and the loop's count of 7
    // has to follow the array's length.
    const float values[] = {m_DryMix, m_WetMix1, m_WetMix2, m_WetMix3, m_Delay, m_Rate, m_Depth};
    for (int i = 0; i < 7; ++i)
        SetDSPParameter(i, values[i]);
}

template <class TransferFunction> void AudioChorusFilter::Transfer(TransferFunction& transfer)
{
    // The base's data comes first, then these fields. Reading and writing share this one function,
    // which keeps their order the same in both directions.
    Super::Transfer(transfer);
    transfer.Transfer(m_DryMix, "m_DryMix");
    transfer.Transfer(m_WetMix1, "m_WetMix1");
    transfer.Transfer(m_WetMix2, "m_WetMix2");
    transfer.Transfer(m_WetMix3, "m_WetMix3");
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_Rate, "m_Rate");
    transfer.Transfer(m_Depth, "m_Depth");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(AudioChorusFilter)

// --- Reverb ------------------------------------------------------------------------------------------------------

AudioReverbFilter::AudioReverbFilter(MemLabelId label, ObjectCreationMode mode)
    : AudioFilter(label, mode, FMOD_DSP_TYPE_SFXREVERB)
{
    Reset();
}

void AudioReverbFilter::Reset()
{
    Super::Reset();
    m_DryLevel = 0.0f;
    m_Room = 0.0f;
    m_RoomHF = 0.0f;
    m_DecayTime = 1.0f;
    m_DecayHFRatio = 0.5f;
    // This is the lowest level CheckConsistency allows. In millibels it is -100 dB, so early
    // reflections start out practically silent.
    m_ReflectionsLevel = -10000.0f;
    m_ReflectionsDelay = 0.0f;
    m_ReverbLevel = 0.0f;
    m_ReverbDelay = 0.04f;
    m_Diffusion = 100.0f;
    m_Density = 100.0f;
    m_HFReference = 5000.0f;
    m_RoomLF = 0.0f;
    m_LFReference = 250.0f;
    m_ReverbPreset = kReverbPresetUser;
}

void AudioReverbFilter::CheckConsistency()
{
    Super::CheckConsistency();
    // These four can only attenuate, since 0 is their ceiling. The reflections and reverb levels
    // below may rise to 1000 and 2000 millibels, which is +10 and +20 dB.
    for (float* level : {&m_DryLevel, &m_Room, &m_RoomHF, &m_RoomLF})
        *level = ClampAudioValue(*level, -10000.0f, 0.0f);
    m_DecayTime = ClampAudioValue(m_DecayTime, 0.1f, 20.0f);
    m_DecayHFRatio = ClampAudioValue(m_DecayHFRatio, 0.1f, 2.0f);
    m_ReflectionsLevel = ClampAudioValue(m_ReflectionsLevel, -10000.0f, 1000.0f);
    m_ReverbLevel = ClampAudioValue(m_ReverbLevel, -10000.0f, 2000.0f);
    m_ReverbDelay = ClampAudioValue(m_ReverbDelay, 0.0f, 0.1f);
    m_Diffusion = ClampAudioValue(m_Diffusion, 0.0f, 100.0f);
    m_Density = ClampAudioValue(m_Density, 0.0f, 100.0f);
    m_HFReference = ClampAudioValue(m_HFReference, 20.0f, 20000.0f);
    m_LFReference = ClampAudioValue(m_LFReference, 20.0f, 10000.0f);
}

void AudioReverbFilter::Update()
{
    // A null preset leaves the stored fields as they are. Otherwise the preset's values replace
    // the members themselves and not just what the DSP gets, so the earlier settings are lost and
    // a later write of the component stores the preset's numbers.
    if (const ReverbProperties* preset = GetReverbPreset(m_ReverbPreset))
    {
        m_Room = float(preset->room);
        m_RoomHF = float(preset->roomHF);
        m_RoomLF = float(preset->roomLF);
        m_ReflectionsLevel = float(preset->reflections);
        m_ReverbLevel = float(preset->reverb);
        m_DecayTime = preset->decayTime;
        m_DecayHFRatio = preset->decayHFRatio;
        m_ReverbDelay = preset->reverbDelay;
        m_HFReference = preset->hfReference;
        m_LFReference = preset->lfReference;
        m_Diffusion = preset->diffusion;
        m_Density = preset->density;
    }
    // Array position is again the parameter index, so m_ReflectionsDelay is 6, m_RoomLF is 12 and
    // m_LFReference is 13. A new entry needs its place in FMOD's order and a matching change to
    // the loop's count.
    const float values[] = {
        m_DryLevel,    m_Room,        m_RoomHF,    m_DecayTime, m_DecayHFRatio, m_ReflectionsLevel, m_ReflectionsDelay,
        m_ReverbLevel, m_ReverbDelay, m_Diffusion, m_Density,   m_HFReference,  m_RoomLF,           m_LFReference};
    for (int i = 0; i < 14; ++i)
        SetDSPParameter(i, values[i]);
}

template <class TransferFunction> void AudioReverbFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DryLevel, "m_DryLevel");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_ReflectionsLevel, "m_ReflectionsLevel");
    transfer.Transfer(m_ReverbLevel, "m_ReverbLevel");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
    transfer.Transfer(m_LFReference, "m_LFReference");
    // This field comes near the end of the stored order although it is parameter 6 in Update. The
    // two lists must not be brought into line with each other, or stored data would no longer
    // match.
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    // Only the preset's number is taken here. Its values reach the other fields when Update next
    // runs.
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset", MetaReferenceMember);
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(AudioReverbFilter)

// --- High-pass ---------------------------------------------------------------------------------------------------

AudioHighPassFilter::AudioHighPassFilter(MemLabelId label, ObjectCreationMode mode)
    : AudioFilter(label, mode, FMOD_DSP_TYPE_HIGHPASS)
{
    Reset();
}

void AudioHighPassFilter::Reset()
{
    Super::Reset();
    m_CutoffFrequency = 5000.0f;
    m_HighpassResonanceQ = 1.0f;
}

void AudioHighPassFilter::CheckConsistency()
{
    Super::CheckConsistency();
    // The limits match the span of the low-pass filter's CutoffFromLevel, 10 to 22000 Hz.
    m_CutoffFrequency = ClampAudioValue(m_CutoffFrequency, 10.0f, 22000.0f);
    m_HighpassResonanceQ = ClampAudioValue(m_HighpassResonanceQ, 1.0f, 10.0f);
}

void AudioHighPassFilter::Update()
{
    // The cutoff is a plain stored field here, so it goes out with the resonance, unlike in the
    // low-pass filter.
    SetDSPParameter(0, m_CutoffFrequency);
    SetDSPParameter(1, m_HighpassResonanceQ);
}

template <class TransferFunction> void AudioHighPassFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
    transfer.Transfer(m_HighpassResonanceQ, "m_HighpassResonanceQ");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(AudioHighPassFilter)

// --- Low-pass ----------------------------------------------------------------------------------------------------

AudioLowPassFilter::AudioLowPassFilter(MemLabelId label, ObjectCreationMode mode)
    : AudioFilter(label, mode, FMOD_DSP_TYPE_LOWPASS), m_LowpassResonanceQ(1.0f)
{
    // The constructor sets up the curve's modes but adds no key. Keys come from Reset, from loaded
    // data, or from CheckConsistency when it finds the curve empty.
    lowpassLevelCustomCurve.SetPreInfinity(2);
    lowpassLevelCustomCurve.SetPostInfinity(2);
    lowpassLevelCustomCurve.SetRotationOrder(4);
}

void AudioLowPassFilter::SetDefaultCurve()
{
    // One key at time 0 makes a constant curve. Its level is 5000 / 22000, about 0.227, which
    // CutoffFromLevel turns into about 5008 Hz because of its 10 Hz offset.
    const Keyframe key(0.0f, 5000.0f / 22000.0f);
    // A single object counts as an array of one, so its address and the address plus one form a
    // valid range.
    lowpassLevelCustomCurve.Assign(&key, &key + 1);
}

void AudioLowPassFilter::Reset()
{
    Super::Reset();
    SetDefaultCurve();
    m_LowpassResonanceQ = 1.0f;
}

void AudioLowPassFilter::CheckConsistency()
{
    Super::CheckConsistency();
    m_LowpassResonanceQ = ClampAudioValue(m_LowpassResonanceQ, 1.0f, 10.0f);
    // Data can arrive without keys, and the default key then gives GetCutoffFrequencyFromCurve a
    // real level to read instead of its 0 fallback.
    if (lowpassLevelCustomCurve.GetKeyCount() == 0)
        SetDefaultCurve();
}

void AudioLowPassFilter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Transfer sets this flag when it reads old data. The rescale waits until here because it
    // needs the AudioSource on the same game object, which Transfer does not look up.
    if (!m_RescaleCurveOnLoad)
        return;
    const AudioSource* source = GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<AudioSource>() : nullptr;
    // With a maximum distance of 500, a key at 250 moves to 0.5. The test for a distance above 0
    // also prevents a division by zero.
    if (source != nullptr && source->GetMaxDistance() > 0.0f)
        ScaleCurveTime(lowpassLevelCustomCurve, 1.0f / source->GetMaxDistance());
}

void AudioLowPassFilter::Update()
{
    // Parameter 0, the cutoff, is left out on purpose of this push, so Update does not overwrite
    // what SetCutoffFrequency last sent.
    SetDSPParameter(1, m_LowpassResonanceQ);
}

float AudioLowPassFilter::CutoffFromLevel(float level)
{
    if (level < 0.0f)
        return 10.0f;
    // The scale is linear: 0 gives 10 Hz, 0.5 gives 11005 Hz, and 1 or more gives 22000 Hz.
    return std::min(level, 1.0f) * 21990.0f + 10.0f;
}

void AudioLowPassFilter::SetCutoffFrequency(float hertz)
{
    // The value goes straight to the DSP and is not kept in the component, so it cannot be read
    // back from a field.
    SetDSPParameter(0, hertz);
}

float AudioLowPassFilter::GetCutoffFrequencyFromCurve() const
{
    // Only the first key counts, whatever its time. An empty curve is read as level 0, which gives
    // 10 Hz.
    const float level = lowpassLevelCustomCurve.GetKeyCount() > 0 ? lowpassLevelCustomCurve.GetKey(0).value : 0.0f;
    return CutoffFromLevel(level);
}

template <class TransferFunction> void AudioLowPassFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    // Versions up to 2 kept key times as distances. The version must be set before this test, and
    // data written now carries 3 and skips the rescale.
    if (transfer.IsReading() && transfer.IsVersionAtMost(2))
        m_RescaleCurveOnLoad = true;
    transfer.Transfer(m_LowpassResonanceQ, "m_LowpassResonanceQ");
    transfer.Transfer(lowpassLevelCustomCurve, "lowpassLevelCustomCurve");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(AudioLowPassFilter)

// --- Distortion --------------------------------------------------------------------------------------------------

AudioDistortionFilter::AudioDistortionFilter(MemLabelId label, ObjectCreationMode mode)
    : AudioFilter(label, mode, FMOD_DSP_TYPE_DISTORTION)
{
    Reset();
}

void AudioDistortionFilter::Reset()
{
    Super::Reset();
    m_DistortionLevel = 0.5f;
}

void AudioDistortionFilter::CheckConsistency()
{
    Super::CheckConsistency();
    // A single 0 to 1 value drives this effect, so the range check and the push each need one
    // line.
    m_DistortionLevel = ClampAudioValue(m_DistortionLevel, 0.0f, 1.0f);
}

void AudioDistortionFilter::Update()
{
    SetDSPParameter(0, m_DistortionLevel);
}

template <class TransferFunction> void AudioDistortionFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DistortionLevel, "m_DistortionLevel");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(AudioDistortionFilter)

// --- Echo --------------------------------------------------------------------------------------------------------

AudioEchoFilter::AudioEchoFilter(MemLabelId label, ObjectCreationMode mode)
    : AudioFilter(label, mode, FMOD_DSP_TYPE_ECHO)
{
    Reset();
}

void AudioEchoFilter::Reset()
{
    Super::Reset();
    m_Delay = 500;
    m_DecayRatio = 0.5f;
    m_WetMix = 1.0f;
    m_DryMix = 1.0f;
}

void AudioEchoFilter::CheckConsistency()
{
    Super::CheckConsistency();
    // The delay is an unsigned integer, so it uses std::clamp instead of the float helper: 3
    // becomes 10 and 9000 becomes 5000.
    m_Delay = std::clamp<uint32_t>(m_Delay, 10u, 5000u);
    for (float* value : {&m_DecayRatio, &m_WetMix, &m_DryMix})
        *value = ClampAudioValue(*value, 0.0f, 1.0f);
}

void AudioEchoFilter::Update()
{
    SetDSPParameter(0, float(m_Delay));
    SetDSPParameter(1, m_DecayRatio);
    // Index 2 is not written, so the dry mix is 3 and the wet mix 4. Transfer stores the wet mix
    // before the dry one, the reverse of this order.
    SetDSPParameter(3, m_DryMix);
    SetDSPParameter(4, m_WetMix);
}

template <class TransferFunction> void AudioEchoFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_DecayRatio, "m_DecayRatio");
    transfer.Transfer(m_WetMix, "m_WetMix");
    transfer.Transfer(m_DryMix, "m_DryMix");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(AudioEchoFilter)
