#pragma once
// The performance-reporting module's one object: times the player's start-up (graphics, script assemblies and
// domain, first scene, splash screen) and sends it once as "perf.startupTime.v1" when the first scene has woken,
// and owns the context tracker that reports frame times and scene loads.

#include "Modules/PerformanceReporting/PerformanceContextTracker.h"
#include "Modules/PerformanceReporting/PerformanceEvents.h"

#include <cstdint>

class AwakeFromLoadQueue;
class ZorvaScene;

class PerformanceReportingManager
{
public:
    static void Create();
    static void Destroy();
    // Null outside module start-up and clean-up.
    static PerformanceReportingManager* Get();

    void RegisterCallbacks();
    void UnregisterCallbacks();
    void OnFirstSceneReady();
    void SendStartupTimeEvent();

    PerformanceContextTracker& GetTracker() { return m_Tracker; }
    uint64_t GetStartupTime(ZorvaEngine::Analytics::StartupTime which) const { return m_Times[which]; }
    bool IsStartupEventBuilt() const { return m_StartupEventSent; }

private:
    PerformanceReportingManager() = default;
    void Stamp(ZorvaEngine::Analytics::StartupTime which);

    static void OnGfxBeforeInit(const void* self);
    static void OnGfxInitialized(const void* self);
    static void OnGfxDone(const void* self);
    static void OnAssembliesDone(const void* self);
    static void OnDomainDone();
    static void OnFirstScene(const void* self);
    static void OnSceneInit(const void* self, ZorvaScene*, AwakeFromLoadQueue*, int);
    static void OnSceneDone(const void* self, ZorvaScene*, int);
    static void OnSplashState(const void* self, int32_t state);

    bool m_HandlersRegistered = false;
    bool m_StartupEventSent = false;
    PerformanceContextTracker m_Tracker;
    uint64_t m_Times[ZorvaEngine::Analytics::kStartupTimeCount] = {};
};
