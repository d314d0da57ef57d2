#include "Modules/ZorvaAnalytics/CoreStats/AnalyticsSessionService.h"

#include "Modules/ZorvaAnalytics/CoreStats/AnalyticsScripts.h"
#include "Modules/ZorvaConnect/ZorvaConnectSettings.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Input/TimeHelper.h"
#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Utilities/CityHash.h"
#include "Runtime/Utilities/Word.h"
#include "artifacts/iOS/codegenerator/ZorvaAnalyticsScriptingClasses.h"

#include <cstring>

namespace
{
const char* const kUserIdKey = "zorva.cloud_userid";
const char* const kSessionIdKey = "zorva.player_sessionid";
const char* const kSessionCountKey = "zorva.player_session_count";
const char* const kZeroUserId = "00000000000000000000000000000000";

uint64_t EngineClockMs()
{
    return (uint64_t)(GetElapsedRealtime() * 1000.0);
}

AnalyticsSessionService::ClockFunction s_Clock = &EngineClockMs;
AnalyticsSessionService::GUIDFunction s_GUIDSource = &GenerateGUID;
AnalyticsSessionService* s_Service = nullptr;

// What a deletion of all preferences must not take away.
struct PreservedKeys
{
    core::string userId;
    uint64_t sessionId = 0;
    uint64_t sessionCount = 0;
};
PreservedKeys s_Preserved;

uint64_t ReadNumber(const char* key, uint64_t defaultValue)
{
    const core::string text = PlayerPrefs::GetString(key, UInt64ToString(defaultValue));
    return StringToUInt64(text.c_str(), text.size());
}

void WriteNumber(const char* key, uint64_t value)
{
    PlayerPrefs::SetString(key, UInt64ToString(value));
}
} // namespace

AnalyticsSessionService::AnalyticsSessionService() = default;

AnalyticsSessionService::~AnalyticsSessionService()
{
    StopListening();
}

void AnalyticsSessionService::SetClock(ClockFunction clock)
{
    s_Clock = clock != nullptr ? clock : &EngineClockMs;
}

void AnalyticsSessionService::SetGUIDSource(GUIDFunction source)
{
    s_GUIDSource = source != nullptr ? source : &GenerateGUID;
}

void AnalyticsSessionService::StartListening()
{
    if (m_Listening)
        return;
    m_Listening = true;
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    callbacks.playerPaused.Register(&OnPlayerPaused, this);
    callbacks.playerShutdown.Register(&OnPlayerQuit, this);
    callbacks.exitPlayMode.Register(&OnExitPlayMode, this);
    callbacks.cacheClearing.Register(&OnCacheClearing, this);
    callbacks.sceneLoadedAfterAwake.Register(&OnSceneLoaded, this);
    GetPreferencesDeletionCallbacks().Register(&OnPreferencesDeletion);
}

void AnalyticsSessionService::StopListening()
{
    if (!m_Listening)
        return;
    m_Listening = false;
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    callbacks.playerPaused.Unregister(&OnPlayerPaused, this);
    callbacks.playerShutdown.Unregister(&OnPlayerQuit, this);
    callbacks.exitPlayMode.Unregister(&OnExitPlayMode, this);
    callbacks.cacheClearing.Unregister(&OnCacheClearing, this);
    callbacks.sceneLoadedAfterAwake.Unregister(&OnSceneLoaded, this);
    GetPreferencesDeletionCallbacks().Unregister(&OnPreferencesDeletion);
}

uint64_t AnalyticsSessionService::NewSessionId() const
{
    const GUID guid = s_GUIDSource();
    uint8_t bytes[16];
    std::memcpy(bytes, guid.data, sizeof(bytes));
    // Always a positive signed 64-bit value.
    return CityHash64(bytes, sizeof(bytes)) & ~(1ULL << 63);
}

void AnalyticsSessionService::UpdateSessionState(State state, Reason reason)
{
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    if (state == m_State)
    {
        if (state == kSessionStopped && reason == kReasonQuit)
            callbacks.analyticsSessionState.Invoke(m_State, m_SessionId, m_ElapsedMs, m_SessionCount, reason);
        return;
    }
    if (m_State == kSessionStopped && state != kSessionStarted)
        return;

    const uint64_t now = s_Clock();
    m_State = state;
    bool sessionChanged = false;
    if (state == kSessionStarted || state == kSessionResumed)
    {
        const int64_t absence = (int64_t)(now - m_LastPauseMs);
        m_LastResumeMs = now;
        if (absence > (int64_t)kSessionTimeoutMs || state == kSessionStarted || m_SessionId == 0)
        {
            m_ElapsedMs = 0;
            m_SessionId = NewSessionId();
            m_PreviousSessionId = ReadNumber(kSessionIdKey, 0);
            m_SessionCount = ReadNumber(kSessionCountKey, m_SessionCount) + 1;
            WriteNumber(kSessionCountKey, m_SessionCount);
            WriteNumber(kSessionIdKey, m_SessionId);
            PlayerPrefs::Sync();
            sessionChanged = true;
        }
    }
    else
    {
        if (m_LastResumeMs != 0)
            m_ElapsedMs += now - m_LastResumeMs;
        m_LastPauseMs = now;
    }
    callbacks.analyticsSessionState.Invoke(m_State, m_SessionId, m_ElapsedMs, m_SessionCount, reason);
    if (AnalyticsScriptsPresent())
        Invoke_AnalyticsSessionInfo_CallSessionStateChanged(m_State, (int64_t)m_SessionId, (int64_t)m_ElapsedMs,
                                                            sessionChanged);
}

