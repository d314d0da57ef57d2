/*
 * Turns a source's settings, position and filters into sound on FMOD channels. Play, PlayOneShot
 * and AddExternalChannel set up the channel groups and the filter chain, refresh the parameter
 * cache and copy it to the new channel. Later UpdateParameters refreshes the cache once and copies
 * it to the live channels. A change to the chain is marked in m_FilterChainDirty and carried out
 * when ApplyFilters next runs; m_DspCon is cleared with the mark, as the connection it caches may
 * move. Stop ends the source's own sounds, and RemoveFromManager also releases the groups.
 */
#include "Modules/Audio/Public/AudioSource.h"

#include "Modules/Audio/Public/AudioBuiltInFilters.h"
#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioCustomFilter.h"
#include "Modules/Audio/Public/AudioEffectInternal.h"
#include "Modules/Audio/Public/AudioFilter.h"
#include "Modules/Audio/Public/AudioListener.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioMixer.h"
#include "Modules/Audio/Public/AudioReport.h"
#include "Modules/Audio/Public/AudioValues.h"
#include "Modules/Physics/Rigidbody.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(AudioSource, 82, kTypeNoFlags, &AudioSource::InitializeClass, nullptr,
                                      nullptr)

float ClampAudioValue(float value, float lo, float hi)
{
    // Written as a negated comparison so that NaN, which compares false with everything, ends at
    // the lower bound: ClampAudioValue(NaN, 0, 1) gives 0.
    if (!(value >= lo))
        return lo;
    return value > hi ? hi : value;
}

// Stretches the time axis and keeps the shape. A slope is value per time, so it is divided by the
// factor that multiplies the times: with a scale of 1/500 a key at 250 moves to 0.5 and a slope of
// -0.002 becomes -1. The scale must not be 0. The cache is dropped because the keys were changed
// in place.
void ScaleCurveTime(AnimationCurve& curve, float scale)
{
    for (Keyframe& key : curve.GetKeys())
    {
        key.time *= scale;
        key.inSlope /= scale;
        key.outSlope /= scale;
    }
    curve.InvalidateCache();
}

namespace
{
constexpr float kSpeedOfSound = 340.0f;
// Lower limit of the Doppler pitch, so that a source receding at the speed of sound or faster does
// not reach a zero or negative pitch.
constexpr float kDopplerFloor = 0.000001f;

// Replaces whatever the curve held with one key at time 0, which makes it a constant.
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

// A distance curve at `distance`: its first key when the range is empty or it holds one key.
float EvaluateDistanceCurve(const AnimationCurve& curve, float distance, float maxDistance)
{
    // Keys lie on a 0 to 1 axis that is the distance over the maximum distance: 125 of 500
    // evaluates at 0.25. Without keys the result is 0.
    if (curve.GetKeyCount() == 0)
        return 0.0f;
    if (maxDistance > 0.0f && curve.GetKeyCount() != 1)
        return curve.Evaluate(distance / maxDistance);
    return curve.GetKey(0).value;
}

// Null while there is no manager or the manager has no FMOD system, so callers need one check
// before they use either.
AudioManager* SourceAudioManager()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr && manager->GetFMODSystem() != nullptr ? manager : nullptr;
}

bool IsPlayable(const SoundChannel& channel)
{
    return channel.IsValid();
}
} // namespace

// The rolloff curve gets no keys here; Reset or CheckConsistency gives it its line from 1 to 0.
// The list nodes are made with this source as their data, which is how the manager's lists lead
// back to it.
AudioSource::AudioSource(MemLabelId label, ObjectCreationMode mode)
    : AudioBehaviour(label, mode), m_PlayOnAwake(true), m_Volume(1.0f), m_Pitch(1.0f), m_Loop(false), m_Mute(false),
      m_Spatialize(false), m_SpatializePostEffects(false), m_Priority(128), m_DopplerLevel(1.0f), m_MinDistance(1.0f),
      m_MaxDistance(500.0f), m_Pan2D(0.0f), m_RolloffMode(kRolloffLogarithmic), m_BypassEffects(false),
      m_BypassListenerEffects(false), m_BypassReverbZones(false), m_Cache(), m_UpdateChannels(kMemAudio),
      m_ActiveNode(this), m_WaitingNode(this), m_ExternalChannels(kMemAudio)
{
    std::memset(static_cast<void*>(&m_Cache), 0, sizeof(m_Cache));
    SetConstructionCurves();
}

AudioSource::~AudioSource()
{
    // The nodes are members, so they have to leave the manager's lists before their memory goes.
    // The loop below ends because FreeOneShot unlinks the entry that it frees.
    m_WaitingNode.RemoveFromList();
    m_ActiveNode.RemoveFromList();
    m_Channel = SoundChannel();
    while (!m_OneShots.empty())
        FreeOneShot(m_OneShots.front()->GetData());
    if (m_AmbisonicData != nullptr)
        ZORVA_DELETE(m_AmbisonicData, kMemAudio);
}

// These values differ from those of Reset: the pan level here is 1, fully 3D, and there it is 0. A
// version 1 record does not read these curves, so a source loaded from one keeps the 1 unless
// CheckConsistency turns it into a 2D source.
void AudioSource::SetConstructionCurves()
{
    SetSingleKey(m_PanLevelCustomCurve, 1.0f);
    SetSingleKey(m_SpreadCustomCurve, 0.0f);
    SetSingleKey(m_ReverbZoneMixCustomCurve, 1.0f);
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
    m_RolloffMode = kRolloffLogarithmic;
    m_BypassEffects = m_BypassListenerEffects = m_BypassReverbZones = false;
    // A straight fall from full level at the source to silence at the maximum distance, on the 0
    // to 1 axis.
    const Keyframe rolloff[2] = {Keyframe(0.0f, 1.0f), Keyframe(1.0f, 0.0f)};
    m_RolloffCustomCurve.Assign(rolloff, rolloff + 2);
    SetSingleKey(m_PanLevelCustomCurve, 0.0f);
    SetSingleKey(m_SpreadCustomCurve, 0.0f);
    SetSingleKey(m_ReverbZoneMixCustomCurve, 1.0f);
    std::memset(static_cast<void*>(&m_Cache), 0, sizeof(m_Cache));
    m_FilterChainDirty = true;
    m_DspCon = nullptr;
}

// Brings values into the ranges that the rest of the code relies on. Curves with two or more keys
// are left as they are; empty ones get a default and single keys are clamped.
void AudioSource::CheckConsistency()
{
    Super::CheckConsistency();
    m_Volume = ClampAudioValue(m_Volume, 0.0f, 1.0f);
    m_Priority = std::clamp(m_Priority, 0, 256);
    // Damaged data's NaN pitch plays at the normal rate, not backwards at the fastest.
    m_Pitch = std::isnan(m_Pitch) ? 1.0f : ClampAudioValue(m_Pitch, -3.0f, 3.0f);
    m_DopplerLevel = ClampAudioValue(m_DopplerLevel, 0.0f, 5.0f);
    // The minimum is settled first because the maximum is then measured against it. The negated
    // tests also catch NaN: a NaN minimum becomes 0, and a NaN maximum becomes the minimum plus a
    // small step.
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
    // The mix may go up to 1.1, since the part above 1 is a boost of the reverb send;
    // RefreshParameterCache converts it.
    FillOrClampCurve(m_ReverbZoneMixCustomCurve, 1.0f, 1.1f);
    // A source of an old 2D clip stays 2D, without reverb zone send.
    const AudioClip* clip = GetAudioClip();
    // A pan curve with several keys was shaped on purpose and is kept; a single key is replaced.
    // The reverb mix is cleared under the same condition.
    if (m_UpgradeFromOldVersion && clip != nullptr && m_PanLevelCustomCurve.GetKeyCount() == 1 && !clip->GetLegacy3D())
    {
        SetSingleKey(m_PanLevelCustomCurve, 0.0f);
        if (m_ReverbZoneMixCustomCurve.GetKeyCount() == 1)
            SetSingleKey(m_ReverbZoneMixCustomCurve, 0.0f);
    }
}

