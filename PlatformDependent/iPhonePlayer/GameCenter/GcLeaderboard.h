#pragma once
// Scores and leaderboards for scripts: a score reported to a board, the all-time top score of a board, and
// the native side of a script GcLeaderboard: the platform leaderboard made for its players (when it names
// some), board, range and scopes, whose scores reach the script leaderboard ("SetScores", "SetLocalScore",
// "SetMaxRange", "SetTitle") before "LeaderboardCallbackWrapper" is queued.
//
// The script owns its native leaderboard until it disposes of it, and each pending step of its load owns it
// too: one disposed while its players or scores still load lives on until that step ends, and the step then
// writes nothing, neither to it nor to the script leaderboard, and answers nothing.

#include "Platform/iOS/GameKit/GKLeaderboard.h"
#include "PlatformDependent/iPhonePlayer/GameCenter/GameCenterCallbacks.h"
#include "Runtime/Threads/Mutex.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace GameCenter
{
class GcLeaderboard
{
public:
    // Held by the script (the one reference it starts with) and by every pending step.
    void Retain() { m_References.fetch_add(1, std::memory_order_relaxed); }
    void Release();

    // The script's dispose: the platform leaderboard goes and the script's reference with it.
    void Dispose();
    // The platform leaderboard's "isLoading"; false before it has been made (players still loading).
    bool IsLoading();

    static GcLeaderboard* Create(ScriptingObjectPtr scriptLeaderboard);

    // The steps of a load. The platform leaderboard is kept unless disposed of meanwhile (then false).
    bool AdoptPlatformLeaderboard(std::shared_ptr<ios::GKLeaderboard> platform);
    // Held while a step writes to the script leaderboard, so that a dispose waits for it.
    Mutex& GetMutex() { return m_Mutex; }
    // Under the mutex: whether the script disposed of it, and its script leaderboard (null once collected).
    bool IsDisposed() const { return m_Disposed; }
    ScriptingObjectPtr GetScriptLeaderboard() const { return m_ScriptLeaderboard.Resolve(); }

private:
    explicit GcLeaderboard(ScriptingObjectPtr scriptLeaderboard);
    ~GcLeaderboard();

    std::atomic<int> m_References{1};
    // Recursive: the script methods called under it may ask whether it loads.
    Mutex m_Mutex;
    bool m_Disposed = false;
    std::shared_ptr<ios::GKLeaderboard> m_Platform;
    // Weak: the script leaderboard owns this object, not the other way round.
    ScriptingGCHandle m_ScriptLeaderboard;
};

// "ScoreCallbackWrapper" (callback, success) queued.
void ReportScore(int64_t score, std::optional<std::string> leaderboardID, GameCenterCallbackRef callback);
// The board's all-time top score: "ScoreLoaderCallbackWrapper" (callback, records) at once.
void LoadScores(std::optional<std::string> leaderboardID, GameCenterCallbackRef callback);
// Makes the platform leaderboard and loads its scores for the native leaderboard (a null ID list: all players).
void LoadLeaderboardScores(GcLeaderboard* leaderboard, std::optional<std::string> leaderboardID, int32_t from,
                           int32_t count, const std::vector<std::string>* userIDs, int32_t playerScope,
                           int32_t timeScope, GameCenterCallbackRef callback);
} // namespace GameCenter
