#pragma once
// The playable and playable-output values of the core module: each holds one handle and compares by it.
// Playable.Null and the null output are made from the null handles by class initialisation.

#include "ScriptAPI/Core/PlayableHandle.h"

namespace ZorvaEngine::Playables
{
struct Playable
{
    TARVIK_STRUCT(Playable)
    PlayableHandle m_Handle;

    Playable() = default;
    explicit Playable(PlayableHandle handle) : m_Handle(handle) {}

    static Playable get_Null();
    PlayableHandle GetHandle() const { return m_Handle; }
    bool Equals(Playable other) const { return PlayableHandle::op_Equality(GetHandle(), other.GetHandle()); }

    static Playable m_NullPlayable;
};

struct PlayableOutput
{
    TARVIK_STRUCT(PlayableOutput)
    PlayableOutputHandle m_OutputHandle;

    PlayableOutput() = default;
    explicit PlayableOutput(PlayableOutputHandle handle) : m_OutputHandle(handle) {}

    PlayableOutputHandle GetHandle() const { return m_OutputHandle; }
    bool Equals(PlayableOutput other) const
    {
        return PlayableOutputHandle::op_Equality(GetHandle(), other.GetHandle());
    }

    static PlayableOutput m_NullOutput;
};
} // namespace ZorvaEngine::Playables

namespace ZorvaEngine::Experimental::Playables
{
// Playables of the camera, material-effect and texture-mixer kinds: a handle each.
template <class Self> struct HandlePlayable
{
    ZorvaEngine::Playables::PlayableHandle m_Handle;

    ZorvaEngine::Playables::PlayableHandle GetHandle() const { return m_Handle; }
    bool Equals(Self other) const
    {
        return ZorvaEngine::Playables::PlayableHandle::op_Equality(GetHandle(), other.GetHandle());
    }
};

struct CameraPlayable : HandlePlayable<CameraPlayable>
{
    TARVIK_STRUCT(CameraPlayable)
};
struct MaterialEffectPlayable : HandlePlayable<MaterialEffectPlayable>
{
    TARVIK_STRUCT(MaterialEffectPlayable)
};
struct TextureMixerPlayable : HandlePlayable<TextureMixerPlayable>
{
    TARVIK_STRUCT(TextureMixerPlayable)
};
} // namespace ZorvaEngine::Experimental::Playables