void AudioSource::BuildLegacyRolloffCurve(float rolloffFactor, float minVolume, float maxVolume)
{
    const float volume = m_Volume;
    auto level = [&](float t)
    {
        const float below = (t - 1.0f) * rolloffFactor + 1.0f;
        // With a factor above 1 the divisor falls to 0 or below close to the source; the plain
        // volume stands in there, so the level does not blow up or change sign.
        const float g = below > 0.0f ? volume / below : volume;
        return std::max(std::min(g, maxVolume), minVolume);
    };
    m_RolloffCustomCurve.Assign(nullptr, nullptr);
    m_RolloffCustomCurve.AddKey(Keyframe(0.0f, level(0.0f)));
    // The spacing doubles, at 0.1, 0.2, 0.4 and so on, because the formula bends most near the
    // source. For a maximum distance of 500 the last key of the loop is at 409.6, and the end key
    // is added after it.
    for (float t = 0.1f; t < m_MaxDistance; t *= 2.0f)
    {
        Keyframe key(t, level(t));
        const float step = t / 10.0f;
        // The slopes are taken separately from the left and the right over a tenth of t, so a
        // corner made by the limits stays a corner.
        key.inSlope = (level(t) - level(t - step)) / step;
        key.outSlope = (level(t + step) - level(t)) / step;
        m_RolloffCustomCurve.AddKey(key);
    }
    m_RolloffCustomCurve.AddKey(Keyframe(m_MaxDistance, level(m_MaxDistance)));
}

AudioClip* AudioSource::GetAudioClip() const
{
    return m_AudioClip.Dereference();
}

void AudioSource::SetAudioClip(AudioClip* clip)
{
    const PPtr<AudioClip> next(clip);
    // Setting the clip that is already set does not interrupt it. For another clip the main sound
    // stops, while running one-shots play on.
    if (next.GetInstanceID() != m_AudioClip.GetInstanceID())
        Stop(false);
    m_AudioClip = next;
}

void AudioSource::SetVolume(float volume)
{
    // Stored only. Live channels take the new volume from the cache at the next refresh.
    m_Volume = ClampAudioValue(volume, 0.0f, 1.0f);
}

void AudioSource::SetDopplerLevel(float level)
{
    m_DopplerLevel = ClampAudioValue(level, 0.0f, 5.0f);
}

// Sets the pitch of the main channel and the one-shots at once. A refused value leaves both the
// member and the channels as they were. ApplyParameters passes the stored pitch through here as
// well, and so brings newly made channels up to date.
void AudioSource::SetPitch(float pitch)
{
    if (std::isinf(pitch))
    {
        WarningStringObject("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!", GetInstanceID());
        return;
    }
    if (std::isnan(pitch))
    {
        WarningStringObject("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!", GetInstanceID());
        return;
    }
    if (const AudioClip* clip = GetAudioClip())
        if (pitch < 0.0f && clip->GetCompressionFormat() != 0 && clip->GetLoadType() != 0)
        {
            WarningStringObject("Attempt to set pitch to a negative value in AudioSource::SetPitch ignored! This is "
                                "only supported for AudioClips which are stored in an uncompressed format or will be "
                                "decompressed at load time.",
                                GetInstanceID());
            return;
        }
    // Kept within the stored form's range, as scripts have always seen it.
    pitch = ClampAudioValue(pitch, -3.0f, 3.0f);
    m_Pitch = pitch;
    ForEachLiveChannel(
        [pitch](SoundChannelInstance& channel, bool)
        {
            channel.m_Pitch = pitch;
            channel.UpdatePitch();
        });
}

void AudioSource::SetLoop(bool loop)
{
    m_Loop = loop;
    // One-shots receive false whatever the setting, so they end by themselves and can be freed.
    ForEachLiveChannel([loop](SoundChannelInstance& channel, bool main) { channel.SetLoop(main && loop); });
}

void AudioSource::SetSpatialize(bool spatialize)
{
    m_Spatialize = spatialize;
    // Compares the wish with the DSP that exists, not with the old flag. If the spatializer could
    // not be made, the two still differ and the next call tries again; if they agree, the chain is
    // left untouched, which keeps the call from ApplyParameters cheap.
    if (spatialize != (m_SpatializerDSP != nullptr))
    {
        m_FilterChainDirty = true;
        m_DspCon = nullptr;
        SetupGroups();
    }
}

void AudioSource::SetSpatialBlend(float blend)
{
    // Replaces a custom curve by a constant, so the blend no longer changes with distance until a
    // new curve is set.
    SetSingleKey(m_PanLevelCustomCurve, ClampAudioValue(blend, 0.0f, 1.0f));
}

void AudioSource::SetReverbZoneMix(float mix)
{
    SetSingleKey(m_ReverbZoneMixCustomCurve, ClampAudioValue(mix, 0.0f, 1.1f));
}

// A change marks the chain, because bypassing decides whether the filters are active and which
// group carries the spatializer. The routing call ends in ApplyFilters, which acts on the mark.
void AudioSource::SetBypassEffects(bool bypass)
{
    if (bypass != m_BypassEffects)
    {
        m_BypassEffects = bypass;
        m_FilterChainDirty = true;
        m_DspCon = nullptr;
    }
    ApplyOutputRouting();
}

void AudioSource::SetBypassListenerEffects(bool bypass)
{
    if (bypass != m_BypassListenerEffects)
    {
        m_BypassListenerEffects = bypass;
        m_FilterChainDirty = true;
        m_DspCon = nullptr;
    }
    ApplyOutputRouting();
}

// Needs no mark: the flag does not alter the chain, and the reverb send follows it at the next
// cache refresh.
void AudioSource::SetBypassReverbZones(bool bypass)
{
    m_BypassReverbZones = bypass;
    ApplyOutputRouting();
}

bool AudioSource::IsAudioDisabled() const
{
    return SourceAudioManager() == nullptr || GetAudioManager().IsAudioDisabled();
}

// Makes a new channel ready to be heard. The order matters: the channel joins the dry group, the
// chain is built, the parameters are refreshed, and the cache just filled is copied to the
// channel. Effects that were switched off while idle come back when the channel is really mixed,
// or when the manager does not virtualize effects. Returns whether the channel is virtual.
bool AudioSource::StartChannel(const SoundChannel& channel)
{
    if (m_dryGroup != nullptr)
        channel->setChannelGroup(m_dryGroup);
    ApplyFilters();
    ApplyParameters();
    const bool isVirtual = ApplyCacheToChannel(channel);
    if ((!isVirtual || !GetAudioManager().GetVirtualizeEffects()) && m_EffectsDeactivated)
    {
        SetEffectsActive(true);
        m_EffectsDeactivated = false;
    }
    return isVirtual;
}

// Starts or resumes the main sound. A paused channel is resumed where it stands; one that is
// running is stopped and started anew. The new channel is not unpaused here: the source joins the
// manager's waiting list with its start time, and IsPlaying already answers true from then on.
void AudioSource::Play(double startTime)
{
    if (IsAudioDisabled())
        return;
    if (!IsActiveAndEnabled())
    {
        WarningStringObject("Can not play a disabled audio source", GetInstanceID());
        return;
    }
    AudioClip* clip = GetAudioClip();
    if (clip != nullptr && clip->IsAmbisonic() && m_Spatialize)
        WarningStringObject("Playing an ambisonic audio clip on a spatialized audio source is not expected. "
                            "Spatialization, distance attenuation, and SetSpatializerFloat script calls may not work "
                            "as expected.",
                            GetInstanceID());
    // Must come before the channel is made or resumed, since both paths need the dry group.
    SetupGroups();
    if (clip != nullptr && clip->GetLoadState() == SoundHandle::kLoadStateUnloaded)
        clip->LoadAudioData();
    if (m_Channel.IsValid())
    {
        m_Channel->setChannelGroup(m_dryGroup);
        if (m_Channel->m_Paused)
        {
            // Not started yet, or paused: resume the same channel rather than start again.
            ApplyParameters();
            ApplyCacheToChannel(m_Channel);
            m_Paused = false;
            UpdatePause();
            return;
        }
        // Leaves the one-shots alone. It also clears a pending play on awake and a scheduled
        // start, so neither can act on the new sound.
        Stop(false);
    }
    if (clip == nullptr)
    {
        if (!PlayCustomFilter())
            return;
    }
    else
    {
        // The clip may still be loading at this point. The sound channel then has no FMOD channel
        // yet, a case that IsPlaying and ApplyCacheToChannel both allow for.
        m_Channel = clip->CreateChannel(true);
        if (!IsPlayable(m_Channel))
            return;
        m_Channel->SetLoop(m_Loop);
        if (clip->IsAmbisonic())
            SetupAmbisonicDecoder(m_Channel);
    }
    StartChannel(m_Channel);
    m_Paused = false;
    m_StartTime = startTime;
    // Taken out first because the source may still wait from an earlier Play, and a node can be
    // linked in one place only.
    m_WaitingNode.RemoveFromList();
    GetAudioManager().AddWaitingSource(m_WaitingNode);
}

