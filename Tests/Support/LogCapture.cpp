/*
 * Collects log entries and console text from two callbacks into buffers shared by all live
 * captures, under one mutex because logging may come from any thread. The first capture clears the
 * buffers and registers the callbacks, and the last one to end unregisters them.
 */
#include "Tests/Support/LogCapture.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"

#include <cstdio>
#include <mutex>

namespace
{
std::mutex s_Mutex;
std::vector<LogCapture::Entry> s_Entries;
std::string s_Console;
int s_Captures = 0;
} // namespace

LogCapture::LogCapture()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    // A nested capture neither clears nor registers again, so it also sees what the outer one has
    // gathered.
    if (s_Captures++ == 0)
    {
        s_Entries.clear();
        s_Console.clear();
        SetConsoleLogCallback(&LogCapture::OnConsole);
        GetModuleCallbackRecord().logMessage.Register(&LogCapture::OnLogMessage, nullptr);
    }
}

LogCapture::~LogCapture()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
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
    // Formatted before the lock is taken; vsnprintf cuts a line after 65535 characters.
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
    // An entry counts once however often it contains the text, and an empty text matches every
    // entry.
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
