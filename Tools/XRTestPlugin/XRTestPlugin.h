#pragma once
// The engine's own XR provider plug-in, for tests and the XR test data: linked into the tests and the player,
// it registers the plug-in class "ZorvaTestXRPlugin", whose "loadPlugin" fetches the provider tables from the
// plug-in interface registry and registers its lifecycle providers. It serves the example descriptor
// "ZorvaTestExample" of the plug-in "ZorvaTestXR" and keeps two statistics per subsystem: "startCount" and
// "stopCount". Its input descriptor "ZorvaTestInput" serves a headset (device, eye and centre-eye poses) and
// two controllers ("Trigger", "Primary2DAxis", "PrimaryButton" and poses), whose connections a thread of the
// plug-in's own reports when the subsystem starts. Only a manifest that names the class as its library loads it
// (the XR test data's does).

#include <cstdint>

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

// What the plug-in was asked to do since the last reset.
struct Counts
{
    int loads = 0;
    int initializes = 0;
    int starts = 0;
    int stops = 0;
    int shutdowns = 0;
    int inputFrames = 0;
};
Counts& GetCounts();
// Waits until the thread that reports the input devices' connections has reported them all.
void WaitForInputReports();
} // namespace xrtestplugin
