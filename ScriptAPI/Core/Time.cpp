/*
 * Gives scripts the engine's frame clock and a wall clock. Each Time accessor forwards to a
 * file-local internal call handle and keeps no state here. LocalClock holds one static, epoch,
 * which its static constructor fills, and get_now makes sure that constructor has run. The
 * registrations at the end bind both classes to their script names, so a new accessor needs a
 * handle, a wrapper and a registration line.
 */
#include "ScriptAPI/Core/Time.h"

#include "Runtime/Export/Time/TimeBindings.h"
#include "ScriptAPI/Core/Object.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
Tarvik::InternalCall<Time_get_time_Function> s_Time("ZorvaEngine.Time::get_time()");
Tarvik::InternalCall<Time_get_deltaTime_Function> s_DeltaTime("ZorvaEngine.Time::get_deltaTime()");
Tarvik::InternalCall<Time_get_unscaledTime_Function> s_UnscaledTime("ZorvaEngine.Time::get_unscaledTime()");
Tarvik::InternalCall<Time_get_unscaledDeltaTime_Function>
    s_UnscaledDeltaTime("ZorvaEngine.Time::get_unscaledDeltaTime()");
Tarvik::InternalCall<Time_get_smoothDeltaTime_Function> s_SmoothDeltaTime("ZorvaEngine.Time::get_smoothDeltaTime()");
Tarvik::InternalCall<Time_get_timeScale_Function> s_GetTimeScale("ZorvaEngine.Time::get_timeScale()");
Tarvik::InternalCall<Time_set_timeScale_Function> s_SetTimeScale("ZorvaEngine.Time::set_timeScale(System.Single)");
Tarvik::InternalCall<Time_get_realtimeSinceStartup_Function>
    s_RealtimeSinceStartup("ZorvaEngine.Time::get_realtimeSinceStartup()");
Tarvik::InternalCall<Time_get_frameCount_Function> s_FrameCount("ZorvaEngine.Time::get_frameCount()");
} // namespace

float Time::get_time()
{
    return s_Time();
}

float Time::get_deltaTime()
{
    return s_DeltaTime();
}

float Time::get_unscaledTime()
{
    return s_UnscaledTime();
}

float Time::get_unscaledDeltaTime()
{
    return s_UnscaledDeltaTime();
}

float Time::get_smoothDeltaTime()
{
    return s_SmoothDeltaTime();
}

float Time::get_timeScale()
{
    return s_GetTimeScale();
}

// The value is passed on unchecked, because the engine does the refusing. Read get_timeScale
// afterwards to learn which scale is in force.
void Time::set_timeScale(float value)
{
    s_SetTimeScale(value);
}

float Time::get_realtimeSinceStartup()
{
    return s_RealtimeSinceStartup();
}

int32_t Time::get_frameCount()
{
    return s_FrameCount();
}

// Holds a default DateTime until InitializeClass runs, so code that reads it directly must first
// ensure the class is initialized, as get_now does.
Tarvik::DateTime LocalClock::epoch{};

void LocalClock::InitializeClass()
{
    epoch = Tarvik::DateTime::FromParts(1970, 1, 1, 0, 0, 0, Tarvik::DateTime::kUtc);
}

Tarvik::DateTime LocalClock::get_now()
{
    // get_now does not read epoch, but a static method counts as a use of the class, so the static
    // constructor registered below runs first.
    Tarvik::EnsureClassInitialized<LocalClock>();
    return Tarvik::DateTime::Now();
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::Time, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Time")
{
    using ZorvaEngine::Time;
    r.Method("get_time", &Time::get_time);
    r.Method("get_deltaTime", &Time::get_deltaTime);
    r.Method("get_unscaledTime", &Time::get_unscaledTime);
    r.Method("get_unscaledDeltaTime", &Time::get_unscaledDeltaTime);
    r.Method("get_smoothDeltaTime", &Time::get_smoothDeltaTime);
    r.Method("get_timeScale", &Time::get_timeScale);
    r.Method("set_timeScale", &Time::set_timeScale);
    r.Method("get_realtimeSinceStartup", &Time::get_realtimeSinceStartup);
    r.Method("get_frameCount", &Time::get_frameCount);
}

TARVIK_REGISTER(ZorvaEngine::LocalClock, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "LocalClock")
{
    using ZorvaEngine::LocalClock;
    // A pointer to the public C++ member carries no access level; the flags mark the field private
    // and static for scripts.
    r.StaticField("epoch", &LocalClock::epoch)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.StaticConstructor(&LocalClock::InitializeClass);
    r.Method("get_now", &LocalClock::get_now);
}
