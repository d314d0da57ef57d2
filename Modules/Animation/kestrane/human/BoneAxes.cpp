/*
 * Converts a joint's local rotation to muscle values and back, aligns bone axes, and builds the
 * Axes record that both conversions read. SetupNodeAxes has to run first, as it writes the pre-
 * and post-rotation, limits, signs and type. RotationToMuscles strips the pre- and post-rotation,
 * splits the rest into three angles and scales them by the limits; MusclesToRotation takes those
 * steps backwards, so a change to one needs its counterpart in the other. A node without axes
 * bypasses this and carries plain half-angle tangents.
 */
#include "Modules/Animation/kestrane/human/BoneAxes.h"

#include "Modules/Animation/kestrane/math/Euler.h"
#include "Modules/Animation/kestrane/math/FastTrig.h"
#include "Modules/Animation/kestrane/skeleton/Skeleton.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Simd/QuaternionToEulerSimd.h"

#include <cmath>

namespace kestrane
{
namespace
{
const float kTangentEpsilon = 1e-6f;
const float kDirectionEpsilon = 1e-15f;
const float kPi = 3.14159265f;
// Just below pi / 2, where the tangent has its pole, so that a joint angle of pi still gives a
// finite half-angle tangent.
const float kHalfAngleLimit = 1.5707954f;

__m128 Quat(const float4& q)
{
    return math::Load(q);
}

float4 Stored(__m128 v)
{
    float4 r;
    math::Store(v, r);
    return r;
}

// q divided by its w, whose magnitude is kept above the epsilon.
float4 HalfAngleTangents(const float4& q)
{
    // A half turn has w = 0 and an infinite tangent; the small divisor keeps the quotients finite.
    const float w = std::fabs(q.w) < kTangentEpsilon ? kTangentEpsilon : q.w;
    return float4(q.x / w, q.y / w, q.z / w, q.w / w);
}

// Each side of zero has its own limit, so zero stays zero in an uneven range: with -40 and 35
// degrees, 17.5 degrees gives 0.5 and -20 gives -0.5. A limit of exactly 0 locks that side to 0
// instead of dividing by it; a limit of the opposite sign passes the angle through.
float AngleToMuscle(float e, float minimum, float maximum)
{
    if (e < 0.0f)
        return minimum < 0.0f ? e / -minimum : (minimum > 0.0f ? e : 0.0f);
    return maximum > 0.0f ? e / maximum : (maximum < 0.0f ? e : 0.0f);
}

// The inverse of AngleToMuscle, except on a locked side, where the angle is 0 whatever the muscle.
// Muscles are not clamped: 2 gives twice the limit.
float MuscleToAngle(float m, float minimum, float maximum)
{
    if (m < 0.0f)
        return minimum < 0.0f ? -minimum * m : (minimum > 0.0f ? m : 0.0f);
    return maximum > 0.0f ? maximum * m : (maximum < 0.0f ? m : 0.0f);
}

// Into [-pi, pi], the sign kept.
float WrapAngle(float e)
{
    // Adding pi first puts the jump at pi instead of at 0. For e = 4, a is 7.142; one full turn
    // comes off, then pi, which leaves -2.283.
    const float a = std::fabs(e) + kPi;
    const float wrapped = a - 2.0f * kPi * std::trunc(a / (2.0f * kPi)) - kPi;
    return e < 0.0f ? -wrapped : wrapped;
}

// The result points into the skeleton's own array; null stands for a node without axes, so callers
// test it before use.
const Axes* AxesOfNode(const Skeleton* skeleton, int32_t node)
{
    const int32_t axesId = skeleton->m_Node[node].m_AxesId;
    return axesId >= 0 ? &skeleton->m_AxesArray[axesId] : nullptr;
}

// x, y, z with the fourth lane cleared.
__m128 Vector3(__m128 v)
{
    return _mm_and_ps(v, _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1)));
}

float Length3(__m128 v)
{
    const __m128 xyz = Vector3(v);
    return std::sqrt(_mm_cvtss_f32(math::Dot4(xyz, xyz)));
}

// There is no test for length zero here; callers compare the cross product with kDirectionEpsilon
// first.
__m128 Normalize3(__m128 v)
{
    return _mm_div_ps(v, _mm_set1_ps(Length3(v)));
}

