// The "Audio" module's entries in the class-registration order.

#include "Runtime/BaseClasses/ObjectDefines.h"

ZORVA_DECLARE_CLASS_REGISTRATION(SampleClip)
ZORVA_DECLARE_CLASS_REGISTRATION(AudioClip)
ZORVA_DECLARE_CLASS_REGISTRATION(AudioBehaviour)
ZORVA_DECLARE_CLASS_REGISTRATION(AudioListener)
ZORVA_DECLARE_CLASS_REGISTRATION(AudioSource)
ZORVA_DECLARE_CLASS_REGISTRATION(AudioManager)
ZORVA_DECLARE_CLASS_REGISTRATION(AudioFilter)

void RegisterAudioClasses()
{
    RegisterClass_AudioClip("Audio");
    RegisterClass_AudioBehaviour("Audio");
    RegisterClass_AudioListener("Audio");
    RegisterClass_AudioSource("Audio");
    RegisterClass_AudioManager("Audio");
    RegisterClass_SampleClip("Audio");
    RegisterClass_AudioFilter("Audio");
}
