#pragma once
// Stand-in for the platform's device queries: the hardware machine text, the processor count, the
// device's names and versions and the user's preferred languages. Answers come from the host system
// unless a test or the host replaced them.

#include <string>
#include <vector>

namespace ios
{
struct DeviceFacts
{
    std::string machine;       // "iPhone10,3"; the host's architecture by default
    int processorCount = 0;    // 0 asks the system
    std::string name;          // the host name by default
    std::string systemName;    // "Linux" by default
    std::string systemVersion; // the kernel release by default
    std::vector<std::string> preferredLanguages; // from LANGUAGE/LANG by default
    std::string bundleIdentifier = "com.zorva.player";
    std::string bundleVersion = "1";
    std::string shortVersion = "1.0";
};

// The facts in force: the host's, completed on first use, or the replacement.
const DeviceFacts& GetDeviceFacts();
// Replaces every fact (tests); the engine's caches of the previous answers are not reset.
void SetDeviceFacts(const DeviceFacts& facts);
// The host's own facts.
DeviceFacts ReadHostDeviceFacts();
} // namespace ios
