/*
 * Pins the numeric results of the script API's quaternions, matrices and scalar maths, edge cases
 * included. Both fixtures inherit the suite setup of ScriptMathTest, which starts the script
 * runtime and registers the internal calls before the tests call into them. The tests share no
 * state of their own, so their order does not matter. Exact comparison marks results that must
 * match to the last bit or be mere signed zeros; a tolerance marks results that go through
 * trigonometry or roots.
 */
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Matrix4x4.h"
#include "ScriptAPI/Core/Tests/ScriptMathTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Invoke.h"

#include <climits>
#include <cmath>
#include <limits>

// In a namespace of its own: test files share compile units.
namespace RotationAndMathfTests
{
using namespace ZorvaEngine;

namespace
{
class RotationTest : public ScriptMathTest
{
};

// Compares component by component, so a failure names the axis that is off. The tolerance applies
// to each component, not to the distance between the vectors.
void ExpectNear(Vector3 expected, Vector3 actual, float tolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

TEST_F(RotationTest, EqualityUsesTheDotProductSoNegatedRotationsDiffer)
{
    // q and -q turn a vector the same way, but their dot product is about -1. The operator wants a
    // dot product near +1 and calls them different, while Angle ignores the sign and returns
    // exactly 0.
    const Quaternion q = Quaternion::Euler(10, 20, 30);
    const Quaternion minusQ(-q.x, -q.y, -q.z, -q.w);
    EXPECT_FALSE(q == minusQ);
    EXPECT_TRUE(q != minusQ);
    EXPECT_EQ(0.0f, Quaternion::Angle(q, minusQ));
    EXPECT_NEAR(90.0f, Quaternion::Angle(Quaternion::get_identity(), Quaternion::AngleAxis(90, Vector3(0, 1, 0))),
                1e-3f);

    // Equals accepts NaN against NaN, so such a value can equal itself there. The operator works
    // on the dot product, which is NaN here, and comparisons with NaN fail.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Quaternion allNaN(nan, nan, nan, nan);
    EXPECT_TRUE(allNaN.Equals(allNaN));
    EXPECT_FALSE(allNaN == allNaN);
}

TEST_F(RotationTest, EulerAnglesComeBackWrappedIntoPositiveDegrees)
{
    ExpectNear(Vector3(0, 270, 0), Quaternion::Euler(0, -90, 0).get_eulerAngles(), 1e-3f);
    ExpectNear(Vector3(30, 45, 60), Quaternion::Euler(30, 45, 60).get_eulerAngles(), 1e-3f);
    // ZXY order: z first, then x, then y.
    const Quaternion composed = Quaternion::AngleAxis(45, Vector3(0, 1, 0)) *
                                Quaternion::AngleAxis(30, Vector3(1, 0, 0)) *
                                Quaternion::AngleAxis(60, Vector3(0, 0, 1));
    // The absolute value is needed because a dot product of -1 would also mean the same rotation.
    EXPECT_NEAR(1.0f, std::fabs(Quaternion::Dot(composed, Quaternion::Euler(30, 45, 60))), 1e-6f);

    // A quaternion of length zero has no direction to convert, and must give zero angles rather
    // than NaN.
    EXPECT_TRUE(Quaternion::Internal_ToEulerRad(Quaternion(0, 0, 0, 0)).Equals(Vector3(0, 0, 0)));
    // The wrap is applied once, at the edges of [-0.0057, 359.9943].
    const Vector3 wrapped = Quaternion::Internal_MakePositive(Vector3(-0.001f, 359.998f, -90));
    // -0.001 lies inside the range and stays as it is. 359.998 is above the upper edge, so 360 is
    // subtracted and about -0.002 remains; -90 is below the lower edge and becomes 270.
    EXPECT_EQ(-0.001f, wrapped.x);
    EXPECT_NEAR(-0.002f, wrapped.y, 1e-4f);
    EXPECT_EQ(270.0f, wrapped.z);
}

TEST_F(RotationTest, AxisAngleLookRotationInverseAndNormalize)
{
    // The axis is normalised first, so its length does not change the angle. An axis of length
    // zero gives the identity.
    EXPECT_TRUE(Quaternion::AngleAxis(90, Vector3(0, 0, 2)).Equals(Quaternion::AngleAxis(90, Vector3(0, 0, 1))));
    EXPECT_TRUE(Quaternion::AngleAxis(90, Vector3(0, 0, 0)).Equals(Quaternion(0, 0, 0, 1)));
    ExpectNear(Vector3(1, 0, 0), Quaternion::AngleAxis(90, Vector3(0, 1, 0)) * Vector3(0, 0, 1), 1e-6f);

    // Negating the zero x, y and z yields -0, which only signbit can tell from +0. A true
    // reciprocal of w = 2 would be 0.5.
    const Quaternion inverse = Quaternion::Inverse(Quaternion(0, 0, 0, 2));
    EXPECT_TRUE(std::signbit(inverse.x) && std::signbit(inverse.y) && std::signbit(inverse.z));
    EXPECT_EQ(2.0f, inverse.w); // the conjugate, not the reciprocal

    EXPECT_TRUE(Quaternion::Normalize(Quaternion(0, 0, 0, 0)).Equals(Quaternion(0, 0, 0, 1)));
    EXPECT_TRUE(Quaternion(0, 0, 0, 2).get_normalized().Equals(Quaternion(0, 0, 0, 1)));

    LogCapture log;
    // The same call is made twice on purpose: two entries show that the message is logged per call
    // and not just the first time. The result falls back to the identity.
    const Quaternion zeroView = Quaternion::LookRotation(Vector3(0, 0, 0), Vector3(0, 1, 0));
    Quaternion::LookRotation(Vector3(0, 0, 0), Vector3(0, 1, 0));
    EXPECT_TRUE(zeroView.Equals(Quaternion(0, 0, 0, 1)));
    const auto entries = log.Entries();
    ASSERT_EQ(2u, entries.size());
    for (const LogCapture::Entry& e : entries)
    {
        EXPECT_EQ("Look rotation viewing vector is zero", e.message);
        EXPECT_EQ(3, static_cast<int>(e.type));
        EXPECT_EQ("./Runtime/Math/MathScripting", e.file);
        EXPECT_EQ(84, e.line);
    }

    // Drops the two earlier entries, so that the emptiness check below sees only what the next
    // call logs.
    log.Clear();
    // Parallel forward and up: no basis, so the from-to rotation of +z onto the forward vector.
    const Quaternion up = Quaternion::LookRotation(Vector3(0, 1, 0), Vector3(0, 1, 0));
    EXPECT_TRUE(log.Entries().empty());
    ExpectNear(Vector3(0, 1, 0), up * Vector3(0, 0, 1), 1e-6f);
}

TEST_F(RotationTest, BlendsClampTheirParameterAndTakeTheShortArc)
{
    const Quaternion a = Quaternion::get_identity();
    const Quaternion b = Quaternion::AngleAxis(90, Vector3(0, 1, 0));
    EXPECT_TRUE(Quaternion::Slerp(a, b, 2).Equals(Quaternion::Slerp(a, b, 1)));
    EXPECT_TRUE(Quaternion::Lerp(a, b, -1).Equals(a));
    // Negating b makes its dot product with a negative. Lerp has to flip one side before blending:
    // the halfway point is then 45 degrees from a, where blending the raw components would end up
    // 135 degrees away.
    const Quaternion minusB(-b.x, -b.y, -b.z, -b.w);
    EXPECT_NEAR(45.0f, Quaternion::Angle(a, Quaternion::Lerp(a, minusB, 0.5f)), 1e-3f);
    EXPECT_NEAR(45.0f, Quaternion::Angle(a, Quaternion::Slerp(a, b, 0.5f)), 1e-3f);
}

TEST_F(RotationTest, MatrixTransformsPointsAndReadsScale)
{
    const Matrix4x4 trs =
        Matrix4x4::TRS(Vector3(1, 2, 3), Quaternion::AngleAxis(90, Vector3(0, 0, 1)), Vector3(2, 2, 2));
    // Scale, rotation and translation apply in that order: (1, 0, 0) becomes (2, 0, 0), then (0,
    // 2, 0) after the quarter turn about z, then (1, 4, 3).
    ExpectNear(Vector3(1, 4, 3), trs.MultiplyPoint(Vector3(1, 0, 0)), 1e-5f);
    ExpectNear(Vector3(1, 4, 3), trs.MultiplyPoint3x4(Vector3(1, 0, 0)), 1e-5f);
    ExpectNear(Vector3(2, 2, 2), trs.get_lossyScale(), 1e-5f);
    // Lengths of the matrix columns alone would give +2 for x; the mirrored axis must keep its
    // minus sign.
    ExpectNear(Vector3(-2, 2, 2),
               Matrix4x4::TRS(Vector3(0, 0, 0), Quaternion::get_identity(), Vector3(-2, 2, 2)).GetLossyScale(), 1e-6f);
    EXPECT_TRUE(Matrix4x4::get_identity().MultiplyPoint(Vector3(4, 5, 6)).Equals(Vector3(4, 5, 6)));
    EXPECT_TRUE(trs.GetColumn(3).Equals(Vector4(1, 2, 3, 1)));
    EXPECT_THROW((void)trs.GetColumn(4), Tarvik::ThrownException);

    // A zero last row divides by zero without complaint.
    Matrix4x4 projective = Matrix4x4::get_identity();
    // With m33 at 0 the divisor for this point is 0, so x becomes 1 / 0, which is infinity.
    projective.m33 = 0;
    EXPECT_TRUE(std::isinf(projective.MultiplyPoint(Vector3(1, 0, 0)).x));
    EXPECT_TRUE(trs.Equals(Tarvik::Box(trs)));
    EXPECT_FALSE(trs.Equals(projective));
}

class MathfTest : public ScriptMathTest
{
};

TEST_F(MathfTest, RoundingHalvesToEvenAndSaturates)
{
    struct Case
    {
        float in, rounded;
    };
    // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. 0.49999997 is the largest
    // float below one half: adding 0.5 and flooring would round the sum up to 1.
    for (const Case& c : {Case{2.5f, 2}, Case{3.5f, 4}, Case{-2.5f, -2}, Case{-3.5f, -4}, Case{0.49999997f, 0},
                          Case{-0.5f, -0.0f}, Case{1.4f, 1}})
        EXPECT_EQ(c.rounded, Mathf::Round(c.in)) << c.in;
    // Values outside the int range stop at its ends and NaN becomes 0. A bare cast would be
    // undefined in C++ for these inputs.
    EXPECT_EQ(INT_MAX, Mathf::RoundToInt(1e10f));
    EXPECT_EQ(INT_MIN, Mathf::FloorToInt(-1e10f));
    EXPECT_EQ(0, Mathf::RoundToInt(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(0, Mathf::CeilToInt(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(-2, Mathf::RoundToInt(-2.5f));
    EXPECT_EQ(3, Mathf::CeilToInt(2.1f));
}

TEST_F(MathfTest, EngineCallsNextPowerOfTwoAndGamma)
{
    struct Case
    {
        int32_t in, out;
    };
    // Above 2^30 the next power is 2^31, which wraps to INT_MIN. Zero and -5 both give 0, while
    // exact powers return themselves.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{5, 8}, Case{1024, 1024}, Case{1025, 2048},
                          Case{(1 << 30) + 1, INT_MIN}, Case{INT_MAX, INT_MIN}, Case{INT_MIN, INT_MIN}, Case{-5, 0}})
        EXPECT_EQ(c.out, Mathf::NextPowerOfTwo(c.in)) << c.in;

    EXPECT_NEAR(0.21404114f, Mathf::GammaToLinearSpace(0.5f), 1e-6f);
    EXPECT_NEAR(0.7353569f, Mathf::LinearToGammaSpace(0.5f), 1e-6f);
    // The boundary value 0.04045 still belongs to the linear segment, hence the plain division and
    // the exact comparison.
    EXPECT_EQ(0.04045f / 12.92f, Mathf::GammaToLinearSpace(0.04045f));
    EXPECT_EQ(0.0f, Mathf::LinearToGammaSpace(-1));
    EXPECT_EQ(1.0f, Mathf::GammaToLinearSpace(1));
    EXPECT_EQ(1.0f, Mathf::LinearToGammaSpace(1));
    // Negating both coordinates leaves the noise unchanged.
    EXPECT_EQ(Mathf::PerlinNoise(1.3f, 2.7f), Mathf::PerlinNoise(-1.3f, -2.7f));
}

TEST_F(MathfTest, AnglesRepeatAndApproximateEquality)
{
    EXPECT_EQ(359.0f, Mathf::Repeat(-1, 360));
    // The short way from 350 to 10 is +20, so halfway is 360; the result is not wrapped back to 0.
    EXPECT_EQ(360.0f, Mathf::LerpAngle(350, 10, 0.5f));
    // Equal ends would divide by zero, so the answer is 0 whatever the value.
    EXPECT_EQ(0.0f, Mathf::InverseLerp(5, 5, 17));
    EXPECT_EQ(0.25f, Mathf::InverseLerp(0, 4, 1));
    EXPECT_TRUE(Mathf::Approximately(1, 1.0000005f));
    // Near zero a fixed minimum tolerance takes over: a gap of 1e-38 passes, while 1e-36 from zero
    // fails.
    EXPECT_TRUE(Mathf::Approximately(1e-38f, 2e-38f));
    EXPECT_FALSE(Mathf::Approximately(0, 1e-36f));
    EXPECT_TRUE(Mathf::Approximately(0, 0));
    EXPECT_FALSE(
        Mathf::Approximately(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()));
    // This is the smallest normal float, not the smallest denormal.
    EXPECT_EQ(1.17549435e-38f, Mathf::get_Epsilon());
    EXPECT_EQ(1.0f, Mathf::Sign(0.0f));
    EXPECT_EQ(1.0f, Mathf::Sign(-0.0f));
    // NaN fails the comparison with zero and so ends up on the negative side.
    EXPECT_EQ(-1.0f, Mathf::Sign(std::numeric_limits<float>::quiet_NaN()));
    // INT_MIN has no positive counterpart in 32 bits and comes back unchanged.
    EXPECT_EQ(INT_MIN, Mathf::Abs(INT_MIN));
    EXPECT_EQ(3.0f, Mathf::MoveTowards(0, 10, 3));
    EXPECT_EQ(10.0f, Mathf::MoveTowards(9, 10, 3));
}

TEST_F(MathfTest, SmoothDampStepsAndLandsOnTheTarget)
{
    float velocity = 0;
    const float first = Mathf::SmoothDamp(0, 10, velocity, 0.3f, std::numeric_limits<float>::infinity(), 0.02f);
    // With omega = 2 / 0.3 and omega * dt = 0.1333, the decay factor is about 0.87533. The
    // position is 10 - 11.3333 * 0.87533 = 0.0796, and the velocity 8.8889 * 0.87533 = 7.7807 is
    // written back through the reference.
    EXPECT_NEAR(0.07957172f, first, 1e-6f);
    EXPECT_NEAR(7.780728f, velocity, 1e-6f);

    // A step long enough to pass the target lands on it and stops.
    velocity = 100;
    EXPECT_EQ(10.0f, Mathf::SmoothDamp(9.9f, 10, velocity, 0.1f, 1000, 0.5f));
    EXPECT_EQ(0.0f, velocity);

    // A smoothing time of 0 behaves as 0.0001.
    float a = 0, b = 0;
    // Each call gets its own velocity, because the call writes to it. The tiny time step keeps
    // both results well short of the target, where they could otherwise agree merely by having
    // arrived.
    EXPECT_EQ(Mathf::SmoothDamp(0, 1, a, 0, 1000, 1e-6f), Mathf::SmoothDamp(0, 1, b, 0.0001f, 1000, 1e-6f));
}

TEST_F(MathfTest, MaxOfArraysAndLogarithms)
{
    auto* values = Tarvik::Array<int32_t>::New(4);
    (*values)[0] = 3;
    (*values)[1] = 9;
    (*values)[2] = -1;
    (*values)[3] = 9;
    EXPECT_EQ(9, Mathf::Max(values));
    // An empty array yields 0 and does not throw; a null one throws.
    EXPECT_EQ(0, Mathf::Max(Tarvik::Array<int32_t>::New(0)));
    EXPECT_THROW(Mathf::Max(static_cast<Tarvik::Array<int32_t>*>(nullptr)), Tarvik::ThrownException);

    EXPECT_EQ(3.0f, Mathf::Log(8, 2));
    // Base 1 would divide by ln 1 = 0, and base 0 by minus infinity; both must give NaN. For a
    // value of 1 with base 0 the quotient 0 / -infinity is a plain zero, so that case stays a
    // number.
    EXPECT_TRUE(std::isnan(Mathf::Log(8, 1)));
    EXPECT_TRUE(std::isnan(Mathf::Log(8, 0)));
    EXPECT_FALSE(std::isnan(Mathf::Log(1, 0)));
}
} // namespace
} // namespace RotationAndMathfTests
