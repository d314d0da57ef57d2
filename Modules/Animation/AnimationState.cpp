/*
 * Moves a clip's play head each frame and turns that movement into fired events, an automatic
 * fade-out and a blend weight. Update adds the scaled step to the unwrapped m_Time, derives the
 * wrapped clip time from it, and hands the stretch in between to FireEvents in one or two pieces.
 * Handlers run during that sweep and may change the state; kReseekEvents raised after the call
 * tells the sweep that the time was set. Fades go through AdvanceFade, which stops the state when
 * a stopping fade ends.
 */
#include "Modules/Animation/AnimationState.h"

#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationEvent.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <limits>

namespace
{
constexpr float kInstantFadeSpeed = 100000.0f;
}

AnimationState::AnimationState() : m_OwnedCurves(kMemAnimation)
{
    m_ClipUser.state = this;
}

AnimationState::~AnimationState()
{
    // The ring node is a member and dies with the state, so it has to leave the clip's ring first.
    Unlink();
    if (ScriptingObjectPtr wrapper = m_ScriptHandle.Resolve())
        ScriptingObjectSetCachedPtr(wrapper, nullptr);
    m_ScriptHandle.Release();
}

void AnimationState::Unlink()
{
    if (m_ClipUser.IsLinked())
        AnimationClipUserList::Remove(m_ClipUser);
}

void AnimationState::Init(const core::string& name, AnimationClip* clip, int32_t wrapMode, bool isClone,
                          double gameTime)
{
    Unlink();
    m_Name = name;
    m_Clip = clip;
    m_Weight = 0.0f;
    m_Time = 0.0;
    m_WrappedTime = 0.0f;
    m_Layer = 0;
    m_Speed = 1.0f;
    m_PlaybackSpeed = 1.0f;
    m_BlendMode = kBlend;
    m_EventCursor = -1;
    m_ChangeBits = kRebindDirty | kResortDirty;
    m_Flags = kReseekEvents;
    if (isClone)
        m_Flags |= kIsClone;
    m_FadeOutLength = 0.0f;
    if (clip != nullptr)
    {
        clip->GetClipUsers().Add(m_ClipUser);
        if (!clip->GetEvents().empty())
            m_Flags |= kHasEvents;
    }
    const std::pair<float, float> range = clip != nullptr ? clip->GetRange() : std::pair<float, float>(0.0f, 0.0f);
    m_ClipStart = range.first;
    m_ClipStop = range.second;
    m_LastGlobalTime = gameTime;
    // Last, because it wraps the time and picks the stop time from the range and speed set above.
    SetWrapMode(wrapMode);
}

// Also recomputes what depends on the range and the sign of the speed, so SetSpeed and
// OnClipChanged call it with an unchanged mode. A range of 0 to 2 played once stops at 2, or at 0
// with speed -1. kWrapClampForever gets infinity like the looping modes.
void AnimationState::SetWrapMode(int32_t mode)
{
    m_WrapMode = mode;
    m_WrappedTime = WrapTime(m_Time);
    const bool forward = m_Speed >= 0.0f;
    if (mode == kWrapDefault || mode == kWrapOnce)
        m_StopTime = forward ? m_ClipStop : m_ClipStart;
    else
        m_StopTime = forward ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
}

void AnimationState::SetLayer(int32_t layer)
{
    if (layer != m_Layer)
        m_ChangeBits |= kResortDirty;
    m_Layer = layer;
}

void AnimationState::SetTime(double time)
{
    m_Time = time;
    m_WrappedTime = WrapTime(time);
    m_Flags |= kReseekEvents;
}

float AnimationState::WrapTime(double time) const
{
    const double start = m_ClipStart;
    const double stop = m_ClipStop;
    const double length = stop - start;
    // The stop itself counts as outside: a loop is back at its start there, while ping-pong and
    // the clamping modes give the stop.
    const bool outside = time >= stop || time < start;
    if (!outside)
        return float(time);
    if (m_WrapMode == kWrapOnce || m_WrapMode == kWrapClampForever)
        return float(time >= stop ? stop : start);
    if (m_WrapMode != kWrapLoop && m_WrapMode != kWrapPingPong)
        return float(time);
    // An empty range would divide by zero: it holds its start.
    if (length <= 0.0)
        return float(start);
    if (m_WrapMode == kWrapLoop)
        return float(start + (time - start) - length * std::floor((time - start) / length));
    // A full cycle is two lengths, and u is the signed distance from the turning point at the
    // stop. In a range of 0 to 2, time 3 gives u = 3 - 0 - 2 = 1 and clip time 1; time 5 gives u =
    // 5 - 4 - 2 = -1, again clip time 1.
    const double u = (time - start) - 2.0 * length * std::floor((time - start) / (2.0 * length)) - length;
    return float(start + (length - std::fabs(u)));
}

