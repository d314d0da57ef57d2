#pragma once
// The entry of the analytics upload pipeline: finished event records go, on the cloud job worker, into one
// of two containers, which close when full, when an event asks for it, when the session header or the group
// of events changes, when the flush timer expires, and on pause or stop. Each closed container is archived
// and handed to the listener (the dispatcher).

#include "Modules/ZorvaAnalytics/Dispatcher/EventContainer.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/Mutex.h"

#include <atomic>
#include <cstdint>
#include <unordered_map>

class CloudJobScheduler;
class JSONWrite;
struct DispatchEventData;

class IDataProducerListener
{
public:
    virtual void OnContainerStarted(EventContainer& container) = 0;
    virtual void OnContainerClosed(EventContainer& container) = 0;
    virtual ~IDataProducerListener() = default;
};

class DataProducer
{
public:
    enum State : uint32_t
    {
        kOff = 0,
        kRunning = 1,
        kPaused = 2,
        kStopped = 3,
    };

    DataProducer() = default;
    DataProducer(const DataProducer&) = delete;
    DataProducer& operator=(const DataProducer&) = delete;

    bool Init(const core::string& archiveFolder, CloudJobScheduler* scheduler);
    bool Start(const core::string& header, int32_t maxEvents, uint32_t flushTimeout);
    bool Pause();
    bool Stop();
    void Shutdown();
    void SetHeader(const core::string& header);
    bool Accept(DispatchEventData* event);
    void Flush();
    void CheckTimer();
    void WriteStats(JSONWrite& statsEvent);

    void SetListener(IDataProducerListener* listener) { m_Listener = listener; }
    uint32_t GetState() const { return m_State.load(); }
    uint64_t GetQueuedEvents() const { return m_QueuedEvents; }
    uint64_t GetArchivedRecentContainers() const { return m_ArchivedRecentContainers; }
    EventContainer& GetContainer(int index) { return m_Containers[index]; }

    // The group key of an event: "3|<url>" for kind 3, "2" for kind 2, empty otherwise.
    static core::string GroupKeyOf(const DispatchEventData& event);

private:
    static void CloseCheckJob(void* producer);
    static void CloseContainerJob(void* producer);
    static void AddEventJob(void* event);

    void AddEvent(DispatchEventData& event);
    void CloseContainer();
    EventContainer* TakeContainer();
    EventContainer* Current() { return m_CurrentIndex < 2 ? &m_Containers[m_CurrentIndex] : nullptr; }

    std::atomic<uint32_t> m_State{kOff};
    std::atomic<int32_t> m_MaxEvents{300};
    std::atomic<uint32_t> m_FlushTimeout{300};
    uint8_t m_HeaderChanged = 0;
    core::string m_SessionHeader{kMemCloudService};
    Mutex m_Mutex;
    CloudJobScheduler* m_Scheduler = nullptr;
    IDataProducerListener* m_Listener = nullptr;
    EventContainer m_Containers[2];
    uint32_t m_CurrentIndex = 2;
    std::atomic<uint32_t> m_Timer{0};
    std::atomic<uint8_t> m_TimedOut{0};
    std::atomic<uint32_t> m_TimerStart{0};
    uint64_t m_QueuedEvents = 0;
    uint64_t m_ArchivedRecentContainers = 0;
    std::unordered_map<std::string, uint64_t> m_QueuedEventNames;
};
