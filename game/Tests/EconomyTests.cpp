// The economy assets' lookups, the charge meter of the level records, and fields read from their former
// names.

#include "game/Tests/GameTestFixture.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/config/Economy.h"

#include "ScriptAPI/JSONSerialize/JsonUtility.h"

#include "Tarvik/TypeOf.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
using namespace Game;

// Checks the economy records through small tables built in code, JSON read into fresh assets, and
// the shipped settings file. The lookup tests pin what happens at the edges: an index is clamped
// or refused, a missing unit falls back to a default, and an unknown id gives null. The JSON tests
// go through Read, then follow the nested records down to single values. The last test needs no
// asset and works on the charge meter alone. Assets made with CreateInstance are destroyed at the
// end of their test, while plain records made with New are simply dropped.
class EconomyTest : public gametest::GameTest
{
protected:
    static UpgradeRequirement Requirement(int32_t unitId, int32_t cards)
    {
        // The third value is derived from the cards and the last two stay zero; the tests compare
        // Cards alone.
        return UpgradeRequirement{unitId, cards, cards * 100, 0, 0};
    }
    static UpgradeStep Step(UpgradeRequirement fallback, std::initializer_list<UpgradeRequirement> perUnit)
    {
        // Every step gets a list of its own, so entries added to one step can't show up in
        // another. With no per-unit entries the list is empty, not null.
        UpgradeStep step{fallback, Tarvik::New<Tarvik::List<UpgradeRequirement>>()};
        for (const UpgradeRequirement& entry : perUnit)
            step.PerUnit->Add(entry);
        return step;
    }
    template <class T> static T* Read(const char* json)
    {
        // The instance must exist first, because the JSON is written into it in place. The caller
        // owns the result and has to destroy it.
        T* asset = ZorvaEngine::ScriptableObject::CreateInstance<T>();
        ZorvaEngine::JsonUtility::FromJsonInternal(Tarvik::String::New(json), asset, Tarvik::TypeOf<T>());
        return asset;
    }
};

TEST_F(EconomyTest, EnergyCapacityIsClampedIntoTheListAndAnEmptyListIsAnArgumentError)
{
    // A new asset already has a capacity list, but an empty one, so even chapter 0 has nothing to
    // be clamped to and the call raises.
    auto* economy = ZorvaEngine::ScriptableObject::CreateInstance<GlobalEconomy>();
    EXPECT_EQ("ArgumentException: the global economy lists no energy capacity\nParameter name: chapter",
              RaisedBy([&] { economy->EnergyCapacityFor(0); }));
    for (int32_t capacity : {30, 35, 40})
        economy->EnergyCapacity->Add(capacity);
    const struct
    {
        // Chapters index the list from zero: 1 gives 35, anything below 0 gives the first entry,
        // and 3 or 100 gives the last, 40.
        int32_t chapter, capacity;
    } cases[] = {{-5, 30}, {-1, 30}, {0, 30}, {1, 35}, {2, 40}, {3, 40}, {100, 40}};
    for (const auto& c : cases)
        EXPECT_EQ(c.capacity, economy->EnergyCapacityFor(c.chapter)) << "chapter " << c.chapter;
    ZorvaEngine::Object::DestroyImmediate(economy);
}

TEST_F(EconomyTest, UpgradeRequirementTakesTheUnitsEntryOfTheStepOrItsDefault)
{
    auto* table = Tarvik::New<UnitUpgradeTable>();
    table->Steps->Add(Step(Requirement(0, 10), {Requirement(3, 4), Requirement(7, 5)}));
    table->Steps->Add(Step(Requirement(0, 20), {Requirement(7, 25)}));
    const struct
    {
        // Levels count from 1, so level 1 reads the first step, and 0 or -3 is raised to it. Unit
        // 3 has an entry in the first step only: it needs 4 cards at level 1 but takes the default
        // 20 at level 2, as entries don't carry over.
        int32_t unit, level, cards;
    } cases[] = {{7, 0, 5}, {7, -3, 5}, {7, 1, 5}, {3, 1, 4}, {8, 1, 10}, {3, 2, 20}, {7, 2, 25}, {0, 2, 20}};
    for (const auto& c : cases)
        EXPECT_EQ(c.cards, table->GetRequirement(c.unit, c.level).Cards) << "unit " << c.unit << " level " << c.level;
    EXPECT_EQ(2, table->LevelCount());
    // Only the low end is clamped. Level 3 of a two-step table raises instead of repeating the
    // last step.
    EXPECT_EQ("ArgumentOutOfRangeException: the upgrade table has 2 levels\nParameter name: level",
              RaisedBy([&] { table->GetRequirement(7, 3); }));
}

