#pragma once
// The tweening kit's tweens. A tween has a duration per loop, a loop count (-1 endless) with restart or yoyo
// loops, a delay, an ease, a time scale of its own and callbacks; the kit steps every tween that is not
// inside a sequence once per frame. A value tween (`Tweener`) reads its start through a getter when it first
// plays and writes every step through a setter; a sequence plays tweens on a timeline; a path tween moves a
// point along straight segments. A tween is active until it is killed; it is killed once it completes.
// Main thread only.

#include "Platform/Kits/KitsImage.h"

#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

#include "Tarvik/Array.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/List.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class Transform;
}

namespace Zorva::Kits
{
namespace LoopType
{
enum : int32_t
{
    Restart = 0, // each loop starts again from the start values
    Yoyo = 1,    // every other loop plays backwards
};
}

// Axis constraint of vector tweens: only the flagged components move.
namespace Axis
{
enum : int32_t
{
    None = 0,
    X = 2,
    Y = 4,
    Z = 8,
    W = 16,
};
}

// How a rotation tween turns towards its end Euler angles (degrees).
namespace RotateMode
{
enum : int32_t
{
    Fast = 0,          // the short way to the end rotation
    FastBeyond360 = 1, // each Euler angle from the start's to the end's, whole turns included
    WorldAxisAdd = 2,  // the end angles are a turn added to the start about the world's axes
    LocalAxisAdd = 3,  // the end angles are a turn added to the start about its own axes
};
}

class Tween : public Tarvik::Object
{
    TARVIK_CLASS(Tween, Tarvik::Object)

public:
    Tween() = default;

    // Settings, chained.
    Tween* OnComplete(Tarvik::Action<>* callback);
    Tween* OnStart(Tarvik::Action<>* callback);
    Tween* OnUpdate(Tarvik::Action<>* callback);
    Tween* OnKill(Tarvik::Action<>* callback);
    // Steps on unscaled time (real frame time, untouched by the time scale) when true.
    Tween* SetUpdate(bool unscaledTime);
    Tween* SetEase(int32_t ease);
    Tween* SetLoops(int32_t loops, int32_t loopType = LoopType::Restart);
    Tween* SetDelay(float seconds);
    Tween* SetTarget(Tarvik::Object* target);
    Tween* SetRelative(bool relative = true);
    Tween* SetBlendable(bool blendable = true);

    float get_timeScale() const { return m_timeScale; }
    void set_timeScale(float scale) { m_timeScale = scale; }
    Tarvik::Object* get_Target() const { return m_target; }
    int32_t get_Ease() const { return m_ease; }
    bool IsRelative() const { return m_relative; }
    bool IsBlendable() const { return m_blendable; }

    // Control. Kill stops where it is without the completion callback (after jumping to the end with it
    // when complete is true).
    void Kill(bool complete = false);
    // Jumps to the end values; the completion callback runs when withCallbacks. Endless loops do not end.
    void Complete(bool withCallbacks = true);
    void Play();
    void Pause();
    void TogglePause();
    void PlayForward();
    void PlayBackwards();
    void Flip();
    // To the position (seconds over all loops, delay not counted); playing afterwards when andPlay.
    void Goto(float position, bool andPlay = false);
    // Back to the start values and playing again; a new delay unless it is negative.
    void Restart(bool includeDelay = true, float newDelay = -1.0f);
    // Back to the start values, paused.
    void Rewind(bool includeDelay = true);
    // Plays backwards to the start from where it is.
    void SmoothRewind();

    // Queries.
    bool IsActive() const { return m_active; }
    bool IsComplete() const { return m_complete; }
    bool IsPlaying() const { return m_active && m_playing; }
    bool IsBackwards() const { return m_backwards; }
    bool HasPlayedOnce() const { return m_playedOnce; }
    int32_t Loops() const { return m_loops; }
    int32_t CompletedLoops() const { return m_completedLoops; }
    // Seconds elapsed within the current loop.
    float get_Position() const { return m_position; }
    float Delay() const { return m_delay; }
    // One loop, or all of them (infinity for endless loops).
    float Duration(bool includeLoops = true) const;
    float ElapsedPercentage(bool includeLoops = true) const;
    // The elapsed fraction of the current loop in the direction it plays (a yoyo loop going back runs 1 to 0).
    float ElapsedDirectionalPercentage() const;