__m128 SelectedAxis(int32_t selector)
{
    switch (selector)
    {
    case 1: return _mm_setr_ps(1.0f, 0.0f, 0.0f, 0.0f);
    case 2: return _mm_setr_ps(0.0f, 1.0f, 0.0f, 0.0f);
    case 3: return _mm_setr_ps(0.0f, 0.0f, 1.0f, 0.0f);
    case -1: return _mm_setr_ps(-1.0f, 0.0f, 0.0f, 0.0f);
    case -2: return _mm_setr_ps(0.0f, -1.0f, 0.0f, 0.0f);
    // A selector of 0 would land here too, which is why SetupNodeAxes tests for it before calling.
    default: return _mm_setr_ps(0.0f, 0.0f, -1.0f, 0.0f);
    }
}

// The rotation whose matrix has the columns x, y, z.
__m128 FrameToQuaternion(__m128 x, __m128 y, __m128 z)
{
    float4 cx = Stored(x), cy = Stored(y), cz = Stored(z);
    const Matrix3x3f m(cx.x, cy.x, cz.x, cx.y, cy.y, cz.y, cx.z, cy.z, cz.z);
    Quaternionf q;
    MatrixToQuaternion(m, q);
    return _mm_setr_ps(q.x, q.y, q.z, q.w);
}
} // namespace

float4 RotationToMuscles(const Skeleton* skeleton, const SkeletonPose* pose, int32_t node)
{
    const float4& q = pose->m_X[node].q;
    const Axes* axes = AxesOfNode(skeleton, node);
    if (axes == nullptr)
        return HalfAngleTangents(q);

    // Undoes q = pre * r * conj(post), which leaves the joint's own rotation r in the axes frame.
    const float4 r = Stored(
        math::QuatNormalizeSafe(math::QuatMul(math::QuatMul(math::QuatConj(Quat(axes->m_PreQ)), Quat(q)), Quat(axes->m_PostQ))));
    float e[3];
    if (axes->m_Type == 3)
    {
        const Vector4f euler = QuaternionToEulerSimd(Quaternionf(r.x, r.y, r.z, r.w), 0);
        e[0] = euler.x;
        e[1] = euler.y;
        e[2] = euler.z;
    }
    else
    {
        const float4 t = HalfAngleTangents(r);
        float v[3] = {t.x, t.y, t.z};
        // Solves the twist mixing of MusclesToRotation for its inputs. For type 1 and t = (0.5,
        // 0.4, 0.3), twist is 1.25, y is (0.4 - 0.15) / 1.25 = 0.2 and z is (0.3 + 0.2) / 1.25 =
        // 0.4. The divisor is at least 1, so it cannot vanish.
        const float twist = 1.0f + t.x * t.x;
        if (axes->m_Type == 1)
        {
            v[1] = (t.y - t.x * t.z) / twist;
            v[2] = (t.z + t.x * t.y) / twist;
        }
        else if (axes->m_Type == 2)
        {
            v[1] = (t.y + t.x * t.z) / twist;
            v[2] = (t.z - t.x * t.y) / twist;
        }
        // Signs come after the untwisting here and before the twisting on the way back; swapping
        // the order on one side alone would break the round trip.
        const float sgn[3] = {axes->m_Sgn.x, axes->m_Sgn.y, axes->m_Sgn.z};
        for (int i = 0; i < 3; ++i)
            e[i] = 2.0f * atanf(sgn[i] < 0.0f ? -v[i] : v[i]);
    }
    const Limit& limit = axes->m_Limit;
    return float4(AngleToMuscle(e[0], limit.m_Min.x, limit.m_Max.x), AngleToMuscle(e[1], limit.m_Min.y, limit.m_Max.y),
                  AngleToMuscle(e[2], limit.m_Min.z, limit.m_Max.z), 0.0f);
}

