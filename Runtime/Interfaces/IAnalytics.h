#pragma once
// The analytics module's interface: engine code hands it custom events whose members a JSON writer holds,
// API-usage counts and registrations of its own events with their limits.

#include "Runtime/Core/Containers/String.h"

#include <cstdint>

class JSONWrite;

class IAnalytics
{
public:
    virtual ~IAnalytics() = default;
    virtual int SendApiUsage(const core::string& apiName) = 0;
    virtual int SendCustomEventVersioned(const core::string& name, JSONWrite& params, uint32_t version,
                                         const char* prefix) = 0;
    virtual int SendCustomEvent(const core::string& name, JSONWrite& params) = 0;
    // True when the registrant ("zorva." names only) and the limits are accepted.
    virtual bool RegisterEvent(const core::string& name, uint32_t maxEventPerHour, uint32_t maxNumOfItems,
                               const core::string& registrant, uint32_t version, const char* prefix,
                               const core::string& extra, bool flag) = 0;
};

// Passes the event to the registered analytics module as a custom event; nothing without one.
void SendAnalyticsEvent(const core::string& eventName, JSONWrite& eventData);
