// The menu's bonus box index and review prompt on a temporary persistent data path: the nearest waiting box
// offered through the message box, box signals keeping the index current, a broken profile refused; won
// levels counted toward the rating popup, shown only online and never over the quest popup, and never again
// once the player rated.

#include "game/Tests/FramesFixture.h"
#include "game/Tests/MessageBoxResponder.h"
#include "game/Tests/SceneCleanup.h"

#include "game/board/config/GameSignals.h"
#include "game/board/ui/ReviewPrompt.h"
#include "game/boot/BonusBoxIndex.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/ui/ChapterAsset.h"
#include "game/board/ui/MapScrollPositioner.h"
#include "game/ui/map/ChapterMapController.h"
#include "game/ui/windows/ConfirmWindow.h"
#include "game/ui/windows/MessageBoxArgs.h"
#include "game/ui/windows/MessageBoxWindow.h"
#include "game/ui/windows/PopupService.h"
#include "game/ui/windows/PopupView.h"

#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Localization/LocalizationTable.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/ZorvaSynchronizationContext.h"
#include "iOS/Application.h"
#include "packages/ui/Button.h"

#include "Tarvik/Task.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace
{
using namespace Game;

// Runs the bonus box index and the review prompt against a real profile, signal bus and popup
// service, with time under the test's control. Each test arranges the profile, builds the object,
// fires signals on the shared bus as the game would, and then reads the windows, the log or the
// profile. The bus is resolved from the project container on each call, so the objects under test
// and the helpers talk over the same one. The prompt's check is asynchronous and moves on only
// when the virtual clock is advanced and the queued continuations are run.
Zorva::Kits::SignalBus* Bus()
{
    return Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<Zorva::Kits::SignalBus>();
}

// Two clocks are in play: the inherited m_Clock, whose reachable flag stands for being online, and
// m_Tasks, which drives the waits of the asynchronous check.
class MenuServicesTest : public gametest::FramesTest
{
protected:
    void SetUp() override
    {
        FramesTest::SetUp();
        // The task clock and the synchronization context are put in place before any object is
        // built, so that waits started later use them.
        Tarvik::SetTaskClock(&m_Tasks);
        ZorvaEngine::ZorvaSynchronizationContext::InitializeSynchronizationContext();
        Zorva::Kits::LocalizationTable::set_Current(
            Zorva::Kits::LocalizationTable::FromText("bonus_box.nearest=A box waits in chapter {0}\n"));
        m_Popups = Tarvik::New<PopupService>();
        m_Cleanup.emplace();
        m_Message = gametest::MessageBoxResponder::Create(m_Popups);
        m_Rating = NewConfirmWindow(m_Popups);
        m_Quests = Tarvik::New<PopupView>();
        // The quest popup is a plain view under the prompt's id, which is enough to test that an
        // open one holds the rating back.
        m_Popups->Register(ReviewPrompt::kQuestPopup, m_Quests);
        m_Profile = Tarvik::New<PlayerProfile>();
        auto* settings = ZorvaEngine::ScriptableObject::CreateInstance<ReviewPromptSettings>();
        settings->StorePageUrl = Tarvik::String::New("https://store.example.org/zorva");
        ReviewPrompt::set_Settings(settings);
        m_Settings = settings;
        // The application object is shared between tests, and one of them compares the full list
        // of opened addresses.
        ios::Application::Shared().ClearOpenedURLs();
    }
    void TearDown() override
    {
        // The prompt's settings are held statically, so the reference is dropped before the object
        // behind it is destroyed.
        ReviewPrompt::set_Settings(nullptr);
        ZorvaEngine::Object::DestroyImmediate(m_Settings);
        m_Cleanup->DestroyNew();
        // The global clock pointer refers to a member of this fixture and must be cleared before
        // the fixture goes away.
        Tarvik::SetTaskClock(nullptr);
        FramesTest::TearDown();
    }

    // The rating window as the game's UI places it: a window object with its root and its two buttons, which
    // registers itself when it wakes.
    static ConfirmWindow* NewConfirmWindow(PopupService* popups)
    {
        auto* host = Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New("ConfirmWindow"));
        // The host is kept inactive while the window is put together, so the component does not
        // wake with empty fields. Activating it at the end wakes it with its root, buttons and
        // registry in place, and it can register.
        host->SetActive(false);
        auto* window = host->AddComponent<ConfirmWindow>();
        window->root = Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New("Root"));
        window->root->get_transform()->SetParent(host->get_transform(), false);
        // The loop runs over the addresses of the two fields, so that it can fill them both in
        // place.
        for (ZorvaEngine::UI::Button** button : {&window->buttonA, &window->buttonB})
        {
            auto* object = Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New("Button"));
            object->get_transform()->SetParent(window->root->get_transform(), false);
            *button = object->AddComponent<ZorvaEngine::UI::Button>();
        }
        window->registry = popups;
        host->SetActive(true);
        return window;
    }
    // The player's tap on the rate button.
    void PressRate() { m_Rating->buttonA->get_onClick()->Invoke(); }

    // The index is returned without being initialised: the tests fill the profile first, and one
    // of them expects Initialize itself to raise.
    BonusBoxIndex* NewIndex(PlayerProfile* profile)
    {
        auto* index = Tarvik::New<BonusBoxIndex>();
        index->profile = profile;
        index->signalBus = Bus();
        index->mapController = Map();
        index->popups = m_Popups;
        return index;
    }
    // Unlike the index, the prompt comes back initialised and attached, so it counts wins from the
    // first signal on.
    ReviewPrompt* NewPrompt(PlayerProfile* profile)
    {
        auto* prompt = Tarvik::New<ReviewPrompt>();
        prompt->profile = profile;
        prompt->signalBus = Bus();
        prompt->popups = m_Popups;
        prompt->Initialize();
        prompt->Attach();
        return prompt;
    }
    static void Finish(int wins, bool won = true)
    {
        for (int i = 0; i < wins; ++i)
            Bus()->Fire(Tarvik::New<LevelFinishedSignal>(3, 100, won));
    }
    // The menu's check, run to its end.
    void Check(ReviewPrompt* prompt)
    {
        // The call returns at the prompt's first wait. Advancing the clock by the delay ends that
        // wait, and the rounds of ExecuteTasks run the continuations, which may queue further
        // ones. The final assertion leaves this helper only; the calling test goes on.
        Tarvik::Task* check = prompt->CheckAsync().Get();
        m_Tasks.Advance(ReviewPrompt::kCheckDelayMs);
        for (int i = 0; i < 4; ++i)
            ZorvaEngine::ZorvaSynchronizationContext::ExecuteTasks();
        ASSERT_TRUE(check->get_IsCompleted());
    }

    Tarvik::VirtualTaskClock m_Tasks;
    PopupService* m_Popups = nullptr;
    gametest::MessageBoxResponder* m_Message = nullptr;
    std::optional<gametest::SceneCleanup> m_Cleanup;
    ConfirmWindow* m_Rating = nullptr;
    PopupView* m_Quests = nullptr;
    // The chapter map without a map shown: a switch fails after its first log line, a focus only stands on
    // the scroll view's request.
    ChapterMapController* Map()
    {
        // The map is made once and then reused, so m_Scroll stays the one that the index's
        // controller points at.
        if (m_Map != nullptr)
            return m_Map;
        m_Map = Tarvik::New<ChapterMapController>();
        auto* scrollObject = Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New("Scroll"));
        m_Scroll = scrollObject->AddComponent<MapScrollPositioner>();
        m_Scroll->focus = Tarvik::New<MapFocusRequest>();
        m_Map->scrollView = m_Scroll;
        return m_Map;
    }
    ChapterMapController* m_Map = nullptr;
    MapScrollPositioner* m_Scroll = nullptr;
    PlayerProfile* m_Profile = nullptr;
    ZorvaEngine::Object* m_Settings = nullptr;
};

