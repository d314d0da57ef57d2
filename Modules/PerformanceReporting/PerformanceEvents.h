#pragma once
// The performance events: the player's start-up times, the frame-time statistics of a context
// ("renderingInfo") and the durations of a scene load ("sceneLoadingTime"), each sent under the prefix "perf".

#include "Modules/ZorvaAnalytics/Public/Events/BaseAnalyticsEvent.h"
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

namespace ZorvaEngine
{
namespace Analytics
{
// The start-up moments in microseconds of the elapsed-time clock; 0 until the moment has come.
enum StartupTime
{
    kStartupGfxBeforeInit,
    kStartupGfxInitialized,
    kStartupGfxDone,
    kStartupAssembliesDone,
    kStartupDomainDone,
    kStartupFirstScene,
    kStartupSceneInit,
    kStartupSceneDone,
    kStartupSplashBegin,
    kStartupSplashFadingOut,
    kStartupSplashDone,
    kStartupTimeCount
};

class StartupTimeEvent : public BaseAnalyticsEvent
{
public:
    explicit StartupTimeEvent(const uint64_t (&times)[kStartupTimeCount]);
    // The base fields, then each time that is not 0.
    void WriteFields(JSONWrite& writer) override;

private:
    uint64_t m_Times[kStartupTimeCount];
};

class RenderingInfoEvent2 : public BaseAnalyticsEventWithParam
{
public:
    RenderingInfoEvent2() : BaseAnalyticsEventWithParam("renderingInfo", 0) {}
};

class SceneLoadTimeEvent : public BaseAnalyticsEvent
{
public:
    SceneLoadTimeEvent() : BaseAnalyticsEvent("sceneLoadingTime", 0) {}
    void WriteFields(JSONWrite& writer) override;

    core::string sceneName;
    int32_t sceneIndex = 0;
    // Microseconds.
    uint64_t backgroundTime = 0;
    uint64_t integrateTime = 0;
    uint64_t timeSlicedIntegrateTime = 0;
    uint64_t totalTime = 0;
};
} // namespace Analytics
} // namespace ZorvaEngine
