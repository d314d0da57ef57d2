#pragma once
// Native end of the internal call of ZorvaEngine.CrashReportHandler.CrashReportHandler: the crash reporter's
// log ring size. Sizes above 50 raise System.ArgumentException in the calling script and keep the old size.

#include <cstdint>

typedef void CrashReportHandler_set_logBufferSize_Function(uint32_t size);

CrashReportHandler_set_logBufferSize_Function CrashReportHandler_CUSTOM_set_logBufferSize;

void Register_ZorvaEngine_CrashReportHandler_CrashReportHandler_set_logBufferSize();