// Without a clip only a script filter can be played; a built-in filter met first says so.
bool AudioSource::PlayCustomFilter()
{
    GameObject* object = GetGameObjectPtr();
    for (int i = 0; object != nullptr && i < object->GetComponentCount(); ++i)
    {
        Component& component = object->GetComponentAtIndex(i);
        if (dynamic_cast<AudioFilter*>(&component) != nullptr)
        {
            char message[512];
            std::snprintf(message, sizeof(message),
                          "Only custom filters can be played. Please add a custom filter or an audioclip to the "
                          "audiosource (%s).",
                          object->GetName());
            WarningStringObject(message, GetInstanceID());
            return false;
        }
        MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(&component);
        FMOD::DSP* dsp = behaviour != nullptr ? behaviour->GetOrCreateAudioFilterDSP() : nullptr;
        if (dsp == nullptr)
            continue;
        // The first script that yields a DSP decides the outcome; later components are not tried,
        // even if playing this one fails.
        AudioCustomFilter* filter = behaviour->GetAudioCustomFilter();
        return filter != nullptr && PlayScriptFilter(*filter, dsp);
    }
    return false;
}

bool AudioSource::PlayScriptFilter(AudioCustomFilter& filter, FMOD::DSP* dsp)
{
    // Set before the chain is next built, so that ApplyFilters skips this filter. Its DSP is about
    // to be the sound itself, and it has to leave the chain it may be in before it is played.
    m_CustomFilter = &filter;
    m_FilterChainDirty = true;
    m_DspCon = nullptr;
    filter.SetPlayingSource(this);
    ZORVA_FMOD_REPORT(dsp->remove(), "m_CustomFilter->GetDSP()->remove()");
    FMOD::System* system = GetAudioManager().GetFMODSystem();
    FMOD::Channel* channel = nullptr;
    const FMOD_RESULT result = system->playDSP(FMOD_CHANNEL_FREE, dsp, true, &channel);
    if (result != FMOD_OK)
    {
        if (result == FMOD_ERR_CHANNEL_ALLOC)
            WarningStringObject("Ran out of virtual channels. Sound will not be played.", GetInstanceID());
        else
        {
            char message[256];
            std::snprintf(message, sizeof(message), "Sound could not be played. FMOD Error: %s", FMOD_ErrorString(result));
            ErrorStringObject(message, GetInstanceID());
        }
        // Nothing plays it: the filter is not this source's sound.
        filter.SetPlayingSource(nullptr);
        m_CustomFilter = nullptr;
        return false;
    }
    ZORVA_FMOD_REPORT(channel->setMode(FMOD_LOOP_NORMAL | FMOD_3D | FMOD_SOFTWARE), "fmodChannel->setMode(mode)");
    int rate = 0;
    ZORVA_FMOD_REPORT(system->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr),
                      "GetAudioManager().GetFMODSystem()->getSoftwareFormat(&samplerate, NULL, NULL, NULL, NULL, NULL)");
    // The DSP produces samples at the mixer's own rate, so playing it at that rate gives normal
    // speed at pitch 1.
    ZORVA_FMOD_REPORT(channel->setFrequency(float(rate)), "fmodChannel->setFrequency(samplerate)");
    m_Channel = SoundChannel::Create(SoundHandle(), true);
    m_Channel->SetFMODChannel(channel);
    return true;
}

// Plays a clip beside the main sound on a channel of its own. The entry in m_OneShots owns the
// channel until UpdateParameters finds it finished or Stop ends it. A clip that yields no channel
// leaves no entry behind.
void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale)
{
    if (IsAudioDisabled())
        return;
    if (!IsActiveAndEnabled())
    {
        WarningStringObject("Can not play a disabled audio source", GetInstanceID());
        return;
    }
    if (clip.IsAmbisonic() && m_Spatialize)
        WarningStringObject("Playing an ambisonic audio clip on a spatialized audio source is not expected. "
                            "Spatialization, distance attenuation, and SetSpatializerFloat script calls will not work "
                            "as expected.",
                            GetInstanceID());
    SetupGroups();
    if (clip.GetLoadState() == SoundHandle::kLoadStateUnloaded)
        clip.LoadAudioData();
    OneShot* shot = ZORVA_NEW(OneShot, kMemAudio)();
    shot->node.SetData(shot);
    shot->channel = clip.CreateChannel(true);
    if (!shot->channel.IsValid())
    {
        ZORVA_DELETE(shot, kMemAudio);
        return;
    }
    if (clip.IsAmbisonic())
        SetupAmbisonicDecoder(shot->channel);
    SoundChannelInstance& instance = *shot->channel.Get();
    instance.m_Flags |= SoundChannelInstance::kFlagApplyOneShotVolume;
    // A volume factor like the others, in [0, 1]; not a number is silence.
    instance.m_OneShotVolumeScale = volumeScale >= 0.0f ? std::min(volumeScale, 1.0f) : 0.0f;
    instance.UpdateVolume();
    instance.SetLoop(false);
    ApplyFilters();
    if (m_dryGroup != nullptr)
        instance.setChannelGroup(m_dryGroup);
    // Gives the position before the first refresh, without a velocity; ApplyCacheToChannel sets
    // both further down.
    if (Transform* transform = GetGameObject().GetTransformPtr())
    {
        const Vector3f position = transform->GetPosition();
        const FMOD_VECTOR pos = {position.x, position.y, position.z};
        instance.set3DAttributes(&pos, nullptr);
    }
    // Listed before ApplyParameters runs, since SetPitch and SetLoop reach channels by walking
    // this list.
    m_OneShots.push_front(shot->node);
    ApplyParameters();
    const bool isVirtual = ApplyCacheToChannel(shot->channel);
    if ((!isVirtual || !GetAudioManager().GetVirtualizeEffects()) && m_EffectsDeactivated)
    {
        SetEffectsActive(true);
        m_EffectsDeactivated = false;
    }
    GetAudioManager().AddSource(m_ActiveNode);
    m_Paused = false;
    // Ends the pause in which the channel was made, unless the listener or the whole system is
    // paused.
    UpdatePause();
}

// Visits the main channel, with true, and then the one-shots, with false. External channels are
// not visited. The next node is read after the step, so a step must not unlink or free the
// one-shot it is given.
template <class Step> void AudioSource::ForEachLiveChannel(Step step)
{
    if (m_Channel.IsValid())
        step(*m_Channel.Get(), true);
    for (IntrusiveListNode<OneShot>* node = m_OneShots.front(); node != nullptr && node != m_OneShots.end();
         node = node->GetNext())
        if (node->GetData()->channel.IsValid())
            step(*node->GetData()->channel.Get(), false);
}

void AudioSource::FreeOneShot(OneShot* shot)
{
    // Unlinked while the entry is still alive, because the node is a part of it. Callers must not
    // touch the shot or its node afterwards.
    shot->node.RemoveFromList();
    shot->channel = SoundChannel();
    ZORVA_DELETE(shot, kMemAudio);
}

// Ends the main sound, and the one-shots too if asked; external channels play on. A source left
// with nothing to play then leaves the manager's lists.
void AudioSource::Stop(bool stopOneShots)
{
    m_PlayOnAwakePending = false;
    m_HasScheduledStart = false;
    if (m_Channel.IsValid())
        m_Channel->Stop();
    m_Channel = SoundChannel();
    if (stopOneShots)
        while (!m_OneShots.empty())
        {
            OneShot* shot = m_OneShots.front()->GetData();
            if (shot->channel.IsValid())
                shot->channel->Stop();
            FreeOneShot(shot);
        }
    // The script filter was the sound and stood outside the chain. It is detached here, and the
    // mark makes the next ApplyFilters treat it as an effect again.
    if (m_CustomFilter != nullptr)
    {
        if (FMOD::DSP* dsp = m_CustomFilter->GetDSP())
            ZORVA_FMOD_REPORT(dsp->remove(), "m_CustomFilter->GetDSP()->remove()");
        m_CustomFilter->SetPlayingSource(nullptr);
        m_CustomFilter = nullptr;
        m_FilterChainDirty = true;
        m_DspCon = nullptr;
    }
    UnregisterIfIdle(false);
}

