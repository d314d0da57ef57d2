/*
 * Collects frame times, draw calls and scene changes and sends them to the analytics service as
 * performance events. Registering hooks up the callbacks; tracking itself begins and ends with the
 * analytics session. From then on the frame hook feeds the statistics, and a scene change or a new
 * target frame rate sends them with a few context fields and clears them, so such an event covers
 * the time since the one before. Settings and remote configuration are checked again at each send.
 * Callbacks that carry no object pointer find the tracker through a static one.
 */
#include "Modules/PerformanceReporting/PerformanceContextTracker.h"

#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/PerformanceReporting/PerformanceEvents.h"
#include "Modules/ZorvaAnalytics/ContinuousEvent/EventData.h"
#include "Modules/ZorvaAnalytics/ContinuousEvent/Manager.h"
#include "Modules/ZorvaAnalytics/CoreStats/BaseZorvaAnalytics.h"
#include "Modules/ZorvaAnalytics/CoreStats/RemoteConfigStore.h"
#include "Modules/ZorvaConnect/ZorvaConnectSettings.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Input/TimeHelper.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/SceneManager/ZorvaScene.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"

#include <atomic>
#include <cfloat>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

using namespace ZorvaEngine::Analytics;

namespace
{
// Counts in seconds, since its differences are compared with 1 / target rate. The pointer is
// atomic because SetClock can swap it while another thread reads it.
std::atomic<double (*)()> s_Clock{&GetElapsedRealtime};
// The tracker whose handlers are registered; the frame hook and the scene-load timing reach it here.
PerformanceContextTracker* s_Tracker = nullptr;

// Indexed by the load mode, so the order matters. SendContext tests against the count of 6 before
// it reads.
const char* const kLoadModes[] = {"scene_load",        "scene_load_additive",        "scene_load_first_scene",
                                  "scene_open_editor", "scene_open_editor_playmode", "scene_open_additive_editor"};

unsigned long long FrameDeltaMs()
{
    const TimeManager* time = GetTimeManagerPtr();
    // Adding 0.5 before the cast rounds to the nearest millisecond: 0.0166 s is 16.6, then 17.1,
    // then 17.
    return time != nullptr ? static_cast<unsigned long long>(time->GetDeltaTime() * 1000.0f + 0.5f) : 0;
}
unsigned long long NativeMemoryUsed()
{
    return GetMemoryManager().GetTotalUsedBytes();
}
unsigned long long NativeMemoryReserved()
{
    return GetMemoryManager().GetTotalReservedBytes();
}
long long ManagedMemoryUsed()
{
    return static_cast<long long>(ScriptingGCGetUsedSize());
}
long long ManagedMemoryReserved()
{
    return static_cast<long long>(ScriptingGCGetHeapSize());
}

// A scene's name; "null" for no scene or one the scene manager no longer holds.
core::string SceneText(const ZorvaScene* scene)
{
    const RuntimeSceneManager* manager = GetSceneManagerPtr();
    // The handle is read through the pointer, so the scene object must still exist even when the
    // manager has dropped it.
    if (scene == nullptr || manager == nullptr || manager->GetSceneByHandle(scene->GetHandle()) == nullptr)
        return core::string("null");
    return scene->GetName();
}

void PutText(JSONWrite& params, const char* key, const core::string& value)
{
    core::string copy = value;
    params.Transfer(copy, key);
}
} // namespace

double PerformanceClockNow()
{
    return s_Clock.load()();
}

bool PerformanceAllowedBySettings()
{
    if (GetZorvaConnectSettings() == nullptr)
        return false;
    return GetZorvaAnalyticsSettings().m_Enabled || GetPerformanceReportingSettings().m_Enabled;
}

