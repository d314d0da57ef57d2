#pragma once
// Facts about the device and the application for the engine: folders, model and generation, density,
// processors, language, identifiers, versions and the install mode. Texts are kept after the first answer
// and the same pointer is returned afterwards.

#include <vector>

#include "Runtime/Core/Containers/String.h"

namespace ios
{
struct PropertyValue;
}

const char* ZorvaGetBundlePath();
const char* ZorvaGetDocumentsPath();
const char* ZorvaGetLibraryPath();
const char* ZorvaGetCachesPath();
core::string ZorvaGetExecutablePath();
// Every image loaded in the process, in loader order, except the executable itself.
std::vector<core::string> ZorvaGetLoadedImageNames();
// Marks the path as left out of backups (an extended attribute of one byte 1) or clears the mark; true when
// the system call succeeded.
bool ZorvaSetExcludedFromBackup(const char* path, bool exclude);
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
bool ZorvaIsWideColorDisplay();
// Null (false) while no advertising manager exists; the identifier is asked anew on every call.
const void* ZorvaGetAdvertisingManager();
const char* ZorvaGetAdvertisingIdentifier();
bool ZorvaIsAdvertisingTrackingEnabled();
const char* ZorvaGetVendorIdentifier();
const char* ZorvaGetDeviceUniqueIdentifier();
core::string ZorvaGetApplicationIdentifier();
core::string ZorvaGetBundleVersion();
core::string ZorvaGetApplicationVersion();
// 1 store, 2 development, 3 ad hoc, 4 enterprise; a player without a provisioning profile is a store build.
int ZorvaGetInstallMode();
core::string ZorvaGetInstallModeName();
// Null-terminated list of the fonts to fall back on, ordered for the preferred language.
const char** ZorvaGetFallbackFontNames();
core::string ZorvaGetClipboardText();
void ZorvaSetClipboardText(const char* text);

// The rules behind the cached answers.
int ZorvaDeviceGenerationFromMachine(const char* machine);
float ZorvaDPIForGeneration(int generation);
int ZorvaOrientationMaskForGeneration(int generation);
// The bundle's embedded provisioning profile ("embedded.mobileprovision"): the property list inside the
// signed file; false when there is no profile or no property list in it.
bool ReadProvisioningProfile(const core::string& bundlePath, ios::PropertyValue& profile);
// The install mode of a provisioning profile; null for no profile (a store build).
int ZorvaInstallModeFromProfile(const ios::PropertyValue* profile);
// The 18 fallback fonts and the null that ends them, for a language ("ko", "zh-Hans"; null for none).
void ZorvaFallbackFontNamesForLanguage(const char* language, const char* (&names)[19]);
