#pragma once
// Captures the lines the system log (ios::NSLog) writes while it lives, from any thread. One at a time.

#include "iOS/SystemLog.h"

#include <mutex>
#include <string>

class SystemLogCapture
{
public:
    SystemLogCapture()
    {
        Clear();
        ios::SetSystemLogObserver(&Record);
    }
    ~SystemLogCapture() { ios::SetSystemLogObserver(nullptr); }
    SystemLogCapture(const SystemLogCapture&) = delete;
    SystemLogCapture& operator=(const SystemLogCapture&) = delete;

    // How many times the text stands in the lines written so far.
    int Count(const std::string& text) const
    {
        std::lock_guard<std::mutex> lock(Lock());
        int count = 0;
        for (size_t at = Lines().find(text); at != std::string::npos; at = Lines().find(text, at + text.size()))
            ++count;
        return count;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(Lock());
        Lines().clear();
    }

private:
    static std::mutex& Lock()
    {
        static std::mutex lock;
        return lock;
    }
    static std::string& Lines()
    {
        static std::string lines;
        return lines;
    }
    static void Record(const char* line)
    {
        std::lock_guard<std::mutex> lock(Lock());
        Lines() += line;
    }
};
