/*
 * Ties each script member to a native function through a shared naming pattern. Authenticate, for
 * example, has the type GameCenterPlatform_Authenticate_Function, the function
 * GameCenterPlatform_CUSTOM_Authenticate and a registration function ending in the same name; the
 * GcLeaderboard family is built alike. The two list macros name the members once: this header
 * expands them to declare the registration functions, and the bindings source expands them again
 * to define them. A new member therefore needs a typedef, a declaration, a definition and a list
 * entry.
 */
#pragma once
// Native ends of the internal calls of the Game Center social platform
// (ZorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform and .GcLeaderboard): each converts its script
// arguments (strings to UTF-8, a null string to a null text, string arrays to lists of texts, the callback
// object to a pinned strong handle) and hands the request to the shell's Game Center layer. Every call
// returns at once and none raises; results reach the script side later, by name.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

// These are function types, not pointer types, so they can declare the functions below directly
// and be used with a star where a pointer is wanted.
typedef void GameCenterPlatform_Authenticate_Function();
// False is also the answer when the layer's slot is empty, so it does not tell a signed-out player
// from missing Game Center.
typedef bool GameCenterPlatform_GetAuthenticated_Function();
// The user name and ID come back as script strings made from the layer's text, or from an empty
// text when the slot is empty.
typedef ScriptingStringPtr GameCenterPlatform_Internal_UserName_Function();
typedef ScriptingStringPtr GameCenterPlatform_Internal_UserID_Function();
typedef bool GameCenterPlatform_GetIsUnderage_Function();
// May be null: that is the answer while the layer has no image function.
typedef ScriptingObjectPtr GameCenterPlatform_GetUserImage_Function();
// The callback is wrapped in a strong handle before the request starts, so the script need not
// keep it alive itself.
typedef void GameCenterPlatform_LoadFriends_Function(ScriptingObjectPtr callback);
typedef void GameCenterPlatform_InternalLoadAchievementDescriptions_Function(ScriptingObjectPtr callback);
typedef void GameCenterPlatform_InternalLoadAchievements_Function(ScriptingObjectPtr callback);
typedef void GameCenterPlatform_InternalReportProgress_Function(ScriptingStringPtr id, double progress,
                                                                ScriptingObjectPtr callback);
typedef void GameCenterPlatform_InternalReportScore_Function(int64_t score, ScriptingStringPtr category,
                                                             ScriptingObjectPtr callback);
typedef void GameCenterPlatform_InternalLoadScores_Function(ScriptingStringPtr category, ScriptingObjectPtr callback);
typedef void GameCenterPlatform_Internal_ShowAchievementsUI_Function();
// Takes no arguments: the native end supplies a null board and time scope 2.
typedef void GameCenterPlatform_Internal_ShowLeaderboardUI_Function();
typedef void GameCenterPlatform_Internal_LoadUsers_Function(ScriptingArrayPtr userIds, ScriptingObjectPtr callback);
typedef void GameCenterPlatform_ResetAllAchievements_Function();
typedef void GameCenterPlatform_ShowDefaultAchievementBanner_Function(bool value);
typedef void GameCenterPlatform_ShowSpecificLeaderboardUI_Function(ScriptingStringPtr leaderboardID, int32_t timeScope);
// Returns the native leaderboard's address, or null when the layer's create slot is empty, in
// which case the callback is not held. The address has to be handed back through
// GcLeaderboard_Dispose, since the native ends keep no record of it.
typedef void* GcLeaderboard_GcLeaderboard_LoadScores_Function(ScriptingObjectPtr leaderboard,
                                                              ScriptingStringPtr leaderboardID, int32_t from,
                                                              int32_t count, ScriptingArrayPtr userIDs,
                                                              int32_t playerScope, int32_t timeScope,
                                                              ScriptingObjectPtr callback);
// The parameter is the address from GcLeaderboard_LoadScores; null is accepted and answers false.
typedef bool GcLeaderboard_GcLeaderboard_Loading_Function(void* leaderboard);
// Null is accepted and does nothing. Another address goes to the layer as it is, so it must not be
// used after this call.
typedef void GcLeaderboard_GcLeaderboard_Dispose_Function(void* leaderboard);

// Each declaration names a function through its type. A definition that differs only in its return
// type then fails to compile, and one with other parameters becomes a separate overload instead of
// the declared function.
GameCenterPlatform_Authenticate_Function GameCenterPlatform_CUSTOM_Authenticate;
GameCenterPlatform_GetAuthenticated_Function GameCenterPlatform_CUSTOM_GetAuthenticated;
GameCenterPlatform_Internal_UserName_Function GameCenterPlatform_CUSTOM_Internal_UserName;
GameCenterPlatform_Internal_UserID_Function GameCenterPlatform_CUSTOM_Internal_UserID;
GameCenterPlatform_GetIsUnderage_Function GameCenterPlatform_CUSTOM_GetIsUnderage;
GameCenterPlatform_GetUserImage_Function GameCenterPlatform_CUSTOM_GetUserImage;
GameCenterPlatform_LoadFriends_Function GameCenterPlatform_CUSTOM_LoadFriends;
GameCenterPlatform_InternalLoadAchievementDescriptions_Function
    GameCenterPlatform_CUSTOM_InternalLoadAchievementDescriptions;
