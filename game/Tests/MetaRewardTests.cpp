// The meta game's rewards on the game's clock moved by hand: the list form of an economy reward, the applier
// booking each kind, the timed bonuses ending on the clock and surviving a restart, and the catalogues the
// loader fills when chapter maps are entered, with the bonus offer the screens are told to show.

#include "game/Tests/FramesFixture.h"

#include "game/board/config/Economy.h"
#include "game/board/config/RewardBundle.h"
#include "game/boot/EnergyMeter.h"
#include "game/boot/SecondClock.h"
#include "game/boot/content/ContentNames.h"
#include "game/boot/profile/CoroutineTask.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/boot/profile/ProfileRecords.h"
#include "game/meta/rewards/BonusTimers.h"
#include "game/meta/rewards/RewardApplier.h"
#include "game/meta/rewards/RewardCatalogs.h"
#include "game/meta/timedquests/TimedQuestState.h"
#include "game/ui/menu/ReminderSetup.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/TypeOf.h"

#include <string>
#include <vector>

namespace
{
using namespace Game;
using Tarvik::DateTime;
using Tarvik::TimeSpan;

constexpr int64_t kTicksPerMinute = 60 * DateTime::kTicksPerSecond;

UnitUpgradeReward* Cards(int32_t unitId, int32_t amount)
{
    // The constructor takes the amount before the unit id, the reverse of this helper's order.
    // Cards(3, 4) is four cards for unit 3, and the claim below finds GetCards(3) grown by 4.
    return Tarvik::New<UnitUpgradeReward>(1, amount, unitId);
}

BonusReward* Bonus(int32_t bonusId, int32_t minutes)
{
    auto* bonus = Tarvik::New<BonusReward>();
    bonus->BonusId = bonusId;
    // Type 1 is the type BonusTimerService runs; its Start raises ArgumentOutOfRangeException for
    // type 2. The length of the bonus travels in Amount, in minutes.
    bonus->BonusType = 1;
    bonus->Amount = minutes;
    return bonus;
}

RewardBundle* Coins(int32_t amount)
{
    auto* rewards = Tarvik::New<RewardBundle>();
    // The new bundle already holds its coins reward with nothing in it, so the amount is written
    // into that object instead of adding one.
    rewards->Coins->Amount = amount;
    return rewards;
}

// The kind codes of a reward list, in order.
std::vector<int32_t> Types(Tarvik::List<ProfileReward*>* rewards)
{
    std::vector<int32_t> types;
    // A missing list gives an empty vector, so a comparison with the expected codes fails with a
    // readable message instead of a crash.
    for (int32_t i = 0; rewards != nullptr && i < rewards->Count(); ++i)
        types.push_back((*rewards)[i]->Type());
    return types;
}

// Two clocks work together here. m_Clock, from the base fixture, is the game's time, which a test
// moves by hand; m_Clock2 is the per-second service whose event Tick raises with that time. The
// services hang on one profile and can be made anew on it with Restart, so what survives a Restart
// came from the profile.
class MetaRewardTest : public gametest::FramesTest
{
protected:
    void SetUp() override
    {
        FramesTest::SetUp();
        m_Economy = ZorvaEngine::ScriptableObject::CreateInstance<GlobalEconomy>();
        // The capacity table has the single entry 15, the maximum behind the energy check below: a
        // full meter of 15 and a reward of 10 make 25.
        m_Economy->EnergyCapacity->Add(15);
        // The bundle file holds just a short text. The economy object itself is handed over by
        // AddResource under the same asset name.
        WriteData(std::string(ContentNames::kGameDataAsset) + ContentNames::kBundleExtension, "game data");
        AddResource(ContentNames::kGameDataAsset, m_Economy);
        m_Profile = Tarvik::New<PlayerProfile>();
        // Comes after the profile is made, since Restart hands m_Profile to the services.
        Restart();
    }
    void TearDown() override
    {
        // The runner is a static that a test may or may not have brought to life; without one
        // there is no game object to destroy.
        if (ZorvaEngine::Object::op_Implicit(TaskRunner::instance))
            ZorvaEngine::Object::DestroyImmediate(TaskRunner::instance->get_gameObject());
        // The static outlives the fixture, so it is cleared here; otherwise the next test would
        // start with a pointer to a destroyed runner.
        TaskRunner::instance = nullptr;
        ZorvaEngine::Object::DestroyImmediate(m_Economy);
        FramesTest::TearDown();
    }

