#pragma once
// Plays a sample provider through the sound kit without an audio source: a DSP of the kit whose read callback
// pulls the provider's frames on the mixer thread, played on a free channel of the kit at the provider's rate
// and wrapped in a sound channel, so that its volume and pause state follow the sound layer like any other
// channel's. The provider pads with silence, so the DSP fills every block.
//
// Every live channel is in one set. When the sound system closes, ReleaseAll strips every channel of its kit
// resources; such a channel stays silent until its owner destroys it. Create, Destroy, SetVolume and
// ReleaseAll run on the main thread.

#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Modules/Audio/Public/sound/SoundChannel.h"

#include <cstdint>

namespace FMOD
{
class DSP;
}

class AudioSampleProviderChannel
{
public:
    // Null, leaving nothing behind, when the ID names no provider or the kit refuses the DSP or the channel.
    static AudioSampleProviderChannel* Create(AudioSampleProvider::ProviderId providerId);
    // Stops and releases the kit's resources, lets go of the provider and frees the channel; clears `channel`.
    static void Destroy(AudioSampleProviderChannel*& channel);
    // Clamped to [0, 1]; the channel's volume factor in the sound layer.
    static void SetVolume(AudioSampleProviderChannel* channel, float volume);
    // The audio manager's close: every channel stops and releases its kit resources; the objects stay.
    static void ReleaseAll();
    // Live channels (all of them, stripped or not).
    static size_t Count();

    FMOD::DSP* GetDSP() const { return m_Dsp; }
    const SoundChannel& GetChannel() const { return m_Channel; }
    AudioSampleProvider* GetProvider() const { return m_SampleProvider.Get(); }

    // Made and freed only through Create and Destroy.
    explicit AudioSampleProviderChannel(AudioSampleProvider::ProviderId providerId);
    ~AudioSampleProviderChannel();
    AudioSampleProviderChannel(const AudioSampleProviderChannel&) = delete;
    AudioSampleProviderChannel& operator=(const AudioSampleProviderChannel&) = delete;

private:
    bool Init();
    void StopAndRelease();
    static FMOD_RESULT ReadCallback(FMOD::DSP_STATE* state, float* in, float* out, unsigned int length,
                                    int inChannels, int outChannels);

    FMOD::DSP* m_Dsp = nullptr;
    SoundChannel m_Channel;
    AudioSampleProvider::Ref m_SampleProvider;
};
