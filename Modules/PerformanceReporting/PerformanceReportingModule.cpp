// The "PerformanceReporting" module: its manager lives from module start-up to module clean-up.

#include "Modules/PerformanceReporting/PerformanceReportingManager.h"

void InitializePerformanceReportingModule()
{
    PerformanceReportingManager::Create();
}

void CleanupPerformanceReportingModule()
{
    PerformanceReportingManager::Destroy();
}
