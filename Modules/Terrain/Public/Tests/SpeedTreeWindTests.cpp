// The tree wind: its 1376-byte stored form and tolerant reading, and the animation's easing, clocks,
// table sampling and shader table.

#include "Modules/Terrain/Public/SpeedTreeWind.h"
#include "Modules/Terrain/Public/SpeedTreeWindAsset.h"
#include "Modules/Terrain/Public/SpeedTreeWindTransfer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/StoredLayout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Floats take the first 1348 bytes and one-byte flags the remaining 28, at offsets 1348 to 1375.
constexpr size_t kStoredWindSize = 1376;

// Keeps every asset a test makes, since some tests need two, and destroys them before the engine
// is torn down.
class SpeedTreeWindAssetTest : public EngineTest
{
protected:
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DestroyObjectHighLevel(object);
        EngineTest::TearDown();
    }
    SpeedTreeWindAsset& NewAsset()
    {
        m_Objects.push_back(CreateObjectFromCode<SpeedTreeWindAsset>());
        return *static_cast<SpeedTreeWindAsset*>(m_Objects.back());
    }
    std::vector<Object*> m_Objects;
};

// Copies the bytes instead of casting the pointer, so the offset needs no alignment.
float FloatAt(const uint8_t* bytes, size_t offset)
{
    float value;
    std::memcpy(&value, bytes + offset, 4);
    return value;
}

TEST_F(SpeedTreeWindAssetTest, AFreshAssetStoresTheDefaultWindIn1376Bytes)
{
    SpeedTreeWindAsset& asset = NewAsset();
    EXPECT_STREQ("Terrain", asset.GetType()->module);
    EXPECT_EQ(228, asset.GetType()->persistentTypeID);
    // A row has ten floats, or 40 bytes, and row 0 starts at offset 16. Entry [1][0] is therefore
    // expected at 16 + 40 = 56.
    asset.GetWind().m_Params.m_Oscillation[1][0] = 42.0f;
    // Setting the last flag marks the last stored byte, so a flag that is missing or out of order
    // shows up.
    asset.GetWind().m_Options[kSpeedTreeWindOptions - 1] = true;

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToArray(asset, bytes);
    // The empty name is its 4-byte length.
    ASSERT_EQ(4 + kStoredWindSize, bytes.size());
    // Skips the name's length, so that the offsets below count from the start of the wind.
    const uint8_t* wind = bytes.data() + 4;
    struct Expected
    {
        size_t offset;
        float value;
    };
    const Expected floats[] = {{0, 5.0f},     {4, 2.5f},      {8, 0.0f},      {12, 1.0f},    {56, 42.0f},
                               {416, 50.0f},  {420, 2.0f},    {504 + 120, 0.3f}, {768 + 200, 20.0f},
                               {992 + 220, 1.0f}, {1256, 10.0f}, {1292, -0.5f}, {1328, 1.0f}, {1344, 0.0f}};
    for (const Expected& e : floats)
        EXPECT_EQ(e.value, FloatAt(wind, e.offset)) << "offset " << e.offset;
    // Stops one byte short of the end, because the last flag is the one set above.
    for (size_t i = 1348; i < kStoredWindSize - 1; ++i)
        EXPECT_EQ(0, wind[i]) << "flag at " << i;
    EXPECT_EQ(1, wind[kStoredWindSize - 1]);

    SpeedTreeWindAsset& copy = NewAsset();
    MemoryCacheReader cache(bytes);
    // The read has to use up exactly the bytes that were written.
    ASSERT_EQ(bytes.size(), ReadObjectFast(copy, cache, 0, bytes.size()));
    // Only the two changed values can prove that the copy was read, since the others would match a
    // fresh asset anyway.
    EXPECT_EQ(42.0f, copy.GetWind().m_Params.m_Oscillation[1][0]);
    EXPECT_TRUE(copy.GetWind().m_Options[kSpeedTreeWindOptions - 1]);
}

