#include "Tests/Support/LogCapture.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"

#include <cstdio>
#include <mutex>

namespace
{
// Set-up and captured data have locks of their own: the log calls into the capture while holding its
// callback lock, so the data lock must never be held while (un)registering with the log.
std::mutex s_SetupMutex;
std::mutex s_Mutex;
std::vector<LogCapture::Entry> s_Entries;
std::string s_Console;
int s_Captures = 0;
} // namespace

LogCapture::LogCapture()
{
    std::lock_guard<std::mutex> lock(s_SetupMutex);
    if (s_Captures++ == 0)
    {
        Clear();
        SetConsoleLogCallback(&LogCapture::OnConsole);
        GetModuleCallbackRecord().logMessage.Register(&LogCapture::OnLogMessage, nullptr);
    }
}

LogCapture::~LogCapture()
{
    std::lock_guard<std::mutex> lock(s_SetupMutex);
    if (--s_Captures == 0)
    {
        GetModuleCallbackRecord().logMessage.Unregister(&LogCapture::OnLogMessage, nullptr);
        SetConsoleLogCallback(nullptr);
    }
}

void LogCapture::OnLogMessage(const void*, const LogEntry& entry, LogType type, bool mainThread)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_Entries.push_back(
        Entry{entry.message, entry.file ? entry.file : "", entry.line, entry.mode, type, entry.instanceID, mainThread});
}

bool LogCapture::OnConsole(LogType, const char* format, va_list args)
{
    char buffer[65536];
    vsnprintf(buffer, sizeof(buffer), format, args);
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_Console += buffer;
    return false;
}

std::vector<LogCapture::Entry> LogCapture::Entries() const
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    return s_Entries;
}

std::string LogCapture::Console() const
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    return s_Console;
}

int LogCapture::Count(const std::string& text) const
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    int n = 0;
    for (const Entry& entry : s_Entries)
        n += entry.message.find(text) != std::string::npos;
    return n;
}

void LogCapture::Clear()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_Entries.clear();
    s_Console.clear();
}
