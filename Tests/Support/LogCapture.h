#pragma once
// Captures what the log core posts and prints while it lives: every dispatched entry (through the log
// message callbacks) and every console line, which then no longer reaches standard output.

#include "Runtime/Utilities/LogAssert.h"

#include <string>
#include <vector>

class LogCapture
{
public:
    struct Entry
    {
        std::string message;
        std::string file;
        int line;
        uint32_t mode;
        LogType type;
        int instanceID;
        bool mainThread;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Entry> Entries() const;
    std::string Console() const;
    // Entries whose message contains the text.
    int Count(const std::string& text) const;
    void Clear();

private:
    static void OnLogMessage(const void* self, const LogEntry& entry, LogType type, bool mainThread);
    static bool OnConsole(LogType type, const char* format, va_list args);
};
