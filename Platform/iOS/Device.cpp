/*
 * Answers device queries from one process-wide record, filled from the host at the first request
 * unless a replacement was set earlier. Pasteboard text has its own mutex, and the uptime clock is
 * swapped through an atomic pointer.
 */
#include "iOS/Device.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

namespace ios
{
namespace
{
std::mutex s_DeviceMutex;
bool s_Ready = false;
DeviceFacts s_Facts;
std::mutex s_PasteboardMutex;
std::string s_Pasteboard;
std::atomic<double (*)()> s_UptimeSource{nullptr};

// The machine id (32 hex digits) in the platform's UUID form; empty when the system has none.
std::string MachineUUID()
{
    std::ifstream in("/etc/machine-id");
    std::string id;
    if (!(in >> id) || id.size() != 32)
        return std::string();
    std::string text;
    for (size_t i = 0; i < id.size(); ++i)
    {
        // Dashes before digits 8, 12, 16 and 20 give groups of 8, 4, 4, 4 and 12, 36 characters in
        // all.
        if (i == 8 || i == 12 || i == 16 || i == 20)
            text += '-';
        const char c = id[i];
        text += c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return text;
}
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
    }
    // The system the player emulates, not the host's kernel: every version check reads this one value.
    const char* version = std::getenv("ZORVA_SYSTEM_VERSION");
    facts.systemVersion = version != nullptr && version[0] != 0 ? version : "13.0";
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    facts.processorCount = processors > 0 ? static_cast<int>(processors) : 1;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // sysconf gives -1 when it cannot tell, which the unsigned casts would turn into a huge size.
    if (pages > 0 && pageSize > 0)
        facts.physicalMemory = static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
    facts.architectureName = facts.machine;
    // "de_CH.UTF-8" becomes "de-CH", as the platform names languages.
    const char* language = std::getenv("LANGUAGE");
    // LANGUAGE goes before LANG, and a variable set to nothing counts as unset.
    if (language == nullptr || language[0] == 0)
        language = std::getenv("LANG");
    if (language != nullptr && language[0] != 0 && std::string(language) != "C" && std::string(language) != "POSIX")
    {
        std::string text(language);
        // Also cuts a LANGUAGE list to its first entry: "de_CH:fr" leaves "de_CH".
        text = text.substr(0, text.find_first_of(".:@"));
        for (char& c : text)
            if (c == '_')
                c = '-';
        if (!text.empty())
            facts.preferredLanguages.push_back(text);
    }
    char executable[PATH_MAX];
    // readlink writes no terminating zero, so the returned length bounds the copy; on failure it
    // is -1 and the path stays empty.
    const ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
    if (length > 0)
        facts.executablePath.assign(executable, static_cast<size_t>(length));
    facts.vendorIdentifier = MachineUUID();
    return facts;
}

const DeviceFacts& GetDeviceFacts()
{
    std::lock_guard<std::mutex> lock(s_DeviceMutex);
    if (!s_Ready)
    {
        // Runs with s_DeviceMutex held, so ReadHostDeviceFacts must not call GetDeviceFacts or
        // SetDeviceFacts: the mutex is not recursive.
        s_Facts = ReadHostDeviceFacts();
        s_Ready = true;
    }
    return s_Facts;
}

void SetDeviceFacts(const DeviceFacts& facts)
{
    std::lock_guard<std::mutex> lock(s_DeviceMutex);
    s_Facts = facts;
    // Keeps a later GetDeviceFacts from overwriting the replacement with the host's facts.
    s_Ready = true;
}

std::string GetPasteboardString()
{
    std::lock_guard<std::mutex> lock(s_PasteboardMutex);
    return s_Pasteboard;
}

void SetPasteboardString(const std::string& text)
{
    std::lock_guard<std::mutex> lock(s_PasteboardMutex);
    s_Pasteboard = text;
}

double SystemUptime()
{
    // A single load serves both the test and the call, so a source set to null in between is not
    // called through null. The acquire pairs with the setter's release.
    if (double (*source)() = s_UptimeSource.load(std::memory_order_acquire))
        return source();
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void SetSystemUptimeSource(double (*source)())
{
    s_UptimeSource.store(source, std::memory_order_release);
}
} // namespace ios
