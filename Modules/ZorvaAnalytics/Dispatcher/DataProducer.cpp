/*
 * Groups accepted events into containers and hands each closed container to the listener. Accept
 * queues AddEventJob, which picks a container, adds the event and closes the container when a
 * limit or flag says so. Container contents, the current index and the counters are changed by
 * jobs without a lock, while the session header is shared with callers and guarded by m_Mutex.
 * Init has to come first, because Start refuses the kOff state.
 */
#include "Modules/ZorvaAnalytics/Dispatcher/DataProducer.h"

#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/ZorvaAnalytics/Dispatcher/CloudJobScheduler.h"
#include "Modules/ZorvaAnalytics/Dispatcher/DispatchEventData.h"
#include "Modules/ZorvaAnalytics/Dispatcher/DispatcherClock.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/Word.h"

void DispatchEventData::Release()
{
    // fetch_sub returns the count before the decrement, so 1 marks the last holder. The
    // acquire-release order lets that holder see the other threads' writes before it deletes.
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        ZORVA_DELETE(this, kMemCloudService);
}

DispatchEventData* NewDispatchEventData(const char* eventName, const core::string& text, uint32_t flags, uint32_t kind,
                                        const char* url)
{
    // The new event starts with one reference, which is the caller's. Accept adds its own, so the
    // caller still has to release this one.
    DispatchEventData* event = ZORVA_NEW(DispatchEventData, kMemCloudService)();
    event->eventName = eventName;
    event->text = text;
    event->flags = flags;
    event->kind = kind;
    event->url = url;
    return event;
}

core::string DataProducer::GroupKeyOf(const DispatchEventData& event)
{
    if (event.kind == 3)
        return Format("%u|%s", 3u, event.url.c_str());
    if (event.kind == 2)
        return core::string("2");
    return core::string();
}

bool DataProducer::Init(const core::string& archiveFolder, CloudJobScheduler* scheduler)
{
    if (m_State.load() != kOff)
        return false;
    m_Scheduler = scheduler;
    // Index 2 is one past the two containers and means that none is open, so Current returns null.
    m_CurrentIndex = 2;
    for (EventContainer& container : m_Containers)
    {
        container.Clear();
        container.owner = this;
        container.archiveFolder = archiveFolder;
    }
    m_QueuedEvents = 0;
    m_ArchivedRecentContainers = 0;
    m_QueuedEventNames.clear();
    m_State.store(kStopped);
    return true;
}

bool DataProducer::Start(const core::string& header, int32_t maxEvents, uint32_t flushTimeout)
{
    uint32_t state = m_State.load();
    if (state == kOff)
        return false;
    // A running producer keeps its header and limits, and the arguments are ignored. Use SetHeader
    // to change the header while running.
    if (state == kRunning)
        return true;
    m_MaxEvents.store(maxEvents);
    m_FlushTimeout.store(flushTimeout);
    {
        Mutex::AutoLock lock(m_Mutex);
        m_SessionHeader = header;
        // Makes the next event close a container still open from before, so that it does not join
        // events collected under the earlier header.
        m_HeaderChanged = 1;
    }
    m_Timer.store(0);
    m_TimedOut.store(0);
    m_State.store(kRunning);
    m_Scheduler->Schedule(&CloseCheckJob, this);
    return true;
}

bool DataProducer::Pause()
{
    // The exchange keeps a Stop or Shutdown on another thread from being overwritten by kPaused. A
    // paused producer still accepts events, but CheckTimer skips it.
    uint32_t expected = kRunning;
    return m_State.compare_exchange_strong(expected, kPaused);
}

bool DataProducer::Stop()
{
    uint32_t state = m_State.load();
    if (state != kRunning && state != kPaused)
        return false;
    // Stored before the job is queued, because CloseCheckJob reads the state when it runs and
    // closes the open container only if it finds the change.
    m_State.store(kStopped);
    m_Scheduler->Schedule(&CloseCheckJob, this);
    return true;
}

void DataProducer::Shutdown()
{
    if (m_State.load() == kOff)
        return;
    m_State.store(kOff);
    m_Scheduler->Schedule(&CloseCheckJob, this);
}

void DataProducer::SetHeader(const core::string& header)
{
    Mutex::AutoLock lock(m_Mutex);
    m_SessionHeader = header;
    m_HeaderChanged = 1;
}

bool DataProducer::Accept(DispatchEventData* event)
{
    uint32_t state = m_State.load();
    if (state != kRunning && state != kPaused && (event->flags & DispatchEventData::kAcceptWhenStopped) == 0)
        return false;
    event->owner = this;
    // This reference belongs to the queued job. It is taken before Schedule because the job may
    // run and release it before this call returns.
    event->Retain();
    m_Scheduler->Schedule(&AddEventJob, event);
    return true;
}

void DataProducer::Flush()
{
    if (m_State.load() != kOff)
        m_Scheduler->Schedule(&CloseContainerJob, this);
}

void DataProducer::CheckTimer()
{
    uint32_t timer = m_Timer.load();
    if (timer == 0 || m_State.load() != kRunning)
        return;
    // Unsigned subtraction stays right when the seconds wrap: start 4294967290 and now 5 give 11
    // elapsed seconds.
    if (dispatcherclock::MonotonicSeconds() - m_TimerStart.load() < timer)
        return;
    // Only the caller that swaps the timer to 0 queues the job. If the container was closed
    // meanwhile, the timer is already 0 and nothing is queued.
    if (m_Timer.compare_exchange_strong(timer, 0))
    {
        m_TimedOut.store(1);
        m_Scheduler->Schedule(&CloseCheckJob, this);
    }
}

