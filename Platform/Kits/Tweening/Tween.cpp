/*
 * Runs tweens over time: Step turns a frame's time into a time over all loops, GotoTime splits
 * that into a loop and a time within it, and the tween's own ApplyAt writes the value through a
 * setter. The start value is read by Startup on the first GotoTime, so relative ends and rotate
 * modes must be set before then. A sequence moves its items by GotoTime instead of Step, which
 * lets them be rewound and played again. Kill ends a tween for good, and the control methods after
 * it do nothing or only set flags. Callbacks may kill the tween that calls them, so Step looks at
 * the active flag again afterwards.
 */
#include "Platform/Kits/Tweening/Tween.h"

#include "Platform/Kits/Tweening/TweenEase.h"
#include "Platform/Kits/Tweening/TweenKit.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <string_view>

namespace Zorva::Kits
{
// ---- Tween ----

Tween* Tween::OnComplete(Tarvik::Action<>* callback)
{
    // There is room for one callback; a second call replaces the first, and null removes it.
    m_onComplete = callback;
    return this;
}

// Heard on the first move only if that move carries callbacks. Goto moves without them and still
// counts as the start.
Tween* Tween::OnStart(Tarvik::Action<>* callback)
{
    m_onStart = callback;
    return this;
}

Tween* Tween::OnUpdate(Tarvik::Action<>* callback)
{
    m_onUpdate = callback;
    return this;
}

// Heard at every end, not just on a call from outside: Step and Complete both finish through Kill.
Tween* Tween::OnKill(Tarvik::Action<>* callback)
{
    m_onKill = callback;
    return this;
}

Tween* Tween::SetUpdate(bool unscaledTime)
{
    m_unscaled = unscaledTime;
    return this;
}

Tween* Tween::SetEase(int32_t ease)
{
    m_ease = ease;
    return this;
}

Tween* Tween::SetLoops(int32_t loops, int32_t loopType)
{
    // 0 loops plays once, as 1 does; every negative count is endless.
    m_loops = loops < 0 ? -1 : std::max(1, loops);
    m_loopType = loopType;
    return this;
}

// The delay counts down in Step, after the time scale is applied. Sequence::Place also adds it to
// the sequence's length, so set it before placing the tween.
Tween* Tween::SetDelay(float seconds)
{
    m_delay = std::max(0.0f, seconds);
    return this;
}

Tween* Tween::SetTarget(Tarvik::Object* target)
{
    m_target = target;
    return this;
}

// Takes effect in Startup, where the given value is added to the start; later changes do not move
// the end.
Tween* Tween::SetRelative(bool relative)
{
    m_relative = relative;
    return this;
}

Tween* Tween::SetBlendable(bool blendable)
{
    m_blendable = blendable;
    return this;
}

// The delay is not included. Endless loops give infinity, which also leaves the clamp in GotoTime
// without an upper limit.
float Tween::Duration(bool includeLoops) const
{
    if (!includeLoops)
        return m_duration;
    if (m_loops < 0)
        return std::numeric_limits<float>::infinity();
    return m_duration * static_cast<float>(m_loops);
}

// With loops, 2.5 s into three loops of 2 s is 2.5 / 6; without them it is 0.5 / 2. Endless loops
// have no full length, so they report the current loop. A zero length is 0 until complete and then
// 1, which avoids dividing by zero.
float Tween::ElapsedPercentage(bool includeLoops) const
{
    if (includeLoops && m_loops >= 0)
    {
        const float full = Duration(true);
        return full <= 0.0f ? (m_complete ? 1.0f : 0.0f) : m_time / full;
    }
    return m_duration <= 0.0f ? (m_complete ? 1.0f : 0.0f) : m_position / m_duration;
}

float Tween::ElapsedDirectionalPercentage() const
{
    const float fraction = m_duration <= 0.0f ? 1.0f : m_position / m_duration;
    // Once complete, m_completedLoops equals m_loops, one past the last index. For a yoyo of two
    // loops the index must be 1, so that the fraction 1 is turned to 0.
    const int32_t loopIndex = m_complete && m_loops > 0 ? m_loops - 1 : m_completedLoops;
    return m_loopType == LoopType::Yoyo && loopIndex % 2 == 1 ? 1.0f - fraction : fraction;
}

// The fraction is mirrored before it is eased, so the way back retraces the same curve: a quarter
// into a yoyo's second loop gives the value that the first had at 0.75. A zero length counts as
// finished.
float Tween::EasedFraction(float loopTime, int32_t loopIndex) const
{
    float fraction = m_duration <= 0.0f ? 1.0f : loopTime / m_duration;
    if (m_loopType == LoopType::Yoyo && loopIndex % 2 == 1)
        fraction = 1.0f - fraction;
    return Ease::Evaluate(m_ease, fraction);
}

// The one way to move a tween in time, forwards or backwards. The time covers all loops and leaves
// out the delay. It does not kill the tween at the end; that is left to Step and Complete.
void Tween::GotoTime(float time, bool callbacks)
{
    if (!m_started)
    {
        // Set before Startup and OnStart run, so a call back into this tween from there does not
        // start it again.
        m_started = true;
        m_playedOnce = true;
        Startup();
        if (callbacks && m_onStart != nullptr)
            m_onStart->Invoke();
    }
    const float full = Duration(true);
    time = std::clamp(time, 0.0f, full);
    m_time = time;
    int32_t loopIndex = 0;
    // Stays at the full length for a tween of zero length, which has no loops to divide by.
    float loopTime = m_duration;
    if (m_duration > 0.0f)
    {
        // With loops of 0.5 s, time 0.75 is loop 1 at 0.25.
        loopIndex = static_cast<int32_t>(std::floor(time / m_duration));
        loopTime = time - static_cast<float>(loopIndex) * m_duration;
    }
    const bool reachedEnd = m_loops >= 0 && time >= full;
    if (reachedEnd)
    {
        // At the very end the division gives a loop too many: 1.0 / 0.5 is index 2 at time 0,
        // which would show a start value. This puts it back to the end of loop 1.
        loopIndex = m_loops - 1;
        loopTime = m_duration;
    }
    m_completedLoops = reachedEnd ? m_loops : loopIndex;
    m_position = loopTime;
    // The value is written before OnUpdate and OnComplete, so the callbacks find it in place.
    ApplyAt(loopTime, loopIndex);
    if (callbacks && m_onUpdate != nullptr)
        m_onUpdate->Invoke();
    // Completion is reported once, even if the end is asked for again. Moving back from the end
    // clears the flag, so a rewound tween can complete anew.
    if (reachedEnd && !m_complete)
    {
        m_complete = true;
        if (callbacks && m_onComplete != nullptr)
            m_onComplete->Invoke();
    }
    else if (!reachedEnd)
        m_complete = false;
}

// Returns whether the tween is still alive. A paused one returns true and just stands still.
bool Tween::Step(float deltaTime)
{
    if (!m_active)
        return false;
    if (!m_playing)
        return true;
    // Scales the delay as well as the play time, since both use the scaled step.
    deltaTime *= m_timeScale;
    if (!m_started && m_delayElapsed < m_delay)
    {
        m_delayElapsed += deltaTime;
        if (m_delayElapsed < m_delay)
            return true;
        // What the frame has left after the delay goes to the tween: 0.4 s waited of 0.5 and a
        // step of 0.25 leave 0.15 s to play.
        deltaTime = m_delayElapsed - m_delay;
        m_delayElapsed = m_delay;
    }
    GotoTime(m_time + (m_backwards ? -deltaTime : deltaTime), true);
    // A callback in GotoTime may have killed the tween; going on would act on a dead one.
    if (!m_active)
        return false;
    if (m_complete && !m_backwards)
    {
        Kill();
        return false;
    }
    // Back at the start a tween playing backwards stops but stays active, so it can be played
    // again.
    if (m_backwards && m_time <= 0.0f)
        m_playing = false;
    return true;
}

// Does nothing the second time, so OnKill is heard once.
void Tween::Kill(bool complete)
{
    if (!m_active)
        return;
    if (complete)
    {
        // Complete ends in Kill, so normally nothing is left to do. For endless loops it returns
        // without effect, and the tween is then killed where it stands.
        Complete(true);
        if (!m_active)
            return;
    }
    // Cleared before the items and OnKill, so that a Kill from inside the callback returns at
    // once.
    m_active = false;
    // The items end with their sequence, each with its own OnKill, as nothing else would move
    // them.
    if (auto* sequence = Tarvik::As<Sequence>(this))
        for (Tween* item : *sequence->m_items)
            item->Kill();
    if (m_onKill != nullptr)
        m_onKill->Invoke();
}

// Jumps to the end of the last loop, even when paused or not yet started; in the latter case
// GotoTime first reads the start value.
void Tween::Complete(bool withCallbacks)
{
    if (!m_active || m_loops < 0)
        return;
    GotoTime(Duration(true), withCallbacks);
    Kill();
}

void Tween::Play()
{
    m_playing = true;
}

void Tween::Pause()
{
    m_playing = false;
}

void Tween::TogglePause()
{
    m_playing = !m_playing;
}

void Tween::PlayForward()
{
    m_backwards = false;
    m_playing = true;
}

// Runs from the present time towards 0, where Step pauses it.
void Tween::PlayBackwards()
{
    m_backwards = true;
    m_playing = true;
}

// Changes direction only; a paused tween stays paused.
void Tween::Flip()
{
    m_backwards = !m_backwards;
}

// The position is a time over all loops, cut to the valid range. No callbacks of this tween are
// called, and one sent to its end stays active until a later step.
void Tween::Goto(float position, bool andPlay)
{
    if (!m_active)
        return;
    m_delayElapsed = m_delay;
    GotoTime(position, false);
    m_playing = andPlay;
}

void Tween::Restart(bool includeDelay, float newDelay)
{
    if (!m_active)
        return;
    // A negative value means keeping the delay that was set.
    if (newDelay >= 0.0f)
        m_delay = newDelay;
    // A tween not yet started is already at its beginning; moving it would run Startup and take
    // the start value too early.
    if (m_started)
        GotoTime(0.0f, false);
    // Needed for a zero length, where time 0 is also the end and GotoTime has just set the flag.
    m_complete = false;
    m_delayElapsed = includeDelay ? 0.0f : m_delay;
    m_backwards = false;
    m_playing = true;
}

// Jumps to the start and waits there paused, where Restart plays on.
void Tween::Rewind(bool includeDelay)
{
    if (!m_active)
        return;
    if (m_started)
        GotoTime(0.0f, false);
    m_complete = false;
    if (includeDelay)
        m_delayElapsed = 0.0f;
    m_backwards = false;
    m_playing = false;
}

// Goes back by playing in reverse over the following frames, not in one jump.
void Tween::SmoothRewind()
{
    if (!m_active)
        return;
    m_backwards = true;
    m_playing = true;
}

// ---- Tweener ----

Tweener* Tweener::SetSnapping(bool snapping)
{
    m_snapping = snapping;
    return this;
}

Tweener* Tweener::SetAxisConstraint(int32_t axes)
{
    m_axes = axes;
    return this;
}

Tweener* Tweener::SetAxisConstraint(int32_t axes, bool snapping)
{
    m_axes = axes;
    m_snapping = snapping;
    return this;
}

Tweener* Tweener::SetRotateMode(int32_t mode)
{
    m_rotateMode = mode;
    return this;
}

// m_kind must match the type the getter was made with, because the casts are not checked. Unused
// components are 0, so the callers can work on four floats whatever the kind.
void Tweener::Read(float value[4]) const
{
    value[0] = value[1] = value[2] = value[3] = 0.0f;
    switch (m_kind)
    {
    case Float:
        value[0] = static_cast<Tarvik::Func<float>*>(m_getter)->Invoke();
        break;
    case Vec2:
    {
        const ZorvaEngine::Vector2 v = static_cast<Tarvik::Func<ZorvaEngine::Vector2>*>(m_getter)->Invoke();
        value[0] = v.x;
        value[1] = v.y;
        break;
    }
    case Vec3:
    {
        const ZorvaEngine::Vector3 v = static_cast<Tarvik::Func<ZorvaEngine::Vector3>*>(m_getter)->Invoke();
        value[0] = v.x;
        value[1] = v.y;
        value[2] = v.z;
        break;
    }
    case Colour:
    {
        const ZorvaEngine::Color c = static_cast<Tarvik::Func<ZorvaEngine::Color>*>(m_getter)->Invoke();
        value[0] = c.r;
        value[1] = c.g;
        value[2] = c.b;
        value[3] = c.a;
        break;
    }
    case Rotation:
    {
        const ZorvaEngine::Quaternion q = static_cast<Tarvik::Func<ZorvaEngine::Quaternion>*>(m_getter)->Invoke();
        value[0] = q.x;
        value[1] = q.y;
        value[2] = q.z;
        value[3] = q.w;
        break;
    }
    }
}

// The counterpart of Read, with the same order of components and the same need for m_kind to match
// the setter.
void Tweener::Write(const float value[4]) const
{
    switch (m_kind)
    {
    case Float:
        static_cast<Tarvik::Action<float>*>(m_setter)->Invoke(value[0]);
        break;
    case Vec2:
        static_cast<Tarvik::Action<ZorvaEngine::Vector2>*>(m_setter)->Invoke(ZorvaEngine::Vector2(value[0], value[1]));
        break;
    case Vec3:
        static_cast<Tarvik::Action<ZorvaEngine::Vector3>*>(m_setter)->Invoke(
            ZorvaEngine::Vector3(value[0], value[1], value[2]));
        break;
    case Colour:
        static_cast<Tarvik::Action<ZorvaEngine::Color>*>(m_setter)->Invoke(
            ZorvaEngine::Color(value[0], value[1], value[2], value[3]));
        break;
    case Rotation:
        static_cast<Tarvik::Action<ZorvaEngine::Quaternion>*>(m_setter)->Invoke(
            ZorvaEngine::Quaternion(value[0], value[1], value[2], value[3]));
        break;
    }
}

// Takes the start as it is at the first move, so a tween placed later in a sequence begins where
// the earlier ones have left the property.
void Tweener::Startup()
{
    Read(m_start);
    if (m_kind == Rotation)
    {
        // The end as angles: a relative tween's are added to the start's; the adding modes add them anyway.
        const ZorvaEngine::Quaternion start(m_start[0], m_start[1], m_start[2], m_start[3]);
        const ZorvaEngine::Vector3 euler = start.get_eulerAngles();
        m_startEuler[0] = euler.x;
        m_startEuler[1] = euler.y;
        m_startEuler[2] = euler.z;
        // In these modes the given angles are the amount to turn, which RotationAt applies on top
        // of the start; adding the start's angles here too would count them twice.
        const bool adding = m_rotateMode == RotateMode::WorldAxisAdd || m_rotateMode == RotateMode::LocalAxisAdd;
        for (int i = 0; i < 3; ++i)
            m_end[i] = m_relative && !adding ? m_startEuler[i] + m_given[i] : m_given[i];
        m_end[3] = 0;
        return;
    }
    // A relative move from 3 by 2 ends at 5. Punches and shakes use the given value as their
    // strength in Offset, not as an end.
    for (int i = 0; i < 4; ++i)
        m_end[i] = m_mode == ToEnd && m_relative ? m_start[i] + m_given[i] : m_given[i];
}

ZorvaEngine::Quaternion Tweener::RotationAt(float eased) const
{
    using ZorvaEngine::Quaternion;
    using ZorvaEngine::Vector3;
    const Quaternion start(m_start[0], m_start[1], m_start[2], m_start[3]);
    const Vector3 end(m_end[0], m_end[1], m_end[2]);
    switch (m_rotateMode)
    {
    case RotateMode::FastBeyond360:
        // Each angle runs by itself, so 0 to 270 is at 135 halfway and turns beyond 360 are not
        // cut short.
        return Quaternion::Euler(Vector3(m_startEuler[0] + (end.x - m_startEuler[0]) * eased,
                                         m_startEuler[1] + (end.y - m_startEuler[1]) * eased,
                                         m_startEuler[2] + (end.z - m_startEuler[2]) * eased));
    case RotateMode::WorldAxisAdd:
        // The order of the product decides the axes: a turn on the left is about the world's axes,
        // one on the right about the object's own.
        return Quaternion::Euler(Vector3(end.x * eased, end.y * eased, end.z * eased)) * start;
    case RotateMode::LocalAxisAdd:
        return start * Quaternion::Euler(Vector3(end.x * eased, end.y * eased, end.z * eased));
    default:
        // At the end the target is used as it is, free of the rounding of Slerp.
        return eased == 1.0f ? Quaternion::Euler(end) : Quaternion::Slerp(start, Quaternion::Euler(end), eased);
    }
}

namespace
{
// A repeatable value in [-1, 1] for a shake point.
float Noise(uint32_t seed, int32_t index, int component)
{
    // Depends on nothing but the three arguments, so going back in time or looping gives the same
    // shake again. The component is mixed in so that the axes differ.
    uint32_t h = seed * 0x9E3779B1u ^ static_cast<uint32_t>(index) * 0x85EBCA77u ^
                 static_cast<uint32_t>(component) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    // The low 16 bits run from 0 to 65535, which the division takes to 0 to 2 and the subtraction
    // to -1 to 1.
    return static_cast<float>(h & 0xFFFFu) / 32767.5f - 1.0f;
}
} // namespace

void Tweener::Offset(float fraction, float out[4]) const
{
    constexpr float kPi = std::numbers::pi_v<float>;
    for (int i = 0; i < 4; ++i)
        out[i] = 0.0f;
    // No offset at either end, so the property starts and finishes exactly on its start value.
    if (fraction <= 0.0f || fraction >= 1.0f)
        return;
    // At least one swing, which also keeps the divisor in the fall-off of a shake from being 0.
    const float vibrato = static_cast<float>(std::max(1, m_vibrato));
    if (m_mode == Punch)
    {
        // Out along the punch and back, swinging past the start by the elasticity, dying away.
        float wave = std::sin(kPi * vibrato * fraction);
        // Only the swing to the far side is weakened. With two swings, elasticity 0.5 and a punch
        // of 2, fraction 0.75 gives -1 * 0.5 * 2 * 0.25 = -0.25.
        if (wave < 0.0f)
            wave *= m_elasticity;
        for (int i = 0; i < 4; ++i)
            out[i] = m_given[i] * wave * (1.0f - fraction);
        return;
    }
    // Shake: from one shake point to the next, vibrato points over the duration; the randomness (0 to 1)
    // blends alternating sides with repeatable noise.
    const float at = fraction * vibrato;
    // With vibrato 10, fraction 0.25 is 2.5: halfway between shake points 2 and 3.
    const int32_t k = static_cast<int32_t>(at);
    const float between = at - static_cast<float>(k);
    auto point = [&](int32_t index, int component)
    {
        // The first and last points lie on the start value, so the shake leaves it and comes back
        // without a jump.
        if (index <= 0 || static_cast<float>(index) >= vibrato)
            return 0.0f;
        const float side = index % 2 == 0 ? 1.0f : -1.0f;
        // For a shake m_elasticity holds the randomness: 0 gives strictly alternating sides, 1
        // only the noise.
        const float value = side + (Noise(m_seed, index, component) - side) * m_elasticity;
        // Fades by the point, not by the time: point 2 of 10 keeps 0.8 of its strength.
        const float fade = m_fadeOut ? 1.0f - static_cast<float>(index) / vibrato : 1.0f;
        return value * fade;
    };
    for (int i = 0; i < 4; ++i)
        out[i] = m_given[i] * (point(k, i) + (point(k + 1, i) - point(k, i)) * between);
}

void Tweener::ApplyAt(float loopTime, int32_t loopIndex)
{
    float value[4];
    if (m_kind == Rotation)
    {
        // A rotation returns before the snapping and the axis constraint, which therefore have no
        // effect on it.
        const ZorvaEngine::Quaternion q = RotationAt(EasedFraction(loopTime, loopIndex));
        const float turned[4] = {q.x, q.y, q.z, q.w};
        Write(turned);
        return;
    }
    if (m_mode == ToEnd)
    {
        // The last step lands exactly on the end: start + (end - start) need not round back to it.
        const float eased = EasedFraction(loopTime, loopIndex);
        for (int i = 0; i < 4; ++i)
            value[i] = eased == 1.0f ? m_end[i] : m_start[i] + (m_end[i] - m_start[i]) * eased;
    }
    else
    {
        float offset[4];
        // Takes the plain fraction of the loop, so neither the ease nor a yoyo loop changes a
        // punch or a shake.
        Offset(m_duration <= 0.0f ? 1.0f : loopTime / m_duration, offset);
        for (int i = 0; i < 4; ++i)
            value[i] = m_start[i] + offset[i];
    }
    if (m_snapping)
        for (float& v : value)
            v = std::round(v);
    // Reads the property anew at each step, so the axes left out keep what others have written to
    // them. The shift relies on the axis flags being successive bits from Axis::X.
    if (m_axes != Axis::None)
    {
        float current[4];
        Read(current);
        for (int i = 0; i < 4; ++i)
            if ((m_axes & (Axis::X << i)) == 0)
                value[i] = current[i];
    }
    Write(value);
}

// ---- Sequence ----

Sequence::Sequence() : m_items(Tarvik::New<Tarvik::List<Tween*>>()), m_starts(Tarvik::New<Tarvik::List<float>>())
{
    // A sequence's timeline runs straight unless an ease is set on it.
    m_ease = Ease::Linear;
}

// The common way in for all items; it keeps m_items and m_starts the same length, index for index.
// The sequence's length is worked out here, so later changes to a tween's delay or loops do not
// count in it.
void Sequence::Place(float at, Tween* tween)
{
    if (tween == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("tween");
    // A tween has one parent at most, and one that has started already holds a start value from
    // outside the sequence.
    if (tween->m_parent != nullptr || tween->m_started)
        Tarvik::Throw<Tarvik::InvalidOperationException>("A tween already playing or in a sequence cannot be placed.");
    // Endless loops would make the sequence endless: placed, a tween plays its loops once.
    if (tween->m_loops < 0)
        tween->m_loops = 1;
    tween->m_parent = this;
    m_items->Add(tween);
    m_starts->Add(at);
    // The length only grows. A tween at 1 s with 0.5 s of delay and two loops of 1 s ends at 3.5
    // s.
    m_duration = std::max(m_duration, at + tween->m_delay + tween->Duration(true));
    m_lastStart = at;
}

Sequence* Sequence::Append(Tween* tween)
{
    Place(m_duration, tween);
    return this;
}

// Uses the start of the last placed tween, even when an interval has been appended since.
Sequence* Sequence::Join(Tween* tween)
{
    Place(m_lastStart, tween);
    return this;
}

// A time before the sequence's beginning becomes 0. A following Join goes with the inserted tween.
Sequence* Sequence::Insert(float at, Tween* tween)
{
    Place(std::max(0.0f, at), tween);
    return this;
}

// Moves only the end, so the next Append starts later; a negative time is taken as 0.
Sequence* Sequence::AppendInterval(float seconds)
{
    m_duration += std::max(0.0f, seconds);
    return this;
}

Sequence* Sequence::AppendCallback(Tarvik::Action<>* callback)
{
    auto* call = Tarvik::New<DelayedCallTween>();
    // Set by hand because ApplyAt skips items that are not active.
    call->m_active = true;
    // The callback is the item's completion, heard when the timeline reaches its place and again
    // in a later loop, after the item has been rewound.
    call->OnComplete(callback);
    Place(m_duration, call);
    return this;
}

void Sequence::ApplyAt(float loopTime, int32_t loopIndex)
{
    // An ease set on the sequence bends the whole timeline, on top of the eases of the items.
    const float at = EasedFraction(loopTime, loopIndex) * m_duration;
    const int32_t count = m_items->Count();
    // Items not reached (again) go back to their start values first, the latest first, so that an earlier
    // item reached now on the same property has the last word: a looping move there and back again would
    // otherwise end each new loop where the way back starts.
    for (int32_t i = count - 1; i >= 0; --i)
    {
        Tween* item = (*m_items)[i];
        if (!item->m_active || at - (*m_starts)[i] - item->m_delay >= 0.0f)
            continue;
        // Items that have not started are left alone, because GotoTime would start them and read a
        // start value before the earlier items had moved. Those already at 0 are not written
        // again.
        if (item->m_started && (item->m_time > 0.0f || item->m_complete))
            item->GotoTime(0.0f, false);
    }
    for (int32_t i = 0; i < count; ++i)
    {
        Tween* item = (*m_items)[i];
        if (!item->m_active)
            continue;
        const float local = at - (*m_starts)[i] - item->m_delay;
        if (local < 0.0f)
            continue;
        const float full = item->Duration(true);
        // A finished item does not write again, or it would fight with a later one on the same
        // property.
        if (item->m_complete && local >= full)
            continue;
        // A step that passes over an item's end still puts it exactly there: local time 1.3 in an
        // item of 1 s becomes 1. GotoTime does not kill the finished item, so it can play again in
        // the next loop.
        item->GotoTime(std::min(local, full), true);
    }
}

// ---- PathTween ----

void PathTween::Startup()
{
    // Without waypoints the path is just the start point. The start is put in front in a new
    // array, which leaves the waypoints as they were given.
    const int32_t count = m_waypoints == nullptr ? 0 : m_waypoints->Length();
    m_points = Tarvik::Array<ZorvaEngine::Vector3>::New(count + 1);
    (*m_points)[0] = m_getter->Invoke();
    for (int32_t i = 0; i < count; ++i)
        (*m_points)[i + 1] = (*m_waypoints)[i];
}

// Finds the point by distance, not by the number of points, so the speed is even over long and
// short stretches. A fraction beyond 1, as some eases give, stays on the last point, and one below
// 0 on the first.
ZorvaEngine::Vector3 PathTween::PointAt(float fraction) const
{
    const int32_t count = m_points->Length();
    auto distance = [](ZorvaEngine::Vector3 a, ZorvaEngine::Vector3 b)
    { return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z)); };
    float length = 0.0f;
    for (int32_t i = 1; i < count; ++i)
        length += distance((*m_points)[i - 1], (*m_points)[i]);
    if (fraction >= 1.0f || length <= 0.0f)
        return (*m_points)[count - 1];
    float left = std::max(0.0f, fraction) * length;
    for (int32_t i = 1; i < count; ++i)
    {
        const ZorvaEngine::Vector3 a = (*m_points)[i - 1];
        const ZorvaEngine::Vector3 b = (*m_points)[i];
        const float segment = distance(a, b);
        // With stretches of 3 and 1, fraction 0.875 leaves 3.5; the first takes 3 and the second
        // is entered at 0.5. A stretch between equal points is passed over, as it would divide by
        // zero.
        if (left <= segment && segment > 0.0f)
        {
            const float t = left / segment;
            return ZorvaEngine::Vector3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
        }
        left -= segment;
    }
    // Reached only when rounding leaves a little distance over after the last stretch.
    return (*m_points)[count - 1];
}

