#include "Modules/ZorvaAnalytics/Dispatcher/DataDispatcher.h"

#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/ZorvaAnalytics/Dispatcher/CloudJobScheduler.h"
#include "Modules/ZorvaAnalytics/Dispatcher/DispatcherClock.h"
#include "Modules/ZorvaWebRequest/Public/ZorvaWebRequest.h"
#include "Runtime/Core/Containers/StringBuilder.h"
#include "Runtime/Utilities/SpookyHash.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace
{
constexpr uint32_t kDefaultRetrySeconds = 60;
constexpr size_t kBodyChunkSize = 512;

void WriteCodeMap(JSONWrite& writer, const char* name, std::map<uint32_t, uint32_t>& map)
{
    writer.TransferField(name, kNoTransferFlags,
                         [&]
                         {
                             for (auto& entry : map)
                             {
                                 char code[16];
                                 snprintf(code, sizeof(code), "%u", entry.first);
                                 writer.Transfer(entry.second, code);
                             }
                         });
}
} // namespace

DataDispatcher::DataDispatcher()
{
    m_Client.SetDownloader(&m_Downloader);
    m_Downloader.SetListener(this);
}

DataDispatcher::~DataDispatcher()
{
    m_Client.Cleanup();
}

void DataDispatcher::ScheduleStep()
{
    if (m_Scheduler != nullptr)
        m_Scheduler->Schedule(&StepJob, this);
}

bool DataDispatcher::Init(const core::string& archiveFolder, char* buffer, size_t bufferSize,
                          CloudJobScheduler* scheduler)
{
    if (m_RunState.load() != kStoppedRun)
        return false;
    {
        Mutex::AutoLock lock(m_SettingsLock);
        m_HasGivenSettings = false;
        m_SettingsGiven.store(true);
    }
    m_ArchiveFolder = archiveFolder;
    m_Own.Clear();
    m_Own.archiveFolder = archiveFolder;
    m_FillingName.clear();
    m_Scheduler = scheduler;
    m_ArchiveScanState = 0;
    m_StepState.store(kIdle);
    m_Request = Request();
    m_Buffer = buffer;
    m_BufferSize = bufferSize;
    m_ExpiredDropped = m_Unreadable = m_LastSessionKey = m_PendingExpired = 0;
    m_Stats = DispatcherStats();
    m_LastDispatchedSessionKey = 0;
    m_StatsReported = 0;
    m_RetryIndex.store(0);
    m_WaitLength.store(0);
    m_ContinuousRequests = 0;
    m_Current = nullptr;
    m_ArchiveList.clear();
    m_CursorSet = false;
    m_LiveQueue.clear();
    m_DoneList.clear();
    m_ResponseCounts.clear();
    m_ResponseMinMs.clear();
    m_ResponseMaxMs.clear();
    m_Client.SetDownloader(&m_Downloader);
    m_RunState.store(kSuspended);
    return true;
}

bool DataDispatcher::Start(const DispatchConfig* config, const WebRequestRestHeaderMap& extraHeaders)
{
    uint32_t state = m_RunState.load();
    if (state == kStoppedRun)
        return false;
    if (state == kRunningRun)
        return true;
    {
        Mutex::AutoLock lock(m_SettingsLock);
        m_HasGivenSettings = config != nullptr;
        if (config != nullptr)
            m_GivenSettings = *config;
        m_SettingsGiven.store(true);
    }
    for (const WebRequestRestHeader& header : extraHeaders)
        m_Client.SetRequestHeader(header.name, header.value);
    m_RunState.store(kRunningRun);
    ScheduleStep();
    return true;
}

bool DataDispatcher::Suspend()
{
    uint32_t state = m_RunState.load();
    if (state != kRunningRun && state != 2)
        return false;
    m_RunState.store(kSuspended);
    ScheduleStep();
    return true;
}