void DataProducer::CloseCheckJob(void* data)
{
    DataProducer& producer = *static_cast<DataProducer*>(data);
    uint32_t state = producer.m_State.load();
    if ((state != kRunning && state != kPaused) || producer.m_TimedOut.load())
        producer.CloseContainer();
}

void DataProducer::CloseContainerJob(void* data)
{
    static_cast<DataProducer*>(data)->CloseContainer();
}

void DataProducer::AddEventJob(void* data)
{
    DispatchEventData* event = static_cast<DispatchEventData*>(data);
    event->owner->AddEvent(*event);
    event->Release();
}

EventContainer* DataProducer::TakeContainer()
{
    // Takes the lowest free container. One that the listener has kept is still in use and is
    // passed over.
    uint32_t index = !m_Containers[0].inUse ? 0 : !m_Containers[1].inUse ? 1 : 2;
    m_CurrentIndex = index;
    if (index == 2)
        return nullptr;
    EventContainer& container = m_Containers[index];
    // Copying the header and clearing the flag under one lock means a concurrent SetHeader either
    // reaches this container or sets the flag again for the next event to notice.
    Mutex::AutoLock lock(m_Mutex);
    container.inUse = 1;
    container.sessionHeader = m_SessionHeader;
    container.headerDirty = 1;
    m_HeaderChanged = 0;
    return &container;
}

void DataProducer::AddEvent(DispatchEventData& event)
{
    const core::string key = GroupKeyOf(event);
    EventContainer* container = nullptr;
    // Each pass either settles on a container or closes the current one, which resets the index so
    // that the next pass takes a free one.
    for (;;)
    {
        container = Current();
        if (container == nullptr && (container = TakeContainer()) == nullptr)
            return; // both containers are busy: the event is dropped
        if (!key.empty() || !container->groupKey.empty())
        {
            if (!container->events.empty())
            {
                // Kind 3 closes a container that holds events even if the keys match, so two such
                // events for the same URL end up in separate containers.
                if (event.kind == 3 || key != container->groupKey)
                {
                    CloseContainer();
                    continue;
                }
            }
            else
            {
                container->groupKey = key;
                container->headerDirty = 1;
            }
        }
        bool headerChanged;
        {
            Mutex::AutoLock lock(m_Mutex);
            headerChanged = m_HeaderChanged != 0;
        }
        if (headerChanged)
        {
            CloseContainer();
            continue;
        }
        break;
    }

    ++m_QueuedEvents;
    ++m_QueuedEventNames[std::string(event.eventName.c_str(), event.eventName.size())];
    container->AddEvent(event.text, event.flags);

    // Tested after adding, so a limit of 300 closes on the 300th event. The cast turns a negative
    // limit such as -1 into 4294967295, which in effect means no limit.
    if ((uint32_t)container->events.size() >= (uint32_t)m_MaxEvents.load() ||
        (event.flags & DispatchEventData::kCloseContainer))
    {
        CloseContainer();
        return;
    }
    if (event.flags & DispatchEventData::kArchiveNow)
    {
        container->Archive();
        if (container->events.size() == 1 && m_Listener != nullptr)
            m_Listener->OnContainerStarted(*container);
    }
    uint32_t unarmed = 0;
    uint32_t timeout = m_FlushTimeout.load();
    if (timeout != 0 && m_Timer.load() == 0)
    {
        // The start is stored before the timer is armed, or CheckTimer could pair the new timer
        // with an old start and expire at once. Later events find the timer set and do not extend
        // it.
        m_TimerStart.store(dispatcherclock::MonotonicSeconds());
        if (m_Timer.compare_exchange_strong(unarmed, timeout))
            m_TimedOut.store(0);
    }
}

// Also works with no container open, when it just disarms the timer. Archiving comes before the
// callback, so the listener gets a container whose changes have already been passed to Archive.
void DataProducer::CloseContainer()
{
    m_Timer.store(0);
    m_TimedOut.store(0);
    EventContainer* container = Current();
    if (container != nullptr)
    {
        ++m_ArchivedRecentContainers;
        if (container->dirty)
            container->Archive();
        if (m_Listener != nullptr)
            m_Listener->OnContainerClosed(*container);
        // The listener may have marked the container as kept during the callback. Its contents
        // must then survive, and the producer moves on to the other container.
        if (!container->kept)
            container->Clear();
    }
    m_CurrentIndex = 2;
}

// Totals since Init, not reset by writing. Events dropped because both containers were busy are
// not counted.
void DataProducer::WriteStats(JSONWrite& statsEvent)
{
    statsEvent.Transfer(m_ArchivedRecentContainers, "archived_recent_containers");
    statsEvent.Transfer(m_QueuedEvents, "queued_events");
    statsEvent.TransferField("queued_event_names", kNoTransferFlags,
                             [&]
                             {
                                 for (auto& entry : m_QueuedEventNames)
                                     statsEvent.Transfer(entry.second, entry.first.c_str());
                             });
}
