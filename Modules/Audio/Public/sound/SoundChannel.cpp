/*
 * Forwards playback settings to a kit channel that may not exist yet. The setters store their
 * value in m_Buffer and ask Record whether to call the kit now or leave a pending bit for later.
 * SoundHandle::Instance binds the channel through SetFMODChannel, which hooks up the effect, user
 * data and end callback, then sends the buffered values and the factor products. A wrapper can sit
 * on three intrusive lists at once: its sound's channels, its sound's pending starts and the
 * manager's channels. It dies through Destroy, reached from Stop while unbound, from the end
 * callback once bound, or from a failed start.
 */
#include "Modules/Audio/Public/sound/SoundChannel.h"

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioEffectInternal.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioReport.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Runtime/Allocator/MemoryMacros.h"

#include <algorithm>

const char* const SoundChannelInstance::kTypeName = "SoundChannelInstance";

namespace
{
// Indexed directly by FMOD_DELAYTYPE. The accepted types run from 1 (start) to 3 (pause), so slot
// 0 only keeps the index aligned.
const char* const kDelayTexts[4] = {
    "",
    "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, delayhi[FMOD_DELAYTYPE_DSPCLOCK_START], "
    "delaylo[FMOD_DELAYTYPE_DSPCLOCK_START])",
    "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_END, delayhi[FMOD_DELAYTYPE_DSPCLOCK_END], "
    "delaylo[FMOD_DELAYTYPE_DSPCLOCK_END])",
    "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_PAUSE, delayhi[FMOD_DELAYTYPE_DSPCLOCK_PAUSE], "
    "delaylo[FMOD_DELAYTYPE_DSPCLOCK_PAUSE])",
};

// Not-a-number goes to the low end, as every clamp of the audio code does.
float Clamp(float value, float low, float high)
{
    if (!(value >= low))
        return low;
    return value > high ? high : value;
}

// The minimum is settled first because the maximum is then raised to it: (-1, -5) becomes (0, 0)
// and (10, 3) becomes (10, 10). The negated comparisons also catch not-a-number, which turns into
// 0 for the minimum and into the minimum for the maximum.
void ClampDistances(float& minDist, float& maxDist)
{
    minDist = !(minDist >= 0.0f) ? 0.0f : minDist;
    maxDist = !(maxDist >= minDist) ? minDist : maxDist;
}

// Must pass before a type is used as an index into the four-entry delay arrays or as a shift count
// of type - 1.
bool ValidDelayType(FMOD_DELAYTYPE type)
{
    return type >= FMOD_DELAYTYPE_DSPCLOCK_START && type <= FMOD_DELAYTYPE_DSPCLOCK_PAUSE;
}
} // namespace

// The returned channel refers to the wrapper weakly and does not keep it alive. The caller has to
// bind a kit channel, put the wrapper on its sound's lists or destroy it.
SoundChannel SoundChannel::Create(const SoundHandle& handle, bool paused)
{
    ZORVA_SOUND_MAIN_THREAD();
    SoundChannelInstance* wrapper = ZORVA_NEW(SoundChannelInstance, kMemAudio)(handle, paused);
    return SoundChannel(wrapper->m_Weak);
}

// Copying the handle into m_Sound adds a reference, so the sound is not disposed as unreferenced
// while this wrapper lives. Joining the manager's list is what lets SoundManager::UpdateChannels
// reach Update; without a manager the wrapper is simply not listed.
SoundChannelInstance::SoundChannelInstance(const SoundHandle& handle, bool paused)
    : m_Paused(paused), m_Sound(handle), m_SoundNode(this), m_PendingNode(this), m_ManagerNode(this)
{
    m_UserData.Set(this, kTypeName);
    m_Weak = WeakPtr<SoundChannelInstance>::CreateSharedData(kMemAudio, this);
    if (SoundManager* manager = GetSoundManager())
        manager->m_Channels.push_back(m_ManagerNode);
}

