// The reward windows and the offer timer on real components: the reveal window's rows, extras, count
// animations and popping claim button; the item reward window's rows around its gap and its claim order;
// the offer timer's countdown in game time, the period it counts to and its one claim per ready period.

#include "game/ui/shop/Tests/ShopFixture.h"

#include "game/meta/TimeFormat.h"
#include "game/meta/quests/QuestStages.h"

#include <gtest/gtest.h>

namespace
{
using namespace Game;
using namespace shoptest;

// Puts hand-made arguments and periods into the two reward windows and the offer timer, moves
// animation and game time in small steps, and checks what the player would see. Small helpers turn
// rows, texts and button states into plain values for comparison. This list collects one line per
// recorded claim, with id, source and whether the window was still shown at that moment. That last
// part pins down an order that differs between the windows: the reveal window reports and then
// hides, the item reward window hides first.
std::vector<std::string> heard;

class RewardWindowTest : public ShopTest
{
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        // The list lives outside the fixture and so outlasts a single test; without this, claims
        // of an earlier test would be counted.
        heard.clear();
    }
    // Builds a new list on each call. That matters because showing a window appends the extras to
    // the list it was given.
    static Tarvik::List<RewardItem*>* Items(std::initializer_list<const char*> captions)
    {
        auto* items = Tarvik::New<Tarvik::List<RewardItem*>>();
        for (const char* caption : captions)
        {
            auto* item = Tarvik::New<RewardItem>();
            item->set_Caption(Tarvik::String::New(caption));
            items->Add(item);
        }
        return items;
    }
    // What each row shows: its caption, or "-" while hidden.
    template <class Rows> static std::vector<std::string> Shown(Rows* rows)
    {
        // A row counts as visible only when both its own flag and its object are on; for a hidden
        // one the caption left in it is not read.
        std::vector<std::string> shown;
        for (RewardItemView* row : *rows)
            shown.push_back(
                row->get_Shown() && row->get_gameObject()->get_activeSelf() ? row->caption->get_text()->ToUtf8() : "-");
        return shown;
    }
    static Tarvik::Action<int32_t, int32_t>* Recorder(WindowBase* window)
    {
        // The window's state is asked when the event arrives and not when the recorder is made, so
        // the line tells whether the hide came before or after.
        return Tarvik::Action<int32_t, int32_t>::FromLambda(
            [window](int32_t id, int32_t source)
            {
                heard.push_back("claimed " + std::to_string(id) + " " + std::to_string(source) +
                                (window->get_IsShown() ? " shown" : " hidden"));
            });
    }
    static std::string Text(OfferTimerWidget* timer) { return timer->timeText->get_text()->ToUtf8(); }
    // Also a check of its own: the claim button must be usable exactly when the ready object is
    // on, and the waiting object must be the opposite.
    static bool Ready(OfferTimerWidget* timer)
    {
        const bool ready = timer->readyObject->get_activeSelf();
        EXPECT_EQ(ready, timer->claimButton->get_interactable());
        EXPECT_EQ(!ready, timer->waitingObject->get_activeSelf());
        return ready;
    }
    static TimeWindow* Period(DateTime end)
    {
        auto* period = Tarvik::New<TimeWindow>();
        period->End = end;
        return period;
    }
};

TEST_F(RewardWindowTest, TheRevealWindowListsItsRowsAndExtrasThenPopsItsClaimButtonAfterTheCountOpening)
{
    // Five rows for two items and one extra, so the last two must end up hidden.
    RewardRevealWindow* window = NewRevealWindow(5);
    Tarvik::List<RewardItem*>* items = Items({"a", "b"});
    auto* args =
        Tarvik::New<RewardArgs>()->SetSource(2)->SetSourceId(7)->SetColorIndex(1)->SetItems(items)->SetExtraItems(
            Items({"x"}));
    window->Show(args);
    EXPECT_EQ((std::vector<std::string>{"a", "b", "x", "-", "-"}), Shown(window->itemViews));
    EXPECT_EQ(3, items->Count()) << "the caller's list holds the extras now";
    EXPECT_EQ(ZorvaEngine::Color(0, 1, 0, 1), window->tintTarget->get_color());
    // The digit in the animation's name is the number of filled rows, extras included: 2 + 1 = 3.
    EXPECT_EQ("open3", Playing(window->countGraphic)) << "the count skeleton plays the opening of three rows";
    EXPECT_EQ("open", Playing(window->skinnedGraphicA));
    EXPECT_EQ("open", Playing(window->skinnedGraphicB));
    // At scale 0 the button is there but not visible; it grows only after the opening.
    EXPECT_EQ(0.0f, window->claimButton->get_transform()->get_localScale().x);

    Step(0.3);
    EXPECT_EQ(0.0f, window->claimButton->get_transform()->get_localScale().x) << "not before the opening ends";
    // 0.6 s in all. The opening ends between the two steps, and then the graphics change to their
    // idle animations.
    Step(0.3);
    EXPECT_EQ("idle3", Playing(window->countGraphic));
    EXPECT_TRUE(window->countGraphic->get_AnimationState()->GetCurrent(0)->get_Loop());
    EXPECT_EQ("idle", Playing(window->skinnedGraphicA));
    // Thirty steps are ten more than the growth needs, so the check also shows that the scale
    // stops at 1 and does not run past it.
    for (int i = 0; i < 30; ++i)
        Step(0.01);
    EXPECT_NEAR(1.0f, window->claimButton->get_transform()->get_localScale().x, 1e-4f)
        << "twenty steps of 0.05 make the full size";

    // No listener: the button only hides the window. With one: the id and source, before the hide.
    window->claimButton->get_onClick()->Invoke();
    EXPECT_FALSE(window->get_IsShown());
    window->add_Claimed(Recorder(window));
    // No extras and no colour are set this time; the rows left from the previous show must be
    // cleared.
    window->Show(Tarvik::New<RewardArgs>()->SetSource(4)->SetSourceId(3)->SetItems(Items({"c"})));
    EXPECT_EQ((std::vector<std::string>{"c", "-", "-", "-", "-"}), Shown(window->itemViews)) << "no extras";
    EXPECT_EQ("open1", Playing(window->countGraphic));
    window->claimButton->get_onClick()->Invoke();
    // Id 3 comes before source 4, and the window is still shown while the listener runs.
    EXPECT_EQ((std::vector<std::string>{"claimed 3 4 shown"}), heard);
    EXPECT_FALSE(window->get_IsShown());
    // The button object still accepts the call after the hide, but the window no longer listens to
    // it, so nothing is claimed twice.
    window->claimButton->get_onClick()->Invoke();
    EXPECT_EQ(1u, heard.size()) << "a hidden window has left its button";
}

