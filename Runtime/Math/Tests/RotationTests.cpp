/*
 * Tests conversions between Euler angles, quaternions and matrices, along with interpolation,
 * matrix inversion and the 3x3 singular value decomposition. Most tests build a rotation one way,
 * convert it, and compare it with a second route to the same result. The Euler conversion exists
 * in a scalar form and in SIMD forms that take the order at run time, at compile time, or four
 * quaternions at once. The scalar and SIMD forms agree away from gimbal lock but split the angles
 * differently at it, whereas the SIMD forms must match each other bit for bit.
 */
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Simd/QuaternionToEulerSimd.h"
#include "Runtime/Math/Simd/Svd3x3.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace
{
// Quaternions equal up to sign.
bool SameRotation(const Quaternionf& a, const Quaternionf& b, float epsilon = 1e-5f)
{
    // Negating all four components leaves the rotation unchanged, so a conversion may return
    // either sign.
    return CompareApproximately(a, b, epsilon) || CompareApproximately(a, -b, epsilon);
}

bool NearMatrix(const Matrix3x3f& a, const Matrix3x3f& b, float epsilon)
{
    for (int i = 0; i < 9; ++i)
    {
        // Written as a negated <= so that a NaN element counts as a mismatch. An epsilon of 0 asks
        // for equal elements.
        if (!(std::fabs(a[i] - b[i]) <= epsilon))
            return false;
    }
    return true;
}

Matrix3x3f Diagonal3(float a, float b, float c)
{
    return Matrix3x3f(a, 0, 0, 0, b, 0, 0, 0, c);
}

Quaternionf AxisAngle(Vector3f axis, float angle)
{
    // Normalised here so callers can pass axes such as (1, 2, 3). The result is a reference built
    // from the half-angle formula, without the conversions under test.
    axis = Normalize(axis);
    return Quaternionf(axis.x * std::sin(angle / 2), axis.y * std::sin(angle / 2), axis.z * std::sin(angle / 2),
                       std::cos(angle / 2));
}

// The component that carries the asin angle for each order (the axis applied second).
constexpr int kMiddleAxis[kRotationOrderCount] = {1, 2, 2, 0, 0, 1};
} // namespace

TEST(Rotation, EulerRoundTripsForEveryOrder)
{
    // Angles survive the round trip only while the middle one stays within 90 degrees and the
    // outer ones within 180. Beyond that, another triple describes the same rotation.
    const Vector3f angles[] = {{0.3f, -1.2f, 2.5f}, {-2.9f, 0.7f, -0.1f}, {1.0f, 1.5f, -3.0f}, {0, 0, 0}};
    for (int order = 0; order < kRotationOrderCount; ++order)
    {
        for (Vector3f e : angles)
        {
            // Keep the middle (asin) angle inside +-89 degrees.
            e[kMiddleAxis[order]] = Clamp(e[kMiddleAxis[order]], -1.55f, 1.55f);
            const Quaternionf q = EulerToQuaternion(e, order);
            EXPECT_TRUE(CompareApproximately(e, QuaternionToEuler(q, order), 2e-4f)) << "order " << order;

            // The fourth component of the result is not part of the comparison.
            const Vector4f simd = QuaternionToEulerSimd(q, order);
            EXPECT_TRUE(CompareApproximately(e, Vector3f(simd.x, simd.y, simd.z), 2e-4f)) << "order " << order;
        }
    }
}

TEST(Rotation, EulerOrdersComposeAxisRotations)
{
    // Order 4 (the engine's): z applied first, then x, then y.
    const Vector3f e(0.4f, -0.9f, 1.3f);
    const Quaternionf qx = AxisAngle(Vector3f::xAxis, e.x), qy = AxisAngle(Vector3f::yAxis, e.y),
                      qz = AxisAngle(Vector3f::zAxis, e.z);
    // In a quaternion product the right factor acts first, so qy * qx * qz turns about z, then x,
    // then y.
    EXPECT_TRUE(CompareApproximately(qy * qx * qz, EulerToQuaternion(e, kOrderZXY)));
    EXPECT_TRUE(CompareApproximately(qz * qy * qx, EulerToQuaternion(e, kOrderXYZ)));
    const Vector3f v(1, 2, 3);
    // Calling without an order also pins the default to the z, x, y sequence.
    EXPECT_TRUE(CompareApproximately(RotateVectorByQuat(qy, RotateVectorByQuat(qx, RotateVectorByQuat(qz, v))),
                                     RotateVectorByQuat(EulerToQuaternion(e), v), 1e-5f));
}

