#pragma once
// How one continuous event samples its collector, as the remote configuration gives it.

#include "Runtime/Core/Containers/String.h"

struct EventDataConfig
{
    core::string collector_name{kMemString};
    core::string histogram_thresholds{kMemString};
    float interval = 0.0f;
    float period = 0.0f;
    bool custom = false;

    static const char* GetTypeString() { return "EventDataConfig"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(collector_name, "collector_name");
        transfer.Transfer(interval, "interval");
        transfer.Transfer(period, "period");
        transfer.Transfer(custom, "custom");
        transfer.Transfer(histogram_thresholds, "histogram_thresholds");
    }
};
