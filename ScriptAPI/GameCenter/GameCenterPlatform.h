#pragma once
// ZorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform: the social platform on Game Center. Its operations
// call the engine's Game Center internal calls; the bridge answers later through the static entry points
// below, called by name on the main thread, which rebuild the answers as result objects and call the scripts'
// callbacks. The shared state lives in the static fields, set up by the class's static constructor (once per
// script domain).

#include "ScriptAPI/GameCenter/GcLeaderboard.h"
#include "ScriptAPI/GameCenter/GcRecordData.h"
#include "ScriptAPI/GameCenter/ISocialProvider.h"

#include "Tarvik/List.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace ZorvaEngine::SocialPlatforms::GameCenter
{
class GameCenterPlatform final : public Tarvik::Object, public ISocialProvider
{
    TARVIK_CLASS(GameCenterPlatform, Tarvik::Object)

public:
    GameCenterPlatform() = default;

    // The one local user, made on first use; filled from the engine once it is signed in.
    SocialLocalUser* GetLocalPlayer() override;
    void Authenticate(ISocialLocalUser* user, SocialAuthenticateCallback* callback) override;
    void Authenticate(ISocialLocalUser* user, SocialResultCallback* callback) override;
    void LoadFriends(ISocialLocalUser* user, SocialResultCallback* callback) override;
    void LoadUsers(Tarvik::Array<Tarvik::String*>* userIDs, SocialProfilesCallback* callback) override;
    void LoadAchievementDescriptions(SocialDescriptionsCallback* callback) override;
    void LoadAchievements(SocialAchievementsCallback* callback) override;
    void ReportProgress(Tarvik::String* id, double progress, SocialResultCallback* callback) override;
    void ReportScore(int64_t score, Tarvik::String* board, SocialResultCallback* callback) override;
    void LoadScores(Tarvik::String* category, SocialScoresCallback* callback) override;
    // InvalidCastException for a board of another implementation, NullReferenceException for a null board
    // or a null user filter.
    void LoadBoardScores(ISocialLeaderboard* board, SocialResultCallback* callback) override;
    // The state of the oldest load of the board; false when it was never loaded.
    bool IsBoardLoading(ISocialLeaderboard* board) override;
    void ShowAchievementsUI() override;
    void ShowLeaderboardUI() override;
    SocialLeaderboard* NewLeaderboard() override;
    SocialAchievement* NewAchievement() override;

    static void ResetAllAchievements(SocialResultCallback* callback);
    static void EnableCompletionBanner(bool value);
    static void ShowBoardUI(Tarvik::String* id, int32_t timeScope);

    // Engine entry points; results and successes come as 1 or 0.
    static void AuthenticateCallbackWrapper(int32_t result, Tarvik::String* error);
    static void PopulateLocalUser();
    static void ClearFriends(int32_t size);
    static void ClearUsers(int32_t size);
    static void SetFriends(GcUserProfileData data, int32_t number);
    static void SetUser(GcUserProfileData data, int32_t number);
    static void SetFriendImage(Texture2D* texture, int32_t number);
    static void SetUserImage(Texture2D* texture, int32_t number);
    static void TriggerFriendsCallbackWrapper(SocialResultCallback* callback, int32_t result);
    static void TriggerUsersCallbackWrapper(SocialProfilesCallback* callback);
    static void ClearAchievementDescriptions(int32_t size);
    static void SetAchievementDescription(GcAchievementDescriptionData data, int32_t number);
    static void SetAchievementDescriptionImage(Texture2D* texture, int32_t number);
    static void TriggerAchievementDescriptionCallback(SocialDescriptionsCallback* callback);
    static void AchievementCallbackWrapper(SocialAchievementsCallback* callback,
                                           Tarvik::Array<GcAchievementData>* records);
    static void ScoreLoaderCallbackWrapper(SocialScoresCallback* callback, Tarvik::Array<GcScoreData>* records);
    static void ProgressCallbackWrapper(SocialResultCallback* callback, int32_t success);
    static void ScoreCallbackWrapper(SocialResultCallback* callback, int32_t success);
    static void LeaderboardCallbackWrapper(SocialResultCallback* callback, int32_t success);
    static void TriggerResetAchievementCallback(int32_t result);

    // Keeps the array when it has `size` entries, else a new one of `size` null entries.
    static void ResizeProfileArray(Tarvik::Array<SocialUserProfile*>*& array, int32_t size);
    // Logs and changes nothing for a number outside the array.
    static void SafeSetUserImage(Tarvik::Array<SocialUserProfile*>*& array, Texture2D* texture, int32_t number);

    static void InitializeClass();

    static SocialAuthenticateCallback* s_PendingAuthCallback;
    static Tarvik::Array<SocialAchievementDescription*>* s_AchievementDescriptions;
    static Tarvik::Array<SocialUserProfile*>* s_FriendProfiles;
    static Tarvik::Array<SocialUserProfile*>* s_LoadedProfiles;
    static SocialResultCallback* s_PendingResetCallback;
    static SocialLocalUser* s_LocalPlayer;
    static Tarvik::List<GcLeaderboard*>* s_Leaderboards;

private:
    // The authentication check: the local user's stored flag; logs when it is not signed in.
    bool CheckSignedIn();
};
} // namespace ZorvaEngine::SocialPlatforms::GameCenter