// Builds limits in steps of 5 from 0 to 55 and of 10 from 60 to 170, then the largest int as a
// catch-all. That makes 25 limits for 25 buckets; the 0 after them is above no count and so is
// never chosen.
FrameTimeStatistics::FrameTimeStatistics()
{
    for (int32_t value = 0; value < 60; value += 5)
        periodThresholds.push_back(value);
    for (int32_t value = 60; value <= 170; value += 10)
        periodThresholds.push_back(value);
    periodThresholds.push_back(2147483647);
    periodThresholds.push_back(0);
    periodBuckets.resize_initialized(25, 0);
    Reset();
}

// Clears one reporting window. The two running totals stay, so they go on across windows. The
// period in progress is dropped, not carried over.
void FrameTimeStatistics::Reset()
{
    drawCalls = 0;
    batches = 0;
    framesSinceReset = 0;
    longFramesSinceReset = 0;
    timeSinceReset = 0;
    mean = 0;
    minimum = FLT_MAX;
    maximum = FLT_MIN;
    squaredDeviations = 0;
    periodTime = 0;
    framesInPeriod = 0;
    for (int32_t& bucket : periodBuckets)
        bucket = 0;
}

void FrameTimeStatistics::AddFrame(float dt, int32_t targetFrameRate, int32_t frameDrawCalls, int32_t frameBatches)
{
    timeSinceReset += dt;
    // A moving average in which the newest frame weighs a tenth. It starts from 0 after a reset,
    // so a steady 100 calls read 10, 19, 27.1 and so on.
    drawCalls = 0.9f * drawCalls + 0.100000024f * static_cast<float>(frameDrawCalls);
    batches = 0.9f * batches + 0.100000024f * static_cast<float>(frameBatches);
    ++totalFrames;
    ++framesSinceReset;
    if (targetFrameRate >= 1 && dt > 1.0f / static_cast<float>(targetFrameRate))
    {
        ++totalLongFrames;
        ++longFramesSinceReset;
    }
    minimum = std::min(minimum, dt);
    maximum = std::max(maximum, dt);
    // Keeps mean and variance without storing the frames: d uses the old mean and the second
    // factor the new one, so the order of these lines matters. Frames of 10 and 20 ms give a mean
    // of 15 ms and a sum of 0.01 x 0.005 = 0.00005.
    const float d = dt - mean;
    mean += d / static_cast<float>(framesSinceReset);
    squaredDeviations += d * (dt - mean);
    const int32_t counted = framesInPeriod;
    ++framesInPeriod;
    periodTime += dt;
    if (periodTime >= periodLength)
    {
        // The frame that completes a period is counted in none.
        size_t bucket = periodThresholds.size();
        // The first limit above the count wins, so limits are exclusive: 59 frames go to the limit
        // 60, and 60 frames to 70.
        for (size_t i = 0; i < periodThresholds.size(); ++i)
            if (counted < periodThresholds[i])
            {
                bucket = i;
                break;
            }
        if (bucket < periodBuckets.size())
            ++periodBuckets[bucket];
        // The time beyond the period is kept, so periods don't drift. One very long frame still
        // completes a single period, however many it spans.
        periodTime = std::fmod(periodTime, periodLength);
        framesInPeriod = 0;
    }
}

