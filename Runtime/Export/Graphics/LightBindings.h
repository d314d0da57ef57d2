#pragma once
// Native ends of the internal calls of ZorvaEngine.Light: colour, intensity and shadow strength. Every setter
// copies the light's shared data first when other lights share it; every call raises
// System.NullReferenceException for a missing or destroyed light before it does anything else.

#include "Runtime/Scripting/ScriptingTypes.h"

class ColorRGBAf;
class Light;

typedef void Light_get_color_Injected_Function(ScriptingObjectPtr self, ColorRGBAf* ret);
typedef void Light_set_color_Injected_Function(ScriptingObjectPtr self, const ColorRGBAf* value);
typedef float Light_get_intensity_Function(ScriptingObjectPtr self);
typedef void Light_set_intensity_Function(ScriptingObjectPtr self, float value);
typedef float Light_get_shadowStrength_Function(ScriptingObjectPtr self);
typedef void Light_set_shadowStrength_Function(ScriptingObjectPtr self, float value);

namespace Light_Bindings
{
// Clamped to 0..1 (NaN becomes 1), with "Shadow strength %f was clamped to 0..1 range." when it changed.
void SetShadowStrength(::Light& light, float strength);
} // namespace Light_Bindings

void Register_ZorvaEngine_Light_get_color_Injected();
void Register_ZorvaEngine_Light_set_color_Injected();
void Register_ZorvaEngine_Light_get_intensity();
void Register_ZorvaEngine_Light_set_intensity();
void Register_ZorvaEngine_Light_get_shadowStrength();
void Register_ZorvaEngine_Light_set_shadowStrength();
