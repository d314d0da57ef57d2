#include "Modules/Animation/AnimationState.h"

#include "Modules/Animation/AnimationClip.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <limits>

AnimationState::~AnimationState()
{
    if (ScriptingObjectPtr wrapper = m_ScriptHandle.Resolve())
        ScriptingObjectSetCachedPtr(wrapper, nullptr);
    m_ScriptHandle.Release();
}

void AnimationState::Init(const core::string& name, AnimationClip* clip, int32_t wrapMode, double gameTime)
{
    m_Name = name;
    m_Clip = clip;
    m_Weight = 0.0f;
    m_Time = 0.0;
    m_WrappedTime = 0.0f;
    m_Enabled = false;
    const std::pair<float, float> range = clip != nullptr ? clip->GetRange() : std::pair<float, float>(0.0f, 0.0f);
    m_ClipStart = range.first;
    m_ClipStop = range.second;
    m_LastGlobalTime = gameTime;
    SetWrapMode(wrapMode);
}

void AnimationState::SetWrapMode(int32_t mode)
{
    m_WrapMode = mode;
    m_WrappedTime = WrapTime(m_Time);
    m_StopTime = mode == kWrapDefault || mode == kWrapOnce ? m_ClipStop : std::numeric_limits<float>::infinity();
}

void AnimationState::SetTime(double time)
{
    m_Time = time;
    m_WrappedTime = WrapTime(time);
}

float AnimationState::WrapTime(double time) const
{
    const double start = m_ClipStart;
    const double stop = m_ClipStop;
    const double length = stop - start;
    const bool outside = time >= stop || time < start;
    if (!outside)
        return float(time);
    if (m_WrapMode == kWrapOnce || m_WrapMode == kWrapClampForever)
        return float(time >= stop ? stop : start);
    if (length <= 0.0)
        return float(start);
    if (m_WrapMode == kWrapLoop)
        return float(start + (time - start) - length * std::floor((time - start) / length));
    if (m_WrapMode == kWrapPingPong)
    {
        const double u = (time - start) - 2.0 * length * std::floor((time - start) / (2.0 * length)) - length;
        return float(start + (length - std::fabs(u)));
    }
    return float(time);
}

void AnimationState::Stop()
{
    m_Enabled = false;
    m_Time = 0.0;
    m_WrappedTime = WrapTime(0.0);
}

void AnimationState::SetEnabled(bool enabled, double gameTime)
{
    if (enabled && !m_Enabled)
        m_LastGlobalTime = gameTime;
    m_Enabled = enabled;
}

bool AnimationState::Update(double now)
{
    const double dt = now - m_LastGlobalTime;
    m_LastGlobalTime = now;
    if (dt != 0.0)
    {
        m_Time += dt;
        switch (m_WrapMode)
        {
        case kWrapDefault:
            m_WrappedTime += float(dt);
            break;
        case kWrapOnce:
        case kWrapClampForever:
        case kWrapLoop:
        case kWrapPingPong:
            m_WrappedTime = WrapTime(m_Time);
            break;
        default:
            ErrorString("Unknown wrapMode");
            m_WrappedTime += float(dt);
            break;
        }
    }
    // Without a fade-out, the end of a clamping play sets the weight to 0 and stops at once.
    if ((m_WrapMode == kWrapDefault || m_WrapMode == kWrapOnce) && m_Time > m_StopTime)
    {
        m_Weight = 0.0f;
        m_StoppedWrappedTime = m_WrappedTime;
        Stop();
        return true;
    }
    return false;
}
