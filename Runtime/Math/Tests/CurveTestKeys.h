/*
 * Builds curves and keys in one expression; MakeCurve goes through Assign, which does not sort, so
 * list its keys by ascending time.
 */
#pragma once
// Curve and key builders shared by the curve tests.

#include "Runtime/Math/AnimationCurve.h"

#include <initializer_list>

inline AnimationCurve MakeCurve(std::initializer_list<Keyframe> keys, int pre = kCurveClamp, int post = kCurveClamp)
{
    AnimationCurve curve;
    curve.Assign(keys.begin(), keys.end());
    curve.SetPreInfinity(pre);
    curve.SetPostInfinity(post);
    return curve;
}

inline Keyframe Key(float time, float value, float inSlope = 0, float outSlope = 0)
{
    Keyframe k(time, value);
    k.inSlope = inSlope;
    k.outSlope = outSlope;
    return k;
}