TEST(Rotation, GimbalLockZeroesTheFirstAppliedAxis)
{
    const float half = kPI / 2;
    // Order 4 at +-90 degrees about x: the y and z rotations become one.
    EXPECT_TRUE(CompareApproximately(Vector3f(half, 0.5f - 0.7f, 0),
                                     QuaternionToEuler(EulerToQuaternion(Vector3f(half, 0.5f, 0.7f), 4), 4), 1e-3f));
    EXPECT_TRUE(CompareApproximately(Vector3f(-half, 0.5f + 0.7f, 0),
                                     QuaternionToEuler(EulerToQuaternion(Vector3f(-half, 0.5f, 0.7f), 4), 4), 1e-3f));

    for (int order = 0; order < kRotationOrderCount; ++order)
    {
        Vector3f e(0.3f, 0.6f, -0.8f);
        // With the middle angle at -90 degrees many angle triples give one rotation, so the
        // rotations are compared and not the angles.
        e[kMiddleAxis[order]] = -half;
        const Quaternionf q = EulerToQuaternion(e, order);
        const Vector3f back = QuaternionToEuler(q, order);
        // The tolerance is loose because arcsine is steep near 1: an error of 1e-7 in the sine
        // becomes about 4.5e-4 radians.
        EXPECT_TRUE(SameRotation(q, EulerToQuaternion(back, order), 1e-3f)) << "order " << order;
    }
}

TEST(Rotation, EulerBranchThresholdAndInvalidOrder)
{
    // Order 0 with z = 0: t = xz - yw = -y for w = 1. A small x makes the regular X non-zero, while the
    // singular branch zeroes X.
    const struct
    {
        float t;
        bool singular;
    } cases[] = {{0.4999f, false}, {-0.4999f, false}, {0.49999905f, true}, {-0.49999905f, true}};
    for (const auto& c : cases)
    {
        // Setting y to -c.t makes the tested term equal to c.t. The quaternion is deliberately not
        // of unit length, so the threshold is hit directly.
        const Vector3f e = QuaternionToEuler(Quaternionf(1e-3f, -c.t, 0.0f, 1.0f), kOrderXYZ);
        EXPECT_EQ(c.singular, e.x == 0.0f) << c.t;
    }
    // Valid orders run from 0 to 5. The neighbours on both sides return zero angles and must not
    // index a table.
    EXPECT_EQ(Vector3f::zero, QuaternionToEuler(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f), 6));
    EXPECT_EQ(Vector3f::zero, QuaternionToEuler(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f), -1));
}

TEST(RotationSimd, GimbalLockPutsTheRotationOnTheFirstAxis)
{
    const float half = kPI / 2;
    // The SIMD form zeroes the axis applied last, the scalar form the one applied first. For order
    // z, x, y with x at 90 degrees only y - z matters: 0.5 - 0.7 = -0.2 comes back as y = 0, z =
    // 0.2 here, but as y = -0.2, z = 0 from the scalar form. Do not compare the two forms' angles
    // at lock.
    const struct
    {
        int order;
        Vector3f in, expected;
    } cases[] = {
        {kOrderXYZ, {0.3f, half, 0.7f}, {-0.4f, half, 0.0f}},
        {kOrderXYZ, {0.3f, -half, 0.7f}, {1.0f, -half, 0.0f}},
        {kOrderZXY, {half, 0.5f, 0.7f}, {half, 0.0f, 0.2f}},
    };
    for (const auto& c : cases)
    {
        const Vector4f e = QuaternionToEulerSimd(EulerToQuaternion(c.in, c.order), c.order);
        EXPECT_TRUE(CompareApproximately(c.expected, Vector3f(e.x, e.y, e.z), 2e-3f))
            << e.x << " " << e.y << " " << e.z;
    }
}

TEST(RotationSimd, BranchThresholdOnTheMiddleAngle)
{
    // The last-applied axis (z for order 0) is zeroed only in the singular case.
    const Vector4f regular = QuaternionToEulerSimd(EulerToQuaternion(Vector3f(0.3f, 89.88f * kDeg2Rad, 0.7f), 0), 0);
    EXPECT_NE(0.0f, regular.z);
    const Vector4f singular = QuaternionToEulerSimd(EulerToQuaternion(Vector3f(0.3f, 89.89f * kDeg2Rad, 0.7f), 0), 0);
    EXPECT_EQ(0.0f, singular.z);
}

