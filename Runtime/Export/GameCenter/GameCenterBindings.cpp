#include "Runtime/Export/GameCenter/GameCenterBindings.h"

#include "Runtime/Export/GameCenter/GameCenterLayer.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"

namespace
{
// The handle that holds the callback object until the layer has delivered its answer.
ScriptingGCHandle HoldGameCenterCallbackObject(ScriptingObjectPtr callback)
{
    ScriptingGCHandle handle;
    handle.AcquireStrong(callback);
    return handle;
}

// A request with no layer to take it: its callback is let go at once.
void DropGameCenterCallback(ScriptingGCHandle handle)
{
    handle.Release();
}

// Element by element, in order; a null element is an empty text.
void ConvertGameCenterStringArray(ScriptingArrayPtr array, GameCenterStringList& list)
{
    const int count = ScriptingArrayLength(array);
    list.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        list.push_back(ScriptingStringToUtf8(
            *static_cast<ScriptingStringPtr*>(ScriptingArrayElementPtr(array, sizeof(ScriptingStringPtr), i))));
}

const GameCenterLayer& ShellGameCenter()
{
    return GetGameCenterLayer();
}
} // namespace

void GameCenterPlatform_CUSTOM_Authenticate()
{
    if (ShellGameCenter().authenticate != nullptr)
        ShellGameCenter().authenticate();
}

bool GameCenterPlatform_CUSTOM_GetAuthenticated()
{
    return ShellGameCenter().getAuthenticated != nullptr && ShellGameCenter().getAuthenticated();
}

ScriptingStringPtr GameCenterPlatform_CUSTOM_Internal_UserName()
{
    return ScriptingStringResult(ShellGameCenter().userName != nullptr ? ShellGameCenter().userName() : core::string());
}

ScriptingStringPtr GameCenterPlatform_CUSTOM_Internal_UserID()
{
    return ScriptingStringResult(ShellGameCenter().userID != nullptr ? ShellGameCenter().userID() : core::string());
}

bool GameCenterPlatform_CUSTOM_GetIsUnderage()
{
    return ShellGameCenter().isUnderage != nullptr && ShellGameCenter().isUnderage();
}

ScriptingObjectPtr GameCenterPlatform_CUSTOM_GetUserImage()
{
    return ShellGameCenter().userImage != nullptr ? ShellGameCenter().userImage() : nullptr;
}

void GameCenterPlatform_CUSTOM_LoadFriends(ScriptingObjectPtr callback)
{
    ScriptingGCHandle handle = HoldGameCenterCallbackObject(callback);
    ShellGameCenter().loadFriends != nullptr ? ShellGameCenter().loadFriends(handle) : DropGameCenterCallback(handle);
}

void GameCenterPlatform_CUSTOM_InternalLoadAchievementDescriptions(ScriptingObjectPtr callback)
{
    ScriptingGCHandle handle = HoldGameCenterCallbackObject(callback);
    ShellGameCenter().loadAchievementDescriptions != nullptr ? ShellGameCenter().loadAchievementDescriptions(handle) : DropGameCenterCallback(handle);
}

void GameCenterPlatform_CUSTOM_InternalLoadAchievements(ScriptingObjectPtr callback)
{
    ScriptingGCHandle handle = HoldGameCenterCallbackObject(callback);
    ShellGameCenter().loadAchievements != nullptr ? ShellGameCenter().loadAchievements(handle) : DropGameCenterCallback(handle);
}

void GameCenterPlatform_CUSTOM_InternalReportProgress(ScriptingStringPtr id_, double progress,
                                                      ScriptingObjectPtr callback)
{
    ScriptingStringArgument id(id_);
    ScriptingGCHandle handle = HoldGameCenterCallbackObject(callback);
    ShellGameCenter().reportProgress != nullptr ? ShellGameCenter().reportProgress(id.ToCStringOrNull(), progress, handle) : DropGameCenterCallback(handle);
}

void GameCenterPlatform_CUSTOM_InternalReportScore(int64_t score, ScriptingStringPtr category_,
                                                   ScriptingObjectPtr callback)
{
    ScriptingStringArgument category(category_);
    ScriptingGCHandle handle = HoldGameCenterCallbackObject(callback);
    ShellGameCenter().reportScore != nullptr ? ShellGameCenter().reportScore(score, category.ToCStringOrNull(), handle) : DropGameCenterCallback(handle);
}

void GameCenterPlatform_CUSTOM_InternalLoadScores(ScriptingStringPtr category_, ScriptingObjectPtr callback)
{
    ScriptingStringArgument category(category_);
    ScriptingGCHandle handle = HoldGameCenterCallbackObject(callback);
    ShellGameCenter().loadScores != nullptr ? ShellGameCenter().loadScores(category.ToCStringOrNull(), handle) : DropGameCenterCallback(handle);
}

