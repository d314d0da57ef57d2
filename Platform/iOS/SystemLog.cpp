/*
 * Sends log lines to syslog and, when one is set, to an observer, and tells from /proc whether a
 * tracer is attached. NSLog forwards to NSLogv, which opens the log on first use.
 */
#include "Platform/iOS/SystemLog.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <syslog.h>

namespace ios
{
namespace
{
std::atomic<SystemLogObserver> s_Observer{nullptr};
} // namespace

void SetSystemLogObserver(SystemLogObserver observer)
{
    s_Observer.store(observer, std::memory_order_release);
}

void NSLog(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    NSLogv(format, arguments);
    va_end(arguments);
}

void NSLogv(const char* format, va_list arguments)
{
    // Completion handlers of the platform's frameworks log from their own threads.
    static std::once_flag s_Opened;
    std::call_once(s_Opened, [] { openlog("zorva-player", LOG_PID, LOG_USER); });
    if (const SystemLogObserver observer = s_Observer.load(std::memory_order_acquire))
    {
        va_list copy;
        // Formatting consumes an argument list, and vsyslog still needs the original afterwards.
        va_copy(copy, arguments);
        char line[1024];
        // The observer gets at most 1023 characters; syslog formats the message itself and is not
        // bound by this buffer.
        std::vsnprintf(line, sizeof(line), format, copy);
        va_end(copy);
        observer(line);
    }
    vsyslog(LOG_NOTICE, format, arguments);
}

int ParseTracerPid(const char* status)
{
    const char* line = status != nullptr ? std::strstr(status, "TracerPid:") : nullptr;
    if (line == nullptr)
        return -1;
    char* end = nullptr;
    const long pid = std::strtol(line + std::strlen("TracerPid:"), &end, 10);
    // If no digits were read, end has not moved and the answer is -1, distinct from 0 for no
    // tracer.
    return end != line + std::strlen("TracerPid:") ? static_cast<int>(pid) : -1;
}

bool IsDebuggerAttached(bool* readable)
{
    char status[4096] = {};
    size_t length = 0;
    if (FILE* file = std::fopen("/proc/self/status", "r"))
    {
        length = std::fread(status, 1, sizeof(status) - 1, file);
        std::fclose(file);
    }
    status[length] = 0;
    // An unreadable file leaves the buffer empty, which parses as -1: readable becomes false and
    // the function answers false.
    const int tracer = ParseTracerPid(status);
    if (readable != nullptr)
        *readable = tracer >= 0;
    return tracer > 0;
}
} // namespace ios
