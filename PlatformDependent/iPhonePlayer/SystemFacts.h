#pragma once
// Device facts for the system-information calls and the analytics service, made from the platform's device
// queries: the operating system's text and version number, the processor architecture, the physical and
// estimated graphics memory, the system language and whether the device is a phone.

#include "Runtime/Core/Containers/String.h"

#include <cstdint>

// "<system name> <system version>".
core::string ZorvaGetOperatingSystemText();
// A loaded image other than the executable whose path names "ARKit".
bool ZorvaIsARFrameworkPresent();
// major * 10000 + minor * 100 + patch; kept once it is not 0.
int ZorvaGetOSVersionNumber();
// The local architecture record's name, "UNKNOWN" without one.
const char* ZorvaGetProcessorArchitectureName();
// Kept once it is not 0.
int ZorvaGetPhysicalMemoryMB();
// The physical memory rounded up to a power of two, a quarter of it.
int ZorvaGetGraphicsMemoryEstimateMB();
// The number of the user's first preferred language (42 for none or an unknown one); kept.
int ZorvaGetSystemLanguage();
// The hardware model names an iPhone; kept.
bool ZorvaIsDevicePhone();

// The rules behind them.
int ZorvaOSVersionNumberFromText(const char* version);
int ZorvaSystemLanguageFromCode(const char* language);
int ZorvaGraphicsMemoryFromPhysicalMB(int physicalMB);

constexpr int kSystemLanguageUnknown = 42;
