// Scores and leaderboards: a reported score, the all-time top score, the 64-bit value split in two, the
// leaderboard's answers to its script object, its loading state while its players load, failures, and a
// leaderboard disposed of while it loads.

#include "PlatformDependent/iPhonePlayer/GameCenter/Tests/GameCenterBridgeTest.h"

namespace
{
// Selector names are the keys by which the tests pick a pending GameKit call, either to finish it
// with Complete or to make the next one fail.
const char kLoadScores[] = "loadScoresWithCompletionHandler:";
const char kPlayersForScores[] = "loadPlayersForIdentifiers:withCompletionHandler:";

using gamecentertest::Score;

ios::GKLeaderboard::Board Board(ios::GKScoreArray scores)
{
    ios::GKLeaderboard::Board board;
    board.scores = std::move(scores);
    return board;
}

class GameCenterScoresTest : public GameCenterBridgeTest
{
protected:
    // Starts a load through the script binding and returns the native leaderboard, which the
    // calling test must dispose of. Null userIDs passes a null array, so the scores are requested
    // at once; a list makes the players load first and the scores only afterwards.
    static void* LoadBoard(int id, const char* board, const std::vector<const char*>* userIDs, int callbackID)
    {
        ScriptingArrayPtr ids = nullptr;
        if (userIDs != nullptr)
        {
            ids = ScriptingArrayNew(ScriptingClassFromName(ScriptingCorlibImage(), "System", "String"), sizeof(void*),
                                    int64_t(userIDs->size()));
            for (size_t i = 0; i < userIDs->size(); ++i)
                *static_cast<ScriptingStringPtr*>(ScriptingArrayElementPtr(ids, sizeof(void*), int64_t(i))) =
                    ScriptingStringNew((*userIDs)[i]);
        }
        // After the board name come the first rank, 2, and the count, 3; after the ids come the
        // player scope, 1, and the time scope, 0. The request checks further down expect these
        // values in their matching fields.
        return Call<GcLeaderboard_GcLeaderboard_LoadScores_Function>(
            kLeaderboard, "GcLeaderboard_LoadScores(System.Object,System.String,System.Int32,System.Int32,"
                          "System.String[],System.Int32,System.Int32,System.Object)")(
            gamecentertest::NewLeaderboard(id), ScriptingStringNew(board), 2, 3, ids, 1, 0,
            gamecentertest::NewCallback(callbackID));
    }
    static bool Loading(void* leaderboard)
    {
        return Call<GcLeaderboard_GcLeaderboard_Loading_Function>(kLeaderboard,
                                                                  "GcLeaderboard_Loading(System.IntPtr)")(leaderboard);
    }
    static void Dispose(void* leaderboard)
    {
        Call<GcLeaderboard_GcLeaderboard_Dispose_Function>(kLeaderboard,
                                                           "GcLeaderboard_Dispose(System.IntPtr)")(leaderboard);
    }
};

// The binding takes no range or scope, so the request must choose them itself: range 1 with length
// 1, and time scope 2.
TEST_F(GameCenterScoresTest, TheTopScoreIsOneAllTimeScoreWithItsValueSplitInTwo)
{
    // The value 4294967301 is 2^32 + 5, so its low half is 5 and its high half is 1. A value below
    // 2^32 would leave the high half at 0 and would not show a lost or swapped half.
    ios::GKLeaderboard::SetBoard("hi", Board({Score("hi", (int64_t(1) << 32) + 5, "p1", 1), Score("hi", 3, "p2", 2)}));
    Call<GameCenterPlatform_InternalLoadScores_Function>(kPlatform, "InternalLoadScores(System.String,System.Object)")(
        ScriptingStringNew("hi"), gamecentertest::NewCallback(1, gamecentertest::CallbackKind::kScores));
    const std::vector<ios::GKLeaderboard::Request> requests = ios::GKLeaderboard::Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("hi", requests[0].identifier.value_or(""));
    EXPECT_EQ(2, requests[0].timeScope);
    EXPECT_EQ(1u, requests[0].range.location);
    EXPECT_EQ(1u, requests[0].range.length);
    Complete(kLoadScores);
    // The halves arrive low first, as 5 then 1, while the formatted text keeps the whole number.
    // Of the board's two scores only the first comes back. No DeliverAll is needed, because this
    // answer does not wait in the queue.
    EXPECT_EQ(std::vector<std::string>{"ScoreLoaderCallbackWrapper(cb1,[{hi,5,1,86400,4294967301 pts,p1,1}])"},
              Texts());
    EXPECT_EQ(std::vector<std::string>{"Nr 0: p1 - 4294967301 pts - 1970-01-02 00:00:00 +0000\n"},
              gamecentertest::PlatformLog());
}

// The two load paths report failure differently: the top score load answers with an empty list as
// its completion runs, while the leaderboard load queues a 0 for its callback.
TEST_F(GameCenterScoresTest, AFailedLoadIsLoggedAndAnsweredEmptyOrWithZero)
{
    ios::FailNextGameKitCall(kLoadScores, "no board");
    Call<GameCenterPlatform_InternalLoadScores_Function>(kPlatform, "InternalLoadScores(System.String,System.Object)")(
        ScriptingStringNew("hi"), gamecentertest::NewCallback(1, gamecentertest::CallbackKind::kScores));
    Complete(kLoadScores);
    EXPECT_EQ(std::vector<std::string>{"ScoreLoaderCallbackWrapper(cb1,[])"}, Texts());

    // Drops the first answer so that the next checks see the leaderboard's calls alone. The log is
    // not cleared by this, which is why two failure lines are expected at the end.
    gamecentertest::ClearCalls();
    ios::FailNextGameKitCall(kLoadScores, "no board");
    void* leaderboard = LoadBoard(4, "hi", nullptr, 2);
    Complete(kLoadScores);
    EXPECT_TRUE(Texts().empty()) << "nothing reaches the script leaderboard";
    DeliverAll();
    EXPECT_EQ(std::vector<std::string>{"LeaderboardCallbackWrapper(cb2,0)"}, Texts());
    EXPECT_EQ((std::vector<std::string>{"Failed to load scores no board\n", "Failed to load scores no board\n"}),
              gamecentertest::PlatformLog());
    Dispose(leaderboard);
}

TEST_F(GameCenterScoresTest, AReportedScoreCarriesItsBoardEvenANullOne)
{
    Call<GameCenterPlatform_InternalReportScore_Function>(
        kPlatform, "InternalReportScore(System.Int64,System.String,System.Object)")(int64_t(1) << 40, nullptr,
                                                                                    gamecentertest::NewCallback(1));
    // Armed after the first report has been made, so the failure falls on the second one and the
    // first still succeeds.
    ios::FailNextGameKitCall("reportScores:withCompletionHandler:", "offline");
    Call<GameCenterPlatform_InternalReportScore_Function>(
        kPlatform, "InternalReportScore(System.Int64,System.String,System.Object)")(9, ScriptingStringNew("hi"),
                                                                                    gamecentertest::NewCallback(2));
    ios::RunAllGameKitCompletions();
    DeliverAll();
    const std::vector<ios::GKScore::Report> reports = ios::GKScore::Reports();
    ASSERT_EQ(2u, reports.size());
    // A null board name must stay unset and not turn into an empty string, and the report is still
    // sent.
    EXPECT_FALSE(reports[0].leaderboardIdentifier.has_value());
    // 2^40 does not fit in 32 bits, so a value narrowed on its way to GameKit would fail here.
    EXPECT_EQ(int64_t(1) << 40, reports[0].value);
    EXPECT_EQ("hi", reports[1].leaderboardIdentifier.value_or(""));
    // The last argument is the outcome, 1 for success and 0 for failure. The failed report was
    // recorded above like the other one.
    EXPECT_EQ((std::vector<std::string>{"ScoreCallbackWrapper(cb1,1)", "ScoreCallbackWrapper(cb2,0)"}), Texts());
}

// Walks through the whole load in order: players, score request, setters on the script object, and
// last the queued callback.
TEST_F(GameCenterScoresTest, ALeaderboardLoadsForItsPlayersAndAnswersItsScriptObjectFirst)
{
    gamecentertest::KnownPlayer("p1", "A", 0);
    ios::GKLeaderboard::Board board;
    board.scores = {Score("hi", 9, "p0", 1), Score("hi", 8, "p1", 2)};
    board.localPlayerScore = Score("hi", 8, "p1", 2);
    board.maxRange = 5000000000ull;
    board.title = "High";
    ios::GKLeaderboard::SetBoard("hi", board);
    const std::vector<const char*> ids = {"p1"};
    void* leaderboard = LoadBoard(3, "hi", &ids, 1);
    // Loading covers the score request alone, so it is still false while the players are being
    // fetched and turns true once their completion has issued that request.
    EXPECT_FALSE(Loading(leaderboard)) << "its players still load";
    Complete(kPlayersForScores);
    EXPECT_TRUE(Loading(leaderboard));
    const ios::GKLeaderboard::Request request = ios::GKLeaderboard::Requests().back();
    EXPECT_EQ(std::vector<std::string>{"p1"}, request.playerIDs);
    EXPECT_EQ(0, request.timeScope);
    EXPECT_EQ(1, request.playerScope);
    EXPECT_EQ(2u, request.range.location);
    EXPECT_EQ(3u, request.range.length);
    Complete(kLoadScores);
    EXPECT_FALSE(Loading(leaderboard));
    // The setters run inside the score completion, before any frame. The maximum range is cut to
    // 32 bits: 5000000000 - 4294967296 = 705032704.
    EXPECT_EQ((std::vector<std::string>{"lb3.SetScores([])", "lb3.SetLocalScore({hi,8,0,86400,8 pts,p1,2})",
                                        "lb3.SetMaxRange(705032704)", "lb3.SetTitle(High)"}),
              Texts());
    // The success answer goes through the queue, so script code sees the filled leaderboard by the
    // time its callback runs.
    DeliverAll();
    EXPECT_EQ("LeaderboardCallbackWrapper(cb1,1)", Texts().back());
    Dispose(leaderboard);
}

TEST_F(GameCenterScoresTest, PlayersThatFailToLoadLeaveABoardOfAllPlayers)
{
    ios::GKLeaderboard::SetBoard("hi", Board({Score("hi", 9, "p0", 1)}));
    ios::FailNextGameKitCall(kPlayersForScores, "unknown");
    const std::vector<const char*> ids = {"p9"};
    void* leaderboard = LoadBoard(3, "hi", &ids, 1);
    // The failed player load must itself start the score request; otherwise the next Complete
    // would have nothing to finish.
    Complete(kPlayersForScores);
    Complete(kLoadScores);
    DeliverAll();
    EXPECT_EQ("Failed to init leaderboard with player ids unknown\n", gamecentertest::PlatformLog().front());
    // The request goes out without player ids, and the load still counts as a success for the
    // callback.
    EXPECT_TRUE(ios::GKLeaderboard::Requests().back().playerIDs.empty());
    EXPECT_EQ("LeaderboardCallbackWrapper(cb1,1)", Texts().back());
    Dispose(leaderboard);
}

// Disposed while its players load, or while its scores load: the flow keeps it alive and then writes nothing
// to it or its script object, and answers nothing.
TEST_F(GameCenterScoresTest, ALeaderboardDisposedWhileItLoadsHearsNothingMore)
{
    ios::GKLeaderboard::SetBoard("hi", Board({Score("hi", 9, "p0", 1)}));
    for (const bool playersPending : {true, false})
    {
        SCOPED_TRACE(playersPending ? "players pending" : "scores pending");
        // Clears the requests of the previous round, so that the count below belongs to this round
        // alone. The board has to be set again after it.
        ios::ResetGameKit();
        ios::GKLeaderboard::SetBoard("hi", Board({Score("hi", 9, "p0", 1)}));
        gamecentertest::ClearCalls();
        const std::vector<const char*> ids = {"p0"};
        void* leaderboard = LoadBoard(5, "hi", playersPending ? &ids : nullptr, 1);
        Dispose(leaderboard);
        ios::RunAllGameKitCompletions();
        DeliverAll();
        EXPECT_TRUE(Texts().empty());
        // Disposed during the player load, the flow stops before asking for scores, hence 0
        // requests. In the other round the request had already gone out before the disposal, hence
        // 1.
        EXPECT_EQ(playersPending ? 0u : 1u, ios::GKLeaderboard::Requests().size());
        // Though no answer is delivered, the script callback must still be released, or it would
        // stay held for good.
        EXPECT_EQ(0u, GameCenterHeldCallbackCount());
    }
}
} // namespace
