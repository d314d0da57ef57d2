/*
 * Keeps a mutex-guarded set of messages already posted and forwards only newly inserted ones to
 * DebugStringToFile. The set lives in a runtime static; while that does not exist, messages are
 * posted without being remembered and clearing does nothing.
 */
#include "Runtime/Utilities/LogStringOnce.h"

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <set>

namespace
{
struct LoggedMessage
{
    core::string message;
    uint32_t mode;
    int instanceID;

    // The integers are compared first, so texts are compared only when both match. The same text
    // with another mode or instance counts as a new message.
    bool operator<(const LoggedMessage& other) const
    {
        if (instanceID != other.instanceID)
            return instanceID < other.instanceID;
        if (mode != other.mode)
            return mode < other.mode;
        return message < other.message;
    }
};

struct LoggedMessages
{
    Mutex mutex;
    std::set<LoggedMessage, std::less<LoggedMessage>, stl_allocator<LoggedMessage, kMemUtilityId>> messages;
};

RuntimeStatic<LoggedMessages> s_LoggedMessages(kMemUtility, alignof(LoggedMessages), "Log System", "LogMessages");
} // namespace

void LogStringOnce(const char* message, uint32_t modeBits, int instanceID)
{
    if (LoggedMessages* logged = s_LoggedMessages.GetIfExists())
    {
        Mutex::AutoLock lock(logged->mutex);
        LoggedMessage entry{core::string(message, kMemUtility), modeBits, instanceID};
        // The insert both tests and records under one lock, so of two threads racing with the same
        // message only one posts it.
        if (!logged->messages.insert(entry).second)
            return;
    }
    // Posted outside the lock: a log callback may itself log once.
    DebugStringToFile(message, "", 0, modeBits, instanceID);
}

void ClearLogStringOnce()
{
    if (LoggedMessages* logged = s_LoggedMessages.GetIfExists())
    {
        Mutex::AutoLock lock(logged->mutex);
        logged->messages.clear();
    }
}
