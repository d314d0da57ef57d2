#pragma once
// Builds a player-data folder ("Data" with "globalgamemanagers", "globalgamemanagers.assets",
// "zorva default resources", "level0",
// "sharedassets0.assets", "boot.config", the sample asset bundle "Raw/sample.bundle" and the shipped content
// "Raw/content") from the sources in "<content>/player" and "<content>/game", through the engine's own transfer
// functions. The engine must be initialised (classes registered) before the call.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// `settingsOverride` holds more player-settings lines, applied after "<content>/player/settings.txt" (tests
// that build the sample with other settings); a non-empty `interfacesOverride` is the build's list of graphics
// interfaces in place of "<content>/player/graphicsapis.txt". `xrTestData` adds the XR test data: the manifest of
// the engine's test XR plug-in (WriteXRTestData); the sample data has none, so its player loads no XR plug-in.
// `vrTestData` makes the VR test data: the build enables the test plug-in's VR device, "ZorvaTestHMD" (with
// `xrTestData`, after the display's device "ZorvaTestDisplay", which starts the XR display); the sample and the XR
// test data alone enable none, so their players load no VR device.
bool WritePlayerData(const std::string& contentFolder, const std::string& outputFolder,
                     const std::string& settingsOverride = std::string(),
                     const std::vector<int32_t>& interfacesOverride = std::vector<int32_t>(), bool xrTestData = false,
                     bool vrTestData = false);
// Writes "<data>/ZorvaSubsystems/ZorvaTestXR/ZorvaSubsystemsManifest.json" from "<content>/player/xr", the
// manifest that names the test plug-in's class "ZorvaTestXRPlugin".
bool WriteXRTestData(const std::string& contentFolder, const std::string& dataFolder);
// The build index of the named scene ("Assets/Scenes/<name>.zorva") in "<content>/player/scenes.txt"; 0 when the
// list has none (the first scene's index).
size_t PlayerDataSceneIndex(const std::string& contentFolder, const char* name);
