// The system views shown from the root view controller with the focus away until the player closes them, and
// the queue: one answer per frame through its player-loop slot, oldest first, on the main thread, each letting
// its callback go.

#include "PlatformDependent/iPhonePlayer/GameCenter/Tests/GameCenterBridgeTest.h"

#include "Platform/iOS/GameKit/GKGameCenterViewController.h"

namespace
{
class GameCenterViewsTest : public GameCenterBridgeTest
{
protected:
    // Null when nothing is presented or when the presented controller is of another type, so a
    // test can check for both with one comparison.
    ios::GKGameCenterViewController* Shown() const
    {
        return dynamic_cast<ios::GKGameCenterViewController*>(m_Root.presentedViewController());
    }
};

TEST_F(GameCenterViewsTest, TheAchievementsViewShowsUntilThePlayerClosesIt)
{
    Call<GameCenterPlatform_Internal_ShowAchievementsUI_Function>(kPlatform, "Internal_ShowAchievementsUI()")();
    ios::GKGameCenterViewController* shown = Shown();
    ASSERT_NE(nullptr, shown);
    EXPECT_EQ(ios::GKGameCenterViewController::kStateAchievements, shown->viewState());
    EXPECT_EQ(AchievementWrapper::Instance(), shown->gameCenterDelegate());
    EXPECT_FALSE(IsPlayerFocused());
    // Stands for the player closing the view. The close must reach the wrapper through its
    // delegate role: it dismisses the controller, drops the wrapper instance and gives the focus
    // back.
    shown->finish();
    EXPECT_EQ(nullptr, m_Root.presentedViewController());
    EXPECT_EQ(nullptr, AchievementWrapper::Instance());
    EXPECT_TRUE(IsPlayerFocused());
}

TEST_F(GameCenterViewsTest, TheLeaderboardViewOpensOnItsBoardThroughWhicheverPropertyTheSystemHas)
{
    struct Case
    {
        bool newerProperty;
        const char* board;
        int32_t scope;
    };
    // The third case has no board and goes through the binding without a scope parameter, so the 2
    // is the scope that binding picks itself.
    for (const Case& test : {Case{true, "hi", 1}, Case{false, "hi", 0}, Case{true, nullptr, 2}})
    {
        SCOPED_TRACE(std::string(test.board != nullptr ? test.board : "no board") +
                     (test.newerProperty ? ", identifier" : ", category"));
        ios::ResetGameKit();
        // With this selector withdrawn, the code under test has to find out at run time that the
        // newer property is absent and use the category instead.
        if (!test.newerProperty)
            ios::GameKitClassOf("GKGameCenterViewController").withdrawSelector("leaderboardIdentifier");
        if (test.board != nullptr)
            Call<GameCenterPlatform_ShowSpecificLeaderboardUI_Function>(
                kPlatform, "ShowSpecificLeaderboardUI(System.String,System.Int32)")(ScriptingStringNew(test.board),
                                                                                    test.scope);
        else
            Call<GameCenterPlatform_Internal_ShowLeaderboardUI_Function>(kPlatform, "Internal_ShowLeaderboardUI()")();
        ios::GKGameCenterViewController* shown = Shown();
        ASSERT_NE(nullptr, shown);
        EXPECT_EQ(ios::GKGameCenterViewController::kStateLeaderboards, shown->viewState());
        const std::optional<std::string> expected =
            test.board != nullptr ? std::optional<std::string>(test.board) : std::nullopt;
        // Just one of the two properties may carry the board. In the second case the identifier
        // stays unset and the category is "hi"; without a board both stay unset.
        EXPECT_EQ(test.newerProperty ? expected : std::nullopt, shown->leaderboardIdentifier());
        EXPECT_EQ(test.newerProperty ? std::nullopt : expected, shown->leaderboardCategory());
        EXPECT_EQ(test.scope, shown->leaderboardTimeScope());
        EXPECT_FALSE(IsPlayerFocused());
        shown->finish();
        EXPECT_EQ(nullptr, LeaderboardWrapper::Instance());
        EXPECT_TRUE(IsPlayerFocused());
    }
}

TEST_F(GameCenterViewsTest, ShowingAgainReplacesTheShownController)
{
    Call<GameCenterPlatform_Internal_ShowAchievementsUI_Function>(kPlatform, "Internal_ShowAchievementsUI()")();
    ios::GKGameCenterViewController* first = Shown();
    Call<GameCenterPlatform_Internal_ShowAchievementsUI_Function>(kPlatform, "Internal_ShowAchievementsUI()")();
    ASSERT_NE(nullptr, Shown());
    // The wrapper must hold the controller that is on screen, since a stale one would leave the
    // visible view without its owner.
    EXPECT_EQ(AchievementWrapper::Instance()->m_AchievementsView.get(), Shown());
    (void)first;
    // One close is enough to empty the root, which shows that the second controller replaced the
    // first and was not stacked on it.
    Shown()->finish();
    EXPECT_EQ(nullptr, m_Root.presentedViewController());
}

class GameCenterDeliveryTest : public GameCenterBridgeTest
{
};

TEST_F(GameCenterDeliveryTest, QueuedAnswersArriveOnePerFrameOldestFirstOnTheMainThread)
{
    for (int id = 1; id <= 3; ++id)
        Call<GameCenterPlatform_InternalReportScore_Function>(
            kPlatform, "InternalReportScore(System.Int64,System.String,System.Object)")(
            id, ScriptingStringNew("hi"), gamecentertest::NewCallback(id));
    // A callback counts as held from the moment of the report, before GameKit has answered.
    EXPECT_EQ(3u, GameCenterHeldCallbackCount());
    // The completions finish in the other order; the queue keeps theirs.
    ios::RunGameKitCompletion(2);
    // Indices refer to the completions still pending. Running 2 finishes the third report and
    // leaves the first two; running 0 twice then finishes the first and the second, so the queue
    // order is 3, 1, 2.
    ios::RunGameKitCompletion(0);
    ios::RunGameKitCompletion(0);
    ASSERT_EQ(3u, GameCenterQueuedCallbackCount());
    EXPECT_EQ(3u, GameCenterHeldCallbackCount());
    const std::vector<std::string> expected = {"ScoreCallbackWrapper(cb3,1)", "ScoreCallbackWrapper(cb1,1)",
                                               "ScoreCallbackWrapper(cb2,1)"};
    for (size_t frame = 0; frame < expected.size(); ++frame)
    {
        Frame();
        const std::vector<gamecentertest::Call> calls = gamecentertest::Calls();
        ASSERT_EQ(frame + 1, calls.size());
        EXPECT_EQ(expected[frame], calls.back().text);
        EXPECT_TRUE(calls.back().mainThread);
        // With three answers, 2 callbacks remain held after the first frame, 1 after the second
        // and 0 after the third.
        EXPECT_EQ(expected.size() - frame - 1, GameCenterHeldCallbackCount()) << "delivered, let go";
    }
    // A frame with an empty queue must deliver nothing, so the count stays at 3.
    Frame();
    EXPECT_EQ(3u, gamecentertest::Calls().size());
}

// Completions on several threads queue while the main thread delivers.
TEST_F(GameCenterDeliveryTest, CompletionsQueueFromSeveralThreadsWhileFramesDeliver)
{
    const int kScores = 24;
    for (int id = 0; id < kScores; ++id)
        Call<GameCenterPlatform_InternalReportScore_Function>(
            kPlatform, "InternalReportScore(System.Int64,System.String,System.Object)")(
            id, ScriptingStringNew("hi"), gamecentertest::NewCallback(id));
    std::vector<size_t> all;
    for (size_t i = 0; i < size_t(kScores); ++i)
        all.push_back(i);
    // The completions run away from the main thread while the loop below drives frames on it, so
    // queueing and delivery overlap.
    std::thread completions([&all] { ios::RunGameKitCompletionsTogether(all); });
    for (int frame = 0; frame < kScores; ++frame)
        Frame();
    // Some frames may find the queue still empty, so answers can be left over after the loop.
    // Joining first ensures that every completion has queued its answer before DeliverAll drains
    // the rest.
    completions.join();
    DeliverAll();
    // An exact count catches both an answer lost between threads and one delivered twice.
    EXPECT_EQ(size_t(kScores), gamecentertest::Calls().size());
    for (const gamecentertest::Call& call : gamecentertest::Calls())
        EXPECT_TRUE(call.mainThread);
}
} // namespace