// The wrapper leaves its three lists before anything else is told of its end, so no list walk can
// meet a half-destroyed object. The sound handle goes last, because the clip lookup in between
// still reads through it.
SoundChannelInstance::~SoundChannelInstance()
{
    if (m_EffectDSP != nullptr)
        m_EffectDSP->release();
    m_EffectDSP = nullptr;
    m_SoundNode.RemoveFromList();
    m_PendingNode.RemoveFromList();
    m_ManagerNode.RemoveFromList();
    if (SoundHandleAPI* sound = m_Sound.operator->())
    {
        SampleClip* clip = sound->GetClip();
        // Applies to streams opened from a resource with a nonzero size, whose clip is told which
        // sound instance this playback used. A disposed sound already reads as null through the
        // handle, and the whole step is then skipped.
        if ((sound->GetMode() & FMOD_CREATESTREAM) != 0 && sound->GetResource().m_Size != 0 && clip != nullptr)
            clip->DropSoundIfIs(m_Sound.GetInstance());
    }
    m_Weak->ClearTarget();
    m_Weak->Release();
    m_Weak = nullptr;
    // This may drop the last outside reference to the sound, in which case SoundHandle's
    // assignment queues the sound for disposal.
    m_Sound.Release();
}

// Deletes the object itself, so a caller must not touch any member once this returns.
void SoundChannelInstance::Destroy()
{
    ZORVA_DELETE(this, kMemAudio);
}

// Setters store their value before calling this, and true means they should now call the kit.
// Clearing the bit on a bound channel also cancels an older seek that Update was still retrying,
// so it cannot overwrite the newer one.
bool SoundChannelInstance::Record(uint32_t bit)
{
    if (m_FMODChannel == nullptr)
    {
        m_Buffer.pending |= bit;
        m_Buffer.somethingPending = true;
        return false;
    }
    m_Buffer.pending &= ~bit;
    return true;
}

// A null vector leaves the buffered one as it was and its bit unmarked. Once bound, the pointers
// go to the kit as given, nulls included.
FMOD_RESULT SoundChannelInstance::set3DAttributes(const FMOD_VECTOR* pos, const FMOD_VECTOR* vel)
{
    ZORVA_SOUND_MAIN_THREAD();
    uint32_t bits = 0;
    if (pos != nullptr)
    {
        m_Buffer.pos = *pos;
        bits |= ParameterBuffer::kPos;
    }
    if (vel != nullptr)
    {
        m_Buffer.vel = *vel;
        bits |= ParameterBuffer::kVel;
    }
    if (!Record(bits))
        return FMOD_OK;
    const FMOD_RESULT result = m_FMODChannel->set3DAttributes(pos, vel);
    ZORVA_FMOD_REPORT(result, "m_FMODChannel->set3DAttributes(pos, vel)");
    return result;
}

// The buffer keeps the values as the caller gave them; clamping touches only the local copies on
// their way to the kit. Apply clamps the same way for values sent at binding.
FMOD_RESULT SoundChannelInstance::set3DMinMaxDistance(float minDist, float maxDist)
{
    ZORVA_SOUND_MAIN_THREAD();
    m_Buffer.minDist = minDist;
    m_Buffer.maxDist = maxDist;
    if (!Record(ParameterBuffer::kMinMax))
        return FMOD_OK;
    ClampDistances(minDist, maxDist);
    const FMOD_RESULT result = m_FMODChannel->set3DMinMaxDistance(minDist, maxDist);
    ZORVA_FMOD_REPORT(result, "m_FMODChannel->set3DMinMaxDistance(minDist, maxDist)");
    return result;
}

FMOD_RESULT SoundChannelInstance::set3DSpread(float spread)
{
    ZORVA_SOUND_MAIN_THREAD();
    m_Buffer.spread = spread;
    if (!Record(ParameterBuffer::kSpread))
        return FMOD_OK;
    const FMOD_RESULT result = m_FMODChannel->set3DSpread(Clamp(spread, 0.0f, 360.0f));
    ZORVA_FMOD_REPORT(result, "m_FMODChannel->set3DSpread(spread)");
    return result;
}

