/*
 * Pins the generator's seeding and output bit for bit, then checks the ranges and shapes built on
 * its draws. A seed expands into four 32-bit words, Next advances them, and the float, integer and
 * point helpers consume draws. Because the words are the whole state, copying the object saves the
 * sequence and copying it back replays it. The tests rely on that to predict draws and to show
 * when none was taken.
 */
#include "Runtime/Math/Random/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

TEST(Random, SeedZeroStateAndSequence)
{
    RandomGenerator r;
    EXPECT_EQ(0u, r.x);
    EXPECT_EQ(1u, r.y);
    EXPECT_EQ(1812433254u, r.z);
    EXPECT_EQ(1900727103u, r.w);
    // With x at 0 the mixing term vanishes, so the first draw is just w ^ (w >> 19).
    EXPECT_EQ(1900725526u, r.Next());
    EXPECT_EQ(1900727103u ^ (1900727103u >> 19), 1900725526u);

    // A reference xorshift step, independent of the generator's code.
    uint32_t s[4] = {0, 1, 1812433254u, 1900727103u};
    RandomGenerator check;
    for (int i = 0; i < 3; ++i)
    {
        // The first pass has s[0] = 0 and cannot show a wrong shift here; the next two, starting
        // from 1 and 1812433254, can.
        uint32_t t = s[0] ^ (s[0] << 11);
        t ^= t >> 8;
        s[0] = s[1];
        s[1] = s[2];
        s[2] = s[3];
        s[3] = s[3] ^ (s[3] >> 19) ^ t;
        EXPECT_EQ(s[3], check.Next());
    }
}

TEST(Random, SeedsUseTwosComplementBits)
{
    const int32_t seeds[] = {1, -1, 12345, INT32_MIN};
    for (int32_t seed : seeds)
    {
        RandomGenerator r(seed);
        // Unsigned arithmetic wraps modulo 2^32, which keeps INT32_MIN and -1 well defined. The
        // factors below are 1812433253 to the first, second and third power modulo 2^32.
        const uint32_t u = static_cast<uint32_t>(seed);
        EXPECT_EQ(u, r.x);
        EXPECT_EQ(1812433253u * u + 1u, r.y);
        EXPECT_EQ(88293849u * u + 1812433254u, r.z);
        EXPECT_EQ(1790253981u * u + 1900727103u, r.w);
    }
}

TEST(Random, FloatEndsAndRanges)
{
    // State words chosen so that the next draw has all low 23 bits set, then none.
    RandomGenerator r;
    r.x = r.y = r.z = 0;
    r.w = 0x7FFFFF; // t = 0; w ^= w >> 19 gives 0x7FFFFF ^ 0xF = 0x7FFFF0
    EXPECT_FLOAT_EQ(float(0x7FFFF0) * 1.1920930e-07f, r.GetFloat());
    r.x = r.y = r.z = r.w = 0;
    EXPECT_EQ(0.0f, r.GetFloat());
    // The largest 23-bit value scales to exactly 1, so the float range includes both ends.
    EXPECT_EQ(1.0f, float(0x7FFFFF) * 1.1920930e-07f);

    RandomGenerator a(7);
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 4000; ++i)
    {
        // The bounds are passed in reverse on purpose. Each checked end zone is 0.1 of a width of
        // 3, so roughly 133 of 4000 draws should land in it.
        const float v = a.Range(5, 2);
        EXPECT_GE(v, 2.0f);
        EXPECT_LE(v, 5.0f);
        sawLow |= v < 2.1f;
        sawHigh |= v > 4.9f;
    }
    EXPECT_TRUE(sawLow && sawHigh);
}