TEST(RotationSimd, FixedOrderFormGivesTheRunTimeFormsBits)
{
    // Entries must follow the numeric values of the orders, since the loop indexes this table with
    // the run-time order. The pointer type also picks the one-quaternion overload over the
    // four-lane one.
    Vector4f (*const fixed[kRotationOrderCount])(const Quaternionf&) = {
        &QuaternionToEulerSimd<kOrderXYZ>, &QuaternionToEulerSimd<kOrderXZY>, &QuaternionToEulerSimd<kOrderYZX>,
        &QuaternionToEulerSimd<kOrderYXZ>, &QuaternionToEulerSimd<kOrderZXY>, &QuaternionToEulerSimd<kOrderZYX>};
    const float half = kPI / 2;
    for (int order = 0; order < kRotationOrderCount; ++order)
    {
        // Four triples per order: exactly at lock on both sides, just short of the threshold and
        // just past it.
        Vector3f locked(0.3f, 0.6f, -0.8f), lockedNegative(-1.1f, 0.2f, 2.4f), nearLock(0.3f, 0.6f, -0.8f),
            pastLock(0.3f, 0.6f, -0.8f);
        locked[kMiddleAxis[order]] = half;
        lockedNegative[kMiddleAxis[order]] = -half;
        nearLock[kMiddleAxis[order]] = 89.88f * kDeg2Rad;
        pastLock[kMiddleAxis[order]] = 89.89f * kDeg2Rad;
        const Quaternionf regular = EulerToQuaternion(Vector3f(0.4f, -0.9f, 1.3f), order);
        // Scaled quaternions are included because inputs need not have unit length, and the
        // all-zero one because it has no direction to normalise.
        const Quaternionf cases[] = {
            Quaternionf::identity(),
            regular,
            -regular,
            regular * 3.0f,
            regular * 0.01f,
            EulerToQuaternion(locked, order),
            EulerToQuaternion(lockedNegative, order),
            EulerToQuaternion(locked, order) * 2.5f,
            EulerToQuaternion(lockedNegative, order) * 0.2f,
            EulerToQuaternion(nearLock, order),
            EulerToQuaternion(pastLock, order),
            Quaternionf(0.5f, 0.5f, 0.5f, 0.5f),
            Quaternionf(0.0f, 0.0f, 0.0f, 0.0f),
            Quaternionf(1.0f, 0.0f, 0.0f, 0.0f),
            Quaternionf(0.0f, -1.0f, 0.0f, 0.0f),
            Quaternionf(0.0f, 0.0f, 0.0f, -4.0f),
        };
        for (const Quaternionf& q : cases)
        {
            const Vector4f a = fixed[order](q), b = QuaternionToEulerSimd(q, order);
            for (int i = 0; i < 4; ++i)
            {
                // Comparing bits is stricter than ==, which would treat 0 and -0 as equal and
                // report a NaN as different from itself.
                uint32_t bitsA, bitsB;
                std::memcpy(&bitsA, &a[i], sizeof bitsA);
                std::memcpy(&bitsB, &b[i], sizeof bitsB);
                EXPECT_EQ(bitsB, bitsA) << "order " << order << " component " << i << " of " << q.x << " " << q.y << " "
                                        << q.z << " " << q.w;
            }
        }
    }
}

