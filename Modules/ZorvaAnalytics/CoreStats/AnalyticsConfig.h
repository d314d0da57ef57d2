#pragma once
// The analytics configuration records with their built-in defaults, read from the downloaded configuration
// document piece by piece (a member the document does not name keeps its value), and the dispatcher's
// settings derived from them.

#include "Modules/ZorvaAnalytics/ContinuousEvent/EventDataConfig.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>
#include <set>

class JSONRead;
class JSONWrite;

struct GroupingConfig
{
    uint32_t max_num_in_queue = 300;
    uint32_t max_num_in_group = 30;
    uint32_t max_kbytes_in_group = 300;
    uint32_t max_timeout_in_sec = 300;
    uint32_t archived_session_expiry_time_in_sec = 2592000;
    uint32_t max_continuous_request = 20;
    uint32_t max_continuous_request_timeout_in_sec = 60;

    void Read(JSONRead& reader);
};

struct SessionConfig
{
    int32_t resume_timeout_in_sec = 1800;
    dynamic_array<int32_t> dispatch_retry_in_sec{kMemDynamicArray};
    GroupingConfig grouping;

    void SetDefaults();
    void Read(JSONRead& reader);
};

struct LimitEventConfig
{
    bool enabled = true;
    uint32_t limits = 100;
    uint32_t max_event_per_hour = 100;
    uint32_t max_num_of_items = 10;
    uint32_t max_total_items_size = 500;
    EventDataConfig continuous_event_config;

    static const char* GetTypeString() { return "LimitEventConfig"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "enabled");
        transfer.Transfer(limits, "limits");
        transfer.Transfer(max_event_per_hour, "max_event_per_hour");
        transfer.Transfer(max_num_of_items, "max_num_of_items");
        transfer.Transfer(max_total_items_size, "max_total_items_size");
        transfer.Transfer(continuous_event_config, "continuous_event_config");
    }
};

// Event name to its limits.
typedef std::map<core::string, LimitEventConfig> NamedLimitEventConfig;

struct EventsConfig
{
    NamedLimitEventConfig limits;
};

struct AnalyticsConfig
{
    bool enabled = true;
    core::string events_end_point{kMemString};
    core::string events_new_end_point{kMemString};
    core::string config_end_point{kMemString};
    bool limit_user_tracking = false;
    bool player_opted_out = false;
    int32_t protocol_version = -1;
    dynamic_array<int32_t> app_running_timeout_in_sec{kMemDynamicArray};
    SessionConfig session;
    EventsConfig events;

    AnalyticsConfig() { Reset(); }
    // Every member back to its built-in value.
    void Reset();
    // The session's defaults and the limits emptied.
    void SetDefaults();
    // The members of the current JSON object.
    void TransferSession(JSONRead& reader);
    // The named member of the current JSON object, when it is an object.
    void Read(const char* sectionName, JSONRead& reader);
};

// The "analytics" section of the remote settings.
struct AnalyticsServiceConfig
{
    bool enabled = true;
    LimitEventConfig custom_event;
    NamedLimitEventConfig custom_limits;
    NamedLimitEventConfig limits;

    void Reset();
};
// Member sectionName of the current JSON object into the record.
void ReadAnalyticsSection(AnalyticsServiceConfig& config, const char* sectionName, JSONRead& reader);

// The map forms of the configuration documents: the name-to-integer map only as an array of
// {"first", "second"} objects; the limits map also as an object keyed by event name.
void ReadNameToIntMap(JSONRead& reader, const char* name, std::map<core::string, int32_t>& map);
void WriteNameToIntMap(JSONWrite& writer, const char* name, const std::map<core::string, int32_t>& map);
void ReadNamedLimitEventConfig(JSONRead& reader, const char* name, NamedLimitEventConfig& map);
void WriteStringSet(JSONWrite& writer, const char* name, const std::set<core::string>& set);

// A list of integers read into a temporary: at most the first 20 entries, zeros skipped; the field changes
// only when one non-zero entry remains.
void ReadNonZeroIntList(JSONRead& reader, const char* name, dynamic_array<int32_t>& list);

// What the upload dispatcher is configured with.
struct DispatchConfig
{
    int32_t format = 1;
    int32_t maxKbytesInGroup = 1;
    int32_t maxNumInGroup = 1;
    int32_t archivedSessionExpirySec = 2592000;
    int32_t maxContinuousRequest = 20;
    int32_t maxContinuousRequestTimeoutSec = 60;
    const char* sectionNames[3] = {"header", "common", "events"};
    core::string eventsUrl{kMemString};
    core::string eventsNewUrl{kMemString};
    dynamic_array<int32_t> retryIntervals{kMemDynamicArray};
};

// Fills the dispatcher's settings from the configuration; empty event addresses fall back to the
// cloud-service settings' ones.
void UpdateDispatchConfig(DispatchConfig& dispatch, const AnalyticsConfig& config, uint32_t baseEventVersion);
