#pragma once
// Stand-ins for Game Center's scores and leaderboards: a score (board, 64-bit value, date, formatted text,
// player, rank) and its report, and a leaderboard request that loads a board's scores in a range, with its
// loading flag, the local player's score, the board's size and title once loaded. Tests fill the boards and
// read the requests and reports. A leaderboard is locked: its loading state changes on the completion's
// thread while others read it.

#include "Platform/iOS/GameKit/GKPlayer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ios
{
class GKScore;
typedef std::vector<std::shared_ptr<GKScore>> GKScoreArray;

class GKScore
{
public:
    typedef std::function<void(GKErrorRef error)> Completion;

    // initWithLeaderboardIdentifier:.
    explicit GKScore(std::optional<std::string> leaderboardIdentifier)
        : leaderboardIdentifier(std::move(leaderboardIdentifier))
    {
    }

    std::optional<std::string> leaderboardIdentifier;
    int64_t value = 0;
    // Seconds since 1970.
    std::optional<double> date;
    std::optional<std::string> formattedValue;
    std::shared_ptr<GKPlayer> player;
    int64_t rank = 0;

    // reportScores:withCompletionHandler: on the class; each score's board and value are taken at the call.
    static void reportScores(const GKScoreArray& scores, Completion completion);

    struct Report
    {
        std::optional<std::string> leaderboardIdentifier;
        int64_t value = 0;
    };
    // Tests: every score reported, in order.
    static std::vector<Report> Reports();
};

struct GKRange
{
    uint64_t location = 1;
    uint64_t length = 25;
};

// Made with std::make_shared: a load keeps its request alive until its completion has run.
class GKLeaderboard : public std::enable_shared_from_this<GKLeaderboard>
{
public:
    typedef std::function<void(GKScoreArray scores, GKErrorRef error)> LoadCompletion;

    // init, and initWithPlayers: (the board of those players only).
    GKLeaderboard() = default;
    explicit GKLeaderboard(GKPlayerArray players) : m_Players(std::move(players)) {}

    void setIdentifier(std::optional<std::string> identifier);
    void setTimeScope(int64_t scope);
    void setPlayerScope(int64_t scope);
    void setRange(GKRange range);
    bool isLoading() const;
    // Known once a load has finished: the local player's score (null for none), the board's size and title.
    std::shared_ptr<GKScore> localPlayerScore() const;
    uint64_t maxRange() const;
    std::optional<std::string> title() const;

    // The board's scores at range places location to location + length - 1 (from 1), of the request's
    // players when it has some.
    void loadScoresWithCompletionHandler(LoadCompletion completion);

    // Tests: a board of the service, and every load request made.
    struct Board
    {
        GKScoreArray scores; // by rank
        std::shared_ptr<GKScore> localPlayerScore;
        uint64_t maxRange = 0;
        std::optional<std::string> title;
    };
    static void SetBoard(const std::string& identifier, Board board);
    struct Request
    {
        std::optional<std::string> identifier;
        int64_t timeScope = 0;
        int64_t playerScope = 0;
        GKRange range;
        std::vector<std::string> playerIDs;
    };
    static std::vector<Request> Requests();

private:
    mutable std::mutex m_Mutex;
    GKPlayerArray m_Players;
    std::optional<std::string> m_Identifier;
    int64_t m_TimeScope = 0;
    int64_t m_PlayerScope = 0;
    GKRange m_Range;
    bool m_Loading = false;
    std::shared_ptr<GKScore> m_LocalPlayerScore;
    uint64_t m_MaxRange = 0;
    std::optional<std::string> m_Title;
};
} // namespace ios