namespace
{
float FromBits(uint32_t bits)
{
    // Copying the bytes gives access to values that are awkward to write as literals, such as
    // subnormals or a NaN with a chosen payload.
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

uint32_t BitsOf(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Whether the conversion of q meets a NaN on the way: a NaN component, or a product or sum of its matrix terms
// that is one (infinities that cancel, zero times infinity).
bool MeetsNaN(const Quaternionf& q)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float xx = x * x, yy = y * y, zz = z * z, ww = w * w;
    // These are the sums and products the rotation matrix needs. For (inf, 0, 0, 1) the term x * y
    // - z * w already contains inf * 0, which is NaN. For (1e19, -3e18, 2e19, 1e19) zz overflows
    // to infinity but no term becomes NaN, so that case still has to match exactly.
    const float terms[] = {x,
                           y,
                           z,
                           w,
                           ww + xx - yy - zz,
                           ww - xx + yy - zz,
                           ww - xx - yy + zz,
                           x * y - z * w,
                           x * y + z * w,
                           z * x + y * w,
                           z * x - y * w,
                           y * z - x * w,
                           y * z + x * w,
                           w * x,
                           w * y,
                           w * z,
                           ww - xx,
                           ww - yy,
                           ww - zz};
    for (float t : terms)
        if (std::isnan(t))
            return true;
    return false;
}

// Where a NaN arose, which of two NaNs an operation passes on (and so the sign of a zero angle made from it)
// follows the compiler's order of the operands: both forms give a NaN, or both a zero.
bool SameNaNOutcome(float a, float b)
{
    // The comparison with 0 accepts either sign of zero. A NaN against a zero is still a
    // difference.
    return (std::isnan(a) && std::isnan(b)) || (a == 0.0f && b == 0.0f);
}

// The four-lane form of one order over the cases, each case in every lane beside other cases, against the
// one-quaternion form's bits; the number of components that differ. Where a NaN arose on the way, a NaN
// against a NaN and a zero against a zero count as the same.
template <int Order> int LaneFormDifferences(const std::vector<Quaternionf>& cases)
{
    int differences = 0;
    const size_t n = cases.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t lane = 0; lane < 4; ++lane)
        {
            // Case i in lane `lane`, its neighbours in the others.
            Quaternionf q[4];
            // Slot k == lane receives case i. Adding n before subtracting keeps the unsigned index
            // from wrapping: for i = 0, k = 0 and lane = 3 it is n - 3. The list must therefore
            // hold at least three cases.
            for (size_t k = 0; k < 4; ++k)
                q[k] = cases[(i + n + k - lane) % n];
            // Each register holds one axis for four quaternions. The setr intrinsics put their
            // first argument in lane 0, so lane numbers match the indices of q.
            __m128 angles[3];
            QuaternionToEulerSimd<Order>(
                _mm_setr_ps(q[0].x, q[1].x, q[2].x, q[3].x), _mm_setr_ps(q[0].y, q[1].y, q[2].y, q[3].y),
                _mm_setr_ps(q[0].z, q[1].z, q[2].z, q[3].z), _mm_setr_ps(q[0].w, q[1].w, q[2].w, q[3].w), angles);
            // The aligned store below requires 16-byte alignment.
            alignas(16) float lanes[3][4];
            for (int axis = 0; axis < 3; ++axis)
                _mm_store_ps(lanes[axis], angles[axis]);
            // Regular, locked and NaN cases sit side by side in the lanes, so a branch decided for
            // one lane that affects another shows up as a difference.
            const Vector4f expected = QuaternionToEulerSimd<Order>(q[lane]);
            const bool nan = MeetsNaN(q[lane]);
            for (int axis = 0; axis < 3; ++axis)
                if (BitsOf(lanes[axis][lane]) != BitsOf(expected[axis]) &&
                    !(nan && SameNaNOutcome(lanes[axis][lane], expected[axis])))
                {
                    // All differences are counted, but no more than ten per order are printed,
                    // which keeps a broad failure readable.
                    if (++differences <= 10)
                        ADD_FAILURE() << "order " << Order << " axis " << axis << " lane " << lane << " of "
                                      << q[lane].x << " " << q[lane].y << " " << q[lane].z << " " << q[lane].w << ": "
                                      << lanes[axis][lane] << " against " << expected[axis];
                }
        }
    return differences;
}

template <int... Orders>
int LaneFormDifferences(const std::vector<Quaternionf>& cases, std::integer_sequence<int, Orders...>)
{
    // Adds the counts of all orders in the pack, so the sum is 0 only when each order matches. The
    // fold needs at least one order.
    return (LaneFormDifferences<Orders>(cases) + ...);
}
} // namespace

