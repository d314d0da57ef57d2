// The stats table, the weighted picker and factory, and the damage rules of units, bosses, overlays, cell
// effects and breakable barricades with the signals they fire.

#include "game/Tests/BoardTestFixture.h"
#include "game/board/model/BoardRandom.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/config/GameSignals.h"
#include "game/board/model/Barricade.h"
#include "game/board/model/BoardFactory.h"
#include "game/board/model/Bosses.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/MultiplierElement.h"
#include "game/board/model/Overlays.h"
#include "game/board/model/UnitElement.h"
#include "game/views/BoardViewRecords.h"

#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Invoke.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
using namespace Game;
using Strings = std::vector<std::string>;

// Checks the board's rules by driving real elements, bosses, overlays, effects and barricades and
// reading back health, return values and signals. SetUp installs the stats table with default
// lists, so an object initialised without an entry of its own takes the value of its tier from
// there. Hits go in through TakeDamage, and what they fire lands in the fixture's log as text
// lines, which TakeHeard hands over and empties; each comparison therefore covers the signals
// since the previous take. Random picks are made repeatable by seeding BoardRandom directly before
// the draw. Failures are compared by the text RaisedBy returns, often cut to the exception's type
// name so that its message stays free.
class BoardUnitTest : public gametest::BoardTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because it creates the table that Stats() hands out.
        BoardTest::SetUp();
        Stats()->DefaultHealth = Ints({10, 20, 30, 40});
        Stats()->DefaultBossHealth = Ints({100, 200, 300});
    }
    static LevelChance* Chance(int32_t unitId, int32_t colour, float chance)
    {
        auto* entry = Tarvik::New<LevelChance>();
        entry->UnitId = unitId;
        entry->ColorId = colour;
        entry->Chance = chance;
        return entry;
    }
    static Tarvik::List<LevelChance*>* Chances(std::initializer_list<LevelChance*> entries)
    {
        auto* list = Tarvik::New<Tarvik::List<LevelChance*>>();
        for (LevelChance* entry : entries)
            list->Add(entry);
        return list;
    }
    // The float the picker's draw over [0, sum] gives for the seed.
    static float DrawFor(int32_t seed, float sum)
    {
        BoardRandom::InitState(seed);
        return BoardRandom::Range(0.0f, sum);
    }
};

