#pragma once
// The audio module's playables, ZorvaEngine.Audio.AudioClipPlayable and AudioMixerPlayable: a handle each,
// equal when their handles are (same node and version).

#include "ScriptAPI/Core/Playable.h"

namespace ZorvaEngine::Audio
{
struct AudioClipPlayable : Experimental::Playables::HandlePlayable<AudioClipPlayable>
{
    TARVIK_STRUCT(AudioClipPlayable)
};
struct AudioMixerPlayable : Experimental::Playables::HandlePlayable<AudioMixerPlayable>
{
    TARVIK_STRUCT(AudioMixerPlayable)
};
} // namespace ZorvaEngine::Audio