void DataDispatcher::Stop()
{
    if (m_RunState.load() == kStoppedRun)
        return;
    m_RunState.store(kStoppedRun);
    ScheduleStep();
    // Real time, not the pipeline's clock: this wait blocks the caller.
    typedef std::chrono::steady_clock Clock;
    Clock::time_point lastAbort = Clock::now();
    while (m_StepState.load() != kFinished)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (m_StepState.load() == kSent && Clock::now() - lastAbort > std::chrono::seconds(kStopPollSeconds))
        {
            lastAbort = Clock::now();
            Mutex::AutoLock lock(m_ClientLock);
            if (ZorvaWebRequest* request = m_Client.GetRequest())
                request->Abort();
        }
    }
}

void DataDispatcher::CheckRetryTimer()
{
    uint32_t wait = m_WaitLength.load();
    if (wait == 0 || m_RunState.load() != kRunningRun)
        return;
    if (dispatcherclock::MonotonicSeconds() - m_WaitStart.load() < wait)
        return;
    m_WaitLength.store(0);
    ScheduleStep();
}

void DataDispatcher::ResetRetryIndex()
{
    m_RetryIndex.store(0);
    if (m_WaitLength.load() == 0)
        return;
    uint32_t delay = kDefaultRetrySeconds;
    {
        // Any thread may ask: the settings last given, not the worker's copy.
        Mutex::AutoLock lock(m_SettingsLock);
        const dynamic_array<int32_t>& retries = m_GivenSettings.retryIntervals;
        if (m_HasGivenSettings && !retries.empty() && retries[0] != 0)
            delay = (uint32_t)retries[0];
    }
    m_WaitStart.store(dispatcherclock::MonotonicSeconds());
    m_WaitLength.store(delay);
}

void DataDispatcher::OnContainerStarted(EventContainer& container)
{
    m_FillingName = container.name;
}

void DataDispatcher::AdoptSettings()
{
    if (!m_SettingsGiven.load())
        return;
    Mutex::AutoLock lock(m_SettingsLock);
    m_Settings = m_GivenSettings;
    m_Config = m_HasGivenSettings ? &m_Settings : nullptr;
    m_SettingsGiven.store(false);
}

void DataDispatcher::OnContainerClosed(EventContainer& container)
{
    AdoptSettings();
    if (m_Listener != nullptr)
    {
        dynamic_array<uint32_t> flags(container.flags);
        m_Listener->OnContainerReady(container.sessionHeader, container.events, flags);
    }
    m_FillingName.clear();
    ++m_Stats.received_recent_containers;
    m_LiveQueue.push_back(container.name);
    if (m_ArchiveScanState == 2 && m_StepState.load() == kIdle && m_LiveQueue.size() == 1)
    {
        m_Current = &container;
        m_StepState.store(DispatchBatch(0));
    }
}

void DataDispatcher::OnDownloadFinished(RestDownloader& downloader)
{
    // On the web request's thread: only the outcome is stored here, the worker handles the answer.
    m_ResponseFailed.store(downloader.HasFailed() ? 1 : 0);
    if (m_Scheduler != nullptr)
        m_Scheduler->Schedule(&ResponseJob, this);
}

void DataDispatcher::StepJob(void* dispatcher)
{
    DataDispatcher& self = *static_cast<DataDispatcher*>(dispatcher);
    self.AdoptSettings();
    self.Step();
}

void DataDispatcher::ResponseJob(void* dispatcher)
{
    DataDispatcher& self = *static_cast<DataDispatcher*>(dispatcher);
    self.AdoptSettings();
    self.OnResponse(self.m_ResponseFailed.load() != 0);
}

