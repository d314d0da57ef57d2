/*
 * Signs the local player in and answers scripts' questions about them. Authenticate answers at
 * once when the outcome is already known; otherwise it installs a handler that may show the
 * sign-in view, then loads the photo and queues the result. The name, ID and age getters ask
 * GameKit anew on each call, while the user image is kept in the singleton under BridgeMutex,
 * because the photo's completion and the script's getter both replace it.
 */
#include "PlatformDependent/iPhonePlayer/GameCenter/GcLocalUser.h"

#include "Classes/ZorvaAppController.h"
#include "Platform/iOS/GameKit/GKPlayer.h"
#include "Platform/iOS/ViewController.h"
#include "PlatformDependent/iPhonePlayer/GameCenter/GameCenterCallbacks.h"
#include "PlatformDependent/iPhonePlayer/GameCenter/GameCenterRecords.h"
#include "PlatformDependent/iPhonePlayer/GameCenter/GameKitLoader.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"

namespace GameCenter
{
namespace
{
const char kAuthenticateCallback[] = "AuthenticateCallbackWrapper";

std::shared_ptr<ios::GKLocalPlayer> GameKitLocalPlayer()
{
    return GameKitClass(kGKLocalPlayer) != nullptr ? ios::GKLocalPlayer::localPlayer() : nullptr;
}

// A null error becomes a null script string; that covers success as well as a failure for which
// GameKit gave no error.
ScriptingArguments AuthenticateResultArguments(bool success, const char* error)
{
    ScriptingArguments arguments;
    arguments.AddInt(success ? 1 : 0);
    if (error != nullptr)
        arguments.AddString(error);
    else
        arguments.AddString(ScriptingStringPtr(nullptr));
    return arguments;
}

// The photo is loaded once signed in; its texture becomes the user image before the success is queued.
void LoadPhotoThenQueueSuccess(ios::GKLocalPlayer& player)
{
    player.loadPhotoForSize(0,
                            [](std::shared_ptr<ios::Image> photo, ios::GKErrorRef error)
                            {
                                GameCenterScriptScope scope;
                                // Stored before queuing, so a script that reacts to the success
                                // already finds the image through GetUserImage. A failed photo
                                // load stores a blank one and the sign-in still counts as a
                                // success.
                                GcLocalUser::GetInstance().SetUserImage(TextureFromPhotoResult(photo, error));
                                GameCenterQueueCallback(kAuthenticateCallback, ScriptingGCHandle(),
                                                        AuthenticateResultArguments(true, nullptr));
                            });
}
} // namespace

std::mutex& BridgeMutex()
{
    static std::mutex s_Mutex;
    return s_Mutex;
}

GcLocalUser& GcLocalUser::GetInstance()
{
    static GcLocalUser s_Instance;
    return s_Instance;
}

// Support is decided once, when the singleton is first used, and this lookup may be what loads
// GameKit.
GcLocalUser::GcLocalUser() : m_Supported(GameKitClass(kGKLocalPlayer) != nullptr), m_Domain(GetScriptingDomain()) {}

void GcLocalUser::Authenticate()
{
    if (!m_Supported)
    {
        GameCenterInvokeCallback(kAuthenticateCallback,
                                 AuthenticateResultArguments(false, "GameCenter is not supported"));
        return;
    }
    const std::shared_ptr<ios::GKLocalPlayer> player = GameKitLocalPlayer();
    if (player->isAuthenticated())
    {
        // This shortcut loads no photo; the user image stays whatever it was.
        GameCenterInvokeCallback(kAuthenticateCallback, AuthenticateResultArguments(true, nullptr));
        return;
    }
    // The handler keeps the player weakly: the player keeps the handler.
    std::weak_ptr<ios::GKLocalPlayer> weakPlayer = player;
    // The handler can run more than once for one sign-in: first with a view to present, then
    // without one when there is a result. It may capture this because the instance is a
    // function-local static.
    player->setAuthenticateHandler(
        [this, weakPlayer](ios::ViewController* viewController, ios::GKErrorRef error)
        {
            if (viewController != nullptr)
            {
                if (ios::ViewController* root = ZorvaGetRootViewController())
                    root->presentViewController(viewController);
                m_ShowingSignInView = true;
                SetPlayerFocus(false, false);
                // No answer yet: the result comes with a later call that has no view.
                return;
            }
            // The focus is given back only if the sign-in view took it, so a sign-in that needed
            // no view leaves it alone.
            if (m_ShowingSignInView)
            {
                SetPlayerFocus(true, false);
                m_ShowingSignInView = false;
            }
            const std::shared_ptr<ios::GKLocalPlayer> signedIn = weakPlayer.lock();
            if (signedIn == nullptr)
                return;
            if (signedIn->isAuthenticated())
                LoadPhotoThenQueueSuccess(*signedIn);
            else
            {
                GameCenterScriptScope scope;
                GameCenterQueueCallback(kAuthenticateCallback, ScriptingGCHandle(),
                                        AuthenticateResultArguments(
                                            false, error != nullptr ? error->localizedDescription.c_str() : nullptr));
            }
        });
}

bool GcLocalUser::GetAuthenticated() const
{
    const std::shared_ptr<ios::GKLocalPlayer> player = m_Supported ? GameKitLocalPlayer() : nullptr;
    return player != nullptr && player->isAuthenticated();
}

core::string GcLocalUser::GetUserName() const
{
    const std::shared_ptr<ios::GKLocalPlayer> player = m_Supported ? GameKitLocalPlayer() : nullptr;
    const std::optional<std::string> alias = player != nullptr ? player->alias() : std::nullopt;
    // A missing alias reads as an empty string, the same as having no player. The copy through
    // c_str() ends at the first zero byte.
    return alias ? core::string(alias->c_str()) : core::string();
}

core::string GcLocalUser::GetUserID() const
{
    const std::shared_ptr<ios::GKLocalPlayer> player = m_Supported ? GameKitLocalPlayer() : nullptr;
    const std::optional<std::string> identifier = player != nullptr ? player->playerID() : std::nullopt;
    return identifier ? core::string(identifier->c_str()) : core::string();
}

bool GcLocalUser::GetIsUnderage() const
{
    const std::shared_ptr<ios::GKLocalPlayer> player = m_Supported ? GameKitLocalPlayer() : nullptr;
    return player != nullptr && player->isUnderage();
}

ScriptingObjectPtr GcLocalUser::GetUserImage()
{
    // Asked before locking, so the mutex is not held during the call into GameKit.
    const bool authenticated = GetAuthenticated();
    std::lock_guard<std::mutex> lock(BridgeMutex());
    if (authenticated && !m_UserImage.IsEmpty())
        return m_UserImage.GetCachedObject();
    // While nobody is signed in, each call makes a new blank image and stores it over the previous
    // one.
    ScriptingObjectPtr image = CreateBlankUserImage();
    // Set directly because SetUserImage would lock BridgeMutex again, and a std::mutex must not be
    // locked twice by the same thread.
    m_UserImage.AcquireStrong(image);
    return image;
}

void GcLocalUser::SetUserImage(ScriptingObjectPtr texture)
{
    std::lock_guard<std::mutex> lock(BridgeMutex());
    // The strong handle keeps the texture from being collected while no script refers to it.
    m_UserImage.AcquireStrong(texture);
}

void GcLocalUser::Forget()
{
    std::lock_guard<std::mutex> lock(BridgeMutex());
    m_UserImage.Release();
    // With the flag cleared, the handler's next call without a view does not change the focus.
    m_ShowingSignInView = false;
}
} // namespace GameCenter
