#include "Platform/iOS/NetworkReachability.h"

#include <atomic>

namespace ios
{
namespace
{
std::atomic<bool> s_Readable{true};
std::atomic<uint32_t> s_Flags{ReachabilityFlags::kReachable};
} // namespace

bool NetworkReachability::GetFlagsForZeroAddress(uint32_t& flags)
{
    if (!s_Readable.load())
        return false;
    flags = s_Flags.load();
    return true;
}

void NetworkReachability::SetAnswer(bool readable, uint32_t flags)
{
    s_Flags.store(flags);
    s_Readable.store(readable);
}
} // namespace ios
