#pragma once
// Native ends of the internal calls of ZorvaEngine.RectOffset: four integer margins in a block of the GUI
// style's record (Modules/IMGUI/RectOffset.h). The script object keeps the block's address in its first
// field and owns it, or views a style's; an instance call on a null object or a zero address raises
// System.ArgumentNullException ("_zorva_self"). Each call's function type is declared once: the native end
// is registered under it and the script side calls through it.

#include "Runtime/Math/Rect.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

struct RectOffset;

typedef RectOffset* RectOffset_InternalCreate_Function();
typedef void RectOffset_InternalDestroy_Function(RectOffset* block);
typedef int32_t RectOffset_GetMargin_Function(ScriptingObjectPtr self);
typedef void RectOffset_SetMargin_Function(ScriptingObjectPtr self, int32_t value);
typedef void RectOffset_Remove_Injected_Function(ScriptingObjectPtr self, const Rectf* rect, Rectf* result);

RectOffset_InternalCreate_Function RectOffset_CUSTOM_InternalCreate;
RectOffset_InternalDestroy_Function RectOffset_CUSTOM_InternalDestroy;
RectOffset_GetMargin_Function RectOffset_CUSTOM_get_left;
RectOffset_GetMargin_Function RectOffset_CUSTOM_get_right;
RectOffset_GetMargin_Function RectOffset_CUSTOM_get_top;
RectOffset_GetMargin_Function RectOffset_CUSTOM_get_bottom;
RectOffset_SetMargin_Function RectOffset_CUSTOM_set_left;
RectOffset_SetMargin_Function RectOffset_CUSTOM_set_right;
RectOffset_SetMargin_Function RectOffset_CUSTOM_set_top;
RectOffset_SetMargin_Function RectOffset_CUSTOM_set_bottom;
RectOffset_GetMargin_Function RectOffset_CUSTOM_get_horizontal;
RectOffset_GetMargin_Function RectOffset_CUSTOM_get_vertical;
RectOffset_Remove_Injected_Function RectOffset_CUSTOM_Remove_Injected;

void Register_ZorvaEngine_RectOffset_InternalCreate();
void Register_ZorvaEngine_RectOffset_InternalDestroy();
void Register_ZorvaEngine_RectOffset_get_left();
void Register_ZorvaEngine_RectOffset_set_left();
void Register_ZorvaEngine_RectOffset_get_right();
void Register_ZorvaEngine_RectOffset_set_right();
void Register_ZorvaEngine_RectOffset_get_top();
void Register_ZorvaEngine_RectOffset_set_top();
void Register_ZorvaEngine_RectOffset_get_bottom();
void Register_ZorvaEngine_RectOffset_set_bottom();
void Register_ZorvaEngine_RectOffset_get_horizontal();
void Register_ZorvaEngine_RectOffset_get_vertical();
void Register_ZorvaEngine_RectOffset_Remove_Injected();
