/*
 * Picks one caches folder, preferring the host's, then XDG_CACHE_HOME, then .cache under HOME,
 * then /tmp.
 */
#include "Platform/iOS/SearchPaths.h"

#include "Platform/iOS/Device.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"

#include <cstdlib>

namespace ios
{
std::vector<std::string> SearchPathForCachesDirectory()
{
    const char* host = GetCachesDirectory();
    if (host != nullptr && host[0] != '\0')
        return {host};
    std::string base;
    // A relative value is skipped, since it would resolve against the working folder.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && xdg[0] == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        base = std::string(home) + "/.cache";
    else
        base = "/tmp";
    return {base + "/" + GetDeviceFacts().bundleIdentifier};
}
} // namespace ios
