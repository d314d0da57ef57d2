/*
 * Maps a linear fraction to an eased one by a numbered curve. Evaluate pins both ends, resolves
 * the curve number, then builds most out and in-out curves by mirroring an in curve; bounce is the
 * reverse, with its in curve mirrored from the out one. Value blends two floats with the result.
 * Nothing is stored between calls, so equal arguments give equal results.
 */
#include "Platform/Kits/Tweening/TweenEase.h"

#include <cmath>
#include <numbers>

namespace Zorva::Kits::Ease
{
namespace
{
constexpr float kPi = std::numbers::pi_v<float>;
// Overshoot of the back curves and period of the elastic ones, fixed.
constexpr float kBack = 1.70158f;
// InOut halves its curve, which would halve the overshoot too; the larger factor keeps it at about
// 0.1 of the range, as in the single back curves.
constexpr float kBackInOut = kBack * 1.525f;
constexpr float kElasticPeriod = 0.3f;

// Four parabolas of equal steepness. As 7.5625 is 2.75 squared, the first reaches 1 at t = 1/2.75;
// each later one is centred on its own low point (0.75, 0.9375, 0.984375) and meets its neighbour
// at 1, so the pieces join without a jump.
float BounceOut(float t)
{
    if (t < 1.0f / 2.75f)
        return 7.5625f * t * t;
    if (t < 2.0f / 2.75f)
    {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f)
    {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

float ElasticIn(float t)
{
    if (t <= 0.0f || t >= 1.0f)
        return t <= 0.0f ? 0.0f : 1.0f;
    // A quarter-period shift puts the sine at -1 when t = 1, so the negated product arrives at
    // exactly the end value.
    const float s = kElasticPeriod / 4.0f;
    return -std::pow(2.0f, 10.0f * (t - 1.0f)) * std::sin((t - 1.0f - s) * 2.0f * kPi / kElasticPeriod);
}

// Flash: the value runs ahead and falls back twice on its way, ending exactly on 1.
float FlashCurve(float t)
{
    // The slope is 1 - cos(4 pi t), so progress levels off at 0, 0.5 and 1.
    return t - std::sin(4.0f * kPi * t) / (4.0f * kPi);
}

float FlashIn(float t)
{
    return t * FlashCurve(t);
}

float FlashOut(float t)
{
    return 1.0f - FlashIn(1.0f - t);
}

// In-out from an in curve: the in curve over the first half, its mirror over the second.
template <class In> float InOut(In in, float t)
{
    // Both halves meet at 0.5 if the in curve ends on 1. With a square at t = 0.75: 1 - 0.25 / 2 =
    // 0.875.
    return t < 0.5f ? in(2.0f * t) / 2.0f : 1.0f - in(2.0f - 2.0f * t) / 2.0f;
}
} // namespace

float Evaluate(int32_t ease, float t)
{
    // Exact ends matter: the exponential curve, for one, would give about 0.001 at 0.
    if (t <= 0.0f)
        return 0.0f;
    if (t >= 1.0f)
        return 1.0f;
    if (ease <= Unset || ease >= Count)
        ease = kDefault;
    auto power = [](int n) { return [n](float x) { return std::pow(x, static_cast<float>(n)); }; };
    auto out = [](auto in, float x) { return 1.0f - in(1.0f - x); };
    auto inSine = [](float x) { return 1.0f - std::cos(x * kPi / 2.0f); };
    auto inExpo = [](float x) { return x <= 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (x - 1.0f)); };
    auto inCirc = [](float x) { return 1.0f - std::sqrt(1.0f - x * x); };
    auto inBack = [](float x) { return x * x * ((kBack + 1.0f) * x - kBack); };
    auto inBackInOut = [](float x) { return x * x * ((kBackInOut + 1.0f) * x - kBackInOut); };
    auto inBounce = [](float x) { return 1.0f - BounceOut(1.0f - x); };
    switch (ease)
    {
    case Linear:
        return t;
    case InSine:
        return inSine(t);
    case OutSine:
        return std::sin(t * kPi / 2.0f);
    case InOutSine:
        return -(std::cos(kPi * t) - 1.0f) / 2.0f;
    case InQuad:
        return power(2)(t);
    case OutQuad:
        return out(power(2), t);
    case InOutQuad:
        return InOut(power(2), t);
    case InCubic:
        return power(3)(t);
    case OutCubic:
        return out(power(3), t);
    case InOutCubic:
        return InOut(power(3), t);
    case InQuart:
        return power(4)(t);
    case OutQuart:
        return out(power(4), t);
    case InOutQuart:
        return InOut(power(4), t);
    case InQuint:
        return power(5)(t);
    case OutQuint:
        return out(power(5), t);
    case InOutQuint:
        return InOut(power(5), t);
    case InExpo:
        return inExpo(t);
    case OutExpo:
        return out(inExpo, t);
    case InOutExpo:
        return InOut(inExpo, t);
    case InCirc:
        return inCirc(t);
    case OutCirc:
        return out(inCirc, t);
    case InOutCirc:
        return InOut(inCirc, t);
    case InElastic:
        return ElasticIn(t);
    case OutElastic:
        return out(ElasticIn, t);
    case InOutElastic:
        return InOut(ElasticIn, t);
    case InBack:
        return inBack(t);
    case OutBack:
        return out(inBack, t);
    case InOutBack:
        return InOut(inBackInOut, t);
    case InBounce:
        return inBounce(t);
    case OutBounce:
        return BounceOut(t);
    case InOutBounce:
        return InOut(inBounce, t);
    case Flash:
        return FlashCurve(t);
    case InFlash:
        return FlashIn(t);
    case OutFlash:
        return FlashOut(t);
    case InOutFlash:
        return InOut(FlashIn, t);
    default:
        return t;
    }
}

float Value(float from, float to, float t, int32_t ease)
{
    // Back and elastic curves leave 0..1 midway, so the result can pass either end value.
    return from + (to - from) * Evaluate(ease, t);
}
} // namespace Zorva::Kits::Ease
