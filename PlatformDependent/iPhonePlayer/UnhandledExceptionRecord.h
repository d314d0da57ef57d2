#pragma once
// The record of a script exception that ended the run: written once, on the main thread, just before the
// process ends, and read by the crash reporter when it writes its report.

struct UnhandledExceptionRecord
{
    bool recorded = false;
    char* typeName = nullptr; // heap copies, never freed: the process ends right after
    char* message = nullptr;
    char* stackTrace = nullptr;
};

const UnhandledExceptionRecord& GetUnhandledExceptionRecord();
// The crash glue keeps copies of the texts of the exception that ends the run.
void ZorvaSetManagedExceptionForCrashLog(const char* typeName, const char* message, const char* stackTrace);