// Times are cut to whole milliseconds, not rounded: a mean of 0.0167 s is written as 16. Clearing
// the window is left to the caller.
void FrameTimeStatistics::Write(JSONWrite& params, int32_t targetFrameRate) const
{
    uint64_t target = targetFrameRate > 0 ? static_cast<uint64_t>(targetFrameRate) : 0;
    params.Transfer(target, "target_frame_rate");
    int32_t value = totalFrames;
    params.Transfer(value, "total_frames");
    value = totalLongFrames;
    params.Transfer(value, "total_long_frames");
    value = framesSinceReset;
    params.Transfer(value, "frames_since_reset");
    value = longFramesSinceReset;
    params.Transfer(value, "long_frames_since_reset");
    uint64_t ms = static_cast<uint64_t>(timeSinceReset * 1000.0f);
    params.Transfer(ms, "time_since_reset_dtms");
    ms = static_cast<uint64_t>(mean * 1000.0f);
    params.Transfer(ms, "mean_dtms");
    // Without a frame the minimum is still FLT_MAX, which is far beyond the integer's range.
    ms = framesSinceReset != 0 ? static_cast<uint64_t>(minimum * 1000.0f) : 0;
    params.Transfer(ms, "min_dtms");
    ms = framesSinceReset != 0 ? static_cast<uint64_t>(maximum * 1000.0f) : 0;
    params.Transfer(ms, "max_dtms");
    // Dividing by n - 1 starts at three frames: for two the divisor is 1 anyway, and for one or
    // none it would be 0 or -1.
    const float variance = framesSinceReset >= 3 ? squaredDeviations * 1000.0f / static_cast<float>(framesSinceReset - 1)
                                                 : squaredDeviations * 1000.0f;
    ms = static_cast<uint64_t>(variance);
    params.Transfer(ms, "variance_dtms");
    ms = static_cast<uint64_t>(drawCalls);
    params.Transfer(ms, "draw_calls");
    ms = static_cast<uint64_t>(batches);
    params.Transfer(ms, "batches");
    // The key is the exclusive upper limit of the bucket, so "60" holds the periods that counted
    // 55 to 59 frames. Empty buckets are left out.
    std::map<core::string, int32_t> counts;
    for (size_t i = 0; i < periodBuckets.size(); ++i)
        if (periodBuckets[i] != 0)
        {
            char name[16];
            std::snprintf(name, sizeof(name), "%d", periodThresholds[i]);
            counts.emplace(core::string(name), periodBuckets[i]);
        }
    ZorvaEngine::Analytics::ContinuousEvent::WriteCountsObject(params, "frame_count_by_second", counts);
}

PerformanceContextTracker::PerformanceContextTracker() : m_LastTargetFrameRate(GetTargetFrameRate())
{
}

// The callback lists hold this raw pointer, so they must let go of it before the object is gone.
PerformanceContextTracker::~PerformanceContextTracker()
{
    UnregisterCallbacks();
}

void PerformanceContextTracker::SetClock(double (*clock)())
{
    s_Clock.store(clock != nullptr ? clock : &GetElapsedRealtime);
}

// Gathers no data by itself; that waits for a session to start. The frame hook is a single slot
// and s_Tracker names one tracker, so the last to register is the one served.
void PerformanceContextTracker::RegisterCallbacks()
{
    if (m_Registered)
        return;
    m_Registered = true;
    s_Tracker = this;
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    callbacks.gfxDeviceCreated.Register(&OnGfxDeviceCreated, this);
    callbacks.analyticsSessionState.Register(&OnSessionState, this);
    callbacks.sceneUnloaded.Register(&OnSceneUnloaded, this);
    callbacks.activeSceneChanged.Register(&OnActiveSceneChanged, this);
    callbacks.scenesMerged.Register(&OnScenesMerged, this);
    callbacks.sceneLoadedAfterAwake.Register(&OnSceneLoadedAfterAwake, this);
    GetPlayerLoopCallbacks().systems[kPlayerLoop_EarlyUpdate_PerformanceAnalyticsUpdate] = &OnFrameHook;
}

void PerformanceContextTracker::UnregisterCallbacks()
{
    // Comes before the check, so tracking ends even where the callbacks were never registered.
    Stop();
    if (!m_Registered)
        return;
    m_Registered = false;
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    callbacks.gfxDeviceCreated.Unregister(&OnGfxDeviceCreated, this);
    callbacks.analyticsSessionState.Unregister(&OnSessionState, this);
    callbacks.sceneUnloaded.Unregister(&OnSceneUnloaded, this);
    callbacks.activeSceneChanged.Unregister(&OnActiveSceneChanged, this);
    callbacks.scenesMerged.Unregister(&OnScenesMerged, this);
    callbacks.sceneLoadedAfterAwake.Unregister(&OnSceneLoadedAfterAwake, this);
    GetPlayerLoopCallbacks().systems[kPlayerLoop_EarlyUpdate_PerformanceAnalyticsUpdate] = nullptr;
    if (s_Tracker == this)
        s_Tracker = nullptr;
}

