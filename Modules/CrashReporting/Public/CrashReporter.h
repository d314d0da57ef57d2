#pragma once
// The engine's crash reporter, one per process, made on the engine's start-up list and destroyed on its
// shutdown list. For now it keeps the ring of recent log messages whose size scripts choose; the log hook,
// the exception store and the reports join it here.

#include "Modules/CrashReporting/Public/CrashLogBuffer.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Threads/Mutex.h"

#include <cstdint>

class CrashReporter
{
public:
    static void Create();
    static void Destroy();
    // Null while none exists.
    static CrashReporter* Get();

    // Sizes of 50 or less resize the ring. A larger size changes nothing and, when a slot is given, puts
    // System.ArgumentException "logBufferSize must be less than or equal to 50" there without raising it: the
    // script call raises it, the configuration from settings drops it.
    void SetLogBufferSize(uint32_t size, ScriptingExceptionPtr* exception);

    // The ring, for the crash-time writer and for tests; changed only under the lock.
    const CrashLogBuffer& GetLogBuffer() const { return m_LogBuffer; }
    Mutex& GetLock() { return m_Lock; }

private:
    CrashReporter() = default;

    Mutex m_Lock;
    CrashLogBuffer m_LogBuffer;
};
