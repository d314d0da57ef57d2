// The social platform's script side over the bridge with GameKit present: nothing leaves the platform before the
// local user is signed in, and once it is, the bridge's answers become the platform's result objects before the
// script's callback hears of them.

#include "PlatformDependent/iPhonePlayer/GameCenter/Tests/GameCenterBridgeTest.h"
#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/GameCenter/GameCenterPlatform.h"
#include "Tests/Support/LogCapture.h"

#include "Tarvik/Exception.h"

#include <functional>

namespace
{
using namespace ZorvaEngine::SocialPlatforms;
using namespace ZorvaEngine::SocialPlatforms::GameCenter;
using gamecentertest::CallbackKind;
using gamecentertest::Score;

// Runs the script-side platform methods from the test's own thread and checks what scripts would
// see: answers, result objects and platform statics. A typical test signs in, starts a request,
// ends GameKit's completions by name with Complete, then runs frames with DeliverAll. Result
// objects change while a completion runs, but the callback waits in the queue for a frame, so
// checks placed between those two steps tell the stages apart. Refusals and an authentication of a
// user who is already signed in answer inside the call and need neither step.
const char kNotSignedIn[] = "Game Center: the local user is not signed in";
// Serves both as a prefix for Complete and as a whole name for PendingIndex, so it has to match
// the pending completion's name exactly.
const char kPlatformLoadScores[] = "loadScoresWithCompletionHandler:";

// The downcast is unchecked: the kind passed in decides which script object is made, so it must be
// the one that belongs to Callback. A mismatch would still compile.
template <class Callback> Callback* NewTypedCallback(int id, CallbackKind kind)
{
    return static_cast<Callback*>(reinterpret_cast<Tarvik::Object*>(gamecentertest::NewCallback(id, kind)));
}
SocialResultCallback* ResultCallback(int id)
{
    return NewTypedCallback<SocialResultCallback>(id, CallbackKind::kResult);
}

// An empty list gives an array of length zero, not null.
Tarvik::Array<Tarvik::String*>* Strings(std::initializer_list<const char*> texts)
{
    Tarvik::Array<Tarvik::String*>* array = Tarvik::Array<Tarvik::String*>::New(int64_t(texts.size()));
    int32_t i = 0;
    for (const char* text : texts)
        (*array)[i++] = Tarvik::String::New(text);
    return array;
}

// Tells three states apart: "null" when there is no script texture, "gone" when the script object
// has lost its native texture, and otherwise the size, such as "30x30". The tests give photos
// different sizes so that this text also says which photo arrived.
std::string SizeOf(ZorvaEngine::Texture2D* texture)
{
    if (texture == nullptr)
        return "null";
    const ::Texture2D* native = static_cast<const ::Texture2D*>(static_cast<::Object*>(texture->GetCachedPtr()));
    return native == nullptr ? "gone"
                             : std::to_string(native->GetDataWidth()) + "x" + std::to_string(native->GetDataHeight());
}

// Adds a platform object and a log capture to the bridge fixture. The base SetUp runs first
// because it creates the script domain in which the platform is allocated, and the capture is
// dropped before the base tears that domain down.
class GameCenterPlatformTest : public GameCenterBridgeTest
{
protected:
    void SetUp() override
    {
        GameCenterBridgeTest::SetUp();
        m_Platform = Tarvik::New<GameCenterPlatform>();
        m_Log = std::make_unique<LogCapture>();
    }
    void TearDown() override
    {
        m_Log.reset();
        GameCenterBridgeTest::TearDown();
    }

    // Sets no photo, so the local user's image is whatever the bridge supplies by itself. The
    // underage flag is raised so that a test can see it come through as true.
    static void SignIn()
    {
        ios::GKLocalPlayer::localPlayer()->signIn("G:1", "Ann");
        ios::GKLocalPlayer::localPlayer()->setUnderage(true);
    }

