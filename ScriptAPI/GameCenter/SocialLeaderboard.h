#pragma once
// ZorvaEngine.SocialPlatforms.SocialScore, SocialLeaderboard and RankRange: one score on a leaderboard, and a
// leaderboard request's parameters (board, range, user and time scope, user filter) with what its load
// brought (scores, the local user's score, the board's size and title). Plain data.

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/CommonClasses.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine::SocialPlatforms
{
constexpr const char* kDefaultLeaderboardText = "unknown";
constexpr const char* kDefaultFormattedValue = "0";
// The leaderboard defaults: everyone's scores, of all time.
constexpr int32_t kUserScopeGlobal = 0;
constexpr int32_t kTimeScopeAllTime = 2;

struct RankRange
{
    TARVIK_STRUCT(RankRange)
    int32_t from;
    int32_t count;

    static RankRange Make(int32_t from, int32_t count) { return RankRange{from, count}; }
};

class SocialScore final : public Tarvik::Object
{
    TARVIK_CLASS(SocialScore, Tarvik::Object)

public:
    // Dated now (local time), with the default formatted value, the placeholder user and position -1.
    SocialScore(Tarvik::String* leaderboardID, int64_t value);
    SocialScore(Tarvik::String* leaderboardID, int64_t value, Tarvik::String* userID, Tarvik::DateTime date,
                Tarvik::String* formattedValue, int32_t rank);

    Tarvik::String* get_leaderboardID() { return m_LeaderboardID; }
    void set_leaderboardID(Tarvik::String* id) { m_LeaderboardID = id; }
    int64_t get_value() { return m_Value; }
    void set_value(int64_t value) { m_Value = value; }
    Tarvik::DateTime get_date() { return m_Date; }
    Tarvik::String* get_formattedValue() { return m_FormattedValue; }
    Tarvik::String* get_userID() { return m_UserID; }
    int32_t get_rank() { return m_Rank; }
    Tarvik::String* ToString() override;

    Tarvik::DateTime m_Date = {};
    Tarvik::String* m_FormattedValue = nullptr;
    Tarvik::String* m_UserID = nullptr;
    int32_t m_Rank = 0;
    Tarvik::String* m_LeaderboardID = nullptr;
    int64_t m_Value = 0;
};

// What the platform reads of a leaderboard to load it.
class ISocialLeaderboard
{
    TARVIK_INTERFACE(ISocialLeaderboard)

public:
    virtual Tarvik::String* get_id() = 0;
    virtual RankRange get_range() = 0;
    virtual int32_t get_userScope() = 0;
    virtual int32_t get_timeScope() = 0;

protected:
    ~ISocialLeaderboard() = default;
};

class SocialLeaderboard final : public Tarvik::Object, public ISocialLeaderboard
{
    TARVIK_CLASS(SocialLeaderboard, Tarvik::Object)

public:
    SocialLeaderboard();

    Tarvik::String* get_id() override { return m_Id; }
    void set_id(Tarvik::String* id) { m_Id = id; }
    RankRange get_range() override { return m_Range; }
    void set_range(RankRange range) { m_Range = range; }
    int32_t get_userScope() override { return m_UserScope; }
    void set_userScope(int32_t scope) { m_UserScope = scope; }
    int32_t get_timeScope() override { return m_TimeScope; }
    void set_timeScope(int32_t scope) { m_TimeScope = scope; }
    bool get_loading() { return m_Loading; }
    SocialScore* get_localUserScore() { return m_LocalUserScore; }
    uint32_t get_maxRange() { return m_MaxRange; }
    Tarvik::Array<SocialScore*>* get_scores() { return m_Scores; }
    Tarvik::String* get_title() { return m_Title; }
    Tarvik::Array<Tarvik::String*>* GetUserFilter() { return m_UserIDs; }

    void AssignLocalScore(SocialScore* score) { m_LocalUserScore = score; }
    void AssignMaxRange(uint32_t maxRange) { m_MaxRange = maxRange; }
    void AssignScores(Tarvik::Array<SocialScore*>* scores) { m_Scores = scores; }
    void AssignTitle(Tarvik::String* title) { m_Title = title; }
    void UserFilter(Tarvik::Array<Tarvik::String*>* userIDs) { m_UserIDs = userIDs; }
    // NullReferenceException when the scores or the filter were set to null.
    Tarvik::String* ToString() override;

    bool m_Loading = false;
    SocialScore* m_LocalUserScore = nullptr;
    uint32_t m_MaxRange = 0;
    Tarvik::Array<SocialScore*>* m_Scores = nullptr;
    Tarvik::String* m_Title = nullptr;
    Tarvik::Array<Tarvik::String*>* m_UserIDs = nullptr;
    Tarvik::String* m_Id = nullptr;
    int32_t m_UserScope = kUserScopeGlobal;
    RankRange m_Range = {1, 10};
    int32_t m_TimeScope = kTimeScopeAllTime;
};
} // namespace ZorvaEngine::SocialPlatforms
