/*
 * Fits a three-joint limb to a goal using triangle lengths read from the global pose, and writes
 * the results as local rotations or translations. StretchLimb lengthens the two lower
 * translations, SolveLimb sets the mid joint's angle before aiming the top joint, and
 * ApplyLimbHint swings the whole limb through the top joint alone. Each reads joint positions from
 * the global pose, so a caller that runs one after another has to rebuild that pose from the local
 * one in between. The polynomial functions in front supply the angles and the weight curve.
 */
#include "Modules/Animation/kestrane/human/LimbIK.h"

#include "Modules/Animation/kestrane/human/BoneAxes.h"
#include "Modules/Animation/kestrane/motion/RootMotionOutput.h"
#include "Modules/Animation/kestrane/skeleton/Skeleton.h"

#include <algorithm>
#include <cstring>

namespace kestrane
{
namespace math
{
float PolynomialAcos(float c)
{
    const float magnitude = std::fabs(c);
    // The fmax keeps a c slightly beyond 1 from giving the root of a negative number, and 0, which
    // cannot be divided by, takes pi / 2 directly. For c = -0.5, sqrt(0.75) / 0.5 = 1.732 gives 60
    // degrees, hence 120.
    const float angle =
        magnitude > 0.0f ? PolynomialAtan(std::sqrt(std::fmax(1.0f - c * c, 0.0f)) / magnitude) : 1.5707963f;
    return c < 0.0f ? 3.14159265f - angle : angle;
}

float PolynomialLog2(float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof(bits));
    // The mask drops the sign bit, so x counts by its magnitude. For 8 the stored exponent is 130
    // and m is 0, giving 3; at m = 1 the polynomial reaches 1, so neighbouring powers of two join
    // without a jump.
    const float exponent = (float)((int32_t)((bits >> 23) & 0xFFu) - 127);
    const float m = (float)(bits & 0x7FFFFFu) * (1.0f / 8388608.0f);
    return exponent + 1.4379071f * m + m * m * (0.19438113f * m - 0.6322882f);
}

float PolynomialExp2(float y)
{
    const float whole = std::floor(std::fmin(std::fmax(y, -127.0f), 127.0f));
    const float f = y - whole;
    // The whole part is written straight into the exponent bits. For y = -1.5, whole is -2 and f
    // is 0.5, so the result is 1.4206 * 0.25 = 0.355.
    const uint32_t bits = (uint32_t)((int32_t)whole + 127) << 23;
    float power;
    std::memcpy(&power, &bits, sizeof(power));
    return (1.0f + 0.6822701f * f + 0.31772992f * f * f) * power;
}
} // namespace math

namespace
{
template <class Path> typename Path::V Position(const SkeletonPose* pose, int32_t node)
{
    return Path::Xyz(Path::Load(pose->m_X[(uint32_t)node].t));
}

float Clamp(float v, float lo, float hi)
{
    return std::min(std::max(v, lo), hi);
}

// The interior angle at the joint between sides a and b of a triangle whose third side is c.
float InteriorAngle(float a, float b, float c)
{
    // The clamp turns a third side longer than a + b into a straight joint, so a goal out of reach
    // extends the limb fully. Sides 1, 1, 1 give 60 degrees. Neither a nor b may be 0.
    return math::PolynomialAcos(Clamp((a * a + b * b - c * c) / (a * b) / 2.0f, -1.0f, 1.0f));
}
} // namespace

template <class Path>
void StretchLimb(const Skeleton*, int32_t top, int32_t mid, int32_t end, const float4* goal, const float4* stretch,
                 SkeletonPose* local, SkeletonPose* global)
{
    typedef typename Path::V V;
    const V t = Position<Path>(global, top);
    const float a = Path::Length3(Path::Sub(Position<Path>(global, mid), t));
    const float b = Path::Length3(Path::Sub(Position<Path>(global, end), Position<Path>(global, mid)));
    if (!(a + b > 0.0f))
        return;
    const float r = Path::Length3(Path::Sub(Path::Xyz(Path::Load(*goal)), t)) / (a + b);
    const float s = stretch->x;
    if (!(r > 1.0f - s))
        return;
    // The stretch starts from nothing at r = 1 - s and is full at r = 1 + s, where the limb just
    // reaches the goal. With s 0.1 and r 1, f is 0.5 and k is 1.025. With s 0 the quotient is
    // infinite, f clamps to 1 and k stays 1.
    const float f = Clamp((r - (1.0f - s)) / (2.0f * s), 0.0f, 1.0f);
    const float k = 1.0f + s * f * f;
    for (int32_t node : {mid, end})
        Path::Store(Path::Scale(Path::Load(local->m_X[(uint32_t)node].t), k), local->m_X[(uint32_t)node].t);
}

