// The reward collect window on real components and the tween kit's clock: the counters' values before and
// after the grant, the empty list, item rows revealed before the icons fly, two coin rewards landing on
// one counter, the timeline that hides the window at 4 s whatever happened before, and what does not fit.

#include "game/ui/shop/Tests/ShopFixture.h"

#include "game/meta/services/GameAudioManager.h"
#include "game/ui/shop/RewardCollect.h"

#include "Platform/Kits/Tweening/TweenKit.h"

#include <gtest/gtest.h>

namespace
{
using namespace Game;
using namespace shoptest;
using Zorva::Kits::TweenKit;
using ZorvaEngine::Vector3;

// Builds a complete reward collect window from real components for each test, shows it with a list
// of rewards and steps time by hand to see what is visible at which moment. SetUp routes the
// game's sound output into this list, so a landed reward can be counted by the sound its counter
// plays. The rewards count as already granted when Show gets them, so a counter starts from a
// smaller, earlier value than the profile's. Times in the checks are totals of the Run calls since
// Show: changing one Run shifts the later checks of that test.
std::vector<std::string> sounds;

class CollectWindowTest : public ShopTest
{
protected:
    // The shared set-up goes first because NewCollectWindow hands the profile and the meter to the
    // window. The list is emptied here since it lives outside the fixture and would otherwise
    // carry sounds from one test into the next.
    void SetUp() override
    {
        ShopTest::SetUp();
        sounds.clear();
        GameAudioManager::Output = Tarvik::Action<Tarvik::String*, int32_t, float>::FromLambda(
            [](Tarvik::String* name, int32_t, float) { sounds.push_back(name->ToUtf8()); });
        window = NewCollectWindow();
    }
    void TearDown() override
    {
        // The output is static and would go on filling the list after this test, so it is cleared
        // before the shared tear-down.
        GameAudioManager::Output = nullptr;
        ShopTest::TearDown();
    }
    // Makes a counter with all the parts these tests read. Its own transform is the fly target, so
    // x is where an icon ends up: the Coins counter at 300 is what the landing check in the
    // two-coin test compares with.
    RewardCounterView* NewCounter(const char* name, UiObject* parent, float x)
    {
        UiObject* go = Object(name, parent);
        go->get_transform()->set_position(Vector3(x, 100, 0));
        auto* counter = go->AddComponent<RewardCounterView>();
        counter->doneObject = Object("Done", go);
        counter->text = Object("Text", go)->AddComponent<Zorva::Text::RGX_TextBase>();
        counter->flyTarget = go->get_transform();
        counter->extraObject = Object("Extra", go);
        counter->icon = Object("Icon", go)->AddComponent<ZorvaEngine::UI::Image>();
        return counter;
    }
    RewardCollectWindow* NewCollectWindow()
    {
        auto* w = NewWindow<RewardCollectWindow>("Collect");
        w->profile = profile;
        w->energy = meter;
        w->resourceRow = Object("Resources", w->root);
        w->itemRow = Object("Items", w->root);
        w->itemRow->AddComponent<ZorvaEngine::RectTransform>();
        w->coinCounter = NewCounter("Coins", w->resourceRow, 300);
        w->energyCounter = NewCounter("Energy", w->resourceRow, 200);
        w->unlimitedEnergyCounter = NewCounter("Unlimited", w->resourceRow, 250);
        w->itemCounters = Tarvik::New<Tarvik::List<SwitchingRewardCounterView*>>();
        // The only item counter belongs to unit 3. A card reward for another unit finds no
        // counter, which the last test uses with unit 6.
        UiObject* go = Object("Cards3", w->itemRow);
        auto* cards = go->AddComponent<SwitchingRewardCounterView>();
        cards->itemId = 3;
        cards->doneObject = Object("Done", go);
        cards->text = Object("Text", go)->AddComponent<Zorva::Text::RGX_TextBase>();
        cards->flyTarget = go->get_transform();
        cards->icon = Object("Icon", go)->AddComponent<ZorvaEngine::UI::Image>();
        cards->idleObject = Object("Idle", go);
        cards->activeObject = Object("Active", go);
        w->itemCounters->Add(cards);
        w->slots = Tarvik::New<Tarvik::List<RewardSlotView*>>();
        for (int i = 0; i < 3; ++i)
        {
            UiObject* slotObject = Object("Slot", w->root);
            auto* slot = slotObject->AddComponent<RewardSlotView>();
            UiObject* iconObject = Object("Icon", slotObject);
            // Each icon gets its own home, (0, 5, 0), (10, 5, 0) and (20, 5, 0), so a test can
            // tell that an icon went back to its own place and not to a common one.
            iconObject->get_transform()->set_localPosition(Vector3(float(10 * i), 5, 0));
            slot->icon = iconObject->AddComponent<ZorvaEngine::UI::Image>();
            slot->unclaimedObject = Object("Unclaimed", slotObject);
            slot->claimedObject = Object("Claimed", slotObject);
            slot->text = Object("Text", slotObject)->AddComponent<Zorva::Text::RGX_TextBase>();
            w->slots->Add(slot);
        }
        // The slots wake hidden with the window's root: they have not started before the first show.
        w->get_gameObject()->SetActive(true);
        return w;
    }
    // Tween time in steps of 0.1 s.
    void Run(double seconds)
    {
        // Starting at half a step keeps rounding in t from adding or losing a step: Run(2.5) takes
        // 25 steps and Run(1.6) another 16, which makes 4.1 s together.
        for (double t = 0.05; t < seconds; t += 0.1)
        {
            TweenKit::Update(0.1f, 0.1f);
            Frame(0.1);
        }
    }
    static std::string Text(RewardCounterView* counter) { return counter->text->get_text()->ToUtf8(); }
    Tarvik::List<ProfileReward*>* Rewards(std::initializer_list<ProfileReward*> list)
    {
        auto* rewards = Tarvik::New<Tarvik::List<ProfileReward*>>();
        for (ProfileReward* reward : list)
            rewards->Add(reward);
        return rewards;
    }
    // Counts from the start of the test, not since the last call, so a later check includes the
    // sounds of the earlier ones.
    int CoinSounds() { return int(std::count(sounds.begin(), sounds.end(), RewardCounterView::kCompleteSound)); }