void MusclesToRotation(const Skeleton* skeleton, SkeletonPose* pose, const float4* muscles, int32_t node)
{
    const float4& m = *muscles;
    float4& q = pose->m_X[node].q;
    const Axes* axes = AxesOfNode(skeleton, node);
    if (axes == nullptr)
    {
        // Reverses HalfAngleTangents: normalising the three tangents with w = 1 restores the unit
        // quaternion, up to its overall sign.
        q = Stored(math::QuatNormalizeSafe(_mm_setr_ps(m.x, m.y, m.z, 1.0f)));
        return;
    }

    __m128 r;
    if (axes->m_Type == 3)
        r = Quat(math::EulerToQuaternion(_mm_setr_ps(m.x, m.y, m.z, 0.0f), 0));
    else
    {
        const Limit& limit = axes->m_Limit;
        const float e[3] = {MuscleToAngle(m.x, limit.m_Min.x, limit.m_Max.x),
                            MuscleToAngle(m.y, limit.m_Min.y, limit.m_Max.y),
                            MuscleToAngle(m.z, limit.m_Min.z, limit.m_Max.z)};
        float h[3];
        for (int i = 0; i < 3; ++i)
        {
            // A muscle past its limit can reach beyond half a turn: 5 on a 45 degree limit is 225
            // degrees, wrapped to -135, so half is -1.178.
            const float half = 0.5f * WrapAngle(e[i]);
            h[i] = half < -kHalfAngleLimit ? -kHalfAngleLimit : (half > kHalfAngleLimit ? kHalfAngleLimit : half);
        }
        float4 t = Stored(math::FastTan(_mm_setr_ps(h[0], h[1], h[2], 0.0f)));
        if (axes->m_Sgn.x < 0.0f)
            t.x = -t.x;
        if (axes->m_Sgn.y < 0.0f)
            t.y = -t.y;
        if (axes->m_Sgn.z < 0.0f)
            t.z = -t.z;
        float4 v = t;
        if (axes->m_Type == 1)
        {
            // The product of a swing (0, t.y, t.z, 1) and a twist (t.x, 0, 0, 1), the twist acting
            // first; type 2 swaps the factors, which flips the added terms. For t = (0.5, 0.2,
            // 0.4), y is 0.2 + 0.2 = 0.4 and z is 0.4 - 0.1 = 0.3.
            v.y = t.y + t.x * t.z;
            v.z = t.z - t.x * t.y;
        }
        else if (axes->m_Type == 2)
        {
            v.y = t.y - t.x * t.z;
            v.z = t.z + t.x * t.y;
        }
        r = math::QuatNormalizeSafe(_mm_setr_ps(v.x, v.y, v.z, 1.0f));
    }
    q = Stored(math::QuatNormalizeSafe(
        math::QuatMul(math::QuatMul(Quat(axes->m_PreQ), r), math::QuatConj(Quat(axes->m_PostQ)))));
}

void AlignBoneAxis(const Skeleton* skeleton, const float4& reference, float4& rotation, int32_t node)
{
    const Axes* axes = AxesOfNode(skeleton, node);
    if (axes == nullptr)
        return;
    const __m128 unitX = _mm_setr_ps(1.0f, 0.0f, 0.0f, 0.0f);
    const __m128 post = Quat(axes->m_PostQ);
    // The bone axis is the x axis of the frame that the post-rotation adds to the node's rotation.
    const __m128 x1 = math::QuatRotate(math::QuatMul(Quat(reference), post), unitX);
    const __m128 x2 = math::QuatRotate(math::QuatMul(Quat(rotation), post), unitX);
    // The shortest arc from x2 onto x1.
    const float w = _mm_cvtss_f32(math::Dot4(Vector3(x2), Vector3(x1))) + Length3(x2) * Length3(x1);
    // For unit axes at angle a the cross product has length sin a and w is 1 + cos a, a ratio of
    // tan(a / 2). At 90 degrees both are 1, which normalises to a quarter turn.
    const float4 c = Stored(math::Cross3(x2, x1));
    const __m128 arc = math::QuatNormalizeSafe(_mm_setr_ps(c.x, c.y, c.z, w));
    rotation = Stored(math::QuatMul(arc, Quat(rotation)));
}

