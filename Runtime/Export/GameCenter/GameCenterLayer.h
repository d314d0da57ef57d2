#pragma once
// The Game Center layer of the application shell as the engine reaches it: the operations behind the social
// platform's internal calls, and the GameCenter module's start and clean-up. The shell fills the table when
// it is part of the program; while a slot is empty its call answers as a device without Game Center would
// (false, empty text, no image, nothing started) and a callback handed to it is let go at once.
//
// Requests take the script callback object as a pinned strong handle: the layer owns it from then on and
// releases it once the request's answer has been delivered (or when the request ends without one). Texts
// are UTF-8, null where the script passed a null string; a list of user IDs is null for a null array.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

typedef dynamic_array<core::string> GameCenterStringList;

struct GameCenterLayer
{
    // The module's initialise and clean-up callbacks.
    void (*initializeModule)() = nullptr;
    void (*cleanupModule)() = nullptr;

    // The local player.
    void (*authenticate)() = nullptr;
    bool (*getAuthenticated)() = nullptr;
    core::string (*userName)() = nullptr;
    core::string (*userID)() = nullptr;
    bool (*isUnderage)() = nullptr;
    // The held user image's script texture (made when needed).
    ScriptingObjectPtr (*userImage)() = nullptr;

    // Requests.
    void (*loadFriends)(ScriptingGCHandle callback) = nullptr;
    void (*loadUsers)(const GameCenterStringList* userIDs, ScriptingGCHandle callback) = nullptr;
    void (*loadAchievementDescriptions)(ScriptingGCHandle callback) = nullptr;
    void (*loadAchievements)(ScriptingGCHandle callback) = nullptr;
    void (*reportProgress)(const char* identifier, double progress, ScriptingGCHandle callback) = nullptr;
    void (*reportScore)(int64_t score, const char* leaderboardID, ScriptingGCHandle callback) = nullptr;
    void (*loadScores)(const char* leaderboardID, ScriptingGCHandle callback) = nullptr;
    void (*resetAllAchievements)() = nullptr;
    void (*showDefaultAchievementBanner)(bool show) = nullptr;

    // The system views; a null identifier opens the leaderboard view on no particular board.
    void (*showAchievementsUI)() = nullptr;
    void (*showLeaderboardUI)(const char* leaderboardID, int32_t timeScope) = nullptr;

    // A native leaderboard request for a script leaderboard; the script owns the returned address until it
    // disposes of it. Loading and disposal of a null address answer false and do nothing.
    void* (*createLeaderboard)(ScriptingObjectPtr scriptLeaderboard, const char* leaderboardID, int32_t from,
                               int32_t count, const GameCenterStringList* userIDs, int32_t playerScope,
                               int32_t timeScope, ScriptingGCHandle callback) = nullptr;
    bool (*leaderboardLoading)(void* leaderboard) = nullptr;
    void (*disposeLeaderboard)(void* leaderboard) = nullptr;
};

// Replaces the whole table; the shell calls it once, at start-up.
void SetGameCenterLayer(const GameCenterLayer& layer);
const GameCenterLayer& GetGameCenterLayer();

// The GameCenter module's entry of the module list: its initialise and clean-up callbacks, the shell's.
void InitializeGameCenterModule();
void CleanupGameCenterModule();
