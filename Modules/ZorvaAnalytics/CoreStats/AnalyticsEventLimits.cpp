#include "Modules/ZorvaAnalytics/CoreStats/AnalyticsEventLimits.h"

#include "Modules/ZorvaAnalytics/Dispatcher/DispatcherClock.h"
#include "Modules/ZorvaAnalytics/Public/Events/BaseAnalyticsEvent.h"
#include "Runtime/Utilities/Word.h"

#include <cstdlib>
#include <cstring>
#include <vector>

core::string FormatEventName(const core::string& name, uint32_t version, const char* prefix,
                             const char* defaultPrefix)
{
    const char* used = prefix != nullptr && prefix[0] != '\0' ? prefix : defaultPrefix;
    return Format("%s.%s.v%u", used, name.c_str(), version);
}

void SplitEventName(const core::string& fullName, core::string& name, int32_t& version, core::string& prefix)
{
    std::vector<core::string> parts;
    size_t start = 0;
    while (start <= fullName.size())
    {
        size_t stop = fullName.find('.', start);
        if (stop == core::string::npos)
            stop = fullName.size();
        if (stop > start)
            parts.push_back(fullName.substr(start, stop - start));
        start = stop + 1;
    }
    if (parts.size() < 2)
    {
        name = fullName;
        return;
    }
    prefix = parts[0];
    name = parts[1];
    if (parts.size() < 3)
        return;
    core::string digits;
    for (char c : parts[2])
        if (c != 'v')
            digits += c;
    long value = std::strtol(digits.c_str(), nullptr, 10);
    version = value < 0 ? 0 : static_cast<int32_t>(value);
}

LimitEventConfig& AnalyticsEventLimits::FindOrCreateRegistered(const core::string& fullName)
{
    auto found = m_Registered.find(fullName);
    if (found != m_Registered.end())
        return found->second;
    LimitEventConfig& record = m_Registered[fullName];
    record.enabled = true;
    record.max_event_per_hour = 10000;
    record.max_num_of_items = 1000;
    return record;
}

int32_t AnalyticsEventLimits::CheckEventLimit(const core::string& fullName, bool createIfMissing)
{
    auto found = m_Registered.find(fullName);
    if (found == m_Registered.end() && !createIfMissing)
        return kEventLimitDisabled;
    const LimitEventConfig* record = &FindOrCreateRegistered(fullName);
    if (m_Remote != nullptr)
    {
        auto remote = m_Remote->find(fullName);
        if (remote != m_Remote->end())
            record = &remote->second;
    }
    EventCounter& counter = m_Counters[fullName];
    if (!record->enabled)
        return kEventLimitDisabled;
    if (fullName.size() > record->limits)
        return kEventLimitTooLarge;
    return HourlyCheck(record->max_event_per_hour, counter, fullName, false) ? kEventLimitOk
                                                                            : kEventLimitHourlyReached;
}

bool AnalyticsEventLimits::HourlyCheck(uint32_t limit, EventCounter& counter, const core::string& name, bool custom)
{
    const uint64_t now = dispatcherclock::MonotonicMs();
    const uint64_t elapsed = now - counter.windowStartMs;
    if (elapsed >= kWindowMs)
    {
        if (counter.dropped != 0 && m_Notice)
        {
            EventLimitResumedEvent resumed(counter.dropped, name, custom);
            m_Notice(resumed);
        }
        counter.dropped = 0;
        counter.windowStartMs = now;
        counter.count = 1;
        return true;
    }
    if (static_cast<uint64_t>(counter.count) + 1 <= limit)
    {
        counter.count += 1;
        return true;
    }
    if (counter.dropped == 0 && m_Notice)
    {
        // The receiving side reads the elapsed time under "time_remaining_in_msec"; kept in this pairing.
        EventLimitReachedEvent reached(limit, static_cast<int64_t>(elapsed), static_cast<int64_t>(kWindowMs - elapsed),
                                       name, custom);
        m_Notice(reached);
    }
    counter.dropped += 1;
    return false;
}

void AnalyticsEventLimits::RegisterContinuousEvent(const core::string& fullName, bool enabled)
{
    LimitEventConfig& record = FindOrCreateRegistered(fullName);
    record.enabled = enabled;
    record.max_event_per_hour = 10000;
    record.max_num_of_items = 1000;
}

bool AnalyticsEventLimits::IsEventEnabledByConfig(const core::string& fullName) const
{
    if (m_Remote == nullptr)
        return false;
    auto found = m_Remote->find(fullName);
    return found != m_Remote->end() && found->second.enabled;
}

int32_t AnalyticsEventLimits::RegisterEvent(const core::string& name, uint32_t maxEventPerHour,
                                            uint32_t maxNumOfItems, const core::string& registrant, uint32_t version,
                                            const char* prefix, const core::string& extra)
{
    const core::string fullName = FormatEventName(name, version, prefix);
    if (maxNumOfItems == 0 || maxEventPerHour == 0 || std::strncmp(registrant.c_str(), "zorva.", 6) != 0)
        return kEventLimitInvalid;
    if (maxEventPerHour > 10000)
        return kEventLimitTooLarge;
    if (maxNumOfItems > 1000)
        return kEventLimitTooManyItems;
    LimitEventConfig& record = FindOrCreateRegistered(fullName);
    record.max_event_per_hour = maxEventPerHour;
    record.max_num_of_items = maxNumOfItems;
    m_EventInfo[fullName] = {extra, core::string(), core::string()};
    return kEventLimitOk;
}

int32_t AnalyticsEventLimits::CheckCustomEventLimits(UserCustomEvent& event, const AnalyticsServiceConfig& config)
{
    const core::string& name = event.GetCustomName();
    const LimitEventConfig* record = &config.custom_event;
    EventCounter* counter = &m_CustomEventCounter;
    auto named = config.custom_limits.find(name);
    if (named != config.custom_limits.end())
    {
        record = &named->second;
        counter = &m_CustomCounters[name];
    }
    if (!record->enabled)
        return kAnalyticsResultAnalyticsDisabled;
    if (name.size() > record->limits)
        return kAnalyticsResultSizeLimitReached;
    if (event.GetParamCount() > record->max_num_of_items)
        return kAnalyticsResultTooManyItems;
    if (event.GetTotalParamSize() > record->max_total_items_size)
        return kAnalyticsResultSizeLimitReached;
    if (!HourlyCheck(record->max_event_per_hour, *counter, name, true))
        return kAnalyticsResultTooManyRequests;
    return kAnalyticsResultOk;
}

void AnalyticsEventLimits::Clear()
{
    m_Registered.clear();
    m_Counters.clear();
    m_EventInfo.clear();
    m_CustomCounters.clear();
    m_CustomEventCounter = EventCounter();
}
