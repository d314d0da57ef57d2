#pragma once
// Event names ("prefix.name.vN") and the per-event limits every analytics event passes before it is
// queued: registered records, the remote configuration's overrides and the one-hour windows with their
// reached and resumed notices.

#include "Modules/ZorvaAnalytics/CoreStats/AnalyticsConfig.h"
#include "Runtime/Core/Containers/String.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>

class BaseAnalyticsEvent;
class UserCustomEvent;

// "%s.%s.v%u"; an empty prefix takes the service's default.
core::string FormatEventName(const core::string& name, uint32_t version, const char* prefix,
                             const char* defaultPrefix = "analytics");
// Splits at full stops (empty parts dropped). One part: the whole text is the name and version and prefix
// stay. Else prefix, name and, when present, the version with its "v"s removed.
void SplitEventName(const core::string& fullName, core::string& name, int32_t& version, core::string& prefix);

struct EventCounter
{
    uint32_t count = 0;
    uint32_t dropped = 0;
    uint64_t windowStartMs = 0;
};

// Codes of the limit checks and registrations.
enum EventLimitResult : int32_t
{
    kEventLimitOk = 0,
    kEventLimitDisabled = 2,
    kEventLimitTooManyItems = 3,
    kEventLimitTooLarge = 4,
    kEventLimitHourlyReached = 5,
    kEventLimitInvalid = 6,
};

class AnalyticsEventLimits
{
public:
    static constexpr uint64_t kWindowMs = 3600000;

    // Receives the reached and resumed notices; the service sends them like any other event.
    typedef std::function<void(BaseAnalyticsEvent&)> NoticeSink;
    void SetNoticeSink(NoticeSink sink) { m_Notice = std::move(sink); }
    // The remote configuration's "events" records, which override the registered ones; may be null.
    void SetRemoteLimits(const NamedLimitEventConfig* remote) { m_Remote = remote; }

    int32_t CheckEventLimit(const core::string& fullName, bool createIfMissing);
    // True when the event passes its hour window; sends the notices.
    bool HourlyCheck(uint32_t limit, EventCounter& counter, const core::string& name, bool custom);
    void RegisterContinuousEvent(const core::string& fullName, bool enabled);
    bool IsEventEnabledByConfig(const core::string& fullName) const;
    int32_t RegisterEvent(const core::string& name, uint32_t maxEventPerHour, uint32_t maxNumOfItems,
                          const core::string& registrant, uint32_t version, const char* prefix,
                          const core::string& extra);
    // The script custom event limits: "custom_limits"[name] with its own counter, else "custom_event" with
    // the shared one.
    int32_t CheckCustomEventLimits(UserCustomEvent& event, const AnalyticsServiceConfig& config);

    const NamedLimitEventConfig& GetRegisteredLimits() const { return m_Registered; }
    const std::map<core::string, std::array<core::string, 3>>& GetEventInfo() const { return m_EventInfo; }
    void Clear();

private:
    LimitEventConfig& FindOrCreateRegistered(const core::string& fullName);

    NamedLimitEventConfig m_Registered;
    std::map<core::string, EventCounter> m_Counters;
    std::map<core::string, std::array<core::string, 3>> m_EventInfo;
    std::map<core::string, EventCounter> m_CustomCounters;
    EventCounter m_CustomEventCounter;
    const NamedLimitEventConfig* m_Remote = nullptr;
    NoticeSink m_Notice;
};
