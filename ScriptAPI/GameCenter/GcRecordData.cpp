/*
 * Converts flat Game Center records into the social objects scripts see, and registers the record
 * layouts with the script runtime. Conversions create new objects and pass the record's string and
 * texture pointers on as they are, while integer flags become booleans and second counts become
 * dates. User profiles go one at a time into a slot of the caller's array, whereas scores are
 * converted a whole array at once through ToScore. A conversion only reads its record, so
 * repeating it gives another, separate object.
 */
#include "ScriptAPI/GameCenter/GcRecordData.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Texture.h"

#include "Tarvik/Registration.h"

#include <string>

namespace ZorvaEngine::SocialPlatforms::GameCenter
{
Tarvik::DateTime DateFromRecordSeconds(int32_t seconds)
{
    // Widening the seconds to 64 bits before the multiplication keeps the tick product from
    // overflowing. For example, 86400 gives 1970-01-02 00:00:00, and negative seconds give dates
    // before 1970.
    return Tarvik::DateTime::FromTicks(Tarvik::DateTime::kUnixEpochTicks +
                                           int64_t(seconds) * Tarvik::DateTime::kTicksPerSecond,
                                       Tarvik::DateTime::kUnspecified);
}

SocialUserProfile* GcUserProfileData::ToUserProfile() const
{
    // Exactly 1 means a friend here, so 2 or -1 does not, unlike the nonzero tests of the other
    // records. The record carries no state, so the profile starts as offline.
    return Tarvik::New<SocialUserProfile>(alias, playerId, friendFlag == 1, kUserStateOffline, image);
}

void GcUserProfileData::StoreInto(Tarvik::Array<SocialUserProfile*>*& array, int32_t number) const
{
    // Going through Ref raises the exception for a null array here, before its length is read or a
    // profile is created.
    Tarvik::Array<SocialUserProfile*>* target = Tarvik::Ref<Tarvik::Array<SocialUserProfile*>>(array).operator->();
    // With a length of 3, numbers 0 to 2 are stored, while -1 and 3 are logged and dropped. An
    // empty array accepts no number.
    if (number < 0 || number >= target->Length())
    {
        Debug::Log(Tarvik::String::New("Game Center: no user profile slot " + std::to_string(number) + " of " +
                                       std::to_string(target->Length())));
        return;
    }
    (*target)[number] = ToUserProfile();
}

SocialAchievementDescription* GcAchievementDescriptionData::ToAchievementDescription() const
{
    // The texts are passed by position and share one type, so swapping the achieved and unachieved
    // ones would still compile.
    return Tarvik::New<SocialAchievementDescription>(m_Id, m_Caption, m_Image, m_AchievedText, m_UnachievedText,
                                                     m_HiddenFlag != 0, m_MaxPoints);
}

SocialAchievement* GcAchievementData::ToAchievement() const
{
    // Both flags count as true for any nonzero value, and the percentage is passed on unscaled.
    return Tarvik::New<SocialAchievement>(m_Id, m_Percent, m_CompletedFlag != 0, m_HiddenFlag != 0,
                                          DateFromRecordSeconds(m_ReportedSeconds));
}

int64_t GcScoreData::Value() const
{
    // The high word passes through uint32_t so that its sign is not extended and the shift works
    // on an unsigned value; the unsigned low word then fills the lower half without touching the
    // upper. High 1 and low 5 give 4294967301; high -1 and low 4294967295 give -1.
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(m_ValueHi)) << 32) | m_ValueLo);
}

SocialScore* GcScoreData::ToScore() const
{
    return Tarvik::New<SocialScore>(m_BoardId, Value(), m_Player, DateFromRecordSeconds(m_DateSeconds), m_Formatted,
                                    m_Position);
}

Tarvik::Array<SocialScore*>* ToScores(Tarvik::Array<GcScoreData>* records)
{
    // Ref checks for null once, which lets the loop below use the plain pointer.
    const int32_t count = Tarvik::Ref<Tarvik::Array<GcScoreData>>(records)->Length();
    // Zero records give a new empty array, not null.
    Tarvik::Array<SocialScore*>* scores = Tarvik::Array<SocialScore*>::New(count);
    for (int32_t i = 0; i < count; ++i)
        (*scores)[i] = (*records)[i].ToScore();
    return scores;
}
} // namespace ZorvaEngine::SocialPlatforms::GameCenter

#define GC_NAMESPACE "ZorvaEngine.SocialPlatforms.GameCenter"
using namespace ZorvaEngine::SocialPlatforms::GameCenter;

TARVIK_REGISTER(GcUserProfileData, ZorvaEngine::kGameCenterModuleImage, GC_NAMESPACE, "GcUserProfileData")
{
    // Each string names the member beside it, and the compiler does not compare the two, so a
    // renamed field needs both changed.
    r.Field("alias", &GcUserProfileData::alias);
    r.Field("playerId", &GcUserProfileData::playerId);
    r.Field("friendFlag", &GcUserProfileData::friendFlag);
    r.Field("image", &GcUserProfileData::image);
}
TARVIK_REGISTER(GcAchievementDescriptionData, ZorvaEngine::kGameCenterModuleImage, GC_NAMESPACE,
                "GcAchievementDescriptionData")
{
    r.Field("m_Id", &GcAchievementDescriptionData::m_Id);
    r.Field("m_Caption", &GcAchievementDescriptionData::m_Caption);
    r.Field("m_Image", &GcAchievementDescriptionData::m_Image);
    r.Field("m_AchievedText", &GcAchievementDescriptionData::m_AchievedText);
    r.Field("m_UnachievedText", &GcAchievementDescriptionData::m_UnachievedText);
    r.Field("m_HiddenFlag", &GcAchievementDescriptionData::m_HiddenFlag);
    r.Field("m_MaxPoints", &GcAchievementDescriptionData::m_MaxPoints);
}
TARVIK_REGISTER(GcAchievementData, ZorvaEngine::kGameCenterModuleImage, GC_NAMESPACE, "GcAchievementData")
{
    r.Field("m_Id", &GcAchievementData::m_Id);
    r.Field("m_Percent", &GcAchievementData::m_Percent);
    r.Field("m_CompletedFlag", &GcAchievementData::m_CompletedFlag);
    r.Field("m_HiddenFlag", &GcAchievementData::m_HiddenFlag);
    r.Field("m_ReportedSeconds", &GcAchievementData::m_ReportedSeconds);
}
TARVIK_REGISTER(GcScoreData, ZorvaEngine::kGameCenterModuleImage, GC_NAMESPACE, "GcScoreData")
{
    r.Field("m_BoardId", &GcScoreData::m_BoardId);
    // The low word stands before the high word, as in the struct.
    r.Field("m_ValueLo", &GcScoreData::m_ValueLo);
    r.Field("m_ValueHi", &GcScoreData::m_ValueHi);
    r.Field("m_DateSeconds", &GcScoreData::m_DateSeconds);
    r.Field("m_Formatted", &GcScoreData::m_Formatted);
    r.Field("m_Player", &GcScoreData::m_Player);
    r.Field("m_Position", &GcScoreData::m_Position);
}
