#pragma once
// Scalar helpers shared by the math library: constants, comparisons and bit tests on 32-bit floats.

#include <cmath>
#include <cstdint>
#include <cstring>

constexpr float kPI = 3.14159265358979323846f;
constexpr float kTwoPI = 6.28318530717958647692f;
constexpr float kDeg2Rad = kPI / 180.0f;
constexpr float kRad2Deg = 180.0f / kPI;
// The float nearest to one third: the default Bezier weight of curve keys.
constexpr float kOneThird = 1.0f / 3.0f;

inline uint32_t FloatAsBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof(u));
    return u;
}

inline float BitsAsFloat(uint32_t u)
{
    float f;
    std::memcpy(&f, &u, sizeof(f));
    return f;
}

// True for an all-ones exponent: +-infinity and every NaN.
inline bool IsInfiniteOrNaN(float f)
{
    return (FloatAsBits(f) & 0x7F800000u) == 0x7F800000u;
}

inline bool CompareApproximately(float a, float b, float epsilon = 0.00001f)
{
    return std::fabs(a - b) <= epsilon;
}

template <typename T> inline T Clamp(T v, T lo, T hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

inline float Clamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

inline float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}