void AnimationState::Stop()
{
    // Tested before kEnabled is cleared below, since only a playing clone is marked.
    if (IsEnabled() && HasFlag(kQueued))
        m_Flags |= kShouldDestroy;
    m_Time = 0.0;
    m_WrappedTime = WrapTime(0.0);
    m_Flags &= uint16_t(~(kFading | kStopWhenFadedOut | kEnabled));
    m_Flags |= kReseekEvents;
}

void AnimationState::SetEnabled(bool enabled, double gameTime)
{
    if (enabled && !IsEnabled())
        m_LastGlobalTime = gameTime;
    SetFlag(kEnabled, enabled);
}

void AnimationState::Fade(float target, float length, bool stopWhenDone)
{
    float speed = length > 0.001f ? (target - m_Weight) / length : (target - m_Weight) * kInstantFadeSpeed;
    // A running fade to the same target that gets there sooner keeps going.
    if (IsFading() && std::fabs(m_FadeTarget - target) < 0.0001f && std::fabs(m_FadeSpeed) > std::fabs(speed))
        speed = m_FadeSpeed;
    // A weight practically at the target gives almost no speed; the fast one ends the fade in the
    // next AdvanceFade, so a stop asked for with it still happens.
    if (std::fabs(speed) <= 0.0001f)
        speed = kInstantFadeSpeed;
    m_FadeSpeed = speed;
    m_FadeTarget = target;
    m_Flags |= kFading;
    SetFlag(kStopWhenFadedOut, stopWhenDone);
    m_Flags &= uint16_t(~kAutoFadeOutStarted);
}

void AnimationState::SetOwnedCurves(dynamic_array<const void*>&& curves)
{
    m_OwnedCurves = std::move(curves);
    m_Curves = m_OwnedCurves.data();
    m_Flags |= kOwnsCurves;
}

void AnimationState::ShareCurves(const AnimationState& source)
{
    m_OwnedCurves.clear();
    // Borrowed: the source has to keep its table for as long as this state reads it.
    m_Curves = source.m_Curves;
    m_Flags &= uint16_t(~kOwnsCurves);
}

void AnimationState::AddMixingTransform(Transform& transform, bool recursive)
{
    m_MixingTransforms[transform.GetInstanceID()] = recursive;
    m_ChangeBits |= kRebindDirty;
}

bool AnimationState::IsMixingTransform(Transform& transform, Transform& root) const
{
    if (m_MixingTransforms.empty())
        return true;
    for (Transform* t = &transform; t != nullptr; t = t->GetParent())
    {
        const auto found = m_MixingTransforms.find(t->GetInstanceID());
        // The transform's own entry admits it whatever its value; an ancestor's entry does so only
        // when recursive. The root's entry is still looked at before the walk ends.
        if (found != m_MixingTransforms.end() && (t == &transform || found->second))
            return true;
        if (t == &root)
            break;
    }
    return false;
}

// Fires events up to and including the one at to by moving m_EventCursor, the index of the next
// event in the sweep's direction. The cursor lasts between updates, which keeps an event exactly
// on the end of one sweep from firing again in the next. The events have to be in order of time.
// During the sweep m_Time is already advanced, while m_WrappedTime still holds the start of the
// update.
void AnimationState::FireEvents(float from, float to, bool forward, double fromTime, bool timeForward, Animation* owner,
                                bool& handlerSetTime)
{
    const dynamic_array<AnimationEvent>& events = m_Clip->GetEvents();
    const int32_t count = int32_t(events.size());
    if (HasFlag(kReseekEvents))
    {
        m_Flags &= uint16_t(~kReseekEvents);
        m_EventCursor = -1;
        if (forward)
        {
            for (int32_t i = 0; i < count && m_EventCursor < 0; ++i)
                if (events[size_t(i)].time >= from)
                    m_EventCursor = i;
        }
        else
        {
            for (int32_t i = count - 1; i >= 0 && m_EventCursor < 0; --i)
                if (events[size_t(i)].time <= from)
                    m_EventCursor = i;
        }
        SetFlag(kNoEventAhead, m_EventCursor < 0);
    }
    while (m_EventCursor >= 0 && m_EventCursor < count)
    {
        const float at = events[size_t(m_EventCursor)].time;
        if (forward ? at > to : at < to)
            break;
        // A copy: the handler may change the clip's events.
        AnimationEvent event = events[size_t(m_EventCursor)];
        m_EventCursor += forward ? 1 : -1;
        // Cleared so that, after the call, a raised flag can only come from the handler, through
        // SetTime or Stop for example.
        m_Flags &= uint16_t(~kReseekEvents);
        const float wrappedBefore = m_WrappedTime;
        const float speedBefore = m_PlaybackSpeed;
        FireEvent(event, *owner, this, nullptr, nullptr);
        if (HasFlag(kReseekEvents))
        {
            handlerSetTime = true;
            // A handler that flips the direction keeps the time it set; the flag stays raised and
            // the next sweep seeks from there.
            const bool reversed =
                speedBefore > 0.0f ? m_PlaybackSpeed < 0.0f : speedBefore < 0.0f && m_PlaybackSpeed > 0.0f;
            // Setting the time it already had (a pause at the event, say) leaves the state on that event, not
            // back where the update began, and the events before it do not fire again.
            if (!reversed && m_WrappedTime == wrappedBefore && m_Clip != nullptr)
            {
                // The unwrapped time moves by the clip distance covered: a sweep begun at time
                // 10.0 and clip time 0.5 that meets an event at 0.8 ends at 10.3, or at 9.7 when
                // time runs backwards.
                m_Time = fromTime + (timeForward ? 1.0 : -1.0) * std::fabs(double(at) - double(from));
                m_WrappedTime = at;
                m_Flags &= uint16_t(~kReseekEvents);
                if (m_PlaybackSpeed == 0.0f)
                    m_EventCursor -= forward ? 1 : -1;
                const int32_t left = int32_t(m_Clip->GetEvents().size());
                SetFlag(kNoEventAhead, m_EventCursor < 0 || m_EventCursor >= left);
            }
            return;
        }
        if (m_Clip == nullptr)
            return;
    }
    SetFlag(kNoEventAhead, m_EventCursor < 0 || m_EventCursor >= count);
}

