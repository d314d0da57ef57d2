#pragma once
// The native plug-ins linked into the application: each entry names a plug-in and the getters it offers the
// engine. The shell (or a test) registers the plug-ins it links; the audio module reads their effect
// definitions.

#include <cstdint>

struct AudioEffectDefinition;

// Fills `definitions` with the plug-in's array of effect-definition pointers and returns their count.
typedef int32_t (*NativePluginAudioEffectDefinitionsGetter)(AudioEffectDefinition*** definitions);

struct NativePluginEntry
{
    const char* name;
    NativePluginAudioEffectDefinitionsGetter getAudioEffectDefinitions;
};

// Adds a plug-in (a name already registered replaces that entry); the name must outlive the entry.
void RegisterNativePlugin(const NativePluginEntry& entry);
void UnregisterNativePlugin(const char* name);
int32_t GetNativePluginCount();
// Entry i's effect definitions and their count; 0 when the entry has no getter or i is out of range.
int32_t GetNativePluginAudioEffectDefinitions(int32_t index, AudioEffectDefinition*** definitions);
