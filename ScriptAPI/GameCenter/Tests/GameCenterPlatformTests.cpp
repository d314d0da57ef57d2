// GameCenterPlatform on a device without GameKit, as the player has it: a sign-in answers "not supported" at
// once, and the engine's entry points keep, replace and fill the platform's arrays as the bridge drives them.

#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/GameCenter/Tests/SocialPlatformTest.h"

namespace
{
using namespace ZorvaEngine::SocialPlatforms;
using namespace ZorvaEngine::SocialPlatforms::GameCenter;
using gamecentertest::CallbackKind;

// Gives the recorder's callback the delegate type that the call under test expects. The casts
// check nothing at run time, so Callback and kind have to be chosen as a pair, such as
// SocialAuthenticateCallback with kAuthenticate. The id comes back in the recorded answer: id 1 is
// recorded as "cb1(...)".
template <class Callback> Callback* NewCallback(int id, CallbackKind kind)
{
    return static_cast<Callback*>(reinterpret_cast<Tarvik::Object*>(gamecentertest::NewCallback(id, kind)));
}

class GameCenterPlatformTest : public SocialPlatformTest
{
protected:
    // A friend's record (flag 1) without an image. Only the id varies, so a test can tell which
    // record landed in which slot.
    static GcUserProfileData User(const char* id) { return GcUserProfileData{Text("name"), Text(id), 1, nullptr}; }
};

TEST_F(GameCenterPlatformTest, ASignInWithoutGameKitAnswersNotSupportedAtOnce)
{
    // Nothing has asked for the local user yet: the answer comes inside the call and still reaches the callback.
    ASSERT_EQ(nullptr, GameCenterPlatform::s_LocalPlayer);
    GameCenterPlatform* platform = Tarvik::New<GameCenterPlatform>();
    // Authenticate has one overload for each callback type. SocialAuthenticateCallback receives
    // the flag and an error text, while SocialResultCallback further down receives the flag alone,
    // which is why cb2 shows no text.
    platform->Authenticate(nullptr, NewCallback<SocialAuthenticateCallback>(1, CallbackKind::kAuthenticate));
    EXPECT_EQ(std::vector<std::string>{"cb1(False,GameCenter is not supported)"}, gamecentertest::Answers());
    // The slot is emptied along with the answer; if it still held cb1, the next authentication
    // answer would call that callback a second time.
    EXPECT_EQ(nullptr, GameCenterPlatform::s_PendingAuthCallback);
    EXPECT_FALSE(platform->GetLocalPlayer()->get_authenticated());

    gamecentertest::ClearCalls();
    platform->Authenticate(nullptr, NewCallback<SocialResultCallback>(2, CallbackKind::kResult));
    // A bare nullptr would fit both callback types and the call would be ambiguous, so the cast
    // picks the overload. A null callback records nothing, which leaves cb2 as the only answer.
    platform->Authenticate(nullptr, static_cast<SocialResultCallback*>(nullptr));
    EXPECT_EQ(std::vector<std::string>{"cb2(False)"}, gamecentertest::Answers());
}

TEST_F(GameCenterPlatformTest, AnAuthenticationAnswerBeforeAnyLocalUserReachesItsCallback)
{
    // Setting the slot directly stands for a sign-in whose answer comes later. No local user
    // exists at this point, so the wrapper has to create one before it can store the result.
    GameCenterPlatform::s_PendingAuthCallback = NewCallback<SocialAuthenticateCallback>(3, CallbackKind::kAuthenticate);
    GameCenterPlatform::AuthenticateCallbackWrapper(0, Text("offline"));
    EXPECT_EQ(std::vector<std::string>{"cb3(False,offline)"}, gamecentertest::Answers());
    EXPECT_EQ(nullptr, GameCenterPlatform::s_PendingAuthCallback);
    ASSERT_NE(nullptr, GameCenterPlatform::s_LocalPlayer);
    EXPECT_FALSE(GameCenterPlatform::s_LocalPlayer->get_authenticated());
    // Without a pending callback an answer fills the local user only.
    GameCenterPlatform::AuthenticateCallbackWrapper(1, nullptr);
    // The count stays at one because the first answer emptied the pending slot, although this
    // second answer reports success.
    EXPECT_EQ(1u, gamecentertest::Answers().size());
}

TEST_F(GameCenterPlatformTest, ProfileArraysAreKeptAtTheirSizeAndReplacedOtherwise)
{
    GameCenterPlatform::ClearUsers(2);
    // Kept to compare the array's identity later, not just its length or contents.
    Tarvik::Array<SocialUserProfile*>* delivered = GameCenterPlatform::s_LoadedProfiles;
    GameCenterPlatform::SetUser(User("u0"), 0);
    GameCenterPlatform::SetUser(User("u1"), 1);
    GameCenterPlatform::TriggerUsersCallbackWrapper(NewCallback<SocialProfilesCallback>(1, CallbackKind::kProfiles));
    EXPECT_EQ(std::vector<std::string>{"cb1([2])"}, gamecentertest::Answers());

    // ClearUsers goes by the length and does not empty a fitting array. Asking for 2 where 2 slots
    // exist changes nothing, so u1 stays in slot 1 until SetUser writes there; asking for 3 brings
    // a new array whose slots start out null.
    GameCenterPlatform::ClearUsers(2);
    EXPECT_EQ(delivered, GameCenterPlatform::s_LoadedProfiles) << "the same size keeps the array";
    EXPECT_EQ("u1", Utf8((*delivered)[1]->get_id())) << "and its entries until they are overwritten";
    GameCenterPlatform::ClearUsers(3);
    EXPECT_NE(delivered, GameCenterPlatform::s_LoadedProfiles);
    EXPECT_EQ(3, GameCenterPlatform::s_LoadedProfiles->Length());
    EXPECT_EQ(nullptr, (*GameCenterPlatform::s_LoadedProfiles)[0]);

    GameCenterPlatform::ClearFriends(0);
    EXPECT_EQ(0, GameCenterPlatform::s_FriendProfiles->Length());
    // With no array there is no length to compare, so this is a case of its own: a count of 0 must
    // still end in an empty array and not in null.
    GameCenterPlatform::s_FriendProfiles = nullptr;
    GameCenterPlatform::ClearFriends(0);
    ASSERT_NE(nullptr, GameCenterPlatform::s_FriendProfiles) << "a missing array is made";
}

TEST_F(GameCenterPlatformTest, AnImageOutsideTheProfilesChangesNothingAndIsLogged)
{
    GameCenterPlatform::ClearFriends(2);
    GameCenterPlatform::SetFriends(User("p0"), 0);
    GameCenterPlatform::SetFriends(User("p1"), 1);
    // The images are read before the refused call, because the records carry none and the test has
    // no texture of its own to compare with.
    ZorvaEngine::Texture2D* before0 = (*GameCenterPlatform::s_FriendProfiles)[0]->get_image();
    ZorvaEngine::Texture2D* before1 = (*GameCenterPlatform::s_FriendProfiles)[1]->get_image();
    ZorvaEngine::Texture2D* texture = Tarvik::New<ZorvaEngine::Texture2D>(8, 8);
    m_Log->Clear();
    GameCenterPlatform::SetFriendImage(texture, 5);
    // One refused profile image leaves two log entries, and only the one naming the index has its
    // text checked. A refused description image, in the next test, leaves a single entry.
    EXPECT_EQ(2u, m_Log->Entries().size());
    EXPECT_EQ(1, m_Log->Count("Game Center: no user profile 5 for an image"));
    EXPECT_EQ(before0, (*GameCenterPlatform::s_FriendProfiles)[0]->get_image());
    EXPECT_EQ(before1, (*GameCenterPlatform::s_FriendProfiles)[1]->get_image());
    GameCenterPlatform::SetFriendImage(texture, 1);
    EXPECT_EQ(texture, (*GameCenterPlatform::s_FriendProfiles)[1]->get_image());
    // Index 2 is the first one past an array of two. The record is dropped with a log entry that
    // gives the slot and the length, and no exception is raised.
    GameCenterPlatform::SetFriends(User("p9"), 2);
    EXPECT_EQ(1, m_Log->Count("Game Center: no user profile slot 2 of 2"));

    // The friends answer hands the platform's own array to the local user.
    GameCenterPlatform::TriggerFriendsCallbackWrapper(NewCallback<SocialResultCallback>(4, CallbackKind::kResult), 1);
    EXPECT_EQ(std::vector<std::string>{"cb4(True)"}, gamecentertest::Answers());
    // The pointers are equal, so a profile stored later in s_FriendProfiles also shows through
    // get_friends() until one side gets another array.
    EXPECT_EQ(GameCenterPlatform::s_FriendProfiles, GameCenterPlatform::s_LocalPlayer->get_friends());
}

TEST_F(GameCenterPlatformTest, DescriptionsFillTheirArrayAndAreHandedOverAsIt)
{
    GameCenterPlatform::ClearAchievementDescriptions(2);
    Tarvik::Array<SocialAchievementDescription*>* descriptions = GameCenterPlatform::s_AchievementDescriptions;
    const GcAchievementDescriptionData record = {Text("d1"), Text("T"), nullptr, Text("a"), Text("u"), 0, 5};
    GameCenterPlatform::SetAchievementDescription(record, 1);
    // Descriptions are stricter than profiles: a record past the end raises an exception, where
    // SetFriends only logs.
    EXPECT_EQ("System.IndexOutOfRangeException",
              RaisedBy([&] { GameCenterPlatform::SetAchievementDescription(record, 2); }));
    ZorvaEngine::Texture2D* texture = Tarvik::New<ZorvaEngine::Texture2D>(8, 8);
    m_Log->Clear();
    // A late image for a missing slot is logged, not raised. The next call succeeds because slot 1
    // was filled above; slot 0 is still null.
    GameCenterPlatform::SetAchievementDescriptionImage(texture, 3);
    EXPECT_EQ(1u, m_Log->Entries().size());
    GameCenterPlatform::SetAchievementDescriptionImage(texture, 1);
    EXPECT_EQ(texture, (*descriptions)[1]->get_image());
    GameCenterPlatform::ClearAchievementDescriptions(2);
    EXPECT_EQ(descriptions, GameCenterPlatform::s_AchievementDescriptions);

    GameCenterPlatform::TriggerAchievementDescriptionCallback(
        NewCallback<SocialDescriptionsCallback>(5, CallbackKind::kDescriptions));
    // The recorded "[2]" is the array's length and not the number of filled slots: slot 0 was
    // never set.
    EXPECT_EQ(std::vector<std::string>{"cb5([2])"}, gamecentertest::Answers());
    m_Log->Clear();
    GameCenterPlatform::ClearAchievementDescriptions(0);
    // An empty result is logged only when somebody waits for it. Without a callback there is
    // neither a log entry nor an answer; with one, the entry is written and the callback still
    // receives the empty array.
    GameCenterPlatform::TriggerAchievementDescriptionCallback(nullptr);
    EXPECT_EQ(0u, m_Log->Entries().size()) << "no callback: nothing";
    GameCenterPlatform::TriggerAchievementDescriptionCallback(
        NewCallback<SocialDescriptionsCallback>(6, CallbackKind::kDescriptions));
    EXPECT_EQ(1, m_Log->Count("Game Center: no achievement descriptions were loaded"));
    EXPECT_EQ("cb6([0])", gamecentertest::Answers().back());
}

TEST_F(GameCenterPlatformTest, AchievementsAndScoresArriveConvertedInRecordOrder)
{
    // The two records have opposite completed and hidden flags, so a conversion that swapped the
    // two fields would fail. The 60 seconds of the first become minute 1 of its date.
    Tarvik::Array<GcAchievementData>* achievements = Tarvik::Array<GcAchievementData>::New(2);
    (*achievements)[0] = GcAchievementData{Text("a0"), 100.0, 1, 0, 60};
    (*achievements)[1] = GcAchievementData{Text("a1"), 20.0, 0, 1, 0};
    // A lambda is used here because the recorder's answer shows just the length, while this test
    // needs the converted entries. ASSERT_EQ may stand in it since it returns void; a failure
    // there leaves the lambda, not the whole test.
    SocialAchievementsCallback* onAchievements = SocialAchievementsCallback::FromLambda(
        [](Tarvik::Array<SocialAchievement*>* got)
        {
            ASSERT_EQ(2, got->Length());
            EXPECT_EQ("a0", (*got)[0]->get_id()->ToUtf8());
            EXPECT_TRUE((*got)[0]->get_completed());
            EXPECT_EQ(1, (*got)[0]->get_lastReportedDate().Minute());
            EXPECT_EQ("a1", (*got)[1]->get_id()->ToUtf8());
            EXPECT_TRUE((*got)[1]->get_hidden());
        });
    GameCenterPlatform::AchievementCallbackWrapper(onAchievements, achievements);
    m_Log->Clear();
    GameCenterPlatform::AchievementCallbackWrapper(
        NewCallback<SocialAchievementsCallback>(1, CallbackKind::kAchievements),
        Tarvik::Array<GcAchievementData>::New(0));
    EXPECT_EQ(1, m_Log->Count("Game Center: no achievements were loaded"));
    GameCenterPlatform::AchievementCallbackWrapper(nullptr, achievements);

    Tarvik::Array<GcScoreData>* scores = Tarvik::Array<GcScoreData>::New(2);
    (*scores)[0] = GcScoreData{Text("hi"), 9, 0, 0, Text("9"), Text("p0"), 1};
    (*scores)[1] = GcScoreData{Text("hi"), 3, 0, 0, Text("3"), Text("p1"), 2};
    GameCenterPlatform::ScoreLoaderCallbackWrapper(NewCallback<SocialScoresCallback>(2, CallbackKind::kScores), scores);
    GameCenterPlatform::ScoreLoaderCallbackWrapper(nullptr, scores);
    // Two answers in total: the lambda above does not record, and the calls with a null callback
    // add nothing.
    EXPECT_EQ((std::vector<std::string>{"cb1([0])", "cb2([2])"}), gamecentertest::Answers());
}

TEST_F(GameCenterPlatformTest, ResultAnswersAndTheResetCallbackWhichIsKept)
{
    // The list compiles only while the three wrappers share one signature, so a change to one of
    // them shows up here.
    for (auto* wrapper : {&GameCenterPlatform::ProgressCallbackWrapper, &GameCenterPlatform::ScoreCallbackWrapper,
                          &GameCenterPlatform::LeaderboardCallbackWrapper})
    {
        // The ids 1 and 2 are used again in each round, so the answers of the round before have to
        // go first.
        gamecentertest::ClearCalls();
        wrapper(NewCallback<SocialResultCallback>(1, CallbackKind::kResult), 1);
        wrapper(NewCallback<SocialResultCallback>(2, CallbackKind::kResult), 0);
        wrapper(nullptr, 1);
        EXPECT_EQ((std::vector<std::string>{"cb1(True)", "cb2(False)"}), gamecentertest::Answers());
    }

    gamecentertest::ClearCalls();
    GameCenterPlatform::ResetAllAchievements(NewCallback<SocialResultCallback>(3, CallbackKind::kResult));
    EXPECT_TRUE(gamecentertest::Answers().empty()) << "no GameKit: no answer";
    GameCenterPlatform::TriggerResetAchievementCallback(1);
    // The second trigger reaches cb3 again: the reset callback stays in its slot after an answer,
    // unlike s_PendingAuthCallback, which is emptied.
    GameCenterPlatform::TriggerResetAchievementCallback(0);
    EXPECT_EQ((std::vector<std::string>{"cb3(True)", "cb3(False)"}), gamecentertest::Answers());
    EXPECT_NE(nullptr, GameCenterPlatform::s_PendingResetCallback);
}
} // namespace
