#pragma once
// The records the Game Center bridge fills (script value types, fields in the order the bridge writes them)
// and their conversions to the social result objects. Dates are whole seconds since 1970-01-01 00:00:00,
// converted to dates of unspecified kind.

#include "ScriptAPI/GameCenter/SocialAchievement.h"
#include "ScriptAPI/GameCenter/SocialLeaderboard.h"
#include "ScriptAPI/GameCenter/SocialUserProfile.h"

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/CommonClasses.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine::SocialPlatforms::GameCenter
{
// 1970-01-01 00:00:00 plus the seconds.
Tarvik::DateTime DateFromRecordSeconds(int32_t seconds);

struct GcUserProfileData
{
    TARVIK_STRUCT(GcUserProfileData)
    Tarvik::String* alias;
    Tarvik::String* playerId;
    int32_t friendFlag; // 1 for a friend
    Texture2D* image;

    SocialUserProfile* ToUserProfile() const;
    // The converted profile at `number`; NullReferenceException for a null array, a log entry and nothing
    // stored for a number outside it.
    void StoreInto(Tarvik::Array<SocialUserProfile*>*& array, int32_t number) const;
};

struct GcAchievementDescriptionData
{
    TARVIK_STRUCT(GcAchievementDescriptionData)
    Tarvik::String* m_Id;
    Tarvik::String* m_Caption;
    Texture2D* m_Image;
    Tarvik::String* m_AchievedText;
    Tarvik::String* m_UnachievedText;
    int32_t m_HiddenFlag;
    int32_t m_MaxPoints;

    SocialAchievementDescription* ToAchievementDescription() const;
};

struct GcAchievementData
{
    TARVIK_STRUCT(GcAchievementData)
    Tarvik::String* m_Id;
    double m_Percent;
    int32_t m_CompletedFlag;
    int32_t m_HiddenFlag;
    int32_t m_ReportedSeconds;

    SocialAchievement* ToAchievement() const;
};

struct GcScoreData
{
    TARVIK_STRUCT(GcScoreData)
    Tarvik::String* m_BoardId;
    uint32_t m_ValueLo;
    int32_t m_ValueHi;
    int32_t m_DateSeconds;
    Tarvik::String* m_Formatted;
    Tarvik::String* m_Player;
    int32_t m_Position;

    // High word times 2^32 plus the low word.
    int64_t Value() const;
    SocialScore* ToScore() const;
};

// The converted scores in record order; NullReferenceException for null records.
Tarvik::Array<SocialScore*>* ToScores(Tarvik::Array<GcScoreData>* records);
} // namespace ZorvaEngine::SocialPlatforms::GameCenter