void DataDispatcher::Step()
{
    const uint32_t run = m_RunState.load();
    switch (m_StepState.load())
    {
        case kIdle:
            m_StepState.store(DispatchBatch(0));
            break;
        case kSent:
            if (m_Request.outcome == 2)
            {
                if (run == kStoppedRun)
                    m_StepState.store(kNothingToSend);
                else if (run == kSuspended)
                    return;
                else
                {
                    ComputeRetryDelay();
                    m_StepState.store(kWaiting);
                }
            }
            else if (m_Request.outcome == 1)
            {
                BookDelivery();
                if (run != kStoppedRun || m_ArchiveScanState == 2)
                    m_StepState.store(DispatchBatch(0));
                else
                    m_StepState.store(kNothingToSend);
            }
            break;
        case kWaiting:
            if (run == kStoppedRun)
                m_StepState.store(m_ArchiveScanState == 2 ? RetryOrRebuild() : (uint32_t)kNothingToSend);
            else if (run == kSuspended || m_WaitLength.load() == 0)
                m_StepState.store(RetryOrRebuild());
            break;
        default:
            return;
    }

    const uint32_t result = m_StepState.load();
    if (run != kStoppedRun || (result != kIdle && result != kNothingToSend))
        return;
    if (m_ArchiveScanState != 0 && m_Listener != nullptr && !m_StatsReported)
    {
        int queued = m_Listener->OnStatsDue();
        m_StatsReported = 1;
        // The stats event's container is still to be sent.
        if (m_StepState.load() != kNothingToSend && queued != 0)
            return;
    }
    m_StatsReported = 1;
    {
        Mutex::AutoLock lock(m_ClientLock);
        m_Client.Abort();
    }
    m_StepState.store(kFinished);
}

void DataDispatcher::ComputeRetryDelay()
{
    uint32_t delay = kDefaultRetrySeconds;
    const dynamic_array<int32_t>& retries = m_Config->retryIntervals;
    if (!retries.empty())
    {
        uint32_t index = std::min<uint32_t>(m_RetryIndex.load(), (uint32_t)retries.size() - 1);
        if (retries[index] != 0)
            delay = (uint32_t)retries[index];
        if (index + 1 < retries.size())
            m_RetryIndex.store(index + 1);
    }
    m_WaitStart.store(dispatcherclock::MonotonicSeconds());
    m_WaitLength.store(delay);
}

void DataDispatcher::DeleteContainer(const core::string& name)
{
    EventContainer::MarkDispatched(m_ArchiveFolder, name);
    EventContainer::Delete(m_ArchiveFolder, name);
}

void DataDispatcher::BookDelivery()
{
    const uint32_t count = m_Request.eventCount;
    const uint64_t bytes = m_Request.body.size();
    m_Stats.dispatched_events += count;
    m_Stats.dropped_bad_events += m_Request.malformed;
    m_Stats.max_dispatched_events = std::max(m_Stats.max_dispatched_events, count);
    if (count != 0 && (m_Stats.min_dispatched_events == 0 || count < m_Stats.min_dispatched_events))
        m_Stats.min_dispatched_events = count;
    m_Stats.dispatched_bytes += bytes;
    m_Stats.max_dispatched_bytes = std::max(m_Stats.max_dispatched_bytes, bytes);
    if (bytes != 0 && (m_Stats.min_dispatched_bytes == 0 || bytes < m_Stats.min_dispatched_bytes))
        m_Stats.min_dispatched_bytes = bytes;
    m_Stats.dispatched_containers += (uint32_t)m_DoneList.size();
    if (m_Request.sessionKey != m_LastDispatchedSessionKey)
    {
        m_LastDispatchedSessionKey = m_Request.sessionKey;
        ++m_Stats.dispatched_sessions;
    }
    m_Stats.max_retries = std::max(m_Stats.max_retries, m_Request.sendCount);
    if (m_Current != nullptr && m_Current->dispatchPosition != 0)
        m_Current->WritePosition();
    for (const core::string& name : m_DoneList)
        DeleteContainer(name);
    m_DoneList.clear();
    m_WaitLength.store(0);
    m_RetryIndex.store(0);
    m_Request.outcome = 0;
}