// The tutorial quests' stages on window 20: the first waits for the opening, the second for the claim.
TEST_F(RewardWindowTest, TheRevealWindowsQuestStagesCompleteOnItsOpeningAndOnItsClaim)
{
    RewardRevealWindow* window = NewRevealWindow(3);
    // The last argument picks the event a stage waits for: 0 is the opening, 1 the claim.
    auto* opened = Tarvik::New<Game::ScreenEventStage>(window, nullptr, 0);
    auto* claimed = Tarvik::New<Game::ScreenEventStage>(window, nullptr, 1);
    std::vector<int32_t> values;
    window->add_QuestValue(Tarvik::Action<int32_t>::FromLambda([&values](int32_t v) { values.push_back(v); }));
    // The stages must begin before Show, because the opening is reported during it and would
    // otherwise be missed.
    opened->Begin();
    claimed->Begin();
    window->Show(Tarvik::New<RewardArgs>()->SetSource(4)->SetSourceId(9)->SetItems(Items({"a"})));
    EXPECT_TRUE(opened->get_IsCompleted());
    EXPECT_FALSE(claimed->get_IsCompleted()) << "the opening is not the claim";
    window->claimButton->get_onClick()->Invoke();
    EXPECT_TRUE(claimed->get_IsCompleted());
    EXPECT_EQ(std::vector<int32_t>{9}, values) << "the claim's source id, once";

    // Ended stages hear nothing more.
    opened->End();
    claimed->End();
    window->Show(Tarvik::New<RewardArgs>()->SetSource(4)->SetSourceId(2)->SetItems(Items({"a"})));
    window->claimButton->get_onClick()->Invoke();
    // Ending a stage clears its completed state, and a further show and claim do not set it again.
    EXPECT_FALSE(opened->get_IsCompleted());
    EXPECT_FALSE(claimed->get_IsCompleted());
}

