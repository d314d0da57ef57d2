#pragma once
// ZorvaEngine.Animator, ZorvaEngine.Animation, ZorvaEngine.AnimationState, ZorvaEngine.AnimationClip and
// ZorvaEngine.SharedBetweenAnimatorsAttribute of the animation module ("ZorvaEngine.AnimationModule.dll"). An
// animator's parameters are set by name in its controllers; one without a controller keeps nothing. The legacy
// player has a state per clip, by the clip's
// name, and plays its default clip.

#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/Object.h"

#include "Tarvik/CommonClasses.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
constexpr const char* kAnimationModuleImage = "ZorvaEngine.AnimationModule.dll";

// Marks a state-machine behaviour class whose one instance all animators share.
class SharedBetweenAnimatorsAttribute final : public Tarvik::Attribute
{
    TARVIK_CLASS(SharedBetweenAnimatorsAttribute, Tarvik::Attribute)
};

class AnimationClip final : public Object
{
    TARVIK_CLASS(AnimationClip, Object)

public:
    AnimationClip() = default;

    // Seconds: the end of the clip's time range.
    float get_length();
};

class Animator final : public Behaviour
{
    TARVIK_CLASS(Animator, Behaviour)

public:
    Animator() = default;

    // CRC-32 of the name's UTF-8 bytes as a signed number; 0 for null or empty.
    static int32_t StringToHash(Tarvik::String* name);

    // A name no controller has, or one of another type, changes nothing.
    void SetBool(Tarvik::String* name, bool value);
    void SetTrigger(Tarvik::String* name);
    void ResetTrigger(Tarvik::String* name);
};

// The play head of one clip of a legacy player; gone (null) once its player made its states again.
class AnimationState final : public TrackedReference
{
    TARVIK_CLASS(AnimationState, TrackedReference)

public:
    AnimationState() = default;

    // NullReferenceException for a state that is gone.
    AnimationClip* get_clip();
};

class Animation final : public Behaviour
{
    TARVIK_CLASS(Animation, Behaviour)

public:
    // The play modes: the target's layer, or all layers.
    static constexpr int32_t kStopSameLayer = 0;
    static constexpr int32_t kStopAll = 4;

    Animation() = default;

    // The default clip, or null.
    AnimationClip* get_clip();
    void set_clip(AnimationClip* clip);
    bool get_isPlaying();
    // Plays the default clip; false without one or without its state.
    bool Play() { return PlayDefaultAnimation(kStopSameLayer); }
    bool Play(int32_t mode) { return PlayDefaultAnimation(mode); }
    void Stop();
    // The state of that name, or null.
    AnimationState* get_Item(Tarvik::String* name) { return GetState(name); }

private:
    bool PlayDefaultAnimation(int32_t mode);
    AnimationState* GetState(Tarvik::String* name);
};
} // namespace ZorvaEngine