FMOD_RESULT SoundChannelInstance::setChannelGroup(FMOD::ChannelGroup* group)
{
    ZORVA_SOUND_MAIN_THREAD();
    // Only the pointer is buffered, so a group set before binding must still exist when Apply
    // sends it.
    m_Buffer.group = group;
    if (!Record(ParameterBuffer::kGroup))
        return FMOD_OK;
    const FMOD_RESULT result = m_FMODChannel->setChannelGroup(group);
    ZORVA_FMOD_REPORT(result, "m_FMODChannel->setChannelGroup(group)");
    return result;
}

FMOD_RESULT SoundChannelInstance::setDelay(FMOD_DELAYTYPE delaytype, uint32_t delayhi, uint32_t delaylo)
{
    ZORVA_SOUND_MAIN_THREAD();
    if (!ValidDelayType(delaytype))
        return FMOD_ERR_INVALID_PARAM;
    m_Buffer.delayhi[delaytype] = delayhi;
    m_Buffer.delaylo[delaytype] = delaylo;
    // Maps types 1 to 3 onto shifts 0 to 2. The pause type (3) gives kind 2, hence bit 5 + 2 = 7
    // for the high word and bit 8 + 2 = 10 for the low word.
    const uint32_t kind = uint32_t(delaytype - 1);
    if (!Record((ParameterBuffer::kDelayHi << kind) | (ParameterBuffer::kDelayLo << kind)))
        return FMOD_OK;
    const FMOD_RESULT result = m_FMODChannel->setDelay(delaytype, delayhi, delaylo);
    ZORVA_FMOD_REPORT(result, "m_FMODChannel->setDelay(delaytype, delayhi, delaylo)");
    return result;
}

// Answers from the buffer in every state, so it returns the last values passed to setDelay, or
// zeros if there were none, and does not ask the kit. Either output pointer may be null.
FMOD_RESULT SoundChannelInstance::getDelay(FMOD_DELAYTYPE delaytype, uint32_t* delayhi, uint32_t* delaylo)
{
    ZORVA_SOUND_MAIN_THREAD();
    if (!ValidDelayType(delaytype))
        return FMOD_ERR_INVALID_PARAM;
    if (delayhi != nullptr)
        *delayhi = m_Buffer.delayhi[delaytype];
    if (delaylo != nullptr)
        *delaylo = m_Buffer.delaylo[delaytype];
    return FMOD_OK;
}

FMOD_RESULT SoundChannelInstance::setMute(bool mute)
{
    ZORVA_SOUND_MAIN_THREAD();
    m_Buffer.mute = mute;
    if (!Record(ParameterBuffer::kMute))
        return FMOD_OK;
    const FMOD_RESULT result = m_FMODChannel->setMute(mute);
    ZORVA_FMOD_REPORT(result, "m_FMODChannel->setMute(mute)");
    return result;
}

FMOD_RESULT SoundChannelInstance::setPriority(int priority)
{
    ZORVA_SOUND_MAIN_THREAD();
    m_Buffer.priority = priority;
    if (!Record(ParameterBuffer::kPriority))
        return FMOD_OK;
    const FMOD_RESULT result = m_FMODChannel->setPriority(priority);
    ZORVA_FMOD_REPORT(result, "m_FMODChannel->setPriority(priority)");
    return result;
}

FMOD_RESULT SoundChannelInstance::getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* properties)
{
    ZORVA_SOUND_MAIN_THREAD();
    if (properties == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    if (m_FMODChannel == nullptr)
    {
        *properties = m_Buffer.reverb;
        return FMOD_OK;
    }
    const FMOD_RESULT result = m_FMODChannel->getReverbProperties(properties);
    ZORVA_FMOD_REPORT(result, "m_FMODChannel->getReverbProperties(reverbproperties)");
    return result;
}

FMOD_RESULT SoundChannelInstance::setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* properties)
{
    ZORVA_SOUND_MAIN_THREAD();
    if (properties != nullptr)
        m_Buffer.reverb = *properties;
    if (!Record(ParameterBuffer::kReverb))
        return FMOD_OK;
    const FMOD_RESULT result = m_FMODChannel->setReverbProperties(properties);
    ZORVA_FMOD_REPORT(result, "m_FMODChannel->setReverbProperties(reverbproperties)");
    return result;
}

