/*
 * Plays the score service in memory: boards by identifier, plus a record of the load requests and
 * score reports it received. A load copies the leaderboard's settings, picks the scores from a
 * copy of the board, and queues a completion that updates the leaderboard before it calls the
 * caller's handler. Each leaderboard has its own mutex and the service has another; the two are
 * not held together.
 */
#include "Platform/iOS/GameKit/GKLeaderboard.h"

#include <algorithm>
#include <map>
#include <utility>

namespace ios
{
namespace
{
// The mutex guards the boards and both records.
struct ScoreService
{
    std::mutex mutex;
    std::map<std::string, GKLeaderboard::Board> boards;
    std::vector<GKLeaderboard::Request> requests;
    std::vector<GKScore::Report> reports;
};

ScoreService& GameKitScoreService()
{
    static ScoreService s_Service;
    return s_Service;
}

// A score without a player, or whose player has no identifier, belongs to none of the players. The
// score pointer itself must not be null.
bool ScoreOfPlayers(const std::vector<std::string>& playerIDs, const std::shared_ptr<GKScore>& score)
{
    if (score->player == nullptr)
        return false;
    const std::optional<std::string> identifier = score->player->playerID();
    return identifier && std::find(playerIDs.begin(), playerIDs.end(), *identifier) != playerIDs.end();
}
} // namespace

void GKScore::reportScores(const GKScoreArray& scores, Completion completion)
{
    static const char kSelector[] = "reportScores:withCompletionHandler:";
    GKErrorRef error = TakeGameKitFailure(kSelector);
    {
        ScoreService& service = GameKitScoreService();
        std::lock_guard<std::mutex> lock(service.mutex);
        // Reports are recorded even when the call fails, and they do not change any board.
        for (const std::shared_ptr<GKScore>& score : scores)
            service.reports.push_back(Report{score->leaderboardIdentifier, score->value});
    }
    EnqueueGameKitCompletion(kSelector, [error, completion = std::move(completion)] { completion(error); });
}

std::vector<GKScore::Report> GKScore::Reports()
{
    ScoreService& service = GameKitScoreService();
    std::lock_guard<std::mutex> lock(service.mutex);
    return service.reports;
}

// Like the other setters, this affects later loads only: a load copies the settings when it is
// called.
void GKLeaderboard::setIdentifier(std::optional<std::string> identifier)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Identifier = std::move(identifier);
}

void GKLeaderboard::setTimeScope(int64_t scope)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_TimeScope = scope;
}

void GKLeaderboard::setPlayerScope(int64_t scope)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_PlayerScope = scope;
}

void GKLeaderboard::setRange(GKRange range)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Range = range;
}

bool GKLeaderboard::isLoading() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Loading;
}

// Null until a load has succeeded and its completion has run.
std::shared_ptr<GKScore> GKLeaderboard::localPlayerScore() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_LocalPlayerScore;
}

uint64_t GKLeaderboard::maxRange() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_MaxRange;
}

std::optional<std::string> GKLeaderboard::title() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Title;
}

void GKLeaderboard::loadScoresWithCompletionHandler(LoadCompletion completion)
{
    static const char kSelector[] = "loadScoresWithCompletionHandler:";
    GKErrorRef error = TakeGameKitFailure(kSelector);
    Request request;
    {
        // Takes one consistent copy of the settings. The lock ends with this block, before the
        // service's lock is taken.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Loading = true;
        request.identifier = m_Identifier;
        request.timeScope = m_TimeScope;
        request.playerScope = m_PlayerScope;
        request.range = m_Range;
        for (const std::shared_ptr<GKPlayer>& player : m_Players)
            if (const std::optional<std::string> identifier = player->playerID())
                request.playerIDs.push_back(*identifier);
    }
    Board board;
    bool found = false;
    {
        ScoreService& service = GameKitScoreService();
        std::lock_guard<std::mutex> lock(service.mutex);
        // Recorded whatever the outcome, so Requests() also shows loads that fail or ask for an
        // unknown board.
        service.requests.push_back(request);
        if (request.identifier)
        {
            const auto at = service.boards.find(*request.identifier);
            if (at != service.boards.end())
            {
                // A copy, so the selection below runs without the service's lock and a later
                // SetBoard does not change this load.
                board = at->second;
                found = true;
            }
        }
    }
    GKScoreArray scores;
    // An unknown board gives no scores and no error. The time and player scopes are only recorded
    // in the request; they do not affect the selection.
    if (error == nullptr && found)
    {
        GKScoreArray candidates;
        // Players are filtered first, so the range counts positions among the remaining scores and
        // not on the whole board. An empty player list lets each score through.
        for (const std::shared_ptr<GKScore>& score : board.scores)
            if (request.playerIDs.empty() || ScoreOfPlayers(request.playerIDs, score))
                candidates.push_back(score);
        // Range locations start at 1, and 0 is treated as 1. Location 3 with length 2 gives first
        // = 2 and picks indexes 2 and 3, the third and fourth candidates.
        const uint64_t first = request.range.location > 0 ? request.range.location - 1 : 0;
        // Compares the distance from the first index with the length, so a very large length
        // cannot overflow a computed end. A range past the last candidate is cut short or empty.
        for (uint64_t i = first; i < candidates.size() && i - first < request.range.length; ++i)
            scores.push_back(candidates[i]);
    }
    // The captured pointer keeps the leaderboard alive until the completion has run. This needs a
    // leaderboard owned by a shared_ptr; shared_from_this throws otherwise.
    EnqueueGameKitCompletion(kSelector,
                             [self = shared_from_this(), scores = std::move(scores), board = std::move(board), found,
                              error, completion = std::move(completion)]
                             {
                                 {
                                     // The lock is released before the handler is called. The
                                     // handler may read the leaderboard, and its getters take the
                                     // same mutex, so holding it would deadlock.
                                     std::lock_guard<std::mutex> lock(self->m_Mutex);
                                     self->m_Loading = false;
                                     // After a failure or for an unknown board, the values of the
                                     // last successful load stay.
                                     if (found && error == nullptr)
                                     {
                                         self->m_LocalPlayerScore = board.localPlayerScore;
                                         self->m_MaxRange = board.maxRange;
                                         self->m_Title = board.title;
                                     }
                                 }
                                 completion(scores, error);
                             });
}

void GKLeaderboard::SetBoard(const std::string& identifier, Board board)
{
    ScoreService& service = GameKitScoreService();
    std::lock_guard<std::mutex> lock(service.mutex);
    // Replaces a board already stored under this identifier as a whole.
    service.boards[identifier] = std::move(board);
}

std::vector<GKLeaderboard::Request> GKLeaderboard::Requests()
{
    ScoreService& service = GameKitScoreService();
    std::lock_guard<std::mutex> lock(service.mutex);
    return service.requests;
}

// Clears the service only; leaderboard objects keep the values they have loaded.
void ResetGameKitLeaderboards()
{
    ScoreService& service = GameKitScoreService();
    std::lock_guard<std::mutex> lock(service.mutex);
    service.boards.clear();
    service.requests.clear();
    service.reports.clear();
}
} // namespace ios