uint32_t DataDispatcher::DispatchBatch(uint32_t expiredDropped)
{
    if (m_Config == nullptr)
        return 0;
    m_ExpiredDropped = expiredDropped;
    m_Unreadable = 0;

    ChunkedStringBuilder events(kBodyChunkSize, kMemCloudService);
    core::string header(kMemCloudService);
    const uint32_t maxEvents = m_Config->maxNumInGroup > 0 ? (uint32_t)m_Config->maxNumInGroup : 1u;
    CollectEvents(events, header, maxEvents, (uint64_t)(uint32_t)m_Config->maxKbytesInGroup * 1024u);

    m_PendingExpired += m_ExpiredDropped;
    m_Stats.expired_containers += m_ExpiredDropped;
    m_Stats.bad_containers += m_Unreadable;
    if (m_Request.eventCount == 0)
    {
        m_ContinuousRequests = 0;
        m_Stats.bad_events += m_Request.malformed;
        return 0;
    }

    m_Request.body = BuildBody(m_Request.form, header, events, *m_Config);

    m_Stats.events += m_Request.eventCount;
    m_Stats.bad_events += m_Request.malformed;
    ++m_ContinuousRequests;
    SetBatchHeaders();
    m_PendingExpired = 0;

    const uint32_t maxContinuous = (uint32_t)m_Config->maxContinuousRequest;
    const uint32_t pause = (uint32_t)m_Config->maxContinuousRequestTimeoutSec;
    if (m_RunState.load() != kStoppedRun && maxContinuous != 0 && pause != 0 && m_ContinuousRequests > maxContinuous)
    {
        ++m_Stats.continuous_limit_reached;
        m_ContinuousRequests = 1;
        m_WaitStart.store(dispatcherclock::MonotonicSeconds());
        m_WaitLength.store(pause);
        return kWaiting;
    }
    SendBody();
    return kSent;
}

void DataDispatcher::CollectEvents(ChunkedStringBuilder& events, core::string& header, uint32_t countLeft,
                                   uint64_t byteBudget)
{
    m_Request = Request();
    m_Request.form = (uint32_t)m_Config->format;
    uint64_t bytes = 0;
    bool formFromContainer = false;
    for (;;)
    {
        if (m_Current == nullptr)
            NextContainer();
        uint32_t stop = countLeft == 0                                   ? 3
                        : formFromContainer && m_Request.form == 3       ? 4
                        : byteBudget != 0 && bytes >= byteBudget         ? 5
                        : m_Current == nullptr                           ? 6
                                                                         : 0;
        if (stop != 0)
        {
            m_Request.outcome = stop;
            break;
        }
        EventContainer& container = *m_Current;
        const uint32_t key = EventContainer::SessionKeyFromName(container.name);
        if (key != m_LastSessionKey)
        {
            m_LastSessionKey = key;
            ++m_Stats.sessions;
        }
        if (m_Request.eventCount != 0)
        {
            if (key != m_Request.sessionKey)
            {
                m_Request.outcome = 7;
                break;
            }
            if (container.groupKey != m_Request.groupKey)
            {
                m_Request.outcome = 8;
                break;
            }
        }
        else
        {
            // The body takes the header, key, group and form of its first container with events.
            m_Request.sessionKey = key;
            m_Request.groupKey = container.groupKey;
            header = container.sessionHeader;
            m_Request.form = (uint32_t)m_Config->format;
            m_Request.url.clear();
            if (!container.groupKey.empty())
            {
                // The key's leading number, read as a container name's id is.
                const char lead = container.groupKey[0];
                const uint64_t form = EventContainer::IdFromName(container.groupKey);
                if (lead >= '0' && lead <= '9' && form <= 3)
                    m_Request.form = (uint32_t)form;
                size_t bar = container.groupKey.find('|');
                if (bar != core::string::npos && bar + 1 < container.groupKey.size())
                    m_Request.url = core::string(container.groupKey.c_str() + bar + 1, kMemCloudService);
            }
            formFromContainer = true;
        }

        const uint64_t position = container.dispatchPosition;
        const uint64_t available = position < container.events.size() ? container.events.size() - position : 0;
        const uint32_t take = (uint32_t)std::min<uint64_t>(countLeft, available);
        uint32_t appended = 0, malformed = 0;
        uint64_t appendedBytes = 0;
        if (m_Request.form == 3)
        {
            if (take != 0)
            {
                const core::string& text = container.events[position];
                events.Append(text);
                appended = 1;
                appendedBytes = text.size();
            }
        }
        else
        {
            const uint64_t left = byteBudget != 0 ? byteBudget - bytes : 0;
            appended = AppendEvents(events, container, position, take, m_Request.form, left,
                                    m_Request.eventCount != 0, appendedBytes, malformed);
        }
        m_Request.eventCount += appended;
        m_Request.malformed += malformed;
        m_Request.lastContainer = container.name;

        const uint64_t consumed = (uint64_t)appended + malformed;
        if (position + consumed < container.events.size())
        {
            container.kept = 1;
            container.inUse = 1;
            container.dispatchPosition = position + consumed;
            if (consumed == 0)
            {
                m_Request.outcome = 9;
                break;
            }
        }
        else
        {
            m_DoneList.push_back(container.name);
            container.Clear();
            m_Current = nullptr;
            Advance();
        }
        countLeft -= appended;
        bytes += appendedBytes;
    }
    if (m_Request.url.empty())
        m_Request.url = m_Request.form == 1 ? m_Config->eventsUrl : m_Config->eventsNewUrl;
}

