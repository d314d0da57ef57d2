/*
 * Keeps the argument array by pointer and answers flag queries by scanning it. SetupCommandLine
 * must run first: it stores the array, registers the switch reader, caches the common flags and
 * applies the stack-trace options. Lookups go through FindFlag and read values from the arguments
 * behind the flag found, while the mode queries return the cached booleans without a new scan.
 */
#include "Runtime/Utilities/CommandLine.h"

#include "Runtime/Utilities/CommandLineSwitch.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
int s_Argc = 0;
const char* const* s_Argv = nullptr;
bool s_Batchmode = false;
bool s_Headless = false;
bool s_NoGraphics = false;
bool s_RunningTests = false;
bool s_Automated = false;

// An argument that starts another flag, or is empty, ends a flag's values.
bool IsFlagValue(const char* arg)
{
    return arg != nullptr && arg[0] != 0 && !IsCommandLineOption(arg);
}

bool IsFlag(const char* arg, const char* name)
{
    return arg != nullptr && arg[0] == '-' && StrICmp(arg + 1, name) == 0;
}

// Index of the first argument "-name", or -1.
int FindFlag(const char* name)
{
    for (int i = 0; i < s_Argc; ++i)
    {
        // The first match wins, so values behind a repeated flag are not seen.
        if (IsFlag(s_Argv[i], name))
            return i;
    }
    return -1;
}

const char* FirstValueOf(int flag)
{
    // A missing flag (-1), a flag that is the last argument and one followed directly by another
    // flag all give nullptr.
    return flag >= 0 && flag + 1 < s_Argc && IsFlagValue(s_Argv[flag + 1]) ? s_Argv[flag + 1] : nullptr;
}

// What start-up code reads before the engine's systems exist (the memory manager's switches).
bool ReadSwitch(const char* name, const char** firstValue)
{
    const int flag = FindFlag(name);
    *firstValue = FirstValueOf(flag);
    return flag >= 0;
}

void ApplyStackTraceOptions()
{
    if (HasCommandLineFlag("stackTraceLogType"))
    {
        const core::string value = GetFirstCommandLineArgumentValue("stackTraceLogType");
        static const char* const kOptions[] = {"None", "ScriptOnly", "Full"};
        for (int option = 0; option < 3; ++option)
        {
            // The index is cast to the enum, so the order of kOptions must match
            // StackTraceLogType. A value not in the list changes nothing.
            if (value == kOptions[option])
                SetStackTraceLogTypeForAll(static_cast<StackTraceLogType>(option));
        }
    }
    // Runs after the setting for all types, so the types named here end up with full traces even
    // after "None".
    if (HasCommandLineFlag("forceFullStacktrace"))
    {
        const dynamic_array<core::string> names = GetCommandLineArgumentValues("forceFullStacktrace");
        for (const core::string& name : names)
        {
            for (int type = 0; type < kLogTypeCount; ++type)
            {
                if (name == GetLogTypeName(static_cast<LogType>(type)))
                    ForceStackTraceLogType(static_cast<LogType>(type), kStackTraceLogFull);
            }
        }
    }
}
} // namespace

void SetupCommandLine(int argc, const char* const* argv)
{
    // A null argv or a count below 1 becomes zero arguments, so the scans never touch the array.
    s_Argc = argv != nullptr && argc > 0 ? argc : 0;
    s_Argv = argv;
    // Registered only after the array is stored, because ReadSwitch scans it.
    SetCommandLineSwitchReader(ReadSwitch);

    s_Batchmode = HasCommandLineFlag("batchmode");
    s_Headless = HasCommandLineFlag("headless");
    s_NoGraphics = HasCommandLineFlag("nographics");
    s_RunningTests =
        HasCommandLineFlag("runTests") || HasCommandLineFlag("runEditorTests") || HasCommandLineFlag("runNativeTests");
    s_Automated = HasCommandLineFlag("automated");
    ApplyStackTraceOptions();
}

bool IsCommandLineOption(const char* arg)
{
    return arg != nullptr && arg[0] == '-' && arg[1] != 0 && !IsDigit(arg[1]);
}

bool HasCommandLineFlag(const char* name)
{
    return FindFlag(name) >= 0;
}

dynamic_array<core::string> GetCommandLineArgumentValues(const char* name)
{
    dynamic_array<core::string> values(kMemString);
    const int flag = FindFlag(name);
    if (flag < 0)
        return values;
    // For "-name a b -other c" this collects a and b and stops at "-other".
    for (int i = flag + 1; i < s_Argc && IsFlagValue(s_Argv[i]); ++i)
        values.push_back(core::string(s_Argv[i], kMemString));
    return values;
}

core::string GetFirstCommandLineArgumentValue(const char* name)
{
    const char* value = FirstValueOf(FindFlag(name));
    return value != nullptr ? core::string(value, kMemString) : core::string(kMemString);
}

int GetCommandLineArgumentCount()
{
    return s_Argc;
}

const char* const* GetCommandLineArguments()
{
    return s_Argv;
}

bool IsBatchmode()
{
    return s_Batchmode;
}

void SetIsBatchmode(bool batchmode)
{
    // Changes only the cached value; HasCommandLineFlag("batchmode") still reports what the
    // arguments say, while IsInteractiveSession() follows the new value.
    s_Batchmode = batchmode;
}

bool IsHeadless()
{
    return s_Headless;
}

bool IsNoGraphics()
{
    return s_NoGraphics;
}

bool IsRunningTests()
{
    return s_RunningTests;
}

bool IsAutomated()
{
    return s_Automated;
}

bool IsInteractiveSession()
{
    return !s_Batchmode && !s_Automated && !s_RunningTests;
}
