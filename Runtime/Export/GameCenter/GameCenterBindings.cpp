/*
 * Forwards script calls for the social platform to the function table that the shell installs, and
 * substitutes a neutral answer when a slot is empty. Queries and view calls test their slot and
 * call it directly. Requests with a callback convert their texts, then pass through
 * SendGameCenterRequest, which gives the layer a strong handle; creating a leaderboard does this
 * by hand because it returns an address. The macros at the end register the functions under their
 * script names.
 */
#include "Runtime/Export/GameCenter/GameCenterBindings.h"

#include "Runtime/Export/GameCenter/GameCenterLayer.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"

namespace
{
// Hands the request to the layer with the callback object held by a pinned strong handle until its answer
// has been delivered; without a layer to take it the callback is let go at once.
template <class... Parameters, class... Arguments>
void SendGameCenterRequest(void (*request)(Parameters...), ScriptingObjectPtr callback, Arguments... arguments)
{
    // The handle goes last in the call, so a slot used here must take its own arguments first and
    // the callback handle at the end: reportProgress receives identifier, progress, handle.
    ScriptingGCHandle handle;
    handle.AcquireStrong(callback);
    // One side lets the handle go: the layer once it has been given the request, or this function
    // when the slot is empty.
    if (request != nullptr)
        request(arguments..., handle);
    else
        handle.Release();
}

// Element by element, in order; a null element is an empty text.
void ConvertGameCenterStringArray(ScriptingArrayPtr array, GameCenterStringList& list)
{
    const int count = ScriptingArrayLength(array);
    list.reserve(size_t(count));
    // Null elements keep their place, so indexes match the script array: {"a", null, "b"} becomes
    // three texts, the middle one empty.
    for (int i = 0; i < count; ++i)
        list.push_back(ScriptingStringToUtf8(
            *static_cast<ScriptingStringPtr*>(ScriptingArrayElementPtr(array, sizeof(ScriptingStringPtr), i))));
}
} // namespace

void GameCenterPlatform_CUSTOM_Authenticate()
{
    if (GetGameCenterLayer().authenticate != nullptr)
        GetGameCenterLayer().authenticate();
}

bool GameCenterPlatform_CUSTOM_GetAuthenticated()
{
    // The null test must stay first: the short circuit keeps an empty slot from being called and
    // yields false.
    return GetGameCenterLayer().getAuthenticated != nullptr && GetGameCenterLayer().getAuthenticated();
}

ScriptingStringPtr GameCenterPlatform_CUSTOM_Internal_UserName()
{
    return ScriptingStringResult(GetGameCenterLayer().userName != nullptr ? GetGameCenterLayer().userName()
                                                                          : core::string());
}

ScriptingStringPtr GameCenterPlatform_CUSTOM_Internal_UserID()
{
    return ScriptingStringResult(GetGameCenterLayer().userID != nullptr ? GetGameCenterLayer().userID()
                                                                        : core::string());
}

bool GameCenterPlatform_CUSTOM_GetIsUnderage()
{
    return GetGameCenterLayer().isUnderage != nullptr && GetGameCenterLayer().isUnderage();
}

ScriptingObjectPtr GameCenterPlatform_CUSTOM_GetUserImage()
{
    // Null is the answer for no image, unlike the name and ID, which fall back to an empty text.
    return GetGameCenterLayer().userImage != nullptr ? GetGameCenterLayer().userImage() : nullptr;
}

void GameCenterPlatform_CUSTOM_LoadFriends(ScriptingObjectPtr callback)
{
    SendGameCenterRequest(GetGameCenterLayer().loadFriends, callback);
}

void GameCenterPlatform_CUSTOM_InternalLoadAchievementDescriptions(ScriptingObjectPtr callback)
{
    SendGameCenterRequest(GetGameCenterLayer().loadAchievementDescriptions, callback);
}

void GameCenterPlatform_CUSTOM_InternalLoadAchievements(ScriptingObjectPtr callback)
{
    SendGameCenterRequest(GetGameCenterLayer().loadAchievements, callback);
}

void GameCenterPlatform_CUSTOM_InternalReportProgress(ScriptingStringPtr id_, double progress,
                                                      ScriptingObjectPtr callback)
{
    ScriptingStringArgument id(id_);
    SendGameCenterRequest(GetGameCenterLayer().reportProgress, callback, id.ToCStringOrNull(), progress);
}

void GameCenterPlatform_CUSTOM_InternalReportScore(int64_t score, ScriptingStringPtr category_,
                                                   ScriptingObjectPtr callback)
{
    ScriptingStringArgument category(category_);
    // The score precedes the text here, the reverse of the progress report; the order has to match
    // the slot's signature.
    SendGameCenterRequest(GetGameCenterLayer().reportScore, callback, score, category.ToCStringOrNull());
}

void GameCenterPlatform_CUSTOM_InternalLoadScores(ScriptingStringPtr category_, ScriptingObjectPtr callback)
{
    ScriptingStringArgument category(category_);
    SendGameCenterRequest(GetGameCenterLayer().loadScores, callback, category.ToCStringOrNull());
}

void GameCenterPlatform_CUSTOM_Internal_ShowAchievementsUI()
{
    if (GetGameCenterLayer().showAchievementsUI != nullptr)
        GetGameCenterLayer().showAchievementsUI();
}