FMOD_RESULT SoundChannelInstance::SetPositionPCM(uint32_t samples)
{
    ZORVA_SOUND_MAIN_THREAD();
    m_Buffer.position_pcm = samples;
    if (!Record(ParameterBuffer::kPosition))
        return FMOD_OK;
    const FMOD_RESULT result = m_FMODChannel->setPosition(samples, FMOD_TIMEUNIT_PCM);
    // A kit that is not ready yet gets the seek again from Update, which looks for this bit. Other
    // failures are reported, and the caller receives FMOD_OK either way.
    if (result == FMOD_ERR_NOTREADY)
        m_Buffer.pending |= ParameterBuffer::kPosition;
    else
        ZORVA_FMOD_REPORT(result, "result");
    return FMOD_OK;
}

FMOD_RESULT SoundChannelInstance::SetLoop(bool loop)
{
    ZORVA_SOUND_MAIN_THREAD();
    m_Buffer.loop = loop;
    if (!Record(ParameterBuffer::kLoop))
        return FMOD_OK;
    const FMOD_RESULT result = m_FMODChannel->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF);
    ZORVA_FMOD_REPORT(result, "m_FMODChannel->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF)");
    return result;
}

FMOD_RESULT SoundChannelInstance::isPlaying(bool* playing)
{
    ZORVA_SOUND_MAIN_THREAD();
    // A wrapper still waiting for its channel counts as not playing, while isVirtual answers true
    // for the same state. Callers must not read false here as proof that the playback has ended.
    if (m_FMODChannel == nullptr)
    {
        if (playing != nullptr)
            *playing = false;
        return FMOD_OK;
    }
    const FMOD_RESULT result = m_FMODChannel->isPlaying(playing);
    ZORVA_FMOD_REPORT(result, "m_FMODChannel->isPlaying(playing)");
    return result;
}

FMOD_RESULT SoundChannelInstance::isVirtual(bool* isVirtual)
{
    ZORVA_SOUND_MAIN_THREAD();
    if (m_FMODChannel == nullptr)
    {
        if (isVirtual != nullptr)
            *isVirtual = true;
        return FMOD_OK;
    }
    const FMOD_RESULT result = m_FMODChannel->isVirtual(isVirtual);
    ZORVA_FMOD_REPORT(result, "m_FMODChannel->isVirtual(isVirtual)");
    return result;
}

// Runs when a channel is bound. somethingPending is the quick way out when no setter ran before
// that. Bits are cleared after their group is sent whatever the kit answered, so a buffered value
// goes out once.
void SoundChannelInstance::ParameterBuffer::Apply(FMOD::Channel* channel)
{
    if (!somethingPending || channel == nullptr)
        return;
    somethingPending = false;
    if (pending & kMute)
        ZORVA_FMOD_REPORT(channel->setMute(mute), "channel->setMute(mute)");
    if (pending & kLoop)
        channel->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF);
    if (pending & kPosition)
        ZORVA_FMOD_REPORT(channel->setPosition(position_pcm, FMOD_TIMEUNIT_PCM),
                          "channel->setPosition(position_pcm, FMOD_TIMEUNIT_PCM)");
    if (pending & kGroup)
        ZORVA_FMOD_REPORT(channel->setChannelGroup(group), "channel->setChannelGroup(group)");
    if (pending & kPriority)
        ZORVA_FMOD_REPORT(channel->setPriority(priority), "channel->setPriority(priority)");
    if (pending & kReverb)
        ZORVA_FMOD_REPORT(channel->setReverbProperties(&reverb), "channel->setReverbProperties(&reverbproperties)");
    pending &= ~(kMute | kLoop | kPosition | kGroup | kPriority | kReverb);
    // Both words of a delay travel in one kit call, so either bit is enough to send the pair, and
    // both bits are cleared together.
    for (int kind = FMOD_DELAYTYPE_DSPCLOCK_START; kind <= FMOD_DELAYTYPE_DSPCLOCK_PAUSE; ++kind)
    {
        const uint32_t bits = (kDelayHi << (kind - 1)) | (kDelayLo << (kind - 1));
        if (pending & bits)
            ZORVA_FMOD_REPORT(channel->setDelay(kind, delayhi[kind], delaylo[kind]), kDelayTexts[kind]);
        pending &= ~bits;
    }
    if (pending & kPos)
        ZORVA_FMOD_REPORT(channel->set3DAttributes(&pos, &vel), "channel->set3DAttributes(&pos, &vel)");
    pending &= ~(kPos | kVel);
    if (pending & kMinMax)
    {
        // Clamps copies, so the buffer still shows what the caller asked for.
        float low = minDist, high = maxDist;
        ClampDistances(low, high);
        ZORVA_FMOD_REPORT(channel->set3DMinMaxDistance(low, high), "channel->set3DMinMaxDistance(minDist, maxDist)");
    }
    if (pending & kSpread)
        ZORVA_FMOD_REPORT(channel->set3DSpread(Clamp(spread, 0.0f, 360.0f)), "channel->set3DSpread(spread)");
    pending &= ~(kMinMax | kSpread);
}