// Asked at each use and not stored, so a change of settings or remote configuration takes effect
// while tracking stays on.
bool PerformanceContextTracker::EventsAllowed() const
{
    return m_Tracking && PerformanceAllowedBySettings() && m_RemoteEnabled.load();
}

// Leaves m_Tracking out, unlike EventsAllowed, because the section has to be requested before
// tracking starts: this runs at device creation and at the head of Start.
void PerformanceContextTracker::UpdateConfigInterest()
{
    if (BaseZorvaAnalytics* service = BaseZorvaAnalytics::Get())
        service->SetSectionRequested("performance", PerformanceAllowedBySettings() && m_RemoteEnabled.load());
}

void PerformanceContextTracker::Start()
{
    if (m_Tracking)
        return;
    UpdateConfigInterest();
    if (!PerformanceAllowedBySettings() || !m_RemoteEnabled.load())
        return;
    m_Tracking = true;
    RegisterSceneLoadTimingCallback(&OnSceneLoadTime);
    BaseZorvaAnalytics* service = BaseZorvaAnalytics::Get();
    if (m_SettingsManager == nullptr && service != nullptr)
    {
        // The reference taken here is given back in Stop. A non-null pointer also marks the
        // section callback as registered, so it isn't registered twice.
        m_SettingsManager = &service->GetStore();
        m_SettingsManager->AddRef();
        m_SettingsManager->GetSectionCallbacks("performance").Register(&OnConfigSection, this);
    }
    // The first frame is measured from here; otherwise the pause since the last session would
    // count as one long frame. Without a service the collectors below are skipped, but tracking
    // stays on.
    m_LastFrameTime = PerformanceClockNow();
    if (service == nullptr)
        return;
    using namespace ZorvaEngine::Analytics::ContinuousEvent;
    Manager& events = service->GetContinuousEvents();
    AddFunctorCollector(events, "col_framDeltaTimeMS", &FrameDeltaMs);
    AddFunctorCollector(events, "col_native_memory_used", &NativeMemoryUsed);
    AddFunctorCollector(events, "col_native_memory_reserved", &NativeMemoryReserved);
    AddFunctorCollector(events, "col_managed_memory_used", &ManagedMemoryUsed);
    AddFunctorCollector(events, "col_managed_memory_reserved", &ManagedMemoryReserved);
    EventDataConfig config;
    // Has to be the exact name under which the frame-time collector was added above, spelling
    // included.
    config.collector_name = "col_framDeltaTimeMS";
    config.interval = 0.0f;
    config.period = 300.0f;
    config.custom = false;
    if (EventData* data = events.ConfigureEvent("perf.framDeltaTimeMS.v1", true, config))
    {
        // 1000 ms divided by 1, 4, 7, 15, 30, 45, 60, 90 and 120 frames.
        const unsigned long long bounds[] = {1000, 250, 142, 66, 33, 22, 16, 11, 8};
        // A static_cast checks nothing at run time, so the element type has to stay the return
        // type of FrameDeltaMs, and 9 the number of bounds.
        static_cast<EventDataT<unsigned long long>*>(data)->SetThresholds(9, bounds);
    }
}

// Leaves the statistics as they are, so a later session goes on with the same window.
void PerformanceContextTracker::Stop()
{
    if (!m_Tracking)
        return;
    m_Tracking = false;
    UnregisterSceneLoadTimingCallback(&OnSceneLoadTime);
    if (m_SettingsManager != nullptr)
    {
        // The callback is removed while the reference is still held; clearing the pointer
        // afterwards lets the next Start register again.
        m_SettingsManager->GetSectionCallbacks("performance").Unregister(&OnConfigSection, this);
        m_SettingsManager->Release();
        m_SettingsManager = nullptr;
    }
}

