/*
 * Turns engine notifications into start-up timestamps and sends them once, when the first loaded
 * scene has woken. Create makes the single manager and hooks its handlers and the tracker's into
 * the global callbacks; Destroy undoes both in reverse. Most handlers find the manager through
 * their user data and overwrite one slot of the time table, so a repeated notice keeps the latest
 * time. The first finished scene closes the table and sends the event, if the tracker allows
 * events at that moment.
 */
#include "Modules/PerformanceReporting/PerformanceReportingManager.h"

#include "Modules/ZorvaAnalytics/CoreStats/BaseZorvaAnalytics.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/SplashScreen.h"

using namespace ZorvaEngine::Analytics;

namespace
{
PerformanceReportingManager* s_Manager = nullptr;

PerformanceReportingManager* Self(const void* self)
{
    return const_cast<PerformanceReportingManager*>(static_cast<const PerformanceReportingManager*>(self));
}
} // namespace

void PerformanceReportingManager::Create()
{
    if (s_Manager != nullptr)
        return;
    s_Manager = ZORVA_NEW(PerformanceReportingManager, kMemDefault)();
    s_Manager->RegisterCallbacks();
}

void PerformanceReportingManager::Destroy()
{
    if (s_Manager == nullptr)
        return;
    // The callback lists hold the raw manager pointer as user data, so the handlers must be gone
    // before the object is deleted.
    s_Manager->UnregisterCallbacks();
    ZORVA_DELETE(s_Manager, kMemDefault);
    s_Manager = nullptr;
}

PerformanceReportingManager* PerformanceReportingManager::Get()
{
    return s_Manager;
}

void PerformanceReportingManager::RegisterCallbacks()
{
    if (m_HandlersRegistered)
        return;
    m_HandlersRegistered = true;
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    callbacks.gfxDeviceCreated.Register(&OnGfxBeforeInit, this);
    callbacks.initializedEngineGraphics.Register(&OnGfxInitialized, this);
    callbacks.afterEngineGraphicsInitialized.Register(&OnGfxDone, this);
    callbacks.scriptAssembliesLoaded.Register(&OnAssembliesDone, this);
    // Registered without user data, so OnDomainDone reaches the manager through s_Manager and
    // checks it for null.
    GetScriptingReadyCallbacks().Register(&OnDomainDone);
    callbacks.beforeFirstSceneLoad.Register(&OnFirstScene, this);
    callbacks.beforeLoadedSceneAwake.Register(&OnSceneInit, this);
    callbacks.sceneLoadedAfterAwake.Register(&OnSceneDone, this);
    GetSplashStateCallbacks().Register(&OnSplashState, this);
    m_Tracker.RegisterCallbacks();
}

void PerformanceReportingManager::UnregisterCallbacks()
{
    if (!m_HandlersRegistered)
        return;
    m_HandlersRegistered = false;
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    callbacks.gfxDeviceCreated.Unregister(&OnGfxBeforeInit, this);
    callbacks.initializedEngineGraphics.Unregister(&OnGfxInitialized, this);
    callbacks.afterEngineGraphicsInitialized.Unregister(&OnGfxDone, this);
    callbacks.scriptAssembliesLoaded.Unregister(&OnAssembliesDone, this);
    GetScriptingReadyCallbacks().Unregister(&OnDomainDone);
    callbacks.beforeFirstSceneLoad.Unregister(&OnFirstScene, this);
    callbacks.beforeLoadedSceneAwake.Unregister(&OnSceneInit, this);
    callbacks.sceneLoadedAfterAwake.Unregister(&OnSceneDone, this);
    GetSplashStateCallbacks().Unregister(&OnSplashState, this);
    m_Tracker.UnregisterCallbacks();
}

void PerformanceReportingManager::Stamp(StartupTime which)
{
    // Clock seconds become whole microseconds, the fraction cut off: 100.5 s is stored as
    // 100500000.
    m_Times[which] = static_cast<uint64_t>(PerformanceClockNow() * 1000000.0);
}

void PerformanceReportingManager::OnFirstSceneReady()
{
    if (m_StartupEventSent)
        return;
    // Set before the send and whatever its outcome: if events are not allowed now, later scenes do
    // not try again.
    m_StartupEventSent = true;
    // Must precede the send, because the event copies the times and would otherwise lack
    // scene_done.
    Stamp(kStartupSceneDone);
    SendStartupTimeEvent();
}

void PerformanceReportingManager::SendStartupTimeEvent()
{
    BaseZorvaAnalytics* service = BaseZorvaAnalytics::Get();
    // EventsAllowed covers tracking, the settings and the remote switch; without a service there
    // is nowhere to send.
    if (!m_Tracker.EventsAllowed() || service == nullptr)
        return;
    StartupTimeEvent event(m_Times);
    service->SendEvent(event, "perf", 1, false, false);
}

void PerformanceReportingManager::OnGfxBeforeInit(const void* self)
{
    Self(self)->Stamp(kStartupGfxBeforeInit);
}
void PerformanceReportingManager::OnGfxInitialized(const void* self)
{
    Self(self)->Stamp(kStartupGfxInitialized);
}
void PerformanceReportingManager::OnGfxDone(const void* self)
{
    Self(self)->Stamp(kStartupGfxDone);
}
void PerformanceReportingManager::OnAssembliesDone(const void* self)
{
    Self(self)->Stamp(kStartupAssembliesDone);
}
void PerformanceReportingManager::OnDomainDone()
{
    if (s_Manager != nullptr)
        s_Manager->Stamp(kStartupDomainDone);
}
void PerformanceReportingManager::OnFirstScene(const void* self)
{
    Self(self)->Stamp(kStartupFirstScene);
}
void PerformanceReportingManager::OnSceneInit(const void* self, ZorvaScene*, AwakeFromLoadQueue*, int)
{
    Self(self)->Stamp(kStartupSceneInit);
}
void PerformanceReportingManager::OnSceneDone(const void* self, ZorvaScene*, int)
{
    Self(self)->OnFirstSceneReady();
}
void PerformanceReportingManager::OnSplashState(const void* self, int32_t state)
{
    // States other than 1, 2 and 3 leave the times alone. Stamps that come after the event was
    // sent still change the table, but not what was sent.
    if (state == 1)
        Self(self)->Stamp(kStartupSplashBegin);
    else if (state == 2)
        Self(self)->Stamp(kStartupSplashFadingOut);
    else if (state == 3)
        Self(self)->Stamp(kStartupSplashDone);
}
