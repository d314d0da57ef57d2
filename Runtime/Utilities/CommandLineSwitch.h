#pragma once
// Start-up switches as code that runs before the engine's systems exist reads them (the memory manager's
// choice of allocators). The command-line code installs its reader once it holds the process arguments;
// until then no switch is set.

// True when the switch "-name" was given; firstValue, when asked for, receives its first value or null.
typedef bool (*CommandLineSwitchReader)(const char* name, const char** firstValue);

void SetCommandLineSwitchReader(CommandLineSwitchReader reader);
bool ReadCommandLineSwitch(const char* name, const char** firstValue = nullptr);
