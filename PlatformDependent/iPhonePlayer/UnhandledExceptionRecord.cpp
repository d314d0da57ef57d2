/*
 * Copies the texts of the script exception that ends the run into one process-wide record, a null
 * text becoming an empty one.
 */
#include "PlatformDependent/iPhonePlayer/UnhandledExceptionRecord.h"

#include <cstring>

namespace
{
UnhandledExceptionRecord s_Record;
} // namespace

const UnhandledExceptionRecord& GetUnhandledExceptionRecord()
{
    return s_Record;
}

void ZorvaSetManagedExceptionForCrashLog(const char* typeName, const char* message, const char* stackTrace)
{
    s_Record.typeName = strdup(typeName != nullptr ? typeName : "");
    s_Record.message = strdup(message != nullptr ? message : "");
    s_Record.stackTrace = strdup(stackTrace != nullptr ? stackTrace : "");
    // Set after the three texts have been copied.
    s_Record.recorded = true;
}
