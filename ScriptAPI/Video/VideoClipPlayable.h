#pragma once
// ZorvaEngine.Experimental.Video.VideoClipPlayable: a video clip's playable as scripts hold it, one playable
// handle; two are equal when their handles are (same node and version).

#include "ScriptAPI/Core/PlayableHandle.h"

namespace ZorvaEngine::Experimental::Video
{
struct VideoClipPlayable
{
    TARVIK_STRUCT(VideoClipPlayable)
    Playables::PlayableHandle m_Handle;

    Playables::PlayableHandle GetHandle() const { return m_Handle; }
    bool Equals(VideoClipPlayable other) const { return Playables::PlayableHandle::HandlesEqual(m_Handle, other.m_Handle); }
};
} // namespace ZorvaEngine::Experimental::Video
