#pragma once
// The engine's own XR provider plug-in, for tests and the XR test data: linked into the tests and the player,
// it registers the plug-in class "ZorvaTestXRPlugin", whose "loadPlugin" fetches the provider tables from the
// plug-in interface registry and registers its lifecycle providers. It serves the example descriptor
// "ZorvaTestExample" of the plug-in "ZorvaTestXR" and keeps two statistics per subsystem: "startCount" and
// "stopCount". Only a manifest that names the class as its library loads it (the XR test data's does).

namespace xrtestplugin
{
constexpr const char* kClassName = "ZorvaTestXRPlugin";
constexpr const char* kPluginName = "ZorvaTestXR";
constexpr const char* kExampleId = "ZorvaTestExample";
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
};
Counts& GetCounts();
} // namespace xrtestplugin