TEST(RotationSimd, FourLaneFormGivesTheOneQuaternionFormsBits)
{
    const float half = kPI / 2, inf = std::numeric_limits<float>::infinity(),
                nan = std::numeric_limits<float>::quiet_NaN();
    // Hand-picked edges: signed zeros, half and quarter turns, subnormals, overflow and non-finite
    // values. FromBits(1) is the smallest positive float and 0x007fffff the largest subnormal.
    // Squaring 3e38 overflows to infinity, and the differences of such squares become NaN.
    std::vector<Quaternionf> cases = {
        Quaternionf::identity(),
        Quaternionf(0.0f, 0.0f, 0.0f, 0.0f),
        Quaternionf(-0.0f, -0.0f, -0.0f, -0.0f),
        Quaternionf(-0.0f, 0.0f, -0.0f, 1.0f),
        Quaternionf(1.0f, 0.0f, 0.0f, 0.0f),
        Quaternionf(0.0f, -1.0f, 0.0f, 0.0f),
        Quaternionf(0.0f, 0.0f, 1.0f, 0.0f),
        Quaternionf(0.0f, 0.0f, 0.0f, -4.0f),
        Quaternionf(0.5f, 0.5f, 0.5f, 0.5f),
        Quaternionf(-0.5f, 0.5f, -0.5f, 0.5f),
        Quaternionf(0.70710677f, 0.0f, 0.0f, 0.70710677f),
        Quaternionf(0.0f, 0.70710677f, 0.0f, -0.70710677f),
        Quaternionf(0.0f, 0.0f, -0.70710677f, 0.70710677f),
        Quaternionf(1e-20f, -1e-20f, 1e-20f, 1e-20f),
        Quaternionf(FromBits(1), FromBits(0x80000001u), 0.0f, FromBits(0x007fffffu)),
        Quaternionf(1e19f, -3e18f, 2e19f, 1e19f),
        Quaternionf(3e38f, 3e38f, -3e38f, 3e38f),
        Quaternionf(inf, 0.0f, 0.0f, 1.0f),
        Quaternionf(0.0f, -inf, 0.0f, 0.0f),
        Quaternionf(inf, inf, inf, inf),
        Quaternionf(nan, 0.0f, 0.0f, 1.0f),
        Quaternionf(0.0f, 0.0f, 0.0f, -nan),
        Quaternionf(0.1f, FromBits(0xffc00001u), 0.3f, 0.9f),
    };
    // Per order: at, near and past gimbal lock on both sides, scaled, and the far side of the sphere.
    for (int order = 0; order < kRotationOrderCount; ++order)
        for (float middle : {half, -half, 89.88f * kDeg2Rad, -89.88f * kDeg2Rad, 89.89f * kDeg2Rad, -89.89f * kDeg2Rad,
                             89.9999f * kDeg2Rad})
        {
            Vector3f e(0.3f, 0.6f, -0.8f);
            // Replaces just the middle angle, because that is the one whose sine decides between
            // the regular and the locked branch.
            e[kMiddleAxis[order]] = middle;
            const Quaternionf q = EulerToQuaternion(e, order);
            // The negative factor gives the same rotation from the opposite quaternion; the other
            // two change the length.
            for (float scale : {1.0f, -1.0f, 2.5f, 0.2f})
                cases.push_back(q * scale);
        }
    // Random rotations, random raw bit patterns (NaNs, infinities and subnormals among them), and random
    // components around the lock threshold's |s| = 0.9999980.
    std::mt19937 random(20270103);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    // The fixed seed repeats the sequence from run to run. Between compilers the cases may still
    // differ, as the order in which constructor arguments draw their numbers is unspecified, so
    // use the components printed on failure to reproduce one.
    for (int i = 0; i < 4000; ++i)
    {
        const Quaternionf q(unit(random), unit(random), unit(random), unit(random));
        cases.push_back(q);
        cases.push_back(Normalize(q));
        // Raw bits spread over the whole exponent range, which the unit distribution above hardly
        // touches.
        cases.push_back(Quaternionf(FromBits(random()), FromBits(random()), FromBits(random()), FromBits(random())));
        // Two components near 1/sqrt(2) and two near 0 put s near +-1 for some order.
        const float spread = i % 2 != 0 ? 1e-3f : 1e-6f;
        const float big = 0.70710677f + unit(random) * spread, small = unit(random) * spread;
        // With x and w near 0.7071068, 2 * x * w is about 1, the sine of the middle angle for an
        // order whose middle axis is x.
        cases.push_back(Quaternionf(big, small, unit(random) * 1e-3f, big));
        // Here y * z is about -0.5, which puts the same kind of sine near the negative end.
        cases.push_back(Quaternionf(small, -big, big, unit(random) * 1e-3f));
    }
    EXPECT_EQ(0, LaneFormDifferences(cases, std::make_integer_sequence<int, kRotationOrderCount>()));
}

