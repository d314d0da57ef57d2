#pragma once
// Turns closed event containers into HTTP uploads: the archive left by earlier runs first, then the
// containers closed in this run. Packs events into bodies, posts them, retries with growing delays, drops
// what grew too old, throttles long runs of requests, deletes what was delivered and keeps statistics.
// Everything but the retry-timer check and the stop wait runs as jobs on the cloud job worker.

#include "Modules/ZorvaAnalytics/CoreStats/AnalyticsConfig.h"
#include "Modules/ZorvaAnalytics/Dispatcher/DataProducer.h"
#include "Modules/ZorvaAnalytics/Dispatcher/EventContainer.h"
#include "Modules/ZorvaAnalytics/Dispatcher/WebRequest/WebRequest.h"
#include "Runtime/Threads/Mutex.h"

#include <atomic>
#include <cstdint>
#include <map>

class ChunkedStringBuilder;
class CloudJobScheduler;
class JSONWrite;

class IDataDispatcherListener
{
public:
    virtual int OnStatsDue() = 0;
    virtual void OnBeforeSend(const core::string& body, const core::string& url, uint32_t sendCount) = 0;
    virtual void OnAfterResponse(const core::string& body, const core::string& url, uint32_t sendCount,
                                 uint32_t code) = 0;
    virtual void OnContainerReady(const core::string& sessionHeader, const dynamic_array<core::string>& events,
                                  const dynamic_array<uint32_t>& flags) = 0;
    virtual ~IDataDispatcherListener() = default;
};

// What the dispatcher has counted; published by WriteStats.
struct DispatcherStats
{
    uint32_t sessions = 0, found_past_containers = 0, received_recent_containers = 0, containers = 0, events = 0;
    uint32_t bad_containers = 0, bad_events = 0, expired_containers = 0, max_retries = 0, last_response = 0;
    uint32_t dispatched_sessions = 0, dispatched_containers = 0, dispatched_events = 0, min_dispatched_events = 0;
    uint32_t max_dispatched_events = 0, dropped_bad_events = 0, dropped_containers = 0, max_continuous_request = 0;
    uint32_t continuous_limit_reached = 0;
    uint64_t dispatched_bytes = 0, min_dispatched_bytes = 0, max_dispatched_bytes = 0;
};

class DataDispatcher : public IDataProducerListener, public IRestDownloaderListener
{
public:
    enum RunState : uint32_t
    {
        kStoppedRun = 0,
        kRunningRun = 1,
        kSuspended = 3,
    };
    enum StepState : uint32_t
    {
        kIdle = 0,
        kSent = 1,
        kWaiting = 2,
        kNothingToSend = 3,
        kFinished = 4,
    };
    static constexpr uint32_t kStopPollSeconds = 2;

    DataDispatcher();
    ~DataDispatcher() override;

    bool Init(const core::string& archiveFolder, char* buffer, size_t bufferSize, CloudJobScheduler* scheduler);
    bool Start(const DispatchConfig* config, const WebRequestRestHeaderMap& extraHeaders);
    bool Suspend();
    void Stop();
    void CheckRetryTimer();
    void ResetRetryIndex();
    void WriteStats(JSONWrite& statsEvent);

    void OnContainerStarted(EventContainer& container) override;
    void OnContainerClosed(EventContainer& container) override;
    void OnDownloadFinished(RestDownloader& downloader) override;

    void SetListener(IDataDispatcherListener* listener) { m_Listener = listener; }
    uint32_t GetStepState() const { return m_StepState.load(); }
    uint32_t GetRunState() const { return m_RunState.load(); }
    uint32_t GetWaitLength() const { return m_WaitLength.load(); }
    const DispatcherStats& GetStats() const { return m_Stats; }
    WebRequestRestClient& GetClient() { return m_Client; }