    // The services as a start makes them, on the profile as it stands.
    void Restart()
    {
        // New services replace the old ones while the profile stays as it is. A test that swaps
        // m_Profile has to call Restart afterwards, or the services go on with the old profile.
        // The catalogues of RewardCatalogTest receive m_Applier and m_Profile in their SetUp, so a
        // Restart in such a test would leave them on the earlier applier.
        m_Clock2 = Tarvik::New<SecondClock>();
        m_Bonuses = Tarvik::New<BonusTimerService>();
        m_Bonuses->Construct(m_Profile, m_Clock2);
        m_Meter = Tarvik::New<EnergyMeter>();
        m_Meter->profile = m_Profile;
        m_Meter->reminders = Tarvik::New<ReminderSetup>();
        // The meter's profile and reminders are plain fields filled by hand, and they are filled
        // before Initialize runs.
        m_Meter->Initialize();
        m_Applier = Tarvik::New<RewardApplier>();
        // The applier gets the very meter and bonus service the fixture keeps, so a test can read
        // the effect of Apply from m_Meter and m_Bonuses.
        m_Applier->profile = m_Profile;
        m_Applier->energy = m_Meter;
        m_Applier->bonuses = m_Bonuses;
    }
    // One tick of the per-second clock at the game's time.
    void Tick() { m_Clock2->Ticked->Invoke(GameTime::Now()); }
    // Counts the records in the profile, not the bonuses running in the service, so a test can
    // tell whether an ended bonus has also left the saved data.
    int32_t SavedBoosts() { return m_Profile->get_Data()->Boosts->Items->Count(); }

    GlobalEconomy* m_Economy = nullptr;
    PlayerProfile* m_Profile = nullptr;
    SecondClock* m_Clock2 = nullptr;
    BonusTimerService* m_Bonuses = nullptr;
    EnergyMeter* m_Meter = nullptr;
    RewardApplier* m_Applier = nullptr;
};

TEST_F(MetaRewardTest, TheListFormHoldsTheAmountsThatGiveSomethingThenTheCardsThenTheBonuses)
{
    auto* rewards = Tarvik::New<RewardBundle>();
    rewards->Energy->Amount = 5;
    rewards->Upgrades->Add(Cards(2, 3));
    // Energy has code 1 and a card reward code 3. The coins and the unlimited energy are present
    // in the bundle too, but with no amount they are left out of the list.
    EXPECT_EQ((std::vector<int32_t>{1, 3}), Types(rewards->All()));

    rewards->Coins->Amount = 100;
    rewards->UnlimitedEnergy->Amount = 30;
    rewards->Bonuses->Add(Bonus(2, 30));
    rewards->Upgrades->Add(Cards(4, 1));
    // The order follows the kind and not the order of filling: the coins, set after the energy,
    // come first, and the second card reward, added after the bonus, still stands before it.
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3, 3, 4}), Types(rewards->All()));
}

