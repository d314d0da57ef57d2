/*
 * Fixes the exact semantics of the script API's float and integer vectors: comparison, hashing,
 * overflow, geometry, indexing, boxing and text. Two notions of equality run through the tests:
 * the operators tolerate a small distance, while Equals compares components exactly. Expected
 * vectors are therefore mostly checked with Equals, so that a slightly wrong result cannot slip
 * through. The suite setup inherited from ScriptMathTest starts the script runtime and registers
 * the internal calls that these types rely on.
 */
#include "ScriptAPI/Core/Tests/ScriptMathTestSupport.h"
#include "ScriptAPI/Core/Vector2Int.h"
#include "ScriptAPI/Core/Vector4.h"

#include "Tarvik/Equality.h"
#include "Tarvik/Exception.h"
#include "Tarvik/Invoke.h"

#include <bit>
#include <climits>
#include <cmath>
#include <limits>

// The script API's names, in a namespace of their own: the engine's of the same names stay unhidden in the files
// compiled after this one.
namespace vectortest
{
using namespace ZorvaEngine;

namespace
{
class VectorTest : public ScriptMathTest
{
};

TEST_F(VectorTest, OperatorsAreApproximateWithAStrictThresholdWhileEqualsIsExact)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vector3 zero = Vector3::get_zero();
    // 1e-5 squared is the threshold itself: not below it.
    EXPECT_EQ(9.9999994e-11f, 1e-5f * 1e-5f);
    // A squared distance equal to the threshold counts as different, since the comparison is
    // strict. 5e-6 squared is 2.5e-11 and passes.
    EXPECT_FALSE(Vector3(1e-5f, 0, 0) == zero);
    EXPECT_TRUE(Vector3(1e-5f, 0, 0) != zero);
    EXPECT_TRUE(Vector3(5e-6f, 0, 0) == zero);
    EXPECT_FALSE(Vector3(5e-6f, 0, 0).Equals(zero));
    EXPECT_TRUE(Vector2(0, 5e-6f) == Vector2(0, 0));
    EXPECT_TRUE(Vector4(0, 0, 0, 5e-6f) == Vector4(0, 0, 0, 0));
    EXPECT_FALSE(Vector4(0, 0, 0, 5e-6f).Equals(Vector4(0, 0, 0, 0)));

    // NaN makes the squared distance NaN, which is not below the threshold, so the operator says
    // unequal. The component comparison in Equals fails as well, even for the same object.
    const Vector3 withNaN(nan, 0, 0);
    EXPECT_FALSE(withNaN == withNaN);
    EXPECT_TRUE(withNaN != withNaN);
    EXPECT_FALSE(withNaN.Equals(withNaN));
    EXPECT_EQ(std::bit_cast<int32_t>(nan), withNaN.GetHashCode()); // still defined: the NaN's bits