// From the current chapter 4, chapters 2 and 6 are equally far, and 5 would be nearer but is
// already claimed. The tie goes to 2, which the message shows as 3.
TEST_F(MenuServicesTest, TheNearestWaitingBoxIsOfferedLowerChapterFirst)
{
    m_Profile->MarkBonusBoxEarned(6, 6);
    m_Profile->MarkBonusBoxEarned(2, 2);
    m_Profile->MarkBonusBoxEarned(5, 5);
    m_Profile->MarkBonusBoxClaimed(5);
    // Going to 7 and back to 4 leaves 7 as the highest chapter reached, which keeps the box in
    // chapter 6 within range, and 4 as the current one.
    m_Profile->SetCurrentChapter(7);
    m_Profile->SetCurrentChapter(4);
    BonusBoxIndex* index = NewIndex(m_Profile);
    index->Initialize();
    EXPECT_TRUE(index->HasAny());
    index->OpenNearest();
    ASSERT_TRUE(m_Message->IsShown());
    EXPECT_EQ("A box waits in chapter 3", m_Message->Args()->message->ToUtf8()) << "chapters counted from 1";
    EXPECT_TRUE(m_Message->box->cancelButton->get_gameObject()->get_activeSelf());
    ClearLog();
    m_Message->Confirm();
    const auto& logged = Logged();
    // The line is searched for anywhere in the log, because the failing switch writes more lines
    // after it.
    EXPECT_NE(logged.end(), std::find(logged.begin(), logged.end(), "Opening chapter 2"))
        << "the map goes to the box's chapter";

    // A box of the current chapter opens at once.
    Bus()->Fire(Tarvik::New<BonusBoxChangedSignal>(4, BonusBoxStatus::kEarned, 9));
    index->OpenNearest();
    EXPECT_EQ(9, m_Scroll->focus->chestId) << "the map scrolls to the box";
    // The count is still 1: this box opened without asking through the message box.
    EXPECT_EQ(1, m_Message->shownCount);

    // None waiting within 0 ... the highest chapter: nothing opens.
    for (int32_t id : {2, 4, 6})
        Bus()->Fire(Tarvik::New<BonusBoxChangedSignal>(id, BonusBoxStatus::kClaimed, 0));
    EXPECT_FALSE(index->HasAny());
    ClearLog();
    index->OpenNearest();
    EXPECT_EQ(1, m_Message->shownCount);
    EXPECT_EQ(std::vector<std::string>{"No bonus box is waiting near chapter 4"}, Logged());
}