void PathTween::ApplyAt(float loopTime, int32_t loopIndex)
{
    const float fraction = EasedFraction(loopTime, loopIndex);
    const ZorvaEngine::Vector3 point = PointAt(fraction);
    m_setter->Invoke(point);
    if (!m_orientToPath || m_orientTransform == nullptr)
        return;
    // Looks a little ahead; at the end, along the last stretch.
    constexpr float kLookAhead = 0.01f;
    ZorvaEngine::Vector3 from = point;
    ZorvaEngine::Vector3 to = PointAt(std::min(1.0f, fraction + kLookAhead));
    // Near the end there is nothing ahead to look at, so the direction comes from a point a little
    // behind to the present one.
    if (fraction + kLookAhead > 1.0f)
    {
        from = PointAt(std::max(0.0f, fraction - kLookAhead));
        to = point;
    }
    ZorvaEngine::Vector3 direction(to.x - from.x, to.y - from.y, to.z - from.z);
    if (m_pathMode == 2)
        direction.y = 0.0f; // top-down: turns about the vertical only
    else if (m_pathMode == 3)
        direction.z = 0.0f; // side-scrolling: stays in its plane
    // Without a clear direction, such as between equal points or after an axis was removed, the
    // last rotation is kept.
    if (direction.x * direction.x + direction.y * direction.y + direction.z * direction.z < 1e-12f)
        return;
    TweenKit::OrientOnPath(this, ZorvaEngine::Quaternion::LookRotation(direction, ZorvaEngine::Vector3::get_up()),
                           m_orientTransform);
}