void GameCenterPlatform_CUSTOM_Internal_ShowLeaderboardUI()
{
    // No board, all time.
    if (GetGameCenterLayer().showLeaderboardUI != nullptr)
        GetGameCenterLayer().showLeaderboardUI(nullptr, 2);
}

void GameCenterPlatform_CUSTOM_Internal_LoadUsers(ScriptingArrayPtr userIds, ScriptingObjectPtr callback)
{
    // The list is local and lives in temporary memory, so the address given to the layer is good
    // only until this function returns; a request that runs on must copy the texts.
    GameCenterStringList ids(kMemTempAlloc);
    ConvertGameCenterStringArray(userIds, ids);
    // A null array and an empty one stay distinct: null sends a null list, while an empty array
    // sends the address of a list with no entries.
    SendGameCenterRequest(GetGameCenterLayer().loadUsers, callback, userIds != nullptr ? &ids : nullptr);
}

void GameCenterPlatform_CUSTOM_ResetAllAchievements()
{
    if (GetGameCenterLayer().resetAllAchievements != nullptr)
        GetGameCenterLayer().resetAllAchievements();
}

void GameCenterPlatform_CUSTOM_ShowDefaultAchievementBanner(bool value)
{
    if (GetGameCenterLayer().showDefaultAchievementBanner != nullptr)
        GetGameCenterLayer().showDefaultAchievementBanner(value);
}

void GameCenterPlatform_CUSTOM_ShowSpecificLeaderboardUI(ScriptingStringPtr leaderboardID_, int32_t timeScope)
{
    ScriptingStringArgument leaderboardID(leaderboardID_);
    if (GetGameCenterLayer().showLeaderboardUI != nullptr)
        GetGameCenterLayer().showLeaderboardUI(leaderboardID.ToCStringOrNull(), timeScope);
}

void* GcLeaderboard_CUSTOM_GcLeaderboard_LoadScores(ScriptingObjectPtr leaderboard, ScriptingStringPtr leaderboardID_,
                                                    int32_t from, int32_t count, ScriptingArrayPtr userIDs,
                                                    int32_t playerScope, int32_t timeScope, ScriptingObjectPtr callback)
{
    ScriptingStringArgument leaderboardID(leaderboardID_);
    // Without a layer there is no native leaderboard, and the callback is not held.
    if (GetGameCenterLayer().createLeaderboard == nullptr)
        return nullptr;
    // Acquired only after the slot test, so the early return leaves nothing to release. From the
    // call below on, the layer owns the handle.
    ScriptingGCHandle handle;
    handle.AcquireStrong(callback);
    GameCenterStringList ids(kMemTempAlloc);
    ConvertGameCenterStringArray(userIDs, ids);
    return GetGameCenterLayer().createLeaderboard(leaderboard, leaderboardID.ToCStringOrNull(), from, count,
                                                  userIDs != nullptr ? &ids : nullptr, playerScope, timeScope, handle);
}

bool GcLeaderboard_CUSTOM_GcLeaderboard_Loading(void* leaderboard)
{
    // Address first, then the slot, then the call: a null address answers false without reaching
    // the layer, which covers the null returned when no leaderboard was created.
    return leaderboard != nullptr && GetGameCenterLayer().leaderboardLoading != nullptr &&
           GetGameCenterLayer().leaderboardLoading(leaderboard);
}

void GcLeaderboard_CUSTOM_GcLeaderboard_Dispose(void* leaderboard)
{
    if (leaderboard != nullptr && GetGameCenterLayer().disposeLeaderboard != nullptr)
        GetGameCenterLayer().disposeLeaderboard(leaderboard);
}

// Member is both pasted and turned into text: Authenticate yields the type
// GameCenterPlatform_Authenticate_Function, the script name ending in
// GameCenterPlatform::Authenticate and the target GameCenterPlatform_CUSTOM_Authenticate.
#define ZORVA_DEFINE_GAME_CENTER_PLATFORM_REGISTRATION(Member)                                                         \
    DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_##Member,     \
                                      GameCenterPlatform_##Member##_Function,                                          \
                                      "ZorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::" #Member,           \
                                      GameCenterPlatform_CUSTOM_##Member)
// The member names carry the class prefix themselves, so the script name repeats it:
// GcLeaderboard::GcLeaderboard_Loading.
#define ZORVA_DEFINE_GC_LEADERBOARD_REGISTRATION(Member)                                                               \
    DEFINE_INTERNAL_CALL_REGISTRATION(                                                                                 \
        Register_ZorvaEngine_SocialPlatforms_GameCenter_GcLeaderboard_##Member, GcLeaderboard_##Member##_Function,     \
        "ZorvaEngine.SocialPlatforms.GameCenter.GcLeaderboard::" #Member, GcLeaderboard_CUSTOM_##Member)
// Expands to one registration for each of the 18 platform members and 3 leaderboard members listed
// in the header.
ZORVA_GAME_CENTER_PLATFORM_CALLS(ZORVA_DEFINE_GAME_CENTER_PLATFORM_REGISTRATION)
ZORVA_GC_LEADERBOARD_CALLS(ZORVA_DEFINE_GC_LEADERBOARD_REGISTRATION)
