/*
 * Passes the crash reporter's log buffer size to the engine through one internal call and keeps no
 * copy of it on the script side.
 */
#include "ScriptAPI/CrashReporting/CrashReportHandler.h"

#include "Runtime/Export/CrashReporting/CrashReportHandlerBindings.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine::CrashReportHandler
{
namespace
{
Tarvik::InternalCall<CrashReportHandler_set_logBufferSize_Function>
    s_set_logBufferSize("ZorvaEngine.CrashReportHandler.CrashReportHandler::set_logBufferSize(System.UInt32)");
} // namespace

void CrashReportHandler::set_logBufferSize(uint32_t value)
{
    // No range check is made here, so an exception for a size that is too large comes out of this
    // call.
    s_set_logBufferSize(value);
}
} // namespace ZorvaEngine::CrashReportHandler

TARVIK_REGISTER(ZorvaEngine::CrashReportHandler::CrashReportHandler, ZorvaEngine::kCrashReportingModuleImage,
                "ZorvaEngine.CrashReportHandler", "CrashReportHandler")
{
    r.Method("set_logBufferSize", &ZorvaEngine::CrashReportHandler::CrashReportHandler::set_logBufferSize);
}
