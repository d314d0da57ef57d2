#include "Platform/iOS/SystemLog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <syslog.h>

namespace ios
{
void NSLog(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    NSLogv(format, arguments);
    va_end(arguments);
}

void NSLogv(const char* format, va_list arguments)
{
    static bool s_Opened = false;
    if (!s_Opened)
    {
        openlog("zorva-player", LOG_PID, LOG_USER);
        s_Opened = true;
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
    const int tracer = ParseTracerPid(status);
    if (readable != nullptr)
        *readable = tracer >= 0;
    return tracer > 0;
}
} // namespace ios