TEST_F(RewardWindowTest, TheItemRewardWindowMovesTheRowsPastItsGapToTheLastRows)
{
    struct Case
    {
        int32_t rows;
        std::initializer_list<const char*> items;
        std::vector<std::string> shown;
    };
    // With 8 rows the sixth stays empty and item 5 goes to the last row. With 10 rows the fifth
    // and sixth stay empty and items 4 and 5 take the last two, while item 6 keeps its place. Five
    // rows, or seven rows for seven items, have no gap and fill straight through.
    const Case cases[] = {
        {5, {"0", "1", "2"}, {"0", "1", "2", "-", "-"}},
        {8, {"0", "1", "2", "3", "4", "5", "6"}, {"0", "1", "2", "3", "4", "-", "6", "5"}},
        {10, {"0", "1", "2", "3", "4", "5", "6"}, {"0", "1", "2", "3", "-", "-", "6", "-", "4", "5"}},
        {7, {"0", "1", "2", "3", "4", "5", "6"}, {"0", "1", "2", "3", "4", "5", "6"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rows);
        // A new window for each case, since the number of rows is fixed when it is made.
        ItemRewardWindow* window = NewItemRewardWindow(c.rows);
        window->Show(Tarvik::New<RewardArgs>()->SetItems(Items(c.items)));
        EXPECT_EQ(c.shown, Shown(window->rows));
    }

    ItemRewardWindow* window = NewItemRewardWindow(4);
    window->add_Claimed(Recorder(window));
    Tarvik::List<RewardItem*>* items = Items({"a"});
    auto* args = Tarvik::New<RewardArgs>()->SetSource(6)->SetSourceId(2)->SetItems(items)->SetExtraItems(Items({"e"}));
    window->Show(args);
    window->Hide();
    // The list in the arguments already holds the extra from the first show, so the second adds it
    // again and gives a, e, e in four rows.
    window->Show(args);
    EXPECT_EQ((std::vector<std::string>{"a", "e", "e", "-"}), Shown(window->rows)) << "a second show appends again";
    window->claimButton->get_onClick()->Invoke();
    EXPECT_EQ((std::vector<std::string>{"claimed 2 6 hidden"}), heard) << "hidden before Claimed";
}

TEST_F(RewardWindowTest, TheCountdownStartsOneSecondBelowTheRemainderAndReadiesTheButtonAtZero)
{
    UiObject* host = Object("Host");
    OfferTimerWidget* timer = NewOfferTimer(host);
    // 3.5 s written as 35 ticks-per-second over 10 to stay in whole numbers. The whole 3 seconds
    // less one give the first text of 2.
    timer->set_FirstPeriod(Period(m_Clock.now.AddTicks(35 * DateTime::kTicksPerSecond / 10)));
    EXPECT_EQ("0m 2s", Text(timer));
    EXPECT_FALSE(Ready(timer));
    // Only 0.9 s of game time, so the first step down is not due yet.
    Frames(9, 0.1);
    EXPECT_EQ("0m 2s", Text(timer)) << "game time, a second a step";
    Frames(2, 0.1);
    EXPECT_EQ("0m 1s", Text(timer));
    EXPECT_FALSE(Ready(timer));
    // 2.2 s in all, so the second step has come. The button is readied together with the text 0,
    // not at the end of the 3.5 s.
    Frames(11, 0.1);
    EXPECT_EQ("0m 0s", Text(timer));
    EXPECT_TRUE(Ready(timer));

    int claims = 0;
    // Starts as true, so the check fails if the listener never runs or finds the button still on.
    bool interactableWhenClaimed = true;
    timer->add_Claimed(Tarvik::Action<>::FromLambda(
        [&]
        {
            ++claims;
            interactableWhenClaimed = timer->claimButton->get_interactable();
        }));
    timer->claimButton->get_onClick()->Invoke();
    EXPECT_EQ(1, claims);
    EXPECT_FALSE(interactableWhenClaimed) << "the button is off before Claimed";

    // A target in the past: ready at once.
    timer->set_FirstPeriod(Period(m_Clock.now.AddTicks(-kTicksPerHour)));
    EXPECT_EQ("0m 0s", Text(timer));
    EXPECT_TRUE(Ready(timer));
}

TEST_F(RewardWindowTest, ThePeriodThatAppliesIsTheFirstUnlessTheSecondIsAheadAndEarlier)
{
    struct Case
    {
        const char* what;
        int64_t firstHours;
        std::optional<int64_t> secondHours;
        bool first;
        const char* text;
    };
    // The countdown begins a second low, so 5 hours read 4h 59m and 29 hours, which leave
    // 28:59:59, read 1d 4h. In the second row the second period lies ahead, yet the overdue first
    // one wins and the timer is ready.
    const Case cases[] = {
        {"no second period: the first whatever its time", 5, std::nullopt, true, "4h 59m"},
        {"first in the past, second ahead: the first", -1, 2, true, "0m 0s"},
        {"both ahead, the second earlier: the second", 5, 3, false, "2h 59m"},
        {"both ahead, the first earlier", 2, 3, true, "1h 59m"},
        {"a day and more ahead", 29, std::nullopt, true, "1d 4h"},
    };
    UiObject* host = Object("Host");
    OfferTimerWidget* timer = NewOfferTimer(host);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The second period is set before the first, because the text is brought up to date by the
        // setter of the first.
        timer->secondPeriod = c.secondHours ? Period(m_Clock.now.AddTicks(*c.secondHours * kTicksPerHour)) : nullptr;
        timer->set_FirstPeriod(Period(m_Clock.now.AddTicks(c.firstHours * kTicksPerHour)));
        EXPECT_EQ(c.first, timer->IsFirstPeriodCurrent());
        EXPECT_EQ(c.text, Text(timer));
    }
}

TEST_F(RewardWindowTest, RemainingTimesUseTheTwoLargestUnits)
{
    struct Case
    {
        int64_t seconds;
        const char* text;
    };
    const Case cases[] = {
        {29 * 3600, "1d 5h"}, {3 * 3600 + 20 * 60, "3h 20m"}, {45 * 60 + 10, "45m 10s"}, {0, "0m 0s"}};
    UiObject* host = Object("Host");
    OfferTimerWidget* timer = NewOfferTimer(host, false);
    for (const Case& c : cases)
    {
        // Prints the time it is given without taking a second off: 29 hours read 1d 5h here,
        // against 1d 4h from the countdown.
        timer->ShowRemaining(Tarvik::TimeSpan{c.seconds * DateTime::kTicksPerSecond});
        EXPECT_EQ(c.text, Text(timer));
        // Of the four times only zero makes the timer ready.
        EXPECT_EQ(c.seconds <= 0, Ready(timer));
    }
}
} // namespace