TEST_F(MetaRewardTest, TheApplierBooksEveryKindAndIgnoresAClassOutsideItsTable)
{
    // The check below needs a full meter: from 15 of 15 a reward of 10 must reach 25 and not be
    // cut off at 15.
    ASSERT_TRUE(m_Meter->IsFull());
    m_Applier->Apply(Tarvik::New<EnergyReward>(10));
    EXPECT_EQ(25, m_Meter->get_Energy()) << "a reward may take the energy above its maximum";

    // Ten minutes of unlimited energy are left: thirty more make forty.
    auto* stored = Tarvik::New<UnlimitedEnergy>();
    // Started 20 minutes ago for 30 minutes, so the grant below meets a period that is still
    // running.
    stored->Start = m_Clock.now.AddTicks(-20 * kTicksPerMinute);
    stored->Duration = TimeSpan{30 * kTicksPerMinute};
    m_Profile->SetUnlimitedEnergy(stored);
    auto* unlimited = Tarvik::New<UnlimitedEnergyReward>();
    unlimited->Amount = 30;
    m_Applier->Apply(unlimited);
    // The record is rewritten to begin now: 30 - 20 + 30 = 40 minutes. Adding 30 to the stored
    // length would give 60 minutes from the old start, which ends at the same moment, so the
    // length and the start are both checked to pin down the form that is saved.
    EXPECT_EQ(40 * kTicksPerMinute, m_Profile->get_UnlimitedEnergy()->Duration._ticks);
    EXPECT_EQ(m_Clock.now.Ticks(), m_Profile->get_UnlimitedEnergy()->Start.Ticks());

    // The balances are read first and compared as differences, so the test doesn't depend on what
    // a new profile starts with.
    const int32_t coins = m_Profile->get_Coins();
    const float cards = m_Profile->get_UnitUpgrades()->GetCards(3);
    auto* claim = Tarvik::New<RewardClaim>();
    claim->Bundle = Tarvik::New<ClaimBundle>();
    // A claim carries the bundle and the applier that books it; Claim passes the rewards on in
    // list order.
    claim->Applier = m_Applier;
    claim->Bundle->Rewards->Add(Tarvik::New<CoinsReward>(120));
    claim->Bundle->Rewards->Add(Cards(3, 4));
    claim->Bundle->Rewards->Add(Bonus(5, 30));
    claim->Claim();
    EXPECT_EQ(coins + 120, m_Profile->get_Coins());
    EXPECT_EQ(cards + 4, m_Profile->get_UnitUpgrades()->GetCards(3));
    EXPECT_EQ(2.0f, m_Bonuses->GetMultiplier(1, 5));

    // A null reward ends the claim; what came before it stays granted.
    claim->Bundle->Rewards->Clear();
    // The list was emptied because the claim object is used again: a bonus 5 left in it would be
    // started a second time, which raises ArgumentException while the first still runs.
    claim->Bundle->Rewards->Add(Tarvik::New<CoinsReward>(7));
    claim->Bundle->Rewards->Add(nullptr);
    claim->Bundle->Rewards->Add(Tarvik::New<CoinsReward>(1000));
    // RaisedBy gives the exception's class name followed by its message, or an empty text when
    // nothing was raised. Position 0 therefore means that the text begins with this class.
    EXPECT_EQ(0u, RaisedBy([&] { claim->Claim(); }).find("NullReferenceException"));
    // 120 from the first claim and 7 from this one make 127; the 1000 behind the null is not
    // reached.
    EXPECT_EQ(coins + 127, m_Profile->get_Coins());
}

