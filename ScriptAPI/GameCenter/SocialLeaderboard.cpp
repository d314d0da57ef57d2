/*
 * Builds scores and leaderboards with their defaults, writes their text forms and registers them,
 * with the rank range and the leaderboard interface, in the script runtime. A new leaderboard
 * already holds a placeholder score and empty arrays, so its text form works before a load. A
 * caller sets the request fields, and the results are put in afterwards through the Assign
 * methods. Nothing here performs a load itself.
 */
#include "ScriptAPI/GameCenter/SocialLeaderboard.h"

#include "ScriptAPI/GameCenter/SocialText.h"
#include "ScriptAPI/GameCenter/SocialUserProfile.h"

#include "Tarvik/Registration.h"

namespace ZorvaEngine::SocialPlatforms
{
// Reads the clock at construction, so two scores made this way can differ in date. The formatted
// value stays at its default whatever value is passed: 1500 is still formatted as "0" until a
// caller uses the longer constructor.
SocialScore::SocialScore(Tarvik::String* leaderboardID, int64_t value)
    : SocialScore(leaderboardID, value, Tarvik::String::New(kPlaceholderUserID), Tarvik::DateTime::Now(),
                  Tarvik::String::New(kDefaultFormattedValue), -1)
{
}

// The initializers follow the order in which the fields are declared, which is the order they run
// in, not the parameter order.
SocialScore::SocialScore(Tarvik::String* leaderboardID, int64_t value, Tarvik::String* userID, Tarvik::DateTime date,
                         Tarvik::String* formattedValue, int32_t rank)
    : m_Date(date), m_FormattedValue(formattedValue), m_UserID(userID), m_Rank(rank), m_LeaderboardID(leaderboardID),
      m_Value(value)
{
}

Tarvik::String* SocialScore::ToString()
{
    // Rank 3 and value 1500 on board "b" for user "u" at the start of 1970-01-02 give "Rank: '3'
    // Value: '1500' Category: 'b' PlayerID: 'u' Date: '01/02/1970 00:00:00'". A null string leaves
    // an empty pair of quotes. The raw value is written, and the formatted value does not appear.
    SocialText text;
    text.Label("Rank: '").Add(m_Rank).Label("' Value: '").Add(m_Value).Label("' Category: '").Add(m_LeaderboardID);
    text.Label("' PlayerID: '").Add(m_UserID).Label("' Date: '").Add(m_Date).Label("'");
    return text.Make();
}

// The score list and user filter start as empty arrays, not null, because ToString reads their
// lengths. The local user's score is a real object with value 0 and rank -1, so readers need the
// rank to tell it from a loaded one.
SocialLeaderboard::SocialLeaderboard()
    : m_Loading(false),
      m_LocalUserScore(Tarvik::New<SocialScore>(Tarvik::String::New(kDefaultLeaderboardText), int64_t(0))),
      m_MaxRange(0), m_Scores(Tarvik::Array<SocialScore*>::New(0)),
      m_Title(Tarvik::String::New(kDefaultLeaderboardText)), m_UserIDs(Tarvik::Array<Tarvik::String*>::New(0)),
      m_Id(Tarvik::String::New(kDefaultLeaderboardText)), m_UserScope(kUserScopeGlobal), m_Range{1, 10},
      m_TimeScope(kTimeScopeAllTime)
{
}

Tarvik::String* SocialLeaderboard::ToString()
{
    // A new leaderboard gives "ID: 'unknown' Title: 'unknown' Loading: 'False' Range: [1,10]
    // MaxRange: '0' Scores: '0' UserScope: '0' TimeScope: '2' UserFilter: '0'".
    SocialText text;
    text.Label("ID: '").Add(m_Id).Label("' Title: '").Add(m_Title).Label("' Loading: '").Add(m_Loading);
    // The second number in the brackets is the count, not the last rank: from 11 with count 10
    // prints [11,10].
    text.Label("' Range: [").Add(m_Range.from).Label(",").Add(m_Range.count).Label("] MaxRange: '").Add(m_MaxRange);
    // Only the number of scores is written, not the scores. Ref raises the exception for a null
    // array, and the text gathered so far is then lost.
    text.Label("' Scores: '").Add(Tarvik::Ref<Tarvik::Array<SocialScore*>>(m_Scores)->Length());
    text.Label("' UserScope: '").Add(m_UserScope).Label("' TimeScope: '").Add(m_TimeScope);
    // The filter is also written as a length, with the same null check.
    text.Label("' UserFilter: '").Add(Tarvik::Ref<Tarvik::Array<Tarvik::String*>>(m_UserIDs)->Length()).Label("'");
    return text.Make();
}
} // namespace ZorvaEngine::SocialPlatforms

using namespace ZorvaEngine::SocialPlatforms;

TARVIK_REGISTER(RankRange, ZorvaEngine::kGameCenterModuleImage, "ZorvaEngine.SocialPlatforms", "RankRange")
{
    // Scripts see the same two integers, in the declared order.
    r.Field("from", &RankRange::from);
    r.Field("count", &RankRange::count);
}