// Null only detaches the wrapper. For a real channel the user data is set before the callback is
// installed, since the callback finds its wrapper through that data. An effect created before
// binding joins the chain here.
void SoundChannelInstance::SetFMODChannel(FMOD::Channel* channel)
{
    ZORVA_SOUND_MAIN_THREAD();
    m_FMODChannel = channel;
    if (channel == nullptr)
        return;
    if (m_EffectDSP != nullptr)
        ZORVA_FMOD_REPORT(channel->addDSP(m_EffectDSP, nullptr), "fmodchannel->addDSP(m_EffectDSP, 0)");
    ZORVA_FMOD_REPORT(channel->setUserData(&m_UserData), "fmodchannel->setUserData(&m_UserData)");
    ZORVA_FMOD_REPORT(channel->setCallback(&SoundChannelInstance::FMODChannelCallback),
                      "fmodchannel->setCallback(FMODChannelCallback)");
    // Must be read before the parameters are applied, because UpdatePitch multiplies by it. With a
    // base of 44100, a pitch of 1.5 and a doppler factor of 1, the channel is set to 66150; with
    // the initial base of 1 it would be set to 1.5.
    ZORVA_FMOD_REPORT(channel->getFrequency(&m_BaseFrequency), "fmodchannel->getFrequency(&m_BaseFrequency)");
    ApplyBufferedParameters();
}

// The factor products have no pending bits and are sent on each call. The sound code starts
// channels paused, and UpdatePauseState may let this one run, so the buffer, volume and pitch go
// out ahead of it.
void SoundChannelInstance::ApplyBufferedParameters()
{
    if (m_FMODChannel == nullptr)
        return;
    m_Buffer.Apply(m_FMODChannel);
    UpdateVolume();
    UpdatePitch();
    UpdatePauseState();
    UpdateStereoPan();
    Update3DPanLevel();
}

// With attenuation 0.5 and channel volume 0.8 the kit receives 0.4. If the one-shot flag is set
// with a scale of 0.5, it receives 0.2; without the flag that scale has no effect.
void SoundChannelInstance::UpdateVolume()
{
    if (m_FMODChannel == nullptr)
        return;
    float mixVolume = m_DistanceAttenuation * m_ChannelVolume;
    if (m_Flags & kFlagApplyOneShotVolume)
        mixVolume *= m_OneShotVolumeScale;
    ZORVA_FMOD_REPORT(m_FMODChannel->setVolume(mixVolume), "m_FMODChannel->setVolume(mixVolume)");
}

void SoundChannelInstance::UpdatePitch()
{
    if (m_FMODChannel == nullptr)
        return;
    ZORVA_FMOD_REPORT(m_FMODChannel->setFrequency(m_Pitch * m_DopplerPitch * m_BaseFrequency),
                      "m_FMODChannel->setFrequency(m_Pitch * m_DopplerPitch * m_BaseFrequency)");
}

void SoundChannelInstance::UpdatePauseState()
{
    if (m_FMODChannel == nullptr)
        return;
    ZORVA_FMOD_REPORT(m_FMODChannel->setPaused(m_Paused), "m_FMODChannel->setPaused(paused)");
}