// The tests go from the source's own state to the channel's. A waiting source or a one-shot counts
// as playing unless the source is paused, while an external channel counts even then. Without a
// main channel, a pending play on awake still answers true, which keeps Update from unregistering
// the source.
bool AudioSource::IsPlaying() const
{
    if (m_WaitingNode.IsInList() && !m_Paused)
        return true;
    if (!m_OneShots.empty() && !m_Paused)
        return true;
    if (!m_ExternalChannels.empty())
        return true;
    if (!m_Channel.IsValid())
        return m_PlayOnAwakePending;
    if (m_Channel->m_Paused)
        return false;
    bool playing = false;
    if (m_Channel->isPlaying(&playing) != FMOD_OK || !playing)
    {
        // A channel waits for its sound while the sound still loads.
        const SoundHandle& sound = m_Channel->GetSoundHandle();
        // A channel that has its FMOD channel and does not play is finished. One without it is
        // counted as playing only while its sound is loading.
        if (m_Channel->GetFMODChannel() != nullptr || !sound.IsValid())
            return false;
        const SoundHandle::LoadState state = sound->GetLoadState();
        return state == SoundHandle::kLoadStateLoadingContainer || state == SoundHandle::kLoadStateLoadingSubsound;
    }
    return true;
}

// Works out one pause state for the main channel and the one-shots. System and listener pauses
// also stop the time of a scheduled start: the clock at their beginning is kept, and on resuming
// the start moves by the ticks that passed. A start at 96000, paused from 48000 to 72000, moves to
// 120000. The source's own pause does not shift it.
void AudioSource::UpdatePause()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return;
    bool paused;
    if (manager->GetSystemPause())
    {
        paused = true;
        // Zero means that no pause is being measured. The test keeps the first value, so going
        // from a system pause straight into a listener pause counts as one long pause.
        if (m_PauseStartClock == 0)
            m_PauseStartClock = manager->GetDSPClock();
    }
    else
    {
        paused = manager->GetListenerPause() || m_Paused;
        if (manager->GetListenerPause())
        {
            if (m_PauseStartClock == 0)
                m_PauseStartClock = manager->GetDSPClock();
        }
        else if (m_PauseStartClock != 0)
        {
            if (m_HasScheduledStart)
                ShiftScheduledStart(manager->GetDSPClock() - m_PauseStartClock);
            m_PauseStartClock = 0;
        }
    }
    ForEachLiveChannel(
        [paused](SoundChannelInstance& channel, bool)
        {
            channel.m_Paused = paused;
            channel.UpdatePauseState();
        });
}

void AudioSource::ShiftScheduledStart(uint64_t ticks)
{
    if (!m_Channel.IsValid() || !m_HasScheduledStart)
        return;
    uint32_t hi = 0, lo = 0;
    m_Channel->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &hi, &lo);
    // The halves are joined before adding so that a carry out of the low word reaches the high
    // one: 0xFFFFFFFF plus 1 gives a low word of 0 and a high word one larger.
    const uint64_t shifted = ((uint64_t(hi) << 32) | lo) + ticks;
    m_Channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, uint32_t(shifted >> 32), uint32_t(shifted));
}

// Takes the source out of the manager's lists once nothing needs it. A main channel, a one-shot, a
// channel gathered for an update or, unless ignored, an external channel keeps it registered.
// Effects are switched off first if the manager virtualizes them; StartChannel, PlayOneShot or
// UpdateParameters switches them on again.
void AudioSource::UnregisterIfIdle(bool ignoreExternalChannels)
{
    if (m_Channel.IsValid() || !m_OneShots.empty() || (!ignoreExternalChannels && !m_ExternalChannels.empty()) ||
        !m_UpdateChannels.empty())
        return;
    AudioManager* manager = GetAudioManagerPtr();
    if (manager != nullptr && manager->GetVirtualizeEffects())
    {
        SetEffectsActive(false);
        m_EffectsDeactivated = true;
    }
    m_WaitingNode.RemoveFromList();
    m_ActiveNode.RemoveFromList();
}

// Adopts a channel made elsewhere, which then gets this source's group, filters and parameters.
// The source is registered so that the channel keeps receiving updates.
void AudioSource::AddExternalChannel(const SoundChannel& channel)
{
    if (IsAudioDisabled() || !channel.IsValid())
        return;
    SetupGroups();
    StartChannel(channel);
    GetAudioManager().AddSource(m_ActiveNode);
    m_ExternalChannels.push_back(channel);
}

void AudioSource::RemoveExternalChannel(const SoundChannel& channel)
{
    // Entries that have gone invalid are swept out on the same pass, since they would otherwise
    // keep the source registered.
    m_ExternalChannels.erase(std::remove_if(m_ExternalChannels.begin(), m_ExternalChannels.end(),
                                            [&](const SoundChannel& entry)
                                            { return !entry.IsValid() || entry.Get() == channel.Get(); }),
                             m_ExternalChannels.end());
    UnregisterIfIdle(false);
}

// --- Parameters --------------------------------------------------------------------------------------------------

float AudioSource::CalculateRolloff(float x) const
{
    const float lo = m_MinDistance;
    const float hi = m_MaxDistance;
    float result = 1.0f;
    switch (m_RolloffMode)
    {
        case kRolloffLogarithmic:
        {
            const AudioManager* manager = GetAudioManagerPtr();
            const float scale = manager != nullptr ? manager->GetRolloffScale() : 1.0f;
            // The scale stretches only the part beyond the minimum distance. With a minimum of 1,
            // a scale of 2 and a distance of 3, x becomes 5 and the gain 0.2 instead of 0.33. The
            // floor on x below prevents a division by zero at the source.
            if (scale != 1.0f && lo < x)
                x = lo + scale * (x - lo);
            result = lo / std::max(x, 0.000001f);
            break;
        }
        case kRolloffLinear:
        {
            const float range = hi - lo;
            // ApplyParameters allows equal minimum and maximum distances, so an empty range has to
            // be caught before dividing. Otherwise the gain falls evenly: with 1 and 5, a distance
            // of 2 gives 0.75.
            result = range <= 0.0f ? 1.0f : (hi - x) / range;
            break;
        }
        case kRolloffCustom:
            result = hi > 0.0f ? m_RolloffCustomCurve.Evaluate(x / hi) : 1.0f;
            break;
        default:
            break;
    }
    return ClampAudioValue(result, 0.0f, 1.0f);
}

// Clamps the settings once more, pushes pitch and loop to the channels and refreshes the cache
// last, so that it is built from the clamped values. Channels get the remaining values from
// ApplyCacheToChannel, which callers run afterwards.
void AudioSource::ApplyParameters()
{
    ApplyOutputRouting();
    m_DopplerLevel = ClampAudioValue(m_DopplerLevel, 0.0f, 5.0f);
    SetPitch(m_Pitch);
    m_Priority = std::clamp(m_Priority, 0, 256);
    // Here a minimum above the maximum is lowered to it, whereas CheckConsistency raises the
    // maximum. The last test matters when both were negative: the minimum is then 0 and the
    // maximum follows it.
    if (m_MinDistance < 0.0f)
        m_MinDistance = 0.0f;
    else if (m_MinDistance > m_MaxDistance)
        m_MinDistance = m_MaxDistance;
    if (m_MaxDistance < m_MinDistance)
        m_MaxDistance = m_MinDistance;
    m_Pan2D = ClampAudioValue(m_Pan2D, -1.0f, 1.0f);
    m_Volume = ClampAudioValue(m_Volume, 0.0f, 1.0f);
    SetLoop(m_Loop);
    SetSpatialize(m_Spatialize);
    RefreshParameterCache();
}

