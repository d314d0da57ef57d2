#include "Modules/ZorvaAnalytics/ContinuousEvent/Manager.h"

#include "Modules/ZorvaAnalytics/CoreStats/AnalyticsEventLimits.h"
#include "Modules/ZorvaAnalytics/CoreStats/BaseZorvaAnalytics.h"
#include "Modules/ZorvaAnalytics/Public/Events/BaseAnalyticsEvent.h"
#include "Runtime/PluginInterface/PluginInterface.h"
#include "Runtime/PluginInterface/PluginInterfaceProfilerCallbacks.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <atomic>
#include <cmath>

namespace ZorvaEngine
{
namespace Analytics
{
namespace ContinuousEvent
{
namespace
{
constexpr float kMatchEpsilon = 1.1920929e-07f;

std::atomic<ProfilerManager* (*)()> s_ProfilerLookup{&GetProfilerManager};

ProfilerManager* Profiler()
{
    return s_ProfilerLookup.load()();
}

const PluginProfilerCallbacks* ProfilerCallbacks()
{
    const PluginInterfaceTable* plugins = GetPluginInterfaceTable();
    if (plugins == nullptr)
        return nullptr;
    return static_cast<const PluginProfilerCallbacks*>(
        plugins->FindInterfaceByWords(kPluginProfilerCallbacksID.high, kPluginProfilerCallbacksID.low));
}

template <class T> void AddScriptType(std::map<core::string, ScriptingObjectTypeToFactory*>& table, const char* name)
{
    if (table.find(name) == table.end())
        table.emplace(core::string(name), ZORVA_NEW(ScriptingObjectTypeToFactoryT<T>, kMemDefault)());
}
} // namespace

// Intervals and periods differing by less than a float's precision are one; the difference counts both ways.
bool ConfigsMatch(const EventDataConfig& first, const EventDataConfig& second)
{
    return first.collector_name == second.collector_name &&
           first.histogram_thresholds == second.histogram_thresholds && first.custom == second.custom &&
           std::fabs(first.interval - second.interval) < kMatchEpsilon &&
           std::fabs(first.period - second.period) < kMatchEpsilon;
}

void Manager::SetProfilerLookup(ProfilerManager* (*lookup)())
{
    s_ProfilerLookup.store(lookup != nullptr ? lookup : &GetProfilerManager);
}

Manager::Manager(BaseZorvaAnalytics* owner) : m_Owner(owner)
{
    AddScriptType<float>(m_ScriptTypeFactories, "System.Single");
    AddScriptType<double>(m_ScriptTypeFactories, "System.Double");
    AddScriptType<int>(m_ScriptTypeFactories, "System.Int32");
    // 64-bit script values are read through the 32-bit factory.
    AddScriptType<int>(m_ScriptTypeFactories, "System.Int64");
}

Manager::~Manager()
{
    Clear();
}

void Manager::RegisterFactory(const core::string& collectorName, Factory* factory)
{
    if (factory == nullptr || m_Factories.find(collectorName) != m_Factories.end())
        return;
    factory->AddRef();
    m_Factories.emplace(collectorName, factory);
}

Factory* Manager::FindFactory(const core::string& collectorName) const
{
    auto found = m_Factories.find(collectorName);
    return found != m_Factories.end() ? found->second : nullptr;
}

void Manager::ConfigureEvents(const NamedLimitEventConfig& events)
{
    for (const auto& entry : events)
    {
        const EventDataConfig& config = entry.second.continuous_event_config;
        if (!config.collector_name.empty() && config.period > 0.0f)
            ConfigureEvent(entry.first, entry.second.enabled, config);
    }
}

EventData* Manager::ConfigureEvent(const core::string& fullName, bool enabled, const EventDataConfig& config)
{
    EventData* data = FindEventData(fullName);
    if (data == nullptr)
    {
        if (Factory* factory = FindFactory(config.collector_name))
            data = factory->CreateEventData(config);
        else if (Profiler() == nullptr)
        {
            auto range = m_PendingConfigs.equal_range(config.collector_name);
            for (auto it = range.first; it != range.second; ++it)
            {
                const PendingEventConfig& stored = it->second;
                if (stored.fullName == fullName && stored.enabled == enabled && ConfigsMatch(stored.config, config))
                {
                    PrintConsole("ContinuousEvent::Manager : already have a pending event config for collector named %s\n",
                                 config.collector_name.c_str());
                    return nullptr;
                }
            }
            m_PendingConfigs.emplace(config.collector_name, PendingEventConfig{fullName, enabled, config});
            return nullptr;
        }
        else if (ProfilerMarker* marker = Profiler()->FindMarker(config.collector_name.c_str()))
        {
            data = ZORVA_NEW(EventDataT<unsigned long long>, kMemDefault)(nullptr);
            if (const PluginProfilerCallbacks* callbacks = ProfilerCallbacks())
            {
                Mutex::AutoLock lock(m_Mutex);
                auto inserted = m_MarkerSamplers.emplace(core::string(marker->name), MarkerSampler());
                MarkerSampler& sampler = inserted.first->second;
                if (inserted.second)
                {
                    sampler.manager = this;
                    sampler.marker = marker;
                    callbacks->AddMarkerEventCallback(marker, &OnMarkerEvent, &sampler);
                }
            }
        }
        else
            return nullptr; // neither a collector nor a marker: no event
        m_Events.emplace(fullName, data);
    }
    data->Configure(fullName, enabled, config);
    if (m_Owner != nullptr)
        m_Owner->GetLimits().RegisterContinuousEvent(fullName, enabled);
    return data;
}

EventData* Manager::FindEventData(const core::string& fullName) const
{
    auto found = m_Events.find(fullName);
    return found != m_Events.end() ? found->second : nullptr;
}

void Manager::OnMarkerEvent(const ProfilerMarker*, int event, const void*, int, void* userData)
{
    MarkerSampler& sampler = *static_cast<MarkerSampler*>(userData);
    if (event == kProfilerMarkerBegin)
        sampler.startTicks = static_cast<double>(ReadTimerTicks());
    else if (event == kProfilerMarkerEnd)
    {
        const uint64_t elapsed = ReadTimerTicks() - static_cast<uint64_t>(sampler.startTicks);
        Mutex::AutoLock lock(sampler.manager->m_Mutex);
        sampler.accumulatedNs += static_cast<uint64_t>(static_cast<double>(elapsed) * GetTimebaseRatio() + 0.5);
        // Sections ending between two updates make one sample, their sum.
        if (!sampler.completed)
        {
            sampler.completed = true;
            sampler.manager->m_CompletedSamplers.push_back(&sampler);
        }
    }
}

void Manager::Update(float dt)
{
    if (Profiler() != nullptr)
    {
        Mutex::AutoLock lock(m_Mutex);
        for (MarkerSampler* sampler : m_CompletedSamplers)
        {
            // A marker's samples reach only the event named like the marker.
            if (sampler->eventData == nullptr)
                sampler->eventData = FindEventData(core::string(sampler->marker->name));
            if (sampler->eventData != nullptr)
            {
                static_cast<EventDataT<unsigned long long>*>(sampler->eventData)
                    ->AddSample(static_cast<double>(sampler->accumulatedNs));
                sampler->accumulatedNs = 0;
            }
            sampler->completed = false;
        }
        m_CompletedSamplers.clear();
    }
    for (auto& entry : m_Events)
        entry.second->Update(*this, dt);
}

void Manager::ReportAll()
{
    for (auto& entry : m_Events)
        entry.second->Report(*this);
}

void Manager::ResetAll()
{
    for (auto& entry : m_Events)
        entry.second->Reset(true);
}

void Manager::Dispatch(EventData& eventData)
{
    if (m_Owner == nullptr || m_Owner->GetLimits().CheckEventLimit(eventData.GetName(), false) != 0)
        return;
    core::string name(kMemString);
    core::string prefix(kMemString);
    int32_t version = 1;
    SplitEventName(eventData.GetName(), name, version, prefix);
    if (!eventData.IsCustom())
    {
        BaseAnalyticsEventWithParam event(name.c_str(), 0);
        eventData.WriteFields(event.GetParams());
        m_Owner->SendEvent(event, prefix.empty() ? nullptr : prefix.c_str(), static_cast<uint32_t>(version), false,
                           true);
    }
    else
    {
        UserCustomEvent event(name);
        eventData.WriteFields(event.GetParams());
        m_Owner->SendEventWithDefaults(event, false, true);
    }
}

void Manager::Clear()
{
    if (m_ReportOnClear)
    {
        m_ReportOnClear = false;
        ReportAll();
    }
    if (!m_MarkerSamplers.empty())
        if (const PluginProfilerCallbacks* callbacks = ProfilerCallbacks())
            callbacks->RemoveMarkerEventCallback(nullptr, &OnMarkerEvent, nullptr);
    for (auto& entry : m_Events)
        entry.second->Release();
    for (auto& entry : m_Factories)
        entry.second->Release();
    for (auto& entry : m_ScriptTypeFactories)
        entry.second->Release();
    m_Events.clear();
    m_Factories.clear();
    m_ScriptTypeFactories.clear();
    m_PendingConfigs.clear();
    Mutex::AutoLock lock(m_Mutex);
    m_MarkerSamplers.clear();
    m_CompletedSamplers.clear();
}
} // namespace ContinuousEvent
} // namespace Analytics
} // namespace ZorvaEngine
