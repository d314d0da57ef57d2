/*
 * Checks the math calls by running their native ends directly: exact seeded sequences, state save
 * and restore, range ends, draw counts, lookup by name and quaternion edge cases. The random cases
 * share a fixture that reads and writes the global generator through the same state calls it
 * tests. Since many expected values are exact, a change to seeding, to the float conversion or to
 * the order of draws shows up here.
 */
#include "Runtime/Export/Math/MathBindings.h"

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Random/Random.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"

#include "Tarvik/InternalCalls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

namespace
{
// The global generator is shared with every other test: each case seeds it, and puts back what it found.
class GlobalRandomTest : public testing::Test
{
protected:
    void SetUp() override { Random_CUSTOM_get_state_Injected(&m_Saved); }
    // The framework also runs this after a failed expectation, so a failing case does not leave
    // its seed to later tests.
    void TearDown() override { Random_CUSTOM_set_state_Injected(&m_Saved); }

    static RandomGenerator State()
    {
        RandomGenerator state;
        Random_CUSTOM_get_state_Injected(&state);
        return state;
    }
    // Compares the same bytes that the state calls copy, so equal means the generators will go on
    // alike.
    static bool Same(const RandomGenerator& a, const RandomGenerator& b)
    {
        return std::memcmp(&a, &b, sizeof(a)) == 0;
    }
    // How many generator steps `draw` takes, measured against a copy of the state.
    template <class F> static int StepsOf(F draw)
    {
        // Seeding first makes the count repeatable; the copy must be taken before the draw moves
        // the global state.
        Random_CUSTOM_InitState(7);
        RandomGenerator copy = State();
        draw();
        const RandomGenerator after = State();
        // Compares before stepping, so a draw that leaves the state alone counts as 0. A call
        // taking three draws matches after the third Next and returns 3.
        for (int steps = 0; steps < 8; ++steps)
        {
            if (Same(copy, after))
                return steps;
            copy.Next();
        }
        // Eight or more steps, or a state not reached by stepping, give -1, which no expected
        // count equals.
        return -1;
    }

