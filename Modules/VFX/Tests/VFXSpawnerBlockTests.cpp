// Spawner blocks one at a time on a state of their own: bursts once per play, periodic bursts, rates along random
// segments, attributes set from values, the generator's draws and what a missing parameter leaves out.
#include "Modules/VFX/Tests/VFXSpawnerTestSupport.h"

#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace vfxspawnerblocktests
{
using namespace vfxtest;

constexpr int32_t kConstantRate = 0x10000000;
constexpr int32_t kBurst = 0x10000001;
constexpr int32_t kPeriodicBurst = 0x10000002;
constexpr int32_t kVariableRate = 0x10000003;
constexpr int32_t kSetAttribute = 0x10000005;

// Mappings are kept in the order given, duplicates included, which the test of a repeated name
// depends on.
VFXTaskDesc Task(int32_t type, std::initializer_list<VFXMapping> values)
{
    VFXTaskDesc task;
    task.type = type;
    for (const VFXMapping& value : values)
        task.values.push_back(value);
    return task;
}

// The smallest output a block can count into: a single float at offset 0, with no other attribute
// to write.
VFXCPUBufferDesc SpawnCountOnly()
{
    return CPUDesc(1, 1, {Element("spawnCount", kVFXValueFloat, 0)});
}

// An effect whose asset holds the values the tasks map; its own spawner only writes its output.
class VFXSpawnerBlockTest : public VFXSpawnerTest
{
protected:
    VFXSpawnerBlockTest() = default;
    void SetUp() override
    {
        VFXSpawnerTest::SetUp();
        // The builder works on the fixture's asset, so it is made after the base SetUp and dropped
        // before the base TearDown.
        m_Builder = std::make_unique<SpawnerAssetBuilder>(Asset());
        m_Builder->Map("spawner_output", m_Builder->Buffer());
    }
    void TearDown() override
    {
        m_Builder.reset();
        VFXSpawnerTest::TearDown();
    }
    SpawnerAssetBuilder& Values() { return *m_Builder; }
    // The tests add their values through Values() first and call this afterwards, so the asset is
    // complete when the effect starts to play it. Keep that order in new tests.
    VisualEffect& Effect() { return Play(m_Builder->GetAsset()); }

    std::unique_ptr<SpawnerAssetBuilder> m_Builder;
};

TEST_F(VFXSpawnerBlockTest, ABurstFiresOncePerPlayAndANewPlayRearmsIt)
{
    // A range whose ends are equal gives the same number whatever the generator draws, so the
    // count is exactly 4 and the delay exactly 0. Other tests here use the same device to keep
    // randomness out.
    const VFXTaskDesc task = Task(
        kBurst, {VFXMapping::Make("Count", Values().Range(4, 4)), VFXMapping::Make("Delay", Values().Range(0, 0))});
    BlockHarness block(Effect(), task, SpawnCountOnly());
    EXPECT_EQ(0.0f, block.Update(0.25f)) << "stopped";
    block.Play();
    std::vector<float> counts;
    for (int i = 0; i < 3; ++i)
        counts.push_back(block.Update(0.25f));
    // Play is called again with no Stop between, and that alone is enough to re-arm the burst.
    block.Play();
    counts.push_back(block.Update(0.25f));
    counts.push_back(block.Update(0.25f));
    EXPECT_EQ((std::vector<float>{4, 0, 0, 4, 0}), counts);
}

TEST_F(VFXSpawnerBlockTest, ADelayedBurstWaitsForItsTime)
{
    const VFXTaskDesc task = Task(kBurst, {VFXMapping::Make("Count", Values().Range(3, 3)),
                                           VFXMapping::Make("Delay", Values().Range(0.5f, 0.5f))});
    // The delay is compared with the total time before the frame is added, so the 0.5 s burst
    // fires in the third update and not the second, which only ends at 0.5. Steps of 0.25 are
    // exact in binary, so the times meet the delay without rounding.
    BlockHarness block(Effect(), task, SpawnCountOnly());
    block.Play();
    std::vector<float> counts;
    for (int i = 0; i < 4; ++i)
        counts.push_back(block.Update(0.25f));
    // Total times 0, 0.25, 0.5, 0.75 before each advance.
    EXPECT_EQ((std::vector<float>{0, 0, 3, 0}), counts);
}

TEST_F(VFXSpawnerBlockTest, APeriodicBurstFiresAtEachPeriodOfTotalTime)
{
    const VFXTaskDesc task = Task(kPeriodicBurst, {VFXMapping::Make("nb", Values().Range(5, 5)),
                                                   VFXMapping::Make("period", Values().Range(1, 1))});
    BlockHarness block(Effect(), task, SpawnCountOnly());
    block.Play();
    std::vector<float> firedAt;
    float total = 0.0f;
    // Fourteen frames of 0.25 s start at times 0 to 3.25, which takes in the periods ending at 1,
    // 2 and 3. Three bursts of 5 make the total of 15, and time 0 itself does not fire.
    for (int i = 0; i < 14; ++i)
    {
        // Read before the update, because the update advances the total time and the burst is
        // judged by the time at which the frame began.
        const float before = block.State().TotalTime();
        total += block.Update(0.25f);
        if (block.State().SpawnCount()[0] != 0.0f)
            firedAt.push_back(before);
    }
    EXPECT_EQ((std::vector<float>{1.0f, 2.0f, 3.0f}), firedAt);
    EXPECT_EQ(15.0f, total);
}

// Frames longer than the period still fire once each.
TEST_F(VFXSpawnerBlockTest, APeriodicBurstFiresAtMostOncePerFrame)
{
    const VFXTaskDesc task = Task(kPeriodicBurst, {VFXMapping::Make("nb", Values().Range(2, 2)),
                                                   VFXMapping::Make("period", Values().Range(0.1f, 0.1f))});
    BlockHarness block(Effect(), task, SpawnCountOnly());
    block.Play();
    // This frame starts at time 0, before the first period has passed, so it gives nothing. The
    // later ones each span ten periods of 0.1 s and still add a single burst of 2, not 20.
    EXPECT_EQ(0.0f, block.Update(1.0f));
    EXPECT_EQ(2.0f, block.Update(1.0f));
    EXPECT_EQ(2.0f, block.Update(1.0f));
}

// With segments of no length a new one starts at every update, and the update spawns at the rate drawn for the
// segment before: the draws are mirrored on a generator of the same state.
TEST_F(VFXSpawnerBlockTest, AVariableRateOfNoPeriodSpawnsAtThePreviousSegmentsRate)
{
    const VFXTaskDesc task = Task(kVariableRate, {VFXMapping::Make("nb", Values().Range(0, 100)),
                                                  VFXMapping::Make("period", Values().Range(0, 0))});
    BlockHarness block(Effect(), task, SpawnCountOnly());
    // Seeded before Play, since Play already draws from the generator. The mirror is a copy by
    // value and from then on has to make the same draws in the same order.
    block.random.InitState(1234);
    RandomGenerator mirror = block.random;
    block.Play();
    // Play draws two segments: (rate, length) twice.
    float rate = 0.0f;
    for (int segment = 0; segment < 2; ++segment)
    {
        rate = 100.0f * DrawSpawnerRandom(mirror);
        // The length is always 0 here, but it still uses up a draw; leaving this out would put the
        // mirror one step behind.
        DrawSpawnerRandom(mirror);
    }
    // Each pass takes the expected count from the rate already held, then draws the next segment
    // for the following pass. A rate of 40, for example, gives 20 over half a second.
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        const float expected = rate * 0.5f;
        rate = 100.0f * DrawSpawnerRandom(mirror);
        DrawSpawnerRandom(mirror);
        EXPECT_FLOAT_EQ(expected, block.Update(0.5f));
        // Guards against a comparison that passes only because both sides are zero.
        EXPECT_NE(0.0f, expected);
    }
    EXPECT_EQ(mirror.w, block.random.w) << "every draw advanced the component's generator";
}

