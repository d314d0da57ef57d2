// The home screen's tabs, badges and gift marker, the tab button's looks and the featured character card.

#include "game/ui/menu/Tests/MenuFixture.h"

#include "game/boot/EnergyBarView.h"
#include "game/boot/SecondClock.h"
#include "game/boot/profile/GameClock.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/boot/profile/ProfileRecords.h"
#include "game/meta/GameTime.h"
#include "game/meta/TimeFormat.h"
#include "game/ui/menu/FeaturedCharacterCard.h"
#include "game/ui/menu/ComicsService.h"
#include "game/ui/menu/HomeScreen.h"
#include "game/ui/menu/TabButton.h"

#include "ScriptAPI/Core/RectTransform.h"
#include "packages/ui/Button.h"
#include "packages/ui/Core/Text.h"
#include "packages/ui/Toggle.h"

#include "Tarvik/Exception.h"

#include <gtest/gtest.h>

namespace
{
using namespace Game;
using menutest::MenuTest;
using Lines = std::vector<std::string>;

// The helpers are static and keep no state, so the cases share nothing through this class.
// Everything else they use, such as the log drained by Take, comes from outside it.
class HomeScreenTest : public MenuTest
{
protected:
    // Which tab shows its selected look, or -1; a tab showing both looks counts as neither.
    static int32_t SelectedLook(HomeScreen* home)
    {
        // The value stays -1 when no tab shows its selected look. If several did, the highest
        // index would be returned, since later tabs overwrite earlier ones.
        int32_t shown = -1;
        TabButton* tabs[] = {home->tab0, home->tab1, home->tab2};
        for (int32_t i = 0; i < 3; ++i)
        {
            const bool on = Active(tabs[i]->selectedLook);
            // For an unlocked tab exactly one of the two looks must be active. Both on or both off
            // fails here, with the tab's index in the message, before the caller compares the
            // result.
            EXPECT_NE(on, Active(tabs[i]->unselectedLook) && !tabs[i]->locked) << "tab " << i;
            if (on)
                shown = i;
        }
        return shown;
    }
    static Lines Sounds(const Lines& lines)
    {
        // Searching backwards from position 0 can only match at the start, so the test below is a
        // prefix check: "sound tab_select 0" is kept and "cancel 5" is dropped.
        Lines sounds;
        for (const std::string& line : lines)
            if (line.rfind("sound ", 0) == 0)
                sounds.push_back(line);
        return sounds;
    }
};

TEST_F(HomeScreenTest, EveryShowSelectsTheMapTabOnceAndASecondShowChangesNothing)
{
    HomeScreen* home = NewHome();
    // The screen starts on tab 0, so the first Show makes a real change from 0 to 1. That change
    // is what plays the tab's sound.
    EXPECT_EQ(0, home->currentTab);
    // Drains the lines logged while the screen was built, so the next Take holds only what Show
    // causes.
    Take();
    home->Show();
    EXPECT_EQ(1, home->currentTab);
    EXPECT_EQ(1, SelectedLook(home));
    EXPECT_EQ((Lines{"sound tab_select 0"}), Sounds(Take())) << "no window sounds, the tab's own sound once";
    EXPECT_TRUE(Active(home->tab0HiddenObject));
    EXPECT_TRUE(Active(home->energyDisplay->get_gameObject()));
    EXPECT_TRUE(Active(home->playButton->get_gameObject())) << "the launcher can play";

    home->Show();
    EXPECT_EQ(Lines{}, Sounds(Take())) << "the second SelectTab (1) does nothing";
    EXPECT_EQ(1, SelectedLook(home));

    home->Hide();
    // The value changes while the screen is hidden and no event is raised, so the next Show has to
    // read it from the launcher itself.
    launcher->canPlay = false;
    home->Show();
    EXPECT_FALSE(Active(home->playButton->get_gameObject()));
    // canPlay is still false here. The button can only appear if the handler uses the event's
    // argument instead of asking the launcher again.
    launcher->Changed->Invoke(true);
    EXPECT_TRUE(Active(home->playButton->get_gameObject())) << "the launcher's change event reaches the button";
    home->playButton->get_onClick()->Invoke();
    // One click gives exactly one launch even after three shows, so the play listener does not
    // pile up across this sequence.
    EXPECT_EQ(1, launcher->launches);
}

TEST_F(HomeScreenTest, TheEventButtonNeedsSwitchOneAndARunningEventAndEachShowAddsItsListenerOnceMore)
{
    HomeScreen* home = NewHome();
    // Drops whatever the preceding Show or Hide logged, then returns only the lines caused by the
    // click. The click is invoked on the event directly, so it reaches listeners even when the
    // button's object is inactive.
    const auto opens = [&]
    {
        Take();
        home->eventButton->get_onClick()->Invoke();
        return Take();
    };
    // Each row turns off one condition and leaves the other on, which proves that either one alone
    // is enough to hide the button.
    const struct
    {
        bool switchOne, running;
    } hidden[] = {{false, true}, {true, false}};
    for (const auto& c : hidden)
    {
        FeatureFlags::SetForTests(c.switchOne);
        events->enabled = c.running;
        home->Show();
        EXPECT_FALSE(Active(home->eventButton->get_gameObject())) << c.switchOne << c.running;
        EXPECT_EQ(Lines{}, opens()) << "no listener";
        // Hiding between rows makes the next Show start from a hidden screen, with no listener
        // carried over.
        home->Hide();
    }
    FeatureFlags::SetForTests(true);
    events->enabled = true;
    home->Show();
    EXPECT_TRUE(Active(home->eventButton->get_gameObject()));
    EXPECT_EQ(Lines{"open 1"}, opens());
    home->Show();
    EXPECT_EQ((Lines{"open 1", "open 1"}), opens()) << "the second show adds the listener a second time";
    home->Hide();
    EXPECT_EQ(Lines{}, opens()) << "a hide removes the listener, every copy of it";

    // The marker follows the event's progress on every show and on the event's change.
    EXPECT_FALSE(Active(home->eventMarker));
    // Only the field changes here and no event is raised, so the marker must be brought up to date
    // by the Show that follows.
    events->progress = true;
    home->Show();
    EXPECT_TRUE(Active(home->eventMarker));
    events->progress = false;
    // The screen is already shown, so this covers the other route: the event alone must refresh
    // the marker.
    events->Changed->Invoke();
    EXPECT_FALSE(Active(home->eventMarker));
    home->get_gameObject()->SetActive(false);
    EXPECT_EQ(nullptr, events->Changed) << "disabled, the screen stops listening";
}

TEST_F(HomeScreenTest, TheDeveloperToggleIsHiddenAtEnableAndHandsItsStateToTheSwitch)
{
    HomeScreen* home = NewHome();
    EXPECT_FALSE(Active(home->debugToggle->get_gameObject()));
    Take();
    // Each call flips the value, so each one notifies the listener. Two equal values in a row
    // would not produce two lines.
    home->debugToggle->set_isOn(true);
    home->debugToggle->set_isOn(false);
    EXPECT_EQ((Lines{"debug on", "debug off"}), Take());
    home->get_gameObject()->SetActive(false);
    // This is again a real change, from off to on, so the empty log comes from the removed
    // listener and not from an unchanged value.
    home->debugToggle->set_isOn(true);
    EXPECT_EQ(Lines{}, Take()) << "disabled, the toggle is not heard";
}

TEST_F(HomeScreenTest, TapsOnTheSelectedTabDoNothingWhileOpenTabStillRaisesItsEvent)
{
    HomeScreen* home = NewHome();
    home->Show();
    // The three handlers append to one list, so it records the order of the events as well as
    // which ones were raised.
    Lines chosen;
    home->add_FirstTabChosen(Tarvik::Action<>::FromLambda([&] { chosen.push_back("first"); }));
    home->add_SecondTabChosen(Tarvik::Action<>::FromLambda([&] { chosen.push_back("second"); }));
    home->add_ThirdTabChosen(Tarvik::Action<>::FromLambda([&] { chosen.push_back("third"); }));
    Take();

    home->tab1->OnClick();
    EXPECT_EQ(Lines{}, chosen) << "a tap on the selected tab";
    // Tab 1 is already selected, and the tap above was ignored for that reason. Opening it from
    // code must still tell the subscribers, without running the selection again.
    home->OpenTab(1);
    EXPECT_EQ(Lines{"second"}, chosen);
    EXPECT_EQ(Lines{}, Sounds(Take())) << "nothing else: no reselection";
    // Valid indices are 0 to 2, so these two try one value above the range and one below it.
    home->OpenTab(7);
    home->OpenTab(-1);
    EXPECT_EQ(Lines{"second"}, chosen) << "other indices do nothing";

    // Tab 0 is not selected, so this tap does go through. It raises the event, moves the selection
    // and hides the objects that belong to the other tabs.
    home->tab0->OnClick();
    EXPECT_EQ((Lines{"second", "first"}), chosen);
    EXPECT_EQ(0, home->currentTab);
    EXPECT_EQ(0, SelectedLook(home));
    EXPECT_FALSE(Active(home->tab0HiddenObject));
    EXPECT_FALSE(Active(home->energyDisplay->get_gameObject()));
    EXPECT_FALSE(Active(home->playButton->get_gameObject()));

    home->OpenTab(2);
    EXPECT_EQ(2, SelectedLook(home));
    EXPECT_TRUE(Active(home->tab0HiddenObject));
    EXPECT_TRUE(Active(home->featuredCard->expandedObject)) << "the card expands on tab 2";
    // Leaving tab 2 must collapse the card again, so both of its objects are checked after the
    // move.
    home->OpenTab(1);
    EXPECT_FALSE(Active(home->featuredCard->expandedObject));
    EXPECT_TRUE(Active(home->featuredCard->collapsedObject));
}

TEST_F(HomeScreenTest, TheBadgeCountsOnlyForAnUnlockedThirdTabAndTheReminderFollowsTheCount)
{
    HomeScreen* home = NewHome();
    home->Show();
    struct Case
    {
        bool locked;
        int32_t count;
        int32_t tab;
        bool badge;
        const char* text;
        Lines reminder;
    };
    // With 3 pending, a locked tab counts as 0: no badge and no reminder. On tab 2 the badge is
    // hidden, yet the text stays "3" and the reminder is still scheduled. The old reminder is
    // cancelled in every row, and a new one follows only when the count is above 0.
    const Case cases[] = {
        {true, 3, 1, false, "0", {"cancel 5"}},
        {false, 3, 1, true, "3", {"cancel 5", "schedule 5"}},
        {false, 3, 2, false, "3", {"cancel 5", "schedule 5"}},
        {false, 0, 1, false, "0", {"cancel 5"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.locked << " " << c.count << " tab " << c.tab);
        pending->count = c.count;
        home->SetThirdTabLocked(c.locked);
        // Written straight to the field, so no tab selection runs and RefreshBadges alone is
        // measured.
        home->currentTab = c.tab;
        // Must come after the lock is set, so that anything logged by the setup is not taken for
        // the refresh's output.
        Take();
        home->RefreshBadges();
        EXPECT_EQ(c.badge, Active(home->badge));
        EXPECT_EQ(c.text, home->badgeText->get_text()->ToUtf8());
        Lines reminder;
        for (const std::string& line : Take())
            if (line.rfind("sound ", 0) != 0)
                reminder.push_back(line);
        EXPECT_EQ(c.reminder, reminder);
    }
}

TEST_F(HomeScreenTest, TheGiftMarkerNeedsLevelFourAClaimableRewardAndATabOtherThanTheFirst)
{
    HomeScreen* home = NewHome();
    home->Show();
    const Tarvik::DateTime now = GameTime::Now();
    // Builds a window that ends the given number of hours from now; a negative number puts the end
    // in the past.
    auto window = [&](int64_t hours)
    {
        auto* record = Tarvik::New<TimeWindow>();
        record->End = now.AddTicks(hours * Tarvik::DateTime::kTicksPerHour);
        return record;
    };
    struct Case
    {
        int32_t level;
        bool claimable;
        int32_t tab;
        bool shown;
    };
    // Levels 3 and 4 pin the lower bound, tab 0 hides the marker even when a reward is due, and
    // level 9 shows that a high level is not enough without one.
    const Case cases[] = {{3, true, 1, false}, {4, true, 1, true},   {4, true, 2, true},
                          {4, true, 0, false}, {4, false, 1, false}, {9, false, 1, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "level " << c.level << " claimable " << c.claimable << " tab " << c.tab);
        SetLevel(c.level);
        // A reward is claimable once its window has ended: -1 means it ended an hour ago, 5 means
        // it has five hours left.
        profile->SetPrimaryOfferWindow(window(c.claimable ? -1 : 5));
        // Kept in the future throughout the loop, so only the primary window decides the result.
        profile->SetSecondaryOfferWindow(window(5));
        home->currentTab = c.tab;
        home->RefreshBadges();
        EXPECT_EQ(c.shown, Active(home->giftMarker));
    }
    // The timed reward alone also counts.
    SetLevel(4);
    // The loop's last row left the primary window five hours ahead, so only this one can light the
    // marker.
    profile->SetSecondaryOfferWindow(window(-1));
    home->currentTab = 1;
    home->RefreshBadges();
    EXPECT_TRUE(Active(home->giftMarker));
}

TEST_F(HomeScreenTest, ALockedTabIgnoresTapsButRaisesClickedFromCodeAndShowsOnlyItsLock)
{
    TabButton* tab = NewTab("Tab", canvas, true);
    Lines clicks;
    tab->add_Clicked(Tarvik::Action<bool>::FromLambda([&](bool value) { clicks.push_back(value ? "true" : "false"); }));
    tab->set_Locked(true);
    EXPECT_FALSE(Active(tab->selectedLook));
    EXPECT_FALSE(Active(tab->unselectedLook));
    EXPECT_TRUE(Active(tab->lockLook));
    tab->OnClick();
    EXPECT_EQ(Lines{}, clicks);
    EXPECT_FALSE(tab->get_Selected());
    // Raising from code skips the lock check and passes true, although the tab is neither selected
    // nor unlocked.
    tab->RaiseClicked();
    EXPECT_EQ(Lines{"true"}, clicks);
    EXPECT_FALSE(tab->get_Selected()) << "RaiseClicked changes nothing else";

    // The looks change only with the value; unlocking shows the current selection's look.
    tab->unselectedLook->SetActive(true);
    // The look was switched on by hand although a locked tab hides it. If setting the same value
    // rebuilt the looks, it would be off again.
    tab->set_Selected(false);
    EXPECT_TRUE(Active(tab->unselectedLook)) << "the same value leaves the looks";
    tab->set_Locked(false);
    EXPECT_FALSE(Active(tab->lockLook));
    EXPECT_TRUE(Active(tab->unselectedLook));
    // Unlocked and unselected, the tab now accepts the tap: the second "true" is logged and the
    // selection changes with its looks.
    tab->OnClick();
    EXPECT_EQ((Lines{"true", "true"}), clicks);
    EXPECT_TRUE(tab->get_Selected());
    EXPECT_TRUE(Active(tab->selectedLook));
    EXPECT_FALSE(Active(tab->unselectedLook));
    tab->OnClick();
    EXPECT_EQ(2u, clicks.size()) << "a selected tab ignores taps";
}

TEST_F(HomeScreenTest, TheCardHidesWithoutARecordAndCountsDownPastTheEndToANegativeSpan)
{
    FeaturedCharacterCard* card = NewCard(canvas);
    card->Setup(nullptr);
    EXPECT_FALSE(Active(card->get_gameObject()));
    EXPECT_EQ(nullptr, card->ticker->Ticked) << "nothing follows the clock";

    const Tarvik::DateTime now = GameTime::Now();
    auto* record = Tarvik::New<FeaturedRecord>();
    record->CharacterName = Tarvik::String::New("2");
    record->EndTime = now.AddTicks(-90 * Tarvik::DateTime::kTicksPerSecond);
    card->Setup(record);
    EXPECT_TRUE(Active(card->get_gameObject()));
    const Tarvik::TimeSpan past{-90 * Tarvik::DateTime::kTicksPerSecond};
    EXPECT_EQ(TimeFormat::Remaining(past)->ToUtf8(), card->countdownText->get_text()->ToUtf8());
    // The same length with the opposite sign must read differently, so the card may not drop the
    // minus or clamp the span to zero.
    EXPECT_NE(TimeFormat::Remaining(Tarvik::TimeSpan{90 * Tarvik::DateTime::kTicksPerSecond})->ToUtf8(),
              card->countdownText->get_text()->ToUtf8());

    // The record ended 90 seconds before now and the tick says 30 seconds before now, so the
    // remaining span is -90 - (-30) = -60 seconds.
    card->ticker->Ticked->Invoke(now.AddTicks(-30 * Tarvik::DateTime::kTicksPerSecond));
    EXPECT_EQ(TimeFormat::Remaining(Tarvik::TimeSpan{-60 * Tarvik::DateTime::kTicksPerSecond})->ToUtf8(),
              card->countdownText->get_text()->ToUtf8())
        << "each tick sets the span from its own time";
    // Ticked has to be empty before the failing Setup below, or the later check could not tell
    // that this Setup subscribed.
    card->Unsubscribe();
    EXPECT_EQ(nullptr, card->ticker->Ticked);

    // A name that is no skin fails after the countdown started, as a bad enum name would.
    record->CharacterName = Tarvik::String::New("Bolt");
    try
    {
        card->Setup(record);
        // Reached only when Setup returns normally. It records a failure without throwing, so the
        // rest of the case still runs.
        ADD_FAILURE() << "no error";
    }
    catch (const Tarvik::ThrownException& e)
    {
        EXPECT_NE(nullptr, e.As<Tarvik::ArgumentException>());
    }
    EXPECT_NE(nullptr, card->ticker->Ticked) << "the countdown was subscribed first";
    // The exception left the subscription in place, so it has to be removed by hand.
    card->Unsubscribe();

    card->SetExpanded(true);
    EXPECT_EQ(200.0f, card->cardTransform->get_anchoredPosition().y);
    card->SetExpanded(false);
    EXPECT_EQ(-100.0f, card->cardTransform->get_anchoredPosition().y);
}

TEST_F(HomeScreenTest, EachShowSetsTheCardFromTheProfilesFirstFeaturedRecord)
{
    HomeScreen* home = NewHome();
    home->Show();
    EXPECT_FALSE(Active(home->featuredCard->get_gameObject())) << "no record";
    home->Hide();
    auto* other = Tarvik::New<FeaturedRecord>();
    other->Id = 2;
    other->CharacterName = Tarvik::String::New("1");
    auto* first = Tarvik::New<FeaturedRecord>();
    first->Id = 1;
    first->CharacterName = Tarvik::String::New("3");
    first->EndTime = GameTime::Now().AddTicks(3600 * Tarvik::DateTime::kTicksPerSecond);
    Tarvik::List<FeaturedRecord*>* records = profile->get_Data()->FeaturedRecords;
    // The null entry and the record with Id 2 come first, so the lookup must skip nulls and match
    // on Id instead of taking the first element.
    records->Add(nullptr);
    records->Add(other);
    EXPECT_EQ(nullptr, profile->GetFeaturedRecord(1)) << "only record 1 is featured on the home screen";
    records->Add(first);
    home->Show();
    // Compares pointers: the card holds the very record in the profile's list, found in third
    // place by its Id of 1.
    EXPECT_EQ(first, home->featuredCard->record);
    EXPECT_TRUE(Active(home->featuredCard->get_gameObject()));
    EXPECT_EQ(TimeFormat::Remaining(Tarvik::TimeSpan{3600 * Tarvik::DateTime::kTicksPerSecond})->ToUtf8(),
              home->featuredCard->countdownText->get_text()->ToUtf8());
    home->Hide();
    EXPECT_EQ(nullptr, home->featuredCard->ticker->Ticked) << "the hidden screen follows no clock";
}
} // namespace

namespace
{
TEST_F(HomeScreenTest, AClosedComicAndNewPagesRefreshTheBadgeWhileTheScreenIsEnabledOnly)
{
    HomeScreen* home = NewHome();
    auto* comics = Tarvik::New<ComicsService>();
    // The screen was already enabled without this service, so assigning the field subscribes
    // nothing until the object is disabled and enabled again.
    home->comicsService = comics;
    // Enabled again with the service.
    home->get_gameObject()->SetActive(false);
    home->get_gameObject()->SetActive(true);
    home->Show();
    // A locked third tab would keep the text at "0" whatever the pending count, which would hide
    // the refreshes checked below.
    home->SetThirdTabLocked(false);
    home->RefreshBadges();
    ASSERT_EQ("0", home->badgeText->get_text()->ToUtf8());

    // Changing the count does not touch the text. Only the service's event can turn the "0"
    // checked above into "4".
    pending->count = 4;
    comics->OnWindowClosed();
    EXPECT_EQ("4", home->badgeText->get_text()->ToUtf8()) << "the comic's closing";
    pending->count = 2;
    // A delegate without handlers is null, so the case stops here instead of invoking through a
    // null pointer.
    ASSERT_NE(nullptr, comics->PagesChanged);
    comics->PagesChanged->Invoke();
    EXPECT_EQ("2", home->badgeText->get_text()->ToUtf8()) << "a new page list";

    home->get_gameObject()->SetActive(false);
    EXPECT_EQ(nullptr, comics->ComicsClosed) << "disabling removes both handlers";
    EXPECT_EQ(nullptr, comics->PagesChanged);
    // Goes through a full extra cycle of enabling and disabling. A handler left behind by either
    // pass would show up in the entry count at the end.
    home->get_gameObject()->SetActive(true);
    home->get_gameObject()->SetActive(false);
    home->get_gameObject()->SetActive(true);
    pending->count = 7;
    comics->OnWindowClosed();
    EXPECT_EQ("7", home->badgeText->get_text()->ToUtf8());
    EXPECT_EQ(1, comics->ComicsClosed->EntryCount()) << "one handler however often enabled";
}
} // namespace