// The event fires for each signal, even when nothing changes. Claiming a box that was not waiting
// and earning one for chapter -1 both report false; the two signals for 3 both report true.
TEST_F(MenuServicesTest, BoxSignalsKeepTheIndexAndAlwaysTellWhetherAnyWaits)
{
    BonusBoxIndex* index = NewIndex(m_Profile);
    index->Initialize();
    std::vector<bool> told;
    index->add_AnyChanged(Tarvik::Action<bool>::FromLambda([&told](bool any) { told.push_back(any); }));
    Bus()->Fire(Tarvik::New<BonusBoxChangedSignal>(8, BonusBoxStatus::kClaimed, 1));
    Bus()->Fire(Tarvik::New<BonusBoxChangedSignal>(-1, BonusBoxStatus::kEarned, 1));
    Bus()->Fire(Tarvik::New<BonusBoxChangedSignal>(3, BonusBoxStatus::kEarned, 1));
    Bus()->Fire(Tarvik::New<BonusBoxChangedSignal>(3, BonusBoxStatus::kEarned, 2));
    EXPECT_EQ((std::vector<bool>{false, false, true, true}), told);
    EXPECT_EQ(2, (*index->waiting)[3]) << "an earned box already waiting takes the new chapter";

    // The index is built once; after disposal it no longer follows the signals.
    index->Initialize();
    EXPECT_EQ(1, index->waiting->Count());
    index->Dispose();
    // After Dispose this claim is not heard, so the list of reports keeps its four entries.
    Bus()->Fire(Tarvik::New<BonusBoxChangedSignal>(3, BonusBoxStatus::kClaimed, 2));
    EXPECT_EQ(4u, told.size());

    // Chapters by level range, highest first.
    auto* chapters = Tarvik::New<Tarvik::List<ChapterAsset*>>();
    // The three chapters cover levels 1 to 10, 11 to 20 and 21 to 30. Level 11 is the first of
    // index 1 and level 30 the last of index 2, so both ends count as inside.
    for (int32_t first : {1, 11, 21})
    {
        auto* chapter = ZorvaEngine::ScriptableObject::CreateInstance<ChapterAsset>();
        chapter->FirstLevel = first;
        chapter->LastLevel = first + 9;
        chapters->Add(chapter);
    }
    m_Profile->SetCurrentChapter(2);
    EXPECT_EQ(1, index->ChapterOfLevel(chapters, 11));
    EXPECT_EQ(2, index->ChapterOfLevel(chapters, 30));
    EXPECT_EQ("ArgumentException: No chapter holds level 31", RaisedBy([&] { index->ChapterOfLevel(chapters, 31); }));
    for (int32_t i = 0; i < chapters->Count(); ++i)
        ZorvaEngine::Object::DestroyImmediate((*chapters)[i]);
}

