// The social platform's internal calls on a device without GameKit, as the player has it: they are found by
// their full names, authentication answers "not supported" at once, the local player's facts are empty or
// false (never null), requests start nothing and keep no callback, and the GameCenter module still fills its
// player-loop slot.

#include "PlatformDependent/iPhonePlayer/GameCenter/GameCenterCallbacks.h"
#include "Runtime/Export/GameCenter/GameCenterBindings.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/GameCenterRecorder.h"

#include "Tarvik/InternalCalls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{
const char kPlatform[] = "ZorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::";
const char kLeaderboard[] = "ZorvaEngine.SocialPlatforms.GameCenter.GcLeaderboard::";

// The native end a script reaches under the full name it asks for (with its parameter list).
template <class Function> Function* Resolve(const char* prefix, const char* member)
{
    // The bindings register names without a parameter list, while the lookup here asks with one,
    // as in GetAuthenticated() with its parentheses.
    const std::string name = std::string(prefix) + member;
    // The cast checks nothing, so the template argument has to be the typedef that belongs to the
    // named member.
    return reinterpret_cast<Function*>(Tarvik::ResolveInternalCall(name.c_str()));
}

std::string Utf8(ScriptingStringPtr text)
{
    // A null string may read as empty here, so a test that cares about null checks the pointer
    // first.
    return ScriptingStringToUtf8(text).c_str();
}

// Gives each test a script domain with the Game Center module image and the script fixture,
// starting from an empty record of calls.
class GameCenterWithoutGameKitTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Game Center Domain", std::initializer_list<const char*>{gamecentertest::kGameCenterModuleImage});
        // Made after the script scope and released before it in TearDown, so the fixture exists
        // only while that domain does.
        m_ScriptFixture = std::make_unique<gamecentertest::GameCenterScriptFixture>();
        // Clears last, so that calls recorded during the set-up or by an earlier test do not
        // count.
        gamecentertest::ClearCalls();
    }
    void TearDown() override
    {
        m_ScriptFixture.reset();
        m_Scripts.reset();
        EngineTest::TearDown();
    }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    std::unique_ptr<gamecentertest::GameCenterScriptFixture> m_ScriptFixture;
};

TEST_F(GameCenterWithoutGameKitTest, AuthenticationAnswersNotSupportedAtOnceAndTheFactsAreEmpty)
{
    Resolve<GameCenterPlatform_Authenticate_Function>(kPlatform, "Authenticate()")();
    const std::vector<gamecentertest::Call> calls = gamecentertest::Calls();
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ("AuthenticateCallbackWrapper(0,GameCenter is not supported)", calls[0].text);
    EXPECT_TRUE(calls[0].mainThread);
    // An empty queue shows that the answer was delivered directly rather than left for a later
    // frame.
    EXPECT_EQ(0u, GameCenterQueuedCallbackCount());

    EXPECT_FALSE(Resolve<GameCenterPlatform_GetAuthenticated_Function>(kPlatform, "GetAuthenticated()")());
    EXPECT_FALSE(Resolve<GameCenterPlatform_GetIsUnderage_Function>(kPlatform, "GetIsUnderage()")());
    ScriptingStringPtr name =
        Resolve<GameCenterPlatform_Internal_UserName_Function>(kPlatform, "Internal_UserName()")();
    ScriptingStringPtr id = Resolve<GameCenterPlatform_Internal_UserID_Function>(kPlatform, "Internal_UserID()")();
    // Checked before the text comparison because the conversion alone might not separate a null
    // string from an empty one.
    ASSERT_NE(nullptr, name);
    ASSERT_NE(nullptr, id);
    EXPECT_EQ("", Utf8(name));
    EXPECT_EQ("", Utf8(id));
}