namespace
{
constexpr std::u16string_view kScrambleAll = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::u16string_view kScrambleUpper = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::u16string_view kScrambleLower = u"abcdefghijklmnopqrstuvwxyz";
constexpr std::u16string_view kScrambleNumerals = u"0123456789";

// Lets null stand for an empty text.
std::u16string_view TweenTextView(const Tarvik::String* text)
{
    return text == nullptr ? std::u16string_view() : text->View();
}

// The length of the tag that starts at i ('<' to the next '>'), 0 when none starts there.
size_t RichTagLength(std::u16string_view text, size_t i)
{
    if (text[i] != u'<')
        return 0;
    // A '<' that is not closed is plain text. For <b>Hi the tag is 3 long.
    const size_t close = text.find(u'>', i + 1);
    return close == std::u16string_view::npos ? 0 : close - i + 1;
}

// The text without its tags.
std::u16string VisibleText(std::u16string_view text, bool richText)
{
    std::u16string out;
    for (size_t i = 0; i < text.size();)
    {
        const size_t tag = richText ? RichTagLength(text, i) : 0;
        if (tag == 0)
            out.push_back(text[i]);
        // Steps over a whole tag at once, so nothing inside it is taken for text.
        i += tag == 0 ? 1 : tag;
    }
    return out;
}
} // namespace

