/*
 * Answers with injected flags when a test has set them, and otherwise with flags worked out afresh
 * from the host's interfaces on each query.
 */
#include "Platform/iOS/NetworkReachability.h"

#include <atomic>

#include <ifaddrs.h>
#include <net/if.h>

namespace ios
{
namespace
{
std::atomic<bool> s_Injected{false};
std::atomic<bool> s_Readable{true};
std::atomic<uint32_t> s_Flags{0};

// The host has no carrier: it reaches the network when an interface other than loopback is up and running.
uint32_t FlagsFromHostInterfaces()
{
    ifaddrs* list = nullptr;
    // A failed listing counts as no network: the flags are 0, yet GetFlagsForZeroAddress still
    // returns true.
    if (getifaddrs(&list) != 0)
        return 0;
    uint32_t flags = 0;
    for (const ifaddrs* i = list; i != nullptr; i = i->ifa_next)
        if (i->ifa_addr != nullptr && (i->ifa_flags & IFF_UP) != 0 && (i->ifa_flags & IFF_RUNNING) != 0 &&
            (i->ifa_flags & IFF_LOOPBACK) == 0)
            flags = ReachabilityFlags::kReachable;
    freeifaddrs(list);
    return flags;
}
} // namespace

bool NetworkReachability::GetFlagsForZeroAddress(uint32_t& flags)
{
    if (!s_Injected.load())
    {
        flags = FlagsFromHostInterfaces();
        return true;
    }
    if (!s_Readable.load())
        return false;
    flags = s_Flags.load();
    return true;
}

void NetworkReachability::SetAnswer(bool readable, uint32_t flags)
{
    // s_Injected is set last, so a reader that sees it true also sees the flags and readability
    // stored before it.
    s_Flags.store(flags);
    s_Readable.store(readable);
    s_Injected.store(true);
}

void NetworkReachability::UseHostInterfaces()
{
    s_Injected.store(false);
}
} // namespace ios
