#pragma once
// The sample player data for benchmarks that play it: the engine starts once per process, so the data is
// written by a child that starts its own.

#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/PlayerStartup.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tools/build-player-data/PlayerDataBuilder.h"

#include <cstdarg>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace benchdata
{
inline bool QuietConsole(LogType, const char*, va_list)
{
    return false;
}

inline bool WriteSampleData(const std::string& bundle)
{
    const pid_t child = fork();
    if (child == 0)
    {
        SetConsoleLogCallback(&QuietConsole);
        PlayerInitRuntime();
        InitializeEngine();
        const bool ok = WritePlayerData(std::string(ZORVA_SOURCE_DIR) + "/content", bundle);
        std::_Exit(ok ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
} // namespace benchdata
