// Authentication and the local player: an immediate answer when already signed in, the sign-in view taking
// the focus away and giving it back, the photo loaded before a success is queued, failures queued with their
// text, and the local player's facts and image.

#include "PlatformDependent/iPhonePlayer/GameCenter/Tests/GameCenterBridgeTest.h"

namespace
{
// Reaches the local player through the script entry points, so the tests see the same values and
// images as a script does.
class GameCenterAuthenticationTest : public GameCenterBridgeTest
{
protected:
    static void Authenticate() { Call<GameCenterPlatform_Authenticate_Function>(kPlatform, "Authenticate()")(); }
    static std::string UserName()
    {
        return ScriptingStringToUtf8(
                   Call<GameCenterPlatform_Internal_UserName_Function>(kPlatform, "Internal_UserName()")())
            .c_str();
    }
    static ScriptingObjectPtr UserImage()
    {
        return Call<GameCenterPlatform_GetUserImage_Function>(kPlatform, "GetUserImage()")();
    }
    // The native texture behind a script object. Tests compare these pointers to tell whether two
    // calls returned the same image or a new one.
    static Texture2D* NativeOf(ScriptingObjectPtr texture)
    {
        return static_cast<Texture2D*>(static_cast<Object*>(ScriptingObjectGetCachedPtr(texture)));
    }
};

TEST_F(GameCenterAuthenticationTest, AlreadySignedInAnswersAtOnceAndInstallsNoHandler)
{
    const std::shared_ptr<ios::GKLocalPlayer>& player = ios::GKLocalPlayer::localPlayer();
    // The player signs in before Authenticate is called, which is the condition for the immediate
    // answer.
    player->signIn("G:1", "Ann");
    player->setUnderage(true);
    Authenticate();
    const std::vector<gamecentertest::Call> calls = gamecentertest::Calls();
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ("AuthenticateCallbackWrapper(1,null)", calls[0].text);
    EXPECT_TRUE(calls[0].mainThread);
    EXPECT_EQ(0, player->authenticateHandlerInstallCount());
    // The answer was a direct call on the main thread, so nothing waits in the queue.
    EXPECT_EQ(0u, GameCenterQueuedCallbackCount());

    EXPECT_TRUE(Call<GameCenterPlatform_GetAuthenticated_Function>(kPlatform, "GetAuthenticated()")());
    EXPECT_TRUE(Call<GameCenterPlatform_GetIsUnderage_Function>(kPlatform, "GetIsUnderage()")());
    EXPECT_EQ("Ann", UserName());
    EXPECT_EQ("G:1", std::string(ScriptingStringToUtf8(Call<GameCenterPlatform_Internal_UserID_Function>(
                                                           kPlatform, "Internal_UserID()")())
                                     .c_str()));
}

TEST_F(GameCenterAuthenticationTest, SignInViewTakesTheFocusAndASuccessIsQueuedAfterThePhoto)
{
    const std::shared_ptr<ios::GKLocalPlayer>& player = ios::GKLocalPlayer::localPlayer();
    // 40x40 differs from the 76x76 blank image, so the width checked at the end tells the photo
    // from a blank.
    player->setPhoto(gamecentertest::MakeImage(40, 40));
    Authenticate();
    EXPECT_TRUE(Texts().empty());
    ASSERT_TRUE(player->hasAuthenticateHandler());

    ios::ViewController signIn;
    // A handler call with a view is a request to show it, not an answer: the view is presented on
    // the root controller and the player loses the focus.
    player->callAuthenticateHandler(&signIn, nullptr);
    EXPECT_EQ(&signIn, m_Root.presentedViewController());
    EXPECT_FALSE(IsPlayerFocused());

    player->signIn("G:2", "Bo");
    // No view and no error, with a player signed in, means success. The focus returns at once, but
    // the script's answer is held back until the photo has loaded.
    player->callAuthenticateHandler(nullptr, nullptr);
    EXPECT_TRUE(IsPlayerFocused());
    EXPECT_EQ(0u, GameCenterQueuedCallbackCount()) << "the success waits for the photo";
    ASSERT_EQ(std::vector<std::string>{"loadPhotoForSize:withCompletionHandler: G:2"},
              ios::GameKitPendingCompletions());
    EXPECT_EQ(std::vector<int>{0}, ios::GKPlayer::PhotoSizesAsked());

    Complete("loadPhotoForSize:withCompletionHandler:");
    // The photo's completion only queues the answer; the next frame delivers it on the main
    // thread.
    EXPECT_EQ(1u, GameCenterQueuedCallbackCount());
    EXPECT_TRUE(Texts().empty());
    Frame();
    const std::vector<gamecentertest::Call> calls = gamecentertest::Calls();
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ("AuthenticateCallbackWrapper(1,null)", calls[0].text);
    EXPECT_TRUE(calls[0].mainThread);

    // The held image is the photo now, as long as the player is signed in.
    Texture2D* image = NativeOf(UserImage());
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(40, image->GetDataWidth());
    // While signed in, repeated calls return the same texture, unlike the blank images of a
    // signed-out player.
    EXPECT_EQ(image, NativeOf(UserImage()));
}

TEST_F(GameCenterAuthenticationTest, FailuresAreQueuedWithTheirText)
{
    struct Case
    {
        ios::GKErrorRef error;
        const char* expected;
    };
    // The second case has neither an error nor a signed-in player: it still counts as a failure,
    // and its text is null.
    const Case cases[] = {
        {std::make_shared<ios::GKError>(ios::GKError{"The player cancelled"}),
         "AuthenticateCallbackWrapper(0,The player cancelled)"},
        {nullptr, "AuthenticateCallbackWrapper(0,null)"},
    };
    // One call is enough for both cases, because the installed handler stays in place and can be
    // called again.
    Authenticate();
    for (const Case& test : cases)
    {
        gamecentertest::ClearCalls();
        ios::GKLocalPlayer::localPlayer()->callAuthenticateHandler(nullptr, test.error);
        // Only a success loads a photo, so a failure is queued without waiting for any completion.
        EXPECT_TRUE(ios::GameKitPendingCompletions().empty()) << "no photo without a player";
        DeliverAll();
        EXPECT_EQ(std::vector<std::string>{test.expected}, Texts());
        EXPECT_TRUE(IsPlayerFocused()) << "no sign-in view was shown";
    }
}

TEST_F(GameCenterAuthenticationTest, WithoutASignedInPlayerEveryImageIsANewBlankOne)
{
    ScriptingObjectPtr first = UserImage();
    ScriptingObjectPtr second = UserImage();
    // Checked after the second image was made: the first texture still has its native object
    // although it is no longer the held one.
    ASSERT_NE(nullptr, NativeOf(first));
    ASSERT_NE(nullptr, NativeOf(second));
    EXPECT_NE(NativeOf(first), NativeOf(second));
    EXPECT_EQ(76, NativeOf(second)->GetDataWidth());
    EXPECT_EQ(76, NativeOf(second)->GetDataHeight());
    EXPECT_EQ(5, int(NativeOf(second)->GetTextureFormat()));
    // Without a signed-in player the name reads as an empty string.
    EXPECT_EQ("", UserName());
}
} // namespace