// An older layout: a few parameters and the first leaf group only.
struct StoredParams
{
    static const char* GetTypeString() { return "SParams"; }
    // Differs from the default of 5 that a fresh asset stores, so finding 7 later shows that the
    // value was read.
    float strengthResponse = 7.0f;
    SpeedTreeWindGroup leafGroup1;
    float frondRippleTile = 4.0f;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The names given here are what ties the old data to the current fields. The C++ member
        // names of these structs do not matter.
        transfer.Transfer(strengthResponse, "m_fStrengthResponse");
        transfer.Transfer(leafGroup1, "LeafGroup1");
        transfer.Transfer(frondRippleTile, "m_fFrondRippleTile");
    }
};
struct StoredWind
{
    static const char* GetTypeString() { return "SpeedTreeWind"; }
    StoredParams params;
    // The flag is false in a fresh asset, so true can only come from the stored data.
    bool directional2 = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(params, "m_sParams");
        transfer.Transfer(directional2, "BRANCH_DIRECTIONAL_2");
    }
};
struct StoredAsset
{
    core::string name = core::string("Oak");
    StoredWind wind;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(wind, "m_Wind");
    }
};

TEST_F(SpeedTreeWindAssetTest, StoredDataWithoutTheSecondLeafGroupKeepsItsDefaults)
{
    StoredAsset stored;
    // Sharpness 33 differs from the default of 20. The second leaf group must still show 20 after
    // the read, which also proves that it is not filled from the first group.
    stored.wind.params.leafGroup1.m_fTwitchSharpness = 33.0f;
    stored.wind.params.leafGroup1.m_afTwitchThrow[9] = 2.0f;
    SpeedTreeWindAsset& asset = NewAsset();
    ReadFromStoredLayout(stored, asset, "SpeedTreeWindAsset");
    const SpeedTreeWind& wind = asset.GetWind();
    EXPECT_STREQ("Oak", asset.GetName());
    EXPECT_EQ(7.0f, wind.m_Params.m_fStrengthResponse);
    EXPECT_EQ(33.0f, wind.m_Params.m_LeafGroup1.m_fTwitchSharpness);
    EXPECT_EQ(2.0f, wind.m_Params.m_LeafGroup1.m_afTwitchThrow[9]);
    EXPECT_EQ(4.0f, wind.m_Params.m_fFrondRippleTile);
    EXPECT_TRUE(wind.m_Options[kSpeedTreeWindBranchDirectional2]);
    EXPECT_EQ(20.0f, wind.m_Params.m_LeafGroup2.m_fTwitchSharpness);
    EXPECT_EQ(0.3f, wind.m_Params.m_LeafGroup2.m_fRollSpeed);
    // A single parameter that is absent from the stored data keeps its default in the same way as
    // a whole absent group.
    EXPECT_EQ(2.5f, wind.m_Params.m_fDirectionResponse);
}

// A wind with every table at entry j = j², oscillation rows at 1 and responses of zero length unless set.
SpeedTreeWind TableWind()
{
    // The squares make the tables curved, so blending two entries differs from squaring the
    // position. Halfway between entries 4 and 5 the blend of 16 and 25 is 20.5, while 4.5 squared
    // is 20.25.
    SpeedTreeWind wind;
    SpeedTreeWindParams& p = wind.m_Params;
    p.m_fStrengthResponse = 0.0f;
    for (int j = 0; j < kSpeedTreeWindSamples; ++j)
    {
        const float v = static_cast<float>(j * j);
        for (float* table : {p.m_afGlobalDistance, p.m_BranchLevel1.m_afDistance, p.m_BranchLevel2.m_afWhip,
                             p.m_LeafGroup1.m_afTumbleFlip, p.m_LeafGroup2.m_afTwitchThrow, p.m_afFrondRippleDistance})
            table[j] = v;
        // With 1 in every entry the clocks run at speed 1 whatever the strength. Tests overwrite
        // single rows where they need another speed.
        for (int m = 0; m < kSpeedTreeWindClocks; ++m)
            p.m_Oscillation[m][j] = 1.0f;
    }
    return wind;
}