    GameCenterPlatform* m_Platform = nullptr;
    std::unique_ptr<LogCapture> m_Log;
};

// Each of the eleven operations runs twice, with and without a callback, which makes 22 rounds.
// The callback must make no difference to the log or to GameKit, just to whether an answer is
// recorded.
TEST_F(GameCenterPlatformTest, NotSignedInEveryOperationAnswersAtOnceAndNothingReachesTheBridge)
{
    struct Case
    {
        const char* what;
        std::function<void(GameCenterPlatform&, bool withCallback)> run;
        // Null for the operations that take no callback. Those that load lists answer "[0]", the
        // others False.
        const char* answer;
    };
    const Case cases[] = {
        {"friends", [](GameCenterPlatform& p, bool cb) { p.LoadFriends(nullptr, cb ? ResultCallback(1) : nullptr); },
         "cb1(False)"},
        {"users",
         [](GameCenterPlatform& p, bool cb) {
             p.LoadUsers(Strings({"u1"}),
                         cb ? NewTypedCallback<SocialProfilesCallback>(1, CallbackKind::kProfiles) : nullptr);
         },
         "cb1([0])"},
        {"descriptions",
         [](GameCenterPlatform& p, bool cb)
         {
             p.LoadAchievementDescriptions(cb ? NewTypedCallback<SocialDescriptionsCallback>(1, CallbackKind::kDescriptions)
                                              : nullptr);
         },
         "cb1([0])"},
        {"achievements",
         [](GameCenterPlatform& p, bool cb) {
             p.LoadAchievements(cb ? NewTypedCallback<SocialAchievementsCallback>(1, CallbackKind::kAchievements) : nullptr);
         },
         "cb1([0])"},
        {"progress",
         [](GameCenterPlatform& p, bool cb)
         { p.ReportProgress(Tarvik::String::New("a1"), 50.0, cb ? ResultCallback(1) : nullptr); },
         "cb1(False)"},
        {"score",
         [](GameCenterPlatform& p, bool cb)
         { p.ReportScore(7, Tarvik::String::New("hi"), cb ? ResultCallback(1) : nullptr); },
         "cb1(False)"},
        {"scores",
         [](GameCenterPlatform& p, bool cb)
         {
             p.LoadScores(Tarvik::String::New("hi"),
                          cb ? NewTypedCallback<SocialScoresCallback>(1, CallbackKind::kScores) : nullptr);
         },
         "cb1([0])"},
        {"board",
         [](GameCenterPlatform& p, bool cb)
         { p.LoadBoardScores(p.NewLeaderboard(), cb ? ResultCallback(1) : nullptr); },
         "cb1(False)"},
        {"board loading", [](GameCenterPlatform& p, bool) { EXPECT_FALSE(p.IsBoardLoading(p.NewLeaderboard())); },
         nullptr},
        {"achievements view", [](GameCenterPlatform& p, bool) { p.ShowAchievementsUI(); }, nullptr},
        {"leaderboard view", [](GameCenterPlatform& p, bool) { p.ShowLeaderboardUI(); }, nullptr},
    };
    for (const Case& test : cases)
        for (const bool withCallback : {true, false})
        {
            SCOPED_TRACE(std::string(test.what) + (withCallback ? "" : ", no callback"));
            gamecentertest::ClearCalls();
            m_Log->Clear();
            test.run(*m_Platform, withCallback);
            // Exactly one line per call, also without a callback: the refusal must not depend on
            // there being someone to tell.
            EXPECT_EQ(1, m_Log->Count(kNotSignedIn));
            const std::vector<std::string> expected = withCallback && test.answer != nullptr
                                                          ? std::vector<std::string>{test.answer}
                                                          : std::vector<std::string>{};
            // No frame has run since the call, so an answer found here was given inside it.
            EXPECT_EQ(expected, gamecentertest::Answers());
            EXPECT_TRUE(ios::GameKitPendingCompletions().empty());
            EXPECT_TRUE(ios::GKLeaderboard::Requests().empty());
            EXPECT_EQ(nullptr, m_Root.presentedViewController());
            // Together with the empty queue this shows that the callback was not handed to the
            // bridge, where it would have to be held until a frame delivers it.
            EXPECT_EQ(0u, GameCenterHeldCallbackCount());
            EXPECT_EQ(0u, GameCenterQueuedCallbackCount());
        }
}

TEST_F(GameCenterPlatformTest, SignedInTheLocalUserComesFromTheBridge)
{
    SignIn();
    // No completion is run and no frame passes before the answer is checked, because the user is
    // already signed in.
    m_Platform->Authenticate(nullptr, NewTypedCallback<SocialAuthenticateCallback>(4, CallbackKind::kAuthenticate));
    EXPECT_EQ(std::vector<std::string>{"cb4(True,null)"}, gamecentertest::Answers());
    EXPECT_EQ(nullptr, GameCenterPlatform::s_PendingAuthCallback) << "cleared after its call";
    SocialLocalUser* user = m_Platform->GetLocalPlayer();
    EXPECT_TRUE(user->get_authenticated());
    EXPECT_TRUE(user->get_underage());
    EXPECT_EQ("Ann", user->get_userName()->ToUtf8());
    EXPECT_EQ("G:1", user->get_id()->ToUtf8());
    // Compares pointers, not sizes: the user carries the very texture object that the bridge
    // returns when it is asked again.
    EXPECT_EQ(reinterpret_cast<ZorvaEngine::Texture2D*>(
                  Call<GameCenterPlatform_GetUserImage_Function>(kPlatform, "GetUserImage()")()),
              user->get_image());
    // The size seen without a photo once signed in. Before sign-in the image is 32x32.
    EXPECT_EQ("76x76", SizeOf(user->get_image()));

    // The one-argument form drops the text.
    gamecentertest::ClearCalls();
    m_Platform->Authenticate(nullptr, ResultCallback(5));
    EXPECT_EQ(std::vector<std::string>{"cb5(True)"}, gamecentertest::Answers());
}

// Scripts may keep the user object they got before sign-in, so signing in must fill that same
// object and not replace it.
TEST_F(GameCenterPlatformTest, AskedForBeforeSignInTheLocalUserIsFilledOnceSignedIn)
{
    SocialLocalUser* user = m_Platform->GetLocalPlayer();
    EXPECT_FALSE(user->get_authenticated());
    EXPECT_EQ(kPlaceholderUserID, user->get_id()->ToUtf8());
    EXPECT_EQ(kDefaultUserName, user->get_userName()->ToUtf8());
    EXPECT_EQ("32x32", SizeOf(user->get_image()));
    SignIn();
    // The object is asked for again before its fields are read, and it must be the same pointer.
    EXPECT_EQ(user, m_Platform->GetLocalPlayer());
    EXPECT_TRUE(user->get_authenticated());
    EXPECT_EQ("G:1", user->get_id()->ToUtf8());
}

// The photos are 30, 31 and 32 pixels wide and end in the order p2, p0, p1, so a photo stored by
// order of arrival instead of by friend would show up as a wrong size.
TEST_F(GameCenterPlatformTest, ThreeFriendsAnswerTrueAfterTheLastImageAsTheLocalUsersFriends)
{
    SignIn();
    ios::GKLocalPlayer::localPlayer()->setFriends({gamecentertest::KnownPlayer("p0", "Bo", 30),
                                                   gamecentertest::KnownPlayer("p1", "Cy", 31),
                                                   gamecentertest::KnownPlayer("p2", nullptr, 32)});
    m_Platform->LoadFriends(nullptr, ResultCallback(7));
    Complete("loadFriendPlayersWithCompletionHandler:");
    Complete("loadPhotoForSize:withCompletionHandler: p2");
    Complete("loadPhotoForSize:withCompletionHandler: p0");
    // Does nothing while the queue is empty. A callback queued too early, after two of the three
    // photos, would be delivered here and fail the next check.
    DeliverAll();
    EXPECT_TRUE(gamecentertest::Answers().empty()) << "one image still loads";
    Complete("loadPhotoForSize:withCompletionHandler: p1");
    DeliverAll();
    EXPECT_EQ(std::vector<std::string>{"cb7(True)"}, gamecentertest::Answers());

    Tarvik::Array<SocialUserProfile*>* friends = m_Platform->GetLocalPlayer()->get_friends();
    EXPECT_EQ(GameCenterPlatform::s_FriendProfiles, friends) << "the platform's own array";
    ASSERT_EQ(3, friends->Length());
    // The third friend has no alias. Its user name stays a null string, which the loop below turns
    // into "null" for the comparison.
    const char* names[] = {"Bo", "Cy", "null"};
    for (int32_t i = 0; i < 3; ++i)
    {
        SocialUserProfile* profile = (*friends)[i];
        ASSERT_NE(nullptr, profile) << i;
        EXPECT_EQ("p" + std::to_string(i), profile->get_id()->ToUtf8());
        EXPECT_EQ(names[i], profile->get_userName() != nullptr ? profile->get_userName()->ToUtf8() : "null");
        EXPECT_TRUE(profile->get_isFriend());
        EXPECT_EQ(3, profile->get_state());
        // For i = 2 this expects "32x32", the photo of p2, although that one arrived first.
        EXPECT_EQ(std::to_string(30 + i) + "x" + std::to_string(30 + i), SizeOf(profile->get_image()));
    }
}

// Follows one board through two loads, first with an empty filter and then with one player in it.
TEST_F(GameCenterPlatformTest, ABoardIsFilledBeforeItsCallbackAndItsFilterPassedOnlyWhenNotEmpty)
{
    SignIn();
    gamecentertest::KnownPlayer("p1", "Bo", 0);
    ios::GKLeaderboard::Board platformBoard;
    // The first value is 4294967301, which would come out as 5 if any step cut it to 32 bits. The
    // player p0 is not a known one, so its identifier has to come from the score itself.
    platformBoard.scores = {Score("hi", (int64_t(1) << 32) + 5, "p0", 1), Score("hi", 8, "p1", 2)};
    platformBoard.localPlayerScore = Score("hi", 8, "p1", 2);
    platformBoard.maxRange = 40;
    platformBoard.title = "High";
    ios::GKLeaderboard::SetBoard("hi", platformBoard);

    SocialLeaderboard* board = m_Platform->NewLeaderboard();
    board->set_id(Tarvik::String::New("hi"));
    board->set_range(RankRange{1, 5});
    board->set_timeScope(1);
    m_Platform->LoadBoardScores(board, ResultCallback(2));
    ASSERT_EQ(1u, ios::GKLeaderboard::Requests().size()) << "no filter: no players to load first";
    EXPECT_TRUE(m_Platform->IsBoardLoading(board));
    Complete(kPlatformLoadScores);
    // The completion has filled the board, but no frame has run. The callback therefore finds the
    // scores in place when it is called.
    EXPECT_TRUE(gamecentertest::Answers().empty());
    ASSERT_EQ(2, board->get_scores()->Length());
    EXPECT_EQ((int64_t(1) << 32) + 5, (*board->get_scores())[0]->get_value());
    EXPECT_EQ("p0", (*board->get_scores())[0]->get_userID()->ToUtf8());
    EXPECT_EQ(8, board->get_localUserScore()->get_value());
    EXPECT_EQ(2, board->get_localUserScore()->get_rank());
    EXPECT_EQ(40u, board->get_maxRange());
    EXPECT_EQ("High", board->get_title()->ToUtf8());
    DeliverAll();
    EXPECT_EQ(std::vector<std::string>{"cb2(True)"}, gamecentertest::Answers());
    EXPECT_FALSE(m_Platform->IsBoardLoading(board));
    // A copy, since the list of requests grows with the second load.
    const ios::GKLeaderboard::Request first = ios::GKLeaderboard::Requests()[0];
    EXPECT_EQ("hi", first.identifier.value_or(""));
    EXPECT_EQ(1, first.timeScope);
    EXPECT_EQ(1u, first.range.location);
    EXPECT_EQ(5u, first.range.length);

    // A filter of one player: its player is loaded before the scores.
    board->UserFilter(Strings({"p1"}));
    m_Platform->LoadBoardScores(board, ResultCallback(3));
    Complete("loadPlayersForIdentifiers:withCompletionHandler:");
    // The second request exists only after the players' completion has run, as it needs the loaded
    // player for its filter.
    ASSERT_EQ(2u, ios::GKLeaderboard::Requests().size());
    EXPECT_EQ(std::vector<std::string>{"p1"}, ios::GKLeaderboard::Requests()[1].playerIDs);
    Complete(kPlatformLoadScores);
    DeliverAll();
    // The answer of the first load is still recorded, so the last entry is the one to look at.
    EXPECT_EQ("cb3(True)", gamecentertest::Answers().back());
    // Every load adds an entry of its own, even for the same board object.
    EXPECT_EQ(2, GameCenterPlatform::s_Leaderboards->Count());
}

// The board has two entries in the platform's list, and its loading state is read from the first
// of them.
TEST_F(GameCenterPlatformTest, ABoardLoadedTwiceIsAsLoadingAsItsFirstLoad)
{
    SignIn();
    ios::GKLeaderboard::SetBoard("hi", ios::GKLeaderboard::Board{});
    SocialLeaderboard* board = m_Platform->NewLeaderboard();
    board->set_id(Tarvik::String::New("hi"));
    EXPECT_FALSE(m_Platform->IsBoardLoading(board)) << "never loaded";
    m_Platform->LoadBoardScores(board, ResultCallback(1));
    m_Platform->LoadBoardScores(board, ResultCallback(2));
    ASSERT_EQ(2u, ios::GKLeaderboard::Requests().size());
    // Ends the second load before the first. Pending completions are listed in the order they were
    // requested, so the one after the first match belongs to the second load.
    ios::RunGameKitCompletion(PendingIndex(kPlatformLoadScores) + 1);
    EXPECT_FALSE((*GameCenterPlatform::s_Leaderboards)[1]->IsLoading());
    EXPECT_TRUE(m_Platform->IsBoardLoading(board)) << "the first still loads";
    // Just the first load's completion is left, so the prefix finds that one.
    Complete(kPlatformLoadScores);
    EXPECT_FALSE(m_Platform->IsBoardLoading(board));
    // Both callbacks are still queued, and TearDown fails the test if any is held.
    DeliverAll();
}

TEST_F(GameCenterPlatformTest, ABoardOfAnotherKindOrNoneIsRefused)
{
    // Another implementation of the board interface, not a script object of this module.
    class OtherBoard final : public ISocialLeaderboard
    {
    public:
        Tarvik::String* get_id() override { return nullptr; }
        RankRange get_range() override { return RankRange{1, 1}; }
        int32_t get_userScope() override { return 0; }
        int32_t get_timeScope() override { return 0; }
    };
    // Signed in, so that the refusals below come from the board and not from the missing sign-in.
    SignIn();
    OtherBoard other;
    // Gives the full name of the script exception raised, or an empty text when the call returns
    // normally, so a missing exception fails as a plain comparison.
    auto raised = [](const std::function<void()>& call) -> std::string
    {
        try
        {
            call();
        }
        catch (const Tarvik::ThrownException& e)
        {
            return e.Get()->GetClass()->FullName();
        }
        return "";
    };
    // A board of a foreign class raises the cast error, while null raises the null reference error
    // further down.
    EXPECT_EQ("System.InvalidCastException", raised([&] { m_Platform->LoadBoardScores(&other, ResultCallback(1)); }));
    EXPECT_EQ("System.InvalidCastException", raised([&] { m_Platform->IsBoardLoading(&other); }));
    EXPECT_EQ("System.NullReferenceException",
              raised([&] { m_Platform->LoadBoardScores(nullptr, ResultCallback(1)); }));
    SocialLeaderboard* board = m_Platform->NewLeaderboard();
    // A null filter is not the same as an empty one: a new board's filter loads without trouble in
    // the tests above.
    board->UserFilter(nullptr);
    EXPECT_EQ("System.NullReferenceException", raised([&] { m_Platform->LoadBoardScores(board, ResultCallback(1)); }));
    // The exceptions come before anything is asked of GameKit, and no callback given to a refused
    // call has been answered.
    EXPECT_TRUE(ios::GKLeaderboard::Requests().empty());
    EXPECT_TRUE(gamecentertest::Answers().empty());
}
} // namespace