    RandomGenerator m_Saved;
};

TEST_F(GlobalRandomTest, SeedsGiveTheirStatesAndSequences)
{
    Random_CUSTOM_InitState(0);
    RandomGenerator s = State();
    // The first word is the seed, and the later words follow from their predecessors: 0 leads to
    // 1, and 1 to 1812433254. Seed 1 below therefore starts with the last three words of this
    // state.
    EXPECT_EQ(0u, s.x);
    EXPECT_EQ(1u, s.y);
    EXPECT_EQ(1812433254u, s.z);
    EXPECT_EQ(1900727103u, s.w);
    // Compared exactly, so the conversion from generator output to float is fixed to the last bit.
    EXPECT_EQ(0.58413965f, Random_CUSTOM_get_value());
    EXPECT_EQ(0.58408242f, Random_CUSTOM_get_value());
    EXPECT_EQ(0.67360693f, Random_CUSTOM_get_value());

    Random_CUSTOM_InitState(1);
    s = State();
    EXPECT_EQ(1u, s.x);
    EXPECT_EQ(1812433254u, s.y);
    EXPECT_EQ(1900727103u, s.z);
    EXPECT_EQ(3690981084u, s.w);

    Random_CUSTOM_InitState(42);
    std::vector<int32_t> drawn;
    for (int i = 0; i < 8; ++i)
        drawn.push_back(Random_CUSTOM_RandomRangeInt(0, 10));
    // The upper bound 10 is excluded, so the draws are digits; the sequence depends on how output
    // is reduced to the range as well as on the seed.
    EXPECT_EQ((std::vector<int32_t>{3, 2, 5, 7, 4, 2, 5, 6}), drawn);
}

TEST_F(GlobalRandomTest, SavedStatesRepeatAndZeroStatesStayZero)
{
    Random_CUSTOM_InitState(99);
    // One draw before saving makes the saved state one from mid-sequence rather than a fresh seed.
    Random_CUSTOM_get_value();
    const RandomGenerator saved = State();
    // The two initialisers run from left to right, so the range draw comes first; the replay below
    // must keep that order.
    const float a = Random_CUSTOM_Range(-5, 5), b = Random_CUSTOM_get_value();
    Random_CUSTOM_set_state_Injected(&saved);
    EXPECT_EQ(a, Random_CUSTOM_Range(-5, 5));
    EXPECT_EQ(b, Random_CUSTOM_get_value());

    RandomGenerator zero;
    // With no bit set, shifts and exclusive-ors have nothing to spread, so the state stays zero.
    std::memset(static_cast<void*>(&zero), 0, sizeof(zero));
    Random_CUSTOM_set_state_Injected(&zero);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(0.0f, Random_CUSTOM_get_value());
}

TEST_F(GlobalRandomTest, IntegerAndFloatRanges)
{
    Random_CUSTOM_InitState(5);
    const RandomGenerator before = State();
    // Equal bounds must return before drawing, which the unchanged state confirms.
    EXPECT_EQ(5, Random_CUSTOM_RandomRangeInt(5, 5));
    EXPECT_TRUE(Same(before, State()));

    std::set<int32_t> seen;
    for (int i = 0; i < 200; ++i)
    {
        // Reversed bounds count down from 3 and leave out 0. The fixed seed makes the 200 rounds
        // repeat exactly, so finding the whole set does not vary between runs.
        seen.insert(Random_CUSTOM_RandomRangeInt(3, 0));
        EXPECT_EQ(0, Random_CUSTOM_RandomRangeInt(0, 1));
    }
    EXPECT_EQ((std::set<int32_t>{1, 2, 3}), seen);
    EXPECT_EQ(2.0f, Random_CUSTOM_Range(2, 2));

    // u near 1 gives min, u = 0 gives max. From (0, 0, 0, w) the next output is w ^ (w >> 19).
    RandomGenerator ends;
    ends.x = ends.y = ends.z = 0;
    ends.w = 0x7FFFFFu; // output 0x7FFFF0: u just below 1
    Random_CUSTOM_set_state_Injected(&ends);
    // u falls short of 1 by about 15 / 8388607, so the result is about 10.00002, inside the
    // tolerance.
    EXPECT_NEAR(10.0f, Random_CUSTOM_Range(10, 20), 1e-4f);
    ends.w = 0x800000u; // output 0x800010: low bits 0x10, u tiny
    Random_CUSTOM_set_state_Injected(&ends);
    // u is about 16 / 8388607, so the result lies about 0.00002 below 20.
    EXPECT_NEAR(20.0f, Random_CUSTOM_Range(10, 20), 1e-4f);
}

TEST_F(GlobalRandomTest, ShapesTakeTheirStepsAndStayInside)
{
    // Adding or dropping a draw in a shape would shift the values that later calls get from the
    // same seed, so the counts are fixed here.
    EXPECT_EQ(3, StepsOf([] {
        Vector3f v;
        Random_CUSTOM_get_insideUnitSphere_Injected(&v);
    }));
    EXPECT_EQ(2, StepsOf([] {
        Vector2f v;
        Random_CUSTOM_GetRandomUnitCircle(&v);
    }));
    EXPECT_EQ(1, StepsOf([] { Random_CUSTOM_get_value(); }));
    EXPECT_EQ(1, StepsOf([] { Random_CUSTOM_Range(0, 3); }));
    EXPECT_EQ(0, StepsOf([] { Random_CUSTOM_RandomRangeInt(4, 4); }));

    Random_CUSTOM_InitState(11);
    for (int i = 0; i < 500; ++i)
    {
        Vector3f v;
        Random_CUSTOM_get_insideUnitSphere_Injected(&v);
        // The margin allows for float rounding in the sine, cosine and roots when a point lies at
        // the surface.
        EXPECT_LE(Magnitude(v), 1.0f + 1e-6f);
        Vector2f c;
        Random_CUSTOM_GetRandomUnitCircle(&c);
        EXPECT_LE(std::sqrt(c.x * c.x + c.y * c.y), 1.0f + 1e-6f);
    }
}

TEST(MathInternalCalls, RegisteredUnderTheirBareNames)
{
    // The table must be filled before the lookups below can find anything.
    RegisterAllInternalCalls();
    // The native ends differ in type, so they are cast to one pointer type; here they are
    // compared, not called.
    struct Case
    {
        const char* asked;
        Tarvik::NativeFunction expected;
    };
    // Four names carry a parameter list and one does not; both forms must find the entry
    // registered under the bare name.
    const Case cases[] = {
        {"ZorvaEngine.Quaternion::Inverse_Injected(ZorvaEngine.Quaternion&,ZorvaEngine.Quaternion&)",
         reinterpret_cast<Tarvik::NativeFunction>(&Quaternion_CUSTOM_Inverse_Injected)},
        {"ZorvaEngine.Random::RandomRangeInt(System.Int32,System.Int32)",
         reinterpret_cast<Tarvik::NativeFunction>(&Random_CUSTOM_RandomRangeInt)},
        {"ZorvaEngine.Random::GetRandomUnitCircle(ZorvaEngine.Vector2&)",
         reinterpret_cast<Tarvik::NativeFunction>(&Random_CUSTOM_GetRandomUnitCircle)},
        {"ZorvaEngine.Matrix4x4::TRS_Injected", reinterpret_cast<Tarvik::NativeFunction>(&Matrix4x4_CUSTOM_TRS_Injected)},
        {"ZorvaEngine.Mathf::PerlinNoise(System.Single,System.Single)",
         reinterpret_cast<Tarvik::NativeFunction>(&Mathf_CUSTOM_PerlinNoise)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Tarvik::ResolveInternalCall(c.asked)) << c.asked;
}

TEST(MathInternalCalls, LerpNormalisesTheShortArcAndAxisAngleTakesAnyLength)
{
    const Quaternionf a = Quaternionf::identity();
    const Quaternionf b(0.0f, -0.70710677f, 0.0f, -0.70710677f); // the negated quarter turn about y
    Quaternionf r;
    Quaternion_CUSTOM_Lerp_Injected(&a, &b, 0.5f, &r);
    EXPECT_GT(r.w, 0.0f); // b was flipped onto a's side
    // The unnormalised midpoint has a length of about 0.924, so this fails if the division is left
    // out.
    EXPECT_NEAR(1.0f, std::sqrt(Dot(r, r)), 1e-6f);

    const Vector3f longAxis(0.0f, 0.0f, 2.0f), unitAxis(0.0f, 0.0f, 1.0f), noAxis(0.0f, 0.0f, 0.0f);
    Quaternionf viaLong, viaUnit, viaNone;
    Quaternion_CUSTOM_AngleAxis_Injected(90.0f, &longAxis, &viaLong);
    Quaternion_CUSTOM_AngleAxis_Injected(90.0f, &unitAxis, &viaUnit);
    Quaternion_CUSTOM_AngleAxis_Injected(90.0f, &noAxis, &viaNone);
    // Length 2 halves the factor and the axis doubles it again; scaling by a power of two adds no
    // rounding, so both routes agree.
    EXPECT_EQ(viaUnit, viaLong);
    EXPECT_EQ(Quaternionf::identity(), viaNone);

    // The length 1e-6 is under the 1e-5 limit, so the identity is converted, and its angles are
    // zero.
    const Quaternionf tiny(0.0f, 0.0f, 0.0f, 1e-6f);
    Vector3f euler;
    Quaternion_CUSTOM_Internal_ToEulerRad_Injected(&tiny, &euler);
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), euler);
}
} // namespace
