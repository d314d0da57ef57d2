/*
 * Feeds the frames of a sample provider into an FMOD channel through a custom DSP. Create
 * allocates the object and lets Init build the DSP, the FMOD channel and the sound channel in that
 * order; a failed step sends the half-built object through Destroy. From then on the mixer calls
 * ReadCallback, which finds the object through the DSP's user data. StopAndRelease is the common
 * teardown of Destroy and ReleaseAll, and the set s_Channels lets ReleaseAll reach the objects
 * that their owners still hold.
 */
#include "Modules/Audio/Public/AudioSampleProviderChannel.h"

#include "FMOD/FMODKit.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioReport.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <cstring>
#include <functional>
#include <set>

namespace
{
typedef std::set<AudioSampleProviderChannel*, std::less<AudioSampleProviderChannel*>,
                 stl_allocator<AudioSampleProviderChannel*, kMemAudioId>>
    ChannelSet;
RuntimeStatic<ChannelSet> s_Channels(kMemAudio, alignof(ChannelSet), "Audio", "AudioSampleProviderChannels");
} // namespace

AudioSampleProviderChannel::AudioSampleProviderChannel(AudioSampleProvider::ProviderId providerId)
{
    AudioSampleProvider::Acquire(providerId, m_SampleProvider);
    // Registered before Init runs, so a channel whose Init fails is in the set too; the destructor
    // takes it out again.
    s_Channels->insert(this);
}

AudioSampleProviderChannel::~AudioSampleProviderChannel()
{
    // The set may not exist at this point, and then there is nothing to erase from.
    if (ChannelSet* channels = s_Channels.GetIfExists())
        channels->erase(this);
}

AudioSampleProviderChannel* AudioSampleProviderChannel::Create(AudioSampleProvider::ProviderId providerId)
{
    AudioSampleProviderChannel* channel = ZORVA_NEW(AudioSampleProviderChannel, kMemAudio)(providerId);
    // Destroy takes the pointer by reference and clears it, so the return below hands null to the
    // caller after a failure.
    if (!channel->Init())
        Destroy(channel);
    return channel;
}

void AudioSampleProviderChannel::Destroy(AudioSampleProviderChannel*& channel)
{
    if (channel == nullptr)
        return;
    // Must come before the delete: the DSP holds this object as its user data, and the mixer could
    // otherwise call back into freed memory.
    channel->StopAndRelease();
    ZORVA_DELETE(channel, kMemAudio);
    channel = nullptr;
}

void AudioSampleProviderChannel::SetVolume(AudioSampleProviderChannel* channel, float volume)
{
    if (channel == nullptr)
        return;
    SoundChannelInstance* instance = channel->m_Channel.Get();
    if (instance == nullptr)
        return;
    // Not-a-number goes to silence, as the other clamps of the audio code do.
    instance->m_ChannelVolume = !(volume >= 0.0f) ? 0.0f : (volume > 1.0f ? 1.0f : volume);
    instance->UpdateVolume();
}

void AudioSampleProviderChannel::ReleaseAll()
{
    ChannelSet* channels = s_Channels.GetIfExists();
    if (channels == nullptr)
        return;
    // StopAndRelease leaves the set alone, so the iteration stays valid; an element is erased in
    // the destructor and nowhere else.
    for (AudioSampleProviderChannel* channel : *channels)
        channel->StopAndRelease();
}

size_t AudioSampleProviderChannel::Count()
{
    ChannelSet* channels = s_Channels.GetIfExists();
    return channels != nullptr ? channels->size() : 0;
}

bool AudioSampleProviderChannel::Init()
{
    AudioSampleProvider* provider = m_SampleProvider.Get();
    AudioManager* manager = GetAudioManagerPtr();
    FMOD::System* system = manager != nullptr ? manager->GetFMODSystem() : nullptr;
    if (provider == nullptr || system == nullptr)
        return false;
    // An empty queue then gives a block of silence, not a short one.
    provider->SetSilencePadding(true);

    FMOD::DSP_DESCRIPTION description;
    // Zeroing leaves the callbacks that are not set below null, and together with the copy of size
    // minus one it keeps the name terminated.
    std::memset(&description, 0, sizeof(description));
    std::strncpy(description.name, "AudioSampleProviderChannel", sizeof(description.name) - 1);
    description.channels = provider->GetChannelCount();
    description.read = &AudioSampleProviderChannel::ReadCallback;
    description.userdata = this;
    FMOD::DSP* dsp = nullptr;
    ZORVA_FMOD_REPORT(system->createDSP(&description, &dsp), "system->createDSP(&dspDesc, &customDsp)");
    if (dsp == nullptr)
        return false;
    m_Dsp = dsp;

    FMOD::Channel* channel = nullptr;
    // Started paused, so that mode and frequency are in place before the first block is heard; the
    // pause is lifted through the sound channel at the end.
    ZORVA_FMOD_REPORT(system->playDSP(FMOD_CHANNEL_FREE, m_Dsp, true, &channel),
                      "system->playDSP(FMOD_CHANNEL_FREE, customDsp, true, &customChannel)");
    if (channel == nullptr)
    {
        m_Dsp->release();
        m_Dsp = nullptr;
        return false;
    }
    ZORVA_FMOD_REPORT(channel->setMode(FMOD_SOFTWARE | FMOD_3D | FMOD_LOOP_NORMAL), "customChannel->setMode(mode)");
    ZORVA_FMOD_REPORT(channel->setFrequency(float(provider->GetSampleRate())),
                      "customChannel->setFrequency(m_SampleProvider->GetSampleRate())");

    m_Channel = SoundChannel::Create(SoundHandle(), true);
    if (SoundChannelInstance* instance = m_Channel.Get())
    {
        instance->SetFMODChannel(channel);
        instance->m_Paused = false;
        instance->UpdatePauseState();
    }
    return true;
}

void AudioSampleProviderChannel::StopAndRelease()
{
    // The channel stops before its DSP is released, as it is still playing that DSP. Both members
    // are cleared afterwards, so a Destroy that follows ReleaseAll finds nothing left to release.
    if (SoundChannelInstance* instance = m_Channel.Get())
        instance->Stop();
    m_Channel = SoundChannel();
    if (m_Dsp != nullptr)
        ZORVA_FMOD_REPORT(m_Dsp->release(), "m_Dsp->release()");
    m_Dsp = nullptr;
}

FMOD_RESULT AudioSampleProviderChannel::ReadCallback(FMOD::DSP_STATE* state, float*, float* out, unsigned int length,
                                                     int inChannels, int)
{
    void* user = nullptr;
    ZORVA_FMOD_REPORT(state->instance->getUserData(&user), "dsp->getUserData((void**)&channel)");
    auto* channel = static_cast<AudioSampleProviderChannel*>(user);
    if (channel == nullptr || channel->m_SampleProvider.Get() == nullptr)
        return FMOD_ERR_INTERNAL;
    channel->m_SampleProvider->ConsumeSampleFrames(out, length * unsigned(inChannels));
    return FMOD_OK;
}