// Computes everything that the channels share for one step, so that several channels of a source
// cost one evaluation. It keeps state between calls: the old position gives the velocity, and the
// old Doppler level enters the formula. Nothing is written to the channels here, but the low-pass
// cutoff, the spatializer's input gain and the dry group's audibility are set directly.
void AudioSource::RefreshParameterCache()
{
    ParameterCache& c = m_Cache;
    AudioManager* manager = GetAudioManagerPtr();
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().GetTransformPtr() : nullptr;

    // A rigidbody's velocity from the 3D physics module; otherwise the position's change.
    const Vector3f position = transform != nullptr ? transform->GetPosition() : c.position;
    const Rigidbody* body = GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<Rigidbody>() : nullptr;
    IPhysics* physics = GetIPhysics();
    const TimeManager* time = GetTimeManagerPtr();
    if (body != nullptr && physics != nullptr)
        c.velocity = physics->GetRigidbodyVelocity(*body);
    else
        c.velocity = (position - c.position) * (time != nullptr ? time->GetInvDeltaTime() : 0.0f);
    // Overwritten only after the velocity has been taken from the old value. A move of 0.5 in a
    // step of 0.02 seconds gives a speed of 25.
    c.position = position;
    const AudioListener* listener = manager != nullptr ? manager->GetFirstListener() : nullptr;
    if (listener != nullptr)
    {
        c.listenerToSource = position - listener->GetPosition();
        c.distance = Magnitude(c.listenerToSource);
        c.relativeVelocity = c.velocity - listener->GetVelocity();
    }
    else
    {
        // Without a listener the source counts as being at distance 0 and at rest; the direction
        // is a unit vector, so the Doppler term below comes out as no shift.
        c.distance = 0.0f;
        c.relativeVelocity = Vector3f(0.0f, 0.0f, 0.0f);
        c.listenerToSource = Vector3f(0.0f, 0.0f, 1.0f);
    }

    const float panLevel = EvaluateDistanceCurve(m_PanLevelCustomCurve, c.distance, m_MaxDistance);
    const float spread = EvaluateDistanceCurve(m_SpreadCustomCurve, c.distance, m_MaxDistance);
    c.panLevel = ClampAudioValue(panLevel, 0.0f, 1.0f);
    // The curve holds a fraction and the channel takes degrees: 0.25 becomes 90.
    c.spread = ClampAudioValue(spread, 0.0f, 1.0f) * 360.0f;
    c.stereoPan = ClampAudioValue(m_Pan2D, -1.0f, 1.0f);
    GameObject* object = GetGameObjectPtr();
    if (AudioLowPassFilter* lowPass = object != nullptr ? object->QueryComponent<AudioLowPassFilter>() : nullptr)
    {
        // A low-pass filter beside the source follows the source's distance and range, so its
        // cutoff is renewed with each refresh.
        const float level = EvaluateDistanceCurve(lowPass->lowpassLevelCustomCurve, c.distance, m_MaxDistance);
        lowPass->SetCutoffFrequency(AudioLowPassFilter::CutoffFromLevel(level));
    }
    c.minDistance = m_MinDistance;
    c.maxDistance = m_MaxDistance;

    if (m_BypassReverbZones)
    {
        c.reverbZoneMix = 0.0f;
        c.reverbRoom = -10000;
    }
    else
    {
        const float v = EvaluateDistanceCurve(m_ReverbZoneMixCustomCurve, c.distance, m_MaxDistance);
        // The negated test sends NaN the same way as a negative mix, to no send at all.
        if (!(v >= 0.0f))
        {
            c.reverbZoneMix = 0.0f;
            c.reverbRoom = -10000;
        }
        else
        {
            const float mix = std::min(v, 1.1f);
            c.reverbZoneMix = mix;
            // The room level is in hundredths of a decibel. Up to 1 the mix is a gain: 0.5 gives
            // 2000 * log10(0.5), cut to -602, and 1 gives 0. Above 1 it rises linearly, so 1.1
            // gives 1000. Zero is handled apart because its logarithm is minus infinity.
            if (mix > 1.0f)
                c.reverbRoom = int32_t((mix - 1.0f) * 10000.0f);
            else if (mix > 0.0f)
                c.reverbRoom = int32_t(2000.0f * std::log10(mix));
            else
                c.reverbRoom = -10000;
        }
    }

    // The level cached by the previous refresh: a change reaches the formula one refresh later.
    if (m_DopplerLevel <= 0.0f || c.panLevel <= 0.0f)
        c.dopplerPitch = 1.0f;
    else
    {
        const float k = (manager != nullptr ? manager->GetDopplerFactor() : 1.0f) * c.dopplerLevel;
        const float d = Magnitude(c.listenerToSource);
        // The speed at which source and listener move apart, negative when they approach. At
        // distance 0 there is no direction, so it is 0 rather than a division by zero.
        const float s = d > 0.0f ? Dot(c.relativeVelocity, c.listenerToSource) / d : 0.0f;
        const float p = std::max((kSpeedOfSound - k * s) / kSpeedOfSound, kDopplerFloor);
        // The shift is weighted by the pan level, so a 2D sound has none. Moving apart at 34 with
        // k = 1 gives p = 0.9, and a pan level of 0.5 makes that 0.95.
        c.dopplerPitch = (1.0f - c.panLevel) + c.panLevel * p;
    }
    c.dopplerLevel = m_DopplerLevel;

    if (transform != nullptr)
        c.sourceMatrix = transform->GetLocalToWorldMatrix();
    c.listenerMatrix = listener != nullptr ? listener->GetListenerMatrix() : c.sourceMatrix;
    c.speakerCount = manager != nullptr ? manager->GetSpeakerCount() : 2;

    c.attenuation = CalculateRolloff(c.distance);
    float volume = m_Volume;
    float audibility = 1.0f;
    if (m_SpatializerDSP != nullptr && m_SpatializerData != nullptr)
    {
        // Blends between no attenuation and the full one: an attenuation of 0.2 with a blend value
        // of 0.5 gives 0.6. The branches below put this gain in one place only, as it would
        // otherwise be applied twice.
        const float gain = (c.attenuation - 1.0f) * m_SpatializerData->spatialValues[0] + 1.0f;
        const AudioEffectInternal* definition = manager != nullptr ? manager->GetSpatializerDefinition() : nullptr;
        const bool attenuatesItself = definition != nullptr && definition->GetDefinition() != nullptr &&
                                      (definition->GetDefinition()->flags & kAudioEffectAppliesDistanceAttenuation) != 0;
        if (attenuatesItself)
        {
            ApplySpatializerGain(m_SpatializerDSP, 1.0f);
            audibility = gain;
        }
        else if (!m_SpatializePostEffects || m_BypassEffects)
        {
            // Here the gain goes into the channel volume, so the plug-in's input stays at 1 and
            // the audibility factor too.
            ApplySpatializerGain(m_SpatializerDSP, 1.0f);
            volume *= gain;
        }
        else
        {
            // After the filters: the plug-in's input carries the distance gain.
            ApplySpatializerGain(m_SpatializerDSP, gain);
            audibility = gain;
        }
    }
    // Carries the distance gain in the cases where the channel volume does not contain it. It is
    // set on each refresh, so it returns to 1 when the spatializer is gone.
    if (m_dryGroup != nullptr)
        ZORVA_FMOD_REPORT(m_dryGroup->setAudibilityFactor(audibility),
                          "m_dryGroup->setAudibilityFactor(audibilityFactor)");
    c.volume = volume;
    c.mute = m_Mute;
    c.priority = m_Priority;
}