TEST(Rotation, MatrixConversions)
{
    const Quaternionf q = Normalize(Quaternionf(0.3f, -0.5f, 0.2f, 0.8f));
    Matrix4x4f m;
    QuaternionToMatrix(q, m);
    const Vector3f v(1, -2, 0.5f);
    // The matrix has to turn a vector just as the quaternion does directly; a transposed matrix
    // would turn it the other way.
    EXPECT_TRUE(CompareApproximately(RotateVectorByQuat(q, v), m.MultiplyVector3(v), 1e-5f));
    EXPECT_TRUE(SameRotation(q, Matrix4x4ToQuaternion(m)));

    // Trace -1: the largest-diagonal branch with i = 0.
    Matrix3x3f halfTurnX = Diagonal3(1, -1, -1);
    Quaternionf r;
    MatrixToQuaternion(halfTurnX, r);
    EXPECT_EQ(Quaternionf(1, 0, 0, 0), r);

    // Every branch of the trace test.
    const Quaternionf samples[] = {AxisAngle(Vector3f(0, 1, 0), 3.0f), AxisAngle(Vector3f(0, 0, 1), -3.0f),
                                   AxisAngle(Vector3f(1, 1, 0), 2.9f), AxisAngle(Vector3f(1, 2, 3), 0.4f)};
    // The trace is 1 + 2 cos(angle). For 3.0 radians that is about -0.98, so the largest diagonal
    // element picks the branch: y, then z. The axis (1, 1, 0) makes x and y tie. For 0.4 radians
    // the trace is about 2.84 and the positive branch runs.
    for (const Quaternionf& s : samples)
    {
        Matrix3x3f m3;
        QuaternionToMatrix3x3(s, m3);
        MatrixToQuaternion(m3, r);
        EXPECT_TRUE(SameRotation(s, r));
    }
}

TEST(Rotation, TRSAndItsInverse)
{
    const Quaternionf q = Normalize(Quaternionf(-0.2f, 0.4f, 0.1f, 0.7f));
    const Vector3f t(3, -1, 2);
    Matrix4x4f tr, inverse;
    tr.SetTR(t, q);
    // Takes the same translation and rotation as SetTR and must build the inverse from them, so
    // that the product is the identity.
    inverse.SetTRInverse(t, q);
    Matrix4x4f product = tr;
    product *= inverse;
    EXPECT_TRUE(CompareApproximately(product, Matrix4x4f::identity, 1e-5f));

    Matrix4x4f trs;
    trs.SetTRS(t, q, Vector3f(2, 3, 4));
    const Vector3f p(1, 1, 1);
    // Scale acts first, then rotation, then translation: (1, 1, 1) becomes (2, 3, 4) before it is
    // turned and moved.
    EXPECT_TRUE(CompareApproximately(t + RotateVectorByQuat(q, Vector3f(2, 3, 4)), trs.MultiplyPoint3(p), 1e-5f));
}

TEST(Rotation, ExtractRotationRemovesScaleAndMirroring)
{
    EXPECT_TRUE(SameRotation(Quaternionf::identity(), ExtractRotation(Matrix4x4f().SetScale(Vector3f(2, 2, 2)))));

    const Quaternionf q = Normalize(Quaternionf(0.1f, 0.7f, -0.3f, 0.6f));
    Matrix4x4f scaled;
    scaled.SetTRS(Vector3f(1, 2, 3), q, Vector3f(0.5f, 2, 3));
    // Unequal scales stretch the columns by different amounts, so the rotation comes back only if
    // they are undone column by column.
    EXPECT_TRUE(SameRotation(q, ExtractRotation(scaled), 1e-4f));

    // A mirror cannot be repaired by column scaling; the decomposition still yields a unit quaternion.
    const Quaternionf mirrored = ExtractRotation(Matrix4x4f().SetScale(Vector3f(-1, 1, 1)));
    // Just the length is checked, because a mirror has no single matching rotation.
    EXPECT_NEAR(1.0f, Magnitude(mirrored), 1e-5f);
}

