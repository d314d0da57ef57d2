// The unit colours' shared answers (display colour, unlock levels, variant keys) and the device identifier
// read once per process.

#include "game/Tests/BoardTestFixture.h"

#include "game/boot/profile/PlayerProfile.h"
#include "game/boot/profile/UnitColors.h"

#include "ScriptAPI/Core/Random.h"

#include <set>
#include <string>

namespace
{
using namespace Game;

// Pins the answers that the static UnitColors gives for colour ids, where 1 to 6 are valid, and
// the caching of DeviceIdentity. The answers depend on shared static state: the profile in
// GameServices, the stats of the board fixture, the random generator and the identifier's reader.
// Each test therefore sets what it needs before it asks.
class UnitColorTest : public gametest::BoardTest
{
};

TEST_F(UnitColorTest, ColoursOutsideOneToSixAreTransparentBlack)
{
    const ZorvaEngine::Color32 blue = UnitColors::ColorOf(1);
    EXPECT_EQ((std::vector<int>{59, 137, 223, 255}), (std::vector<int>{blue.r, blue.g, blue.b, blue.a}));
    const ZorvaEngine::Color32 pink = UnitColors::ColorOf(6);
    EXPECT_EQ((std::vector<int>{236, 103, 195, 255}), (std::vector<int>{pink.r, pink.g, pink.b, pink.a}));
    // 0 and 7 lie just beyond the two ends of the valid range.
    for (int32_t outside : {0, 7, -1})
    {
        const ZorvaEngine::Color32 c = UnitColors::ColorOf(outside);
        EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), (std::vector<int>{c.r, c.g, c.b, c.a})) << outside;
    }
    for (int32_t colour : {1, 2, 6})
        EXPECT_FALSE(UnitColors::IsSecondGroup(colour));
    for (int32_t colour : {3, 4, 5})
        EXPECT_TRUE(UnitColors::IsSecondGroup(colour));
}

TEST_F(UnitColorTest, ColoursFourAndFiveOpenWithTheirLevelsOrWithTheQuestFlag)
{
    auto* profile = Tarvik::New<PlayerProfile>();
    GameServices::s_Profile = profile;
    const struct
    {
        // The pairs straddle the thresholds: colour 4 opens between 1006 and 1007, colour 5
        // between 9 and 10. Colours 1 and 6 are open even at -1.
        int32_t level, colour;
        bool open;
    } cases[] = {{1006, 4, false}, {1007, 4, true}, {9, 5, false}, {10, 5, true}, {-1, 1, true}, {-1, 6, true}};
    for (const auto& c : cases)
    {
        profile->SetLastLevelUnlocked(c.level);
        EXPECT_EQ(c.open, UnitColors::IsUnlocked(c.colour)) << c.colour << " at " << c.level;
    }
    // Level 1 is below both thresholds, so only the flag can open the two colours here.
    profile->SetLastLevelUnlocked(1);
    profile->get_QuestProgress()->Flag = true;
    EXPECT_TRUE(UnitColors::IsUnlocked(4));
    EXPECT_TRUE(UnitColors::IsUnlocked(5));
}

TEST_F(UnitColorTest, AverageDamageIsTheSixColoursAtTheirLevelsOverSixHalvesToEven)
{
    GameServices::s_Profile = Tarvik::New<PlayerProfile>();
    // The first values are 10 to 15, which sum to 75; the 100 in second place must not enter the
    // average.
    for (int32_t colour = 1; colour <= 6; ++colour)
        Stats()->FriendlyDamage->Add(FriendlyDamageData{0, colour, Ints({9 + colour, 100})});
    EXPECT_EQ(12, UnitColors::AverageDamage()) << "75 / 6 = 12.5";
    (*Stats()->FriendlyDamage)[5] = FriendlyDamageData{0, 6, Ints({18})};
    // Entry 5 is colour 6, so its 15 gives way to 18: 75 - 15 + 18 = 78.
    EXPECT_EQ(13, UnitColors::AverageDamage()) << "78 / 6";
    (*Stats()->FriendlyDamage)[5] = FriendlyDamageData{0, 6, Ints({21})};
    // The two halves together fix the rounding: 12.5 goes down to 12 and 13.5 up to 14, which
    // neither always-down nor always-up rounding gives.
    EXPECT_EQ(14, UnitColors::AverageDamage()) << "81 / 6 = 13.5";
}

TEST_F(UnitColorTest, VariantKeysStayInTheirColoursRange)
{
    // A fixed seed keeps the draws the same on every run, so finding all variants within 400 draws
    // does not depend on luck.
    ZorvaEngine::Random::InitState(7);
    std::set<char> first;
    std::set<char> others;
    for (int i = 0; i < 400; ++i)
    {
        // Only the last character of the key is compared, the variant digit.
        first.insert(UnitColors::RandomVariantKey(1)->ToUtf8().back());
        for (int32_t colour = 2; colour <= 6; ++colour)
            others.insert(UnitColors::RandomVariantKey(colour)->ToUtf8().back());
    }
    EXPECT_EQ((std::set<char>{'1', '2', '3', '4'}), first);
    EXPECT_EQ((std::set<char>{'1', '2', '3'}), others);
    EXPECT_EQ(nullptr, UnitColors::RandomVariantKey(0));
    EXPECT_EQ(nullptr, UnitColors::RandomVariantKey(7));
    for (int i = 0; i < 100; ++i)
    {
        const float scale = UnitColors::RandomScale();
        EXPECT_GE(scale, 0.6f);
        EXPECT_LE(scale, 1.0f);
    }
}

TEST_F(UnitColorTest, TheDeviceIdentifierIsReadOnceWhileItIsValid)
{
    // Statics, because the reader's lambda captures nothing. They outlive the test body, hence the
    // explicit reset when the test runs again in one process.
    static int s_Reads = 0;
    static const char* s_Answer = "";
    s_Reads = 0;
    s_Answer = "";
    DeviceIdentity::Reader = Tarvik::Func<Tarvik::String*>::FromLambda(
        []
        {
            ++s_Reads;
            return Tarvik::String::New(s_Answer);
        });

    // An empty identifier is none: the next ask reads again.
    EXPECT_EQ("", DeviceIdentity::DeviceId()->ToUtf8());
    s_Answer = "device-1";
    EXPECT_EQ("device-1", DeviceIdentity::DeviceId()->ToUtf8());
    s_Answer = "device-2";
    EXPECT_EQ("device-1", DeviceIdentity::DeviceId()->ToUtf8());
    EXPECT_EQ("device-1", DeviceIdentity::DeviceId()->ToUtf8());
    // Four asks cost two reads: the empty answer, then device-1, which the later asks reuse.
    EXPECT_EQ(2, s_Reads);
    EXPECT_EQ("device-2", DeviceIdentity::ReadDeviceId()->ToUtf8()) << "the uncached read";
    EXPECT_EQ(3, s_Reads);
}
} // namespace
