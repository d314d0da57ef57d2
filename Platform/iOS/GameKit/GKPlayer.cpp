/*
 * Answers player requests from state held in memory, with nothing sent to a service. Each load
 * settles its result at the call: it first takes a failure injected for its selector, then reads
 * the stored state under a lock, and queues a closure holding both, so later changes to that state
 * do not alter which result is delivered. The table of known players is shared by the process and
 * has its own mutex. The local player guards its handler and friends with a second mutex beside
 * the one its base class uses for identity and photo.
 */
#include "Platform/iOS/GameKit/GKPlayer.h"

#include <map>
#include <utility>

namespace ios
{
namespace
{
// One mutex guards both the lookup table and the log of photo sizes, since any player on any
// thread may add to them.
struct KnownPlayers
{
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<GKPlayer>> byID;
    std::vector<int> photoSizes;
};

KnownPlayers& KnownGameKitPlayers()
{
    static KnownPlayers s_Known;
    return s_Known;
}

// Builds the name a pending completion is listed under. A player without an identifier gives the
// selector alone, with no trailing space.
std::string PlayerCompletionName(const char* selector, const std::optional<std::string>& identifier)
{
    return identifier ? std::string(selector) + " " + *identifier : std::string(selector);
}

// Only a missing description means success: an empty string still makes an error, one whose
// description is empty.
GKErrorRef PhotoErrorOf(const std::optional<std::string>& description)
{
    return description ? std::make_shared<GKError>(GKError{*description}) : nullptr;
}
} // namespace

GKPlayer::GKPlayer(std::optional<std::string> playerID, std::optional<std::string> alias)
    : GKPlayer("GKPlayer", std::move(playerID), std::move(alias))
{
}

// m_Class refers into the class table, which lives as long as the process, so a selector withdrawn
// later also changes what existing players answer. A name absent from that table aborts.
GKPlayer::GKPlayer(const char* className, std::optional<std::string> playerID, std::optional<std::string> alias)
    : m_Class(GameKitClassOf(className)), m_PlayerID(std::move(playerID)), m_Alias(std::move(alias))
{
}

std::optional<std::string> GKPlayer::playerID() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_PlayerID;
}

std::optional<std::string> GKPlayer::alias() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Alias;
}

bool GKPlayer::respondsToSelector(std::string_view selector) const
{
    return m_Class.instancesRespondToSelector(selector);
}

// Both fields change under one lock, but playerID() and alias() lock separately, so a reader
// calling one after the other can get values from either side of a change.
void GKPlayer::setIdentity(std::optional<std::string> playerID, std::optional<std::string> alias)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_PlayerID = std::move(playerID);
    m_Alias = std::move(alias);
}

void GKPlayer::setPhoto(std::shared_ptr<Image> photo, std::optional<std::string> error)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Photo = std::move(photo);
    m_PhotoError = std::move(error);
}

void GKPlayer::loadPhotoForSize(int size, PhotoCompletion completion) const
{
    static const char kSelector[] = "loadPhotoForSize:withCompletionHandler:";
    std::shared_ptr<Image> photo;
    GKErrorRef error = TakeGameKitFailure(kSelector);
    std::optional<std::string> identifier;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        photo = m_Photo;
        // An injected failure wins over the player's own error, which stays stored for the next
        // load. The photo is handed over in both cases, so a completion can receive a photo and an
        // error together.
        if (error == nullptr)
            error = PhotoErrorOf(m_PhotoError);
        identifier = m_PlayerID;
    }
    {
        // Taken after the player's own lock is released, so the two mutexes are never held at once
        // here. The size is recorded even when the load ends in an error.
        KnownPlayers& known = KnownGameKitPlayers();
        std::lock_guard<std::mutex> lock(known.mutex);
        known.photoSizes.push_back(size);
    }
    EnqueueGameKitCompletion(PlayerCompletionName(kSelector, identifier),
                             [photo, error, completion = std::move(completion)] { completion(photo, error); });
}

void GKPlayer::loadPlayersForIdentifiers(const std::vector<std::string>& identifiers, PlayersCompletion completion)
{
    static const char kSelector[] = "loadPlayersForIdentifiers:withCompletionHandler:";
    GKErrorRef error = TakeGameKitFailure(kSelector);
    GKPlayerArray players;
    if (error == nullptr)
    {
        KnownPlayers& known = KnownGameKitPlayers();
        std::lock_guard<std::mutex> lock(known.mutex);
        // Order and repeats follow the request: with p1 and p2 known, asking for p2, p9, p1, p2
        // gives p2, p1, p2 and no error for p9.
        for (const std::string& identifier : identifiers)
        {
            const auto found = known.byID.find(identifier);
            if (found != known.byID.end())
                players.push_back(found->second);
        }
    }
    EnqueueGameKitCompletion(kSelector, [players = std::move(players), error, completion = std::move(completion)]
                             { completion(players, error); });
}

// The player must not be null, and one without an identifier is ignored. The key is the identifier
// at this moment, so a later change of identity does not move the entry. Adding another player
// under the same identifier replaces the first.
void GKPlayer::AddKnownPlayer(const std::shared_ptr<GKPlayer>& player)
{
    const std::optional<std::string> identifier = player->playerID();
    if (!identifier)
        return;
    KnownPlayers& known = KnownGameKitPlayers();
    std::lock_guard<std::mutex> lock(known.mutex);
    known.byID[*identifier] = player;
}

