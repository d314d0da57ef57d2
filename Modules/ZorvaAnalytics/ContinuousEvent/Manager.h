#pragma once
// The analytics service's continuous events: collectors registered by name, events created from the remote
// configuration (each sampling a collector or a profiler marker at its interval and reporting at its period),
// driven by the service's update, and their finished statistics sent as analytics events.

#include "Modules/ZorvaAnalytics/ContinuousEvent/EventData.h"
#include "Modules/ZorvaAnalytics/ContinuousEvent/Factory.h"
#include "Modules/ZorvaAnalytics/CoreStats/AnalyticsConfig.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/Mutex.h"

#include <map>
#include <vector>

class BaseZorvaAnalytics;
class ProfilerManager;
struct ProfilerMarker;

namespace ZorvaEngine
{
namespace Analytics
{
namespace ContinuousEvent
{
bool ConfigsMatch(const EventDataConfig& first, const EventDataConfig& second);

struct PendingEventConfig
{
    core::string fullName;
    bool enabled = false;
    EventDataConfig config;
};

class Manager : public IEventDataDispatcher
{
public:
    explicit Manager(BaseZorvaAnalytics* owner);
    ~Manager() override;
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    // The first registration of a name stays; the manager keeps its own reference.
    void RegisterFactory(const core::string& collectorName, Factory* factory);
    Factory* FindFactory(const core::string& collectorName) const;
    // Every event of the configuration that names a collector and has a period.
    void ConfigureEvents(const NamedLimitEventConfig& events);
    EventData* ConfigureEvent(const core::string& fullName, bool enabled, const EventDataConfig& config);
    EventData* FindEventData(const core::string& fullName) const;
    void Update(float dt);
    void ReportAll();
    void ResetAll();
    void SetReportOnClear(bool report = true) { m_ReportOnClear = report; }
    void Clear();
    void Dispatch(EventData& eventData) override;

    // Where the manager looks for the profiler; null restores the engine's. Tests use it to run without one.
    static void SetProfilerLookup(ProfilerManager* (*lookup)());

    size_t GetEventCount() const { return m_Events.size(); }
    size_t GetPendingConfigCount() const { return m_PendingConfigs.size(); }
    size_t GetScriptTypeFactoryCount() const { return m_ScriptTypeFactories.size(); }

private:
    struct MarkerSampler
    {
        Manager* manager = nullptr;
        const ProfilerMarker* marker = nullptr;
        EventData* eventData = nullptr;
        double startTicks = 0.0;
        uint64_t accumulatedNs = 0;
        bool completed = false;
    };
    static void OnMarkerEvent(const ProfilerMarker* marker, int event, const void* data, int dataCount, void* userData);

    BaseZorvaAnalytics* m_Owner;
    bool m_ReportOnClear = false;
    std::map<core::string, Factory*> m_Factories;
    std::multimap<core::string, PendingEventConfig> m_PendingConfigs;
    std::map<core::string, EventData*> m_Events;
    std::map<core::string, ScriptingObjectTypeToFactory*> m_ScriptTypeFactories;
    std::map<core::string, MarkerSampler> m_MarkerSamplers; // addresses stay: the profiler holds them
    std::vector<MarkerSampler*> m_CompletedSamplers;
    Mutex m_Mutex;
};
} // namespace ContinuousEvent
} // namespace Analytics
} // namespace ZorvaEngine
