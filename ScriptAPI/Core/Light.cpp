/*
 * Passes the light's properties through to the engine's native light. Each accessor hands over
 * this object as a handle and calls its own internal call, so no value is cached on the script
 * side. Colours travel by address, floats by value.
 */
#include "ScriptAPI/Core/Light.h"

#include "Runtime/Export/Graphics/LightBindings.h"
#include "Runtime/Math/Color.h"
#include "ScriptAPI/Core/InternalCallHandles.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
using Tarvik::InternalCall;

// The colour accessors below reinterpret one type as the other. This compares sizes only, so the
// order and type of the channels must be kept equal by hand.
static_assert(sizeof(Color) == sizeof(ColorRGBAf), "script and engine colours share their layout");

InternalCall<Light_get_color_Injected_Function> s_GetColor("ZorvaEngine.Light::get_color_Injected(ZorvaEngine.Color&)");
InternalCall<Light_set_color_Injected_Function>
    s_LightSetColor("ZorvaEngine.Light::set_color_Injected(ZorvaEngine.Color&)");
InternalCall<Light_get_intensity_Function> s_GetIntensity("ZorvaEngine.Light::get_intensity()");
InternalCall<Light_set_intensity_Function> s_SetIntensity("ZorvaEngine.Light::set_intensity(System.Single)");
InternalCall<Light_get_shadowStrength_Function> s_GetShadowStrength("ZorvaEngine.Light::get_shadowStrength()");
InternalCall<Light_set_shadowStrength_Function>
    s_SetShadowStrength("ZorvaEngine.Light::set_shadowStrength(System.Single)");
} // namespace

Color Light::get_color()
{
    // Zeroed first, then filled in place by the engine through the pointer.
    Color value{};
    s_GetColor(ToScriptingObject(this), reinterpret_cast<ColorRGBAf*>(&value));
    return value;
}
void Light::set_color(Color value)
{
    // The address is that of the by-value parameter, valid only until this method returns.
    s_LightSetColor(ToScriptingObject(this), reinterpret_cast<const ColorRGBAf*>(&value));
}
float Light::get_intensity()
{
    return s_GetIntensity(ToScriptingObject(this));
}
void Light::set_intensity(float value)
{
    s_SetIntensity(ToScriptingObject(this), value);
}
float Light::get_shadowStrength()
{
    return s_GetShadowStrength(ToScriptingObject(this));
}
void Light::set_shadowStrength(float value)
{
    // Passed on unchanged; the limit to 0..1 is not applied on this side.
    s_SetShadowStrength(ToScriptingObject(this), value);
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::Light, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Light")
{
    using ZorvaEngine::Light;
    // Scripts see the plain accessor, while the internal call behind it carries the _Injected
    // name.
    r.Method("get_color", &Light::get_color);
    r.Method("set_color", &Light::set_color);
    r.Method("get_intensity", &Light::get_intensity);
    r.Method("set_intensity", &Light::set_intensity);
    r.Method("get_shadowStrength", &Light::get_shadowStrength);
    r.Method("set_shadowStrength", &Light::set_shadowStrength);
}