template <class Path>
void SolveLimb(const Skeleton* skeleton, int32_t top, int32_t mid, int32_t end, const float4* goal,
               SkeletonPose* local, SkeletonPose* global, float weight)
{
    typedef typename Path::V V;
    const V target = Path::Xyz(Path::Load(*goal));
    const V t = Position<Path>(global, top);
    const float a = Path::Length3(Path::Sub(Position<Path>(global, mid), t));
    const float b = Path::Length3(Path::Sub(Position<Path>(global, end), Position<Path>(global, mid)));
    const float d = Path::Length3(Path::Sub(target, t));
    // A bone of no length or a goal on the top joint gives no triangle to solve.
    if (!(a * b > 0.0f && d > 0.0f))
        return;
    const V topStart = Path::Load(local->m_X[(uint32_t)top].q);
    const V midStart = Path::Load(local->m_X[(uint32_t)mid].q);

    // The mid joint keeps its bend and most of its twist but none of its sideways turn.
    const float4 muscles = RotationToMuscles(skeleton, local, mid);
    // Component x, the one HumanTwistBone scales as twist, is kept whole, y is dropped and z is
    // cut to nine tenths.
    const float4 bend(muscles.x, 0.0f, 0.9f * muscles.z, 0.0f);
    MusclesToRotation(skeleton, local, &bend, mid);
    LocalToGlobalChain(skeleton, local, global, end, mid);

    const V m = Position<Path>(global, mid), e = Position<Path>(global, end);
    const float c = Path::Length3(Path::Sub(e, t));
    // The current angle, measured after the muscle change above, less the wanted one. For a = b =
    // 1 with c 1.414 and d 1 that is 90 - 60 = 30 degrees, and a positive turn about the axis
    // below folds the joint further.
    const float turn = InteriorAngle(a, b, c) - InteriorAngle(a, b, d);
    const V axis = Path::Cross(Path::Sub(m, t), Path::Sub(e, m));
    const float axisLength = Path::Length3(axis);
    // A straight limb has no plane to bend in.
    if (axisLength > 0.0f)
    {
        const V bendRotation =
            Path::WithW(Path::Scale(axis, Path::Sin(0.5f * turn) / axisLength), Path::Cos(0.5f * turn));
        float4& midQ = global->m_X[(uint32_t)mid].q;
        Path::Store(Path::NormalizeSafe(Path::QuatMul(bendRotation, Path::Load(midQ))), midQ);
    }
    GlobalToLocalChain(skeleton, global, local, mid, mid);
    float4& midLocal = local->m_X[(uint32_t)mid].q;
    // The blend starts from the rotation saved on entry, so weight 0 also undoes the muscle
    // change. The chain is then refreshed because the top joint must aim the end where the blended
    // bend really puts it.
    Path::Store(math::Nlerp<Path>(midStart, Path::Load(midLocal), weight), midLocal);
    LocalToGlobalChain(skeleton, local, global, end, mid);

    const V reach = Path::Sub(Position<Path>(global, end), t);
    float4& topQ = global->m_X[(uint32_t)top].q;
    Path::Store(Path::QuatMul(math::ShortestArc<Path>(reach, Path::Sub(target, t)), Path::Load(topQ)), topQ);
    GlobalToLocalChain(skeleton, global, local, top, top);
    // This is (1 - weight)^4, the share of the old top rotation that stays: weight 0.5 gives 2^-4
    // = 0.0625, and weight 0 gives 1. At weight 1 the logarithm is -127 and the result exactly 0.
    const float keep = math::PolynomialExp2(std::max(4.0f * math::PolynomialLog2(1.0f - weight), -127.0f));
    float4& topLocal = local->m_X[(uint32_t)top].q;
    Path::Store(math::Nlerp<Path>(Path::Load(topLocal), topStart, keep), topLocal);
}

template <class Path>
void ApplyLimbHint(const Skeleton* skeleton, int32_t top, int32_t mid, int32_t end, const float4* hint,
                   SkeletonPose* local, SkeletonPose* global, float weight, float threshold)
{
    typedef typename Path::V V;
    const V t = Position<Path>(global, top), m = Position<Path>(global, mid), e = Position<Path>(global, end);
    const float length = Path::Length3(Path::Sub(e, t));
    if (!(length > 0.0f))
        return;
    const V n = Path::Scale(Path::Sub(e, t), 1.0f / length);
    // Without their parts along n, both bend directions are perpendicular to the limb's axis, so
    // the arc between them turns about that axis and leaves the end joint in place.
    const auto offAxis = [&](V v) { return Path::Sub(v, Path::Scale(n, Path::Dot3(v, n))); };
    const V bendA = offAxis(Path::Sub(m, t));
    const V bendB = offAxis(Path::Sub(Path::Xyz(Path::Load(*hint)), t));
    const float lengthA = Path::Length3(bendA), lengthB = Path::Length3(bendB);
    if (!(lengthA > 0.0f) || !(lengthB > 0.0f))
        return;
    const float limit = (Path::Length3(Path::Sub(m, t)) + Path::Length3(Path::Sub(e, m))) * threshold;
    if (lengthA <= limit)
        return;
    // The effect fades in between limit and twice limit, so a limb that is straightening does not
    // snap. With limit 0.01 and lengthA 0.015, k is half the weight.
    const float k = (lengthA > 2.0f * limit ? 1.0f : 1.0f - (2.0f * limit - lengthA) / limit) * weight;
    const V r = Path::ScaleVectorPart(math::ShortestArc<Path>(bendA, bendB), k);
    float4& topQ = global->m_X[(uint32_t)top].q;
    Path::Store(Path::NormalizeSafe(Path::QuatMul(r, Path::Load(topQ))), topQ);
    GlobalToLocalChain(skeleton, global, local, top, top);
}

// The templates are defined in this source file, so other files can link only against the paths
// instantiated here.
#define KESTRANE_INSTANTIATE_LIMB(Path)                                                                               \
    template void StretchLimb<Path>(const Skeleton*, int32_t, int32_t, int32_t, const float4*, const float4*,        \
                                    SkeletonPose*, SkeletonPose*);                                                   \
    template void SolveLimb<Path>(const Skeleton*, int32_t, int32_t, int32_t, const float4*, SkeletonPose*,          \
                                  SkeletonPose*, float);                                                             \
    template void ApplyLimbHint<Path>(const Skeleton*, int32_t, int32_t, int32_t, const float4*, SkeletonPose*,      \
                                      SkeletonPose*, float, float);
KESTRANE_INSTANTIATE_LIMB(math::SimdPath)
KESTRANE_INSTANTIATE_LIMB(math::ScalarPath)
} // namespace kestrane
