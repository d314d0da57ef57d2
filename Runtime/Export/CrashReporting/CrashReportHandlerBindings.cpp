/*
 * Hands the log buffer size set by a script to the crash reporter, and registers that function
 * under its script name.
 */
#include "Runtime/Export/CrashReporting/CrashReportHandlerBindings.h"

#include "Modules/CrashReporting/Public/CrashReporter.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"

void CrashReportHandler_CUSTOM_set_logBufferSize(uint32_t size)
{
    // The reporter is given the address of the frame's exception, so a refused size reaches the
    // calling script through RunInternalCall.
    RunInternalCall(
        [&](ScriptingExceptionPtr& exception)
        {
            // Without a crash reporter (the module not started) there is no ring to size.
            if (CrashReporter* reporter = CrashReporter::Get())
                reporter->SetLogBufferSize(size, &exception);
        });
}

DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_CrashReportHandler_CrashReportHandler_set_logBufferSize,
                                  CrashReportHandler_set_logBufferSize_Function,
                                  "ZorvaEngine.CrashReportHandler.CrashReportHandler::set_logBufferSize",
                                  CrashReportHandler_CUSTOM_set_logBufferSize)
