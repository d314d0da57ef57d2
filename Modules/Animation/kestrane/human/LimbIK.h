#pragma once
// The analytic solver of one humanoid limb, a chain of top (upper arm or leg), mid (elbow or knee) and end
// (hand or foot): stretching the limb a little when its goal is nearly out of reach, bending the mid joint and
// turning the top one by the law of cosines so that the end reaches the goal, and turning the limb about its
// own axis toward a hint. Only local rotations of top and mid (and, stretching, local translations of mid and
// end) change; the global pose must be current for the top's parent, top, mid and end on entry, and is not
// brought up to date afterwards. A limb with a bone of no length, or a goal at its top, is left as it is.

#include "Modules/Animation/kestrane/math/VectorPath.h"

#include <cstdint>

namespace kestrane
{
struct Skeleton;
struct SkeletonPose;

namespace math
{
// arccos(c) as atan(sqrt(1 - c^2) / |c|), from pi for c < 0, with the polynomial arc tangent.
float PolynomialAcos(float c);
// log2 from the float's exponent and a polynomial of its mantissa; 0 gives -127.
float PolynomialLog2(float x);
// 2^y from a polynomial of its fraction times 2^floor(y); y = -127 gives exactly 0.
float PolynomialExp2(float y);
} // namespace math

// Scales the local translations of mid and end by 1 + s f^2 when the goal lies beyond 1 - s of the limb's
// length (s the first component of stretch).
template <class Path = math::SimdPath>
void StretchLimb(const Skeleton* skeleton, int32_t top, int32_t mid, int32_t end, const float4* goal,
                 const float4* stretch, SkeletonPose* local, SkeletonPose* global);
// The mid joint follows the goal with the weight, the top with 1 - (1 - weight)^4.
template <class Path = math::SimdPath>
void SolveLimb(const Skeleton* skeleton, int32_t top, int32_t mid, int32_t end, const float4* goal,
               SkeletonPose* local, SkeletonPose* global, float weight);
// Turns the limb about its top-to-end axis so that the mid joint points toward the hint; a limb straighter
// than threshold times its length has no bend to turn.
template <class Path = math::SimdPath>
void ApplyLimbHint(const Skeleton* skeleton, int32_t top, int32_t mid, int32_t end, const float4* hint,
                   SkeletonPose* local, SkeletonPose* global, float weight, float threshold);
} // namespace kestrane
