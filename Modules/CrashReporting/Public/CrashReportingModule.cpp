// The "CrashReporting" module: the crash reporter lives from module start-up to module clean-up.

#include "Modules/CrashReporting/Public/CrashReporter.h"

void InitializeCrashReportingModule()
{
    CrashReporter::Create();
}

void CleanupCrashReportingModule()
{
    CrashReporter::Destroy();
}
