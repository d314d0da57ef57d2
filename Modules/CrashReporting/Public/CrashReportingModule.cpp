// The "CrashReporting" module: the crash reporter lives from module start-up to module clean-up.

#include "Modules/CrashReporting/Public/CrashReporter.h"

namespace
{
bool s_CrashReportingModuleInitialized = false;
}

void InitializeCrashReportingModule()
{
    if (s_CrashReportingModuleInitialized)
        return;
    s_CrashReportingModuleInitialized = true;
    CrashReporter::Create();
}

void CleanupCrashReportingModule()
{
    if (!s_CrashReportingModuleInitialized)
        return;
    s_CrashReportingModuleInitialized = false;
    CrashReporter::Destroy();
}
