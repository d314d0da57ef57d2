#include "Modules/CrashReporting/Public/CrashReporter.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Scripting/Scripting.h"

namespace
{
CrashReporter* s_CrashReporter = nullptr;
} // namespace

void CrashReporter::Create()
{
    if (s_CrashReporter == nullptr)
        s_CrashReporter = ZORVA_NEW(CrashReporter, kMemCrashReporter)();
}

void CrashReporter::Destroy()
{
    ZORVA_DELETE(s_CrashReporter, kMemCrashReporter);
    s_CrashReporter = nullptr;
}

CrashReporter* CrashReporter::Get()
{
    return s_CrashReporter;
}

void CrashReporter::SetLogBufferSize(uint32_t size, ScriptingExceptionPtr* exception)
{
    if (size > CrashLogBuffer::kMaxCapacity)
    {
        if (exception != nullptr)
            *exception = CreateArgumentException("logBufferSize must be less than or equal to %d",
                                                 static_cast<int>(CrashLogBuffer::kMaxCapacity));
        return;
    }
    Mutex::AutoLock lock(m_Lock);
    m_LogBuffer.Resize(size);
}

void CrashReporter::AddLogMessage(const CrashLogMessage& message)
{
    Mutex::AutoLock lock(m_Lock);
    m_LogBuffer.Add(message);
}

void CrashReporter::SetUserMetadata(const core::string& key, const core::string& value)
{
    Mutex::AutoLock lock(m_Lock);
    m_UserMetadata[key] = value;
}