TEST(Random, IntegerRanges)
{
    RandomGenerator r(99);
    const RandomGenerator before = r;
    EXPECT_EQ(3, RandomRangeInt(r, 3, 3));
    EXPECT_EQ(0, std::memcmp(&before, &r, sizeof(r))); // no draw

    bool seen[6] = {};
    for (int i = 0; i < 400; ++i)
    {
        // Reversed bounds keep the first one inclusive and the second exclusive: 5 down to 2,
        // never 1.
        const int v = RandomRangeInt(r, 5, 1);
        // This has to stop the test on failure, because v indexes the array below.
        ASSERT_GE(v, 2);
        ASSERT_LE(v, 5);
        seen[v] = true;
        const int w = RandomRangeInt(r, -2, 3);
        ASSERT_GE(w, -2);
        ASSERT_LT(w, 3);
    }
    EXPECT_TRUE(seen[2] && seen[3] && seen[4] && seen[5]);

    RandomGenerator copy = r;
    const int32_t wide = RandomRangeInt(r, INT32_MIN, INT32_MAX);
    // The width, 2^32 - 1, does not fit a signed int, so the expected value is formed in unsigned
    // arithmetic. The copy was taken before the draw and yields the same number.
    EXPECT_EQ(int32_t(uint32_t(INT32_MIN) + copy.Next() % 4294967295u), wide);
}

TEST(Random, SavedStateRepeatsTheSequence)
{
    RandomGenerator r(2024);
    r.Next();
    RandomGenerator saved;
    std::memcpy(&saved, &r, sizeof(saved));
    const float f = r.GetFloat();
    const Vector3f sphere = r.InsideUnitSphere();
    const Vector2f circle = r.InsideUnitCircle();
    // Restoring the bytes must replay all three helpers exactly, so none of them may keep state
    // outside the generator.
    std::memcpy(&r, &saved, sizeof(saved));
    EXPECT_EQ(f, r.GetFloat());
    EXPECT_EQ(sphere, r.InsideUnitSphere());
    EXPECT_EQ(circle, r.InsideUnitCircle());
}

TEST(Random, PointsStayInsideTheirShapes)
{
    RandomGenerator r(5);
    for (int i = 0; i < 1000; ++i)
    {
        // The small margin allows for rounding at the surface.
        EXPECT_LE(Magnitude(r.InsideUnitSphere()), 1.0f + 1e-6f);
        const Vector2f c = r.InsideUnitCircle();
        EXPECT_LE(c.x * c.x + c.y * c.y, 1.0f + 1e-6f);
    }
}

TEST(Random, FourSlotGeneratorSeedsEachSlotApart)
{
    RandomGenerator4 r4;
    r4.InitState(10);
    for (int k = 0; k < 4; ++k)
    {
        // Slot seeds are 367 apart: 10, 377, 744 and 1111.
        const RandomGenerator slot(10 + 367 * k);
        EXPECT_EQ(slot.x, r4.x[k]);
        EXPECT_EQ(slot.y, r4.y[k]);
        EXPECT_EQ(slot.z, r4.z[k]);
        EXPECT_EQ(slot.w, r4.w[k]);
    }
    EXPECT_EQ(RandomGenerator(744).w, r4.w[2]);
}

TEST(Random, SeedsDifferPerCallAndTheGlobalGeneratorStartsSeeded)
{
    const RandomGenerator seedZero;
    auto same = [](const RandomGenerator& a, const RandomGenerator& b) { return std::memcmp(&a, &b, 16) == 0; };
    // Both paths: the entropy files, and the hash of system facts that stands in when they cannot be read.
    for (void (*seed)(RandomGenerator&) : {&GenerateRandomSeed, &GenerateRandomSeedFromSystemFacts})
    {
        RandomGenerator a, b;
        seed(a);
        seed(b);
        EXPECT_FALSE(same(a, seedZero));
        EXPECT_FALSE(same(a, b));
    }
    EXPECT_FALSE(same(GetGlobalRandom(), seedZero));
    // The global generator draws like any other from its state.
    RandomGenerator copy = GetGlobalRandom();
    EXPECT_EQ(copy.Next(), GetGlobalRandom().Next());
}