core::string DataDispatcher::BuildBody(uint32_t form, const core::string& header, const ChunkedStringBuilder& events,
                                       const DispatchConfig& config)
{
    core::string collected = events.ToString();
    if (form == 3)
        return collected;
    core::string body(kMemCloudService);
    body.reserve(collected.size() + header.size() + 32);
    if (form == 1)
    {
        body += '{';
        if (!header.empty())
        {
            body += '"';
            body += config.sectionNames[0];
            body += "\":";
            body += header;
        }
        if (!collected.empty())
        {
            if (!header.empty())
                body += ',';
            body += '"';
            body += config.sectionNames[2];
            body += "\":";
            body += collected;
        }
        body += '}';
    }
    else
    {
        if (!header.empty())
        {
            body += "{\"";
            body += config.sectionNames[1];
            body += "\":";
            body += header;
            body += "}\n";
        }
        body += collected;
    }
    return body;
}

uint32_t DataDispatcher::AppendEvents(ChunkedStringBuilder& out, const EventContainer& container, uint64_t start,
                                      uint32_t count, uint32_t form, uint64_t budget, bool alreadyHasEvents,
                                      uint64_t& bytes, uint32_t& malformed)
{
    uint32_t appended = 0;
    bytes = 0;
    malformed = 0;
    for (uint32_t examined = 0; examined < count; ++examined)
    {
        const core::string& text = container.events[start + examined];
        if (text.empty() || text[0] != '{' || text[text.size() - 1] != '}')
        {
            ++malformed;
            continue;
        }
        const bool hasEvents = alreadyHasEvents || appended != 0;
        // The first event of a body is always taken, whatever its size; a budget of 0 is unlimited.
        if (hasEvents && budget != 0 && bytes + text.size() >= budget)
            break;
        if (form == 1 && hasEvents)
        {
            out.Append(",", 1);
            ++bytes;
        }
        out.Append(text);
        bytes += text.size();
        if (form != 1)
        {
            out.Append("\n", 1);
            ++bytes;
        }
        ++appended;
    }
    return appended;
}