    // Appends up to count events from start: malformed ones are skipped and counted, and the budget (0:
    // none) stops before an event once the body holds one. Returns the number appended.
    static uint32_t AppendEvents(ChunkedStringBuilder& out, const EventContainer& container, uint64_t start,
                                 uint32_t count, uint32_t form, uint64_t budget, bool alreadyHasEvents, uint64_t& bytes,
                                 uint32_t& malformed);
    // The body of a form around the collected events: 1 {"header":H,"events":E1,E2}, 3 the events alone,
    // any other {"common":H} on a line of its own and then the event lines.
    static core::string BuildBody(uint32_t form, const core::string& header, const ChunkedStringBuilder& events,
                                  const DispatchConfig& config);

private:
    struct Request
    {
        uint32_t outcome = 0;
        uint32_t form = 1;
        core::string url{kMemCloudService};
        core::string body{kMemCloudService};
        core::string lastContainer{kMemCloudService};
        uint32_t sendCount = 0;
        uint32_t eventCount = 0;
        uint32_t malformed = 0;
        uint32_t sessionKey = 0;
        core::string groupKey{kMemCloudService};
    };

    static void StepJob(void* dispatcher);
    static void ResponseJob(void* dispatcher);
    void Step();
    void OnResponse(bool failed);
    uint32_t DispatchBatch(uint32_t expiredDropped);
    void CollectEvents(ChunkedStringBuilder& events, core::string& header, uint32_t countLeft, uint64_t byteBudget);
    void NextContainer();
    bool NextName(core::string& name);
    void Advance();
    uint32_t RetryOrRebuild();
    void ComputeRetryDelay();
    void BookDelivery();
    void SetBatchHeaders();
    void SendBody();
    void DeleteContainer(const core::string& name);
    void ScheduleStep();
    void AdoptSettings();

    // Start runs on the caller's thread, and a resume gives new settings while a job may be reading the
    // old ones: Start leaves a copy under the lock, and each job takes it as it begins, so one job reads one
    // set of settings throughout.
    Mutex m_SettingsLock;
    DispatchConfig m_GivenSettings;
    bool m_HasGivenSettings = false;
    std::atomic<bool> m_SettingsGiven{false};
    DispatchConfig m_Settings;
    const DispatchConfig* m_Config = nullptr; // the worker's: null until the first job after a Start
    IDataDispatcherListener* m_Listener = nullptr;
    core::string m_ArchiveFolder{kMemCloudService};
    core::string m_FillingName{kMemCloudService};
    CloudJobScheduler* m_Scheduler = nullptr;
    std::atomic<uint32_t> m_RunState{kStoppedRun};
    uint32_t m_ArchiveScanState = 0;
    std::atomic<uint32_t> m_StepState{kIdle};
    Request m_Request;
    char* m_Buffer = nullptr;
    size_t m_BufferSize = 0;
    uint32_t m_ExpiredDropped = 0;
    uint32_t m_Unreadable = 0;
    uint32_t m_LastSessionKey = 0;
    uint32_t m_PendingExpired = 0;
    DispatcherStats m_Stats;
    uint32_t m_LastDispatchedSessionKey = 0;
    uint8_t m_StatsReported = 0;
    uint64_t m_SendTimeMs = 0;
    std::atomic<uint32_t> m_RetryIndex{0};
    std::atomic<uint32_t> m_WaitStart{0};
    std::atomic<uint32_t> m_WaitLength{0};
    uint32_t m_ContinuousRequests = 0;
    // The worker posts and cleans the client up; Stop aborts its request from the caller's thread.
    Mutex m_ClientLock;
    WebRequestRestClient m_Client;
    RestDownloader m_Downloader;
    EventContainer* m_Current = nullptr;
    EventContainer m_Own;
    dynamic_array<core::string> m_ArchiveList{kMemCloudService};
    size_t m_Cursor = 0;
    bool m_CursorSet = false;
    dynamic_array<core::string> m_LiveQueue{kMemCloudService};
    dynamic_array<core::string> m_DoneList{kMemCloudService};
    std::map<uint32_t, uint32_t> m_ResponseCounts, m_ResponseMinMs, m_ResponseMaxMs;
    std::atomic<uint8_t> m_ResponseFailed{0};
};
