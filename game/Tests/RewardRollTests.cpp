// Weighted rolls of quest templates and chance rewards, checked against the draws the engine's random
// numbers give next (read ahead and rewound).

#include "game/Tests/GameTestFixture.h"

#include "game/boot/profile/RewardRolls.h"

#include "ScriptAPI/Core/Random.h"

#include <set>

namespace
{
using namespace Game;
using ZorvaEngine::Random;

class RewardRollTest : public gametest::GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        m_Economy = ZorvaEngine::ScriptableObject::CreateInstance<QuestEconomy>();
        // RewardRolls reads its templates through this static setting, so each test fills the
        // lists of a fresh economy and none carry over.
        RewardRolls::set_Economy(m_Economy);
    }
    void TearDown() override
    {
        ZorvaEngine::Object::DestroyImmediate(m_Economy);
        GameTest::TearDown();
    }
    // The upper level itself still counts, and a maxLevel of 0 sets no upper end: a range of 3000
    // to 3999 serves level 3999 but not 4000.
    static TimedQuestTemplate* Template(int32_t type, int32_t stage, float weight, int32_t minLevel, int32_t maxLevel)
    {
        auto* quest = Tarvik::New<TimedQuestTemplate>();
        quest->Type = type;
        quest->Stage = stage;
        quest->Weight = weight;
        quest->MinLevelId = minLevel;
        quest->MaxLevelId = maxLevel;
        return quest;
    }
    static RewardBundle* Coins(int32_t amount)
    {
        auto* bundle = Tarvik::New<RewardBundle>();
        bundle->Coins->Amount = amount;
        return bundle;
    }
    // The chance is a fraction: 1 is certain, 0 is never granted, and anything between makes the
    // entry compete for a pick.
    static RewardOption* Chance(float chance, RewardBundle* reward)
    {
        auto* entry = Tarvik::New<RewardOption>();
        entry->Chance = chance;
        entry->Rewards = reward;
        return entry;
    }

    QuestEconomy* m_Economy = nullptr;
};

