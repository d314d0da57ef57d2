#pragma once
// Native ends of the internal calls of ZorvaEngine.Screen and ZorvaEngine.Cursor, over the engine's screen
// manager. Without a screen manager (before the engine made one) every answer is 0 and requests are dropped.
// Each call's function type is declared once: the native end is registered under it and the script side
// calls through it.

#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

typedef int32_t Screen_get_width_Function();
typedef int32_t Screen_get_height_Function();
typedef float Screen_get_dpi_Function();
typedef int32_t Screen_GetScreenOrientation_Function();
typedef void Screen_set_sleepTimeout_Function(int32_t timeout);
typedef void Screen_get_currentResolution_Injected_Function(ScreenManager::Resolution* result);
typedef bool Screen_get_fullScreen_Function();
typedef void Screen_get_safeArea_Injected_Function(Rectf* result);
typedef void Screen_SetResolution_Function(int32_t width, int32_t height, int32_t fullScreenMode, int32_t refreshRate);
typedef ScriptingArrayPtr Screen_get_resolutions_Function();
typedef int32_t Cursor_get_lockState_Function();

Screen_get_width_Function Screen_CUSTOM_get_width;
Screen_get_height_Function Screen_CUSTOM_get_height;
Screen_get_dpi_Function Screen_CUSTOM_get_dpi;
Screen_GetScreenOrientation_Function Screen_CUSTOM_GetScreenOrientation;
Screen_set_sleepTimeout_Function Screen_CUSTOM_set_sleepTimeout;
Screen_get_currentResolution_Injected_Function Screen_CUSTOM_get_currentResolution_Injected;
Screen_get_fullScreen_Function Screen_CUSTOM_get_fullScreen;
Screen_get_safeArea_Injected_Function Screen_CUSTOM_get_safeArea_Injected;
Screen_SetResolution_Function Screen_CUSTOM_SetResolution;
Screen_get_resolutions_Function Screen_CUSTOM_get_resolutions;
Cursor_get_lockState_Function Cursor_CUSTOM_get_lockState;

void Register_ZorvaEngine_Screen_get_width();
void Register_ZorvaEngine_Screen_get_height();
void Register_ZorvaEngine_Screen_get_dpi();
void Register_ZorvaEngine_Screen_GetScreenOrientation();
void Register_ZorvaEngine_Screen_set_sleepTimeout();
void Register_ZorvaEngine_Screen_get_currentResolution_Injected();
void Register_ZorvaEngine_Screen_get_fullScreen();
void Register_ZorvaEngine_Screen_get_safeArea_Injected();
void Register_ZorvaEngine_Screen_SetResolution();
void Register_ZorvaEngine_Screen_get_resolutions();
void Register_ZorvaEngine_Cursor_get_lockState();