uint64_t AnalyticsSessionService::GetSessionElapsedTime() const
{
    if ((m_State == kSessionStarted || m_State == kSessionResumed) && m_LastResumeMs != 0)
        return m_ElapsedMs + (s_Clock() - m_LastResumeMs);
    return m_ElapsedMs;
}

core::string AnalyticsSessionService::GetUserId()
{
    if (!m_UserId.empty())
        return m_UserId;
    m_UserId = PlayerPrefs::GetString(kUserIdKey, core::string());
    if (!m_UserId.empty() && m_UserId != kZeroUserId)
        return m_UserId;
    m_UserId = ReadStoredAnalyticsUserId();
    if (!m_UserId.empty())
    {
        PlayerPrefs::SetString(kUserIdKey, m_UserId);
        return m_UserId;
    }
    m_UserId = GUIDToString(s_GUIDSource());
    PlayerPrefs::SetString(kUserIdKey, m_UserId);
    PlayerPrefs::Sync();
    return m_UserId;
}

void AnalyticsSessionService::OnPlayerPaused(const void* self, bool paused)
{
    AnalyticsSessionService* service = const_cast<AnalyticsSessionService*>(static_cast<const AnalyticsSessionService*>(self));
    if (paused)
        service->UpdateSessionState(kSessionPaused, kReasonPaused);
    else
        service->UpdateSessionState(kSessionResumed, kReasonResumed);
}

void AnalyticsSessionService::OnPlayerQuit(const void* self)
{
    const_cast<AnalyticsSessionService*>(static_cast<const AnalyticsSessionService*>(self))
        ->UpdateSessionState(kSessionStopped, kReasonQuit);
}

void AnalyticsSessionService::OnExitPlayMode(const void* self)
{
    const_cast<AnalyticsSessionService*>(static_cast<const AnalyticsSessionService*>(self))
        ->UpdateSessionState(kSessionStopped, kReasonExitPlayMode);
}

void AnalyticsSessionService::OnCacheClearing(const void* self)
{
    const_cast<AnalyticsSessionService*>(static_cast<const AnalyticsSessionService*>(self))
        ->UpdateSessionState(kSessionStopped, kReasonCacheClearing);
}

void AnalyticsSessionService::OnSceneLoaded(const void* self, ZorvaScene*, int loadMode)
{
    if (RuntimeInitializeOnLoadManager::RunsScenePhases(loadMode))
        const_cast<AnalyticsSessionService*>(static_cast<const AnalyticsSessionService*>(self))
            ->UpdateSessionState(kSessionStarted, kReasonSceneLoaded);
}

void AnalyticsSessionService::OnPreferencesDeletion(bool deleted)
{
    if (!deleted)
    {
        s_Preserved.userId = PlayerPrefs::GetString(kUserIdKey, core::string());
        s_Preserved.sessionId = ReadNumber(kSessionIdKey, 0);
        s_Preserved.sessionCount = ReadNumber(kSessionCountKey, 0);
        return;
    }
    if (!s_Preserved.userId.empty())
        PlayerPrefs::SetString(kUserIdKey, s_Preserved.userId);
    if (s_Preserved.sessionId != 0)
        WriteNumber(kSessionIdKey, s_Preserved.sessionId);
    if (s_Preserved.sessionCount != 0)
        WriteNumber(kSessionCountKey, s_Preserved.sessionCount);
}

void CreateAnalyticsSessionService()
{
    if (s_Service != nullptr)
        return;
    s_Service = ZORVA_NEW(AnalyticsSessionService, kMemDefault)();
    s_Service->StartListening();
}

void DestroyAnalyticsSessionService()
{
    if (s_Service == nullptr)
        return;
    s_Service->StopListening();
    ZORVA_DELETE(s_Service, kMemDefault);
    s_Service = nullptr;
}

AnalyticsSessionService* GetAnalyticsSessionService()
{
    return s_Service;
}
