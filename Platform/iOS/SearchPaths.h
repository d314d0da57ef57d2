#pragma once
// Stand-in for the platform's search for standard folders in the user domain. The caches folder is the
// host's (command line or test); without one it is the user's XDG cache folder joined with the bundle
// identifier, so that nothing lands in the working folder.

#include <string>
#include <vector>

namespace ios
{
// The user-domain caches folders, most specific last; never empty.
std::vector<std::string> SearchPathForCachesDirectory();
} // namespace ios
