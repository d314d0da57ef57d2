#pragma once
// The analytics module's interface: engine code hands it named events whose members a JSON writer holds.

#include "Runtime/Core/Containers/String.h"

class JSONWrite;

class IAnalytics
{
public:
    virtual ~IAnalytics() = default;
    virtual void SendEvent(const core::string& eventName, JSONWrite& eventData) = 0;
};

// Passes the event to the registered analytics module; nothing without one.
void SendAnalyticsEvent(const core::string& eventName, JSONWrite& eventData);