bool AnimationState::Update(double now, Animation* owner)
{
    const double dt = now - m_LastGlobalTime;
    m_LastGlobalTime = now;
    const double delta = double(m_PlaybackSpeed) * dt;
    if (delta != 0.0)
    {
        const double before = m_Time;
        m_Time += delta;
        float w = float(double(m_WrappedTime) + delta);
        const bool forward = delta > 0.0;
        const bool events = HasFlag(kHasEvents) && m_Clip != nullptr && owner != nullptr;
        bool handlerSetTime = false;
        const float from = m_WrappedTime;
        const double length = double(m_ClipStop) - double(m_ClipStart);
        switch (m_WrapMode)
        {
        case kWrapDefault:
            if (events)
                FireEvents(from, w, forward, before, forward, owner, handlerSetTime);
            break;
        case kWrapOnce:
        case kWrapClampForever:
            // m_Time runs on past the range and only the clip time is held. Later sweeps then have
            // equal ends, and just the cursor keeps an event at the stop from firing every frame.
            w = float(std::fmin(std::fmax(m_Time, double(m_ClipStart)), double(m_ClipStop)));
            if (events)
                FireEvents(from, w, forward, before, forward, owner, handlerSetTime);
            break;
        case kWrapLoop:
        case kWrapPingPong:
        {
            w = WrapTime(m_Time);
            if (!events)
                break;
            // Passes are counted from the clip start. In a range of 0 to 2, a step from 1.5 to 2.5
            // goes from pass 0 to pass 1 and is swept in two pieces: 1.5 to 2, then 0 to 0.5 for a
            // loop or 2 to 1.5 for ping-pong.
            const double passBefore = length > 0.0 ? std::floor((before - m_ClipStart) / length) : 0.0;
            const double passAfter = length > 0.0 ? std::floor((m_Time - m_ClipStart) / length) : 0.0;
            // The direction in clip time of the pass the sweep started in.
            const bool evenPass = std::fmod(std::fabs(passBefore), 2.0) == 0.0;
            // Ping-pong plays even passes from start to stop and odd ones back; time running
            // backwards turns both round.
            const bool clipForward = m_WrapMode == kWrapLoop ? forward : evenPass == forward;
            if (passBefore == passAfter)
            {
                FireEvents(from, w, clipForward, before, forward, owner, handlerSetTime);
                break;
            }
            const float end = clipForward ? m_ClipStop : m_ClipStart;
            FireEvents(from, end, clipForward, before, forward, owner, handlerSetTime);
            if (handlerSetTime || m_Clip == nullptr)
                break;
            // The unwrapped time where the sweep left its first pass.
            const double boundary = before + (forward ? 1.0 : -1.0) * std::fabs(double(end) - double(from));
            const int32_t count = int32_t(m_Clip->GetEvents().size());
            if (m_WrapMode == kWrapLoop)
            {
                // Over the end the loop starts again from the other one.
                m_EventCursor = clipForward ? 0 : count - 1;
                FireEvents(clipForward ? m_ClipStart : m_ClipStop, w, clipForward, boundary, forward, owner,
                           handlerSetTime);
            }
            else
            {
                // At the turning point the direction reverses; an event right on it has fired once already.
                m_EventCursor = clipForward ? count - 1 : 0;
                while (m_EventCursor >= 0 && m_EventCursor < count &&
                       m_Clip->GetEvents()[size_t(m_EventCursor)].time == end)
                    m_EventCursor += clipForward ? -1 : 1;
                FireEvents(end, w, !clipForward, boundary, forward, owner, handlerSetTime);
            }
            break;
        }
        default:
            ErrorString("Unknown wrapMode");
            break;
        }
        // A time set by a handler, or fixed on its event by FireEvents, wins over the end of the
        // step.
        if (!handlerSetTime)
            m_WrappedTime = w;
    }

    if ((m_WrapMode == kWrapDefault || m_WrapMode == kWrapOnce) && !HasFlag(kAutoFadeOutStarted) && IsEnabled())
    {
        const bool forward = m_PlaybackSpeed >= 0.0f;
        // With a stop time of 2 and a fade-out of 0.5 the fade starts past 1.5. At time 1.6 and
        // weight 1 the speed is -2 and the overshoot 0.1, which leaves a weight of 0.8.
        const double fadeStart = forward ? double(m_StopTime) - m_FadeOutLength : double(m_StopTime) + m_FadeOutLength;
        if (forward ? m_Time > fadeStart : fadeStart > m_Time)
        {
            Fade(0.0f, m_FadeOutLength, true);
            // Set after Fade, which clears this flag.
            m_Flags |= kAutoFadeOutStarted;
            // With no fade length the weight drops at once, so even a tiny overshoot finishes the
            // fade and stops the state.
            if (m_FadeOutLength <= 0.0f)
                m_Weight = 0.0f;
            // The fade runs from where it should have started: by the overshoot alone in this frame, so that it
            // ends at the clip's end.
            const float overshoot = float(forward ? m_Time - fadeStart : fadeStart - m_Time);
            return AdvanceFade(overshoot);
        }
    }
    // Fades run on game time, not scaled by the playback speed, so a paused state still fades.
    return IsFading() && AdvanceFade(float(dt));
}

