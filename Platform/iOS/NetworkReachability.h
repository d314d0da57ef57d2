#pragma once
// Stand-in for the platform's network reachability of an address: the flags the system would report. The
// host has no carrier: it is reachable over the local network while one of its interfaces other than
// loopback is up and running, until a test injects another answer.

#include <cstdint>

namespace ios
{
namespace ReachabilityFlags
{
constexpr uint32_t kReachable = 1u << 1;
constexpr uint32_t kConnectionRequired = 1u << 2;
constexpr uint32_t kIsWWAN = 1u << 18;
} // namespace ReachabilityFlags

class NetworkReachability
{
public:
    // The flags for the zero IPv4 address; false when the system gives none.
    static bool GetFlagsForZeroAddress(uint32_t& flags);
    // Injects the answer (readable: whether flags are given at all).
    static void SetAnswer(bool readable, uint32_t flags);
    // Back to the host's interfaces.
    static void UseHostInterfaces();
};
} // namespace ios