TEST_F(MetaRewardTest, ABonusDoublesWhileItRunsAndEndsOneTickAfterItsEndTime)
{
    // Without a running bonus the factor is 1, so a caller can multiply by it without asking
    // first.
    EXPECT_EQ(1.0f, m_Bonuses->GetMultiplier(1, 3));
    m_Bonuses->Start(1, 3, 10);
    EXPECT_EQ(2.0f, m_Bonuses->GetMultiplier(1, 3));
    EXPECT_EQ(1, SavedBoosts());

    // A second grant neither extends it nor touches the profile.
    EXPECT_EQ(0u, RaisedBy([&] { m_Bonuses->Start(1, 3, 60); }).find("ArgumentException"));
    // The refused grant of 60 minutes left no second record. Had it moved the end time, the check
    // a second after the ten minutes below would still find the bonus running.
    EXPECT_EQ(1, SavedBoosts());
    // GetMultiplier and Start both refuse type 2, while Remove takes it silently and leaves the
    // type 1 record with the same id in place.
    EXPECT_EQ(0u, RaisedBy([&] { m_Bonuses->GetMultiplier(2, 3); }).find("ArgumentOutOfRangeException"));
    EXPECT_EQ(0u, RaisedBy([&] { m_Bonuses->Start(2, 3, 5); }).find("ArgumentOutOfRangeException"));
    m_Bonuses->Remove(2, 3);
    EXPECT_EQ(1, SavedBoosts()) << "another type is ignored on removal";

    m_Clock.AdvanceSeconds(10 * 60);
    Tick();
    // The end time itself still belongs to the bonus: after exactly 600 seconds the tick keeps it,
    // and the tick at 601 seconds removes it together with its saved record.
    EXPECT_EQ(2.0f, m_Bonuses->GetMultiplier(1, 3)) << "at its end time it still runs";
    m_Clock.AdvanceSeconds(1);
    Tick();
    EXPECT_EQ(0, SavedBoosts());
    EXPECT_EQ(1.0f, m_Bonuses->GetMultiplier(1, 3));

    // Asking for the multiplier ends a bonus as well; one of 0 minutes ends as soon as the clock moves.
    m_Bonuses->Start(1, 4, 0);
    // The end time of a bonus of 0 minutes is the moment it starts, and as the end time is
    // included it still doubles until the clock moves.
    EXPECT_EQ(2.0f, m_Bonuses->GetMultiplier(1, 4));
    m_Clock.AdvanceSeconds(1);
    // No Tick comes between the clock's move and this question, so it is GetMultiplier that finds
    // the bonus over and takes its record out of the profile.
    EXPECT_EQ(1.0f, m_Bonuses->GetMultiplier(1, 4));
    EXPECT_EQ(0, SavedBoosts());
}

TEST_F(MetaRewardTest, SavedBonusesComeBackUnderTheirInt32KeyAndADamagedRecordIsSkipped)
{
    m_Bonuses->Start(1, 4, 30);
    m_Bonuses->Start(1, 6, 30);
    // The profile file is read again; the key of one record comes back as a 64-bit number, another record
    // lost its key.
    m_Profile = Tarvik::New<PlayerProfile>();
    // The list belongs to the newly read profile, so the changes made to it below are what the
    // next Restart finds.
    Tarvik::List<ActiveBoost*>* saved = m_Profile->get_Data()->Boosts->Items;
    ASSERT_EQ(2, saved->Count());
    (*saved)[0]->Key = Tarvik::Box(int64_t{4});
    auto* broken = Tarvik::New<ActiveBoost>();
    broken->Kind = 1;
    broken->Expiry = m_Clock.now;
    // The record without a key goes to the front, so loading has to get past it to reach the two
    // good ones. A load that stopped there would bring back neither bonus.
    saved->Insert(0, broken);
    // Emptied just before the restart, so that the warning looked for below can only come from
    // loading the records.
    ClearLog();
    Restart();
    // The key was stored as a 64-bit 4 and is asked for as an int32 4. A boxed key compared with
    // its type would miss it, so loading has to convert it.
    EXPECT_EQ(2.0f, m_Bonuses->GetMultiplier(1, 4));
    EXPECT_EQ(2.0f, m_Bonuses->GetMultiplier(1, 6));
    bool warned = false;
    for (const std::string& line : Logged())
        warned = warned || line.find("without a key") != std::string::npos;
    EXPECT_TRUE(warned);

    m_Bonuses->Remove(1, 4);
    // Three records were in the list: the broken one, 4 and 6. Removing 4 leaves two, which needs
    // the saved 64-bit key to be matched as well.
    ASSERT_EQ(2, saved->Count()) << "the record found under the int32 key leaves the profile";
    // The skipped record stays in the profile at its place; loading passes over it without
    // deleting it.
    EXPECT_EQ(broken, (*saved)[0]);
}