// Segments of 2 s: the rate moves from the previous segment's rate to this one's, and a new segment starts where
// the last one ends.
TEST_F(VFXSpawnerBlockTest, AVariableRateMovesLinearlyAcrossItsSegment)
{
    const VFXTaskDesc task = Task(kVariableRate, {VFXMapping::Make("nb", Values().Range(0, 100)),
                                                  VFXMapping::Make("period", Values().Range(2, 2))});
    BlockHarness block(Effect(), task, SpawnCountOnly());
    block.random.InitState(77);
    RandomGenerator mirror = block.random;
    block.Play();
    // Play's two segments, each a rate then a length.
    float rates[3];
    // Updates of 1 s make the count equal to the rate, and two of them cross one segment. With
    // rates of 20 and then 60, the first update gives 20, the second 40 at the halfway point, and
    // the third starts the next segment at 60.
    rates[0] = 100.0f * DrawSpawnerRandom(mirror);
    DrawSpawnerRandom(mirror);
    rates[1] = 100.0f * DrawSpawnerRandom(mirror);
    DrawSpawnerRandom(mirror);
    EXPECT_FLOAT_EQ(rates[0], block.Update(1.0f));
    EXPECT_FLOAT_EQ(rates[0] + 0.5f * (rates[1] - rates[0]), block.Update(1.0f));
    // The third update begins a new segment, so its rate is drawn now. The length drawn after it
    // is not mirrored, because the mirror is not used again.
    rates[2] = 100.0f * DrawSpawnerRandom(mirror);
    EXPECT_FLOAT_EQ(rates[1], block.Update(1.0f));
    EXPECT_FLOAT_EQ(rates[1] + 0.5f * (rates[2] - rates[1]), block.Update(1.0f));
}

