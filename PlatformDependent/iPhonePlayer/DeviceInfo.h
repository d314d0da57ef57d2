#pragma once
// Facts about the device and the application for the engine: folders, model and generation, density,
// processors, language, identifiers, versions and the install mode. Texts are kept after the first answer
// and the same pointer is returned afterwards.

#include "Runtime/Core/Containers/String.h"

const char* ZorvaGetBundlePath();
const char* ZorvaGetDocumentsPath();
const char* ZorvaGetLibraryPath();
const char* ZorvaGetCachesPath();
const char* ZorvaGetDeviceName();
const char* ZorvaGetSystemName();
const char* ZorvaGetSystemVersion();
const char* ZorvaGetDeviceModel();
int ZorvaGetProcessorCount();
// Null while the user names no language; asked again on the next call.
const char* ZorvaGetPreferredLanguage();
int ZorvaGetDeviceGeneration();
int ZorvaGetDeviceOrientationMask();
bool ZorvaDeviceSupportsStylus();
float ZorvaGetDeviceDPI();
core::string ZorvaGetApplicationIdentifier();
core::string ZorvaGetBundleVersion();
core::string ZorvaGetApplicationVersion();
// 1 store, 2 development, 3 ad hoc, 4 enterprise; a player without a provisioning profile is a store build.
int ZorvaGetInstallMode();
core::string ZorvaGetInstallModeName();

// The rules behind the cached answers.
int ZorvaDeviceGenerationFromMachine(const char* machine);
float ZorvaDPIForGeneration(int generation);
int ZorvaOrientationMaskForGeneration(int generation);