bool DataDispatcher::NextName(core::string& name)
{
    if (m_ArchiveScanState == 0)
    {
        m_ArchiveScanState = 1;
        m_ArchiveList = EventContainer::ListArchive(m_ArchiveFolder);
        m_Stats.found_past_containers = (uint32_t)m_ArchiveList.size();
        m_Cursor = 0;
        m_CursorSet = !m_ArchiveList.empty();
    }
    if (m_ArchiveScanState == 1)
    {
        if (!m_CursorSet || m_ArchiveList[m_Cursor] == m_FillingName)
        {
            m_ArchiveList.clear();
            m_CursorSet = false;
            m_ArchiveScanState = 2;
        }
        else
        {
            name = m_ArchiveList[m_Cursor];
            return true;
        }
    }
    if (!m_LiveQueue.empty())
    {
        name = m_LiveQueue[0];
        return true;
    }
    return false;
}

void DataDispatcher::Advance()
{
    if (m_ArchiveScanState < 2)
    {
        if (m_CursorSet)
        {
            ++m_Stats.containers;
            if (++m_Cursor >= m_ArchiveList.size())
            {
                m_ArchiveList.clear();
                m_CursorSet = false;
            }
        }
    }
    else if (!m_LiveQueue.empty())
    {
        ++m_Stats.containers;
        m_LiveQueue.erase(m_LiveQueue.begin());
    }
}

void DataDispatcher::NextContainer()
{
    core::string name(kMemCloudService);
    while (NextName(name))
    {
        m_Own.Clear();
        const uint32_t created = EventContainer::CreationSecondFromName(name);
        const uint32_t now = dispatcherclock::WallSeconds();
        const uint32_t expiry = (uint32_t)m_Config->archivedSessionExpirySec;
        if (expiry != 0 && created >= 1 && created <= now && now - created >= expiry)
            ++m_ExpiredDropped;
        else if (EventContainer::IsMarkedDispatched(m_ArchiveFolder, name))
            ++m_Stats.dropped_containers;
        else if (!m_Own.Load(name, m_Buffer, m_BufferSize))
            ++m_Unreadable;
        else
        {
            m_Current = &m_Own;
            return;
        }
        DeleteContainer(name);
        Advance();
    }
    m_Current = nullptr;
}

uint32_t DataDispatcher::RetryOrRebuild()
{
    const uint32_t created = EventContainer::CreationSecondFromName(m_Request.lastContainer);
    const uint32_t now = dispatcherclock::WallSeconds();
    const uint32_t expiry = (uint32_t)m_Config->archivedSessionExpirySec;
    if (created == 0 || created > now || expiry == 0 || now - created < expiry)
    {
        SendBody();
        return kSent;
    }
    if (m_Current != nullptr && m_Current->kept)
    {
        m_Current->Clear();
        m_Current = nullptr;
    }
    const uint32_t dropped = (uint32_t)m_DoneList.size();
    for (const core::string& name : m_DoneList)
        DeleteContainer(name);
    m_DoneList.clear();
    return DispatchBatch(dropped);
}

void DataDispatcher::SetBatchHeaders()
{
    m_Client.SetUrl(m_Request.url);
    m_Client.SetRequestHeader("Accept", "*/*");
    m_Client.SetRequestHeader("Content-Type", "application/json");
    m_Client.SetRequestHeader("event_count", Format("%u", m_Request.eventCount));
    m_Client.SetUploadData(m_Request.body.data(), m_Request.body.size());
    uint64_t high = 0, low = 0;
    SpookyHash128(m_Request.body.data(), m_Request.body.size(), &high, &low);
    m_Client.SetRequestHeader("data_block_id", Format("%016llx%016llx", (unsigned long long)high, (unsigned long long)low));
    m_Client.SetRequestHeader("expired_session_dropped", Format("%u", m_PendingExpired));
}

