#pragma once
// The shell's crash glue: at program entry it enables the platform's crash-report kit, saves a report
// pending from an earlier run into the "CrashReports" folder and installs the uncaught-exception handler;
// while the process dies it appends the engine's own data (the script exception that ended the run, the
// recent log messages, the user metadata) to the kit's live report; and on the engine crash reporter's
// request it turns the saved report into the engine's crash-report record.

#include <string>

class CrashReportJson;
namespace ios
{
struct Exception;
}

void ZorvaStartCrashReporter();
void ZorvaInstallCrashCallback();
// The caches folder joined with "CrashReports".
std::string ZorvaGetCrashReportsFolder();
void ZorvaUncaughtExceptionHandler(const ios::Exception& exception);
// The kit's crash callback: appends fields 10 to 12 to the live report.
void WriteCrashLogAppendix(void* signalInfo, void* userContext, void* context);
// The appendix's fields, written to an open file; the crash callback's body (tests read it back).
void WriteCrashLogAppendixFields(int fd);
// The saved report of an earlier run, under the crash-reporter label; null when there is none or it
// cannot be read. The saved copy is deleted once converted.
CrashReportJson* ZorvaLoadPendingCrashReport();