TEST(SpeedTreeWindAnimation, TablesAreSampledOverTheClampedStrength)
{
    struct Case
    {
        float strength;
        float sample; // of the j² tables
        float e;
    };
    // E = 1 is entry 9; E = 0.5 is entries 4 and 5 at 0.5 each; above 1 clamps to 1.
    const Case cases[] = {{1.0f, 81.0f, 1.0f}, {0.5f, 20.5f, 0.5f}, {0.0f, 0.0f, 0.0f}, {3.0f, 81.0f, 1.0f}};
    for (const Case& c : cases)
    {
        SpeedTreeWind wind = TableWind();
        // The first advance sets the starting time. The target is set after it, so the transition
        // starts at 0.
        wind.Advance(true, 0.0);
        // The wind already points along x, so only the strength changes.
        wind.SetDirectionAndStrength(Vector3f(1.0f, 0.0f, 0.0f), c.strength);
        wind.Advance(true, 0.5);
        // A zero-length strength transition is complete at once.
        EXPECT_EQ(c.strength, wind.GetCurrentStrength());
        const Vector4f* t = wind.GetShaderTable();
        // The w component holds the clamped strength. With 3 the current strength stays 3, while w
        // is 1 and the tables are read at their last entry.
        EXPECT_EQ(c.e, t[0].w) << c.strength;
        // Six components for the six tables that TableWind fills with squares.
        for (float value : {t[1].y, t[2].y, t[4].y, t[9].y, t[13].x, t[14].y})
            EXPECT_FLOAT_EQ(c.sample, value) << c.strength;
    }
}

TEST(SpeedTreeWindAnimation, ClocksStartStillAndRunAtTheRowSpeeds)
{
    SpeedTreeWind wind = TableWind();
    // The strength is zero in this test, so the tables are read at entry 0 and changing that one
    // entry is enough to set the speed of clock 3.
    wind.m_Params.m_Oscillation[3][0] = 4.0f;
    // The first advance only takes over the time. Clocks that counted from zero would already
    // stand at 5 here.
    wind.Advance(true, 5.0);
    for (int m = 0; m < kSpeedTreeWindClocks; ++m)
        EXPECT_EQ(0.0f, wind.GetClock(m)) << m;
    wind.Advance(true, 5.5);
    // The step is 0.5, so a clock at speed 1 gains 0.5 and clock 3 at speed 4 gains 2. Clock 3
    // also appears as x of row 8.
    EXPECT_FLOAT_EQ(0.5f, wind.GetClock(0));
    EXPECT_FLOAT_EQ(2.0f, wind.GetClock(3));
    EXPECT_FLOAT_EQ(2.0f, wind.GetShaderTable()[8].x);

    // A restarted state takes the clocks; afterwards it adds each advance's increments.
    SpeedTreeLocalWindState state;
    // Restart makes the state copy the clocks instead of adding to them, and the call clears the
    // flag so that this happens once.
    state.restart = true;
    wind.AdvanceLocalTimes(state);
    EXPECT_FALSE(state.restart);
    EXPECT_FLOAT_EQ(2.0f, state.times[3]);
    wind.Advance(true, 6.0);
    wind.AdvanceLocalTimes(state);
    // Another step of 0.5 adds 2 to time 3, giving 4, and 0.5 to time 0, giving 1.
    EXPECT_FLOAT_EQ(4.0f, state.times[3]);
    EXPECT_FLOAT_EQ(1.0f, state.times[0]);

    // Switched off: the neutral table; the clocks stay.
    wind.Advance(false, 7.0);
    const Vector4f* t = wind.GetShaderTable();
    EXPECT_EQ(Vector4f(1.0f, 0.0f, 0.0f, 0.0f), t[0]);
    EXPECT_EQ(Vector4f(0.0f, 0.0f, 1.0f, 1.0f), t[1]);
    EXPECT_EQ(Vector4f(0.0f, 0.0f, 1.0f, 0.0f), t[8]);
    EXPECT_EQ(Vector4f(0.0f, 0.0f, 0.0f, 1.0f), t[14]);
    EXPECT_EQ(Vector4f(0.0f, 0.0f, 0.0f, 0.0f), t[2]);
    // A whole unit passed while the wind was switched off. At speed 4 the clock would have gone
    // from 4 to 8.
    EXPECT_FLOAT_EQ(4.0f, wind.GetClock(3));
}