TEST(Rotation, LookAndFromToRotations)
{
    // A recognisable value that shows the failing calls leave the output alone.
    Quaternionf q(9, 9, 9, 9);
    // Forward parallel to up, and a zero forward, leave no side axis to build from, so both calls
    // fail.
    EXPECT_FALSE(LookRotationToQuaternion(Vector3f(0, 1, 0), Vector3f(0, 1, 0), q));
    EXPECT_FALSE(LookRotationToQuaternion(Vector3f(0, 0, 0), Vector3f(0, 1, 0), q));
    EXPECT_EQ(Quaternionf(9, 9, 9, 9), q);

    Matrix3x3f m(5, 5, 5, 5, 5, 5, 5, 5, 5);
    // On the same kind of failure the matrix version writes the identity, unlike the quaternion
    // version, which keeps the old value. Callers cannot treat the two alike.
    EXPECT_FALSE(LookRotationToMatrix(Vector3f(0, 2, 0), Vector3f(0, 1, 0), m));
    EXPECT_TRUE(NearMatrix(Matrix3x3f::identity, m, 0.0f));

    // Forward does not need unit length. The result takes the z axis to the forward direction and,
    // with up perpendicular to it, keeps y upright.
    ASSERT_TRUE(LookRotationToQuaternion(Vector3f(3, 0, 0), Vector3f(0, 1, 0), q));
    EXPECT_TRUE(CompareApproximately(Vector3f(1, 0, 0), RotateVectorByQuat(q, Vector3f::zAxis), 1e-5f));
    EXPECT_TRUE(CompareApproximately(Vector3f(0, 1, 0), RotateVectorByQuat(q, Vector3f::yAxis), 1e-5f));

    // Unit vectors at right angles, in general position, and opposed. For the opposed pair the
    // cross product is zero, so an axis has to be chosen some other way.
    const Vector3f pairs[][2] = {{{1, 0, 0}, {0, 1, 0}}, {{0.6f, 0.8f, 0}, {0, 0.6f, -0.8f}}, {{0, 0, 1}, {0, 0, -1}}};
    for (const auto& p : pairs)
    {
        const Quaternionf r = FromToRotationQuaternion(p[0], p[1]);
        EXPECT_TRUE(CompareApproximately(p[1], RotateVectorByQuat(r, p[0]), 1e-5f));
    }
    Matrix3x3f same;
    FromToRotation(Vector3f(0, 1, 0), Vector3f(0, 1, 0), same);
    // Equal directions must give the identity exactly, with no rounding left over.
    EXPECT_TRUE(NearMatrix(Matrix3x3f::identity, same, 0.0f));
    Matrix3x3f opposite;
    FromToRotation(Vector3f(1, 0, 0), Vector3f(-1, 0, 0), opposite);
    EXPECT_TRUE(CompareApproximately(Vector3f(-1, 0, 0), opposite.MultiplyVector3(Vector3f(1, 0, 0)), 1e-6f));
    EXPECT_NEAR(1.0f, opposite.GetDeterminant(), 1e-6f); // a half turn, not a mirror
}

TEST(Rotation, SlerpTakesTheShorterArcWithoutNormalising)
{
    const Quaternionf a = AxisAngle(Vector3f::yAxis, 0.2f);
    const Quaternionf b = AxisAngle(Vector3f::yAxis, 2.2f);
    // The half angles are 0.1 and 1.1, so the dot product is cos(1), about 0.54, which selects the
    // spherical branch. Midway between 0.2 and 2.2 lies 1.2.
    EXPECT_TRUE(CompareApproximately(AxisAngle(Vector3f::yAxis, 1.2f), Slerp(a, b, 0.5f), 1e-5f));
    // The same rotation written with the opposite sign still interpolates the short way.
    EXPECT_TRUE(CompareApproximately(AxisAngle(Vector3f::yAxis, 1.2f), Slerp(a, -b, 0.5f), 1e-5f));
    // The dot product of a and -a is -1. Once the sign is flipped the ends coincide, so even t = 1
    // returns a and not -a.
    for (float t : {0.0f, 0.3f, 1.0f})
        EXPECT_TRUE(CompareApproximately(a, Slerp(a, -a, t), 1e-6f));

    // The spherical branch keeps the scale of its inputs; the linear branch (d >= 0.95) normalises.
    EXPECT_TRUE(CompareApproximately(a * 0.5f, Slerp(a * 0.5f, b * 0.5f, 0.0f), 1e-6f));
    // A long second quaternion tells the branches apart: only the linear one normalises.
    const Quaternionf p(0, 0, 0, 1);
    // The linear midpoint (0.5, 0, 0, 0.975) has a length of about 1.10 before it is normalised.
    EXPECT_NEAR(1.0f, Magnitude(Slerp(p, Quaternionf(1, 0, 0, 0.95f), 0.5f)), 1e-6f); // d = 0.95 exactly
    // Just below the threshold the spherical weights apply without normalising, and the length
    // stays near 1.11.
    EXPECT_GT(std::fabs(Magnitude(Slerp(p, Quaternionf(1, 0, 0, 0.9499f), 0.5f)) - 1.0f), 0.01f);
}

