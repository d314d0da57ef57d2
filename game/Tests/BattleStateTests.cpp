// The battle state's result and retry: a won level is recorded whether or not it is the frontier, the
// result recorder hears only the frontier; a retry without the energy shows the energy popup with the cost
// and, when it closes still short, leaves for the menu; each retry that has the energy spends it again.

#include "game/Tests/EnergyOfferStandIn.h"
#include "game/Tests/FramesFixture.h"

#include "game/board/config/Economy.h"
#include "game/board/config/GameSignals.h"
#include "game/board/ui/ResultRecorder.h"
#include "game/boot/BattleState.h"
#include "game/boot/EnergyMeter.h"
#include "game/boot/SceneLoader.h"
#include "game/boot/profile/GameClock.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/meta/MetaSignals.h"
#include "game/views/UnitViews.h"
#include "game/ui/map/LevelProgressStore.h"
#include "game/ui/menu/MenuViews.h"
#include "game/ui/menu/ReminderSetup.h"
#include "game/ui/windows/PopupService.h"
#include "game/views/BoardView.h"

#include "Platform/Kits/Signals/SignalBus.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Tests/Support/SceneTestSupport.h"

#include <string>
#include <vector>

namespace
{
using namespace Game;

class BattleStateTest : public gametest::FramesTest
{
protected:
    void SetUp() override
    {
        FramesTest::SetUp();
        DestroySceneManager();
        CreateSceneManager();
        GetSceneManager().CreateAndActivateEmptyScene();
        SceneLoader::pendingCallback = nullptr;
        m_Profile = Tarvik::New<PlayerProfile>();
        InstallChapter(0, 10);
        m_Progress = Tarvik::New<LevelProgressStore>(m_Profile);
        m_Progress->SetMaxUnlockedLevel(5);
        m_Energy = Tarvik::New<EnergyMeter>();
        m_Energy->profile = m_Profile;
        m_Energy->reminders = Tarvik::New<ReminderSetup>();
        m_Energy->maxEnergy = 30;
        m_Energy->energy = 12;
        m_Popups = Tarvik::New<PopupService>();
        m_EnergyPopup = Tarvik::New<gametest::EnergyOfferStandIn>();
        m_Popups->Register(WindowIds::kEnergyOfferWindow, m_EnergyPopup);
        m_Recorder = Tarvik::New<ResultRecorder>();
        m_Bus = Tarvik::New<Zorva::Kits::SignalBus>();
        m_State = Tarvik::New<BattleState>();
        m_State->Construct(Tarvik::New<BoardView>(), m_Energy, m_Progress, m_Popups, Tarvik::New<BattleEvents>(),
                           m_Recorder, m_Bus, Tarvik::New<OptionalFeature>());
    }
    void TearDown() override
    {
        SceneLoader::pendingCallback = nullptr;
        ResetSceneManagerForTests();
        FramesTest::TearDown();
    }
    void EnterLevel(int32_t level, int32_t cost)
    {
        auto* entry = Tarvik::New<LevelEconomy>();
        entry->EnergyCost = cost;
        m_State->Enter(Tarvik::New<LevelArgs>(2, level, entry, nullptr));
    }
    std::vector<std::string> RecorderCalls()
    {
        std::vector<std::string> calls;
        for (Tarvik::String* call : *m_Recorder->Calls)
            calls.push_back(call->ToUtf8());
        return calls;
    }