TEST_F(RewardRollTest, DrawFallsInTheFirstRangeThatHoldsItAndZeroInTheFirst)
{
    // These are the running sums of the weights 1 and 3, laid end to end as a weighted roll does.
    const float starts[] = {0.0f, 1.0f};
    const float ends[] = {1.0f, 4.0f};
    const struct
    {
        float draw;
        // A range holds its end but not its start, except that the first also takes 0. So 1.0
        // falls in range 0 and 1.0001 in range 1, while 4.5 and -1 lie outside both and give -1.
        int32_t index;
    } cases[] = {{0.0f, 0}, {0.5f, 0}, {1.0f, 0}, {1.0001f, 1}, {3.0f, 1}, {4.0f, 1}, {4.5f, -1}, {-1.0f, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.index, RewardRolls::IndexOfDraw(starts, ends, 2, c.draw)) << "draw " << c.draw;
    EXPECT_EQ(-1, RewardRolls::IndexOfDraw(starts, ends, 0, 0.0f)) << "no ranges: nothing is picked";
}

TEST_F(RewardRollTest, TemplateIsDrawnByWeightAmongTheEligibleCandidatesOfThePickedCategory)
{
    // Category 1 only: the first weighs 1, the second 3; the others are excluded, out of level range or of
    // another list.
    TimedQuestTemplate* light = Template(10, 1, 1.0f, 1001, 0);
    TimedQuestTemplate* heavy = Template(11, 1, 3.0f, 1, 5000);
    m_Economy->Templates->Add(light);
    // Level 2002 is past this one's last level, 1001. Its weight of 50 would swamp the other two
    // if the level check let it through.
    m_Economy->Templates->Add(Template(12, 1, 50.0f, 1, 1001));
    m_Economy->Templates->Add(heavy);
    // Eligible by level, so it still counts when the category is picked; only the excluded list
    // keeps it out of the weighted draw.
    m_Economy->Templates->Add(Template(13, 1, 50.0f, 1, 0));
    m_Economy->SecondTemplates->Add(Template(20, 1, 1.0f, 1, 0));
    auto* excluded = Tarvik::New<Tarvik::List<int32_t>>();
    excluded->Add(13);

    std::set<int32_t> seen;
    for (int32_t seed = 1; seed <= 40; ++seed)
    {
        Random::InitState(seed);
        const Random::State before = Random::get_state();
        for (int eligible = 0; eligible < 3; ++eligible) // the category keys of 10, 11 and 13 at level 2002
            Random::Range(0.0f, 1.0f);
        // The fourth draw spans the weights left after exclusion, 1 + 3 = 4. A draw of 0.8 gives
        // the light template, 2.5 the heavy one.
        const float draw = Random::Range(0.0f, 4.0f);
        // Rewinding makes the roll use the same four numbers just read; without it the roll would
        // take later ones and the comparison would mean nothing.
        Random::set_state(before);
        TimedQuestTemplate* rolled = RewardRolls::RollTemplate(excluded, 2002, false);
        EXPECT_EQ(draw <= 1.0f ? light : heavy, rolled) << "draw " << draw;
        seen.insert(rolled->Type);
    }
    // Both templates must turn up over the 40 seeds, or the comparison above would have tested
    // only one side of the boundary.
    EXPECT_EQ((std::set<int32_t>{10, 11}), seen);
    EXPECT_EQ(20, RewardRolls::RollTemplate(nullptr, 2002, true)->Type) << "the second list when asked for";
    // At this level the heavy template has ended at 5000 and 13 is excluded, so the light one is
    // the sole candidate and no seed is needed.
    EXPECT_EQ(light, RewardRolls::RollTemplate(excluded, 100000, false))
        << "maxLevel 0 keeps a template eligible at every later level";
}

TEST_F(RewardRollTest, NoEligibleTemplateIsAnInvalidOperation)
{
    m_Economy->Templates->Add(Template(1, 1, 1.0f, 3000, 3999));
    EXPECT_EQ("InvalidOperationException: Sequence contains no elements",
              RaisedBy([] { RewardRolls::PickCategory(2001); }));
    EXPECT_EQ("InvalidOperationException: Sequence contains no elements",
              RaisedBy([] { RewardRolls::RollTemplate(nullptr, 4000, false); }));
    EXPECT_EQ(1, RewardRolls::PickCategory(3999));
}

TEST_F(RewardRollTest, CertainChancesAreAlwaysGrantedAndZeroChancesNever)
{
    auto* entries = Tarvik::New<Tarvik::List<RewardOption*>>();
    entries->Add(Chance(1.0f, Coins(10)));
    entries->Add(Chance(0.0f, Coins(1000)));
    entries->Add(Chance(1.0f, Coins(5)));
    // Drops earlier log lines so that the count below covers just these five rolls: 5 x 3 = 15.
    ClearLog();
    for (int32_t seed = 1; seed <= 5; ++seed)
    {
        Random::InitState(seed);
        EXPECT_EQ(15, RewardRolls::RollChanceRewards(entries)->Coins->Amount);
    }
    EXPECT_EQ(15u, Logged().size()) << "three log entries per roll";

    // One uncertain entry beside them is always the one picked.
    entries->Add(Chance(0.25f, Coins(100)));
    // The certain entries give 10 + 5 and the uncertain one adds 100. Its 0.25 does not matter
    // while it has no rival, and the zero-chance entry does not count as one.
    EXPECT_EQ(115, RewardRolls::RollChanceRewards(entries)->Coins->Amount);
}

TEST_F(RewardRollTest, MergeSumsAmountsAndCopiesEveryUpgradeEntryInOrder)
{
    RewardBundle* first = Coins(10);
    first->Energy->Amount = 2;
    first->Upgrades->Add(Tarvik::New<UnitUpgradeReward>(1, 3, 7));
    first->Bonuses->Add(Tarvik::New<BonusReward>());
    RewardBundle* second = Coins(5);
    // The same upgrade as in the first bundle, so a merge that combined equal entries would end
    // with two instead of three.
    second->Upgrades->Add(Tarvik::New<UnitUpgradeReward>(1, 3, 7));
    second->Upgrades->Add(Tarvik::New<UnitUpgradeReward>(2, 1, 9));
    auto* bundles = Tarvik::New<Tarvik::List<RewardBundle*>>();
    bundles->Add(first);
    bundles->Add(second);

    RewardBundle* merged = RewardRolls::MergeRewards(bundles);
    EXPECT_EQ(15, merged->Coins->Amount);
    EXPECT_EQ(2, merged->Energy->Amount);
    EXPECT_EQ(0, merged->UnlimitedEnergy->Amount);
    ASSERT_EQ(3, merged->Upgrades->Count()) << "entries of one unit are not combined";
    EXPECT_EQ(7, (*merged->Upgrades)[0]->UnitId);
    EXPECT_EQ(9, (*merged->Upgrades)[2]->UnitId);
    // Compares pointers, not contents: a merged bundle that shared entries would let a later
    // change to it reach the source bundles.
    EXPECT_NE((*first->Upgrades)[0], (*merged->Upgrades)[0]) << "copies, not the bundles' own entries";
    EXPECT_EQ(0, merged->Bonuses->Count()) << "the second further list is not carried over";
}
} // namespace