TEST(Rotation, AngleBetween)
{
    const Quaternionf q = AxisAngle(Vector3f(1, 2, 3), 1.0f);
    // An exact 0 needs the sign of the dot product ignored and its rounding error near 1 absorbed.
    EXPECT_EQ(0.0f, AngleBetween(q, -q));
    EXPECT_NEAR(kPI / 2, AngleBetween(Quaternionf::identity(), AxisAngle(Vector3f::xAxis, kPI / 2)), 1e-6f);
}

TEST(Matrix3x3, InvertTransposeAndDeterminant)
{
    Matrix3x3f m(2, 0, 1, 1, 3, 0, 0, 1, 4);
    // Expanded along the first three values: 2 * (3 * 4 - 0) + 1 * (1 * 1 - 0) = 25.
    EXPECT_FLOAT_EQ(25.0f, m.GetDeterminant());
    Matrix3x3f inv = m;
    ASSERT_TRUE(inv.Invert());
    EXPECT_TRUE(NearMatrix(Matrix3x3f::identity, m * inv, 1e-6f));

    Matrix3x3f it = m;
    ASSERT_TRUE(it.InvertTranspose());
    inv.Transpose();
    // An epsilon of 0 ties the two routes together: inverting and then transposing must give the
    // same elements as InvertTranspose.
    EXPECT_TRUE(NearMatrix(inv, it, 0.0f));

    // The second triple is twice the first, so the determinant is 0.
    Matrix3x3f singular(1, 2, 3, 2, 4, 6, 0, 1, 1);
    EXPECT_FALSE(singular.Invert());
    // A failed Invert overwrites the matrix with zeros; a caller that still needs the old values
    // has to keep a copy.
    EXPECT_TRUE(NearMatrix(Matrix3x3f::zero, singular, 0.0f));

    Matrix3x3f s = Matrix3x3f::identity;
    s.Scale(Vector3f(2, 3, 4));
    EXPECT_TRUE(NearMatrix(Diagonal3(2, 3, 4), s, 0.0f));
}

TEST(Svd3x3, InverseAndRotationOfScaledRotation)
{
    const Quaternionf q = Normalize(Quaternionf(0.2f, -0.6f, 0.3f, 0.7f));
    Matrix3x3f r;
    QuaternionToMatrix3x3(q, r);
    // Multiplying by the diagonal on the right scales the columns of r, so q is the rotation the
    // decomposition must recover.
    const Matrix3x3f m = r * Diagonal3(0.5f, 2, 3);

    EXPECT_TRUE(SameRotation(q, SvdRotation3x3(m), 1e-5f));
    EXPECT_TRUE(NearMatrix(Matrix3x3f::identity, SvdInverse3x3(m) * m, 1e-6f));
}

TEST(Svd3x3, PseudoInverseDropsTinySingularValues)
{
    // The reciprocal of 1e-7 would be ten million. Such a tiny singular value is treated as 0
    // instead, and its direction is dropped from the inverse.
    const Matrix3x3f dropped = SvdInverse3x3(Diagonal3(1, 1, 1e-7f));
    EXPECT_TRUE(NearMatrix(Diagonal3(1, 1, 0), dropped, 1e-6f));

    // With the largest value at 1, 2e-6 is still kept and inverted to 500000, so the cutoff lies
    // between 1e-7 and 2e-6.
    const Matrix3x3f kept = SvdInverse3x3(Diagonal3(1, 1, 2e-6f));
    EXPECT_TRUE(NearMatrix(Diagonal3(1, 1, 0), Diagonal3(kept.Get(0, 0), kept.Get(1, 1), 0), 1e-6f));
    // A tolerance of 1 is tight here, just 2 parts in a million of the expected value.
    EXPECT_NEAR(500000.0f, std::fabs(kept.Get(2, 2)), 1.0f);
    EXPECT_GT(kept.Get(2, 2), 0.0f);
    EXPECT_NEAR(0.0f, kept.Get(0, 2) + kept.Get(2, 0) + kept.Get(1, 2) + kept.Get(2, 1), 1e-3f);

    // A zero matrix has nothing to invert, and the result must be zero and not infinity or NaN.
    EXPECT_TRUE(NearMatrix(Matrix3x3f::zero, SvdInverse3x3(Matrix3x3f::zero), 0.0f));
}
