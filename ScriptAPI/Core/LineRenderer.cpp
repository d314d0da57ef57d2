/*
 * Carries line colours and trail settings from script objects to the engine's renderers. Every
 * accessor turns this object into a handle and makes one internal call; nothing is stored here, so
 * a getter reports the engine's current value. The registrations at the end publish the methods,
 * one of them marked obsolete.
 */
#include "ScriptAPI/Core/LineRenderer.h"

#include "Runtime/Export/Graphics/SpriteRendererBindings.h"
#include "Runtime/Math/Color.h"
#include "ScriptAPI/Core/InternalCallHandles.h"

#include "Tarvik/CommonClasses.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
using Tarvik::InternalCall;

// The text must match the engine's declaration of the call, parameter types included; a colour is
// declared by reference, hence the & at its end.
InternalCall<LineRenderer_set_startColor_Injected_Function>
    s_SetStartColor("ZorvaEngine.LineRenderer::set_startColor_Injected(ZorvaEngine.Color&)");
InternalCall<LineRenderer_set_endColor_Injected_Function>
    s_SetEndColor("ZorvaEngine.LineRenderer::set_endColor_Injected(ZorvaEngine.Color&)");

InternalCall<TrailRenderer_get_time_Function> s_GetTime("ZorvaEngine.TrailRenderer::get_time()");
InternalCall<TrailRenderer_set_time_Function> s_SetTime("ZorvaEngine.TrailRenderer::set_time(System.Single)");
InternalCall<TrailRenderer_get_startWidth_Function> s_GetStartWidth("ZorvaEngine.TrailRenderer::get_startWidth()");
InternalCall<TrailRenderer_set_startWidth_Function>
    s_SetStartWidth("ZorvaEngine.TrailRenderer::set_startWidth(System.Single)");
InternalCall<TrailRenderer_get_endWidth_Function> s_GetEndWidth("ZorvaEngine.TrailRenderer::get_endWidth()");
InternalCall<TrailRenderer_set_endWidth_Function> s_SetEndWidth("ZorvaEngine.TrailRenderer::set_endWidth(System.Single)");
InternalCall<TrailRenderer_set_emitting_Function> s_SetEmitting("ZorvaEngine.TrailRenderer::set_emitting(System.Boolean)");

// Builds the attribute that marks SetColors as obsolete. Registration receives this function's
// address rather than a finished object.
Tarvik::Object* SetColorsObsolete()
{
    return Tarvik::New<Tarvik::ObsoleteAttribute>(
        Tarvik::String::New("Use startColor, endColor or colorGradient instead."));
}
} // namespace

void LineRenderer::set_startColor(Color value)
{
    // Relies on Color and ColorRGBAf having the same layout. The compile-time size check for that
    // pair stands in Light.cpp, not here.
    s_SetStartColor(ToScriptingObject(this), reinterpret_cast<const ColorRGBAf*>(&value));
}
void LineRenderer::set_endColor(Color value)
{
    s_SetEndColor(ToScriptingObject(this), reinterpret_cast<const ColorRGBAf*>(&value));
}
void LineRenderer::SetColors(Color start, Color end)
{
    // Two separate engine calls, start before end: SetColors(red, blue) first sets the start to
    // red, then the end to blue. It adds no behaviour beyond the two setters.
    set_startColor(start);
    set_endColor(end);
}

float TrailRenderer::get_time()
{
    return s_GetTime(ToScriptingObject(this));
}
void TrailRenderer::set_time(float value)
{
    s_SetTime(ToScriptingObject(this), value);
}
float TrailRenderer::get_startWidth()
{
    return s_GetStartWidth(ToScriptingObject(this));
}
void TrailRenderer::set_startWidth(float value)
{
    // The width is passed on as given; any handling of the trail's width keys happens in the
    // engine.
    s_SetStartWidth(ToScriptingObject(this), value);
}
float TrailRenderer::get_endWidth()
{
    return s_GetEndWidth(ToScriptingObject(this));
}
void TrailRenderer::set_endWidth(float value)
{
    s_SetEndWidth(ToScriptingObject(this), value);
}
// Write-only from this class: there is no matching getter, so a caller that needs the state has to
// remember it.
void TrailRenderer::set_emitting(bool value)
{
    s_SetEmitting(ToScriptingObject(this), value);
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::LineRenderer, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "LineRenderer")
{
    using ZorvaEngine::LineRenderer;
    r.Method("set_startColor", &LineRenderer::set_startColor);
    r.Method("set_endColor", &LineRenderer::set_endColor);
    // The qualified name reaches the function although it sits in an unnamed namespace, because
    // its members are visible from the enclosing one within this source file. SetColors stays
    // callable; the attribute only accompanies its entry.
    r.Method("SetColors", &LineRenderer::SetColors).Attribute<Tarvik::ObsoleteAttribute>(&ZorvaEngine::SetColorsObsolete);
}

TARVIK_REGISTER(ZorvaEngine::TrailRenderer, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "TrailRenderer")
{
    using ZorvaEngine::TrailRenderer;
    // The names keep the get_ and set_ prefixes of script property accessors, so both halves of a
    // property need their own entry.
    r.Method("get_time", &TrailRenderer::get_time);
    r.Method("set_time", &TrailRenderer::set_time);
    r.Method("get_startWidth", &TrailRenderer::get_startWidth);
    r.Method("set_startWidth", &TrailRenderer::set_startWidth);
    r.Method("get_endWidth", &TrailRenderer::get_endWidth);
    r.Method("set_endWidth", &TrailRenderer::set_endWidth);
    r.Method("set_emitting", &TrailRenderer::set_emitting);
}