// Sets up the loader with its eight catalogues, a registry and an economy with one upgrade row and
// one shared reward. LoadChapter fills the catalogues from the installed chapter, the economy and
// the profile, and makes them known to the registry, through which a test then reads and claims
// bundles by kind and id.
class RewardCatalogTest : public MetaRewardTest
{
protected:
    void SetUp() override
    {
        // The base goes first: m_Profile, m_Applier and m_Economy, used below, are made there.
        MetaRewardTest::SetUp();
        m_Loader = Tarvik::New<ChapterRewardLoader>();
        m_Loader->registry = m_Registry;
        m_Loader->mapItems = Tarvik::New<MapItemRewardCatalog>();
        m_Loader->coins = Tarvik::New<CoinRewardCatalog>();
        m_Loader->global = Tarvik::New<GlobalRewardCatalog>();
        m_Loader->daily = Tarvik::New<DailyRewardCatalog>();
        m_Loader->chapterList = Tarvik::New<ChapterListRewardCatalog>();
        m_Loader->quests = Tarvik::New<QuestRewardCatalog>();
        m_Loader->chapterReward = Tarvik::New<ChapterRewardCatalog>();
        m_Loader->bonusOffers = Tarvik::New<BonusOfferCatalog>();
        // Of the eight catalogues these two are given the profile: the quests come from its saved
        // quest slots, and the offers depend on its unlocked level and its cards.
        m_Loader->quests->profile = m_Profile;
        m_Loader->bonusOffers->profile = m_Profile;
        for (RewardCatalog* catalog : Catalogs())
            catalog->applier = m_Applier;
        UpgradeStep step{};
        // The row reads unit, cards needed, a further value, the level id it waits for, and last
        // the 30 that the offer test finds as the bonus's amount.
        step.Default = UpgradeRequirement{0, 150, 100, 2002, 30};
        // With no row for a single unit, each target falls back to Default and needs the same 150
        // cards.
        step.PerUnit = Tarvik::New<Tarvik::List<UpgradeRequirement>>();
        m_Economy->UnitUpgrades->Steps->Add(step);
        auto* shared = Tarvik::New<StageReward>();
        shared->Id = 1;
        shared->Reward = Coins(500);
        m_Economy->Rewards->Add(shared);
    }

    std::vector<RewardCatalog*> Catalogs()
    {
        // The position in this list is the kind number in the registry, from 0 for the map items
        // to 7 for the bonus offers. Counts and the expected vectors rely on it.
        return {m_Loader->mapItems,    m_Loader->coins,  m_Loader->global,        m_Loader->daily,
                m_Loader->chapterList, m_Loader->quests, m_Loader->chapterReward, m_Loader->bonusOffers};
    }
    std::vector<int32_t> Counts()
    {
        std::vector<int32_t> counts;
        for (RewardCatalog* catalog : Catalogs())
            counts.push_back(catalog->Count());
        return counts;
    }
    // A chapter of two levels, one map item, one daily entry (id 3), one tier entry and its own reward.
    ChapterEconomy* Chapter(int32_t chapter, bool chapterRewardListed = true)
    {
        InstallChapter(chapter, 2);
        // InstallChapter puts its asset at the end of m_Assets, so the last one is the chapter
        // just installed. It has to be read before another asset is added.
        auto* economy = Tarvik::Cast<ChapterEconomy>(m_Assets.back());
        auto* item = Tarvik::New<BuildingEconomy>();
        // Id and coins grow with the chapter: chapter 2 has item 200 worth 20 coins, so a claim
        // shows by its sum which chapter it came from.
        item->Id = 100 * chapter;
        item->Reward = Coins(10 * chapter);
        economy->Buildings->Add(item);
        auto* day = Tarvik::New<StageReward>();
        // The same id in each chapter, on purpose: the daily catalogue has to keep them apart by
        // filing them under the id plus 7 times the chapter.
        day->Id = 3;
        day->Reward = Coins(30);
        economy->StageRewards->Add(day);
        auto* tier = Tarvik::New<TierReward>();
        tier->Id = 10 + chapter;
        tier->Reward = Coins(40);
        economy->TierRewards->Add(tier);
        economy->ChapterReward = Tarvik::New<ChapterRewardRecord>();
        // The record itself is there either way; the flag decides only whether it has a reward
        // bundle.
        if (chapterRewardListed)
            economy->ChapterReward->Reward = Coins(300);
        return economy;
    }
    void SaveQuest(int32_t id)
    {
        auto* state = Tarvik::New<TimedQuestState>(Tarvik::New<TimedQuestTemplate>(), 1);
        state->Id = id;
        state->Rewards = Coins(75);
        m_Profile->get_QuestSlots()->Add(state, 2);
    }