void DataDispatcher::SendBody()
{
    // No answer yet: a step that runs before it (suspend, stop) must not act on the last one.
    m_Request.outcome = 0;
    ++m_Request.sendCount;
    m_Client.SetRequestHeader("data_retry_count", Format("%u", m_Request.sendCount));
    m_Client.SetRequestHeader("continuous_request", Format("%u", m_ContinuousRequests));
    m_Client.SetRequestHeader("request_ts", Format("%llu", (unsigned long long)dispatcherclock::WallMs()));
    m_SendTimeMs = dispatcherclock::MonotonicMs();
    m_Stats.max_continuous_request = std::max(m_Stats.max_continuous_request, m_ContinuousRequests);
    if (m_Listener != nullptr)
        m_Listener->OnBeforeSend(m_Request.body, m_Request.url, m_Request.sendCount);
    m_Downloader.Reset();
    int began;
    {
        Mutex::AutoLock lock(m_ClientLock);
        began = m_Client.Post();
    }
    // A post that cannot begin gets no answer; it is answered here as a failed download with code 0 and
    // retried like a network failure.
    if (began != 0)
        OnResponse(true);
}

void DataDispatcher::OnResponse(bool failed)
{
    const uint32_t code = m_Client.GetResponseCode();
    const uint64_t elapsed = dispatcherclock::MonotonicMs() - m_SendTimeMs;
    const uint32_t elapsed32 = (uint32_t)std::min<uint64_t>(elapsed, 0xFFFFFFFFu);
    m_Stats.last_response = code;
    ++m_ResponseCounts[code];
    uint32_t& longest = m_ResponseMaxMs[code];
    longest = std::max(longest, elapsed32);
    uint32_t& shortest = m_ResponseMinMs[code];
    if (elapsed32 != 0 && (shortest == 0 || elapsed32 < shortest))
        shortest = elapsed32;
    // 4xx answers end the batch as delivered: the server will never take those events.
    if (!failed && code >= 1 && code <= 499)
        m_Request.outcome = 1;
    else
        m_Request.outcome = code >= 400 && code <= 499 ? 1 : 2;
    if (m_Listener != nullptr)
        m_Listener->OnAfterResponse(m_Request.body, m_Request.url, m_Request.sendCount, code);
    ScheduleStep();
}

void DataDispatcher::WriteStats(JSONWrite& statsEvent)
{
    DispatcherStats& s = m_Stats;
    statsEvent.Transfer(s.found_past_containers, "found_past_containers");
    statsEvent.Transfer(s.received_recent_containers, "received_recent_containers");
    statsEvent.Transfer(s.dispatched_bytes, "dispatched_bytes");
    statsEvent.Transfer(s.min_dispatched_bytes, "min_dispatched_bytes");
    statsEvent.Transfer(s.max_dispatched_bytes, "max_dispatched_bytes");
    statsEvent.Transfer(s.dispatched_events, "dispatched_events");
    statsEvent.Transfer(s.min_dispatched_events, "min_dispatched_events");
    statsEvent.Transfer(s.max_dispatched_events, "max_dispatched_events");
    statsEvent.Transfer(s.dispatched_containers, "dispatched_containers");
    statsEvent.Transfer(s.dispatched_sessions, "dispatched_sessions");
    statsEvent.Transfer(s.max_retries, "max_retries");
    statsEvent.Transfer(s.sessions, "sessions");
    statsEvent.Transfer(s.containers, "containers");
    statsEvent.Transfer(s.events, "events");
    statsEvent.Transfer(s.bad_containers, "bad_containers");
    statsEvent.Transfer(s.expired_containers, "expired_containers");
    statsEvent.Transfer(s.bad_events, "bad_events");
    statsEvent.Transfer(s.dropped_bad_events, "dropped_bad_events");
    statsEvent.Transfer(s.dropped_containers, "dropped_containers");
    statsEvent.Transfer(s.max_continuous_request, "max_continuous_request");
    statsEvent.Transfer(s.continuous_limit_reached, "continuous_limit_reached");
    WriteCodeMap(statsEvent, "response", m_ResponseCounts);
    WriteCodeMap(statsEvent, "min_response_in_ms", m_ResponseMinMs);
    WriteCodeMap(statsEvent, "max_response_in_ms", m_ResponseMaxMs);
    statsEvent.Transfer(s.last_response, "last_response");
}
