/*
 * Declares the callback types and the abstract operations that a social platform offers to
 * scripts. Lookups by id or category hand a new result array type to their callback, whereas
 * operations on an object passed in, such as a local user or a board, report a success flag.
 */
#pragma once
// ZorvaEngine.SocialPlatforms.ISocialProvider: a social platform as scripts use it. Every operation answers
// through its callback, never through its result, except the local player, the board's loading state and the
// new result objects.

#include "ScriptAPI/GameCenter/SocialAchievement.h"
#include "ScriptAPI/GameCenter/SocialLeaderboard.h"
#include "ScriptAPI/GameCenter/SocialUserProfile.h"

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine::SocialPlatforms
{
using SocialResultCallback = Tarvik::Delegate<void(bool)>;
using SocialAuthenticateCallback = Tarvik::Delegate<void(bool, Tarvik::String*)>;
using SocialProfilesCallback = Tarvik::Delegate<void(Tarvik::Array<SocialUserProfile*>*)>;
using SocialDescriptionsCallback = Tarvik::Delegate<void(Tarvik::Array<SocialAchievementDescription*>*)>;
using SocialAchievementsCallback = Tarvik::Delegate<void(Tarvik::Array<SocialAchievement*>*)>;
using SocialScoresCallback = Tarvik::Delegate<void(Tarvik::Array<SocialScore*>*)>;

class ISocialProvider
{
    TARVIK_INTERFACE(ISocialProvider)

public:
    virtual ISocialLocalUser* GetLocalPlayer() = 0;
    // The two overloads differ only in the callback type, so a bare nullptr as callback is
    // ambiguous and must be cast. This one delivers a string beside the flag.
    virtual void Authenticate(ISocialLocalUser* user, SocialAuthenticateCallback* callback) = 0;
    virtual void Authenticate(ISocialLocalUser* user, SocialResultCallback* callback) = 0;
    // The callback carries only a flag, so the friends themselves do not arrive through it.
    virtual void LoadFriends(ISocialLocalUser* user, SocialResultCallback* callback) = 0;
    virtual void LoadUsers(Tarvik::Array<Tarvik::String*>* userIDs, SocialProfilesCallback* callback) = 0;
    virtual void LoadAchievementDescriptions(SocialDescriptionsCallback* callback) = 0;
    virtual void LoadAchievements(SocialAchievementsCallback* callback) = 0;
    virtual void ReportProgress(Tarvik::String* id, double progress, SocialResultCallback* callback) = 0;
    // The value comes before the board here, while ReportProgress takes the identifier first.
    virtual void ReportScore(int64_t score, Tarvik::String* board, SocialResultCallback* callback) = 0;
    virtual void LoadScores(Tarvik::String* category, SocialScoresCallback* callback) = 0;
    // Unlike LoadScores, this takes the request as a leaderboard object and its callback receives
    // no scores.
    virtual void LoadBoardScores(ISocialLeaderboard* board, SocialResultCallback* callback) = 0;
    virtual bool IsBoardLoading(ISocialLeaderboard* board) = 0;
    virtual void ShowAchievementsUI() = 0;
    virtual void ShowLeaderboardUI() = 0;
    virtual ISocialLeaderboard* NewLeaderboard() = 0;
    virtual SocialAchievement* NewAchievement() = 0;

protected:
    // Protected and not virtual, so an object cannot be deleted through a pointer to this
    // interface.
    ~ISocialProvider() = default;
};
} // namespace ZorvaEngine::SocialPlatforms
