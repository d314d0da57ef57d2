/*
 * Loads players through GameKit and passes them to the script as a clear call, one record per
 * player and then one photo per player. Both entry points wrap the script's callback in a function
 * and hand it down through the steps, which run partly inside GameKit completions. Friends and
 * identifier lookups meet in processUsers, which starts the photo loads; a counter shared by those
 * loads decides which of them runs the wrapped callback. Steps that find no players run it
 * directly, because no photo would then do so.
 */
#include "PlatformDependent/iPhonePlayer/GameCenter/PlayerWrapper.h"

#include "PlatformDependent/iPhonePlayer/GameCenter/GameCenterRecords.h"
#include "PlatformDependent/iPhonePlayer/GameCenter/GameKitLoader.h"

#include <atomic>
#include <memory>
#include <set>

namespace
{
const char kNewFriendsSelector[] = "loadFriendPlayersWithCompletionHandler:";

// Tests for the class first, so localPlayer() is not called where GameKit has no such class;
// callers must handle the null result.
std::shared_ptr<ios::GKLocalPlayer> LocalPlayerIfPresent()
{
    return GameKitClass(kGKLocalPlayer) != nullptr ? ios::GKLocalPlayer::localPlayer() : nullptr;
}

// Friend test for lists that are the local player's friends already, so no second lookup is needed
// for them.
bool AlwaysGameCenterFriend(const ios::GKPlayer&)
{
    return true;
}

void InvokeGameCenterCount(const char* method, int32_t count)
{
    ScriptingArguments arguments;
    arguments.AddInt(count);
    GameCenterInvokeCallback(method, arguments);
}

} // namespace

void PlayerWrapper::loadFriends(GameCenterCallbackRef callback)
{
    // Captures the callback by value because it runs from a later completion, after loadFriends
    // has returned. The object goes into the arguments before Take() is called on the callback, so
    // keep that order.
    UserCallback triggerFriends = [callback]
    {
        GameCenterScriptScope scope;
        ScriptingArguments arguments;
        arguments.AddObject(callback->Object());
        arguments.AddInt(1);
        GameCenterQueueCallback("TriggerFriendsCallbackWrapper", callback->Take(), arguments);
    };
    const std::shared_ptr<ios::GKLocalPlayer> player = LocalPlayerIfPresent();
    if (player == nullptr)
        return;
    // The selector is asked for at run time. The newer call yields player objects that go straight
    // to processUsers; the older one yields identifiers, which need a further round through
    // loadUserIds.
    if (player->respondsToSelector(kNewFriendsSelector))
    {
        // The error is not examined: without players the count is 0.
        player->loadFriendPlayersWithCompletionHandler(
            [triggerFriends](ios::GKPlayerArray players, ios::GKErrorRef)
            { processUsers(players, true, triggerFriends, &AlwaysGameCenterFriend); });
    }
    else
    {
        player->loadFriendsWithCompletionHandler([triggerFriends](std::vector<std::string> userIDs, ios::GKErrorRef)
                                                 { loadUserIds(userIDs, true, triggerFriends); });
    }
}

void PlayerWrapper::loadUsers(const std::vector<std::string>& userIDs, GameCenterCallbackRef callback)
{
    // Passing false sends the players out as users, so their friend flag has to be worked out
    // rather than assumed.
    loadUserIds(userIDs, false,
                [callback]
                {
                    GameCenterScriptScope scope;
                    ScriptingArguments arguments;
                    arguments.AddObject(callback->Object());
                    GameCenterQueueCallback("TriggerUsersCallbackWrapper", callback->Take(), arguments);
                });
}

void PlayerWrapper::loadUserIds(const std::vector<std::string>& userIDs, bool condition, UserCallback userCallback)
{
    // Nothing to look up: the request ends here, synchronously and with no clear call sent to the
    // script.
    if (userIDs.empty())
    {
        userCallback();
        return;
    }
    if (GameKitClass(kGKPlayer) == nullptr)
        return;
    ios::GKPlayer::loadPlayersForIdentifiers(
        userIDs,
        [condition, userCallback](ios::GKPlayerArray players, ios::GKErrorRef error)
        {
            // An error ends the request even if some players came with it, and again no clear call
            // is made.
            if (players.empty() || error != nullptr)
            {
                userCallback();
                return;
            }
            // True means the identifiers came from the friends list, so each player counts as a
            // friend without a check.
            if (condition)
            {
                processUsers(players, true, userCallback, &AlwaysGameCenterFriend);
                return;
            }
            const std::shared_ptr<ios::GKLocalPlayer> localPlayer = LocalPlayerIfPresent();
            if (localPlayer != nullptr && localPlayer->respondsToSelector(kNewFriendsSelector))
            {
                // A second request fetches the friends to compare with. The lambda holds a copy of
                // the players, which keeps them alive until that answer arrives; the wrapped
                // callback travels along, so this branch must not run it itself.
                localPlayer->loadFriendPlayersWithCompletionHandler(
                    [players, userCallback](ios::GKPlayerArray friends, ios::GKErrorRef)
                    { processNonFriendUsersUsingNewAPI(players, userCallback, friends); });
                return;
            }
            // Without the newer call, each player object is asked for its own friend flag.
            processUsers(players, false, userCallback, [](const ios::GKPlayer& player) { return player.isFriend(); });
        });
}