// The per-event limits are refreshed even without a delivered section, but the remote switch is
// not.
void PerformanceContextTracker::OnConfigChanged(JSONRead& reader, bool delivered)
{
    if (BaseZorvaAnalytics* service = BaseZorvaAnalytics::Get())
    {
        m_SceneLoadingAllowed = service->GetLimits().IsEventEnabledByConfig("perf.sceneLoadingTime.v1");
        m_RenderingInfoAllowed = service->GetLimits().IsEventEnabledByConfig("perf.renderingInfo.v3");
    }
    if (!delivered)
        return;
    // Begins with the current value, so the switch stays as it was if the reader writes nothing
    // into it.
    bool enabled = m_RemoteEnabled.load();
    reader.TransferField("performance", "ConfigValue", kNoTransferFlags,
                         [&] { reader.Transfer(enabled, "enabled"); });
    m_RemoteEnabled = enabled;
}

void PerformanceContextTracker::OnFrame()
{
    if (!EventsAllowed())
        return;
    // Comes before AddFrame, so a change of rate closes the window with the frames measured so
    // far, and this frame opens the next one.
    CheckTargetFrameRate();
    const double now = PerformanceClockNow();
    int32_t drawCalls = 0;
    int32_t batches = 0;
    if (HasGfxDevice())
    {
        const GfxDrawStats& stats = GetRealGfxDevice().GetFrameStats().GetDrawStats();
        drawCalls = stats.drawCalls;
        batches = stats.batches;
    }
    // Subtracted as double and narrowed afterwards, because a float clock would lose the
    // milliseconds after a long run.
    m_Statistics.AddFrame(static_cast<float>(now - m_LastFrameTime), GetTargetFrameRate(), drawCalls, batches);
    m_LastFrameTime = now;
}

void PerformanceContextTracker::CheckTargetFrameRate()
{
    if (!EventsAllowed() || !m_RenderingInfoAllowed.load())
        return;
    const int32_t target = GetTargetFrameRate();
    if (target == m_LastTargetFrameRate)
        return;
    int32_t previous = m_LastTargetFrameRate;
    // Stored before sending, because SendRenderingInfo calls this method again; the second call
    // then finds no change and returns instead of recursing without end.
    m_LastTargetFrameRate = target;
    RenderingInfoEvent2 event;
    PutText(event.GetParams(), "ctx_name", core::string("changed_target_frame_rate"));
    event.GetParams().Transfer(previous, "ctx_prev_frame_rate");
    SendRenderingInfo(event);
}

void PerformanceContextTracker::SendRenderingInfo(RenderingInfoEvent2& event)
{
    if (!EventsAllowed())
        return;
    // A pending rate change goes out first as an event of its own and clears the statistics, so
    // the caller's event then carries an empty window.
    CheckTargetFrameRate();
    m_Statistics.Write(event.GetParams(), GetTargetFrameRate());
    m_Statistics.Reset();
    if (BaseZorvaAnalytics* service = BaseZorvaAnalytics::Get())
        service->SendEvent(event, "perf", 3, false, false);
}

// A null key2 leaves out the second scene, and a negative load mode leaves out ctx_mode; a mode of
// 6 or more writes an empty text.
void PerformanceContextTracker::SendContext(const char* name, const char* key1, const ZorvaScene* scene1,
                                            const char* key2, const ZorvaScene* scene2, int32_t loadMode)
{
    if (!EventsAllowed() || !m_RenderingInfoAllowed.load())
        return;
    RenderingInfoEvent2 event;
    JSONWrite& params = event.GetParams();
    PutText(params, "ctx_name", core::string(name));
    PutText(params, key1, SceneText(scene1));
    if (key2 != nullptr)
        PutText(params, key2, SceneText(scene2));
    if (loadMode >= 0)
        PutText(params, "ctx_mode", core::string(loadMode < 6 ? kLoadModes[loadMode] : ""));
    SendRenderingInfo(event);
}