    PlayerProfile* m_Profile = nullptr;
    LevelProgressStore* m_Progress = nullptr;
    EnergyMeter* m_Energy = nullptr;
    PopupService* m_Popups = nullptr;
    gametest::EnergyOfferStandIn* m_EnergyPopup = nullptr;
    ResultRecorder* m_Recorder = nullptr;
    Zorva::Kits::SignalBus* m_Bus = nullptr;
    BattleState* m_State = nullptr;
};

TEST_F(BattleStateTest, WinsAreRecordedEverywhereAndOnlyTheFrontierReachesTheRecorder)
{
    struct Case
    {
        int32_t level;
        bool won;
        std::vector<std::string> calls;
        int32_t stars;
    };
    // The last unlocked level is 5.
    const Case cases[] = {
        {3, true, {}, 2},
        {4, false, {}, 0},
        {5, false, {"OnFrontierLost(2,0,0)"}, 0},
        {5, true, {"OnFrontierWon"}, 2},
    };
    for (const Case& c : cases)
    {
        m_Recorder->Calls->Clear();
        EnterLevel(c.level, 0);
        // The second value is the stars, the first the score.
        EXPECT_EQ("", RaisedBy([&] { m_Bus->Fire(Tarvik::New<LevelFinishedSignal>(900, 2, c.won)); }));
        EXPECT_EQ(c.calls, RecorderCalls()) << c.level << " " << c.won;
        EXPECT_EQ(c.stars, m_Progress->GetStars(c.level)) << c.level << " " << c.won;
        m_State->Exit();
        m_Bus->Fire(Tarvik::New<LevelFinishedSignal>(900, 3, true));
        EXPECT_EQ(c.calls, RecorderCalls()) << "nothing is heard after exit";
        EXPECT_EQ(c.stars, m_Progress->GetStars(c.level));
    }
}

// The board announces a won level, or runs out of turns once the continue offer is declined (which shows the
// failed window as a lost result); leaving the result fires the level-finished signal once with its score and
// stars, whatever the player leaves it for, and a lost level also lets the out-of-turns step go on. A pause's
// exit with no result shown finishes nothing.
TEST_F(BattleStateTest, ALeftResultFinishesTheLevelOnceAndRecordsItOnce)
{
    std::vector<std::string> heard;
    m_Bus->Subscribe<LevelFinishedSignal>(Tarvik::Action<LevelFinishedSignal*>::FromLambda(
        [&](LevelFinishedSignal* s)
        {
            heard.push_back("finished " + std::to_string(s->FirstValue) + " " + std::to_string(s->SecondValue) +
                            (s->Won ? " won" : " lost"));
        }));
    m_Bus->Subscribe<LevelResultSignal>(Tarvik::Action<LevelResultSignal*>::FromLambda(
        [&](LevelResultSignal* s)
        { heard.push_back("result " + std::to_string(s->LevelId) + (s->Won ? " won" : " lost")); }));
    m_Bus->Subscribe<ScreenNoticeSignal>(
        Tarvik::Action<>::FromLambda([&] { heard.push_back("screens done"); }));

    // Level 5 is the frontier: won with 2 stars and 900 points, its coin reward of 40 paid with the record.
    auto* entry = Tarvik::New<LevelEconomy>();
    entry->CoinReward = 40;
    m_State->Enter(Tarvik::New<LevelArgs>(0, 5, entry, nullptr));
    const int32_t coins = m_Profile->get_Coins();
    m_State->FinishShownResult();
    EXPECT_TRUE(heard.empty()) << "nothing shown, nothing finished (a pause's exit)";
    auto* won = Tarvik::New<LevelResultSignal>();
    won->LevelId = 5;
    won->Score = 900;
    won->Stars = 2;
    won->Won = true;
    m_Bus->Fire(won);
    heard.clear();
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ("", RaisedBy([&] { m_State->FinishShownResult(); }));
    EXPECT_EQ((std::vector<std::string>{"finished 900 2 won"}), heard);
    EXPECT_EQ(2, m_Progress->GetStars(5));
    EXPECT_EQ(6, m_Progress->get_MaxUnlockedLevel()) << "the next level unlocked";
    EXPECT_EQ(coins + 40, m_Profile->get_Coins()) << "paid once";
    EXPECT_EQ((std::vector<std::string>{"OnFrontierWon"}), RecorderCalls());
    m_State->Exit();

    // Level 6, now the frontier, lost: no stars, the unlock stays, the screens let the board end.
    heard.clear();
    m_State->Enter(Tarvik::New<LevelArgs>(0, 6, entry, nullptr));
    m_Bus->Fire(Tarvik::New<OutOfTurnsSignal>());
    EXPECT_EQ((std::vector<std::string>{"result 6 lost"}), heard) << "the failed window's result";
    heard.clear();
    for (int k = 0; k < 2; ++k)
        m_State->FinishShownResult();
    EXPECT_EQ((std::vector<std::string>{"finished 0 0 lost", "screens done"}), heard);
    EXPECT_EQ(0, m_Progress->GetStars(6));
    EXPECT_EQ(6, m_Progress->get_MaxUnlockedLevel());
    EXPECT_EQ(coins + 40, m_Profile->get_Coins());
    EXPECT_EQ((std::vector<std::string>{"OnFrontierWon", "OnFrontierLost(0,0,0)"}), RecorderCalls());
    m_State->Exit();
}

TEST_F(BattleStateTest, EachRetrySpendsAgainAndAShortRetryAsksThroughTheEnergyPopup)
{
    EnterLevel(3, 5);
    // The battle scene is not in this build's list: the reload stops at the load, after the spending.
    for (int32_t left : {7, 2})
    {
        RaisedBy([&] { m_State->TryRetry(); });
        EXPECT_EQ(left, m_Energy->get_Current());
    }
    m_State->TryRetry();
    EXPECT_TRUE(m_EnergyPopup->get_IsOpen());
    EXPECT_EQ(5, m_EnergyPopup->cost);
    EXPECT_EQ(2, m_Energy->get_Current()) << "nothing spent while short";

    // Still short when it closes: back to the menu, nothing spent.
    RaisedBy([&] { m_EnergyPopup->Hide(); });
    EXPECT_EQ(2, m_Energy->get_Current());
}

TEST_F(BattleStateTest, TheOptionalFeatureFollowsTheBattleOnlyWhenItsSwitchIsOn)
{
    for (bool on : {false, true})
    {
        FeatureFlags::ResetForTests();
        WriteData("chapterflags.json", on ? R"([{"chapter":1,"flag":true}])" : "[]");
        MenuViewLines().clear();
        EnterLevel(3, 0);
        m_State->Exit();
        const std::vector<std::string> expected =
            on ? std::vector<std::string>{"optional feature attached", "optional feature detached"}
               : std::vector<std::string>{};
        EXPECT_EQ(expected, MenuViewLines()) << on;
    }
    FeatureFlags::ResetForTests();
}
} // namespace
