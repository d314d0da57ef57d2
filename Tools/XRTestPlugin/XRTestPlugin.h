#pragma once
// The engine's own XR provider plug-in, for tests and the XR test data: linked into the tests and the player,
// it registers the plug-in class "ZorvaTestXRPlugin", whose "loadPlugin" fetches the provider tables from the
// plug-in interface registry and registers its lifecycle providers. It serves the example descriptor
// "ZorvaTestExample" of the plug-in "ZorvaTestXR" and keeps two statistics per subsystem: "startCount" and
// "stopCount". Only a manifest that names the class as its library loads it (the XR test data's does).
//
// It also serves one descriptor of each tracking kind, whose providers answer from a frame script that tests
// set: report i of the planes or reference points is entry i of the script, answered with the entry's status
// (past the end they answer 1, so nothing changes), the tracking state after frame start i is entry i (past
// the end the last one, 0 without any), and every raycast appends the script's hits.

#include "Modules/XR/Subsystems/Planes/XRPlaneSubsystemInterface.h"
#include "Modules/XR/Subsystems/Raycast/XRRaycastSubsystemInterface.h"
#include "Modules/XR/Subsystems/ReferencePoints/XRReferencePointSubsystemInterface.h"
#include "Modules/XR/Subsystems/Session/XRSessionSubsystemInterface.h"

#include <atomic>
#include <vector>

namespace xrtestplugin
{
constexpr const char* kClassName = "ZorvaTestXRPlugin";
constexpr const char* kPluginName = "ZorvaTestXR";
constexpr const char* kExampleId = "ZorvaTestExample";
constexpr const char* kStartCountStat = "startCount";
constexpr const char* kStopCountStat = "stopCount";
constexpr const char* kPlanesId = "ZorvaTestPlanes";
constexpr const char* kRaycastsId = "ZorvaTestRaycasts";
constexpr const char* kReferencePointsId = "ZorvaTestReferencePoints";
constexpr const char* kSessionId = "ZorvaTestSession";

// What the plug-in was asked to do since the last reset.
struct Counts
{
    int loads = 0;
    int initializes = 0;
    int starts = 0;
    int stops = 0;
    int shutdowns = 0;
};
Counts& GetCounts();

// One plane of a report, with the outline it reports (none when empty).
struct ScriptedPlane
{
    ProviderPlane plane;
    std::vector<Vector3f> boundary;
};

struct PlaneReportScript
{
    std::vector<ScriptedPlane> planes;
    int32_t status = kXRSuccess;
};

struct ReferencePointReportScript
{
    std::vector<ProviderReferencePoint> points;
    int32_t status = kXRSuccess;
};

struct FrameScript
{
    std::vector<PlaneReportScript> planeReports;
    std::vector<ReferencePointReportScript> referencePointReports;
    std::vector<TrackingState> trackingStates;
    std::vector<XRRaycastHit> raycastHits;
};

// What the tracking providers were asked since the script was set. Reports run on job workers.
struct TrackingCounts
{
    std::atomic<int> planeReports{0};
    std::atomic<int> referencePointReports{0};
    std::atomic<int> reportsOnMainThread{0};
    int initializes = 0;
    int starts = 0;
    int stops = 0;
    int shutdowns = 0;
    int raycasts = 0;
    int earlyUpdates = 0;
    int frameStarts = 0;
    int pauses = 0;
    int resumes = 0;
};

// Replaces the script and clears the counts; only while no report is in flight.
void SetFrameScript(const FrameScript& script);
const TrackingCounts& GetTrackingCounts();
} // namespace xrtestplugin