bool AnimationState::AdvanceFade(float dt)
{
    m_Weight += m_FadeSpeed * dt;
    const bool passed = m_FadeSpeed > 0.0f ? m_Weight >= m_FadeTarget : m_Weight <= m_FadeTarget;
    if (!passed)
        return false;
    m_Weight = m_FadeTarget;
    const bool stop = HasFlag(kStopWhenFadedOut);
    m_Flags &= uint16_t(~(kFading | kAutoFadeOutStarted));
    if (!stop)
        return false;
    // Kept before Stop rewinds it.
    m_StoppedWrappedTime = m_WrappedTime;
    Stop();
    return true;
}

// Averages in clip lengths, so clips of different length stay in step. Two states of weight 1 and
// speed 1 with stops 1 and 2 give (1 + 0.5) / 2 = 0.75 lengths per second, hence playback speeds
// 0.75 and 1.5. m_Speed is left alone and remains the input of the next call.
void AnimationState::SynchronizeLayer(dynamic_array<AnimationState*>& states, int32_t layer)
{
    double weightSum = 0.0;
    double timeSum = 0.0;
    double speedSum = 0.0;
    for (AnimationState* state : states)
    {
        // A stop of 0 cannot be divided by, so such a state has no share in the average.
        if (!state->IsEnabled() || state->m_Layer != layer || state->m_ClipStop == 0.0f)
            continue;
        const double weight = std::fmax(state->m_Weight, 0.0f);
        weightSum += weight;
        timeSum += weight * state->m_Time / state->m_ClipStop;
        speedSum += weight * state->m_Speed / state->m_ClipStop;
    }
    if (weightSum <= 0.0001)
        return;
    for (AnimationState* state : states)
    {
        if (!state->IsEnabled() || state->m_Layer != layer)
            continue;
        state->m_PlaybackSpeed = float(speedSum / weightSum * state->m_ClipStop);
        state->m_Time = timeSum / weightSum * state->m_ClipStop;
        state->m_WrappedTime = state->WrapTime(state->m_Time);
        state->m_Flags |= kReseekEvents;
    }
}

void AnimationState::OnClipChanged(AnimationClip* clip, AnimationClipUserList& users)
{
    for (AnimationClipUser* node = users.head.next; node != &users.head; node = node->next)
    {
        AnimationState& state = *static_cast<AnimationStateClipUser*>(node)->state;
        state.m_ChangeBits |= kRebindDirty;
        if (clip != nullptr)
        {
            const std::pair<float, float> range = clip->GetRange();
            state.m_ClipStart = range.first;
            state.m_ClipStop = range.second;
            state.SetFlag(kHasEvents, !clip->GetEvents().empty());
            state.SetWrapMode(state.m_WrapMode);
        }
        else
        {
            state.m_Clip = nullptr;
            state.m_Flags &= uint16_t(~kHasEvents);
        }
    }
    // After the loop, which still follows the ring's links.
    if (clip == nullptr)
        users.Clear();
}
