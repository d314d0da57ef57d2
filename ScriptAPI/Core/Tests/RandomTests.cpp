/*
 * Pins the random generator to exact results: seed 42 must give one fixed run of eight integers,
 * seed 0 a known state and first float. The generator is static state shared with other code, so
 * the test saves it first and restores it last.
 */
#include "ScriptAPI/Core/Random.h"
#include "ScriptAPI/Core/Tests/ScriptMathTestSupport.h"

#include <vector>

// A named namespace keeps the engine's names out of the test files batched after this one.
namespace RandomScriptTests
{
using namespace ZorvaEngine;

class ScriptRandomTest : public ScriptMathTest
{
};

TEST_F(ScriptRandomTest, FixedSeedsRepeatThroughTheScriptClass)
{
    const Random::State saved = Random::get_state();
    Random::InitState(42);
    std::vector<int32_t> drawn;
    for (int i = 0; i < 8; ++i)
        drawn.push_back(Random::Range(0, 10));
    EXPECT_EQ((std::vector<int32_t>{3, 2, 5, 7, 4, 2, 5, 6}), drawn);

    Random::InitState(0);
    const Random::State zero = Random::get_state();
    EXPECT_EQ(0, zero.s0);
    EXPECT_EQ(1, zero.s1);
    EXPECT_EQ(1812433254, zero.s2);
    EXPECT_EQ(0.58413965f, Random::get_value());

    // Puts back the state taken before the first draw, so the same float must come out again.
    Random::set_state(zero);
    EXPECT_EQ(0.58413965f, Random::get_value());
    const Vector3 inside = Random::get_insideUnitSphere();
    EXPECT_LE(inside.get_sqrMagnitude(), 1.0f + 1e-6f);
    const Vector2 circle = Random::get_insideUnitCircle();
    EXPECT_LE(circle.get_sqrMagnitude(), 1.0f + 1e-6f);
    EXPECT_EQ(2.0f, Random::Range(2.0f, 2.0f));
    Random::set_state(saved);
}
} // namespace RandomScriptTests
