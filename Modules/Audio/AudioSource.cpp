#include "Modules/Audio/AudioSource.h"

#include "Modules/Audio/Public/AudioClip.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"

#include <algorithm>
#include <cmath>

ZORVA_IMPLEMENT_OBJECT(AudioSource, 82, kTypeNoFlags)

namespace
{
AudioSource::Clock s_AudioSourceClock = nullptr;

float ClampAudioValue(float value, float lo, float hi)
{
    if (!(value >= lo))
        return lo;
    return value > hi ? hi : value;
}

void SetSingleKey(AnimationCurve& curve, float value)
{
    const Keyframe key(0.0f, value);
    curve.Assign(&key, &key + 1);
}

// No keys: the given one; exactly one key: its value clamped.
void FillOrClampCurve(AnimationCurve& curve, float value, float hi)
{
    if (curve.GetKeyCount() == 0)
        SetSingleKey(curve, value);
    else if (curve.GetKeyCount() == 1)
    {
        curve.GetKey(0).value = ClampAudioValue(curve.GetKey(0).value, 0.0f, hi);
        curve.InvalidateCache();
    }
}
} // namespace

AudioSource::AudioSource(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_PlayOnAwake(true), m_Volume(1.0f), m_Pitch(1.0f), m_Loop(false), m_Mute(false),
      m_Spatialize(false), m_SpatializePostEffects(false), m_Priority(128), m_DopplerLevel(1.0f), m_MinDistance(1.0f),
      m_MaxDistance(500.0f), m_Pan2D(0.0f), m_RolloffMode(0), m_BypassEffects(false), m_BypassListenerEffects(false),
      m_BypassReverbZones(false)
{
    SetConstructionCurves();
}

void AudioSource::SetConstructionCurves()
{
    SetSingleKey(m_PanLevelCustomCurve, 1.0f);
    SetSingleKey(m_SpreadCustomCurve, 0.0f);
    SetSingleKey(m_ReverbZoneMixCustomCurve, 1.0f);
}

void AudioSource::SetClock(Clock clock)
{
    s_AudioSourceClock = clock;
}

double AudioSource::Now()
{
    if (s_AudioSourceClock != nullptr)
        return s_AudioSourceClock();
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCurTime() : TimeManager::GetRealTime();
}

void AudioSource::Reset()
{
    Super::Reset();
    m_PlayOnAwake = true;
    m_Volume = 1.0f;
    m_Pitch = 1.0f;
    m_Loop = m_Mute = m_Spatialize = m_SpatializePostEffects = false;
    m_Priority = 128;
    m_DopplerLevel = 1.0f;
    m_MinDistance = 1.0f;
    m_MaxDistance = 500.0f;
    m_Pan2D = 0.0f;
    m_RolloffMode = 0;
    m_BypassEffects = m_BypassListenerEffects = m_BypassReverbZones = false;
    const Keyframe rolloff[2] = {Keyframe(0.0f, 1.0f), Keyframe(1.0f, 0.0f)};
    m_RolloffCustomCurve.Assign(rolloff, rolloff + 2);
    SetSingleKey(m_PanLevelCustomCurve, 0.0f);
    SetSingleKey(m_SpreadCustomCurve, 0.0f);
    SetSingleKey(m_ReverbZoneMixCustomCurve, 1.0f);
}

void AudioSource::CheckConsistency()
{
    Super::CheckConsistency();
    m_Volume = ClampAudioValue(m_Volume, 0.0f, 1.0f);
    m_Priority = std::clamp(m_Priority, 0, 256);
    // Damaged data's NaN pitch plays at the normal rate, not backwards at the fastest.
    m_Pitch = std::isnan(m_Pitch) ? 1.0f : ClampAudioValue(m_Pitch, -3.0f, 3.0f);
    m_DopplerLevel = ClampAudioValue(m_DopplerLevel, 0.0f, 5.0f);
    if (!(m_MinDistance > 0.0f))
        m_MinDistance = 0.0f;
    if (!(m_MaxDistance >= m_MinDistance + 0.000001f))
        m_MaxDistance = m_MinDistance + 0.000001f;
    if (m_RolloffCustomCurve.GetKeyCount() == 0)
    {
        const Keyframe rolloff[2] = {Keyframe(0.0f, 1.0f), Keyframe(1.0f, 0.0f)};
        m_RolloffCustomCurve.Assign(rolloff, rolloff + 2);
    }
    else if (m_RolloffCustomCurve.GetKeyCount() == 1)
        FillOrClampCurve(m_RolloffCustomCurve, 0.0f, 1.0f);
    FillOrClampCurve(m_PanLevelCustomCurve, 0.0f, 1.0f);
    FillOrClampCurve(m_SpreadCustomCurve, 0.0f, 1.0f);
    FillOrClampCurve(m_ReverbZoneMixCustomCurve, 1.0f, 1.1f);
}

AudioClip* AudioSource::GetAudioClip() const
{
    return m_AudioClip.Dereference();
}

void AudioSource::SetAudioClip(AudioClip* clip)
{
    const PPtr<AudioClip> next(clip);
    if (next != m_AudioClip)
        Stop();
    m_AudioClip = next;
}

void AudioSource::SetVolume(float volume)
{
    m_Volume = ClampAudioValue(volume, 0.0f, 1.0f);
}

void AudioSource::SetPitch(float pitch)
{
    if (std::isfinite(pitch))
        m_Pitch = ClampAudioValue(pitch, -3.0f, 3.0f);
}

void AudioSource::Play()
{
    m_Playing = true;
    m_PlayStart = Now();
}

void AudioSource::Stop(bool stopOneShots)
{
    m_Playing = false;
    if (stopOneShots)
        m_OneShotsPlaying = false;
}

void AudioSource::PlayOneShot(AudioClip* clip, float)
{
    if (clip == nullptr)
        return;
    const double end = Now() + static_cast<double>(clip->GetLength());
    m_OneShotsEnd = m_OneShotsPlaying ? std::max(m_OneShotsEnd, end) : end;
    m_OneShotsPlaying = true;
}

bool AudioSource::IsPlaying() const
{
    if (m_OneShotsPlaying && Now() < m_OneShotsEnd)
        return true;
    if (!m_Playing)
        return false;
    const AudioClip* clip = GetAudioClip();
    if (clip == nullptr)
        return false;
    return m_Loop || Now() - m_PlayStart < static_cast<double>(clip->GetLength());
}

void AudioSource::AddToManager()
{
    if (m_PlayOnAwake && IsWorldPlaying())
        Play();
}

void AudioSource::RemoveFromManager()
{
    Stop();
}

template <class TransferFunction> void AudioSource::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.TransferWithTypeString(m_OutputAudioMixerGroup, "OutputAudioMixerGroup", "PPtr<AudioMixerGroup>");
    transfer.Transfer(m_AudioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake");
    transfer.Align();
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
    transfer.Transfer(m_Loop, "Loop");
    transfer.Transfer(m_Mute, "Mute");
    transfer.Transfer(m_Spatialize, "Spatialize");
    transfer.Transfer(m_SpatializePostEffects, "SpatializePostEffects");
    transfer.Align();
    transfer.Transfer(m_Priority, "Priority");
    transfer.Transfer(m_DopplerLevel, "DopplerLevel");
    transfer.Transfer(m_MinDistance, "MinDistance");
    transfer.Transfer(m_MaxDistance, "MaxDistance");
    transfer.Transfer(m_Pan2D, "Pan2D");
    transfer.Transfer(m_RolloffMode, "rolloffMode");
    transfer.Transfer(m_BypassEffects, "BypassEffects");
    transfer.Transfer(m_BypassListenerEffects, "BypassListenerEffects");
    transfer.Transfer(m_BypassReverbZones, "BypassReverbZones");
    transfer.Align();
    transfer.Transfer(m_RolloffCustomCurve, "rolloffCustomCurve");
    transfer.Transfer(m_PanLevelCustomCurve, "panLevelCustomCurve");
    transfer.Transfer(m_SpreadCustomCurve, "spreadCustomCurve");
    transfer.Transfer(m_ReverbZoneMixCustomCurve, "reverbZoneMixCustomCurve");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(AudioSource)