// With all muscles at 0, the record built here gives the local rotation conj(parentQ) * preQ *
// nodeQ: the node's global rotation in this pose, turned by the pre-rotation. The pose must be
// global, since both rotations and the child offset are taken in one common space.
float4 SetupNodeAxes(Skeleton* skeleton, const SkeletonPose* globalPose, const AxesDescription& description,
                     int32_t node, int32_t child, bool side, const float4& factor)
{
    const int32_t axesId = skeleton->m_Node[node].m_AxesId;
    if (axesId < 0)
        return factor;
    Axes& axes = skeleton->m_AxesArray[axesId];
    const int32_t parent = skeleton->m_Node[node].m_ParentId;
    const __m128 parentQ = parent >= 0 ? Quat(globalPose->m_X[parent].q) : _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f);
    const __m128 nodeQ = Quat(globalPose->m_X[node].q);

    const float toRadians = 0.017453292f;
    axes.m_Limit.m_Min = float3(description.m_Min[0] * toRadians, description.m_Min[1] * toRadians,
                                description.m_Min[2] * toRadians, 0.0f);
    axes.m_Limit.m_Max = float3(description.m_Max[0] * toRadians, description.m_Max[1] * toRadians,
                                description.m_Max[2] * toRadians, 0.0f);
    const float mirror = side ? 1.0f : -1.0f;
    // Mirroring flips x and z and keeps y: (-1, 1, -1) becomes (1, 1, 1).
    axes.m_Sgn = float3(description.m_Sgn[0] * mirror, description.m_Sgn[1], description.m_Sgn[2] * mirror, 0.0f);
    axes.m_Type = (uint32_t)description.m_Type;

    __m128 x = _mm_setr_ps(1.0f, 0.0f, 0.0f, 0.0f);
    __m128 y = _mm_setr_ps(0.0f, 1.0f, 0.0f, 0.0f);
    __m128 z = _mm_setr_ps(0.0f, 0.0f, 1.0f, 0.0f);
    float length = 1.0f;
    const __m128 mainAxis = _mm_setr_ps(description.m_MainAxis[0], description.m_MainAxis[1], description.m_MainAxis[2], 0.0f);
    if (child >= 0)
    {
        const __m128 offset =
            Vector3(_mm_sub_ps(math::Load(globalPose->m_X[child].t), math::Load(globalPose->m_X[node].t)));
        // A negative factor reverses the direction, for a child that lies behind the bone.
        const __m128 d = _mm_mul_ps(offset, _mm_set1_ps(factor.x));
        const float dLength = Length3(d);
        // A zero offset, or one parallel to the main axis, fixes no frame; the unit frame and
        // length 1 then stay.
        if (dLength > kDirectionEpsilon && Length3(math::Cross3(mainAxis, d)) > kDirectionEpsilon)
        {
            x = _mm_div_ps(d, _mm_set1_ps(dLength));
            // z becomes the part of the main axis at right angles to the bone: main axis (0, 1, 0)
            // and x = (1, 0, 0) give y = (0, 0, -1) and z = (0, 1, 0).
            y = Normalize3(math::Cross3(mainAxis, x));
            z = math::Cross3(x, y);
            length = dLength;
        }
    }
    // A selected axis replaces the frame found from the child but keeps the length measured there.
    if (description.m_AxisSelector != 0)
    {
        const __m128 a = SelectedAxis(description.m_AxisSelector);
        if (Length3(math::Cross3(mainAxis, a)) > kDirectionEpsilon)
        {
            x = a;
            y = Normalize3(math::Cross3(mainAxis, a));
            z = math::Cross3(a, y);
        }
    }
    axes.m_Length = std::fabs(factor.x) * length;

    const __m128 frame = FrameToQuaternion(x, y, z);
    const float* pre = description.m_PreQ;
    // Negating w alone gives the negated conjugate, which is the same rotation as the inverse.
    const __m128 preQ = _mm_setr_ps(pre[0], pre[1], pre[2], side ? pre[3] : -pre[3]);
    axes.m_PostQ = Stored(math::QuatNormalizeSafe(math::QuatMul(math::QuatConj(nodeQ), frame)));
    axes.m_PreQ = Stored(math::QuatNormalizeSafe(math::QuatMul(math::QuatMul(math::QuatConj(parentQ), preQ), frame)));
    return axes.m_PreQ;
}
} // namespace kestrane