// The entries go straight into the profile's list, since this is about stored data that already
// holds the same chapter twice. The rfind at position 0 is a test for how the text begins.
TEST_F(MenuServicesTest, ABoxEarnedTwiceInTheProfileIsRefused)
{
    m_Profile->get_BonusBoxStatuses()->Add(Tarvik::New<BonusBoxStatus>(5, 1, BonusBoxStatus::kEarned));
    m_Profile->get_BonusBoxStatuses()->Add(Tarvik::New<BonusBoxStatus>(5, 2, BonusBoxStatus::kEarned));
    EXPECT_EQ(0u, RaisedBy([&] { NewIndex(m_Profile)->Initialize(); }).rfind("ArgumentException", 0));
}

// The count and the popup are separate steps: a win only raises the stored count, and the popup is
// decided at the next check.
TEST_F(MenuServicesTest, TheRatingPopupComesAfterTheFifteenthWinAtTheNextCheckOnline)
{
    ReviewPrompt* prompt = NewPrompt(m_Profile);
    Finish(14);
    Finish(3, false);
    m_Clock.reachable = true;
    Check(prompt);
    EXPECT_FALSE(m_Rating->get_IsShown()) << "14 wins, losses not counted";
    EXPECT_EQ(14, m_Profile->PromptCount());

    Finish(1);
    m_Clock.reachable = false;
    Check(prompt);
    EXPECT_FALSE(m_Rating->get_IsShown());
    EXPECT_EQ(15, m_Profile->PromptCount()) << "offline: nothing changes";

    m_Clock.reachable = true;
    Check(prompt);
    EXPECT_TRUE(m_Rating->get_IsShown());
    EXPECT_EQ(0, m_Profile->PromptCount());
    // A newly built profile loads what was written to disk, so a 0 here means the reset was stored
    // and not just held in memory.
    EXPECT_EQ(0, Tarvik::New<PlayerProfile>()->PromptCount()) << "saved";
    // The window is hidden so that the next check of IsShown speaks for the second round alone.
    m_Rating->Hide();

    // Due while the quest popup is open: counting starts again and nothing shows.
    Finish(15);
    m_Quests->Show();
    Check(prompt);
    EXPECT_FALSE(m_Rating->get_IsShown());
    EXPECT_EQ(0, m_Profile->PromptCount());
}

// Pressing the button closes the window, marks the prompt as done in the profile and opens the
// store page from the settings.
TEST_F(MenuServicesTest, AfterRatingNothingCountsAgainAlsoAfterARestart)
{
    ReviewPrompt* prompt = NewPrompt(m_Profile);
    Finish(15);
    m_Clock.reachable = true;
    Check(prompt);
    ASSERT_TRUE(m_Rating->get_IsShown());
    PressRate();
    EXPECT_FALSE(m_Rating->get_IsShown());
    EXPECT_TRUE(m_Profile->IsPromptDone());
    EXPECT_EQ(std::vector<std::string>{"https://store.example.org/zorva"}, ios::Application::Shared().OpenedURLs());
    Finish(20);
    EXPECT_EQ(0, m_Profile->PromptCount());
    // The first prompt leaves the bus, so the wins fired below reach the second one alone.
    prompt->Detach();

    // A new run: the prompt is done, so it neither counts nor looks up its popup.
    auto* restarted = Tarvik::New<PlayerProfile>();
    ReviewPrompt* again = NewPrompt(restarted);
    EXPECT_EQ(nullptr, again->ratingPopup);
    Finish(20);
    EXPECT_EQ(0, restarted->PromptCount());
    Check(again);
    EXPECT_FALSE(m_Rating->get_IsShown());
}

// What is registered under the rating id must be a ConfirmWindow. Another kind of popup is treated
// as none, while an id that is not registered at all makes Attach raise.
TEST_F(MenuServicesTest, AnotherObjectUnderTheRatingIdNeverShowsAndAMissingOneFailsToAttach)
{
    // The real window has to give up the id before the plain view is registered under it.
    m_Popups->Unregister(m_Rating);
    m_Popups->Register(ReviewPrompt::kRatingPopup, Tarvik::New<PopupView>());
    ReviewPrompt* prompt = NewPrompt(m_Profile);
    EXPECT_EQ(nullptr, prompt->ratingPopup);
    Finish(15);
    m_Clock.reachable = true;
    Check(prompt);
    EXPECT_EQ(0, m_Profile->PromptCount()) << "the count is still reset";
    prompt->Detach();

    // This prompt is built by hand because NewPrompt would attach it at once, with the service
    // that does hold the id.
    auto* empty = Tarvik::New<ReviewPrompt>();
    empty->profile = m_Profile;
    empty->popups = Tarvik::New<PopupService>();
    EXPECT_EQ(0u, RaisedBy([&] { empty->Attach(); }).rfind("KeyNotFoundException", 0));
}
} // namespace
