#pragma once
// The process arguments, kept as the process received them, and the flags read from them once at
// start-up. A flag is an argument "-name", compared without regard to ASCII case; the arguments
// after it are its values up to the next flag or empty argument ("-" alone and "-5" are values).
// Queries made before SetupCommandLine answer false.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

// Keeps argc and argv (argument 0 included; they must outlive every query) and reads the
// start-up flags: batch mode, headless, no graphics, running tests, automated, and the stack-trace
// options of the log.
void SetupCommandLine(int argc, const char* const* argv);

// '-' and then anything but an ASCII digit: the argument names a flag (or a boot option).
bool IsCommandLineOption(const char* arg);
bool HasCommandLineFlag(const char* name);
dynamic_array<core::string> GetCommandLineArgumentValues(const char* name);
// The first value of the flag, or an empty string.
core::string GetFirstCommandLineArgumentValue(const char* name);

int GetCommandLineArgumentCount();
const char* const* GetCommandLineArguments();

bool IsBatchmode();
void SetIsBatchmode(bool batchmode);
bool IsHeadless();
bool IsNoGraphics();
bool IsRunningTests();
bool IsAutomated();
// None of batch mode, automated and running tests.
bool IsInteractiveSession();
