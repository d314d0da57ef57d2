/*
 * Blends a colour tween between its two end colours and sends the result to its callbacks, and
 * registers the mode enum and both tween structs with the runtime. TweenRunner in the header
 * drives TweenValue with the elapsed share of the duration. FloatTween's blending is inline in the
 * header, so just its registration is here.
 */
#include "packages/ui/Core/Tweens.h"

#include "ScriptAPI/Core/Debug.h"

#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

namespace ZorvaEngine::UI
{
void ColorTween::TweenValue(float floatPercentage) const
{
    // With no callback attached there is nobody to receive a colour, and Invoke below would go
    // through a null pointer.
    if (!ValidTarget())
        return;
    const float t = std::clamp(floatPercentage, 0.0f, 1.0f);
    const Color& a = m_StartColor;
    const Color& b = m_TargetColor;
    // With t = 0.5, a start alpha of 1 and a target alpha of 0.25 give 1 + (0.25 - 1) * 0.5 =
    // 0.625.
    Color newColor(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
    // The channels a mode leaves out are put back to the start colour, not to the colour currently
    // shown.
    if (m_TweenMode == ColorTweenMode::Alpha)
    {
        newColor.r = a.r;
        newColor.g = a.g;
        newColor.b = a.b;
    }
    else if (m_TweenMode == ColorTweenMode::RGB)
        newColor.a = a.a;
    m_Target->Invoke(newColor);
}

// Defined here so that the template header needs neither the debug nor the string header.
void LogTweenRunnerWithoutHost()
{
    Debug::LogWarning(Tarvik::String::New("A tween runner needs a host component: call Init first."));
}
} // namespace ZorvaEngine::UI

// The runtime namespace ends in CoroutineTween, which the C++ namespace does not.
TARVIK_REGISTER_ENUM(ZorvaEngine::UI::ColorTweenMode, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI.CoroutineTween",
                     "ColorTweenMode");

TARVIK_REGISTER(ZorvaEngine::UI::ColorTween, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI.CoroutineTween", "ColorTween")
{
    using ZorvaEngine::UI::ColorTween;
    r.Field("m_Target", &ColorTween::m_Target).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_StartColor", &ColorTween::m_StartColor).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_TargetColor", &ColorTween::m_TargetColor).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_TweenMode", &ColorTween::m_TweenMode).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_Duration", &ColorTween::m_Duration).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_IgnoreTimeScale", &ColorTween::m_IgnoreTimeScale).Flags(Tarvik::FieldAttributes::Private);
    r.Method("TweenValue", &ColorTween::TweenValue);
    r.Method("AddOnChangedCallback", &ColorTween::AddOnChangedCallback);
    r.Method("ValidTarget", &ColorTween::ValidTarget);
}

TARVIK_REGISTER(ZorvaEngine::UI::FloatTween, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI.CoroutineTween", "FloatTween")
{
    using ZorvaEngine::UI::FloatTween;
    r.Field("m_Target", &FloatTween::m_Target).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_StartValue", &FloatTween::m_StartValue).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_TargetValue", &FloatTween::m_TargetValue).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_Duration", &FloatTween::m_Duration).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_IgnoreTimeScale", &FloatTween::m_IgnoreTimeScale).Flags(Tarvik::FieldAttributes::Private);
    r.Method("TweenValue", &FloatTween::TweenValue);
    r.Method("AddOnChangedCallback", &FloatTween::AddOnChangedCallback);
    r.Method("ValidTarget", &FloatTween::ValidTarget);
}
