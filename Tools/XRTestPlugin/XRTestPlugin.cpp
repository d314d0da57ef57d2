/*
 * Feeds fixed and scripted XR data to the engine and counts the calls it gets. A static
 * registration publishes the plug-in class, whose "loadPlugin" stores the interface tables in
 * file-level pointers and registers lifecycle providers with the tables it finds. Initialising an
 * input or tracking subsystem then registers its data callbacks, which use those pointers without
 * checking them again. Tracking callbacks answer from one shared script, and the counters they
 * advance also choose the entry, so SetFrameScript replaces both together. Input connections come
 * from a separate thread, which is joined before a restart, at stop and at shutdown.
 */
#include "Tools/XRTestPlugin/XRTestPlugin.h"

#include "Modules/XR/Stats/XRStatsInterface.h"
#include "Modules/XR/Subsystems/Example/XRExampleInterface.h"
#include "Modules/XR/Subsystems/Input/XRInputInterface.h"
#include "Runtime/PluginInterface/PluginInterface.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include "iOS/PluginClasses.h"

#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace xrtestplugin
{
namespace
{
// Null until LoadPlugin finds the table. InitializeExample checks it and fails without it; the
// other example callbacks rely on that check.
const XRStatsInterface* s_Stats = nullptr;
// The statistics of the one subsystem the plug-in serves at a time.
uint32_t s_StartCountIndex = kXRInvalidStatIndex;
uint32_t s_StopCountIndex = kXRInvalidStatIndex;

int32_t InitializeExample(XRSubsystemHandle handle, void*)
{
    // Counted before the check, so a failed attempt counts too. The input subsystem adds to the
    // same counters, which makes them totals over both.
    ++GetCounts().initializes;
    if (s_Stats == nullptr)
        return kXRFailure;
    // The two definitions are made under this handle, and the indices they return are what every
    // later set or increment uses. Both statistics are set to 0, so after one start and one stop
    // each reads 1.
    s_Stats->RegisterStatsHandle(handle);
    s_StartCountIndex = s_Stats->RegisterStatDefinition(handle, kStartCountStat, 0);
    s_StopCountIndex = s_Stats->RegisterStatDefinition(handle, kStopCountStat, 0);
    s_Stats->SetStatValue(s_StartCountIndex, 0.0f);
    s_Stats->SetStatValue(s_StopCountIndex, 0.0f);
    return kXRSuccess;
}

int32_t StartExample(XRSubsystemHandle, void*)
{
    ++GetCounts().starts;
    s_Stats->IncrementStatValue(s_StartCountIndex, 1.0f);
    return kXRSuccess;
}

void StopExample(XRSubsystemHandle, void*)
{
    ++GetCounts().stops;
    s_Stats->IncrementStatValue(s_StopCountIndex, 1.0f);
}

void ShutdownExample(XRSubsystemHandle handle, void*)
{
    ++GetCounts().shutdowns;
    s_Stats->UnregisterStatsHandle(handle);
    // The indices belonged to the handle just unregistered; the next initialise obtains new ones.
    s_StartCountIndex = kXRInvalidStatIndex;
    s_StopCountIndex = kXRInvalidStatIndex;
}

// ---- the tracking kinds

const XRPlaneSubsystemInterface* s_Planes = nullptr;
const XRReferencePointSubsystemInterface* s_ReferencePoints = nullptr;
const XRRaycastSubsystemInterface* s_Raycasts = nullptr;
const XRSessionSubsystemInterface* s_Sessions = nullptr;

// Built on first use, so it does not depend on the order in which static objects of different
// files are constructed. Providers read it without a lock.
FrameScript& Script()
{
    static FrameScript script;
    return script;
}

TrackingCounts& Tracking()
{
    static TrackingCounts counts;
    return counts;
}

// The script's entry for the report that a counter numbers; null past the end.
template <class Entry> const Entry* ScriptEntry(const std::vector<Entry>& entries, std::atomic<int>& counter)
{
    // Counted apart from the report number, so a test can tell whether reports ran on the main
    // thread.
    if (Thread::CurrentThreadIsMainThread())
        ++Tracking().reportsOnMainThread;
    // fetch_add returns the value before the increment, so concurrent reports get different
    // entries. With two entries, the calls get indices 0 and 1, and the third gets 2 and therefore
    // null. The counter keeps rising past the end: it tells how many reports were asked for, not
    // how many were answered.
    const size_t index = size_t(counter.fetch_add(1));
    return index < entries.size() ? &entries[index] : nullptr;
}

int32_t GetAllPlanes(XRSubsystemHandle, void*, PlaneChangeSet* changes)
{
    const PlaneReportScript* report = ScriptEntry(Script().planeReports, Tracking().planeReports);
    if (report == nullptr)
        return kXRFailure;
    // The array comes from the engine's table for this change set and is filled in place; a report
    // without planes asks for 0 and skips the loop.
    ProviderPlane* planes = s_Planes->AllocatePlanes(changes, uint32_t(report->planes.size()));
    for (size_t i = 0; i < report->planes.size(); ++i)
    {
        const ScriptedPlane& scripted = report->planes[i];
        planes[i] = scripted.plane;
        if (scripted.boundary.empty())
            continue;
        // The outline is requested under the plane's own id, which ties the two together. The
        // request counts points while the copy counts bytes: four corners ask for 4 and copy 4 *
        // sizeof(Vector3f).
        Vector3f* points = s_Planes->AllocateBoundary(changes, &scripted.plane.id, uint32_t(scripted.boundary.size()));
        std::memcpy(points, scripted.boundary.data(), scripted.boundary.size() * sizeof(Vector3f));
    }
    // Returned after the data is filled in, so a script can pair a failure status with a full set
    // of planes.
    return report->status;
}

// Fills two of the reference point provider's slots for which the script holds no answers; a call
// fails and is not counted.
int32_t ReferencePointRequestUnused(XRSubsystemHandle, void*)
{
    return kXRFailure;
}

int32_t GetAllReferencePoints(XRSubsystemHandle, void*, ReferencePointSnapshot* snapshot)
{
    const ReferencePointReportScript* report =
        ScriptEntry(Script().referencePointReports, Tracking().referencePointReports);
    if (report == nullptr)
        return kXRFailure;
    ProviderReferencePoint* points =
        s_ReferencePoints->AllocateReferencePoints(snapshot, uint32_t(report->points.size()));
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!report->points.empty())
        std::memcpy(points, report->points.data(), report->points.size() * sizeof(ProviderReferencePoint));
    return report->status;
}

// The ray arguments are ignored: each raycast appends the same scripted hits, whatever it asks.
int32_t Raycast(XRSubsystemHandle, void*, const void*, XRRaycastHitArray* hits)
{
    ++Tracking().raycasts;
    const std::vector<XRRaycastHit>& scripted = Script().raycastHits;
    XRRaycastHit* added = s_Raycasts->AppendRaycastHits(hits, uint32_t(scripted.size()));
    // Tested before the copy, and also when the script holds no hits, so a null result is answered
    // as invalid arguments in either case.
    if (added == nullptr)
        return kXRInvalidArguments;
    if (!scripted.empty())
        std::memcpy(added, scripted.data(), scripted.size() * sizeof(XRRaycastHit));
    return kXRSuccess;
}

TrackingState GetTrackingState(XRSubsystemHandle, void*)
{
    const std::vector<TrackingState>& states = Script().trackingStates;
    if (states.empty())
        return kTrackingStateNone;
    // Asked once after each frame start, which has been counted already.
    const size_t index = size_t(Tracking().frameStarts - 1);
    // With three states, frame start 1 gives index 0 and frame start 5 gives index 4, which is
    // past the end and repeats the last state. Before any frame start, -1 becomes the largest
    // size_t and selects the last state as well.
    return index < states.size() ? states[index] : states.back();
}

void OnEarlyUpdate(XRSubsystemHandle, void*)
{
    ++Tracking().earlyUpdates;
}

void OnFrameStarted(XRSubsystemHandle, void*)
{
    ++Tracking().frameStarts;
}

void OnApplicationPause(XRSubsystemHandle, void*)
{
    ++Tracking().pauses;
}

void OnApplicationResume(XRSubsystemHandle, void*)
{
    ++Tracking().resumes;
}

// Each tracking subsystem registers its kind's provider as it initialises.
template <int32_t (*RegisterKindProvider)(XRSubsystemHandle)>
int32_t InitializeTracking(XRSubsystemHandle handle, void*)
{
    // One counter serves all the tracking kinds, so initialising four subsystems adds 4. The
    // kind's registration result becomes the result of the initialise.
    ++Tracking().initializes;
    return RegisterKindProvider(handle);
}

int32_t RegisterPlanes(XRSubsystemHandle handle)
{
    const PlaneProvider provider = {nullptr, &GetAllPlanes};
    return s_Planes->RegisterPlaneProvider(handle, &provider);
}

int32_t RegisterReferencePoints(XRSubsystemHandle handle)
{
    // Positional: the report callback has to stay last, after the two request slots.
    const ReferencePointProvider provider = {nullptr, &ReferencePointRequestUnused, &ReferencePointRequestUnused,
                                             &GetAllReferencePoints};
    return s_ReferencePoints->RegisterReferencePointProvider(handle, &provider);
}

int32_t RegisterRaycasts(XRSubsystemHandle handle)
{
    const RaycastProvider provider = {nullptr, &Raycast};
    return s_Raycasts->RegisterRaycastProvider(handle, &provider);
}

int32_t RegisterSession(XRSubsystemHandle handle)
{
    // The initialisers are positional. The early update, frame start, pause and resume callbacks
    // share one signature, so swapping two of them would still compile and would only show as
    // wrong counts.
    const SessionProvider provider = {nullptr,         &GetTrackingState,   &OnEarlyUpdate,
                                      &OnFrameStarted, &OnApplicationPause, &OnApplicationResume};
    return s_Sessions->RegisterSessionProvider(handle, &provider);
}

int32_t StartTracking(XRSubsystemHandle, void*)
{
    ++Tracking().starts;
    return kXRSuccess;
}

void StopTracking(XRSubsystemHandle, void*)
{
    ++Tracking().stops;
}

void ShutdownTracking(XRSubsystemHandle, void*)
{
    ++Tracking().shutdowns;
}

// The cast is unchecked, so the Interface argument must match the id words. A table that is not
// found comes back as null.
template <class Interface> const Interface* FindTable(const PluginInterfaceTable& registry, uint64_t high, uint64_t low)
{
    return static_cast<const Interface*>(registry.FindInterfaceByWords(high, low));
}

// The lifecycle table holds plain function pointers, which cannot carry state, so the kind's
// registration function is a template argument and each kind gets its own InitializeTracking. A
// missing table skips that kind and leaves the others unaffected.
template <class Interface, int32_t (*RegisterKindProvider)(XRSubsystemHandle)>
void RegisterTracking(const Interface* table, const char* id)
{
    if (table == nullptr)
        return;
    const XRLifecycleProvider provider = {nullptr, &InitializeTracking<RegisterKindProvider>, &StartTracking,
                                          &StopTracking, &ShutdownTracking};
    table->RegisterLifecycleProvider(kPluginName, id, &provider);
}

// ---- the input provider

const XRInputInterface* s_Input = nullptr;
// Must be joined before it is assigned again or destroyed: std::thread ends the program if either
// happens while it is joinable.
std::thread s_ReportThread;

// Does nothing when no thread was started or it was joined already, so stop, shutdown and a
// waiting test may each call it in turn. It must not run on the report thread itself.
void JoinReportThread()
{
    if (s_ReportThread.joinable())
        s_ReportThread.join();
}

// Adds two features, position then rotation, and so takes two consecutive indices. The prefix
// "LeftEye" gives the name "LeftEye Position" and the usage "LeftEyePosition".
void AddPose(IZorvaXRInputDeviceDefinition* definition, const char* prefix)
{
    const std::string name(prefix);
    s_Input->AddFeatureWithUsage(definition, (name + " Position").c_str(), kXRInputFeatureTypeAxis3D,
                                 (name + "Position").c_str());
    s_Input->AddFeatureWithUsage(definition, (name + " Rotation").c_str(), kXRInputFeatureTypeRotation,
                                 (name + "Rotation").c_str());
}

// The order of the Add calls fixes the indices WriteTestDeviceState uses, so a feature added or
// moved here needs the same change there.
int32_t DescribeTestDevice(XRSubsystemHandle, void*, uint32_t deviceId, IZorvaXRInputDeviceDefinition* definition)
{
    if (deviceId == kHeadsetId)
    {
        s_Input->SetName(definition, "Zorva Test Headset");
        s_Input->SetRole(definition, kXRInputDeviceRoleHeadMounted);
        s_Input->SetSerialNumber(definition, "ZTH-1");
        AddPose(definition, "Device");
        AddPose(definition, "LeftEye");
        AddPose(definition, "RightEye");
        AddPose(definition, "CenterEye");
        return kXRSuccess;
    }
    // Any id other than the headset's and the left controller's is described as the right
    // controller.
    const bool left = deviceId == kLeftControllerId;
    s_Input->SetName(definition, left ? "Zorva Test Controller Left" : "Zorva Test Controller Right");
    s_Input->SetRole(definition, left ? kXRInputDeviceRoleLeftController : kXRInputDeviceRoleRightController);
    s_Input->SetSerialNumber(definition, left ? "ZTC-L" : "ZTC-R");
    s_Input->AddFeatureWithUsage(definition, "Trigger", kXRInputFeatureTypeAxis1D, "Trigger");
    s_Input->AddFeatureWithUsage(definition, "Primary 2D Axis", kXRInputFeatureTypeAxis2D, "Primary2DAxis");
    s_Input->AddFeatureWithUsage(definition, "Primary Button", kXRInputFeatureTypeBinary, "PrimaryButton");
    AddPose(definition, "Device");
    return kXRSuccess;
}

// Feature indices follow DescribeTestDevice's order.
int32_t WriteTestDeviceState(XRSubsystemHandle, void*, uint64_t deviceId, int32_t, XRInputDeviceState* state)
{
    const uint32_t id = uint32_t(deviceId);
    if (id == kHeadsetId)
    {
        // Each pose takes two indices: device 0 and 1, left eye 2 and 3, right eye 4 and 5, centre
        // eye 6 and 7. The eyes lie at x -0.032 and 0.032, with the centre eye midway.
        s_Input->WriteAxis3D(state, 0, 0.0f, 1.6f, 0.05f);
        s_Input->WriteRotation(state, 1, 0.0f, 0.0f, 0.0f, 1.0f);
        s_Input->WriteAxis3D(state, 2, -0.032f, 1.6f, 0.0f);
        s_Input->WriteRotation(state, 3, 0.0f, 0.0f, 0.0f, 1.0f);
        s_Input->WriteAxis3D(state, 4, 0.032f, 1.6f, 0.0f);
        s_Input->WriteRotation(state, 5, 0.0f, 0.0f, 0.0f, 1.0f);
        s_Input->WriteAxis3D(state, 6, kCenterEyePosition[0], kCenterEyePosition[1], kCenterEyePosition[2]);
        s_Input->WriteRotation(state, 7, kCenterEyeRotation[0], kCenterEyeRotation[1], kCenterEyeRotation[2],
                               kCenterEyeRotation[3]);
        return kXRSuccess;
    }
    const bool left = id == kLeftControllerId;
    // Trigger, axis and button take indices 0 to 2 and the device pose 3 and 4. The hands differ
    // in every value but the rotation, so swapped controllers show up: the left one has trigger
    // 0.5 and its button down, the right one 0.25 and its button up.
    s_Input->WriteAxis1D(state, 0, left ? kLeftTrigger : kRightTrigger);
    s_Input->WriteAxis2D(state, 1, 0.0f, left ? 0.5f : -0.5f);
    s_Input->WriteBinary(state, 2, left ? 1 : 0);
    s_Input->WriteAxis3D(state, 3, left ? -0.2f : 0.2f, 1.2f, 0.3f);
    s_Input->WriteRotation(state, 4, 0.0f, 0.0f, 0.0f, 1.0f);
    return kXRSuccess;
}

void CountInputFrame(XRSubsystemHandle, void*)
{
    ++GetCounts().inputFrames;
}

// Every device command is refused, whatever its code or buffer.
int32_t AnswerNoCommand(XRSubsystemHandle, void*, uint32_t, uint64_t, void*, uint32_t)
{
    return kXRFailure;
}

int32_t InitializeInput(XRSubsystemHandle handle, void*)
{
    ++GetCounts().initializes;
    if (s_Input == nullptr)
        return kXRFailure;
    const XRInputProvider provider = {nullptr, &CountInputFrame, &DescribeTestDevice, &WriteTestDeviceState,
                                      &AnswerNoCommand};
    return s_Input->RegisterInputProvider(handle, &provider);
}

// Connections come from a thread of the plug-in's own, as a device runtime would report them.
int32_t StartInput(XRSubsystemHandle handle, void*)
{
    ++GetCounts().starts;
    // A thread left from an earlier start must be joined first, because assigning over a joinable
    // std::thread ends the program.
    JoinReportThread();
    // The handle is captured by value, since this function may return before the thread runs.
    s_ReportThread = std::thread(
        [handle]
        {
            for (uint32_t id : {kHeadsetId, kLeftControllerId, kRightControllerId})
                s_Input->ReportDeviceConnected(handle, id);
        });
    return kXRSuccess;
}

void StopInput(XRSubsystemHandle, void*)
{
    ++GetCounts().stops;
    // The thread reports with this subsystem's handle, so stopping waits until its last report is
    // made.
    JoinReportThread();
}

void ShutdownInput(XRSubsystemHandle, void*)
{
    ++GetCounts().shutdowns;
    // Covers a shutdown without a preceding stop; after a stop there is nothing left to join.
    JoinReportThread();
}

// "loadPlugin": the tables from the registry, then the providers.
ios::ObjectRef LoadPlugin(const std::vector<ios::ObjectRef>&)
{
    ++GetCounts().loads;
    const PluginInterfaceTable* registry = GetPluginInterfaceTable();
    if (registry == nullptr)
        return nullptr;
    // Stored before the example provider is registered, so that InitializeExample finds it
    // whenever it is called.
    s_Stats = static_cast<const XRStatsInterface*>(
        registry->FindInterfaceByWords(kXRStatsInterfaceIDHigh, kXRStatsInterfaceIDLow));
    const auto* example = static_cast<const XRExampleInterface*>(
        registry->FindInterfaceByWords(kXRExampleInterfaceIDHigh, kXRExampleInterfaceIDLow));
    if (example != nullptr)
    {
        const XRLifecycleProvider provider = {nullptr, &InitializeExample, &StartExample, &StopExample,
                                              &ShutdownExample};
        example->RegisterLifecycleProvider(kPluginName, kExampleId, &provider);
    }
    s_Input = static_cast<const XRInputInterface*>(
        registry->FindInterfaceByWords(kXRInputInterfaceIDHigh, kXRInputInterfaceIDLow));
    if (s_Input != nullptr)
    {
        const XRLifecycleProvider provider = {nullptr, &InitializeInput, &StartInput, &StopInput, &ShutdownInput};
        s_Input->RegisterLifecycleProvider(kPluginName, kInputId, &provider);
    }
    // These pointers are set before the registrations below because the kinds' callbacks read them
    // rather than the table passed to RegisterTracking.
    s_Planes = FindTable<XRPlaneSubsystemInterface>(*registry, kXRPlaneInterfaceIDHigh, kXRPlaneInterfaceIDLow);
    s_ReferencePoints = FindTable<XRReferencePointSubsystemInterface>(*registry, kXRReferencePointInterfaceIDHigh,
                                                                      kXRReferencePointInterfaceIDLow);
    s_Raycasts = FindTable<XRRaycastSubsystemInterface>(*registry, kXRRaycastInterfaceIDHigh, kXRRaycastInterfaceIDLow);
    s_Sessions = FindTable<XRSessionSubsystemInterface>(*registry, kXRSessionInterfaceIDHigh, kXRSessionInterfaceIDLow);
    RegisterTracking<XRPlaneSubsystemInterface, &RegisterPlanes>(s_Planes, kPlanesId);
    RegisterTracking<XRReferencePointSubsystemInterface, &RegisterReferencePoints>(s_ReferencePoints,
                                                                                   kReferencePointsId);
    RegisterTracking<XRRaycastSubsystemInterface, &RegisterRaycasts>(s_Raycasts, kRaycastsId);
    RegisterTracking<XRSessionSubsystemInterface, &RegisterSession>(s_Sessions, kSessionId);
    RegisterSurroundingsProviders(*registry);
    RegisterDisplayProvider(*registry);
    return nullptr;
}

void RegisterClass(void*)
{
    auto pluginClass = std::make_shared<ios::PluginClass>(kClassName);
    pluginClass->addMethod("loadPlugin", &LoadPlugin);
    ios::RegisterPluginClass(pluginClass);
}

void UnregisterClass(void*)
{
    ios::UnregisterPluginClass(kClassName);
}

// As a plug-in linked into the application: its class exists from the program's start.
RuntimeInitCallbackRegistration s_ClassRegistration(&RegisterClass, &UnregisterClass, 0);
} // namespace

// Returns at once if no input subsystem has been started. It works on the same thread object as
// StartInput and StopInput without a lock, so it must not overlap with them.
void WaitForInputReports()
{
    JoinReportThread();
}

// The reference is writable, so a caller can clear the counts through it; SetFrameScript leaves
// them alone.
Counts& GetCounts()
{
    static Counts counts;
    return counts;
}

// Assigning the script frees the old entries, to which a running report may still hold a pointer.
// The counters are cleared one by one because the atomics make TrackingCounts unassignable. With
// them at 0, the next report of each kind reads entry 0 and the next frame start leads to state 0.
void SetFrameScript(const FrameScript& script)
{
    Script() = script;
    TrackingCounts& counts = Tracking();
    counts.planeReports = 0;
    counts.referencePointReports = 0;
    counts.reportsOnMainThread = 0;
    counts.initializes = counts.starts = counts.stops = counts.shutdowns = 0;
    counts.raycasts = counts.earlyUpdates = counts.frameStarts = counts.pauses = counts.resumes = 0;
}

// A live reference rather than a snapshot: the values go on changing while subsystems run.
const TrackingCounts& GetTrackingCounts()
{
    return Tracking();
}
} // namespace xrtestplugin