void GameCenterPlatform_CUSTOM_Internal_ShowAchievementsUI()
{
    if (ShellGameCenter().showAchievementsUI != nullptr)
        ShellGameCenter().showAchievementsUI();
}

void GameCenterPlatform_CUSTOM_Internal_ShowLeaderboardUI()
{
    // No board, all time.
    if (ShellGameCenter().showLeaderboardUI != nullptr)
        ShellGameCenter().showLeaderboardUI(nullptr, 2);
}

void GameCenterPlatform_CUSTOM_Internal_LoadUsers(ScriptingArrayPtr userIds, ScriptingObjectPtr callback)
{
    ScriptingGCHandle handle = HoldGameCenterCallbackObject(callback);
    if (ShellGameCenter().loadUsers == nullptr)
        return DropGameCenterCallback(handle);
    GameCenterStringList ids(kMemTempAlloc);
    ConvertGameCenterStringArray(userIds, ids);
    ShellGameCenter().loadUsers(userIds != nullptr ? &ids : nullptr, handle);
}

void GameCenterPlatform_CUSTOM_ResetAllAchievements()
{
    if (ShellGameCenter().resetAllAchievements != nullptr)
        ShellGameCenter().resetAllAchievements();
}

void GameCenterPlatform_CUSTOM_ShowDefaultAchievementBanner(bool value)
{
    if (ShellGameCenter().showDefaultAchievementBanner != nullptr)
        ShellGameCenter().showDefaultAchievementBanner(value);
}

void GameCenterPlatform_CUSTOM_ShowSpecificLeaderboardUI(ScriptingStringPtr leaderboardID_, int32_t timeScope)
{
    ScriptingStringArgument leaderboardID(leaderboardID_);
    if (ShellGameCenter().showLeaderboardUI != nullptr)
        ShellGameCenter().showLeaderboardUI(leaderboardID.ToCStringOrNull(), timeScope);
}

void* GcLeaderboard_CUSTOM_GcLeaderboard_LoadScores(ScriptingObjectPtr leaderboard, ScriptingStringPtr leaderboardID_,
                                                    int32_t from, int32_t count, ScriptingArrayPtr userIDs,
                                                    int32_t playerScope, int32_t timeScope, ScriptingObjectPtr callback)
{
    ScriptingStringArgument leaderboardID(leaderboardID_);
    ScriptingGCHandle handle = HoldGameCenterCallbackObject(callback);
    if (ShellGameCenter().createLeaderboard == nullptr)
    {
        DropGameCenterCallback(handle);
        return nullptr;
    }
    GameCenterStringList ids(kMemTempAlloc);
    ConvertGameCenterStringArray(userIDs, ids);
    return ShellGameCenter().createLeaderboard(leaderboard, leaderboardID.ToCStringOrNull(), from, count,
                                     userIDs != nullptr ? &ids : nullptr, playerScope, timeScope, handle);
}

bool GcLeaderboard_CUSTOM_GcLeaderboard_Loading(void* leaderboard)
{
    return leaderboard != nullptr && ShellGameCenter().leaderboardLoading != nullptr && ShellGameCenter().leaderboardLoading(leaderboard);
}

void GcLeaderboard_CUSTOM_GcLeaderboard_Dispose(void* leaderboard)
{
    if (leaderboard != nullptr && ShellGameCenter().disposeLeaderboard != nullptr)
        ShellGameCenter().disposeLeaderboard(leaderboard);
}

#define ZORVA_DEFINE_GAME_CENTER_PLATFORM_REGISTRATION(Member)                                                         \
    DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_##Member,     \
                                      GameCenterPlatform_##Member##_Function,                                          \
                                      "ZorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::" #Member,           \
                                      GameCenterPlatform_CUSTOM_##Member)
#define ZORVA_DEFINE_GC_LEADERBOARD_REGISTRATION(Member)                                                               \
    DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_SocialPlatforms_GameCenter_GcLeaderboard_##Member,          \
                                      GcLeaderboard_##Member##_Function,                                               \
                                      "ZorvaEngine.SocialPlatforms.GameCenter.GcLeaderboard::" #Member,                \
                                      GcLeaderboard_CUSTOM_##Member)
ZORVA_GAME_CENTER_PLATFORM_CALLS(ZORVA_DEFINE_GAME_CENTER_PLATFORM_REGISTRATION)
ZORVA_GC_LEADERBOARD_CALLS(ZORVA_DEFINE_GC_LEADERBOARD_REGISTRATION)
