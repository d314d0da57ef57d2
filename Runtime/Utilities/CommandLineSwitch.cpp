/*
 * Keeps one process-wide reader callback in an atomic pointer and answers switch queries through
 * it, or with false while no reader is installed.
 */
#include "Runtime/Utilities/CommandLineSwitch.h"

#include <atomic>

namespace
{
std::atomic<CommandLineSwitchReader> s_Reader{nullptr};
} // namespace

void SetCommandLineSwitchReader(CommandLineSwitchReader reader)
{
    s_Reader.store(reader);
}

bool ReadCommandLineSwitch(const char* name, const char** firstValue)
{
    const char* ignored = nullptr;
    // The reader gets a writable place even when the caller wants no value.
    if (!firstValue)
        firstValue = &ignored;
    *firstValue = nullptr;
    CommandLineSwitchReader reader = s_Reader.load();
    return reader && reader(name, firstValue);
}
