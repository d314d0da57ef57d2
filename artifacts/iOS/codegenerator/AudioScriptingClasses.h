/*
 * Lists the audio module's playable classes and the script methods the engine calls back, then
 * builds the module's table type from that list. The list is a macro over CLASS and METHOD, so an
 * entry is written once, whatever the table macro makes of it.
 */
#pragma once
// The table of the audio module ("ZorvaEngine.AudioModule.dll"). The audio manager tells scripts of configuration
// changes; sample providers report available and overflowing sample frames.

#include "Runtime/Scripting/ModuleScriptingClasses.h"

// Both PCM callbacks belong to AudioClip and both sample frame callbacks to AudioSampleProvider,
// so those class names are repeated in each entry; renaming the script class means changing each
// of them. WebCamDevice is listed here too, although it lies in the plain ZorvaEngine namespace.
#define ZORVA_AUDIO_SCRIPTING_CLASSES(CLASS, METHOD)                                                                   \
    CLASS(audioClipPlayable, true, "ZorvaEngine.Audio", "AudioClipPlayable")                                           \
    CLASS(audioMixerPlayable, true, "ZorvaEngine.Audio", "AudioMixerPlayable")                                         \
    CLASS(audioPlayableOutput, true, "ZorvaEngine.Audio", "AudioPlayableOutput")                                       \
    METHOD(audioClip_InvokePCMReaderCallback_Internal, true, "ZorvaEngine", "AudioClip",                               \
           "InvokePCMReaderCallback_Internal")                                                                         \
    METHOD(audioClip_InvokePCMSetPositionCallback_Internal, true, "ZorvaEngine", "AudioClip",                          \
           "InvokePCMSetPositionCallback_Internal")                                                                    \
    METHOD(audioSettings_InvokeOnAudioConfigurationChanged, true, "ZorvaEngine", "AudioSettings",                      \
           "InvokeOnAudioConfigurationChanged")                                                                        \
    METHOD(audioSampleProvider_InvokeSampleFramesAvailable, true, "ZorvaEngine.Experimental.Audio", "AudioSampleProvider",\
           "InvokeSampleFramesAvailable")                                                                              \
    METHOD(audioSampleProvider_InvokeSampleFramesOverflow, true, "ZorvaEngine.Experimental.Audio", "AudioSampleProvider",\
           "InvokeSampleFramesOverflow")                                                                               \
    CLASS(webCamDevice, false, "ZorvaEngine", "WebCamDevice")

// The struct names itself as the base's argument, which gives the audio table a base type of its
// own.
struct AudioScriptingClasses : ModuleScriptingClasses<AudioScriptingClasses>
{
    ZORVA_MODULE_SCRIPTING_TABLE(ZORVA_AUDIO_SCRIPTING_CLASSES, "ZorvaEngine.AudioModule.dll",
                                 "artifacts/iOS/codegenerator/AudioScriptingClasses")
};
