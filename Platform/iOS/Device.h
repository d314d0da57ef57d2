#pragma once
// Stand-in for the platform's device queries: the hardware machine text, the processor count, the
// device's names and versions and the user's preferred languages. Answers come from the host system
// unless a test or the host replaced them.

#include <cstdint>
#include <string>
#include <vector>

namespace ios
{
struct DeviceFacts
{
    std::string machine;                         // "iPhone10,3"; the host's architecture by default
    int processorCount = 0;                      // 0 asks the system
    uint64_t physicalMemory = 0;                 // bytes; 0 when the system gives no answer
    std::string architectureName;                // the local architecture record's name; empty for none
    std::string name;                            // the host name by default
    std::string systemName;                      // "Linux" by default
    std::string systemVersion;                   // the emulated system version: "13.0" by default
    std::vector<std::string> preferredLanguages; // from LANGUAGE/LANG by default
    std::string bundleIdentifier = "com.zorva.player";
    std::string bundleVersion = "1";
    std::string shortVersion = "1.0";
    std::string executablePath;   // "/proc/self/exe" resolved by default
    std::string vendorIdentifier; // UUID text; from the machine id by default
    // The main screen's colour gamut: -1 when the screen does not say, 0 sRGB, 1 wide P3.
    int displayGamut = -1;
    // The advertising framework is not on this machine: no manager unless a test installs one.
    bool hasAdvertisingManager = false;
    std::string advertisingIdentifier;
    bool advertisingTrackingEnabled = false;
    // 0 phone, 1 tablet.
    int userInterfaceIdiom = 0;
};

// The facts in force: the host's, completed on first use, or the replacement.
const DeviceFacts& GetDeviceFacts();
// Replaces every fact (tests); the engine's caches of the previous answers are not reset.
void SetDeviceFacts(const DeviceFacts& facts);
// The host's own facts.
DeviceFacts ReadHostDeviceFacts();

// Seconds since the system started, not counting sleep: the clock of touch and motion-sample timestamps.
// CLOCK_MONOTONIC unless a test installed its own source (null puts the system's back).
double SystemUptime();
void SetSystemUptimeSource(double (*source)());

// The general pasteboard's text, shared by the whole process.
std::string GetPasteboardString();
void SetPasteboardString(const std::string& text);
} // namespace ios
