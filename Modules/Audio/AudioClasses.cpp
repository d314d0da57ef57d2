// The "Audio" module's entries in the class-registration order.

#include "Runtime/BaseClasses/ObjectDefines.h"

ZORVA_DECLARE_CLASS_REGISTRATION(SampleClip)
ZORVA_DECLARE_CLASS_REGISTRATION(AudioClip)
ZORVA_DECLARE_CLASS_REGISTRATION(AudioSource)
ZORVA_DECLARE_CLASS_REGISTRATION(AudioManager)

void RegisterAudioClasses()
{
    RegisterClass_AudioClip("Audio");
    RegisterClass_AudioSource("Audio");
    RegisterClass_AudioManager("Audio");
    RegisterClass_SampleClip("Audio");
}
