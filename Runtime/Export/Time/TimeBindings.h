#pragma once
// Native ends of the internal calls of ZorvaEngine.Time. Each call's function type is declared once: the
// native end is registered under it and the script side calls through it.

typedef float Time_GetFloat_Function();
typedef void Time_set_timeScale_Function(float scale);

Time_GetFloat_Function Time_CUSTOM_get_time;
Time_GetFloat_Function Time_CUSTOM_get_deltaTime;
Time_GetFloat_Function Time_CUSTOM_get_unscaledTime;
Time_GetFloat_Function Time_CUSTOM_get_unscaledDeltaTime;
Time_GetFloat_Function Time_CUSTOM_get_smoothDeltaTime;
Time_GetFloat_Function Time_CUSTOM_get_timeScale;
// A negative or NaN scale is refused with an error entry; the scale stays.
Time_set_timeScale_Function Time_CUSTOM_set_timeScale;
Time_GetFloat_Function Time_CUSTOM_get_realtimeSinceStartup;
