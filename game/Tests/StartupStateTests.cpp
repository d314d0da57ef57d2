// The start-up state's consent wait and content check: a stored consent opens the gate without the popup,
// an unanswered one waits for the popup to close; a chapter whose content cannot be had is checked twice
// before the flow falls back a chapter, and at chapter 0 the highest chapter comes back under the
// no-connection popup, whose retry checks again.

#include "game/Tests/FramesFixture.h"
#include "game/Tests/MessageBoxResponder.h"

#include "game/boot/StartupState.h"
#include "game/boot/backend/ClientState.h"
#include "game/boot/content/ContentDownloader.h"
#include "game/boot/content/ContentPopups.h"
#include "game/boot/content/ContentUpdater.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/boot/content/ChapterDownloader.h"
#include "game/ui/menu/ConsentWindow.h"
#include "game/ui/windows/ChapterRange.h"
#include "game/ui/windows/PopupView.h"
#include "game/ui/windows/LockCounter.h"
#include "game/ui/windows/MessageBoxArgs.h"
#include "game/ui/windows/PopupService.h"

#include "ScriptAPI/Core/PlayerPrefs.h"
#include "ScriptAPI/Core/ZorvaSynchronizationContext.h"

#include "Tarvik/Registration.h"

namespace startuptest
{
// A content source that never has a manifest: every update pass fails.
class UnreachableSource final : public Tarvik::Object, public Game::IContentSource
{
    TARVIK_CLASS(UnreachableSource, Tarvik::Object)

public:
    // Reports failure without counting in asked, so the counter reflects manifest requests alone.
    Tarvik::Async<bool> DownloadAsync(Game::ContentManifest*, Game::ContentManifest*, Game::ContentOptions*) override
    {
        co_return false;
    }
    Tarvik::Async<Game::ContentManifest*> GetManifestAsync(bool) override
    {
        // Counted before the null answer, so a test can tell that a check really reached the
        // source even though it fails.
        ++asked;
        co_return nullptr;
    }
    // Handlers are dropped: this source has no progress to report.
    void add_ProgressChanged(Tarvik::Action<float>*) override {}
    void remove_ProgressChanged(Tarvik::Action<float>*) override {}
    void add_PackagesProgressChanged(Tarvik::Action<int32_t, int32_t>*) override {}
    void remove_PackagesProgressChanged(Tarvik::Action<int32_t, int32_t>*) override {}

    // Running total over the life of the source. Tests take its value beforehand and compare,
    // never expecting a fixed number.
    int asked = 0;
};
} // namespace startuptest

TARVIK_REGISTER(startuptest::UnreachableSource, kitstest::kTestImage, "StartupStateTests", "UnreachableSource")
{
    r.Implements<Game::IContentSource>();
}

namespace
{
using namespace Game;

// Wires a real start-up state to a real updater whose source fails, so what varies between tests
// is the stored consent, the chapter and the user's answer. Time passes only through Step.
class StartupStateTest : public gametest::FramesTest
{
protected:
    void SetUp() override
    {
        FramesTest::SetUp();
        // The clock is handed over as a pointer to a fixture member, so it has to be taken back in
        // TearDown before the member is destroyed.
        Tarvik::SetTaskClock(&m_Tasks);
        ZorvaEngine::ZorvaSynchronizationContext::InitializeSynchronizationContext();
        // Preferences outlive a single test. A consent left over from elsewhere would open the
        // gate at once and hide the waiting path.
        ZorvaEngine::PlayerPrefs::DeleteKey(Tarvik::String::New(ConsentWindow::kPreferenceKey));
        m_Popups = Tarvik::New<PopupService>();
        // Built on the same popup service that the state receives below, so the message box the
        // state opens is the one the tests read and confirm.
        m_Message = gametest::MessageBoxResponder::Create(m_Popups);
        // The drawn window is the UI scene's; the gate needs only a window under its id.
        m_Consent = Tarvik::New<PopupView>();
        m_Popups->Register(ConsentWindow::kId, m_Consent);
        m_Source = Tarvik::New<startuptest::UnreachableSource>();
        auto* updater = Tarvik::New<ContentUpdater>();
        updater->source = m_Source;
        m_Profile = Tarvik::New<PlayerProfile>();
        m_State = Tarvik::New<StartupState>();
        m_State->Construct(m_Popups, updater, m_Profile);
    }
    void TearDown() override
    {
        // The consent test stores an answer, which must not leak into whatever runs next.
        ZorvaEngine::PlayerPrefs::DeleteKey(Tarvik::String::New(ConsentWindow::kPreferenceKey));
        Tarvik::SetTaskClock(nullptr);
        ClientState::ResetForTests();
        m_Message->DestroyBox();
        FramesTest::TearDown();
    }
    // Runs the queued continuations, then moves the task clock one millisecond at a time.
    void Step(int milliseconds)
    {
        for (int i = 0; i < milliseconds; ++i)
        {
            // One continuation may queue another, so several passes are made before the clock
            // moves. Step(1) therefore makes four passes, advances one millisecond, then makes
            // four more.
            for (int k = 0; k < 4; ++k)
                ZorvaEngine::ZorvaSynchronizationContext::ExecuteTasks();
            m_Tasks.Advance(1);
        }
        // Runs what the last advance made due. Without these passes the effect of the final
        // millisecond would show up only in the next Step.
        for (int k = 0; k < 4; ++k)
            ZorvaEngine::ZorvaSynchronizationContext::ExecuteTasks();
    }