std::vector<int> GKPlayer::PhotoSizesAsked()
{
    KnownPlayers& known = KnownGameKitPlayers();
    std::lock_guard<std::mutex> lock(known.mutex);
    return known.photoSizes;
}

// Passing its own class name gives the local player that class's selectors instead of GKPlayer's:
// "isFriend", for one, is not among them.
GKLocalPlayer::GKLocalPlayer() : GKPlayer("GKLocalPlayer", std::nullopt, std::nullopt) {}

const std::shared_ptr<GKLocalPlayer>& GKLocalPlayer::localPlayer()
{
    static const std::shared_ptr<GKLocalPlayer> s_LocalPlayer = std::make_shared<GKLocalPlayer>();
    return s_LocalPlayer;
}

void GKLocalPlayer::setAuthenticateHandler(AuthenticateHandler handler)
{
    std::lock_guard<std::mutex> lock(m_LocalMutex);
    m_Handler = std::move(handler);
    // Counts every call, including one that passes an empty handler.
    ++m_HandlerInstalls;
}

void GKLocalPlayer::loadFriendPlayersWithCompletionHandler(PlayersCompletion completion) const
{
    static const char kSelector[] = "loadFriendPlayersWithCompletionHandler:";
    GKErrorRef error = TakeGameKitFailure(kSelector);
    GKPlayerArray friends;
    if (error == nullptr)
    {
        std::lock_guard<std::mutex> lock(m_LocalMutex);
        friends = m_Friends;
    }
    EnqueueGameKitCompletion(kSelector, [friends = std::move(friends), error, completion = std::move(completion)]
                             { completion(friends, error); });
}

// Gives identifiers fixed at the call, where the newer call hands over the player objects
// themselves. Friends without an identifier are left out, so this list can be shorter.
void GKLocalPlayer::loadFriendsWithCompletionHandler(IdentifiersCompletion completion) const
{
    static const char kSelector[] = "loadFriendsWithCompletionHandler:";
    GKErrorRef error = TakeGameKitFailure(kSelector);
    std::vector<std::string> identifiers;
    if (error == nullptr)
    {
        std::lock_guard<std::mutex> lock(m_LocalMutex);
        // Each playerID() takes that player's own mutex while m_LocalMutex is held. Code that
        // needs both must lock in this order, or two threads can block each other.
        for (const std::shared_ptr<GKPlayer>& player : m_Friends)
            if (const std::optional<std::string> identifier = player->playerID())
                identifiers.push_back(*identifier);
    }
    EnqueueGameKitCompletion(kSelector, [identifiers = std::move(identifiers), error,
                                         completion = std::move(completion)] { completion(identifiers, error); });
}

void GKLocalPlayer::signIn(std::optional<std::string> playerID, std::optional<std::string> alias)
{
    // Identity first, then the flag with release order: a thread that sees isAuthenticated()
    // return true also sees the new identifier and alias.
    setIdentity(std::move(playerID), std::move(alias));
    m_Authenticated.store(true, std::memory_order_release);
}

void GKLocalPlayer::signOut()
{
    // The reverse of signIn: the flag drops before the identity is cleared, so a thread that finds
    // the identity cleared by this call also sees the flag down.
    m_Authenticated.store(false, std::memory_order_release);
    setIdentity(std::nullopt, std::nullopt);
}

void GKLocalPlayer::setFriends(GKPlayerArray friends)
{
    std::lock_guard<std::mutex> lock(m_LocalMutex);
    m_Friends = std::move(friends);
}

bool GKLocalPlayer::hasAuthenticateHandler() const
{
    std::lock_guard<std::mutex> lock(m_LocalMutex);
    return static_cast<bool>(m_Handler);
}

int GKLocalPlayer::authenticateHandlerInstallCount() const
{
    std::lock_guard<std::mutex> lock(m_LocalMutex);
    return m_HandlerInstalls;
}

void GKLocalPlayer::callAuthenticateHandler(ViewController* viewController, GKErrorRef error)
{
    // The handler is copied under the lock and called after it is released. It may therefore
    // install another handler or query this object without deadlock, and the copy stays alive if
    // the stored one is replaced meanwhile.
    AuthenticateHandler handler;
    {
        std::lock_guard<std::mutex> lock(m_LocalMutex);
        handler = m_Handler;
    }
    if (handler)
        handler(viewController, std::move(error));
}

void GKLocalPlayer::reset()
{
    signOut();
    setUnderage(false);
    setPhoto(nullptr);
    // Declared outside the locked block so that the old handler, and whatever it captured, is
    // destroyed after m_LocalMutex is released.
    AuthenticateHandler dropped;
    {
        std::lock_guard<std::mutex> lock(m_LocalMutex);
        dropped = std::move(m_Handler);
        // A moved-from std::function has an unspecified value, so it is emptied explicitly for
        // hasAuthenticateHandler() to return false.
        m_Handler = nullptr;
        m_HandlerInstalls = 0;
        m_Friends.clear();
    }
}

void ResetGameKitPlayers()
{
    {
        KnownPlayers& known = KnownGameKitPlayers();
        std::lock_guard<std::mutex> lock(known.mutex);
        known.byID.clear();
        known.photoSizes.clear();
    }
    // Runs after the table's lock is released; the local player's reset takes that object's own
    // mutexes.
    GKLocalPlayer::localPlayer()->reset();
}
} // namespace ios
