/*
 * Gives the performance events their JSON form: each one writes the base event's fields first and
 * then its own under fixed member names. Start-up times are copied when the event is built, so
 * later stamps do not alter it.
 */
#include "Modules/PerformanceReporting/PerformanceEvents.h"

namespace ZorvaEngine
{
namespace Analytics
{
namespace
{
// Indexed by StartupTime, so names and enumerators must keep the same order.
const char* const kStartupTimeNames[kStartupTimeCount] = {
    "gfx_before_init", "gfx_initialized", "gfx_done",   "assemblies_done", "domain_done",      "first_scene",
    "scene_init",      "scene_done",      "splash_begin", "splash_fading_out", "splash_done"};
} // namespace

StartupTimeEvent::StartupTimeEvent(const uint64_t (&times)[kStartupTimeCount]) : BaseAnalyticsEvent("startupTime", 1)
{
    for (int i = 0; i < kStartupTimeCount; ++i)
        m_Times[i] = times[i];
}

void StartupTimeEvent::WriteFields(JSONWrite& writer)
{
    BaseAnalyticsEvent::WriteFields(writer);
    // A moment that has not come is still 0 and is left out instead of being written as 0.
    for (int i = 0; i < kStartupTimeCount; ++i)
        if (m_Times[i] != 0)
            writer.Transfer(m_Times[i], kStartupTimeNames[i]);
}

void SceneLoadTimeEvent::WriteFields(JSONWrite& writer)
{
    BaseAnalyticsEvent::WriteFields(writer);
    writer.Transfer(sceneName, "scene_name");
    writer.Transfer(sceneIndex, "scene_index");
    writer.Transfer(backgroundTime, "background_time");
    writer.Transfer(integrateTime, "integrate_time");
    writer.Transfer(timeSlicedIntegrateTime, "ts_integrate_time");
    writer.Transfer(totalTime, "total_time");
}
} // namespace Analytics
} // namespace ZorvaEngine
