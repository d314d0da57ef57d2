#pragma once
// Native ends of the internal calls of ZorvaEngine.Time. A negative or NaN time scale is refused with an
// error entry and the scale stays. Each call's function type is declared once: the native end is registered
// under it and the script side calls through it.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

typedef float Time_get_time_Function();
typedef float Time_get_deltaTime_Function();
typedef float Time_get_unscaledTime_Function();
typedef float Time_get_unscaledDeltaTime_Function();
typedef float Time_get_smoothDeltaTime_Function();
typedef float Time_get_timeScale_Function();
typedef void Time_set_timeScale_Function(float scale);
typedef float Time_get_realtimeSinceStartup_Function();
typedef int32_t Time_get_frameCount_Function();

Time_get_time_Function Time_CUSTOM_get_time;
Time_get_deltaTime_Function Time_CUSTOM_get_deltaTime;
Time_get_unscaledTime_Function Time_CUSTOM_get_unscaledTime;
Time_get_unscaledDeltaTime_Function Time_CUSTOM_get_unscaledDeltaTime;
Time_get_smoothDeltaTime_Function Time_CUSTOM_get_smoothDeltaTime;
Time_get_timeScale_Function Time_CUSTOM_get_timeScale;
Time_set_timeScale_Function Time_CUSTOM_set_timeScale;
Time_get_realtimeSinceStartup_Function Time_CUSTOM_get_realtimeSinceStartup;
Time_get_frameCount_Function Time_CUSTOM_get_frameCount;

void Register_ZorvaEngine_Time_get_time();
void Register_ZorvaEngine_Time_get_deltaTime();
void Register_ZorvaEngine_Time_get_unscaledTime();
void Register_ZorvaEngine_Time_get_unscaledDeltaTime();
void Register_ZorvaEngine_Time_get_smoothDeltaTime();
void Register_ZorvaEngine_Time_get_timeScale();
void Register_ZorvaEngine_Time_set_timeScale();
void Register_ZorvaEngine_Time_get_realtimeSinceStartup();
void Register_ZorvaEngine_Time_get_frameCount();
