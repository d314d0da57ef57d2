#pragma once
// The sample player data as the data builder writes it, for targets that play whole scenes or are seeded with
// the player's files. The builder brings the engine up, which a target's own start-up does again, so it runs in
// a child process of its own.

#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/PlayerStartup.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tools/build-player-data/PlayerDataBuilder.h"

#include <cstdarg>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fuzzplayerdata
{
inline bool QuietChild(LogType, const char*, va_list)
{
    return false;
}

// Runs the work in a child process with the engine up; true when it answered true.
inline bool InChild(const std::function<bool()>& work)
{
    const pid_t child = fork();
    if (child == 0)
    {
        SetConsoleLogCallback(&QuietChild);
        PlayerInitRuntime();
        InitializeEngine();
        std::_Exit(work() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The sample player data of the source tree's content into the folder ("<folder>/Data/...").
inline bool WriteSampleData(const std::string& folder)
{
    return InChild([&] { return WritePlayerData(std::string(ZORVA_SOURCE_DIR) + "/content", folder); });
}
} // namespace fuzzplayerdata
