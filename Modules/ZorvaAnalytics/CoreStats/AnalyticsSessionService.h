#pragma once
// The player's analytics session: a user id that lasts the installation, a session id that changes at start
// and after a long absence, the session count and the active time of the session. Engine notifications
// (pause, resume, quit, scene loads) drive it; the identifiers live in the player preferences, and every
// change is announced to the engine's session-state listeners and to scripts.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/GUID.h"

#include <cstdint>

class ZorvaScene;

class AnalyticsSessionService
{
public:
    enum State
    {
        kSessionStopped = 0,
        kSessionStarted = 1,
        kSessionPaused = 2,
        kSessionResumed = 3,
    };
    enum Reason
    {
        kReasonPaused = 0,
        kReasonResumed = 1,
        kReasonQuit = 2,
        kReasonExitPlayMode = 3,
        kReasonCacheClearing = 4,
        kReasonSceneLoaded = 5,
    };
    // A resume after a longer absence opens a new session.
    static constexpr uint64_t kSessionTimeoutMs = 1800000;

    typedef uint64_t (*ClockFunction)();
    typedef GUID (*GUIDFunction)();

    AnalyticsSessionService();
    virtual ~AnalyticsSessionService();

    void StartListening();
    void StopListening();
    void UpdateSessionState(State state, Reason reason);

    // Made and stored on first use.
    core::string GetUserId();
    uint64_t GetSessionId() const { return m_SessionId; }
    uint64_t GetPreviousSessionId() const { return m_PreviousSessionId; }
    uint64_t GetSessionCount() const { return m_SessionCount; }
    uint64_t GetSessionElapsedTime() const;
    State GetState() const { return m_State; }

    // Milliseconds of the engine's monotonic clock; tests give their own, and their own identifiers.
    static void SetClock(ClockFunction clock);
    static void SetGUIDSource(GUIDFunction source);

private:
    uint64_t NewSessionId() const;

    static void OnPlayerPaused(const void* self, bool paused);
    static void OnPlayerQuit(const void* self);
    static void OnExitPlayMode(const void* self);
    static void OnCacheClearing(const void* self);
    static void OnSceneLoaded(const void* self, ZorvaScene* scene, int loadMode);
    static void OnPreferencesDeletion(bool deleted);

    bool m_Listening = false;
    State m_State = kSessionStopped;
    uint64_t m_SessionId = 0;
    uint64_t m_PreviousSessionId = 0;
    uint64_t m_SessionCount = 0;
    uint64_t m_ElapsedMs = 0;
    uint64_t m_LastResumeMs = 0;
    uint64_t m_LastPauseMs = 0;
    core::string m_UserId{kMemString};
};

void CreateAnalyticsSessionService();
void DestroyAnalyticsSessionService();
AnalyticsSessionService* GetAnalyticsSessionService();
