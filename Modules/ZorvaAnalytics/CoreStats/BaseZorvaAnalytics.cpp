#include "Modules/ZorvaAnalytics/CoreStats/BaseZorvaAnalytics.h"

#include "Modules/ZorvaAnalytics/Dispatcher/DispatchEventData.h"
#include "Modules/ZorvaAnalytics/Dispatcher/DispatcherClock.h"
#include "Modules/ZorvaAnalytics/Public/Events/AnalyticsEventRecord.h"
#include "Modules/ZorvaAnalytics/Public/Events/BaseAnalyticsEvent.h"

uint64_t AnalyticsWallClockMs()
{
    static const uint64_t wallAtFirst = dispatcherclock::WallMs();
    static const uint64_t monotonicAtFirst = dispatcherclock::MonotonicMs();
    return wallAtFirst + (dispatcherclock::MonotonicMs() - monotonicAtFirst);
}

namespace
{
std::atomic<BaseZorvaAnalytics*> s_Service{nullptr};
}

BaseZorvaAnalytics* BaseZorvaAnalytics::Get()
{
    return s_Service.load();
}

void BaseZorvaAnalytics::Set(BaseZorvaAnalytics* service)
{
    s_Service.store(service);
}

BaseZorvaAnalytics::BaseZorvaAnalytics()
{
    m_Config.SetDefaults();
    m_Limits.SetRemoteLimits(&m_Config.events.limits);
    m_Limits.SetNoticeSink([this](BaseAnalyticsEvent& notice) { SendEventWithDefaults(notice, false, false); });
}

BaseZorvaAnalytics::~BaseZorvaAnalytics()
{
    DiscardPending();
}

int BaseZorvaAnalytics::SendEvent(BaseAnalyticsEvent& event, const char* prefix, uint32_t version, bool sendNow,
                                  bool skipLimitCheck)
{
    const char* usedPrefix = prefix != nullptr && prefix[0] != '\0' ? prefix : m_Prefix;
    if (!skipLimitCheck && m_Limits.CheckEventLimit(FormatEventName(event.GetName(), version, usedPrefix), true) != 0)
        return 1;

    event.SetTimes(AnalyticsWallClockMs(), dispatcherclock::MonotonicMs() * 1000);
    core::string text(kMemCloudService);
    const core::string type = AnalyticsEventRecord::Write(event, text, version, usedPrefix);
    const uint32_t kind = version != m_BaseVersion && version != 0 ? 2 : 0;
    DispatchEventData* record = NewDispatchEventData(type.c_str(), text, event.GetFlags(), kind);

    if (!m_Enabled || !IsServiceEnabled())
    {
        record->Release();
        return 0;
    }
    if ((IsDispatcherReady() || (record->flags & DispatchEventData::kAcceptWhenStopped) != 0) &&
        (sendNow || GetState() == kStarted))
    {
        QueueRecord(record);
        record->Release();
        return 1;
    }
    Mutex::AutoLock lock(m_PendingMutex);
    m_Pending.push_back(record);
    return 1;
}

void BaseZorvaAnalytics::QueueRecord(DispatchEventData* record)
{
    m_Dispatcher.QueueEvent(record);
}

int32_t BaseZorvaAnalytics::ResolveTransition(int32_t target) const
{
    const int32_t current = GetState();
    if (target == current)
        return current;
    if (current == kCreated || current == kStopped)
        return target == kInitialized ? kInitialized : current;
    if (current == kInitialized && target == kPaused)
        return current;
    if (current == kInitialized && target == kStarted)
        return kRequestingConfig;
    if (current == kRequestingConfig && target == kStarted)
        return m_Enabled ? kStarted : kPaused;
    if (current == kPaused && target == kStarted)
        return m_ConfigApplied && !m_NewSessionPending ? kStarted : kRequestingConfig;
    return target;
}

bool BaseZorvaAnalytics::Transition(int32_t target)
{
    if (m_TransitionBusy)
        return false;
    m_TransitionBusy = true;
    const int32_t resolved = ResolveTransition(target);
    if (resolved != GetState())
    {
        switch (resolved)
        {
            case kInitialized: OnInitialize(); break;
            case kRequestingConfig: OnRequestConfig(); break;
            case kStarted: OnStart(); break;
            case kPaused: OnPause(); break;
            case kStopped: OnStop(); break;
            default: break;
        }
    }
    m_TransitionBusy = false;
    return true;
}

void BaseZorvaAnalytics::SetState(int32_t state)
{
    int32_t current = m_State.load();
    while (!m_State.compare_exchange_weak(current, state))
    {
    }
}

void BaseZorvaAnalytics::OnInitialize()
{
    SetState(kInitialized);
    m_ConfigApplied = false;
}

void BaseZorvaAnalytics::OnRequestConfig()
{
    SetState(kRequestingConfig);
}

void BaseZorvaAnalytics::OnStart()
{
    SetState(kStarted);
    FlushPending();
    m_NewSessionPending = false;
}

void BaseZorvaAnalytics::OnPause()
{
    SetState(kPaused);
}

void BaseZorvaAnalytics::OnStop()
{
    SetState(kStopped);
}

void BaseZorvaAnalytics::FlushPending()
{
    Mutex::AutoLock lock(m_PendingMutex);
    for (DispatchEventData* record : m_Pending)
    {
        QueueRecord(record);
        record->Release();
    }
    m_Pending.clear();
}

void BaseZorvaAnalytics::DiscardPending()
{
    Mutex::AutoLock lock(m_PendingMutex);
    for (DispatchEventData* record : m_Pending)
        record->Release();
    m_Pending.clear();
}

size_t BaseZorvaAnalytics::GetPendingCount()
{
    Mutex::AutoLock lock(m_PendingMutex);
    return m_Pending.size();
}

void BaseZorvaAnalytics::SetServiceEnabled(const char* name, bool on)
{
    if (on)
        m_ServiceNames.insert(name);
    else
        m_ServiceNames.erase(name);
}