TARVIK_REGISTER(SocialScore, ZorvaEngine::kGameCenterModuleImage, "ZorvaEngine.SocialPlatforms", "SocialScore")
{
    r.Field("m_Date", &SocialScore::m_Date);
    r.Field("m_FormattedValue", &SocialScore::m_FormattedValue);
    r.Field("m_UserID", &SocialScore::m_UserID);
    r.Field("m_Rank", &SocialScore::m_Rank);
    r.Field("m_LeaderboardID", &SocialScore::m_LeaderboardID);
    r.Field("m_Value", &SocialScore::m_Value);
    // The short form leaves user, date, formatted value and rank to the defaults; the long form
    // takes all six values.
    r.Constructor<Tarvik::String*, int64_t>();
    r.Constructor<Tarvik::String*, int64_t, Tarvik::String*, Tarvik::DateTime, Tarvik::String*, int32_t>();
    r.Method("get_leaderboardID", &SocialScore::get_leaderboardID);
    r.Method("set_leaderboardID", &SocialScore::set_leaderboardID);
    r.Method("get_value", &SocialScore::get_value);
    r.Method("set_value", &SocialScore::set_value);
    r.Method("get_date", &SocialScore::get_date);
    r.Method("get_formattedValue", &SocialScore::get_formattedValue);
    r.Method("get_userID", &SocialScore::get_userID);
    r.Method("get_rank", &SocialScore::get_rank);
    r.Method("ToString", &SocialScore::ToString);
}

TARVIK_REGISTER(ISocialLeaderboard, ZorvaEngine::kGameCenterModuleImage, "ZorvaEngine.SocialPlatforms",
                "ISocialLeaderboard")
{
    // The interface covers reading the request only; setters and loaded results belong to the
    // concrete class.
    r.Method("get_id", &ISocialLeaderboard::get_id);
    r.Method("get_range", &ISocialLeaderboard::get_range);
    r.Method("get_userScope", &ISocialLeaderboard::get_userScope);
    r.Method("get_timeScope", &ISocialLeaderboard::get_timeScope);
}

TARVIK_REGISTER(SocialLeaderboard, ZorvaEngine::kGameCenterModuleImage, "ZorvaEngine.SocialPlatforms",
                "SocialLeaderboard")
{
    // Ties the class to the interface, whose four getters are registered again below with the
    // class's own overrides.
    r.Implements<ISocialLeaderboard>();
    // No method sets this flag, so after the constructor's false it changes only by writing the
    // field directly.
    r.Field("m_Loading", &SocialLeaderboard::m_Loading);
    r.Field("m_LocalUserScore", &SocialLeaderboard::m_LocalUserScore);
    r.Field("m_MaxRange", &SocialLeaderboard::m_MaxRange);
    r.Field("m_Scores", &SocialLeaderboard::m_Scores);
    r.Field("m_Title", &SocialLeaderboard::m_Title);
    r.Field("m_UserIDs", &SocialLeaderboard::m_UserIDs);
    r.Field("m_Id", &SocialLeaderboard::m_Id);
    r.Field("m_UserScope", &SocialLeaderboard::m_UserScope);
    r.Field("m_Range", &SocialLeaderboard::m_Range);
    r.Field("m_TimeScope", &SocialLeaderboard::m_TimeScope);
    r.Constructor<>();
    r.Method("get_id", &SocialLeaderboard::get_id);
    r.Method("set_id", &SocialLeaderboard::set_id);
    r.Method("get_range", &SocialLeaderboard::get_range);
    r.Method("set_range", &SocialLeaderboard::set_range);
    r.Method("get_userScope", &SocialLeaderboard::get_userScope);
    r.Method("set_userScope", &SocialLeaderboard::set_userScope);
    r.Method("get_timeScope", &SocialLeaderboard::get_timeScope);
    r.Method("set_timeScope", &SocialLeaderboard::set_timeScope);
    r.Method("get_loading", &SocialLeaderboard::get_loading);
    r.Method("get_localUserScore", &SocialLeaderboard::get_localUserScore);
    r.Method("get_maxRange", &SocialLeaderboard::get_maxRange);
    r.Method("get_scores", &SocialLeaderboard::get_scores);
    r.Method("get_title", &SocialLeaderboard::get_title);
    // Returns the stored array itself, so changing its elements changes the filter.
    r.Method("GetUserFilter", &SocialLeaderboard::GetUserFilter);
    // The Assign methods each replace one value and leave the others alone, so a partial update
    // can mix old and new results.
    r.Method("AssignLocalScore", &SocialLeaderboard::AssignLocalScore);
    r.Method("AssignMaxRange", &SocialLeaderboard::AssignMaxRange);
    r.Method("AssignScores", &SocialLeaderboard::AssignScores);
    r.Method("AssignTitle", &SocialLeaderboard::AssignTitle);
    // Despite its name this is the setter paired with GetUserFilter; it keeps the caller's array
    // without copying it.
    r.Method("UserFilter", &SocialLeaderboard::UserFilter);
    r.Method("ToString", &SocialLeaderboard::ToString);
}
