/*
 * Wraps an engine gradient in a script object. The constructor stores the address the engine
 * returns and the finalizer asks the engine to clean up; in between, evaluation and key reading
 * pass the script object itself rather than that address. Equality and hashing go through shared
 * native-value helpers.
 */
#include "ScriptAPI/Core/Gradient.h"

#include "Runtime/Export/Math/GradientBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/NativeValueEquality.h"
#include "ScriptAPI/Core/Object.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

// Keys come back from the engine as an array of this struct, so the element sizes must agree or
// the keys after the first would be read from the wrong place.
static_assert(sizeof(ZorvaEngine::GradientColorKey) == sizeof(::GradientColorKey));

namespace ZorvaEngine
{
namespace
{
Tarvik::InternalCall<Gradient_Init_Function> s_Init("ZorvaEngine.Gradient::Init()");
Tarvik::InternalCall<Gradient_Cleanup_Function> s_Cleanup("ZorvaEngine.Gradient::Cleanup()");
Tarvik::InternalCall<Gradient_Internal_Equals_Function> s_GradientEquals("ZorvaEngine.Gradient::Internal_Equals(System.IntPtr)");
Tarvik::InternalCall<Gradient_Evaluate_Injected_Function>
    s_GradientEvaluate("ZorvaEngine.Gradient::Evaluate_Injected(System.Single,ZorvaEngine.Color&)");
Tarvik::InternalCall<Gradient_get_colorKeys_Function> s_GetColorKeys("ZorvaEngine.Gradient::get_colorKeys()");
} // namespace

Gradient::Gradient()
{
    m_NativePtr = s_Init();
}

void Gradient::Finalize()
{
    s_Cleanup(ToScriptingObject(this));
}

Color Gradient::Evaluate(float time)
{
    Color color{};
    s_GradientEvaluate(ToScriptingObject(this), time, reinterpret_cast<ColorRGBAf*>(&color));
    return color;
}

Tarvik::Array<GradientColorKey>* Gradient::get_colorKeys()
{
    // Called for its effect alone, the result being dropped: the array class is touched before the
    // engine call whose result is treated as that type.
    Tarvik::Array<GradientColorKey>::StaticClass();
    return FromScriptingObject<Tarvik::Array<GradientColorKey>>(s_GetColorKeys(ToScriptingObject(this)));
}

bool Gradient::Equals(Tarvik::Object* other)
{
    return NativeValueEquals(this, other);
}

bool Gradient::Equals(Gradient* other)
{
    // The leading :: selects the engine's type; a plain Gradient here would mean the script class.
    return NativeValueEquals<::Gradient>(this, other, s_GradientEquals);
}

int32_t Gradient::GetHashCode()
{
    return NativeValueHash(m_NativePtr);
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::GradientColorKey, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "GradientColorKey")
{
    r.Field("color", &ZorvaEngine::GradientColorKey::color);
    r.Field("time", &ZorvaEngine::GradientColorKey::time);
}

TARVIK_REGISTER(ZorvaEngine::Gradient, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Gradient")
{
    using ZorvaEngine::Gradient;
    r.Field("m_NativePtr", &Gradient::m_NativePtr);
    r.Method("Evaluate", &Gradient::Evaluate);
    r.Method("get_colorKeys", &Gradient::get_colorKeys);
    // Equals has two overloads, so the cast is needed to pick the one taking a Gradient.
    r.Method("Equals", static_cast<bool (Gradient::*)(Gradient*)>(&Gradient::Equals));
}
