/*
 * Does the colour arithmetic that is more than a one-liner and registers both colour structs with
 * the script runtime. Color keeps float channels that may leave [0, 1]; they are clamped only on
 * the way to Color32, in ChannelToByte. Blending has two paths: Color interpolates floats
 * directly, Color32 goes through LerpByte, and both limit the factor first. The two registration
 * blocks at the end bind script names to these functions and to the inline ones of the header.
 */
#include "ScriptAPI/Core/Color.h"

#include "Runtime/Math/Color.h"
#include "ScriptAPI/Core/FormatText.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/ValueTypeHash.h"

#include "Tarvik/Registration.h"

// Color stands in for the engine's own colour type in memory, so a field added to either side has
// to stop the build here.
static_assert(sizeof(ZorvaEngine::Color) == sizeof(ColorRGBAf));
static_assert(sizeof(ZorvaEngine::Color32) == sizeof(ColorRGBA32));

namespace ZorvaEngine
{
namespace
{
uint8_t ChannelToByte(float c)
{
    // Written as a negated comparison so that NaN, which fails every comparison, also gives 0;
    // with c < 0.0f it would reach the integer cast.
    if (!(c >= 0.0f))
        return 0;
    // The upper limit comes before the scaling, so 2.0 gives 255 and cannot overflow the byte. The
    // cast truncates: 0.5 becomes 127.5 and then 127.
    return static_cast<uint8_t>(static_cast<int32_t>(Mathf::Min(c, 1.0f) * 255.0f));
}

uint8_t LerpByte(uint8_t a, uint8_t b, float t)
{
    // Subtracted as signed integers because the result can be negative: from 200 to 100 it is
    // -100.
    const float difference = static_cast<float>(static_cast<int32_t>(b) - static_cast<int32_t>(a));
    // With t = 0.5 that gives 200 - 50 = 150. A t within [0, 1] keeps the result between a and b,
    // which the byte cast relies on; the caller clamps it.
    return static_cast<uint8_t>(static_cast<int32_t>(static_cast<float>(a) + difference * t));
}
} // namespace

Tarvik::String* Color::ToString() const
{
    return FormatValues("RGBA({0:F3}, {1:F3}, {2:F3}, {3:F3})", r, g, b, a);
}

bool Color::Equals(Tarvik::Object* other) const
{
    // The class must match exactly before unboxing, so null and a boxed Color32 are simply
    // unequal.
    if (other == nullptr || other->GetClass() != StaticClass())
        return false;
    return Equals(Tarvik::Unbox<Color>(other));
}

bool Color::Equals(const Color& other) const
{
    // Compares channel by channel, unlike operator==, which goes through the Vector4 comparison;
    // the two need not agree on nearly equal colours.
    return SingleEquals(r, other.r) && SingleEquals(g, other.g) && SingleEquals(b, other.b) && SingleEquals(a, other.a);
}

Color Color::Lerp(Color a, Color b, float t)
{
    // Only the factor is limited: t = 1.5 returns b, while channels above 1 are interpolated as
    // they are.
    t = Mathf::Clamp01(t);
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}

Color Color::get_linear() const
{
    // Alpha is coverage, not light, so it skips the curve here and in get_gamma.
    return Color(Mathf::GammaToLinearSpace(r), Mathf::GammaToLinearSpace(g), Mathf::GammaToLinearSpace(b), a);
}

Color Color::get_gamma() const
{
    return Color(Mathf::LinearToGammaSpace(r), Mathf::LinearToGammaSpace(g), Mathf::LinearToGammaSpace(b), a);
}

float Color::get_maxColorComponent() const
{
    // Alpha is left out: (0.2, 0.7, 0.4, 1) gives 0.7.
    return Mathf::Max(Mathf::Max(r, g), b);
}

Color32 Color32::ImplicitFromColor(Color c)
{
    return Color32(ChannelToByte(c.r), ChannelToByte(c.g), ChannelToByte(c.b), ChannelToByte(c.a));
}

Color Color32::ImplicitToColor(Color32 c)
{
    return Color(static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f, static_cast<float>(c.b) / 255.0f,
                 static_cast<float>(c.a) / 255.0f);
}

Color32 Color32::Lerp(Color32 a, Color32 b, float t)
{
    // LerpByte has no range check of its own and depends on this clamp.
    t = Mathf::Clamp01(t);
    return Color32(LerpByte(a.r, b.r, t), LerpByte(a.g, b.g, t), LerpByte(a.b, b.b, t), LerpByte(a.a, b.a, t));
}

Tarvik::String* Color32::ToString() const
{
    return FormatValues("RGBA({0}, {1}, {2}, {3})", r, g, b, a);
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::Color, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Color")
{
    using ZorvaEngine::Color;
    r.Field("r", &Color::r);
    r.Field("g", &Color::g);
    r.Field("b", &Color::b);
    r.Field("a", &Color::a);
    r.Method("ToString", &Color::ToString);
    r.Method("GetHashCode", &Color::GetHashCode);
    // Equals is overloaded, so the cast picks which one the member pointer refers to.
    r.Method("Equals", static_cast<bool (Color::*)(Tarvik::Object*) const>(&Color::Equals));
    r.Method("Equals", static_cast<bool (Color::*)(const Color&) const>(&Color::Equals));
    // The operators are free functions, so captureless lambdas wrap them; the unary plus turns
    // each into a plain function pointer.
    r.Method("op_Addition", +[](Color a, Color b) { return a + b; });
    r.Method("op_Subtraction", +[](Color a, Color b) { return a - b; });
    r.Method("op_Multiply", +[](Color a, Color b) { return a * b; });
    r.Method("op_Multiply", +[](Color a, float d) { return a * d; });
    r.Method("op_Equality", +[](Color a, Color b) { return a == b; });
    r.Method("Lerp", &Color::Lerp);
    r.Method("get_red", &Color::get_red);
    r.Method("get_green", &Color::get_green);
    r.Method("get_blue", &Color::get_blue);
    r.Method("get_white", &Color::get_white);
    r.Method("get_black", &Color::get_black);
    r.Method("get_yellow", &Color::get_yellow);
    r.Method("get_cyan", &Color::get_cyan);
    r.Method("get_magenta", &Color::get_magenta);
    r.Method("get_gray", &Color::get_gray);
    r.Method("get_clear", &Color::get_clear);
    r.Method("get_linear", &Color::get_linear);
    r.Method("get_gamma", &Color::get_gamma);
    r.Method("get_grayscale", &Color::get_grayscale);
    r.Method("get_maxColorComponent", &Color::get_maxColorComponent);
    // Both conversions share one script name and differ only in parameter and return type.
    r.Method("op_Implicit", &Color::ImplicitToVector4);
    r.Method("op_Implicit", &Color::ImplicitFromVector4);
}

TARVIK_REGISTER(ZorvaEngine::Color32, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Color32")
{
    using ZorvaEngine::Color32;
    r.Field("r", &Color32::r);
    r.Field("g", &Color32::g);
    r.Field("b", &Color32::b);
    r.Field("a", &Color32::a);
    r.Method("op_Implicit", &Color32::ImplicitFromColor);
    r.Method("op_Implicit", &Color32::ImplicitToColor);
    r.Method("Lerp", &Color32::Lerp);
    r.Method("ToString", &Color32::ToString);
}
