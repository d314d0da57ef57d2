/*
 * Answers the script class's time calls straight from the time manager and keeps no state of its
 * own, so each value is as fresh as the manager's.
 */
#include "Runtime/Export/Time/TimeBindings.h"

#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Input/TimeManager.h"

float Time_CUSTOM_get_time()
{
    // Narrowed to the float scripts expect, which costs precision as the clock grows: beyond 16384
    // seconds neighbouring floats lie about 0.002 apart. Steps are better taken from get_deltaTime
    // than from the difference of two such readings.
    return static_cast<float>(GetTimeManager().GetCurTime());
}

float Time_CUSTOM_get_deltaTime()
{
    return GetTimeManager().GetDeltaTime();
}

float Time_CUSTOM_get_unscaledTime()
{
    return static_cast<float>(GetTimeManager().GetUnscaledTime());
}

float Time_CUSTOM_get_unscaledDeltaTime()
{
    return GetTimeManager().GetUnscaledDeltaTime();
}

float Time_CUSTOM_get_smoothDeltaTime()
{
    return GetTimeManager().GetSmoothDeltaTime();
}

float Time_CUSTOM_get_timeScale()
{
    return GetTimeManager().GetTimeScale();
}

void Time_CUSTOM_set_timeScale(float scale)
{
    // Passed on unfiltered; the refusal of bad scales rests with SetTimeScale.
    GetTimeManager().SetTimeScale(scale);
}

float Time_CUSTOM_get_realtimeSinceStartup()
{
    // The difference is taken in 64 bits; only the answer is narrowed.
    return static_cast<float>(GetTimeManager().GetRealtimeSinceStartup());
}

int32_t Time_CUSTOM_get_frameCount()
{
    // The count comes from a static function, so no manager instance is fetched.
    return static_cast<int32_t>(TimeManager::GetInputFrameCount());
}

DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Time, get_time)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Time, get_deltaTime)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Time, get_unscaledTime)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Time, get_unscaledDeltaTime)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Time, get_smoothDeltaTime)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Time, get_timeScale)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Time, set_timeScale)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Time, get_realtimeSinceStartup)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Time, get_frameCount)
