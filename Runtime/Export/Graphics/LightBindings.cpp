/*
 * Reads and writes a light's colour, intensity and shadow strength for scripts. Each call goes
 * through WithLight, which resolves self to a native Light and runs a small lambda on it; colours
 * travel through pointers and floats by value. The shadow strength setter goes through
 * Light_Bindings, so native code holding a Light can use the same entry point.
 */
#include "Runtime/Export/Graphics/LightBindings.h"

#include "Runtime/Camera/Light.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Math/Color.h"

namespace
{
template <class Body> auto WithLight(ScriptingObjectPtr self, Body&& body)
{
    // Taken from the body's return type without running it, so float getters and setters that
    // return nothing share this helper.
    typedef decltype(body(std::declval<Light&>())) Result;
    // The bodies here report no errors of their own, so the exception slot is not handed to them.
    return RunCheckedInternalCall<Light, Result>(self,
                                                 [&](Light& light, ScriptingExceptionPtr&) { return body(light); });
}
} // namespace

namespace Light_Bindings
{
void SetShadowStrength(Light& light, float strength)
{
    light.SetShadowStrength(strength);
}
} // namespace Light_Bindings

void Light_CUSTOM_get_color_Injected(ScriptingObjectPtr self, ColorRGBAf* ret)
{
    WithLight(self, [&](Light& l) { *ret = l.GetColor(); });
}
void Light_CUSTOM_set_color_Injected(ScriptingObjectPtr self, const ColorRGBAf* value)
{
    WithLight(self, [&](Light& l) { l.SetColor(*value); });
}
float Light_CUSTOM_get_intensity(ScriptingObjectPtr self)
{
    return WithLight(self, [](Light& l) { return l.GetIntensity(); });
}
void Light_CUSTOM_set_intensity(ScriptingObjectPtr self, float value)
{
    WithLight(self, [&](Light& l) { l.SetIntensity(value); });
}
float Light_CUSTOM_get_shadowStrength(ScriptingObjectPtr self)
{
    return WithLight(self, [](Light& l) { return l.GetShadowStrength(); });
}
void Light_CUSTOM_set_shadowStrength(ScriptingObjectPtr self, float value)
{
    WithLight(self, [&](Light& l) { Light_Bindings::SetShadowStrength(l, value); });
}

DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Light, get_color_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Light, set_color_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Light, get_intensity)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Light, set_intensity)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Light, get_shadowStrength)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Light, set_shadowStrength)