TEST(SpeedTreeWindAnimation, TheOppositeDirectionPassesThroughZeroAtTheMiddleOnly)
{
    SpeedTreeWind wind;
    wind.Advance(true, 0.0);
    wind.SetDirectionAndStrength(Vector3f(-1.0f, 0.0f, 0.0f), 0.0f);
    // A half turn takes the whole direction response of 2.5.
    EXPECT_DOUBLE_EQ(2.5, wind.GetDirectionEndTime());
    struct Case
    {
        double time;
        float x;
    };
    // q = 0.5 at half the transition, 1.25 s.
    const Case cases[] = {{1.0, 1.0f}, {1.25, 0.0f}, {1.5, -1.0f}, {2.5, -1.0f}};
    for (const Case& c : cases)
    {
        wind.Advance(true, c.time);
        EXPECT_EQ(Vector4f(c.x, 0.0f, 0.0f, 0.0f), wind.GetShaderTable()[0]) << c.time;
    }
    EXPECT_FALSE(wind.IsTransitioning());
}

TEST(SpeedTreeWindAnimation, AQuarterTurnTakesThreeQuartersOfTheResponseAndRepeatsStartNothing)
{
    SpeedTreeWind wind;
    // Starting at 10 shows that the end times are absolute times and not durations.
    wind.Advance(true, 10.0);
    wind.SetDirectionAndStrength(Vector3f(0.0f, 0.0f, 1.0f), 0.5f);
    // Three quarters of the response of 2.5 is 1.875.
    EXPECT_DOUBLE_EQ(10.0 + 1.875, wind.GetDirectionEndTime());
    // Strength 0 to 0.5 with response 5: 5 × 0.5 + 2.5 × 0.5.
    EXPECT_DOUBLE_EQ(10.0 + 3.75, wind.GetStrengthEndTime());
    wind.Advance(true, 11.0);
    // Setting the same target again while the transition runs must not restart it, so both end
    // times still count from 10.
    wind.SetDirectionAndStrength(Vector3f(0.0f, 0.0f, 1.0f), 0.5f);
    EXPECT_DOUBLE_EQ(10.0 + 1.875, wind.GetDirectionEndTime());
    EXPECT_DOUBLE_EQ(10.0 + 3.75, wind.GetStrengthEndTime());
    // Just before the end x is small but still positive. At the end time the target is taken over
    // exactly, which is why the next check can ask for exactly 0.
    wind.Advance(true, 11.874);
    EXPECT_LT(wind.GetCurrentDirection().x, 0.0f + 0.01f);
    EXPECT_GT(wind.GetCurrentDirection().x, 0.0f);
    wind.Advance(true, 11.875);
    EXPECT_EQ(0.0f, wind.GetCurrentDirection().x);
    // The turn is over at 11.875, but the strength goes on changing until 13.75. The wind counts
    // as in transition until both are done.
    EXPECT_TRUE(wind.IsTransitioning());
    wind.Advance(true, 13.75);
    EXPECT_EQ(0.5f, wind.GetCurrentStrength());
    EXPECT_FALSE(wind.IsTransitioning());
}

TEST(SpeedTreeWindAnimation, TwitchSharpnessIsZeroForAStillClock)
{
    SpeedTreeWind wind = TableWind();
    for (int j = 0; j < kSpeedTreeWindSamples; ++j)
    {
        // Whole rows are set, so the result does not depend on the strength at which the table is
        // read.
        wind.m_Params.m_Oscillation[5][j] = 0.0f;
        wind.m_Params.m_Oscillation[8][j] = 4.0f;
    }
    wind.Advance(true, 0.0);
    // The sharpness is divided by the clock speed. A speed of zero has to give 0 here and not an
    // infinite value.
    EXPECT_EQ(0.0f, wind.GetShaderTable()[10].y);
    // The default sharpness of 20 at speed 4 gives 0.25 × 20 × 10 = 50.
    EXPECT_FLOAT_EQ(0.25f * 20.0f * 10.0f, wind.GetShaderTable()[13].y);
}
} // namespace