TEST_F(EconomyTest, ChapterLookupsAnswerTheFirstMatchOrNull)
{
    auto* chapter = ZorvaEngine::ScriptableObject::CreateInstance<ChapterEconomy>();
    // The repeated 1002 makes two distinct records with equal contents, so comparing pointers
    // below shows which one was found.
    for (int32_t id : {1001, 1002, 1002})
    {
        auto* level = Tarvik::New<LevelEconomy>();
        level->LevelId = id;
        level->EnergyCost = id % 10;
        chapter->Levels->Add(level);
    }
    EXPECT_EQ((*chapter->Levels)[1], chapter->FindLevel(1002));
    EXPECT_EQ(nullptr, chapter->FindLevel(1003));
    // The predicate overload searches by any condition; a cost of 1 comes from 1001 % 10, the
    // first record.
    EXPECT_EQ((*chapter->Levels)[0], chapter->FindLevel(Tarvik::Func<bool, LevelEconomy*>::FromLambda(
                                         [](LevelEconomy* level) { return level->EnergyCost == 1; })));
    EXPECT_EQ(nullptr, chapter->FindBuilding(1));
    EXPECT_EQ(nullptr, chapter->FindStageReward(1));
    ZorvaEngine::Object::DestroyImmediate(chapter);
}

TEST_F(EconomyTest, FieldsStoredUnderTheirFormerNamesAreRead)
{
    // Renamed fields of the asset itself and of records nested in it, beside fields under their own names.
    GlobalEconomy* global = Read<GlobalEconomy>(
        R"({"UnitUpgrades": {"LevelCap": 4, "Steps": [{"Default": {"Cards": 12}, "PerUnit": []}]},
            "ShopData": {"Offers": [{"Cost": 250, "Id": "coins_s"}], "Packs": []},
            "EnergyCapacity": [30, 40]})");
    EXPECT_EQ(4, global->UnitUpgrades->LevelCap);
    EXPECT_EQ(12, global->UnitUpgrades->GetRequirement(1, 1).Cards);
    // The stored key is ShopData while the field is Shop. The count is asserted before indexing,
    // since a failed ASSERT leaves the test at once.
    ASSERT_EQ(1, global->Shop->Offers->Count());
    EXPECT_EQ(250, (*global->Shop->Offers)[0]->Cost);
    EXPECT_EQ(40, global->EnergyCapacityFor(1));

    ChapterEconomy* chapter = Read<ChapterEconomy>(
        R"({"Levels": [{"LevelId": 1, "EnergyCost": 5, "CoinReward": 40, "OfferValues": [9, 19]}],
            "StageRewards": [{"Id": 3, "Reward": {"Coins": {"Amount": 70}, "m_Energy": {"Amount": 2}}}]})");
    ASSERT_NE(nullptr, chapter->FindLevel(1));
    EXPECT_EQ(40, chapter->FindLevel(1)->CoinReward);
    EXPECT_EQ(19, (*chapter->FindLevel(1)->OfferValues)[1]);
    RewardBundle* reward = chapter->FindStageReward(3)->Reward;
    EXPECT_EQ(70, reward->Coins->Amount);
    // The amount is stored as m_Energy, inside a reward nested in a list element, so the renaming
    // has to work at that depth too.
    EXPECT_EQ(2, reward->Energy->Amount);
    ASSERT_EQ(2, reward->All()->Count()) << "coins, then energy; the empty unlimited energy is left out";
    EXPECT_EQ(0, (*reward->All())[0]->Type());
    EXPECT_EQ(1, (*reward->All())[1]->Type());
    ZorvaEngine::Object::DestroyImmediate(global);
    ZorvaEngine::Object::DestroyImmediate(chapter);
}