// An entry is looked up by unit, then by tier counted from 1. A tier past the end takes the last
// value, so unit 7 at tier 7 gives 150. A stored 0 counts as absent, so unit 8 at tier 1 falls to
// the default 10 while its tier 2 still gives 55. An empty list behaves like a missing one: unit 9
// at tier 3 gives the default 30.
TEST_F(BoardUnitTest, StatsRepeatTheLastTierAndFallBackToTheDefaultForMissingOrZeroEntries)
{
    Stats()->Health->Add(HealthData{7, Ints({100, 150})});
    Stats()->Health->Add(HealthData{8, Ints({0, 55})});
    Stats()->Health->Add(HealthData{9, Ints({})});
    Stats()->FriendlyDamage->Add(FriendlyDamageData{0, 3, Ints({4, 6})});
    UnitStatsTable* stats = UnitStatsTable::get_Instance();
    EXPECT_EQ(Stats(), stats) << "the table of the installed game data";

    // The boss flag picks which default list is used: unit 1 at tier 2 gives 20 as an ordinary
    // unit and 200 as a boss. The stored 0 of unit 8 falls through to the boss list in the same
    // way, giving 100.
    const struct
    {
        int32_t unit, tier;
        bool boss;
        int32_t health;
    } cases[] = {{7, 1, false, 100}, {7, 2, false, 150}, {7, 7, false, 150}, {8, 1, false, 10}, {8, 2, false, 55},
                 {9, 3, false, 30},  {1, 2, false, 20},  {1, 2, true, 200},  {8, 1, true, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(c.health, stats->GetHealth(c.unit, c.tier, c.boss)) << c.unit << " tier " << c.tier;
    EXPECT_EQ(6, stats->GetFriendlyDamage(3, 9));
    EXPECT_EQ(0, stats->GetFriendlyDamage(4, 1)) << "no default list for damage";
    // Tier 0 gives no damage instead of raising, unlike the negative tier in the health lookup
    // below.
    EXPECT_EQ(0, stats->GetFriendlyDamage(3, 0));
    // The default list does not repeat its last tier: with four values, asking for tier 5 raises.
    // The cut at 27 characters keeps just the exception's name.
    EXPECT_EQ("ArgumentOutOfRangeException", RaisedBy([&] { stats->GetDefaultHealth(5, false); }).substr(0, 27));
    EXPECT_EQ("ArgumentOutOfRangeException", RaisedBy([&] { stats->GetHealth(7, -1, false); }).substr(0, 27));
}

class BoardWithoutDataTest : public gametest::BoardTest
{
protected:
    // The flag is cleared in the constructor because the test framework runs SetUp after it, and
    // SetUp is where the flag is read.
    BoardWithoutDataTest() { m_InstallGameData = false; }
};

// A failed access must not be remembered. The first calls raise, directly and through a unit's
// initialisation, and once the data is installed the same accessor returns the table without any
// reset in between.
TEST_F(BoardWithoutDataTest, WithoutGameDataTheStatsTableFailsAndKeepsNothing)
{
    EXPECT_EQ("Exception: The shared game data is not installed", RaisedBy([] { UnitStatsTable::get_Instance(); }));
    auto* unit = Tarvik::New<ElementKind2>();
    EXPECT_EQ("Exception: The shared game data is not installed", RaisedBy([&] { unit->InitializeOverlays(); }));
    InstallGameData();
    EXPECT_EQ(Stats(), UnitStatsTable::get_Instance()) << "loaded on the next access";
}

// Only entries with UnitId 1 take part in the draw. An entry is chosen when the running sum of
// chances first reaches the draw, so a draw that equals a boundary belongs to the earlier entry.
TEST_F(BoardUnitTest, WeightedPickOnlyDrawsStandardPiecesAndTiesGoToTheEarlierEntry)
{
    for (int32_t seed = 1; seed <= 20; ++seed)
    {
        BoardRandom::InitState(seed);
        // The entry with chance 100 belongs to unit 2 and is passed over, which leaves colour 4 as
        // the sole candidate for each seed.
        EXPECT_EQ(4, BoardFactory::PickWeighted(Chances({Chance(1, 4, 1.0f), Chance(2, 9, 100.0f)})));
        // With a total of 0 the draw is 0, and the first running sum, also 0, already reaches it.
        EXPECT_EQ(1, BoardFactory::PickWeighted(Chances({Chance(1, 1, 0.0f), Chance(1, 2, 0.0f)})));
    }
    // Chances 1, 1, 2: the second colour owns (1, 2], the third (2, 4].
    auto* entries = Chances({Chance(1, 1, 1.0f), Chance(1, 2, 1.0f), Chance(1, 3, 2.0f)});
    // A bit mask of the ranges met: bit 1 for draws in (1, 2], bit 2 for draws above 2. Without it
    // the loop could pass on draws that never test the boundary between the second and third
    // colour.
    int32_t checked = 0;
    for (int32_t seed = 1; seed <= 200; ++seed)
    {
        const float draw = DrawFor(seed, 4.0f);
        // DrawFor has used up the seed's first value, so the generator is seeded again to make the
        // pick see the same draw.
        BoardRandom::InitState(seed);
        const int32_t colour = BoardFactory::PickWeighted(entries);
        EXPECT_EQ(draw <= 1.0f ? 1 : (draw <= 2.0f ? 2 : 3), colour) << "draw " << draw;
        checked |= draw > 1.0f && draw <= 2.0f ? 1 : (draw > 2.0f ? 2 : 0);
    }
    EXPECT_EQ(3, checked) << "draws on both sides of 2 were seen";
    EXPECT_EQ("InvalidOperationException: Sequence contains no elements",
              RaisedBy([] { BoardFactory::PickWeighted(Chances({Chance(2, 9, 1.0f)})); }));
    EXPECT_EQ("NullReferenceException", RaisedBy([] { BoardFactory::PickWeighted(nullptr); }).substr(0, 22));
}

// A level's fill reads the standard entries once and draws from what it read: every draw must take the same
// value of the board's generator and give the colour PickWeighted gives, and a list it cannot read that way
// (PickWeighted raises for it, or it is too long) is left to PickWeighted.
TEST_F(BoardUnitTest, TheStandardEntriesReadOnceDrawAsTheWeightedPickOverTheList)
{
    // Each case is a list and whether Read accepts it. The lists aim at float arithmetic: adding
    // 1e7 to about 0.6 rounds to 10000001, a negative chance makes the running sums go down again,
    // and a NaN chance makes every later sum NaN, which no comparison reaches.
    const struct
    {
        const char* what;
        std::vector<LevelChance*> entries;
        bool read;
    } cases[] = {
        {"standard entries among others",
         {Chance(2, 9, 5.0f), Chance(1, 3, 0.7f), Chance(8, 1, 2.0f), Chance(1, 1, 0.1f), Chance(1, 5, 1.3f),
          Chance(1, 2, 0.9f)},
         true},
        {"sums that round", {Chance(1, 1, 0.1f), Chance(1, 2, 0.2f), Chance(1, 3, 0.3f), Chance(1, 4, 1e7f)}, true},
        {"zero chances", {Chance(1, 6, 0.0f), Chance(1, 2, 0.0f)}, true},
        {"a zero chance between others", {Chance(1, 1, 0.5f), Chance(1, 2, 0.0f), Chance(1, 3, 0.5f)}, true},
        {"a negative chance", {Chance(1, 1, 1.0f), Chance(1, 2, -0.75f), Chance(1, 3, 0.5f), Chance(1, 4, 1.0f)}, true},
        {"a NaN chance", {Chance(1, 1, 1.0f), Chance(1, 2, std::nanf("")), Chance(1, 3, 1.0f)}, true},
        {"no standard entry", {Chance(2, 9, 1.0f)}, false},
        {"a null entry", {Chance(1, 1, 1.0f), nullptr}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto* entries = Tarvik::New<Tarvik::List<LevelChance*>>();
        for (LevelChance* entry : c.entries)
            entries->Add(entry);
        StandardChances standard;
        // The assertion stops the test here on a mismatch, since Pick and PickAt below make sense
        // only after a successful Read.
        ASSERT_EQ(c.read, standard.Read(entries));
        if (!c.read)
            continue;
        for (int32_t seed = 1; seed <= 50; ++seed)
        {
            BoardRandom::InitState(seed);
            const int32_t picked = BoardFactory::PickWeighted(entries);
            // The generator's state is captured right after the pick, before the next seeding
            // overwrites it. Comparing the two states byte by byte shows that both ways consume
            // the same amount of randomness, so whatever is drawn afterwards stays the same too.
            const ZorvaEngine::Random::State after = BoardRandom::get_state();
            BoardRandom::InitState(seed);
            EXPECT_EQ(picked, standard.Pick()) << "seed " << seed;
            const ZorvaEngine::Random::State afterRead = BoardRandom::get_state();
            EXPECT_EQ(0, std::memcmp(&after, &afterRead, sizeof(after))) << "seed " << seed << ": one draw each";
        }
        // Draws on and beside every running sum, where a pick by counting could part from the first entry
        // whose sum reaches the draw.
        std::vector<float> draws = {0.0f, -1.0f, standard.sum * 2.0f + 1.0f, std::nanf("")};
        float running = 0.0f;
        for (LevelChance* entry : c.entries)
            if (entry->UnitId == 1)
            {
                running += entry->Chance;
                // The sum itself and its nearest float neighbours below and above are tried,
                // because the choice changes exactly there.
                draws.insert(draws.end(), {running, std::nextafter(running, -1e30f), std::nextafter(running, 1e30f)});
            }
        for (float draw : draws)
        {
            // This is the plain rule used as a reference: walk the standard entries and stop at
            // the first whose sum reaches the draw; if none does, the last one stays. With chances
            // 1, -0.75, 0.5, 1 the sums are 1, 0.25, 0.75, 1.75. A draw of 0.5 gives the first
            // colour, although counting the sums below the draw would give 1 and point to the
            // second.
            int32_t expected = 0;
            float reached = 0.0f;
            bool found = false;
            for (LevelChance* entry : c.entries)
                if (entry->UnitId == 1 && !found)
                {
                    reached += entry->Chance;
                    expected = entry->ColorId;
                    found = reached >= draw;
                }
            EXPECT_EQ(expected, standard.PickAt(draw)) << "draw " << draw;
        }
    }
    auto* many = Tarvik::New<Tarvik::List<LevelChance*>>();
    // The bound is inclusive, so the list holds kMax + 1 entries, one more than Read takes. The
    // colours cycle through 1 to 6.
    for (int32_t i = 0; i <= StandardChances::kMax; ++i)
        many->Add(Chance(1, 1 + i % 6, 1.0f));
    StandardChances standard;
    EXPECT_FALSE(standard.Read(many));
    EXPECT_FALSE(standard.Read(nullptr));
}

// CreateElement returns elements that are already initialised, so their health can be read at
// once. Everything outside its list raises instead of giving null, even an id such as 100 for
// which a class exists.
TEST_F(BoardUnitTest, TheFactoryMakesOnlyItsListedKindsInitialisedAndBothBarricades)
{
    // Unit 13 gets an entry of its own to tell a table lookup from the default. The other ids
    // expect 10, the first tier of the ordinary list, and that includes 105, 106, 109 and 113,
    // which do not use the boss list.
    Stats()->Health->Add(HealthData{13, Ints({44})});
    const int32_t ids[] = {2, 3, 5, 13, 14, 17, 18, 105, 106, 109, 113};
    for (int32_t id : ids)
    {
        ElementBase* element = BoardFactory::CreateElement(id);
        EXPECT_EQ(id, element->get_UnitId());
        EXPECT_EQ(0, element->ColorId);
        EXPECT_EQ(id == 13 ? 44 : 10, element->AsDamageable()->get_Health()) << id << " is initialised";
    }
    for (int32_t id : {1, 4, 6, 100, 0})
        EXPECT_EQ("NotImplementedException", RaisedBy([&] { BoardFactory::CreateElement(id); }).substr(0, 23)) << id;

    // The first argument selects the direction, 0 or 1, and the second the breakable class. Any
    // other direction raises.
    auto* breakable = Tarvik::Cast<BreakableBarricade>(BoardFactory::CreateBarricade(0, true));
    EXPECT_EQ("BarricadeHor", breakable->BreakablePrefabId->ToUtf8());
    EXPECT_EQ(1, breakable->Health) << "initialised at its tier";
    Barricade* plain = BoardFactory::CreateBarricade(1, false);
    EXPECT_EQ(nullptr, Tarvik::As<BreakableBarricade>(plain));
    EXPECT_EQ("MountainVert", plain->PrefabId->ToUtf8());
    EXPECT_EQ("NotImplementedException", RaisedBy([] { BoardFactory::CreateBarricade(2, false); }).substr(0, 23));

    KeyedListMap* registry = BoardFactory::get_Registry();
    EXPECT_EQ(registry, BoardFactory::get_Registry());
    auto* fresh = Tarvik::New<KeyedListMap>();
    // The accessor keeps returning one and the same map until SetRegistry replaces it; from then
    // on it returns the new one.
    BoardFactory::SetRegistry(fresh);
    EXPECT_EQ(fresh, BoardFactory::get_Registry());

    // Older lines are dropped so that the last logged line must come from the call below.
    ClearLog();
    EXPECT_EQ(nullptr, BoardFactory::InstantiateResource(Tarvik::String::New("Board/Nothing"), nullptr));
    ASSERT_FALSE(Logged().empty());
    EXPECT_NE(std::string::npos, Logged().back().find("Board/Nothing")) << "the missing resource is named";
}

// Covers the return value as well as health: TakeDamage says whether the target was still there to
// be hit, not whether it lost anything. A hit that a shield reduces to 0 still returns true, while
// a hit on a unit at 0 returns false and fires nothing.
TEST_F(BoardUnitTest, UnitsFallOnceWithOneSignalAndShieldsAndHitCountsChangeTheHit)
{
    auto* unit = Tarvik::New<ElementKind2>();
    unit->SetMaxHealth(10);
    // 25 against 10 leaves 0, not -15.
    EXPECT_TRUE(unit->TakeDamage(25, false));
    EXPECT_EQ(0, unit->get_Health());
    EXPECT_FALSE(unit->TakeDamage(25, false));
    EXPECT_EQ((Strings{"FlagSet 2 1 1"}), TakeHeard());

    auto* shielded = Tarvik::New<ElementKind13>();
    shielded->Shielded = true;
    shielded->SetMaxHealth(10);
    EXPECT_TRUE(shielded->TakeDamage(7, false));
    EXPECT_EQ(9, shielded->get_Health()) << "7 x 0.2 truncated";
    // The second argument set to true goes past the shield: the full 7 come off, 9 to 2.
    EXPECT_TRUE(shielded->TakeDamage(7, true));
    EXPECT_EQ(2, shielded->get_Health());
    EXPECT_TRUE(shielded->TakeDamage(4, false));
    EXPECT_EQ(2, shielded->get_Health()) << "4 x 0.2 is 0";
    EXPECT_TRUE(TakeHeard().empty());

    auto* counted = Tarvik::New<ElementKind10>();
    // For this kind the tier is the number of hits it stands. Each hit takes one, whatever its
    // amount: 100, 0 and 1 bring it from 3 to 0. Value travels in the signal of each hit, and the
    // last hit fires that signal before the one for the fall.
    counted->Tier = 3;
    counted->Value = 6;
    counted->InitializeOverlays();
    EXPECT_EQ(3, counted->get_MaxHealth()) << "its tier, not the table";
    for (int32_t amount : {100, 0, 1})
        EXPECT_TRUE(counted->TakeDamage(amount, false));
    EXPECT_EQ(0, counted->get_Health());
    EXPECT_FALSE(counted->TakeDamage(5, false));
    EXPECT_EQ((Strings{"Struck 6", "Struck 6", "Struck 6", "FlagSet 10 0 1"}), TakeHeard());

    // A part has no health of its own. Reads and hits go to Owner, so Owner must be set before
    // either is used, and without it even reading the health raises.
    auto* part = Tarvik::New<ElementKind6>();
    EXPECT_EQ("NullReferenceException", RaisedBy([&] { part->get_Health(); }).substr(0, 22));
    auto* owner = Tarvik::New<ElementKind5>();
    owner->SetMaxHealth(8);
    part->Owner = owner;
    EXPECT_TRUE(part->TakeDamage(3, false));
    EXPECT_EQ(5, owner->get_Health());
    EXPECT_EQ(5, part->get_Health());
    // 9 against the 5 left empties the owner, yet no signal follows.
    EXPECT_TRUE(part->TakeDamage(9, false));
    EXPECT_TRUE(TakeHeard().empty()) << "a part lowers its owner through the rule alone";

    auto* paying = Tarvik::New<ElementKind8>();
    paying->SetMaxHealth(2);
    EXPECT_TRUE(paying->TakeDamage(1, false));
    EXPECT_TRUE(paying->TakeDamage(1, false));
    // The order matters here: the fall is announced first, the board value after it.
    EXPECT_EQ((Strings{"FlagSet 8 0 1", "BoardValue 3 0 2100"}), TakeHeard());
}

// The unit cannot be worn down: 1000 against a maximum of 5 leaves it full after each of the nine
// hits, and each hit fires the same pair of signals.
TEST_F(BoardUnitTest, RewardUnitsPayAGrowingRewardForEveryHit)
{
    auto* unit = Tarvik::New<ElementKind15>();
    unit->Threshold = 4;
    unit->Bonus = 100;
    unit->Base = 10;
    unit->SetMaxHealth(5);
    Strings expected;
    // With Base 10, Bonus 100 and Threshold 4, the first four hits add 100 / 4 = 25 each: 35, 60,
    // 85, 110. The next four add half of that, 12.5, and the fraction is cut for the signal: 122.5
    // gives 122, 147.5 gives 147. From 160 on the reward no longer grows.
    for (int32_t reward : {35, 60, 85, 110, 122, 135, 147, 160, 160})
    {
        EXPECT_TRUE(unit->TakeDamage(1000, false));
        expected.push_back("FlagSet 15 0 12");
        expected.push_back("Reward " + std::to_string(reward));
    }
    EXPECT_EQ(expected, TakeHeard());
    EXPECT_EQ(5, unit->get_Health());
    EXPECT_EQ(1.0f, unit->get_HealthRatio());
}

// Several bosses follow one another in this test, and each block takes the signals it caused, so a
// block added in between must do the same or its signals show up in the next comparison.
TEST_F(BoardUnitTest, BossesTakeHealthFromTheBossListAndApplyTheirRules)
{
    Stats()->Health->Add(HealthData{102, Ints({50})});
    auto* shielded = Tarvik::New<BossKind102>();
    shielded->InitializeOverlays();
    EXPECT_EQ(50, shielded->get_MaxHealth());
    shielded->Shielded = true;
    // The shield works as on units: 9 x 0.2 = 1.8 is cut to 1, which leaves 49 of 50.
    EXPECT_TRUE(shielded->TakeDamage(9, false));
    EXPECT_EQ(49, shielded->get_Health());
    EXPECT_EQ(10, BoardFactory::CreateElement(109)->AsDamageable()->get_Health()) << "kind 109 reads the ordinary list";

    // The first time this boss is emptied it refills to its maximum and fires a boss signal
    // carrying its BigId in place of the fall. Only the second emptying counts as a fall.
    auto* twice = Tarvik::New<BossKind107>();
    twice->BigId = 7;
    twice->SetMaxHealth(10);
    EXPECT_TRUE(twice->TakeDamage(10, false));
    EXPECT_EQ(10, twice->get_Health());
    EXPECT_EQ((Strings{"Boss 107 0 7"}), TakeHeard());
    EXPECT_TRUE(twice->TakeDamage(4, false));
    EXPECT_EQ(6, twice->get_Health());
    twice->SetMaxHealth(30);
    // Rebirth doubles the maximum, 30 to 60, and fills the health up to it.
    twice->Rebirth();
    EXPECT_EQ(60, twice->get_MaxHealth());
    EXPECT_EQ(60, twice->get_Health());
    EXPECT_TRUE(twice->TakeDamage(60, false));
    EXPECT_EQ(0, twice->get_Health());
    EXPECT_EQ((Strings{"FlagSet 107 1 1"}), TakeHeard()) << "the second life is used once";

    auto* counting = Tarvik::New<BossKind100>();
    counting->BigId = 3;
    // A countdown above 0 is stored silently. Reaching 0 is what fires the signal, which ends with
    // the BigId.
    counting->SetCountdown(2);
    EXPECT_TRUE(TakeHeard().empty());
    counting->SetCountdown(0);
    EXPECT_EQ(0, counting->get_Countdown());
    EXPECT_EQ((Strings{"Boss 100 1333 3"}), TakeHeard());
}

// The boss and its parts are kept in step: after each shared hit the parts' health adds up to the
// boss's health.
TEST_F(BoardUnitTest, APartedBossSharesHitsAmongItsPartsAndIsDamageableOnlyWhileVulnerable)
{
    // A single value of 100 replaces the usual list, so that the four parts start with an even 25
    // each.
    Stats()->DefaultBossHealth = Ints({100});
    auto* boss = Tarvik::New<BossKind104>();
    boss->InitializeOverlays();
    ASSERT_EQ(4, boss->Parts->Count());
    for (UnitElement* part : *boss->Parts)
        EXPECT_EQ(25, part->get_Health());
    EXPECT_EQ(100, boss->get_PartsHealth());

    // 40 over four parts is 10 each, 25 to 15, with nothing left over.
    EXPECT_TRUE(boss->TakeDamage(40, false));
    for (UnitElement* part : *boss->Parts)
        EXPECT_EQ(15, part->get_Health());
    EXPECT_EQ(60, boss->get_Health()) << "the whole hit reaches the boss";

    // 50 over four parts of 15: 12 each (48), then the 2 left go to the first part.
    EXPECT_TRUE(boss->TakeDamage(50, false));
    std::vector<int32_t> parts;
    for (UnitElement* part : *boss->Parts)
        parts.push_back(part->get_Health());
    // The parts add up to 1 + 3 + 3 + 3 = 10, the same as 60 - 50 on the boss.
    EXPECT_EQ((std::vector<int32_t>{1, 3, 3, 3}), parts);
    EXPECT_EQ(10, boss->get_Health());
    EXPECT_TRUE(TakeHeard().empty()) << "no part falls to a shared hit";

    EXPECT_EQ(boss, Tarvik::AsObject(boss->AsDamageable()));
    // A value other than 0 withdraws the boss from damage: AsDamageable gives null, so callers
    // have to check it before hitting. The value also shows in the view state, and setting it back
    // to 0 at the end makes the boss damageable again.
    boss->SetPartsDefeated(2);
    EXPECT_EQ(nullptr, boss->AsDamageable());
    EXPECT_EQ(10, boss->get_Health()) << "the parts' health";
    auto* state = Tarvik::Cast<BossViewState>(boss->GetState());
    EXPECT_EQ(2, state->get_Value());
    EXPECT_TRUE(state->get_Flag());
    // Defeat depends on the list of parts, not on the number set above: it is refused while parts
    // remain, and clearing the list lets it through with its signal.
    EXPECT_FALSE(boss->CheckDefeated());
    boss->Parts->Clear();
    EXPECT_TRUE(boss->CheckDefeated());
    EXPECT_EQ((Strings{"FlagSet 104 1 1"}), TakeHeard());
    boss->SetPartsDefeated(0);
    EXPECT_NE(nullptr, boss->AsDamageable());
}

// The boss sorts its colours into two groups and takes its next colour from the group at the
// current position of a repeating pattern of five. Within the group it avoids the colour it
// already has.
TEST_F(BoardUnitTest, AColourBossFollowsItsPatternAndKeepsItsColourWhenItsGroupHasNoOther)
{
    auto* boss = Tarvik::New<BossKind103>();
    // The colours are mixed on purpose. Grouping goes by the colour itself and not by the slot:
    // the second boss below has 4 in slot 0, and it still lands with 3 and 5. Slots left at 0 add
    // nothing.
    const int32_t colours[] = {1, 3, 2, 4, 6, 5};
    for (int32_t i = 0; i < 6; ++i)
        (*boss->Colours)[i] = colours[i];
    boss->InitializeOverlays();
    std::vector<std::vector<int32_t>> pattern;
    for (Tarvik::List<int32_t>* group : *boss->Pattern)
        pattern.emplace_back(group->Items()->begin(), group->Items()->begin() + group->Count());
    const std::vector<int32_t> a{1, 2, 6}, b{3, 4, 5};
    EXPECT_EQ((std::vector<std::vector<int32_t>>{a, b, a, a, b}), pattern);

    BoardRandom::InitState(5);
    std::vector<int32_t> seen;
    // Seven changes go past the five pattern entries, so the wrap to the start is covered. Entries
    // 2 and 3 are the same group, where a different colour must still come out.
    for (int32_t change = 0; change < 7; ++change)
    {
        // The flag is set again for each round because NextColour clears it; without a pending
        // change the call returns the current colour.
        boss->ColourChangePending = true;
        const int32_t before = boss->ColorId;
        seen.push_back(Tarvik::Unbox<int32_t>(boss->NextColour()));
        EXPECT_NE(before, seen.back());
        EXPECT_EQ(seen.back(), boss->ColorId);
    }
    for (int32_t i = 0; i < 7; ++i)
    {
        // Positions 1 and 4 of the pattern are the second group. Change 6 is 6 % 5 = 1, so it is
        // again one of 3, 4 and 5.
        const std::vector<int32_t>& group = (i % 5 == 1 || i % 5 == 4) ? b : a;
        EXPECT_NE(group.end(), std::find(group.begin(), group.end(), seen[i])) << "change " << i;
    }
    EXPECT_EQ(seen.back(), Tarvik::Unbox<int32_t>(boss->NextColour())) << "no change pending";

    auto* stuck = Tarvik::New<BossKind103>();
    (*stuck->Colours)[0] = 4;
    stuck->InitializeOverlays();
    stuck->ColorId = 4;
    // Position 1 is the second group, whose single member is the current colour. The colour stays,
    // but the change still counts as done: the flag is cleared and the position moves to 2. That
    // position asks for the empty first group, which raises.
    stuck->PatternIndex = 1;
    EXPECT_EQ(4, Tarvik::Unbox<int32_t>(stuck->NextColour())) << "group B holds only the current colour";
    EXPECT_FALSE(stuck->ColourChangePending);
    EXPECT_EQ(2, stuck->PatternIndex);
    stuck->ColourChangePending = true;
    EXPECT_EQ("ArgumentOutOfRangeException", RaisedBy([&] { stuck->NextColour(); }).substr(0, 27))
        << "group A is empty";
}

// Overlays differ in what their level means. For OverlayKind9 it is the number of hits, for
// OverlayKind7 it is a tier in the health table, and for the marker and the tip it is a plain
// count.
TEST_F(BoardUnitTest, OverlaysBreakByTheirRulesAndTheTipOverlayStopsAtItsMaximum)
{
    auto* layer = Tarvik::New<OverlayKind9>();
    // Level 3 means three hits, counted one by one, so neither 100 nor 0 changes the pace. The
    // signal comes with the third hit, and a fourth is refused.
    layer->set_Level(3);
    layer->Initialize();
    EXPECT_TRUE(layer->TakeDamage(100, false));
    EXPECT_TRUE(layer->TakeDamage(0, false));
    EXPECT_TRUE(TakeHeard().empty());
    EXPECT_TRUE(layer->TakeDamage(1, false));
    EXPECT_EQ((Strings{"OverlayBroken 9"}), TakeHeard());
    EXPECT_FALSE(layer->TakeDamage(1, false));
    EXPECT_TRUE(TakeHeard().empty());

    auto* covered = Tarvik::New<OverlayKind7>();
    covered->set_Level(2);
    auto* element = Tarvik::New<ElementKind2>();
    // The overlay has to be in the list before InitializeOverlays runs, because that call gives it
    // its health.
    element->Overlays->Add(covered);
    element->InitializeOverlays();
    EXPECT_EQ(20, covered->get_Health()) << "initialised with its element, from the default list";
    EXPECT_TRUE(covered->TakeDamage(20, false));
    EXPECT_EQ((Strings{"OverlayBroken 7"}), TakeHeard());

    // Each row is the starting level, the amount added and the result. The limit of 4 also pulls
    // down a level that was already above it: 6 + 1 gives 4.
    const int32_t tips[][3] = {{3, 3, 4}, {1, 2, 3}, {4, 0, 4}, {6, 1, 4}};
    for (const auto& c : tips)
    {
        auto* tip = Tarvik::New<TutorialTipOverlay>();
        tip->set_Level(c[0]);
        tip->Add(c[1]);
        EXPECT_EQ(c[2], tip->get_Level()) << c[0] << " + " << c[1];
    }
    auto* marker = Tarvik::New<OverlayKind3>(5);
    marker->Subtract(2);
    EXPECT_EQ(3, marker->get_Level());
    marker->Add(6);
    EXPECT_EQ(9, marker->get_Level()) << "only the tip overlay is capped";

    // Peeking does not use the id up, so the next element made must receive exactly this one. No
    // other element may be created in between.
    const int32_t before = BoardElementBase::PeekNextUid();
    auto* counter = Tarvik::New<OverlayKind1>();
    counter->set_ColorId(5);
    EXPECT_EQ(before, counter->get_Uid());
    EXPECT_EQ(1, counter->get_Level());
    EXPECT_EQ("Counter5", counter->get_PrefabName()->ToUtf8());
}

// Effects draw their ids from the peek of their own base class, and their health from the same
// default list as units: tier 3 gives 30.
TEST_F(BoardUnitTest, CellEffectsTakeHealthFromTheTableAndPartsLowerTheirOwnerSilently)
{
    const int32_t before = CellEffectBase::PeekNextUid();
    auto* cover = Tarvik::New<CellEffectKind5>();
    EXPECT_EQ(before, cover->get_Uid());
    cover->Tier = 3;
    cover->Initialize();
    EXPECT_EQ(30, cover->get_Health());
    EXPECT_TRUE(cover->TakeDamage(30, false));
    // The second hit finds nothing left, returns false and adds no second signal.
    EXPECT_FALSE(cover->TakeDamage(30, false));
    EXPECT_EQ((Strings{"EffectDestroyed 5"}), TakeHeard());

    auto* big = Tarvik::New<BigEffect>();
    // Tier 2 gives the owner 20. Two hits of 15 through the part leave 5 and then 0, and a third
    // is refused because the owner is already empty.
    big->HealthTier = 2;
    big->Initialize();
    auto* part = Tarvik::New<BigEffectPart>();
    EXPECT_EQ("NullReferenceException", RaisedBy([&] { part->TakeDamage(1, false); }).substr(0, 22));
    part->Owner = big;
    EXPECT_TRUE(part->TakeDamage(15, false));
    EXPECT_EQ(5, big->get_Health());
    EXPECT_EQ(5, part->get_Health());
    EXPECT_TRUE(part->TakeDamage(15, false));
    EXPECT_EQ(0, big->get_Health());
    EXPECT_FALSE(part->TakeDamage(1, false));
    EXPECT_TRUE(TakeHeard().empty()) << "the part fires nothing, even when its owner falls";

    auto* marker = Tarvik::New<PathMarkerEffect>(Tarvik::String::New("Markers"), true);
    EXPECT_EQ("Markers/Marker", marker->get_FullPath()->ToUtf8());
    // The flag is read when the path is asked for, so clearing it after construction drops the
    // appended name.
    marker->AppendName = false;
    EXPECT_EQ("Markers", marker->get_FullPath()->ToUtf8());
}

// Tier sets the number of hits, and the damage amount is ignored: 100, 0 and 1 each take one off.
TEST_F(BoardUnitTest, ABreakableBarricadeFallsToAsManyHitsAsItsTier)
{
    auto* barricade = Tarvik::New<BreakableBarricade>();
    barricade->Tier = 3;
    barricade->Initialize();
    EXPECT_TRUE(barricade->TakeDamage(100, false));
    EXPECT_TRUE(barricade->TakeDamage(0, false));
    EXPECT_EQ(1, barricade->Health);
    EXPECT_TRUE(TakeHeard().empty());
    EXPECT_TRUE(barricade->TakeDamage(1, false));
    EXPECT_EQ((Strings{"BarricadeDestroyed"}), TakeHeard());
    EXPECT_FALSE(barricade->TakeDamage(1, false));
    EXPECT_TRUE(TakeHeard().empty());
    // Destroy does not look at the health, so calling it on a fallen barricade announces the
    // destruction a second time.
    barricade->Destroy();
    EXPECT_EQ((Strings{"BarricadeDestroyed"}), TakeHeard()) << "even at 0";
    // The state still reads 3 although Health is 0, so it does not follow the hits.
    EXPECT_EQ(3, Tarvik::Unbox<int32_t>(barricade->GetState()));
}
} // namespace

TEST_F(BoardUnitTest, AMultiplierMultipliesItsValueOnceAppliedAndAnnouncesAnActThatWouldEmptyIt)
{
    // The test listens on the bus itself, since it needs to know which element was announced, not
    // just that a signal came.
    auto* bus = Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<Zorva::Kits::SignalBus>();
    std::vector<std::string> announced;
    auto* heardElement = Tarvik::Action<ElementSignal*>::FromLambda(
        [&](ElementSignal* s) { announced.push_back(Tarvik::As<MultiplierElement>(s->Element) ? "self" : "other"); });
    auto* heardValue = Tarvik::Action<ElementValueSignal*>::FromLambda(
        [&](ElementValueSignal* s) { announced.push_back("value " + std::to_string(s->Value)); });
    bus->Subscribe<ElementSignal>(heardElement);
    bus->Subscribe<ElementValueSignal>(heardValue);

    auto* multiplier = Tarvik::New<MultiplierElement>();
    EXPECT_EQ(20, multiplier->get_Kind());
    EXPECT_EQ(1876, multiplier->get_Code());
    multiplier->ColorId = 7;
    // The factor starts at 2, as 7 becomes 14. Applying also switches the element to mode 1,
    // announces the new value and stores it in ColorId.
    multiplier->ApplyMultiplier();
    EXPECT_EQ(14, multiplier->ColorId);
    EXPECT_EQ(1, multiplier->get_Mode());
    multiplier->Factor = 1.5f;
    multiplier->ColorId = -3;
    multiplier->ApplyMultiplier();
    EXPECT_EQ(-4, multiplier->ColorId) << "-4.5 truncated toward zero";
    EXPECT_EQ((Strings{"value 14", "value -4"}), announced);
    announced.clear();

    // (mode, count, amount): whether the unit's rule acts (the count falls) or the element announces itself.
    const struct
    {
        int32_t mode, count, amount;
        bool acts;
    } cases[] = {{0, 3, 2, true}, {0, 3, 3, false}, {0, 3, 5, false},
                 {0, 1, 0, true}, {1, 3, 3, true},  {1, 3, 5, true}};
    for (const auto& c : cases)
    {
        // A new element per case keeps one case's health and mode out of the next. In mode 0 an
        // amount that reaches the count is announced and the count stays: 3 with 5 remains 3. In
        // mode 1 the amount is taken off, down to 0 at the least. TryAct returns true both ways.
        auto* element = Tarvik::New<MultiplierElement>();
        element->SetMaxHealth(c.count);
        element->set_Mode(c.mode);
        EXPECT_TRUE(element->TryAct(c.amount)) << c.mode << " " << c.count << " " << c.amount;
        EXPECT_EQ(c.acts ? std::max(0, c.count - c.amount) : c.count, element->get_Health())
            << c.mode << " " << c.count << " " << c.amount;
        EXPECT_EQ(c.acts ? Strings{} : Strings{"self"}, announced) << c.mode << " " << c.count << " " << c.amount;
        announced.clear();
    }
    EXPECT_EQ((Strings{"FlagSet 20 1 1", "FlagSet 20 1 1"}), TakeHeard()) << "mode 1 emptied two of them";

    // The board's state steps: mode 0 between 0 and 1, mode 1 from 2 to 3 and back to 2 from anything else.
    const struct
    {
        int32_t mode, from, to;
    } steps[] = {{0, 0, 1}, {0, 1, 0}, {0, 3, 0}, {1, 2, 3}, {1, 3, 2}, {1, 0, 2}};
    for (const auto& s : steps)
    {
        multiplier->set_Mode(s.mode);
        multiplier->set_State(s.from);
        multiplier->AdvanceState();
        EXPECT_EQ(s.to, multiplier->get_State()) << s.mode << " " << s.from;
    }
    // Modes beyond 1 have no state step, so advancing raises.
    multiplier->set_Mode(2);
    EXPECT_EQ("InvalidOperationException", RaisedBy([&] { multiplier->AdvanceState(); }).substr(0, 25));
    // The handlers write into the local list by reference, so they must leave the bus before the
    // test returns.
    bus->Unsubscribe<ElementSignal>(heardElement);
    bus->Unsubscribe<ElementValueSignal>(heardValue);
}