TEST_F(VFXSpawnerBlockTest, ARangeDrawOfAllOnesGivesExactlyItsMaximum)
{
    RandomGenerator random;
    random.x = 0;
    // Chosen so that the next draw has its low 23 bits all set: 0x7FFFF0 ^ (0x7FFFF0 >> 19) is
    // 0x7FFFF0 ^ 0xF, or 0x7FFFFF.
    random.w = 0x7FFFF0;
    // The raw draw is checked on a copy, so the original is still in the chosen state when
    // DrawSpawnerRandom uses it.
    RandomGenerator copy = random;
    EXPECT_EQ(0x7FFFFFu, copy.Next() & 0x7FFFFFu);
    // Exactly 1 means the top value is reachable: dividing by 0x800000 instead of 0x7FFFFF would
    // stop just short of it.
    EXPECT_EQ(1.0f, DrawSpawnerRandom(random));

    const VFXTaskDesc task = Task(
        kBurst, {VFXMapping::Make("Count", Values().Range(0, 10)), VFXMapping::Make("Delay", Values().Range(0, 0))});
    BlockHarness block(Effect(), task, SpawnCountOnly());
    block.Play();
    // Set after Play so that no draw made there can use up the chosen state before the update
    // draws the count, giving 0 + 1 * 10.
    block.random.x = 0;
    block.random.w = 0x7FFFF0;
    EXPECT_EQ(10.0f, block.Update(0.1f));
}

TEST_F(VFXSpawnerBlockTest, TheLastMappingOfANameWinsAndStoppedBlocksAddNothing)
{
    const VFXTaskDesc task = Task(kConstantRate, {VFXMapping::Make("Rate", Values().Float(1.0f)),
                                                  VFXMapping::Make("Rate", Values().Float(8.0f))});
    BlockHarness block(Effect(), task, SpawnCountOnly());
    block.Play();
    // The second Rate gives 8 * 0.5 = 4. The first would give 0.5, and adding the two 4.5, so the
    // result tells the three cases apart.
    EXPECT_EQ(4.0f, block.Update(0.5f));
    block.Stop();
    EXPECT_EQ(0.0f, block.Update(0.5f));
}

// The compiled asset is expected to map every parameter; one that is missing leaves the block's count out.
TEST_F(VFXSpawnerBlockTest, AMissingParameterLeavesTheBlocksContributionOut)
{
    const struct
    {
        const char* what;
        int32_t type;
        std::vector<const char*> names;
    } cases[] = {
        {"no Rate", kConstantRate, {"Speed"}},
        {"no Count", kBurst, {"Delay"}},
        {"no Delay", kBurst, {"Count"}},
        {"no nb", kPeriodicBurst, {"period"}},
        {"no period", kPeriodicBurst, {"nb"}},
        {"variable, no nb", kVariableRate, {"period"}},
        {"variable, no period", kVariableRate, {"nb"}},
    };
    // One range serves as count, delay or period, whichever name a case maps.
    const int32_t range = Values().Range(3, 3);
    VisualEffect& effect = Effect();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        VFXTaskDesc task = Task(c.type, {});
        for (const char* name : c.names)
            task.values.push_back(VFXMapping::Make(name, range));
        // Starts after the effect has been set up, so only what the block itself logs is captured:
        // a missing parameter has to pass silently.
        LogCapture log;
        BlockHarness block(effect, task, SpawnCountOnly());
        block.Play();
        float total = 0.0f;
        // Eight updates of 0.5 s cover 4 s, longer than the mapped delay or period of 3 s, so a
        // block that ran in spite of the gap would have had time to fire.
        for (int i = 0; i < 8; ++i)
            total += block.Update(0.5f);
        EXPECT_EQ(0.0f, total);
        EXPECT_TRUE(log.Entries().empty()) << log.Console();
    }
}

