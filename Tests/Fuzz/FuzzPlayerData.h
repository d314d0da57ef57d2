#pragma once
// The sample player data as the data builder writes it, for targets that play whole scenes or are seeded with
// the player's files. The builder brings the engine up, which a target's own start-up does again, so it runs in
// a child process of its own.

#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/PlayerStartup.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tests/Fuzz/FuzzSandbox.h"
#include "Tools/build-player-data/PlayerDataBuilder.h"

#include <cstdarg>
#include <cstdio>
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

// Writes the sample player data into a sandbox of its own, hands its "Data" folder to `use` (which seeds a
// corpus from its files) and removes it again; aborts when the data cannot be written. Before the target brings
// the engine up: the data is written by a child of its own.
inline void WithSampleData(const char* target, const std::function<void(const std::string& data)>& use)
{
    const std::string sandbox = fuzzsandbox::Make(target);
    if (!WriteSampleData(sandbox))
    {
        std::fprintf(stderr, "%s: the sample player data could not be written\n", target);
        std::abort();
    }
    use(sandbox + "/Data");
    fuzzsandbox::RemoveTree(sandbox);
}

// The sample asset bundle of the sample player data as the seed "sample.bundle" of the folder.
inline void WriteSampleBundleSeed(const std::string& folder)
{
    WithSampleData(
        "zorva-fuzz-bundle", [&](const std::string& data)
        { fuzzcorpus::WriteSeed(folder, "sample.bundle", fuzzcorpus::ReadFile(data + "/Raw/sample.bundle")); });
}
} // namespace fuzzplayerdata
