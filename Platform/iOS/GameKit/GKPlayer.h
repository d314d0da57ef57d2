#pragma once
// Stand-ins for Game Center's players: any player (identifier, alias, the older is-friend property and a
// photo), the players the service knows by identifier, and the one local player with its sign-in state,
// its authenticate handler and its friends through the newer and the older call.
//
// Tests make the players and the local player's state. GameKit calls the authenticate handler on the main
// thread (tests call it, as the service would after a sign-in step); every other completion waits until the
// test runs it (GameKitFramework.h). A missing text (nil) is an empty optional.

#include "Platform/iOS/GameKit/GameKitFramework.h"
#include "Platform/iOS/Image.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ios
{
class ViewController;
class GKPlayer;
typedef std::vector<std::shared_ptr<GKPlayer>> GKPlayerArray;

class GKPlayer
{
public:
    typedef std::function<void(std::shared_ptr<Image> photo, GKErrorRef error)> PhotoCompletion;
    typedef std::function<void(GKPlayerArray players, GKErrorRef error)> PlayersCompletion;

    GKPlayer(std::optional<std::string> playerID, std::optional<std::string> alias);
    virtual ~GKPlayer() = default;
    GKPlayer(const GKPlayer&) = delete;
    GKPlayer& operator=(const GKPlayer&) = delete;

    std::optional<std::string> playerID() const;
    std::optional<std::string> alias() const;
    // The older API's property.
    bool isFriend() const { return m_IsFriend.load(std::memory_order_relaxed); }
    bool respondsToSelector(std::string_view selector) const;

    // loadPhotoForSize:withCompletionHandler:; the photo and the error are the player's (below).
    void loadPhotoForSize(int size, PhotoCompletion completion) const;
    // loadPlayersForIdentifiers:withCompletionHandler: on the class: the known players among the
    // identifiers, in the identifiers' order (unknown ones left out).
    static void loadPlayersForIdentifiers(const std::vector<std::string>& identifiers, PlayersCompletion completion);

    // Tests.
    void setIsFriend(bool value) { m_IsFriend.store(value, std::memory_order_relaxed); }
    // What a photo load gives: the photo (null for none) and an error (none when empty).
    void setPhoto(std::shared_ptr<Image> photo, std::optional<std::string> error = std::nullopt);
    // The service knows the player by its identifier from now on.
    static void AddKnownPlayer(const std::shared_ptr<GKPlayer>& player);
    // The photo sizes asked for, over every player, in order.
    static std::vector<int> PhotoSizesAsked();

protected:
    GKPlayer(const char* className, std::optional<std::string> playerID, std::optional<std::string> alias);
    void setIdentity(std::optional<std::string> playerID, std::optional<std::string> alias);

private:
    const GKClass& m_Class;
    mutable std::mutex m_Mutex;
    std::optional<std::string> m_PlayerID;
    std::optional<std::string> m_Alias;
    std::shared_ptr<Image> m_Photo;
    std::optional<std::string> m_PhotoError;
    std::atomic<bool> m_IsFriend{false};
};

class GKLocalPlayer final : public GKPlayer
{
public:
    typedef std::function<void(ViewController* viewController, GKErrorRef error)> AuthenticateHandler;
    typedef std::function<void(std::vector<std::string> playerIDs, GKErrorRef error)> IdentifiersCompletion;

    // localPlayer on the class: the same object for the process.
    static const std::shared_ptr<GKLocalPlayer>& localPlayer();

    bool isAuthenticated() const { return m_Authenticated.load(std::memory_order_acquire); }
    bool isUnderage() const { return m_Underage.load(std::memory_order_relaxed); }
    void setAuthenticateHandler(AuthenticateHandler handler);
    // loadFriendPlayersWithCompletionHandler: (the newer call) and loadFriendsWithCompletionHandler: (the
    // older one, which answers identifiers).
    void loadFriendPlayersWithCompletionHandler(PlayersCompletion completion) const;
    void loadFriendsWithCompletionHandler(IdentifiersCompletion completion) const;

    // Tests: the signed-in player (or none), the age flag and the friends both calls answer.
    void signIn(std::optional<std::string> playerID, std::optional<std::string> alias);
    void signOut();
    void setUnderage(bool value) { m_Underage.store(value, std::memory_order_relaxed); }
    void setFriends(GKPlayerArray friends);
    // Whether a handler is installed, and how many times one was.
    bool hasAuthenticateHandler() const;
    int authenticateHandlerInstallCount() const;
    // The service calls the installed handler on the calling thread (the main thread); nothing without one.
    void callAuthenticateHandler(ViewController* viewController, GKErrorRef error);
    // Back as made: signed out, no handler, no friends.
    void reset();

    GKLocalPlayer();

private:
    mutable std::mutex m_LocalMutex;
    AuthenticateHandler m_Handler;
    int m_HandlerInstalls = 0;
    GKPlayerArray m_Friends;
    std::atomic<bool> m_Authenticated{false};
    std::atomic<bool> m_Underage{false};
};
} // namespace ios
