#pragma once
// While the analytics session runs: frame-time statistics of the game, sent as a "renderingInfo" event at every
// change of context (scene unloaded, active scene changed, scenes merged, scene woken after loading, target frame
// rate changed), a "sceneLoadingTime" event for every finished scene load, and the frame-time and memory
// collectors with the continuous event "perf.framDeltaTimeMS.v1".

#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

class JSONRead;
class JSONWrite;
class RemoteConfigStore;
class ZorvaScene;
struct SceneLoadTimings;

namespace ZorvaEngine
{
namespace Analytics
{
class RenderingInfoEvent2;
}
}

// Times in seconds.
struct FrameTimeStatistics
{
    FrameTimeStatistics();
    void Reset();
    // One frame of dt seconds; the device's draw calls and batches of the frame go into their running averages.
    void AddFrame(float dt, int32_t targetFrameRate, int32_t drawCalls, int32_t batches);
    void Write(JSONWrite& params, int32_t targetFrameRate) const;

    float drawCalls = 0;
    float batches = 0;
    int32_t totalFrames = 0;
    int32_t framesSinceReset = 0;
    int32_t totalLongFrames = 0;
    int32_t longFramesSinceReset = 0;
    float timeSinceReset = 0;
    float mean = 0;
    float minimum = 0;
    float maximum = 0;
    float squaredDeviations = 0;
    float periodTime = 0;
    float periodLength = 1.0f;
    int32_t framesInPeriod = 0;
    dynamic_array<int32_t> periodThresholds{kMemDefault}; // 26 entries
    dynamic_array<int32_t> periodBuckets{kMemDefault};    // 25 counters
};

class PerformanceContextTracker
{
public:
    PerformanceContextTracker();
    ~PerformanceContextTracker();
    PerformanceContextTracker(const PerformanceContextTracker&) = delete;
    PerformanceContextTracker& operator=(const PerformanceContextTracker&) = delete;

    void RegisterCallbacks();
    void UnregisterCallbacks();
    void UpdateConfigInterest();
    void Start();
    void Stop();
    void OnFrame();
    void CheckTargetFrameRate();
    // The analytics configuration's event switches and the "performance" section's "enabled".
    void OnConfigChanged(JSONRead& reader, bool delivered);

    bool IsTracking() const { return m_Tracking; }
    // Tracking, allowed by the cloud-service settings and by the remote "enabled".
    bool EventsAllowed() const;
    bool RemoteEnabled() const { return m_RemoteEnabled.load(); }
    const FrameTimeStatistics& GetStatistics() const { return m_Statistics; }

    // The handler of finished scene loads (registered while tracking).
    static void OnSceneLoadTime(const SceneLoadTimings& timings, const char* sceneName);

    // Seconds of the clock frames are timed by: the engine's elapsed real time unless replaced (tests).
    static void SetClock(double (*clock)());

    // The notification handlers, with the tracker as user data.
    static void OnGfxDeviceCreated(const void* self);
    static void OnSessionState(const void* self, int state, uint64_t, uint64_t, uint64_t, int);
    static void OnSceneUnloaded(const void* self, ZorvaScene* scene);
    static void OnActiveSceneChanged(const void* self, ZorvaScene* previous, ZorvaScene* next);
    static void OnScenesMerged(const void* self, ZorvaScene* source, ZorvaScene* destination);
    static void OnSceneLoadedAfterAwake(const void* self, ZorvaScene* scene, int loadMode);
    static void OnConfigSection(const void* self, const char* name, JSONRead& reader, bool statusReceived, bool present);
    static void OnFrameHook();

private:
    void SendRenderingInfo(ZorvaEngine::Analytics::RenderingInfoEvent2& event);
    void SendContext(const char* name, const char* key1, const ZorvaScene* scene1, const char* key2,
                     const ZorvaScene* scene2, int32_t loadMode);

    bool m_Registered = false;
    bool m_Tracking = false;
    // Written by the configuration's section handler, which runs on the analytics pipeline's worker.
    std::atomic<bool> m_SceneLoadingAllowed{false};
    std::atomic<bool> m_RenderingInfoAllowed{false};
    std::atomic<bool> m_RemoteEnabled{true};
    FrameTimeStatistics m_Statistics;
    RemoteConfigStore* m_SettingsManager = nullptr;
    int32_t m_LastTargetFrameRate = 0;
    double m_LastFrameTime = 0.0;
};

// Seconds of the performance clock (the engine's elapsed real time unless a test replaced it).
double PerformanceClockNow();

// True when the cloud-service settings exist and switch analytics or performance reporting on.
bool PerformanceAllowedBySettings();