// Copies the cache to one channel and tells whether that channel is virtual. An invalid channel,
// or one without an FMOD channel yet, counts as virtual, so it does not wake the effects.
// RefreshParameterCache has to run first, or the channel gets the values of an earlier step.
bool AudioSource::ApplyCacheToChannel(const SoundChannel& channel)
{
    if (!channel.IsValid())
        return true;
    SoundChannelInstance& instance = *channel.Get();
    const ParameterCache& c = m_Cache;
    const bool spatialized = m_SpatializerDSP != nullptr && m_SpatializerData != nullptr;
    FMOD::DSP* decoder = instance.GetEffectDSP();
    const bool decoded = decoder != nullptr && m_AmbisonicData != nullptr;
    // With a spatializer or a decoder the distance gain is applied elsewhere, so the channel's own
    // factor stays at 1.
    if (spatialized || decoded)
        instance.m_DistanceAttenuation = 1.0f;
    else
    {
        // The pan level of the previous application: the new one is written below.
        const float b = ClampAudioValue(instance.m_SpatialLevel, 0.0f, 1.0f);
        instance.m_DistanceAttenuation = c.attenuation * b + (1.0f - b);
    }
    instance.UpdateVolume();
    float ambisonicFactor = 1.0f;
    if (decoded)
    {
        float x = c.attenuation;
        void* state = nullptr;
        float own = 0.0f;
        // The decoder may replace the attenuation by its own. The state is fetched before the call
        // and has to be non-null; a result other than 0 keeps the source's value. The blend used
        // after this is the one stored by the previous application.
        if (m_AmbisonicData->distanceAttenuation != nullptr && decoder->getUserData(&state) == FMOD_OK &&
            state != nullptr &&
            m_AmbisonicData->distanceAttenuation(static_cast<AudioEffectState*>(state), c.distance, x, &own) == 0)
            x = own;
        ambisonicFactor = (x - 1.0f) * m_AmbisonicData->spatialBlend + 1.0f;
    }
    const FMOD_VECTOR pos = {c.position.x, c.position.y, c.position.z};
    const FMOD_VECTOR vel = {c.velocity.x, c.velocity.y, c.velocity.z};
    instance.set3DAttributes(&pos, &vel);
    // A decoder places the sound itself.
    if (spatialized || decoder != nullptr)
    {
        // Turns off FMOD's own panning, which would otherwise place the sound a second time.
        instance.m_SpatialLevel = 0.0f;
        instance.m_StereoPan = 0.0f;
    }
    else
    {
        instance.m_SpatialLevel = c.panLevel;
        instance.set3DSpread(c.spread);
        instance.m_StereoPan = c.stereoPan;
    }
    instance.Update3DPanLevel();
    instance.UpdateStereoPan();
    if (m_AmbisonicData != nullptr)
    {
        m_AmbisonicData->spatialBlend = c.panLevel;
        m_AmbisonicData->spread = c.spread;
        m_AmbisonicData->stereoPan = c.stereoPan;
        m_AmbisonicData->reverbZoneMix = c.reverbZoneMix;
    }
    instance.set3DMinMaxDistance(c.minDistance, c.maxDistance);
    FMOD_REVERB_CHANNELPROPERTIES reverb = {0, 0, 0, nullptr};
    // Read first so that only the room level changes and the other reverb properties of the
    // channel keep their values.
    ZORVA_FMOD_REPORT(instance.getReverbProperties(&reverb), "channel.getReverbProperties(&props)");
    // A spatializer or a decoder takes the room send on itself.
    reverb.Room = spatialized || m_AmbisonicData != nullptr ? -10000 : c.reverbRoom;
    ZORVA_FMOD_REPORT(instance.setReverbProperties(&reverb), "channel.setReverbProperties(&props)");
    instance.m_DopplerPitch = c.dopplerPitch;
    instance.UpdatePitch();
    instance.m_ChannelVolume = c.volume * ambisonicFactor;
    instance.UpdateVolume();
    if (decoded)
        m_AmbisonicData->volume = c.mute ? 0.0f : c.volume;
    instance.setMute(c.mute);
    instance.setPriority(c.priority);
    bool isVirtual = true;
    if (instance.GetFMODChannel() != nullptr && instance.isVirtual(&isVirtual) != FMOD_OK)
        isVirtual = true;
    return isVirtual;
}

// The regular step of a registered source: gathers the valid channels, refreshes the cache once,
// applies it to each channel and then switches the effects to match. Finished one-shots are freed
// on the way, and a main channel that has ended takes the source off the waiting list.
void AudioSource::UpdateParameters()
{
    if (!IsActiveAndEnabled())
        return;
    if (m_Channel.IsValid())
        m_UpdateChannels.push_back(m_Channel);
    else
    {
        m_HasScheduledStart = false;
        m_WaitingNode.RemoveFromList();
    }
    for (IntrusiveListNode<OneShot>* node = m_OneShots.front(); node != nullptr && node != m_OneShots.end();)
    {
        // Fetched before the shot can be freed, since its node goes with it.
        IntrusiveListNode<OneShot>* next = node->GetNext();
        OneShot* shot = node->GetData();
        if (shot->channel.IsValid())
            m_UpdateChannels.push_back(shot->channel);
        else
            FreeOneShot(shot);
        node = next;
    }
    for (const SoundChannel& channel : m_ExternalChannels)
        if (channel.IsValid())
            m_UpdateChannels.push_back(channel);
    AudioManager* manager = GetAudioManagerPtr();
    const bool virtualizeEffects = manager != nullptr && manager->GetVirtualizeEffects();
    if (m_UpdateChannels.empty())
    {
        if (virtualizeEffects && !m_EffectsDeactivated)
        {
            SetEffectsActive(false);
            m_EffectsDeactivated = true;
        }
        return;
    }
    RefreshParameterCache();
    bool allVirtual = true;
    // The call stands to the left of the && so that it runs for each channel; the other way round,
    // the first channel that is not virtual would keep the rest from being updated.
    for (const SoundChannel& channel : m_UpdateChannels)
        allVirtual = ApplyCacheToChannel(channel) && allVirtual;
    // Emptied again after use, because UnregisterIfIdle and Update take a filled list as a sign
    // that the source is busy.
    m_UpdateChannels.clear_dealloc();
    allVirtual = allVirtual && virtualizeEffects;
    // Acts only on a change, so the DSPs are not switched at every step. When the manager does not
    // virtualize effects, allVirtual is false here and the effects stay on.
    if (allVirtual != m_EffectsDeactivated)
    {
        SetEffectsActive(!allVirtual);
        m_EffectsDeactivated = allVirtual;
    }
    if (m_SpatializerData != nullptr)
    {
        // The plug-ins read the matrices from their own data, as 16 floats each.
        std::memcpy(m_SpatializerData->listenerMatrix, m_Cache.listenerMatrix.GetPtr(), sizeof(float) * 16);
        std::memcpy(m_SpatializerData->sourceMatrix, m_Cache.sourceMatrix.GetPtr(), sizeof(float) * 16);
    }
    if (m_AmbisonicData != nullptr)
    {
        std::memcpy(m_AmbisonicData->listenerMatrix, m_Cache.listenerMatrix.GetPtr(), sizeof(float) * 16);
        std::memcpy(m_AmbisonicData->sourceMatrix, m_Cache.sourceMatrix.GetPtr(), sizeof(float) * 16);
        m_AmbisonicData->outputChannels = m_Cache.speakerCount;
    }
}

// Gives a channel its ambisonic decoder and brings the decoder's parameters in line with the
// source's. The data is made on first use, shared by the decoders of this source and kept until
// ReleaseGroups or the destructor.
void AudioSource::SetupAmbisonicDecoder(const SoundChannel& channel)
{
    if (m_AmbisonicData == nullptr)
    {
        m_AmbisonicData = ZORVA_NEW(AmbisonicData, kMemAudio)();
        ResetAmbisonicData(*m_AmbisonicData);
    }
    AudioManager* manager = GetAudioManagerPtr();
    const AudioEffectInternal* definition =
        manager != nullptr ? manager->GetAmbisonicDecoderDefinition(kAudioEffectAmbisonicDecoder) : nullptr;
    const uint32_t parameterCount = definition != nullptr && definition->GetDefinition() != nullptr
                                        ? definition->GetDefinition()->parameterCount
                                        : 0;
    dynamic_array<float>& values = m_AmbisonicData->parameters;
    if (definition != nullptr && values.size() != parameterCount)
    {
        values.clear_dealloc();
        // +infinity: not known yet, the first decoder tells.
        values.resize_initialized(parameterCount, std::numeric_limits<float>::infinity());
    }
    // A channel that has a decoder already is left as it is; attaching is done once per channel.
    if (!channel.IsValid() || channel->GetEffectDSP() != nullptr)
        return;
    int32_t count = 0;
    AudioEffectInternal* const* effects = GetRegisteredEffects(count);
    int32_t index = -1;
    // AttachEffectDSP takes an index into the registered effects, so the definition is looked up
    // there by address. If it is not found the index stays -1 and the warning below follows.
    for (int32_t i = 0; definition != nullptr && effects != nullptr && i < count && index < 0; ++i)
        if (effects[i] == definition)
            index = i;
    FMOD::DSP* decoder = index >= 0 ? channel->AttachEffectDSP(index, m_AmbisonicData) : nullptr;
    if (decoder == nullptr)
    {
        WarningStringObject("Audio source is playing an ambisonic audio clip, but an ambisonic decoder could not be "
                            "created successfully. Make sure an ambisonic decoder is selected in the audio settings.",
                            GetInstanceID());
        return;
    }
    for (size_t i = 0; i < values.size(); ++i)
    {
        // A known value is written to the new decoder, an unknown one is read from it. The first
        // decoder thus supplies its defaults, and later ones get the same values along with any
        // changes made since.
        if (values[i] != std::numeric_limits<float>::infinity())
            ZORVA_FMOD_REPORT(decoder->setParameter(int(i), values[i]), "dsp->setParameter(i, value)");
        else
        {
            float value = 0.0f;
            if (decoder->getParameter(int(i), &value, nullptr, 0) == FMOD_OK)
                values[i] = value;
        }
    }
}