    Tarvik::VirtualTaskClock m_Tasks;
    PopupService* m_Popups = nullptr;
    gametest::MessageBoxResponder* m_Message = nullptr;
    PopupView* m_Consent = nullptr;
    startuptest::UnreachableSource* m_Source = nullptr;
    PlayerProfile* m_Profile = nullptr;
    StartupState* m_State = nullptr;
};

TEST_F(StartupStateTest, AStoredConsentOpensTheGateWithoutTheWindowAndAnAnswerOpensItOnHide)
{
    Tarvik::String* key = Tarvik::String::New(ConsentWindow::kPreferenceKey);
    ZorvaEngine::PlayerPrefs::SetInt(key, 1);
    // A plain object under the window's id stands for a missing window: with consent stored the
    // gate must open without using it. The same trick at the end of the test, without consent,
    // makes the wait throw.
    m_Popups->Register(ConsentWindow::kId, Tarvik::New<Tarvik::Object>());
    LockCounter* stored = m_State->WaitForConsent();
    EXPECT_TRUE(stored->get_Notifier()->get_IsCompleted()) << "no window is needed once consent was given";

    m_Popups->Register(ConsentWindow::kId, m_Consent);
    ZorvaEngine::PlayerPrefs::DeleteKey(key);
    LockCounter* asked = m_State->WaitForConsent();
    EXPECT_TRUE(m_Consent->get_IsOpen());
    EXPECT_FALSE(asked->get_Notifier()->get_IsCompleted());
    // The answer is stored before the window hides, as the gate opens on the hide and the
    // preference has to be in place by then.
    ZorvaEngine::PlayerPrefs::SetInt(key, 1);
    m_Consent->Hide();
    EXPECT_TRUE(asked->get_Notifier()->get_IsCompleted());
    // A second show and hide after the answer checks that a late hide does no harm once the state
    // has let go of the window.
    m_Consent->Show();
    m_Consent->Hide();
    EXPECT_EQ(nullptr, m_State->consentWindow) << "the handler goes with the answer";

    // Without consent and without the window the start-up fails instead of waiting for ever.
    ZorvaEngine::PlayerPrefs::DeleteKey(key);
    m_Popups->Register(ConsentWindow::kId, Tarvik::New<Tarvik::Object>());
    EXPECT_THROW(m_State->WaitForConsent(), Tarvik::ThrownException);
}

TEST_F(StartupStateTest, MissingContentFallsBackAChapterAfterTwoFailedChecksAndAtChapterZeroOffersRetry)
{
    // Starting at the highest chapter gives the longest way down, 3, 2, 1, 0, and a value to
    // recognise when the highest one is restored.
    m_Profile->Data->MaxChapter = 3;
    m_Profile->SetCurrentChapter(3);
    bool finished = false;
    m_State->add_Finished(
        StateFinishedHandler::FromLambda([&](Tarvik::Object*, StateTransitionArgs*) { finished = true; }));
    m_State->CheckContentAsync();
    Step(1);
    EXPECT_EQ(3, m_Profile->get_CurrentChapter()) << "one failure checks the same chapter again";
    // The count belongs to the current chapter: 1 once its first check starts, 2 for the repeat,
    // and back to 0 when the highest chapter is restored.
    EXPECT_EQ(2, m_State->attempts);
    Step(1);
    EXPECT_EQ(2, m_Profile->get_CurrentChapter());
    EXPECT_FALSE(m_Message->IsShown());

    // Chapters 2, 1 and 0 fail twice each; then the highest chapter is restored.
    Step(6);
    // The steps add up to 1 + 1 + 6 = 8 milliseconds, for four chapters with two checks each.
    EXPECT_EQ(3, m_Profile->get_CurrentChapter());
    EXPECT_EQ(0, m_State->attempts);
    ASSERT_TRUE(m_Message->IsShown());
    ASSERT_NE(nullptr, m_Message->Args());
    // The expected box is built without handlers just for its text, which tells this message from
    // any other shown in the same box.
    EXPECT_EQ(ContentPopups::LoadingFailed(nullptr, nullptr)->message->ToUtf8(), m_Message->Args()->message->ToUtf8());
    EXPECT_FALSE(finished);

    const int before = m_Source->asked;
    m_Message->Confirm();
    // There is no Step after Confirm, so the retry has to reach the source within the call itself.
    EXPECT_GT(m_Source->asked, before) << "retry checks the restored chapter again";
    EXPECT_EQ(1, m_State->attempts);
    EXPECT_FALSE(finished);
}

// The chapter map's downloads run the content update over the map's range and answer with its error's code.
TEST_F(StartupStateTest, TheMapsRangeDownloadRunsTheContentUpdateAndAnswersWithTheErrorsCode)
{
    using Status = ContentUpdateStatus;
    using Error = ContentUpdateError;
    // Success maps to the no-result value and not to a code of its own. A failure that names no
    // error shares code 4 with content that cannot be loaded.
    const std::pair<ContentUpdateResult, int32_t> codes[] = {
        {ContentUpdateResult::Of(Status::Succeeded), IChapterDownloader::kNoResult},
        {ContentUpdateResult::Of(Status::Failed, Error::NoInternet), 1},
        {ContentUpdateResult::Of(Status::Failed, Error::ApplicationTooOld), 2},
        {ContentUpdateResult::Of(Status::Failed, Error::UpdateFailed), 3},
        {ContentUpdateResult::Of(Status::Failed, Error::ContentNotLoadable), 4},
        {ContentUpdateResult::Of(Status::Failed), 4},
    };
    for (const auto& [result, code] : codes)
        EXPECT_EQ(code, ChapterDownloader::ResultOf(result)) << int(result.error);

    // A second updater over the same source, so the shared counter shows whether this download
    // asked for a manifest.
    auto* updater = Tarvik::New<ContentUpdater>();
    updater->source = m_Source;
    auto* downloader = Tarvik::New<ChapterDownloader>();
    downloader->Construct(updater);
    auto* range = Tarvik::New<ChapterRange>();
    range->set_First(1);
    range->set_Last(2);
    const int asked = m_Source->asked;
    Tarvik::TaskOf<int32_t>* task = downloader->DownloadRange(range);
    Step(2);
    // Stops the test here if the task is still running, since the result is read below.
    ASSERT_TRUE(task->get_IsCompleted());
    EXPECT_GT(m_Source->asked, asked) << "the source was asked for its manifest";
    // The null manifest ends as UpdateFailed, which the table above maps to 3.
    EXPECT_EQ(3, task->get_Result()) << "a source without a manifest fails the update";
}

TEST_F(StartupStateTest, FinishHandsTheStoredTransitionOnWithoutPayload)
{
    std::vector<GameState*> entered;
    auto* transition = StateTransition::FromLambda([&](GameState* s, Tarvik::Object* p)
                                                   { entered.push_back(p == nullptr ? s : nullptr); });
    // Run has to come first: the transition passed here is the one Finish is expected to hand on.
    m_State->Run(transition);
    StateTransitionArgs* seen = nullptr;
    m_State->add_Finished(StateFinishedHandler::FromLambda(
        [&](Tarvik::Object* sender, StateTransitionArgs* args)
        {
            EXPECT_EQ(m_State, sender);
            seen = args;
        }));
    // The event is expected during this call, without a Step, and seen is checked for null before
    // its fields are read.
    m_State->Finish();
    ASSERT_NE(nullptr, seen);
    // Compares pointers: the listener must get the very object given to Run.
    EXPECT_EQ(transition, seen->Transition);
    EXPECT_EQ(nullptr, seen->Payload);
    EXPECT_EQ(std::string(StartupState::kName), m_State->Name()->ToUtf8());
    EXPECT_EQ(GameState::kStartup, m_State->get_Kind());
}
} // namespace
