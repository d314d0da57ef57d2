/*
 * Carries property reads and writes from scripts to sprite, line and trail renderers. Each
 * function passes its script object and a small lambda to With, which resolves the object to the
 * native type named in the template argument and runs the lambda on it. Colours and sizes cross
 * through pointers, sprites are translated to and from instance IDs, and other values are passed
 * directly.
 */
#include "Runtime/Export/Graphics/SpriteRendererBindings.h"

#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Graphics/LineRenderer.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/TrailRenderer.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace
{
namespace sprite_renderer_bindings
{
// Callers name T themselves and the compiler deduces Body. T has to match the class the call
// belongs to, since it decides what self is checked against.
template <class T, class Body> auto With(ScriptingObjectPtr self, Body&& body)
{
    // The call inside decltype is never executed; it only yields the body's return type. A body
    // that just calls SetTime gives void, and returning a void expression is legal, so one helper
    // serves getters and setters.
    typedef decltype(body(std::declval<T&>())) Result;
    // The exception slot is dropped here, so a body cannot raise a script exception through it. A
    // call that needs to do so has to use RunCheckedInternalCall directly.
    return RunCheckedInternalCall<T, Result>(self, [&](T& native, ScriptingExceptionPtr&) { return body(native); });
}
} // namespace sprite_renderer_bindings
} // namespace

using namespace sprite_renderer_bindings;

ScriptingObjectPtr SpriteRenderer_CUSTOM_get_sprite(ScriptingObjectPtr self)
{
    return With<SpriteRenderer>(self, [](SpriteRenderer& r) { return GetScriptingWrapperForInstanceID(r.GetSpriteID()); });
}
// Null is turned into kInstanceIDNone here, without asking for an instance ID.
void SpriteRenderer_CUSTOM_set_sprite(ScriptingObjectPtr self, ScriptingObjectPtr sprite)
{
    // A destroyed sprite reads as none; the renderer sizes itself from the first sprite it is given.
    With<SpriteRenderer>(self,
                         [&](SpriteRenderer& r)
                         { r.SetSprite(sprite != nullptr ? GetInstanceIDFromScriptingWrapper(sprite) : kInstanceIDNone); });
}
// The size is read inside the lambda, so the pointer is not touched when self fails the check.
void SpriteRenderer_CUSTOM_set_size_Injected(ScriptingObjectPtr self, const Vector2f* value)
{
    With<SpriteRenderer>(self, [&](SpriteRenderer& r) { r.SetSize(*value); });
}
// The result is written only when the lambda runs. For a missing or destroyed renderer this
// function leaves it as it was, so the caller must not rely on it after an exception.
void SpriteRenderer_CUSTOM_get_color_Injected(ScriptingObjectPtr self, ColorRGBAf* ret)
{
    With<SpriteRenderer>(self, [&](SpriteRenderer& r) { *ret = r.GetColor(); });
}
void SpriteRenderer_CUSTOM_set_color_Injected(ScriptingObjectPtr self, const ColorRGBAf* value)
{
    With<SpriteRenderer>(self, [&](SpriteRenderer& r) { r.SetColor(*value); });
}
// The integer is handed on as it came, with no range test at this level.
void SpriteRenderer_CUSTOM_set_maskInteraction(ScriptingObjectPtr self, int32_t value)
{
    With<SpriteRenderer>(self, [&](SpriteRenderer& r) { r.SetMaskInteraction(value); });
}

void LineRenderer_CUSTOM_set_startColor_Injected(ScriptingObjectPtr self, const ColorRGBAf* value)
{
    With<LineRenderer>(self, [&](LineRenderer& r) { r.SetStartColor(*value); });
}
void LineRenderer_CUSTOM_set_endColor_Injected(ScriptingObjectPtr self, const ColorRGBAf* value)
{
    With<LineRenderer>(self, [&](LineRenderer& r) { r.SetEndColor(*value); });
}

float TrailRenderer_CUSTOM_get_time(ScriptingObjectPtr self)
{
    return With<TrailRenderer>(self, [](TrailRenderer& r) { return r.GetTime(); });
}
// Zero and negative times are not filtered here but reach SetTime unchanged.
void TrailRenderer_CUSTOM_set_time(ScriptingObjectPtr self, float value)
{
    With<TrailRenderer>(self, [&](TrailRenderer& r) { r.SetTime(value); });
}
// A loaded trail may hold no width key: the getters then answer 0 and the setters insert the key.
float TrailRenderer_CUSTOM_get_startWidth(ScriptingObjectPtr self)
{
    return With<TrailRenderer>(self, [](TrailRenderer& r) { return r.GetStartWidth(); });
}
void TrailRenderer_CUSTOM_set_startWidth(ScriptingObjectPtr self, float value)
{
    With<TrailRenderer>(self, [&](TrailRenderer& r) { r.SetStartWidth(value); });
}
float TrailRenderer_CUSTOM_get_endWidth(ScriptingObjectPtr self)
{
    return With<TrailRenderer>(self, [](TrailRenderer& r) { return r.GetEndWidth(); });
}
void TrailRenderer_CUSTOM_set_endWidth(ScriptingObjectPtr self, float value)
{
    With<TrailRenderer>(self, [&](TrailRenderer& r) { r.SetEndWidth(value); });
}
void TrailRenderer_CUSTOM_set_emitting(ScriptingObjectPtr self, bool value)
{
    With<TrailRenderer>(self, [&](TrailRenderer& r) { r.SetEmitting(value); });
}

// The first argument separates the three renderer classes, so a call listed under the wrong class
// would not match its function's name.
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(SpriteRenderer, get_sprite)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(SpriteRenderer, set_sprite)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(SpriteRenderer, set_size_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(SpriteRenderer, get_color_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(SpriteRenderer, set_color_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(SpriteRenderer, set_maskInteraction)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(LineRenderer, set_startColor_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(LineRenderer, set_endColor_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(TrailRenderer, get_time)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(TrailRenderer, set_time)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(TrailRenderer, get_startWidth)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(TrailRenderer, set_startWidth)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(TrailRenderer, get_endWidth)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(TrailRenderer, set_endWidth)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(TrailRenderer, set_emitting)