    RewardCatalogRegistry* m_Registry = Tarvik::New<RewardCatalogRegistry>();
    ChapterRewardLoader* m_Loader = nullptr;
};

TEST_F(RewardCatalogTest, EachChapterFillsOnceAndTheSharedCataloguesOnlyWithTheFirst)
{
    Chapter(1);
    Chapter(2);
    SaveQuest(41);
    ASSERT_EQ("", RaisedBy([&] { m_Loader->LoadChapter(1); }));
    // Kinds 0 to 7: two levels, six targets of the one bonus row (keys target 00 row: 1001 to 6001).
    EXPECT_EQ((std::vector<int32_t>{1, 2, 1, 1, 1, 1, 1, 6}), Counts());
    // One load registers the eight kinds, so the registry can be asked for any of them after the
    // first chapter.
    for (int32_t kind = 0; kind <= 7; ++kind)
        EXPECT_TRUE(m_Registry->IsRegistered(kind)) << kind;

    // The quest and the shared reward come after the first load. Entering the same chapter again
    // picks up neither. Chapter 2 then brings in quest 42, while the global catalogue stays at one
    // entry, because it is filled with the first chapter alone.
    SaveQuest(42);
    m_Economy->Rewards->Add(Tarvik::New<StageReward>());
    ASSERT_EQ("", RaisedBy([&] { m_Loader->LoadChapter(1); }));
    EXPECT_EQ((std::vector<int32_t>{1, 2, 1, 1, 1, 1, 1, 6}), Counts()) << "the same map entered again";

    ASSERT_EQ("", RaisedBy([&] { m_Loader->LoadChapter(2); }));
    EXPECT_EQ((std::vector<int32_t>{2, 4, 1, 2, 2, 2, 2, 6}), Counts());
    ClaimBundle* day = m_Registry->GetBundle(3, 17);
    ASSERT_NE(nullptr, day) << "daily id 3 of chapter 2 is filed under 3 + 7 x 2";
    EXPECT_EQ(17, day->Id);
    // Chapter 1's entry lies under 3 + 7 x 1 = 10, and loading chapter 2 didn't clear it.
    EXPECT_NE(nullptr, m_Registry->GetBundle(3, 10)) << "chapter 1's stays";
    // The chapter reward is filed under the chapter number 2, but its bundle carries the id 0, so
    // the key can't be read back from the bundle.
    EXPECT_EQ(0, m_Registry->GetBundle(6, 2)->Id);
    EXPECT_EQ(42, m_Registry->GetBundle(5, 42)->Id);
    EXPECT_EQ(nullptr, m_Registry->GetBundle(0, 999));

    const int32_t coins = m_Profile->get_Coins();
    m_Registry->Claim(0, 200);
    m_Registry->Claim(5, 41);
    m_Registry->Claim(2, 1);
    m_Registry->Claim(1, 999);
    // Item 200 gives 10 x 2 = 20, quest 41 gives 75 and the shared reward 500. The claim of the
    // unknown id 999 grants nothing and raises nothing, unlike the unknown kind 8 below.
    EXPECT_EQ(coins + 20 + 75 + 500, m_Profile->get_Coins());
    EXPECT_EQ(0u, RaisedBy([&] { m_Registry->Claim(8, 1); }).find("KeyNotFoundException"));
}