// The characters count only with ScrambleMode::Custom; in the other modes they are ignored.
TextTween* TextTween::SetOptions(bool richText, int32_t scrambleMode, Tarvik::String* scrambleChars)
{
    m_richText = richText;
    m_scrambleMode = scrambleMode;
    m_scrambleChars = scrambleChars;
    return this;
}

void TextTween::Startup()
{
    m_start = m_getter->Invoke();
}

Tarvik::String* TextTween::TextAt(float eased) const
{
    const std::u16string_view end = TweenTextView(m_end);
    // Returns the end text itself, tags and all, and an empty string instead of null for the
    // setter.
    if (eased >= 1.0f)
        return m_end == nullptr ? Tarvik::String::New("") : m_end;
    // Progress is counted in visible characters, so tags take up no time.
    const std::u16string visibleEnd = VisibleText(end, m_richText);
    const size_t reached =
        static_cast<size_t>(std::round(std::clamp(eased, 0.0f, 1.0f) * static_cast<float>(visibleEnd.size())));
    // The end's text up to its reached-th visible character, tags on the way included.
    std::u16string out;
    size_t shown = 0;
    for (size_t i = 0; i < end.size() && shown < reached;)
    {
        // A tag is added whole and does not raise the count, so it is not shown cut in two.
        const size_t tag = m_richText ? RichTagLength(end, i) : 0;
        out.append(end.substr(i, tag == 0 ? 1 : tag));
        shown += tag == 0 ? 1 : 0;
        i += tag == 0 ? 1 : tag;
    }
    std::u16string_view set;
    switch (m_scrambleMode)
    {
    case ScrambleMode::All:
        set = kScrambleAll;
        break;
    case ScrambleMode::Uppercase:
        set = kScrambleUpper;
        break;
    case ScrambleMode::Lowercase:
        set = kScrambleLower;
        break;
    case ScrambleMode::Numerals:
        set = kScrambleNumerals;
        break;
    case ScrambleMode::Custom:
        set = TweenTextView(m_scrambleChars);
        break;
    default:
        break;
    }
    // Also guards the remainder below: a custom set that is null or empty would divide by zero,
    // and is handled as no scrambling.
    if (!set.empty())
    {
        for (size_t k = reached; k < visibleEnd.size(); ++k)
        {
            // Depends on the place, the seed and the time in the loop in thousandths, so the
            // characters change as time runs but are the same for the same moment. GotoTime sets
            // m_position before it calls ApplyAt, so the time is the present one.
            uint32_t h =
                (m_seed + static_cast<uint32_t>(k) * 0x9E3779B1u) ^ static_cast<uint32_t>(m_position * 1000.0f);
            h ^= h >> 15;
            h *= 0x2C1B3C6Du;
            h ^= h >> 12;
            out.push_back(set[h % set.size()]);
        }
    }
    else
    {
        const std::u16string visibleStart = VisibleText(TweenTextView(m_start), m_richText);
        // When the end has already passed the length of the start text nothing remains of it, and
        // substr would throw beyond its end.
        if (reached < visibleStart.size())
            out.append(visibleStart.substr(reached));
    }
    return Tarvik::String::NewUtf16(out.data(), static_cast<int32_t>(out.size()));
}