TEST_F(EconomyTest, TheShippedShopHoldsAFeaturedUnlimitedEnergyOfferAndCoinItemsWithSortOrders)
{
    std::ifstream file(std::string(ZORVA_SOURCE_DIR) + "/content/game/settings/GlobalEconomy.json");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string json((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A file that can't be opened reads as an empty string, so a wrong path stops here and not in
    // the JSON reader.
    ASSERT_FALSE(json.empty());
    GlobalEconomy* global = Read<GlobalEconomy>(json.c_str());
    ShopData* shop = global->Shop;
    ASSERT_EQ(2, shop->Offers->Count());
    int featured = 0;
    for (ShopOffer* offer : *shop->Offers)
        featured += offer->Bundle->UnlimitedEnergy->Amount > 0 ? 1 : 0;
    EXPECT_EQ(1, featured) << "the offer window's featured offer";
    EXPECT_EQ(2, (*shop->Offers)[1]->Type);
    ASSERT_EQ(2, shop->CoinItems->Count());
    EXPECT_EQ(300, (*shop->CoinItems)[0]->Price);
    EXPECT_EQ(10, (*shop->CoinItems)[0]->Bundle->Energy->Amount);
    std::vector<int32_t> orders;
    for (ShopOffer* offer : *shop->Offers)
        orders.push_back(offer->SortOrder);
    for (CoinItem* item : *shop->CoinItems)
        orders.push_back(item->SortOrder);
    // Offers give 2 and 0, coin items 1 and 3: both lists share one sequence, so a new card needs
    // a number unused in either.
    EXPECT_EQ((std::vector<int32_t>{2, 0, 1, 3}), orders) << "every card its own place";
    ZorvaEngine::Object::DestroyImmediate(global);
}

TEST_F(EconomyTest, ChargeAccumulatesWeightedItemsClampingAfterEach)
{
    auto charge = [](int32_t max, std::initializer_list<std::pair<int32_t, int32_t>> items, float start)
    {
        auto* settings = Tarvik::New<CbSettings>();
        // The limit is set before the start value, so the start is held against this case's
        // maximum and not the default one.
        settings->Max = max;
        settings->Weight4 = 3;
        settings->set_Value(start);
        for (const auto& [kind, power] : items)
            settings->Items->Add(Tarvik::New<ChargeItem>(kind, power));
        return settings->Accumulate();
    };
    EXPECT_FLOAT_EQ(2.5f, charge(10, {}, 2.5f)) << "no items: unchanged";
    EXPECT_FLOAT_EQ(3.0f, charge(10, {{4, 0}}, 0.0f)) << "power 0 adds the kind's weight";
    // Each point of power multiplies the weight by 1.1: power 2 gives 1.1 * 1.1 * 3 = 3.63.
    EXPECT_FLOAT_EQ(1.21f * 3.0f, charge(10, {{4, 2}}, 0.0f));
    EXPECT_FLOAT_EQ(1.0f + 2.0f + 4.0f, charge(10, {{9, 0}, {5, 0}, {7, 0}, {3, 5}}, 1.0f)) << "only kinds 4 to 7";
    // Each item adds 4, so the second would bring the meter to 8.
    EXPECT_FLOAT_EQ(5.0f, charge(5, {{7, 0}, {7, 0}}, 0.0f)) << "held at the maximum";

    // Fresh settings show the defaults: a maximum of 10, a floor of 0, and weight 2 for kind 5. A
    // kind outside the range weighs 0 and raises nothing.
    auto* settings = Tarvik::New<CbSettings>();
    settings->set_Value(15.0f);
    EXPECT_FLOAT_EQ(10.0f, settings->get_Value());
    settings->set_Value(-3.0f);
    EXPECT_FLOAT_EQ(0.0f, settings->get_Value());
    EXPECT_EQ(2, settings->WeightOf(5));
    EXPECT_EQ(0, settings->WeightOf(8));
}
} // namespace
