/*
 * Registers the two audio playable structs with the script runtime through one macro, so both
 * expose the same handle field and the same two methods.
 */
#include "ScriptAPI/Audio/AudioPlayables.h"

#include "ScriptAPI/Audio/AudioSource.h"

#include "Tarvik/Registration.h"

// The members come from the HandlePlayable base, which is why one body fits both structs. #Name
// turns the C++ name into the script name, so renaming a struct renames it for scripts too.
#define REGISTER_AUDIO_HANDLE_PLAYABLE(Name)                                                                           \
    TARVIK_REGISTER(ZorvaEngine::Audio::Name, ZorvaEngine::kAudioModuleImage, "ZorvaEngine.Audio", #Name)             \
    {                                                                                                                  \
        using ZorvaEngine::Audio::Name;                                                                                \
        r.Field("m_Handle", &Name::m_Handle).Flags(Tarvik::FieldAttributes::Private);                                  \
        r.Method("GetHandle", &Name::GetHandle);                                                                       \
        r.Method("Equals", &Name::Equals);                                                                             \
    }
REGISTER_AUDIO_HANDLE_PLAYABLE(AudioClipPlayable)
REGISTER_AUDIO_HANDLE_PLAYABLE(AudioMixerPlayable)
#undef REGISTER_AUDIO_HANDLE_PLAYABLE
