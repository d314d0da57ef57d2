#pragma once
// Curves flattened into plain cubic polynomials over normalised time [0, 1], for particle code that
// evaluates many particles four at a time and needs integrals and double integrals of a curve.
// Coefficients are (cubic, quadratic, linear, constant); after Integrate they describe the
// antiderivative (u^4, u^3, u^2, u), after DoubleIntegrate the second antiderivative (u^5 .. u^2).

#include "Runtime/Math/AnimationCurve.h"

#include <utility>

// Two segments, for curves of at most three keys from time 0 to time 1.
struct CompactPolynomialCurve
{
    float segments[2][4]; // segment 0 in u = t, segment 1 in u = t - split
    float split;          // the middle key's time, or 1
    float integralAtSplit;

    // At most three keys, no weighted keys, and keys from 0 to 1 (within 0.0001) when there are two or
    // more.
    static bool IsSupported(const AnimationCurve& curve);
    // False, the curve left as it was, when not supported.
    bool BuildFrom(const AnimationCurve& curve, float scale);
    void Integrate();
    // On a freshly built curve: stores the integral at split, then integrates twice.
    void DoubleIntegrate();

    float Evaluate(float t) const;
    float EvaluateIntegrated(float t) const;
    float EvaluateDoubleIntegrated(float t) const;
    // (min, max) of the integral, always including 0.
    std::pair<float, float> FindMinMaxIntegrated() const;
    std::pair<float, float> FindMinMaxDoubleIntegrated() const;
};

// Up to eight segments, each in u = t - its start; the last always ends at 1.01.
struct SegmentedPolynomialCurve
{
    static constexpr int kMaxSegments = 8;

    float segments[kMaxSegments][4];
    float integralOffsets[kMaxSegments];
    float doubleIntegralOffsets[kMaxSegments];
    float endTimes[kMaxSegments];
    int segmentCount;

    enum Support
    {
        kSupported = 0,
        kPreWrapLoops = 1,  // first key not at 0 with a loop or ping-pong before it
        kPostWrapLoops = 2, // last key not at 1 with a loop or ping-pong after it
        kTooManySegments = 3,
    };
    static int CheckSupported(const AnimationCurve& curve);
    // Key weights are ignored. A curve that needs more than eight segments is refused (false) and the
    // form left cleared.
    bool BuildFrom(const AnimationCurve& curve, float scale);
    void Integrate();
    // On a freshly built curve.
    void DoubleIntegrate();
    void CalculateIntegralOffsets();
    void CalculateDoubleIntegralOffsets();

    float Evaluate(float t) const;
    float EvaluateIntegrated(float t) const;
    float EvaluateDoubleIntegrated(float t) const;
    std::pair<float, float> FindMinMaxIntegrated() const;
    std::pair<float, float> FindMinMaxDoubleIntegrated() const;

private:
    int SegmentAt(float t) const;
    float SegmentStart(int i) const { return i == 0 ? 0.0f : endTimes[i - 1]; }
};

// Real roots of a x^3 + b x^2 + c x + d in double precision; returns how many were written (0..3).
int SolveCubicRoots(double a, double b, double c, double d, float roots[3]);

// (min(range.first, the four), max(range.second, the four)).
std::pair<float, float> MergeMinMax4(std::pair<float, float> range, const float values[4]);