// --- Groups and routing ------------------------------------------------------------------------------------------

void AudioSource::SetupGroups()
{
    AudioManager* manager = SourceAudioManager();
    if (manager == nullptr)
        return;
    FMOD::System* system = manager->GetFMODSystem();
    if (m_dryGroup == nullptr)
    {
        ZORVA_FMOD_REPORT(system->createChannelGroup("ASrcDryGroup", &m_dryGroup),
                          "GetAudioManager().GetFMODSystem()->createChannelGroup(\"ASrcDryGroup\", &m_dryGroup)");
        m_FilterChainDirty = true;
        m_DspCon = nullptr;
    }
    if (m_wetGroup == nullptr)
        ZORVA_FMOD_REPORT(system->createChannelGroup("ASrcWetGroup", &m_wetGroup),
                          "GetAudioManager().GetFMODSystem()->createChannelGroup(\"ASrcWetGroup\", &m_wetGroup)");
    if (!m_Spatialize)
    {
        // The data pointer came with the DSP instance, so it is cleared before the DSP is
        // released.
        m_SpatializerData = nullptr;
        if (m_SpatializerDSP != nullptr)
        {
            m_SpatializerDSP->release();
            m_SpatializerDSP = nullptr;
        }
    }
    else if (m_SpatializerDSP == nullptr && !manager->GetSpatializerPlugin().empty())
    {
        const AudioEffectInternal* definition = manager->GetSpatializerDefinition();
        if (definition == nullptr)
            WarningStringObject("Audio source failed to initialize audio spatializer. An audio spatializer is "
                                "specified in the audio project settings, but the associated plugin was not found or "
                                "initialized properly. Please make sure that the selected spatializer is compatible "
                                "with the target.",
                                GetInstanceID());
        else
        {
            m_SpatializerDSP = definition->CreateInstance(system, nullptr, nullptr, nullptr, &m_SpatializerData);
            m_FilterChainDirty = true;
            m_DspCon = nullptr;
            if (m_SpatializerDSP == nullptr)
                WarningStringObject("Audio source failed to initialize audio spatializer. Please check that the "
                                    "project audio settings and make sure that the selected spatializer is compatible "
                                    "with the target.",
                                    GetInstanceID());
            else
                ApplyFilters();
        }
    }
    ApplyOutputRouting();
    // A source that starts into a mixer group wakes that mixer and every mixer its output leads to.
    if (AudioMixerGroup* group = m_OutputAudioMixerGroup.Dereference())
        if (AudioMixer* mixer = group->GetAudioMixer())
            mixer->ResumeProcessing();
}

// Connects the groups to the output: the mixer group's if there is one, otherwise one of the
// manager's two groups, chosen by the listener bypass. Groups are moved only when their parent
// differs, so repeated calls leave the DSP network alone.
void AudioSource::ApplyOutputRouting()
{
    AudioManager* manager = SourceAudioManager();
    if (manager == nullptr || m_dryGroup == nullptr || m_wetGroup == nullptr)
        return;
    FMOD::ChannelGroup* output = nullptr;
    if (AudioMixerGroup* group = m_OutputAudioMixerGroup.Dereference())
        if (AudioMixer* mixer = group->GetAudioMixer())
            output = mixer->GetGroupChannelGroup(group->GetGroupID());
    if (output == nullptr)
        output = m_BypassListenerEffects ? manager->GetChannelGroup_NoFX_UseVolume()
                                         : manager->GetChannelGroup_FX_UseVolume();
    if (output == nullptr)
        return;
    FMOD::ChannelGroup* parent = nullptr;
    ZORVA_FMOD_REPORT(m_dryGroup->getParentGroup(&parent), "m_dryGroup->getParentGroup(&parentGroup)");
    // Bypassing leads the dry group around the wet group, which holds the filters. The wet group
    // stays connected to the output in both cases, ready for when bypassing ends.
    if (m_BypassEffects)
    {
        if (parent != output)
            ZORVA_FMOD_REPORT(output->addGroup(m_dryGroup), "newParentGroup->addGroup(m_dryGroup)");
    }
    else if (parent != m_wetGroup)
        ZORVA_FMOD_REPORT(m_wetGroup->addGroup(m_dryGroup), "m_wetGroup->addGroup(m_dryGroup)");
    parent = nullptr;
    ZORVA_FMOD_REPORT(m_wetGroup->getParentGroup(&parent), "m_wetGroup->getParentGroup(&parentGroup)");
    if (parent != output)
        ZORVA_FMOD_REPORT(output->addGroup(m_wetGroup), "newParentGroup->addGroup(m_wetGroup)");
    ApplyFilters();
}

void AudioSource::InitializeClass()
{
    RegisterMessageCallback<&AudioSource::OnDidAddComponent>(kDidAddComponent);
}

// A filter (or a script that may have an audio filter) added beside a source joins its chain at once, in
// component order.
void AudioSource::OnDidAddComponent(Component* component)
{
    if (dynamic_cast<AudioFilter*>(component) == nullptr && dynamic_cast<MonoBehaviour*>(component) == nullptr)
        return;
    m_FilterChainDirty = true;
    m_DspCon = nullptr;
    ApplyFilters();
}

// Rebuilds the chain if it is marked, and otherwise costs one test, so it may be called freely.
// Each DSP is removed and added again in component order, which gives the right order whatever
// stood there before.
void AudioSource::ApplyFilters()
{
    if (m_wetGroup == nullptr || !m_FilterChainDirty)
        return;
    GameObject* object = GetGameObjectPtr();
    // A script component just added has no script object yet: the chain is built again on the next play.
    bool scriptPending = false;
    for (int i = 0; object != nullptr && i < object->GetComponentCount(); ++i)
    {
        Component& component = object->GetComponentAtIndex(i);
        FMOD::DSP* dsp = nullptr;
        if (AudioFilter* filter = dynamic_cast<AudioFilter*>(&component))
            dsp = filter->GetDSP();
        else if (MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(&component))
        {
            scriptPending = scriptPending || behaviour->GetInstance() == nullptr;
            dsp = behaviour->GetOrCreateAudioFilterDSP();
            AudioCustomFilter* script = behaviour->GetAudioCustomFilter();
            // The filter this source plays as its sound is not in its chain as well.
            if (script == nullptr || script == m_CustomFilter)
                dsp = nullptr;
            else if (dsp != nullptr)
                script->SetSource(this);
        }
        if (dsp == nullptr)
            continue;
        ZORVA_FMOD_REPORT(dsp->remove(), "dsp->remove()");
        ZORVA_FMOD_REPORT(m_wetGroup->addDSP(dsp, nullptr), "m_wetGroup->addDSP(dsp, 0)");
    }
    if (m_SpatializerDSP != nullptr)
    {
        // Added last. In the wet group it then comes after the filters; in the dry group it works
        // on the sound before the filters. When effects are bypassed the wet group is not on the
        // path, so the dry group has to carry it.
        ZORVA_FMOD_REPORT(m_SpatializerDSP->remove(), "m_SpatializerDSP->remove()");
        if (m_SpatializePostEffects && !m_BypassEffects)
            ZORVA_FMOD_REPORT(m_wetGroup->addDSP(m_SpatializerDSP, nullptr),
                              "m_wetGroup->addDSP(m_SpatializerDSP, NULL)");
        else
            ZORVA_FMOD_REPORT(m_dryGroup->addDSP(m_SpatializerDSP, nullptr),
                              "m_dryGroup->addDSP(m_SpatializerDSP, NULL)");
    }
    // DSPs just added may have another active state than the source wants, so the current one is
    // applied to them all.
    SetEffectsActive(!m_EffectsDeactivated);
    m_FilterChainDirty = scriptPending;
}

void AudioSource::ApplySpatializerGain(FMOD::DSP* dsp, float gain)
{
    if (m_DspCon == nullptr)
        ZORVA_FMOD_REPORT(dsp->getInput(0, nullptr, &m_DspCon), "dsp->getInput(0, NULL, &m_DspCon)");
    // The plug-in may have no input connected yet. The gain is then skipped, and the next refresh
    // looks again.
    if (m_DspCon == nullptr)
        return;
    ZORVA_FMOD_REPORT(m_DspCon->setMix(gain), "m_DspCon->setMix(gain)");
    // A chain still to be rebuilt may move the plug-in: its connection is looked up again.
    if (m_FilterChainDirty)
        m_DspCon = nullptr;
}

