#pragma once
// The analytics service's state machine and its send path: every event is named, checked against its
// limits, stamped, turned into a dispatch record and handed to the upload pipeline, or parked until the
// service starts.

#include "Modules/ZorvaAnalytics/CoreStats/AnalyticsConfig.h"
#include "Modules/ZorvaAnalytics/CoreStats/AnalyticsEventLimits.h"
#include "Modules/ZorvaAnalytics/Dispatcher/DispatcherService.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/Mutex.h"

#include <atomic>
#include <cstdint>
#include <set>
#include <vector>

class BaseAnalyticsEvent;
struct DispatchEventData;

class BaseZorvaAnalytics
{
public:
    enum State : int32_t
    {
        kCreated = 0,
        kInitialized = 1,
        kRequestingConfig = 2,
        kStarted = 3,
        kPaused = 4,
        kStopped = 5,
    };

    BaseZorvaAnalytics();
    virtual ~BaseZorvaAnalytics();
    // The engine's analytics service, null outside module start-up and clean-up.
    static BaseZorvaAnalytics* Get();
    static void Set(BaseZorvaAnalytics* service);
    BaseZorvaAnalytics(const BaseZorvaAnalytics&) = delete;
    BaseZorvaAnalytics& operator=(const BaseZorvaAnalytics&) = delete;

    // Returns 1 when the event was refused by its limit, handed on or parked; 0 when the service is off and
    // the event was dropped.
    virtual int SendEvent(BaseAnalyticsEvent& event, const char* prefix, uint32_t version, bool sendNow,
                          bool skipLimitCheck);
    int SendEventWithDefaults(BaseAnalyticsEvent& event, bool sendNow, bool skipLimitCheck)
    {
        return SendEvent(event, m_Prefix, m_EventVersion, sendNow, skipLimitCheck);
    }

    // False when another transition runs (the request is dropped).
    bool Transition(int32_t target);
    // The state a request for target leads to from the current state; the current one when nothing moves.
    int32_t ResolveTransition(int32_t target) const;
    int32_t GetState() const { return m_State.load(); }

    // Keeps the set of services that want analytics; the service runs while at least one does.
    void SetServiceEnabled(const char* name, bool on);
    virtual bool IsServiceEnabled() const { return m_ServiceNames.size() != 0; }

    AnalyticsConfig& GetConfig() { return m_Config; }
    AnalyticsEventLimits& GetLimits() { return m_Limits; }
    DispatcherService& GetDispatcher() { return m_Dispatcher; }
    size_t GetPendingCount();
    const char* GetPrefix() const { return m_Prefix; }
    uint32_t GetEventVersion() const { return m_EventVersion; }

protected:
    // State handlers, run on entering their state.
    virtual void OnInitialize();
    virtual void OnRequestConfig();
    virtual void OnStart();
    virtual void OnPause();
    virtual void OnStop();

    // The upload pipeline's side of the hand-over.
    virtual bool IsDispatcherReady() { return m_Dispatcher.IsInitialized(); }
    virtual void QueueRecord(DispatchEventData* record);

    void SetState(int32_t state);
    // Hands every parked record on in order (at the start transition).
    void FlushPending();
    void DiscardPending();

    const char* m_Prefix = "analytics";
    uint32_t m_EventVersion = 1;
    uint32_t m_BaseVersion = 0;
    bool m_Enabled = true;
    bool m_ConfigApplied = false;
    bool m_NewSessionPending = false;
    AnalyticsConfig m_Config;
    AnalyticsEventLimits m_Limits;
    DispatcherService m_Dispatcher;

private:
    std::atomic<int32_t> m_State{kCreated};
    bool m_TransitionBusy = false;
    Mutex m_PendingMutex;
    std::vector<DispatchEventData*> m_Pending;
    std::set<core::string> m_ServiceNames;
};

// Wall-clock milliseconds: the system time read at the first stamp plus the monotonic time since.
uint64_t AnalyticsWallClockMs();
