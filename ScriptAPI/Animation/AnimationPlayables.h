#pragma once
// The animation graph's playable values as scripts hold them ("ZorvaEngine.AnimationModule.dll"): a handle
// each, equal when their handles are. Built from a handle, a valid handle must belong to a playable of the
// value's own type (System.InvalidCastException); the null handle is taken as it is. Every type but the clip
// playable has a null playable made by its class initialisation.

#include "ScriptAPI/Core/PlayableHandle.h"

#include "Tarvik/ClassOf.h"

namespace ZorvaEngine::Animations
{
// System.InvalidCastException when the handle is valid and its playable's script class is not the given one.
void CheckPlayableType(Playables::PlayableHandle handle, Tarvik::Class* expected);

template <class Self> struct AnimationHandlePlayable
{
    Playables::PlayableHandle m_Handle;

    Playables::PlayableHandle GetHandle() const { return m_Handle; }
    bool Equals(Self other) const { return Playables::PlayableHandle::op_Equality(m_Handle, other.m_Handle); }

protected:
    void TakeHandle(Playables::PlayableHandle handle)
    {
        CheckPlayableType(handle, Tarvik::ClassOf<Self>());
        m_Handle = handle;
    }
};

#define ZORVA_ANIMATION_HANDLE_PLAYABLE(Name)                                                                          \
    struct Name : ::ZorvaEngine::Animations::AnimationHandlePlayable<Name>                                             \
    {                                                                                                                  \
        TARVIK_STRUCT(Name)                                                                                            \
        Name() = default;                                                                                              \
        explicit Name(::ZorvaEngine::Playables::PlayableHandle handle) { TakeHandle(handle); }                         \
        static Name get_Null() { return m_NullPlayable; }                                                              \
        static Name m_NullPlayable;                                                                                    \
    };

ZORVA_ANIMATION_HANDLE_PLAYABLE(AnimationLayerMixerPlayable)
ZORVA_ANIMATION_HANDLE_PLAYABLE(AnimationMixerPlayable)
ZORVA_ANIMATION_HANDLE_PLAYABLE(AnimationMotionXToDeltaPlayable)
ZORVA_ANIMATION_HANDLE_PLAYABLE(AnimationOffsetPlayable)
ZORVA_ANIMATION_HANDLE_PLAYABLE(AnimationPosePlayable)
ZORVA_ANIMATION_HANDLE_PLAYABLE(AnimationRemoveScalePlayable)

struct AnimationClipPlayable : AnimationHandlePlayable<AnimationClipPlayable>
{
    TARVIK_STRUCT(AnimationClipPlayable)
    AnimationClipPlayable() = default;
    // The handle as the engine gave it, unchecked.
    explicit AnimationClipPlayable(Playables::PlayableHandle handle) { m_Handle = handle; }
};

// Holds one controller playable: a handle, once set, is not replaced.
struct AnimatorControllerPlayable : AnimationHandlePlayable<AnimatorControllerPlayable>
{
    TARVIK_STRUCT(AnimatorControllerPlayable)
    AnimatorControllerPlayable() = default;
    explicit AnimatorControllerPlayable(Playables::PlayableHandle handle);
    // System.InvalidOperationException when a valid handle is held already.
    void SetHandle(Playables::PlayableHandle handle);
    static AnimatorControllerPlayable get_Null() { return m_NullPlayable; }
    static AnimatorControllerPlayable m_NullPlayable;
};
} // namespace ZorvaEngine::Animations

namespace ZorvaEngine::Experimental::Animations
{
ZORVA_ANIMATION_HANDLE_PLAYABLE(AnimationScriptPlayable)
} // namespace ZorvaEngine::Experimental::Animations

#undef ZORVA_ANIMATION_HANDLE_PLAYABLE
