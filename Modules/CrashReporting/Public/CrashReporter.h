#pragma once
// The engine's crash reporter, one per process, made on the engine's start-up list and destroyed on its
// shutdown list. For now it keeps the ring of recent log messages whose size scripts choose and the user
// metadata, both of which the shell appends to a native crash report while the process dies; the log
// hook, the exception store and the reports join it here.

#include "Modules/CrashReporting/Public/CrashLogBuffer.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/Mutex.h"

#include <cstdint>
#include <functional>
#include <map>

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

    // Keeps a message in the ring unless its capacity is 0.
    void AddLogMessage(const CrashLogMessage& message);
    // Sets or replaces one entry.
    void SetUserMetadata(const core::string& key, const core::string& value);

    // For the crash-time writer, which reads without the lock, and for tests; changed only under the lock.
    using UserMetadata = std::map<core::string, core::string, std::less<core::string>,
                                  stl_allocator<std::pair<const core::string, core::string>, kMemCrashReporterId>>;
    const CrashLogBuffer& GetLogBuffer() const { return m_LogBuffer; }
    const UserMetadata& GetUserMetadata() const { return m_UserMetadata; }
    Mutex& GetLock() { return m_Lock; }

private:
    CrashReporter() = default;

    Mutex m_Lock;
    CrashLogBuffer m_LogBuffer;
    UserMetadata m_UserMetadata; // key order
};