TEST_F(GameCenterWithoutGameKitTest, RequestsStartNothingAndKeepNoCallback)
{
    // One callback object serves all the requests; its number 1 appears as cb1 in the recorded
    // text, which tells whose answer arrived.
    ScriptingObjectPtr callback = gamecentertest::NewCallback(1, gamecentertest::CallbackKind::kProfiles);
    ScriptingStringPtr board = ScriptingStringNew("board");
    Resolve<GameCenterPlatform_LoadFriends_Function>(kPlatform, "LoadFriends(System.Object)")(callback);
    Resolve<GameCenterPlatform_InternalLoadAchievements_Function>(kPlatform,
                                                                  "InternalLoadAchievements(System.Object)")(callback);
    Resolve<GameCenterPlatform_InternalLoadAchievementDescriptions_Function>(
        kPlatform, "InternalLoadAchievementDescriptions(System.Object)")(callback);
    Resolve<GameCenterPlatform_InternalReportProgress_Function>(
        kPlatform, "InternalReportProgress(System.String,System.Double,System.Object)")(board, 50.0, callback);
    Resolve<GameCenterPlatform_InternalReportScore_Function>(
        kPlatform, "InternalReportScore(System.Int64,System.String,System.Object)")(7, board, callback);
    Resolve<GameCenterPlatform_InternalLoadScores_Function>(
        kPlatform, "InternalLoadScores(System.String,System.Object)")(board, callback);
    Resolve<GameCenterPlatform_ResetAllAchievements_Function>(kPlatform, "ResetAllAchievements()")();
    Resolve<GameCenterPlatform_Internal_ShowAchievementsUI_Function>(kPlatform, "Internal_ShowAchievementsUI()")();
    Resolve<GameCenterPlatform_Internal_ShowLeaderboardUI_Function>(kPlatform, "Internal_ShowLeaderboardUI()")();
    Resolve<GameCenterPlatform_ShowSpecificLeaderboardUI_Function>(
        kPlatform, "ShowSpecificLeaderboardUI(System.String,System.Int32)")(board, 1);
    Resolve<GameCenterPlatform_ShowDefaultAchievementBanner_Function>(
        kPlatform, "ShowDefaultAchievementBanner(System.Boolean)")(true);

    // Users without identifiers end at once, with GameKit or without it.
    ScriptingArrayPtr none =
        ScriptingArrayNew(ScriptingClassFromName(ScriptingCorlibImage(), "System", "String"), sizeof(void*), 0);
    // The array is empty, not null, so the layer gets a list with no entries and answers by
    // queueing a callback.
    Resolve<GameCenterPlatform_Internal_LoadUsers_Function>(
        kPlatform, "Internal_LoadUsers(System.String[],System.Object)")(none, callback);
    // A count of 1 means that only the user request queued an answer; had one of the earlier
    // requests queued its own, the count would be higher.
    EXPECT_EQ(1u, GameCenterQueuedCallbackCount());
    // Delivers by hand what the player-loop slot would otherwise run.
    GameCenterDeliverQueuedCallback();
    EXPECT_EQ(std::vector<std::string>{"TriggerUsersCallbackWrapper(cb1)"}, gamecentertest::Texts());

    void* leaderboard = Resolve<GcLeaderboard_GcLeaderboard_LoadScores_Function>(
        kLeaderboard, "GcLeaderboard_LoadScores(System.Object,System.String,System.Int32,System.Int32,System.String[],"
                      "System.Int32,System.Int32,System.Object)")(gamecentertest::NewLeaderboard(1), board, 1, 10,
                                                                  nullptr, 0, 0, callback);
    EXPECT_FALSE(Resolve<GcLeaderboard_GcLeaderboard_Loading_Function>(
        kLeaderboard, "GcLeaderboard_Loading(System.IntPtr)")(leaderboard));
    Resolve<GcLeaderboard_GcLeaderboard_Dispose_Function>(kLeaderboard,
                                                          "GcLeaderboard_Dispose(System.IntPtr)")(leaderboard);

    // Queue empty, no handle held and still the single recorded call: the leaderboard calls added
    // nothing, and the callbacks have been let go.
    EXPECT_EQ(0u, GameCenterQueuedCallbackCount());
    EXPECT_EQ(0u, GameCenterHeldCallbackCount());
    EXPECT_EQ(1u, gamecentertest::Calls().size());
}

// Both bindings test the address before they touch the layer, so Dispose has only to return and
// Loading to answer false.
TEST_F(GameCenterWithoutGameKitTest, ANullLeaderboardIsNeitherLoadingNorDisposed)
{
    Resolve<GcLeaderboard_GcLeaderboard_Dispose_Function>(kLeaderboard,
                                                          "GcLeaderboard_Dispose(System.IntPtr)")(nullptr);
    EXPECT_FALSE(Resolve<GcLeaderboard_GcLeaderboard_Loading_Function>(
        kLeaderboard, "GcLeaderboard_Loading(System.IntPtr)")(nullptr));
}

TEST_F(GameCenterWithoutGameKitTest, TheModuleFillsItsPlayerLoopSlotOnce)
{
    // Stays -1 if no system has the name, and the assertion then ends the test before the value is
    // used as an index.
    int slot = -1;
    for (int system = 0; system < kPlayerLoopSystemCount; ++system)
        if (std::strcmp(GetPlayerLoopSystemInfo(system).name, "PostLateUpdate/ExecuteGameCenterCallbacks") == 0)
            slot = system;
    ASSERT_EQ(int(kPlayerLoop_PostLateUpdate_ExecuteGameCenterCallbacks), slot);
    // The slot is already filled when the test begins, with the same function that the request
    // test calls by hand.
    EXPECT_EQ(&GameCenterDeliverQueuedCallback, GetPlayerLoopCallbacks().systems[slot]);

    // A second initialisation leaves it as it is; after the clean-up it is stored again.
    GetPlayerLoopCallbacks().systems[slot] = nullptr;
    // The slot was emptied by hand, so a repeated store would be visible; null afterwards shows
    // that the second install did nothing.
    GameCenterInstallPlayerLoopCallback();
    EXPECT_EQ(nullptr, GetPlayerLoopCallbacks().systems[slot]);
    // Removal makes the next install store the callback again, which also leaves the shared slot
    // filled as it was at the start.
    GameCenterRemovePlayerLoopCallback();
    GameCenterInstallPlayerLoopCallback();
    EXPECT_EQ(&GameCenterDeliverQueuedCallback, GetPlayerLoopCallbacks().systems[slot]);
}
} // namespace