    // The kit's step: advances by the frame's time (times the tween's own scale); false once it is no
    // longer active.
    bool Step(float deltaTime);
    // Sets the tween at the time over all loops: starts it first when needed, applies the values and runs
    // the update callback and, on reaching the end, the completion callback.
    void GotoTime(float time, bool callbacks);

    // Public for the kit and for sequences.
    Tween* m_parent = nullptr; // the sequence it plays in
    bool m_active = false;

protected:
    // Reads start values, on the first play.
    virtual void Startup() {}
    // Applies the values at the elapsed time of a loop.
    virtual void ApplyAt(float loopTime, int32_t loopIndex) = 0;
    // The eased fraction of a loop, yoyo loops going back.
    float EasedFraction(float loopTime, int32_t loopIndex) const;

public:
    // Public for the kit, sequences and the class's registration.
    Tarvik::Action<>* m_onComplete = nullptr;
    Tarvik::Action<>* m_onStart = nullptr;
    Tarvik::Action<>* m_onUpdate = nullptr;
    Tarvik::Action<>* m_onKill = nullptr;
    Tarvik::Object* m_target = nullptr;
    float m_duration = 0.0f;
    float m_delay = 0.0f;
    float m_delayElapsed = 0.0f;
    float m_time = 0.0f; // over all loops
    float m_position = 0.0f;
    float m_timeScale = 1.0f;
    int32_t m_loops = 1;
    int32_t m_loopType = LoopType::Restart;
    int32_t m_completedLoops = 0;
    int32_t m_ease = 0;
    bool m_unscaled = false;
    bool m_playing = true;
    bool m_backwards = false;
    bool m_started = false;
    bool m_playedOnce = false;
    bool m_complete = false;
    bool m_relative = false;
    bool m_blendable = false;

    friend class TweenKit;
    friend class Sequence;
};

// A tween of a value of up to four floats through a getter and a setter.
class Tweener : public Tween
{
    TARVIK_CLASS(Tweener, Tween)

public:
    enum Kind : int32_t
    {
        Float = 1,
        Vec2 = 2,
        Vec3 = 3,
        Colour = 4,
        // A rotation (x, y, z, w) driven towards Euler angles by a rotate mode.
        Rotation = 5,
    };
    // How the value moves from its start: towards the end, or about the start as a punch or a shake.
    enum Mode : int32_t
    {
        ToEnd = 0,
        Punch = 1,
        Shake = 2,
    };

    Tweener() = default;

    // Rounds every value written to whole numbers.
    Tweener* SetSnapping(bool snapping);
    // Only the flagged components move (Axis flags); the others keep what the property holds.
    Tweener* SetAxisConstraint(int32_t axes);
    Tweener* SetAxisConstraint(int32_t axes, bool snapping);
    // How a rotation tween turns (RotateMode); other tweens ignore it.
    Tweener* SetRotateMode(int32_t mode);

    Kind m_kind = Float;
    Mode m_mode = ToEnd;
    Tarvik::DelegateBase* m_getter = nullptr;
    Tarvik::DelegateBase* m_setter = nullptr;
    float m_start[4] = {0, 0, 0, 0};
    float m_end[4] = {0, 0, 0, 0};
    float m_given[4] = {0, 0, 0, 0}; // the end as asked for (relative tweens add it to the start)
    int32_t m_axes = Axis::None;
    bool m_snapping = false;
    int32_t m_rotateMode = RotateMode::Fast;
    float m_startEuler[3] = {0, 0, 0};
    // Punch and shake: vibrato (oscillations), elasticity or randomness, fade-out, seed.
    int32_t m_vibrato = 10;
    float m_elasticity = 1.0f;
    bool m_fadeOut = true;
    uint32_t m_seed = 1;

