#pragma once
// Fixtures of the tracking kinds' tests: the script side of the XR module up with subsystem classes whose
// events are heard by the listener below, a job queue with two workers, a time
// manager on an injected clock, subsystems made from the XR test data's manifest (served by the engine's test
// plug-in and its frame script) or from a manifest of the tests' library, and frames run through the player
// loop's XR systems and frame-started hook.

#include "Modules/XR/Subsystems/Planes/XRPlaneSubsystem.h"
#include "Modules/XR/Subsystems/ReferencePoints/XRReferencePointSubsystem.h"
#include "Modules/XR/Tests/XRScriptListeners.h"
#include "Modules/XR/Tests/XRTestSupport.h"
#include "Modules/XR/XRModuleCallbacks.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/GlobalJobQueueScope.h"
#include "Tests/Support/InjectedClockTime.h"
#include "Tools/XRTestPlugin/XRTestPlugin.h"
#include "artifacts/iOS/codegenerator/XRScriptingClasses.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace xrtest
{
struct PlaneEvent
{
    std::string name;
    BoundedPlane plane;
};

struct ReferencePointEvent
{
    ReferencePoint point;
    TrackingState previousState;
    Pose previousPose;
};

// What the script side's subsystems heard, in order.
struct ScriptEvents
{
    std::vector<PlaneEvent> planes;
    std::vector<ReferencePointEvent> referencePoints;
    std::vector<TrackingState> trackingStates;
};

inline ScriptEvents& Events()
{
    static ScriptEvents events;
    return events;
}

namespace script = ZorvaEngine::Experimental::XR;

template <class Engine, class Script> Engine Copy(const Script& value)
{
    static_assert(sizeof(Engine) == sizeof(Script));
    Engine copy;
    std::memcpy(static_cast<void*>(&copy), &value, sizeof(copy));
    return copy;
}

// Whichever tracking kind the object is of.
inline void ListenToTrackingKind(ScriptingObjectPtr object)
{
    auto* base = ZorvaEngine::FromScriptingObject<Tarvik::Object>(object);
    if (auto* planes = Tarvik::As<script::XRPlaneSubsystem>(base))
    {
        auto record = [](const char* name, const script::BoundedPlane& plane) {
            Events().planes.push_back({name, Copy<BoundedPlane>(plane)});
        };
        planes->add_PlaneAdded(
            script::XRPlaneSubsystem::AddedHandler::FromLambda<script::XRPlaneSubsystem::AddedHandler>(
                [record](script::PlaneAddedEventArgs args) { record("added", args.m_Plane); }));
        planes->add_PlaneUpdated(
            script::XRPlaneSubsystem::UpdatedHandler::FromLambda<script::XRPlaneSubsystem::UpdatedHandler>(
                [record](script::PlaneUpdatedEventArgs args) { record("updated", args.m_Plane); }));
        planes->add_PlaneRemoved(
            script::XRPlaneSubsystem::RemovedHandler::FromLambda<script::XRPlaneSubsystem::RemovedHandler>(
                [record](script::PlaneRemovedEventArgs args) { record("removed", args.m_Plane); }));
    }
    else if (auto* points = Tarvik::As<script::XRReferencePointSubsystem>(base))
    {
        points->add_ReferencePointUpdated(
            script::XRReferencePointSubsystem::Handler::FromLambda<script::XRReferencePointSubsystem::Handler>(
                [](script::ReferencePointUpdatedEventArgs args)
                {
                    Events().referencePoints.push_back({Copy<ReferencePoint>(args.m_ReferencePoint),
                                                        TrackingState(args.m_PreviousTrackingState),
                                                        Copy<Pose>(args.m_PreviousPose)});
                }));
    }
    else if (auto* session = Tarvik::As<script::XRSessionSubsystem>(base))
    {
        session->add_TrackingStateChanged(
            script::XRSessionSubsystem::Handler::FromLambda<script::XRSessionSubsystem::Handler>(
                [](script::SessionTrackingStateChangedEventArgs args)
                { Events().trackingStates.push_back(TrackingState(args.m_NewState)); }));
    }
}
inline std::vector<std::string> PlaneEventNames()
{
    std::vector<std::string> names;
    for (const PlaneEvent& event : Events().planes)
        names.push_back(event.name);
    return names;
}

inline TrackableId Id(uint64_t first, uint64_t second = 0)
{
    TrackableId id = {};
    id.first = first;
    id.second = second;
    return id;
}

class XRTrackingTest : public XRManifestTest
{
protected:
    void SetUp() override
    {
        XRManifestTest::SetUp();
        m_Jobs = new GlobalJobQueueScope(2);
        m_Scope = new scriptingtest::CoreModuleScriptScope("XR Tracking Tests", {XRScriptingClasses::kAssembly});
        m_Time = m_Clock.Install();
        Events() = ScriptEvents();
    }
    void TearDown() override
    {
        Manager().DestroyAllSubsystems();
        m_Clock.Remove();
        delete m_Scope;
        if (XRScriptingClasses::IsBuilt())
            XRScriptingClasses::Cleanup();
        delete m_Jobs;
        XRManifestTest::TearDown();
    }

    // The subsystem of the test plug-in's descriptor of that id, read from the XR test data's manifest, which
    // answers from the frame script; with a script object of its kind's class unless asked otherwise.
    template <class Kind>
    Kind* MakePluginSubsystem(const char* id, const xrtestplugin::FrameScript& script, bool withScriptObject = true)
    {
        if (!m_PluginManifestRead)
        {
            std::ifstream in(std::string(ZORVA_SOURCE_DIR) + "/content/player/xr/ZorvaSubsystemsManifest.json");
            WriteManifest("ZorvaTestXR",
                          std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
            Manager().LoadManifests();
            m_PluginManifestRead = true;
        }
        xrtestplugin::SetFrameScript(script);
        XRSubsystemDescriptor* descriptor =
            Manager().FindDescriptor(xrtestplugin::kPluginName, id, Manager().GetDescriptors());
        Kind* subsystem = descriptor != nullptr ? dynamic_cast<Kind*>(Manager().CreateSubsystem(*descriptor)) : nullptr;
        if (subsystem != nullptr)
            BindScriptObject(*subsystem, withScriptObject);
        return subsystem;
    }

    // The one subsystem of a manifest listing one descriptor "k" under the key, with a lifecycle provider that
    // answers 0; given a script object of its kind's class unless asked otherwise.
    template <class Kind> Kind* MakeSubsystem(const char* key, bool withScriptObject = true)
    {
        WriteManifest("t", Manifest("T", std::string("\"") + key + "\": [{\"id\": \"k\"}]"));
        Reload();
        const XRLifecycleProvider record = NewProvider().Record();
        Manager().RegisterLifecycleProvider("T", "k", &record);
        XRSubsystemDescriptor* descriptor = Descriptor("k");
        Kind* subsystem = descriptor != nullptr ? dynamic_cast<Kind*>(Manager().CreateSubsystem(*descriptor)) : nullptr;
        if (subsystem != nullptr)
            BindScriptObject(*subsystem, withScriptObject);
        return subsystem;
    }
    // Strong, so that the collector keeps the object for the test's length; or none, dropping the one the script
    // registry bound.
    static void BindScriptObject(XRSubsystem& subsystem, bool withScriptObject = true)
    {
        subsystem.scriptHandle.Release();
        if (!withScriptObject)
            return;
        subsystem.scriptHandle.AcquireStrong(ScriptingObjectNew(subsystem.GetScriptSubsystemClass()));
        ListenToTrackingKind(subsystem.scriptHandle.Resolve());
    }

    // One frame as the player loop runs the XR parts of it: the early update, the update, the frame start.
    void RunFrame()
    {
        m_Time->Update();
        RunEarlyUpdate();
        RunUpdate();
        PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
        ASSERT_NE(nullptr, loop.hooks[kFrameHookXRFrameStarted]);
        loop.hooks[kFrameHookXRFrameStarted](0);
    }
    static void RunEarlyUpdate()
    {
        PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
        ASSERT_NE(nullptr, loop.systems[kPlayerLoop_Initialization_XREarlyUpdate]);
        loop.systems[kPlayerLoop_Initialization_XREarlyUpdate]();
    }
    static void RunUpdate()
    {
        PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
        ASSERT_NE(nullptr, loop.systems[kPlayerLoop_EarlyUpdate_XRUpdate]);
        loop.systems[kPlayerLoop_EarlyUpdate_XRUpdate]();
    }
    static void SetPaused(bool paused) { GetModuleCallbackRecord().playerPaused.Invoke(paused); }

    GlobalJobQueueScope* m_Jobs = nullptr;
    scriptingtest::CoreModuleScriptScope* m_Scope = nullptr;
    InjectedClockTime m_Clock;
    TimeManager* m_Time = nullptr;
    bool m_PluginManifestRead = false;
};
} // namespace xrtest