// Switches the spatializer and the built-in filters on or off. The bypass setting holds back the
// filters but not the spatializer. m_EffectsDeactivated is not changed here; callers set it to
// match.
void AudioSource::SetEffectsActive(bool active)
{
    if (m_SpatializerDSP != nullptr)
        ZORVA_FMOD_REPORT(m_SpatializerDSP->setActive(active), "m_SpatializerDSP->setActive(active)");
    // A game object being destroyed deletes its components one by one while they stay in its list: the filters
    // go with it, and those already deleted must not be walked.
    GameObject* object = GetGameObjectPtr();
    if (object != nullptr && object->IsDestroying())
        return;
    for (int i = 0; object != nullptr && i < object->GetComponentCount(); ++i)
        if (AudioFilter* filter = dynamic_cast<AudioFilter*>(&object->GetComponentAtIndex(i)))
            if (FMOD::DSP* dsp = filter->GetDSP())
                ZORVA_FMOD_REPORT(dsp->setActive(active && !m_BypassEffects), "dsp->setActive(active)");
}

// Releases all that SetupGroups and SetupAmbisonicDecoder made. The pointers are cleared so that
// the next SetupGroups builds everything again, and a second call does nothing.
void AudioSource::ReleaseGroups()
{
    m_SpatializerData = nullptr;
    if (m_AmbisonicData != nullptr)
        ZORVA_DELETE(m_AmbisonicData, kMemAudio);
    m_AmbisonicData = nullptr;
    if (m_SpatializerDSP != nullptr)
        m_SpatializerDSP->release();
    m_SpatializerDSP = nullptr;
    if (m_dryGroup != nullptr)
        ZORVA_FMOD_REPORT(m_dryGroup->release(), "m_dryGroup->release()");
    if (m_wetGroup != nullptr)
        ZORVA_FMOD_REPORT(m_wetGroup->release(), "m_wetGroup->release()");
    m_dryGroup = m_wetGroup = nullptr;
}

// --- Lifecycle ---------------------------------------------------------------------------------------------------

void AudioSource::AddToManager()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return;
    if (m_PlayOnAwake && IsWorldPlaying())
    {
        // Without a listener the start is put off: the clip begins to load and the source is
        // registered, so that Update can start it.
        if (manager->GetFirstListener() != nullptr)
        {
            m_PlayOnAwakePending = false;
            Play(0.0);
        }
        else
        {
            m_PlayOnAwakePending = true;
            if (AudioClip* clip = GetAudioClip())
                clip->LoadAudioData();
            manager->AddSource(m_ActiveNode);
        }
    }
    if (!m_ExternalChannels.empty())
    {
        SetupGroups();
        m_ExternalChannels.erase(std::remove_if(m_ExternalChannels.begin(), m_ExternalChannels.end(),
                                                [](const SoundChannel& channel) { return !channel.IsValid(); }),
                                 m_ExternalChannels.end());
        for (const SoundChannel& channel : m_ExternalChannels)
        {
            // RemoveFromManager released the old groups and muted these channels, so they need the
            // new dry group and their mute state back.
            channel->setChannelGroup(m_dryGroup);
            ApplyCacheToChannel(channel);
            channel->setMute(m_Mute);
        }
        ApplyFilters();
        ApplyParameters();
    }
}

// Stops the source's own sounds and gives up its groups, but keeps external channels, muted, for a
// later AddToManager. The gathered channels are dropped before UnregisterIfIdle, which would
// otherwise keep the source registered.
void AudioSource::RemoveFromManager()
{
    Stop(true);
    ReleaseGroups();
    m_UpdateChannels.clear_dealloc();
    m_ExternalChannels.erase(std::remove_if(m_ExternalChannels.begin(), m_ExternalChannels.end(),
                                            [](const SoundChannel& channel) { return !channel.IsValid(); }),
                             m_ExternalChannels.end());
    for (const SoundChannel& channel : m_ExternalChannels)
        channel->setMute(true);
    // True, because the external channels that remain must not hold a disabled source in the
    // manager's lists.
    UnregisterIfIdle(true);
    m_FilterChainDirty = true;
    m_DspCon = nullptr;
}

void AudioSource::Update()
{
    if (m_PlayOnAwakePending)
    {
        // Cleared before Play, so a start that fails is not tried again at each update.
        m_PlayOnAwakePending = false;
        RefreshParameterCache();
        Play(0.0);
    }
    if (!IsPlaying() && m_UpdateChannels.empty())
    {
        UnregisterIfIdle(false);
        return;
    }
    // Update and FixedUpdate ask the same question with different modes, so the velocity is taken
    // on the step that the source's mode calls for.
    if (IsAudioVelocityStep(*this, m_VelocityUpdateMode, kAudioVelocityDynamic))
        UpdateParameters();
}

void AudioSource::FixedUpdate()
{
    if (IsAudioVelocityStep(*this, m_VelocityUpdateMode, kAudioVelocityFixed))
        UpdateParameters();
}

void AudioSource::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().GetTransformPtr() : nullptr;
    if (IsActiveAndEnabled())
    {
        // Loaded, created or activated: the first velocity is zero.
        if ((mode & (1 | kInstantiateOrCreateFromCodeAwakeFromLoad | kActivateAwakeFromLoad)) != 0 && transform != nullptr)
            m_Cache.position = transform->GetPosition();
        ApplyParameters();
    }
    else if (transform != nullptr && GetAudioManagerPtr() != nullptr && GetAudioManager().GetFirstListener() != nullptr)
        RefreshParameterCache();
    Super::AwakeFromLoad(mode);
    // Marked after the parameters were applied, so the next ApplyFilters builds the chain anew
    // even if it was just built here.
    m_FilterChainDirty = true;
    m_DspCon = nullptr;
}

// Stops the external channels, which RemoveFromManager leaves running. The list is emptied before
// UnregisterIfIdle, since its entries would keep the source registered.
void AudioSource::PrepareDestroy()
{
    for (const SoundChannel& channel : m_ExternalChannels)
        if (channel.IsValid())
            channel->Stop();
    m_ExternalChannels.clear_dealloc();
    UnregisterIfIdle(false);
    Super::PrepareDestroy();
}

// --- Stored form -------------------------------------------------------------------------------------------------

template <class TransferFunction> void AudioSource::TransferLegacy(TransferFunction& transfer)
{
    float minVolume = 0.0f, maxVolume = 1.0f, rolloffFactor = 1.0f;
    transfer.Transfer(m_AudioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake");
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
    transfer.Transfer(minVolume, "m_MinVolume");
    transfer.Transfer(maxVolume, "m_MaxVolume");
    transfer.Transfer(rolloffFactor, "m_RolloffFactor");
    transfer.Transfer(m_Loop, "Loop");
    BuildLegacyRolloffCurve(rolloffFactor, minVolume, maxVolume);
    m_RolloffMode = kRolloffCustom;
}

template <class TransferFunction> void AudioSource::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    // Kept for CheckConsistency, which needs the clip to decide whether an old source was 2D.
    if (transfer.IsReading() && !transfer.IsCurrentVersion())
        m_UpgradeFromOldVersion = true;
    if (transfer.IsVersion(1))
    {
        TransferLegacy(transfer);
        m_FilterChainDirty = true;
        m_DspCon = nullptr;
        return;
    }
    transfer.TransferWithTypeString(m_OutputAudioMixerGroup, "OutputAudioMixerGroup", "PPtr<AudioMixerGroup>");
    transfer.Transfer(m_AudioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake");
    // The calls below set the order of the stored fields, so a field moved or added here changes
    // the layout. An Align follows each run of flags and brings the next field back to its
    // boundary.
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
    // Version 2 stored the times of these curves as distances. Dividing by the maximum distance
    // puts them on the 0 to 1 axis: a key at 250 of 500 moves to 0.5. This has to wait until both
    // the distance and the curves are read.
    if (transfer.IsVersion(2) && m_MaxDistance > 0.0f)
    {
        const float scale = 1.0f / m_MaxDistance;
        ScaleCurveTime(m_RolloffCustomCurve, scale);
        ScaleCurveTime(m_PanLevelCustomCurve, scale);
        ScaleCurveTime(m_SpreadCustomCurve, scale);
    }
    m_FilterChainDirty = true;
    m_DspCon = nullptr;
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(AudioSource)
