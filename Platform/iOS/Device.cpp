#include "iOS/Device.h"

#include <cstdlib>
#include <mutex>
#include <sys/utsname.h>
#include <unistd.h>

namespace ios
{
namespace
{
std::mutex s_Mutex;
bool s_Ready = false;
DeviceFacts s_Facts;
} // namespace

DeviceFacts ReadHostDeviceFacts()
{
    DeviceFacts facts;
    utsname system;
    if (uname(&system) == 0)
    {
        facts.machine = system.machine;
        facts.name = system.nodename;
        facts.systemName = system.sysname;
        facts.systemVersion = system.release;
    }
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    facts.processorCount = processors > 0 ? static_cast<int>(processors) : 1;
    // "de_CH.UTF-8" becomes "de-CH", as the platform names languages.
    const char* language = std::getenv("LANGUAGE");
    if (language == nullptr || language[0] == 0)
        language = std::getenv("LANG");
    if (language != nullptr && language[0] != 0 && std::string(language) != "C" && std::string(language) != "POSIX")
    {
        std::string text(language);
        text = text.substr(0, text.find_first_of(".:@"));
        for (char& c : text)
            if (c == '_')
                c = '-';
        if (!text.empty())
            facts.preferredLanguages.push_back(text);
    }
    return facts;
}

const DeviceFacts& GetDeviceFacts()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    if (!s_Ready)
    {
        s_Facts = ReadHostDeviceFacts();
        s_Ready = true;
    }
    return s_Facts;
}

void SetDeviceFacts(const DeviceFacts& facts)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_Facts = facts;
    s_Ready = true;
}
} // namespace ios
