#pragma once
// The analytics service's state machine and its send path: every event is named, checked against its
// limits, stamped, turned into a dispatch record and handed to the upload pipeline, or parked until the
// service starts.

#include "Modules/ZorvaAnalytics/ContinuousEvent/Manager.h"
#include "Modules/ZorvaAnalytics/CoreStats/AnalyticsCommonHeader.h"
#include "Modules/ZorvaAnalytics/CoreStats/AnalyticsConfig.h"
#include "Modules/ZorvaAnalytics/CoreStats/AnalyticsEventLimits.h"
#include "Modules/ZorvaAnalytics/CoreStats/PersistentValues.h"
#include "Modules/ZorvaAnalytics/Dispatcher/DispatcherService.h"
#include "Modules/ZorvaAnalytics/Public/Events/DeviceInfoEvent.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/Mutex.h"

#include <atomic>
#include <cstdint>
#include <set>
#include <vector>

class BaseAnalyticsEvent;
class BaseAnalyticsEventWithParam;
class JSONRead;
class RemoteConfigStore;
struct DispatchEventData;

class BaseZorvaAnalytics : public IDispatcherServiceListener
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
    ~BaseZorvaAnalytics() override;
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

    // The dispatcher's notifications: the configuration answer, a restored file, the statistics due.
    void OnConfigFetched(const core::string& fileName, const core::string& etag, bool changed,
                         uint32_t code) override;
    void OnFileRead(const core::string& fileName, const core::string& content, bool success) override;
    int OnStatsDue() override;
    void OnBeforeSend(const core::string&, const core::string&, uint32_t) override {}
    void OnAfterResponse(const core::string&, const core::string&, uint32_t, uint32_t) override {}
    void OnContainerReady(const core::string&, const dynamic_array<core::string>&,
                          const dynamic_array<uint32_t>&) override
    {
    }

    virtual void OnConfigResponse(const core::string& etag, uint32_t status);
    virtual void OnFileRestored(const core::string& fileName, const core::string& text, bool readSucceeded);
    virtual void OnDispatcherStats();
    // Stops the service and its pipeline; false before any configuration, without a pipeline, or while a
    // transition runs. Owners call it before destroying the service: the pipeline's worker calls into it.
    virtual bool Shutdown();
    virtual bool CountsAppVersion() const { return false; }
    virtual bool SendBuiltinEvent(BaseAnalyticsEvent& event, bool sendNow);
    bool SendBuiltinEventNow(BaseAnalyticsEvent& event) { return SendBuiltinEvent(event, true); }
    virtual uint64_t GetPreviousSessionId() const { return 0; }
    // The "connect" section of the remote configuration.
    virtual void ApplyConfig(const char* sectionName, JSONRead& reader);

    // The session's notifications (state, session id, elapsed ms, session count, reason).
    void OnSessionStateChanged(int32_t state, uint64_t sessionId, uint64_t elapsedMs, uint64_t sessionCount,
                               int32_t reason);
    // Reads the cloud-service and player settings and initialises; false leaves the service as it was.
    bool Configure();
    // Once a frame with the engine's elapsed seconds.
    void UpdateAnalytics(double now);
    // The configuration restored after its answer: enables or disables, sets the running intervals and
    // starts a service waiting for it.
    void ApplyConfigAndStart();
    // The configuration request's body from the header, then its post on the pipeline's worker.
    void BuildConfigRequest();
    void SendConfigRequest();
    // Returns once no configuration job of this service is queued or running.
    void WaitForJobs();

    AnalyticsCommonHeader& GetHeader() { return m_Header; }
    PersistentValues& GetValues() { return m_Values; }
    RemoteConfigStore& GetStore() { return *m_Store; }
    const core::string& GetConfigRequestBody() const { return m_ConfigRequestBody; }
    bool IsConfigApplied() const { return m_ConfigApplied; }
    int32_t GetRunningInterval() const { return m_RunningInterval; }

    // False when another transition runs (the request is dropped).
    bool Transition(int32_t target);
    // The state a request for target leads to from the current state; the current one when nothing moves.
    int32_t ResolveTransition(int32_t target) const;
    int32_t GetState() const { return m_State.load(); }

    // The remote settings sections the service asks for.
    void SetSectionRequested(const core::string& section, bool requested);
    bool IsSectionRequested(const core::string& section) const;

    // Keeps the set of services that want analytics; the service runs while at least one does.
    void SetServiceEnabled(const char* name, bool on);
    virtual bool IsServiceEnabled() const { return m_ServiceNames.size() != 0; }

    AnalyticsConfig& GetConfig() { return m_Config; }
    ZorvaEngine::Analytics::ContinuousEvent::Manager& GetContinuousEvents() { return m_ContinuousEvents; }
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

    virtual void RegisterDispatcherType() {}
    // "appRunning" when the configuration is applied, then the persistent values stored.
    virtual void SaveValues();
    // Adds the session fields and sends without the send-now request.
    virtual void SendWithSessionFields(BaseAnalyticsEventWithParam& event);
    virtual void WriteCommonHeader(JSONWrite& writer, core::string& output);
    void SendDeviceInfoAndUpdates(bool installedBefore);
    void StorePersistentValues();
    // Runs on the engine's background job queue (at once without one).
    void ScheduleBackground(void (*job)(BaseZorvaAnalytics&));

    // The upload pipeline's side of the hand-over.
    virtual bool IsDispatcherReady() { return m_Dispatcher.IsInitialized(); }
    virtual void QueueRecord(DispatchEventData* record);

    void SetState(int32_t state);
    // Hands every parked record on in order (at the start transition).
    void FlushPending();
    void DiscardPending();

    const char* m_Prefix = "analytics";
    // Read and written by the main thread, the pipeline's worker and the background jobs.
    std::atomic<uint32_t> m_EventVersion{1};
    uint32_t m_BaseVersion = 0;
    std::atomic<bool> m_Enabled{true};
    std::atomic<bool> m_ConfigApplied{false};
    std::atomic<bool> m_NewSessionPending{false};
    std::atomic<bool> m_ConfigStatusReceived{false};
    bool m_ValuesLoaded = false;
    std::atomic<bool> m_ConfigRequested{false};
    bool m_PerFrameUpdate = false;
    bool m_InitializeOnStartup = true;
    bool m_UsesValuesFile = false;
    int32_t m_TestInitMode = 0;
    std::atomic<int32_t> m_ConfigStatus{-1};
    uint32_t m_RunningWindowStart = 0;
    std::atomic<int32_t> m_RunningIndex{0};
    std::atomic<int32_t> m_RunningInterval{3600};
    core::string m_AppId{kMemCloudService};
    core::string m_ProjectId{kMemCloudService};
    core::string m_LocalProjectId{kMemCloudService};
    core::string m_ConfigUrl{kMemCloudService};
    core::string m_EventUrl{kMemCloudService};
    core::string m_EventNewUrl{kMemCloudService};
    core::string m_ConfigRequestBody{kMemCloudService};
    AnalyticsCommonHeader m_Header;
    PersistentValues m_Values;
    DeviceInfoState m_DeviceState;
    RemoteConfigStore* m_Store;
    AnalyticsConfig m_Config;
    AnalyticsEventLimits m_Limits;
    DispatcherService m_Dispatcher;
    ZorvaEngine::Analytics::ContinuousEvent::Manager m_ContinuousEvents{this};
    double m_Now = 0.0;            // the engine time of the latest update
    double m_LastUpdateTime = 0.0; // of the latest update that drove the continuous events

private:
    static void OnConnectSection(const void* self, const char* name, JSONRead& reader, bool statusReceived,
                                 bool present);

    std::atomic<int32_t> m_State{kCreated};
    std::atomic<int32_t> m_JobsInFlight{0};
    std::atomic<bool> m_TransitionBusy{false};
    bool m_ConnectRegistered = false;
    // The configuration arrives on the pipeline's worker; its continuous events are made on the main thread.
    Mutex m_EventsConfigMutex;
    bool m_EventsConfigPending = false;
    NamedLimitEventConfig m_EventsConfig;
    Mutex m_PendingMutex;
    std::vector<DispatchEventData*> m_Pending;
    std::set<core::string> m_ServiceNames;
    mutable Mutex m_SectionsMutex;
    std::set<core::string> m_RequestedSections;
};

// Wall-clock milliseconds: the system time read at the first stamp plus the monotonic time since.
uint64_t AnalyticsWallClockMs();