void TextTween::ApplyAt(float loopTime, int32_t loopIndex)
{
    m_setter->Invoke(TextAt(EasedFraction(loopTime, loopIndex)));
}

} // namespace Zorva::Kits

// Names the methods and fields for the script side. The fields listed are references to other
// objects; plain numbers such as the duration are not among them.
TARVIK_REGISTER(Zorva::Kits::Tween, Zorva::Kits::kImage, "Zorva.Kits.Tweening", "Tween")
{
    using Zorva::Kits::Tween;
    r.Method("OnComplete", &Tween::OnComplete);
    r.Method("OnStart", &Tween::OnStart);
    r.Method("OnUpdate", &Tween::OnUpdate);
    r.Method("SetUpdate", &Tween::SetUpdate);
    r.Method("SetEase", &Tween::SetEase);
    r.Method("SetLoops", &Tween::SetLoops);
    r.Method("SetDelay", &Tween::SetDelay);
    r.Method("SetTarget", &Tween::SetTarget);
    r.Method("Kill", &Tween::Kill);
    r.Method("Complete", &Tween::Complete);
    r.Method("Play", &Tween::Play);
    r.Method("Pause", &Tween::Pause);
    r.Method("get_timeScale", &Tween::get_timeScale);
    r.Method("set_timeScale", &Tween::set_timeScale);
    r.Method("IsActive", &Tween::IsActive);
    r.Field("m_onComplete", &Tween::m_onComplete).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_onStart", &Tween::m_onStart).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_onUpdate", &Tween::m_onUpdate).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_onKill", &Tween::m_onKill).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_target", &Tween::m_target).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_parent", &Tween::m_parent).Flags(Tarvik::FieldAttributes::Private);
}
// The getter and setter are registered once for every kind of value, since Tweener stores them
// without their exact type.
TARVIK_REGISTER(Zorva::Kits::Tweener, Zorva::Kits::kImage, "Zorva.Kits.Tweening", "Tweener")
{
    using Zorva::Kits::Tweener;
    r.Field("m_getter", &Tweener::m_getter).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_setter", &Tweener::m_setter).Flags(Tarvik::FieldAttributes::Private);
}
TARVIK_REGISTER(Zorva::Kits::Sequence, Zorva::Kits::kImage, "Zorva.Kits.Tweening", "Sequence")
{
    using Zorva::Kits::Sequence;
    r.Method("Append", &Sequence::Append);
    r.Method("Join", &Sequence::Join);
    r.Method("AppendInterval", &Sequence::AppendInterval);
    r.Method("AppendCallback", &Sequence::AppendCallback);
    r.Field("m_items", &Sequence::m_items).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_starts", &Sequence::m_starts).Flags(Tarvik::FieldAttributes::Private);
}
TARVIK_REGISTER(Zorva::Kits::PathTween, Zorva::Kits::kImage, "Zorva.Kits.Tweening", "PathTween")
{
    using Zorva::Kits::PathTween;
    r.Field("m_getter", &PathTween::m_getter).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_setter", &PathTween::m_setter).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_waypoints", &PathTween::m_waypoints).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_points", &PathTween::m_points).Flags(Tarvik::FieldAttributes::Private);
}
TARVIK_REGISTER(Zorva::Kits::TextTween, Zorva::Kits::kImage, "Zorva.Kits.Tweening", "TextTween")
{
    using Zorva::Kits::TextTween;
    r.Field("m_getter", &TextTween::m_getter).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_setter", &TextTween::m_setter).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_start", &TextTween::m_start).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_end", &TextTween::m_end).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_scrambleChars", &TextTween::m_scrambleChars).Flags(Tarvik::FieldAttributes::Private);
    r.Method("SetOptions", &TextTween::SetOptions);
}
TARVIK_REGISTER(Zorva::Kits::DelayedCallTween, Zorva::Kits::kImage, "Zorva.Kits.Tweening", "DelayedCallTween") {}