    RewardCollectWindow* window = nullptr;
};

TEST_F(CollectWindowTest, ACounterShowsTheValueBeforeTheGrantUntilItCompletes)
{
    struct Case
    {
        int32_t added;
        int32_t total;
        const char* pending;
        const char* complete;
    };
    // Pending is total minus added: 1,200 - 200 gives 1,000. In the last row 150,000 - 60,000 is
    // written in full as 90,000 while 150,000 becomes 150K, so the short form is chosen from the
    // value on display and not from the total.
    const Case cases[] = {{0, 1200, "1,200", "1,200"},
                          {200, 1200, "1,000", "1,200"},
                          {0, 150000, "150K", "150K"},
                          {60000, 150000, "90,000", "150K"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.total);
        window->coinCounter->ShowPending(c.added, c.total, false);
        EXPECT_EQ(c.pending, Text(window->coinCounter));
        EXPECT_FALSE(window->coinCounter->doneObject->get_activeSelf());
        window->coinCounter->Complete();
        EXPECT_EQ(c.complete, Text(window->coinCounter));
        EXPECT_TRUE(window->coinCounter->doneObject->get_activeSelf());
    }
    window->energyCounter->ShowPending(0, 30, true);
    EXPECT_FALSE(window->energyCounter->text->get_gameObject()->get_activeSelf()) << "unlimited: the marker instead";
    EXPECT_TRUE(window->energyCounter->extraObject->get_activeSelf());
}

TEST_F(CollectWindowTest, AnEmptyListShowsTheEnergyCounterFliesNothingAndHidesAtFourSeconds)
{
    window->Show(Rewards({}));
    EXPECT_TRUE(window->get_IsShown());
    EXPECT_FALSE(window->resourceRow->get_activeSelf());
    EXPECT_FALSE(window->itemRow->get_activeSelf());
    EXPECT_TRUE(window->energyCounter->get_gameObject()->get_activeSelf());
    for (RewardSlotView* slot : *window->slots)
        EXPECT_FALSE(slot->get_gameObject()->get_activeSelf());
    Run(2.5);
    EXPECT_EQ(0, CoinSounds()) << "nothing flies";
    EXPECT_TRUE(window->get_IsShown());
    // 25 steps before and 16 here end at 4.1 s, just past the hiding at 4 s.
    Run(1.6);
    EXPECT_FALSE(window->get_IsShown());
    EXPECT_FALSE(window->energyCounter->get_gameObject()->get_activeSelf()) << "turned off with the window";
}

TEST_F(CollectWindowTest, TwoCoinRewardsFlyToTheCoinCounterAndEachLandingShowsTheFinalBalance)
{
    // The 1500 already contains both rewards. The counter starts at 1500 - 300 = 1,200, with only
    // the last reward taken off, and not at 1500 - 500 = 1,000.
    profile->SetCoins(1500);
    window->Show(Rewards({Coins(200), Coins(300)}));
    EXPECT_TRUE(window->resourceRow->get_activeSelf());
    EXPECT_EQ("1,200", Text(window->coinCounter)) << "the balance before the last grant";
    ZorvaEngine::Transform* first = window->slots->operator[](0)->get_IconTransform();
    ZorvaEngine::Transform* second = window->slots->operator[](1)->get_IconTransform();
    EXPECT_EQ(Vector3(0, 5, 0), first->get_localPosition());
    EXPECT_EQ(Vector3(10, 5, 0), second->get_localPosition());
    EXPECT_FALSE(window->slots->operator[](2)->get_gameObject()->get_activeSelf());
    Run(1.0);
    EXPECT_EQ(Vector3(0, 5, 0), first->get_localPosition()) << "still home at 1 s";
    EXPECT_EQ(0, CoinSounds());
    Run(1.5);
    EXPECT_TRUE(window->slots->operator[](0)->claimedObject->get_activeSelf());
    EXPECT_GT(first->get_localScale().x, 0.0f) << "in flight at 2.5 s";
    EXPECT_EQ(0, CoinSounds());
    // Now at 3.1 s: the icons have reached x = 300 and shrunk to nothing, and the counter reads
    // the full 1,500, but the window stays up until 4 s.
    Run(0.6);
    EXPECT_EQ(2, CoinSounds()) << "both land on the one counter";
    EXPECT_EQ("1,500", Text(window->coinCounter));
    EXPECT_NEAR(0.0f, first->get_localScale().x, 1e-4f);
    EXPECT_NEAR(300.0f, second->get_position().x, 1e-3f);
    EXPECT_TRUE(window->get_IsShown());
    Run(1.0);
    EXPECT_FALSE(window->get_IsShown());

    // The next show puts the icons back home at full size.
    window->Show(Rewards({Coins(5)}));
    EXPECT_EQ(Vector3(0, 5, 0), first->get_localPosition());
    EXPECT_EQ(Vector3(1, 1, 1), first->get_localScale());
}

TEST_F(CollectWindowTest, ItemRewardsRevealTheItemRowAtTwoSecondsBeforeTheirIconsFly)
{
    profile->get_UnitUpgrades()->GetEntry(3);
    // The third argument is the unit, here the 3 that the window's item counter was made for.
    auto* cards = Pictured(Tarvik::New<UnitUpgradeReward>(1, 4, 3));
    window->Show(Rewards({cards}));
    SwitchingRewardCounterView* counter = (*window->itemCounters)[0];
    EXPECT_FALSE(window->resourceRow->get_activeSelf()) << "only items";
    EXPECT_FALSE(window->itemRow->get_activeSelf());
    EXPECT_TRUE(counter->activeObject->get_activeSelf());
    EXPECT_FALSE(counter->idleObject->get_activeSelf());
    EXPECT_EQ(counter->target, int32_t(profile->get_UnitUpgrades()->GetCards(3)));
    // This ends at 1.9 s and the next Run at 2.1 s, one on each side of the reveal, so neither
    // check falls on the 2 s mark itself.
    Run(1.9);
    EXPECT_FALSE(window->itemRow->get_activeSelf());
    Run(0.2);
    EXPECT_TRUE(window->itemRow->get_activeSelf());
    EXPECT_FALSE(counter->doneObject->get_activeSelf()) << "flying";
    Run(1.0);
    EXPECT_TRUE(counter->doneObject->get_activeSelf());
}

TEST_F(CollectWindowTest, AWindowHiddenEarlyStillRunsItsTimelineAndWhatDoesNotFitIsLeftOut)
{
    auto* bonus = Pictured(Tarvik::New<BonusReward>());
    bonus->Amount = 5;
    auto* unknownCards = Pictured(Tarvik::New<UnitUpgradeReward>(1, 2, 6));
    profile->SetCoins(100);
    // Of the four rewards only Coins(10) gets a target: the bonus has none, unit 6 has no counter,
    // and Coins(20) comes after the last of the three slots.
    window->Show(Rewards({Coins(10), bonus, unknownCards, Coins(20)}));
    EXPECT_TRUE(window->slots->operator[](1)->get_gameObject()->get_activeSelf()) << "shown without a target";
    EXPECT_EQ(1, window->targets->Count()) << "no counter for unit 6, no slot for the fourth reward";
    int hidden = 0;
    window->add_Hidden(Tarvik::Action<>::FromLambda([&] { ++hidden; }));
    Run(1.0);
    // Hidden at 1 s, while the icons are still at home. The clock then goes on to 3.5 s for the
    // landing sound and to 4.1 s for the second hide, so Hidden fires twice for one Show and a
    // listener has to cope with that.
    window->Hide();
    EXPECT_EQ(1, hidden);
    Run(2.5);
    EXPECT_EQ(1, CoinSounds()) << "the flight ran on the hidden window";
    Run(0.6);
    EXPECT_EQ(2, hidden) << "the timeline hides it again at 4 s";
}
} // namespace
