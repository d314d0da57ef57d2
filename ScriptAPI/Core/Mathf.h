#pragma once
// ZorvaEngine.Mathf: the scalar math of scripts. Everything but the four engine calls (power of two,
// gamma curves, noise) is plain script arithmetic, single precision unless a member says double; the
// double members widen the argument, call the library and round back.

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace ZorvaEngineInternal
{
// The float limits Mathf.Epsilon is chosen from: the smallest normal and denormal floats, and whether
// denormals flush to zero (they do, so Epsilon is the smallest normal float).
class FloatLimits final : public Tarvik::Object
{
    TARVIK_CLASS(FloatLimits, Tarvik::Object)

public:
    static float FloatMinNormal;
    static float FloatMinDenormal;
    static bool IsFlushToZeroEnabled;
};
} // namespace ZorvaEngineInternal

namespace ZorvaEngine
{
class Mathf final : public Tarvik::Object
{
    TARVIK_CLASS(Mathf, Tarvik::Object)

public:
    // Set by the class initialisation; read it through get_Epsilon() from C++.
    static float Epsilon;
    static float get_Epsilon();

    static int32_t NextPowerOfTwo(int32_t value);
    static float GammaToLinearSpace(float value);
    static float LinearToGammaSpace(float value);
    static float PerlinNoise(float x, float y);

    static float Sin(float f) { return static_cast<float>(std::sin(static_cast<double>(f))); }
    static float Cos(float f) { return static_cast<float>(std::cos(static_cast<double>(f))); }
    static float Acos(float f) { return static_cast<float>(std::acos(static_cast<double>(f))); }
    static float Atan2(float y, float x)
    {
        return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
    }
    static float Sqrt(float f) { return static_cast<float>(std::sqrt(static_cast<double>(f))); }
    static float Abs(float f) { return std::fabs(f); }
    // The most negative integer stays itself.
    static int32_t Abs(int32_t value)
    {
        return value < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(value)) : value;
    }
    static float Min(float a, float b) { return a < b ? a : b; }
    static int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
    static float Max(float a, float b) { return a > b ? a : b; }
    static int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }
    // The earliest largest element; 0 for an empty array; NullReferenceException for null.
    static int32_t Max(Tarvik::Array<int32_t>* values);
    static float Pow(float f, float p)
    {
        return static_cast<float>(std::pow(static_cast<double>(f), static_cast<double>(p)));
    }
    static float Log(float f, float p);
    static float Ceil(float f) { return static_cast<float>(std::ceil(static_cast<double>(f))); }
    static float Floor(float f) { return static_cast<float>(std::floor(static_cast<double>(f))); }
    // To nearest, halves to even.
    static float Round(float f) { return static_cast<float>(RoundHalfEven(f)); }
    // Saturating: NaN gives 0, values beyond the range the nearest end.
    static int32_t CeilToInt(float f) { return SaturateToInt(std::ceil(static_cast<double>(f))); }
    static int32_t FloorToInt(float f) { return SaturateToInt(std::floor(static_cast<double>(f))); }
    static int32_t RoundToInt(float f) { return SaturateToInt(RoundHalfEven(f)); }
    static float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }
    static float Clamp(float value, float min, float max)
    {
        return value < min ? min : (value > max ? max : value);
    }
    static int32_t Clamp(int32_t value, int32_t min, int32_t max)
    {
        return value < min ? min : (value > max ? max : value);
    }
    static float Clamp01(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }
    static float Lerp(float a, float b, float t) { return (b - a) * Clamp01(t) + a; }
    static float LerpAngle(float a, float b, float t);
    static float MoveTowards(float current, float target, float maxDelta);
    static float SmoothStep(float from, float to, float t);
    static bool Approximately(float a, float b);
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                            float deltaTime);
    static float Repeat(float t, float length);
    static float InverseLerp(float a, float b, float value);

private:
    static double RoundHalfEven(float f);
    static int32_t SaturateToInt(double value)
    {
        if (!(value == value))
            return 0;
        if (value >= 2147483647.0)
            return std::numeric_limits<int32_t>::max();
        if (value <= -2147483648.0)
            return std::numeric_limits<int32_t>::min();
        return static_cast<int32_t>(value);
    }
};
} // namespace ZorvaEngine