void SoundChannelInstance::UpdateStereoPan()
{
    if (m_FMODChannel == nullptr)
        return;
    ZORVA_FMOD_REPORT(m_FMODChannel->setPan(Clamp(m_StereoPan, -1.0f, 1.0f)), "m_FMODChannel->setPan(pan)");
}

void SoundChannelInstance::Update3DPanLevel()
{
    if (m_FMODChannel == nullptr)
        return;
    FMOD_MODE mode = 0;
    // The level is sent for 3D sounds only. A mode that cannot be read is treated like a 2D one
    // and nothing is sent.
    if (m_FMODChannel->getMode(&mode) != FMOD_OK || (mode & FMOD_2D) != 0)
        return;
    ZORVA_FMOD_REPORT(m_FMODChannel->set3DPanLevel(Clamp(m_SpatialLevel, 0.0f, 1.0f)),
                      "m_FMODChannel->set3DPanLevel(spatialLevel)");
}

// In both branches the wrapper may be deleted by the time this returns, so callers may compare the
// old pointer but not follow it. The effect is released first and its pointer cleared, which keeps
// the destructor from releasing it twice.
void SoundChannelInstance::Stop()
{
    ZORVA_SOUND_MAIN_THREAD();
    if (m_EffectDSP != nullptr)
        m_EffectDSP->release();
    m_EffectDSP = nullptr;
    if (m_FMODChannel == nullptr)
    {
        Destroy();
        return;
    }
    // The kit reports the end while stopping; its callback destroys the wrapper.
    ZORVA_FMOD_REPORT(m_FMODChannel->stop(), "m_FMODChannel->stop()");
}

// Called for each listed wrapper on every manager update. It repeats a seek the kit refused as not
// ready, and the bit stays set until the kit accepts the position.
void SoundChannelInstance::Update()
{
    if (m_FMODChannel == nullptr || (m_Buffer.pending & ParameterBuffer::kPosition) == 0)
        return;
    if (m_FMODChannel->setPosition(m_Buffer.position_pcm, FMOD_TIMEUNIT_PCM) == FMOD_OK)
        m_Buffer.pending &= ~ParameterBuffer::kPosition;
}

FMOD::DSP* SoundChannelInstance::AttachEffectDSP(int effectIndex, void* userRecord)
{
    ZORVA_SOUND_MAIN_THREAD();
    AudioManager* manager = GetAudioManagerPtr();
    int32_t count = 0;
    AudioEffectInternal* const* effects = GetRegisteredEffects(count);
    // One effect per wrapper: when m_EffectDSP is already set, the index and record passed in are
    // ignored and the existing effect is kept. A missing manager or an index outside the
    // registered range leaves it null.
    if (manager != nullptr && m_EffectDSP == nullptr && effects != nullptr && effectIndex >= 0 && effectIndex < count)
        m_EffectDSP =
            effects[effectIndex]->CreateInstance(manager->GetFMODSystem(), userRecord, nullptr, this, nullptr);
    if (m_EffectDSP == nullptr)
        return nullptr;
    if (m_FMODChannel != nullptr)
        ZORVA_FMOD_REPORT(m_FMODChannel->addDSP(m_EffectDSP, nullptr), "m_FMODChannel->addDSP(m_EffectDSP, 0)");
    return m_EffectDSP;
}

FMOD_RESULT SoundChannelInstance::FMODChannelCallback(FMOD::Channel* channel, int type, void*, void*)
{
    ZORVA_SOUND_MAIN_THREAD();
    void* userData = nullptr;
    ZORVA_FMOD_REPORT(channel->getUserData(&userData), "fmodchannel->getUserData((void**)&userData)");
    SoundChannelInstance* wrapper = SoundUserDataGeneric::OwnerOf<SoundChannelInstance>(userData, kTypeName);
    // Other event types are ignored; only the end of the channel ends the wrapper.
    if (wrapper == nullptr || type != FMOD_CHANNEL_CALLBACKTYPE_END)
        return FMOD_OK;
    // The channel must stop pointing at m_UserData before Destroy, since that member disappears
    // with the wrapper.
    ZORVA_FMOD_REPORT(channel->setUserData(nullptr), "fmodchannel->setUserData(NULL)");
    wrapper->Destroy();
    return FMOD_OK;
}