TEST_F(RewardCatalogTest, AChapterRecordWithoutRewardsFilesAnEmptyBundleThatGrantsNothing)
{
    Chapter(1, false);
    m_Loader->LoadChapter(1);
    ClaimBundle* bundle = m_Registry->GetBundle(6, 1);
    ASSERT_NE(nullptr, bundle);
    // The list is there and empty rather than null, so Claim can walk it without a special case.
    ASSERT_NE(nullptr, bundle->Rewards);
    EXPECT_EQ(0, bundle->Rewards->Count());
    const int32_t coins = m_Profile->get_Coins();
    EXPECT_EQ("", RaisedBy([&] { m_Registry->Claim(6, 1); }));
    EXPECT_EQ(coins, m_Profile->get_Coins());
}

TEST_F(RewardCatalogTest, BonusOffersAreFiledByTargetAndRowAndSuggestedOnlyAboveTheirLimits)
{
    BonusOfferCatalog* offers = m_Loader->bonusOffers;
    offers->applier = m_Applier;
    // Filled directly and not through the loader, so no chapter has to be installed: the offers
    // come from the economy's upgrade steps.
    ASSERT_EQ("", RaisedBy([&] { offers->Fill(0); }));
    // The id is target times 1000 plus the row counted from 1, so 3001 is target 3 on the first
    // row, and its bonus has the id 3.
    ClaimBundle* bundle = offers->GetBundle(3001);
    ASSERT_NE(nullptr, bundle);
    ASSERT_EQ(1, bundle->Rewards->Count());
    auto* bonus = Tarvik::Cast<BonusReward>((*bundle->Rewards)[0]);
    EXPECT_EQ(30, bonus->Amount);
    EXPECT_EQ(3, bonus->BonusId);
    EXPECT_EQ(1, bonus->BonusType);

    // The offer goes to the target that needs the fewest cards, and only when it needs more than 200: every
    // target needs 150 of the first row, so nothing is offered.
    m_Profile->SetLastLevelUnlocked(2002);
    EXPECT_EQ(-1, offers->Suggest(1));
    m_Economy->UnitUpgrades->Steps->Clear();
    UpgradeStep step{};
    step.Default = UpgradeRequirement{0, 250, 100, 2002, 30};
    step.PerUnit = Tarvik::New<Tarvik::List<UpgradeRequirement>>();
    // Units 4 and 5 have rows of their own with 300 and 400 cards; the other targets keep the 250
    // of Default.
    step.PerUnit->Add(UpgradeRequirement{4, 300, 100, 2002, 30});
    step.PerUnit->Add(UpgradeRequirement{5, 400, 100, 3001, 30});
    m_Economy->UnitUpgrades->Steps->Add(step);
    // Unit 5 now lacks only 10 cards, the fewest of all. If its level id 3001 didn't hold it back,
    // it would be chosen and, with 10 not above 200, there would be no offer.
    m_Profile->get_UnitUpgrades()->GetEntry(5)->Cards = 390;
    m_Profile->get_UnitUpgrades()->GetEntry(4)->Cards = 90;
    EXPECT_EQ(4001, offers->Suggest(1)) << "target 4 needs 210; target 5 waits for level id 3001";
    m_Profile->get_UnitUpgrades()->GetEntry(4)->Cards = 100;
    // The target with the lowest need is chosen first and then held against the limit. Target 4
    // needs 300 - 100 = 200, which isn't more than 200, and the targets that need 250 don't step
    // in for it.
    EXPECT_EQ(-1, offers->Suggest(1)) << "the best total is exactly 200";
    m_Profile->get_UnitUpgrades()->GetEntry(4)->Cards = 99;
    EXPECT_EQ(4001, offers->Suggest(1));
    EXPECT_EQ(-1, offers->Suggest(0)) << "only kind 1 has offers";

    m_Profile->SetLastLevelUnlocked(2001);
    EXPECT_EQ(-1, offers->Suggest(1)) << "below level id 2002";
    // The level is put back so that the running bonus is the only thing left to hold the offer.
    // The bonus has id 2 and still blocks the offer for target 4.
    m_Profile->SetLastLevelUnlocked(2002);
    m_Bonuses->Start(1, 2, 30);
    EXPECT_EQ(-1, offers->Suggest(1)) << "while a type-1 bonus runs";
}
} // namespace
