// Friends and other players: the newer and the older friends call, players by identifier with their photos in
// completion order, failed photos still counted, and two requests at once each ending exactly once.

#include "PlatformDependent/iPhonePlayer/GameCenter/Tests/GameCenterBridgeTest.h"

namespace
{
// Calls the bridge's native friends and users functions under the names scripts resolve, then
// compares the recorded script calls as texts. A request runs in stages: the completion that
// brings the players writes each entry with a 76x76 image and starts the photos, each photo's
// completion replaces one image, and the last one queues the trigger, which a frame delivers. A
// later stage's completion is not pending until the earlier one has run, so the order of the
// Complete calls matters. The names below also serve to withdraw a selector or make it fail, so
// they must be exact.
const char kFriendPlayers[] = "loadFriendPlayersWithCompletionHandler:";
const char kFriendIDs[] = "loadFriendsWithCompletionHandler:";
const char kPlayersByID[] = "loadPlayersForIdentifiers:withCompletionHandler:";

class GameCenterPlayersTest : public GameCenterBridgeTest
{
protected:
    // The resolved name includes the parameter list, and the function type must agree with it,
    // since the lookup returns an untyped pointer.
    static void LoadFriends(int callbackID)
    {
        Call<GameCenterPlatform_LoadFriends_Function>(kPlatform, "LoadFriends(System.Object)")(
            gamecentertest::NewCallback(callbackID));
    }
    // Builds the System.String array a script would pass. With no identifiers it is an array of
    // length zero, not null.
    static void LoadUsers(const std::vector<const char*>& ids, int callbackID)
    {
        ScriptingArrayPtr array = ScriptingArrayNew(ScriptingClassFromName(ScriptingCorlibImage(), "System", "String"),
                                                    sizeof(void*), int64_t(ids.size()));
        // Each element is a pointer-sized slot, written directly with a new string.
        for (size_t i = 0; i < ids.size(); ++i)
            *static_cast<ScriptingStringPtr*>(ScriptingArrayElementPtr(array, sizeof(void*), int64_t(i))) =
                ScriptingStringNew(ids[i]);
        Call<GameCenterPlatform_Internal_LoadUsers_Function>(kPlatform,
                                                             "Internal_LoadUsers(System.String[],System.Object)")(
            array, gamecentertest::NewCallback(callbackID, gamecentertest::CallbackKind::kProfiles));
    }
};

// A failed call and an empty list look the same to the script: the trigger comes with the same
// arguments in both cases.
TEST_F(GameCenterPlayersTest, NoFriendsEndTheRequestWithACountOfZero)
{
    struct Case
    {
        bool newerCall;
        bool fails;
        // The newer call also clears the friends to zero entries, while the older one goes
        // straight to the trigger.
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {true, false, {"ClearFriends(0)", "TriggerFriendsCallbackWrapper(cb1,1)"}},
        {true, true, {"ClearFriends(0)", "TriggerFriendsCallbackWrapper(cb1,1)"}},
        {false, false, {"TriggerFriendsCallbackWrapper(cb1,1)"}},
        {false, true, {"TriggerFriendsCallbackWrapper(cb1,1)"}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::string(test.newerCall ? "newer" : "older") + (test.fails ? ", failing" : ""));
        // Every round starts over, because a round may withdraw a selector or plan a failure, and
        // the texts are compared as a whole.
        ios::ResetGameKit();
        gamecentertest::ClearCalls();
        if (!test.newerCall)
            ios::GameKitClassOf("GKLocalPlayer").withdrawSelector(kFriendPlayers);
        // Set before the request, and on the selector this round will really use.
        if (test.fails)
            ios::FailNextGameKitCall(test.newerCall ? kFriendPlayers : kFriendIDs, "offline");
        LoadFriends(1);
        Complete(test.newerCall ? kFriendPlayers : kFriendIDs);
        // With no friends, the older call does not go on to load players by identifier, and
        // neither call starts a photo.
        EXPECT_TRUE(ios::GameKitPendingCompletions().empty());
        DeliverAll();
        EXPECT_EQ(test.expected, Texts());
    }
}

TEST_F(GameCenterPlayersTest, ThreeFriendsGetTheirPhotosInCompletionOrderAndOneTriggerAfterTheLast)
{
    ios::GKLocalPlayer::localPlayer()->setFriends({gamecentertest::KnownPlayer("p0", "Ann", 30),
                                                   gamecentertest::KnownPlayer("p1", "Bo", 31),
                                                   gamecentertest::KnownPlayer("p2", nullptr, 0)});
    LoadFriends(7);
    Complete(kFriendPlayers);
    // An entry reads name, identifier, friend flag and image size, followed by its index. All
    // three are written within the one completion, before any photo has arrived.
    EXPECT_EQ((std::vector<std::string>{"ClearFriends(3)", "SetFriends({Ann,p0,1,76x76},0)",
                                        "SetFriends({Bo,p1,1,76x76},1)", "SetFriends({null,p2,1,76x76},2)"}),
              Texts());
    // The entries are written on the thread that runs the completion, not handed over to the main
    // thread.
    for (const gamecentertest::Call& call : gamecentertest::Calls())
        EXPECT_FALSE(call.mainThread) << call.text;

    gamecentertest::ClearCalls();
    Complete("loadPhotoForSize:withCompletionHandler: p2");
    Complete("loadPhotoForSize:withCompletionHandler: p0");
    EXPECT_EQ(0u, GameCenterQueuedCallbackCount()) << "one photo still loads";
    Complete("loadPhotoForSize:withCompletionHandler: p1");
    EXPECT_EQ(1u, GameCenterQueuedCallbackCount());
    // One callback is queued, so the first frame delivers it and the second must not repeat the
    // trigger.
    Frame();
    Frame();
    // The index follows the friends' list, not the order of arrival: p2 ends first and still goes
    // to index 2. It has no photo, so its image stays 76x76.
    EXPECT_EQ((std::vector<std::string>{"SetFriendImage(76x76,2)", "SetFriendImage(30x30,0)", "SetFriendImage(31x31,1)",
                                        "TriggerFriendsCallbackWrapper(cb7,1)"}),
              Texts());
    // Unlike the entries, the trigger is run by a frame and so arrives on the main thread.
    EXPECT_TRUE(gamecentertest::Calls().back().mainThread);
}

// One stage more than the newer call: first the identifiers, then the players for them, then the
// photos. The script sees the same calls in the end.
TEST_F(GameCenterPlayersTest, TheOlderCallLoadsTheFriendsByTheirIdentifiers)
{
    ios::GameKitClassOf("GKLocalPlayer").withdrawSelector(kFriendPlayers);
    ios::GKLocalPlayer::localPlayer()->setFriends({gamecentertest::KnownPlayer("p0", "Ann", 30)});
    LoadFriends(2);
    Complete(kFriendIDs);
    Complete(kPlayersByID);
    Complete("loadPhotoForSize:withCompletionHandler: p0");
    DeliverAll();
    EXPECT_EQ((std::vector<std::string>{"ClearFriends(1)", "SetFriends({Ann,p0,1,76x76},0)", "SetFriendImage(30x30,0)",
                                        "TriggerFriendsCallbackWrapper(cb2,1)"}),
              Texts());
}

// There is nothing to ask GameKit for, yet the callback still goes through the queue and waits for
// a frame. The script's users are not cleared in this case.
TEST_F(GameCenterPlayersTest, UsersWithoutIdentifiersEndAtOnce)
{
    LoadUsers({}, 3);
    EXPECT_EQ(1u, GameCenterQueuedCallbackCount()) << "queued before the call returned";
    EXPECT_TRUE(ios::GameKitPendingCompletions().empty());
    DeliverAll();
    EXPECT_EQ(std::vector<std::string>{"TriggerUsersCallbackWrapper(cb3)"}, Texts());
}

TEST_F(GameCenterPlayersTest, UsersAreFriendsWhenTheLocalPlayersFriendsNameThemAndAFailedPhotoStillCounts)
{
    std::shared_ptr<ios::GKPlayer> friendly = gamecentertest::KnownPlayer("u1", "Cy", 20);
    std::shared_ptr<ios::GKPlayer> stranger = gamecentertest::KnownPlayer("u2", "Di", 0);
    // The photo ends with an error instead of an image. It must still be counted, or the request
    // would wait for it and keep its callback.
    stranger->setPhoto(nullptr, "no photo");
    ios::GKLocalPlayer::localPlayer()->setFriends({friendly});
    LoadUsers({"u1", "nobody", "u2"}, 4);
    Complete(kPlayersByID);
    // The friends are asked for after the players have arrived, to set the flags: u1 is among them
    // and gets 1, u2 is not and gets 0.
    Complete(kFriendPlayers);
    Complete("loadPhotoForSize:withCompletionHandler: u2");
    Complete("loadPhotoForSize:withCompletionHandler: u1");
    DeliverAll();
    // Nobody is known under the second identifier, so two users are announced for three asked. The
    // indices count the players found: u2 was third in the request and is at index 1.
    EXPECT_EQ((std::vector<std::string>{"ClearUsers(2)", "SetUser({Cy,u1,1,76x76},0)", "SetUser({Di,u2,0,76x76},1)",
                                        "SetUserImage(76x76,1)", "SetUserImage(20x20,0)",
                                        "TriggerUsersCallbackWrapper(cb4)"}),
              Texts());
}

// The local player's friends are left unset and no completion for them is run, so the flag 1 can
// come only from the player itself.
TEST_F(GameCenterPlayersTest, WithoutTheNewerCallUsersAskTheirOwnFriendFlag)
{
    ios::GameKitClassOf("GKLocalPlayer").withdrawSelector(kFriendPlayers);
    gamecentertest::KnownPlayer("u1", "Cy", 20)->setIsFriend(true);
    LoadUsers({"u1"}, 5);
    Complete(kPlayersByID);
    Complete("loadPhotoForSize:withCompletionHandler: u1");
    DeliverAll();
    EXPECT_EQ((std::vector<std::string>{"ClearUsers(1)", "SetUser({Cy,u1,1,76x76},0)", "SetUserImage(20x20,0)",
                                        "TriggerUsersCallbackWrapper(cb5)"}),
              Texts());
}

// Friends (three photos) and users (two) at once: each request counts its own photos, so neither ends early
// and both end exactly once, also when their photos arrive on several threads at the same time.
TEST_F(GameCenterPlayersTest, FriendsAndUsersLoadingAtOnceEachEndExactlyOnce)
{
    for (const bool together : {false, true})
    {
        SCOPED_TRACE(together ? "photos at the same time" : "photos interleaved");
        // Both rounds use the callbacks 1 and 2 and expect one trigger of each, so the calls of
        // the first round must not remain.
        ios::ResetGameKit();
        gamecentertest::ClearCalls();
        ios::GKLocalPlayer::localPlayer()->setFriends({gamecentertest::KnownPlayer("f1", "A", 8),
                                                       gamecentertest::KnownPlayer("f2", "B", 8),
                                                       gamecentertest::KnownPlayer("f3", "C", 8)});
        gamecentertest::KnownPlayer("u1", "D", 8);
        gamecentertest::KnownPlayer("u2", "E", 8);
        LoadFriends(1);
        LoadUsers({"u1", "u2"}, 2);
        Complete(kFriendPlayers);
        Complete(kPlayersByID);
        // The second friends' list is the one the users asked for once their players were loaded.
        // Their two photos start after it.
        Complete(kFriendPlayers);
        // Three photos of friends and two of users. The indices 0 to 4 used below need all five to
        // be pending.
        ASSERT_EQ(5u, ios::GameKitPendingCompletions().size());
        if (together)
        {
            ios::RunGameKitCompletionsTogether({0, 1, 2, 3, 4});
        }
        else
        {
            Complete("loadPhotoForSize:withCompletionHandler: f1");
            Complete("loadPhotoForSize:withCompletionHandler: u1");
            // One photo of each request has ended. A count shared by both would already have
            // reached the two that the users wait for.
            EXPECT_EQ(0u, GameCenterQueuedCallbackCount()) << "two photos end neither request";
            Complete("loadPhotoForSize:withCompletionHandler: f2");
            EXPECT_EQ(0u, GameCenterQueuedCallbackCount());
            Complete("loadPhotoForSize:withCompletionHandler: u2");
            // The photo of f3 is still loading, so this one callback is the users'.
            EXPECT_EQ(1u, GameCenterQueuedCallbackCount()) << "the users' two photos end the users";
            Complete("loadPhotoForSize:withCompletionHandler: f3");
        }
        DeliverAll();
        const std::vector<std::string> texts = Texts();
        // Counted instead of compared in order, since the order of the calls is open when the
        // photos end on several threads.
        EXPECT_EQ(1, std::count(texts.begin(), texts.end(), "TriggerFriendsCallbackWrapper(cb1,1)"));
        EXPECT_EQ(1, std::count(texts.begin(), texts.end(), "TriggerUsersCallbackWrapper(cb2)"));
        EXPECT_EQ(3, std::count_if(texts.begin(), texts.end(),
                                   [](const std::string& text) { return text.rfind("SetFriendImage(", 0) == 0; }));
        EXPECT_EQ(2, std::count_if(texts.begin(), texts.end(),
                                   [](const std::string& text) { return text.rfind("SetUserImage(", 0) == 0; }));
        // Every image of a request reached the script before its trigger.
        const auto friendsTrigger = std::find(texts.begin(), texts.end(), "TriggerFriendsCallbackWrapper(cb1,1)");
        // Looks from the trigger to the end of the list. Without a trigger the range would be
        // empty and pass, which the count above rules out.
        EXPECT_TRUE(std::none_of(friendsTrigger, texts.end(),
                                 [](const std::string& text) { return text.rfind("SetFriendImage(", 0) == 0; }));
    }
}
} // namespace