    void Read(float value[4]) const;
    void Write(const float value[4]) const;

protected:
    void Startup() override;
    void ApplyAt(float loopTime, int32_t loopIndex) override;

private:
    void Offset(float fraction, float out[4]) const;
    // The rotation at an eased fraction of the way.
    ZorvaEngine::Quaternion RotationAt(float eased) const;
};

// Tweens on one timeline: appended ones start when everything before them has ended, joined ones with the
// last one placed; intervals and callbacks take their place too. Its tweens are stepped by it, not the kit.
class Sequence final : public Tween
{
    TARVIK_CLASS(Sequence, Tween)

public:
    Sequence();

    Sequence* Append(Tween* tween);
    Sequence* Join(Tween* tween);
    Sequence* Insert(float at, Tween* tween);
    Sequence* AppendInterval(float seconds);
    Sequence* AppendCallback(Tarvik::Action<>* callback);

    Tarvik::List<Tween*>* m_items = nullptr;
    Tarvik::List<float>* m_starts = nullptr;
    float m_lastStart = 0.0f;

protected:
    void ApplyAt(float loopTime, int32_t loopIndex) override;

private:
    void Place(float at, Tween* tween);
};

// A point moved along straight segments from where it stands through the waypoints, at one speed over the
// whole path (each segment gets its share of the duration by its length).
class PathTween final : public Tween
{
    TARVIK_CLASS(PathTween, Tween)

public:
    PathTween() = default;

    Tarvik::Func<ZorvaEngine::Vector3>* m_getter = nullptr;
    Tarvik::Action<ZorvaEngine::Vector3>* m_setter = nullptr;
    Tarvik::Array<ZorvaEngine::Vector3>* m_waypoints = nullptr;
    Tarvik::Array<ZorvaEngine::Vector3>* m_points = nullptr; // start point, then the waypoints
    int32_t m_pathType = 0;                                  // 0 linear
    int32_t m_pathMode = 1; // 0 ignore, 1 full 3-D, 2 top-down 2-D, 3 side-scrolling 2-D
    int32_t m_resolution = 10;
    // Turned to look along the path when set (through the kit's orientation handlers when it has any).
    ZorvaEngine::Transform* m_orientTransform = nullptr;
    bool m_orientToPath = false;

    // Faces the transform along the path as it moves.
    PathTween* SetOrientToPath(bool orient = true)
    {
        m_orientToPath = orient;
        return this;
    }
    // The point at a fraction of the path's length.
    ZorvaEngine::Vector3 PointAt(float fraction) const;

protected:
    void Startup() override;
    void ApplyAt(float loopTime, int32_t loopIndex) override;
};

// How a text tween fills the characters it has not yet reached: with the start text's, or with random
// characters of a set.
namespace ScrambleMode
{
enum : int32_t
{
    None = 0,
    All = 1, // letters of both cases and digits
    Uppercase = 2,
    Lowercase = 3,
    Numerals = 4,
    Custom = 5, // the characters given with the options
};
}

// A text that turns into the end text character by character: the first eased fraction of the end's
// characters shows, followed by the rest of the start text, or by as many scrambled characters as the end
// still lacks. With rich text, tags count as no characters and are copied whole. The end is exactly the
// end text.
class TextTween final : public Tween
{
    TARVIK_CLASS(TextTween, Tween)

public:
    TextTween() = default;

    TextTween* SetOptions(bool richText, int32_t scrambleMode = ScrambleMode::None,
                          Tarvik::String* scrambleChars = nullptr);
    // The text at an eased fraction (tests and the step).
    Tarvik::String* TextAt(float eased) const;

    Tarvik::Func<Tarvik::String*>* m_getter = nullptr;
    Tarvik::Action<Tarvik::String*>* m_setter = nullptr;
    Tarvik::String* m_start = nullptr;
    Tarvik::String* m_end = nullptr;
    Tarvik::String* m_scrambleChars = nullptr;
    int32_t m_scrambleMode = ScrambleMode::None;
    bool m_richText = false;
    uint32_t m_seed = 1;

protected:
    void Startup() override;
    void ApplyAt(float loopTime, int32_t loopIndex) override;
};

// A callback after a delay: a tween with no value whose completion is the call.
class DelayedCallTween final : public Tween
{
    TARVIK_CLASS(DelayedCallTween, Tween)

public:
    DelayedCallTween() = default;

protected:
    void ApplyAt(float, int32_t) override {}
};
} // namespace Zorva::Kits