void PlayerWrapper::processNonFriendUsersUsingNewAPI(const ios::GKPlayerArray& players, UserCallback userCallback,
                                                     const ios::GKPlayerArray& friends)
{
    // Friends are matched by identifier, not by object, since the two lists come from separate
    // requests. If the friends list is empty, the set is too and every player gets isFriend 0.
    std::set<std::string> friendIDs;
    for (const std::shared_ptr<ios::GKPlayer>& player : friends)
        if (const std::optional<std::string> identifier = player->playerID())
            friendIDs.insert(*identifier);
    processUsers(players, false, std::move(userCallback),
                 [friendIDs = std::move(friendIDs)](const ios::GKPlayer& player)
                 {
                     const std::optional<std::string> identifier = player.playerID();
                     // A player without an identifier never counts as a friend.
                     return identifier && friendIDs.count(*identifier) != 0;
                 });
}

// The photo's texture (a blank one without a photo) goes to the script at once; the photo that completes the
// request's count ends it. Counted after its image was sent, so that every image of the request has reached
// the script when the request ends.
void PlayerWrapper::loadUserPhotoAsyncAndTriggerCallbackWhenNeeded(const ios::GKPlayer& player, bool condition,
                                                                   int32_t index, size_t totalSize,
                                                                   UserCallback userCallback, PhotoCount finished)
{
    player.loadPhotoForSize(0,
                            [condition, index, totalSize, userCallback = std::move(userCallback),
                             finished = std::move(finished)](std::shared_ptr<ios::Image> photo, ios::GKErrorRef error)
                            {
                                {
                                    // The inner block closes the script scope before the count is
                                    // raised, so the user callback below runs outside it and opens
                                    // its own.
                                    GameCenterScriptScope scope;
                                    ScriptingArguments arguments;
                                    arguments.AddObject(TextureFromPhotoResult(photo, error));
                                    arguments.AddInt(index);
                                    GameCenterInvokeCallback(condition ? "SetFriendImage" : "SetUserImage", arguments);
                                }
                                // fetch_add returns the value before the addition, hence the + 1:
                                // with totalSize 3 the loads see 0, 1 and 2, and just the one that
                                // saw 2 ends the request. Comparing the returned value, not a
                                // separate read, keeps two loads finishing together from both
                                // ending it.
                                if (finished->fetch_add(1, std::memory_order_acq_rel) + 1 == totalSize)
                                    userCallback();
                            });
}

void PlayerWrapper::processUsers(const ios::GKPlayerArray& players, bool condition, UserCallback userCallback,
                                 IsFriendTest isFriend)
{
    GameCenterScriptScope scope;
    const size_t count = players.size();
    // Must come before the records: it announces how many will follow, and their indexes run from
    // 0 to count - 1.
    InvokeGameCenterCount(condition ? "ClearFriends" : "ClearUsers", int32_t(count));
    // Held by shared pointer because the photo completions use it after this function has
    // returned.
    PhotoCount finished = std::make_shared<std::atomic<size_t>>(0);
    for (size_t i = 0; i < count; ++i)
    {
        const ios::GKPlayer& player = *players[i];
        GcUserProfileData record;
        record.userName = GameCenterString(player.alias());
        record.userID = GameCenterString(player.playerID());
        record.isFriend = isFriend(player) ? 1 : 0;
        record.image = CreateBlankUserImage();
        ScriptingArguments arguments;
        arguments.AddStruct(&record);
        arguments.AddInt(int32_t(i));
        GameCenterInvokeCallback(condition ? "SetFriends" : "SetUser", arguments);
        // The full count goes to every load, so a photo that arrives while the loop is still
        // running cannot end the request early: with three players the first gives 1, not 3.
        loadUserPhotoAsyncAndTriggerCallbackWhenNeeded(player, condition, int32_t(i), count, userCallback, finished);
    }
    if (count == 0)
        userCallback();
}