GameCenterPlatform_InternalLoadAchievements_Function GameCenterPlatform_CUSTOM_InternalLoadAchievements;
GameCenterPlatform_InternalReportProgress_Function GameCenterPlatform_CUSTOM_InternalReportProgress;
GameCenterPlatform_InternalReportScore_Function GameCenterPlatform_CUSTOM_InternalReportScore;
GameCenterPlatform_InternalLoadScores_Function GameCenterPlatform_CUSTOM_InternalLoadScores;
GameCenterPlatform_Internal_ShowAchievementsUI_Function GameCenterPlatform_CUSTOM_Internal_ShowAchievementsUI;
GameCenterPlatform_Internal_ShowLeaderboardUI_Function GameCenterPlatform_CUSTOM_Internal_ShowLeaderboardUI;
GameCenterPlatform_Internal_LoadUsers_Function GameCenterPlatform_CUSTOM_Internal_LoadUsers;
GameCenterPlatform_ResetAllAchievements_Function GameCenterPlatform_CUSTOM_ResetAllAchievements;
GameCenterPlatform_ShowDefaultAchievementBanner_Function GameCenterPlatform_CUSTOM_ShowDefaultAchievementBanner;
GameCenterPlatform_ShowSpecificLeaderboardUI_Function GameCenterPlatform_CUSTOM_ShowSpecificLeaderboardUI;
GcLeaderboard_GcLeaderboard_LoadScores_Function GcLeaderboard_CUSTOM_GcLeaderboard_LoadScores;
GcLeaderboard_GcLeaderboard_Loading_Function GcLeaderboard_CUSTOM_GcLeaderboard_Loading;
GcLeaderboard_GcLeaderboard_Dispose_Function GcLeaderboard_CUSTOM_GcLeaderboard_Dispose;

// The list applies X to each member name, so an entry must match the typedef and function names
// exactly. Entries are separated by spaces only, so the macro passed in has to supply any
// semicolon.
#define ZORVA_GAME_CENTER_PLATFORM_CALLS(X)                                                                            \
    X(Authenticate)                                                                                                    \
    X(GetAuthenticated)                                                                                                \
    X(Internal_UserName)                                                                                               \
    X(Internal_UserID)                                                                                                 \
    X(GetIsUnderage)                                                                                                   \
    X(GetUserImage)                                                                                                    \
    X(LoadFriends)                                                                                                     \
    X(InternalLoadAchievementDescriptions)                                                                             \
    X(InternalLoadAchievements)                                                                                        \
    X(InternalReportProgress)                                                                                          \
    X(InternalReportScore)                                                                                             \
    X(InternalLoadScores)                                                                                              \
    X(Internal_ShowAchievementsUI)                                                                                     \
    X(Internal_ShowLeaderboardUI)                                                                                      \
    X(Internal_LoadUsers)                                                                                              \
    X(ResetAllAchievements)                                                                                            \
    X(ShowDefaultAchievementBanner)                                                                                    \
    X(ShowSpecificLeaderboardUI)
// The GcLeaderboard_ prefix is part of the member name, which is why the expanded names contain it
// twice.
#define ZORVA_GC_LEADERBOARD_CALLS(X)                                                                                  \
    X(GcLeaderboard_LoadScores)                                                                                        \
    X(GcLeaderboard_Loading)                                                                                           \
    X(GcLeaderboard_Dispose)

#define ZORVA_DECLARE_GAME_CENTER_PLATFORM_REGISTRATION(Member)                                                        \
    void Register_ZorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_##Member();
#define ZORVA_DECLARE_GC_LEADERBOARD_REGISTRATION(Member)                                                              \
    void Register_ZorvaEngine_SocialPlatforms_GameCenter_GcLeaderboard_##Member();
// The declaring macros are removed after this use, while the two lists stay defined for the source
// that defines the registrations.
ZORVA_GAME_CENTER_PLATFORM_CALLS(ZORVA_DECLARE_GAME_CENTER_PLATFORM_REGISTRATION)
ZORVA_GC_LEADERBOARD_CALLS(ZORVA_DECLARE_GC_LEADERBOARD_REGISTRATION)
#undef ZORVA_DECLARE_GAME_CENTER_PLATFORM_REGISTRATION
#undef ZORVA_DECLARE_GC_LEADERBOARD_REGISTRATION
