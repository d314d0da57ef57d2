#include "Modules/CrashReporting/Public/CrashReportJson.h"

#include "Runtime/Utilities/GUID.h"

namespace
{
void AssignCut(core::string& out, const char* text, size_t limit)
{
    out.assign(text != nullptr ? text : "");
    if (out.size() > limit)
        out.resize(limit);
}
} // namespace

bool CrashReportThread::AddFrame(const CrashReportFrame& frame)
{
    if (frames.size() >= kMaxFrames)
        return false;
    frames.push_back(frame);
    return true;
}

void CrashReportException::SetMessage(const char* text)
{
    AssignCut(message, text, kMaxMessageLength);
}

void CrashReportException::SetStackTrace(const char* text)
{
    AssignCut(stackTrace, text, kMaxStackTraceLength);
}

CrashReportJson::CrashReportJson()
    : clientReportId(GUIDToString(GenerateGUID())), logMessages(kMemCrashReporter), userMetadata(kMemCrashReporter)
{
}

bool CrashReportJson::AddThread(const CrashReportThread& thread)
{
    if (nativeCrash.threads.size() >= kMaxThreads)
        return false;
    nativeCrash.threads.push_back(thread);
    return true;
}