    // Collections use the exact equality, not the operator.
    EXPECT_FALSE(Tarvik::EqualityComparer<Vector3>::Equals(Vector3(5e-6f, 0, 0), zero));
    // -0 and +0 compare equal as floats, so both notions of equality agree here.
    EXPECT_TRUE((Vector2(0, -0.0f) == Vector2(0, 0)) && Vector2(0, -0.0f).Equals(Vector2(0, 0)));
}

TEST_F(VectorTest, HashesFollowTheComponentFormulas)
{
    // The hash is the bits of x XOR the bits of y shifted left by 2. For 2.0 those are 0x40000000,
    // which the shift pushes out entirely, leaving the bits of 1.0.
    EXPECT_EQ(1065353216, Vector2(1, 2).GetHashCode());
    EXPECT_EQ(Vector2(1, 0).GetHashCode(), Vector2(1, 2).GetHashCode()); // 2.0's bits shift out of the word
    // z joins in shifted right by 2: 0x3F800000 XOR 0 XOR 0x10100000 is 0x2F900000, or 797966336.
    EXPECT_EQ(797966336, Vector3(1, 2, 3).GetHashCode());
    // The sign bit of -0 is shifted out too, so the two zeros hash alike, as their equality
    // requires.
    EXPECT_EQ(0, Vector2(0, -0.0f).GetHashCode());
    // 3 XOR (5 << 2) is 3 XOR 20, which is 23.
    EXPECT_EQ(23, Vector2Int(3, 5).GetHashCode());
    // Here y is shifted left by 4 and z by 28: 1 XOR 0x20 XOR 0x30000000 is 0x30000021.
    EXPECT_EQ(805306401, Vector3Int(1, 2, 3).GetHashCode());
    // Right shifts are arithmetic: a negative component keeps its sign bits.
    EXPECT_EQ(std::bit_cast<int32_t>(-2.0f) >> 2, Vector3(0, 0, -2).GetHashCode());
}

TEST_F(VectorTest, IntegerVectorsWrapAround)
{
    // Wrapping must be deliberate in the implementation, because signed overflow is undefined in
    // plain C++.
    const Vector2Int sum = Vector2Int(INT_MAX, 0) + Vector2Int(1, 0);
    EXPECT_EQ(INT_MIN, sum.get_x());
    EXPECT_EQ(0, sum.get_y());
    // 46341 is the smallest integer whose square exceeds INT_MAX: 2147488281 less 2^32 is
    // -2147479015.
    EXPECT_EQ(-2147479015, Vector2Int(46341, 0).get_sqrMagnitude());
    EXPECT_EQ(-1794967296, Vector2Int(50000, 0).get_sqrMagnitude());
    EXPECT_EQ(INT_MAX, (Vector2Int(INT_MIN, 0) - Vector2Int(1, 0)).get_x());
    // Doubling INT_MIN gives -2^32, whose low 32 bits are zero.
    EXPECT_EQ(0, (Vector2Int(INT_MIN, 3) * 2).get_x());
    EXPECT_EQ(5.0f, Vector2Int(3, 4).get_magnitude());
    EXPECT_TRUE(Vector2Int::get_left() == Vector2Int(-1, 0));
    EXPECT_TRUE(Vector2Int::get_down() != Vector2Int::get_up());
}

TEST_F(VectorTest, NormalizeMoveTowardsAndClampMagnitude)
{
    struct NormalizeCase
    {
        Vector3 in, expected;
    };
    // Equals checks the results, so 0.6f and 0.8f must match exactly. A NaN length is not above
    // the threshold, so that input falls into the zero case and the NaN does not spread.
    const NormalizeCase normalize[] = {
        {Vector3(0, 0, 0), Vector3(0, 0, 0)},
        {Vector3(1e-6f, 0, 0), Vector3(0, 0, 0)},
        {Vector3(1e-5f, 0, 0), Vector3(0, 0, 0)}, // the threshold itself is not above it
        {Vector3(2e-5f, 0, 0), Vector3(1, 0, 0)},
        {Vector3(0, 3, 4), Vector3(0, 0.6f, 0.8f)},
        {Vector3(std::numeric_limits<float>::quiet_NaN(), 0, 0), Vector3(0, 0, 0)},
    };
    for (const NormalizeCase& c : normalize)
    {
        // The static form returns a new vector and the member form changes its object; both must
        // agree on each case.
        EXPECT_TRUE(Vector3::Normalize(c.in).Equals(c.expected)) << c.in.x;
        Vector3 inPlace = c.in;
        inPlace.Normalize();
        EXPECT_TRUE(inPlace.Equals(c.expected));
    }

    const Vector3 from(0, 0, 0), to(10, 0, 0);
    EXPECT_TRUE(Vector3::MoveTowards(from, to, 3).Equals(Vector3(3, 0, 0)));
    // A negative step moves away from the target, yet -11 arrives at it: the result matches a
    // comparison of squares, where 121 covers the squared distance of 100. With -3 the square is
    // only 9, so the point moves back to -3.
    EXPECT_TRUE(Vector3::MoveTowards(from, to, -11).Equals(to));
    EXPECT_TRUE(Vector3::MoveTowards(from, to, -3).Equals(Vector3(-3, 0, 0)));
    // With no distance left there is no direction to move in, and the target comes back.
    EXPECT_TRUE(Vector3::MoveTowards(to, to, -1000).Equals(to));

    // The length is 5, so a limit of 1 divides the components by 5. A limit of 10 leaves the
    // vector untouched.
    EXPECT_TRUE(Vector3::ClampMagnitude(Vector3(3, 4, 0), 1).Equals(Vector3(0.6f, 0.8f, 0)));
    EXPECT_TRUE(Vector3::ClampMagnitude(Vector3(3, 4, 0), 10).Equals(Vector3(3, 4, 0)));
}

TEST_F(VectorTest, AnglesAndDistances)
{
    // A zero vector has no direction; the answer is 0 rather than the NaN of 0 / 0.
    EXPECT_EQ(0.0f, Vector3::Angle(Vector3(0, 0, 0), Vector3(1, 2, 3)));
    EXPECT_EQ(0.0f, Vector3::Angle(Vector3(1e-16f, 0, 0), Vector3(1e-16f, 0, 0))); // product below 1e-30
    EXPECT_NEAR(180.0f, Vector3::Angle(Vector3(1, 0, 0), Vector3(-1, 0, 0)), 1e-4f);
    EXPECT_NEAR(90.0f, Vector2::Angle(Vector2(0, 2), Vector2(3, 0)), 1e-4f);
    EXPECT_EQ(5.0f, Vector3::Distance(Vector3(1, 1, 1), Vector3(4, 5, 1)));
    // Right cross up gives forward, which fixes the sign convention of the product.
    EXPECT_TRUE(Vector3::Cross(Vector3::get_right(), Vector3::get_up()).Equals(Vector3::get_forward()));
    EXPECT_TRUE(Vector3::Lerp(Vector3(0, 0, 0), Vector3(10, 0, 0), 2).Equals(Vector3(10, 0, 0)));
    // Going to Vector3 and back loses nothing, whereas the conversion from Vector4 below drops w.
    EXPECT_TRUE(Vector2::ImplicitFromVector3(Vector2::ImplicitToVector3(Vector2(1, 2))).Equals(Vector2(1, 2)));
    EXPECT_TRUE(Vector4::ImplicitToVector3(Vector4(1, 2, 3, 4)).Equals(Vector3(1, 2, 3)));
}

TEST_F(VectorTest, IndexOutsideTheComponentsThrowsBeforeWriting)
{
    Vector3 v(1, 2, 3);
    // Leaves the vector at (1, 2, 7), the value the check after the loop expects if neither failed
    // write touched it.
    v.set_Item(2, 7);
    EXPECT_EQ(7.0f, v.get_Item(2));
    // These are the nearest invalid indexes on either side of 0 to 2.
    for (int32_t index : {-1, 3})
    {
        EXPECT_THROW(v.set_Item(index, 9), Tarvik::ThrownException);
        // EXPECT_THROW sees only the C++ wrapper type, so the script exception inside is examined
        // by hand.
        try
        {
            (void)v.get_Item(index);
            ADD_FAILURE();
        }
        catch (const Tarvik::ThrownException& e)
        {
            EXPECT_NE(nullptr, e.As<Tarvik::IndexOutOfRangeException>());
        }
    }
    EXPECT_TRUE(v.Equals(Vector3(1, 2, 7)));
    Vector4 w(0, 0, 0, 0);
    EXPECT_THROW(w.set_Item(4, 1), Tarvik::ThrownException);
    EXPECT_THROW((void)Vector2(0, 0).get_Item(2), Tarvik::ThrownException);
}

TEST_F(VectorTest, ConstantsComeFromTheClassInitialisation)
{
    EXPECT_TRUE(Vector3::get_back().Equals(Vector3(0, 0, -1)));
    EXPECT_TRUE(Vector2::get_down().Equals(Vector2(0, -1)));
    EXPECT_TRUE(Vector4::get_zero().Equals(Vector4(0, 0, 0, 0)));
    // The getters read the static fields, which the class initialisation filled, infinities included.
    EXPECT_TRUE(std::isinf(Vector3::negativeInfinityVector.x) && Vector3::negativeInfinityVector.x < 0);
    EXPECT_TRUE(std::isinf(Vector2::positiveInfinityVector.y));
    Tarvik::Class* klass = Vector3::StaticClass();
    // The class is described before its static field is looked up by name; renaming the field
    // would break this lookup.
    klass->EnsureDescribed();
    EXPECT_NE(nullptr, klass->FindField("forwardVector"));
}

TEST_F(VectorTest, BoxedValuesReachTheTypesOwnMembers)
{
    const Vector3 value(1, 2, 3);
    Tarvik::Object* boxed = Tarvik::Box(value);
    EXPECT_TRUE(boxed->Equals(Tarvik::Box(Vector3(1, 2, 3))));
    // The difference of about 1e-6 would pass the operator, so this shows that boxed comparison
    // takes the exact path.
    EXPECT_FALSE(boxed->Equals(Tarvik::Box(Vector3(1, 2, 3.000001f)))); // exact, as Equals(Vector3)
    // A box of another type is unequal even though x, y and z agree.
    EXPECT_FALSE(boxed->Equals(Tarvik::Box(Vector4(1, 2, 3, 0))));
    EXPECT_FALSE(boxed->Equals(nullptr));
    // Hash and text requested through the base object must reach the vector's own versions.
    EXPECT_EQ(value.GetHashCode(), boxed->GetHashCode());
    EXPECT_EQ(Text(value.ToString()), Text(boxed->ToString()));

    // A NaN component: the bytes of the two boxes match, but the type's equality says unequal.
    const Vector3 withNaN(std::numeric_limits<float>::quiet_NaN(), 0, 0);
    EXPECT_FALSE(Tarvik::Box(withNaN)->Equals(Tarvik::Box(withNaN)));
    // +0 and -0 differ in their bytes, but not to the type.
    EXPECT_TRUE(Tarvik::Box(Vector2(0, -0.0f))->Equals(Tarvik::Box(Vector2(0, 0))));
    EXPECT_EQ(0, Tarvik::Box(Vector2(0, -0.0f))->GetHashCode());
}

TEST_F(VectorTest, TextFormsShowTheComponentsInFieldOrder)
{
    // Vector2 and Vector3 print three decimals and Vector4 prints four; the integer vectors print
    // none.
    EXPECT_EQ("(1.000, -2.500)", Text(Vector2(1, -2.5f).ToString()));
    EXPECT_EQ("(0.125, 2.000, 3.000)", Text(Vector3(0.125f, 2, 3).ToString()));
    EXPECT_EQ("(1.0000, 2.0000, 3.0000, 4.0000)", Text(Vector4(1, 2, 3, 4).ToString()));
    EXPECT_EQ("(-3, 2147483647)", Text(Vector2Int(-3, INT_MAX).ToString()));
    EXPECT_EQ("(1, 2, 3)", Text(Vector3Int(1, 2, 3).ToString()));
}
} // namespace
} // namespace vectortest
