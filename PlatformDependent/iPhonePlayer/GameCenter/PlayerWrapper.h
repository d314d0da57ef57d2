#pragma once
// Loading players for scripts: the local player's friends (through the newer call that answers players, or
// the older one that answers identifiers) and other players by identifier, each with a new blank image at
// once and its photo as it arrives. A request ends (its user callback) once every photo of it has arrived:
// each request counts its own photos, whatever other requests run at the same time.

#include "Platform/iOS/GameKit/GKPlayer.h"
#include "PlatformDependent/iPhonePlayer/GameCenter/GameCenterCallbacks.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class PlayerWrapper
{
public:
    typedef std::function<void()> UserCallback;
    typedef std::function<bool(const ios::GKPlayer& player)> IsFriendTest;
    // The finished photo loads of one request.
    typedef std::shared_ptr<std::atomic<size_t>> PhotoCount;

    // "ClearFriends", "SetFriends" and "SetFriendImage", then "TriggerFriendsCallbackWrapper" (callback, 1) queued.
    static void loadFriends(GameCenterCallbackRef callback);
    // "ClearUsers", "SetUser" and "SetUserImage", then "TriggerUsersCallbackWrapper" (callback) queued.
    static void loadUsers(const std::vector<std::string>& userIDs, GameCenterCallbackRef callback);

    // The steps. With condition true the players are friends ("...Friends" calls), else users ("...User").
    static void loadUserIds(const std::vector<std::string>& userIDs, bool condition, UserCallback userCallback);
    static void processNonFriendUsersUsingNewAPI(const ios::GKPlayerArray& players, UserCallback userCallback,
                                                 const ios::GKPlayerArray& friends);
    static void processUsers(const ios::GKPlayerArray& players, bool condition, UserCallback userCallback,
                             IsFriendTest isFriend);
    // Player `index` of `totalSize`: its image to the script, then counted; the last one ends the request.
    static void loadUserPhotoAsyncAndTriggerCallbackWhenNeeded(const ios::GKPlayer& player, bool condition,
                                                               int32_t index, size_t totalSize,
                                                               UserCallback userCallback, PhotoCount finished);
};
