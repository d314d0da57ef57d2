/*
 * Reads analytics settings from sections of a JSON document, supplies the built-in defaults and
 * derives the dispatch settings from the result. Nested sections are read in TransferField
 * callbacks, where the section is the reader's current node. Lists and maps are replaced as a
 * whole when usable input arrives and otherwise keep their content, so defaults must be set before
 * reading. UpdateDispatchConfig comes last, since it copies the values as they stand.
 */
#include "Modules/ZorvaAnalytics/CoreStats/AnalyticsConfig.h"

#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/ZorvaConnect/ZorvaConnectSettings.h"

namespace
{
const int32_t kDefaultAppRunningTimeouts[] = {60, 120, 120, 300, 600, 900};
const int32_t kDefaultRetryIntervals[] = {1, 2, 30, 60, 120, 300};
const size_t kMaxListEntries = 20;

// The array size is deduced from the argument, so the default tables can change length without
// touching the callers.
template <size_t N> void AssignList(dynamic_array<int32_t>& list, const int32_t (&values)[N])
{
    list.clear();
    for (int32_t value : values)
        list.push_back(value);
}

// One map entry in its JSON form, an object with "first" and "second". Reading and writing share
// the one Transfer, which keeps the two directions in step.
struct NameIntPair
{
    core::string first{kMemString};
    int32_t second = 0;

    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

// Runs read with the given node as the current one.
template <class F> void WithNode(JSONRead& reader, const JSONValue* node, const char* typeName, F&& read)
{
    // The node and the type name are saved together and put back after read, so nested calls
    // unwind like a stack and the caller goes on at its own node.
    const JSONValue* savedNode = reader.GetCurrentNode();
    const char* savedType = reader.GetCurrentTypeName();
    reader.SetCurrentNode(node);
    reader.SetCurrentTypeName(typeName);
    read();
    reader.SetCurrentNode(savedNode);
    reader.SetCurrentTypeName(savedType);
}
} // namespace

// Zeros are dropped and the list changes only if something remains: 0, 5, 0, 7 becomes 5, 7, while
// an empty list or 0, 0 leaves the previous values in force.
void ReadNonZeroIntList(JSONRead& reader, const char* name, dynamic_array<int32_t>& list)
{
    dynamic_array<int32_t> read(kMemTempAlloc);
    reader.Transfer(read, name);
    dynamic_array<int32_t> kept(kMemTempAlloc);
    // The limit counts positions read, not values kept, so zeros use up places and a value at
    // position 21 is ignored even if all before it were 0.
    for (size_t i = 0; i < read.size() && i < kMaxListEntries; ++i)
        if (read[i] != 0)
            kept.push_back(read[i]);
    if (kept.empty())
        return;
    list.clear();
    for (int32_t value : kept)
        list.push_back(value);
}

// Unlike the lists and the resume timeout, these fields go straight into the members, without a
// filter for zero.
void GroupingConfig::Read(JSONRead& reader)
{
    reader.Transfer(max_num_in_queue, "max_num_in_queue");
    reader.Transfer(max_num_in_group, "max_num_in_group");
    reader.Transfer(max_kbytes_in_group, "max_kbytes_in_group");
    reader.Transfer(max_timeout_in_sec, "max_timeout_in_sec");
    reader.Transfer(archived_session_expiry_time_in_sec, "archived_session_expiry_time_in_sec");
    reader.Transfer(max_continuous_request, "max_continuous_request");
    reader.Transfer(max_continuous_request_timeout_in_sec, "max_continuous_request_timeout_in_sec");
}

// The resume timeout is half an hour. Grouping takes its defaults from the member initialisers of
// a fresh GroupingConfig, so they are changed in the struct and not here.
void SessionConfig::SetDefaults()
{
    resume_timeout_in_sec = 1800;
    AssignList(dispatch_retry_in_sec, kDefaultRetryIntervals);
    grouping = GroupingConfig();
}

void SessionConfig::Read(JSONRead& reader)
{
    // Read into a local that starts at 0, so a missing field and an explicit 0 both keep the
    // current timeout.
    int32_t resumeTimeout = 0;
    reader.Transfer(resumeTimeout, "resume_timeout_in_sec");
    if (resumeTimeout != 0)
        resume_timeout_in_sec = resumeTimeout;
    ReadNonZeroIntList(reader, "dispatch_retry_in_sec", dispatch_retry_in_sec);
    reader.TransferField("grouping", "GroupingConfig", kNoTransferFlags, [&] { grouping.Read(reader); });
}

// The full reset: end points, flags, protocol version and running timeouts, then the narrower
// SetDefaults for the rest.
void AnalyticsConfig::Reset()
{
    enabled = true;
    events_end_point.clear();
    events_new_end_point.clear();
    config_end_point.clear();
    limit_user_tracking = false;
    player_opted_out = false;
    protocol_version = -1;
    AssignList(app_running_timeout_in_sec, kDefaultAppRunningTimeouts);
    SetDefaults();
}

// Touches only the session settings and the event limits; end points, flags and the running
// timeouts survive, which is the difference from Reset.
void AnalyticsConfig::SetDefaults()
{
    session.SetDefaults();
    events.limits.clear();
}

// Expects the reader to stand on the section already; Read takes care of that.
void AnalyticsConfig::TransferSession(JSONRead& reader)
{
    reader.Transfer(enabled, "enabled");
    reader.Transfer(limit_user_tracking, "limit_user_tracking");
    reader.Transfer(player_opted_out, "player_opted_out");
    reader.Transfer(config_end_point, "config_end_point");
    reader.Transfer(events_end_point, "events_end_point");
    reader.Transfer(events_new_end_point, "events_new_end_point");
    reader.Transfer(protocol_version, "protocol_version");
    ReadNonZeroIntList(reader, "app_running_timeout_in_sec", app_running_timeout_in_sec);
    reader.TransferField("session", "SessionConfig", kNoTransferFlags, [&] { session.Read(reader); });
    reader.TransferField("events", "EventsConfig", kNoTransferFlags,
                         [&] { ReadNamedLimitEventConfig(reader, "limits", events.limits); });
}

void AnalyticsConfig::Read(const char* sectionName, JSONRead& reader)
{
    reader.TransferField(sectionName, "ConfigValue", kNoTransferFlags, [&] { TransferSession(reader); });
}

// Assigning a new LimitEventConfig also clears fields that an earlier configuration set and a
// later one may not mention.
void AnalyticsServiceConfig::Reset()
{
    enabled = true;
    custom_event = LimitEventConfig();
    custom_limits.clear();
    limits.clear();
}

// Takes only the switch and the event limits from a section; session settings and end points in it
// are handled by AnalyticsConfig.
void ReadAnalyticsSection(AnalyticsServiceConfig& config, const char* sectionName, JSONRead& reader)
{
    reader.TransferField(sectionName, "ConfigValue", kNoTransferFlags,
                         [&]
                         {
                             reader.Transfer(config.enabled, "enabled");
                             reader.TransferField("events", "EventsConfig", kNoTransferFlags,
                                                  [&]
                                                  {
                                                      reader.Transfer(config.custom_event, "custom_event");
                                                      ReadNamedLimitEventConfig(reader, "custom_limits",
                                                                                config.custom_limits);
                                                      ReadNamedLimitEventConfig(reader, "limits", config.limits);
                                                  });
                         });
}

// Null empties the map, an array replaces it, and any other type is logged and leaves the map as
// it was.
void ReadNameToIntMap(JSONRead& reader, const char* name, std::map<core::string, int32_t>& map)
{
    reader.TransferField(name, "map", kNoTransferFlags,
                         [&]
                         {
                             // Held in a local, because WithNode moves the reader's current node
                             // while the loop still walks this array.
                             const JSONValue* node = reader.GetCurrentNode();
                             if (node->IsNull())
                             {
                                 map.clear();
                                 return;
                             }
                             if (!node->IsArray())
                             {
                                 JSONRead::LogUnexpectedNodeType();
                                 return;
                             }
                             map.clear();
                             for (const JSONValue& element : node->GetArray())
                             {
                                 // A new pair for each element, so a missing field gives an empty
                                 // name or 0 and not the value of the element before.
                                 NameIntPair pair;
                                 WithNode(reader, &element, "pair", [&] { pair.Transfer(reader); });
                                 // emplace does not overwrite, so for a repeated name the first
                                 // entry wins: ("a", 1) followed by ("a", 2) leaves 1.
                                 map.emplace(pair.first, pair.second);
                             }
                         });
}

// Writes the array of "first" and "second" objects that ReadNameToIntMap accepts, in the sorted
// order of the map.
void WriteNameToIntMap(JSONWrite& writer, const char* name, const std::map<core::string, int32_t>& map)
{
    writer.TransferField(name, kNoTransferFlags,
                         [&]
                         {
                             // Comes before the loop so that an empty map is still written as an
                             // empty array, and so that the pairs have an array to go into.
                             writer.GetCurrentValue()->SetArray();
                             for (const auto& entry : map)
                             {
                                 NameIntPair pair;
                                 pair.first = entry.first;
                                 pair.second = entry.second;
                                 writer.Transfer(pair, "data");
                             }
                         });
}

// Accepts two spellings of the same map: an object such as {"perf.a.v1": {...}}, or an array such
// as [{"first": "perf.a.v1", "second": {...}}]. Null empties the map; a number, string or boolean
// is logged and changes nothing.
void ReadNamedLimitEventConfig(JSONRead& reader, const char* name, NamedLimitEventConfig& map)
{
    reader.TransferField(name, "map", kNoTransferFlags,
                         [&]
                         {
                             const JSONValue* node = reader.GetCurrentNode();
                             if (node->IsNull())
                             {
                                 map.clear();
                             }
                             else if (node->IsObject())
                             {
                                 map.clear();
                                 for (const auto& member : node->GetObject())
                                 {
                                     // Created per member, so fields absent from one event's
                                     // limits fall back to the defaults and do not inherit from
                                     // the event before.
                                     LimitEventConfig limit;
                                     WithNode(reader, &member.value, "LimitEventConfig",
                                              [&] { limit.Transfer(reader); });
                                     // The length is passed along, so the key does not end early
                                     // at a zero character inside the name.
                                     const core::string key(member.name.GetString(), member.name.GetStringLength(),
                                                            kMemString);
                                     map.emplace(key, limit);
                                 }
                             }
                             else if (node->IsArray())
                             {
                                 map.clear();
                                 for (const JSONValue& element : node->GetArray())
                                 {
                                     core::string key(kMemString);
                                     LimitEventConfig limit;
                                     WithNode(reader, &element, "pair",
                                              [&]
                                              {
                                                  reader.Transfer(key, "first");
                                                  reader.Transfer(limit, "second");
                                              });
                                     // As in the object form, the first of several entries with
                                     // the same key is kept.
                                     map.emplace(key, limit);
                                 }
                             }
                             else
                             {
                                 JSONRead::LogUnexpectedNodeType();
                             }
                         });
}

void WriteStringSet(JSONWrite& writer, const char* name, const std::set<core::string>& set)
{
    writer.TransferField(name, kNoTransferFlags,
                         [&]
                         {
                             writer.GetCurrentValue()->SetArray();
                             for (const core::string& text : set)
                             {
                                 // Elements of a set are const, and this copy gives Transfer an
                                 // object it can take by non-const reference.
                                 core::string copy(text);
                                 writer.Transfer(copy, "data");
                             }
                         });
}

// Overwrites the dispatch fields it covers with the current configuration, so it has to run again
// after each change of the configuration to take effect.
void UpdateDispatchConfig(DispatchConfig& dispatch, const AnalyticsConfig& config, uint32_t baseEventVersion)
{
    const ZorvaConnectSettings* settings = GetZorvaConnectSettings();
    // The configured end point comes first, then the old URL from the settings, then their regular
    // one. With neither a configured value nor settings the URL stays empty.
    dispatch.eventsUrl = config.events_end_point;
    if (dispatch.eventsUrl.empty() && settings != nullptr)
        dispatch.eventsUrl = !settings->m_EventOldUrl.empty() ? settings->m_EventOldUrl : settings->m_EventUrl;
    dispatch.eventsNewUrl = config.events_new_end_point;
    // The new end point falls back to the regular URL only, never to the old one.
    if (dispatch.eventsNewUrl.empty() && settings != nullptr)
        dispatch.eventsNewUrl = settings->m_EventUrl;
    // A base event version of 0 selects format 1; every other version selects format 2.
    dispatch.format = baseEventVersion != 0 ? 2 : 1;
    const GroupingConfig& grouping = config.session.grouping;
    dispatch.maxNumInGroup = (int32_t)grouping.max_num_in_group;
    dispatch.maxKbytesInGroup = (int32_t)grouping.max_kbytes_in_group;
    // Cleared first, so repeated updates replace the intervals and do not append to them.
    dispatch.retryIntervals.clear();
    for (int32_t interval : config.session.dispatch_retry_in_sec)
        dispatch.retryIntervals.push_back(interval);
    dispatch.archivedSessionExpirySec = (int32_t)grouping.archived_session_expiry_time_in_sec;
    dispatch.maxContinuousRequest = (int32_t)grouping.max_continuous_request;
    dispatch.maxContinuousRequestTimeoutSec = (int32_t)grouping.max_continuous_request_timeout_in_sec;
}