struct SetAttributeCase
{
    const char* name;
    int32_t valueType;
    std::vector<float> value;
    // The output's "color" attribute.
    int32_t attributeType;
    bool mapped = true;
    bool written;
    // When set, this text has to be logged exactly once; when null, the log has to stay empty.
    const char* message = nullptr;
};

// gtest finds this by argument lookup and shows the case's name in a failure instead of the raw
// bytes of the struct.
void PrintTo(const SetAttributeCase& c, std::ostream* out)
{
    *out << c.name;
}

class VFXSpawnerSetAttributeTest : public VFXSpawnerBlockTest, public ::testing::WithParamInterface<SetAttributeCase>
{
};

TEST_P(VFXSpawnerSetAttributeTest, WritesOnlyAnAttributeOfTheValuesType)
{
    const SetAttributeCase& c = GetParam();
    const int32_t value = Values().Value(c.valueType, c.value);
    VFXTaskDesc task = Task(kSetAttribute, {});
    if (c.mapped)
        task.values.push_back(VFXMapping::Make("color", value));
    VisualEffect& effect = Effect();
    LogCapture log;
    // Word 0 is the spawn count and the color starts at word 1, so value i belongs in word 1 + i.
    // The buffer is larger than the values need, and the spare words show any write that runs past
    // the attribute.
    BlockHarness block(effect, task,
                       CPUDesc(1, 8, {Element("spawnCount", kVFXValueFloat, 0), Element("color", c.attributeType, 1)}));
    block.Update(0.1f);
    std::vector<uint32_t> before(block.Output().GetData().begin(), block.Output().GetData().end());
    EXPECT_EQ(std::vector<uint32_t>(8, 0u), before) << "nothing while stopped";
    block.Play();
    block.Update(0.1f);
    const std::vector<uint32_t> words(block.Output().GetData().begin(), block.Output().GetData().end());
    std::vector<uint32_t> expected(8, 0u);
    if (c.written)
        for (size_t i = 0; i < c.value.size(); ++i)
        {
            // The output is compared as raw words, so floats are copied bit for bit while integers
            // are converted: -7 becomes 0xFFFFFFF9.
            if (c.valueType == kVFXValueFloat3)
                std::memcpy(&expected[1 + i], &c.value[i], 4);
            else
                expected[1 + i] = uint32_t(int32_t(c.value[i]));
        }
    EXPECT_EQ(expected, words);
    if (c.message != nullptr)
        EXPECT_EQ(1, log.Count(c.message)) << log.Console();
    else
        EXPECT_TRUE(log.Entries().empty()) << log.Console();
}

// The types have to match exactly; fitting is not enough. An int is not written over a uint of the
// same size, nor three floats into an attribute of four.
const SetAttributeCase kSetAttributeCases[] = {
    {"SameVector", kVFXValueFloat3, {0.5f, 1.5f, 2.5f}, kVFXValueFloat3, true, true},
    {"SameInt", kVFXValueInt32, {-7}, kVFXValueInt32, true, true},
    {"IntOverUint", kVFXValueInt32, {-7}, kVFXValueUint32, true, false},
    {"VectorOverFloat4", kVFXValueFloat3, {0.5f, 1.5f, 2.5f}, kVFXValueFloat4, true, false},
    {"NoValueMapping", kVFXValueFloat3, {0.5f, 1.5f, 2.5f}, kVFXValueFloat3, false, false},
    {"Matrix", kVFXValueMatrix4x4, {}, kVFXValueFloat, true, false, "Invalid VFXValueType: 12"},
};
INSTANTIATE_TEST_SUITE_P(Table, VFXSpawnerSetAttributeTest, ::testing::ValuesIn(kSetAttributeCases),
                         [](const ::testing::TestParamInfo<SetAttributeCase>& info)
                         { return std::string(info.param.name); });
} // namespace vfxspawnerblocktests
} // namespace
