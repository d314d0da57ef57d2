#pragma once
// The engine's own XR provider plug-in, for tests and the XR test data: linked into the tests and the player,
// it registers the plug-in class "ZorvaTestXRPlugin", whose "loadPlugin" fetches the provider tables from the
// plug-in interface registry and registers its lifecycle providers. It serves the example descriptor
// "ZorvaTestExample" of the plug-in "ZorvaTestXR" and keeps two statistics per subsystem: "startCount" and
// "stopCount". Only a manifest that names the class as its library loads it (the XR test data's does).
//
// Its input descriptor "ZorvaTestInput" serves a headset (device, eye and centre-eye poses) and two controllers
// ("Trigger", "Primary2DAxis", "PrimaryButton" and poses), whose connections a thread of the plug-in's own
// reports when the subsystem starts.
//
// It also serves one descriptor of each tracking kind, whose providers answer from a frame script that tests
// set: report i of the planes or reference points is entry i of the script, answered with the entry's status
// (past the end they answer 1, so nothing changes), the tracking state after frame start i is entry i (past
// the end the last one, 0 without any), and every raycast appends the script's hits.
//
// It also sees surroundings: "ZorvaTestCamera" reports one 4 x 4 RGBA texture "_MainTex" each frame, a GL
// texture it made and filled, green or red as asked; "ZorvaTestDepth" reports kPointCount known points;
// "ZorvaTestMeshing" lists one mesh, a cube of half size 0.5 around the origin, and generates it in the
// engine's arrays or, when asked, hands over arrays of its own.
//
// Its display "ZorvaTestDisplay" asks for two kDisplayTextureSize-square colour textures, describes two passes of
// one view each (the eyes at kEyeX, kEyeZ, looking along +z with the tangents kEyeTangents) and reads both
// textures back at every submit.

#include "Modules/XR/Subsystems/Planes/XRPlaneSubsystemInterface.h"
#include "Modules/XR/Subsystems/Raycast/XRRaycastSubsystemInterface.h"
#include "Modules/XR/Subsystems/ReferencePoints/XRReferencePointSubsystemInterface.h"
#include "Modules/XR/Subsystems/Session/XRSessionSubsystemInterface.h"

#include <atomic>
#include <cstdint>
#include <vector>

struct PluginInterfaceTable;

namespace xrtestplugin
{
constexpr const char* kClassName = "ZorvaTestXRPlugin";
constexpr const char* kPluginName = "ZorvaTestXR";
constexpr const char* kExampleId = "ZorvaTestExample";
constexpr const char* kInputId = "ZorvaTestInput";
// The plug-in's own device ids.
constexpr uint32_t kHeadsetId = 1;
constexpr uint32_t kLeftControllerId = 2;
constexpr uint32_t kRightControllerId = 3;
// The poses and values the plug-in writes every update.
constexpr float kCenterEyePosition[3] = {0.0f, 1.6f, 0.0f};
// A quarter turn about the vertical axis, written with twice its length (the reader normalises it).
constexpr float kCenterEyeRotation[4] = {0.0f, 1.41421356f, 0.0f, 1.41421356f};
constexpr float kLeftTrigger = 0.5f;
constexpr float kRightTrigger = 0.25f;
constexpr const char* kStartCountStat = "startCount";
constexpr const char* kStopCountStat = "stopCount";
constexpr const char* kPlanesId = "ZorvaTestPlanes";
constexpr const char* kRaycastsId = "ZorvaTestRaycasts";
constexpr const char* kReferencePointsId = "ZorvaTestReferencePoints";
constexpr const char* kSessionId = "ZorvaTestSession";
constexpr const char* kCameraId = "ZorvaTestCamera";
constexpr const char* kDepthId = "ZorvaTestDepth";
constexpr const char* kMeshingId = "ZorvaTestMeshing";
constexpr const char* kDisplayId = "ZorvaTestDisplay";
constexpr uint32_t kDisplayTextureSize = 64;
// Where the stereo sample's camera stands: each eye 3.2 cm to its side.
constexpr float kEyeX[2] = {-0.032f, 0.032f};
constexpr float kEyeZ = -2.0f;
// Left, right, top, bottom: the left eye sees only what lies left of it, the right eye only what lies right.
constexpr float kEyeTangents[2][4] = {{-1.0f, 0.0f, 0.75f, -0.75f}, {0.0f, 1.0f, 0.75f, -0.75f}};
constexpr const char* kCameraTextureProperty = "_MainTex";
constexpr uint32_t kCameraTextureSize = 4;
constexpr uint32_t kPointCount = 3;
// The cube's mesh id (its two words) and the user value its generations carry.
constexpr uint64_t kCubeMeshIdFirst = 0x5A;
constexpr uint64_t kCubeMeshIdSecond = 0xC0BE;
constexpr uint64_t kCubeUserValue = 0xC0FFEE;

enum CameraColor
{
    kCameraGreen,
    kCameraRed,
};

// What the plug-in was asked to do since the last reset.
struct Counts
{
    int loads = 0;
    int initializes = 0;
    int starts = 0;
    int stops = 0;
    int shutdowns = 0;
    int cameraFrames = 0;
    int pointClouds = 0;
    int meshesGenerated = 0;
    // The user values the engine handed back when it had read a mesh.
    int meshesReleased = 0;
    uint64_t lastReleasedValue = 0;
    int inputFrames = 0;
};
Counts& GetCounts();
// Waits until the thread that reports the input devices' connections has reported them all.
void WaitForInputReports();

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
// Which texture the camera reports from the next frame on; its GL name (0 before the first frame).
void SetCameraColor(CameraColor color);
uint32_t GetCameraTextureName(CameraColor color);
// Point i is (3i + 1, 3i + 2, 3i + 3) with confidence (i + 1) / 4.
float PointCoordinate(uint32_t point, uint32_t axis);
float PointConfidence(uint32_t point);
// Whether the cube comes in arrays of the plug-in's own (SetMesh) instead of the engine's (AllocateMesh).
void SetMeshUsesOwnArrays(bool own);
// Registers the camera, depth and meshing providers with the tables found in the registry.
void RegisterSurroundingsProviders(const PluginInterfaceTable& registry);
void RegisterDisplayProvider(const PluginInterfaceTable& registry);
// The last submit's read-back of eye 0 or 1 (RGBA, bottom row first; empty before the first), and the submits
// since the last reset.
const std::vector<uint8_t>& GetDisplayReadback(int eye);
int GetDisplaySubmits();
void ResetDisplayReadback();
} // namespace xrtestplugin
