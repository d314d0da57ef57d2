#pragma once
// Native ends of the internal calls of ZorvaEngine.Display: the system and rendering sizes of a display
// from the shell's display manager, and the display-relative mouse, which this platform does not have.

#include <cstdint>

typedef void Display_GetSystemExtImpl_Function(void* nativeDisplay, int32_t* width, int32_t* height);
typedef void Display_GetRenderingExtImpl_Function(void* nativeDisplay, int32_t* width, int32_t* height);
typedef int32_t Display_RelativeMouseAtImpl_Function(int32_t x, int32_t y, int32_t* relativeX, int32_t* relativeY);

Display_GetSystemExtImpl_Function Display_CUSTOM_GetSystemExtImpl;
Display_GetRenderingExtImpl_Function Display_CUSTOM_GetRenderingExtImpl;
Display_RelativeMouseAtImpl_Function Display_CUSTOM_RelativeMouseAtImpl;

void Register_ZorvaEngine_Display_GetSystemExtImpl();
void Register_ZorvaEngine_Display_GetRenderingExtImpl();
void Register_ZorvaEngine_Display_RelativeMouseAtImpl();
