// The "Audio" module's entries in the class-registration order.

#include "Runtime/BaseClasses/ObjectDefines.h"

ZORVA_DECLARE_CLASS_REGISTRATION(SampleClip)
ZORVA_DECLARE_CLASS_REGISTRATION(AudioClip)
ZORVA_DECLARE_CLASS_REGISTRATION(AudioBehaviour)
ZORVA_DECLARE_CLASS_REGISTRATION(AudioListener)
ZORVA_DECLARE_CLASS_REGISTRATION(AudioSource)
ZORVA_DECLARE_CLASS_REGISTRATION(AudioReverbZone)
ZORVA_DECLARE_CLASS_REGISTRATION(AudioMixer)
ZORVA_DECLARE_CLASS_REGISTRATION(AudioMixerSnapshot)
ZORVA_DECLARE_CLASS_REGISTRATION(AudioMixerGroup)
ZORVA_DECLARE_CLASS_REGISTRATION(AudioManager)
ZORVA_DECLARE_CLASS_REGISTRATION(AudioFilter)
ZORVA_DECLARE_CLASS_REGISTRATION(AudioLowPassFilter)
ZORVA_DECLARE_CLASS_REGISTRATION(AudioHighPassFilter)
ZORVA_DECLARE_CLASS_REGISTRATION(AudioDistortionFilter)
ZORVA_DECLARE_CLASS_REGISTRATION(AudioEchoFilter)
ZORVA_DECLARE_CLASS_REGISTRATION(AudioChorusFilter)
ZORVA_DECLARE_CLASS_REGISTRATION(AudioReverbFilter)
ZORVA_DECLARE_CLASS_REGISTRATION(WebCamTexture)
ZORVA_DECLARE_CLASS_REGISTRATION(BaseVideoTexture)

void RegisterAudioClasses()
{
    RegisterClass_AudioClip("Audio");
    RegisterClass_AudioBehaviour("Audio");
    RegisterClass_AudioListener("Audio");
    RegisterClass_AudioSource("Audio");
    RegisterClass_AudioReverbZone("Audio");
    RegisterClass_AudioLowPassFilter("Audio");
    RegisterClass_AudioHighPassFilter("Audio");
    RegisterClass_AudioDistortionFilter("Audio");
    RegisterClass_AudioEchoFilter("Audio");
    RegisterClass_AudioChorusFilter("Audio");
    RegisterClass_AudioReverbFilter("Audio");
    RegisterClass_WebCamTexture("Audio");
    RegisterClass_AudioMixer("Audio");
    RegisterClass_AudioMixerSnapshot("Audio");
    RegisterClass_AudioMixerGroup("Audio");
    RegisterClass_AudioManager("Audio");
    RegisterClass_SampleClip("Audio");
    RegisterClass_AudioFilter("Audio");
    RegisterClass_BaseVideoTexture("Audio");
}