void PerformanceContextTracker::OnGfxDeviceCreated(const void* self)
{
    const_cast<PerformanceContextTracker*>(static_cast<const PerformanceContextTracker*>(self))->UpdateConfigInterest();
}

void PerformanceContextTracker::OnSessionState(const void* self, int state, uint64_t, uint64_t, uint64_t, int)
{
    PerformanceContextTracker* tracker = const_cast<PerformanceContextTracker*>(static_cast<const PerformanceContextTracker*>(self));
    // Other states change nothing.
    if (state == 1)
        tracker->Start();
    else if (state == 0)
        tracker->Stop();
}

void PerformanceContextTracker::OnSceneUnloaded(const void* self, ZorvaScene* scene)
{
    const_cast<PerformanceContextTracker*>(static_cast<const PerformanceContextTracker*>(self))
        ->SendContext("unload_scene", "ctx_scene", scene, nullptr, nullptr, -1);
}

void PerformanceContextTracker::OnActiveSceneChanged(const void* self, ZorvaScene* previous, ZorvaScene* next)
{
    const_cast<PerformanceContextTracker*>(static_cast<const PerformanceContextTracker*>(self))
        ->SendContext("change_active_scene", "ctx_prev_scene", previous, "ctx_new_scene", next, -1);
}

void PerformanceContextTracker::OnScenesMerged(const void* self, ZorvaScene* source, ZorvaScene* destination)
{
    const_cast<PerformanceContextTracker*>(static_cast<const PerformanceContextTracker*>(self))
        ->SendContext("merge_scenes", "ctx_scene1", source, "ctx_scene2", destination, -1);
}

// A negative mode would make SendContext drop ctx_mode, so it becomes 0 and is written as
// scene_load.
void PerformanceContextTracker::OnSceneLoadedAfterAwake(const void* self, ZorvaScene* scene, int loadMode)
{
    const_cast<PerformanceContextTracker*>(static_cast<const PerformanceContextTracker*>(self))
        ->SendContext("scene_loaded_after_awake", "ctx_scene", scene, nullptr, nullptr, loadMode < 0 ? 0 : loadMode);
}

// Gets no object pointer, hence s_Tracker. Scenes with a negative build index are left out, and
// this event obeys its own limit, apart from the one for rendering info.
void PerformanceContextTracker::OnSceneLoadTime(const SceneLoadTimings& timings, const char* sceneName)
{
    PerformanceContextTracker* tracker = s_Tracker;
    if (tracker == nullptr || !tracker->EventsAllowed() || timings.buildIndex < 0 ||
        !tracker->m_SceneLoadingAllowed.load())
        return;
    SceneLoadTimeEvent event;
    event.sceneName = sceneName != nullptr ? sceneName : "";
    event.sceneIndex = timings.buildIndex;
    // The timings come in milliseconds; the event carries microseconds.
    event.backgroundTime = static_cast<uint64_t>(static_cast<double>(timings.backgroundMs) * 1000.0);
    event.integrateTime = static_cast<uint64_t>(static_cast<double>(timings.integrateMs) * 1000.0);
    event.timeSlicedIntegrateTime = static_cast<uint64_t>(static_cast<double>(timings.timeSlicedIntegrateMs) * 1000.0);
    event.totalTime = static_cast<uint64_t>(static_cast<double>(timings.totalMs) * 1000.0);
    if (BaseZorvaAnalytics* service = BaseZorvaAnalytics::Get())
        service->SendEvent(event, "perf", 1, false, false);
}

void PerformanceContextTracker::OnConfigSection(const void* self, const char*, JSONRead& reader, bool, bool present)
{
    const_cast<PerformanceContextTracker*>(static_cast<const PerformanceContextTracker*>(self))
        ->OnConfigChanged(reader, present);
}

void PerformanceContextTracker::OnFrameHook()
{
    if (s_Tracker != nullptr)
        s_Tracker->OnFrame();
}
